#!/usr/bin/env bash
# Runs the Windows build under Wine and checks it as a user of the screen
# saver would see it:
#   - the unit tests, through ctest and the cross-compiling emulator;
#   - the frames of kelvo-frames.exe against the native build's, bit for bit;
#   - the resources the program carries (name, icon, setup dialog template);
#   - kelvo.scr /s on a virtual desktop: the frame on screen, and the keys,
#     buttons and mouse moves that end it with their exit codes;
#   - kelvo.scr /s where the display mode cannot be switched (a wide X screen
#     without a virtual desktop): the frame scaled onto the screen between
#     black bars, the same input rules in frame coordinates, the screen's
#     mode untouched, and what the run costs; and the scaling itself, drawn
#     by kelvo-present-check.exe and read back; at Wine's 144 DPI; on two
#     monitors side by side (Xorg's dummy driver), the frame on each;
#   - kelvo.scr /s starting Wine's virtual desktop itself, the pointer far
#     from the centre: it runs until a key;
#   - the command letters that end the program at once;
#   - kelvo.scr /c, worked by kelvo-setup-driver.exe, and the settings file
#     it leaves in the Windows directory; kelvo.scr with no argument opens
#     the same dialog.
#
# usage: tests/wine/run.sh [--short] NATIVE_BUILD_DIR WINDOWS_BUILD_DIR
#
# --short runs the cases that tell whether the build works at all, for a
# machine that runs Windows programs slowly (the 32-bit build in an emulated
# virtual machine, tests/vm/run.sh): four frame runs against the native
# build's, the saver with and without the mode switch and starting the
# virtual desktop itself with a few inputs each, the setup dialog and its
# settings file, the command letters; the rest is shown as skipped. Every
# wait and time limit is multiplied by $KELVO_SLOWNESS (a whole number,
# default 1). Where $KELVO_WINE_PREFIXES holds a prepared prefix
# (wine-prefix-win32.tar or wine-prefix-win64.tar), the run starts from a
# copy of it instead of making one.
#
# KELVO_WINE_CASES=REGEX (an extended regular expression, as bash's =~
# takes it) runs only the cases whose names it matches, for working on a
# few of them where the whole run takes long; the others are shown as
# skipped. The names are those of the SKIPPED lines of a run that leaves
# them out: "resources", "saver ended by: key A", "setup: Checkers then OK",
# "saver that starts the virtual desktop itself (explorer)" and so on.
#
# The Windows build may be the 32-bit one (build-win32, run by 32-bit Wine in
# a win32 prefix) or the 64-bit one (build-win64, 64-bit Wine, win64 prefix):
# the processor kelvo.scr is built for decides, and everything else is the
# same for both. Needs Wine for that processor, Xvfb, xdotool, xdpyinfo and
# ImageMagick. Everything runs in a fresh Wine prefix under a temporary
# directory, on two private X displays; all of it is removed again at the
# end. Prints one line per case and "N passed, M failed, K skipped"; exits
# non-zero when a case failed, and with 2, after the log that tells why, when
# the run could not be set up.
set -u
# shellcheck source=tests/lib/testing.sh
source "$(dirname "$(realpath "$0")")/../lib/testing.sh"

short=false
if [[ ${1:-} == --short ]]; then
  short=true
  shift
fi
if [[ $# -ne 2 ]]; then
  echo "usage: $0 [--short] NATIVE_BUILD_DIR WINDOWS_BUILD_DIR" >&2
  exit 2
fi
slowness=${KELVO_SLOWNESS:-1}
[[ $slowness =~ ^[1-9][0-9]*$ ]] || { echo "KELVO_SLOWNESS must be a whole number from 1, not '$slowness'" >&2; exit 2; }
chosen_cases=${KELVO_WINE_CASES:-}
if [[ -n $chosen_cases ]]; then
  [[ x =~ $chosen_cases ]]
  [[ $? -ne 2 ]] || { echo "KELVO_WINE_CASES is not a regular expression: '$chosen_cases'" >&2; exit 2; }
fi
native_dir=$(realpath "$1")
win_dir=$(realpath "$2")
here=$(dirname "$(realpath "$0")")

need_tools wineserver Xvfb xdotool xdpyinfo import convert compare timeout ctest od getconf
for file in "$native_dir/kelvo-frames" "$win_dir/kelvo.scr" "$win_dir/kelvo-frames.exe" \
  "$win_dir/kelvo-setup-driver.exe" "$win_dir/kelvo-present-check.exe"; do
  [[ -f $file ]] || { echo "missing $file (build both trees first)" >&2; exit 2; }
done

# The processor a Windows program is built for, from the machine field of its
# PE header: i386, x86-64, or what else the file holds. The header's offset
# is a little-endian word, as od reads it on x86.
pe_machine() {
  local header machine
  header=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  if [[ $(od -An -tx1 -j"${header:-0}" -N4 "$1" 2>/dev/null | tr -d ' ') != 50450000 ]]; then
    echo "no PE header"
    return
  fi
  machine=$(od -An -tx1 -j$((header + 4)) -N2 "$1" | tr -d ' ')
  case $machine in
    4c01) echo i386 ;;
    6486) echo x86-64 ;;
    *) echo "machine field $machine" ;;
  esac
}

processor=$(pe_machine "$win_dir/kelvo.scr")
case $processor in
  i386) wine_arch=win32 ;;
  x86-64) wine_arch=win64 ;;
  *) echo "$win_dir/kelvo.scr: not a program for i386 or x86-64 ($processor)" >&2; exit 2 ;;
