#!/bin/bash
# End-to-end tests of the Linux saver in a window that another program owns
# (--window-id, --root with XSCREENSAVER_WINDOW or the root window), as a
# saver daemon or a settings tool's preview runs it, on private Xvfb servers.
# xev's window stands for the other program's.
# Usage: hosted.sh BUILD_DIR   (BUILD_DIR holds the kelvo binary)
# Needs: xvfb, xdotool, imagemagick, x11-utils. Prints one line per case and
# "N passed, M failed, K skipped" at the end; exits non-zero when any case
# failed.
set -u
# shellcheck source=tests/lib/testing.sh
source "$(dirname "$(realpath "$0")")/../../lib/testing.sh"

saver_in_build "${1:-}"
need_tools Xvfb xdotool xev xwininfo import convert compare identify xdpyinfo

begin_testing hosted
APP_PID=""
XEV_PIDS=""

stop_programs() {
  # shellcheck disable=SC2086  # any number of process ids
  end_programs $APP_PID $XEV_PIDS
  APP_PID=""
  XEV_PIDS=""
}

start_xvfb 1024x768
export DISPLAY=$xvfb_display
unset WAYLAND_DISPLAY XSCREENSAVER_WINDOW
export KELVO_SETTINGS_DIR=$work/settings
mkdir -p "$KELVO_SETTINGS_DIR"
printf '\001\000' > "$KELVO_SETTINGS_DIR/kelvo.ini"  # the blue Kelvo picture

# ---- helpers ----

# other_window WxH+X+Y: a window of another program (xev) there, its id in
# $WINDOW and xev's process in $XEV_PID. xev puts a 50 x 50 window of its
# own at (10, 10) inside, with a thick border, so checks keep clear of x, y < 70.
other_window() {
  local name="kelvo-test-$RANDOM$RANDOM"
  xev -name "$name" -geometry "$1" > /dev/null 2>&1 &
  XEV_PID=$!
  XEV_PIDS="$XEV_PIDS $XEV_PID"
  WINDOW=""
  for _ in $(seq 50); do
    WINDOW=$(xdotool search --name "^$name\$" 2> /dev/null | head -1)
    [ -n "$WINDOW" ] && xwininfo -id "$WINDOW" 2> /dev/null | grep -q 'Map State: IsViewable' && return 0
    sleep 0.1
  done
  echo "xev's window did not appear"
  return 1
}

# start_app ARGS...: kelvo in the background, its output in $work/out and $work/err.
start_app() {
  "$KELVO" "$@" > "$work/out" 2> "$work/err" &
  APP_PID=$!
}

# running ARGS...: kelvo drawing, frames flowing.
running() {
  start_app "$@"
  sleep 1
  alive || { echo "kelvo ended at once (exit $(wait "$APP_PID"; echo $?)): $(cat "$work/err")"; return 1; }
}

# grab_window WINDOW FILE: what the window shows, child windows included.
grab_window() { import -window "$1" "$2"; }


# black IMAGE REGION... / lit IMAGE REGION...
black() {
  local image=$1 region
  shift
  for region in "$@"; do
    [ "$(region_max "$image" "$region")" = 0 ] || { echo "$region of $(basename "$image") is not black"; return 1; }
  done
}
lit() {
  local image=$1 region
  shift
  for region in "$@"; do
    [ "$(region_max "$image" "$region")" != 0 ] || { echo "nothing drawn in $region of $(basename "$image")"; return 1; }
  done
}

# moving IMAGE1 IMAGE2 REGION: the ripples changed the region between the shots.
moving() {
  local differing
  differing=$(compare -metric AE -extract "$3" "$1" "$2" null: 2>&1)
  [ "${differing%% *}" -gt 50 ] 2> /dev/null || { echo "$3 did not change: $differing pixels differ"; return 1; }
}

# What a case started ends with it.
after_case() { stop_programs; }

# ---- cases ----

