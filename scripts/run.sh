#!/usr/bin/env bash
# Installs what is missing, builds and starts a program of the suite
# (ravlin by default) on the built-in TNC simulator.
#   scripts/run.sh [program] [options and arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The suite's programs and tools; anything else is an argument for ravlin.
programs=" ravlin doranex nevik palmor decoder pckeys tncsim pic2png "
prog=ravlin
if [ $# -gt 0 ] && [[ "$programs" == *" $1 "* ]]; then prog=$1; shift; fi
if [ ! -d "$root/apps/$prog" ]; then
  echo "run.sh: $prog is not built: this checkout has no $prog yet (apps/ lists what there is)" >&2
  exit 2
fi
"$root/scripts/setup.sh"
echo "building (the first time takes a few minutes)..." >&2
if ! log=$("$root/scripts/build.sh" release 2>&1); then
  printf '%s\n' "$log" | tail -40 >&2
  exit 1
fi
# Each program is built in its own folder: build/release/apps/NAME/NAME.
exe="$root/build/release/apps/$prog/$prog"
if [ ! -x "$exe" ]; then
  echo "run.sh: $prog is not built: the build made no $exe" >&2
  exit 2
fi
exec "$exe" "$@"
