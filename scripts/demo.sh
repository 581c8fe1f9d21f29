#!/usr/bin/env bash
# The system at work, as a person meets it: the stand-ins for the driver and the panel,
# pansvc relaying to the driver, tabrix in the tray with the panel found and its settings
# pushed; then its screens one by one (the tray menu, the property sheet, a pen
# calibration with four scripted touches, the test display), each captured into a
# labelled contact sheet, demo-screen.png; and in words what happened.
# Always on a virtual X server (1920x1080) with a tray host: the scripted touches and
# clicks must not land on the person's own desktop.
# DEMO_SECONDS (default 0) keeps everything running that long before stopping; DEMO_KEEP=1
# leaves KV_PREFIX (the hives, the logs) in place afterwards.
# DEMO_BIN=folder uses programs built already (the demo's test does) instead of building.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
shot=${DEMO_SHEET:-$root/demo-screen.png}
targets=(pansvc kvtpd-sim panel-sim tabrix kvsimctl kavroctl)
say() { printf '== %s\n' "$*"; }

# Ninja's "[n/m]" lines as one line that counts up (on a terminal) or every tenth part,
# so the minutes of a first build are not silent.
progress() {
  local line step total last=-1
  while IFS= read -r line; do
    [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\ (.*) ]] || continue
    step=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    [ "$step" -gt 0 ] || continue  # ninja re-checking its globs, not building
    if [ -t 1 ]; then
      printf '\r   %s/%s %.80s\033[K' "$step" "$total" "${BASH_REMATCH[3]##*/}"
    elif [ $((step * 10 / total)) -gt "$last" ]; then
      last=$((step * 10 / total))
      printf '   %s/%s\n' "$step" "$total"
    fi
  done
  if [ -t 1 ]; then printf '\n'; fi
}

# The full log stays in build-demo/build.log; a failure shows its end.
build() {
  local log=build-demo/build.log
  mkdir -p build-demo
  say "configuring a release build in build-demo/"
  cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BENCH=OFF >"$log" 2>&1 ||
    { tail -n 30 "$log"; return 1; }
  say "building ${targets[*]} (a first build takes a few minutes)"
  cmake --build build-demo -j "$(nproc)" --target "${targets[@]}" 2>&1 | tee -a "$log" | progress ||
    { tail -n 30 "$log"; return 1; }
}

if [ -n "${DEMO_BIN:-}" ]; then
  bin=$DEMO_BIN
else
  bash scripts/deps.sh
  build || { say "the build failed; the whole log: build-demo/build.log"; exit 1; }
  bin=build-demo/bin
fi
bin=$(cd "$bin" && pwd)

KV_PREFIX=$(mktemp -d)
export KV_PREFIX KV_HID=sim
shots=$KV_PREFIX/shots
mkdir -p "$shots"
pids=()
cleanup() {
  # tabrix first (its exit puts the driver and panel back to rest), then the rest.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null && wait "${pids[$i]}" 2>/dev/null || true
  done
  if [ -n "${DEMO_KEEP:-}" ]; then
    say "kept: $KV_PREFIX (registry hives under machine/ and user/)"
  else
    rm -rf "$KV_PREFIX"
  fi
}
trap cleanup EXIT
sim() { "$bin/kvsimctl" "$@"; }
# Polls a condition (a command) for up to $1 tenths of a second.
until_true() {
  local tenths=$1
  shift
  for ((t = 0; t < tenths; t++)); do "$@" && return 0; sleep 0.1; done
  return 1
}
exists() { [ -e "$1" ]; }

# ---------------------------------------------------------------- the desktop
Xvfb -displayfd 6 -screen 0 1920x1080x24 -nolisten tcp 6>"$KV_PREFIX/display" >/dev/null 2>&1 &
pids+=($!)
until_true 100 test -s "$KV_PREFIX/display"
DISPLAY=":$(head -n1 "$KV_PREFIX/display")"
export DISPLAY
trayer --edge top --align right --widthtype request --height 32 --transparent false \
  --tint 0xc0c0c0 >/dev/null 2>&1 &
