#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the demo need,
# if any of them is missing. Needs root (or sudo). The same names serve Debian 12
# (bookworm: classic SDL 1.2) and Debian 13 (trixie: libsdl1.2-dev is
# sdl12-compat, the SDL 1.2 API on SDL 2).
set -euo pipefail

PACKAGES=(
  g++ cmake make pkg-config
  libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev libsdl-mixer1.2-dev
  # FreeType itself: the web build's text layer, checked natively against SDL_ttf
  libfreetype-dev
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libvorbis-dev libogg-dev libstb-dev zlib1g-dev fonts-freefont-ttf
  xvfb xauth xdotool x11-utils
  libgtest-dev libbenchmark-dev libfftw3-dev libkissfft-dev
  time
  # the video capture: FFmpeg's libraries, EGL, and the ffmpeg program its tests decode with
  libavformat-dev libavcodec-dev libavutil-dev libegl-dev ffmpeg
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
$SUDO apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
