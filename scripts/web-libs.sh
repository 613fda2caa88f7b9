#!/usr/bin/env bash
# Builds the third-party libraries of the web build with emscripten, from Debian's
# own source packages: libogg, libvorbis, freetype and sdl-mixer1.2. Each is built
# once per source version into $WEB_CACHE_ROOT/web-libs/<package>-<version>/
# (include/ and lib/ below it) and reused afterwards. Installs emscripten if it is
# missing and adds a deb-src entry beside the machine's deb entries if there is
# none. Needs root (or sudo) for those two steps and for the cache folder.
# Prints one line per library: its name and its folder.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
JOBS="${WEB_JOBS:-2}"

need_package() {
  if ! dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; then
    $SUDO apt-get update -q
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$1"
  fi
}
need_package emscripten
need_package dpkg-dev
need_package libsdl1.2-dev

# shellcheck source=scripts/web-env.sh
source "$HERE/web-env.sh"
LIBS_ROOT="$WEB_CACHE_ROOT/web-libs"
$SUDO mkdir -p "$LIBS_ROOT"

# A deb-src entry for every deb entry of the machine, written beside them.
ensure_sources() {
  if apt-cache showsrc libogg 2>/dev/null | grep -q '^Version:'; then
    return
  fi
  local list=/etc/apt/sources.list.d/zelkar14-deb-src.list
  local tmp
  tmp="$(mktemp)"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >>"$tmp"
  fi
  local f
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && [ "$f" != "$list" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$tmp"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas: the same stanza with Types: deb-src.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb([ \n]|$)/ && /(^|\n)URIs:[^\n]*debian/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp.sources"
  done
  if [ -s "$tmp.sources" ]; then
    $SUDO cp "$tmp.sources" /etc/apt/sources.list.d/zelkar14-deb-src.sources
  fi
  if [ -s "$tmp" ]; then
    $SUDO cp "$tmp" "$list"
  fi
  rm -f "$tmp" "$tmp.sources"
  $SUDO apt-get update -q
}
ensure_sources

# The version of a source package: freetype follows the machine's own FreeType
# (so that the web text and native SDL_ttf use the same one); the others take
# the newest source the archive offers.
source_version() {
  case "$1" in
  freetype) dpkg-query -W -f='${source:Version}' libfreetype6 ;;
  *) apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -1 ;;
  esac
}

prefix_of() { echo "$LIBS_ROOT/$1-$(source_version "$1")"; }

