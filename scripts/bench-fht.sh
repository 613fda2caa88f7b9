#!/bin/sh
# Builds the spectrum benchmark in a Release tree and runs it: our FHT::spectrum()
# against FFTW's DHT and real-to-complex plans and KissFFT's real transform, at
# N = 32, 1024 and 65536. Prints the median CPU times and the ratios
# ours / theirs (below 1.0: ours is faster). The repetitions of all contenders
# run interleaved in random order, so that a change in machine load falls on
# all of them alike; CPU time rather than wall time keeps other processes'
# time slices out of the figures.
#
#   scripts/bench-fht.sh [build-dir] [extra benchmark arguments...]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-release"}
[ $# -gt 0 ] && shift

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDEMO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target fht_bench -j2 >/dev/null

csv=$(mktemp)
trap 'rm -f "$csv"' EXIT
"$build/bench/fht_bench" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_format=csv "$@" >"$csv" 2>/dev/null

# Rows look like: "Fht/32_median",iterations,real_time,cpu_time,time_unit,...
# (all times in ns, the default unit).
awk -F, '
    /_median"/ {
        name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
        split(name, part, "/")
        t[part[1], part[2]] = $4
        if (!(part[2] in seen)) { seen[part[2]] = 1; sizes[++ns] = part[2] }
    }
    END {
        # The repetitions ran in random order: sort the sizes again.
        for (i = 2; i <= ns; ++i)
            for (j = i; j > 1 && sizes[j - 1] + 0 > sizes[j] + 0; --j) {
                s = sizes[j]; sizes[j] = sizes[j - 1]; sizes[j - 1] = s
            }
        printf "%8s %12s %12s %12s %12s   %s\n", "N", "Fht", "FftwDht", "FftwR2c", "KissFftr", "(median CPU ns)"
        for (i = 1; i <= ns; ++i) {
            n = sizes[i]
            printf "%8s %12.1f %12.1f %12.1f %12.1f\n", n, t["Fht", n], t["FftwDht", n], t["FftwR2c", n], t["KissFftr", n]
        }
        printf "\n%8s %14s %14s %14s\n", "N", "ours/FftwDht", "ours/FftwR2c", "ours/KissFftr"
        for (i = 1; i <= ns; ++i) {
            n = sizes[i]
            printf "%8s %14.2f %14.2f %14.2f\n", n, t["Fht", n] / t["FftwDht", n], t["Fht", n] / t["FftwR2c", n], t["Fht", n] / t["KissFftr", n]
        }
    }' "$csv"
