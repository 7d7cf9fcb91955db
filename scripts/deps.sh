#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with, when any is missing.
# Usage: scripts/deps.sh [play|test]
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev libfreetype-dev libfluidsynth-dev
  libx11-dev
  fonts-ipafont-gothic fontconfig
  # Debian only recommends a soundfont for SDL2_mixer's MIDI: without it there is no music.
  timgm6mb-soundfont
)
if [ "${1:-play}" = test ]; then
  packages+=(libgtest-dev libbenchmark-dev nlohmann-json3-dev zlib1g-dev xvfb xauth x11-utils clang libclang-rt-14-dev desktop-file-utils appstream dpkg-dev xdotool wmctrl openbox imagemagick groff-base man-db)
  # The stage set's file type, checked in an installed prefix (xdg-mime asks mimetype outside a desktop).
  packages+=(shared-mime-info xdg-utils libfile-mimeinfo-perl)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
