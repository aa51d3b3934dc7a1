#!/usr/bin/env bash
# The Windows installer that users download (dist/KelvoSetup-VERSION.exe, a
# 32-bit NSIS program carrying the zip's 32-bit kelvo.scr) under 32-bit Wine,
# in a 32-bit prefix and in a 64-bit prefix with its 32-bit half, as 32-bit
# and 64-bit Windows would run it:
#   - installed through its pages (licence "I Agree", components "Install",
#     finish "Finish"), and silently (/S): kelvo.scr, equal to the zip's, in
#     the folder whose savers Screen Saver Settings lists (System32, or
#     SysWOW64 on 64-bit Windows), the texts and Uninstall.exe in the 32-bit
#     Program Files folder, Kelvo the current saver, the uninstall entry in
#     the registry's 32-bit view;
#   - the installed kelvo.scr /c opens its setup dialog, which saves, and
#     kelvo.scr /s runs on a Wine virtual desktop until a key ends it with 65;
#   - uninstalled silently by the registered QuietUninstallString, run as a
#     script runs it (WScript.Shell's Run, waiting): nothing of Kelvo left
#     the moment it returns; and through the uninstaller's pages ("Uninstall",
#     "Close"): nothing left once it has ended. Each time ScreenSaveActive is
#     as it was before the install (absent, 0 or 1), and another saver chosen
#     meanwhile stays the current one; an install run again over one (an
#     upgrade) keeps what the first recorded; and once the uninstalls are
#     done, the registry names Kelvo nowhere;
#   - the zip's kelvo.scr /s runs until a key ends it with 65.
#
# usage: tests/wine/installer.sh DIST_DIR WINDOWS_I686_BUILD_DIR
#
# DIST_DIR holds KelvoSetup-VERSION.exe and kelvo-VERSION-windows.zip as
# scripts/release.sh makes them; the i686 build has kelvo-setup-driver.exe,
# which works the setup dialog. Needs a machine that runs 32-bit programs
# (where the kernel runs none: tests/vm/run.sh --share DIST_DIR --copy
# WINDOWS_I686_BUILD_DIR -- tests/wine/installer.sh DIST_DIR
# WINDOWS_I686_BUILD_DIR), 32-bit and 64-bit Wine, Xvfb, xdotool,
# ImageMagick and Python. Programs run from copies in a work directory under
# /tmp, removed at the end, as are the Wine prefixes, unpacked from
# $KELVO_WINE_PREFIXES/wine-prefix-win32.tar and wine-prefix-win64.tar
# where those are (tests/vm's machine), else made by wineboot. Every fixed
# wait is multiplied by $KELVO_SLOWNESS (default 1; about 10 under
# emulation). Pictures of the pages go to $KELVO_SCREENSHOTS if set. Prints
# one line per case and "N passed, M failed, K skipped"; exits non-zero when
# a case failed, and with 2 when the run could not be set up.
set -u
# shellcheck source=tests/lib/testing.sh
source "$(dirname "$(realpath "$0")")/../lib/testing.sh"

