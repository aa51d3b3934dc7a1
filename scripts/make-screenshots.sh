#!/usr/bin/env bash
# Makes the README's pictures from this build, so that they show what the
# code does today:
#   - one frame of each built-in picture after 600 frames of ripples, and one
#     in the middle of a cross-fade (kelvo-frames, seed 3);
#   - a 4-second animated preview of the cycle, from kelvo-frames' video
#     stream (ffmpeg, then gifsicle);
#   - the Linux setup dialog on a private Xvfb, and the Windows one under Wine
#     where Wine runs the Windows build here;
#   - the saver drawn into a small window, as a saver settings tool previews it;
#   - the page for a web browser in headless Chromium.
#
#   scripts/make-screenshots.sh [DIRECTORY]    (default: docs/images)
#
# It installs what it needs (scripts/install-deps.sh screenshots) and builds
# the programs it runs.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/images}")
mkdir -p "$out"

scripts/install-deps.sh screenshots
cmake --preset default >/dev/null
cmake --build --preset default --target kelvo kelvo-frames

# shellcheck source=tests/lib/testing.sh
source tests/lib/testing.sh
begin_testing screenshots
dialog_pid="" preview_pid=""
stop_programs() {
  kill $dialog_pid $preview_pid 2>/dev/null || true
  if [ -n "${WINEPREFIX:-}" ]; then timeout 20 wineserver -k 2>/dev/null || true; fi
}
frames=build/kelvo-frames
seed=3

# settings NAME BYTES: a settings folder holding kelvo.ini with those bytes.
settings() {
  mkdir -p "$work/$1"
  printf '%b' "$2" >"$work/$1/kelvo.ini"
  echo "$work/$1"
}

# still NAME FRAMES BYTES: the last of that many frames, as a JPEG (an exact
# PNG of a rippled frame is four times the size, and looks the same).
still() {
  "$frames" --seed "$seed" --frames "$2" --settings-dir "$(settings "$1" "$3")" --png "$work/$1.png"
  convert "$work/$1.png" -sampling-factor 4:4:4 -quality 88 "$out/$1.jpg"
  echo "made $out/$1.jpg"
}
still picture-kelvo 600 '\x01\x00'
still picture-checkers 600 '\x01\x01'
still picture-logo 600 '\x01\x02'
# Frame 640 of the cycle: half way from Checkers back to Kelvo.
still cycle-fade 640 '\x02'

# Frames 331 to 570 of the cycle at 15 a second, from Norva Logo into
# Checkers, at 320 x 240: a rippled frame changes everywhere from one frame
# to the next, so a GIF costs about 50 KB a frame; gifsicle's lossy
# compression halves that.
"$frames" --seed "$seed" --frames 570 --settings-dir "$(settings cycle '\x02')" --y4m - |
  ffmpeg -v error -y -ss 5.5 -i - -t 4 -loop 0 \
    -vf "fps=15,scale=320:-1:flags=lanczos,split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=none" \
    "$work/preview.gif"
gifsicle -O3 --lossy=40 "$work/preview.gif" -o "$out/kelvo.gif"
size=$(stat -c %s "$out/kelvo.gif")
echo "made $out/kelvo.gif ($size bytes)"
if [ "$size" -gt 2000000 ]; then
  echo "the animated preview is larger than 2 MB: too large for a README" >&2
  exit 1
fi

# The Linux setup dialog, as a settings file choosing Checkers opens it. No
# window manager runs, so the shot is the dialog's inside, without a title
# bar.
start_xvfb 800x600
export DISPLAY=$xvfb_display NO_AT_BRIDGE=1
KELVO_SETTINGS_DIR=$(settings linux-setup '\x01\x01') build/kelvo /c &
dialog_pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Kelvo Setup$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the Linux setup dialog did not open" >&2; exit 1; }
sleep 1
import -window "$window" "$out/setup-linux.png"
stop_programs
dialog_pid=""
echo "made $out/setup-linux.png"

