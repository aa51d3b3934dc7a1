#!/usr/bin/env bash
# Installs what is missing, builds the saver alone and runs it full screen.
# Ends with 0 when the saver ended as a saver does (a key, a click, a mouse
# move) and says which; with 1 when something failed (the install, the
# build, no display to show it on) and says what.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

failed() {
  echo "scripts/run.sh: $*" >&2
  exit 1
}

scripts/install-deps.sh run || failed "installing the packages the saver needs failed"
jobs=$(nproc)
echo "Building the saver with $jobs jobs (the first build takes a few minutes)"
cmake --preset default >/dev/null || failed "configuring the build failed"
cmake --build --preset default --target kelvo -j "$jobs" || failed "the build failed"

# The saver's exit code is what the Windows saver returns: the virtual-key
# code of the key that ended it, the mouse-button flags of a click or of a
# move made with a button held, 0 for a plain move or when it was closed.
what_ended_it() {
  local code=$1
  case $code in
    0) echo "a mouse move (or the saver was closed)" ;;
    1) echo "the left mouse button" ;;
    2) echo "the right mouse button" ;;
    8) echo "Backspace" ;;
    9) echo "Tab" ;;
    13) echo "Enter" ;;
    16) echo "Shift, or the middle mouse button" ;;
    17) echo "Ctrl" ;;
    27) echo "Escape" ;;
    32) echo "the space bar" ;;
    37 | 38 | 39 | 40) echo "an arrow key" ;;
    4[89] | 5[0-7] | 6[5-9] | [78][0-9] | 90) printf 'the key %b\n' "\\x$(printf '%x' "$code")" ;;
    11[2-9] | 12[0-9] | 13[0-5]) echo "F$((code - 111))" ;;
    *) echo "the key or mouse button with code $code" ;;
  esac
}

echo "Kelvo starts full screen: any key, click or mouse move ends it"
# The saver's messages go to the terminal and, for the check below, to a file.
messages=$(mktemp)
trap 'rm -f "$messages"' EXIT
{ build/kelvo /s 2>&1 1>&3 3>&- | tee "$messages" >&2; } 3>&1
status=${PIPESTATUS[0]}

# Without a display the saver says so in one line and ends with 0, as a
# screen saver should; run by hand, that is a failure.
if [ "$status" -eq 0 ] && [ -s "$messages" ]; then failed "the saver did not run (see the line above)"; fi
# No key has a code from 136 to 143: those are 128 + a signal that killed it.
if [ "$status" -ge 136 ] && [ "$status" -le 143 ]; then failed "the saver was ended by signal $((status - 128))"; fi
echo "Kelvo ended: $(what_ended_it "$status") (exit code $status)"
exit 0
