#!/usr/bin/env bash
# The browser tests: installs what is missing (the build's packages, Debian's
# chromium and node), builds the site (scripts/web.sh --no-serve) and the
# native reference (the capture and band-levels in build/), then runs
# tests/web with node's own test runner against headless chromium:
#   stills   index.html?at=S against capture --at S at four moments
#   bands    index.html?bands=FIRST,COUNT against band-levels, every chunk
#   live     a run started by Enter, paced, music-reactive, ended by Escape
#   failures a withheld picture, withheld music, no WebGL
#   support  the tests' own PNG reader, server and DevTools driver
# Before them, tests/web_text/run-wasm.sh checks that the text layer built for
# WebAssembly draws every scroller word as the native SDL_ttf does.
# Further arguments go to node --test, e.g.
#   bash scripts/run-tests-web.sh --test-name-pattern=break
# WEB_TEST_SKIP_BUILD=1 runs the tests on the trees as they stand.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ "${WEB_TEST_SKIP_BUILD:-0}" != 1 ]; then
  scripts/install-deps.sh
  missing=()
  # Node comes with the nodejs package; Debian's npm package is not needed here.
  command -v node >/dev/null || missing+=(nodejs)
  [ -x /usr/bin/chromium ] || missing+=(chromium)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -q
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi

  echo "== the site"
  bash scripts/web.sh --no-serve
  echo "== the native reference"
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$root/build" --target capture band-levels -j"$(nproc)"
fi

node_major=$(node -p 'process.versions.node.split(".")[0]')
if [ "$node_major" -lt 20 ]; then
  echo "The browser tests need node 20 or later (node:test); this is $(node --version)" >&2
  exit 1
fi

echo "== the text layer in WebAssembly against SDL_ttf (under node)"
bash tests/web_text/run-wasm.sh "$root/build"

echo "== browser tests (headless chromium $(/usr/bin/chromium --version 2>/dev/null | awk '{print $2}'))"
# One test file at a time: each drives a browser that wants both cores.
exec node --test --test-concurrency=1 --test-reporter=spec "$@" tests/web
