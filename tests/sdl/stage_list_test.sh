#!/usr/bin/env bash
# The stage list beside the name prompts, in the real window: three stage files, and the second one by date
# chosen with Down, Down and Return, in the game's editor-stage entry (G) and in the editor's Open (Ctrl+O).
# Each program must then show that stage's tiles. The lists are kept as screenshots in SHOT_DIR.
# Usage (under xvfb-run, screen 1280x1024x24): stage_list_test.sh GAME EDITOR IMAGE_PACK SHOT_DIR
set -uo pipefail
game=$1
editor=$2
image_pack=$3
shots=$4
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

# write_stage FILE CODE DATE: every editable cell holds CODE (speed 1, paddle 0); the file dated DATE.
write_stage() {
  local c r cells=()
  for ((c = 1; c <= 16; c++)); do
    for ((r = 1; r <= 17; r++)); do cells+=("$c,$r,$2"); done
  done
  stage_file "$1" 1 0 "${cells[@]}"
  touch -d "$3" "$1"
}

dir="$work/folder"
mkdir -p "$dir/エディタデータ"
ln -s "$image_pack" "$dir/イメージパック"
# The second holds plain blocks: a stage of solid blocks alone would count as cleared and end at once.
write_stage "$dir/エディタデータ/oldest.dat" 13 "2026-01-01 10:00"
write_stage "$dir/エディタデータ/second.dat" 0 "2026-01-02 10:00"
write_stage "$dir/エディタデータ/newest.dat" 37 "2026-01-03 10:00"
# Ten shots, one stage unlocked, keyboard mode: the game starts without its first-start message.
printf '\x0a\0\0\0\x01\0\0\0\0\0\0\0\x01\0\0\0' >"$dir/セーブデータ.pack"

# picture_pixel SHOT X Y: the window's picture pixel (X, Y) in the screenshot, as rrggbb.
picture_pixel() {
  local scale=$((win_w / 640))
  pixel "$1" $((win_x + scale * $2 + scale / 2)) $((win_y + scale * $3 + scale / 2))
}
picture_pixel_is() { [ "$(picture_pixel "$1" "$2" "$3")" = "$4" ]; }

# wait_for_colour SHOT X Y COLOUR SECONDS: screenshots until the window's picture pixel (X, Y) shows COLOUR.
wait_for_colour() {
  shoot_until "$5" "$1" picture_pixel_is "$1" "$2" "$3" "$4" && return 0
  echo "picture pixel ($2, $3) shows #$(picture_pixel "$1" "$2" "$3"), want #$4"
  return 1
}

# shows_scene PICTURE WHAT: waits (up to 15 s) until the window shows the asset PICTURE (a background: at most
# 30% of the pixels differ, what is drawn over it).
shows_scene() {
  wait_for_picture "$image_pack/$1" "$work/poll.png" 0.3 15 && return 0
  fail "$2 never showed: $shown_share of the window differs from $1"
  return 1
}

# shows_box: waits (up to 5 s) until a message box shows.
shows_box() {
  shoot_until 5 "$work/poll.png" shows_colour "$work/poll.png" "$panel" && return 0
  fail "no message box showed"
  return 1
}

press() {
  xdotool keydown "$@"
  sleep 0.1
  xdotool keyup "$@"
}

# The list's heading, and a highlighted row, in the line input's colours; a message box's panel.
heading=2f4f9a
highlight=3d64be
panel=1c2333
# Tile 0 at (12, 12) of its cell of the tile sheet: what cell (5, 5) of the grid shows at picture (137, 137)
# in both programs once the second stage is on screen.
tile=$(pixel "$image_pack/burokku01.png" 12 12)

cd "$dir" || exit 1

# The game: title, stage select, G. The list sits above the entry's box at (110, 8), rows of 42 from y 30.
if start_program "$game" game && shows_scene haikei01.png "the title"; then
  press Return
  shows_scene haikei02.png "the stage select"
  press g
  wait_for_colour "$shots/stage_list_game.png" 115 12 "$heading" 15 || fail "the game's entry shows no stage list"
  press Down
  press Down
  wait_for_colour "$shots/stage_list_game_second.png" 520 74 "$highlight" 5 ||
    fail "Down, Down did not highlight the game list's second row"
  press Return
  shows_box
  press Return  # the "opened" message
  wait_for_colour "$shots/stage_list_game_stage.png" 137 137 "$tile" 10 ||
    fail "the game does not play the second stage (second.dat, tile 0)"
  end_with_escape game "$prog_pid" "$work/game.err"
fi

# The editor: Ctrl+O. The list sits over the grid at (35, 30), rows of 42 from y 52.
if start_program "$editor" editor && shows_scene edhaikei01.png "the editor"; then
  press ctrl+o
  wait_for_colour "$shots/stage_list_editor.png" 40 34 "$heading" 10 || fail "the editor's Open shows no stage list"
  press Down
  press Down
  wait_for_colour "$shots/stage_list_editor_second.png" 405 96 "$highlight" 5 ||
    fail "Down, Down did not highlight the editor list's second row"
  press Return
  shows_box
  press Return  # the "opened" message
  wait_for_colour "$shots/stage_list_editor_stage.png" 137 137 "$tile" 10 ||
    fail "the editor did not open the second stage (second.dat, tile 0)"
  # Just opened: nothing unsaved, so Escape ends the editor without a question.
  end_with_escape editor "$prog_pid" "$work/editor.err"
fi

finish stage_list
