#!/usr/bin/env bash
# Runs the README's test command (scripts/run-tests.sh), or with --web the
# browser tests (scripts/run-tests-web.sh), in a fresh Debian 13 (trixie)
# chroot, where SDL 1.2 is sdl12-compat on SDL 2.
#
#   scripts/run-tests-debian13.sh [--trees=all|normal] [--web] [--worktree] [--rebuild-base]
#
#   --trees=normal   only the normal tree (also DEMO_TEST_TREES=normal)
#   --web            the browser tests (scripts/run-tests-web.sh) in place of
#                    the native suite
#   --worktree       copy the working tree's files (tracked and untracked, not
#                    ignored) instead of the committed tree (git archive HEAD)
#   --rebuild-base   make the cached base system anew
#
# Needs root, debootstrap and the network path to the Debian archive that this
# machine's apt uses (the mirror is read from /etc/apt/sources.list(.d); set
# DEMO_DEBIAN_MIRROR or DEBIAN13_MIRROR to use another).
#
# The minimal base system is made once with debootstrap and kept as a tarball in
# /var/cache/zelkar14/ (DEMO_CHROOT_CACHE). Each run unpacks a fresh copy into a
# temporary folder, copies the project in, mounts /proc, /sys and /dev there,
# runs the tests as root inside, then unmounts everything and removes the folder,
# on success, failure or interruption alike. The whole run happens in a private
# mount namespace as well, so that even a killed run leaves no mounts behind on
# the machine. The chroot's steps are scripts/chroot-lib.sh's.
set -euo pipefail

suite=trixie
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/chroot-lib.sh
source "$root/scripts/chroot-lib.sh"
base="$chroot_cache_dir/debian13-$suite-minbase.tar.gz"
trees=${DEMO_TEST_TREES:-all}
source_mode=committed
rebuild=0
tests=scripts/run-tests.sh

for arg in "$@"; do
  case $arg in
  --trees=*) trees=${arg#--trees=} ;;
  --web) tests=scripts/run-tests-web.sh ;;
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
case $trees in
all | normal) ;;
*)
  echo "--trees takes all or normal, not '$trees'" >&2
  exit 2
  ;;
esac

if [ "$(id -u)" -ne 0 ]; then
  echo "run-tests-debian13.sh needs root (chroot, mount, debootstrap)." >&2
  exit 1
fi

chroot_enter_namespace "$@"
chroot_check_tools
chroot_find_mirrors
chroot_traps
remove_stale zelkar14-debian13
make_base "$suite" "$base" "$rebuild"

run_start=$SECONDS
chroot_new "$suite" "$base" zelkar14-debian13

echo "== copying the project ($source_mode)"
copy_project "$root" "$chroot_dir/root/zelkar14" "$source_mode"

echo "== bash $tests in Debian 13 (trees: $trees)"
status=0
chroot_run "$chroot_dir" "cd /root/zelkar14 && bash $tests" DEMO_TEST_TREES="$trees" || status=$?
echo "== Debian 13 leg: exit $status after $((SECONDS - run_start)) s"
exit "$status"
