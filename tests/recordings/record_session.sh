#!/usr/bin/env bash
# Records one real session in the window (under Xvfb, driven by xdotool) with --record, the way the
# recordings in this folder were made.
# Usage (under xvfb-run, screen 1280x1024x24): record_session.sh SESSION BIN_DIR IMAGE_PACK OUT_DIR
# Writes OUT_DIR/SESSION/: folder/ (the working folder as it was when the recording started: save file and
# stage files; no assets), PROGRAM.rec, PROGRAM.rec.json and PROGRAM.rec.trail, PROGRAM being game or editor.
# Sessions: startup_box title select both_controls game_over stage_clear editor_stage editor_session
#           editor_question game_over_closed editor_closed_twice (under openbox: the window manager's close)
#           editor_typed (a name typed into the save prompt, partly a text no key of the keyboard types)
set -uo pipefail
session=$1
bin=$2
image_pack=$3
out=$4
here=$(dirname "$(readlink -f "$0")")
. "$here/../install/lib.sh"
need xdotool
work=$(mktemp -d)
prog_pid=
pids=()
cleanup() {
  [ -n "$prog_pid" ] && kill -9 "$prog_pid" 2>/dev/null
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
private_runtime_dir "$work"

# save_file SHOTS UNLOCKED HIGH MODE: the save record (MODE 0 mouse, 1 keyboard).
save_file() {
  printf "$(le32 "$1")$(le32 "$2")$(le32 "$3")$(le32 "$4")" >"$dir/セーブデータ.pack"
}

# stage NAME CELL...: a stage of speed 2, paddle 0 in the fixture's stage folder; each CELL "C,R,T" puts tile T at
# column C, row R.
stage() { stage_file "$dir/エディタデータ/$1.dat" 2 0 "${@:2}"; }

dir="$work/folder"
mkdir -p "$dir/エディタデータ"
program=game
case "$session" in
  startup_box) ;;  # no save file: the game says so in a box before the title
  title | select | both_controls) save_file 10 3 1200 1 ;;
  game_over | game_over_closed) save_file 1 1 0 1 ;;
  stage_clear)
    # A row of bombs across the field below one block: whichever bomb the ball meets clears the stage.
    save_file 10 1 0 0
    stage bombs 9,2,0 1,8,37 2,8,37 3,8,37 4,8,37 5,8,37 6,8,37 7,8,37 8,8,37 9,8,37 10,8,37 11,8,37 12,8,37 \
      13,8,37 14,8,37 15,8,37 16,8,37
    ;;
  editor_stage)
    save_file 10 1 0 0
    stage blocks 3,6,0 4,6,0 5,6,0 6,6,0 7,6,0 8,6,0 9,6,0 10,6,0 11,6,0 12,6,0 13,6,0 7,3,13 11,3,14
    ;;
  editor_session) program=editor; stage start 5,5,0 6,5,1 7,5,2 ;;
  editor_question) program=editor ;;
  editor_closed_twice)
    program=editor
    need openbox wmctrl import
    start_wm || exit 1
    ;;
  editor_typed) program=editor ;;
  *) echo "unknown session $session"; exit 2 ;;
esac
# The fixture is kept as it is now, before the program touches anything.
rm -rf "${out:?}/$session"
mkdir -p "$out/$session"
cp -a "$dir" "$out/$session/folder"
ln -s "$image_pack" "$dir/イメージパック"
rec="$out/$session/$program.rec"
exe="$bin/nubera-shooter"
[ "$program" = editor ] && exe="$bin/nubera-editor"

cd "$dir" || exit 1
"$exe" --window --scale 1 --record "$rec" >"$work/out.txt" 2>"$work/err.txt" &
prog_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$prog_pid" 2>/dev/null | head -n1)
[ -n "$window" ] || { echo "no window; stderr: $(cat "$work/err.txt")"; exit 1; }
read_geometry
xdotool windowfocus "$window" 2>/dev/null

