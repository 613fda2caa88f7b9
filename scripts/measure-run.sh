#!/usr/bin/env bash
# Measures the demo as a user runs it, on a virtual display with SDL's dummy
# audio driver:
#   - the time from exec to the end of start-up (the moment the five-second
#     pause begins: SDL, mixer, music decoding, window, part init), median of
#     several runs;
#   - with --full: the CPU time and peak memory of one whole run.
# Usage: scripts/measure-run.sh [--full] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build"
full=0
if [ "${1:-}" = "--full" ]; then full=1; shift; fi
runs=${1:-5}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target demo -j"$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A preloaded SDL_AddTimer() that reports when the demo starts its frame timer,
# the last step before the pause, and then ends the process: the demo's only
# timer is the frame timer.
cat > "$work/pause.c" <<'C'
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
void* SDL_AddTimer(unsigned int interval, void* callback, void* param)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    fprintf(stderr, "pause-begins %ld.%09ld\n", (long)now.tv_sec, now.tv_nsec);
    (void)interval;
    (void)callback;
    (void)param;
    _exit(0);
}
C
cc -shared -fPIC -O2 -o "$work/pause.so" "$work/pause.c"

export SDL_AUDIODRIVER=dummy
xvfb=("$root/scripts/with-xvfb.sh")

cat > "$work/startup.sh" <<SH
#!/usr/bin/env bash
cd "$build"
for i in \$(seq $runs); do
  start=\$(date +%s.%N)
  end=\$(LD_PRELOAD="$work/pause.so" ./demo 2>&1 >/dev/null | sed -n 's/^pause-begins //p')
  echo "\$start \$end"
done
SH
chmod +x "$work/startup.sh"
echo "Start-up (exec to the pause), $runs runs:"
"${xvfb[@]}" "$work/startup.sh" | awk '{ printf "%.1f\n", ($2 - $1) * 1000 }' | sort -n > "$work/times"
sed 's/^/  /; s/$/ ms/' "$work/times"
awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "  median %.1f ms\n", m }' "$work/times"

if [ $full -eq 1 ]; then
  echo "Full run:"
  (cd "$build" && "${xvfb[@]}" /usr/bin/time -f "  wall %e s, CPU user %U s + system %S s, peak memory %M KiB" ./demo)
fi
