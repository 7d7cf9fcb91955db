#!/usr/bin/env bash
# --play of a recording from a stranger, and a working folder that is not what it seems, in the real window:
# nothing outside the scratch copy is written, the window stays in the player's hands whatever the runner does,
# nothing is left behind, and the lock holds whatever the environment says.
# Usage (under xvfb-run, screen 1280x1024x24): play_hostile_test.sh CASE BIN_DIR RECORDINGS_DIR IMAGE_PACK SHOT_DIR
set -uo pipefail
case_name=$1
game=$2/nubera-shooter
editor=$2/nubera-editor
recordings=$3
image_pack=$4
shots=$5
here=$(dirname "$(readlink -f "$0")")
. "$here/../install/lib.sh"
need xdotool import convert compare
mkdir -p "$shots"
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
private_runtime_dir "$work"
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"

# folder NAME RECORDING: a working folder as the recording started, with the assets; its path in $dir.
folder() {
  dir="$work/$1"
  mkdir -p "$dir/エディタデータ"
  [ -d "$recordings/$2/folder" ] && cp -a "$recordings/$2/folder/." "$dir/"
  ln -s "$image_pack" "$dir/イメージパック"
}

# start_play REC: --play of REC from $dir in the background; its pid in $play_pid, the window found.
start_play() {
  (cd "$dir" && exec "$game" --play "$1") >"$work/play.out" 2>"$work/play.err" &
  play_pid=$!
  pids+=("$play_pid")
  find_window "$play_pid" 20 || {
    fail "--play opened no window: $(cat "$work/play.err")"
    return 1
  }
}

# runner_of PID: the replay runner the program started.
runner_of() { pgrep -P "$1" -f nubera-replay | head -n1; }
scratch_gone() { [ -z "$(ls -A "$TMPDIR")" ]; }

# tree_sum DIR: every file's contents and kind below DIR, links not followed.
tree_sum() { (cd "$1" && find . -printf '%y %p %s\n' && find . -type f -size -100M -exec md5sum {} +) | sort; }

