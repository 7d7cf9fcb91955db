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
need xdotool import convert compare
mkdir -p "$shots"
work=$(mktemp -d)
prog_pid=
pids=()
cleanup() {
  [ -n "$prog_pid" ] && kill -9 "$prog_pid" 2>/dev/null
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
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

# cell_changed SHOT X Y FROM: true when the screenshot's pixel (X, Y) is no longer FROM.
cell_changed() { [ "$(pixel "$1" "$2" "$3")" != "$4" ]; }

# An editor with one painted cell (column 5, row 5), once the cell shows its new tile.
start_dirty_editor() {
  start_program "$editor" editor || return 1
  if ! wait_for_picture "$image_pack/edhaikei01.png" "$work/poll.png" 0.5 15; then
    fail "the editor screen never appeared: $shown_share of the window differs from its picture"
    return 1
  fi
  local scale=$((win_w / 640)) x y empty
  x=$((win_x + scale * 137))
  y=$((win_y + scale * 137))
  empty=$(pixel "$work/poll.png" "$x" "$y")
  xdotool mousemove "$x" "$y" click 1
  shoot_until 5 "$work/poll.png" cell_changed "$work/poll.png" "$x" "$y" "$empty" || {
    fail "the click did not paint the cell"
    return 1
  }
}

case "$case_name" in
  close_asks)
    need openbox
    start_wm || finish editor_window
    start_dirty_editor || finish editor_window
    xdotool key alt+F4
    question="$shots/editor_close_question.png"
    shoot_until 5 "$question" shows_colour "$question" "$question_mark" || fail "the close showed no question"
    kill -0 "$prog_pid" 2>/dev/null || fail "the editor ended at the close without asking"
    xdotool key Escape  # キャンセル
    # The question gone is the sign the editor took the answer; had it ended, it would have by now.
    shoot_until 5 "$work/after_cancel.png" lacks_colour "$work/after_cancel.png" "$question_mark" ||
      fail "the question stayed after キャンセル"
    kill -0 "$prog_pid" 2>/dev/null || fail "キャンセル did not keep the editor open"
    xdotool key alt+F4
    shoot_until 5 "$work/poll.png" shows_colour "$work/poll.png" "$question_mark" || fail "the second close showed no question"
    xdotool key Right Return  # いいえ
    wait_for_exit "$prog_pid" 3 || fail "いいえ did not end the editor"
    wait "$prog_pid"
    code=$?
    prog_pid=
    [ "$code" -eq 0 ] || fail "the editor ended with $code after いいえ (want 0)"
    [ -z "$(ls "$dir/エディタデータ")" ] || fail "いいえ wrote a file: $(ls "$dir/エディタデータ")"
    ;;

  unsaved_signal)
    start_dirty_editor || finish editor_window
    kill -TERM "$prog_pid"
    wait_for_exit "$prog_pid" 1.5 || fail "still running 1.5 s after SIGTERM"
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
