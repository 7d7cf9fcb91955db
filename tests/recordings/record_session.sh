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
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool windowfocus "$window" 2>/dev/null

# press KEY [HOLD]: a key down and up, held HOLD seconds (0.1).
press() {
  xdotool keydown "$1"
  sleep "${2:-0.1}"
  xdotool keyup "$1"
  sleep 0.15
}
# point X Y: the pointer to picture pixel (X, Y).
point() { xdotool mousemove $((X + x_scale * $1)) $((Y + x_scale * $2)); }
# click X Y [BUTTON]
click() {
  point "$1" "$2"
  sleep 0.1
  xdotool click "${3:-1}"
  sleep 0.2
}
x_scale=$((WIDTH / 640))
# shows PICTURE_X PICTURE_Y COLOUR: the window shows that colour (rrggbb) at that picture pixel now.
shows() {
  import -window root "$work/screen.png"
  local got
  got=$(convert "$work/screen.png" -crop "1x1+$((X + x_scale * $1 + x_scale / 2))+$((Y + x_scale * $2 + x_scale / 2))" \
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
  sleep 1
  press Right
  press Return
}

sleep 1.5
case "$session" in
  startup_box)
    press Return  # the box: no save file
    sleep 1
    press Return  # title
    sleep 1.5
    press Escape
    ;;
  title)
    point 100 100
    sleep 0.5
    point 500 400
    press h  # the help screen, any key closes it
    sleep 0.8
    press Right
    press m  # sound off and on, the volume down
    press m
    press minus
    sleep 0.5
    press Return
    sleep 1.5
    close_window
    ;;
  select)
    press Return
    sleep 1.5
    press F1
    press F2
    press F3  # save: the box says it is saved
    sleep 0.8
    press Return
    sleep 0.5
    press g  # the editor stage's name: cancelled
    sleep 1
    press Escape
    sleep 0.8
    press h
    sleep 0.5
    press space
    sleep 0.5
    close_window
    ;;
  both_controls)
    press Return
    sleep 1.5
    press F2  # keyboard
    press a
    sleep 2.5
    press z
    press Left 0.6
    press x
    press Right 1.2
    xdotool keydown Shift_L
    press Left 0.5
    xdotool keyup Shift_L
    press z
    sleep 1.5
    press p  # pause and resume
    sleep 0.8
    press p
    sleep 1
    press space  # back to the select
    sleep 1.2
    press F1  # mouse
    press b
    sleep 2.5
    point 100 440
    sleep 0.3
    press x
    point 300 440
    sleep 0.3
    point 520 440
    press z
    sleep 2
    press space
    sleep 1
    quit_unsaved
    ;;
  game_over)
    press Return
    sleep 1.5
    press a
    sleep 2.5
    press z
    # The paddle away to the right until the one ball has fallen past it and the pause is over.
    xdotool keydown Right
    sleep 25
    xdotool keyup Right
    sleep 1.5
    quit_unsaved
    ;;
  game_over_closed)
    need import convert
    press Return
    sleep 1.5
    press a
    sleep 2.5
    press z
    xdotool keydown Right
    # The window closed during the three-second pause, while "ゲームオーバー" is shown.
    for ((i = 0; i < 200; i++)); do
      shows 103 220 ec786e && shows 309 244 c8404e && break
      sleep 0.1
    done
    ((i < 200)) || echo "$session: the game-over picture never showed"
    close_window
    xdotool keyup Right
    ;;
  stage_clear)
    press Return
    sleep 1.5
    press g
    sleep 1
    xdotool type --delay 120 bombs
    press Return
    sleep 0.8
    press Return  # the box: opened
    sleep 2
    point 320 440
    sleep 0.3
    press z
    # The bomb clears the field; the balls fall for 5 s after it, then the select.
    sleep 9
    press Escape
    ;;
  editor_stage)
    press Return
    sleep 1.5
    press g
    sleep 1
    press Down  # the list's one entry
    press Return
    sleep 0.8
    press Return
    sleep 2.5
    point 320 440
    sleep 0.3
    press z
    point 200 440
    sleep 0.5
    press x
    point 420 440
    sleep 4
    press space
    sleep 1
    quit_unsaved  # the stage's score is a new high score, not saved
    ;;
  editor_session)
    press ctrl+o 0.1
    sleep 1
    xdotool type --delay 120 start
    press Return
    sleep 0.8
    press Return  # opened
    click 475 100  # palette: the second row's first code
    click 137 137
    click 162 162
    point 212 212
    xdotool mousedown 1
    sleep 0.2
    point 262 212
    sleep 0.2
    point 287 237
    sleep 0.2
    xdotool mouseup 1
    sleep 0.3
    click 112 112 3  # pick with the right button
    click 312 312
    press ctrl+z
    press ctrl+z
    press ctrl+y
    click 520 320  # the speed
    press ctrl+s
    sleep 1
    press Return  # saved
    press ctrl+shift+s
    sleep 1
    xdotool type --delay 120 second
    press Return
    sleep 0.8
    press Return
    press F5  # test play
    sleep 2.5
    press z
    sleep 2
    press space
    sleep 0.8
    press ctrl+o
    sleep 1
    xdotool type --delay 120 start
    press Return
    sleep 0.8
    press Return
    sleep 0.5
    press Escape
    ;;
  editor_question)
    click 137 137
    click 187 137
    press Escape  # unsaved: the question, キャンセル
    sleep 1
    press Escape
    sleep 0.8
    click 237 137
    press Escape  # the question again: いいえ ends the editor, nothing saved
    sleep 1
    press Right
    press Return
    ;;
  editor_closed_twice)
    click 137 137
    close_by_wm  # unsaved: the question, キャンセル withdraws the close
    sleep 1
    press Escape
    sleep 0.8
    xdotool keydown Control_L
    press s  # save: the name typed into the prompt
    xdotool keyup Control_L
    sleep 1
    xdotool type --delay 120 mine
    press Return
    sleep 0.8
    press Return  # saved
    click 187 137
    close_by_wm  # the question again; the window as it shows it, then いいえ ends the editor
    sleep 1
    import -window "$window" "$out/$session/window-question.png"
    press Right
    press Return
    ;;
  editor_typed)
    press ctrl+s  # save: the name prompt
    sleep 1
    # xdotool types あ by a key it maps to it for the moment: the window's text is not the key's US character.
    xdotool type --delay 120 "stあ"
    press Return
    sleep 0.8
    press Return  # saved
    sleep 0.5
    press Escape
    ;;
esac

for ((i = 0; i < 100; i++)); do
  kill -0 "$prog_pid" 2>/dev/null || break
  sleep 0.1
done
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
