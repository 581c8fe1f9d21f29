#!/usr/bin/env bash
# Builds the service and the OS-neutral logic for Windows (mingw-w64) and runs their tests
# under Wine in a private prefix beside the build. A persistent wineserver serves the whole
# CTest run (without it every test waits for the server to idle out) and is ended with
# `wineserver -k` at the end, also on failure: killing it harder loses registry writes.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${KV_WIN_BUILD_DIR:-build-win}
mkdir -p "$build"
build=$(cd "$build" && pwd)
export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
# No Mono or Gecko installer prompts while the prefix boots.
export WINEDLLOVERRIDES="mscoree,mshtml="

wine=$(command -v wine64 || true)
[ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
[ -z "$wine" ] && wine=$(command -v wine || true)
wineserver=$(command -v wineserver || true)
[ -z "$wineserver" ] && [ -x /usr/lib/wine/wineserver ] && wineserver=/usr/lib/wine/wineserver
if [ -z "$wine" ] || [ -z "$wineserver" ]; then
  echo "test-windows: Wine not found (bash scripts/deps.sh installs it)" >&2
  exit 1
fi

source "$(dirname "${BASH_SOURCE[0]}")/compiler-cache.sh"
# Debug: these tests check behaviour, not speed, and -O0 halves the build on two cores.
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}"
cmake --build "$build" -j "$(nproc)"

# Wine's desktop gets its display when the prefix boots and keeps it for as long as the
# wineserver lives: so the X server (with the trayer tray host) comes first and serves the
# whole run. A prefix booted without a display is booted again.
display=$(sed -n 's/^KV_WINE_DISPLAY:STRING=//p' "$build/CMakeCache.txt")
# Not the fixture's pid file: the fixture forgets a server it did not start.
xvfb_pid=$build/wine-xvfb-run.pid
tray_pid=
stop_all() {
  "$wineserver" -k 2>/dev/null || true
  [ -n "$tray_pid" ] && kill "$tray_pid" 2>/dev/null || true
  tests/platform/win32/xvfb-fixture.sh stop "$display" "$xvfb_pid"
}
trap stop_all EXIT
tests/platform/win32/xvfb-fixture.sh start "$display" "$xvfb_pid"
export DISPLAY=$display
# trayer ends at once when its output is not a terminal or a pipe it inherited, and may miss
# a server that has only just come up: start it again until its panel shows.
for _ in 1 2 3; do
  command -v trayer >/dev/null || break
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
    --transparent false --tint 0x404040 > >(cat >/dev/null) 2>&1 &
  tray_pid=$!
  for _ in $(seq 1 100); do
    xdotool search --class trayer >/dev/null 2>&1 && break 2
    kill -0 "$tray_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$tray_pid" 2>/dev/null || true
  tray_pid=
done

# Persistent first, so that the boot and every test use this one server; one left running
# by an earlier run refuses to be started twice and serves as well.
"$wineserver" -p 2>/dev/null || true
booted=$WINEPREFIX/.booted-with-display
if [ -f "$WINEPREFIX/system.reg" ] && [ ! -f "$booted" ]; then
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  "$wineserver" -p 2>/dev/null || true
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot -i >/dev/null 2>&1
  # A service gets 10 s to reach its manager, too little for the first starts on a loaded
  # machine ("Service request timeout"); Windows reads the same setting. The manager reads
  # it when it starts, so the server starts again.
  "$wine" reg add 'HKLM\System\CurrentControlSet\Control' /v ServicesPipeTimeout \
    /t REG_DWORD /d 60000 /f >/dev/null 2>&1
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -p 2>/dev/null || true
  touch "$booted"
fi
# The first program in a fresh server starts the prefix's services and the desktop, which
# inherit its output and hold it open long after it ended (CTest would wait for them); let
# that be this one.
"$wine" cmd /c exit >/dev/null 2>&1 || true
# The service's system tests go last: a fresh prefix's service manager is still starting
# the services of the boot for a while, and refuses another start meanwhile ("Service
# database locked").
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 --repeat until-pass:2 \
  -E PansvcWineSystemTest
ctest --test-dir "$build" --output-on-failure --timeout 300 --repeat until-pass:2 \
  -R PansvcWineSystemTest
