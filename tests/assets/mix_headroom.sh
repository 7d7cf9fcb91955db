#!/usr/bin/env bash
# The real game under Xvfb with SDL's disk audio driver: from the title through the stage select into an editor
# stage that fills the ball pool (spawners over a row of up-turn tiles 20, which keep every ball in play), then
# at least 5 s of all 200 balls bouncing. No sample of the written sound may sit at full scale: the mixer clamps
# what overflows, so clipping shows there and nowhere else.
# Usage (under xvfb-run): mix_headroom.sh GAME REPLAY PCM_LEVEL IMAGE_PACK SHOT_DIR
set -uo pipefail
game=$1
replay=$2
pcm_level=$3
image_pack=$4
shots=$5
here=$(dirname "$(readlink -f "$0")")
. "$here/../install/lib.sh"
need xdotool import
mkdir -p "$shots"
work=$(mktemp -d)
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
private_runtime_dir "$work"

# The stage file (cells column by column, then speed 4 and paddle 0): up-turn tiles across row 16, five
# spawners in row 8, and one plain block in column 18, which no ball reaches, so the stage is never cleared.
write_stage() {
  local c cells=("18,0,0")
  for ((c = 1; c <= 16; c++)); do cells+=("$c,16,20"); done
  for c in 3 6 9 12 15; do cells+=("$c,8,8"); done
  stage_file "$1" 4 0 "${cells[@]}"
}

# folder DIR: a working folder with the assets, the stage and a save file (10 shots, keyboard mode), so the
# game starts without its first-start message.
folder() {
  mkdir -p "$1/エディタデータ"
  ln -s "$image_pack" "$1/イメージパック"
  write_stage "$1/エディタデータ/a.dat"
  printf '\x0a\0\0\0\x01\0\0\0\0\0\0\0\x01\0\0\0' >"$1/セーブデータ.pack"
}

# The same road through the headless runner, for three seeds: the pool is full by frame 600 (10 s) after six
# volleys of Z and X. The window run below waits, each time with a deadline, for each scene on the road and
# for the full pool before it listens.
{
  printf 'at 2\nkey RETURN down\nat 3\nkey RETURN up\nat 10\nkey G down\nat 11\nkey G up\ntext "a"\n'
  for ((i = 0; i < 6; i++)); do
    f=$((20 + 15 * i))
    printf 'at %d\nkey Z down\nkey X down\nat %d\nkey Z up\nkey X up\n' "$f" $((f + 1))
  done
  printf 'dump 700 full.json\nclose 700\n'
} >"$work/road.txt"
for seed in 1 2 3; do
  dir="$work/headless$seed"
  folder "$dir"
  { echo "seed $seed"; cat "$work/road.txt"; } >"$dir/script.txt"
  (cd "$dir" && "$replay" game script.txt) >"$dir/out.txt" 2>&1 || fail "seed $seed: the replay failed: $(cat "$dir/out.txt")"
  balls=$(grep -o '"slot"' "$dir/full.json" 2>/dev/null | wc -l)
  grep -q '"scene":-9' "$dir/full.json" 2>/dev/null || fail "seed $seed: not on the editor stage at frame 700"
  [ "$balls" -eq 200 ] || fail "seed $seed: $balls balls in play at frame 700, want 200: the stage does not fill the pool"
done
[ "$failures" -eq 0 ] || finish mix_headroom

dir="$work/window"
folder "$dir"
audio="$dir/audio.raw"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio"
(cd "$dir" && exec "$game") >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
find_window "$game_pid" 20 || { fail "the game opened no window; stderr: $(cat "$work/game.err")"; finish mix_headroom; }
press() {
  xdotool keydown "$@"
  sleep 0.1
  xdotool keyup "$@"
}
# The panel of a box (the name entry's too) and a message box's OK button.
box=1c2333
ok_button=3d64be
# step WHAT COMMAND...: waits (with a deadline) for what the last key should have brought; the run goes no
# further when it never comes.
step() {
  local what=$1
  shift
  "$@" && return 0
  fail "$what never showed; stderr: $(cat "$work/game.err")"
  finish mix_headroom
}
# pool_full: the picture shows most of the 200 balls (a lone ball shows about 51 pixels of its body colour
# #a8b2c6 in the 640x480 picture; 200 overlapping ones showed 10248 in a full pool).
ball_pixels=0
pool_full() {
  screenshot "$work/pool.png"
  read_geometry
  window_picture "$work/pool.png" "$work/pool-picture.png"
  ball_pixels=$(convert "$work/pool-picture.png" -crop 400x420+20+20 +repage -fill black +opaque '#A8B2C6' \
    -fill white -opaque '#A8B2C6' -format '%[fx:int(mean*w*h+0.5)]' info:)
  [ "${ball_pixels:-0}" -ge 9000 ]
}
step "the title" wait_for_picture "$image_pack/haikei01.png" "$work/poll.png" 0.3 15
press Return # title: the confirm sound, then the select music
step "the stage select" wait_for_picture "$image_pack/haikei02.png" "$work/poll.png" 0.3 15
press g # the stage-start sound over the music, then the name entry
step "the name entry" shoot_until 10 "$work/poll.png" shows_colour "$work/poll.png" "$box"
xdotool type --delay 60 a
press Return
step "the \"opened\" message" shoot_until 10 "$work/poll.png" shows_colour "$work/poll.png" "$ok_button"
press Return
step "the play scene" shoot_until 10 "$work/poll.png" lacks_colour "$work/poll.png" "$box"
lacks_colour "$work/poll.png" "$ok_button" || fail "a message box still shows over the play scene"
for ((i = 0; i < 6; i++)); do
  press z x
  sleep 0.15
done
wait_until 90 pool_full || fail "the pool never filled: $ball_pixels ball pixels after 90 s, want 9000"
echo "pool: $ball_pixels ball pixels"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended during play; stderr: $(cat "$work/game.err")"
from=$(stat -c %s "$audio")
from=$((from - from % 4))
cp "$work/pool.png" "$shots/mix_headroom_balls.png"
# 5 s of 44.1 kHz stereo 16-bit sound.
want=$((5 * 44100 * 4))
for ((i = 0; i < 200; i++)); do
  [ $(($(stat -c %s "$audio") - from)) -ge "$want" ] && break
  sleep 0.1
done
to=$(stat -c %s "$audio")
[ $((to - from)) -ge "$want" ] || fail "only $((to - from)) bytes of sound in 20 s of the full pool"
press Escape
wait "$game_pid"
code=$?
game_pid=
[ "$code" -eq 0 ] || fail "the game ended with $code after Escape (want 0); stderr: $(cat "$work/game.err")"

read -r _ n _ clipped _ peak < <("$pcm_level" "$audio" "$from" "$to")
echo "200 balls: $n samples, peak $peak, $clipped at full scale"
[ "${n:-0}" -ge $((5 * 44100 * 2)) ] || fail "the stretch of 200 balls holds ${n:-0} samples, want 5 s"
[ "${clipped:-1}" -eq 0 ] || fail "$clipped samples at full scale while 200 balls bounce"
# The whole run: start-up jingle, title confirm, select music, stage start over the music, the pool filling.
read -r _ n _ clipped _ peak < <("$pcm_level" "$audio")
echo "whole run: $n samples, peak $peak, $clipped at full scale"
[ "${clipped:-1}" -eq 0 ] || fail "$clipped samples at full scale over the whole run"
# Headroom must not mean silence: the stage start, the jingles and the bouncing are clearly there.
[ "${peak:-0}" -gt 3000 ] || fail "the loudest sample of the whole run is only ${peak:-0}"

finish mix_headroom
