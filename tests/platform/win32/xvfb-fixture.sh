#!/bin/sh
# Starts (start DISPLAY PIDFILE) or stops (stop DISPLAY PIDFILE) the X server that Wine's
# windows need in the desktop tests of the Windows build. A server already answering on
# the display is used as it is and never stopped by us.
set -eu
action=$1 display=$2 pidfile=$3
socket=/tmp/.X11-unix/X${display#:}
case $action in
  start)
    if [ -S "$socket" ] && xdpyinfo -display "$display" >/dev/null 2>&1; then
      rm -f "$pidfile"
      exit 0
    fi
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    echo $! >"$pidfile"
    # Ready once it answers; a server that cannot start ends the wait at once.
    for _ in $(seq 1 200); do
      xdpyinfo -display "$display" >/dev/null 2>&1 && exit 0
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
