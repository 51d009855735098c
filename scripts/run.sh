#!/usr/bin/env bash
# Installs what is missing, builds and starts a program of the suite
# (ravlin by default) on the built-in TNC simulator.
#   scripts/run.sh [program] [options and arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release >/dev/null
apps="$root/build/release/apps"
# Each program builds in its own folder: apps/NAME/NAME.
binary() { if [ -f "$apps/$1/$1" ]; then echo "$apps/$1/$1"; else echo "$apps/$1"; fi; }
prog=ravlin
if [ $# -gt 0 ] && [ -x "$(binary "$1")" ] && [ -f "$(binary "$1")" ]; then prog=$1; shift; fi
if [ ! -f "$(binary "$prog")" ]; then prog=pckeys; fi
exec "$(binary "$prog")" "$@"
