# shellcheck shell=bash
# A private headless sway for the Wayland tests and the cost script
# (bench/linux_saver_cost.sh), sourced by them after tests/lib/testing.sh:
# the pixman renderer, no input devices, no XWayland, sockets in an
# XDG_RUNTIME_DIR of its own. sway will not run as root: as root it runs as
# the user kelvo-test, made here where missing (else nobody), and the
# clients, as root, reach it in its folder.
#
#   sway_shared_memory COMMAND...
#                         before anything else: where /dev/shm is not a
#                         folder that every user may write, runs COMMAND
#                         (the script again) in a mount namespace of its
#                         own with a private tmpfs there
#   sway_prepare          the user and the folder; false, with the reason in
#                         $sway_problem, where sway cannot run here
#   sway_start LINE...    sway with these lines of configuration (besides
#                         "xwayland disable"): WAYLAND_DISPLAY, SWAYSOCK
#                         and XDG_RUNTIME_DIR exported, its process in
#                         $sway_pid; false, with the reason in $sway_problem
#   sway_stop             sway ended
#   sway_cleanup          sway ended and its folder gone (for the exit trap)

# shellcheck disable=SC2034  # sway_problem is read by the scripts
sway_pid="" sway_runtime="" sway_problem="" sway_as_user=()

# sway, run as a user of its own, makes its buffers in /dev/shm, which on a
# running system every user may write. A root made with chroot that bound
# /dev without the mounts inside it has the bare folder there, which only
# root may write, and sway then fails its clients ("Broken pipe"). There the
# script runs again in a mount namespace of its own, where /dev/shm is a
# private tmpfs; nothing of the machine's changes.
sway_shared_memory() {
  [ "$(stat -c %a /dev/shm 2> /dev/null)" = 1777 ] && return 0
  if [ -n "${KELVO_PRIVATE_SHM:-}" ]; then
    # Private first, so that nothing mounted here reaches the machine's
    # own /dev through a bind of it. Not the whole tree: a chroot's root is
    # no mount whose propagation could change.
    mount --make-rprivate /dev 2> /dev/null &&
      mount -t tmpfs -o mode=1777 kelvo-shm /dev/shm 2> /dev/null && return 0
  elif [ "$(id -u)" = 0 ] && command -v unshare > /dev/null; then
    KELVO_PRIVATE_SHM=1 exec unshare --mount --propagation unchanged "$@"
  fi
  # sway_prepare says why the cases cannot run.
  sway_no_shared_memory="/dev/shm is not writable for every user, and no private one could be made"
}

sway_prepare() {
  if [ -n "${sway_no_shared_memory:-}" ]; then
    sway_problem=$sway_no_shared_memory
    return 1
  fi
  local tool user
  for tool in sway swaymsg; do
    command -v "$tool" > /dev/null || { sway_problem="$tool is not installed"; return 1; }
  done
  if [ "$(id -u)" = 0 ]; then
    command -v setpriv > /dev/null || { sway_problem="setpriv is not installed, and sway does not run as root"; return 1; }
    user=kelvo-test
    if ! id -u "$user" > /dev/null 2>&1 &&
      ! useradd --system --no-create-home --shell /usr/sbin/nologin "$user" 2> /dev/null; then
      user=nobody
    fi
    sway_as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
  fi
  sway_runtime=$(mktemp -d /tmp/kelvo-sway.XXXXXX)
  if [ "$(id -u)" = 0 ]; then chown "$user:" "$sway_runtime"; fi
  chmod 700 "$sway_runtime"
  export XDG_RUNTIME_DIR=$sway_runtime
}

sway_start() {
  sway_stop
  rm -rf "${sway_runtime:?}"/*
  { echo "xwayland disable"; printf '%s\n' "$@"; } > "$sway_runtime/config"
  chmod 644 "$sway_runtime/config"
  env -i PATH="$PATH" HOME="$sway_runtime" XDG_RUNTIME_DIR="$sway_runtime" WLR_BACKENDS=headless \
    WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 "${sway_as_user[@]}" sway -c "$sway_runtime/config" \
    > "$sway_runtime.log" 2>&1 &
  sway_pid=$!
  local socket="" ipc="" candidate
  for _ in $(seq 100); do
    for candidate in "$sway_runtime"/wayland-? "$sway_runtime"/sway-ipc.*.sock; do
      [ -S "$candidate" ] || continue
      case $candidate in
        */wayland-?) socket=$(basename "$candidate") ;;
        *) ipc=$candidate ;;
      esac
    done
    [ -n "$socket" ] && [ -n "$ipc" ] && break
    kill -0 "$sway_pid" 2> /dev/null || break
    sleep 0.1
  done
  if [ -z "$socket" ] || [ -z "$ipc" ]; then
    sway_problem="sway did not start: $(grep -v -e drm -e DRM "$sway_runtime.log" | grep -m1 -E 'ERROR|refus|[Ff]ail')"
    sway_stop
    return 1
  fi
  export WAYLAND_DISPLAY=$socket SWAYSOCK=$ipc
}

sway_stop() {
  if [ -n "$sway_pid" ]; then
    kill "$sway_pid" 2> /dev/null
    wait "$sway_pid" 2> /dev/null
  fi
  sway_pid=""
}

sway_cleanup() {
  sway_stop
  if [ -n "$sway_runtime" ]; then rm -rf "$sway_runtime" "$sway_runtime.log"; fi
}
