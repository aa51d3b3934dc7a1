#!/usr/bin/env bash
# Installs the Debian packages that building and testing Kelvo need.
#   scripts/install-deps.sh run    what building and running the saver needs
#   scripts/install-deps.sh test   that, plus everything the tests need (Wine, Xvfb, ...)
#   scripts/install-deps.sh screenshots   what scripts/make-screenshots.sh needs
#   scripts/install-deps.sh release       what scripts/release.sh needs
#   scripts/install-deps.sh web           what scripts/web.sh needs to build the page and serve it
#   scripts/install-deps.sh --list KIND   prints the packages of KIND, one a line
set -euo pipefail

run_packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev libgdk-pixbuf-2.0-dev libsdl2-dev libgtk-3-dev libx11-dev libxext-dev libxrandr-dev
  libx11-xcb-dev libxcb-dri2-0-dev
  libwayland-dev wayland-protocols libxkbcommon-dev)
# The page: emscripten (with Debian's nodejs, or another node that stands in
# for it), Python to serve it; its tests drive Debian's Chromium.
web_packages=(cmake ninja-build emscripten python3)
test_packages=("${run_packages[@]}" "${web_packages[@]}" chromium xvfb xauth xdotool xclip imagemagick x11-utils python3-numpy
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  mingw-w64 g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 libz-mingw-w64-dev wine wine32:i386 wine64
  dpkg-dev file lintian libxml2-utils desktop-file-utils mandoc man-db ffmpeg gifsicle zip unzip nsis 7zip time procps
  debootstrap e2fsprogs sway grim wtype swayidle)
# Where the kernel runs no 32-bit programs, the 32-bit Windows build runs in
# a Debian 12 virtual machine (tests/vm/run.sh), which Debian 12's own qemu
# (7.2) does not run Kelvo in: qemu comes from bookworm-backports. Listed
# as NAME/bookworm-backports, apt's own way of saying where from. Other
# systems (Ubuntu, later Debian) take their own qemu.
test_backports_packages=()
if [ "$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")" = bookworm ]; then
  test_backports_packages=(qemu-system-x86/bookworm-backports)
else
  test_packages+=(qemu-system-x86)
fi
release_packages=("${run_packages[@]}" mingw-w64 g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32
  libz-mingw-w64-dev dpkg-dev file zip nsis git)
screenshot_packages=("${run_packages[@]}" "${web_packages[@]}" chromium xvfb xauth xdotool imagemagick x11-utils ffmpeg gifsicle
  mingw-w64 g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 libz-mingw-w64-dev wine wine32:i386 wine64)

list=false
if [ "${1:-}" = --list ]; then
  list=true
  shift
fi
case "${1:-test}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${test_packages[@]}" "${test_backports_packages[@]}") ;;
  screenshots) wanted=("${screenshot_packages[@]}") ;;
  release) wanted=("${release_packages[@]}") ;;
  web) wanted=("${web_packages[@]}") ;;
  *) echo "usage: $0 [--list] [run|test|screenshots|release|web]" >&2; exit 2 ;;
esac
if [ "$list" = true ]; then
  printf '%s\n' "${wanted[@]}"
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# A package wanted from backports counts only in a backports version: Debian
# 12's own one may be installed already.
installed_from_backports() {
  installed "$1" && dpkg-query -W -f='${Version}' "$1" 2>/dev/null | grep -q '~bpo'
}

missing=() backports_missing=()
for package in "${wanted[@]}"; do
  case $package in
    */bookworm-backports) installed_from_backports "${package%/*}" || backports_missing+=("${package%/*}") ;;
    *) installed "$package" || missing+=("$package") ;;
  esac
done
# The tests run Kelvo under the real xscreensaver daemon, but without
# xscreensaver's own screen savers (xscreensaver-data, which the daemon
# depends on): an empty package of that name and version stands in for it.
want_daemon=false
if [ "${1:-test}" = test ] && ! installed xscreensaver; then want_daemon=true; fi
# MATE's screen saver too, with the session bus it needs, and without the
# desktop that it recommends. dbus-x11 also lets the sanitizer runs of the
# saver and the dialog start a session bus: without one, libdbus (under SDL
# and GTK's accessibility bridge) and GLib keep the error they met, which
# LeakSanitizer reports as leaks (seen on a fresh Debian 12).
mate_missing=()
if [ "${1:-test}" = test ]; then
  for package in mate-screensaver dbus-x11; do
    installed "$package" || mate_missing+=("$package")
  done
