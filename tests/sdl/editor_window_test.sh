#!/usr/bin/env bash
# The real editor under Xvfb with unsaved changes: the window manager's close asks "変更を保存しますか？"
# (キャンセル keeps the editor, いいえ ends it and writes nothing), and an end signal ends it at once, asking
# nothing. Screenshots of the question go to SHOT_DIR.
# Usage (under xvfb-run, screen 1280x1024x24): editor_window_test.sh CASE EDITOR IMAGE_PACK SHOT_DIR
set -uo pipefail
case_name=$1
editor=$2
image_pack=$3
shots=$4
here=$(dirname "$(readlink -f "$0")")
. "$here/../install/lib.sh"
need xdotool import convert
mkdir -p "$shots"
work=$(mktemp -d)
prog_pid=
wm_pid=
cleanup() {
  [ -n "$prog_pid" ] && kill -9 "$prog_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
private_runtime_dir "$work"
dir="$work/folder"
mkdir -p "$dir/エディタデータ"
ln -s "$image_pack" "$dir/イメージパック"
cd "$dir" || exit 1

# The question box's mark: a green disc with a question mark.
question_mark=3fa46a

# shows_colour SHOT COLOUR: the window's part of the screenshot holds that colour.
shows_colour() {
  convert "$1" -crop "${win_w}x${win_h}+${win_x}+${win_y}" +repage -fill black +opaque "#$2" \
    -format '%[fx:mean>0]' info: | grep -q 1
}

# gone_within PID TENTHS: true once the process has ended.
gone_within() {
  local i
  for ((i = 0; i < $2; i++)); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# An editor with one painted cell (column 5, row 5).
start_dirty_editor() {
  start_program "$editor" editor || return 1
  sleep 1.5
  local scale=$((win_w / 640))
  xdotool mousemove $((win_x + scale * 137)) $((win_y + scale * 137)) click 1
  sleep 0.5
}

case "$case_name" in
  close_asks)
    need openbox
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    sleep 1
    start_dirty_editor || finish editor_window
    xdotool key alt+F4
    sleep 1
    import -window root "$shots/editor_close_question.png"
    shows_colour "$shots/editor_close_question.png" "$question_mark" || fail "the close showed no question"
    kill -0 "$prog_pid" 2>/dev/null || fail "the editor ended at the close without asking"
    xdotool key Escape  # キャンセル
    sleep 1
    kill -0 "$prog_pid" 2>/dev/null || fail "キャンセル did not keep the editor open"
    import -window root "$work/after_cancel.png"
    shows_colour "$work/after_cancel.png" "$question_mark" && fail "the question stayed after キャンセル"
    xdotool key alt+F4
    sleep 1
    xdotool key Right Return  # いいえ
    gone_within "$prog_pid" 30 || fail "いいえ did not end the editor"
    wait "$prog_pid"
    code=$?
    prog_pid=
    [ "$code" -eq 0 ] || fail "the editor ended with $code after いいえ (want 0)"
    [ -z "$(ls "$dir/エディタデータ")" ] || fail "いいえ wrote a file: $(ls "$dir/エディタデータ")"
    ;;

  unsaved_signal)
    start_dirty_editor || finish editor_window
    kill -TERM "$prog_pid"
    gone_within "$prog_pid" 15 || fail "still running 1.5 s after SIGTERM"
    wait "$prog_pid"
    code=$?
    prog_pid=
    [ "$code" -eq 0 ] || fail "the editor ended with $code after SIGTERM (want 0)"
    grep -q 'did not end' "$work/editor.err" && fail "the editor waited for the signal's deadline: a question held it"
    ;;

  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

finish editor_window
