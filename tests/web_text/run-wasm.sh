#!/usr/bin/env bash
# Draws the table of texts that the native tests compare with SDL_ttf (every
# scroller word in both colours, the edge cases, the empty text) three ways:
# with the real SDL_ttf, with FontFace built natively, and with FontFace built
# for WebAssembly (run under node, as in the browser), and checks that all
# three give the same bytes: the sizes, the palettes and every pixel.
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

cmake --build "$native" --target ttf_probe text_probe write_text_cases assets -j2 >/dev/null
mkdir -p "$out"
log="$out/build.log"
if ! { emcmake cmake -S tests/web_text/wasm -B "$out" -DCMAKE_BUILD_TYPE=Release \
  -DWEB_FREETYPE_PREFIX="$prefix" && cmake --build "$out" -j2; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "run-wasm.sh: the WebAssembly build of FontFace failed" >&2
  exit 1
fi

font="$native/data/scroller/FreeMonoBold.ttf"
"$native/tests/web_text/write_text_cases" "$out/cases.txt"
"$native/tests/web_text/ttf_probe" "$font" "$out/cases.txt" >"$out/sdl_ttf.txt"
"$native/tests/web_text/text_probe" "$font" "$out/cases.txt" >"$out/native.txt"
node "$out/text_probe.js" "$font" "$out/cases.txt" >"$out/wasm.txt"

cases=$(wc -l <"$out/cases.txt")
status=0
for drawn in native wasm; do
  if ! cmp -s "$out/sdl_ttf.txt" "$out/$drawn.txt"; then
    echo "Web text: FontFace ($drawn) differs from SDL_ttf:" >&2
    diff "$out/sdl_ttf.txt" "$out/$drawn.txt" | head -20 >&2
    status=1
  fi
done
[ $status -eq 0 ] || exit 1
echo "Web text: $cases texts drawn alike by SDL_ttf and by FontFace natively and in WebAssembly (FreeType $version)"
