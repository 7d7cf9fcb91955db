#!/usr/bin/env bash
# What filling the screen costs: the game full screen under Xvfb at 1920x1080 and 3840x2160 while 200 balls play,
# the picture at the largest whole scale (scaling=whole, as before it could fill the screen) and filling it
# (scaling=fit). Both games run side by side, each on an X server of its own, so the other programs on a shared
# machine load both alike. Each repetition lets FRAMES frames pass in each game (counted by a preloaded shim at
# every picture sent to the window) and reads its CPU time (user + system, every thread, from
# /proc/PID/task/*/schedstat): the CPU time per frame, given as the share of one core at 60 frames a second, so
# frames a loaded machine makes the game miss do not count. Prints every repetition, then the median and the
# spread of each, and the X servers' share over the same time.
# Usage: scripts/bench-fill.sh [BUILD_DIR] [FRAMES] [REPETITIONS]   (build, 600 frames, 7 repetitions)
# NUBERA_BENCH_NICE=-10 (as root) runs the games and their X servers ahead of other builds on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(readlink -f "${1:-build}")
frames=${2:-600}
repetitions=${3:-7}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing" >&2; exit 2; }

# shellcheck source=bench-lib.sh
. scripts/bench-lib.sh
# shellcheck source=../tests/support/window.sh
. tests/support/window.sh
build_for_bench "$build" nubera-shooter nubera-replay

# The frame counter: every picture the game sends to its window adds one to a counter in a file.
cat >"$work/frames.c" <<'SHIM'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>
static volatile unsigned long long* counter;
static void Count(void) {
  if (counter == NULL) {
    const char* path = getenv("NUBERA_FRAME_COUNTER");
    int fd = path != NULL ? open(path, O_RDWR) : -1;
    if (fd < 0) return;
    void* page = mmap(NULL, sizeof *counter, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (page == MAP_FAILED) return;
    counter = page;
  }
  ++*counter;
}
int SDL_UpdateWindowSurface(void* window) {
  static int (*real)(void*);
  if (real == NULL) real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
  Count();
  return real(window);
}
int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
  static int (*real)(void*, const void*, int);
  if (real == NULL) real = (int (*)(void*, const void*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
  Count();
  return real(window, rects, count);
}
SHIM
cc -O2 -shared -fPIC -o "$work/frames.so" "$work/frames.c" -ldl
priority=${NUBERA_BENCH_NICE:-0}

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

# cpu_ns PID: nanoseconds of CPU the process's threads have run so far (%.0f: some awks stop %d at 2^31).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f\n", sum }'; }

# The pids of this script's X servers and games, stopped at exit.
started=()
stop_started() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  started=()
}
trap 'stop_started; cleanup' EXIT

# start_game NAME SCREEN SCALING: an X server of that size and the game on it, full screen with that scaling,
# in a folder of its own; sets NAME_game and NAME_xvfb to their pids.
start_game() {
  local name=$1 screen=$2 scaling=$3 display xvfb game window
  rm -f "$work/display-$name"
  nice -n "$priority" Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display-$name" 2>/dev/null &
  xvfb=$!
  started+=("$xvfb")
  for _ in $(seq 100); do [ -s "$work/display-$name" ] && break; sleep 0.05; done
  display=":$(cat "$work/display-$name")"
  rm -rf "$work/run-$name" && mkdir -p "$work/run-$name/config/nubera-shooter" "$work/run-$name/runtime"
  chmod 700 "$work/run-$name/runtime"
  cp -r "$folder" "$work/run-$name/folder"
  printf 'fullscreen=1\nscaling=%s\n' "$scaling" >"$work/run-$name/config/nubera-shooter/settings.ini"
  head -c 8 /dev/zero >"$work/run-$name/frames"
  (cd "$work/run-$name/folder" && DISPLAY=$display XDG_CONFIG_HOME="$work/run-$name/config" \
    XDG_RUNTIME_DIR="$work/run-$name/runtime" SDL_AUDIODRIVER=dummy LD_PRELOAD="$work/frames.so" \
    NUBERA_FRAME_COUNTER="$work/run-$name/frames" exec nice -n "$priority" "$build/bin/nubera-shooter") \
    >/dev/null 2>&1 &
  game=$!
  started+=("$game")
  window=$(DISPLAY=$display timeout 15 xdotool search --sync --onlyvisible --pid "$game" | head -n1)
  printf -v "${name}_game" '%s' "$game"
  printf -v "${name}_xvfb" '%s' "$xvfb"
  printf -v "${name}_display" '%s' "$display"
  printf -v "${name}_window" '%s' "$window"
}

# play NAME: on the title, into the editor stage "bench", and the first shots.
play() {
  local display_of="${1}_display" window_of="${1}_window"
  local window=${!window_of}
  export DISPLAY=${!display_of}
  xdotool key --window "$window" Return; sleep 3
  xdotool key --window "$window" g; sleep 2
  xdotool type --window "$window" bench; xdotool key --window "$window" Return; sleep 2
  xdotool key --window "$window" Return; sleep 3
  xdotool key --window "$window" z; sleep 0.5; xdotool key --window "$window" x
}

# share NANOSECONDS_USED NANOSECONDS_PASSED: the share of one core, in percent.
share() { awk -v u="$1" -v t="$2" 'BEGIN { printf "%.2f", 100 * u / t }'; }
# median_spread VALUE...: "median (lowest to highest)".
median_spread() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.2f%% (%.2f to %.2f)", m, v[1], v[NR] }'
}