fi
if [ ${#missing[@]} -eq 0 ] && [ ${#backports_missing[@]} -eq 0 ] && [ "$want_daemon" = false ] &&
  [ ${#mate_missing[@]} -eq 0 ]; then exit 0; fi

export DEBIAN_FRONTEND=noninteractive
# The i386 architecture is added before the package lists are fetched, so
# that they include its packages (wine32:i386).
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
# bookworm-backports from the mirror that the machine's Debian sources use,
# in a file of our own, unless some source has it already. apt's own
# configuration says where its sources are.
if [ ${#backports_missing[@]} -gt 0 ]; then
  sources_dir=/etc/apt/sources.list.d sources_list=/etc/apt/sources.list
  eval "$(apt-config shell sources_dir Dir::Etc::sourceparts/d sources_list Dir::Etc::sourcelist/f)"
  if ! grep -qsE '^[^#]*bookworm-backports' "$sources_list" "$sources_dir"/*.list "$sources_dir"/*.sources; then
    mirror=$(for file in "$sources_dir"/*.sources; do
      if [ -f "$file" ]; then cat "$file" && echo; fi
    done | awk '/^[ \t]*$/ { if (uri != "" && found) { print uri; exit } uri = ""; found = 0; next }
      tolower($1) == "uris:" { uri = $2 }
      tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == "bookworm") found = 1 }')
    [ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && / bookworm( |$)/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:/) { print $i; exit } }' \
      "$sources_list" "$sources_dir"/*.list 2>/dev/null)
    mirror=${mirror:-http://deb.debian.org/debian}
    echo "Adding bookworm-backports from $mirror"
    printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$mirror" | "${sudo[@]}" tee "$sources_dir/kelvo-backports.sources" > /dev/null
  fi
fi
"${sudo[@]}" apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get install -y -q "${missing[@]}"
fi
if [ ${#backports_missing[@]} -gt 0 ]; then
  echo "Installing from bookworm-backports: ${backports_missing[*]} (without their recommendations)"
  "${sudo[@]}" apt-get install -y -q --no-install-recommends -t bookworm-backports "${backports_missing[@]}"
fi
if [ "$want_daemon" = true ]; then
  if ! installed xscreensaver-data; then
    version=$(apt-cache policy xscreensaver-data | awk '$1 == "Candidate:" { print $2 }')
    [ -n "$version" ] && [ "$version" != "(none)" ] || { echo "the archive has no xscreensaver-data" >&2; exit 1; }
    stand_in=$(mktemp -d)
    mkdir -p "$stand_in/xscreensaver-data/DEBIAN"
    cat > "$stand_in/xscreensaver-data/DEBIAN/control" << CONTROL
Package: xscreensaver-data
Version: $version
Architecture: all
Maintainer: Kelvo developers <kelvo@example.org>
Section: x11
Priority: optional
Description: empty stand-in for xscreensaver's screen savers
 Only stands in for the real xscreensaver-data, so that Kelvo's tests can
 run the xscreensaver daemon without any of its screen savers. It holds no
 files.
CONTROL
    dpkg-deb --root-owner-group --build "$stand_in/xscreensaver-data" "$stand_in/xscreensaver-data.deb" > /dev/null
    "${sudo[@]}" dpkg -i "$stand_in/xscreensaver-data.deb"
    rm -rf "$stand_in"
  fi
  # Held, so that no upgrade brings in the real one.
  "${sudo[@]}" apt-mark hold xscreensaver-data > /dev/null
  echo "Installing: xscreensaver (without its recommendations)"
  "${sudo[@]}" apt-get install -y -q --no-install-recommends xscreensaver
fi
if [ ${#mate_missing[@]} -gt 0 ]; then
  echo "Installing: ${mate_missing[*]} (without their recommendations)"
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${mate_missing[@]}"
fi
