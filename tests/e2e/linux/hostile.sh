#!/bin/bash
# Hostile input, end to end, on a private Xvfb: settings files that are no
# files, a link planted where the setup saves, a settings path that would
# make a chain of folders, signals at awkward moments, images made to cost
# minutes or gigabytes, control characters in what is echoed, and a window
# larger than any screen. Every input is made here from a few bytes (sparse
# files take no room). Each case must end within a few seconds of its start
# (or of its signal), with its documented exit code and, where the program
# says something, exactly one line on standard error.
# Usage: hostile.sh BUILD_DIR   (BUILD_DIR holds kelvo and kelvo-frames)
# Needs: xvfb, xdotool, x11-utils (xev, xwininfo), python3, imagemagick.
# Prints one line per case and "N passed, M failed, K skipped" at the end;
# exits non-zero when any case failed.
set -u
# shellcheck source=tests/lib/testing.sh
source "$(dirname "$(realpath "$0")")/../../lib/testing.sh"

saver_in_build "${1:-}" "BUILD_DIR (with executable BUILD_DIR/kelvo and BUILD_DIR/kelvo-frames)"
FRAMES=$(dirname "$KELVO")/kelvo-frames
[[ -x $FRAMES ]] || saver_in_build "" "BUILD_DIR (with executable BUILD_DIR/kelvo and BUILD_DIR/kelvo-frames)"
need_tools Xvfb xdotool xev xwininfo python3 convert readelf

begin_testing hostile
APP_PID=""
XEV_PID=""

# What launch starts leads a process group of its own (setsid), so that a
# program it ran through env or time goes with it.
stop_programs() {
  # shellcheck disable=SC2086  # none, one or two process ids
  end_programs $APP_PID $XEV_PID
  APP_PID=""
  XEV_PID=""
}
after_case() { stop_programs; }

start_xvfb 1024x768
export DISPLAY=$xvfb_display
unset WAYLAND_DISPLAY XSCREENSAVER_WINDOW KELVO_SETTINGS_DIR XDG_CONFIG_HOME
# GTK's accessibility bridge complains on standard error where no
# accessibility bus runs, as on a bare Xvfb.
export NO_AT_BRIDGE=1
export HOME=$work/home
mkdir -p "$HOME"

# The system's own Python, which starts at once (a version manager's python3
# may be a script that takes half a second).
python=/usr/bin/python3
[[ -x $python ]] || python=python3

# ---- inputs, made here ----

inputs=$work/inputs
mkdir -p "$inputs"
printf '\001\000' >"$inputs/kelvo.ini"
# 200 bytes that GdkPixbuf's SVG loader renders for half a minute into
# gigabytes, under a name that says PNG.
printf '%s' '<svg xmlns="http://www.w3.org/2000/svg" width="11000" height="11000"><filter id="b"><feGaussianBlur stdDeviation="2000"/></filter><rect width="11000" height="11000" filter="url(#b)"/></svg>' >"$inputs/svg-bomb.png"
printf '/* XPM */\nstatic char *a[] = {"1 1 1 1", "a c #FFFFFF", "a"};\n' >"$inputs/picture.xpm"
printf 'P6\n1 1\n255\n\377\377\377' >"$inputs/picture.ppm"
# A GIF's header, then zeros that its decoder takes at about 2 MB a second:
# 64 MiB, and a sparse gigabyte.
printf 'GIF89a\x10\x27\x10\x27\0\0\0' >"$inputs/zeros.gif"
cp "$inputs/zeros.gif" "$inputs/gigabyte.gif"
truncate -s 64M "$inputs/zeros.gif"
truncate -s 1G "$inputs/gigabyte.gif"
"$python" - "$inputs" <<'PYTHON'
import struct, sys, zlib
inputs = sys.argv[1]
# A progressive JPEG's header declaring 16384 x 8192 pixels, three
# components not subsampled: 768 MiB of coefficients whatever the scale.
frame = bytes([8]) + struct.pack('>HH', 8192, 16384) + bytes([3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0])
with open(inputs + '/progressive-huge.jpg', 'wb') as f:
    f.write(b'\xff\xd8\xff\xc2' + struct.pack('>H', len(frame) + 2) + frame + b'\xff\xd9')
# A 16-bit RGBA PNG of 11585 x 11585 pixels, all zero: just under the
# pixel limit, half a gigabyte and seconds to decode.
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
side = 11585
compressor = zlib.compressobj(1)
row = bytes(1 + side * 8)
data = b''.join(compressor.compress(row) for _ in range(side)) + compressor.flush()
with open(inputs + '/deep.png', 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 16, 6, 0, 0, 0)) +
            chunk(b'IDAT', data) + chunk(b'IEND', b''))
