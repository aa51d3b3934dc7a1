#!/bin/bash
# End-to-end tests of the Linux saver and its setup dialog on a private Xvfb.
# Usage: run.sh BUILD_DIR   (BUILD_DIR holds the kelvo binary)
# Needs: xvfb, xdotool, imagemagick, x11-utils, x11-xserver-utils. Prints one line per case and
# "N passed, M failed, K skipped" at the end; exits non-zero when any case failed.
set -u
# shellcheck source=tests/lib/testing.sh
source "$(dirname "$(realpath "$0")")/../../lib/testing.sh"

saver_in_build "${1:-}"
need_tools Xvfb xdotool xclip import convert compare xdpyinfo

begin_testing e2e
APP_PID=""

stop_programs() {
  if [ -n "$APP_PID" ]; then
    kill -KILL "$APP_PID" 2> /dev/null
    wait "$APP_PID" 2> /dev/null
  fi
}

# Displays of our own: a 4:3 screen, and a wide one to see the black bars;
# and one with two X screens, a small 4:3 one and a wide one, which SDL
# reports as two displays, each at 0,0 (a second X screen is reached only
# when its centre lies beyond the first: SDL puts a window on the first
# display that holds the centre of the window's area).
start_xvfb 1024x768
SCREEN0=$xvfb_display
start_xvfb 1280x720
SCREEN1=$xvfb_display
start_xvfb 640x480 -screen 1 1280x720x24
TWO_SCREENS=$xvfb_display
# One X screen with two monitors side by side, as on most desks: a 4:3 one
# at 0,0 and a wide one right of it, on Xorg's dummy video driver; a third
# output is made known to the server and turned off again, for a monitor
# that comes while the saver runs (SDL counts an output that is off as no
# display, and one turned on as a display added). The last query makes the
# server look at its outputs again: before that, what a client asks without
# such a look (as SDL does) still shows only the first monitor.
MONITORS=""
if start_xorg_dummy; then
  MONITORS=$xvfb_display
  DISPLAY=$MONITORS xrandr --output DUMMY0 --mode 1024x768 --pos 0x0 &&
    DISPLAY=$MONITORS xrandr --addmode DUMMY1 1280x720 &&
    DISPLAY=$MONITORS xrandr --output DUMMY1 --mode 1280x720 --pos 1024x0 &&
    DISPLAY=$MONITORS xrandr --addmode DUMMY2 1024x768 &&
    DISPLAY=$MONITORS xrandr --output DUMMY2 --mode 1024x768 --pos 2304x0 &&
    DISPLAY=$MONITORS xrandr --output DUMMY2 --off &&
    DISPLAY=$MONITORS xrandr > /dev/null || {
    MONITORS=""
    xorg_problem="xrandr could not set up the dummy driver's monitors"
  }
fi
unset WAYLAND_DISPLAY

# ---- helpers ----

# start_app SETTINGS_DIR ARGS...: runs kelvo in the background on $APP_DISPLAY.
start_app() {
  local settings=$1
  shift
  DISPLAY=$APP_DISPLAY KELVO_SETTINGS_DIR="$settings" "$KELVO" "$@" > "$work/out" 2> "$work/err" &
  APP_PID=$!
}

# screenshot FILE [SCREEN]
screenshot() { import -display "$APP_DISPLAY.${2:-0}" -window root "$1"; }

xdo() { DISPLAY=$APP_DISPLAY xdotool "$@"; }

settings_bytes() { [ -f "$1/kelvo.ini" ] && od -An -tu1 "$1/kelvo.ini" | xargs; }

# Each case starts on the 4:3 screen and leaves no saver running.
before_case() { APP_DISPLAY=$SCREEN0; }
after_case() {
  if alive; then kill -KILL "$APP_PID" 2> /dev/null; fi
  APP_PID=""
}