preview_follows_its_window() {
  other_window 160x120+20+20 || return 1
  running --window-id "$WINDOW" || return 1
  # 160 x 120 is the frame's shape: the picture fills the window.
  grab_window "$WINDOW" "$work/a.png"
  sleep 0.4
  grab_window "$WINDOW" "$work/b.png"
  lit "$work/a.png" 86x46+70+70 || return 1
  moving "$work/a.png" "$work/b.png" 90x50+70+70 || return 1
  # Wider: the picture keeps its shape, 160 x 120 from x = 70, black bars
  # beside it.
  xdotool windowsize "$WINDOW" 300 120
  sleep 0.5
  grab_window "$WINDOW" "$work/wide.png"
  [ "$(identify -format %wx%h "$work/wide.png")" = 300x120 ] || { echo "window not resized"; return 1; }
  black "$work/wide.png" 70x120+230+0 70x50+0+70 || return 1
  lit "$work/wide.png" 150x46+75+70 || return 1
  # Taller: bars above and below the 120 x 90 picture at y = 105.
  xdotool windowsize "$WINDOW" 120 300
  sleep 0.5
  grab_window "$WINDOW" "$work/tall.png"
  black "$work/tall.png" 120x105+0+195 120x35+0+70 || return 1
  lit "$work/tall.png" 120x80+0+110 || return 1
  # Down to nothing and back: no image is made for an empty picture.
  xdotool windowsize "$WINDOW" 1 1
  sleep 0.3
  xdotool windowsize "$WINDOW" 2 1
  sleep 0.3
  alive || { echo "ended at a tiny size: $(cat "$work/err")"; return 1; }
  xdotool windowsize "$WINDOW" 200 150
  sleep 0.5
  grab_window "$WINDOW" "$work/back.png"
  lit "$work/back.png" 126x76+70+70 || return 1
  [ ! -s "$work/err" ] || { echo "printed: $(cat "$work/err")"; return 1; }
}

window_destroyed_ends_it_with_0() {
  other_window 160x120+20+20 || return 1
  running --window-id "$WINDOW" || return 1
  kill "$XEV_PID"
  wait_exit 10 || { echo "still running 1 s after its window went"; return 1; }
  [ "$EXIT" = 0 ] || { echo "exit code $EXIT"; return 1; }
}

# signal_ends_it_with_0 SIGNAL
signal_ends_it_with_0() {
  other_window 160x120+20+20 || return 1
  running --window-id "$WINDOW" || return 1
  kill "-$1" "$APP_PID"
  wait_exit 10 || { echo "still running 1 s after SIG$1"; return 1; }
  [ "$EXIT" = 0 ] || { echo "SIG$1 gave exit code $EXIT"; return 1; }
  [ ! -s "$work/err" ] || { echo "printed: $(cat "$work/err")"; return 1; }
}
sigterm_ends_it_with_0() { signal_ends_it_with_0 TERM; }
sigint_ends_it_with_0() { signal_ends_it_with_0 INT; }
sighup_ends_it_with_0() { signal_ends_it_with_0 HUP; }

input_is_left_to_the_owner() {
  other_window 320x240+100+100 || return 1
  xdotool mousemove 700 500
  running --window-id "$WINDOW" || return 1
  local place
  place=$(xdotool getmouselocation --shell | grep -E '^[XY]=' | tr '\n' ' ')
  [ "$place" = "X=700 Y=500 " ] || { echo "the pointer was moved to $place"; return 1; }
  # Into the window, clicks, keys and wheel: none of them ends the saver.
  xdotool mousemove --window "$WINDOW" 200 150 sleep 0.1 mousemove --window "$WINDOW" 20 200 click 1 click 3 \
    click 4 key a key Escape key space
  sleep 1
  alive || { echo "input ended it (exit $(wait "$APP_PID"; echo $?))"; return 1; }
  # Nothing of SDL or OpenGL is loaded to draw here.
  local maps
  maps=$(awk '{print $6}' "/proc/$APP_PID/maps" | grep -E 'libSDL|libGL|libEGL|libOpenGL|LLVM|gallium|_dri\.so' | sort -u)
  [ -z "$maps" ] || { echo "mapped: $maps"; return 1; }
  # And it does not spin: the frames take a small part of a core.
  local hz before after
  hz=$(getconf CLK_TCK)
  before=$(awk '{print $14 + $15}' "/proc/$APP_PID/stat")
  sleep 2
  after=$(awk '{print $14 + $15}' "/proc/$APP_PID/stat")
  [ $(((after - before) * 100 / (2 * hz))) -lt 50 ] || { echo "used $(((after - before) * 50 / hz)) % of a core"; return 1; }
}

