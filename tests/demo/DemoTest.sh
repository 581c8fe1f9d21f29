#!/usr/bin/env bash
# The demo as a newcomer runs it, on the programs of this build: it must end well, say in
# words what the system did, and leave a contact sheet with every screen on it.
# Arguments: the build's bin folder, the source folder.
set -uo pipefail
bin=$1 src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "---- demo output"; cat "$work/out"; exit 1; }

# Its own virtual display, whatever display the test runs beside.
env -u DISPLAY DEMO_BIN="$bin" DEMO_SHEET="$work/sheet.png" bash "$src/scripts/demo.sh" \
  >"$work/out" 2>&1 || fail "the demo ended with $?"

expect() { grep -qF -- "$1" "$work/out" || fail "no line saying: $1"; }
expect "panel VT-R700A found on the simulated bus; settings pushed: input Standard, touch Dual"
expect "calibration 1920x1080: ratio 1.007/1.010, offset 5.8/4.7 px, held by the driver"
for screen in "Tray menu" "Property sheet" "offers the calibration: Advanced" "Four crosses" \
  "Apply the calibration" "Keep this calibration" "Test information display"; do
  grep -q "captured: .*$screen" "$work/out" || fail "no capture of: $screen"
done

[ -s "$work/sheet.png" ] || fail "no contact sheet"
read -r width height < <(identify -format '%w %h\n' "$work/sheet.png") || fail "the sheet is no picture"
# Three tiles across, three rows, each with its label below.
{ [ "$width" -ge 1500 ] && [ "$height" -ge 700 ]; } || fail "the sheet is ${width}x${height}"
# Not one flat colour: the screens are on it.
[ "$(convert "$work/sheet.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ] ||
  fail "the sheet is nearly blank"
echo "demo ok"
