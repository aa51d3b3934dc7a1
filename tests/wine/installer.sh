#!/usr/bin/env bash
# The Windows installer (installer/windows/kelvo.nsi) under 64-bit Wine, as a
# user of 64-bit Windows would meet it:
#   - a silent install (/S) puts the saver where Screen Saver Settings lists
#     a 32-bit saver (the Windows folder's SysWOW64), the uninstaller and the
#     texts in Program Files (x86)\Kelvo, makes Kelvo the current saver and
#     registers the uninstaller in the registry's 32-bit view, where Apps /
#     Programs and Features read a 32-bit program's entry;
#   - the installed kelvo.scr /c opens its setup dialog, which saves;
#   - the uninstaller, run silently by the registered QuietUninstallString,
#     leaves no file and no registry entry of Kelvo, the settings file
#     included; and where another saver is the current one, it leaves that
#     choice alone.
#
# usage: tests/wine/installer.sh WINDOWS64_BUILD_DIR
#
# What a user downloads is a 32-bit installer with the 32-bit saver, and
# some machines run no 32-bit programs (the test command runs here too), so
# the test makes the same script for x86-64 with the 64-bit saver: the script
# names every place outright, so that both do the same. Needs makensis,
# 64-bit Wine and Xvfb. Everything runs in a fresh Wine prefix under a
# temporary directory, removed at the end. Prints one line per case and
# "N passed, M failed, K skipped"; exits non-zero when a case failed, and
# with 2 when the run could not be set up.
set -u
# shellcheck source=tests/lib/testing.sh
source "$(dirname "$(realpath "$0")")/../lib/testing.sh"

