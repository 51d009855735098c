#!/usr/bin/env bash
# Installs what is missing, builds and starts a program of the suite
# (ravlin by default) on the built-in TNC simulator.
#   scripts/run.sh [program] [options and arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
echo "building (the first time takes a few minutes)..." >&2
if ! log=$("$root/scripts/build.sh" release 2>&1); then
  printf '%s\n' "$log" | tail -40 >&2
  exit 1
fi
# Each program is built in its own folder: build/release/apps/NAME/NAME.
app() { echo "$root/build/release/apps/$1/$1"; }
prog=ravlin
if [ $# -gt 0 ] && [ -x "$(app "$1")" ]; then prog=$1; shift; fi
if [ ! -x "$(app "$prog")" ]; then prog=pckeys; fi
exec "$(app "$prog")" "$@"
