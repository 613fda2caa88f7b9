#!/usr/bin/env bash
# Builds, in dist/, what a person installs or hosts:
#   zelkar14_<version>_<arch>.deb    the Debian package (CPack's DEB generator,
#                                    its dependencies found by dpkg-shlibdeps)
#   zelkar14-web-<version>.tar.gz    the browser version (scripts/web.sh
#                                    --no-serve), ready to unpack into a web
#                                    server's folder
# The version is the CMake project's. Installs what is missing, like the other
# scripts. The package is built in build-package/ (the build/ tree stays as it
# is), with Debian's build flags (dpkg-buildflags) and /usr as its prefix.
#
#   scripts/package.sh [--no-web]
#
#   --no-web   the Debian package only
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
web=1
for arg in "$@"; do
  case $arg in
  --no-web) web=0 ;;
  -h | --help)
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
    exit 0
    ;;
  *)
    echo "package.sh: unknown argument $arg (try --help)" >&2
    exit 2
    ;;
  esac
done

scripts/install-deps.sh
# What packaging needs beyond building: dpkg-shlibdeps and dpkg-buildflags
# (dpkg-dev), file, and the compressors.
missing=()
for p in dpkg-dev file gzip xz-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The flags Debian builds its packages with, all hardening on. CMake reads no
# CPPFLAGS: the preprocessor's flags (_FORTIFY_SOURCE) go with the compiler's.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cflags="$cppflags $(dpkg-buildflags --get CFLAGS)"
cxxflags="$cppflags $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# Time stamps in the archives: the last commit's, where there is one.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH

tree="$root/build-package"
cmake -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DDEMO_BUILD_TESTS=OFF -DDEMO_BUILD_BENCHMARKS=OFF \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$tree" -j2
version=$(cat "$tree/VERSION")
arch=$(dpkg --print-architecture)
deb="zelkar14_${version}_${arch}.deb"
rm -f "$tree/$deb"
(cd "$tree" && cpack -G DEB >/dev/null)
mkdir -p "$root/dist"
mv -f "$tree/$deb" "$root/dist/$deb"
echo "dist/$deb"

[ $web -eq 1 ] || exit 0

bash scripts/web.sh --no-serve
# The site, with the README's screenshot beside index.html (the package's
# AppStream data points there), in a folder named after the archive.
site="zelkar14-web-$version"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp -r "$root/build-web/site" "$stage/$site"
cp "$root/docs/screenshot.png" "$stage/$site/screenshot.png"
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
  -cf - "$site" | gzip -9n >"$root/dist/$site.tar.gz"
echo "dist/$site.tar.gz"
