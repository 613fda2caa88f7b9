#!/usr/bin/env bash
# Installs the Debian package on this system as a person would and checks it,
# then removes it: meant for a fresh system (scripts/test-package.sh runs it in
# a fresh chroot of the package's own release, as root).
#
#   scripts/package-check.sh DEB REFERENCE.png
#
# REFERENCE.png is `capture --at 35` of the build tree the package was made
# from. The checks, in order:
#   1. apt-get install ./DEB brings every dependency from the archive (no
#      recommended packages: the dependencies alone must do); the package has
#      no maintainer scripts and no configuration files;
#   2. as a user (a login shell, in a folder of their home),
#      zelkar14-capture --version gives the package's version, and
#      zelkar14-capture --at 35 shot.png writes shot.png there, the same bytes
#      as REFERENCE.png;
#   3. as that user, in another folder of their home, zelkar14 runs on a
#      virtual display with SDL's dummy audio driver, and Escape after the
#      start pause ends it with status 0 and "Exited cleanly";
#   4. lintian on DEB shows no error; desktop-file-validate and appstreamcli
#      validate --no-net find nothing on the menu entry and the metadata; man
#      shows every command's page;
#   5. apt-get remove leaves none of the package's files; installed once more
#      with dpkg -i, it adds no path but its own.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "Usage: $0 DEB REFERENCE.png" >&2
  exit 2