esac
find_wine "$processor" || { echo "cannot run $win_dir/kelvo.scr: $wine_problem" >&2; exit 2; }
echo "$processor build, run by $wine ($wine_version) in a $wine_arch prefix"

begin_testing wine
export WINEPREFIX=$work/prefix WINEARCH=$wine_arch WINELOADER=$wine WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml="
saver_pid=

stop_programs() {
  if [[ -n $saver_pid ]]; then
    kill "$saver_pid" 2>/dev/null
    wait "$saver_pid" 2>/dev/null
  fi
  timeout "$(slow 20)" wineserver -k 2>/dev/null
}

# Z: is the root of the Linux file system in every Wine prefix.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# write_bytes HEX FILE: writes the bytes that HEX spells, two digits each.
# shellcheck disable=SC2001  # sed, for the back-reference
write_bytes() { printf '%b' "$(sed 's/../\\x&/g' <<<"$1")" >"$2"; }
file_bytes() { if [[ -e $1 ]]; then od -An -tx1 -v "$1" | tr -d ' \n'; else echo none; fi; }
now() { date +%s.%N; }
seconds_since() { awk -v start="$1" -v end="$(now)" 'BEGIN { printf "%.1f", end - start }'; }
less_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
# Waits and limits as this machine needs them: pause SECONDS sleeps them
# times the slowness, slow N is N times it.
pause() { sleep "$(awk -v s="$1" -v k="$slowness" 'BEGIN { print s * k }')"; }
slow() { echo $(($1 * slowness)); }
# The cases of the short list run always, the others only in a full run;
# not_in_short NAME says so for a case left out.
not_in_short() { skip "$1" "not in the short list (--short); run in full without it"; }
# chosen NAME: true when $KELVO_WINE_CASES, if set, matches the case NAME;
# else the case is shown as skipped.
chosen() {
  [[ -z $chosen_cases || $1 =~ $chosen_cases ]] && return 0
  skip "$1" "not matched by KELVO_WINE_CASES"
  return 1
}
# keep_in_short ARRAY NAME...: the cases of ARRAY ("name|..." entries),
# labelled LABEL: NAME with the label in $case_label; in a short run those
# not named are dropped and shown as skipped, and so are those that
# $KELVO_WINE_CASES does not match.
keep_in_short() {
  local -n cases=$1
  shift
  local kept=() entry name found
  for entry in "${cases[@]}"; do
    found=true
    if [[ $short == true ]]; then
      found=false
      for name in "$@"; do [[ ${entry%%|*} == "$name" ]] && found=true; done
    fi
    if [[ $found == false ]]; then
      not_in_short "$case_label: ${entry%%|*}"
    elif chosen "$case_label: ${entry%%|*}"; then
      kept+=("$entry")
    fi
  done
  cases=("${kept[@]}")
}

# The exit code of a Wine run that must end by itself within the limit.
run_wine() {
  local limit=$1
  shift
  timeout -k 5 "$(slow "$limit")" "$wine" "$@"
}

# setup_step NAME LIMIT ARGS...: one Wine step of setting up the run, its
# output kept in a log of its own; when it fails, that log, and the run ends.
setup_step() {
  local limit=$2 log=$work/logs/$1.log code
  shift 2
  run_wine "$limit" "$@" >"$log" 2>&1
  code=$?
  [[ $code -eq 0 ]] && return
  echo "setting up Wine failed: $wine $* gave exit code $code; its output:" >&2
  cat "$log" >&2
  exit 2
}

# The white root window (-wr) shows where the saver's screen ends. The
# screen without a virtual desktop is wider than 4:3, so that the frame
# scaled onto it has bars at the sides: 1024 x 768 at 2x from column 128.
start_xvfb 1024x768 -wr
desktop_display=$xvfb_display
wide_size=1280x768 wide_left=128 wide_scale=2
start_xvfb $wide_size -wr
plain_display=$xvfb_display
mkdir -p "$work/logs"
windows_dir=$WINEPREFIX/drive_c/windows
ini=$windows_dir/kelvo.ini

# A fresh prefix. Its first start is the slow part of the whole run, so a
# prepared one is copied where there is one.
started=$(now)
export DISPLAY=$plain_display
prepared=${KELVO_WINE_PREFIXES:-/nonexistent}/wine-prefix-$wine_arch.tar
if [[ -f $prepared ]]; then
  mkdir -p "$WINEPREFIX" && tar -xf "$prepared" -C "$WINEPREFIX" || { echo "cannot unpack $prepared" >&2; exit 2; }
else
  setup_step wineboot 600 wineboot -i
fi
setup_step renderer 60 reg add 'HKCU\Software\Wine\Direct3D' /v renderer /d gdi /f
timeout "$(slow 60)" wineserver -w
echo "prefix ready in $(seconds_since "$started") s"

