#!/usr/bin/env bash
# Stage sets in the real window: the shipped set dropped into the folder; the game lists it under S and plays
# its first stage on Return; the editor's set panel (F6) imports it from the prompt's list. The screens are
# kept as screenshots in SHOT_DIR.
# Usage (under xvfb-run, screen 1280x1024x24): stage_sets_test.sh GAME EDITOR IMAGE_PACK SET_FILE SHOT_DIR
set -uo pipefail
game=$1
editor=$2
image_pack=$3
set_file=$4
shots=$5
here=$(dirname "$(readlink -f "$0")")
. "$here/../install/lib.sh"
need xdotool import convert
mkdir -p "$shots"
work=$(mktemp -d)
prog_pid=
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
private_runtime_dir "$work"

dir="$work/folder"
mkdir -p "$dir/エディタデータ"
ln -s "$image_pack" "$dir/イメージパック"
cp "$set_file" "$dir/エディタデータ/"
# Ten shots, one stage unlocked, keyboard mode: the game starts without its first-start message.
printf '\x0a\0\0\0\x01\0\0\0\0\0\0\0\x01\0\0\0' >"$dir/セーブデータ.pack"

picture_pixel() {
  local scale=$((win_w / 640))
  pixel "$1" $((win_x + scale * $2 + scale / 2)) $((win_y + scale * $3 + scale / 2))
}
picture_pixel_is() { [ "$(picture_pixel "$1" "$2" "$3")" = "$4" ]; }
wait_for_colour() {
  shoot_until "$5" "$1" picture_pixel_is "$1" "$2" "$3" "$4" && return 0
  echo "picture pixel ($2, $3) shows #$(picture_pixel "$1" "$2" "$3"), want #$4"
  return 1
}
shows_scene() {
  wait_for_picture "$image_pack/$1" "$work/poll.png" 0.3 15 && return 0
  fail "$2 never showed: $shown_share of the window differs from $1"
  return 1
}
shows_box() {
  shoot_until 5 "$work/poll.png" shows_colour "$work/poll.png" "$box" && return 0
  fail "no message box showed"
  return 1
}
press() {
  xdotool keydown "$@"
  sleep 0.1
  xdotool keyup "$@"
}

# The sets' panels, the highlighted row of a set list; a message box's panel; the list of the line input.
set_panel=101830
set_row=2850a0
box=1c2333
heading=2f4f9a
# The first stage of the shipped set has tile 0 across row 3: picture (87, 87) is the middle of column 3.
tile=$(pixel "$image_pack/burokku01.png" 12 12)

cd "$dir" || exit 1

if start_program "$game" game && shows_scene haikei01.png "the title"; then
  press Return
  shows_scene haikei02.png "the stage select"
  press s
  wait_for_colour "$shots/stage_sets_game_list.png" 300 300 "$set_panel" 10 || fail "S shows no set list"
  wait_for_colour "$work/poll.png" 300 70 "$set_row" 5 || fail "the shipped set is not highlighted in the list"
  press Return
  wait_for_colour "$shots/stage_sets_game_stage.png" 87 87 "$tile" 10 ||
    fail "Return does not play the shipped set's first stage"
  end_with_escape game "$prog_pid" "$work/game.err"
fi

if start_program "$editor" editor && shows_scene edhaikei01.png "the editor"; then
  press F6
  wait_for_colour "$work/poll.png" 300 300 "$set_panel" 10 || fail "F6 shows no set panel"
  press i
  wait_for_colour "$shots/stage_sets_editor_import.png" 40 114 "$heading" 10 || fail "I shows no list of sets"
  press Down
  sleep 0.3
  press Return
  shows_box
  press Return  # the "imported" message
  wait_for_colour "$shots/stage_sets_editor_panel.png" 300 123 "$set_row" 10 ||
    fail "the imported set's first stage is not highlighted in the panel"
  # The panel is a screen of the editor's own: Escape goes back to the editing, and quits nothing.
  press Escape
  panel_gone() { ! picture_pixel_is "$work/poll.png" 300 300 "$set_panel"; }
  shoot_until 10 "$work/poll.png" panel_gone || fail "Escape on the set panel does not go back to the editing"
  has_ended "$prog_pid" && fail "Escape on the set panel ended the editor"
  # Just imported: nothing to export, so Escape ends the editor without a question.
  end_with_escape editor "$prog_pid" "$work/editor.err"
fi

finish stage_sets