PYTHON
mkfifo "$inputs/pipe.png"
"$FRAMES" --export-picture 1 "$inputs/checkers.png"
convert "$inputs/checkers.png" -interlace JPEG "$inputs/progressive-small.jpg"

# ---- helpers ----

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# launch ARGS...: the command in the background, in a process group of its
# own, its output in $work/out and $work/err, its start in $START_MS.
launch() {
  START_MS=$(now_ms)
  setsid "$@" >"$work/out" 2>"$work/err" &
  APP_PID=$!
}

# launch_signalled ARGS...: as launch, with SIGTERM blocked and already sent
# when the program starts, as a program that held one hands it on: the
# earliest a signal can come.
launch_signalled() {
  launch "$python" -c 'import os, signal, sys
signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGTERM])
os.kill(os.getpid(), signal.SIGTERM)
os.execvp(sys.argv[1], sys.argv[1:])' "$@"
}

# ends_with CODE MILLISECONDS [FROM_MS]: the program launched last ends
# with CODE ("TERM" for an end by SIGTERM itself) within MILLISECONDS
# (times the slowness) of FROM_MS, else of its start; it is killed if not.
ends_with() {
  local code=$1 limit=$(($2 * slowness)) from=${3:-$START_MS}
  EXIT=""
  while kill -0 "$APP_PID" 2>/dev/null; do
    if (($(now_ms) - from > limit)); then
      echo "still running $limit ms on; stderr: $(head -c 300 "$work/err")"
      stop_programs
      return 1
    fi
    sleep 0.02
  done
  local took=$(($(now_ms) - from))
  wait "$APP_PID"
  EXIT=$?
  APP_PID=""
  [[ $code == TERM ]] && code=143
  [[ $EXIT == "$code" ]] || { echo "exit code $EXIT, not $code, after $took ms; stderr: $(head -c 300 "$work/err")"; return 1; }
}

# said LINES [TEXT...]: standard error holds that many lines, containing
# each TEXT.
said() {
  local lines text
  lines=$(wc -l <"$work/err")
  [[ $lines == "$1" ]] || { echo "$lines lines on standard error, not $1: $(head -c 300 "$work/err")"; return 1; }
  for text in "${@:2}"; do
    grep -qF -- "$text" "$work/err" || { echo "standard error lacks '$text': $(cat "$work/err")"; return 1; }
  done
}

# running_after MILLISECONDS: the program launched last still runs then.
running_after() {
  sleep "$(awk "BEGIN { print $1 * $slowness / 1000 }")"
  alive || { echo "ended by itself (stderr: $(head -c 300 "$work/err"))"; return 1; }
}

# terminated_within MILLISECONDS: SIGTERM to the program launched last ends
# it with 0 that soon.
terminated_within() {
  local sent
  sent=$(now_ms)
  kill -TERM "$APP_PID"
  ends_with 0 "$1" "$sent"
}

settings_holding() {  # DIRECTORY BYTES...: DIRECTORY/kelvo.ini holds them
  mkdir -p "$1"
  printf "$(printf '\\%03o' "${@:2}")" >"$1/kelvo.ini"
}

# ---- settings files that are no files ----

# A named pipe kelvo.ini, found by every way the programs look for the file:
# no program waits for a writer that never comes; each reads no file.
fifo_settings_hang_no_program() {
  local place dir
  for place in override xdg folder old; do
    rm -rf "$work/fifo" && mkdir -p "$work/fifo/xdg/kelvo" "$work/fifo/home/.config"
    case $place in
      override) dir=$work/fifo/override && mkdir -p "$dir" ;;
      xdg) dir=$work/fifo/xdg/kelvo ;;
      folder) dir=$work/fifo/home/.config/kelvo && mkdir -p "$dir" ;;
      old) dir=$work/fifo/home/.config ;;
    esac
    mkfifo "$dir/kelvo.ini"
    local environment=(HOME="$work/fifo/home")
    [[ $place == override ]] && environment+=(KELVO_SETTINGS_DIR="$dir")
    [[ $place == xdg ]] && environment+=(XDG_CONFIG_HOME="$work/fifo/xdg")

    launch env "${environment[@]}" "$FRAMES" --frames 2 --crc
    ends_with 0 5000 || { echo "kelvo-frames, $place"; return 1; }
    [[ $(wc -l <"$work/out") == 2 ]] || { echo "kelvo-frames, $place: $(cat "$work/out")"; return 1; }
    said 0 || return 1

    launch env "${environment[@]}" "$KELVO" /s
    wait_window "k.e.l.v.o" || { echo "no saver window, $place: $(cat "$work/err")"; return 1; }
    sleep 1
    xdotool key a
    ends_with 65 5000 || { echo "kelvo /s, $place"; return 1; }

    launch env "${environment[@]}" "$KELVO" -c
    wait_window "Kelvo Setup" || { echo "no dialog, $place: $(cat "$work/err")"; return 1; }
    sleep 0.5
    xdotool key Escape
    ends_with 0 5000 || { echo "kelvo -c, $place"; return 1; }

    launch env "${environment[@]}" "$KELVO" --root
    running_after 1000 || { echo "kelvo --root, $place"; return 1; }
    terminated_within 1000 || { echo "kelvo --root, $place"; return 1; }
  done
}

