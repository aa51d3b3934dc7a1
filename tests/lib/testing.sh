# shellcheck shell=bash
# What the test scripts share, sourced by them (bash): a work directory and
# private Xvfb servers that go away at exit, counting the cases, the closing
# line, and the Wine loader for a Windows processor.
#
#   begin_testing NAME      makes $work (/tmp/kelvo-NAME.XXXXXX); at exit the
#                           script's own stop_programs runs, if it defines
#                           one, then the Xvfb servers end and $work goes;
#                           a sanitizer build's reports go to files there
#   start_xvfb SIZE [ARG..] an Xvfb on a display number that it chooses
#                           itself, its name (":N") in $xvfb_display; the
#                           script ends with 2 where none starts
#   start_xorg_dummy        an Xorg server with the dummy video driver, on a
#                           number it chooses too: one X screen whose outputs
#                           DUMMY0 to DUMMY15 xrandr turns on and places like
#                           monitors; its name in $xvfb_display, its process
#                           in $xorg_pid; false, with the reason in
#                           $xorg_problem, where it cannot be started here
#   saver_in_build DIR      $KELVO, the saver built in DIR, or the usage line;
#                           $slowness 3 for a sanitizer build, else 1
#   run_case NAME FUNCTION  runs one case, passes or fails it (a sanitizer
#                           report from any program it ran fails it)
#   find_program PROGRAM [PID..] a running process of PROGRAM, in $SAVER
#   ended PID               the process is gone or a zombie
#   end_programs PID...     each killed, with the process group it leads, and reaped
#   alive, wait_exit TENTHS the program started last ($APP_PID) runs; its end
#   wait_window NAME        its window of that name appeared (id in $WINDOW)
#   region_max IMAGE REGION brightest channel of a screenshot region
#   pass NAME, fail NAME WHY, skip NAME WHY
#   closing_line            lists what failed and was skipped, prints
#                           "N passed, M failed, K skipped"; false if any failed
#   find_wine PROCESSOR     the Wine loader for i386 or x86-64 programs, if
#                           it starts here

passed=0 failed=0 skipped=0
failures=() skips=() xvfb_pids=()
testing_tests_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

begin_testing() {
  work=$(mktemp -d "/tmp/kelvo-$1.XXXXXX")
  trap end_testing EXIT
  trap 'exit 130' INT TERM HUP PIPE
  # For programs of a sanitizer build: each report in a file of its own,
  # $work/sanitizer.PID, so that it neither mixes with what a case reads on
  # standard error nor goes unseen; leaks that system libraries keep for
  # the life of the process are not the program's.
  export ASAN_OPTIONS="detect_leaks=1:log_path=$work/sanitizer"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$work/sanitizer"
  export LSAN_OPTIONS="suppressions=$testing_tests_dir/lsan_suppressions.txt:print_suppressions=0"
}

# True when no program has written a sanitizer report since the last look;
# otherwise says the first report's gist and clears them.
no_sanitizer_report() {
  local report found=0
  for report in "$work"/sanitizer.*; do
    [[ -e $report ]] || continue
    echo "sanitizer report $(basename "$report"): $(grep -m1 -E 'ERROR|SUMMARY|runtime error' "$report")"
    rm -f "$report"
    found=1
  done
  return $found
}

