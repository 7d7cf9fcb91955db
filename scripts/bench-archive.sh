#!/usr/bin/env bash
# The archive: unpacking speed next to memcpy, and the packed size next to gzip -9 of the same files.
#   scripts/bench-archive.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
# shellcheck source=bench-lib.sh
. scripts/bench-lib.sh
build_for_bench "$build" nubera_archive_bench nubera_archive
"$build/bin/nubera-archive-bench" --benchmark_min_time=2
assets="$build/run/イメージパック"
raw=$(cat "$assets"/* | wc -c)
archive=$(wc -c < "$build/run/イメージパック.pack")
gz=0
for f in "$assets"/*; do gz=$((gz + $(gzip -9 -c "$f" | wc -c))); done
echo "assets: $raw bytes; イメージパック.pack: $archive bytes; gzip -9 of each file: $gz bytes"
