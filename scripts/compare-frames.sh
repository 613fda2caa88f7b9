#!/usr/bin/env bash
# Compares the frames of this tree with those of an earlier commit, byte for
# byte: both builds draw the same frames off screen, as the capture draws them
# (bench/frame_dump.cpp, built into both trees), from the same assets, and
# every chosen frame must be identical.
#
#   scroller: the whole demo with its music, frames 0 to 3 (the start pause's
#             backlog shows in frame 0), every 50th, the animation's start
#             (frames 352 to 354, music time 14.08 to 14.16 s) and the last
#             frame shown (3311);
#   tunnel:   the tunnel part alone, frames 0 to 5 (its first recycling),
#             every 10th and its last (403).
#
# Usage: scripts/compare-frames.sh [BASE]   (default BASE: f3b0c78)
# SCROLLER_STEP=N compares every Nth scroller frame in place of every 50th
# (every frame: 1; each frame takes 3 MB twice in the temporary folder).
# The base tree is unpacked (git archive) and built under build-compare/.
# Exit status 0 when every frame is identical, 1 otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
base=${1:-f3b0c78}
build="$root/build"
compare="$root/build-compare"
old_src="$compare/src-$base"
old_build="$compare/build-$base"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target frame-dump assets -j2 >/dev/null

if [ ! -d "$old_src" ]; then
    mkdir -p "$old_src"
    git -C "$root" archive "$base" | tar -x -C "$old_src"
fi
# The base may predate the frame dumper: it gets this tree's.
cp "$root/bench/frame_dump.cpp" "$root/bench/CMakeLists.txt" "$old_src/bench/"
cmake -S "$old_src" -B "$old_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_BUILD_TESTS=OFF >/dev/null
cmake --build "$old_build" --target frame-dump -j2 >/dev/null

step=${SCROLLER_STEP:-50}
scroller_frames="0 1 2 3 352 353 354 3311 $(seq -s' ' "$step" "$step" 3310)"
tunnel_frames="0 1 2 3 4 5 403 $(seq -s' ' 10 10 400)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/old" "$work/new"
# Both from this tree's build folder: the same assets for both.
cd "$build"
for part in scroller tunnel; do
    frames_var="${part}_frames"
    # shellcheck disable=SC2086
    "$old_build/frame-dump" "$part" "$work/old" ${!frames_var}
    # shellcheck disable=SC2086
    "$build/frame-dump" "$part" "$work/new" ${!frames_var}
done

same=0
differ=0
for old in "$work"/old/*.bgra; do
    name=$(basename "$old")
    if cmp -s "$old" "$work/new/$name"; then
        same=$((same + 1))
    else
        differ=$((differ + 1))
        echo "differs: $name ($(cmp -l "$old" "$work/new/$name" 2>/dev/null | wc -l) bytes)"
    fi
done
echo "Frames compared with $base: $same identical, $differ different"
[ "$differ" -eq 0 ]
