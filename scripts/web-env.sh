#!/usr/bin/env bash
# The emscripten environment of the web build, to be sourced by the web scripts.
#
# Debian's emscripten needs a few things from its caller:
# - node must find the packages in /usr/share/nodejs (the optimiser needs them);
# - node's built-in fetch must be off, or the generated JS that configure tests
#   run under node takes the wrong path to read its .wasm;
# - its library cache under /usr/share is frozen and read-only, so the web build
#   uses a writable copy of it with a config of its
#   own that lets emscripten add the library variants it builds on demand.
# WEB_CACHE_ROOT (default /var/cache/zelkar14) holds that copy and the libraries
# that scripts/web-libs.sh builds.

WEB_CACHE_ROOT="${WEB_CACHE_ROOT:-/var/cache/zelkar14}"
EMSCRIPTEN_ROOT_DIR=/usr/share/emscripten
EMSCRIPTEN_VERSION="$(cat "$EMSCRIPTEN_ROOT_DIR/emscripten-version.txt" 2>/dev/null | tr -d '"' || echo unknown)"
WEB_EM_HOME="$WEB_CACHE_ROOT/emscripten-$EMSCRIPTEN_VERSION"

web_env_prepare() {
  mkdir -p "$WEB_EM_HOME"
  if [ ! -f "$WEB_EM_HOME/cache/.copied" ]; then
    rm -rf "$WEB_EM_HOME/cache"
    cp -a "$EMSCRIPTEN_ROOT_DIR/cache" "$WEB_EM_HOME/cache"
    rm -f "$WEB_EM_HOME/cache/cache.lock"
    touch "$WEB_EM_HOME/cache/.copied"
  fi
  sed -e 's/^FROZEN_CACHE *=.*/FROZEN_CACHE = False/' \
    "$EMSCRIPTEN_ROOT_DIR/.emscripten" >"$WEB_EM_HOME/config.new"
  printf '\nCACHE = %s\n' "'$WEB_EM_HOME/cache'" >>"$WEB_EM_HOME/config.new"
  mv "$WEB_EM_HOME/config.new" "$WEB_EM_HOME/config"
}

web_env_prepare
export EM_CONFIG="$WEB_EM_HOME/config"
export EM_CACHE="$WEB_EM_HOME/cache"
export NODE_PATH=/usr/share/nodejs
export NODE_OPTIONS=--no-experimental-fetch
