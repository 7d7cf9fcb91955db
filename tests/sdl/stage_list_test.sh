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

# le32 N: the four little-endian bytes of a signed 32-bit number, as printf escapes.
le32() {
  local v=$(($1 & 0xFFFFFFFF))
  printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $(((v >> 8) & 255)) $(((v >> 16) & 255)) $(((v >> 24) & 255))
}

# write_stage FILE CODE DATE: every editable cell holds CODE (speed 1, paddle 0); the file dated DATE.
write_stage() {
  local c r code out=""
  for ((c = 0; c < 19; c++)); do
    for ((r = 0; r < 19; r++)); do
      code=-1
      ((c >= 1 && c <= 16 && r >= 1 && r <= 17)) && code=$2
      out+=$(le32 "$code")
    done
  done
  out+=$(le32 1)$(le32 0)
  printf "$out" >"$1"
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

# colour_at PICTURE X Y: one pixel as rrggbb.
colour_at() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n1 | grep -Eo '#[0-9A-Fa-f]{6}' | head -n1 | tr -d '#' |
    tr 'A-F' 'a-f'
}

# wait_for_colour SHOT X Y COLOUR SECONDS: screenshots until the window's picture pixel (X, Y) shows COLOUR.
wait_for_colour() {
  local shot=$1 x=$2 y=$3 want=$4 limit=$5 scale i got
  scale=$((win_w / 640))
  for ((i = 0; i < limit * 4; i++)); do
    import -window root "$shot"
    got=$(colour_at "$shot" $((win_x + scale * x + scale / 2)) $((win_y + scale * y + scale / 2)))
    [ "$got" = "$want" ] && return 0
    sleep 0.25
  done
  echo "picture pixel ($x, $y) shows #$got, want #$want"
  return 1
}

press() {
  xdotool keydown "$@"
  sleep 0.1
  xdotool keyup "$@"
}

# The list's heading, and a highlighted row, in the line input's colours.
heading=2f4f9a
highlight=3d64be
# Tile 0 at (12, 12) of its cell of the tile sheet: what cell (5, 5) of the grid shows at picture (137, 137)
# in both programs once the second stage is on screen.
tile=$(colour_at "$image_pack/burokku01.png" 12 12)

cd "$dir" || exit 1

# The game: title, stage select, G. The list sits above the entry's box at (110, 8), rows of 42 from y 30.
if start_program "$game" game; then
  sleep 1.5
  press Return
  sleep 2.5
  press g
  wait_for_colour "$shots/stage_list_game.png" 115 12 "$heading" 15 || fail "the game's entry shows no stage list"
  press Down
  press Down
  wait_for_colour "$shots/stage_list_game_second.png" 520 74 "$highlight" 5 ||
    fail "Down, Down did not highlight the game list's second row"
  press Return
  sleep 1
  press Return  # the "opened" message
  wait_for_colour "$shots/stage_list_game_stage.png" 137 137 "$tile" 10 ||
    fail "the game does not play the second stage (second.dat, tile 0)"
  end_with_escape game
fi

# The editor: Ctrl+O. The list sits over the grid at (35, 30), rows of 42 from y 52.
if start_program "$editor" editor; then
  sleep 1.5
  press ctrl+o
  wait_for_colour "$shots/stage_list_editor.png" 40 34 "$heading" 10 || fail "the editor's Open shows no stage list"
  press Down
  press Down
  wait_for_colour "$shots/stage_list_editor_second.png" 405 96 "$highlight" 5 ||
    fail "Down, Down did not highlight the editor list's second row"
  press Return
  sleep 1
  press Return  # the "opened" message
  wait_for_colour "$shots/stage_list_editor_stage.png" 137 137 "$tile" 10 ||
    fail "the editor did not open the second stage (second.dat, tile 0)"
  # Just opened: nothing unsaved, so Escape ends the editor without a question.
  end_with_escape editor
fi

finish stage_list
