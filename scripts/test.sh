#!/usr/bin/env bash
# Installs what is missing, builds with sanitizers and runs every test, then
# the fuzz corpora, the idle check, the package test (.deb built, installed
# and tried) and the ordinary CMake build a packager or a user makes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" asan
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd "$root/build/asan" && ctest --output-on-failure -j"${JOBS:-$(nproc)}" "$@")
if [ -x "$root/scripts/fuzz-replay.sh" ]; then
  "$root/scripts/fuzz-replay.sh"
fi
"$root/build/asan/bench/idle/idle_check" "${IDLE_SECONDS:-20}"
"$root/scripts/package-test.sh"
# The plain Release build with the tests, as the README gives it, without the
# project's flavour settings: it must build (its tests are the asan run's).
cmake -S "$root" -B "$root/build/ordinary" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/ordinary" -j"${JOBS:-$(nproc)}" >/dev/null
echo "test.sh: the ordinary Release build builds"
