#!/bin/bash
# The Linux saver under the real xscreensaver daemon, on a private Xvfb: the
# daemon, set to run Kelvo alone, is told to blank the screen; Kelvo must
# run in the daemon's window, fill the screen with moving ripples between
# black bars, and end when the daemon is told to stop.
# Usage: daemon.sh BUILD_DIR    the daemon runs BUILD_DIR/kelvo
#        daemon.sh --installed  the daemon runs "kelvo --root" as installed
#                               (the package's /usr/libexec/xscreensaver/kelvo)
# Needs: xscreensaver, xvfb, imagemagick, x11-utils. The daemon will not run
# savers as root, so as root it and its commands run as the user nobody.
# Prints one line per case and "N passed, M failed, K skipped" at the end;
# exits non-zero when any case failed.
set -u
# shellcheck source=tests/lib/testing.sh
source "$(dirname "$(realpath "$0")")/../../lib/testing.sh"

if [ "${1:-}" = --installed ] && [ $# = 1 ]; then
  PROGRAM=/usr/libexec/xscreensaver/kelvo
  COMMAND="kelvo --root"
  [ -x "$PROGRAM" ] || { echo "$PROGRAM is not installed" >&2; exit 2; }
elif [ $# = 1 ] && [ -x "$1/kelvo" ]; then
  PROGRAM=$(cd "$1" && pwd)/kelvo
  COMMAND="$PROGRAM --root"
else
  echo "usage: $0 BUILD_DIR | --installed" >&2
  exit 2
fi
need_tools xscreensaver xscreensaver-command Xvfb xdpyinfo xwininfo import convert compare

begin_testing daemon
chmod 755 "$work"
DAEMON_PID=""
stop_programs() {
  if [ -n "$DAEMON_PID" ]; then
    kill "$DAEMON_PID" 2> /dev/null
    wait "$DAEMON_PID" 2> /dev/null
  fi
}

# The daemon's user, with a home of its own.
HOME_DIR=$work/home
mkdir -p "$HOME_DIR"
as_user=()
if [ "$(id -u)" = 0 ]; then
  need_tools setpriv
  chown nobody:nogroup "$HOME_DIR"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

# A wide screen of our own that takes the daemon's user's connections.
start_xvfb 1280x720 -ac
export DISPLAY=$xvfb_display

# user COMMAND...: as the daemon's user, in its home.
user() {
  (cd "$HOME_DIR" && "${as_user[@]}" env -i HOME="$HOME_DIR" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin "$@")
}

# Kelvo alone, at once when told, without locking, fading or a splash.
cat > "$HOME_DIR/.xscreensaver" << SETTINGS
mode:		one
selected:	0
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
timeout:	1:00:00
cycle:		0:00:00
programs:	\\
  $COMMAND \\n\\

SETTINGS
[ -z "${as_user[*]}" ] || chown nobody:nogroup "$HOME_DIR/.xscreensaver"

# A crash would leave a core file in the saver's folder.
ulimit -c unlimited
(cd "$HOME_DIR" && exec "${as_user[@]}" env -i HOME="$HOME_DIR" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
  xscreensaver -no-splash -verbose) > "$work/daemon.log" 2>&1 &
DAEMON_PID=$!


daemon_runs_kelvo_in_its_window() {
  local answer=""
  for _ in $(seq 50); do
    answer=$(user xscreensaver-command -activate 2>&1) && break
    sleep 0.2
  done
  echo "$answer" | grep -q blanking || { echo "the daemon did not blank: $answer"; return 1; }
  for _ in $(seq 100); do
    find_program "$PROGRAM" && break
    sleep 0.1
  done
  [ -n "$SAVER" ] || { echo "no kelvo started; daemon: $(tail -5 "$work/daemon.log")"; return 1; }
  # What the daemon handed over: its window in the variable, and --root.
  local window
  window=$(tr '\0' '\n' < "/proc/$SAVER/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
  [ -n "$window" ] || { echo "no XSCREENSAVER_WINDOW"; return 1; }
  tr '\0' '\n' < "/proc/$SAVER/cmdline" | grep -qx -- --root || { echo "no --root: $(tr '\0' ' ' < "/proc/$SAVER/cmdline")"; return 1; }
  xwininfo -id "$window" | grep -q 'Map State: IsViewable' || { echo "window $window is not shown"; return 1; }
  SAVER_FOLDER=$(readlink "/proc/$SAVER/cwd")
  sleep 1.5
  import -window root "$work/a.png"
  sleep 0.5
  import -window root "$work/b.png"
  # 1280 x 720: the picture is 960 x 720 from x = 160, black bars beside
  # it. At 1.875 times the frame's size its black border is 2 screen pixels
  # wide at the top and left, 1 at the bottom and right.
  local region
  for region in 160x720+0+0 160x720+1120+0 2x720+160+0 960x2+160+0 1x720+1119+0 960x1+160+719; do
    [ "$(region_max "$work/a.png" "$region")" = 0 ] || { echo "$region not black"; return 1; }
  done
  [ "$(region_max "$work/a.png" 957x717+162+2)" != 0 ] || { echo "no picture"; return 1; }
  local differing
  differing=$(compare -metric AE -extract 957x717+162+2 "$work/a.png" "$work/b.png" null: 2>&1)
  [ "${differing%% *}" -gt 1000 ] 2> /dev/null || { echo "the ripples did not move: $differing pixels differ"; return 1; }
  local maps
  maps=$(awk '{print $6}' "/proc/$SAVER/maps" | grep -E 'libSDL|libGL|libEGL|libOpenGL|LLVM|gallium|_dri\.so' | sort -u)
  [ -z "$maps" ] || { echo "mapped: $maps"; return 1; }
}

deactivating_ends_kelvo() {
  [ -n "${SAVER:-}" ] || { echo "no kelvo was running"; return 1; }
  user xscreensaver-command -deactivate > /dev/null 2>&1 || { echo "the daemon did not take -deactivate"; return 1; }
  for _ in $(seq 20); do
    ended "$SAVER" && break
    sleep 0.1
  done
  ended "$SAVER" || { echo "kelvo still running 2 s after -deactivate"; return 1; }
  local cores
  cores=$(ls "$SAVER_FOLDER" "$HOME_DIR" 2> /dev/null | grep -E '^core' || true)
  [ -z "$cores" ] || { echo "core files: $cores"; return 1; }
  ! grep -iE 'crash|signal 11|SIGSEGV|SIGABRT|core dumped' "$work/daemon.log" || { echo "the daemon saw a crash"; return 1; }
}

run_case daemon_runs_kelvo_in_its_window daemon_runs_kelvo_in_its_window
run_case deactivating_ends_kelvo deactivating_ends_kelvo

closing_line
