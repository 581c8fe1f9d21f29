#!/usr/bin/env bash
# The Debian package under a real, booted systemd: a container made from this machine's own
# root, read-only beneath a throwaway overlay, in a private mount namespace. The package is
# installed there and the service is tried as a user meets it: started at installation,
# serving a normal user through both pipes, refusing the guest account, back after being
# killed, writing nowhere but its own folders, keeping the settings over an upgrade and
# leaving nothing after purge. Every mount dies with the namespace; the container and the
# cgroups made for it are taken down on every exit.
#
# usage: SystemdTest.sh BUILD_DIR
# Exit 77 (skipped, with the reason printed) where no container can boot: not root, no
# systemd-nspawn (package systemd-container), no overlay file system or cgroup v2.
set -euo pipefail
bin=$1
SKIP=77
skip() { echo "SKIP: $*"; exit "$SKIP"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== [${SECONDS} s] $*"; }

[ "$(id -u)" -eq 0 ] || skip "booting a container needs root"
command -v systemd-nspawn >/dev/null || skip "systemd-nspawn is missing (bash scripts/deps.sh installs it)"
grep -qw overlay /proc/filesystems || modprobe overlay 2>/dev/null ||
  skip "the kernel has no overlay file system"
for tool in unshare nsenter setpriv cpack dpkg-deb; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done
for program in pansvc tabrix-presets pansvc-ctl kvtpd-sim; do
  [ -x "$bin/bin/$program" ] || fail "build $program first"
done

# Everything below runs in a mount namespace of its own: the mounts go with it.
if [ -z "${KV_SYSTEMD_TEST_NAMESPACE:-}" ]; then
  unshare -m true 2>/dev/null || skip "cannot make a mount namespace (no CAP_SYS_ADMIN)"
  exec env KV_SYSTEMD_TEST_NAMESPACE=1 unshare -m --propagation private bash "$0" "$@"
fi

# cgroup v2, where systemd in the container and the service's device and address filters
# (BPF programs on cgroups) live: the whole hierarchy or its hybrid mount.
if [ "$(stat -fc %T /sys/fs/cgroup)" = cgroup2fs ]; then
  unified=/sys/fs/cgroup
elif [ "$(stat -fc %T /sys/fs/cgroup/unified 2>/dev/null)" = cgroup2fs ]; then
  unified=/sys/fs/cgroup/unified
else
  skip "no cgroup v2 hierarchy"
fi
hierarchies=("$unified")
# A hybrid machine's named systemd hierarchy gets the container's cgroups too.
[ "$unified" != /sys/fs/cgroup ] && [ -d /sys/fs/cgroup/systemd ] && hierarchies+=(/sys/fs/cgroup/systemd)

work=$(mktemp -d /tmp/kv_systemd_XXXXXX)
root=$work/root
nspawn=
leader=
cgroups=()
original_cgroups=()

# Polls CMD every 0.2 s until it succeeds, for at most SECONDS; wait_for fails the test then.
wait_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}
wait_for() {
  local seconds=$1 what=$2
  shift 2
  wait_until "$seconds" "$@" || fail "waited $seconds s for $what"
}
alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }

