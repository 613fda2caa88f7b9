#!/usr/bin/env bash
# Measures the capture of the whole demo (default settings unless options are
# given, which are passed on to the capture): its speed as video seconds per
# wall-clock second, its CPU time, its peak memory and the file's size per
# minute of video. The load average before the run is shown: on a busy
# machine the wall-clock speed drops, the CPU time much less.
# Usage: scripts/measure-capture.sh [capture options]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target capture -j"$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "Machine: $(nproc) cores, load average before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Command: (cd build && ./capture ${*:+$* }OUTPUT.mp4)"
(cd "$build" && /usr/bin/time -f "%e %U %S %M" -o "$work/time" ./capture "$@" "$work/demo.mp4" 2>"$work/log") \
  || { cat "$work/log"; exit 1; }
read -r wall user system rss <"$work/time"
# "capture: wrote PATH, N frames (S s) in ..."
frames=$(sed -n 's/^capture: wrote .*, \([0-9]*\) frames (\([0-9.]*\) s).*/\1/p' "$work/log")
video=$(sed -n 's/^capture: wrote .*, \([0-9]*\) frames (\([0-9.]*\) s).*/\2/p' "$work/log")
bytes=$(stat -c %s "$work/demo.mp4")
awk -v frames="$frames" -v video="$video" -v wall="$wall" -v user="$user" -v sys="$system" \
    -v rss="$rss" -v bytes="$bytes" 'BEGIN {
  printf "  video: %d frames, %.3f s\n", frames, video
  printf "  wall: %.1f s, %.2fx real time (video seconds per wall-clock second)\n", wall, video / wall
  printf "  CPU: user %.1f s + system %.1f s = %.1f s, %.1f ms per frame\n", user, sys, user + sys,
         1000 * (user + sys) / frames
  printf "  peak memory: %d KiB\n", rss
  printf "  file: %.1f MB, %.1f MB per minute of video\n", bytes / 1e6, bytes / 1e6 / video * 60
}'
