#!/usr/bin/env bash
# Frame cost, start-up time and memory of both programs; prints figures, checks nothing. See docs/benchmarks.md.
#   scripts/bench.sh [BUILD_DIR]     (a RelWithDebInfo build; default build)
# Builds what it measures in BUILD_DIR, with the benchmarks turned on. Needs Xvfb and xdotool for the windowed
# part (scripts/deps.sh test).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench-lib.sh
. scripts/bench-lib.sh
build_for_bench "${1:-build}" nubera_play_bench nubera-replay nubera-shooter nubera-editor nubera_archive
build=$(cd "${1:-build}" && pwd)
run_dir="$build/run"
[ -f "$run_dir/イメージパック.pack" ] && [ -d "$run_dir/イメージパック" ] || { echo "bench: no assets in $run_dir" >&2; exit 2; }
vm_hwm() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

# A working folder: assets as named ("folder", "archive" or "both"), six stages unlocked, keyboard mode,
# a stage file, no start-up music.
make_folder() {
  local dir="$1" assets="$2"
  mkdir -p "$dir/エディタデータ"
  case "$assets" in
    folder | both) cp -r "$run_dir/イメージパック" "$dir/" ;;
  esac
  case "$assets" in
    archive | both) cp "$run_dir/イメージパック.pack" "$dir/" ;;
  esac
  printf '\x0a\0\0\0\x06\0\0\0\0\0\0\0\x01\0\0\0' > "$dir/セーブデータ.pack"
  head -c 1444 /dev/zero | tr '\0' '\377' > "$dir/エディタデータ/bench.dat"
  printf '\x02\0\0\0\x03\0\0\0' >> "$dir/エディタデータ/bench.dat"
}

echo "== Heaviest play frame, headless, drawn, one core (nubera-play-bench)"
taskset -c 0 "$build/bin/nubera-play-bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>&1 |
  grep -E 'BM_|hook' || true

echo
echo "== Start-up to the end of the first frame (nubera-replay, close 1; median of 21 runs, after one warm run)"
printf 'close 1\n' > "$work/close1.txt"
startup() {
  local program="$1" dir="$2" label="$3" i t0 t1
  ( cd "$dir" && "$build/bin/nubera-replay" "$program" "$work/close1.txt" >/dev/null 2>&1 ) || true
  for i in $(seq 21); do
    t0=$(date +%s%N)
    ( cd "$dir" && "$build/bin/nubera-replay" "$program" "$work/close1.txt" >/dev/null 2>&1 ) || true
    t1=$(date +%s%N)
    echo $(( (t1 - t0) / 1000 ))
  done | sort -n | awk -v label="$label" '{ v[NR] = $1 } END { printf "%-34s median %6.1f ms   min %6.1f ms   max %6.1f ms\n", label, v[11] / 1000, v[1] / 1000, v[21] / 1000 }'
}
for assets in both folder archive; do make_folder "$work/start-$assets" "$assets"; done
for program in game editor; do
  startup "$program" "$work/start-both" "$program, folder + archive (archive)"
  startup "$program" "$work/start-folder" "$program, folder only"
  startup "$program" "$work/start-archive" "$program, archive only"
done

echo
echo "== Peak resident memory (VmHWM)"
cat > "$work/play.txt" <<'SCRIPT'
key RETURN down
at 3
key RETURN up
at 10
key F down
at 11
key F up
at 40
key Z down
at 41
key Z up
key X down
at 42
key X up
close 3000
SCRIPT
for assets in both folder; do
  for program in game editor; do
    ( cd "$work/start-$assets" && /usr/bin/time -f "%M" -o "$work/rss" "$build/bin/nubera-replay" "$program" "$work/play.txt" >/dev/null 2>&1 ) || true
    printf 'nubera-replay %-6s (%s): %s kB\n' "$program" "$assets" "$(tail -1 "$work/rss")"
  done
done

echo
echo "== The real programs in a window under Xvfb (software rendering, dummy audio)"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing: skipped"; exit 0; }
start_xvfb
seconds=10

window_of() { timeout 15 xdotool search --sync --onlyvisible --pid "$1" | head -n1; }

# cpu_share PID SECONDS: CPU of one core the process used over the next SECONDS, and the X server's.
cpu_share() {
  measure_cpu "$1" "$2"
  printf 'program %5.1f%% of one core, Xvfb %5.1f%%' "$cpu_program" "$cpu_xvfb"
}

make_folder "$work/window" both
( cd "$work/window" && exec "$build/bin/nubera-shooter" ) >/dev/null 2>&1 &
program_pid=$!
window=$(window_of "$program_pid")
xdotool windowfocus "$window" 2>/dev/null || true
sleep 1
echo "game, title:               $(cpu_share "$program_pid" "$seconds")"
xdotool key --window "$window" Return; sleep 2
echo "game, stage select:        $(cpu_share "$program_pid" "$seconds")"
xdotool key --window "$window" f; sleep 2
xdotool key --window "$window" z; sleep 0.3; xdotool key --window "$window" x
echo "game, last stage in play:  $(cpu_share "$program_pid" "$seconds")"
echo "game, peak resident:       $(vm_hwm "$program_pid") kB"
kill "$program_pid"; wait "$program_pid" 2>/dev/null || true; program_pid=""

( cd "$work/window" && exec "$build/bin/nubera-editor" ) >/dev/null 2>&1 &
program_pid=$!
window=$(window_of "$program_pid")
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 1
echo "editor, idle:              $(cpu_share "$program_pid" "$seconds")"
# A paint stroke over the grid (the window may be drawn at a scale: read it from the geometry).
scale=$(( WIDTH / 640 )); [ "$scale" -ge 1 ] || scale=1
xdotool mousemove --window "$window" $((60 * scale)) $((60 * scale)) mousedown 1
for i in $(seq 20); do xdotool mousemove --window "$window" $(((60 + 15 * i) * scale)) $(((60 + 10 * i) * scale)); done
xdotool mouseup 1
echo "editor, peak resident:     $(vm_hwm "$program_pid") kB"
kill "$program_pid"; wait "$program_pid" 2>/dev/null || true; program_pid=""
