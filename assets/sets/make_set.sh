#!/usr/bin/env bash
# Makes the shipped stage set again by driving the editor with はじめてのセット.replay (written by
# make_script.py) and stores the file it exports beside this script. Usage: assets/sets/make_set.sh BUILD_DIR
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
build=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build/run/イメージパック" "$work/イメージパック"
mkdir "$work/エディタデータ"
(cd "$work" && "$build/bin/nubera-replay" editor "$here/はじめてのセット.replay" >/dev/null)
cp "$work/エディタデータ/はじめてのセット.set" "$here/はじめてのセット.set"
