#!/usr/bin/env bash
# Installs what is missing, builds the demo and its assets, and runs it from the
# folder that holds data/. Without a display it runs on a virtual X display;
# without a sound device it uses SDL's dummy audio driver.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build"

scripts/install-deps.sh
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target demo -j"$(nproc)"

if [ -z "${SDL_AUDIODRIVER:-}" ] && ! ls /dev/snd/pcm* >/dev/null 2>&1; then
  echo "No sound device found: using SDL's dummy audio driver."
  export SDL_AUDIODRIVER=dummy
fi

cd "$build"
if [ -z "${DISPLAY:-}" ]; then
  echo "No display found: running the demo on a virtual X display (Xvfb)."
  exec "$root/scripts/with-xvfb.sh" ./demo
fi
exec ./demo