end_testing() {
  if declare -F stop_programs >/dev/null; then stop_programs; fi
  local pid
  for pid in "${xvfb_pids[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}

# run_case NAME FUNCTION: runs FUNCTION in this shell, so that the exit trap
# knows what it started; FUNCTION prints why it failed and returns non-zero.
# A script's own before_case and after_case, if it defines them, run around it.
run_case() {
  if declare -F before_case >/dev/null; then before_case; fi
  "$2" >"$work/reason" 2>&1
  local status=$?
  if declare -F after_case >/dev/null; then after_case; fi
  no_sanitizer_report >>"$work/reason" || status=1
  if [[ $status -eq 0 ]]; then
    pass "$1"
  else
    fail "$1" "$(tail -5 "$work/reason" | tr '\n' ' ')"
  fi
}

# find_program PROGRAM [PID...]: the first running process (not a zombie)
# whose program file is PROGRAM (links followed), among the PIDs or else
# every process, in $SAVER; false when there is none.
find_program() {
  local program pid candidates
  program=$(readlink -f "$1")
  shift
  candidates=("$@")
  # shellcheck disable=SC2010  # process numbers only
  [[ ${#candidates[@]} -gt 0 ]] || mapfile -t candidates < <(ls /proc | grep -E '^[0-9]+$')
  SAVER=""
  for pid in "${candidates[@]}"; do
    [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$program" ]] || continue
    ended "$pid" && continue
    # shellcheck disable=SC2034  # read by the scripts
    SAVER=$pid
    return 0
  done
  return 1
}

# ended PID: gone, or a zombie that its parent has not yet collected.
ended() { [[ ! -e /proc/$1 || $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) == Z ]]; }

# end_programs PID...: each program ended (SIGKILL) and reaped; one that
# leads a process group of its own (setsid) takes the group along.
end_programs() {
  local pid
  for pid in "$@"; do
    kill -KILL -- "-$pid" 2>/dev/null
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
}

# The program a script started last, as $APP_PID: whether it still runs, and
# wait_exit TENTHS: its exit code in $EXIT once it has ended, within that
# many tenths of a second; false (and it is killed) when it did not.
alive() { [[ -n ${APP_PID:-} ]] && kill -0 "$APP_PID" 2>/dev/null; }

wait_exit() {
  for _ in $(seq "$1"); do
    if ! alive; then
      wait "$APP_PID"
      EXIT=$?
      APP_PID=""
      return 0
    fi
    sleep 0.1
  done
  kill -KILL "$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  APP_PID=""
  EXIT=""
  return 1
}

# wait_window NAME: the id of the window called NAME on $APP_DISPLAY (else
# $DISPLAY) in $WINDOW; false when none appeared within 10 s or the program
# started last ended first.
wait_window() {
  WINDOW=""
  for _ in $(seq 100); do
    WINDOW=$(DISPLAY=${APP_DISPLAY:-$DISPLAY} xdotool search --name "^$1\$" 2>/dev/null | head -1)
    [[ -n $WINDOW ]] && return 0
    alive || return 1
    sleep 0.1
  done
  return 1
}

# The brightest channel value in a region WxH+X+Y of a screenshot, in
# ImageMagick's own scale; 0 for black.
region_max() { convert "$1" -crop "$2" +repage -format '%[max]' info:; }

# saver_in_build BUILD_DIR [USAGE]: $KELVO, the saver built in BUILD_DIR;
# the usage line and exit code 2 when there is none.
saver_in_build() {
  if [[ -z ${1:-} || ! -x $1/kelvo ]]; then
    echo "usage: $0 ${2:-BUILD_DIR (with an executable BUILD_DIR/kelvo)}" >&2
    exit 2
  fi
  # shellcheck disable=SC2034  # read by the scripts
  KELVO=$(cd "$1" && pwd)/kelvo
  # A sanitizer build starts and draws several times slower: what waits for
  # it waits three times as long.
  slowness=1
  if ldd "$KELVO" | grep -q libasan; then slowness=3; fi
}

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 2; }
  done
}

# Each X server chooses its display number itself (-displayfd): it takes the
# first number whose sockets it can make and writes it to the descriptor
# once it accepts clients. Its abstract socket is seen by every X server in
# the machine's network namespace, chroots and containers included, where
# lock files in /tmp are not; a number picked by looking at those could
# already be taken. -noreset: otherwise the server resets whenever its last
# client leaves, losing the pointer position set by xdotool, and refuses a
# connection made meanwhile.
# start_x_server NAME SERVER [ARG..]: SERVER in the background, its output
# in $work/NAME.out; its process in $x_server_pid, and its display (":N") in
# $x_server_display once it accepts clients, within 10 s; false, with the
# server ended, when it ended first or named no display in time.
start_x_server() {
  local name=$1 number
  shift
  "$@" -displayfd 3 3>"$work/$name.number" >"$work/$name.out" 2>&1 &
  x_server_pid=$!
  for _ in $(seq 100); do
    # A whole line: the number is written before its newline.
    if read -r number <"$work/$name.number" && [[ $number =~ ^[0-9]+$ ]]; then
      x_server_display=:$number
      return 0
    fi
    kill -0 "$x_server_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$x_server_pid" 2>/dev/null
  wait "$x_server_pid" 2>/dev/null
  return 1
}

start_xvfb() {
  local size=$1 name=xvfb-${#xvfb_pids[@]}
  shift
  if ! start_x_server "$name" Xvfb -screen 0 "${size}x24" -nolisten tcp -noreset "$@"; then
    echo "Xvfb did not start; its output:" >&2
    cat "$work/$name.out" >&2
    exit 2
  fi
  xvfb_pids+=("$x_server_pid")
  # shellcheck disable=SC2034  # read by the scripts
  xvfb_display=$x_server_display
}

# Xvfb has one output per X screen, and SDL counts displays by outputs; the
# dummy driver has sixteen on one screen, as a desk of monitors on one
# graphics card. No input devices: xdotool's input goes through XTEST.
start_xorg_dummy() {
  local name=xorg-${#xvfb_pids[@]}
  if ! command -v Xorg >/dev/null || [[ ! -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]]; then
    xorg_problem="Xorg with the dummy video driver is not installed (xserver-xorg-core, xserver-xorg-video-dummy)"
    return 1
  fi
  cat >"$work/xorg-dummy.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 8192 2160
  EndSubSection
EndSection
CONF
  if ! start_x_server "$name" Xorg -config "$work/xorg-dummy.conf" -nolisten tcp -noreset -sharevts -novtswitch \
    -logfile "$work/$name.log"; then
    xorg_problem="Xorg with the dummy driver did not start: $(grep -m1 -E '\(EE\)|Fatal' "$work/$name.out" "$work/$name.log" 2>/dev/null)"
    return 1
  fi
  xorg_pid=$x_server_pid
  xvfb_pids+=("$xorg_pid")
  # shellcheck disable=SC2034  # read by the scripts
  xvfb_display=$x_server_display
}

pass() {
  echo "PASS $1"
  passed=$((passed + 1))
}

fail() {
  echo "FAIL $1: $2"
  failed=$((failed + 1))
  failures+=("$1")
}

skip() {
  echo "SKIPPED $1: $2"
  skipped=$((skipped + 1))
  skips+=("$1: $2")
}

closing_line() {
  local entry
  for entry in "${failures[@]}"; do echo "failed: $entry"; done
  for entry in "${skips[@]}"; do echo "skipped: $entry"; done
  echo "$passed passed, $failed failed, $skipped skipped"
  [[ $failed -eq 0 ]]
}

# find_wine PROCESSOR (i386 or x86-64): true when the Wine loader for
# programs of that processor starts here, its path in $wine and what it says
# of its version in $wine_version; else false, with the reason in
# $wine_problem. Debian's /usr/bin/wine is a script that takes the 32-bit
# loader whenever it is installed, and the 64-bit one otherwise, so each
# loader is called by its own name: Debian keeps them in /usr/lib/wine, other
# systems on the PATH. Some kernels run no 32-bit programs, and there the
# 32-bit loader does not start; asking it for its version, which loads its
# libraries too, shows that without a Wine prefix. (Started through timeout
# or env, a loader the kernel cannot run is handed to sh as a script, which
# hides the reason.)
find_wine() {
  local name=wine code
  [[ $1 == x86-64 ]] && name=wine64
  wine=/usr/lib/wine/$name
  if [[ ! -x $wine ]] && ! wine=$(command -v "$name"); then
    wine_problem="no Wine loader for $1 programs is installed"
    return 1
  fi
  # A script chooses a loader of its own: not one for a given processor.
  if [[ $(head -c 2 "$wine") == '#!' ]]; then
    wine_problem="no Wine loader for $1 programs is installed ($wine is a script)"
    return 1
  fi
  wine_version=$("$wine" --version 2>&1)
  code=$?
  [[ $code -eq 0 ]] && return 0
  wine_problem="$wine does not start here (exit code $code): ${wine_version#*"$wine": }"
  return 1
}
