#!/bin/bash
# The Linux saver on Wayland itself, no XWayland: a private headless sway
# (pixman renderer, no input devices) with two outputs of different sizes;
# keys from wtype, the pointer from a virtual pointer of our own
# (pointer_tool.c, built here, since the headless seat has no pointer
# device), screenshots of each output from grim. The frame on every output
# between black bars, moving; the exit codes of keys, buttons and moves; the
# pace at the output's refresh; surfaces the compositor does not draw; an
# output that comes, and outputs that go (in a sway nested in the first);
# swayidle starting the saver; a missing compositor, a refused protocol and
# a lost connection.
# Usage: run.sh BUILD_DIR   (BUILD_DIR holds the kelvo binary)
# Needs: sway, grim, wtype, swayidle, imagemagick, python3, a C compiler and
# libwayland-dev (the pointer tool), util-linux's setpriv when run as root
# (sway refuses to run as root: see sway.sh). Prints one line per case and "N passed, M
# failed, K skipped" at the end; exits non-zero when any case failed.
set -u
# shellcheck source=tests/lib/testing.sh
source "$(dirname "$(realpath "$0")")/../../lib/testing.sh"
here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/e2e/wayland/sway.sh
source "$here/sway.sh"
sway_shared_memory bash "$0" "$@"

saver_in_build "${1:-}"
need_tools convert compare

begin_testing wayland
APP_PID="" keeper_pid="" pointer_pid="" idle_pid="" nested_pid=""
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK XSCREENSAVER_WINDOW KELVO_WAYLAND_HIDE

stop_session() {
  local pid
  exec 7>&- 2> /dev/null
  for pid in $nested_pid $idle_pid $pointer_pid $keeper_pid; do
    kill "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
  done
  nested_pid="" idle_pid="" pointer_pid="" keeper_pid=""
  sway_stop
}
stop_programs() {
  if [ -n "$APP_PID" ]; then
    kill -KILL "$APP_PID" 2> /dev/null
    wait "$APP_PID" 2> /dev/null
  fi
  stop_session
  sway_cleanup
}

# ---- the compositor ----

# What keeps every case from running, if anything: said once per case.
problem=""
for tool in grim wtype; do
  command -v "$tool" > /dev/null || problem="$tool is not installed"
done
if [ -z "$problem" ] && ! sway_prepare; then problem=$sway_problem; fi

# The pointer tool, for a seat that has no pointer device of its own.
build_pointer_tool() {
  command -v wayland-scanner > /dev/null && command -v cc > /dev/null || {
    echo "no wayland-scanner or C compiler"
    return 1
  }
  wayland-scanner client-header "$here/virtual-pointer.xml" "$work/virtual-pointer-client-protocol.h" &&
    wayland-scanner private-code "$here/virtual-pointer.xml" "$work/virtual-pointer-protocol.c" || return 1
  # shellcheck disable=SC2046  # pkg-config's words
  cc -O1 -I"$work" -o "$work/pointer_tool" "$here/pointer_tool.c" "$work/virtual-pointer-protocol.c" \
    $(pkg-config --cflags --libs wayland-client)
}
pointer_tool=""
pointer_problem=""
if build_pointer_tool > "$work/pointer_tool.log" 2>&1; then
  pointer_tool=$work/pointer_tool
else
  pointer_problem="the pointer tool could not be built (cc, wayland-scanner, libwayland-dev): $(head -1 "$work/pointer_tool.log")"
fi

swaymsg_quiet() { swaymsg "$@" > /dev/null; }

# active_outputs: the names of the outputs on, one a line.
active_outputs() {
  swaymsg -t get_outputs -r | python3 -c 'import json, sys
for o in json.load(sys.stdin):
    if o["active"]: print(o["name"])'
}