case $case_name in
  outputs)
    # A recording whose output lines aim at the player's files: refused before its first frame, nothing written.
    folder outputs startup_box
    victim="$work/victim"
    mkdir -p "$victim"
    for f in a.txt b.txt c.png; do echo "the player's own" >"$victim/$f"; done
    before=$(tree_sum "$victim")
    printf 'seed 1\nclock 0\nevents %s/a.txt\ndump 0 %s/b.txt\nshot 1 ../../../../%s/c.png\nclose 30\n' \
      "$victim" "$victim" "$victim" >"$work/evil.rec"
    (cd "$dir" && timeout 20 "$game" --play "$work/evil.rec") >"$work/play.out" 2>"$work/play.err"
    code=$?
    [ "$code" -eq 2 ] || fail "--play of evil.rec ended with $code, want 2: $(cat "$work/play.err")"
    grep -q 'inside the current folder' "$work/play.err" || fail "no word of the refused output: $(cat "$work/play.err")"
    [ "$(tree_sum "$victim")" = "$before" ] || fail "the player's files changed: $(tree_sum "$victim")"
    scratch_gone || fail "the scratch copy is left: $(ls "$TMPDIR")"
    ;;

  folder)
    # A FIFO and a socket beside the save file and among the stage files, a 10 GB sparse stage file: the window
    # comes at once and the scratch copy holds no more than a replay reads.
    folder folder editor_session
    mkfifo "$dir/pipe" "$dir/エディタデータ/pipe.dat"
    for s in "$dir/sock" "$dir/エディタデータ/sock.dat"; do
      python3 -c "import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])" "$s"
    done
    truncate -s 10G "$dir/エディタデータ/huge.dat"
    # What a replay does read is copied whole: a stage set and the sets' progress.
    cp "$here/../../assets/sets/はじめてのセット.set" "$dir/エディタデータ/"
    head -c 500 /dev/urandom >"$dir/セット記録.pack"
    start=$(now_ms)
    start_play "$recordings/editor_session/editor.rec" || exit 1
    ((($(now_ms) - start) < 15000)) || fail "the window took $(($(now_ms) - start)) ms to appear"
    for f in エディタデータ/はじめてのセット.set セット記録.pack; do
      cmp -s "$dir/$f" "$TMPDIR"/nubera-play-*/"$f" || fail "$f is not in the scratch copy as it is in the folder"
    done
    used=$(du -sk "$TMPDIR" | cut -f1)
    ((used < 10240)) || fail "the scratch copy takes $used KB"
    end_with_escape "--play beside a FIFO, a socket and a sparse file" "$play_pid" "$work/play.err"
    scratch_gone || fail "the scratch copy is left: $(ls "$TMPDIR")"
    rm -f "$dir/pipe" "$dir/sock" "$dir/エディタデータ/"{pipe,sock,huge}.dat

    # The stage folder a link to the player's real one: the editor recording that saves plays to its end and
    # writes nothing there.
    real="$work/real-stages"
    mv "$dir/エディタデータ" "$real"
    ln -s "$real" "$dir/エディタデータ"
    before=$(tree_sum "$real")
    start_play "$recordings/editor_session/editor.rec" || exit 1
    wait_for_exit "$play_pid" 60 || fail "the editor recording did not play to its end in 60 s"
    wait "$play_pid"
    code=$?
    [ "$code" -eq 0 ] || [ "$code" -eq 2 ] || fail "--play ended with $code: $(cat "$work/play.err")"
    [ "$(tree_sum "$real")" = "$before" ] || fail "the real stage folder changed: $(tree_sum "$real")"
    scratch_gone || fail "the scratch copy is left: $(ls "$TMPDIR")"
    ;;

  held)
    # The runner stuck in a frame (stopped here): Escape still ends the playing at once, the runner with it; then
    # the same with an end signal to the program. A program killed outright takes its runner along, and its
    # scratch copy is removed by the next --play.
    folder held game_over
    for how in Escape TERM; do
      start_play "$recordings/game_over/game.rec" || exit 1
      runner=$(runner_of "$play_pid")
      [ -n "$runner" ] || fail "no runner beside the window"
      kill -STOP "$runner"
      screenshot "$shots/play_held_$how.png"
      if [ "$how" = Escape ]; then
        end_with_escape "--play with a stuck runner" "$play_pid" "$work/play.err" 3
      else
        end_with_signal "--play with a stuck runner" "$play_pid" TERM 3
      fi
      wait_until 3 has_ended "$runner" || fail "the stuck runner outlived the window ($how)"
      scratch_gone || fail "the scratch copy is left after $how: $(ls "$TMPDIR")"
    done
    start_play "$recordings/game_over/game.rec" || exit 1
    runner=$(runner_of "$play_pid")
    kill -9 "$play_pid"
    wait_until 3 has_ended "$runner" || fail "the runner outlived a program killed with -9"
    scratch_gone && fail "a killed program left no scratch copy: the case tests nothing"
    mkdir "$TMPDIR/nubera-play-$$-live00"  # this shell's own: still running, kept
    (cd "$dir" && timeout 30 "$game" --play "$recordings/startup_box/game.rec") >/dev/null 2>"$work/play.err" ||
      fail "--play after a killed one failed: $(cat "$work/play.err")"
    [ "$(ls "$TMPDIR")" = "nubera-play-$$-live00" ] || fail "left in TMPDIR: $(ls "$TMPDIR")"
    ;;

  runner_fails)
    # A runner that dies by a signal is said, and the playing fails; a recording past the frame cap, or too large
    # to be a player's, is refused with a message.
    folder fails game_over
    start_play "$recordings/game_over/game.rec" || exit 1
    kill -SEGV "$(runner_of "$play_pid")"
    wait_for_exit "$play_pid" 5 || fail "--play still runs after its runner died"
    wait "$play_pid"
    code=$?
    [ "$code" -ne 0 ] || fail "--play ended with 0 although its runner crashed"
    grep -q 'ended by signal' "$work/play.err" || fail "the crash was not said: $(cat "$work/play.err")"
    printf 'close 100001\n' >"$work/long.rec"
    (cd "$dir" && timeout 20 "$game" --play "$work/long.rec") >/dev/null 2>"$work/play.err"
    code=$?
    [ "$code" -eq 2 ] || fail "a recording past the cap played with $code"
    grep -q 'longer than the 100000' "$work/play.err" || fail "no word of the cap: $(cat "$work/play.err")"
    truncate -s 200M "$work/big.rec"
    start=$(now_ms)
    (cd "$dir" && timeout 20 "$game" --play "$work/big.rec") >/dev/null 2>"$work/play.err"
    code=$?
    [ "$code" -eq 2 ] || fail "a 200 MB recording played with $code"
    ((($(now_ms) - start) < 10000)) || fail "a 200 MB recording took $(($(now_ms) - start)) ms to refuse"
    grep -q 'larger than' "$work/play.err" || fail "no word of the size: $(cat "$work/play.err")"
    # A recording that says it is small and reads on without end, as one growing while it is read: the bytes are
    # counted as they are read (/proc/self/pagemap says 0 bytes and reads gigabytes).
    start=$(now_ms)
    (cd "$dir" && timeout 30 "$game" --play /proc/self/pagemap) >/dev/null 2>"$work/play.err"
    code=$?
    [ "$code" -eq 2 ] || fail "a recording that reads past its size played with $code: $(cat "$work/play.err")"
    grep -q 'larger than 64 MB' "$work/play.err" || fail "no word of the size: $(cat "$work/play.err")"
    ((($(now_ms) - start) < 20000)) || fail "a recording that reads on took $(($(now_ms) - start)) ms to refuse"
    scratch_gone || fail "the scratch copy is left: $(ls "$TMPDIR")"
    ;;

  lock)
    # The game started with a runtime folder, the editor without one (and another home): still one at a time in
    # one working folder.
    folder lock game_over
    (cd "$dir" && exec "$game") >"$work/game.out" 2>"$work/game.err" &
    game_pid=$!
    pids+=("$game_pid")
    find_window "$game_pid" 20 || fail "the game opened no window: $(cat "$work/game.err")"
    mkdir -p "$work/home2"
    (cd "$dir" && unset XDG_RUNTIME_DIR && HOME="$work/home2" timeout 20 "$editor") >/dev/null 2>"$work/editor.err"
    code=$?
    [ "$code" -ne 0 ] && [ "$code" -ne 124 ] || fail "the editor ran beside the game in one working folder"
    grep -q 'already running' "$work/editor.err" || fail "the editor did not say why: $(cat "$work/editor.err")"
    kill -0 "$game_pid" || fail "the game ended"
    end_with_escape "the game" "$game_pid" "$work/game.err"
    ;;

  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
finish "play_hostile $case_name"
