#!/bin/sh
# Draws the tray icons of tabrix.exe (the pictures the Linux tray paints, the same shapes
# and colours) at 48 pixels with ImageMagick and writes each as a .ico of 48, 32 and 16
# pixels into this folder, named by its resource id. Run it after changing a picture and
# commit the .ico files: the Windows build only compiles them.
#   sh tabrix/win32/icons/make-icons.sh
set -eu
cd "$(dirname "$0")"

# id look dual older: look is off, on, rotated or testing; dual draws two pens; older is
# the square-cornered set.
rows="189 off 0 0
128 on 0 0
193 rotated 0 0
209 testing 0 0
257 off 1 0
256 on 1 0
258 rotated 1 0
259 testing 1 0
230 off 0 1
227 on 0 1
233 rotated 0 1
235 testing 0 1"

# A pen of length $3 from its tip ($1,$2) up and to the right, on the 32-unit grid.
pen() {
  awk -v x="$1" -v y="$2" -v s="$3" 'BEGIN {
    printf "polygon %g,%g %g,%g %g,%g %g,%g %g,%g", x, y, x + 0.2*s, y - 0.5*s,
      x + 0.7*s, y - s, x + s, y - 0.7*s, x + 0.5*s, y - 0.2*s }'
}

echo "$rows" | while read -r id look dual older; do
  case $look in
    off) panel='#969696' ;;
    testing) panel='#f08c14' ;;
    *) panel='#1e5ac8' ;;
  esac
  if [ "$older" = 1 ]; then frame="rectangle 2,4 30,28"; else frame="roundrectangle 2,4 30,28 5,5"; fi
  rotate=""
  [ "$look" = rotated ] && rotate="translate 16,16 rotate 90 translate -16,-16"
  if [ "$dual" = 1 ]; then
    pens="fill white $(pen 5 26 15) fill '#ffe678' $(pen 13 26 15)"
  else
    pens="fill white $(pen 6 26 20)"
  fi
  set -- -size 32x32 xc:none -stroke black -strokewidth 1.5 -fill "$panel" -draw "$frame" \
    -strokewidth 1.2 -draw "$rotate $pens"
  if [ "$look" = off ]; then
    set -- "$@" -stroke '#dc0000' -strokewidth 4 -draw "stroke-linecap round line 5,27 27,5"
  elif [ "$look" = testing ]; then
    set -- "$@" -stroke black -strokewidth 0.6 -fill black -font DejaVu-Sans-Bold -pointsize 14 \
      -draw "text 18,16 'T'"
  fi
  convert "$@" -resize 48x48 -define icon:auto-resize=48,32,16 "tray$id.ico"
done