# A fresh sway with HEADLESS-1 of 1280 x 720 and HEADLESS-2 of 1024 x 768
# right of it, both at 60 Hz, a keyboard that stays (wtype sleeping: a seat
# whose only keyboard comes and goes with each wtype would lose the keys
# sent before the client has taken the new keyboard) and the pointer tool.
# No cursor warps when the tests move the focus between outputs: a warp is
# a move, which would end the saver. False, with the reason in $problem,
# where sway cannot start.
start_session() {
  stop_session
  sway_start "mouse_warping none" "output HEADLESS-1 mode 1280x720@60Hz position 0 0" ||
    { problem=$sway_problem; return 1; }
  swaymsg_quiet create_output && swaymsg_quiet output HEADLESS-2 mode 1024x768@60Hz position 1280 0 ||
    { problem="swaymsg could not make a second output"; return 1; }
  wtype -s 86400000 x &
  keeper_pid=$!
  if [ -n "$pointer_tool" ]; then
    rm -f "$work/pointer.fifo"
    mkfifo "$work/pointer.fifo"
    "$pointer_tool" < "$work/pointer.fifo" > "$work/pointer.out" 2> "$work/pointer.err" &
    pointer_pid=$!
    exec 7> "$work/pointer.fifo"
    for _ in $(seq 50); do
      [ -s "$work/pointer.out" ] && break
      sleep 0.1
    done
    [ -s "$work/pointer.out" ] || pointer_problem="the pointer tool did not start: $(cat "$work/pointer.err")"
  fi
  sleep 0.5
}

# pointer LINE: one line to the pointer tool, answered before it returns.
pointer() {
  local before
  before=$(wc -l < "$work/pointer.out")
  echo "$1" >&7
  for _ in $(seq 50); do
    [ "$(wc -l < "$work/pointer.out")" -gt "$before" ] && return 0
    sleep 0.05
  done
  echo "the pointer tool did not answer '$1'"
  return 1
}
# The layout: HEADLESS-1 at 0,0 and HEADLESS-2 right of it, 2304 x 768.
pointer_to() { pointer "move $1 $2 2304 768"; }

if [ -z "$problem" ]; then start_session; fi

# ---- helpers ----

# start_app ARGS...: kelvo in the background on the compositor.
start_app() {
  KELVO_SETTINGS_DIR=$work "$KELVO" "$@" > "$work/out" 2> "$work/err" &
  APP_PID=$!
}

# surfaces_shown COUNT: kelvo's full-screen surfaces are in sway's tree.
surfaces_shown() {
  local count=0
  for _ in $(seq $((100 * slowness))); do
    count=$(swaymsg -t get_tree | grep -c '"app_id": "kelvo"')
    [ "$count" -ge "$1" ] && return 0
    alive || break
    sleep 0.1
  done
  echo "$count of $1 surfaces shown; stderr: $(cat "$work/err")"
  return 1
}

# start_saver [ARGS...]: the saver running on both outputs, frames flowing.
start_saver() {
  start_app /s "$@"
  surfaces_shown 2 || return 1
  sleep "$slowness"
  alive || { echo "saver ended on its own: $(cat "$work/err")"; return 1; }
}

shot() { grim -o "$1" "$2"; }

# changes BEFORE AFTER: the two screenshots differ in more than 1000 pixels.
changes() {
  local differing
  differing=$(compare -metric AE "$1" "$2" null: 2>&1)
  # ImageMagick writes large counts as 1.2e+06.
  awk -v count="${differing%% *}" 'BEGIN { exit !(count + 0 > 1000) }' ||
    { echo "$1: the output did not change: $differing pixels differ"; return 1; }
}

# letterboxed IMAGE WIDTH HEIGHT: the frame fitted 4:3 in the middle with
# black bars either side (a wide output) or none (a 4:3 one), lit inside.
letterboxed() {
  local image=$1 width=$2 height=$3 picture bar size
  size=$(convert "$image" -format '%wx%h' info:)
  [ "$size" = "${width}x$height" ] || { echo "$image is $size, not ${width}x$height"; return 1; }
  picture=$((height * 4 / 3))
  bar=$(((width - picture) / 2))
  if [ "$bar" -gt 0 ]; then
    [ "$(region_max "$image" "${bar}x$height+0+0")" = 0 ] || { echo "$image: left bar not black"; return 1; }
    [ "$(region_max "$image" "${bar}x$height+$((bar + picture))+0")" = 0 ] || { echo "$image: right bar not black"; return 1; }
  fi
  # The frame's own edges may be dark; well inside it there is a picture,
  # on either side of its middle.
  [ "$(region_max "$image" "$((picture / 3))x$((height / 2))+$((bar + 8))+$((height / 4))")" != 0 ] ||
    { echo "$image: no picture at the left of the frame"; return 1; }
  [ "$(region_max "$image" "$((picture / 3))x$((height / 2))+$((bar + picture * 2 / 3 - 8))+$((height / 4))")" != 0 ] ||
    { echo "$image: no picture at the right of the frame"; return 1; }
}

