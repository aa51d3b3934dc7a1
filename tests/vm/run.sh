#!/usr/bin/env bash
# Runs a command in a Debian 12 virtual machine (qemu, emulated: no KVM
# needed), for what this machine's kernel cannot run: 32-bit programs, and
# so 32-bit Wine. Debian's own kernel in the machine runs them.
#
# usage: tests/vm/run.sh [--copy DIR]... [--share DIR]... [--] COMMAND [ARG...]
#
#   - The project tree, and each --share DIR, is shared read-only at the same
#     path in the machine, so that the command and its paths work unchanged.
#     The command runs there as root, in this shell's directory (which must
#     lie in a share), with a plain environment: PATH, HOME=/root,
#     LANG=C.UTF-8, TERM=dumb, KELVO_WINE_PREFIXES (below), and the NAME=VALUE
#     words of $KELVO_VM_ENV.
#   - --copy DIR (inside a share, e.g. build-win32) is copied into a disk
#     image of its own (mke2fs -d, here), which the machine mounts over its
#     path, writable: Windows programs run from the 9p share crash or hang,
#     from a disk they run; and files come through 9p at a few MB/s only.
#   - The command's standard output and error come out on standard output
#     as it runs; this script's own lines go to standard error. The exit
#     code is the command's, or 125 when the machine failed (the image could
#     not be made, qemu is missing, the machine did not boot, no exit status
#     within $KELVO_VM_TIMEOUT seconds, 3600 by default): then one line says
#     why and where the machine's console log is.
#
# The disk image (Debian 12 amd64 with i386, Wine for both, Xvfb, Xorg's
# dummy driver, xdotool, ImageMagick, ctest, what the native kelvo-frames
# loads; recipe in image.sh and packages.txt) is made once, in 4 to 7
# minutes, and cached in $KELVO_VM_CACHE (/var/cache/kelvo-vm by default)
# under a key made from its recipe: a changed recipe makes a new image and
# the old one goes. It holds Wine prefixes ready to unpack, so that tests
# need not run wineboot, which takes minutes here:
# $KELVO_WINE_PREFIXES/wine-prefix-win32.tar and wine-prefix-win64.tar.
# Each run boots a copy-on-write view of it (the image never changes) and
# loses whatever the command wrote outside the exchange share. Needs root
# (debootstrap, chroot) and qemu-system-x86 10 from bookworm-backports
# (scripts/install-deps.sh test installs it).
set -u
vm_dir=$(dirname "$(realpath "$0")")
project=$(realpath "$vm_dir/../..")
# shellcheck source=image.sh
source "$vm_dir/image.sh"

cache=${KELVO_VM_CACHE:-/var/cache/kelvo-vm}
timeout_seconds=${KELVO_VM_TIMEOUT:-3600}
qemu="qemu-system-x86_64"
guest_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
guest_prefixes=/opt/kelvo-vm
# One processor: on a 2-core host, 300 frames of kelvo-frames.exe under
# 32-bit Wine took 17-25 s so, as with two processors on one thread, and
# 30-38 s with two on two threads (thread=multi), boots included. max:
# every instruction set extension that TCG emulates; without smap=off the
# guest kernel's 32-bit entry oopses at an iret under TCG, killing every
# 32-bit program.
# shellcheck disable=SC2054  # qemu's own commas
qemu_cpu=(-smp 1 -cpu max,smap=off)
qemu_memory=6G

# The machine failed, not the command: one line, and 125 as env and
# timeout use for a failure of their own.
vm_failed() {
  echo "virtual machine: $*" >&2
  exit 125
}

usage() {
  echo "usage: $0 [--copy DIR]... [--share DIR]... [--] COMMAND [ARG...]" >&2
  exit 125
}

