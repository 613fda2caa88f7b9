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
# DEBIAN13_MIRROR to use another).
#
# The minimal base system is made once with debootstrap and kept as a tarball in
# /var/cache/zelkar14/ (DEMO_CHROOT_CACHE). Each run unpacks a fresh copy into a
# temporary folder, copies the project in, mounts /proc, /sys and /dev there,
# runs the tests as root inside, then unmounts everything and removes the folder,
# on success, failure or interruption alike. The whole run happens in a private
# mount namespace as well, so that even a killed run leaves no mounts behind on
# the machine.
set -euo pipefail

suite=trixie
root=$(cd "$(dirname "$0")/.." && pwd)
cache_dir=${DEMO_CHROOT_CACHE:-/var/cache/zelkar14}
base="$cache_dir/debian13-$suite-minbase.tar.gz"
work_parent=${DEMO_CHROOT_TMP:-/var/tmp}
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

# A private mount namespace: the mounts below are seen by this run only, and
# the kernel drops them when its last process ends, however it ends.
if [ -z "${DEMO_CHROOT_IN_NAMESPACE:-}" ] && unshare --mount --propagation private true 2>/dev/null; then
  export DEMO_CHROOT_IN_NAMESPACE=1
  exec unshare --mount --propagation private -- bash "$0" "$@"
fi

for tool in debootstrap chroot mount umount findmnt tar git; do
  if ! command -v "$tool" >/dev/null; then
    echo "run-tests-debian13.sh needs $tool (apt-get install debootstrap)." >&2
    exit 1
  fi
done

# The Debian mirror this machine's apt uses: the first URI of a "debian"
# archive in the one-line or deb822 source lists.
find_mirror() {
  local files=() f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  awk '
    /^[[:space:]]*#/ { next }
    /^[[:space:]]*deb[[:space:]]/ {
      for (i = 2; i <= NF; ++i) if ($i !~ /^\[/ && $i !~ /\]$/ && $i !~ /=/) { print $i; break }
    }
    /^[[:space:]]*URIs:/ { for (i = 2; i <= NF; ++i) print $i }
  ' "${files[@]}" | grep -E '/debian/?$' | head -n 1 | sed 's#/$##'
}
mirror=${DEBIAN13_MIRROR:-$(find_mirror)}
if [ -z "$mirror" ]; then
  echo "No Debian mirror found in /etc/apt/sources.list(.d); set DEBIAN13_MIRROR." >&2
  exit 1
fi
security=$(awk '/^[[:space:]]*#/ { next } { for (i = 1; i <= NF; ++i) print $i }' \
  /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
  grep -E '^[a-z]+://.*/debian-security/?$' | head -n 1 | sed 's#/$##' || true)

# Unmounts every mount at or below $1, deepest first; lazily if a plain
# unmount fails. Fails if something is still mounted there afterwards.
unmount_below() {
  local dir=$1 target
  local attempt
  for attempt in plain lazy; do
    while read -r target; do
      [ -n "$target" ] || continue
      if [ $attempt = plain ]; then
        umount "$target" 2>/dev/null || umount -R "$target" 2>/dev/null || true
      else
        umount -l "$target" 2>/dev/null || true
      fi
    done < <(findmnt -rn -o TARGET | awk -v d="$dir" '$0 == d || index($0, d "/") == 1' | sort -r)
  done
  if findmnt -rn -o TARGET | awk -v d="$dir" '$0 == d || index($0, d "/") == 1' | grep -q .; then
    echo "Still mounted below $dir:" >&2
    findmnt -rn -o TARGET | awk -v d="$dir" '$0 == d || index($0, d "/") == 1' >&2
    return 1
  fi
}

