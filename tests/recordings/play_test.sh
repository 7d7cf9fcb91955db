#!/usr/bin/env bash
# --play in the real window: a recording of this folder is shown at 60 pictures a second until it ends
# (exit 0, about as long as it lasts), or until Escape; the working folder is left as it was and the scratch
# copy is gone afterwards. Screenshots go to SHOT_DIR.
# Usage (under xvfb-run, screen 1280x1024x24): play_test.sh BIN_DIR RECORDINGS_DIR IMAGE_PACK SHOT_DIR
set -uo pipefail
game=$1/nubera-shooter
replay=$1/nubera-replay
recordings=$2
image_pack=$3
shots=$4
here=$(dirname "$(readlink -f "$0")")
. "$here/../install/lib.sh"
need xdotool import convert compare
mkdir -p "$shots"
work=$(mktemp -d)
prog_pid=
cleanup() {
  [ -n "$prog_pid" ] && kill -9 "$prog_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
private_runtime_dir "$work"
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"

dir="$work/folder"
cp -a "$recordings/both_controls/folder" "$dir"
mkdir -p "$dir/エディタデータ"
ln -s "$image_pack" "$dir/イメージパック"
before=$(cd "$dir" && find . -type f -exec md5sum {} + | sort)
cd "$dir" || exit 1

# A recording played to its end: the short start-up one (127 frames, 2.1 s).
start=$(date +%s%N)
"$game" --play "$recordings/startup_box/game.rec" >"$work/out.txt" 2>"$work/err.txt"
code=$?
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$code" -eq 0 ] || fail "--play of startup_box ended with $code: $(cat "$work/err.txt")"
# 127 frames at 60 a second are 2117 ms; the window's start and end come on top.
((elapsed >= 2000 && elapsed < 8000)) || fail "--play of 127 frames took $elapsed ms"

# A longer one stopped by Escape; after about 6 s the window shows one of the pictures the recording's replay
# shows near frame 360.
"$game" --play "$recordings/both_controls/game.rec" >"$work/play.out" 2>"$work/play.err" &
prog_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$prog_pid" 2>/dev/null | head -n1)
if [ -z "$window" ]; then
  fail "--play opened no window: $(cat "$work/play.err")"
else
  eval "$(xdotool getwindowgeometry --shell "$window")"
  win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
  sleep 6
  import -window root "$shots/play_both_controls.png"
  window_picture "$shots/play_both_controls.png" "$work/window.png"
  check_not_blank "--play"
  [ -n "$(ls -A "$TMPDIR")" ] || fail "no scratch copy while playing"
  xdotool windowfocus "$window" 2>/dev/null
  xdotool keydown Escape
  sleep 0.3
  xdotool keyup Escape
  for ((i = 0; i < 50; i++)); do
    kill -0 "$prog_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$prog_pid" 2>/dev/null; then
    fail "Escape did not stop --play"
  else
    wait "$prog_pid"
    code=$?
    [ "$code" -eq 0 ] || fail "--play stopped by Escape ended with $code"
  fi
  prog_pid=
fi
[ -z "$(ls -A "$TMPDIR")" ] || fail "the scratch copy is left: $(ls "$TMPDIR")"
mkdir -p "$work/headless"
cp -a "$recordings/both_controls/folder/." "$work/headless/"
ln -s "$image_pack" "$work/headless/イメージパック"
mkdir -p "$work/headless/エディタデータ"
cp "$recordings/both_controls/game.rec" "$work/headless/s.rec"
for ((f = 180; f <= 600; f += 4)); do echo "shot $f s$f.png" >>"$work/headless/s.rec"; done
(cd "$work/headless" && "$replay" game s.rec >/dev/null 2>&1)
best=1
for ((f = 180; f <= 600; f += 4)); do
  share=$(differing_share "$work/window.png" "$work/headless/s$f.png")
  less_than "$share" "$best" && best=$share
done
less_than "$best" 0.02 || fail "the window shows none of the replay's pictures of frames 180 to 600 (closest: $best)"
after=$(find . -type f -exec md5sum {} + | sort)
[ "$before" = "$after" ] || fail "the working folder changed: $after"
"$game" --play "$work/no-such.rec" 2>"$work/err.txt"
[ $? -eq 2 ] || fail "--play of a missing file did not end with 2"
finish play
