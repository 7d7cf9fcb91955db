#!/usr/bin/env bash
# The round trip: a session recorded in the real window (record_session.sh, xdotool under Xvfb) and replayed
# by nubera-replay in a copy of its working folder reaches a dump byte-identical to the recorded one.
# Usage (under xvfb-run, screen 1280x1024x24): round_trip_test.sh SESSION BIN_DIR IMAGE_PACK
set -uo pipefail
session=$1
bin=$2
image_pack=$3
here=$(dirname "$(readlink -f "$0")")
. "$here/../install/lib.sh"
need xdotool
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$here/record_session.sh" "$session" "$bin" "$image_pack" "$work/recorded" || fail "$session was not recorded"
rec=$(ls "$work/recorded/$session/"*.rec 2>/dev/null | head -n1)
[ -n "$rec" ] || finish round_trip
program=$(basename "$rec" .rec)
frame=$(grep -o '"frame":[0-9]*' "$rec.json" | head -n1 | cut -d: -f2)
[ -n "$frame" ] || fail "$rec.json holds no frame"

cp -a "$work/recorded/$session/folder" "$work/replay"
mkdir -p "$work/replay/エディタデータ"
ln -s "$image_pack" "$work/replay/イメージパック"
cp "$rec" "$work/replay/session.rec"
echo "dump $frame replayed.json" >>"$work/replay/session.rec"
(cd "$work/replay" && "$bin/nubera-replay" "$program" session.rec) >"$work/replay.out" 2>&1 ||
  fail "nubera-replay failed: $(cat "$work/replay.out")"
if ! cmp -s "$work/replay/replayed.json" "$rec.json"; then
  fail "the replay's dump after frame $frame differs from the recorded one"
  diff <(tr ',' '\n' <"$rec.json") <(tr ',' '\n' <"$work/replay/replayed.json") | head -n 20
fi
# The session did what it was meant to: each kind leaves its mark in the recording. Dialogs are recorded
# live: the keys typed into them, never their answers.
grep -q '^dialogs live$' "$rec" || fail "the recording does not run its dialogs live"
grep -Eq '^(text|cancel|answer)( |$)' "$rec" && fail "a dialog's answer was recorded instead of its keys"
case "$session" in
  game_over) grep -q '^ticks' "$rec" || fail "no clock values recorded" ;;
  stage_clear | editor_session | editor_closed_twice)
    [ "$(grep -c '^key RETURN up' "$rec")" -ge 2 ] || fail "no line input confirmed by its keys"
    ;;
esac
if [ "$session" = editor_typed ]; then
  # What the window typed is what the window saved and what the replay saved: `type` lines alone type it.
  grep -q '^keys type nothing$' "$rec" || fail "the recording's keys type in its line inputs"
  grep -q '"fileName":"stあ.dat"' "$rec.json" || fail "the window saved $(grep -o '"fileName":"[^"]*"' "$rec.json")"
  [ -f "$work/replay/エディタデータ/stあ.dat" ] || fail "the replay did not save stあ.dat: $(ls "$work/replay/エディタデータ")"
  [ "$(sed -n 's/^type "\(.*\)"$/\1/p' "$rec" | tr -d '\n')" = stあ ] ||
    fail "want the name typed by type lines: $(grep '^type ' "$rec" | tr '\n' ' ')"
fi
if [ "$session" = editor_closed_twice ]; then
  # Both closes, the first withdrawn in the question; the name typed into the save prompt made the same file.
  [ "$(grep -c '^close ' "$rec")" -eq 2 ] || fail "want two close lines: $(grep '^close ' "$rec" | tr '\n' ' ')"
  [ -f "$work/replay/エディタデータ/mine.dat" ] || fail "the replay did not save mine.dat"
  # The window's picture of the second question is the replay's picture of one of the frames it was open.
  second=$(grep '^close ' "$rec" | tail -n1 | cut -d' ' -f2)
  shots=$work/shots
  mkdir -p "$shots"
  # A fresh copy of the folder as the recording started: the run above saved mine.dat, and a save over a file
  # that is not the stage's own asks first, so a second run in that folder would take another road.
  cp -a "$work/recorded/$session/folder" "$work/replay-shots"
  mkdir -p "$work/replay-shots/エディタデータ"
  ln -s "$image_pack" "$work/replay-shots/イメージパック"
  cp "$rec" "$work/replay-shots/shots.rec"
  for ((f = second + 1; f <= frame; f++)); do echo "shot $f ../shots/$f.png"; done >>"$work/replay-shots/shots.rec"
  (cd "$work/replay-shots" && "$bin/nubera-replay" --outputs-anywhere "$program" shots.rec) >"$work/shots.out" 2>&1 ||
    fail "nubera-replay with shots failed: $(cat "$work/shots.out")"
  same=
  for png in "$shots"/*.png; do
    if compare -metric AE "$work/recorded/$session/window-question.png" "$png" null: >/dev/null 2>&1; then
      same=$png
      break
    fi
  done
  [ -n "$same" ] || fail "no replayed frame after the second close shows the window's question pixel for pixel"
fi
echo "$session: $frame frames, replayed identically"
finish round_trip
