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

# The pictures the recording's replay shows from frame 180 to 600 (3 to 10 s into it).
mkdir -p "$work/headless"
cp -a "$recordings/both_controls/folder/." "$work/headless/"
ln -s "$image_pack" "$work/headless/イメージパック"
mkdir -p "$work/headless/エディタデータ"
cp "$recordings/both_controls/game.rec" "$work/headless/s.rec"
for ((f = 180; f <= 600; f += 4)); do echo "shot $f s$f.png" >>"$work/headless/s.rec"; done
# Its own temp folder: the scratch copies of --play are counted in $TMPDIR.
(cd "$work/headless" && TMPDIR="$work/headless" "$replay" game s.rec >/dev/null 2>&1)

# A longer one stopped by Escape; about 6 s in (a moment of the recording, not a wait for something to happen)
# the window shows one of those pictures.
"$game" --play "$recordings/both_controls/game.rec" >"$work/play.out" 2>"$work/play.err" &
prog_pid=$!
if ! find_window "$prog_pid" 20; then
  fail "--play opened no window: $(cat "$work/play.err")"
else
  sleep 6
  screenshot "$shots/play_both_controls.png"
  read_geometry
  window_picture "$shots/play_both_controls.png" "$work/window.png"
  check_not_blank "--play"
  [ -n "$(ls -A "$TMPDIR")" ] || fail "no scratch copy while playing"
  end_with_escape "--play" "$prog_pid" "$work/play.err"
  prog_pid=
  best=1
  for ((f = 180; f <= 600; f += 4)); do
    share=$(differing_share "$work/window.png" "$work/headless/s$f.png")
    less_than "$share" "$best" && best=$share
  done
  less_than "$best" 0.02 || fail "the window shows none of the replay's pictures of frames 180 to 600 (closest: $best)"
fi
[ -z "$(ls -A "$TMPDIR")" ] || fail "the scratch copy is left: $(ls "$TMPDIR")"
after=$(find . -type f -exec md5sum {} + | sort)
[ "$before" = "$after" ] || fail "the working folder changed: $after"
"$game" --play "$work/no-such.rec" 2>"$work/err.txt"
[ $? -eq 2 ] || fail "--play of a missing file did not end with 2"
finish play
