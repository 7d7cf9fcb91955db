#!/usr/bin/env bash
# Takes the software centre's screenshots from the real game through the replay runner: title.png and play.png.
# Usage: packaging/screenshots/take.sh BUILD_DIR [OUT_DIR]   (OUT_DIR defaults to this folder)
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
build=$(readlink -f "$1")
out=$(readlink -f "${2:-$here}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build/run/イメージパック" "$work/イメージパック"
mkdir "$work/エディタデータ"
# A player's progress: 50 shots, stage 1 open, no high score yet, keyboard control.
printf '\x32\0\0\0\x01\0\0\0\0\0\0\0\x01\0\0\0' >"$work/セーブデータ.pack"
for name in title play; do
  (cd "$work" && "$build/bin/nubera-replay" game "$here/$name.txt" >/dev/null)
  cp "$work/$name.png" "$out/$name.png"
done
