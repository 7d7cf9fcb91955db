# shellcheck shell=bash
# What the benchmark scripts share, sourced after `cd` to the source tree: building what they measure, a
# scratch folder, a private X server and the CPU time of a process and of that server.

# build_for_bench BUILD_DIR TARGET...: turns the benchmarks on in BUILD_DIR (keeping its other settings) and
# builds the targets.
build_for_bench() {
  local build=$1
  shift
  cmake -S . -B "$build" -DNUBERA_TESTS=ON -DNUBERA_BENCH=ON >/dev/null
  cmake --build "$build" --target "$@" -j"$(nproc)" >/dev/null
}

# A scratch folder, and the pids the scripts start: all gone at exit.
work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# start_xvfb [WxH]: a private X server (1280x1024 unless given) on a free display, so its own cost can be read by
# its pid ($xvfb_pid); the programs started afterwards use it, with dummy sound and the scratch folder as their
# lock folder.
start_xvfb() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(cat "$work/display")"
  export XDG_RUNTIME_DIR="$work"
  export SDL_AUDIODRIVER=dummy
}

ticks_per_second=$(getconf CLK_TCK)
# cpu_ticks PID: user + system clock ticks the process has used so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# measure_cpu PID SECONDS: lets SECONDS pass and sets cpu_program and cpu_xvfb to the share of one core (in
# percent, one decimal) that the process and the X server of start_xvfb used meanwhile.
measure_cpu() {
  local p0 x0 t0 p1 x1 t1
  p0=$(cpu_ticks "$1")
  x0=$(cpu_ticks "$xvfb_pid")
  t0=$(date +%s%N)
  sleep "$2"
  p1=$(cpu_ticks "$1")
  x1=$(cpu_ticks "$xvfb_pid")
  t1=$(date +%s%N)
  # shellcheck disable=SC2034 # read by the scripts that source this
  cpu_program=$(core_share $((p1 - p0)) $((t1 - t0)))
  # shellcheck disable=SC2034
  cpu_xvfb=$(core_share $((x1 - x0)) $((t1 - t0)))
}
# core_share TICKS NANOSECONDS: the share of one core, in percent.
core_share() { awk -v t="$1" -v ns="$2" -v hz="$ticks_per_second" 'BEGIN { printf "%.1f", 100 * t / hz / (ns / 1e9) }'; }
