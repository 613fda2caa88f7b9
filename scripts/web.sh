#!/usr/bin/env bash
# The demo in a browser: installs what is missing (Debian packages; the web
# libraries are built once from Debian's sources, scripts/web-libs.sh), builds
# the WebAssembly version into build-web/site/ and serves that folder on
# http://127.0.0.1:8000/.
#
#   scripts/web.sh [--port N] [--no-serve]
#
# The folder is plain static files (index.html, demo.js, demo.wasm, data/) that
# any web server can host.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
port=8000
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
  --port)
    port="${2:?--port needs a number}"
    shift 2
    ;;
  --no-serve)
    serve=0
    shift
    ;;
  -h | --help)
    sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
  *)
    echo "web.sh: unknown argument $1 (try --help)" >&2
    exit 2
    ;;
  esac
done

scripts/install-deps.sh
# The libraries' folders, one "package folder" line each; a library that cannot
# be built ends the build here.
libs=$(scripts/web-libs.sh)
declare -A prefix
while read -r package folder; do
  prefix[$package]="$folder"
done <<<"$libs"
# shellcheck source=scripts/web-env.sh
source scripts/web-env.sh

# The assets are made by the native tools, in the native tree, and the poster
# by the native capture.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target assets capture -j2

web="$root/build-web"
emcmake cmake -S "$root" -B "$web" -DCMAKE_BUILD_TYPE=Release \
  -DWEB_OGG_PREFIX="${prefix[libogg]}" -DWEB_VORBIS_PREFIX="${prefix[libvorbis]}" \
  -DWEB_FREETYPE_PREFIX="${prefix[freetype]}" -DWEB_MIXER_PREFIX="${prefix[sdl-mixer1.2]}" >/dev/null
cmake --build "$web" -j2

# The data the demo reads, below data/ as natively.
site="$web/site"
files=(zelkar14.ogg scroller/back.png scroller/anim.png scroller/yoba.png scroller/FreeMonoBold.ttf)
rm -rf "$site/data"
mkdir -p "$site/data/scroller"
for f in "${files[@]}"; do
  cp "$root/build/data/$f" "$site/data/$f"
done

# What the page shows while it loads: a still of the demo (the frame of
# `capture --at 35`, as in the README) as a small WebP; and the site's icon,
# the menu entry's (make_pictures --icon) at 64x64.
still="$root/build/web-poster.png"
(cd "$root/build" && ./capture --at 35 "$still" 2>/dev/null)
ffmpeg -loglevel error -y -i "$still" -c:v libwebp -quality 70 -compression_level 6 "$site/poster.webp"
icon="$root/build/web-icon.png"
"$root/build/tools/make_pictures" --icon "$icon"
ffmpeg -loglevel error -y -i "$icon" -vf "scale=64:64:flags=area" "$site/icon.png"

# The manifest: every data file and the program's two files with their sizes,
# so that the page's progress knows its total whatever the server compresses.
(cd "$site" && python3 - "${files[@]}" >data/manifest.json <<'PY'
import json, os, sys
entry = lambda path: [path, os.path.getsize(path)]
print(json.dumps({
    "files": [[f, os.path.getsize(os.path.join("data", f))] for f in sys.argv[1:]],
    "program": [entry("demo.js"), entry("demo.wasm")],
}))
PY
)

# Nothing else: files an older build left (a page file since renamed) go.
find "$site" -maxdepth 1 -type f ! -name index.html ! -name demo-page.js ! -name demo.js ! -name demo.wasm \
  ! -name poster.webp ! -name icon.png -delete

echo "Built $site"
if [ "$serve" -eq 1 ]; then
  echo "Serving the demo on http://127.0.0.1:$port/ (Ctrl-C ends)"
  cd "$site"
  exec python3 -m http.server --bind 127.0.0.1 "$port"
fi
