#!/usr/bin/env bash
# The Windows setup program under Wine, in a prefix of its own (it registers the service
# under its real name, which no other test may see): a first silent installation, an
# upgrade from an older version that keeps a changed setting, a failed upgrade and a failed
# first installation that take themselves back, and removals with and without the settings.
#   installer-test.sh <setup.exe> <makensis> <setup script> <stage folder> <work folder>
set -uo pipefail
setup=$1 makensis=$2 script=$3 stage=$4 work=$5

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || wine=/usr/lib/wine/wine64
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }

rm -rf "$work"
mkdir -p "$work"
stop_server() {
  "$wineserver" -k 2>/dev/null || true
  [ -n "${tray_host:-}" ] && kill "$tray_host" 2>/dev/null
  true
}
trap stop_server EXIT
"$wineserver" -p 2>/dev/null || true
"$wine" wineboot -i >/dev/null 2>&1
# A service gets 10 s to reach its manager, too little on a loaded machine. The boot of a
# new prefix can also leave a second service manager behind, and the two refuse every
# service start between them: the prefix starts once more from a clean server.
"$wine" reg add 'HKLM\System\CurrentControlSet\Control' /v ServicesPipeTimeout \
  /t REG_DWORD /d 60000 /f >/dev/null 2>&1
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
"$wineserver" -p 2>/dev/null || true
"$wine" cmd /c exit >/dev/null 2>&1 || true

# The previous build: the same files under an older version number.
previous=$work/kavro-setup-previous.exe
"$makensis" -V1 -DVERSION=2.2.2.6 "-DSTAGE=$stage" "-DOUTFILE=$previous" "$script" || exit 1

dir="$WINEPREFIX/drive_c/Program Files/KAVRO/Corvane"
settings='HKLM\SOFTWARE\KAVRO\Corvane\Setting'
uninst='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KAVRO Corvane'
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'

