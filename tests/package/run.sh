#!/bin/bash
# Builds the Debian package of the Linux saver from a build tree and checks
# it: the files at their places, lintian without errors, the files' own
# checkers, the program unpacked into a scratch root, and the package
# installed for real and run by the xscreensaver daemon and MATE's saver,
# then removed again.
# Usage: run.sh BUILD_DIR   (a configured build tree holding the kelvo binary)
# Needs: cmake (cpack), dpkg-dev, lintian, libxml2-utils, desktop-file-utils,
# mandoc, man-db; for the installed case root (or sudo without a password)
# and what tests/e2e/linux/daemon.sh and mate.sh need. Prints one line per case
# (SKIPPED for one that cannot run here) and "N passed, M failed, K skipped"
# at the end; exits non-zero when any case failed.
set -u
# shellcheck source=tests/lib/testing.sh
source "$(dirname "$(realpath "$0")")/../lib/testing.sh"

if [ $# -ne 1 ] || [ ! -x "$1/kelvo" ] || [ ! -f "$1/CPackConfig.cmake" ]; then
  echo "usage: $0 BUILD_DIR (a build tree with kelvo and CPackConfig.cmake)" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
need_tools cpack dpkg-deb dpkg-shlibdeps lintian xmllint desktop-file-validate mandoc lexgrog identify

begin_testing package
INSTALLED=false
sudo=()
if [ "$(id -u)" != 0 ]; then sudo=(sudo -n); fi
# The package comes off the machine again however the script ends.
remove_package() {
  [ "$INSTALLED" = true ] || return 0
  INSTALLED=false
  "${sudo[@]}" dpkg --purge kelvo > "$work/remove.log" 2>&1 || { cat "$work/remove.log"; return 1; }
}
stop_programs() { remove_package; }

VERSION=$("$BUILD/kelvo" --version | sed -n 's/^kelvo //p')
ARCH=$(dpkg --print-architecture)
DEB="$work/out/kelvo_${VERSION}_${ARCH}.deb"
ROOT="$work/root"

builds_package() {
  (cd "$BUILD" && cmake --build . --target kelvo kelvo-frames kelvo-linux-documents > "$work/build.log" 2>&1) ||
    { cat "$work/build.log"; return 1; }
  (cd "$BUILD" && cpack -G DEB -B "$work/out" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; return 1; }
  [ -f "$DEB" ] || { echo "no $(basename "$DEB"): $(ls "$work/out")"; return 1; }
  dpkg -x "$DEB" "$ROOT"
}

# Every file and link of the package, and nothing else (no tests, no benchmarks).
files_at_their_places() {
  local expected listed
  expected=$(printf '%s\n' \
    "-rwxr-xr-x ./usr/libexec/xscreensaver/kelvo" \
    "-rw-r--r-- ./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/kelvo/kelvo-program.so" \
    "lrwxrwxrwx ./usr/bin/kelvo -> ../libexec/xscreensaver/kelvo" \
    "-rwxr-xr-x ./usr/bin/kelvo-frames" \
    "-rw-r--r-- ./usr/share/xscreensaver/config/kelvo.xml" \
    "-rw-r--r-- ./usr/share/applications/screensavers/kelvo.desktop" \
    "-rw-r--r-- ./usr/share/applications/kelvo-settings.desktop" \
    "-rw-r--r-- ./usr/share/icons/hicolor/16x16/apps/kelvo.png" \
    "-rw-r--r-- ./usr/share/icons/hicolor/22x22/apps/kelvo.png" \
    "-rw-r--r-- ./usr/share/icons/hicolor/24x24/apps/kelvo.png" \
    "-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/kelvo.png" \
    "-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/kelvo.png" \
    "-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/kelvo.png" \
    "-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/kelvo.png" \
    "-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/kelvo.png" \
    "-rw-r--r-- ./usr/share/man/man6/kelvo.6.gz" \
    "-rw-r--r-- ./usr/share/man/man1/kelvo-frames.1.gz" \
    "-rw-r--r-- ./usr/share/doc/kelvo/copyright" \
    "-rw-r--r-- ./usr/share/doc/kelvo/changelog.gz" | sort)
  listed=$(dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ { $2 = $3 = $4 = $5 = ""; print }' | tr -s ' ' | sort)
  [ "$listed" = "$expected" ] || { echo "package holds:"; echo "$listed"; return 1; }
  dpkg-deb -c "$DEB" | awk '$2 != "root/root" || ($1 ~ /^d/ && $1 != "drwxr-xr-x") { print; bad = 1 } END { exit bad }' ||
    { echo "owners or folder modes above are wrong"; return 1; }
}

control_fields() {
  local field
  field() { dpkg-deb -f "$DEB" "$1"; }
  [ "$(field Package)" = kelvo ] && [ "$(field Version)" = "$VERSION" ] && [ "$(field Architecture)" = "$ARCH" ] ||
    { echo "name, version or architecture: $(field Package) $(field Version) $(field Architecture)"; return 1; }
  [ "$(field Section)" = x11 ] || { echo "section $(field Section)"; return 1; }
  [ "$(field Recommends)" = "xscreensaver | mate-screensaver" ] || { echo "recommends $(field Recommends)"; return 1; }
  # Computed by dpkg-shlibdeps from the libraries the program links.
  local library
  for library in libc6 libsdl2-2.0-0 libgtk-3-0; do
    field Depends | grep -q "\b$library (>= " || { echo "depends lacks $library: $(field Depends)"; return 1; }
  done
  [ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || { echo "no maintainer or description"; return 1; }
}

lintian_finds_no_error() {
  # Root gets a warning of its own; the package's tags are what counts.
  lintian --pedantic -I "$DEB" 2>&1 | grep -v '^running with root privileges' > "$work/lintian.log"
  ! grep -q '^E: ' "$work/lintian.log" || { grep '^E: ' "$work/lintian.log"; return 1; }
}

unpacked_program_runs() {
  local out status program
  for program in kelvo kelvo-frames; do
    out=$(env -u DISPLAY "$ROOT/usr/bin/$program" --version)
    status=$?
    [ $status = 0 ] && [ "$(echo "$out" | head -1)" = "$program $VERSION" ] && echo "$out" | grep -q 'MIT licence' ||
      { echo "$program --version gave '$out', status $status"; return 1; }
    file -L "$ROOT/usr/bin/$program" | grep -q ', stripped' ||
      { echo "not stripped: $(file -L "$ROOT/usr/bin/$program")"; return 1; }
  done
  out=$(env -u DISPLAY "$ROOT/usr/bin/kelvo" --help)
  [ $? = 0 ] && echo "$out" | grep -q -- '--picture' || { echo "--help: $out"; return 1; }
}

# What the settings tool passes is what the program takes: the command and
# each choice of the background menu parse (a bad one would end with 2).
settings_tool_file_fits_the_program() {
  local xml="$ROOT/usr/share/xscreensaver/config/kelvo.xml" args status count=0
  xmllint --noout "$xml" || return 1
  [ "$(xmllint --xpath 'string(/screensaver/@name)' "$xml")" = kelvo ] || { echo "name is not kelvo"; return 1; }
  [ "$(xmllint --xpath 'string(/screensaver/command/@arg)' "$xml")" = --root ] || { echo "command is not --root"; return 1; }
  [ "$(xmllint --xpath 'count(/screensaver/select/option[not(@arg-set)])' "$xml")" = 1 ] ||
    { echo "not exactly one option that leaves the settings file in charge"; return 1; }
  while read -r args; do
    count=$((count + 1))
    # shellcheck disable=SC2086  # the option and its value are two arguments
    env -u DISPLAY "$ROOT/usr/bin/kelvo" --root $args --version > /dev/null
    status=$?
    [ $status = 0 ] || { echo "'--root $args' ends with $status"; return 1; }
  done < <(xmllint --xpath '/screensaver/select/option/@arg-set' "$xml" | sed 's/^ *arg-set="\(.*\)"$/\1/')
  [ $count = 4 ] || { echo "$count background choices, not 4"; return 1; }
  [ "$(xmllint --xpath 'string(/screensaver/file/@arg)' "$xml")" = "--image %" ] ||
    { echo "no file field passed on as --image"; return 1; }
  env -u DISPLAY "$ROOT/usr/bin/kelvo" --root --image /some/picture.jpg --version > /dev/null ||
    { echo "'--root --image FILE' is not taken"; return 1; }
}

# MATE's saver entry runs the program from its folder, which MATE's saver
# takes savers from; the menu entry opens the settings dialog with the icon
# that the package puts in every size's folder, each of its size.
desktop_entries_valid() {
  local screensaver="$ROOT/usr/share/applications/screensavers/kelvo.desktop"
  local settings="$ROOT/usr/share/applications/kelvo-settings.desktop" entry icon size
  for entry in "$screensaver" "$settings"; do
    desktop-file-validate "$entry" | grep -v ': hint: ' || true
    desktop-file-validate "$entry" > /dev/null || return 1
  done
  grep -qx 'Exec=kelvo --root' "$screensaver" && grep -qx 'Categories=Screensaver;' "$screensaver" ||
    { echo "the saver entry's Exec or Categories are wrong"; return 1; }
  grep -qx 'Name=Kelvo Settings' "$settings" && grep -qx 'Exec=kelvo -c' "$settings" &&
    grep -qx 'Categories=Settings;DesktopSettings;' "$settings" && grep -qx 'Icon=kelvo' "$settings" ||
    { echo "the menu entry's Name, Exec, Categories or Icon are wrong"; return 1; }
  for icon in "$ROOT"/usr/share/icons/hicolor/*/apps/kelvo.png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    [ "$(identify -format '%wx%h' "$icon")" = "$size" ] || { echo "$icon is $(identify -format '%wx%h' "$icon")"; return 1; }
  done
}

# Both programs' manual pages: valid, indexed, and describing every option
# that the program's --help lists.
manual_pages_valid() {
  local program page option
  for program in kelvo:6 kelvo-frames:1; do
    page="$ROOT/usr/share/man/man${program#*:}/${program%:*}.${program#*:}.gz"
    program=${program%:*}
    zcat "$page" > "$work/$program.man"
    mandoc -Tlint -W warning "$work/$program.man" || return 1
    lexgrog "$page" | grep -q "$program - " || { echo "lexgrog finds no NAME line in $program's page"; return 1; }
    MANWIDTH=80 man --warnings -l "$page" > "$work/$program.txt" 2> "$work/man.err"
    [ ! -s "$work/man.err" ] || { cat "$work/man.err"; return 1; }
    for option in $("$ROOT/usr/bin/$program" --help | sed -n 's/^  \(--[a-z0-9-]*\).*/\1/p'); do
      grep -q -- "^ *$option\b" "$work/$program.txt" || { echo "$program's manual page does not describe $option"; return 1; }
    done
  done
}

# Installed for real and run by the xscreensaver daemon as a user sets it
# up, with "kelvo --root" on its programs line, and by MATE's saver from the
# package's entry, then removed.
installed_package_runs_under_the_daemons() {
  "${sudo[@]}" dpkg -i "$DEB" > "$work/install.log" 2>&1 || { INSTALLED=true; cat "$work/install.log"; return 1; }
  INSTALLED=true
  [ "$(dpkg-query -W -f='${Version}' kelvo)" = "$VERSION" ] || { echo "kelvo $VERSION is not what dpkg has"; return 1; }
  [ "$(command -v kelvo)" = /usr/bin/kelvo ] || { echo "kelvo on the path: $(command -v kelvo)"; return 1; }
  "$HERE/../e2e/linux/daemon.sh" --installed > "$work/daemon.log" 2>&1
  local status=$?
  grep -v -E '^(PASS|FAIL|SKIPPED) ' "$work/daemon.log" | sed 's/^/  installed, xscreensaver: /' 
  # MATE's saver too, from the package's entry (it says itself when it
  # cannot start here).
  "$HERE/../e2e/linux/mate.sh" --installed > "$work/mate.log" 2>&1 || status=1
  grep -v -E '^(PASS|FAIL|SKIPPED) |dbus-daemon|SpiRegistry' "$work/mate.log" | sed 's/^/  installed, MATE: /' 
  remove_package || return 1
  [ $status = 0 ] || return 1
  ! dpkg-query -W -f='${Status}\n' kelvo 2> /dev/null | grep -q 'installed' ||
    { echo "still known to dpkg: $(dpkg-query -W -f='${Status}' kelvo)"; return 1; }
  [ ! -e /usr/libexec/xscreensaver/kelvo ] && [ ! -e /usr/bin/kelvo ] || { echo "files left behind"; return 1; }
}

# Why the installed case cannot run here; nothing when it can.
installed_case_blocker() {
  if [ "${#sudo[@]}" -gt 0 ] && ! sudo -n true 2> /dev/null; then
    echo "installing needs root or sudo without a password"
  elif ! command -v xscreensaver > /dev/null; then
    echo "xscreensaver is not installed (scripts/install-deps.sh test installs it)"
  elif dpkg-query -W -f='${Status}' kelvo 2> /dev/null | grep -q 'installed'; then
    echo "a kelvo package is installed on this machine already; it is not replaced"
  fi
}

run_case builds_package builds_package
if [ -f "$DEB" ]; then
  run_case files_at_their_places files_at_their_places
  run_case control_fields control_fields
  run_case lintian_finds_no_error lintian_finds_no_error
  # Its warnings and notes, for the record.
  sed 's/^/  lintian: /' "$work/lintian.log"
  run_case unpacked_program_runs unpacked_program_runs
  run_case settings_tool_file_fits_the_program settings_tool_file_fits_the_program
  run_case desktop_entries_valid desktop_entries_valid
  run_case manual_pages_valid manual_pages_valid
  blocker=$(installed_case_blocker)
  if [ -z "$blocker" ]; then
    run_case installed_package_runs_under_the_daemons installed_package_runs_under_the_daemons
    # What each daemon's cases said, also when they passed or were skipped.
    grep -sE '^(PASS|FAIL|SKIPPED) ' "$work/daemon.log" | sed 's/^/  xscreensaver: /'
    grep -sE '^(PASS|FAIL|SKIPPED) ' "$work/mate.log" | sed 's/^/  MATE: /'
  else
    skip installed_package_runs_under_the_daemons "$blocker"
  fi
fi

closing_line