pids+=($!)
say "virtual display $DISPLAY (1920x1080) with a tray host"
unset QT_QPA_PLATFORM
# Qt wants a private runtime folder; a root shell or a container may have none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$KV_PREFIX/xdg
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

# ---------------------------------------------------------------- the system
"$bin/kvtpd-sim" &
pids+=($!)
until_true 100 exists "$KV_PREFIX/run/dev/kvtpd700.ctl"
"$bin/panel-sim" --model VT-R700A &
pids+=($!)
until_true 100 exists "$KV_PREFIX/run/hid/panel.ctl"
"$bin/pansvc" -Install --unit-dir "$KV_PREFIX/units" >/dev/null
# As its unit starts it: reporting its state, which tabrix waits for at start.
KV_SERVICE_MANAGER=1 "$bin/pansvc" &
pids+=($!)
until_true 100 exists "$KV_PREFIX/run/pipe/{A9898F7B-CD8F-42A8-A235-30478B75FEA1}"
say "driver and panel stand-ins and pansvc running; KV_PREFIX=$KV_PREFIX"

"$bin/tabrix" &
pids+=($!)
driver_input_on() { [ "$(sim kvtpd settings 2>/dev/null | cut -c1-2)" = 01 ]; }
until_true 600 driver_input_on || { say "tabrix did not switch the driver on"; exit 1; }
say "tabrix (it calls itself Corvane on screen) is in the tray; the driver's input is on"

# ---------------------------------------------------------------- the screens
# A window by its exact title, shown: its id.
window_id() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
wait_window() {
  local id
  for _ in $(seq 300); do
    id=$(window_id "$1")
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  say "no window \"$1\" appeared"
  return 1
}
gone() { [ -z "$(window_id "$1")" ]; }
# There is no window manager to give a window the keyboard focus.
key_to() { xdotool windowfocus --sync "$1" key --clearmodifiers "$2"; }
# A picture with something drawn on it (not one flat colour): a window is captured once
# it has painted itself.
painted() { [ "$(convert "$1" -format '%[fx:standard_deviation>0.02]' info: 2>/dev/null)" = 1 ]; }
# capture NAME LABEL (WINDOW-ID | root [CROP]): kept for the contact sheet, with its label,
# once the picture has settled (painted, and the same in two looks a moment apart: a
# screen that fills in its values on a timer has done so).
capture() {
  local name=$1 label=$2 file=$shots/$1.png before=$shots/.before.png
  shift 2
  for _ in $(seq 50); do
    if [ "$1" = root ]; then
      import -window root ${2:+-crop "$2"} +repage "$file" 2>/dev/null || true
    else
      import -window "$1" "$file" 2>/dev/null || true
    fi
    painted "$file" && [ -e "$before" ] && compare -metric AE "$file" "$before" null: 2>/dev/null && break
    cp "$file" "$before" 2>/dev/null || true
    sleep 0.3
  done
  rm -f "$before"
  printf '%s\n' "$label" >"$shots/$name.label"
  say "captured: $label"
}
# The tray icon's middle on the screen: trayer's panel (class "panel" "trayer") holds the
# one icon at its right end.
tray_icon_centre() {
  xwininfo -root -children | awk '/\("panel" "trayer"\)/ {
      split($(NF - 1), g, /[x+]/)
      if (g[1] >= 16 && g[2] >= 16) { print g[3] + g[1] - 12, g[4] + g[2] / 2; found = 1; exit }
    } END { exit !found }'
}

capture_tray_menu() {
  local x y
  read -r x y < <(tray_icon_centre) || { say "no tray icon to click"; return 1; }
  # The menu opens down and to the left of the icon; a click lost while the last screen
  # went away is made again, as a person would.
  for _ in 1 2 3; do
    xdotool mousemove "$x" "$y" click 1
    until_true 30 menu_shown && break
  done
  menu_shown || { say "the tray menu did not open"; return 1; }
  capture 1-tray "1. Tray menu (left click on the icon)" root 440x200+1480+0
  xdotool key Escape
}
# A menu is a shown pop-up (override-redirect) window of some size.
menu_shown() {
  local id
  for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'); do
    xwininfo -id "$id" 2>/dev/null | awk '
      /Width:/ {w = $2} /Height:/ {h = $2}
      /Map State: IsViewable/ {v = 1} /Override Redirect State: yes/ {o = 1}
      END {exit !(v && o && w >= 100 && h >= 100 && w < 1920)}' && return 0
  done
  return 1
}

