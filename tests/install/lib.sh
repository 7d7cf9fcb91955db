# shellcheck shell=bash
# Shared steps of the install tests: starting an installed launcher under Xvfb to look at it. Failures, waits and
# the window come from tests/support/window.sh.
# Needs: xdotool, ImageMagick (import, convert, compare), the build's nubera-pack to read the archive.

# shellcheck source=../support/window.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/window.sh"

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
  local launcher=$1 name=$2
  "$launcher" >"$work/$name.out" 2>"$work/$name.err" &
  prog_pid=$!
  if ! find_window "$prog_pid" 20; then
    fail "$name opened no window; stderr: $(cat "$work/$name.err")"
    kill "$prog_pid" 2>/dev/null
    wait "$prog_pid" 2>/dev/null
    return 1
  fi
  return 0
}

# start_installed NAME LAUNCHER PACK_TOOL ARCHIVE PICTURE DIR: takes PICTURE out of the installed ARCHIVE into
# $work (the reference for what the window must show), starts LAUNCHER and checks that the program runs in the
# per-user folder DIR. False when any of that fails.
start_installed() {
  local name=$1 launcher=$2 pack_tool=$3 archive=$4 picture=$5 dir=$6
  "$pack_tool" extract "$archive" "$picture" "$work/$picture" >/dev/null ||
    { fail "the archive $archive holds no $picture"; return 1; }
  start_program "$launcher" "$name" || return 1
  check_working_folder "$name" "$dir"
}

# check_working_folder NAME DIR: the running program's current folder must be DIR.
check_working_folder() {
  local cwd
  cwd=$(readlink "/proc/$prog_pid/cwd")
  [ "$cwd" = "$(readlink -f "$2")" ] || fail "$1 runs in '$cwd', want the per-user folder '$2'"
}

# wait_for_picture REFERENCE SHOT MAX_SHARE SECONDS: takes screenshots until the window, wherever it is then,
# shows REFERENCE (at most MAX_SHARE of the pixels differ: what is drawn over it). Sets shown_share to the last
# share seen.
wait_for_picture() {
  local ref=$1 shot=$2 max=$3 limit=$4
  shoot_until "$limit" "$shot" shows_picture "$shot" "$ref" "$max"
}
shows_picture() {
  read_geometry
  window_picture "$1" "$work/window.png"
  shown_share=$(differing_share "$work/window.png" "$2")
  less_than "$shown_share" "$3"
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

# check_game_title LAUNCHER PACK_TOOL ARCHIVE DIR SHOT: the installed game started by LAUNCHER in a fresh
# per-user folder DIR opens on the title drawn from ARCHIVE, with no message box first (the launcher made the
# save file the game's first run would), and quits on Escape.
check_game_title() {
  local launcher=$1 pack_tool=$2 archive=$3 dir=$4 shot=$5
  start_installed game "$launcher" "$pack_tool" "$archive" haikei01.png "$dir" || return
  if ! wait_for_picture "$work/haikei01.png" "$shot" 0.3 15; then
    fail "the title never appeared: $shown_share of the window differs from the archive's title picture"
  fi
  # A message box's OK button (#3d64be) would show over the title.
  shows_colour "$shot" 3d64be && fail "the first start showed a message box"
  check_not_blank game
  [ "$(od -An -tx1 "$dir/セーブデータ.pack" 2>/dev/null | tr -d ' \n')" = 0a000000010000000000000000000000 ] ||
    fail "the per-user save file is not the first run's (10, 1, 0, 0): $(od -An -tx1 "$dir/セーブデータ.pack" 2>&1)"
  ls -a "$dir" | grep -q '\.tmp' && fail "a temporary file was left in $dir: $(ls -a "$dir")"
  [ -e "$dir/イメージパック" ] && fail "an イメージパック folder exists in $dir: the pictures may not come from the archive"
  end_with_escape game "$prog_pid" "$work/game.err"
}

# check_editor LAUNCHER PACK_TOOL ARCHIVE DIR SHOT: the installed editor runs in the same per-user folder,
# draws its screen from the archive and quits on Escape.
check_editor() {
  local launcher=$1 pack_tool=$2 archive=$3 dir=$4 shot=$5
  start_installed editor "$launcher" "$pack_tool" "$archive" edhaikei01.png "$dir" || return
  if ! wait_for_picture "$work/edhaikei01.png" "$shot" 0.5 15; then
    fail "the editor screen never appeared: $shown_share of the window differs from the archive's editor picture"
  fi
  check_not_blank editor
  end_with_escape editor "$prog_pid" "$work/editor.err"
}