# reg's value of a registry value, "" when absent.
reg_value() { "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^  */, ""); print }'; }
service_state() { "$wine" sc query Pansvc 2>/dev/null | tr -d '\r' | awk '/STATE/ { print $4 }'; }
service_gone() { ! "$wine" sc query Pansvc >/dev/null 2>&1; }
# Runs a setup or uninstall program; prints its exit code and adds the seconds to $timing.
timed() {
  local label=$1; shift
  local start end rc
  start=$(date +%s.%N)
  "$wine" "$@" >/dev/null 2>&1
  rc=$?
  end=$(date +%s.%N)
  timing+="$label $(echo "$end - $start" | bc) s; "
  return $rc
}
timing=""
# The tray program, when there is a display to show it on (and a build of it): started as
# the Run key starts it at logon, and ready once its icon sits in the tray host's panel.
with_tray=no
[ -n "${DISPLAY:-}" ] && [ -f "$stage/tabrix.exe" ] && command -v xwininfo >/dev/null &&
  command -v trayer >/dev/null && command -v xdotool >/dev/null && with_tray=yes
tray_host=""
if [ "$with_tray" = yes ] && ! xdotool search --classname '^panel$' >/dev/null 2>&1; then
  trayer --edge bottom --align right --widthtype request --height 32 >/dev/null 2>&1 &
  tray_host=$!
fi
tabrix_running() {
  local p
  for p in $(pgrep -f 'tabrix\.exe'); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}
docked() {
  xwininfo -root -tree 2>/dev/null | awk '/\("panel" "trayer"\)/ { p = 1; next }
    p && /^     0x/ { p = 0 }  p && /"explorer.exe"/ { found = 1 }  END { exit !found }'
}
tray_gone() { ! tabrix_running; }
wait_for_gone() { local n; for n in $(seq 1 300); do tabrix_running || return 0; sleep 0.2; done; return 1; }
wait_for() { local n; for n in $(seq 1 300); do "$@" && return 0; sleep 0.2; done; return 1; }
start_tray() { (cd "$dir" && "$wine" "$dir/tabrix.exe" >/dev/null 2>&1 &); wait_for tabrix_running && wait_for docked; }
# Setup's own account of each run.
log="$WINEPREFIX/drive_c/users/$(id -un)/Temp/kavro-setup.log"
# The uninstaller runs from a copy of itself in %TEMP% and returns at once (_?= would keep
# it in place, but needs a path without blanks, and Wine's short names are its own): it is
# done when its log says so.
removals() { grep -c "Corvane removed" "$log" 2>/dev/null || true; }
uninstall() {
  local label=$1 before start end
  shift
  before=$(removals)
  start=$(date +%s.%N)
  "$wine" "$dir/uninstall.exe" /S "$@" >/dev/null 2>&1 || return 1
  for _ in $(seq 1 600); do
    [ "$(removals)" -gt "$before" ] && break
    sleep 0.2
  done
  end=$(date +%s.%N)
  timing+="$label $(echo "$end - $start" | bc) s; "
  [ "$(removals)" -gt "$before" ]
}

# 1. First installation, silent.
timed "install" "$previous" /S; rc=$?
check "first installation succeeds" test "$rc" = 0
check "service RUNNING" test "$(service_state)" = RUNNING
for f in pansvc.exe TabrixDeu.dll language.ini model.ini Tabrix.ini presets.txt uninstall.exe; do
  check "$f installed" test -f "$dir/$f"
done
check "Run key starts tabrix" test "$(reg_value "$run_key" Tabrix)" = '"C:\Program Files\KAVRO\Corvane\tabrix.exe"'
check "Uninstall key version" test "$(reg_value "$uninst" DisplayVersion)" = 2.2.2.6
check "Uninstall key publisher" test "$(reg_value "$uninst" Publisher)" = "KAVRO Corporation"
size=$(reg_value "$uninst" EstimatedSize)
check "Uninstall key size ($size)" test -n "$size" -a "$size" != 0x0
presets='HKLM\SOFTWARE\KAVRO\Corvane\PresetHWD\VT-R700A\1920_1080\NORMAL'
check "screen-size presets installed" test "$(reg_value "$presets" CalibOffsetX)" = 320.000000
if [ -f "$dir/tabrix.exe" ]; then
  check "tabrix /Install wrote the defaults" test "$(reg_value "$settings\\VT-R700A" PenButon)" = 0x101
fi

if [ "$with_tray" = yes ]; then
  check "tray program starts after the installation" start_tray
fi

# 2. Upgrade over it: a changed setting and an edited ini file stay; the running tray
# program is ended for the copy.
"$wine" reg add "$settings" /v LogSize /t REG_DWORD /d 64 /f >/dev/null 2>&1
echo "; kept" >> "$dir/Tabrix.ini"
stops() { grep -c "Stopping the Pansvc service" "$log" 2>/dev/null || true; }
stops_before=$(stops)
timed "upgrade" "$setup" /S; rc=$?
check "upgrade succeeds" test "$rc" = 0
check "upgrade is the new version" test "$(reg_value "$uninst" DisplayVersion)" != 2.2.2.6
check "upgrade keeps the changed setting" test "$(reg_value "$settings" LogSize)" = 0x40
check "upgrade keeps the edited Tabrix.ini" grep -q "; kept" "$dir/Tabrix.ini"
check "upgrade stopped the service around the copy" test "$(stops)" -gt "$stops_before"
check "service RUNNING after the upgrade" test "$(service_state)" = RUNNING
check "no copy of the previous programs left" test ! -e "$dir/previous"
if [ "$with_tray" = yes ]; then
  check "upgrade ended the running tray program" tray_gone
  check "tray program starts again after the upgrade" start_tray
fi

# 3. A failed upgrade puts the installed version back, service running.
version=$(reg_value "$uninst" DisplayVersion)
KV_SETUP_FAIL_AT=keys timed "failed-upgrade" "$setup" /S; rc=$?
check "failed upgrade reports failure ($rc)" test "$rc" = 2
check "failed upgrade keeps the version" test "$(reg_value "$uninst" DisplayVersion)" = "$version"
check "failed upgrade keeps the programs" test -f "$dir/pansvc.exe" -a -f "$dir/TabrixDeu.dll"
check "service RUNNING after the failed upgrade" test "$(service_state)" = RUNNING

# 4. Removal keeps the settings and ends the tray program.
[ "$with_tray" = yes ] && ! tabrix_running && start_tray
uninstall "uninstall"; rc=$?
[ "$with_tray" = yes ] && check "uninstall ended the tray program" wait_for_gone
check "uninstall succeeds" test "$rc" = 0
check "no service left" service_gone
no_files() { [ ! -e "$dir" ] || { ls -la "$dir"; false; }; }
check "no program files left" no_files
check "Run key value removed" test -z "$(reg_value "$run_key" Tabrix)"
check "Uninstall key removed" test -z "$(reg_value "$uninst" DisplayVersion)"
check "settings kept" test "$(reg_value "$settings" LogSize)" = 0x40

# 5. A failed first installation leaves nothing behind.
KV_SETUP_FAIL_AT=start timed "failed-install" "$setup" /S; rc=$?
check "failed installation reports failure ($rc)" test "$rc" = 2
check "failed installation leaves no service" service_gone
check "failed installation leaves no program files" no_files
check "failed installation leaves no Uninstall key" test -z "$(reg_value "$uninst" DisplayVersion)"

# 6. Installed again, then removed with the settings.
timed "reinstall" "$setup" /S; rc=$?
check "installation over kept settings succeeds" test "$rc" = 0
check "kept settings survive a new installation" test "$(reg_value "$settings" LogSize)" = 0x40
uninstall "uninstall-purge" /PURGE; rc=$?
check "uninstall /PURGE succeeds" test "$rc" = 0
check "/PURGE removes the settings" test -z "$(reg_value "$settings" LogSize)"
check "no service left after /PURGE" service_gone

# 7. A first installation that fails late takes back the defaults and presets it wrote.
KV_SETUP_FAIL_AT=keys timed "failed-first-install" "$setup" /S; rc=$?
check "late failure reports failure ($rc)" test "$rc" = 2
check "late failure leaves no presets" test -z "$(reg_value "$presets" CalibOffsetX)"
check "late failure leaves no service" service_gone
check "late failure leaves no program files" no_files

echo "setup program: $(stat -c %s "$setup") bytes; $timing"
[ "$failures" = 0 ]