[[ $# -eq 2 ]] || { echo "usage: $0 DIST_DIR WINDOWS_I686_BUILD_DIR" >&2; exit 2; }
dist_dir=$(realpath "$1")
build_dir=$(realpath "$2")
need_tools wineserver Xvfb xdotool xdpyinfo import compare convert python3 cmp find tar od hostname
setups=("$dist_dir"/KelvoSetup-*.exe)
[[ ${#setups[@]} -eq 1 && -f ${setups[0]} ]] || { echo "no single KelvoSetup-VERSION.exe in $dist_dir" >&2; exit 2; }
version=${setups[0]##*/KelvoSetup-}
version=${version%.exe}
zip=$dist_dir/kelvo-$version-windows.zip
for file in "$zip" "$build_dir/kelvo-setup-driver.exe"; do
  [[ -f $file ]] || { echo "missing $file (scripts/release.sh makes the dist, the windows-i686 preset the driver)" >&2; exit 2; }
done
slowness=${KELVO_SLOWNESS:-1}
awk -v s="$slowness" 'BEGIN { exit !(s + 0 > 0 && s ~ /^[0-9]+([.][0-9]+)?$/) }' ||
  { echo "KELVO_SLOWNESS must be a positive number, not '$slowness'" >&2; exit 2; }
# The installer is a 32-bit program: without the 32-bit loader nothing here runs.
find_wine i386 || { echo "cannot run the 32-bit installer: $wine_problem (tests/vm/run.sh runs it in a machine that can)" >&2; exit 2; }
wine32=$wine
find_wine x86-64 || { echo "no 64-bit Wine for the 64-bit prefix: $wine_problem" >&2; exit 2; }
wine64=$wine

begin_testing installer
started=$SECONDS
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stop_programs() { [[ -n ${WINEPREFIX:-} ]] && timeout 20 wineserver -k 2>/dev/null; }
# The installer's pages and the saver's virtual desktop share one screen.
start_xvfb 1024x768
export DISPLAY=$xvfb_display

# The fixed waits, longer on a slow machine: scaled SECONDS prints SECONDS
# times the slowness; pause sleeps that long; tenths prints it in tenths.
scaled() { awk -v s="$1" -v f="$slowness" 'BEGIN { printf "%.1f", s * f }'; }
pause() { sleep "$(scaled "$1")"; }
tenths() { awk -v s="$1" -v f="$slowness" 'BEGIN { printf "%d", s * f * 10 }'; }

mkdir -p "$work/programs" "$work/shots"
cp "${setups[0]}" "$build_dir/kelvo-setup-driver.exe" "$work/programs/"
setup=$work/programs/${setups[0]##*/}
driver=$work/programs/kelvo-setup-driver.exe
# Python's zipfile, since the test machine of tests/vm has no unzip.
python3 -m zipfile -e "$zip" "$work/zip" || { echo "cannot unpack $zip" >&2; exit 2; }
zip_saver=$work/zip/kelvo-$version-windows/kelvo.scr
[[ -f $zip_saver ]] || { echo "$zip holds no kelvo-$version-windows/kelvo.scr" >&2; exit 2; }
screenshots=${KELVO_SCREENSHOTS:-}
[[ -z $screenshots ]] || mkdir -p "$screenshots" || exit 2

# Z: is the root of the Linux file system in every Wine prefix.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# A script's way of running a registered command: WScript.Shell's Run,
# waiting for it, with its exit code as this one's.
cat >"$work/programs/run-registered.js" <<'JS'
var shell = WScript.CreateObject("WScript.Shell");
WScript.Quit(shell.Run(shell.RegRead(WScript.Arguments(0)), 0, true));
JS

# use_prefix ARCH: a fresh prefix of that kind in $WINEPREFIX, with the
# places where the installer puts things in it; false when it cannot be made.
use_prefix() {
  arch=$1
  export WINEPREFIX=$work/prefix-$arch WINEARCH=$arch
  if [[ $arch == win32 ]]; then
    run=$wine32 system_name=System32 program_files='Program Files'
    uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvo'
  else
    # The 64-bit loader hands 32-bit programs to the 32-bit one.
    run=$wine64 system_name=SysWOW64 program_files='Program Files (x86)'
    uninstall_key='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Kelvo'
  fi
  export WINELOADER=$run
  drive_c=$WINEPREFIX/drive_c
  saver_windows="C:\\windows\\$system_name\\kelvo.scr"
  saver=$drive_c/windows/${system_name,,}/kelvo.scr
  folder_windows="C:\\$program_files\\Kelvo"
  folder=$drive_c/$program_files/Kelvo
  mkdir -p "$WINEPREFIX"
  local tarball=${KELVO_WINE_PREFIXES:-/nonexistent}/wine-prefix-$arch.tar
  if [[ -f $tarball ]]; then
    tar -C "$WINEPREFIX" -xf "$tarball" || return 1
  else
    timeout "$(scaled 600)" "$run" wineboot -i >"$work/wineboot-$arch.log" 2>&1 || { cat "$work/wineboot-$arch.log"; return 1; }
    timeout "$(scaled 60)" wineserver -w
  fi
  # Kept running, with Wine's services, so that each of the many short
  # runs starts quickly: otherwise the server ends a moment after each
  # program, and starting it and the services again is the slow part of a
  # run under emulation.
  wineserver -p
}

desktop_key='HKCU\Control Panel\Desktop'
kelvo_key='HKCU\Software\Kelvo'

# reg_values KEY: its values as NAME=VALUE lines (a DWORD as 0x...);
# nothing when there is no such key.
reg_values() {
  timeout "$(scaled 60)" "$run" reg query "$1" 2>/dev/null | tr -d '\r' |
    awk -F'    ' 'NF >= 4 && $1 == "" { print $2 "=" $4 }'
}
reg_key() { timeout "$(scaled 60)" "$run" reg query "$1" >/dev/null 2>&1; }
set_reg_value() { timeout "$(scaled 60)" "$run" reg add "$1" /v "$2" /d "$3" /f >/dev/null 2>&1; }
delete_reg_value() { timeout "$(scaled 60)" "$run" reg delete "$1" /v "$2" /f >/dev/null 2>&1; }

# The user's ScreenSaveActive: its value, or "absent".
screen_save_active() {
  local line
  line=$(reg_values "$desktop_key" | grep '^ScreenSaveActive=')
  if [[ -n $line ]]; then echo "${line#*=}"; else echo absent; fi
}
set_screen_save_active() {
  if [[ $1 == absent ]]; then
    # An error where there is none; one left shows in the checks after.
    delete_reg_value "$desktop_key" ScreenSaveActive
    return 0
  else
    set_reg_value "$desktop_key" ScreenSaveActive "$1"
  fi
}

# expect_values VALUES NAME=VALUE...: says each that differs from the
# NAME=VALUE lines of VALUES (reg_values').
expect_values() {
  local values=$1 pair actual status=0
  shift
  for pair in "$@"; do
    actual=$(awk -v name="${pair%%=*}" 'index($0, name "=") == 1 { print; exit }' <<<"$values")
    [[ $actual == "$pair" ]] || { echo "${pair%%=*} is '${actual#*=}', expected '${pair#*=}'"; status=1; }
  done
  return $status
}

# What an install leaves: the saver (the zip's, byte for byte), the texts
# and the uninstaller, Kelvo the current saver, and the uninstall entry
# with the commands that Apps and scripts run.
installed() {
  local status=0 listed entry size
  cmp "$zip_saver" "$saver" || status=1
  listed=$(cd "$folder" 2>/dev/null && ls | tr '\n' ' ')
  [[ $listed == "LICENSE.txt README.txt Uninstall.exe " ]] || { echo "$program_files\\Kelvo holds: $listed"; status=1; }
  expect_values "$(reg_values "$desktop_key")" "SCRNSAVE.EXE=$saver_windows" ScreenSaveActive=1 || status=1
  entry=$(reg_values "$uninstall_key")
  expect_values "$entry" "DisplayName=Kelvo screen saver" "DisplayVersion=$version" \
    "Publisher=the Kelvo developers" "DisplayIcon=$saver_windows,0" "InstallLocation=$folder_windows" \
    "UninstallString=\"$folder_windows\\Uninstall.exe\"" \
    "QuietUninstallString=\"C:\\windows\\system32\\cmd.exe\" /d /c copy /y \"$folder_windows\\Uninstall.exe\" \"%TEMP%\\KelvoUninstall.exe\" >nul && start \"\" /wait \"%TEMP%\\KelvoUninstall.exe\" /S _?=$folder_windows& del \"%TEMP%\\KelvoUninstall.exe\"" \
    NoModify=0x1 NoRepair=0x1 || status=1
  # In kilobytes, at least the saver's.
  size=$(sed -n 's/^EstimatedSize=//p' <<<"$entry")
  [[ $size =~ ^0x[0-9a-f]+$ ]] && ((size >= $(stat -c %s "$saver" 2>/dev/null || echo 0) / 1024)) ||
    { echo "EstimatedSize '$size'"; status=1; }
  return $status
}

# Nothing of Kelvo: no file named after it (the settings file and the
# uninstaller's copy in the temporary folder included), no Program Files
# folder, no uninstall entry, no HKCU\Software\Kelvo. (That the registry
# names Kelvo nowhere else is seen once per prefix, after the uninstalls:
# see no_word_in_registry.)
nothing_left() {
  local found status=0
  found=$(find "$drive_c" -iname '*kelvo*' | sed "s|^$drive_c/||")
  [[ -z $found ]] || { echo "left: $found"; status=1; }
  [[ ! -e $folder ]] || { echo "$program_files\\Kelvo is still there"; status=1; }
  ! reg_key "$uninstall_key" || { echo "the uninstall entry is still there"; status=1; }
  ! reg_key "$kelvo_key" || { echo "$kelvo_key is still there"; status=1; }
  return $status
}

# Once the wineserver has written the registry out, no word of Kelvo in it:
# what an uninstall leaves stays through the installs and uninstalls after.
no_word_in_registry() {
  restart_wine
  # Wine writes the machine's name in too, which may hold the word: that
  # name is taken out first.
  local found
  found=$(sed "s/$(hostname | sed 's/[^[:alnum:]]/\\&/g')//Ig" "$WINEPREFIX"/*.reg | grep -i kelvo)
  [[ -z $found ]] || { echo "the registry still names Kelvo: $(head -3 <<<"$found")"; return 1; }
}

restart_wine() {
  timeout "$(scaled 60)" wineserver -k
  timeout "$(scaled 60)" wineserver -w
  wineserver -p
}

silent_install() {  # SCREENSAVEACTIVE before
  set_screen_save_active "$1" || { echo "cannot set ScreenSaveActive to $1"; return 1; }
  timeout "$(scaled 120)" "$run" "$setup" /S || { echo "the installer exited with $?"; return 1; }
  installed
}

# The uninstall entry's QuietUninstallString, run as a script runs it; it
# returns once the uninstall is done, so the checks follow at once.
silent_uninstall() {  # SCREENSAVEACTIVE expected after
  timeout "$(scaled 120)" "$run" cscript //nologo "$(windows_path "$work/programs/run-registered.js")" \
    "$uninstall_key\\QuietUninstallString"
  local code=$? status=0 active
  [[ $code -eq 0 ]] || { echo "QuietUninstallString exited with $code"; status=1; }
  active=$(screen_save_active)
  [[ $active == "$1" ]] || { echo "ScreenSaveActive is '$active', expected '$1' as before the install"; status=1; }
  nothing_left || status=1
  return $status
}

# --- The pages --------------------------------------------------------------
# The window's picture, settled: two looks a moment apart alike (a page is
# drawn control by control), and unlike the picture in $2 (the page
# before) when given. In $1, true once it is; false when the window is gone
# or did not settle within 30 s.
settled_page() {
  local shot=$1 before=${2:-} previous=$work/shots/previous.png deadline
  deadline=$((SECONDS + $(tenths 3)))
  rm -f "$previous"
  while ((SECONDS < deadline)); do
    import -window "$page_window" "$shot" 2>/dev/null || return 1
    if [[ -f $previous ]] && [[ $(compare -metric AE "$shot" "$previous" null: 2>&1) == 0 ]] &&
      { [[ -z $before ]] || [[ $(compare -metric AE "$shot" "$before" null: 2>&1) != 0 ]]; }; then
      return 0
    fi
    cp "$shot" "$previous"
    pause 0.1
  done
  return 1
}

# The wizard's picture fills the left of the finish page: mostly blue.
finish_page() {
  convert "$1" -crop 150x250+5+5 +repage -format '%[fx:mean.b > 0.3 && mean.r < 0.15]' info: | grep -qx 1
}

# Clicks the wizard's main button (I Agree, Install, Finish, Uninstall,
# Close), the same place on every page: 97 pixels from the window's right,
# 21 from its bottom.
click_main_button() {
  local WIDTH HEIGHT X Y
  eval "$(xdotool getwindowgeometry --shell "$page_window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  xdotool mousemove $((X + WIDTH - 137)) $((Y + HEIGHT - 21)) click 1
}

keep_shot() {  # SHOT NAME
  [[ -z $screenshots ]] || cp "$1" "$screenshots/$arch-$2.png"
}

# wait_page_window TITLE: the window whose name starts with TITLE, in
# $page_window; false when none came within 60 s.
wait_page_window() {
  page_window=""
  for _ in $(seq "$(tenths 60)"); do
    page_window=$(xdotool search --name "^$1" 2>/dev/null | head -1)
    [[ -n $page_window ]] && return 0
    sleep 0.1
  done
  return 1
}

# Clicks the last page's button until the window goes (a button pressed
# while its page still works is not yet enabled); false after 30 s.
close_window() {
  for _ in $(seq 30); do
    click_main_button 2>/dev/null
    for _ in $(seq "$(tenths 1)"); do
      xdotool getwindowname "$page_window" >/dev/null 2>&1 || return 0
      sleep 0.1
    done
  done
  return 1
}

interactive_install() {  # SCREENSAVEACTIVE before
  set_screen_save_active "$1" || { echo "cannot set ScreenSaveActive to $1"; return 1; }
  "$run" "$setup" &
  APP_PID=$!
  wait_page_window "Kelvo $version Setup" || { echo "no setup window"; wait_exit 1; return 1; }
  local shots=$work/shots
  settled_page "$shots/licence.png" || { echo "the licence page did not settle"; return 1; }
  keep_shot "$shots/licence.png" install-1-licence
  click_main_button
  settled_page "$shots/components.png" "$shots/licence.png" || { echo "no page after the licence"; return 1; }
  keep_shot "$shots/components.png" install-2-components
  finish_page "$shots/components.png" && { echo "the finish page came in place of the components page"; return 1; }
  click_main_button
  local finish=0
  for _ in $(seq 20); do
    settled_page "$shots/finish.png" "$shots/components.png" || break
    finish_page "$shots/finish.png" && { finish=1; break; }
  done
  [[ $finish -eq 1 ]] || { echo "no finish page after Install"; return 1; }
  keep_shot "$shots/finish.png" install-3-finish
  close_window || { echo "Finish did not close the window"; return 1; }
  wait_exit "$(tenths 30)" || { echo "the installer did not end"; return 1; }
  [[ $EXIT -eq 0 ]] || { echo "the installer exited with $EXIT"; return 1; }
  installed
}

# True while a program whose command line names PATTERN runs in this prefix.
prefix_runs() {
  local pid
  for pid in $(pgrep -f "$1"); do
    grep -qszFx "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" && return 0
  done
  return 1
}

# The registered UninstallString, as Apps runs it: the uninstaller starts
# its copy in the temporary folder and ends; the copy shows the pages.
interactive_uninstall() {  # SCREENSAVEACTIVE expected after
  local command shots=$work/shots
  command=$(reg_values "$uninstall_key" | sed -n 's/^UninstallString=//p')
  [[ $command =~ ^\"([^\"]+)\"$ ]] || { echo "UninstallString '$command'"; return 1; }
  timeout "$(scaled 60)" "$run" "${BASH_REMATCH[1]}" || { echo "the uninstaller exited with $?"; return 1; }
  wait_page_window "Kelvo Uninstall" || { echo "no uninstaller window"; return 1; }
  settled_page "$shots/confirm.png" || { echo "the confirmation page did not settle"; return 1; }
  keep_shot "$shots/confirm.png" uninstall-1-confirm
  click_main_button
  settled_page "$shots/done.png" "$shots/confirm.png" || { echo "no page after Uninstall"; return 1; }
  keep_shot "$shots/done.png" uninstall-2-completed
  close_window || { echo "Close did not close the window"; return 1; }
  for _ in $(seq "$(tenths 30)"); do
    prefix_runs '~nsu' || break
    sleep 0.1
  done
  prefix_runs '~nsu' && { echo "the uninstaller still runs after its window went"; return 1; }
  local status=0 active
  active=$(screen_save_active)
  [[ $active == "$1" ]] || { echo "ScreenSaveActive is '$active', expected '$1' as before the install"; status=1; }
  nothing_left || status=1
  return $status
}

# --- The installed saver ------------------------------------------------------
installed_setup_dialog() {
  local output
  output=$(timeout "$(scaled 90)" "$run" "$driver" "$saver_windows" click 1004 press 1 | tr -d '\r' | paste -sd ';')
  [[ $output == "exit 0" ]] || { echo "driver said '$output'"; return 1; }
  [[ $(od -An -tx1 "$drive_c/windows/kelvo.ini" 2>/dev/null | tr -d ' \n') == 0101 ]] ||
    { echo "no kelvo.ini with Checkers in the Windows folder"; return 1; }
}

# saver_ends_by_key PROGRAM: PROGRAM /s on a Wine virtual desktop of the
# screen's size, where its display mode switch works, started for it alone
# by explorer /desktop, so that the pages of the other cases stay on the
# plain screen; a key ends it with 65 once its window is there and the
# pointer on its 512 x 384 frame's centre, where the saver puts it (input
# before that would race the saver's own placing). The exit code comes
# through a command prompt that waits for the saver; the desktop ends with it.
saver_ends_by_key() {
  local code_file=$work/saver-code.txt
  rm -f "$code_file"
  xdotool mousemove 10 10
  "$run" explorer /desktop=kelvo-saver,1024x768 cmd /v:on /c \
    "start /wait $1 /s & echo !errorlevel! > $(windows_path "$code_file")" &
  APP_PID=$!
  local shown=0 window=0
  for _ in $(seq "$(tenths 60)"); do
    [[ $window -eq 0 ]] && xdotool search --name '^k\.e\.l\.v\.o$' >/dev/null 2>&1 && window=1
    if [[ $window -eq 1 && $(xdotool getmouselocation | awk '{ print $1, $2 }') == "x:256 y:192" ]]; then
      shown=1
      break
    fi
    alive || break
    sleep 0.1
  done
  [[ $shown -eq 1 ]] || { wait_exit 1; echo "no saver window with the pointer on its centre (window $window)"; return 1; }
  pause 0.5 # the first frames
  xdotool keydown a
  wait_exit "$(tenths 30)"
  xdotool keyup a
  local code
  code=$(tr -dc '0-9' <"$code_file" 2>/dev/null)
  [[ $code == 65 ]] || { echo "exit '${code:-none}' after key A, expected 65 (desktop ended: ${EXIT:-no})"; return 1; }
}
installed_saver() { saver_ends_by_key "$saver_windows"; }
zip_saver_runs() { saver_ends_by_key "$(windows_path "$zip_saver")"; }

# --- The cases, in each prefix -------------------------------------------------
# ScreenSaveActive before each install, given back by the uninstall, differs
# between the prefixes so that each way of giving it back runs: 1, absent
# (the value deleted) and 0 (set through SystemParametersInfo).
install_pages() { interactive_install 1; }
uninstall_silent() { silent_uninstall 1; }
# Run twice, as an upgrade over an earlier install runs: the second finds
# Kelvo current and must keep the record of what the user had.
install_silent() {
  silent_install "$before_silent" || return 1
  timeout "$(scaled 120)" "$run" "$setup" /S || { echo "the installer run again exited with $?"; return 1; }
  installed
}
uninstall_pages() { interactive_uninstall "$before_silent"; }
# Another saver chosen after the install stays the current one, and so does
# its ScreenSaveActive (1, not what it was before Kelvo's install).
uninstall_keeps_another_saver() {
  silent_install "$before_other" || return 1
  local other='C:\windows\system32\other.scr'
  set_reg_value "$desktop_key" SCRNSAVE.EXE "$other" || { echo "cannot set SCRNSAVE.EXE"; return 1; }
  timeout "$(scaled 120)" "$run" cscript //nologo "$(windows_path "$work/programs/run-registered.js")" \
    "$uninstall_key\\QuietUninstallString" || { echo "QuietUninstallString exited with $?"; return 1; }
  local status=0
  expect_values "$(reg_values "$desktop_key")" "SCRNSAVE.EXE=$other" ScreenSaveActive=1 || status=1
  delete_reg_value "$desktop_key" SCRNSAVE.EXE
  nothing_left || status=1
  return $status
}

# Each case's time, shown with its prefix's, for keeping the run short.
before_case() { case_started=$SECONDS; }
after_case() { case_times+=("$((SECONDS - case_started))"); }

echo "$(basename "${setups[0]}") and kelvo-$version-windows.zip from $dist_dir; $wine32 ($($wine32 --version)) and $wine64; slowness $slowness"
for arch in win32 win64; do
  prefix_started=$SECONDS case_times=()
  if ! use_prefix $arch >"$work/prefix.log" 2>&1; then
    skip "$arch prefix: every case" "the prefix could not be made: $(tail -3 "$work/prefix.log" | tr '\n' ' ')"
    continue
  fi
  before_silent=absent before_other=0
  [[ $arch == win64 ]] && before_silent=0 before_other=absent
  where="in $system_name equal to the zip's, texts and uninstaller in $program_files\\Kelvo, Kelvo the current saver, uninstall entry in the 32-bit view"
  run_case "$arch: install through the pages (licence I Agree, components Install, Finish), ScreenSaveActive 1 before: saver $where" \
    install_pages
  run_case "$arch: the installed kelvo.scr /c: the setup dialog saves kelvo.ini" installed_setup_dialog
  run_case "$arch: the installed kelvo.scr /s on a virtual desktop: key A ends it with 65" installed_saver
  if [[ $arch == win32 ]]; then
    run_case "$arch: the zip's kelvo.scr /s on a virtual desktop: key A ends it with 65" zip_saver_runs
  fi
  run_case "$arch: silent uninstall by QuietUninstallString: done when it returns, nothing of Kelvo left, ScreenSaveActive 1 again" \
    uninstall_silent
  run_case "$arch: silent install (/S), and again over it, ScreenSaveActive $before_silent before: saver $where" install_silent
  run_case "$arch: uninstall through the pages (Uninstall, Close): nothing of Kelvo left, ScreenSaveActive $before_silent again" \
    uninstall_pages
  run_case "$arch: silent uninstall with another saver chosen after the install (ScreenSaveActive $before_other before): it and ScreenSaveActive 1 kept, nothing of Kelvo left" \
    uninstall_keeps_another_saver
  run_case "$arch: after the uninstalls, no word of Kelvo in the registry" no_word_in_registry
  timeout 20 wineserver -k 2>/dev/null
  echo "$arch prefix: $((SECONDS - prefix_started)) s; the cases in turn: ${case_times[*]} s"
done
echo "whole run: $((SECONDS - started)) s"

closing_line
