#!/usr/bin/env bash
# The dialogs the runner draws are the window's, pixel for pixel: the editor's Open prompt with its stage list,
# the error box that follows a missing name, the prompt again with its list filtered by a typed name and an entry
# highlighted, and the question about unsaved changes, shot in the real window (Xvfb, scale 1) and by
# nubera-replay under `dialogs live` with the same input.
# Usage (under xvfb-run, screen 1280x1024x24): window_pixels_test.sh EDITOR REPLAY IMAGE_PACK
set -uo pipefail
editor=$1
replay=$2
image_pack=$3
here=$(dirname "$(readlink -f "$0")")
. "$here/../support/window.sh"
need xdotool import convert compare
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
private_runtime_dir "$work"

# One folder for each run, alike: a listed stage with a fixed date, so the list shows the same line in both.
for run in window replay; do
  mkdir -p "$work/$run/エディタデータ"
  ln -s "$image_pack" "$work/$run/イメージパック"
  stage_file "$work/$run/エディタデータ/start.dat" 2 0 5,5,0 6,5,13 7,7,37
  touch -d '2024-05-01 12:00:00' "$work/$run/エディタデータ/start.dat"
done

drawn() {
  window_part "$1" "$work/drawn.png"
  [ "$(convert "$work/drawn.png" -format '%[fx:maxima.r+maxima.g+maxima.b>0]' info:)" = 1 ]
}

same() { compare -metric AE "$1" "$2" null: >/dev/null 2>&1; }

# The runner first, with the window's input: the click at frame 5; the caret blinks every 30 frames, so the prompt is shot once
# with it and once without; the name typed by key lines, Return, the box.
{
  echo "dialogs live"
  echo "at 5"; echo "mouse 170 10"; echo "button down"
  echo "at 6"; echo "button up"
  echo "shot 20 input-caret.png"
  echo "shot 50 input-nocaret.png"
  f=70
  for key in M I S S I N G RETURN; do
    echo "at $f"; echo "key $key down"; echo "at $((f + 1))"; echo "key $key up"
    f=$((f + 2))
  done
  echo "shot $((f + 10)) box.png"
  echo "at $((f + 20))"; echo "key RETURN down"; echo "at $((f + 21))"; echo "key RETURN up"
  # Open again: "st" typed, Down highlights the entry; shot with the caret and without; Escape cancels.
  echo "at $((f + 25))"; echo "mouse 170 10"; echo "button down"; echo "at $((f + 26))"; echo "button up"
  g=$((f + 30))
  for key in S T DOWN; do
    echo "at $g"; echo "key $key down"; echo "at $((g + 1))"; echo "key $key up"
    g=$((g + 2))
  done
  echo "shot $((g + 10)) filtered-a.png"
  echo "shot $((g + 40)) filtered-b.png"
  echo "at $((g + 50))"; echo "key ESCAPE down"; echo "at $((g + 51))"; echo "key ESCAPE up"
  f=$((g + 60))
  echo "at $((f + 30))"; echo "mouse 137 137"; echo "button down"; echo "at $((f + 31))"; echo "button up"
  echo "at $((f + 40))"; echo "key ESCAPE down"; echo "at $((f + 41))"; echo "key ESCAPE up"
  echo "shot $((f + 50)) question.png"
  echo "at $((f + 60))"; echo "key RIGHT down"; echo "at $((f + 61))"; echo "key RIGHT up"
  echo "at $((f + 62))"; echo "key RETURN down"; echo "at $((f + 63))"; echo "key RETURN up"
  echo "close $((f + 80))"
} >"$work/replay/script.txt"
(cd "$work/replay" && "$replay" editor script.txt) >"$work/replay.out" 2>&1 || fail "nubera-replay: $(cat "$work/replay.out")"

(cd "$work/window" && exec "$editor" --window --scale 1) >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
find_window "$pid" 20 || { fail "no window; stderr: $(cat "$work/err.txt")"; finish window_pixels; }
shoot_until 10 "$work/shot.png" drawn "$work/shot.png" || fail "the editor drew nothing"
xdotool mousemove $((win_x + 170)) $((win_y + 10)) click 1
# The prompt's list heading, then the error box's red icon.
shoot_until 10 "$work/shot.png" shows_colour "$work/shot.png" 2f4f9a || fail "the Open prompt did not show"
window_part "$work/shot.png" "$work/window-input.png"
xdotool type --delay 80 missing
xdotool key Return
shoot_until 10 "$work/shot.png" shows_colour "$work/shot.png" d23c3c || fail "the error box did not show"
window_part "$work/shot.png" "$work/window-box.png"
xdotool key Return
shoot_until 10 "$work/shot.png" lacks_colour "$work/shot.png" d23c3c || fail "the error box did not close"
# Open again, "st" typed and Down: the window comes to show one of the runner's two pictures of it.
xdotool mousemove $((win_x + 170)) $((win_y + 10)) click 1
shoot_until 10 "$work/shot.png" shows_colour "$work/shot.png" 2f4f9a || fail "the Open prompt did not show again"
xdotool type --delay 80 st
xdotool key Down
shows_filtered() {
  window_part "$1" "$work/window-filtered.png"
  same "$work/window-filtered.png" "$work/replay/filtered-a.png" || same "$work/window-filtered.png" "$work/replay/filtered-b.png"
}
shoot_until 10 "$work/shot.png" shows_filtered "$work/shot.png" ||
  fail "the line input with its list filtered and an entry highlighted differs from the window's"
xdotool key Escape
shoot_until 10 "$work/shot.png" lacks_colour "$work/shot.png" 2f4f9a || fail "Escape did not close the prompt"
# A painted cell, then Escape: the question, its green icon; いいえ ends the editor.
xdotool mousemove $((win_x + 137)) $((win_y + 137)) click 1
xdotool key Escape
shoot_until 10 "$work/shot.png" shows_colour "$work/shot.png" 3fa46a || fail "the question did not show"
window_part "$work/shot.png" "$work/window-question.png"
xdotool key Right Return
wait_for_exit "$pid" 10 || fail "いいえ did not end the editor"
pid=

same "$work/window-input.png" "$work/replay/input-caret.png" || same "$work/window-input.png" "$work/replay/input-nocaret.png" ||
  fail "the line input with its list differs from the window's"
same "$work/window-box.png" "$work/replay/box.png" || fail "the message box differs from the window's"
same "$work/window-question.png" "$work/replay/question.png" || fail "the question differs from the window's"
if [ "$failures" -ne 0 ] && [ -n "${NUBERA_KEEP_SHOTS:-}" ]; then cp "$work"/window-*.png "$work"/replay/*.png "$NUBERA_KEEP_SHOTS"/; fi
finish window_pixels