fi
deb=$(readlink -f "$1")
reference=$(readlink -f "$2")
export DEBIAN_FRONTEND=noninteractive
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
step() { echo "== $*"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(dpkg-deb -f "$deb" Version)

step "apt-get install ./$(basename "$deb")"
apt-get update -q >/dev/null
(cd "$(dirname "$deb")" && apt-get install -y -q --no-install-recommends "./$(basename "$deb")") >"$work/install.log" 2>&1 || {
  tail -n 30 "$work/install.log" >&2
  echo "FAILED: the package did not install" >&2
  exit 1
}
grep -E '^(Setting up|Unpacking) zelkar14' "$work/install.log" || true
echo "   $(grep -c '^Setting up' "$work/install.log") packages set up"
for script in preinst postinst prerm postrm config triggers; do
  [ ! -e "/var/lib/dpkg/info/zelkar14.$script" ] || fail "the package has a $script script"
done
[ -z "$(dpkg-query -W -f='${Conffiles}' zelkar14)" ] || fail "the package has configuration files"

# The commands are run as a person would: a user of their own, in a login
# shell (whose PATH has /usr/games), in folders of their home.
id player >/dev/null 2>&1 || useradd -m -s /bin/bash player
home=$(getent passwd player | cut -d: -f6)
as_player() { runuser -l player -c "$1"; }

step "zelkar14-capture from another folder (as a user, in ~/shots)"
shown=$(as_player "zelkar14-capture --version")
echo "   $shown"
[ "$shown" = "capture (zelkar14) $version" ] || fail "zelkar14-capture --version says '$shown', the package is $version"
if as_player "mkdir -p shots && cd shots && zelkar14-capture --at 35 shot.png" 2>"$work/capture.log"; then
  tail -n 1 "$work/capture.log"
  if cmp -s "$home/shots/shot.png" "$reference"; then
    echo "   ~/shots/shot.png is the build tree's capture --at 35, byte for byte"
  else
    fail "~/shots/shot.png differs from the build tree's capture --at 35"
  fi
else
  cat "$work/capture.log" >&2
  fail "zelkar14-capture --at 35 shot.png failed"
fi

step "the test tools (a virtual display, xdotool, the lint tools, man)"
apt-get install -y -q --no-install-recommends xvfb xauth xdotool lintian desktop-file-utils appstream man-db \
  >"$work/tools.log" 2>&1 || {
  tail -n 30 "$work/tools.log" >&2
  echo "FAILED: the test tools did not install" >&2
  exit 1
}

step "zelkar14 from another folder, ended by Escape after the start pause"
cat >"$work/run-demo" <<'EOF'
#!/bin/bash
# On the virtual display: start the demo, wait for its window, let the
# five-second start pause pass, press Escape (through XTEST, to the window
# that has the focus: the demo's, which covers the screen), and wait for it.
SDL_AUDIODRIVER=dummy zelkar14 >demo.out 2>&1 &
pid=$!
timeout 30 xdotool search --sync --onlyvisible --class . >/dev/null || echo "no window" >&2
sleep 7
xdotool key Escape
status=0
for _ in $(seq 100); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.2
done
if kill -0 $pid 2>/dev/null; then
  echo "still running 20 s after Escape" >&2
  kill -TERM $pid
fi
wait $pid || status=$?
echo "status $status"
exit $status
EOF
install -o player -m 755 "$work/run-demo" "$home/run-demo"
status=0
as_player "mkdir -p somewhere && cd somewhere && xvfb-run -a -s '-screen 0 1024x768x24 -noreset' ~/run-demo" ||
  status=$?
sed 's/^/   /' "$home/somewhere/demo.out"
[ $status -eq 0 ] || fail "zelkar14 ended with status $status"
grep -qx "Exited cleanly" "$home/somewhere/demo.out" || fail "zelkar14 did not say Exited cleanly"

step "lintian $(basename "$deb")"
status=0
lintian -I --fail-on error "$deb" >"$work/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian.log" | sed 's/^/   /' || true
[ $status -eq 0 ] || fail "lintian found errors (status $status)"
step "desktop-file-validate, appstreamcli validate --no-net"
for entry in $(dpkg -L zelkar14 | grep '^/usr/share/applications/.*\.desktop$'); do
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate $entry"
  [ -z "$out" ] || fail "desktop-file-validate $entry: $out"
  echo "   $entry: nothing found"
done
for metadata in $(dpkg -L zelkar14 | grep '^/usr/share/metainfo/.*\.xml$'); do
  out=$(appstreamcli validate --no-net "$metadata" 2>&1) || fail "appstreamcli validate $metadata"
  echo "$out" | sed 's/^/   /'
  if echo "$out" | grep -qE '^[EW]:'; then fail "appstreamcli validate $metadata found errors or warnings"; fi
done
step "man"
for command in zelkar14 zelkar14-capture zelkar14-tunnel; do
  if MANWIDTH=80 MANPAGER=cat man "$command" >"$work/man.out" 2>"$work/man.err" && [ -s "$work/man.out" ] &&
    [ ! -s "$work/man.err" ]; then
    sed -n '4p' "$work/man.out" | sed 's/^ */   /'
  else
    fail "man $command: $(cat "$work/man.err")"
  fi
done

step "apt-get remove zelkar14"
dpkg -L zelkar14 >"$work/files"
apt-get remove -y -q zelkar14 >"$work/remove.log" 2>&1 || {
  cat "$work/remove.log" >&2
  fail "apt-get remove failed"
}
left=0
while read -r path; do
  [ "$path" = "/." ] && continue
  if [ -L "$path" ] || [ -f "$path" ]; then
    echo "   left: $path" >&2
    left=$((left + 1))
  elif [ -d "$path" ] && ! dpkg -S "$path" >/dev/null 2>&1; then
    echo "   left: $path/ (a folder of no other package)" >&2
    left=$((left + 1))
  fi
done <"$work/files"
echo "   $(grep -vc '^/\.$' "$work/files") paths of the package; $left left"
[ $left -eq 0 ] || fail "apt-get remove left $left paths"
case $(dpkg-query -W -f='${db:Status-Abbrev}' zelkar14 2>/dev/null || true) in
"" | "un "*) ;;
*) fail "dpkg still knows zelkar14: $(dpkg-query -W -f='${db:Status-Abbrev}' zelkar14)" ;;
esac

step "dpkg -i: nothing but the package's own paths appear"
snapshot() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp -o -path /var/tmp \
    -o -path /var/lib/dpkg -o -path /var/log -o -path /var/cache -o -path /root \) -prune -o -print | sort
}
snapshot >"$work/before"
dpkg -i "$deb" >/dev/null
snapshot >"$work/after"
dpkg -L zelkar14 | sort >"$work/listed"
comm -13 "$work/before" "$work/after" >"$work/added"
extra=$(comm -23 "$work/added" "$work/listed")
if [ -n "$extra" ]; then
  echo "$extra" | sed 's/^/   not in the package: /' >&2
  fail "installing wrote paths outside the package's list"
else
  echo "   $(wc -l <"$work/added") paths added, all in the package's list"
fi
apt-get remove -y -q zelkar14 >/dev/null 2>&1 || fail "apt-get remove failed the second time"

if [ $failures -gt 0 ]; then
  echo "== $failures checks failed"
  exit 1
fi
echo "== every check passed"