# Ends the processes whose root directory is $1 or below (what still runs in a
# chroot there): TERM first, KILL for those still there after five seconds.
end_processes_in() {
  local dir=$1 sig p r i pids
  for sig in TERM KILL; do
    for i in 1 2 3 4 5 6 7 8 9 10; do
      pids=()
      for p in /proc/[0-9]*; do
        r=$(readlink "$p/root" 2>/dev/null) || continue
        case $r in "$dir" | "$dir"/*) pids+=("${p#/proc/}") ;; esac
      done
      [ ${#pids[@]} -gt 0 ] || return 0
      [ $i -eq 1 ] && kill -s $sig "${pids[@]}" 2>/dev/null
      sleep 0.5
    done
  done
}

# Ends what runs there, unmounts, then removes $1 without leaving its file
# system.
remove_tree() {
  local dir=$1
  [ -n "$dir" ] && [ -d "$dir" ] || return 0
  end_processes_in "$dir"
  if unmount_below "$dir"; then
    rm -rf --one-file-system "$dir"
  else
    echo "Left $dir in place: it still has mounts." >&2
    return 1
  fi
}

# Runs a command in a process group of its own in the background and waits for
# it: a signal to this script then runs its traps at once instead of after the
# command has ended, and the cleanup can end the whole group.
waiting_for=
run_waiting() {
  local status=0
  setsid "$@" &
  waiting_for=$!
  wait $waiting_for || status=$?
  waiting_for=
  return $status
}

# Ends the process group of the command that run_waiting is waiting for.
end_waited_group() {
  local i
  [ -n "$waiting_for" ] || return 0
  kill -s TERM -- -"$waiting_for" 2>/dev/null || return 0
  for i in $(seq 20); do
    kill -0 -- -"$waiting_for" 2>/dev/null || return 0
    sleep 0.5
  done
  kill -s KILL -- -"$waiting_for" 2>/dev/null || true
}

cleanup_dirs=()
cleanup() {
  local status=$? d
  trap - EXIT INT TERM HUP
  end_waited_group
  for d in "${cleanup_dirs[@]}"; do
    echo "== removing $d"
    remove_tree "$d" || status=1
  done
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Folders of earlier runs that were killed before they could clean up (their
# process is gone).
for stale in "$work_parent"/zelkar14-debian13.*; do
  [ -d "$stale" ] || continue
  pid=$(cat "$stale/.owner-pid" 2>/dev/null || echo 0)
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "Removing the folder of an earlier run: $stale"
    remove_tree "$stale" || true
  fi
done

# The cached base system, made under a temporary name and renamed into place,
# so that an interrupted build never leaves a half-made base behind.
make_base() {
  mkdir -p "$cache_dir"
  exec 9>"$cache_dir/.lock"
  flock 9
  if [ -f "$base" ] && [ $rebuild -eq 0 ]; then
    exec 9>&-
    return 0
  fi
  local tmp
  tmp=$(mktemp -d "$cache_dir/.build.XXXXXX")
  cleanup_dirs+=("$tmp")
  echo "== making the Debian 13 base system ($mirror)"
  local start=$SECONDS
  run_waiting debootstrap --variant=minbase --include=git,ca-certificates "$suite" "$tmp/root" "$mirror" \
    >"$tmp/debootstrap.log" 2>&1 || {
    tail -n 30 "$tmp/debootstrap.log" >&2
    echo "debootstrap failed" >&2
    return 1
  }
  unmount_below "$tmp/root"
  rm -rf "$tmp/root/var/cache/apt/archives/"*.deb "$tmp/root/var/lib/apt/lists/"*_Packages 2>/dev/null || true
  tar -C "$tmp/root" --numeric-owner -czf "$tmp/base.tar.gz" .
  mv -f "$tmp/base.tar.gz" "$base"
  remove_tree "$tmp"
  unset 'cleanup_dirs[-1]'
  echo "   base made in $((SECONDS - start)) s: $base ($(du -h "$base" | cut -f1))"
  exec 9>&-
}
make_base

run_start=$SECONDS
work=$(mktemp -d "$work_parent/zelkar14-debian13.XXXXXX")
cleanup_dirs+=("$work")
echo $$ >"$work/.owner-pid"
chroot_dir="$work/root"
mkdir "$chroot_dir"
echo "== unpacking a fresh Debian 13 system in $chroot_dir"
tar -C "$chroot_dir" --numeric-owner -xzf "$base"

# Apt inside: the same mirror, the release, its updates and security fixes; no
# services started by package scripts.
{
  echo "deb $mirror $suite main"
  echo "deb $mirror $suite-updates main"
  [ -n "$security" ] && echo "deb $security $suite-security main"
} >"$chroot_dir/etc/apt/sources.list"
printf '#!/bin/sh\nexit 101\n' >"$chroot_dir/usr/sbin/policy-rc.d"
chmod +x "$chroot_dir/usr/sbin/policy-rc.d"
cp -L /etc/resolv.conf "$chroot_dir/etc/resolv.conf" 2>/dev/null || true

echo "== copying the project ($source_mode)"
project="$chroot_dir/root/zelkar14"
mkdir -p "$project"
if [ $source_mode = committed ]; then
  git -C "$root" archive --format=tar HEAD | tar -C "$project" -xf -
else
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -C "$project" -xf -
fi

mount -t proc proc "$chroot_dir/proc"
mount -t sysfs sysfs "$chroot_dir/sys"
mount --bind /dev "$chroot_dir/dev"
mount --bind /dev/pts "$chroot_dir/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$chroot_dir/dev/shm"

echo "== bash $tests in Debian 13 (trees: $trees)"
status=0
run_waiting chroot "$chroot_dir" /usr/bin/env -i \
  HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" DEMO_TEST_TREES="$trees" \
  /bin/bash -c "cd /root/zelkar14 && bash $tests" || status=$?
echo "== Debian 13 leg: exit $status after $((SECONDS - run_start)) s"
exit "$status"
