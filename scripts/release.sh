#!/usr/bin/env bash
# Makes what a user downloads, all named with the project's version (from
# CMakeLists.txt), into dist/ (or the directory given):
#   KelvoSetup-VERSION.exe     the Windows installer (NSIS): the 32-bit
#                              kelvo.scr where Screen Saver Settings lists
#                              it, made the current saver, with an
#                              uninstaller (installer/windows/kelvo.nsi)
#   kelvo-VERSION-windows.zip  kelvo.scr (32-bit, for every Windows),
#                              kelvo64.scr (64-bit), both stripped,
#                              README.txt and LICENSE.txt
#   kelvo_VERSION_ARCH.deb     the Linux saver and kelvo-frames
#   kelvo-VERSION.tar.gz       the source tree of the commit checked out (in a
#                              git checkout only)
#   SHA256SUMS                 over the lot
# Installs what is missing first; builds with as many jobs as there are cores.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
dist=$(realpath -m "${1:-dist}")

scripts/install-deps.sh release
jobs=$(nproc)
build() {  # preset target...
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" --target "$@"
}
build default kelvo kelvo-frames kelvo-linux-documents
build windows-i686 kelvo-scr
build windows-x86_64 kelvo-scr
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
[ -n "$version" ] || { echo "release.sh: no project version in build/CMakeCache.txt" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
rm -rf "$dist"
mkdir -p "$dist"
# The source archive is the commit checked out, so it needs a git checkout;
# a tree unpacked from a source archive makes the rest.
in_checkout=false
if command -v git >/dev/null && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then in_checkout=true; fi
# Files in the archives carry the commit's time (else CMakeLists.txt's), so
# that the same commit makes the same archives.
if [ "$in_checkout" = true ]; then
  commit_time=$(git log -1 --format=%ct)
else
  commit_time=$(stat -c %Y CMakeLists.txt)
fi

# Windows: the saver in both builds, stripped of debug information.
windows=$stage/kelvo-$version-windows
mkdir -p "$windows"
i686-w64-mingw32-strip -o "$windows/kelvo.scr" build-win32/kelvo.scr
x86_64-w64-mingw32-strip -o "$windows/kelvo64.scr" build-win64/kelvo.scr
to_crlf() { sed 's/$/\r/' "$1" > "$2"; }
to_crlf LICENSE "$windows/LICENSE.txt"
to_crlf /dev/stdin "$windows/README.txt" << README
Kelvo $version, a liquid-ripple screen saver for Windows

  kelvo.scr     the screen saver; a 32-bit program, so it runs on every
                Windows from XP on, 64-bit Windows included
  kelvo64.scr   the same screen saver built for 64-bit Windows
  LICENSE.txt   the MIT licence

Installing
  The easiest way is the installer, KelvoSetup-$version.exe: it puts
  kelvo.scr where Screen Saver Settings lists it, can make Kelvo the current
  screen saver, and is removed again from Apps (Programs and Features).

  From this archive: right-click kelvo.scr and choose Install: Screen Saver
  Settings opens with Kelvo chosen. Or copy kelvo.scr into
  C:\\Windows\\System32 (C:\\Windows\\SysWOW64 on 64-bit Windows) and choose
  Kelvo in Screen Saver Settings; there, Settings opens Kelvo's setup dialog
  (picture or cycle) and Preview shows it.

  To use the 64-bit build instead, rename kelvo64.scr to kelvo.scr first.
  Either build shows the same ripples and keeps its choice in kelvo.ini in
  the Windows folder; but where the user may not write that folder (Windows
  Vista and later, unless the program runs as administrator), Windows keeps
  the file for the user elsewhere only for 32-bit programs, so the 64-bit
  build's setup then cannot save.

Trying it without installing
  Double-click kelvo.scr: it runs until a key, a click or a mouse move.

$(sed -n 's/^Copyright (c)/Copyright (C)/p' LICENSE). See LICENSE.txt.
README
touch -d "@$commit_time" "$windows" "$windows"/*
(cd "$stage" && zip -q -X -r "$dist/kelvo-$version-windows.zip" "kelvo-$version-windows")

# The installer: the same saver and texts as the archive's.
makensis -V2 -DVERSION="$version" -DSAVER="$windows/kelvo.scr" -DREADME="$windows/README.txt" \
  -DLICENSE="$windows/LICENSE.txt" -DICON="$source_dir/resources/kelvo.ico" \
  -DOUTFILE="$dist/KelvoSetup-$version.exe" installer/windows/kelvo.nsi >"$stage/makensis.log" 2>&1 ||
  { cat "$stage/makensis.log" >&2; exit 1; }

# Linux: the package, made by CPack from the native build, its files and
# members at the commit's time too.
(cd build && SOURCE_DATE_EPOCH=$commit_time cpack -G DEB -B "$stage/deb" >"$stage/cpack.log") ||
  { cat "$stage/cpack.log" >&2; exit 1; }
cp "$stage"/deb/kelvo_"$version"_*.deb "$dist/"

# The source tree of the commit checked out, which builds with the README's
# commands.
if [ "$in_checkout" = false ]; then
  echo "release.sh: not a git checkout, so no source archive (it is made from a clone)" >&2
else
  if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "release.sh: the source archive holds the last commit; changes not committed are left out" >&2
  fi
  git archive --format=tar.gz --prefix="kelvo-$version/" -o "$dist/kelvo-$version.tar.gz" HEAD
fi

(cd "$dist" && sha256sum -- KelvoSetup-* kelvo* > SHA256SUMS)
echo "Made in $dist:"
(cd "$dist" && ls -l)
