#!/usr/bin/env bash
# Soak runs: long seeded random scripts through nubera-replay, watching for crashes, sanitizer reports,
# leaks at exit, stray files and memory that grows. Build the runner with -DNUBERA_SANITIZE=ON for the
# sanitizer checks (they are only as good as the build they run in).
#   scripts/soak.sh BUILD_DIR GAME_FRAMES EDITOR_FRAMES [FRAMES_PER_RUN] [SEED]
#   scripts/soak.sh build-asan 500000 200000 100000    # the full soak: about an hour under ASan
#   scripts/soak.sh build 3000 3000                    # what CTest runs (label "soak")
# Each run starts in a fresh folder with all six stages unlocked and a stage file to open. The runner's
# resident memory is sampled from /proc every 2 seconds; memory counts as flat when nothing after the
# first minute exceeds the peak of the first minute by 2 MB (runs under two minutes show no trend).
# Two things raise the resident size without any allocation in the loop: the headless backend keeps the
# first 65,536 events of a run in a static 8 MB log, whose pages are touched as it fills (a random game
# script logs about 1.4 MB of events per 200,000 frames), and under the sanitizers freed memory waits in
# quarantine. A flagged run is therefore checked with heaptrack in a normal build before it is called a leak.
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
game_frames="${2:?game frames}"
editor_frames="${3:?editor frames}"
per_run="${4:-100000}"
seed="${5:-1}"
replay="$build/bin/nubera-replay"
soakgen="$build/bin/nubera-soakgen"
assets="$build/run/イメージパック"
[ -x "$replay" ] && [ -x "$soakgen" ] || { echo "soak: build nubera-replay and nubera-soakgen in $build first"; exit 2; }
[ -d "$assets" ] || { echo "soak: no assets in $build/run (build nubera_assets)"; exit 2; }
root="$(mktemp -d "${TMPDIR:-/tmp}/nubera-soak.XXXXXX")"
trap 'rm -rf "$root"' EXIT
status=0

# 16 bytes little-endian: 10 shots, 6 stages, high score 0, mouse mode.
write_save() { printf '\x0a\0\0\0\x06\0\0\0\0\0\0\0\0\0\0\0' > "$1"; }

# A stage of blocks and spawners with speed 3 and paddle 4; 1452 bytes, column by column.
write_stage() {
  local out="$1" column row
  {
    for column in $(seq 0 18); do
      for row in $(seq 0 18); do
        if [ "$column" -ge 1 ] && [ "$column" -le 16 ] && [ "$row" -ge 1 ] && [ "$row" -le 8 ]; then
          printf "\\$(printf '%03o' $(( (column + row) % 9 )))\\0\\0\\0"
        else
          printf '\xff\xff\xff\xff'
        fi
      done
    done
    printf '\x03\0\0\0\x04\0\0\0'
  } > "$out"
}

# The largest resident size (kB) among samples in [from, to) seconds of a run's sample file ("sec kB").
peak_between() { awk -v a="$1" -v b="$2" '$1 >= a && $1 < b && $2 > m { m = $2 } END { print m + 0 }' "$3"; }

one_run() {
  local program="$1" frames="$2" run_seed="$3"
  local work="$root/$program-$run_seed"
  mkdir -p "$work/エディタデータ"
  ln -s "$(cd "$assets" && pwd)" "$work/イメージパック"
  write_save "$work/セーブデータ.pack"
  write_stage "$work/エディタデータ/soak.dat"
  "$soakgen" "$program" "$run_seed" "$frames" 500 > "$work/soak.txt"
  local start=$SECONDS pid code
  ( cd "$work" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      exec "$replay" --frame-cap $((frames + 1)) "$program" soak.txt > runner.log 2>&1 ) &
  pid=$!
  : > "$work/rss.txt"
  while kill -0 "$pid" 2>/dev/null; do
    awk -v t=$((SECONDS - start)) '/^VmRSS:/ { print t, $2 }' "/proc/$pid/status" >> "$work/rss.txt" 2>/dev/null || true
    sleep 2
  done
  code=0
  wait "$pid" || code=$?
  local took=$((SECONDS - start))
  # Start-up loads every picture and sound; the trend is read from the first minute on.
  local early late
  early=$(peak_between 0 60 "$work/rss.txt")
  late=$(peak_between 60 1000000 "$work/rss.txt")
  local scenes=""
  [ "$program" = game ] && scenes=$(cat "$work"/dump-*.json 2>/dev/null | grep -o '"scene":-\?[0-9]*' | sort | uniq -c |
    awk '{ sub("\"scene\":", "", $2); printf "%s%s:%s", sep, $2, $1; sep = " " }' || true)
  local dumps
  dumps=$(ls "$work" | grep -c '^dump-' || true)
  echo "soak $program seed $run_seed: $frames frames in ${took}s, exit $code, RSS peak first minute ${early} kB, after it ${late} kB, $dumps dumps${scenes:+, scenes (dump count) $scenes}"
  local bad=0
  [ "$code" = 0 ] || { echo "  FAIL: exit code $code"; bad=1; }
  if grep -Eq 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: ' "$work/runner.log"; then
    echo "  FAIL: sanitizer report:"; head -40 "$work/runner.log"; bad=1
  fi
  if [ "$took" -lt 120 ]; then
    echo "  (too short for a memory trend)"
  elif [ "$late" -gt $((early + 2048)) ]; then
    echo "  FAIL: memory grew from $early kB to $late kB"; bad=1
  fi
  local stray
  stray=$(find "$work" -name '*.tmp*' | head -5)
  [ -z "$stray" ] || { echo "  FAIL: stray temporary files: $stray"; bad=1; }
  if [ "$bad" != 0 ]; then
    cp -r "$work" "${TMPDIR:-/tmp}/nubera-soak-failed-$program-$run_seed" && echo "  kept in ${TMPDIR:-/tmp}/nubera-soak-failed-$program-$run_seed"
    status=1
  fi
}

soak() {
  local program="$1" total="$2" n=0 frames
  while [ "$total" -gt 0 ]; do
    frames=$(( total < per_run ? total : per_run ))
    one_run "$program" "$frames" $((seed + n))
    total=$((total - frames)); n=$((n + 1))
  done
}

[ "$game_frames" -gt 0 ] && soak game "$game_frames"
[ "$editor_frames" -gt 0 ] && soak editor "$editor_frames"
exit $status
