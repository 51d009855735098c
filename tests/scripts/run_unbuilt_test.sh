#!/usr/bin/env bash
# scripts/run.sh for a program of the suite that the checkout does not build
# says so and exits 2, before installing or building anything, and never
# starts ravlin instead. Tried on a copy of the script in a tree that has no
# programs at all.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts" "$tree/apps"
cp "$root/scripts/run.sh" "$tree/scripts/"
for p in ravlin doranex nevik; do
  err=$("$tree/scripts/run.sh" "$p" B 2>&1 </dev/null)
  code=$?
  [ "$code" -eq 2 ] || { echo "$p: exit status $code, expected 2: $err"; exit 1; }
  expected="run.sh: $p is not built: this checkout has no $p yet (apps/ lists what there is)"
  [ "$err" = "$expected" ] || { echo "$p: unexpected output: $err"; exit 1; }
done
# Without a program name the default, ravlin, is the one missing.
err=$("$tree/scripts/run.sh" --com3=none B 2>&1 </dev/null)
[ $? -eq 2 ] && [ "$err" = "run.sh: ravlin is not built: this checkout has no ravlin yet (apps/ lists what there is)" ] ||
  { echo "default: unexpected: $err"; exit 1; }