# The variable names the daemon's window; --window-id wins over it.
root_option_draws_where_told() {
  other_window 160x120+20+20 || return 1
  local first=$WINDOW
  other_window 160x120+300+20 || return 1
  local second=$WINDOW
  XSCREENSAVER_WINDOW=$(printf '0x%x' "$first") running --root || return 1
  grab_window "$first" "$work/first.png"
  grab_window "$second" "$work/second.png"
  lit "$work/first.png" 86x46+70+70 || return 1
  # xev's own white, all of one colour.
  [ "$(convert "$work/second.png" -crop 86x46+70+70 +repage -format '%[min] %[max]' info:)" = "65535 65535" ] ||
    { echo "drew into the other window too"; return 1; }
  kill -TERM "$APP_PID"
  wait_exit 10 || return 1
  XSCREENSAVER_WINDOW=$first running --root --window-id "$second" || return 1
  grab_window "$second" "$work/second.png"
  lit "$work/second.png" 86x46+70+70
}

root_window_without_variable() {
  running --root || return 1
  import -window root "$work/root1.png"
  sleep 0.4
  import -window root "$work/root2.png"
  # 1024 x 768 is the frame at twice its size: its border is 2 pixels wide.
  black "$work/root1.png" 1024x2+0+0 1024x2+0+766 2x768+0+0 2x768+1022+0 || return 1
  lit "$work/root1.png" 1020x764+2+2 || return 1
  moving "$work/root1.png" "$work/root2.png" 1020x764+2+2
}

# missing_window ARGS...: exit 2 and one line on standard error, at once.
missing_window() {
  start_app "$@"
  wait_exit 50 || { echo "'$*' still running"; return 1; }
  [ "$EXIT" = 2 ] || { echo "'$*' ended with $EXIT"; return 1; }
  [ "$(wc -l < "$work/err")" = 1 ] || { echo "'$*' said: $(cat "$work/err")"; return 1; }
}
no_such_window_gives_2() {
  missing_window --window-id 0x1fffff0 || return 1
  XSCREENSAVER_WINDOW=0x1fffff0 missing_window --root || return 1
  # Created and gone again: a real id that names nothing any more.
  other_window 100x100+0+0 || return 1
  local gone=$WINDOW
  kill "$XEV_PID"
  sleep 0.5
  missing_window --window-id "$gone"
}

# display_ends_it STATUS ARGS...: ends with STATUS and one line on standard error.
display_ends_it() {
  local status=$1
  shift
  timeout 10 "$@" > "$work/out" 2> "$work/err"
  local got=$?
  [ "$got" = "$status" ] || { echo "'$*' ended with $got, not $status: $(cat "$work/err")"; return 1; }
  [ "$(wc -l < "$work/err")" = 1 ] || { echo "'$*' said: $(cat "$work/err")"; return 1; }
}

no_display_gives_0_as_the_full_screen_saver() {
  display_ends_it 0 env -u DISPLAY "$KELVO" --root || return 1
  display_ends_it 0 env -u DISPLAY "$KELVO" --window-id 0x200001 || return 1
  display_ends_it 0 env DISPLAY=:1999 "$KELVO" --root
}

other_visual_gives_1() {
  # The later -screen 0 wins: 16 bits a pixel.
  start_xvfb 640x480 -screen 0 640x480x16
  display_ends_it 1 env DISPLAY="$xvfb_display" "$KELVO" --root || return 1
  grep -q 'depth is 16' "$work/err" || { echo "said: $(cat "$work/err")"; return 1; }
}