# A settings directory holding the given bytes (none: no file).
make_settings() {
  local dir
  dir=$(mktemp -d "$work/settings-XXXXXX")
  if [ $# -gt 0 ]; then
    printf "$(printf '\\%03o' "$@")" > "$dir/kelvo.ini"
  fi
  echo "$dir"
}

# start_saver [SETTINGS_BYTES...]: the saver running, its window up, frames flowing.
start_saver() {
  start_app "$(make_settings "$@")" /s
  wait_window "k.e.l.v.o" || { echo "no saver window; stderr: $(cat "$work/err")"; return 1; }
  sleep "$slowness"
  alive || { echo "saver ended on its own"; return 1; }
}

# ---- the saver ----

# check_picture IMAGE X Y W H BORDER: the frame stands at X,Y in W x H
# screen pixels with its black border BORDER pixels wide; inside it there is
# a picture. Near the edges the lighting may darken the picture to black, so
# only one of the four strips just inside the border needs to be lit.
check_picture() {
  local image=$1 x=$2 y=$3 w=$4 h=$5 b=$6 region
  for region in "${w}x$b+$x+$y" "${w}x$b+$x+$((y + h - b))" "${b}x$h+$x+$y" "${b}x$h+$((x + w - b))+$y"; do
    [ "$(region_max "$image" "$region")" = 0 ] || { echo "border $region not black"; return 1; }
  done
  local inner_w=$((w - 2 * b)) inner_h=$((h - 2 * b)) lit=0
  for region in "${inner_w}x$b+$((x + b))+$((y + b))" "${inner_w}x$b+$((x + b))+$((y + h - 2 * b))" \
    "${b}x$inner_h+$((x + b))+$((y + b))" "${b}x$inner_h+$((x + w - 2 * b))+$((y + b))"; do
    [ "$(region_max "$image" "$region")" != 0 ] && lit=$((lit + 1))
  done
  [ $lit -gt 0 ] || { echo "nothing drawn just inside the border"; return 1; }
  [ "$(region_max "$image" "${inner_w}x$inner_h+$((x + b))+$((y + b))")" != 0 ] || { echo "no picture"; return 1; }
}

# changes BEFORE AFTER: the two screenshots differ in more than 1000 pixels.
changes() {
  local differing
  differing=$(compare -metric AE "$1" "$2" null: 2>&1)
  [ "${differing%% *}" -gt 1000 ] 2> /dev/null || { echo "$1: the screen did not change: $differing pixels differ"; return 1; }
}

saver_shows_frames() {
  start_saver 1 1 || return 1
  screenshot "$work/a.png"
  sleep 0.5
  screenshot "$work/b.png"
  # 1024 x 768 is 512 x 384 at twice the size: the border is 2 pixels wide.
  check_picture "$work/a.png" 0 0 1024 768 2 || return 1
  changes "$work/a.png" "$work/b.png"
}

# check_wide_letterbox IMAGE: a 1280 x 720 screen shows the picture 960 x
# 720 from x = 160, black bars beside it. At 1.875 times the size the
# frame's first row and column take 2 screen pixels, its last ones 1.
check_wide_letterbox() {
  local region
  for region in 160x720+0+0 160x720+1120+0 2x720+160+0 960x2+160+0 1x720+1119+0 960x1+160+719; do
    [ "$(region_max "$1" "$region")" = 0 ] || { echo "$region not black"; return 1; }
  done
  [ "$(region_max "$1" 957x717+162+2)" != 0 ] || { echo "no picture"; return 1; }
}

saver_letterboxes_wide_screen() {
  APP_DISPLAY=$SCREEN1
  start_saver 1 1 || return 1
  screenshot "$work/wide.png"
  check_wide_letterbox "$work/wide.png"
}

# both_show_frames_until_a_key FIRST W H BORDER SECOND: the screenshots
# $work/FIRST-a.png and -b.png of a 4:3 display of W x H, and SECOND-a.png
# and -b.png of a 1280 x 720 one, taken 0.5 s apart, show the moving frame
# on each, the wide one between bars; then A ends the saver with 65.
both_show_frames_until_a_key() {
  check_picture "$work/$1-a.png" 0 0 "$2" "$3" "$4" || return 1
  check_wide_letterbox "$work/$5-a.png" || return 1
  changes "$work/$1-a.png" "$work/$1-b.png" || return 1
  changes "$work/$5-a.png" "$work/$5-b.png" || return 1
  xdo key a
  wait_exit 50 || { echo "still running after A"; return 1; }
  [ "$EXIT" = 65 ] || { echo "exit code $EXIT, not 65"; return 1; }
}

# Two X screens: a window on each, both showing the moving frame.
saver_covers_every_screen() {
  APP_DISPLAY=$TWO_SCREENS
  start_saver 1 1 || return 1
  screenshot "$work/first-a.png" 0
  screenshot "$work/second-a.png" 1
  sleep 0.5
  screenshot "$work/first-b.png" 0
  screenshot "$work/second-b.png" 1
  # 640 x 480 is the frame at 1.25 times its size: its black border is 1
  # to 2 screen pixels wide.
  both_show_frames_until_a_key first 640 480 1 second
}

# Both monitors of one X screen: a window on each, both showing the moving
# frame, the wide one with bars.
saver_covers_every_monitor() {
  APP_DISPLAY=$MONITORS
  start_saver 1 1 || return 1
  screenshot "$work/desk-a.png"
  sleep 0.5
  screenshot "$work/desk-b.png"
  local shot
  for shot in a b; do
    convert "$work/desk-$shot.png" -crop 1024x768+0+0 +repage "$work/left-$shot.png"
    convert "$work/desk-$shot.png" -crop 1280x720+1024+0 +repage "$work/right-$shot.png"
  done
  both_show_frames_until_a_key left 1024 768 2 right
}

# A monitor turned on while the saver runs gets a window of its own, whose
# input counts like the others': the pointer put onto the frame's centre
# there (2304 + 512, 384) is no move that counts, a click there ends it.
monitor_added_gets_a_window() {
  APP_DISPLAY=$MONITORS
  start_saver 1 1 || return 1
  DISPLAY=$MONITORS xrandr --output DUMMY2 --mode 1024x768 --pos 2304x0 || { echo "xrandr failed"; return 1; }
  sleep 1.5
  alive || { echo "ended when a monitor came"; return 1; }
  screenshot "$work/added.png"
  convert "$work/added.png" -crop 1024x768+2304+0 +repage "$work/added-right.png"
  local status=0
  check_picture "$work/added-right.png" 0 0 1024 768 2 || status=1
  if [ $status = 0 ]; then
    xdo mousemove 2816 384
    sleep 1
    alive || { echo "moving onto the frame's centre of the new monitor ended the saver"; status=1; }
  fi
  if [ $status = 0 ]; then
    xdo click 1
    wait_exit 50 || { echo "still running after a click"; status=1; }
    [ "$EXIT" = 1 ] || { echo "exit code $EXIT, not 1"; status=1; }
  fi
  DISPLAY=$MONITORS xrandr --output DUMMY2 --off
  return $status
}

# run_monitor_case NAME FUNCTION: skipped where no dummy-driver Xorg runs.
run_monitor_case() {
  if [ -z "$MONITORS" ]; then
    skip "$1" "$xorg_problem"
  else
    run_case "$1" "$2"
  fi
}

# The pointer goes to the second screen onto the frame's centre as that
# window shows it (x 160 + 480, y 360), which is no move that counts; a
# click there ends the saver with the button's code.
button_on_second_screen_ends_saver() {
  APP_DISPLAY=$TWO_SCREENS
  start_saver || return 1
  xdo mousemove --screen 1 640 360
  sleep 1
  alive || { echo "moving onto the frame's centre of the second screen ended the saver"; return 1; }
  xdo click 1
  wait_exit 50 || { echo "still running after a click"; return 1; }
  [ "$EXIT" = 1 ] || { echo "exit code $EXIT, not 1"; return 1; }
}

# key_ends_saver KEY CODE
key_ends_saver() {
  start_saver || return 1
  xdo key "$1"
  wait_exit 50 || { echo "still running after $1"; return 1; }
  [ "$EXIT" = "$2" ] || { echo "exit code $EXIT, not $2"; return 1; }
}
key_a_ends_saver() { key_ends_saver a 65; }
key_escape_ends_saver() { key_ends_saver Escape 27; }
key_f1_ends_saver() { key_ends_saver F1 112; }

alt_key_does_not_end_saver() {
  start_saver || return 1
  xdo key alt+a
  sleep 1
  alive || { echo "ended by Alt+A (exit $(wait "$APP_PID"; echo $?))"; return 1; }
  xdo key b
  wait_exit 50 && [ "$EXIT" = 66 ] || { echo "B afterwards gave exit $EXIT"; return 1; }
}

mouse_button_ends_saver() {
  start_saver || return 1
  xdo click 1
  wait_exit 50 || { echo "still running after a click"; return 1; }
  # The button-down message's wParam: MK_LBUTTON.
  [ "$EXIT" = 1 ] || { echo "exit code $EXIT, not 1"; return 1; }
}

small_move_keeps_saver_far_move_ends_it() {
  # The pointer starts far from the centre; the saver puts it there, and
  # where it was before must not count as a move.
  xdo mousemove 50 50
  start_saver || return 1
  # One screen pixel is half a frame pixel here, well inside the centre box.
  xdo mousemove_relative 1 1
  sleep 1
  alive || { echo "a one-pixel move ended the saver"; return 1; }
  xdo mousemove 100 100
  wait_exit 50 || { echo "still running after a far move"; return 1; }
  [ "$EXIT" = 0 ] || { echo "exit code $EXIT, not 0"; return 1; }
}

terminate_signal_ends_saver() {
  start_saver || return 1
  # A request to end reaches the saver as its window's destruction: the run
  # ends on the quit message, with 0.
  kill -TERM "$APP_PID"
  wait_exit 50 || { echo "still running after SIGTERM"; return 1; }
  [ "$EXIT" = 0 ] || { echo "exit code $EXIT, not 0"; return 1; }
}

saver_never_spins() {
  start_saver || return 1
  local hz before after
  hz=$(getconf CLK_TCK)
  before=$(awk '{print $14 + $15}' "/proc/$APP_PID/stat")
  sleep 3
  after=$(awk '{print $14 + $15}' "/proc/$APP_PID/stat")
  # A busy loop would take all of 3 s; the frames take a small part of it.
  local percent=$(((after - before) * 100 / (3 * hz)))
  [ "$percent" -lt 50 ] || { echo "used $percent % of a core"; return 1; }
  xdo key space
  wait_exit 50 && [ "$EXIT" = 32 ] || { echo "space gave exit $EXIT"; return 1; }
}

# Xvfb offers no GPU (no DRI3 or DRI2): the saver draws on the CPU without
# mapping Mesa's OpenGL and LLVM first.
saver_maps_no_opengl_without_a_gpu() {
  start_saver || return 1
  local maps
  maps=$(awk '{print $6}' "/proc/$APP_PID/maps" | grep -E 'libGL|libEGL|libOpenGL|LLVM|gallium|_dri\.so' | sort -u)
  [ -z "$maps" ] || { echo "mapped: $maps"; return 1; }
  xdo key space
  wait_exit 50 && [ "$EXIT" = 32 ] || { echo "space gave exit $EXIT"; return 1; }
}

# other_letter_ends_at_once ARGS...
other_letter_ends_at_once() {
  local start=$SECONDS
  start_app "$(make_settings)" "$@"
  wait_exit 50 || { echo "still running"; return 1; }
  [ "$EXIT" = 0 ] || { echo "exit code $EXIT"; return 1; }
  [ $((SECONDS - start)) -le 2 ] || { echo "took $((SECONDS - start)) s"; return 1; }
  [ ! -s "$work/err" ] || { echo "printed: $(cat "$work/err")"; return 1; }
  # Without a display it does not even notice: it never tries to open one.
  env -u DISPLAY KELVO_SETTINGS_DIR="$work" "$KELVO" "$@" > /dev/null 2> "$work/err2"
  local status=$?
  [ $status = 0 ] || { echo "exit code $status without a display"; return 1; }
  [ ! -s "$work/err2" ] || { echo "looked for a display: $(cat "$work/err2")"; return 1; }
}
preview_ends_at_once() { other_letter_ends_at_once /p 1; }
password_ends_at_once() { other_letter_ends_at_once /a; }

# The file's Kelvo picture is blue; the checkerboard and the light are grey,
# so every pixel of a frame of it has three equal channels.
shows_the_checkerboard() {
  screenshot "$work/checkers.png"
  local spread
  spread=$(convert "$work/checkers.png" -fx 'abs(r-b)+abs(g-b)' -format '%[max]' info:)
  [ "$spread" = 0 ] || { echo "not the checkerboard: colour spread $spread"; return 1; }
}

picture_option_wins_over_the_file_for_one_run() {
  local settings
  settings=$(make_settings 1 0)
  start_app "$settings" --picture checkers
  wait_window "k.e.l.v.o" || { echo "no saver window; stderr: $(cat "$work/err")"; return 1; }
  sleep 1
  shows_the_checkerboard || return 1
  xdo key a
  wait_exit 50 && [ "$EXIT" = 65 ] || { echo "A gave exit $EXIT"; return 1; }
  [ "$(settings_bytes "$settings")" = "1 0" ] || { echo "file holds '$(settings_bytes "$settings")'"; return 1; }
}

# The user's own picture in place of the file's choice: the checkerboard,
# exported as a PNG, shown where the file says Kelvo. A file that is no
# picture is said in one line, and the saver shows the file's choice.
image_option_shows_the_users_picture() {
  local settings
  settings=$(make_settings 1 0)
  "$(dirname "$KELVO")/kelvo-frames" --export-picture 1 "$work/mine.png" || { echo "cannot export"; return 1; }
  start_app "$settings" /s --image "$work/mine.png"
  wait_window "k.e.l.v.o" || { echo "no saver window; stderr: $(cat "$work/err")"; return 1; }
  sleep 1
  shows_the_checkerboard || return 1
  [ ! -s "$work/err" ] || { echo "stderr: $(cat "$work/err")"; return 1; }
  xdo key a
  wait_exit 50 && [ "$EXIT" = 65 ] || { echo "A gave exit $EXIT"; return 1; }

  echo "not a picture" > "$work/not-a-picture.png"
  start_app "$settings" --image "$work/not-a-picture.png"
  wait_window "k.e.l.v.o" || { echo "no saver window with a bad image; stderr: $(cat "$work/err")"; return 1; }
  sleep 1
  screenshot "$work/kelvo-shown.png"
  spread=$(convert "$work/kelvo-shown.png" -fx 'abs(r-b)+abs(g-b)' -format '%[max]' info:)
  [ "$spread" != 0 ] || { echo "the file's blue picture is not shown"; return 1; }
  [ "$(wc -l < "$work/err")" = 1 ] && grep -q 'not-a-picture.png' "$work/err" ||
    { echo "stderr: $(cat "$work/err")"; return 1; }
  xdo key Escape
  wait_exit 50 && [ "$EXIT" = 27 ] || { echo "Escape gave exit $EXIT"; return 1; }
}

# check_usage STATUS STDOUT_LINES STDERR_LINES ARGS...: STDOUT_LINES "some" for any but none.
check_usage() {
  local status=$1 out_lines=$2 err_lines=$3
  shift 3
  env -u DISPLAY KELVO_SETTINGS_DIR="$work/none" timeout 10 "$KELVO" "$@" > "$work/out" 2> "$work/err"
  local got=$?
  [ "$got" = "$status" ] || { echo "'$*' ended with $got, not $status"; return 1; }
  if [ "$out_lines" = some ]; then
    [ -s "$work/out" ] || { echo "'$*' printed nothing"; return 1; }
  else
    [ "$(wc -l < "$work/out")" = "$out_lines" ] || { echo "'$*' printed: $(cat "$work/out")"; return 1; }
  fi
  [ "$(wc -l < "$work/err")" = "$err_lines" ] || { echo "'$*' said: $(cat "$work/err")"; return 1; }
}

options_answer_without_a_display() {
  check_usage 0 3 0 --version || return 1
  head -1 "$work/out" | grep -qx 'kelvo [0-9]*\.[0-9]*\.[0-9]*' && grep -q 'MIT licence' "$work/out" ||
    { echo "version lines: $(cat "$work/out")"; return 1; }
  check_usage 0 some 0 --help || return 1
  check_usage 2 0 1 --bogus || return 1
  check_usage 2 0 1 --window-id || return 1
  check_usage 2 0 1 --window-id 12abc || return 1
  check_usage 2 0 1 -picture purple || return 1
  check_usage 2 0 1 /s --root || return 1
  check_usage 2 0 1 /s --image || return 1
  [ ! -e "$work/none" ] || { echo "a settings directory was made"; return 1; }
}

setup_saves_into_the_new_folder() {
  # No KELVO_SETTINGS_DIR: a home whose file is still at the old place.
  local home="$work/home-$RANDOM"
  mkdir -p "$home/.config"
  printf '\001\001' > "$home/.config/kelvo.ini"
  env -u KELVO_SETTINGS_DIR -u XDG_CONFIG_HOME DISPLAY=$APP_DISPLAY HOME="$home" "$KELVO" -c > "$work/out" 2> "$work/err" &
  APP_PID=$!
  wait_window "Kelvo Setup" || { echo "no dialog; stderr: $(cat "$work/err")"; return 1; }
  sleep 0.5
  click "$CYCLE"
  click "$OK_BUTTON"
  setup_ends || return 1
  [ "$(settings_bytes "$home/.config/kelvo")" = "2" ] || { echo "folder holds '$(settings_bytes "$home/.config/kelvo")'"; return 1; }
  [ "$(settings_bytes "$home/.config")" = "1 1" ] || { echo "old file holds '$(settings_bytes "$home/.config")'"; return 1; }
  [ "$(stat -c %a "$home/.config/kelvo")" = 700 ] || { echo "folder mode $(stat -c %a "$home/.config/kelvo")"; return 1; }
}

# no_display ARGS...: ends with 0 and one line on standard error.
no_display() {
  env -u DISPLAY -u WAYLAND_DISPLAY KELVO_SETTINGS_DIR="$work" timeout 10 "$KELVO" "$@" > /dev/null 2> "$work/err"
  local status=$?
  [ $status = 0 ] || { echo "exit code $status"; return 1; }
  [ "$(wc -l < "$work/err")" = 1 ] || { echo "stderr: $(cat "$work/err")"; return 1; }
}
saver_without_display() { no_display /s; }
setup_without_display() { no_display -c; }

# ---- the setup dialog ----
# Places in the dialog as GTK lays it out at (0, 0) on a screen without a
# window manager.
CHECKERS="110 44"
CYCLE="336 44"
OK_BUTTON="494 26"
CANCEL_BUTTON="494 66"
OWN_PICTURE="93 193"
CLEAR_PICTURE="210 193"

start_setup() {
  SETTINGS=$1
  # A sanitizer build records the dialog's allocations with their whole
  # stacks: GLib drops a block on purpose while GTK's file chooser runs
  # (see tests/lsan_suppressions.txt), which is told from a leak of Kelvo's
  # only by the library initialisation that allocated it.
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:fast_unwind_on_malloc=0" start_app "$SETTINGS" -c
  wait_window "Kelvo Setup" || { echo "no dialog; stderr: $(cat "$work/err")"; return 1; }
  sleep 0.5
}

click() { xdo mousemove --window "$WINDOW" $1 click 1; sleep 0.3; }

setup_ends() {
  wait_exit 50 || { echo "dialog still open"; return 1; }
  [ "$EXIT" = 0 ] || { echo "exit code $EXIT"; return 1; }
}

setup_checkers_ok() {
  start_setup "$(make_settings)" || return 1
  click "$CHECKERS"
  click "$OK_BUTTON"
  setup_ends || return 1
  [ "$(settings_bytes "$SETTINGS")" = "1 1" ] || { echo "file holds '$(settings_bytes "$SETTINGS")'"; return 1; }
}

setup_cycle_enter() {
  start_setup "$(make_settings 1 0)" || return 1
  click "$CYCLE"
  xdo key Return
  setup_ends || return 1
  [ "$(settings_bytes "$SETTINGS")" = "2" ] || { echo "file holds '$(settings_bytes "$SETTINGS")'"; return 1; }
}

setup_cancel_keeps_file() {
  start_setup "$(make_settings 1 2)" || return 1
  click "$CHECKERS"
  click "$CANCEL_BUTTON"
  setup_ends || return 1
  [ "$(settings_bytes "$SETTINGS")" = "1 2" ] || { echo "file holds '$(settings_bytes "$SETTINGS")'"; return 1; }
}

setup_escape_keeps_file() {
  start_setup "$(make_settings 1 2)" || return 1
  click "$CYCLE"
  xdo key Escape
  setup_ends || return 1
  [ "$(settings_bytes "$SETTINGS")" = "1 2" ] || { echo "file holds '$(settings_bytes "$SETTINGS")'"; return 1; }
}

# The settings folder itself is made where it is missing (the folders
# above it are not: see hostile.sh).
setup_creates_missing_directory() {
  start_setup "$work/new-settings" || return 1
  click "$CYCLE"
  click "$OK_BUTTON"
  setup_ends || return 1
  [ "$(settings_bytes "$SETTINGS")" = "2" ] || { echo "file holds '$(settings_bytes "$SETTINGS")'"; return 1; }
}

setup_unwritable_tells_user() {
  start_setup "/proc/kelvo-cannot-be-here" || return 1
  click "$OK_BUTTON"
  wait_window "ERROR" || { echo "no error box"; return 1; }
  alive || { echo "ended without waiting for the box"; return 1; }
  sleep 0.5
  xdo key Return
  setup_ends
}

# ---- your own picture, chosen in the setup dialog ----

# A picture no built-in one resembles: red on the left, blue on the right.
make_halves_picture() { convert -size 320x480 xc:red -size 320x480 xc:blue +append "$1"; }

# halves_shown IMAGE X Y W H: within the picture's area on a screenshot (or
# a frame), the left third is red above all and the right third blue above
# all, whatever the ripples and the light do to them.
halves_shown() {
  local image=$1 x=$2 y=$3 w=$4 h=$5 third left right
  third=$((w / 3))
  left=$(convert "$image" -crop "${third}x$h+$x+$y" +repage -format '%[fx:mean.r > 2 * mean.b && mean.r > 2 * mean.g]' info:)
  right=$(convert "$image" -crop "${third}x$h+$((x + w - third))+$y" +repage \
    -format '%[fx:mean.b > 2 * mean.r && mean.b > 2 * mean.g]' info:)
  [ "$left$right" = 11 ] || { echo "$image: left red $left, right blue $right"; return 1; }
}

# choose_picture PATH: through the dialog's button and the file chooser,
# the path pasted after Ctrl+L, as a user may. Pasted, not typed: while the
# letters come one by one the chooser's completion reads the folders named
# so far, and now and then a letter typed meanwhile is lost ("/mp/...").
choose_picture() {
  local dialog=$WINDOW clipboard
  click "$OWN_PICTURE"
  wait_window "Your Own Picture" || { echo "no file chooser"; return 1; }
  # xclip holds the path on the clipboard until the chooser has taken it.
  printf '%s' "$1" | DISPLAY=$APP_DISPLAY xclip -quiet -selection clipboard > /dev/null 2>&1 &
  clipboard=$!
  # A sanitizer build takes its time to make the chooser's parts ready.
  sleep "$((5 * slowness))e-1"
  xdo key --window "$WINDOW" ctrl+l
  sleep "$((3 * slowness))e-1"
  xdo key ctrl+v
  sleep "$((5 * slowness))e-1"
  xdo key Return
  local closed=false
  for _ in $(seq $((100 * slowness))); do
    xdo search --name '^Your Own Picture$' > /dev/null 2>&1 || { closed=true; break; }
    sleep 0.1
  done
  kill "$clipboard" 2> /dev/null
  wait "$clipboard" 2> /dev/null
  WINDOW=$dialog
  [ "$closed" = true ] || { echo "the file chooser did not take '$1'"; return 1; }
  sleep 0.5
}

# The picture chosen in the dialog is saved beside kelvo.ini as its exact
# path (spaces and letters beyond ASCII in it), kelvo.ini keeps its bytes,
# and a following --root run shows it as kelvo-frames does; --image wins.
setup_picture_shows_in_every_run() {
  local folder="$work/Mes images ét à" picture green
  mkdir -p "$folder"
  picture="$folder/été à Brno.png"
  make_halves_picture "$picture"
  start_setup "$(make_settings 1 1)" || return 1
  choose_picture "$picture" || return 1
  click "$OK_BUTTON"
  setup_ends || return 1
  [ "$(cat "$SETTINGS/image")" = "$picture" ] || { echo "image holds '$(cat "$SETTINGS/image")'"; return 1; }
  [ "$(settings_bytes "$SETTINGS")" = "1 1" ] || { echo "kelvo.ini holds '$(settings_bytes "$SETTINGS")'"; return 1; }

  "$(dirname "$KELVO")/kelvo-frames" --settings-dir "$SETTINGS" --image "$picture" --frames 300 --png "$work/frame.png" ||
    { echo "kelvo-frames failed"; return 1; }
  halves_shown "$work/frame.png" 8 8 496 368 || return 1
  start_app "$SETTINGS" --root
  sleep $((2 * slowness))
  alive || { echo "--root ended: $(cat "$work/err")"; return 1; }
  screenshot "$work/root.png"
  end_programs "$APP_PID"
  APP_PID=""
  halves_shown "$work/root.png" 16 16 992 736 || return 1
  [ ! -s "$work/err" ] || { echo "stderr: $(cat "$work/err")"; return 1; }

  green="$work/green.png"
  convert -size 640x480 xc:lime "$green"
  start_app "$SETTINGS" --root --image "$green"
  sleep $((2 * slowness))
  screenshot "$work/root-green.png"
  end_programs "$APP_PID"
  APP_PID=""
  [ "$(convert "$work/root-green.png" -crop 600x400+212+184 +repage \
    -format '%[fx:mean.g > 2 * mean.r && mean.g > 2 * mean.b]' info:)" = 1 ] || { echo "--image did not win"; return 1; }
}

# Cancel keeps the saved picture though another was chosen; Clear and OK
# remove it.
setup_cancel_keeps_the_picture_clear_removes_it() {
  local settings first="$work/first.png" second="$work/second.png"
  make_halves_picture "$first"
  convert -size 640x480 xc:lime "$second"
  settings=$(make_settings 1 0)
  printf '%s' "$first" > "$settings/image"
  start_setup "$settings" || return 1
  choose_picture "$second" || return 1
  click "$CANCEL_BUTTON"
  setup_ends || return 1
  [ "$(cat "$settings/image")" = "$first" ] || { echo "after Cancel image holds '$(cat "$settings/image")'"; return 1; }
  start_setup "$settings" || return 1
  click "$CLEAR_PICTURE"
  click "$OK_BUTTON"
  setup_ends || return 1
  [ ! -e "$settings/image" ] || { echo "after Clear and OK image holds '$(cat "$settings/image")'"; return 1; }
  [ "$(settings_bytes "$settings")" = "1 0" ] || { echo "kelvo.ini holds '$(settings_bytes "$settings")'"; return 1; }
}

# A saved picture that has gone: the run shows the chosen standard picture
# and says why in one line naming the file; the dialog still opens.
saved_picture_missing() {
  local settings
  settings=$(make_settings 1 1)
  printf '%s' "$work/gone away.png" > "$settings/image"
  start_app "$settings" /s
  wait_window "k.e.l.v.o" || { echo "no saver window; stderr: $(cat "$work/err")"; return 1; }
  sleep 1
  shows_the_checkerboard || return 1
  [ "$(wc -l < "$work/err")" = 1 ] && grep -q 'gone away.png' "$work/err" || { echo "stderr: $(cat "$work/err")"; return 1; }
  xdo key Escape
  wait_exit 50 && [ "$EXIT" = 27 ] || { echo "Escape gave exit $EXIT"; return 1; }
  start_setup "$settings" || return 1
  screenshot "$work/setup-problem.png"
  [ -z "${KELVO_SETUP_SHOT:-}" ] || cp "$work/setup-problem.png" "$KELVO_SETUP_SHOT"
  click "$CANCEL_BUTTON"
  setup_ends
}

run_case saver_shows_frames saver_shows_frames
run_case saver_letterboxes_wide_screen saver_letterboxes_wide_screen
run_case saver_covers_every_screen saver_covers_every_screen
run_case button_on_second_screen_ends_saver button_on_second_screen_ends_saver
run_monitor_case saver_covers_every_monitor saver_covers_every_monitor
run_monitor_case monitor_added_gets_a_window monitor_added_gets_a_window
run_case key_a_ends_saver_with_65 key_a_ends_saver
run_case key_escape_ends_saver_with_27 key_escape_ends_saver
run_case key_f1_ends_saver_with_112 key_f1_ends_saver
run_case alt_key_does_not_end_saver alt_key_does_not_end_saver
run_case mouse_button_ends_saver mouse_button_ends_saver
run_case small_move_keeps_saver_far_move_ends_it small_move_keeps_saver_far_move_ends_it
run_case terminate_signal_ends_saver terminate_signal_ends_saver
# Whether a saver of this build leaves enough of a core idle that a busy
# loop would show: a sanitizer build's step may take most of the 16.7 ms
# between steps on a slow machine, and then the processor time it uses tells
# nothing. What one frame costs is measured with the build's own
# kelvo-frames (the saver adds its scaling to it).
frame_cost_ms=$( { TIMEFORMAT=%3U; time "$(dirname "$KELVO")/kelvo-frames" --seed 1 --frames 120 --crc >/dev/null; } 2>&1 |
  awk '{ printf "%.1f", $1 * 1000 / 120 }')
if awk -v cost="$frame_cost_ms" 'BEGIN { exit !(cost > 3) }'; then
  skip saver_never_spins "a frame of this build takes $frame_cost_ms ms of processor time here, too much of the 16.7 ms between steps for the time a saver uses to tell a busy loop"
else
  run_case saver_never_spins saver_never_spins
fi
run_case saver_maps_no_opengl_without_a_gpu saver_maps_no_opengl_without_a_gpu
run_case preview_ends_at_once preview_ends_at_once
run_case password_ends_at_once password_ends_at_once
run_case saver_without_display saver_without_display
run_case setup_without_display setup_without_display
run_case setup_checkers_ok setup_checkers_ok
run_case setup_cycle_enter setup_cycle_enter
run_case setup_cancel_keeps_file setup_cancel_keeps_file
run_case setup_escape_keeps_file setup_escape_keeps_file
run_case setup_creates_missing_directory setup_creates_missing_directory
run_case setup_unwritable_tells_user setup_unwritable_tells_user
run_case picture_option_wins_over_the_file_for_one_run picture_option_wins_over_the_file_for_one_run
run_case image_option_shows_the_users_picture image_option_shows_the_users_picture
run_case options_answer_without_a_display options_answer_without_a_display
run_case setup_saves_into_the_new_folder setup_saves_into_the_new_folder
run_case setup_picture_shows_in_every_run setup_picture_shows_in_every_run
run_case setup_cancel_keeps_the_picture_clear_removes_it setup_cancel_keeps_the_picture_clear_removes_it
run_case saved_picture_missing saved_picture_missing

closing_line
