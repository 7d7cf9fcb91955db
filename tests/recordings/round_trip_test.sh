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
# The session did what it was meant to: each kind leaves its mark in the recording.
case "$session" in
  game_over) grep -q '^ticks' "$rec" || fail "no clock values recorded" ;;
  stage_clear | editor_session) grep -q '^text "' "$rec" || fail "no line input answer recorded" ;;
esac
echo "$session: $frame frames, replayed identically"
finish round_trip
