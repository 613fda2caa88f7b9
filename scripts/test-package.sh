#!/usr/bin/env bash
# Tests what scripts/package.sh makes, as a person would use it:
#   - the Debian package built on this machine (Debian 12) and in a fresh
#     Debian 13 chroot, each installed into a fresh chroot of its own release
#     and checked there by scripts/package-check.sh (apt-get install with the
#     dependencies from the archive, zelkar14 from another folder ended by
#     Escape, zelkar14-capture --at 35 against the build tree's capture, the
#     lint tools, apt-get remove leaving nothing);
#   - the site archive, unpacked into a fresh folder and served: one still of
#     the browser tests (tests/web/stills.test.js) in headless chromium.
#
#   scripts/test-package.sh [--release=12|13|both|none] [--no-web] [--worktree] [--rebuild-base]
#
#   --release=12     only the package of this machine's Debian 12 (and the site)
#   --release=13     only the package built in Debian 13 (and the site)
#   --release=none   only the site
#   --no-web         no site archive
#   --worktree       build in Debian 13 from the working tree's files (tracked
#                    and untracked, not ignored) instead of the committed tree
#   --rebuild-base   make the cached base systems anew
#
# Needs root. The chroots are made as in run-tests-debian13.sh
# (scripts/chroot-lib.sh): bases kept in /var/cache/zelkar14/, fresh copies
# below /var/tmp/, unmounted and removed whatever way the run ends.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/chroot-lib.sh
source "$root/scripts/chroot-lib.sh"
releases="12 13"
web=1
source_mode=committed
rebuild=0
for arg in "$@"; do
  case $arg in
  --release=12) releases=12 ;;
  --release=13) releases=13 ;;
  --release=both) releases="12 13" ;;
  --release=none) releases="" ;;
  --no-web) web=0 ;;
  --worktree) source_mode=worktree ;;
  --rebuild-base) rebuild=1 ;;
  -h | --help)
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
    exit 0
    ;;
  *)
    echo "unknown option: $arg" >&2
    exit 2
    ;;
  esac
done

if [ "$(id -u)" -ne 0 ]; then
  echo "test-package.sh needs root (chroot, mount, debootstrap)." >&2
  exit 1
fi
if ! command -v debootstrap >/dev/null; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    debootstrap debian-archive-keyring gpgv
fi

chroot_enter_namespace "$@"
chroot_check_tools
chroot_find_mirrors
chroot_traps
remove_stale zelkar14-package

# What the chroots hand back (the packages, the reference pictures).
out=$(mktemp -d "$chroot_work_parent/zelkar14-package.XXXXXX")
cleanup_dirs+=("$out")
echo $$ >"$out/.owner-pid"

# Installs $2 (a .deb) into a fresh system of suite $1 (base tarball $3) and
# runs scripts/package-check.sh there with the reference picture $4.
check_in_fresh_system() {
  local suite=$1 deb=$2 base=$3 reference=$4 status=0 start=$SECONDS
  chroot_new "$suite" "$base" zelkar14-package
  local system=$chroot_dir
  mkdir -p "$system/root/check"
  cp "$deb" "$reference" "$root/scripts/package-check.sh" "$system/root/check/"
  echo "== checking $(basename "$deb") in a fresh $suite system"
  chroot_run "$system" "cd /root/check && bash package-check.sh $(basename "$deb") $(basename "$reference")" ||
    status=$?
  remove_tree "$(dirname "$system")"
  echo "== $suite check: exit $status after $((SECONDS - start)) s"
  return $status
}

status=0
base12="$chroot_cache_dir/debian12-bookworm-minbase.tar.gz"
base13="$chroot_cache_dir/debian13-trixie-minbase.tar.gz"
version=
leg_start=$SECONDS

# Debian 13 builds in the background while Debian 12 builds and checks here:
# much of either is waiting on the archive and the disk.
builder=
if [[ " $releases " == *" 13 "* ]]; then
  echo "== the package, built in a fresh Debian 13 system ($source_mode tree), in the background"
  make_base trixie "$base13" "$rebuild"
  chroot_new trixie "$base13" zelkar14-package
  builder=$chroot_dir
  copy_project "$root" "$builder/root/zelkar14" "$source_mode"
  chroot_run "$builder" "cd /root/zelkar14 && bash scripts/package.sh --no-web &&
    cd build-package && ./capture --at 35 /root/reference-13.png 2>/dev/null" >"$out/build-13.log" 2>&1 &
  builder_job=$!
fi

if [[ " $releases " == *" 12 "* ]]; then
  start=$SECONDS
  echo "== the package, built on this machine (Debian 12)"
  package_args=()
  [ $web -eq 1 ] || package_args=(--no-web)
  bash "$root/scripts/package.sh" "${package_args[@]}"
  version=$(cat "$root/build-package/VERSION")
  deb=$(ls "$root/dist/zelkar14_${version}_"*.deb)
  cp "$deb" "$out/"
  # The reference: the build tree's capture, run from the build tree.
  (cd "$root/build-package" && ./capture --at 35 "$out/reference-12.png" 2>/dev/null)
  make_base bookworm "$base12" "$rebuild"
  check_in_fresh_system bookworm "$out/$(basename "$deb")" "$base12" "$out/reference-12.png" || status=1
  echo "== Debian 12 package: $((SECONDS - start)) s"
fi

if [ -n "$builder" ]; then
  start=$SECONDS
  echo "== waiting for the Debian 13 build"
  if wait "$builder_job"; then
    mkdir -p "$out/13"
    cp "$builder"/root/zelkar14/dist/zelkar14_*.deb "$builder/root/reference-13.png" "$out/13/"
    remove_tree "$(dirname "$builder")"
    echo "   built $(basename "$out"/13/*.deb) $((SECONDS - leg_start)) s after the start"
    check_in_fresh_system trixie "$(ls "$out"/13/zelkar14_*.deb)" "$base13" "$out/13/reference-13.png" || status=1
  else
    tail -n 40 "$out/build-13.log" >&2
    echo "FAILED: the package did not build in Debian 13" >&2
    remove_tree "$(dirname "$builder")"
    status=1
  fi
  echo "== Debian 13 package: done $((SECONDS - leg_start)) s after the start"
fi

if [ $web -eq 1 ]; then
  start=$SECONDS
  if [ -z "$version" ]; then
    bash "$root/scripts/package.sh"
    version=$(cat "$root/build-package/VERSION")
  fi
  archive="$root/dist/zelkar14-web-$version.tar.gz"
  echo "== $(basename "$archive"): unpacked into a fresh folder, one still in the browser"
  site="$out/site"
  mkdir "$site"
  tar -C "$site" -xzf "$archive"
  # The site's own reference is the package's build tree (its capture and
  # data); the still at the music's start, the quickest to draw.
  missing=()
  command -v node >/dev/null || missing+=(nodejs)
  [ -x /usr/bin/chromium ] || missing+=(chromium)
  if [ ${#missing[@]} -gt 0 ]; then
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  if run_waiting env WEB_TEST_SITE="$site/zelkar14-web-$version" WEB_TEST_NATIVE_BUILD="$root/build-package" \
    node --test --test-concurrency=1 --test-reporter=spec --test-name-pattern='music starts' \
    "$root/tests/web/stills.test.js"; then
    echo "== site archive: passed in $((SECONDS - start)) s"
  else
    echo "FAILED: the site archive's still" >&2
    status=1
  fi
fi
exit $status
