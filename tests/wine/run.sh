#!/usr/bin/env bash
# Runs the Windows build under Wine and checks it as a user of the screen
# saver would see it:
#   - the unit tests, through ctest and the cross-compiling emulator;
#   - the frames of kelvo-frames.exe against the native build's, bit for bit;
#   - the resources the program carries (name, icon, setup dialog template);
#   - kelvo.scr /s on a virtual desktop: the frame on screen, and the keys,
#     buttons and mouse moves that end it with their exit codes;
#   - kelvo.scr /s where the display mode cannot be switched;
#   - the command letters that end the program at once;
#   - kelvo.scr /c, worked by kelvo-setup-driver.exe, and the settings file
#     it leaves in the Windows directory.
#
# usage: tests/wine/run.sh NATIVE_BUILD_DIR WINDOWS_BUILD_DIR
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

if [[ $# -ne 2 ]]; then
  echo "usage: $0 NATIVE_BUILD_DIR WINDOWS_BUILD_DIR" >&2
  exit 2
fi
native_dir=$(realpath "$1")
win_dir=$(realpath "$2")
here=$(dirname "$(realpath "$0")")

need_tools wineserver Xvfb xdotool xdpyinfo import convert compare timeout ctest od
for file in "$native_dir/kelvo-frames" "$win_dir/kelvo.scr" "$win_dir/kelvo-frames.exe" \
  "$win_dir/kelvo-setup-driver.exe"; do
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
  timeout 20 wineserver -k 2>/dev/null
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

# The exit code of a Wine run that must end by itself within the limit.
run_wine() {
  local limit=$1
  shift
  timeout -k 5 "$limit" "$wine" "$@"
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

# The white root window (-wr) shows where the saver's screen ends.
start_xvfb 1024x768 -wr
desktop_display=$xvfb_display
start_xvfb 1024x768 -wr
plain_display=$xvfb_display
mkdir -p "$work/logs"
windows_dir=$WINEPREFIX/drive_c/windows
ini=$windows_dir/kelvo.ini

# A fresh prefix. Its first start is the slow part of the whole run.
started=$(now)
export DISPLAY=$plain_display
setup_step wineboot 600 wineboot -i
setup_step renderer 60 reg add 'HKCU\Software\Wine\Direct3D' /v renderer /d gdi /f
timeout 60 wineserver -w
echo "prefix ready in $(seconds_since "$started") s"

# --- Without a virtual desktop the mode switch fails ------------------------
started=$(now)
run_wine 30 "$win_dir/kelvo.scr" /s
code=$?
elapsed=$(seconds_since "$started")
if [[ $code -eq 0 ]] && less_than "$elapsed" 15; then
  pass "saver without a display mode of 512x384 ends at once with 0 (${elapsed} s)"
else
  fail "saver without a display mode of 512x384" "exit $code after ${elapsed} s"
fi
timeout 60 wineserver -k
timeout 60 wineserver -w

# --- Everything else on a virtual desktop, where the mode switch works -----
export DISPLAY=$desktop_display
setup_step desktop 60 reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
setup_step desktop-size 60 reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f
timeout 60 wineserver -w
# Kept running, so that each of the many short runs below starts quickly.
wineserver -p

# What the program carries, as Windows reads it. The first program on the
# display also starts the virtual desktop, which takes a few seconds.
if run_wine 60 "$win_dir/kelvo-setup-driver.exe" --resources "$(windows_path "$win_dir/kelvo.scr")" |
  tr -d '\r' >"$work/logs/resources.txt" && diff -u "$here/expected_resources.txt" "$work/logs/resources.txt" \
  >"$work/logs/resources.diff"; then
  pass "resources: name, icon and setup dialog template"
else
  fail "resources" "differ from expected_resources.txt"
  cat "$work/logs/resources.diff"
fi

# Unit tests, each run under Wine by ctest.
if (cd "$win_dir" && timeout 1800 ctest --output-on-failure -j 2 >"$work/logs/ctest.log" 2>&1); then
  pass "unit tests under Wine ($(grep -o 'out of [0-9]*' "$work/logs/ctest.log" | tail -1 | tr -dc '0-9') tests)"
else
  fail "unit tests under Wine" "ctest failed"
  tail -40 "$work/logs/ctest.log"
fi

# The same frames on Linux and on Windows.
frames=3000
for setting in picture0:0100 picture1:0101 picture2:0102 cycle:02; do
  name=${setting%%:*}
  mkdir -p "$work/settings/$name"
  write_bytes "${setting#*:}" "$work/settings/$name/kelvo.ini"
done
for seed in 1 1700000000 4294967295; do
  for name in picture0 picture1 picture2 cycle; do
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
done

# Letters other than c and s end the program at once, where /s would run
# until the user stops it.
for arguments in "/p 123" "/a" "/x" "-P"; do
  started=$(now)
  # shellcheck disable=SC2086  # the letter and its argument are separate words
  run_wine 30 "$win_dir/kelvo.scr" $arguments
  code=$?
  elapsed=$(seconds_since "$started")
  if [[ $code -eq 0 ]] && less_than "$elapsed" 10; then
    pass "kelvo.scr $arguments ends at once with 0 (${elapsed} s)"
  else
    fail "kelvo.scr $arguments" "exit $code after ${elapsed} s"
  fi
done

# --- The saver on screen ----------------------------------------------------
# Starts kelvo.scr /s with the pointer on the screen centre and waits for its
# window; false when the window does not come.
start_saver() {
  xdotool mousemove 256 192
  run_wine 120 "$win_dir/kelvo.scr" /s &
  saver_pid=$!
  for _ in $(seq 300); do
    if xdotool search --name '^k\.e\.l\.v\.o$' >/dev/null 2>&1; then
      sleep 1.5 # the mode switch and the first frames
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
  for _ in $(seq 150); do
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

check_frame_on_screen() {
  local first=$work/logs/screen1.png second=$work/logs/screen2.png problems=()
  import -window root "$first"
  sleep 0.5
  import -window root "$second"
  # The frame fills the top left 512 x 384 of the desktop, which has shrunk
  # to that size; beyond it lies the white root window.
  for edge in 512x1+0+0 512x1+0+383 1x384+0+0 1x384+511+0; do
    [[ $(region_max "$first" $edge) -eq 0 ]] || problems+=("border $edge not black")
  done
  for outside in 1x384+512+0 512x1+0+384; do
    [[ $(region_min "$first" $outside) -eq 255 ]] || problems+=("screen beyond 512x384 at $outside")
  done
  local colours changed
  colours=$(convert "$first" -crop 510x382+1+1 +repage -format '%k' info:)
  [[ $colours -gt 50 ]] || problems+=("only $colours colours inside the border")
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
  for _ in $(seq 50); do
    import -window root "$shot"
    if [[ $(region_max "$shot" 1x1+1000+700) -lt 255 ]]; then
      pass "display mode given back after the saver"
      return
    fi
    sleep 0.1
  done
  fail "display mode given back after the saver" "the desktop still ends at 512x384"
}

# name | what the user does | what follows once the saver has ended | exit
# code (the wParam of the message that ended the run). Keys and buttons are
# let go only after the run, so that the next run does not start with one
# still held down.
saver_cases=(
  "key A|xdotool keydown a|xdotool keyup a|65"
  "key Escape|xdotool keydown Escape|xdotool keyup Escape|27"
  "mouse move outside the centre box|xdotool mousemove 300 192|true|0"
  "left button|xdotool mousedown 1|xdotool mouseup 1|1"
  "right button|xdotool mousedown 3|xdotool mouseup 3|2"
  "middle button|xdotool mousedown 2|xdotool mouseup 2|16"
)
first_saver=1
for entry in "${saver_cases[@]}"; do
  IFS='|' read -r name action release expected <<<"$entry"
  if ! start_saver; then
    wait_for_saver
    fail "saver ended by $name" "no saver window (exit $saver_code)"
    continue
  fi
  if [[ $first_saver -eq 1 ]]; then
    check_frame_on_screen
    # Moves inside the box around the centre do not count.
    xdotool mousemove 257 193
    sleep 0.5
    xdotool mousemove 254 191
    sleep 1
    if kill -0 "$saver_pid" 2>/dev/null; then
      pass "saver keeps running after mouse moves inside the centre box"
    else
      fail "saver keeps running after mouse moves inside the centre box" "it ended"
    fi
  fi
  $action
  wait_for_saver
  $release
  if [[ $saver_code == "$expected" ]]; then
    pass "saver ended by $name with exit code $expected"
  else
    fail "saver ended by $name" "exit $saver_code, expected $expected"
  fi
  if [[ $first_saver -eq 1 ]]; then
    check_mode_restored
    first_saver=0
  fi
done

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
output=$(run_setup none "checks press 1" | summarise)
file=$(file_bytes "$ini")
case "$output|$file" in
  "checks 1 0 0 0 dots 0;exit 0|0100" | "checks 0 1 0 0 dots 0;exit 0|0101" | "checks 0 0 1 0 dots 0;exit 0|0102")
    pass "setup without a settings file: one picture checked, OK stores it ($file)" ;;
  *) fail "setup without a settings file" "driver said '$output'; file $file" ;;
esac

# A settings directory that cannot be written: the error box, then the dialog
# closes as after a save.
rm -f "$ini"
output=$(KELVO_SETTINGS_DIR=$(windows_path "$work/no-such-directory") \
  run_wine 90 "$win_dir/kelvo-setup-driver.exe" "$(windows_path "$win_dir/kelvo.scr")" click 1004 press 1 box ERROR |
  tr -d '\r' | paste -sd ';')
if [[ $output == 'box "could not write kelvo.ini file";exit 0' && ! -e $work/no-such-directory && ! -e $ini ]]; then
  pass "setup: unwritable settings directory shows the ERROR box"
else
  fail "setup: unwritable settings directory" "driver said '$output'"
fi

closing_line
