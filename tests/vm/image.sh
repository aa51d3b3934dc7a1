# shellcheck shell=bash disable=SC2034,SC2154  # variables shared with run.sh, which sources it
# The recipe of the test machine's disk image, sourced by tests/vm/run.sh,
# which makes the image again whenever this file, packages.txt, init or
# first-boot changes:
#   - Debian 12 (amd64, with i386 added) bootstrapped into a directory, the
#     packages of packages.txt installed in it by chroot, and Debian's own
#     kernel, whose IA32 emulation runs 32-bit programs;
#   - that directory written into an ext4 image by mke2fs -d (no loop
#     device, nothing mounted), with room to spare for prefixes and tests;
#   - the image booted once, writable, to finish what needs 32-bit programs
#     to run: the i386 packages' caches and the Wine prefixes (first-boot).
# The kernel and its initramfs are kept beside the image, for qemu's -kernel
# and -initrd: the host's /boot is never read.

image_extra_space_mib=8192
# The modules the initramfs needs to mount the root (a small initramfs boots
# sooner under emulation); nothing that depends on the host it is made on.
image_initramfs_modules=(virtio_pci virtio_blk crc32c_generic ext4)

# apt_uri SUITE: the URI of this machine's Debian sources for SUITE, so that
# the image comes from the same mirror; empty when there is none.
apt_uri() {
  local suite=$1
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    if [[ -f $file ]]; then cat "$file" && echo; fi
  done | awk -v suite="$suite" '
    /^[ \t]*$/ { if (uri != "" && found) { print uri; exit } uri = ""; found = 0; next }
    tolower($1) == "uris:" { uri = $2 }
    tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == suite) found = 1 }'
  awk -v suite="$suite" '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:/) { if ($(i + 1) == suite) print $i; break } }' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null
}

# in_root COMMAND...: COMMAND in the image's root, as on the machine itself.
in_root() {
  chroot "$image_root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

# The bind mounts of the root are undone however the build ends (run.sh's
# exit trap calls this too).
unmount_image_root() {
  local mount
  for mount in dev/pts dev sys proc; do
    [[ -n ${image_root:-} ]] && mountpoint -q "$image_root/$mount" && umount -l "$image_root/$mount"
  done
  return 0
}

# make_image_root ROOT LOG: Debian 12 with the image's packages and kernel in
# ROOT; false, with the reason in $image_problem, when a step failed.
make_image_root() {
  image_root=$1
  local log=$2 mirror security mount
  mirror=$(apt_uri bookworm | head -1)
  mirror=${mirror:-http://deb.debian.org/debian}
  security=$(apt_uri bookworm-security | head -1)
  echo "$(date +%T) debootstrap bookworm from $mirror" >>"$log"
  debootstrap --variant=minbase --arch=amd64 bookworm "$image_root" "$mirror" >>"$log" 2>&1 ||
    { image_problem="debootstrap failed"; return 1; }
  {
    echo "deb $mirror bookworm main"
    echo "deb $mirror bookworm-updates main"
    [[ -n $security ]] && echo "deb $security bookworm-security main"
  } >"$image_root/etc/apt/sources.list"
  cp /etc/resolv.conf "$image_root/etc/resolv.conf" 2>/dev/null
  for mount in dev dev/pts proc sys; do
    mount --bind "/$mount" "$image_root/$mount" || { image_problem="cannot bind-mount /$mount into the root"; return 1; }
  done
  # Nothing is started in the root while packages install.
  printf '#!/bin/sh\nexit 101\n' >"$image_root/usr/sbin/policy-rc.d"
  chmod +x "$image_root/usr/sbin/policy-rc.d"
  mkdir -p "$image_root/etc/initramfs-tools/conf.d"
  echo MODULES=list >"$image_root/etc/initramfs-tools/conf.d/kelvo-vm"
  printf '%s\n' "${image_initramfs_modules[@]}" >>"$image_root/etc/initramfs-tools/modules"
  local packages apt_install
  mapfile -t packages < <(sed 's/#.*//' "$vm_dir/packages.txt" | xargs -n 1)
  # The module list above is kept when initramfs-tools brings its own; no
  # sync after each file, since a failed build starts again from nothing.
  apt_install=(apt-get install -y -q -o Dpkg::Options::=--force-confold -o Dpkg::Options::=--force-unsafe-io)
  echo "$(date +%T) packages" >>"$log"
  {
    in_root dpkg --add-architecture i386 &&
      in_root apt-get update -q &&
      in_root "${apt_install[@]}" --no-install-recommends linux-image-amd64 &&
      in_root "${apt_install[@]}" "${packages[@]}" &&
      in_root apt-get clean
  } >>"$log" 2>&1 || { image_problem="installing the packages in the root failed"; return 1; }
  rm -f "$image_root/usr/sbin/policy-rc.d"
  rm -rf "$image_root"/var/lib/apt/lists/*
  echo kelvo-vm >"$image_root/etc/hostname"
  mkdir -p "$image_root/opt/kelvo-vm"
  install -m 755 "$vm_dir/init" "$vm_dir/first-boot" "$image_root/opt/kelvo-vm/"
  unmount_image_root
}

# build_image KEY IMAGE KERNEL INITRD LOG: the image and its kernel made anew
# in those files; false, with the reason in $image_problem, when it failed.
build_image() {
  local key=$1 image=$2 kernel=$3 initrd=$4 log=$5 root size_mib
  root=$(dirname "$image")/root-$key
  image_building=("$root" "$image.new" "$kernel.new" "$initrd.new")
  rm -rf --one-file-system "${image_building[@]}"
  : >"$log"
  make_image_root "$root" "$log" || return 1
  cp "$root"/boot/vmlinuz-* "$kernel.new" && cp "$root"/boot/initrd.img-* "$initrd.new" ||
    { image_problem="the root has no kernel and initramfs in /boot"; return 1; }
  size_mib=$(($(du -sm "$root" | cut -f1) + image_extra_space_mib))
  echo "$(date +%T) mke2fs: ${size_mib} MiB, sparse" >>"$log"
  truncate -s "${size_mib}M" "$image.new" &&
    mke2fs -q -F -t ext4 -L kelvo-vm -m 0 -d "$root" "$image.new" >>"$log" 2>&1 ||
    { image_problem="mke2fs -d failed"; return 1; }
  rm -rf --one-file-system "$root"
  echo "$(date +%T) first boot: i386 caches and Wine prefixes" >>"$log"
  # Local: the run's own command and shares come after.
  local vm_shares=() vm_copies=() vm_cwd=/ vm_command=(/opt/kelvo-vm/first-boot)
  boot_vm "$image.new" "$kernel.new" "$initrd.new" off "$log" 1800 ||
    { image_problem="the first boot failed: $vm_problem"; return 1; }
  [[ $vm_status -eq 0 ]] || { image_problem="the first boot's script failed (exit code $vm_status)"; return 1; }
  echo "$(date +%T) made" >>"$log"
  e2fsck -f -p "$image.new" >>"$log" 2>&1
  [[ $? -le 1 ]] || { image_problem="the image's file system is damaged after the prefixes' boot"; return 1; }
  mv "$kernel.new" "$kernel" && mv "$initrd.new" "$initrd" && mv "$image.new" "$image" ||
    { image_problem="cannot move the image into place"; return 1; }
  image_building=()
}
