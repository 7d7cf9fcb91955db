#!/usr/bin/env bash
# Measures the SDL backend's idle cost: runs the backend probe under Xvfb for ~10 s, still and animated, and
# reports its CPU share of one core, the X server's, and the frames per second it kept.
# Usage: scripts/bench-sdl-idle.sh [BUILD_DIR] [SECONDS]   (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-10}
probe="$build/bin/nubera-sdl-probe"
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (scripts/deps.sh test)" >&2; exit 2; }

# shellcheck source=bench-lib.sh
. scripts/bench-lib.sh
build_for_bench "$build" nubera_sdl_probe
start_xvfb

run() {
  local label=$1
  shift
  "$probe" "$@" >"$work/out" 2>/dev/null &
  program_pid=$!
  for _ in $(seq 200); do grep -q '^ready$' "$work/out" 2>/dev/null && break; sleep 0.05; done
  sleep 1  # past start-up: font and window set-up are not the idle loop
  measure_cpu "$program_pid" "$seconds"
  kill -TERM "$program_pid"  # SDL turns it into a window close: the probe ends its loop and reports
  wait "$program_pid" || true
  program_pid=""
  local frames ms
  read -r frames ms < <(sed -n 's/^frames \([0-9]*\) ms \([0-9]*\)$/\1 \2/p' "$work/out")
  awk -v label="$label" -v p="$cpu_program" -v x="$cpu_xvfb" -v frames="$frames" -v ms="$ms" 'BEGIN {
      printf "%-9s probe CPU %5.1f%% of one core   Xvfb CPU %5.1f%%   %.2f frames/s over %d frames\n",
             label, p, x, (frames - 1) * 1000 / ms, frames
    }'
}

echo "SDL backend idle cost under Xvfb (1280x1024x24, window at 2x), ${seconds} s each:"
run still
run animated --animate
