#!/usr/bin/env bash
# What filling the screen costs: the game full screen under Xvfb at 1920x1080 and 3840x2160 while 200 balls play,
# the picture at the largest whole scale (scaling=whole, as before it could fill the screen) and filling it
# (scaling=fit), in the same run. Prints the game's CPU share of one core and the X server's.
# Usage: scripts/bench-fill.sh [BUILD_DIR] [SECONDS]   (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(readlink -f "${1:-build}")
seconds=${2:-10}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing" >&2; exit 2; }

# shellcheck source=bench-lib.sh
. scripts/bench-lib.sh
# shellcheck source=../tests/support/window.sh
. tests/support/window.sh
build_for_bench "$build" nubera-shooter nubera-replay

# The editor stage played: a walled field whose 24 spawners fill all 200 ball slots within ten seconds of the
# first shots (speed 4); a plain block shut in by solid ones keeps the stage from being cleared.
folder="$work/folder"
mkdir -p "$folder/エディタデータ"
ln -s "$build/run/イメージパック" "$folder/イメージパック"
printf '\x0a\0\0\0\x06\0\0\0\0\0\0\0\x01\0\0\0' >"$folder/セーブデータ.pack"
cells=()
for c in $(seq 0 18); do cells+=("$c,0,13" "$c,18,13"); done
for r in $(seq 1 17); do cells+=("0,$r,13" "18,$r,13"); done
for c in $(seq 2 2 16); do for r in 3 6 9; do cells+=("$c,$r,8"); done; done
for c in 14 15 16; do for r in 12 13 14; do cells+=("$c,$r,13"); done; done
cells+=("15,13,0")
stage_file "$folder/エディタデータ/bench.dat" 4 6 "${cells[@]}"

# The same road through the headless runner: how many balls are in play once the measurement starts.
cp -r "$folder" "$work/replay"
cat >"$work/replay/road.txt" <<'SCRIPT'
at 2
key RETURN down
at 3
key RETURN up
at 60
key G down
at 61
key G up
text "bench"
at 200
key Z down
at 201
key Z up
at 230
key X down
at 231
key X up
dump 900 balls.json
close 900
SCRIPT
(cd "$work/replay" && "$build/bin/nubera-replay" game road.txt >/dev/null 2>&1)
echo "headless, the same road: $(grep -o '"slot"' "$work/replay/balls.json" | wc -l) balls in play 12 s after the first shot"

run() {
  local screen=$1 scaling=$2 window
  start_xvfb "$screen"
  export XDG_CONFIG_HOME="$work/config-$screen-$scaling"
  mkdir -p "$XDG_CONFIG_HOME/nubera-shooter"
  printf 'fullscreen=1\nscaling=%s\n' "$scaling" >"$XDG_CONFIG_HOME/nubera-shooter/settings.ini"
  (cd "$folder" && exec "$build/bin/nubera-shooter") >/dev/null 2>&1 &
  program_pid=$!
  window=$(timeout 15 xdotool search --sync --onlyvisible --pid "$program_pid" | head -n1)
  sleep 2
  xdotool key --window "$window" Return; sleep 2
  xdotool key --window "$window" g; sleep 1
  xdotool type --window "$window" bench; xdotool key --window "$window" Return; sleep 1
  xdotool key --window "$window" Return; sleep 2
  xdotool key --window "$window" z; sleep 0.5; xdotool key --window "$window" x
  sleep 12  # the balls multiply to 200
  import -window root "$work/shot-$screen-$scaling.png" 2>/dev/null || true
  measure_cpu "$program_pid" "$seconds"
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  printf '%-9s %-5s game %5.1f%% of one core   Xvfb %5.1f%%\n' "$screen" "$scaling" "$cpu_program" "$cpu_xvfb"
  [ -n "${NUBERA_BENCH_SHOTS:-}" ] && cp "$work/shot-$screen-$scaling.png" "$NUBERA_BENCH_SHOTS/" || true
}

echo "The game full screen under Xvfb, 200 balls in play, ${seconds} s each:"
for screen in 1920x1080 3840x2160; do
  for scaling in whole fit; do run "$screen" "$scaling"; done
done
