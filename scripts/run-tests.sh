#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite
# through CTest on a virtual display with SDL's dummy audio driver:
#   1. the normal build (every test, the full demo run included);
#   2. an address + undefined sanitizer build of the whole suite;
#   3. a thread sanitizer build of the programs where threads meet.
# DEMO_TEST_TREES=normal builds and runs only the first (default: all).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
trees=${DEMO_TEST_TREES:-all}
case $trees in
all | normal) ;;
*)
  echo "DEMO_TEST_TREES takes all or normal, not '$trees'" >&2
  exit 2
  ;;
esac

scripts/install-deps.sh
export SDL_AUDIODRIVER=dummy
xvfb=("$root/scripts/with-xvfb.sh")

run_tree() {
  local dir=$1 sanitize=$2 label=${3:-}
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_SANITIZE="$sanitize" \
        -DDEMO_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$dir" -j"$jobs"
  local filter=()
  [ -n "$label" ] && filter=(-L "$label")
  (cd "$dir" && "${xvfb[@]}" ctest --output-on-failure -j"$jobs" "${filter[@]}")
}

echo "== normal build"
run_tree "$root/build" ""
[ "$trees" = normal ] && exit 0
echo "== address + undefined sanitizers"
run_tree "$root/build-asan" "address,undefined"
echo "== thread sanitizer"
run_tree "$root/build-tsan" "thread" threads