# both_outputs_show_the_frame: screenshots of each, half a second apart.
both_outputs_show_the_frame() {
  shot HEADLESS-1 "$work/wide-a.png" && shot HEADLESS-2 "$work/square-a.png" || { echo "grim failed"; return 1; }
  sleep 0.5
  shot HEADLESS-1 "$work/wide-b.png" && shot HEADLESS-2 "$work/square-b.png" || { echo "grim failed"; return 1; }
  letterboxed "$work/wide-a.png" 1280 720 && letterboxed "$work/square-a.png" 1024 768 &&
    changes "$work/wide-a.png" "$work/wide-b.png" && changes "$work/square-a.png" "$work/square-b.png"
}

# ends_with CODE WHAT: the saver ended, within 5 s, with that exit code.
ends_with() {
  wait_exit $((50 * slowness)) || { echo "still running after $2"; return 1; }
  [ "$EXIT" = "$1" ] || { echo "exit code $EXIT after $2, not $1; stderr: $(cat "$work/err")"; return 1; }
}

still_running_after() {
  sleep "$((5 * slowness))e-1"
  alive || { echo "ended by $1 (exit $(wait "$APP_PID"; echo $?)); stderr: $(cat "$work/err")"; APP_PID=""; return 1; }
}

# one_line_and_zero: the program ended with 0 and said one line.
one_line_and_zero() {
  wait_exit $((50 * slowness)) || { echo "still running"; return 1; }
  [ "$EXIT" = 0 ] || { echo "exit code $EXIT: $(cat "$work/err")"; return 1; }
  [ "$(wc -l < "$work/err")" = 1 ] || { echo "stderr: $(cat "$work/err")"; return 1; }
  grep -q "$1" "$work/err" || { echo "stderr does not say '$1': $(cat "$work/err")"; return 1; }
}

before_case() {
  # A case that lost the compositor leaves the next one a fresh one.
  if [ -z "$problem" ] && ! kill -0 "$sway_pid" 2> /dev/null; then start_session; fi
  if [ -n "$pointer_pid" ]; then pointer_to 100 100 > /dev/null; fi
}
after_case() {
  if alive; then kill -KILL "$APP_PID" 2> /dev/null; fi
  wait "$APP_PID" 2> /dev/null
  APP_PID=""
  if [ -n "$nested_pid" ]; then
    kill "$nested_pid" 2> /dev/null
    wait "$nested_pid" 2> /dev/null
    nested_pid=""
  fi
}

# run CASE [NEEDS_POINTER]: the case, or its skip with the reason.
run() {
  if [ -n "$problem" ]; then
    skip "$1" "$problem"
  elif [ "${2:-}" = pointer ] && [ -n "$pointer_problem" ]; then
    skip "$1" "$pointer_problem"
  else
    run_case "$1" "$1"
  fi
}

# ---- the frame ----

# Both outputs show the moving frame, the wide one between black bars;
# then a key ends the saver with its code.
frame_on_both_outputs_letterboxed() {
  start_saver || return 1
  both_outputs_show_the_frame || return 1
  wtype a
  ends_with 65 "A"
}

# The pointer is hidden over the saver: on a bar of HEADLESS-1, where grim
# with the cursor (-c) shows it over sway's empty desktop before the saver
# starts, it shows black once the saver runs.
pointer_hidden_over_the_saver() {
  pointer_to 40 300 || return 1
  grim -c -o HEADLESS-1 "$work/cursor-before.png" || return 1
  [ "$(region_max "$work/cursor-before.png" 40x40+40+300)" != 0 ] ||
    { echo "no cursor to be seen on the desktop (nothing to compare with)"; return 1; }
  start_saver || return 1
  grim -c -o HEADLESS-1 "$work/cursor-after.png" || return 1
  [ "$(region_max "$work/cursor-after.png" 40x40+40+300)" = 0 ] || { echo "the cursor shows over the saver"; return 1; }
  wtype -k Escape
  ends_with 27 "Escape"
}