# frames_of NAME: the frames that game has sent so far.
frames_of() { od -An -t u8 -N 8 "$work/run-$1/frames" | tr -d ' '; }
# per_frame NANOSECONDS FRAMES: the share of one core that much CPU time a frame makes at 60 frames a second.
per_frame() { awk -v ns="$1" -v f="$2" 'BEGIN { printf "%.2f", (f > 0 ? 100 * ns / f * 60 / 1e9 : 0) }'; }

echo "The game full screen under Xvfb, 200 balls in play; $repetitions repetitions of $frames frames;"
echo "CPU time per frame as the share of one core at 60 frames a second (frames counted, not seconds):"
for screen in 1920x1080 3840x2160; do
  start_game whole "$screen" whole
  start_game fit "$screen" fit
  play whole &
  playing=$!
  play fit
  wait "$playing"
  sleep 12  # the balls multiply to 200
  # A game whose keys came too early for it stands on another scene; its screenshot shows which.
  wf0=$(frames_of whole) ff0=$(frames_of fit)
  sleep 2
  if [ $(($(frames_of whole) - wf0)) -lt 10 ] || [ $(($(frames_of fit) - ff0)) -lt 10 ]; then
    echo "$screen: a game is not playing the bench stage (see the screenshots); try again on a quieter machine" >&2
    exit 1
  fi
  for name in whole fit; do
    display_of="${name}_display"
    DISPLAY=${!display_of} import -window root "$work/shot-$screen-$name.png" 2>/dev/null || true
    [ -n "${NUBERA_BENCH_SHOTS:-}" ] && cp "$work/shot-$screen-$name.png" "$NUBERA_BENCH_SHOTS/" || true
  done
  whole_figures=() fit_figures=() whole_x=() fit_x=()
  for rep in $(seq "$repetitions"); do
    t0=$(date +%s%N)
    wf0=$(frames_of whole) ff0=$(frames_of fit)
    w0=$(cpu_ns "$whole_game") f0=$(cpu_ns "$fit_game") wx0=$(cpu_ns "$whole_xvfb") fx0=$(cpu_ns "$fit_xvfb")
    # Each game's figures are read once it has sent its frames.
    w1="" f1=""
    while [ -z "$w1" ] || [ -z "$f1" ]; do
      sleep 0.05
      if [ -z "$w1" ] && [ $(($(frames_of whole) - wf0)) -ge "$frames" ]; then
        w1=$(cpu_ns "$whole_game") wf1=$(frames_of whole)
      fi
      if [ -z "$f1" ] && [ $(($(frames_of fit) - ff0)) -ge "$frames" ]; then
        f1=$(cpu_ns "$fit_game") ff1=$(frames_of fit)
      fi
      kill -0 "$whole_game" "$fit_game" 2>/dev/null || { echo "a game ended" >&2; exit 1; }
    done
    wx1=$(cpu_ns "$whole_xvfb") fx1=$(cpu_ns "$fit_xvfb")
    t1=$(date +%s%N)
    whole_figures+=("$(per_frame $((w1 - w0)) $((wf1 - wf0)))")
    fit_figures+=("$(per_frame $((f1 - f0)) $((ff1 - ff0)))")
    whole_x+=("$(share $((wx1 - wx0)) $((t1 - t0)))")
    fit_x+=("$(share $((fx1 - fx0)) $((t1 - t0)))")
    printf '%-9s repetition %d: whole %6.2f%%   fit %6.2f%%   (%d s for the frames, load %s)\n' "$screen" "$rep" \
      "${whole_figures[-1]}" "${fit_figures[-1]}" $(((t1 - t0) / 1000000000)) "$(cut -d' ' -f1 /proc/loadavg)"
  done
  printf '%-9s game  whole %s   fit %s\n' "$screen" "$(median_spread "${whole_figures[@]}")" \
    "$(median_spread "${fit_figures[@]}")"
  printf '%-9s Xvfb  whole %s   fit %s\n' "$screen" "$(median_spread "${whole_x[@]}")" "$(median_spread "${fit_x[@]}")"
  stop_started
done
