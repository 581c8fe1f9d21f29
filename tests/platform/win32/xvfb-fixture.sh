#!/bin/sh
# Starts (start DISPLAY PIDFILE [WINE PROGRAM...]) or stops (stop DISPLAY PIDFILE) the X
# server that Wine's windows need in the desktop tests of the Windows build. A server
# already answering on the display is used as it is and never stopped by us.
#
# Once the server answers, PROGRAM runs under WINE on it: the first window of a Wine
# desktop starts the desktop's own process, which inherits that program's output and
# keeps it open for as long as the desktop lives. Here that output goes nowhere; in a
# test, CTest would wait for it and count a passed test as timed out.
set -eu
action=$1 display=$2 pidfile=$3
shift 3
socket=/tmp/.X11-unix/X${display#:}
case $action in
  start)
    start_desktop() {
      [ $# -gt 0 ] || return 0
      DISPLAY=$display "$@" </dev/null >/dev/null 2>&1 || true
    }
    if [ -S "$socket" ] && xdpyinfo -display "$display" >/dev/null 2>&1; then
      rm -f "$pidfile"
      start_desktop "$@"
      exit 0
    fi
    # -noreset: a server whose last client leaves would otherwise reset and refuse the next.
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    echo $! >"$pidfile"
    # Ready once it answers; a server that cannot start ends the wait at once.
    for _ in $(seq 1 200); do
      if xdpyinfo -display "$display" >/dev/null 2>&1; then
        start_desktop "$@"
        exit 0
      fi
      kill -0 "$(cat "$pidfile")" 2>/dev/null || break
      sleep 0.05
    done
    echo "xvfb-fixture: no X server on $display" >&2
    exit 1
    ;;
  stop)
    [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile"
    ;;
esac