# Without wp_viewporter (hidden here) the frame is scaled on the CPU into
# buffers of each output's size: the same picture and bars.
frame_scaled_on_the_cpu_without_viewporter() {
  KELVO_WAYLAND_HIDE=wp_viewporter start_saver || return 1
  both_outputs_show_the_frame || return 1
  wtype b
  ends_with 66 "B"
}

# ---- keys ----

# key_ends_saver NAME CODE WTYPE_ARGS...
key_ends_saver() {
  local name=$1 code=$2
  shift 2
  start_saver || return 1
  wtype "$@"
  ends_with "$code" "$name"
}
key_escape_ends_saver_with_27() { key_ends_saver Escape 27 -k Escape; }
key_f1_ends_saver_with_112() { key_ends_saver F1 112 -k F1; }
key_return_ends_saver_with_13() { key_ends_saver Return 13 -k Return; }
key_shift_ends_saver_with_16() { key_ends_saver Shift 16 -k Shift_L; }

# Keys with Alt, and Alt itself, let the saver run; a key then ends it.
alt_keys_do_not_end_saver() {
  start_saver || return 1
  wtype -M alt a -m alt
  still_running_after "Alt+A" || return 1
  wtype -k Alt_L
  still_running_after "Alt" || return 1
  wtype -k F10
  still_running_after "F10" || return 1
  wtype b
  ends_with 66 "B"
}

# A key held as the saver takes the focus repeats, as under X11, and SDL
# (and so the X11 saver) takes the repeat for a press.
held_key_repeats_as_on_x11() {
  wtype -P Return -s $((6000 * slowness)) -p Return &
  local holder=$!
  sleep 0.3
  start_app /s
  surfaces_shown 2 || { kill "$holder"; return 1; }
  local status=0
  ends_with 13 "Return held" || status=1
  kill "$holder" 2> /dev/null
  wait "$holder" 2> /dev/null
  return $status
}

# ---- the pointer ----

# From where the pointer rests, a move of a pixel keeps the saver (half a
# frame pixel on 1280 x 720); a move out of the box round the rest point
# ends it with the flags, 0.
small_move_keeps_saver_far_move_ends_it() {
  pointer_to 640 360 || return 1
  start_saver || return 1
  pointer "by 1 1" || return 1
  still_running_after "a move of one pixel" || return 1
  pointer "by 12 0" || return 1
  ends_with 0 "a move of 13 pixels"
}

# button_ends_saver CODE EXIT
button_ends_saver() {
  start_saver || return 1
  pointer "press $1" && pointer "release $1" || return 1
  ends_with "$2" "button $1"
}
left_button_ends_saver_with_1() { button_ends_saver 272 1; }
right_button_ends_saver_with_2() { button_ends_saver 273 2; }
middle_button_ends_saver_with_16() { button_ends_saver 274 16; }

# The wheel, a release and the side buttons let the saver run.
wheel_and_side_buttons_do_not_end_saver() {
  start_saver || return 1
  pointer "wheel 3" && pointer "wheel -2" || return 1
  still_running_after "the wheel" || return 1
  pointer "release 272" || return 1
  still_running_after "a release" || return 1
  pointer "press 275" && pointer "release 275" && pointer "press 276" && pointer "release 276" || return 1
  still_running_after "the side buttons" || return 1
  pointer "press 272" || return 1
  ends_with 1 "the left button"
}

# The pointer resting on the second output, over the middle of its frame:
# its surface's input counts as the first's.
button_on_the_second_output_ends_saver() {
  pointer_to $((1280 + 512)) 384 || return 1
  start_saver || return 1
  pointer "by 1 0" || return 1
  still_running_after "a move of one pixel on the second output" || return 1
  pointer "press 273" || return 1
  ends_with 2 "the right button on the second output"
}

# ---- pace and cost ----

# rates_of FILE: the steps a second of kelvo --fps's lines, from the third on.
rates_of() { awk '/steps\/s/ { if (++n >= 3) print $2 }' "$1"; }

