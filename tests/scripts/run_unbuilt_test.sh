#!/usr/bin/env bash
# scripts/run.sh for a program of the suite that this checkout does not
# build says so and exits 2, before installing or building anything, and
# never starts ravlin instead.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
missing=
for p in doranex nevik palmor decoder; do
  [ -d "$root/apps/$p" ] || { missing=$p; break; }
done
if [ -z "$missing" ]; then
  echo "every program is built here: nothing to try"
  exit 0
fi
err=$("$root/scripts/run.sh" "$missing" B 2>&1 </dev/null)
code=$?
[ "$code" -eq 2 ] || { echo "exit status $code, expected 2: $err"; exit 1; }
[ "$err" = "run.sh: $missing is not built: this checkout has no $missing yet (apps/ lists what there is)" ] ||
  { echo "unexpected output: $err"; exit 1; }
