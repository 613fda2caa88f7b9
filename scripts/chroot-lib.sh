# Shared by the scripts that run something in a fresh Debian chroot
# (run-tests-debian13.sh, test-package.sh); sourced, not run.
#
# A minimal base system per release is made once with debootstrap and kept as
# a tarball in /var/cache/zelkar14/ (DEMO_CHROOT_CACHE). Each chroot is a fresh
# copy of it unpacked into a folder below /var/tmp/ (DEMO_CHROOT_TMP), with
# /proc, /sys and /dev mounted; chroot_cleanup (the EXIT trap that
# chroot_traps sets) ends what still runs there, unmounts everything and
# removes the folders, on success, failure or interruption alike. The caller
# runs in a private mount namespace as well (chroot_enter_namespace), so that
# even a killed run leaves no mounts behind on the machine.
#
# The Debian mirror is the one this machine's apt uses (read from
# /etc/apt/sources.list(.d); DEMO_DEBIAN_MIRROR, or the older DEBIAN13_MIRROR,
# names another).

chroot_cache_dir=${DEMO_CHROOT_CACHE:-/var/cache/zelkar14}
chroot_work_parent=${DEMO_CHROOT_TMP:-/var/tmp}

# Re-runs the calling script ("$0" "$@") in a private mount namespace: the
# mounts made there are seen by this run only, and the kernel drops them when
# its last process ends, however it ends. Needs root.
chroot_enter_namespace() {
  if [ -z "${DEMO_CHROOT_IN_NAMESPACE:-}" ] && unshare --mount --propagation private true 2>/dev/null; then
    export DEMO_CHROOT_IN_NAMESPACE=1
    exec unshare --mount --propagation private -- bash "$0" "$@"
  fi
}

# Fails with a line on what is missing unless debootstrap and the tools around
# it are there.
chroot_check_tools() {
  local tool
  for tool in debootstrap chroot mount umount findmnt tar git flock; do
    if ! command -v "$tool" >/dev/null; then
      echo "$(basename "$0") needs $tool (apt-get install debootstrap)." >&2
      return 1
    fi
  done
}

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

# Sets chroot_mirror and chroot_security (the security archive, or empty).
chroot_find_mirrors() {
  chroot_mirror=${DEMO_DEBIAN_MIRROR:-${DEBIAN13_MIRROR:-$(find_mirror)}}
  if [ -z "$chroot_mirror" ]; then
    echo "No Debian mirror found in /etc/apt/sources.list(.d); set DEMO_DEBIAN_MIRROR." >&2
    return 1
  fi
  chroot_security=$(awk '/^[[:space:]]*#/ { next } { for (i = 1; i <= NF; ++i) print $i }' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
    grep -E '^[a-z]+://.*/debian-security/?$' | head -n 1 | sed 's#/$##' || true)
}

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
# it: a signal to the script then runs its traps at once instead of after the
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

# The folders that chroot_cleanup removes; chroot_new adds its own.
cleanup_dirs=()
chroot_cleanup() {
  local status=$? d
  trap - EXIT INT TERM HUP
  end_waited_group
  for d in "${cleanup_dirs[@]}"; do
    [ -d "$d" ] || continue
    echo "== removing $d"
    remove_tree "$d" || status=1
  done
  exit "$status"
}

# Sets the traps: whatever way the script ends, chroot_cleanup runs.
chroot_traps() {
  trap chroot_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
}

# Removes the folders $chroot_work_parent/$1.* of earlier runs that were
# killed before they could clean up (their process is gone).
remove_stale() {
  local stale pid
  for stale in "$chroot_work_parent/$1".*; do
    [ -d "$stale" ] || continue
    pid=$(cat "$stale/.owner-pid" 2>/dev/null || echo 0)
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "Removing the folder of an earlier run: $stale"
      remove_tree "$stale" || true
    fi
  done
}

# The cached base system of suite $1 in tarball $2, made if it is missing (or
# if $3 is 1), under a temporary name and renamed into place, so that an
# interrupted build never leaves a half-made base behind.
make_base() {
  local suite=$1 base=$2 rebuild=${3:-0}
  mkdir -p "$chroot_cache_dir"
  exec 9>"$chroot_cache_dir/.lock"
  flock 9
  if [ -f "$base" ] && [ "$rebuild" -eq 0 ]; then
    exec 9>&-
    return 0
  fi
  local tmp
  tmp=$(mktemp -d "$chroot_cache_dir/.build.XXXXXX")
  cleanup_dirs+=("$tmp")
  echo "== making the $suite base system ($chroot_mirror)"
  local start=$SECONDS
  run_waiting debootstrap --variant=minbase --include=git,ca-certificates "$suite" "$tmp/root" "$chroot_mirror" \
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

# A fresh system of suite $1 from base tarball $2, in a new folder named
# $chroot_work_parent/$3.XXXXXX (removed by chroot_cleanup): apt there uses
# the same mirror, the release, its updates and security fixes; package
# scripts start no services; /proc, /sys, /dev (with /dev/pts and a /dev/shm
# of its own) are mounted. Sets chroot_dir to the new system's root.
chroot_new() {
  local suite=$1 base=$2 prefix=$3 work
  work=$(mktemp -d "$chroot_work_parent/$prefix.XXXXXX")
  cleanup_dirs+=("$work")
  echo $$ >"$work/.owner-pid"
  chroot_dir="$work/root"
  mkdir "$chroot_dir"
  echo "== unpacking a fresh $suite system in $chroot_dir"
  tar -C "$chroot_dir" --numeric-owner -xzf "$base"
  {
    echo "deb $chroot_mirror $suite main"
    echo "deb $chroot_mirror $suite-updates main"
    [ -n "$chroot_security" ] && echo "deb $chroot_security $suite-security main"
  } >"$chroot_dir/etc/apt/sources.list"
  printf '#!/bin/sh\nexit 101\n' >"$chroot_dir/usr/sbin/policy-rc.d"
  chmod +x "$chroot_dir/usr/sbin/policy-rc.d"
  cp -L /etc/resolv.conf "$chroot_dir/etc/resolv.conf" 2>/dev/null || true
  mount -t proc proc "$chroot_dir/proc"
  mount -t sysfs sysfs "$chroot_dir/sys"
  mount --bind /dev "$chroot_dir/dev"
  mount --bind /dev/pts "$chroot_dir/dev/pts"
  mount -t tmpfs -o mode=1777 tmpfs "$chroot_dir/dev/shm"
}

# Copies the project at $1 into the folder $2: the committed tree (git archive
# HEAD) if $3 is "committed", else the working tree's files (tracked and
# untracked, not ignored).
copy_project() {
  local from=$1 to=$2 mode=$3
  mkdir -p "$to"
  if [ "$mode" = committed ]; then
    git -C "$from" archive --format=tar HEAD | tar -C "$to" -xf -
  else
    (cd "$from" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      tar --null -T - -cf -) | tar -C "$to" -xf -
  fi
}

# Runs the shell command $2 as root in the chroot at $1 with a clean
# environment (plus the NAME=VALUE pairs after it), in a process group that
# the cleanup ends.
chroot_run() {
  local dir=$1 command=$2
  shift 2
  run_waiting chroot "$dir" /usr/bin/env -i \
    HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" "$@" \
    /bin/bash -c "$command"
}
