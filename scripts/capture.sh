#!/usr/bin/env bash
# Installs what is missing, builds the capture program and the assets, and
# renders the whole demo with its music into build/zelkar14.mp4. Needs no
# display and no sound card. Options are passed on to the capture, e.g.
#   bash scripts/capture.sh --to 10          (the first ten seconds)
#   bash scripts/capture.sh --crf 18         (better quality, larger file)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build"

scripts/install-deps.sh
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target capture -j"$(nproc)"

cd "$build"
exec ./capture "$@" "$build/zelkar14.mp4"