# steps_between LOW HIGH: every line of a 5 s run gives LOW to HIGH steps a second.
steps_between() {
  start_saver --fps || return 1
  sleep 5
  local rates
  rates=$(rates_of "$work/err")
  [ "$(echo "$rates" | wc -w)" -ge 3 ] || { echo "too few --fps lines: $(cat "$work/err")"; return 1; }
  echo "$rates" | awk -v low="$1" -v high="$2" '$1 < low || $1 > high { bad = 1 } END { exit bad }' ||
    { echo "steps a second $(echo "$rates" | tr '\n' ' ')outside $1 to $2"; return 1; }
  wtype a
  ends_with 65 "A"
}

# At 60 Hz about 60 steps a second: headless sway's refreshes come about
# 18 ms apart at "60 Hz" (its timer starts after each render), so 50 to 65.
about_sixty_steps_at_60_hz() { steps_between 45 65; }

# At 120 Hz a step stays for two refreshes: about 60 again, not 120 (the
# headless output gives about 97 refreshes a second at "120 Hz").
about_sixty_steps_at_120_hz() {
  swaymsg_quiet output HEADLESS-1 mode 1280x720@120Hz && swaymsg_quiet output HEADLESS-2 mode 1024x768@120Hz ||
    { echo "sway took no 120 Hz mode"; return 1; }
  local status=0
  steps_between 40 65 || status=1
  swaymsg_quiet output HEADLESS-1 mode 1280x720@60Hz
  swaymsg_quiet output HEADLESS-2 mode 1024x768@60Hz
  return $status
}

# A busy loop would take all of a core; the steps take a small part of it
# (most of one in a sanitizer build, whose waits the hidden case shows).
saver_never_spins() {
  start_saver || return 1
  local hz before after percent limit=50
  [ "$slowness" -gt 1 ] && limit=90
  hz=$(getconf CLK_TCK)
  before=$(awk '{print $14 + $15}' "/proc/$APP_PID/stat")
  sleep 3
  after=$(awk '{print $14 + $15}' "/proc/$APP_PID/stat")
  percent=$(((after - before) * 100 / (3 * hz)))
  [ "$percent" -lt "$limit" ] || { echo "used $percent % of a core"; return 1; }
  wtype -k space
  ends_with 32 "space"
}

# Surfaces the compositor does not draw get no frame callbacks: with one of
# the two workspaces hidden the other paces the run; with both hidden it
# computes nothing (no --fps line, no processor time); shown again it goes
# on, and a key ends it.
hidden_surfaces_compute_nothing() {
  start_saver --fps || return 1
  swaymsg_quiet focus output HEADLESS-1 && swaymsg_quiet workspace 9 || return 1
  sleep 2.5
  [ -n "$(rates_of "$work/err" | tail -1 | awk '$1 >= 40')" ] ||
    { echo "the second output did not take over the pace: $(tail -2 "$work/err")"; return 1; }
  swaymsg_quiet focus output HEADLESS-2 && swaymsg_quiet workspace 10 || return 1
  sleep 1
  local lines ticks
  lines=$(wc -l < "$work/err")
  ticks=$(awk '{print $14 + $15}' "/proc/$APP_PID/stat")
  sleep 3
  [ "$(wc -l < "$work/err")" = "$lines" ] || { echo "steps while hidden: $(tail -1 "$work/err")"; return 1; }
  ticks=$(($(awk '{print $14 + $15}' "/proc/$APP_PID/stat") - ticks))
  [ "$ticks" -le 2 ] || { echo "$ticks ticks of processor time in 3 s while hidden"; return 1; }
  alive || { echo "ended while hidden"; return 1; }
  swaymsg_quiet workspace 2 && swaymsg_quiet focus output HEADLESS-1 && swaymsg_quiet workspace 1 || return 1
  sleep 2
  [ "$(wc -l < "$work/err")" -gt "$lines" ] || { echo "no steps once shown again"; return 1; }
  wtype a
  ends_with 65 "A once shown again"
}

# ---- outputs, the idle daemon, the connection ----

# An output made while the saver runs gets a surface with the frame
# between bars (1920 x 1080); keys still end the saver.
output_added_gets_a_surface() {
  start_saver || return 1
  swaymsg_quiet create_output || { echo "swaymsg could not make an output"; return 1; }
  surfaces_shown 3 || return 1
  sleep "$slowness"
  local third
  third=$(active_outputs | grep -v -e HEADLESS-1 -e HEADLESS-2 | head -1)
  shot "$third" "$work/third-a.png" && sleep 0.5 && shot "$third" "$work/third-b.png" || { echo "grim failed"; return 1; }
  letterboxed "$work/third-a.png" 1920 1080 && changes "$work/third-a.png" "$work/third-b.png" || return 1
  wtype a
  ends_with 65 "A"
}