# The saver in a settings tool's preview: drawn into a window of 320 x 200
# that another program gives it (here a root window of that size), the frame
# scaled to fit with bars at the sides. Its run starts from the calendar time,
# as the saver's does, so this one differs from run to run.
start_xvfb 320x200
DISPLAY=$xvfb_display build/kelvo --root --picture kelvo &
preview_pid=$!
sleep 5
import -display "$xvfb_display" -window root "$out/preview-window.png"
stop_programs
preview_pid=""
echo "made $out/preview-window.png"

# The page in a web browser (scripts/web.sh) opened from disk in headless
# Chromium at 1280 x 720, Kelvo chosen in its panel, after 400 steps.
# Its run starts from the calendar time, so this one too differs from run
# to run.
scripts/web.sh
python3 - "file://$PWD/build-web/index.html" "$work/web-page.png" <<'SHOT'
import sys
sys.path.insert(0, "tests/web")
from chromium import Chromium
page, shot = sys.argv[1:]
with Chromium(1280, 720) as browser:
    browser.open(page)
    browser.evaluate("localStorage.setItem('kelvo.ini', '0100')")
    browser.open(page)
    browser.wait_for("kelvoPage.snapshot() !== null && kelvoPage.snapshot().steps >= 400", 120, "400 steps")
    browser.screenshot(shot)
SHOT
convert "$work/web-page.png" -sampling-factor 4:4:4 -quality 88 -strip "$out/web-page.jpg"
echo "made $out/web-page.jpg"

# The Windows setup dialog, on a Wine desktop of its own, cut out of it.
windows_dialog() {
  local preset build processor arch
  if find_wine i386; then
    preset=windows-i686 build=build-win32 processor=i386 arch=win32
  elif find_wine x86-64; then
    preset=windows-x86_64 build=build-win64 processor=x86-64 arch=win64
  else
    echo "no Windows dialog: $wine_problem" >&2
    return 1
  fi
  echo "the Windows dialog from the $processor build, under $wine"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target kelvo-scr
  export WINEPREFIX=$work/prefix WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  timeout 600 "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || {
    echo "no Windows dialog: the Wine prefix could not be made:" >&2
    cat "$work/wineboot.log" >&2
    return 1
  }
  start_xvfb 800x600
  settings windows-setup '\x01\x01' >/dev/null
  KELVO_SETTINGS_DIR="Z:${work//\//\\}\\windows-setup" DISPLAY=$xvfb_display \
    "$wine" explorer /desktop=shot,640x480 "$build/kelvo.scr" /c >"$work/dialog.log" 2>&1 &
  # The dialog opens at the desktop's top left corner: wait until the corner
  # is no longer the desktop's colour, then until it is drawn.
  local corner desk
  for _ in $(seq 300); do
    import -display "$xvfb_display" -window root -crop 640x480+0+0 +repage "$work/desktop.png" 2>/dev/null || true
    corner=$(convert "$work/desktop.png" -format '%[pixel:p{4,4}]' info: 2>/dev/null || true)
    desk=$(convert "$work/desktop.png" -format '%[pixel:p{630,470}]' info: 2>/dev/null || true)
    [ -n "$corner" ] && [ "$corner" != "$desk" ] && break
    sleep 0.2
  done
  [ -n "$corner" ] && [ "$corner" != "$desk" ] || { echo "the Windows setup dialog did not open" >&2; return 1; }
  sleep 2
  import -display "$xvfb_display" -window root -crop 640x480+0+0 +repage "$work/desktop.png"
  # A border of the desktop's colour makes -trim cut to the dialog; -strip
  # leaves out the file times, so that the same dialog makes the same file.
  convert "$work/desktop.png" -bordercolor "$desk" -border 1 -trim +repage -strip "$out/setup-windows.png"
  echo "made $out/setup-windows.png"
}
if ! windows_dialog; then
  echo "kept the Windows dialog's picture from before" >&2
fi
