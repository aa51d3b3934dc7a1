#!/usr/bin/env bash
# Each program's --help, the README's table of its options and, for kelvo,
# the manual page name the same options, and each option --help names is one
# the program takes.
#   tests/help_and_docs.sh path/to/kelvo-frames [path/to/kelvo]
set -uo pipefail
frames=$(realpath "$1")
saver=${2:+$(realpath "$2")}
HELP_OPTIONS=""
source_dir=$(cd "$(dirname "$0")/.." && pwd)
readme=$source_dir/README.md
manual=$source_dir/resources/linux/kelvo.6.in

passed=0 failed=0
pass() { echo "ok   $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }

# The options an explanation starts with: lines "  --name ..." or "  --name, -x".
help_options() { grep -oE '^  --[a-z-]+' | tr -d ' ' | sort -u; }

# The options in the first column of the table below README heading $1.
readme_options() {
  awk -v heading="$1" '$0 == heading { inside = 1; next } /^#/ { inside = 0 } inside' "$readme" |
    grep -E '^\| ' | cut -d'|' -f2 | grep -oE -- '--[a-z-]+' | sort -u
}

# The options the manual page's OPTIONS section explains, one per .TP entry.
manual_options() {
  awk '/^\.SH / { inside = ($2 == "OPTIONS"); next } inside && previous == ".TP" { print } { previous = $0 }' "$manual" |
    sed 's/\\-/-/g' | grep -oE -- '--[a-z-]+' | sort -u
}

# same_options NAME EXPECTED ACTUAL: one check, saying what is only on one side.
same_options() {
  if [ "$2" = "$3" ]; then pass "$1"; else
    fail "$1" "$(diff <(echo "$2") <(echo "$3") | grep '^[<>]' | tr '\n' ' ')"
  fi
}

# check_program NAME PROGRAM README-HEADING: --help itself, its options
# against the README, and each of them taken by the program. Run without a
# display, so that an option that starts the saver ends at once.
check_program() {
  local name=$1 program=$2 heading=$3 help option
  help=$("$program" --help 2>"$work/stderr")
  if [ $? -ne 0 ] || [ -s "$work/stderr" ] || [ -z "$help" ]; then
    fail "$name --help" "not a help text on standard output with exit code 0"
    return
  fi
  pass "$name --help"
  local options
  options=$(echo "$help" | help_options)
  same_options "$name: --help and the README's table" "$(readme_options "$heading")" "$options"
  for option in $options; do
    if env -u DISPLAY -u WAYLAND_DISPLAY KELVO_SETTINGS_DIR="$work" timeout 20 "$program" "$option" \
      </dev/null 2>&1 >/dev/null | grep -q "unknown option"; then
      fail "$name $option" "--help names it, the program does not take it"
    fi
  done
  HELP_OPTIONS=$options
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

check_program kelvo-frames "$frames" "## The headless renderer"
if [ -n "$saver" ]; then
  check_program kelvo "$saver" "### Options"
  same_options "kelvo: --help and the manual page" "$(manual_options)" "$HELP_OPTIONS"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