# nested_sway_start: a sway nested in this one (its wayland back end) with
# two outputs, WL-1 and WL-2, which are windows here: closing such a window
# removes that output as unplugging a monitor does, which sway 1.7's
# headless outputs cannot (turning one off answers "Failed to commit
# output", and there is no unplug). Its sockets in $nested_wayland and
# $nested_ipc, its process in $nested_pid.
nested_sway_start() {
  local runtime=$sway_runtime/nested
  mkdir "$runtime" && chown --reference="$sway_runtime" "$runtime" && chmod 700 "$runtime" || return 1
  echo "xwayland disable" > "$runtime/config"
  chmod 644 "$runtime/config"
  env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$sway_runtime/$WAYLAND_DISPLAY" \
    WLR_BACKENDS=wayland WLR_WL_OUTPUTS=2 WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    "${sway_as_user[@]}" sway -c "$runtime/config" > "$work/nested.log" 2>&1 &
  nested_pid=$!
  local socket ipc
  for _ in $(seq $((100 * slowness))); do
    socket=$(ls "$runtime"/wayland-? 2> /dev/null | head -1) ipc=$(ls "$runtime"/sway-ipc.*.sock 2> /dev/null)
    if [ -S "$socket" ] && [ -S "$ipc" ] && SWAYSOCK=$ipc swaymsg -t get_outputs > /dev/null 2>&1; then
      nested_wayland=$socket nested_ipc=$ipc
      return 0
    fi
    kill -0 "$nested_pid" 2> /dev/null || break
    sleep 0.1
  done
  echo "the nested sway did not start: $(grep -m1 -E 'ERROR|[Ff]ail' "$work/nested.log")"
  return 1
}

# output_size NAME: its width and height in the compositor that SWAYSOCK names.
output_size() {
  swaymsg -t get_outputs -r | python3 -c 'import json, sys
for o in json.load(sys.stdin):
    if o["name"] == sys.argv[1]: print(o["rect"]["width"], o["rect"]["height"])' "$1"
}

# An output that goes while the saver runs takes its surface along, the
# saver going on on the other, which grew into the room left and shows the
# frame between bars; the last one gone ends it with 0, the compositor
# still there.
outputs_removed_one_by_one() {
  local outer=$SWAYSOCK width height
  nested_sway_start || return 1
  local -x WAYLAND_DISPLAY=$nested_wayland SWAYSOCK=$nested_ipc
  start_saver || return 1
  SWAYSOCK=$outer swaymsg_quiet '[title="WL-2$"] kill' || { echo "could not close the window of WL-2"; return 1; }
  sleep "$slowness"
  alive || { echo "ended when one output of two went: $(cat "$work/err")"; return 1; }
  [ "$(swaymsg -t get_tree | grep -c '"app_id": "kelvo"')" = 1 ] || { echo "not one surface left"; return 1; }
  read -r width height < <(output_size WL-1)
  shot WL-1 "$work/left-a.png" && sleep 0.5 && shot WL-1 "$work/left-b.png" || { echo "grim failed"; return 1; }
  letterboxed "$work/left-a.png" "$width" "$height" && changes "$work/left-a.png" "$work/left-b.png" || return 1
  SWAYSOCK=$outer swaymsg_quiet '[title="WL-1$"] kill' || { echo "could not close the window of WL-1"; return 1; }
  ends_with 0 "the last output gone" || return 1
  kill -0 "$nested_pid" 2> /dev/null || { echo "the nested sway ended, so the saver may have lost it instead"; return 1; }
}

