#!/usr/bin/env bash
# Installs the Debian packages that building and testing Kelvo need.
#   scripts/install-deps.sh run    what building and running the saver needs
#   scripts/install-deps.sh test   that, plus everything the tests need (Wine, Xvfb, ...)
set -euo pipefail

run_packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev libgdk-pixbuf-2.0-dev libsdl2-dev libgtk-3-dev)
test_packages=("${run_packages[@]}" xvfb xauth xdotool imagemagick x11-utils python3-numpy
  mingw-w64 g++-mingw-w64-i686-posix libz-mingw-w64-dev wine wine32:i386 wine64)

case "${1:-test}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi

echo "Installing: ${missing[*]}"
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q "${missing[@]}"
