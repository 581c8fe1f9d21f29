#!/bin/sh
# The hands and eyes of a person at the Wine display, for the tray program's desktop tests
# (run from inside Wine with `start /unix /bin/sh`, which neither waits for it nor hands
# back its exit code: each command writes its answer into RESULT, whole, when done).
#   tray-person.sh host-start RESULT   a tray host (trayer) unless one runs; "ok" or "no"
#   tray-person.sh host-stop RESULT    ends the tray host host-start made, if any
#   tray-person.sh docked RESULT       "ok" while a Wine tray icon sits in trayer's panel
#   tray-person.sh click RESULT        presses and releases the left button over that icon
#   tray-person.sh menu KEY RESULT     once the program's menu shows: the pointer onto it
#                                      (keys go to the window under it) and KEY pressed
#   tray-person.sh colour RESULT       "on" for the driver-on icon (blue), "off" otherwise
set -u
command=$1
shift
result=$(eval echo "\${$#}")
host_pid=/tmp/kv-tray-host-${DISPLAY#:}.pid
answer() { echo "$1" >"$result.part" && mv "$result.part" "$result"; exit 0; }

# The icon window of the first Wine tray icon docked in trayer: "id x y w h", or nothing.
icon() {
  xwininfo -root -tree 2>/dev/null | awk '
    /\("panel" "trayer"\)/ { inpanel = 1; next }
    inpanel && /^     0x/ { inpanel = 0 }
    inpanel && /\("explorer.exe" "explorer.exe"\)/ {
      split($0, f, /[ +x]+/)
      for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) geo = $i
      for (i = 1; i <= NF; i++) if ($i ~ /^\+[0-9]+\+[0-9]+$/) abs = $i
      split(geo, g, /[x+]/); split(abs, a, /\+/)
      print $1, a[2], a[3], g[1], g[2]; exit
    }'
}

# A shown pop-up of the tray program at least 100x60: "id x y w h".
menu() {
  xwininfo -root -tree 2>/dev/null | awk '
    /\("tabrix.exe" "tabrix.exe"\)/ {
      for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) geo = $i
      split(geo, g, /[x+]/)
      if (g[1] >= 100 && g[2] >= 60) { print $1, g[3], g[4], g[1], g[2]; exit }
    }' | while read -r id x y w h; do
    xwininfo -id "$id" | grep -q "IsViewable" && echo "$id $x $y $w $h"
  done
}

case $command in
  host-start)
    if xdotool search --classname '^panel$' >/dev/null 2>&1; then answer ok; fi
    trayer --edge bottom --align right --widthtype request --height 32 >/dev/null 2>&1 &
    echo $! >"$host_pid"
    for _ in $(seq 1 100); do
      xdotool search --classname '^panel$' >/dev/null 2>&1 && answer ok
      sleep 0.1
    done
    answer no
    ;;
  host-stop)
    [ -f "$host_pid" ] && kill "$(cat "$host_pid")" 2>/dev/null
    rm -f "$host_pid"
    answer ok
    ;;
  docked)
    [ -n "$(icon)" ] && answer ok
    answer no
    ;;
  click)
    set -- $(icon)
    [ $# -eq 5 ] || answer no
    xdotool mousemove --sync $(($2 + $4 / 2)) $(($3 + $5 / 2)) && xdotool mousedown 1 &&
      sleep 0.1 && xdotool mouseup 1 && answer ok
    answer no
    ;;
  menu)
    key=$1
    for _ in $(seq 1 100); do
      set -- $(menu)
      if [ $# -eq 5 ]; then
        xdotool mousemove --sync $(($2 + 8)) $(($3 + 4)) && sleep 0.2 && xdotool key "$key" && answer ok
      fi
      sleep 0.1
    done
    answer no
    ;;
  colour)
    set -- $(icon)
    [ $# -eq 5 ] || answer none
    # The share of clearly blue pixels: the driver-on panel is blue, the driver-off one grey
    # with a red bar, on the tray host's grey.
    blue=$(import -window "$1" miff:- 2>/dev/null |
      convert - -fx '(b - r > 0.3 && b - g > 0.2) ? 1 : 0' -format '%[fx:int(1000*mean)]' info: 2>/dev/null)
    [ -n "$blue" ] || answer none
    [ "$blue" -gt 50 ] && answer on
    answer off
    ;;
esac
answer unknown
