# shellcheck shell=bash
# Shared steps of the shell tests that drive a real window under Xvfb (tests/sdl, tests/install): failures,
# waits for a condition with a deadline, the window and its screenshots, Escape. Sourced; sets no options.
# Needs: xdotool, ImageMagick (import, convert, compare). The caller sets $work, a scratch folder.

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# finish NAME: ends the test, with 1 when anything failed.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$1: $failures failure(s)"
    exit 1
  fi
  echo "$1: ok"
  exit 0
}

# need TOOL...: exits with 77 (CTest skip) naming the missing tool, so a skip is never a silent pass.
need() {
  local t
  for t in "$@"; do
    command -v "$t" >/dev/null 2>&1 || {
      echo "SKIP: $t is not installed (scripts/deps.sh test installs it)"
      exit 77
    }
  done
}

# private_runtime_dir DIR: a private lock folder, so no other run of the programs on this machine can block the
# test, nor it them; and no sound device.
private_runtime_dir() {
  export XDG_RUNTIME_DIR="$1/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  export SDL_AUDIODRIVER=dummy
}

# now_ms: the wall clock in milliseconds.
now_ms() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((t / 1000))
}

# wait_until SECONDS COMMAND...: runs COMMAND until it succeeds (true) or SECONDS have passed (false).
wait_until() {
  local deadline=$(($(now_ms) + $1 * 1000))
  shift
  until "$@"; do
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

has_line() { grep -Eq -- "$2" "$1" 2>/dev/null; }
has_ended() { ! kill -0 "$1" 2>/dev/null; }

# wait_for_line FILE REGEX [SECONDS]: true once a line of FILE matches.
wait_for_line() { wait_until "${3:-10}" has_line "$1" "$2"; }

# wait_for_exit PID [SECONDS]: true once the process has ended.
wait_for_exit() { wait_until "${2:-5}" has_ended "$1"; }

# find_window PID SECONDS: waits for the process's visible window and focuses it. Sets window and its place and
# size on the screen: win_x, win_y, win_w, win_h. False when no window shows in time.
find_window() {
  local geometry
  window=$(timeout "$2" xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -n1)
  [ -n "$window" ] || return 1
  geometry=$(xdotool getwindowgeometry --shell "$window")
  win_x=$(sed -n 's/^X=//p' <<<"$geometry")
  win_y=$(sed -n 's/^Y=//p' <<<"$geometry")
  win_w=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
  win_h=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  xdotool windowfocus "$window" 2>/dev/null
  return 0
}

# screenshot FILE: the whole screen.
screenshot() { import -window root "$1"; }

# window_part SHOT OUT: the window's part of a screenshot.
window_part() { convert "$1" -crop "${win_w}x${win_h}+${win_x}+${win_y}" +repage "$2"; }

# pixel FILE X Y: the colour of one pixel as rrggbb.
pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n1 | grep -Eo '#[0-9A-Fa-f]{6}' | head -n1 | tr -d '#' |
    tr 'A-F' 'a-f'
}

# shows_colour SHOT RRGGBB: true when the window's part of the screenshot has a pixel of exactly that colour.
shows_colour() {
  window_part "$1" "$work/colour-part.png"
  convert "$work/colour-part.png" -fill black +opaque "#$2" -format '%[fx:mean>0]' info: | grep -q 1
}
lacks_colour() { ! shows_colour "$@"; }

# shoot_until SECONDS SHOT COMMAND...: takes screenshots into SHOT until COMMAND (which looks at SHOT) succeeds or
# SECONDS have passed.
shoot_until() {
  local limit=$1
  shift
  wait_until "$limit" shot_then "$@"
}
shot_then() {
  screenshot "$1"
  shift
  "$@"
}

# end_with_escape NAME PID ERR_FILE: Escape, held until the program has ended (at most 5 s), must end it with
# exit code 0.
end_with_escape() {
  local name=$1 pid=$2 err=$3 code
  [ -n "${window:-}" ] && xdotool windowfocus "$window" 2>/dev/null
  xdotool keydown Escape
  if ! wait_for_exit "$pid" 5; then
    fail "$name still runs 5 s after Escape"
    kill "$pid" 2>/dev/null
  fi
  xdotool keyup Escape
  wait "$pid"
  code=$?
  [ "$code" -eq 0 ] || fail "$name ended with exit code $code after Escape (want 0); stderr: $(cat "$err")"
}