cleanup() {
  local rc=$? i
  set +e
  trap - EXIT
  if alive "$nspawn"; then
    # SIGTERM asks the container to power off; a container that does not is killed.
    kill -TERM "$nspawn"
    for i in $(seq 150); do alive "$nspawn" || break; sleep 0.2; done
    alive "$nspawn" && { echo "the container did not power off; killing it" >&2; kill -KILL "$nspawn"; }
  fi
  for i in "${!cgroups[@]}"; do
    local cg=${cgroups[$i]}
    [ -d "$cg" ] || continue
    echo "$$" >"${original_cgroups[$i]}/cgroup.procs"
    # Whatever is left of the container in its cgroups goes, then the cgroups themselves.
    if [ -e "$cg/cgroup.kill" ]; then
      echo 1 >"$cg/cgroup.kill"
    else
      find "$cg" -name cgroup.procs -exec cat {} + | while read -r p; do kill -KILL "$p"; done
    fi
    local end=$((SECONDS + 20))
    until find "$cg" -depth -type d -exec rmdir {} + 2>/dev/null; [ ! -d "$cg" ]; do
      [ "$SECONDS" -lt "$end" ] || { echo "cannot remove the cgroup $cg" >&2; rc=1; break; }
      sleep 0.2
    done
  done
  mountpoint -q "$root" && umount -R "$root"
  mountpoint -q "$work/layers" && umount "$work/layers"
  rm -rf "$work"
  [ "$rc" -eq 0 ] || [ "$rc" -eq "$SKIP" ] || {
    [ -s "$work.console" ] && tail -40 "$work.console"
  }
  rm -f "$work.console"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# ---------------------------------------------------------------- the packages
step "cpack -G DEB, and a next version made from it"
cpack -G DEB -B "$work/out" --config "$bin/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one package, got: ${debs[*]}"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
next_version=$version+1
dpkg-deb -R "$deb" "$work/next"
sed -i "s/^Version: .*/Version: $next_version/" "$work/next/DEBIAN/control"
dpkg-deb -b --root-owner-group "$work/next" "$work/next.deb" >/dev/null

# ---------------------------------------------------------------- the container
step "boot a container from this machine's root"
for i in "${!hierarchies[@]}"; do
  h=${hierarchies[$i]}
  # The cgroup this shell is in, in that hierarchy ("0::/path" or "N:name=systemd:/path").
  if [ "$h" = "$unified" ]; then
    here=$(sed -n 's/^0:://p' /proc/self/cgroup)
  else
    here=$(sed -n 's/^[0-9]*:name=systemd://p' /proc/self/cgroup)
  fi
  original_cgroups+=("$h${here%/}")
  cgroups+=("$h${here%/}/kv-systemd-test-$$")
  mkdir "${cgroups[-1]}"
  echo "$$" >"${cgroups[-1]}/cgroup.procs"
done
mount -t tmpfs tmpfs /run  # systemd-nspawn's own state, not the machine's
mkdir "$work/layers"
mount -t tmpfs -o mode=0755 tmpfs "$work/layers"
mkdir "$work/layers/upper" "$work/layers/work" "$root"
mount -t overlay overlay -o "lowerdir=/,upperdir=$work/layers/upper,workdir=$work/layers/work" "$root" ||
  skip "cannot mount an overlay of /"
# The machine's image forbids starting services from maintainer scripts; the container must not.
rm -f "$root/usr/sbin/policy-rc.d"
mkdir -p "$root/root/kv-test" "$root/usr/local/bin"
cp "$deb" "$root/root/kv-test/kavro.deb"
cp "$work/next.deb" "$root/root/kv-test/kavro-next.deb"
cp "$bin/bin/pansvc-ctl" "$bin/bin/kvtpd-sim" "$root/usr/local/bin/"

# Without the BPF system call the device and address policies silently do nothing.
SYSTEMD_NSPAWN_UNIFIED_HIERARCHY=1 systemd-nspawn -D "$root" --register=no --keep-unit \
  --private-network --system-call-filter=bpf --boot </dev/null >"$work.console" 2>&1 &
nspawn=$!
# The container's init: the child of systemd-nspawn once it runs systemd (until then it is
# still setting the container's namespaces up).
find_leader() {
  leader=$(ps --ppid "$nspawn" -o pid=,comm= | awk '$2 == "systemd" { print $1; exit }')
  [ -n "$leader" ]
}
wait_for 30 "the container's init" find_leader

# A command inside the container with a clean environment.
in_ct() {
  nsenter -t "$leader" -a env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LC_ALL=C.UTF-8 "$@"
}
booted() {
  local state
  state=$(in_ct timeout 10 systemctl is-system-running --wait 2>/dev/null) || true
  [ "$state" = running ] || [ "$state" = degraded ]
}
t0=$SECONDS
if ! wait_until 180 booted; then
  in_ct systemctl is-system-running
  in_ct systemctl list-jobs --no-pager
  fail "the container did not boot in 180 s"
fi
echo "booted in $((SECONDS - t0)) s"
in_ct systemctl --failed --no-legend | sed 's/^/failed unit (not ours): /'
# What the container added to this machine's root (the overlay's upper layer holds exactly
# that, and a whiteout for whatever it removed), less what the system itself keeps changing:
# compared after purge.
snapshot() {
  local upper=$work/layers/upper path
  (cd "$upper" && find . -mindepth 1 \( -path ./var/log -o -path ./var/cache -o -path ./var/lib/dpkg \
    -o -path ./var/lib/apt -o -path ./var/lib/PackageKit -o -path ./var/lib/systemd \
    -o -path ./var/lib/postgresql -o -path './var/tmp/systemd-private-*' -o -path ./root/kv-test \
    -o -path ./home \) -prune -o -print) | sort | while read -r path; do
    if [ -c "$upper/$path" ] && [ "$(stat -c %t:%T "$upper/$path")" = 0:0 ]; then
      echo "removed ${path#.}"
    elif [ ! -e "${path#.}" ] && [ ! -L "${path#.}" ]; then
      echo "added ${path#.}"
    fi
  done
  in_ct find /run /dev/shm -xdev \( -name '*kavro*' -o -name '*pansvc*' -o -name '*kvtpd*' \) -print | sort
}
in_ct useradd --create-home kvuser
snapshot >"$work/before"

# ---------------------------------------------------------------- installation
step "install: the service runs"
in_ct timeout 120 dpkg -i /root/kv-test/kavro.deb >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg -i"; }
state=$(in_ct systemctl is-active pansvc.service) || true
[ "$state" = active ] || { in_ct systemctl status pansvc.service; fail "pansvc.service is $state"; }
[ "$(in_ct systemctl is-enabled pansvc.service)" = enabled ] || fail "pansvc.service not enabled"
main_pid() { in_ct systemctl show -p MainPID --value pansvc.service; }

# ---------------------------------------------------------------- the pipes
step "a normal user is served through both pipes; the guest account is refused"
as() {  # USER CMD...: with that user's ids and nothing else
  local user=$1
  shift
  in_ct setpriv --reuid="$user" --regid="$(in_ct id -g "$user")" --clear-groups -- "$@"
}
in_ct systemd-run --unit=kv-test-driver --collect /usr/local/bin/kvtpd-sim >/dev/null
wait_for 20 "the driver stand-in" in_ct test -S /run/kavro/dev/kvtpd700.ctl
ctl() {  # one line to the stand-in's control channel; its answer
  in_ct python3 -c 'import socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect("/run/kavro/dev/kvtpd700.ctl")
s.sendall(sys.argv[1].encode() + b"\n")
print(s.makefile().readline().strip())' "$1"
}
served() {  # USER: the control pipe opens the stand-in and reads its version
  local out
  out=$(as "$1" timeout 20 pansvc-ctl path '\\.\kvtpd700') || return 1
  [[ $out == "status 0 returned "* ]] || { echo "command 13: $out" >&2; return 1; }
  out=$(as "$1" timeout 20 pansvc-ctl send 1 000000000000000000000000000000000000000000000000 24) ||
    return 1
  [[ $out == "status 0 returned 24 out 312e302e302e30"* ]] || { echo "driver info: $out" >&2; return 1; }
}
served kvuser || fail "kvuser is not served on the control pipe"
# The status wait blocks in the driver until the stand-in reports a status.
as kvuser timeout 30 pansvc-ctl wait >"$work/wait.out" 2>&1 &
waiter=$!
waiting() { [ "$(ctl waiting)" = 1 ]; }
wait_for 20 "the status wait to reach the driver" waiting
[ "$(ctl 'status 5')" = ok ] || fail "the stand-in took no status"
wait "$waiter" || fail "the status wait failed: $(cat "$work/wait.out")"
# The stand-in puts its status flags at offset 16 of the record.
grep -q '^status 0 returned 24 out 0\{32\}0500000000000000$' "$work/wait.out" ||
  fail "the status pipe answered: $(cat "$work/wait.out")"
for command in "path x" wait; do
  # shellcheck disable=SC2086
  if out=$(as nobody timeout 20 pansvc-ctl $command 2>&1); then fail "nobody was served: $out"; fi
  [[ $out == *"pipe error"* ]] || fail "nobody's $command: $out"
done
served kvuser || fail "kvuser is not served after nobody was refused"

# ---------------------------------------------------------------- restart
step "back after systemctl kill -s KILL"
old=$(main_pid)
in_ct systemctl kill -s KILL pansvc.service
restarted() {
  local pid
  pid=$(main_pid) && [ "$pid" != 0 ] && [ "$pid" != "$old" ] &&
    [ "$(in_ct systemctl is-active pansvc.service)" = active ]
}
wait_for 60 "pansvc.service to come back" restarted
wait_for 20 "kvuser to be served again" served kvuser

# ---------------------------------------------------------------- the sandbox
step "the service writes only to /run/kavro, /var/lib/kavro and its private /tmp"
# Each mount the service sees, tried with its rights (root without capabilities): a folder
# by creating a file in it, a file by access(2). The folders' own permissions and read-only
# mounts both count, as they do for the service.
pid=$(main_pid)
writable=$(in_ct nsenter -t "$pid" -m setpriv --bounding-set=-all --inh-caps=-all -- sh -c '
  for m in $(cut -d" " -f5 /proc/self/mountinfo | sort -u); do
    m=$(printf "%b" "$m")
    if [ -d "$m" ]; then
      f=$m/.kv-write-probe.$$
      if (: >"$f") 2>/dev/null; then rm -f "$f"; echo "$m"; fi
    elif [ -w "$m" ]; then
      echo "$m"
    fi
  done' | sort | tr '\n' ' ')
echo "writable: $writable"
[ "$writable" = "/run/kavro /tmp /var/lib/kavro /var/tmp " ] || fail "the service can write to: $writable"
# Its /tmp is not the system's.
in_ct nsenter -t "$pid" -m sh -c 'echo x >/tmp/kv-private-probe'
! in_ct test -e /tmp/kv-private-probe || fail "the service's /tmp is the system's"

# ---------------------------------------------------------------- upgrade
step "an upgrade keeps the settings"
setting_key='SOFTWARE\KAVRO\Corvane\Setting\VT-R700A'
service_key='SYSTEM\CurrentControlSet\Services\Pansvc'
hive=/var/lib/kavro/registry.db
value() { in_ct sqlite3 "$hive" "SELECT data FROM reg_value WHERE root=$1 AND path='$2' AND name='$3'"; }
in_ct sqlite3 "$hive" "INSERT OR REPLACE INTO reg_value VALUES(0, '$setting_key', 'KvTestSetting', 4, 7)"
old=$(main_pid)
in_ct timeout 120 dpkg -i /root/kv-test/kavro-next.deb >>"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg -i of the next version"; }
[ "$(in_ct dpkg-query -W -f='${Version}' kavro)" = "$next_version" ] || fail "not upgraded"
[ "$(value 0 "$setting_key" KvTestSetting)" = 7 ] || fail "the upgrade lost a stored setting"
[ -n "$(value 0 "$service_key" ImagePath)" ] || fail "the upgrade lost the service registration"
wait_for 30 "the upgraded service to run" restarted
wait_for 20 "kvuser to be served by the upgraded service" served kvuser

# ---------------------------------------------------------------- purge
step "purge leaves nothing"
in_ct systemctl stop kv-test-driver.service
wait_for 20 "the driver stand-in to stop" in_ct sh -c '! systemctl -q is-active kv-test-driver.service'
# The stand-in's endpoints are not the package's.
in_ct rm -rf /run/kavro/dev
in_ct timeout 120 apt-get purge -y kavro >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "apt-get purge"; }
! in_ct dpkg-query -W kavro >/dev/null 2>&1 || fail "kavro is still known to dpkg"
[ "$(in_ct systemctl show -p LoadState --value pansvc.service)" = not-found ] ||
  fail "pansvc.service is still loaded"
snapshot >"$work/after"
diff -u "$work/before" "$work/after" >&2 || fail "purge left these behind (+) or took them (-)"

echo "systemd test passed"
