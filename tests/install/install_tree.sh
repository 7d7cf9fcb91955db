#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree a player gets: programs, launchers, archive,
# menu entries, icons and manual pages.
# Usage: install_tree.sh CMAKE BUILD_DIR
set -uo pipefail
cmake=$1
build=$2
here=$(dirname "$(readlink -f "$0")")
. "$here/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  fail "cmake --install failed"
  finish install_tree
fi

for program in nubera-shooter nubera-editor; do
  real="$prefix/libexec/nubera-shooter/$program"
  [ -f "$real" ] && [ -x "$real" ] || fail "no executable $real"
  [ "$(head -c4 "$real" | tail -c3)" = ELF ] || fail "$real is not a program"
  launcher="$prefix/bin/$program"
  [ -f "$launcher" ] && [ -x "$launcher" ] || fail "no executable launcher $launcher"
  sh -n "$launcher" || fail "$launcher is not a valid shell script"
  grep -Eq '@[A-Z_]+@' "$launcher" && fail "$launcher still holds an unreplaced @VARIABLE@"
  desktop="$prefix/share/applications/$program.desktop"
  [ -f "$desktop" ] || fail "no menu entry $desktop"
  # %f: the file a file manager opens with it (a stage set), handed to the launcher.
  grep -qx "Exec=$program %f" "$desktop" || fail "$desktop does not start $program with the file opened"
  grep -qx "MimeType=application/x-nubera-stage-set;" "$desktop" || fail "$desktop does not open stage sets"
  grep -qx "Icon=$program" "$desktop" || fail "$desktop does not name the icon $program"
  for size in 16 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$program.png"
    if [ ! -f "$icon" ]; then
      fail "no icon $icon"
      continue
    fi
    got=$(identify -format '%wx%h' "$icon" 2>/dev/null)
    [ "$got" = "${size}x${size}" ] || fail "$icon is '$got', want ${size}x${size}"
  done
  man="$prefix/share/man/man6/$program.6"
  [ -f "$man" ] || fail "no manual page $man"
done

archive="$prefix/share/nubera-shooter/イメージパック.pack"
if [ ! -s "$archive" ]; then
  fail "no archive $archive"
else
  # The archive is the build's archive, and it holds every picture the programs load.
  cmp -s "$archive" "$build/run/イメージパック.pack" || fail "$archive differs from the build's archive"
  "$build/bin/nubera-pack" list "$archive" >"$work/list.txt" || fail "nubera-pack cannot read $archive"
  for name in haikei01.png haikei02.png haikei03.png aitemu01.png aitemu02.png burokku01.png zibunn.png kuria.png \
    edhaikei01.png kidou.wav onngaku01.mid; do
    grep -q " $name\$" "$work/list.txt" || fail "$name is missing from the archive"
  done
fi
# The shipped stage set, as the repository holds it, for the launchers to copy.
shipped="$prefix/share/nubera-shooter/エディタデータ/はじめてのセット.set"
cmp -s "$shipped" "$here/../../assets/sets/はじめてのセット.set" || fail "$shipped is missing or differs from assets/sets/"
# Nothing of the build's working folder but the archive and the set: no loose asset folder, no save file, no stages.
[ -e "$prefix/share/nubera-shooter/イメージパック" ] && fail "the loose asset folder was installed"
[ -n "$(find "$prefix" -name 'セーブデータ.pack')" ] && fail "a save file was installed"

# The stage set's file type: the description installed, and in the database built from it a set file is named
# by its glob and, renamed, by its magic at offset 0; a file of neither is not.
mime_xml="$prefix/share/mime/packages/nubera-shooter.xml"
[ -f "$mime_xml" ] || fail "no file type description $mime_xml"
thumbnailer="$prefix/share/thumbnailers/nubera-shooter.thumbnailer"
[ -f "$thumbnailer" ] || fail "no thumbnailer entry $thumbnailer"
grep -qx "MimeType=application/x-nubera-stage-set;" "$thumbnailer" || fail "$thumbnailer does not name stage sets"
exec_word=$(sed -n 's/^Exec=\([^ ]*\) .*/\1/p' "$thumbnailer")
[ -x "$prefix/bin/$exec_word" ] || fail "$thumbnailer runs '$exec_word', which is not installed in bin/"
if command -v update-mime-database >/dev/null && command -v xdg-mime >/dev/null; then
  XDG_DATA_DIRS="$prefix/share:/usr/share" update-mime-database "$prefix/share/mime" || fail "update-mime-database $prefix/share/mime"
  cp "$shipped" "$work/campaign.set"
  cp "$shipped" "$work/renamed.bin"
  printf 'plain words\n' >"$work/words.bin"
  for file in campaign.set renamed.bin words.bin; do
    want=application/x-nubera-stage-set
    [ "$file" = words.bin ] && want=
    got=$(XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_CURRENT_DESKTOP= xdg-mime query filetype "$work/$file")
    if [ -n "$want" ]; then
      [ "$got" = "$want" ] || fail "xdg-mime names $file '$got', want $want"
    else
      [ "$got" != application/x-nubera-stage-set ] || fail "xdg-mime names $file a stage set"
    fi
  done
  # The thumbnailer as a file manager runs it: a PNG of the asked size.
  "$prefix/bin/$exec_word" -s 128 "$work/campaign.set" "$work/thumb.png" || fail "the installed thumbnailer failed"
  [ "$(identify -format '%wx%h' "$work/thumb.png" 2>/dev/null)" = 128x128 ] || fail "the thumbnail is not 128x128"