capture_properties() {
  local id
  "$bin/tabrix" /Properties
  id=$(wait_window "Property Settings") || return 1
  capture 2-properties "2. Property sheet (tabrix /Properties)" "$id"
  key_to "$id" Escape
  until_true 100 gone "Property Settings"
}

# The pen lands on the cross at (x, y) and the panel reports it a little off, as an
# uncalibrated panel does; the click is the pen's lift.
touch_cross() {
  local x=$1 y=$2 rx=$3 ry=$4
  sim kvtpd "touch $(((rx * 65535 + 1919) / 1920)) $(((ry * 65535 + 1079) / 1080))" >/dev/null
  xdotool mousemove "$x" "$y" click 1
  until_true 200 point_taken
}
point_taken() { sim kvtpd touchpoint | grep -q '^ffffffffffffffff'; }

# The first start offers the calibration by itself; Advanced (four crosses) is chosen.
run_calibration() {
  local id
  id=$(wait_window "Select Calibration") || return 1
  capture 3-select "3. First start offers the calibration: Advanced" "$id"
  key_to "$id" Return
  until_true 300 gone "Select Calibration"
  # The crosses are the program's main window, shown full screen.
  wait_window KV_TPdrv_Window >/dev/null || return 1
  until_true 200 calibrating
  capture 4-crosses "4. Four crosses, touched through the driver stand-in" root
  # Cross centres of a 1920x1080 screen and where the pen is reported there.
  touch_cross 112 70 117 74
  touch_cross 112 1010 117 1005
  touch_cross 1808 1010 1801 1005
  touch_cross 1808 70 1801 74
  id=$(wait_window "Corvane") || return 1
  capture 5-apply "5. Apply the calibration? Y" "$id"
  key_to "$id" y
  until_true 200 not_calibrating && until_true 200 gone KV_TPdrv_Window
  # The new values are on trial: unanswered, they would go back after the countdown.
  id=$(wait_window "Keep Calibration") || return 1
  capture 6-keep "6. Keep this calibration? Keep (Enter)" "$id"
  key_to "$id" Return
  until_true 200 gone "Keep Calibration"
}
# The driver's own calibration is off while the crosses collect raw points.
calibrating() { [ "$(sim kvtpd settings | cut -c3-4)" = 00 ]; }
not_calibrating() { [ "$(sim kvtpd settings | cut -c3-4)" = 01 ]; }

capture_test_display() {
  local id
  "$bin/tabrix" /TestDisplay
  id=$(wait_window "Test Information Display") || return 1
  capture 7-test "7. Test information display (tabrix /TestDisplay)" "$id"
}

contact_sheet() {
  local args=() png
  for png in "$shots"/*.png; do
    args+=(-label "$(cat "${png%.png}.label")" "$png")
  done
  montage -font DejaVu-Sans -pointsize 22 -background '#e8e8e8' "${args[@]}" \
    -tile 3x -geometry '600x420>+12+12' "$1"
}

# ---------------------------------------------------------------- in words
summary() {
  local status
  status=$("$bin/kavroctl" status --json) || { say "kavroctl status failed: $status"; return 1; }
  say "what happened (kavroctl status, and what reached the stand-ins):"
  python3 "$root/scripts/demo-summary.py" "$status" "$(sim panel 'count 3')" \
    "$(sim kvtpd settings)" | sed 's/^/   /'
  say "kavroctl status, in full:"
  "$bin/kavroctl" status | sed 's/^/   /'
}

run_calibration
capture_tray_menu
capture_properties
capture_test_display
contact_sheet "$shot"
say "contact sheet of the screens: $shot"
summary
sleep "${DEMO_SECONDS:-0}"
say "stopping"
