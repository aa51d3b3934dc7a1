#!/bin/bash
# What the Linux saver costs the machine while it runs: processor time of
# kelvo and of the X server, and kelvo's resident memory, on a private Xvfb
# of the given size, for the saver in the root window (--root, as a saver
# daemon runs it), in another program's full-screen window (--window-id)
# and full screen in a window of its own (/s); then /s on Wayland itself, a
# private headless sway (tests/e2e/wayland/sway.sh) whose pixman renderer
# scales the frame on the CPU, on one output of that size and on two; then,
# where Xorg's dummy video driver runs, /s on one monitor of that size and
# on two side by side, for what each further display costs. Prints
# figures; checks nothing.
# Usage: linux_saver_cost.sh BUILD_DIR [SECONDS [WIDTHxHEIGHT]]   (10 s, 1920x1080)
# Needs: xvfb, x11-utils, xdotool; sway for its figures.
set -u
# shellcheck source=tests/lib/testing.sh
source "$(dirname "$(realpath "$0")")/../tests/lib/testing.sh"
# shellcheck source=tests/e2e/wayland/sway.sh
source "$(dirname "$(realpath "$0")")/../tests/e2e/wayland/sway.sh"
sway_shared_memory bash "$0" "$@"

saver_in_build "${1:-}" "BUILD_DIR [SECONDS [WIDTHxHEIGHT]]"
SECONDS_MEASURED=${2:-10}
SIZE=${3:-1920x1080}
need_tools Xvfb xdpyinfo xdotool xev

# The library's work directory and Xvfb, which end with the script.
begin_testing cost
APP_PID=""
OTHER_PID=""
stop_programs() {
  local pid
  for pid in $APP_PID $OTHER_PID; do
    kill "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
  done
  sway_cleanup
}
start_xvfb "$SIZE"
export DISPLAY=$xvfb_display
XVFB_PID=${xvfb_pids[-1]}
SERVER_NAME="X server"
unset WAYLAND_DISPLAY XSCREENSAVER_WINDOW
export KELVO_SETTINGS_DIR=$work
printf '\001\000' > "$work/kelvo.ini"

TICKS=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
kilobytes() { awk -v field="$2:" '$1 == field {print $2}' "/proc/$1/status"; }

# measure NAME ARGS...: runs kelvo with ARGS, lets it settle, then measures.
measure() {
  local name=$1
  shift
  "$KELVO" "$@" > /dev/null 2> "$work/err" &
  APP_PID=$!
  sleep 2
  kill -0 "$APP_PID" 2> /dev/null || { echo "$name: kelvo ended: $(cat "$work/err")"; APP_PID=""; return; }
  local app0 server0 app1 server1 start end
  app0=$(ticks "$APP_PID")
  server0=$(ticks "$XVFB_PID")
  start=$(date +%s%N)
  sleep "$SECONDS_MEASURED"
  app1=$(ticks "$APP_PID")
  server1=$(ticks "$XVFB_PID")
  end=$(date +%s%N)
  local gl
  gl=$(awk '{print $6}' "/proc/$APP_PID/maps" | grep -cE 'libGL|libEGL|LLVM|gallium|_dri\.so' | tr -d ' ')
  local sdl
  sdl=$(awk '{print $6}' "/proc/$APP_PID/maps" | grep -c 'libSDL2' | tr -d ' ')
  awk -v name="$name" -v app=$((app1 - app0)) -v server=$((server1 - server0)) -v ns=$((end - start)) \
    -v hz="$TICKS" -v rss="$(kilobytes "$APP_PID" VmRSS)" -v gl="$gl" -v sdl="$sdl" -v server_name="$SERVER_NAME" 'BEGIN {
      s = ns / 1e9; a = 100 * app / hz / s; x = 100 * server / hz / s
      printf "%-28s kelvo %5.1f %%  %s %5.1f %%  together %5.1f %%  resident %6.1f MB  %s, %s\n",
             name, a, server_name, x, a + x, rss / 1024, (sdl > 0 ? "SDL mapped" : "no SDL"),
             (gl > 0 ? "OpenGL mapped" : "no OpenGL")
    }'
  kill -TERM "$APP_PID"
  wait "$APP_PID" 2> /dev/null
  APP_PID=""
}

echo "Xvfb $SIZE, $SECONDS_MEASURED s each; % of one core"
measure "--root (root window)" --root
xev -name kelvo-cost-window -geometry "$SIZE+0+0" > /dev/null 2>&1 &
OTHER_PID=$!
for _ in $(seq 50); do
  WINDOW=$(xdotool search --name '^kelvo-cost-window$' 2> /dev/null | head -1)
  [ -n "$WINDOW" ] && break
  sleep 0.1
done
measure "--window-id (full screen)" --window-id "$WINDOW"
kill "$OTHER_PID"
wait "$OTHER_PID" 2> /dev/null
OTHER_PID=""
measure "/s (own full-screen window)" /s

# Wayland itself, without XWayland: the saver's own surfaces on sway, the
# frame scaled by the compositor (on the CPU here: pixman).
WIDTH=${SIZE%x*}
if sway_prepare && sway_start "output HEADLESS-1 mode ${SIZE}@60Hz position 0 0"; then
  echo "headless sway $(sway --version | awk '{print $3}'), pixman renderer, $SIZE outputs at 60 Hz"
  x_display=$DISPLAY
  unset DISPLAY
  SERVER_NAME=sway XVFB_PID=$sway_pid
  measure "/s on sway, one output" /s
  if swaymsg create_output > /dev/null && swaymsg output HEADLESS-2 mode "${SIZE}@60Hz" position "$WIDTH" 0 > /dev/null; then
    measure "/s on sway, two outputs" /s
  else
    echo "no figures for two outputs: swaymsg could not make a second one"
  fi
  sway_cleanup
  export DISPLAY=$x_display
  SERVER_NAME="X server"
else
  echo "no figures for Wayland: $sway_problem"
fi
unset WAYLAND_DISPLAY SWAYSOCK

# One X screen with monitors, as on a desk: the same size once and twice.
if ! start_xorg_dummy; then
  echo "no figures for more monitors: $xorg_problem"
  exit 0
fi
export DISPLAY=$xvfb_display
XVFB_PID=$xorg_pid
xrandr --addmode DUMMY0 "$SIZE" 2> /dev/null
xrandr --addmode DUMMY1 "$SIZE" &&
  xrandr --output DUMMY0 --mode "$SIZE" --pos 0x0 --output DUMMY1 --off &&
  xrandr > /dev/null || { echo "xrandr could not set up one monitor of $SIZE"; exit 1; }
echo "Xorg with the dummy driver, $SIZE monitors"
measure "/s, one monitor" /s
xrandr --output DUMMY1 --mode "$SIZE" --pos "${WIDTH}x0" && xrandr > /dev/null ||
  { echo "xrandr could not add a second monitor of $SIZE"; exit 1; }
measure "/s, two monitors" /s
