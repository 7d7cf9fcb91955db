#!/usr/bin/env bash
# Builds the Debian package with cpack, checks its dependencies and contents, installs it with dpkg (root only),
# runs the installed game under xvfb-run in a fresh XDG_DATA_HOME and removes the package again.
# Usage: deb_package.sh CPACK BUILD_DIR SHOT_DIR
set -uo pipefail
cpack=$1
build=$2
shots=$3
here=$(dirname "$(readlink -f "$0")")
. "$here/lib.sh"
need dpkg-deb dpkg-shlibdeps readelf
mkdir -p "$shots"
work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" -eq 1 ]; then
    dpkg -r nubera-shooter >"$work/remove.log" 2>&1 || { echo "FAIL: dpkg -r nubera-shooter"; cat "$work/remove.log"; }
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if ! (cd "$build" && "$cpack" -G DEB -B "$work/pkg") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack -G DEB failed"
  finish deb_package
fi
deb=$(ls "$work"/pkg/nubera-shooter_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { fail "cpack made no nubera-shooter_*.deb"; finish deb_package; }
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Every SDL2 library the programs link must be a dependency (shlibdeps finds them), and the two that are not
# libraries: the font for the text and the soundfont for the music.
wants=(fonts-ipafont-gothic timgm6mb-soundfont)
sdl_libs=$(readelf -d "$build/bin/nubera-shooter" "$build/bin/nubera-editor" | grep -o 'libSDL2[^]]*' | sort -u)
[ -n "$sdl_libs" ] || fail "the programs link no SDL2 library (readelf -d)"
for lib in $sdl_libs; do
  owner=$(dpkg -S "*/$lib" 2>/dev/null | head -n1 | cut -d: -f1)
  [ -n "$owner" ] || { fail "no installed Debian package holds $lib"; continue; }
  wants+=("$owner")
done
for want in "${wants[@]}"; do
  grep -Eq "(^|, )${want//./\\.}( |,|$)" <<<"$depends" || fail "the package does not depend on $want"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"
dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/contents.txt"
for path in ./usr/bin/nubera-shooter ./usr/bin/nubera-editor ./usr/libexec/nubera-shooter/nubera-shooter \
  ./usr/libexec/nubera-shooter/nubera-editor ./usr/share/nubera-shooter/イメージパック.pack \
  ./usr/share/applications/nubera-shooter.desktop ./usr/share/applications/nubera-editor.desktop \
  ./usr/share/icons/hicolor/256x256/apps/nubera-shooter.png ./usr/share/icons/hicolor/16x16/apps/nubera-editor.png \
  ./usr/share/man/man6/nubera-shooter.6 ./usr/share/man/man6/nubera-editor.6 \
  ./usr/share/metainfo/org.example.nubera_shooter.metainfo.xml \
  ./usr/share/mime/packages/nubera-shooter.xml ./usr/bin/nubera-thumbnailer \
  ./usr/share/thumbnailers/nubera-shooter.thumbnailer; do
  grep -qxF "$path" "$work/contents.txt" || fail "the package lacks $path"
done

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing the package needs root (the package itself was checked above)"
  [ "$failures" -eq 0 ] && exit 77
  finish deb_package
fi
if [ "$(dpkg-query -W -f='${Status}' nubera-shooter 2>/dev/null)" = "install ok installed" ]; then
  echo "SKIP: nubera-shooter is already installed on this machine; the test leaves it alone"
  [ "$failures" -eq 0 ] && exit 77
  finish deb_package
fi
need xdotool import convert compare
if ! dpkg -i "$deb" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  installed=1
  fail "dpkg -i failed (are the dependencies installed? scripts/deps.sh)"
  finish deb_package
fi
installed=1

private_runtime_dir "$work"
export XDG_DATA_HOME="$work/data"
dir="$XDG_DATA_HOME/nubera-shooter"
check_game_title /usr/bin/nubera-shooter "$build/bin/nubera-pack" /usr/share/nubera-shooter/イメージパック.pack "$dir" \
  "$shots/package-title.png"
[ "$(readlink -f "$dir/イメージパック.pack")" = /usr/share/nubera-shooter/イメージパック.pack ] ||
  fail "イメージパック.pack in the per-user folder links to $(readlink "$dir/イメージパック.pack")"
[ -d "$dir/エディタデータ" ] || fail "no エディタデータ folder in $dir"
check_editor /usr/bin/nubera-editor "$build/bin/nubera-pack" /usr/share/nubera-shooter/イメージパック.pack "$dir" \
  "$shots/package-editor.png"

if dpkg -r nubera-shooter >"$work/remove.log" 2>&1; then
  installed=0
  [ -e /usr/bin/nubera-shooter ] && fail "/usr/bin/nubera-shooter is still there after dpkg -r"
  [ -e /usr/share/nubera-shooter/イメージパック.pack ] && fail "the archive is still there after dpkg -r"
else
  cat "$work/remove.log"
  fail "dpkg -r nubera-shooter failed"
fi

finish deb_package