# Fetches and unpacks a source package into a fresh work folder and prints the
# unpacked source tree's path. The very version asked for is taken if apt can
# fetch it; otherwise (a point or security release whose Debian part the mirror
# does not serve) the newest other Debian revision of the same upstream release
# that apt offers, and failing that the version's upstream tarball alone. All
# of these are the same upstream release, which is what decides how the
# library behaves; they differ by Debian's patches.
fetch() {
  local pkg="$1" version="$2" work="$3" upstream candidate orig
  upstream="${version%-*}"
  mkdir -p "$work"
  for candidate in "$version" $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -Vru |
    awk -v want="$version" -v upstream="$upstream" '$0 != want && index($0, upstream "-") == 1'); do
    rm -rf "${work:?}"/*
    if (cd "$work" && apt-get source -q --download-only "$pkg=$candidate" >&2 &&
      dpkg-source -x ./*.dsc src >&2); then
      if [ "$candidate" != "$version" ]; then
        echo "The source of $pkg $version is not to be had from this machine's apt sources;" \
          "building $candidate, the same upstream release" >&2
      fi
      echo "$work/src"
      return 0
    fi
  done
  # The upstream tarball of the version asked for alone, if that part is
  # served.
  rm -rf "${work:?}"/*
  (cd "$work" && apt-get source -q --download-only "$pkg=$version" >&2) || true
  orig=$(find "$work" -maxdepth 1 -name "${pkg}_${upstream#*:}.orig.tar.*" ! -name '*.asc' | head -n 1)
  if [ -n "$orig" ] && mkdir "$work/src" && tar -xf "$orig" -C "$work/src" --strip-components=1; then
    echo "The source of $pkg $version is not to be had from this machine's apt sources;" \
      "building its upstream tarball $(basename "$orig") without Debian's patches" >&2
    echo "$work/src"
    return 0
  fi
  echo "The source of $pkg $version is not to be had from this machine's apt sources" >&2
  return 1
}

build_libogg() {
  local src="$1" prefix="$2"
  (cd "$src" && emconfigure ./configure --prefix="$prefix" --disable-shared --enable-static &&
    emmake make -j"$JOBS" && emmake make install)
}

build_libvorbis() {
  local src="$1" prefix="$2" ogg
  ogg="$(prefix_of libogg)"
  (cd "$src" && PKG_CONFIG_PATH="$ogg/lib/pkgconfig" emconfigure ./configure \
    --prefix="$prefix" --disable-shared --enable-static --disable-oggtest \
    --disable-docs --disable-examples --with-ogg="$ogg" &&
    emmake make -j"$JOBS" && emmake make install)
}

build_freetype() {
  local src="$1" prefix="$2"
  # FreeType alone: no compressed fonts, no PNG glyphs, no shaping; the demo's
  # font is a plain TrueType file.
  emcmake cmake -S "$src" -B "$src/build-web" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &&
    cmake --build "$src/build-web" -j"$JOBS" &&
    cmake --install "$src/build-web"
}

build_sdl-mixer1.2() {
  local src="$1" prefix="$2" ogg vorbis obj f
  ogg="$(prefix_of libogg)"
  vorbis="$(prefix_of libvorbis)"
  # The mixer's own sources with WAVE and Ogg Vorbis support, compiled one by
  # one against Debian's SDL 1.2 headers, the ones the web build compiles the
  # demo with (its SDL functions are the web platform's, src/web/); its
  # configure script would want an sdl-config, which no SDL for the web has.
  obj="$src/build-web"
  mkdir -p "$obj" "$prefix/include/SDL" "$prefix/lib"
  # Its function pointer tables do not match the Vorbis prototypes to the
  # letter, which newer clang (emscripten on Debian 13) takes for an error.
  # Each step fails the build: this runs where `set -e` does not reach.
  for f in mixer.c music.c effects_internal.c effect_position.c effect_stereoreverse.c \
    load_aiff.c load_voc.c load_ogg.c wavestream.c music_ogg.c dynamic_ogg.c; do
    emcc -O2 -c "$src/$f" -o "$obj/${f%.c}.o" -DWAV_MUSIC -DOGG_MUSIC \
      -I/usr/include/SDL -I"$ogg/include" -I"$vorbis/include" -w \
      -Wno-error=incompatible-function-pointer-types || return 1
  done
  emar rcs "$prefix/lib/libSDL_mixer.a" "$obj"/*.o || return 1
  cp "$src/SDL_mixer.h" "$prefix/include/SDL/"
}

PACKAGES=(libogg libvorbis freetype sdl-mixer1.2)
if [ $# -gt 0 ]; then
  PACKAGES=("$@")
fi
for pkg in "${PACKAGES[@]}"; do
  version="$(source_version "$pkg")"
  prefix="$LIBS_ROOT/$pkg-$version"
  if [ ! -f "$prefix/.built" ]; then
    echo "Building $pkg $version for the web (once)" >&2
    work="$(mktemp -d)"
    rm -rf "$prefix"
    src="$(fetch "$pkg" "$version" "$work")"
    "build_$pkg" "$src" "$prefix" >"$work/build.log" 2>&1 || {
      tail -40 "$work/build.log" >&2
      echo "Building $pkg $version failed; the whole log is $work/build.log" >&2
      exit 1
    }
    touch "$prefix/.built"
    rm -rf "$work"
  fi
  echo "$pkg $prefix"
done
