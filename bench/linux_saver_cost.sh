#!/bin/bash
# What the Linux saver costs the machine while it runs: processor time of
# kelvo and of the X server, and kelvo's resident memory, on a private Xvfb
# of the given size, for the saver in the root window (--root, as a saver
# daemon runs it), in another program's full-screen window (--window-id)
# and full screen in a window of its own (/s). Prints figures; checks
# nothing.
# Usage: linux_saver_cost.sh BUILD_DIR [SECONDS [WIDTHxHEIGHT]]   (10 s, 1920x1080)
# Needs: xvfb, x11-utils, xdotool.
set -u

if [ $# -lt 1 ] || [ ! -x "$1/kelvo" ]; then
  echo "usage: $0 BUILD_DIR [SECONDS [WIDTHxHEIGHT]]" >&2
  exit 2
fi
KELVO=$(cd "$1" && pwd)/kelvo
SECONDS_MEASURED=${2:-10}
SIZE=${3:-1920x1080}
for tool in Xvfb xdpyinfo xdotool xev; do
  command -v "$tool" > /dev/null || { echo "missing tool: $tool" >&2; exit 2; }
done

WORK=$(mktemp -d /tmp/kelvo-cost-XXXXXX)
XVFB_PID=""
APP_PID=""
OTHER_PID=""
cleanup() {
  local pid
  for pid in $APP_PID $OTHER_PID $XVFB_PID; do
    kill "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
  done
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP PIPE

for number in $(seq 110 199); do
  [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
  Xvfb ":$number" -screen 0 "${SIZE}x24" -nolisten tcp -noreset > "$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 50); do
    xdpyinfo -display ":$number" > /dev/null 2>&1 && break
    sleep 0.1
  done
  if xdpyinfo -display ":$number" > /dev/null 2>&1; then
    export DISPLAY=":$number"
    break
  fi
  kill "$XVFB_PID" 2> /dev/null
  wait "$XVFB_PID" 2> /dev/null
  XVFB_PID=""
done
[ -n "$XVFB_PID" ] || { echo "could not start Xvfb" >&2; exit 2; }
unset WAYLAND_DISPLAY XSCREENSAVER_WINDOW
export KELVO_SETTINGS_DIR=$WORK
printf '\001\000' > "$WORK/kelvo.ini"

TICKS=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
kilobytes() { awk -v field="$2:" '$1 == field {print $2}' "/proc/$1/status"; }

# measure NAME ARGS...: runs kelvo with ARGS, lets it settle, then measures.
measure() {
  local name=$1
  shift
  "$KELVO" "$@" > /dev/null 2> "$WORK/err" &
  APP_PID=$!
  sleep 2
  kill -0 "$APP_PID" 2> /dev/null || { echo "$name: kelvo ended: $(cat "$WORK/err")"; APP_PID=""; return; }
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
    -v hz="$TICKS" -v rss="$(kilobytes "$APP_PID" VmRSS)" -v gl="$gl" -v sdl="$sdl" 'BEGIN {
      s = ns / 1e9; a = 100 * app / hz / s; x = 100 * server / hz / s
      printf "%-28s kelvo %5.1f %%  X server %5.1f %%  together %5.1f %%  resident %6.1f MB  %s, %s\n",
             name, a, x, a + x, rss / 1024, (sdl > 0 ? "SDL mapped" : "no SDL"), (gl > 0 ? "OpenGL mapped" : "no OpenGL")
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