[[ $# -eq 1 ]] || { echo "usage: $0 WINDOWS64_BUILD_DIR" >&2; exit 2; }
win_dir=$(realpath "$1")
source_dir=$(realpath "$(dirname "$0")/../..")
need_tools makensis wineserver Xvfb cmp find
for file in "$win_dir/kelvo.scr" "$win_dir/kelvo-setup-driver.exe" "$win_dir/CMakeCache.txt"; do
  [[ -f $file ]] || { echo "missing $file (build the windows-x86_64 preset first)" >&2; exit 2; }
done
find_wine x86-64 || { echo "cannot run the installer: $wine_problem" >&2; exit 2; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_dir/CMakeCache.txt")

begin_testing installer
export WINEPREFIX=$work/prefix WINEARCH=win64 WINELOADER=$wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stop_programs() { timeout 20 wineserver -k 2>/dev/null; }
start_xvfb 1024x768
export DISPLAY=$xvfb_display

# The installer, made as scripts/release.sh makes it, for x86-64.
printf 'Kelvo %s\r\n' "$version" >"$work/README.txt"
sed 's/$/\r/' "$source_dir/LICENSE" >"$work/LICENSE.txt"
setup=$work/KelvoSetup-$version.exe
if ! makensis -V2 -X"Target amd64-unicode" -DVERSION="$version" -DSAVER="$win_dir/kelvo.scr" \
  -DREADME="$work/README.txt" -DLICENSE="$work/LICENSE.txt" -DICON="$source_dir/resources/kelvo.ico" \
  -DOUTFILE="$setup" "$source_dir/installer/windows/kelvo.nsi" >"$work/makensis.log" 2>&1; then
  echo "makensis failed:" >&2
  cat "$work/makensis.log" >&2
  exit 2
fi
timeout 600 "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 2; }
timeout 60 wineserver -w
echo "x86-64 build of the installer script with the 64-bit saver, run by $wine ($wine_version)"

drive_c=$WINEPREFIX/drive_c
saver=$drive_c/windows/syswow64/kelvo.scr
folder="$drive_c/Program Files (x86)/Kelvo"
desktop_key='HKCU\Control Panel\Desktop'
uninstall_key='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Kelvo'

# reg_value KEY NAME: the value as reg shows it (a DWORD as 0x...), or
# nothing when there is none.
reg_value() {
  timeout 60 "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" -F'    ' '$2 == name { print $4 }'
}
set_reg_value() { timeout 60 "$wine" reg add "$1" /v "$2" /d "$3" /f >/dev/null 2>&1; }
# True when KEY is in the registry.
reg_key() { timeout 60 "$wine" reg query "$1" >/dev/null 2>&1; }

# expect_values KEY NAME=VALUE...: says each that differs.
expect_values() {
  local key=$1 pair name expected actual status=0
  shift
  for pair in "$@"; do
    name=${pair%%=*} expected=${pair#*=}
    actual=$(reg_value "$key" "$name")
    [[ $actual == "$expected" ]] || { echo "$name is '$actual', expected '$expected'"; status=1; }
  done
  return $status
}

silent_install() {
  timeout 120 "$wine" "$setup" /S || { echo "the installer exited with $?"; return 1; }
  timeout 60 wineserver -w
  cmp "$win_dir/kelvo.scr" "$saver" || return 1
  local listed
  listed=$(cd "$folder" 2>/dev/null && ls | tr '\n' ' ')
  [[ $listed == "LICENSE.txt README.txt Uninstall.exe " ]] || { echo "Program Files (x86)\\Kelvo holds: $listed"; return 1; }
}

install_registry() {
  local status=0 size kilobytes
  expect_values "$desktop_key" 'SCRNSAVE.EXE=C:\windows\SysWOW64\kelvo.scr' ScreenSaveActive=1 || status=1
  expect_values "$uninstall_key" "DisplayName=Kelvo screen saver" "DisplayVersion=$version" \
    "Publisher=the Kelvo developers" 'DisplayIcon=C:\windows\SysWOW64\kelvo.scr,0' \
    'InstallLocation=C:\Program Files (x86)\Kelvo' \
    'UninstallString="C:\Program Files (x86)\Kelvo\Uninstall.exe"' \
    'QuietUninstallString="C:\Program Files (x86)\Kelvo\Uninstall.exe" /S' NoModify=0x1 NoRepair=0x1 || status=1
  # In kilobytes, at least the saver's.
  size=$(reg_value "$uninstall_key" EstimatedSize)
  kilobytes=$(($(stat -c %s "$saver") / 1024))
  [[ -n $size ]] && ((size >= kilobytes)) || { echo "EstimatedSize $size, the saver alone is $kilobytes KB"; status=1; }
  return $status
}

# The settings file the dialog saves is one that the uninstaller must take.
installed_setup_dialog() {
  local output
  output=$(timeout 90 "$wine" "$win_dir/kelvo-setup-driver.exe" 'C:\windows\SysWOW64\kelvo.scr' click 1004 press 1 |
    tr -d '\r' | paste -sd ';')
  [[ $output == "exit 0" ]] || { echo "driver said '$output'"; return 1; }
  [[ $(od -An -tx1 "$drive_c/windows/kelvo.ini" 2>/dev/null | tr -d ' \n') == 0101 ]] ||
    { echo "no kelvo.ini with Checkers in the Windows folder"; return 1; }
}

# Runs the uninstaller as Apps / Programs and Features would run it
# silently: the registered command. It starts a copy of itself and ends, so
# the run waits for every program of the prefix.
silent_uninstall() {
  local command program
  command=$(reg_value "$uninstall_key" QuietUninstallString)
  [[ $command =~ ^\"([^\"]+)\"\ /S$ ]] || { echo "QuietUninstallString '$command'"; return 1; }
  program=${BASH_REMATCH[1]}
  timeout 120 "$wine" "$program" /S || { echo "the uninstaller exited with $?"; return 1; }
  timeout 60 wineserver -w
}

# No file named after Kelvo, no Program Files folder, no uninstall entry,
# and, once the wineserver has written the registry out, no word of Kelvo in it.
nothing_left() {
  local found status=0
  found=$(find "$drive_c" -iname '*kelvo*' | sed "s|^$drive_c/||")
  [[ -z $found ]] || { echo "left: $found"; status=1; }
  [[ ! -e $folder ]] || { echo "Program Files (x86)\\Kelvo is still there"; status=1; }
  ! reg_key "$uninstall_key" || { echo "the uninstall entry is still there"; status=1; }
  timeout 60 wineserver -k
  timeout 60 wineserver -w
  found=$(grep -il kelvo "$WINEPREFIX"/*.reg)
  [[ -z $found ]] || { echo "the registry still names Kelvo: $(grep -ih kelvo "$WINEPREFIX"/*.reg | head -3)"; status=1; }
  return $status
}

uninstall_leaves_nothing() {
  silent_uninstall || return 1
  local current
  current=$(reg_value "$desktop_key" SCRNSAVE.EXE)
  [[ -z $current ]] || { echo "SCRNSAVE.EXE is still '$current'"; return 1; }
  nothing_left
}

# Another saver chosen after the install stays the current one.
uninstall_keeps_another_saver() {
  silent_install || return 1
  local other='C:\windows\system32\other.scr'
  set_reg_value "$desktop_key" SCRNSAVE.EXE "$other" || { echo "cannot set SCRNSAVE.EXE"; return 1; }
  silent_uninstall || return 1
  local current
  current=$(reg_value "$desktop_key" SCRNSAVE.EXE)
  [[ $current == "$other" ]] || { echo "SCRNSAVE.EXE is '$current', not '$other'"; return 1; }
  set_reg_value "$desktop_key" SCRNSAVE.EXE "" && timeout 60 "$wine" reg delete "$desktop_key" /v SCRNSAVE.EXE /f >/dev/null 2>&1
  nothing_left
}

run_case "silent install: the saver in SysWOW64, the uninstaller and texts in Program Files (x86)\\Kelvo" silent_install
run_case "silent install: Kelvo the current saver, the uninstall entry in the 32-bit view" install_registry
run_case "the installed kelvo.scr /c opens the setup dialog, which saves kelvo.ini" installed_setup_dialog
run_case "silent uninstall: no file and no registry entry of Kelvo left, the current saver unset" uninstall_leaves_nothing
run_case "silent uninstall with another saver current: that choice kept, nothing of Kelvo left" \
  uninstall_keeps_another_saver

closing_line
