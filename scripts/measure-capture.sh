#!/usr/bin/env bash
# Measures the capture of the whole demo (default settings unless options are
# given, which are passed on to the capture): its speed as video seconds per
# wall-clock second, its CPU time, where that CPU time goes thread by thread,
# its peak memory and the file's size per minute of video. The load average
# before the run is shown: on a busy machine the wall-clock speed drops, the
# CPU time much less.
#
# The per-thread breakdown samples /proc/PID/task/*/stat every 0.2 s and keeps
# each thread's last reading; the capture names its threads: "capture" (the
# render thread: the parts' GL calls, the readback), "encoder" (colour
# conversion, the encoders' calls, AAC), "x264" (x264's own threads) and
# Mesa's "llvmpipe-N" (the rasteriser). Time that a thread spends after the
# last sample is missing from it; the line "not sampled" shows how much.
# Usage: scripts/measure-capture.sh [capture options]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target capture -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes "tid comm utime stime" (clock ticks) for every thread of process $1,
# the last reading of each thread, to $2, until the process has gone.
sample_threads() {
    local pid=$1 out=$2
    : >"$out"
    while [ -d "/proc/$pid" ]; do
        # The name stands in parentheses and may hold spaces; fields after it
        # count from the closing parenthesis (utime and stime are 12 and 13).
        cat /proc/"$pid"/task/*/stat 2>/dev/null | sed -n 's/^\([0-9]*\) (\(.*\)) \(.*\)$/\1 \2\t\3/p' \
            | awk -F'\t' '{ split($2, f, " "); sub(/ /, "\t", $1); print $1 "\t" f[12] "\t" f[13] }' \
                >"$out.now" || true
        # Merge: threads that ended keep their last reading.
        cat "$out.now" "$out" | awk -F'\t' '!seen[$1]++' >"$out.merged"
        mv "$out.merged" "$out"
        sleep 0.2
    done
}

echo "Machine: $(nproc) cores, load average before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Command: (cd build && ./capture ${*:+$* }OUTPUT.mp4)"
(cd "$build" && exec /usr/bin/time -f "%e %U %S %M" -o "$work/time" ./capture "$@" "$work/demo.mp4" 2>"$work/log") &
timer=$!
# The capture is the only child of time.
capture_pid=""
for _ in $(seq 100); do
    capture_pid=$(cat /proc/"$timer"/task/"$timer"/children 2>/dev/null | cut -d' ' -f1 || true)
    [ -n "$capture_pid" ] && break
    sleep 0.05
done
[ -n "$capture_pid" ] && sample_threads "$capture_pid" "$work/threads" &
sampler=$!
wait "$timer" || { cat "$work/log"; exit 1; }
wait "$sampler" || true
echo "Load average after the run: $(cut -d' ' -f1-3 /proc/loadavg)"

read -r wall user system rss <"$work/time"
# "capture: wrote PATH, N frames (S s) in ..."
frames=$(sed -n 's/^capture: wrote .*, \([0-9]*\) frames (\([0-9.]*\) s).*/\1/p' "$work/log")
video=$(sed -n 's/^capture: wrote .*, \([0-9]*\) frames (\([0-9.]*\) s).*/\2/p' "$work/log")
bytes=$(stat -c %s "$work/demo.mp4")
awk -v frames="$frames" -v video="$video" -v wall="$wall" -v user="$user" -v sys="$system" \
    -v rss="$rss" -v bytes="$bytes" -v cores="$(nproc)" 'BEGIN {
  printf "  video: %d frames, %.3f s\n", frames, video
  printf "  wall: %.1f s, %.2fx real time (video seconds per wall-clock second)\n", wall, video / wall
  printf "  CPU: user %.1f s + system %.1f s = %.1f s, %.1f ms per frame, %.0f%% of %d cores\n", user, sys,
         user + sys, 1000 * (user + sys) / frames, 100 * (user + sys) / wall / cores, cores
  printf "  peak memory: %d KiB\n", rss
  printf "  file: %.1f MB, %.1f MB per minute of video\n", bytes / 1e6, bytes / 1e6 / video * 60
}'

if [ -s "$work/threads" ]; then
    echo "  CPU time by thread (user + system, per frame):"
    awk -F'\t' -v hz="$(getconf CLK_TCK)" -v frames="$frames" -v total="$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" -v pid="$capture_pid" '
    {
        name = $2
        if ($1 == pid) group = "render (main thread)"
        else if (name == "encoder") group = "encoder"
        else if (name == "x264") group = "x264"
        else if (name ~ /^llvmpipe/) group = "llvmpipe"
        else group = "other: " name
        seconds = ($3 + $4) / hz
        sum[group] += seconds
        count[group]++
        all += seconds
    }
    END {
        for (g in sum)
            printf "    %-22s %2d thread(s) %7.1f s %6.2f ms %5.1f%%\n", g, count[g], sum[g],
                   1000 * sum[g] / frames, 100 * sum[g] / total
        printf "    %-22s             %7.1f s %6.2f ms %5.1f%%\n", "not sampled", total - all,
               1000 * (total - all) / frames, 100 * (total - all) / total
    }' "$work/threads" | sort -t'%' -k1,1
fi