# --- The saver on screen ----------------------------------------------------
# start_saver X Y CENTRE_X CENTRE_Y: starts kelvo.scr /s with the pointer on
# screen position X Y and waits for its window and for the pointer on the
# frame's centre, where the saver puts it (input before that would race the
# saver's own placement of the pointer, which a loaded machine can delay
# well past the window's appearance); false when either does not come.
start_saver() {
  xdotool mousemove "$1" "$2"
  run_wine 120 "$win_dir/kelvo.scr" /s &
  saver_pid=$!
  local window=0
  for _ in $(seq "$(slow 300)"); do
    if [[ $window -eq 0 ]] && xdotool search --name '^k\.e\.l\.v\.o$' >/dev/null 2>&1; then
      window=1
    fi
    if [[ $window -eq 1 && $(xdotool getmouselocation | awk '{ print $1, $2 }') == "x:$3 y:$4" ]]; then
      pause 1.5 # the first frames
      kill -0 "$saver_pid" 2>/dev/null
      return
    fi
    kill -0 "$saver_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Sets saver_code to the saver's exit code once it has ended by itself
# within 15 s, else to "running" (and stops it).
wait_for_saver() {
  for _ in $(seq "$(slow 150)"); do
    if ! kill -0 "$saver_pid" 2>/dev/null; then
      wait "$saver_pid"
      saver_code=$?
      saver_pid=
      return
    fi
    sleep 0.1
  done
  kill "$saver_pid" 2>/dev/null
  wait "$saver_pid" 2>/dev/null
  saver_pid=
  saver_code=running
}

# Largest and smallest channel value of a region of a screenshot, 0 to 255.
region_max() { convert "$1" -crop "$2" +repage -format '%[fx:int(255*maxima)]' info:; }
region_min() { convert "$1" -crop "$2" +repage -format '%[fx:int(255*minima)]' info:; }
region_colours() { convert "$1" -crop "$2" +repage -format '%k' info:; }
screen_size() { xdpyinfo | awk '/dimensions:/ { print $2 }'; }

check_frame_on_screen() {
  local first=$work/logs/screen1.png second=$work/logs/screen2.png problems=()
  import -window root "$first"
  pause 0.5
  import -window root "$second"
  # The frame fills the top left 512 x 384 of the desktop, which has shrunk
  # to that size; beyond it lies the white root window.
  for edge in 512x1+0+0 512x1+0+383 1x384+0+0 1x384+511+0; do
    [[ $(region_max "$first" $edge) -eq 0 ]] || problems+=("border $edge not black")
  done
  for outside in 1x384+512+0 512x1+0+384; do
    [[ $(region_min "$first" $outside) -eq 255 ]] || problems+=("screen beyond 512x384 at $outside")
  done
  local colours changed saturation
  colours=$(region_colours "$first" 510x382+1+1)
  # A palettised mode shows 256 colours at most, and so does the Checkers
  # picture, which the run may choose: it is grey (no pixel has saturation),
  # and its frames hold all 256 greys. Any other frame has thousands.
  saturation=$(convert "$first" -crop 510x382+1+1 +repage -colorspace HSL -channel G -separate +channel \
    -format '%[fx:int(255*maxima)]' info:)
  if [[ $saturation -eq 0 ]]; then
    [[ $colours -gt 200 ]] || problems+=("only $colours greys inside the border")
  else
    [[ $colours -gt 256 ]] || problems+=("only $colours colours inside the border")
  fi
  changed=$(compare -metric AE "$first" "$second" null: 2>&1)
  [[ ${changed%%.*} -gt 1000 ]] 2>/dev/null || problems+=("only $changed pixels changed in half a second")
  if [[ ${#problems[@]} -eq 0 ]]; then
    pass "saver shows a 512x384 frame with a black border and moving ripples ($colours colours, $changed pixels changed)"
  else
    fail "saver frame on screen" "${problems[*]}"
  fi
}

# Once the saver has ended, the desktop has its former 1024x768 again.
check_mode_restored() {
  local shot=$work/logs/after.png
  for _ in $(seq "$(slow 50)"); do
    import -window root "$shot"
    if [[ $(region_max "$shot" 1x1+1000+700) -lt 255 ]]; then
      pass "display mode given back after the saver"
      return
    fi
    sleep 0.1
  done
  fail "display mode given back after the saver" "the desktop still ends at 512x384"
}

# Processor time of the processes of this run's Wine prefix (the saver,
# wineserver and Wine's own services), in clock ticks: all of them, and the
# saver's process alone.
prefix_ticks() {
  local all=0 saver=0 pid ticks
  for pid in $(pgrep -d ' ' .); do
    grep -qszFx "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" || continue
    ticks=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null) || continue
    all=$((all + ${ticks:-0}))
    grep -qs 'kelvo\.scr' "/proc/$pid/cmdline" && saver=$((saver + ${ticks:-0}))
  done
  echo "$all $saver"
}

# Without the mode switch: the frame scaled by 2 onto the wide screen's
# 1024 x 768 from column 128, black bars at the sides, moving, with the
# screen's mode as it was. Prints what the run costs.
# What is wrong with the frame on the wide screen, in frame_problems (none:
# empty); the colours of the frame and the pixels changed in half a second
# in frame_colours and frame_changed.
scaled_frame_problems() {
  local first=$work/logs/wide1.png second=$work/logs/wide2.png problems=() colours=0 changed size pointer
  local frame_area=1024x768+$wide_left+0
  # The first frames come once DirectDraw has refused the mode.
  for _ in $(seq "$(slow 50)"); do
    import -window root "$first"
    colours=$(region_colours "$first" "$frame_area")
    [[ $colours -gt 50 ]] && break
    sleep 0.2
  done
  pause 0.5
  import -window root "$second"
  [[ $colours -gt 50 ]] || problems+=("only $colours colours where the frame should be")
  for bar in 128x768+0+0 128x768+1152+0; do
    [[ $(region_max "$first" $bar) -eq 0 ]] || problems+=("bar $bar not black")
  done
  # The frame's own black border, 2 screen pixels wide, at its four edges.
  for edge in 1024x2+128+0 1024x2+128+766 2x768+128+0 2x768+1150+0; do
    [[ $(region_max "$first" $edge) -eq 0 ]] || problems+=("frame border $edge not black")
  done
  changed=$(compare -metric AE "$first" "$second" null: 2>&1)
  [[ ${changed%%.*} -gt 1000 ]] 2>/dev/null || problems+=("only $changed pixels changed in half a second")
  size=$(screen_size)
  [[ $size == "$wide_size" ]] || problems+=("the screen is $size while the saver runs")
  # The frame's centre, pixel (256, 192), is shown from screen (640, 384).
  pointer=$(xdotool getmouselocation | awk '{ print $1, $2 }')
  [[ $pointer == "x:640 y:384" ]] || problems+=("the pointer is at $pointer, not on the frame's centre")
  frame_problems=("${problems[@]}") frame_colours=$colours frame_changed=$changed
}

check_scaled_frame_on_screen() {
  scaled_frame_problems
  if [[ ${#frame_problems[@]} -eq 0 ]]; then
    pass "saver without the mode switch shows the frame at 2x between black bars, moving, pointer on its centre, screen still $wide_size ($frame_colours colours, $frame_changed pixels changed)"
  else
    fail "saver without the mode switch: frame on screen" "${frame_problems[*]}"
  fi

  local ticks_per_second ticks_before ticks_after seconds=5
  ticks_per_second=$(getconf CLK_TCK)
  read -r -a ticks_before <<<"$(prefix_ticks)"
  sleep $seconds
  read -r -a ticks_after <<<"$(prefix_ticks)"
  awk -v all=$((ticks_after[0] - ticks_before[0])) -v saver=$((ticks_after[1] - ticks_before[1])) \
    -v hz="$ticks_per_second" \
    -v s=$seconds 'BEGIN { printf "cost without the mode switch: kelvo.scr %.1f %% of a core, all processes of the Wine prefix %.1f %%, over %d s\n", 100 * saver / hz / s, 100 * all / hz / s, s }'
}

check_screen_size_kept() {
  local size
  size=$(screen_size)
  if [[ $size == "$wide_size" ]]; then
    pass "screen mode untouched by the saver without the mode switch ($size before, during and after)"
  else
    fail "screen mode untouched by the saver without the mode switch" "the screen is $size after the run"
  fi
}

# Without a virtual desktop no Wine window is left to see a key or button
# let go after the saver has ended, and Wine would start the next saver with
# it held down: a fresh wineserver forgets it.
restart_wine() {
  timeout "$(slow 60)" wineserver -k
  timeout "$(slow 60)" wineserver -w
}

# run_saver_cases LEFT SCALE POINTER FIRST_CHECK AFTER_CHECK BETWEEN CASE...:
# runs the saver once per case, with the frame shown at SCALE from screen
# column LEFT, the pointer at POINTER ("X Y" on the screen, or "centre" for
# the frame's centre) when it starts, and BETWEEN after each run. The first
# run is also checked on screen (FIRST_CHECK, once the saver shows, and then
# that mouse moves inside the centre box do not end it) and after it has
# ended (AFTER_CHECK). A case is "name|what the user does|what follows once
# the saver has ended|exit code" (the wParam of the message that ended the
# run). Keys and buttons are let go only after the run, so that the next run
# does not start with one still held down. The mouse moves of the cases are
# written for the frame at 1x from column 0: they are mapped to the screen
# here.
run_saver_cases() {
  local left=$1 scale=$2 pointer=$3 first_check=$4 after_check=$5 between=$6 first=1
  local entry name action release expected label
  shift 6
  on_screen() { echo $((left + $1 * scale)) $(($2 * scale)); }
  local centre
  centre=$(on_screen 256 192)
  [[ $pointer == centre ]] && pointer=$centre
  label=saver
  [[ $scale -ne 1 ]] && label="saver without the mode switch"
  for entry in "$@"; do
    IFS='|' read -r name action release expected <<<"$entry"
    # shellcheck disable=SC2086  # two words each, x and y
    if ! start_saver $pointer $centre; then
      wait_for_saver
      fail "$label ended by $name" "no saver window with the pointer on its centre (exit $saver_code)"
      continue
    fi
    if [[ $first -eq 1 ]]; then
      $first_check
      # The corners of the box around the centre.
      # shellcheck disable=SC2046
      xdotool mousemove $(on_screen 257 193)
      pause 0.5
      # shellcheck disable=SC2046
      xdotool mousemove $(on_screen 254 191)
      pause 1
      if kill -0 "$saver_pid" 2>/dev/null; then
        pass "$label keeps running after mouse moves inside the centre box"
      else
        fail "$label keeps running after mouse moves inside the centre box" "it ended"
      fi
    fi
    if [[ $action == "xdotool mousemove "* ]]; then
      # shellcheck disable=SC2086,SC2046
      action="xdotool mousemove $(on_screen ${action#xdotool mousemove })"
    fi
    $action
    wait_for_saver
    $release
    if [[ $saver_code == "$expected" ]]; then
      pass "$label ended by $name with exit code $expected"
    else
      fail "$label ended by $name" "exit $saver_code, expected $expected"
    fi
    if [[ $first -eq 1 ]]; then
      $after_check
      first=0
    fi
    $between
  done
}

# --- Without a virtual desktop the mode switch fails ------------------------
# The frame is scaled onto the screen as it is. First the scaling alone: a
# known frame drawn at 2x into a window and read back.
if chosen "frame scaled by exactly 2 into a window"; then
  output=$(run_wine 60 "$win_dir/kelvo-present-check.exe" 2>&1)
  code=$?
  output=${output//$'\r'/}
  if [[ $code -eq 0 && $output == ok ]]; then
    pass "frame scaled by exactly 2 into a window: 2x2 blocks of each pixel, black bars, nothing outside the window"
  else
    fail "frame scaled by exactly 2 into a window" "exit $code: $(head -5 <<<"$output" | paste -sd ';')"
  fi
fi

size=$(screen_size)
[[ $size == "$wide_size" ]] || fail "screen before the saver without the mode switch" "$size, not $wide_size"
fallback_cases=(
  "key A|xdotool keydown a|xdotool keyup a|65"
  "mouse move outside the centre box|xdotool mousemove 300 192|true|0"
  "left button|xdotool mousedown 1|xdotool mouseup 1|1"
  "right button|xdotool mousedown 3|xdotool mouseup 3|2"
  "middle button|xdotool mousedown 2|xdotool mouseup 2|16"
)
case_label="saver without the mode switch ended by"
keep_in_short fallback_cases "key A" "mouse move outside the centre box"
# The saver puts the pointer on the frame's centre itself: it starts in the
# left bar.
run_saver_cases $wide_left $wide_scale "10 10" check_scaled_frame_on_screen check_screen_size_kept restart_wine \
  "${fallback_cases[@]}"

# --- At Wine's 144 DPI ------------------------------------------------------
# Wine's DPI setting at 150 %, which lays the setup dialog out half as large
# again: the saver still draws the frame at the screen's real pixels, with
# the pointer on its centre, and a key still ends it. (What Windows does
# with a program that declares no DPI awareness, stretching its window as a
# bitmap, Wine does not do; see the README.)
# The setup dialog's width on screen, in pixels.
setup_dialog_width() {
  run_wine 60 "$win_dir/kelvo.scr" /c &
  local pid=$! window="" width=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Kelvo Setup$' 2>/dev/null | head -1)
    [[ -n $window ]] && break
    sleep 0.1
  done
  [[ -n $window ]] && width=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  restart_wine
  echo "${width:-0}"
}
if [[ $short == true ]]; then
  not_in_short "saver at Wine's 144 DPI"
elif chosen "saver at Wine's 144 DPI"; then
  dialog_width_96=$(setup_dialog_width)
  setup_step dpi 60 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f
  restart_wine
  dialog_width_144=$(setup_dialog_width)
  frame_problems=()
  if start_saver 10 10 640 384; then
    scaled_frame_problems
    xdotool keydown a
    wait_for_saver
    xdotool keyup a
    [[ $saver_code == 65 ]] || frame_problems+=("exit $saver_code after key A, expected 65")
  else
    wait_for_saver
    frame_problems+=("no saver window with the pointer on its centre (exit $saver_code)")
  fi
  # 1.5 times as wide, give or take the frame's few pixels.
  awk -v a="$dialog_width_96" -v b="$dialog_width_144" 'BEGIN { exit !(a > 0 && b >= 1.4 * a && b <= 1.6 * a) }' ||
    frame_problems+=("the setup dialog is $dialog_width_144 pixels wide at 144 DPI, $dialog_width_96 at 96: the setting did not take")
  if [[ ${#frame_problems[@]} -eq 0 ]]; then
    pass "at Wine's 144 DPI (setup dialog $dialog_width_96 -> $dialog_width_144 pixels wide) the saver without the mode switch still draws the frame at 2x of the real pixels, pointer on its centre; key A ends it with 65"
  else
    fail "saver at Wine's 144 DPI" "${frame_problems[*]}"
  fi
  setup_step dpi-back 60 reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f
  restart_wine
fi

# --- Two monitors side by side, without the mode switch ----------------------
# Xorg's dummy driver with two outputs that xrandr places side by side, a
# 4:3 one and a wider one, which Wine reports as two monitors. The frame is
# drawn on both, each as large as it fits with black bars, the same frame on
# both; a move on the second monitor ends the run as one on the first does.
two_monitors() {
  local first=$work/logs/monitors1.png second=$work/logs/monitors2.png problems=() colours changed region
  # The frames fitted into them, and the second monitor's bars.
  local frame_regions=(1024x768+0+0 960x720+1184+0) bars=(160x720+1024+0 160x720+2144+0)
  if ! start_saver 5 5 512 384; then
    wait_for_saver
    echo "no saver window with the pointer on the first monitor's centre (exit $saver_code)"
    return 1
  fi
  for _ in $(seq "$(slow 50)"); do
    import -window root "$first"
    [[ $(region_colours "$first" "${frame_regions[1]}") -gt 50 ]] && break
    sleep 0.2
  done
  pause 0.5
  import -window root "$second"
  local index=0
  for region in "${frame_regions[@]}"; do
    colours=$(region_colours "$first" "$region")
    [[ $colours -gt 50 ]] || problems+=("only $colours colours in the frame at $region")
    convert "$first" -crop "$region" +repage "$work/logs/monitor$index-a.png"
    convert "$second" -crop "$region" +repage "$work/logs/monitor$index-b.png"
    changed=$(compare -metric AE "$work/logs/monitor$index-a.png" "$work/logs/monitor$index-b.png" null: 2>&1)
    [[ ${changed%%.*} -gt 1000 ]] 2>/dev/null || problems+=("only $changed pixels changed in half a second at $region")
    convert "$work/logs/monitor$index-a.png" -resize '256x192!' "$work/logs/monitor$index-small.png"
    index=$((index + 1))
  done
  for region in "${bars[@]}"; do
    [[ $(region_max "$first" "$region") -eq 0 ]] || problems+=("bar $region not black")
  done
  # The same frame on both: the two brought to one size differ little
  # (a frame apart at most, where the shot fell between the two draws).
  local difference
  difference=$(compare -metric RMSE "$work/logs/monitor0-small.png" "$work/logs/monitor1-small.png" null: 2>&1 |
    sed 's/.*(\(.*\))/\1/')
  awk -v d="$difference" 'BEGIN { exit !(d < 0.08) }' ||
    problems+=("the two monitors show different pictures (normalised RMSE $difference)")
  xdotool mousemove 1700 300
  wait_for_saver
  [[ $saver_code == 0 ]] || problems+=("a move on the second monitor ended it with $saver_code, expected 0")
  [[ ${#problems[@]} -eq 0 ]] || { echo "${problems[*]}"; return 1; }
  echo "RMSE between the monitors' frames $difference"
}
if [[ $short == true ]]; then
  not_in_short "saver on two monitors side by side"
elif ! chosen "saver on two monitors side by side"; then
  true
elif start_xorg_dummy; then
  monitors_display=$xvfb_display
  if DISPLAY=$monitors_display xrandr --output DUMMY0 --mode 1024x768 --pos 0x0 &&
    DISPLAY=$monitors_display xrandr --addmode DUMMY1 1280x720 &&
    DISPLAY=$monitors_display xrandr --output DUMMY1 --mode 1280x720 --pos 1024x0 &&
    DISPLAY=$monitors_display xrandr >/dev/null; then
    # That last query probes the outputs; Wine reads them without probing,
    # and before it saw only the first monitor.
    restart_wine
    export DISPLAY=$monitors_display
    run_case "saver without the mode switch on two monitors side by side (1024x768, 1280x720): the same moving frame on each, fitted with black bars; a move on the second ends it with 0" two_monitors
    export DISPLAY=$plain_display
    restart_wine
  else
    skip "saver on two monitors side by side" "xrandr could not set up the dummy driver's monitors"
  fi
else
  skip "saver on two monitors side by side" "$xorg_problem"
fi

# --- The saver that starts the virtual desktop itself -------------------------
# Started by explorer /desktop=NAME,SIZE, or with a desktop set in the
# registry (as winecfg sets it) while none runs, the saver's window appears
# while the desktop comes up, which moves and clips the pointer, and the
# mode switch to 512 x 384 clips it again: none of it may end the run. The
# pointer starts far from where the saver puts it. The exit code of a saver
# that explorer starts comes through a command prompt that waits for it.
# True while a kelvo.scr of this run's Wine prefix runs (other prefixes on
# the machine may run one too): a process whose command line starts with it.
saver_running() {
  local pid
  for pid in $(pgrep -f 'kelvo\.scr'); do
    grep -qszFx "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" || continue
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qE '^[^ ]*kelvo\.scr( |$)' && return 0
  done
  return 1
}

own_desktop() {  # how: explorer or registry
  local code_file=$work/logs/own-desktop-code.txt problems=() shot=$work/logs/own-desktop.png colours
  start_xvfb 1280x960
  local display=$xvfb_display
  rm -f "$code_file"
  DISPLAY=$display xdotool mousemove 900 700
  if [[ $1 == explorer ]]; then
    DISPLAY=$display run_wine 120 explorer "/desktop=kelvo-$1,1280x960" cmd /v:on /c \
      "start /wait $(windows_path "$win_dir/kelvo.scr") /s & echo !errorlevel! > $(windows_path "$code_file")" &
  else
    setup_step own-desktop 60 reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d "kelvo-$1" /f
    setup_step own-desktop-size 60 reg add 'HKCU\Software\Wine\Explorer\Desktops' /v "kelvo-$1" /d 1280x960 /f
    DISPLAY=$display run_wine 120 "$win_dir/kelvo.scr" /s &
  fi
  saver_pid=$!
  # The desktop comes up first, which takes a while on a loaded machine.
  local waited=0
  while ! saver_running && kill -0 "$saver_pid" 2>/dev/null && [[ $waited -lt $(slow 600) ]]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  if ! saver_running; then
    problems+=("no saver within $(slow 60) s")
  else
    # Long enough for the desktop's and the mode switch's moves, however
    # slowly the saver starts.
    pause 10
    # Where programs run slowly, the first frames may come later still.
    for _ in $(seq "$slowness"); do
      DISPLAY=$display import -window root "$shot"
      colours=$(region_colours "$shot" 510x382+1+1)
      [[ $colours -gt 50 ]] && break
      sleep 1
    done
    [[ $colours -gt 50 ]] || problems+=("only $colours colours where the 512x384 frame should be")
    if ! saver_running; then
      problems+=("the saver ended within $(slow 10) s")
    else
      DISPLAY=$display xdotool keydown a
    fi
  fi
  wait_for_saver
  DISPLAY=$display xdotool keyup a
  [[ $1 == explorer ]] && saver_code=$(tr -dc '0-9' <"$code_file" 2>/dev/null)
  [[ $saver_code == 65 ]] || problems+=("exit ${saver_code:-unknown} after key A, expected 65")
  [[ $1 == registry ]] && timeout "$(slow 60)" "$wine" reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1
  restart_wine
  [[ ${#problems[@]} -eq 0 ]] || { echo "${problems[*]}"; return 1; }
}
own_desktop_explorer() { own_desktop explorer; }
own_desktop_registry() { own_desktop registry; }
ways=(explorer registry)
if [[ $short == true ]]; then
  ways=(explorer)
  not_in_short "saver that starts the virtual desktop itself (registry)"
fi
for how in "${ways[@]}"; do
  chosen "saver that starts the virtual desktop itself ($how)" || continue
  run_case "saver that starts the virtual desktop itself ($how), pointer far from the centre: runs 10 s, key A ends it with 65" \
    "own_desktop_$how"
done

# --- Everything else on a virtual desktop, where the mode switch works -----
export DISPLAY=$desktop_display
setup_step desktop 60 reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
setup_step desktop-size 60 reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f
timeout "$(slow 60)" wineserver -w
# Kept running, so that each of the many short runs below starts quickly.
wineserver -p
# The desktop comes up before the first program that makes windows, and
# stays up to the end. A program that starts it itself makes its windows
# while the desktop comes up, which under emulation takes 10 s and more: a
# dialog made so once failed (X error BadWindow, on its parent, the
# desktop's X window) and the program died. And Wine closes a desktop a
# second after its last program has ended, so that every program would
# start it again. A command prompt waiting on its input keeps it; explorer
# starts it; it is up once its X window is there with its title.
mkfifo "$work/desktop-holder"
"$wine" cmd <>"$work/desktop-holder" >"$work/logs/desktop-holder.log" 2>&1 &
"$wine" explorer /desktop=Default,1024x768 >"$work/logs/desktop-explorer.log" 2>&1 &
deadline=$((SECONDS + $(slow 60)))
until xdotool search --name '^Default - Wine desktop$' >/dev/null 2>&1; do
  if [[ $SECONDS -ge $deadline ]]; then
    echo "setting up Wine failed: the virtual desktop's window did not appear within $(slow 60) s; explorer's output:" >&2
    cat "$work/logs/desktop-explorer.log" >&2
    exit 2
  fi
  sleep 0.1
done

# What the program carries, as Windows reads it.
# The version is the project's, from the build's cache.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_dir/CMakeCache.txt")
sed -e "s/@VERSION@/$version/g" -e "s/@NUMBERS@/$version.0/g" "$here/expected_resources.txt" >"$work/logs/expected_resources.txt"
if ! chosen resources; then
  true
elif run_wine 60 "$win_dir/kelvo-setup-driver.exe" --resources "$(windows_path "$win_dir/kelvo.scr")" |
  tr -d '\r' >"$work/logs/resources.txt" && diff -u "$work/logs/expected_resources.txt" "$work/logs/resources.txt" \
  >"$work/logs/resources.diff"; then
  pass "resources: name, icon, version and setup dialog template"
else
  fail "resources" "differ from expected_resources.txt"
  cat "$work/logs/resources.diff"
fi

# Unit tests, each run under Wine by ctest.
if [[ $short == true ]]; then
  not_in_short "unit tests under Wine"
elif ! chosen "unit tests under Wine"; then
  true
elif (cd "$win_dir" && timeout 1800 ctest --output-on-failure -j 2 >"$work/logs/ctest.log" 2>&1); then
  pass "unit tests under Wine ($(grep -o 'out of [0-9]*' "$work/logs/ctest.log" | tail -1 | tr -dc '0-9') tests)"
else
  fail "unit tests under Wine" "ctest failed"
  tail -40 "$work/logs/ctest.log"
fi

# The same frames on Linux and on Windows: every seed with every setting,
# or in a short run each setting once, over fewer frames (a cross-fade of
# the cycle among them).
frames=3000
runs=()
for seed in 1 1700000000 4294967295; do
  for name in picture0 picture1 picture2 cycle; do runs+=("$seed:$name"); done
done
if [[ $short == true ]]; then
  frames=600
  runs=(1:picture0 1700000000:picture1 4294967295:picture2 1:cycle)
  not_in_short "the other 8 of the 12 frame runs, of 3000 frames each"
fi
for setting in picture0:0100 picture1:0101 picture2:0102 cycle:02; do
  name=${setting%%:*}
  mkdir -p "$work/settings/$name"
  write_bytes "${setting#*:}" "$work/settings/$name/kelvo.ini"
done
for run in "${runs[@]}"; do
  seed=${run%%:*} name=${run#*:}
  chosen "same frames on Linux and Windows: seed $seed, $name" || continue
  directory=$work/settings/$name
  out=$work/logs/crc-$name-$seed
  "$native_dir/kelvo-frames" --seed "$seed" --frames $frames --settings-dir "$directory" --crc >"$out.linux" &
  native_pid=$!
  run_wine 600 "$win_dir/kelvo-frames.exe" --seed "$seed" --frames $frames \
    --settings-dir "$(windows_path "$directory")" --crc | tr -d '\r' >"$out.windows"
  wait "$native_pid"
  lines=$(wc -l <"$out.linux")
  if [[ $lines -eq $frames ]] && cmp -s "$out.linux" "$out.windows"; then
    pass "same $frames frames on Linux and Windows ($processor): seed $seed, $name"
  else
    first=$(cmp "$out.linux" "$out.windows" 2>&1 | head -1)
    fail "same $frames frames on Linux and Windows ($processor): seed $seed, $name" "$lines Linux frames; ${first:-?}"
  fi
done

# Letters other than c and s end the program at once, where /s would run
# until the user stops it.
for arguments in "/p 123" "/a" "/x" "-P"; do
  chosen "kelvo.scr $arguments" || continue
  started=$(now)
  # shellcheck disable=SC2086  # the letter and its argument are separate words
  run_wine 30 "$win_dir/kelvo.scr" $arguments
  code=$?
  elapsed=$(seconds_since "$started")
  if [[ $code -eq 0 ]] && less_than "$elapsed" "$(slow 10)"; then
    pass "kelvo.scr $arguments ends at once with 0 (${elapsed} s)"
  else
    fail "kelvo.scr $arguments" "exit $code after ${elapsed} s"
  fi
done

# --- The saver on the virtual desktop, where the mode switch works ----------
# The desktop shrinks to 512 x 384 and shows the frame as it is.
exclusive_cases=(
  "key A|xdotool keydown a|xdotool keyup a|65"
  "key Escape|xdotool keydown Escape|xdotool keyup Escape|27"
  "mouse move outside the centre box|xdotool mousemove 300 192|true|0"
  "left button|xdotool mousedown 1|xdotool mouseup 1|1"
  "right button|xdotool mousedown 3|xdotool mouseup 3|2"
  "middle button|xdotool mousedown 2|xdotool mouseup 2|16"
)
case_label="saver ended by"
keep_in_short exclusive_cases "key A" "mouse move outside the centre box" "right button"
run_saver_cases 0 1 centre check_frame_on_screen check_mode_restored true "${exclusive_cases[@]}"

# --- The setup dialog -------------------------------------------------------
# name | settings file before (hex bytes or none) | driver actions |
# expected driver output (lines joined by ';') | settings file after
setup_cases=(
  "Checkers then OK|none|click 1004 checks press 1|checks 0 1 0 0 dots 0;exit 0|0101"
  "Cycle Images then OK|0102|click 1006 checks press 1|checks 0 0 0 1 dots 0;exit 0|02"
  "opens on the stored cycle|02|checks click 2|checks 0 0 0 1 dots 0;exit 0|02"
  "opens on the stored picture|0100|checks click 2|checks 1 0 0 0 dots 0;exit 0|0100"
  "index outside the pictures checks nothing, OK keeps it|0107|checks press 1|checks 0 0 0 0 dots 0;exit 0|0107"
  "Cancel after a picture click|02|click 1004 click 2|exit 0|02"
  "close box after a picture click|0100|click 1005 close|exit 0|0100"
  "lettering dots leave the choice alone|0102|click 1015 checks click 1020 checks press 1|checks 0 0 1 0 dots 1;checks 0 0 1 0 dots 1;exit 0|0102"
  "OK with a notification other than a click|0101|click 1006 command 1 1 checks click 2|checks 0 0 0 1 dots 0;exit 0|0101"
  "About twice, then Cancel|0101|press 3 box About press 3 box About checks click 2|box;box;checks 0 1 0 0 dots 0;exit 0|0101"
)
case_label="setup"
keep_in_short setup_cases "Checkers then OK" "opens on the stored cycle" "Cancel after a picture click"

# Runs the driver against the settings file in the Windows directory.
run_setup() {
  local before=$1 actions=$2
  rm -f "$ini"
  [[ $before == none ]] || write_bytes "$before" "$ini"
  # shellcheck disable=SC2086  # one word per action
  run_wine 90 "$win_dir/kelvo-setup-driver.exe" "$(windows_path "$win_dir/kelvo.scr")" $actions | tr -d '\r'
}

# Box texts run over several lines; only the fact that a box came is compared.
summarise() { sed -e 's/^box .*/box/' | grep -E '^(checks|box|exit|error)' | paste -sd ';'; }

for entry in "${setup_cases[@]}"; do
  IFS='|' read -r name before actions expected after <<<"$entry"
  output=$(run_setup "$before" "$actions" | summarise)
  file=$(file_bytes "$ini")
  if [[ $output == "$expected" && $file == "$after" ]]; then
    pass "setup: $name"
  else
    fail "setup: $name" "driver said '$output', expected '$expected'; file $file, expected $after"
  fi
done

# Without a settings file one of the three pictures is chosen at random, and
# OK stores that choice.
if chosen "setup without a settings file"; then
  output=$(run_setup none "checks press 1" | summarise)
  file=$(file_bytes "$ini")
  case "$output|$file" in
    "checks 1 0 0 0 dots 0;exit 0|0100" | "checks 0 1 0 0 dots 0;exit 0|0101" | "checks 0 0 1 0 dots 0;exit 0|0102")
      pass "setup without a settings file: one picture checked, OK stores it ($file)" ;;
    *) fail "setup without a settings file" "driver said '$output'; file $file" ;;
  esac
fi

# A settings directory that cannot be written: the error box, then the dialog
# closes as after a save.
if chosen "setup: unwritable settings directory"; then
  rm -f "$ini"
  output=$(KELVO_SETTINGS_DIR=$(windows_path "$work/no-such-directory") \
    run_wine 90 "$win_dir/kelvo-setup-driver.exe" "$(windows_path "$win_dir/kelvo.scr")" click 1004 press 1 box ERROR |
    tr -d '\r' | paste -sd ';')
  if [[ $output == 'box "could not write kelvo.ini file";exit 0' && ! -e $work/no-such-directory && ! -e $ini ]]; then
    pass "setup: unwritable settings directory shows the ERROR box"
  else
    fail "setup: unwritable settings directory" "driver said '$output'"
  fi
fi

# Explorer's "Configure" runs a .scr with no argument, which Windows
# documents as the settings dialog: the setup, not the saver.
if chosen "kelvo.scr with no argument"; then
  rm -f "$ini"
  output=$(run_wine 90 "$win_dir/kelvo-setup-driver.exe" --no-argument "$(windows_path "$win_dir/kelvo.scr")" \
    click 1004 checks press 1 | tr -d '\r' | summarise)
  file=$(file_bytes "$ini")
  if [[ $output == "checks 0 1 0 0 dots 0;exit 0" && $file == 0101 ]]; then
    pass "kelvo.scr with no argument opens the setup dialog, which saves"
  else
    fail "kelvo.scr with no argument" "driver said '$output'; file $file, expected 0101"
  fi
fi

closing_line