display_going_away_ends_it_with_0() {
  start_xvfb 640x480
  local server=${xvfb_pids[-1]}
  DISPLAY=$xvfb_display running --root || return 1
  kill "$server"
  wait "$server" 2> /dev/null
  wait_exit 10 || { echo "still running 1 s after the display went"; return 1; }
  [ "$EXIT" = 0 ] || { echo "exit code $EXIT: $(cat "$work/err")"; return 1; }
  [ "$(wc -l < "$work/err")" = 1 ] || { echo "said: $(cat "$work/err")"; return 1; }
}

# kelvo --root --fps on one monitor of Xorg's dummy driver, 1920 x 1080 at
# about 144, 120 and 60 Hz: a step every second refresh at 144 and 120 Hz
# (72 and 60 steps a second), one a refresh at 60 Hz, each within 5 %. The
# median of the seconds reported after the first two counts, so that one
# second that a busy machine slows does not decide.
steps_keep_their_pace_at_any_refresh() {
  local rate clock steps expected
  for mode in "143.88 332.49 72" "119.88 277.03 60" "60.00 138.65 60"; do
    read -r rate clock expected <<< "$mode"
    DISPLAY=$PACE_DISPLAY xrandr --newmode "kelvo$rate" "$clock" 1920 1968 2000 2080 1080 1083 1088 1111 +hsync -vsync &&
      DISPLAY=$PACE_DISPLAY xrandr --addmode DUMMY0 "kelvo$rate" &&
      DISPLAY=$PACE_DISPLAY xrandr --output DUMMY0 --mode "kelvo$rate" --pos 0x0 ||
      { echo "xrandr could not set 1920 x 1080 at $rate Hz"; return 1; }
    DISPLAY=$PACE_DISPLAY start_app --root --fps
    sleep 7
    alive || { echo "ended at $rate Hz: $(cat "$work/err")"; return 1; }
    stop_programs
    steps=$(grep -E '^kelvo: [0-9.]+ steps/s, [0-9.]+ presents/s, [0-9.]+ ms/step$' "$work/err" | tail -n +3 |
      awk '{print $2}' | sort -n | awk '{v[NR] = $1} END {if (NR > 0) print v[int((NR + 1) / 2)]}')
    [ -n "$steps" ] || { echo "no --fps lines at $rate Hz: $(head -3 "$work/err")"; return 1; }
    awk -v s="$steps" -v e="$expected" 'BEGIN {exit !(s >= e * 0.95 && s <= e * 1.05)}' ||
      { echo "$steps steps a second at $rate Hz, not $expected"; return 1; }
    echo "$rate Hz: $steps steps a second"
  done
}

run_case preview_follows_its_window preview_follows_its_window
run_case window_destroyed_ends_it_with_0 window_destroyed_ends_it_with_0
run_case sigterm_ends_it_with_0 sigterm_ends_it_with_0
run_case sigint_ends_it_with_0 sigint_ends_it_with_0
run_case sighup_ends_it_with_0 sighup_ends_it_with_0
run_case input_is_left_to_the_owner input_is_left_to_the_owner
run_case root_option_draws_where_told root_option_draws_where_told
run_case root_window_without_variable root_window_without_variable
run_case no_such_window_gives_2 no_such_window_gives_2
run_case no_display_gives_0_as_the_full_screen_saver no_display_gives_0_as_the_full_screen_saver
run_case other_visual_gives_1 other_visual_gives_1
run_case display_going_away_ends_it_with_0 display_going_away_ends_it_with_0
if start_xorg_dummy; then
  PACE_DISPLAY=$xvfb_display
  run_case steps_keep_their_pace_at_any_refresh steps_keep_their_pace_at_any_refresh
else
  skip steps_keep_their_pace_at_any_refresh "$xorg_problem"
fi

closing_line