vm_copies=() vm_shares=("$project")
while [[ $# -gt 0 ]]; do
  case $1 in
    --copy | --share)
      [[ $# -ge 2 ]] || usage
      directory=$(realpath -e "$2" 2>/dev/null) && [[ -d $directory ]] || vm_failed "$1 $2: no such directory"
      if [[ $1 == --copy ]]; then vm_copies+=("$directory"); else vm_shares+=("$directory"); fi
      shift 2
      ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
done
[[ $# -gt 0 ]] || usage
vm_command=("$@")

[[ $(id -u) -eq 0 ]] || vm_failed "needs root (debootstrap, chroot and mke2fs make its image)"

# in_share PATH: PATH is a share or lies in one.
in_share() {
  local share
  for share in "${vm_shares[@]}"; do
    [[ $1 == "$share" || $1 == "$share"/* || $share == / ]] && return 0
  done
  return 1
}

vm_cwd=$(pwd -P)
in_share "$vm_cwd" ||
  vm_failed "the current directory $vm_cwd is not shared with the machine (the project tree $project and each --share DIR are)"
for directory in "${vm_copies[@]}"; do
  in_share "$directory" || vm_failed "--copy $directory: not in the project tree or a --share DIR"
done
vm_environment=(PATH="$guest_path" HOME=/root LANG=C.UTF-8 TERM=dumb KELVO_WINE_PREFIXES="$guest_prefixes")
for word in ${KELVO_VM_ENV:-}; do
  [[ $word =~ ^[A-Za-z_][A-Za-z0-9_]*= ]] || vm_failed "KELVO_VM_ENV: '$word' is not NAME=VALUE"
  vm_environment+=("$word")
done
command -v "$qemu" >/dev/null ||
  vm_failed "$qemu is not installed (scripts/install-deps.sh test installs it from bookworm-backports)"
qemu_version=$("$qemu" --version | awk 'NR == 1 { print $4 }')
# Debian 12's own qemu (7.2) runs Wine but not Kelvo.
[[ ${qemu_version%%.*} -ge 10 ]] 2>/dev/null ||
  vm_failed "qemu $qemu_version is too old: Kelvo needs qemu 10 (bookworm-backports; scripts/install-deps.sh test)"

qemu_pid="" tail_pid="" exchange="" image_building=()
cleanup() {
  if [[ -n $tail_pid ]]; then kill "$tail_pid" 2>/dev/null; wait "$tail_pid" 2>/dev/null; fi
  if [[ -n $qemu_pid ]]; then kill -KILL "$qemu_pid" 2>/dev/null; wait "$qemu_pid" 2>/dev/null; fi
  unmount_image_root
  # Never into what may still be mounted in the root (the host's /dev).
  [[ ${#image_building[@]} -gt 0 ]] && rm -rf --one-file-system "${image_building[@]}"
  [[ -n $exchange ]] && rm -rf "$exchange"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

# write_boot_script: the script that the machine's init runs from the
# exchange share: the shares and the copies mounted at their paths, then
# the command, its output appended to the exchange share's file as it comes
# and its exit status left beside it. Times since the machine started mark
# the steps.
write_boot_script() {
  local index directory share
  {
    cat <<'BOOT'
x=/run/kelvo-vm
cat /proc/uptime >$x/booted
BOOT
    index=0
    # Parents first, so that a share inside another is mounted over it.
    while IFS= read -r share; do
      [[ -n $share ]] || continue
      printf 'mkdir -p %q && mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144,ro kelvo%d %q || exit 1\n' \
        "$share" "$index" "$share"
      index=$((index + 1))
    done < <(printf '%s\n' "${vm_shares[@]}")
    index=0
    for directory in "${vm_copies[@]}"; do
      printf 'mount LABEL=kelvo-copy%d %q && rmdir %q/lost+found || exit 1\n' "$index" "$directory" "$directory"
      index=$((index + 1))
    done
    cat <<'BOOT'
cat /proc/uptime >$x/started
bash $x/command </dev/null >>$x/output 2>&1
echo $? >$x/status.new && mv $x/status.new $x/status
BOOT
  } >"$exchange/boot"
  {
    printf 'cd %q || exit 125\n' "$vm_cwd"
    printf 'exec env -i'
    printf ' %q' "${vm_environment[@]}" "${vm_command[@]}"
    echo
  } >"$exchange/command"
}

# boot_vm IMAGE KERNEL INITRD SNAPSHOT OUTPUT LIMIT: boots the machine on
# IMAGE (SNAPSHOT on: copy-on-write, the image unchanged; off: written to)
# and runs $vm_command in it, with $vm_shares and $vm_copies. The command's
# output goes to standard output as it comes (OUTPUT -) or to the file
# OUTPUT. Sets $vm_status, the command's exit code, and the times
# $boot_seconds (to the command's start) and $command_seconds; false, with
# the reason in $vm_problem, when the machine gave no exit status within
# LIMIT seconds.
boot_vm() {
  local image=$1 kernel=$2 initrd=$3 snapshot=$4 output=$5 limit=$6 devices=() index share directory size_mib start deadline
  local started_at="" ended_at=""
  vm_status="" vm_problem="" boot_seconds="" command_seconds=""
  exchange=$(mktemp -d /tmp/kelvo-vm.XXXXXX)
  : >"$exchange/output"
  [[ ${#vm_shares[@]} -eq 0 ]] || mapfile -t vm_shares < <(printf '%s\n' "${vm_shares[@]}" | sort -u)
  write_boot_script
  devices=(-virtfs "local,path=${exchange//,/,,},mount_tag=kelvo-exchange,security_model=none")
  index=0
  for share in "${vm_shares[@]}"; do
    devices+=(-virtfs "local,path=${share//,/,,},mount_tag=kelvo$index,security_model=none,readonly=on,multidevs=remap")
    index=$((index + 1))
  done
  # Each copy a sparse ext4 image, found in the machine by its label, with
  # room for what the command writes there.
  index=0
  for directory in "${vm_copies[@]}"; do
    size_mib=$(($(du -sm "$directory" | cut -f1) * 2 + 1024))
    truncate -s "${size_mib}M" "$exchange/copy$index.img" &&
      mke2fs -q -F -t ext4 -L "kelvo-copy$index" -m 0 -d "$directory" "$exchange/copy$index.img" >>"$exchange/qemu.log" 2>&1 ||
      { vm_problem="mke2fs -d could not copy $directory: $(tail -1 "$exchange/qemu.log")"; rm -rf "$exchange"; exchange=""; return 1; }
    devices+=(-drive "file=$exchange/copy$index.img,format=raw,if=virtio,cache=unsafe")
    index=$((index + 1))
  done
  start=$EPOCHREALTIME
  "$qemu" -nodefaults -no-user-config -no-reboot "${qemu_cpu[@]}" -m "$qemu_memory" \
    -kernel "$kernel" -initrd "$initrd" \
    -append "root=/dev/vda rw rootfstype=ext4 init=/opt/kelvo-vm/init console=ttyS0 panic=1 quiet" \
    -drive "file=${image//,/,,},format=raw,if=virtio,cache=unsafe,snapshot=$snapshot" \
    "${devices[@]}" -nic none -device virtio-rng-pci \
    -display none -serial "file:$exchange/console.log" -monitor none \
    </dev/null >"$exchange/qemu.log" 2>&1 &
  qemu_pid=$!
  if [[ $output == - ]]; then
    tail -c +1 -s 0.2 -f --pid="$qemu_pid" "$exchange/output" &
    tail_pid=$!
  fi
  deadline=$((SECONDS + limit))
  while kill -0 "$qemu_pid" 2>/dev/null; do
    [[ -z $started_at && -e $exchange/started ]] && started_at=$EPOCHREALTIME
    if [[ -e $exchange/status ]]; then
      ended_at=$EPOCHREALTIME
      break
    fi
    if [[ $SECONDS -ge $deadline ]]; then
      vm_problem="no exit status within $limit s"
      break
    fi
    sleep 0.2
  done
  [[ -z $started_at && -e $exchange/started ]] && started_at=$EPOCHREALTIME
  [[ -z $ended_at && -e $exchange/status ]] && ended_at=$EPOCHREALTIME
  # The machine powers itself off once the status is written.
  for _ in $(seq 150); do
    kill -0 "$qemu_pid" 2>/dev/null || break
    [[ -n $ended_at ]] || break
    sleep 0.2
  done
  kill -KILL "$qemu_pid" 2>/dev/null
  wait "$qemu_pid" 2>/dev/null
  qemu_pid=""
  if [[ -n $tail_pid ]]; then
    wait "$tail_pid" 2>/dev/null
    tail_pid=""
  fi
  [[ $output != - ]] && cat "$exchange/output" >>"$output"
  [[ -n $started_at ]] && boot_seconds=$(seconds_between "$start" "$started_at")
  [[ -n $started_at && -n $ended_at ]] && command_seconds=$(seconds_between "$started_at" "$ended_at")
  if [[ -n $ended_at ]]; then
    vm_status=$(<"$exchange/status")
    rm -rf "$exchange"
    exchange=""
    return 0
  fi
  if [[ -z $vm_problem ]]; then
    if [[ -s $exchange/qemu.log ]] && ! grep -q . "$exchange/console.log" 2>/dev/null; then
      vm_problem="qemu failed: $(head -1 "$exchange/qemu.log")"
    elif [[ -e $exchange/started ]]; then
      vm_problem="the machine stopped before the command ended"
    elif [[ -e $exchange/booted ]]; then
      vm_problem="the machine booted but could not mount the shares or the copies"
    else
      vm_problem="the machine did not boot"
    fi
  fi
  # The console log outlives the exchange directory, for the diagnosis.
  vm_console=/tmp/kelvo-vm-console.$$.log
  cat "$exchange/qemu.log" "$exchange/console.log" >"$vm_console" 2>/dev/null
  vm_problem="$vm_problem (console log: $vm_console)"
  rm -rf "$exchange"
  exchange=""
  return 1
}

key=$(cat "$vm_dir/packages.txt" "$vm_dir/image.sh" "$vm_dir/init" "$vm_dir/first-boot" | sha256sum | cut -c1-16)
image=$cache/debian12-$key.img
kernel=$cache/debian12-$key.vmlinuz
initrd=$cache/debian12-$key.initrd
mkdir -p "$cache" || vm_failed "cannot make the cache directory $cache"
# One run makes the image while the others wait for it.
exec {lock}>"$cache/lock"
flock "$lock"
how=cached
if [[ ! -f $image || ! -f $kernel || ! -f $initrd ]]; then
  for tool in debootstrap mke2fs e2fsck chroot; do
    command -v "$tool" >/dev/null || vm_failed "$tool is not installed, and the image $key must be made (scripts/install-deps.sh test)"
  done
  log=$cache/build-$key.log
  echo "virtual machine: making the Debian 12 image $key (several minutes; log: $log)" >&2
  build_start=$SECONDS
  build_image "$key" "$image" "$kernel" "$initrd" "$log" || vm_failed "making the image failed: $image_problem (log: $log)"
  # Older images are stale: their recipe is not this one.
  find "$cache" -maxdepth 1 \( -name 'debian12-*' -o -name 'build-*.log' \) ! -name "*-$key.*" -delete
  how="made in $((SECONDS - build_start)) s"
fi
flock -u "$lock"

echo "virtual machine: Debian 12 image $key ($how), qemu $qemu_version, ${qemu_cpu[*]}, booting for: ${vm_command[*]}" >&2
boot_vm "$image" "$kernel" "$initrd" on - "$timeout_seconds" || vm_failed "$vm_problem"
echo "virtual machine: booted in ${boot_seconds} s, the command took ${command_seconds} s, exit code $vm_status" >&2
exit "$vm_status"
