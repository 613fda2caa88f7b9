#!/usr/bin/env bash
# Chooses the capture's x264 settings on evidence: for each candidate preset
# and tuning, the size of the video per minute, its quality (SSIM against the
# frames the encoder was given) and x264's CPU time per frame.
#
# The reference is the capture's own video made lossless (--crf 0), decoded
# once into raw 4:2:0 frames: exactly what the encoder receives from the
# capture. Each candidate encodes those frames with the ffmpeg program, with
# the capture's settings (CRF, four threads, bit-exact), and is compared with
# them by FFmpeg's ssim filter. Sizes are of the video stream alone; the
# capture's file adds its AAC audio (192 kb/s, 1.44 MB per minute).
#
# Usage: scripts/measure-presets.sh [--to SECONDS] [--crf VALUE] [CANDIDATE...]
#   CANDIDATE: PRESET[/TUNE][@CRF], e.g. veryfast superfast/animation
#   superfast@24 (CRF: the --crf value, default 20, unless given)
#   (default: veryfast faster superfast veryfast/animation superfast/animation
#   veryfast/film); --to: the part of the demo to use (default: all of it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build"

to=()
crf=20
candidates=()
while [ $# -gt 0 ]; do
    case "$1" in
    --to) to=(--to "$2"); shift 2 ;;
    --crf) crf=$2; shift 2 ;;
    *) candidates+=("$1"); shift ;;
    esac
done
[ ${#candidates[@]} -gt 0 ] || candidates=(veryfast faster superfast veryfast/animation superfast/animation veryfast/film)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target capture -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "Machine: $(nproc) cores, load average before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Reference: (cd build && ./capture ${to[*]:+${to[*]} }--crf 0 --preset ultrafast REF.mkv), decoded to raw frames"
(cd "$build" && ./capture "${to[@]}" --crf 0 --preset ultrafast "$work/ref.mkv" 2>"$work/log") \
    || { cat "$work/log"; exit 1; }
ffmpeg -v error -i "$work/ref.mkv" -map 0:v -fps_mode passthrough -f rawvideo -pix_fmt yuv420p "$work/ref.yuv"
rate=$(ffprobe -v error -select_streams v -show_entries stream=r_frame_rate -of csv=p=0 "$work/ref.mkv")
frames=$(($(stat -c %s "$work/ref.yuv") / (1024 * 768 * 3 / 2)))
seconds=$(awk -v f="$frames" -v r="$rate" 'BEGIN { split(r, p, "/"); print f * p[2] / p[1] }')
raw=(-f rawvideo -pix_fmt yuv420p -s 1024x768 -r "$rate" -i "$work/ref.yuv")
echo "  $frames frames, $seconds s of video at $rate frames per second"

# Reading the raw frames alone, to take off the candidates' CPU time.
/usr/bin/time -f "%U %S" -o "$work/time" ffmpeg -v error "${raw[@]}" -f null - 
read -r user system <"$work/time"
base=$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')

printf "  %-22s %10s %12s %10s %14s\n" "preset/tune@CRF" "MB/min" "SSIM (All)" "SSIM dB" "x264 ms/frame"
for candidate in "${candidates[@]}"; do
    settings=${candidate%@*}
    rate_factor=$crf
    [ "$candidate" != "$settings" ] && rate_factor=${candidate##*@}
    preset=${settings%%/*}
    tune=()
    [ "$settings" != "$preset" ] && tune=(-tune "${settings#*/}")
    candidate="$settings@$rate_factor"
    /usr/bin/time -f "%U %S" -o "$work/time" ffmpeg -v error -y "${raw[@]}" -c:v libx264 -preset "$preset" \
        "${tune[@]}" -crf "$rate_factor" -threads 4 -flags +bitexact -fflags +bitexact "$work/out.mkv"
    read -r user system <"$work/time"
    bytes=$(ffprobe -v error -select_streams v -show_entries packet=size -of csv=p=0 "$work/out.mkv" \
        | awk '{ s += $1 } END { print s }')
    ssim=$(ffmpeg -v info -i "$work/out.mkv" "${raw[@]}" -lavfi "[0:v][1:v]ssim" -f null - 2>&1 \
        | sed -n 's/.*SSIM .* All:\([0-9.]*\) (\([0-9.inf]*\)).*/\1 \2/p')
    awk -v c="$candidate" -v b="$bytes" -v s="$seconds" -v ssim="$ssim" -v u="$user" -v sy="$system" \
        -v base="$base" -v f="$frames" 'BEGIN {
        split(ssim, q, " ")
        printf "  %-22s %10.2f %12s %10s %14.1f\n", c, b / 1e6 / s * 60, q[1], q[2], 1000 * (u + sy - base) / f
    }'
done
