#!/usr/bin/env bash
# Runs the installed launchers (under xvfb-run) in a fresh XDG_DATA_HOME: the per-user folder with its stage
# folder and archive link, the game's title drawn from the archive, the editor in the same folder, Escape ends both.
# Usage: installed_run.sh CMAKE BUILD_DIR SHOT_DIR
set -uo pipefail
cmake=$1
build=$2
shots=$3
here=$(dirname "$(readlink -f "$0")")
. "$here/lib.sh"
need xdotool import convert compare
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
private_runtime_dir "$work"
export XDG_DATA_HOME="$work/data"
dir="$XDG_DATA_HOME/nubera-shooter"
pack_tool="$build/bin/nubera-pack"

prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  fail "cmake --install failed"
  finish installed_run
}
[ -e "$dir" ] && fail "the per-user folder exists before the first start"

check_game_title "$prefix/bin/nubera-shooter" "$pack_tool" "$prefix/share/nubera-shooter/イメージパック.pack" "$dir" \
  "$shots/installed-title.png"
[ -d "$dir/エディタデータ" ] || fail "the launcher made no エディタデータ folder in $dir"
cmp -s "$dir/エディタデータ/はじめてのセット.set" "$prefix/share/nubera-shooter/エディタデータ/はじめてのセット.set" ||
  fail "the launcher did not put the shipped stage set into $dir/エディタデータ"
if [ -L "$dir/イメージパック.pack" ]; then
  [ "$(readlink -f "$dir/イメージパック.pack")" = "$(readlink -f "$prefix/share/nubera-shooter/イメージパック.pack")" ] ||
    fail "イメージパック.pack links to $(readlink "$dir/イメージパック.pack"), not to the installed archive"
else
  fail "the launcher made no イメージパック.pack link in $dir"
fi

# The whole installation moves: the launcher renews the link to the archive's new place.
mv "$prefix" "$work/moved"
check_editor "$work/moved/bin/nubera-editor" "$pack_tool" "$work/moved/share/nubera-shooter/イメージパック.pack" "$dir" \
  "$shots/installed-editor.png"
[ "$(readlink -f "$dir/イメージパック.pack")" = "$(readlink -f "$work/moved/share/nubera-shooter/イメージパック.pack")" ] ||
  fail "after the move イメージパック.pack still links to $(readlink "$dir/イメージパック.pack")"
[ -f "$dir/セーブデータ.pack" ] || fail "the save file is gone after the editor ran"

# The launcher alone, in front of a stand-in program that reports where it runs: with XDG_DATA_HOME unset or
# relative (which is invalid) it uses ~/.local/share/nubera-shooter.
mkdir -p "$work/fake/bin" "$work/fake/libexec/nubera-shooter" "$work/fake/share/nubera-shooter" "$work/home" "$work/elsewhere"
cp "$work/moved/bin/nubera-shooter" "$work/fake/bin/"
printf '#!/bin/sh\npwd -P\n' >"$work/fake/libexec/nubera-shooter/nubera-shooter"
chmod +x "$work/fake/libexec/nubera-shooter/nubera-shooter"
touch "$work/fake/share/nubera-shooter/イメージパック.pack"
for value in unset relative; do
  rm -rf "$work/home/.local"
  if [ "$value" = unset ]; then
    got=$(cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$work/home" "$work/fake/bin/nubera-shooter")
  else
    got=$(cd "$work/elsewhere" && HOME="$work/home" XDG_DATA_HOME=relative "$work/fake/bin/nubera-shooter")
  fi
  [ "$got" = "$(readlink -f "$work/home")/.local/share/nubera-shooter" ] ||
    fail "XDG_DATA_HOME $value: the program ran in '$got', want ~/.local/share/nubera-shooter"
  [ -d "$work/home/.local/share/nubera-shooter/エディタデータ" ] || fail "XDG_DATA_HOME $value: no エディタデータ folder"
done
[ -e "$work/elsewhere/relative" ] && fail "the launcher used the relative XDG_DATA_HOME"
# A save file already there is the player's: the launcher never replaces it, nor a link standing in its place.
fake_dir="$work/home/.local/share/nubera-shooter"
printf 'progress' >"$fake_dir/セーブデータ.pack"
(cd "$work/elsewhere" && HOME="$work/home" "$work/fake/bin/nubera-shooter" >/dev/null)
[ "$(cat "$fake_dir/セーブデータ.pack")" = progress ] || fail "the launcher replaced an existing save file"
rm "$fake_dir/セーブデータ.pack"
ln -s "$work/elsewhere/target" "$fake_dir/セーブデータ.pack"
(cd "$work/elsewhere" && HOME="$work/home" "$work/fake/bin/nubera-shooter" >/dev/null)
[ -e "$work/elsewhere/target" ] && fail "the launcher wrote through a link standing as the save file"
ls -a "$fake_dir" | grep -q '\.tmp' && fail "the launcher left a temporary file: $(ls -a "$fake_dir")"
# --record and --play files are named from where the launcher was started; other arguments pass unchanged.
printf '#!/bin/sh\nfor a in "$@"; do echo "$a"; done\n' >"$work/fake/libexec/nubera-shooter/nubera-shooter"
got=$(cd "$work/elsewhere" && HOME="$work/home" "$work/fake/bin/nubera-shooter" --record "a b.rec" --scale 2 \
  --play=/abs/p.rec --record=r.rec --play p.rec --mute | tr '\n' '|')
from=$(cd "$work/elsewhere" && pwd)
want="--record|$from/a b.rec|--scale|2|--play=/abs/p.rec|--record=$from/r.rec|--play|$from/p.rec|--mute|"
[ "$got" = "$want" ] || fail "the launcher passed '$got', want '$want'"

finish installed_run
