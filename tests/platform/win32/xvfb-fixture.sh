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
    # A second mode to change to, as a person would (Wine reads the modes when its desktop
    # starts, so before any program runs); known already on a server that ran before.
    add_mode() {
      DISPLAY=$display xrandr --newmode kv1280x720 60 1280 1288 1296 1312 720 721 722 723 2>/dev/null &&
        DISPLAY=$display xrandr --addmode screen kv1280x720 2>/dev/null || true
    }
    start_desktop() {
      add_mode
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