# Saving never writes through a link planted under the temporary file's old
# name, nor touches it; the file is saved all the same.
planted_link_is_left_alone() {
  local dir=$work/planted
  mkdir -p "$dir"
  printf 'victim' >"$work/victim"
  ln -s "$work/victim" "$dir/kelvo.ini.new"
  # No kelvo.ini: OK stores the picture drawn at random.
  launch env KELVO_SETTINGS_DIR="$dir" "$KELVO" -c
  wait_window "Kelvo Setup" || { echo "no dialog: $(cat "$work/err")"; return 1; }
  sleep 0.5
  xdotool key Return
  ends_with 0 5000 || return 1
  [[ $(cat "$work/victim") == victim ]] || { echo "the link's target changed: $(cat "$work/victim")"; return 1; }
  [[ -L $dir/kelvo.ini.new && $(readlink "$dir/kelvo.ini.new") == "$work/victim" ]] || { echo "the link was changed"; return 1; }
  [[ -f $dir/kelvo.ini && ! -L $dir/kelvo.ini ]] || { echo "kelvo.ini was not saved"; return 1; }
  [[ $(od -An -tu1 "$dir/kelvo.ini" | xargs) =~ ^1\ [012]$ ]] || { echo "kelvo.ini holds $(od -An -tu1 "$dir/kelvo.ini")"; return 1; }
  [[ $(ls -A "$dir" | wc -l) == 2 ]] || { echo "left behind: $(ls -A "$dir")"; return 1; }
}

