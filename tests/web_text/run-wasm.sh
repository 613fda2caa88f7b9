#!/usr/bin/env bash
# Draws the table of texts that the native tests compare with SDL_ttf (every
# scroller word in both colours, the edge cases, the empty text) with FontFace
# built natively and with FontFace built for WebAssembly (run under node), and
# compares the two outputs byte for byte: the WebAssembly FreeType must draw
# what the native one draws.
#
# Usage: tests/web_text/run-wasm.sh [NATIVE_BUILD_DIR]   (default: build)
# The native tree must be configured with its tests. The WebAssembly FreeType
# is WEB_FREETYPE_PREFIX, by default the one scripts/web-libs.sh built from the
# source of the machine's own FreeType release.
set -euo pipefail
cd "$(dirname "$0")/../.."
native="$(realpath "${1:-build}")"
out="$PWD/build-web/text-probe"

if [ ! -f scripts/web-env.sh ]; then
  echo "run-wasm.sh: scripts/web-env.sh (the emscripten environment) is missing" >&2
  exit 1
fi
# shellcheck source=/dev/null
source scripts/web-env.sh
version="$(dpkg-query -W -f='${Version}' libfreetype6)"
prefix="${WEB_FREETYPE_PREFIX:-$WEB_CACHE_ROOT/web-libs/freetype-$version}"
if [ ! -f "$prefix/lib/libfreetype.a" ]; then
  echo "run-wasm.sh: no FreeType $version for WebAssembly in $prefix (run scripts/web-libs.sh)" >&2
  exit 1
fi

cmake --build "$native" --target text_probe write_text_cases assets -j2 >/dev/null
emcmake cmake -S tests/web_text/wasm -B "$out" -DCMAKE_BUILD_TYPE=Release \
  -DWEB_FREETYPE_PREFIX="$prefix" >/dev/null
cmake --build "$out" -j2 >/dev/null

font="$native/data/scroller/FreeMonoBold.ttf"
"$native/tests/web_text/write_text_cases" "$out/cases.txt"
"$native/tests/web_text/text_probe" "$font" "$out/cases.txt" >"$out/native.txt"
node "$out/text_probe.js" "$font" "$out/cases.txt" >"$out/wasm.txt"

cases=$(wc -l <"$out/cases.txt")
if ! cmp -s "$out/native.txt" "$out/wasm.txt"; then
  echo "Web text: FontFace under WebAssembly differs from the native one:" >&2
  diff "$out/native.txt" "$out/wasm.txt" | head -20 >&2
  exit 1
fi
echo "Web text: $cases texts drawn alike by FontFace natively and in WebAssembly (FreeType $version)"
