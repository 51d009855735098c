#!/usr/bin/env bash
# Builds the fuzz targets (flavour fuzz, clang) and runs each over its seed
# corpus fuzz/corpus/<target>/ for a bounded time. Fails when a target crashes
# or a corpus has no target. Without clang it does nothing.
#   FUZZ_SECONDS  total time for all targets (default 120; at most 20 each)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz-replay: clang++ not found, fuzz targets not run"
  exit 0
fi
shopt -s nullglob
corpora=("$root"/fuzz/corpus/*/)
[ ${#corpora[@]} -eq 0 ] && exit 0
"$root/scripts/build.sh" fuzz >/dev/null

total=${FUZZ_SECONDS:-120}
each=$(( total / ${#corpora[@]} ))
(( each > 20 )) && each=20
(( each < 1 )) && each=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$root/build/fuzz/artifacts"
mkdir -p "$artifacts"
status=0
for dir in "${corpora[@]}"; do
  name=$(basename "$dir")
  target="$root/build/fuzz/fuzz/$name"
  if [ ! -x "$target" ]; then
    echo "fuzz-replay: $name: corpus without a fuzz target" >&2
    status=1
    continue
  fi
  mkdir -p "$work/$name"
  # New inputs go to the scratch folder first, so the committed corpus stays as it is.
  if "$target" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$artifacts/$name-" "$work/$name" "$dir" >"$work/$name.log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz-replay: $name: $runs runs in ${each}s, no crash"
  else
    echo "fuzz-replay: $name: FAILED (input kept in $artifacts)" >&2
    tail -n 60 "$work/$name.log" >&2
    status=1
  fi
done
exit $status