# swayidle runs the saver after a second of no input, as README.md shows
# (in the background, so that swayidle goes on); the next timeout, a
# locker's place, still comes while the saver runs (the saver asks for no
# idle inhibition); a key ends the saver with its code.
swayidle_starts_saver_and_input_ends_it() {
  command -v swayidle > /dev/null || { echo "swayidle is not installed"; return 1; }
  cat > "$work/saver.sh" << SCRIPT
#!/bin/sh
KELVO_SETTINGS_DIR="$work" "$KELVO" /s 2> "$work/idle.err"
echo \$? > "$work/idle.status"
SCRIPT
  chmod 755 "$work/saver.sh"
  rm -f "$work/idle.status" "$work/later"
  swayidle -w timeout 1 "$work/saver.sh &" timeout 3 "touch $work/later" > "$work/swayidle.log" 2>&1 &
  idle_pid=$!
  local status=0 saver=""
  for _ in $(seq $((50 * slowness))); do
    find_program "$KELVO" && saver=$SAVER && break
    sleep 0.1
  done
  [ -n "$saver" ] || { echo "swayidle did not start the saver: $(cat "$work/swayidle.log")"; status=1; }
  if [ $status = 0 ]; then
    for _ in $(seq $((50 * slowness))); do
      [ -e "$work/later" ] && break
      sleep 0.1
    done
    [ -e "$work/later" ] || { echo "the later timeout did not come while the saver ran"; status=1; }
    ended "$saver" && { echo "the saver ended before any input: $(cat "$work/idle.err")"; status=1; }
  fi
  if [ $status = 0 ]; then
    sleep "$slowness"
    wtype a
    for _ in $(seq $((50 * slowness))); do
      [ -s "$work/idle.status" ] && break
      sleep 0.1
    done
    [ "$(cat "$work/idle.status" 2> /dev/null)" = 65 ] ||
      { echo "the saver ended with '$(cat "$work/idle.status" 2> /dev/null)', not 65: $(cat "$work/idle.err")"; status=1; }
  fi
  kill "$idle_pid" 2> /dev/null
  wait "$idle_pid" 2> /dev/null
  idle_pid=""
  if [ -n "$saver" ] && ! ended "$saver"; then end_programs "$saver"; fi
  return $status
}

terminate_signal_ends_saver() {
  start_saver || return 1
  kill -TERM "$APP_PID"
  ends_with 0 "SIGTERM"
}

# The compositor gone while the saver runs: one line, and 0, as the X11
# saver when its display goes away.
compositor_gone_ends_saver_with_one_line() {
  start_saver || return 1
  kill -KILL "$sway_pid"
  wait "$sway_pid" 2> /dev/null
  sway_pid=""
  one_line_and_zero "connection to the Wayland compositor was lost"
}

no_compositor_one_line() {
  WAYLAND_DISPLAY=kelvo-no-such-compositor start_app /s
  one_line_and_zero "cannot reach the Wayland compositor 'kelvo-no-such-compositor'"
}

refused_protocol_one_line() {
  KELVO_WAYLAND_HIDE=xdg_wm_base start_app /s
  one_line_and_zero "lacks xdg_wm_base"
}

# --x11 asks for the X server even here, and there is none; --root is the
# X11 saver's always.
x11_option_and_root_stay_on_x11() {
  start_app /s --x11
  one_line_and_zero "no X display for --x11" || return 1
  start_app --root
  one_line_and_zero "DISPLAY is not set"
}

run frame_on_both_outputs_letterboxed
run pointer_hidden_over_the_saver pointer
run frame_scaled_on_the_cpu_without_viewporter
run key_escape_ends_saver_with_27
run key_f1_ends_saver_with_112
run key_return_ends_saver_with_13
run key_shift_ends_saver_with_16
run alt_keys_do_not_end_saver
run held_key_repeats_as_on_x11
run small_move_keeps_saver_far_move_ends_it pointer
run left_button_ends_saver_with_1 pointer
run right_button_ends_saver_with_2 pointer
run middle_button_ends_saver_with_16 pointer
run wheel_and_side_buttons_do_not_end_saver pointer
run button_on_the_second_output_ends_saver pointer
run about_sixty_steps_at_60_hz
run about_sixty_steps_at_120_hz
run saver_never_spins
run hidden_surfaces_compute_nothing
run terminate_signal_ends_saver
run no_compositor_one_line
run refused_protocol_one_line
run x11_option_and_root_stay_on_x11
run swayidle_starts_saver_and_input_ends_it
run output_added_gets_a_surface
run outputs_removed_one_by_one
run compositor_gone_ends_saver_with_one_line

closing_line
