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
# test, nor it them; the player's settings (volume, full screen, scale) in a private folder too, so the test
# neither reads nor changes the real ones; a desktop of no language, so a program without a remembered
# language starts in Japanese whatever the machine's locale; and no sound device.
private_runtime_dir() {
  export XDG_RUNTIME_DIR="$1/runtime"
  export XDG_CONFIG_HOME="$1/config"
  unset LANGUAGE LC_ALL LC_MESSAGES
  export LANG=C.UTF-8
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  export SDL_AUDIODRIVER=dummy
}

# now_ms: the wall clock in milliseconds.
now_ms() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((t / 1000))
}

# ms_of SECONDS: whole or decimal seconds ("1.5") in milliseconds.
ms_of() {
  local whole=${1%%.*} part=000
  [[ $1 == *.* ]] && part="${1#*.}000"
  echo $((10#${whole:-0} * 1000 + 10#${part:0:3}))
}

# wait_until SECONDS COMMAND...: runs COMMAND until it succeeds (true) or SECONDS (whole or decimal) have passed
# (false).
wait_until() {
  local deadline=$(($(now_ms) + $(ms_of "$1")))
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
  window=$(timeout "$2" xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -n1)
  [ -n "$window" ] || return 1
  read_geometry
  xdotool windowfocus "$window" 2>/dev/null
  return 0
}

# read_geometry: win_x, win_y, win_w, win_h of $window as they are now (a window may change size or place).
read_geometry() {
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$window")
  win_x=$(sed -n 's/^X=//p' <<<"$geometry")
  win_y=$(sed -n 's/^Y=//p' <<<"$geometry")
  win_w=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
  win_h=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
}

# absolute_geometry: win_x, win_y, win_w, win_h of $window from xwininfo (under a window manager xdotool reports
# the position a frame off).
absolute_geometry() {
  local info
  info=$(xwininfo -id "$window")
  win_x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  win_y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  win_w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  win_h=$(sed -n 's/^ *Height: *//p' <<<"$info")
}
# geometry_is "X Y W H": reads the window's geometry; true when it is that.
geometry_is() {
  read_geometry
  [ "$win_x $win_y $win_w $win_h" = "$1" ]
}

# size_is W H: reads the window's geometry; true when the window is W x H.
size_is() {
  read_geometry
  [ "$win_w" -eq "$1" ] && [ "$win_h" -eq "$2" ]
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

# end_with_escape NAME PID ERR_FILE [SECONDS]: Escape, held until the program has ended (at most SECONDS, 5 by
# default), must end it with exit code 0.
end_with_escape() {
  local name=$1 pid=$2 err=$3 limit=${4:-5} code
  [ -n "${window:-}" ] && xdotool windowfocus "$window" 2>/dev/null
  xdotool keydown Escape
  if ! wait_for_exit "$pid" "$limit"; then
    fail "$name still runs $limit s after Escape"
    kill "$pid" 2>/dev/null
  fi
  xdotool keyup Escape
  wait "$pid"
  code=$?
  [ "$code" -eq 0 ] || fail "$name ended with exit code $code after Escape (want 0); stderr: $(cat "$err")"
}

# end_with_signal NAME PID SIGNAL SECONDS: the signal must end the program with exit code 0 within SECONDS.
end_with_signal() {
  local name=$1 pid=$2 sig=$3 limit=$4 code
  kill -s "$sig" "$pid"
  if ! wait_for_exit "$pid" "$limit"; then
    fail "$name still runs $limit s after SIG$sig"
    kill -9 "$pid" 2>/dev/null
  fi
  wait "$pid"
  code=$?
  [ "$code" -eq 0 ] || fail "$name ended with exit code $code after SIG$sig (want 0)"
}

# start_wm: openbox in the background (its pid added to $pids), true once it manages the screen.
start_wm() {
  openbox >/dev/null 2>&1 &
  pids+=("$!")
  wait_until 5 wm_runs || {
    fail "openbox did not start"
    return 1
  }
}
wm_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# pictures_differ A B: true when the two pictures differ in any pixel.
pictures_differ() {
  compare -metric AE "$1" "$2" null: >/dev/null 2>&1
  [ $? -eq 1 ] # 0: the same, 2: no comparison
}

# le32 N: the four little-endian bytes of a signed 32-bit number, as printf escapes (save and stage files).
le32() {
  local v=$(($1 & 0xFFFFFFFF))
  printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $(((v >> 8) & 255)) $(((v >> 16) & 255)) $(((v >> 24) & 255))
}

# stage_file FILE SPEED PADDLE CELL...: writes a stage file; each CELL "C,R,T" puts tile T at column C, row R,
# every other cell is empty (-1). Cells are stored column by column, then the speed and the paddle.
stage_file() {
  local file=$1 speed=$2 paddle=$3 c r code cell out=""
  shift 3
  local -A cells=()
  for cell in "$@"; do
    IFS=, read -r c r code <<<"$cell"
    cells[$c,$r]=$code
  done
  for ((c = 0; c < 19; c++)); do
    for ((r = 0; r < 19; r++)); do
      out+=$(le32 "${cells[$c,$r]:--1}")
    done
  done
  out+=$(le32 "$speed")$(le32 "$paddle")
  printf "$out" >"$file"
}