# Every wait below is for something the window or the recording shows, each with a deadline: the script, the
# trail and the screen. A wait that runs out ends the session, saying what never came.
trail="$rec.trail"
# await SECONDS WHAT COMMAND...: waits until COMMAND succeeds.
await() {
  local limit=$1 what=$2
  shift 2
  wait_until "$limit" "$@" && return 0
  echo "$session: $what never came within $limit s; stderr: $(cat "$work/err.txt")"
  exit 1
}
# mark: what the script and the trail hold now; the waits below look only at what comes after it.
rec_from=0
trail_from=0
mark() {
  rec_from=$(wc -l <"$rec" 2>/dev/null || echo 0)
  trail_from=$(wc -l <"$trail" 2>/dev/null || echo 0)
}
new_line() { tail -n +$(($2 + 1)) "$1" 2>/dev/null | grep -Eq -- "$3"; }
# fnv TEXT: the trail's hash of a dump value written as TEXT (FNV-1a, 32 bits).
fnv() {
  local h=2166136261 i c
  for ((i = 0; i < ${#1}; i++)); do
    printf -v c '%d' "'${1:i:1}"
    h=$(((h ^ c) * 16777619 & 0xffffffff))
  done
  printf '%08x' "$h"
}
# changed KEY [SECONDS]: the dump's KEY changed after the mark. became KEY VALUE [SECONDS]: it became VALUE.
changed() { await "${2:-20}" "a change of $1" new_line "$trail" "$trail_from" " $1="; }
became() { await "${3:-20}" "$1 $2" new_line "$trail" "$trail_from" " $1=$(fnv "$2")( |$)"; }
# read_up KEY: the recording read KEY (an xdotool name: Return, Escape) back up after the mark.
read_up() { await 10 "$1 read back up" new_line "$rec" "$rec_from" "^key ${1^^} up$"; }
# confirm: Return confirms the prompt on its way up; a box opens over it, and its button shows.
confirm() {
  mark
  press Return
  read_up Return
  await 20 "the box after the prompt" window_shows "$button"
}
# button_seen BUTTON: the recording read the button (left, right) back up after the mark.
button_seen() { await 10 "the $1 button's release" new_line "$rec" "$rec_from" "^button $1 up$"; }
# The dialogs' look on the screen: the panel of every box and prompt, and a box's chosen button.
panel=1c2333
button=3d64be
window_shows() { shot_then "$work/screen.png" shows_colour "$work/screen.png" "$1"; }
window_lacks() { shot_then "$work/screen.png" lacks_colour "$work/screen.png" "$1"; }
# dialog_open / dialog_closed: a box, prompt or question shows, or shows no more.
dialog_open() { await 20 "a dialog" window_shows "$panel"; }
dialog_closed() { await 20 "the dialog's close" window_lacks "$panel"; }

# press KEY [HOLD]: a key down and up, held HOLD seconds (0.1), with a gap after it so its up is read apart from
# the next key's down.
press() {
  xdotool keydown "$1"
  sleep "${2:-0.1}"
  xdotool keyup "$1"
  sleep 0.15
}
# picture_place: where the picture's top-left pixel is on the screen now (pic_x, pic_y) and its scale (x_scale):
# the window shows it whole-number scaled, centred in the window the window manager gave. xwininfo where there
# is one: under a window manager xdotool counts the frame's offset twice.
picture_place() {
  if command -v xwininfo >/dev/null 2>&1; then
    absolute_geometry
  else
    read_geometry
  fi
  x_scale=$((win_w / 640 < win_h / 480 ? win_w / 640 : win_h / 480))
  ((x_scale >= 1)) || x_scale=1
  pic_x=$((win_x + (win_w - 640 * x_scale) / 2))
  pic_y=$((win_y + (win_h - 480 * x_scale) / 2))
}
picture_place
# point X Y: the pointer to picture pixel (X, Y), until the recording has read it there (moved again where the
# window manager has moved the window since).
pointer_read_at() {
  picture_place
  xdotool mousemove $((pic_x + x_scale * $1)) $((pic_y + x_scale * $2))
  [ "$(grep '^mouse ' "$rec" | tail -n1)" = "mouse $1 $2" ]
}
point() { await 10 "the pointer at $1 $2" pointer_read_at "$1" "$2"; }
# click X Y [BUTTON]: pointed, clicked, and the click read to its release.
click() {
  point "$1" "$2"
  mark
  xdotool click "${3:-1}"
  button_seen "$([ "${3:-1}" = 3 ] && echo right || echo left)"
}
# shows PICTURE_X PICTURE_Y COLOUR: the window shows that colour (rrggbb) at that picture pixel now.
shows() {
  import -window root "$work/screen.png"
  picture_place
  local got
  got=$(convert "$work/screen.png" -crop "1x1+$((pic_x + x_scale * $1 + x_scale / 2))+$((pic_y + x_scale * $2 + x_scale / 2))" \
    -depth 8 txt:- | tail -n1 | grep -Eo '#[0-9A-Fa-f]{6}' | head -n1 | tr -d '#' | tr 'A-F' 'a-f')
  [ "$got" = "$3" ]
}
# The window manager's close: SIGTERM counts the same (the window closed); the program ends itself.
close_window() { kill -TERM "$prog_pid"; }
# The window manager's own close (a signal is never asked about): the program may ask and stay.
close_by_wm() { wmctrl -i -c "$window"; }
# quit_unsaved: Escape with progress not saved: the game asks first, and いいえ ends it without saving.
quit_unsaved() {
  press Escape
  dialog_open
  press Right
  press Return
}
# to_scene KEY SCENE: KEY pressed, and the game has gone to SCENE (after the sound it waits for).
to_scene() {
  mark
  press "$1"
  became scene "$2"
}
# play_for SECONDS: the session's own time in a scene (balls in flight), not a wait for the window.
play_for() { sleep "$1"; }
select_scene=2
editor_stage_scene=-9
name_entry_scene=-8

# The program runs frames: start-up is over (the trail's first line; the start-up box comes before it).
[ "$session" = startup_box ] || await 20 "the first frame" test -s "$trail"
case "$session" in
  startup_box)
    dialog_open  # the box: no save file
    press Return
    dialog_closed
    to_scene Return "$select_scene"  # title
    press Escape
    ;;
  title)
    point 100 100
    point 500 400
    mark
    press h  # the help screen, any key closes it
    became help 1
    mark
    press Right
    became help 0
    mark
    press m  # sound off and on, the volume down
    press m
    press minus
    became volume 90
    to_scene Return "$select_scene"
    close_window
    ;;
  select)
    to_scene Return "$select_scene"
    press F1
    press F2
    press F3  # save: the box says it is saved
    dialog_open
    press Return
    dialog_closed
    to_scene g "$name_entry_scene"  # the editor stage's name: cancelled
    dialog_open
    mark
    press Escape
    became scene "$select_scene"
    mark
    press h
    became help 1
    mark
    press space
    became help 0
    close_window
    ;;
  both_controls)
    to_scene Return "$select_scene"
    press F2  # keyboard
    to_scene a -1
    press z
    press Left 0.6
    press x
    press Right 1.2
    xdotool keydown Shift_L
    press Left 0.5
    xdotool keyup Shift_L
    press z
    play_for 1.5
    mark
    press p  # pause and resume
    became paused 1
    mark
    press p
    became paused 0
    play_for 1
    to_scene space "$select_scene"  # back to the select
    mark
    press F1  # mouse
    became controlMode 0
    to_scene b -2
    point 100 440
    press x
    point 300 440
    point 520 440
    press z
    play_for 2
    to_scene space "$select_scene"
    quit_unsaved
    ;;
  game_over)
    to_scene Return "$select_scene"
    to_scene a -1
    press z
    # The paddle away to the right until the one ball has fallen past it and the pause is over.
    mark
    xdotool keydown Right
    became scene "$select_scene" 60
    xdotool keyup Right
    quit_unsaved
    ;;
  game_over_closed)
    need import convert
    to_scene Return "$select_scene"
    to_scene a -1
    press z
    xdotool keydown Right
    # The window closed during the three-second pause, while "ゲームオーバー" is shown.
    game_over_shown() { shows 103 220 ec786e && shows 309 244 c8404e; }
    await 40 "the game-over picture" game_over_shown
    close_window
    xdotool keyup Right
    ;;
  stage_clear)
    to_scene Return "$select_scene"
    to_scene g "$name_entry_scene"
    dialog_open
    xdotool type --delay 120 bombs
    confirm
    mark
    press Return  # the box: opened
    became scene "$editor_stage_scene"
    point 320 440
    press z
    # The bomb clears the field; the balls fall for 5 s after it, then the select.
    became scene "$select_scene" 60
    press Escape
    ;;
  editor_stage)
    to_scene Return "$select_scene"
    to_scene g "$name_entry_scene"
    dialog_open
    press Down  # the list's one entry
    confirm
    mark
    press Return
    became scene "$editor_stage_scene"
    point 320 440
    press z
    point 200 440
    press x
    point 420 440
    play_for 4
    to_scene space "$select_scene"
    quit_unsaved  # the stage's score is a new high score, not saved
    ;;
  editor_session)
    press ctrl+o 0.1
    dialog_open
    xdotool type --delay 120 start
    confirm
    press Return  # opened
    dialog_closed
    click 475 100  # palette: the second row's first code
    click 137 137
    click 162 162
    point 212 212
    mark
    xdotool mousedown 1
    point 262 212
    point 287 237
    xdotool mouseup 1
    button_seen left
    click 112 112 3  # pick with the right button
    click 312 312
    press ctrl+z
    press ctrl+z
    press ctrl+y
    click 520 320  # the speed
    press ctrl+s
    dialog_open
    press Return  # saved
    dialog_closed
    press ctrl+shift+s
    dialog_open
    xdotool type --delay 120 second
    confirm
    press Return
    dialog_closed
    mark
    press F5  # test play
    changed testPlay
    play_for 2.5
    press z
    play_for 2
    mark
    press space
    became testPlay null
    press ctrl+o
    dialog_open
    xdotool type --delay 120 start
    confirm
    press Return
    dialog_closed
    press Escape
    ;;
  editor_question)
    click 137 137
    click 187 137
    press Escape  # unsaved: the question, キャンセル
    dialog_open
    press Escape
    dialog_closed
    click 237 137
    press Escape  # the question again: いいえ ends the editor, nothing saved
    dialog_open
    press Right
    press Return
    ;;
  editor_closed_twice)
    click 137 137
    close_by_wm  # unsaved: the question, キャンセル withdraws the close
    dialog_open
    press Escape
    dialog_closed
    xdotool keydown Control_L
    press s  # save: the name typed into the prompt
    xdotool keyup Control_L
    dialog_open
    xdotool type --delay 120 mine
    confirm
    press Return  # saved
    dialog_closed
    click 187 137
    close_by_wm  # the question again; the window as it shows it, then いいえ ends the editor
    dialog_open
    import -window "$window" "$out/$session/window-question.png"
    press Right
    press Return
    ;;
  editor_typed)
    press ctrl+s  # save: the name prompt
    dialog_open
    # xdotool types あ by a key it maps to it for the moment: the window's text is not the key's US character.
    xdotool type --delay 120 "stあ"
    confirm
    press Return  # saved
    dialog_closed
    press Escape
    ;;
esac

wait_for_exit "$prog_pid" 10
if kill -0 "$prog_pid" 2>/dev/null; then
  echo "$session: the program did not end; stderr: $(cat "$work/err.txt")"
  exit 1
fi
wait "$prog_pid"
code=$?
prog_pid=
[ "$code" -eq 0 ] || { echo "$session: exit code $code; stderr: $(cat "$work/err.txt")"; exit 1; }
[ -s "$rec.json" ] || { echo "$session: no $rec.json; stderr: $(cat "$work/err.txt")"; exit 1; }
[ -s "$work/err.txt" ] && { echo "$session: stderr: $(cat "$work/err.txt")"; exit 1; }
echo "$session: recorded $(grep -o '"frame":[0-9]*' "$rec.json" | head -n1 | cut -d: -f2) frames"
exit 0