else
  echo "note: update-mime-database or xdg-mime not installed, the file type not checked"
fi

if command -v desktop-file-validate >/dev/null; then
  for desktop in "$prefix"/share/applications/*.desktop; do
    # Hints are advice; errors and warnings make the entry wrong.
    out=$(desktop-file-validate "$desktop" 2>&1)
    [ -n "$(grep -v ': hint: ' <<<"$out")" ] && fail "desktop-file-validate $desktop: $out"
  done
else
  echo "note: desktop-file-validate not installed, menu entries not validated"
fi
# Each menu entry reads in English, and in Japanese on a Japanese desktop.
for desktop in "$prefix"/share/applications/*.desktop; do
  for key in Name GenericName Comment; do
    LC_ALL=C grep -q "^$key=[ -~]*$" "$desktop" || fail "$desktop has no English $key"
    grep -q "^$key\[ja\]=" "$desktop" || fail "$desktop has no $key[ja]"
  done
done

# The software centre entry: one metainfo file of this build's version, for the installed menu entry and
# programs, valid AppStream (checked without the network, which tests do not have), with screenshots that the
# replay runner still takes from the game as it is now.
metainfos=("$prefix"/share/metainfo/*.metainfo.xml)
if [ ${#metainfos[@]} -ne 1 ] || [ ! -f "${metainfos[0]}" ]; then
  fail "want one metainfo file in $prefix/share/metainfo, found: ${metainfos[*]}"
else
  metainfo=${metainfos[0]}
  id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
  [ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "$metainfo is not named after its ID '$id'"
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  grep -q "<release version=\"$version\" date=\"[0-9-]*\">" "$metainfo" ||
    fail "$metainfo has no release notes for version $version"
  desktop_id=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
  [ -f "$prefix/share/applications/$desktop_id" ] || fail "$metainfo launches '$desktop_id', which is not installed"
  for binary in $(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo"); do
    [ -x "$prefix/bin/$binary" ] || fail "$metainfo provides $binary, which is not installed"
  done
  grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "$metainfo has no content rating"
  for lang in ja en; do
    grep -q "<lang>$lang</lang>" "$metainfo" || fail "$metainfo does not list the language $lang"
  done
  for tag in name summary; do
    grep -q "<$tag xml:lang=\"ja\">" "$metainfo" || fail "$metainfo has no Japanese $tag"
  done
  if command -v appstreamcli >/dev/null; then
    out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate $metainfo: $out"
  else
    echo "note: appstreamcli not installed, the metainfo file not validated"
  fi
  shots_dir="$here/../../packaging/screenshots"
  shots=$(sed -n 's:.*<image[^>]*>.*/\([^/<]*\)</image>.*:\1:p' "$metainfo")
  [ "$(wc -w <<<"$shots")" -ge 2 ] || fail "$metainfo names fewer than two screenshots"
  if command -v compare >/dev/null; then
    mkdir "$work/shots"
    bash "$shots_dir/take.sh" "$build" "$work/shots" || fail "packaging/screenshots/take.sh failed"
  fi
  for shot in $shots; do
    [ -f "$shots_dir/$shot" ] || { fail "the screenshot $shot is not in packaging/screenshots"; continue; }
    [ -f "$work/shots/$shot" ] || continue
    differ=$(compare -metric AE "$shots_dir/$shot" "$work/shots/$shot" null: 2>&1)
    [ "$differ" = 0 ] ||
      fail "$shot: $differ pixels differ from what the game shows now (packaging/screenshots/take.sh $build)"
  done
fi

command -v groff >/dev/null || echo "note: groff not installed, manual pages not checked by groff"
command -v man >/dev/null || echo "note: man not installed, manual pages not checked by man"
for man in "$prefix"/share/man/man6/*.6; do
  if command -v groff >/dev/null; then
    # -k reads the UTF-8 text (the Japanese folder names) as man does; -ww turns on every warning.
    out=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$man" 2>&1)
    [ -z "$out" ] || fail "groff warns on $man: $out"
  fi
  if command -v man >/dev/null; then
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man" 2>&1 >"$work/man.txt")
    [ -z "$out" ] || fail "man warns on $man: $out"
    name=$(basename "$man" .6)
    grep -q "$name" "$work/man.txt" || fail "man -l $man renders no page naming $name"
  fi
done

# The launcher starts the program in the player's folder, so a file named from elsewhere reaches it as an
# absolute path (the program itself is swapped for one that prints what it was given; this is the last check).
stub="$prefix/libexec/nubera-shooter/nubera-editor"
printf '#!/bin/sh\nfor a in "$@"; do echo "[$a]"; done\n' >"$stub"
mkdir -p "$work/from"
got=$(cd "$work/from" && XDG_DATA_HOME="$work/data" "$prefix/bin/nubera-editor" --scale 2 trip.set /abs/b.DAT | tr -d '\n')
[ "$got" = "[--scale][2][$work/from/trip.set][/abs/b.DAT]" ] || fail "the launcher hands on '$got'"

finish install_tree
