# Shared steps of the install tests: failures, and starting an installed launcher under Xvfb to look at it.
# Needs: xdotool, ImageMagick (import, convert, compare), the build's nubera-pack to read the archive.

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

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

# A private lock folder: a game running elsewhere on this machine cannot block the test, nor it that game. The
# player's settings (volume, full screen, scale) go to a private folder too: the test neither reads nor changes
# the real ones.
private_runtime_dir() {
  export XDG_RUNTIME_DIR="$1/runtime"
  export XDG_CONFIG_HOME="$1/config"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  export SDL_AUDIODRIVER=dummy
}

# window_picture SHOT OUT: the window's part of a screenshot, sampled back to the 640x480 picture.
window_picture() {
  convert "$1" -crop "${win_w}x${win_h}+${win_x}+${win_y}" +repage -sample 640x480! "$2"
}

# differing_share A B: the share (0..1) of the pixels of two 640x480 pictures that differ by more than 6%.
differing_share() {
  local n
  n=$(compare -metric AE -fuzz 6% "$1" "$2" null: 2>&1 >/dev/null | grep -Eo '^[0-9.e+]+' | head -n1)
  awk -v n="${n:-307200}" 'BEGIN { printf "%.3f\n", n / 307200 }'
}

# less_than X Y: true when the number X < Y.
less_than() { awk -v x="$1" -v y="$2" 'BEGIN { exit !(x < y) }'; }

# start_program LAUNCHER NAME: starts an installed launcher; the launcher execs the program, so its pid is the
# program's. Sets prog_pid, window and win_x/win_y/win_w/win_h. Output in $work/NAME.out/.err.
start_program() {
  local launcher=$1 name=$2 geometry
  "$launcher" >"$work/$name.out" 2>"$work/$name.err" &
  prog_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$prog_pid" 2>/dev/null | head -n1)
  if [ -z "$window" ]; then
    fail "$name opened no window; stderr: $(cat "$work/$name.err")"
    kill "$prog_pid" 2>/dev/null
    wait "$prog_pid" 2>/dev/null
    return 1
  fi
  geometry=$(xdotool getwindowgeometry --shell "$window")
  win_x=$(sed -n 's/^X=//p' <<<"$geometry")
  win_y=$(sed -n 's/^Y=//p' <<<"$geometry")
  win_w=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
  win_h=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  xdotool windowfocus "$window" 2>/dev/null
  return 0
}

# check_working_folder NAME DIR: the running program's current folder must be DIR.
check_working_folder() {
  local cwd
  cwd=$(readlink "/proc/$prog_pid/cwd")
  [ "$cwd" = "$(readlink -f "$2")" ] || fail "$1 runs in '$cwd', want the per-user folder '$2'"
}

# wait_for_picture REFERENCE SHOT MAX_SHARE SECONDS: takes screenshots until the window shows REFERENCE (at
# most MAX_SHARE of the pixels differ: what is drawn over it). Sets shown_share to the last share seen.
wait_for_picture() {
  local ref=$1 shot=$2 max=$3 limit=$4 i
  for ((i = 0; i < limit * 2; i++)); do
    import -window root "$shot"
    window_picture "$shot" "$work/window.png"
    shown_share=$(differing_share "$work/window.png" "$ref")
    less_than "$shown_share" "$max" && return 0
    sleep 0.5
  done
  return 1
}

# check_not_blank NAME: the last window picture has many colours and is far from a black screen.
check_not_blank() {
  local colours black_share
  colours=$(convert "$work/window.png" -format %k info:)
  [ "$colours" -gt 32 ] || fail "$1: the window shows only $colours colours"
  convert -size 640x480 xc:black "$work/black.png"
  black_share=$(differing_share "$work/window.png" "$work/black.png")
  less_than 0.5 "$black_share" || fail "$1: only $black_share of the window differs from a black screen"
}

# end_with_escape NAME: Escape, held for a few frames, must end the program with exit code 0.
end_with_escape() {
  local i code
  xdotool windowfocus "$window" 2>/dev/null
  xdotool keydown Escape
  sleep 0.3
  xdotool keyup Escape
  for ((i = 0; i < 100; i++)); do
    kill -0 "$prog_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$prog_pid" 2>/dev/null; then
    fail "$1 still runs 5 s after Escape"
    kill "$prog_pid"
  fi
  wait "$prog_pid"
  code=$?
  [ "$code" -eq 0 ] || fail "$1 ended with exit code $code after Escape (want 0); stderr: $(cat "$work/$1.err")"
}

# check_game_title LAUNCHER PACK_TOOL ARCHIVE DIR SHOT: the installed game started by LAUNCHER in a fresh
# per-user folder DIR closes the first-start message box, shows the title drawn from ARCHIVE and quits on Escape.
check_game_title() {
  local launcher=$1 pack_tool=$2 archive=$3 dir=$4 shot=$5
  "$pack_tool" extract "$archive" haikei01.png "$work/haikei01.png" >/dev/null ||
    { fail "the archive $archive holds no haikei01.png"; return; }
  start_program "$launcher" game || return
  check_working_folder game "$dir"
  # No save file yet: the game says so in a message box first. Space closes it and means nothing on the title
  # (Return would also leave the title at once).
  sleep 1
  xdotool key space
  if ! wait_for_picture "$work/haikei01.png" "$shot" 0.3 15; then
    fail "the title never appeared: $shown_share of the window differs from the archive's title picture"
  fi
  check_not_blank game
  [ -f "$dir/セーブデータ.pack" ] || fail "the game wrote no save file into the per-user folder"
  [ -e "$dir/イメージパック" ] && fail "an イメージパック folder exists in $dir: the pictures may not come from the archive"
  end_with_escape game
}

# check_editor LAUNCHER PACK_TOOL ARCHIVE DIR SHOT: the installed editor runs in the same per-user folder,
# draws its screen from the archive and quits on Escape.
check_editor() {
  local launcher=$1 pack_tool=$2 archive=$3 dir=$4 shot=$5
  "$pack_tool" extract "$archive" edhaikei01.png "$work/edhaikei01.png" >/dev/null ||
    { fail "the archive $archive holds no edhaikei01.png"; return; }
  start_program "$launcher" editor || return
  check_working_folder editor "$dir"
  if ! wait_for_picture "$work/edhaikei01.png" "$shot" 0.5 15; then
    fail "the editor screen never appeared: $shown_share of the window differs from the archive's editor picture"
  fi
  check_not_blank editor
  end_with_escape editor
}
