#!/bin/sh
# Measures the scroller part: the median cost of one scroller frame (update and
# buffer swap) beside an empty frame (clear and swap) in the same window under
# Xvfb/llvmpipe, and the cost of one post-mix effect call on a 4096-byte chunk
# of the music (goal: under 2 us; the mixer brings a chunk every 21.3 ms).
#
# Usage: scripts/bench-scroller.sh [build-dir]   (default: build)
# Extra Google Benchmark flags can be given in BENCH_FLAGS.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target scroller_bench assets -j2 >/dev/null

cd "$build"
SDL_AUDIODRIVER=dummy "$root/scripts/with-xvfb.sh" \
    ./bench/scroller_bench --benchmark_repetitions=5 --benchmark_counters_tabular=true ${BENCH_FLAGS:-}
