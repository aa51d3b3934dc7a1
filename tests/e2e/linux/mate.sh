#!/bin/bash
# The Linux saver under MATE's real screen saver, on a private Xvfb and a
# private D-Bus session bus: the daemon, set through gsettings to run the
# theme of Kelvo's desktop entry alone, is told to blank the screen; Kelvo
# must run in the daemon's window and show moving ripples over a picture,
# and end within a second when the daemon is told to stop.
# Usage: mate.sh BUILD_DIR    the build installed by `cmake --install
#                             --prefix` into a scratch prefix, in none of the
#                             daemon's saver folders (its entry found through
#                             XDG_DATA_DIRS; what it puts into /usr is
#                             removed again); skipped where a Kelvo is
#                             installed already
#        mate.sh --installed  the installed package's entry and program
# Needs: mate-screensaver, dbus-x11 (dbus-run-session), xvfb, imagemagick,
# x11-utils; root for the build's install. Prints one line per case (SKIPPED with the reason where the
# daemon cannot start) and "N passed, M failed, K skipped" at the end; exits
# non-zero when any case failed.
set -u
# shellcheck source=tests/lib/testing.sh
source "$(dirname "$(realpath "$0")")/../../lib/testing.sh"

if [ "${1:-}" = --installed ] && [ $# = 1 ]; then
  [ -x /usr/libexec/xscreensaver/kelvo ] || { echo "the kelvo package is not installed" >&2; exit 2; }
elif [ $# = 1 ] && [ -x "$1/kelvo" ] && [ -f "$1/cmake_install.cmake" ]; then
  BUILD=$(cd "$1" && pwd)
else
  echo "usage: $0 BUILD_DIR | --installed" >&2
  exit 2
fi

# Why the daemon cannot run here; nothing when it can.
daemon_blocker() {
  local tool
  for tool in mate-screensaver mate-screensaver-command gsettings dbus-run-session; do
    command -v "$tool" > /dev/null ||
      { echo "$tool is not installed (scripts/install-deps.sh test installs mate-screensaver and dbus-x11)"; return; }
  done
  gsettings list-schemas 2> /dev/null | grep -qx org.mate.screensaver || { echo "no org.mate.screensaver settings schema"; return; }
  # The build's install puts files into /usr whatever the prefix; an
  # installed Kelvo's are not replaced.
  if [ -n "${BUILD:-}" ]; then
    local file
    [ "$(id -u)" = 0 ] || { echo "the build's install writes into /usr: it needs root"; return; }
    for file in /usr/libexec/xscreensaver/kelvo /usr/share/xscreensaver/config/kelvo.xml; do
      if [ -e "$file" ] || [ -L "$file" ]; then
        echo "$file is there already (an installed Kelvo); it is not replaced"
        return
      fi
    done
  fi
}

# Everything below runs inside a session bus of its own, which ends with
# the script: gsettings, the daemon and its commands meet there.
if [ -z "${KELVO_MATE_SESSION:-}" ]; then
  blocker=$(daemon_blocker)
  if [ -z "$blocker" ]; then
    export KELVO_MATE_SESSION=1
    exec dbus-run-session -- "$0" "$@"
  fi
fi
need_tools Xvfb xdpyinfo xwininfo import convert compare

begin_testing mate
DAEMON_PID=""
stop_programs() {
  if [ -n "$DAEMON_PID" ]; then
    kill "$DAEMON_PID" 2> /dev/null
    wait "$DAEMON_PID" 2> /dev/null
  fi
  if declare -F remove_installed > /dev/null; then remove_installed; fi
}

if [ -n "${blocker:-}" ]; then
  skip mate_daemon_runs_kelvo "$blocker"
  closing_line
  exit
fi

# The daemon's settings and state in a home of its own, not the caller's:
# GLib's key file for the settings, as the session bus's own dconf service
# would keep the home that the bus started with.
export GSETTINGS_BACKEND=keyfile HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_RUNTIME_DIR=$work/runtime XDG_CURRENT_DESKTOP=MATE
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Where MATE's daemon takes a saver's program from (one of its folders).
MATE_LINK=/usr/libexec/xscreensaver/kelvo
if [ -n "${BUILD:-}" ]; then
  # Installed as a user installs it under a prefix of their own, where
  # none of the daemon's folders is: only the link that the install puts
  # into one of them lets it run Kelvo. What the install put outside the
  # scratch prefix goes again at the end.
  PREFIX=$work/prefix
  remove_installed() {
    rm -f /usr/libexec/xscreensaver/kelvo /usr/share/xscreensaver/config/kelvo.xml
    [ -f "$BUILD/install_manifest.txt" ] || return 0
    grep -v "^$PREFIX/" "$BUILD/install_manifest.txt" | while read -r file; do rm -f "$file"; done
    rm -f "$BUILD/install_manifest.txt"
  }
  if ! cmake --install "$BUILD" --prefix "$PREFIX" > "$work/install.log" 2>&1; then
    cat "$work/install.log"
    remove_installed
    exit 1
  fi
  PROGRAM=$PREFIX/libexec/xscreensaver/kelvo
  ENTRY=$PREFIX/share/applications/screensavers/kelvo.desktop
  export XDG_DATA_DIRS=$PREFIX/share:/usr/local/share:/usr/share
else
  PROGRAM=$MATE_LINK
  ENTRY=/usr/share/applications/screensavers/kelvo.desktop
fi
# The user's path has neither folder: the entry alone must name the program.
export PATH=/usr/bin:/bin

start_xvfb 1280x720
export DISPLAY=$xvfb_display

# The theme's name is the entry's file name with the menu's prefix.
gsettings set org.mate.screensaver mode single
gsettings set org.mate.screensaver themes "['screensavers-kelvo']"
gsettings set org.mate.screensaver lock-enabled false
gsettings set org.mate.screensaver idle-activation-enabled false

ulimit -c unlimited
(cd "$HOME" && exec mate-screensaver --no-daemon --debug) > "$work/daemon.log" 2>&1 &
DAEMON_PID=$!

# The daemon answers on the bus once it has started, within 10 s.
daemon_answers() {
  for _ in $(seq 100); do
    mate-screensaver-command --query > /dev/null 2>&1 && return 0
    kill -0 "$DAEMON_PID" 2> /dev/null || return 1
    sleep 0.1
  done
  return 1
}

mate_daemon_runs_kelvo() {
  [ -f "$ENTRY" ] || { echo "no $ENTRY"; return 1; }
  [ "$(readlink -f "$MATE_LINK")" = "$(readlink -f "$PROGRAM")" ] || { echo "$MATE_LINK is not the program"; return 1; }
  mate-screensaver-command --activate > "$work/activate.log" 2>&1 || { cat "$work/activate.log"; return 1; }
  for _ in $(seq 100); do
    # shellcheck disable=SC2046  # one argument a process
    find_program "$PROGRAM" $(pgrep -P "$DAEMON_PID") && break
    sleep 0.1
  done
  [ -n "$SAVER" ] || {
    echo "no kelvo started; daemon: $(grep -m1 'command for job' "$work/daemon.log")"
    [ -z "${KELVO_MATE_LOG:-}" ] || cp "$work/daemon.log" "$KELVO_MATE_LOG"
    return 1
  }
  local window
  window=$(tr '\0' '\n' < "/proc/$SAVER/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
  [ -n "$window" ] || { echo "no XSCREENSAVER_WINDOW"; return 1; }
  tr '\0' '\n' < "/proc/$SAVER/cmdline" | grep -qx -- --root || { echo "no --root: $(tr '\0' ' ' < "/proc/$SAVER/cmdline")"; return 1; }
  xwininfo -id "$window" | grep -q 'Map State: IsViewable' || { echo "window $window is not shown"; return 1; }
  sleep 2
  import -window root "$work/a.png"
  sleep 0.5
  import -window root "$work/b.png"
  # MATE's window covers the 1280 x 720 screen: the picture is 960 x 720
  # from x = 160, between black bars.
  local region
  for region in 160x720+0+0 160x720+1120+0; do
    [ "$(region_max "$work/a.png" "$region")" = 0 ] || { echo "$region not black"; return 1; }
  done
  [ "$(region_max "$work/a.png" 480x360+400+180)" != 0 ] || { echo "no picture in the centre"; return 1; }
  local differing
  differing=$(compare -metric AE -extract 480x360+400+180 "$work/a.png" "$work/b.png" null: 2>&1)
  [ "${differing%% *}" -gt 1000 ] 2> /dev/null || { echo "the ripples did not move: $differing pixels differ"; return 1; }
  [ -z "${KELVO_MATE_SHOT:-}" ] || cp "$work/a.png" "$KELVO_MATE_SHOT"
}

deactivating_ends_kelvo() {
  [ -n "${SAVER:-}" ] || { echo "no kelvo was running"; return 1; }
  mate-screensaver-command --deactivate > /dev/null 2>&1 || { echo "the daemon did not take --deactivate"; return 1; }
  for _ in $(seq 10); do
    ended "$SAVER" && break
    sleep 0.1
  done
  ended "$SAVER" || { echo "kelvo still running 1 s after --deactivate"; return 1; }
  local cores
  cores=$(find "$HOME" -maxdepth 1 -name 'core*' -printf '%f ')
  [ -z "$cores" ] || { echo "core files: $cores"; return 1; }
}

if daemon_answers; then
  run_case mate_daemon_runs_kelvo mate_daemon_runs_kelvo
  run_case deactivating_ends_kelvo deactivating_ends_kelvo
else
  skip mate_daemon_runs_kelvo "mate-screensaver did not start: $(tail -1 "$work/daemon.log")"
fi

closing_line