# A settings path of 4,816 characters below a folder that does not exist:
# the save fails as any unwritable place does, and no folder is made.
long_settings_path_makes_no_folders() {
  local dir=$work/deep
  while ((${#dir} < 4816)); do dir+=/a; done
  launch env KELVO_SETTINGS_DIR="$dir" "$KELVO" -c
  wait_window "Kelvo Setup" || { echo "no dialog: $(cat "$work/err")"; return 1; }
  sleep 0.5
  xdotool key Return
  wait_window "ERROR" || { echo "no error box"; return 1; }
  sleep 0.5
  xdotool key Return
  ends_with 0 5000 || return 1
  [[ ! -e $work/deep ]] || { echo "made $(find "$work/deep" -type d | wc -l) folders"; return 1; }
}

# ---- signals ----

# SIGTERM held by the starting program and pending from the first
# instruction: every kind of run ends with 0 at once, the decoding of a
# slow picture included.
signal_from_the_start_ends_every_run_with_0() {
  local run
  for run in "--root" "/s" "-c" "--root --image $inputs/gigabyte.gif" "/s --image $inputs/deep.png"; do
    # shellcheck disable=SC2086  # the run's words
    launch_signalled env KELVO_SETTINGS_DIR="$inputs" "$KELVO" $run
    ends_with 0 1000 || { echo "kelvo $run"; return 1; }
    said 0 || { echo "kelvo $run"; return 1; }
  done
}

# kelvo_catches_sigterm PID: whether the process runs kelvo (not yet the
# programs that start it, which have this script's handlers until they
# start the next) and has a handler for SIGTERM (its bit in SigCgt); read
# without starting a process, to lose no time.
kelvo_catches_sigterm() {
  local name key value
  read -r name < "/proc/$1/comm" 2> /dev/null && [[ $name == kelvo ]] || return 1
  while read -r key value; do
    [[ $key == SigCgt: ]] && { (((16#$value >> 14) & 1)); return; }
  done < "/proc/$1/status" 2> /dev/null
  return 1
}

# SIGTERM as soon as kelvo catches it, while the libraries of the displays
# and the dialog are still loading: every run ends with 0 within 1 s. The
# program file needs nothing but the C library (and the sanitizers'
# runtimes), so that only the first millisecond or so, before its main,
# leaves a signal ending it by itself.
signal_while_the_libraries_load_ends_with_0() {
  local needed round polls
  needed=$(readelf -d "$KELVO" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -vE '^(libc|libasan|libubsan)\.so\.' | tr '\n' ' ')
  [[ -z $needed ]] || { echo "kelvo loads before its main: $needed"; return 1; }
  for round in 1 2 3 4 5; do
    launch env KELVO_SETTINGS_DIR="$inputs" "$KELVO" --root
    polls=0
    until kelvo_catches_sigterm "$APP_PID"; do
      ((++polls < 100000)) || { echo "round $round: SIGTERM never caught"; return 1; }
    done
    kill -TERM "$APP_PID"
    ends_with 0 1000 || { echo "round $round"; return 1; }
  done
}

# SIGTERM while a picture that takes seconds to decode is decoded: the run
# ends with 0 within 1 s, and the decoding process with it.
signal_during_a_decode_ends_both() {
  local run image
  for run in "--root --image $inputs/gigabyte.gif" "--root --image $inputs/deep.png" "/s --image $inputs/zeros.gif"; do
    image=${run##* }
    # shellcheck disable=SC2086  # the run's words
    launch env KELVO_SETTINGS_DIR="$inputs" "$KELVO" $run
    sleep 0.5
    terminated_within 1000 || { echo "kelvo $run"; return 1; }
    sleep 0.1
    ! pgrep -f -- "$image" >/dev/null || { echo "kelvo $run: a process still reads $image"; return 1; }
  done
}

# ---- images ----

# name | image | what the one line says. kelvo-frames goes on with the
# built-in picture, its frames those of a run without the image, within
# 5 s and with the decoding's memory bounded. ("more than 3 s" may be said
# of the clock or of processor time, whichever limit a busy machine meets
# first. The 16-bit PNG just under the
# pixel limit takes about the deadline to decode: it is shown or refused
# depending on the machine, but within the same time and memory.)
hostile_images=(
  "SVG named .png|svg-bomb.png|not a PNG, JPEG, GIF, BMP, WebP or TIFF image"
  "XPM|picture.xpm|not a PNG, JPEG"
  "PNM|picture.ppm|not a PNG, JPEG"
  "GIF header and 64 MiB of zeros|zeros.gif|decoding takes more than 3 s"
  "GIF header and a sparse gigabyte|gigabyte.gif|decoding takes more than 3 s"
  "progressive JPEG declaring 16384 x 8192|progressive-huge.jpg|progressive JPEG of 16384 x 8192"
  "16-bit PNG of 11585 x 11585|deep.png|shown or 3 s"
  "named pipe|pipe.png|not a regular file"
  "device|/dev/zero|not a regular file"
)

# The most memory (resident, KiB) that kelvo-frames and its decoder may
# take: the decoder's 1 GiB of address space, and the program's own.
most_resident_kib=$((1024 * 1024 + 200 * 1024))

images_are_refused_in_bounded_time_and_memory() {
  local plain entry name image says rss
  plain=$(KELVO_SETTINGS_DIR=$inputs "$FRAMES" --seed 5 --frames 3 --crc)
  for entry in "${hostile_images[@]}"; do
    IFS='|' read -r name image says <<<"$entry"
    [[ $image == /* ]] || image=$inputs/$image
    launch env KELVO_SETTINGS_DIR="$inputs" /usr/bin/time -f %M -o "$work/rss" "$FRAMES" --seed 5 --frames 3 --crc \
      --image "$image"
    ends_with 0 5000 || { echo "$name"; return 1; }
    rss=$(tail -1 "$work/rss")
    ((rss < most_resident_kib)) || { echo "$name: $rss KiB resident"; return 1; }
    [[ $says == "shown or 3 s" && ! -s $work/err ]] && continue
    [[ $says == "shown or 3 s" ]] && says="decoding takes more than 3 s"
    said 1 "cannot use image '$image': " "$says" || { echo "$name"; return 1; }
    [[ $(cat "$work/out") == "$plain" ]] || { echo "$name: not the frames of a run without it"; return 1; }
  done
  # The kinds that photos come in are read, progressive JPEGs too.
  launch env KELVO_SETTINGS_DIR="$inputs" "$FRAMES" --seed 5 --frames 3 --crc --image "$inputs/progressive-small.jpg"
  ends_with 0 5000 && said 0 || return 1
  [[ $(cat "$work/out") != "$plain" ]] || { echo "the progressive JPEG is not shown"; return 1; }
}

# In another program's window the saver says it in one line and draws on.
saver_says_one_line_and_draws_on() {
  local entry name image says
  for entry in "${hostile_images[@]:0:1}" "${hostile_images[@]:5:1}" "${hostile_images[@]:7:2}"; do
    IFS='|' read -r name image says <<<"$entry"
    [[ $image == /* ]] || image=$inputs/$image
    launch env KELVO_SETTINGS_DIR="$inputs" "$KELVO" --root --image "$image"
    running_after 4500 || { echo "$name"; return 1; }
    said 1 "cannot use image '$image': " "$says" || { echo "$name"; return 1; }
    terminated_within 1000 || { echo "$name"; return 1; }
  done
}

# ---- one line means one line ----

# exit code | environment variable or - | arguments, as bash words
echoed_values=(
  "2|-|--picture \$'kelvo\\n'"
  "2|XSCREENSAVER_WINDOW=\$'\\n'|--root"
  "2|-|--window-id \$'1\\n2'"
  "2|-|--root \$'\\e[2Jextra'"
  "2|-|\$'--ro\\not'"
)

control_characters_stay_on_one_line() {
  local entry code variable words arguments
  for entry in "${echoed_values[@]}"; do
    IFS='|' read -r code variable words <<<"$entry"
    eval "arguments=($words)"
    [[ $variable == - ]] && variable=KELVO_TEST=1
    eval "variable=$variable"
    launch env "$variable" "$KELVO" "${arguments[@]}"
    ends_with "$code" 2000 || { echo "$words"; return 1; }
    said 1 || { echo "$words"; return 1; }
  done
  # A picture's name with a line break: one line, and the saver draws on.
  launch env KELVO_SETTINGS_DIR="$inputs" "$KELVO" --root --image $'no\nsuch.png'
  running_after 1000 && said 1 "no\\nsuch.png" && terminated_within 1000
}

# ---- a window larger than any screen ----

# X allows windows of 32767 x 32767: the saver draws a picture of at most
# 8192 x 6144 in the middle (an image of 192 MiB, not 3 GiB) and still
# answers SIGTERM within 1 s.
huge_window_is_drawn_bounded() {
  local name="kelvo-huge-$RANDOM"
  xev -name "$name" -geometry 32767x32767+0+0 >/dev/null 2>&1 &
  XEV_PID=$!
  local window=""
  for _ in $(seq 50); do
    window=$(xdotool search --name "^$name\$" 2>/dev/null | head -1)
    [[ -n $window ]] && break
    sleep 0.1
  done
  [[ -n $window ]] || { echo "xev's window did not appear"; return 1; }
  launch env KELVO_SETTINGS_DIR="$inputs" "$KELVO" --window-id "$window"
  running_after 3000 || return 1
  # The image is the shared-memory segment, which the server takes here.
  local range path image=0
  while read -r range _ _ _ _ path; do
    [[ $path == /SYSV* ]] || continue
    image=$((16#${range#*-} - 16#${range%-*}))
  done <"/proc/$APP_PID/maps"
  ((image > 0)) || { echo "no shared image"; return 1; }
  ((image <= 8192 * 6144 * 4 + 65536)) || { echo "an image of $image bytes"; return 1; }
  said 0 || return 1
  terminated_within 1000
}

run_case fifo_settings_hang_no_program fifo_settings_hang_no_program
run_case planted_link_is_left_alone planted_link_is_left_alone
run_case long_settings_path_makes_no_folders long_settings_path_makes_no_folders
run_case signal_from_the_start_ends_every_run_with_0 signal_from_the_start_ends_every_run_with_0
run_case signal_while_the_libraries_load_ends_with_0 signal_while_the_libraries_load_ends_with_0
run_case signal_during_a_decode_ends_both signal_during_a_decode_ends_both
run_case images_are_refused_in_bounded_time_and_memory images_are_refused_in_bounded_time_and_memory
run_case saver_says_one_line_and_draws_on saver_says_one_line_and_draws_on
run_case control_characters_stay_on_one_line control_characters_stay_on_one_line
run_case huge_window_is_drawn_bounded huge_window_is_drawn_bounded

closing_line
