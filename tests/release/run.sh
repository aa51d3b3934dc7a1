#!/usr/bin/env bash
# Makes the release with scripts/release.sh and checks what a user would
# download: the files named with the project's version and their checksums;
# in the Windows archive the 32-bit and the 64-bit saver, stripped, with
# their version resource, a README.txt with Windows line endings and the
# licence; the Windows installer, a 32-bit program with its version resource
# that carries the archive's 32-bit saver and texts (tests/wine/installer.sh
# runs that same file from a release folder under 32-bit Wine); in the
# package kelvo-frames and its manual page beside the saver; and the source
# archive, which holds the commit's files and builds.
# Usage: run.sh BUILD_DIR (the native build, whose kelvo-frames the source
# archive's build is held to). Prints one line per case and
# "N passed, M failed, K skipped"; exits non-zero when a case failed.
set -u
# shellcheck source=tests/lib/testing.sh
source "$(dirname "$(realpath "$0")")/../lib/testing.sh"
[ $# -eq 1 ] && [ -x "$1/kelvo-frames" ] || { echo "usage: $0 BUILD_DIR (with kelvo-frames)" >&2; exit 2; }
BUILD=$(realpath "$1")
SOURCE=$(realpath "$(dirname "$0")/../..")
need_tools unzip file x86_64-w64-mingw32-objdump dpkg-deb python3 cmake 7zz
begin_testing release
DIST=$work/dist
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
ARCH=$(dpkg --print-architecture)
ZIP=$DIST/kelvo-$VERSION-windows.zip
DEB=$DIST/kelvo_${VERSION}_$ARCH.deb
TARBALL=$DIST/kelvo-$VERSION.tar.gz
SETUP=$DIST/KelvoSetup-$VERSION.exe

# The source archive is made from a git checkout only (a tree unpacked from
# a source archive, as on a machine without git, makes the rest).
in_checkout=false
if command -v git >/dev/null && git -C "$SOURCE" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  in_checkout=true
fi

makes_the_release() {
  "$SOURCE/scripts/release.sh" "$DIST" >"$work/release.log" 2>&1 || { tail -20 "$work/release.log"; return 1; }
  local listed expected made=("$SETUP" "$ZIP" "$DEB")
  [ "$in_checkout" = true ] && made+=("$TARBALL")
  listed=$(cd "$DIST" && ls | sort)
  expected=$(printf '%s\n' SHA256SUMS "${made[@]##*/}" | sort)
  [ "$listed" = "$expected" ] || { echo "dist holds: $listed"; return 1; }
  (cd "$DIST" && sha256sum --quiet -c SHA256SUMS) || return 1
  [ "$(wc -l <"$DIST/SHA256SUMS")" -eq ${#made[@]} ] || { cat "$DIST/SHA256SUMS"; return 1; }
}
run_case "scripts/release.sh makes the installer, the archive, the package, the sources and their checksums" \
  makes_the_release

# The strings of a version resource, as Explorer's Properties show them,
# read from the file's bytes: each key in UTF-16 followed by its value.
version_strings_are() {  # program key=value...
  python3 - "$@" <<'EOF'
import re, sys
data = open(sys.argv[1], 'rb').read()
if 'VS_VERSION_INFO'.encode('utf-16-le') not in data:
    sys.exit(f'{sys.argv[1]}: no version resource')
for pair in sys.argv[2:]:
    key, value = pair.split('=', 1)
    pattern = re.escape(key.encode('utf-16-le')) + b'(\0\0)+' + re.escape(value.encode('utf-16-le')) + b'\0\0'
    if not re.search(pattern, data):
        sys.exit(f'{sys.argv[1]}: no {key} "{value}"')
EOF
}

windows_archive() {
  local folder=$work/zip/kelvo-$VERSION-windows
  unzip -q "$ZIP" -d "$work/zip" || return 1
  local listed
  listed=$(cd "$work/zip" && find . -type f | sort | tr '\n' ' ')
  [ "$listed" = "./kelvo-$VERSION-windows/LICENSE.txt ./kelvo-$VERSION-windows/README.txt ./kelvo-$VERSION-windows/kelvo.scr ./kelvo-$VERSION-windows/kelvo64.scr " ] ||
    { echo "archive holds: $listed"; return 1; }
  file "$folder/kelvo.scr" | grep -q 'PE32 executable (GUI) Intel 80386' || { file "$folder/kelvo.scr"; return 1; }
  file "$folder/kelvo64.scr" | grep -q 'PE32+ executable (GUI) x86-64' || { file "$folder/kelvo64.scr"; return 1; }
  local program
  for program in kelvo.scr kelvo64.scr; do
    # Stripped: no symbol table, no debug sections.
    x86_64-w64-mingw32-objdump -h "$folder/$program" | grep -q '\.debug' && { echo "$program has debug sections"; return 1; }
    x86_64-w64-mingw32-objdump -t "$folder/$program" | grep -q '^\[' && { echo "$program has symbols"; return 1; }
    version_strings_are "$folder/$program" "ProductName=Kelvo" "FileDescription=Kelvo screen saver" \
      "FileVersion=$VERSION" "ProductVersion=$VERSION" "OriginalFilename=kelvo.scr" \
      "LegalCopyright=Copyright (C) 2026 the Kelvo developers" || return 1
  done
  # Every line ends with CR LF, and the licence is the project's.
  grep -qv $'\r$' "$folder/README.txt" && { echo "README.txt has lines without CR LF"; return 1; }
  grep -q "kelvo64.scr" "$folder/README.txt" && grep -q "Install" "$folder/README.txt" ||
    { echo "README.txt says nothing of the files or of installing"; return 1; }
  diff <(tr -d '\r' <"$folder/LICENSE.txt") "$SOURCE/LICENSE" >/dev/null && ! grep -qv $'\r$' "$folder/LICENSE.txt" ||
    { echo "LICENSE.txt is not LICENSE with CR LF"; return 1; }
}
run_case "Windows archive: PE32 kelvo.scr and PE32+ kelvo64.scr, stripped, versioned; README.txt and LICENSE.txt" \
  windows_archive

# What the installer carries, unpacked by 7-Zip, which reads NSIS archives.
windows_installer() {
  file "$SETUP" | grep -q 'PE32 executable (GUI) Intel 80386.*Nullsoft Installer' || { file "$SETUP"; return 1; }
  version_strings_are "$SETUP" "ProductName=Kelvo" "ProductVersion=$VERSION" "FileVersion=$VERSION" \
    "LegalCopyright=Copyright (C) 2026 the Kelvo developers" || return 1
  local unpacked=$work/setup folder=$work/zip/kelvo-$VERSION-windows name
  7zz x -y -o"$unpacked" "$SETUP" >"$work/7zz.log" 2>&1 || { tail -5 "$work/7zz.log"; return 1; }
  [ -d "$folder" ] || unzip -q "$ZIP" -d "$work/zip" || return 1
  # The saver is written to a folder that the installer chooses when it runs.
  local saver
  saver=$(find "$unpacked" -name kelvo.scr)
  [ "$(wc -l <<<"$saver")" -eq 1 ] && cmp -s "$saver" "$folder/kelvo.scr" ||
    { echo "the installer's kelvo.scr ($saver) is not the archive's 32-bit one"; return 1; }
  for name in README.txt LICENSE.txt; do
    cmp -s "$unpacked/$name" "$folder/$name" || { echo "the installer's $name is not the archive's"; return 1; }
  done
  [ -f "$unpacked/Uninstall.exe" ] || { echo "no uninstaller"; return 1; }
}
run_case "Windows installer: 32-bit, versioned, with the archive's 32-bit saver and texts and an uninstaller" \
  windows_installer

linux_package() {
  dpkg-deb -c "$DEB" | grep -q ' \./usr/bin/kelvo-frames$' || { dpkg-deb -c "$DEB"; return 1; }
  dpkg-deb -c "$DEB" | grep -q ' \./usr/share/man/man1/kelvo-frames\.1\.gz$' || { echo "no kelvo-frames.1"; return 1; }
  [ "$(dpkg-deb -f "$DEB" Version)" = "$VERSION" ] || { echo "version $(dpkg-deb -f "$DEB" Version)"; return 1; }
  dpkg-deb -x "$DEB" "$work/root"
  grep -q 'License: Expat' "$work/root/usr/share/doc/kelvo/copyright" || { echo "copyright names no licence"; return 1; }
  local line
  line=$("$work/root/usr/bin/kelvo-frames" --version | head -1)
  [ "$line" = "kelvo-frames $VERSION" ] || { echo "kelvo-frames --version: $line"; return 1; }
  # The unpacked renderer computes the frames of the build's.
  diff <("$work/root/usr/bin/kelvo-frames" --seed 5 --frames 30 --crc --settings-dir "$work") \
    <("$BUILD/kelvo-frames" --seed 5 --frames 30 --crc --settings-dir "$work") >/dev/null ||
    { echo "the package's kelvo-frames computes other frames"; return 1; }
}
run_case "Linux package: kelvo-frames and its manual page beside the saver, the version, the licence" linux_package

# The same commit makes the same package: its files and its members carry the
# commit's time (else CMakeLists.txt's), as the archives' files do.
package_times() {
  local expected listed
  if [ "$in_checkout" = true ]; then
    expected=$(git -C "$SOURCE" log -1 --format=%ct)
  else
    expected=$(stat -c %Y "$SOURCE/CMakeLists.txt")
  fi
  listed=$(dpkg-deb --fsys-tarfile "$DEB" | TZ=UTC tar -tv --full-time | awk '{ print $4 "T" $5 }' | sort -u)
  [ "$listed" = "$(date -u -d "@$expected" +%Y-%m-%dT%H:%M:%S)" ] ||
    { echo "file times in the package: $(tr '\n' ' ' <<<"$listed"), expected $(date -u -d "@$expected")"; return 1; }
  listed=$(dpkg-deb --ctrl-tarfile "$DEB" | TZ=UTC tar -tv --full-time | awk '{ print $4 "T" $5 }' | sort -u)
  [ "$listed" = "$(date -u -d "@$expected" +%Y-%m-%dT%H:%M:%S)" ] ||
    { echo "control file times: $(tr '\n' ' ' <<<"$listed")"; return 1; }
}
run_case "Linux package: its files at the commit's time, as the archives' are" package_times

source_archive() {
  local listed expected
  listed=$(tar -tzf "$TARBALL" | grep -v '/$' | sed "s|^kelvo-$VERSION/||" | sort)
  expected=$(git -C "$SOURCE" ls-tree -r --name-only HEAD | sort)
  [ "$listed" = "$expected" ] || { diff <(echo "$expected") <(echo "$listed") | head; return 1; }
  # Built as the README's commands build it (the default preset), the saver
  # and the renderer; the renderer computes the frames of this build.
  tar -xzf "$TARBALL" -C "$work"
  local tree=$work/kelvo-$VERSION
  (cd "$tree" && cmake --preset default >"$work/configure.log" 2>&1 &&
    nice cmake --build --preset default --target kelvo kelvo-frames -j "$(nproc)" >"$work/build.log" 2>&1) ||
    { tail -20 "$work/configure.log" "$work/build.log"; return 1; }
  diff <("$tree/build/kelvo-frames" --seed 9 --frames 300 --crc --settings-dir "$work") \
    <("$BUILD/kelvo-frames" --seed 9 --frames 300 --crc --settings-dir "$work") >/dev/null ||
    { echo "the source archive's kelvo-frames computes other frames"; return 1; }
  "$tree/build/kelvo" --version | head -1 | grep -qx "kelvo $VERSION" || { echo "its kelvo says another version"; return 1; }
}
if [ "$in_checkout" = true ]; then
  run_case "source archive: the commit's files, and it builds the saver and the renderer" source_archive
else
  skip "source archive: the commit's files, and it builds the saver and the renderer" \
    "$SOURCE is not a git checkout, and release.sh makes the source archive from one"
fi

closing_line
