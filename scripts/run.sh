#!/usr/bin/env bash
# Installs what is missing, builds and starts a program of the suite
# (ravlin by default) on the built-in TNC simulator.
#   scripts/run.sh [program] [options and arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release >/dev/null
prog=ravlin
if [ $# -gt 0 ] && [ -x "$root/build/release/apps/$1" ]; then prog=$1; shift; fi
if [ ! -x "$root/build/release/apps/$prog" ]; then prog=pckeys; fi
exec "$root/build/release/apps/$prog" "$@"
