#!/usr/bin/env bash
# Each program's --help, the table of its options in its document (kelvo's
# in README.md, kelvo-frames' in docs/headless-renderer.md) and, for kelvo,
# the manual page name the same options, and each option --help names is one
# the program takes.
#   tests/help_and_docs.sh path/to/kelvo-frames [path/to/kelvo]
set -uo pipefail
frames=$(realpath "$1")
saver=${2:+$(realpath "$2")}
HELP_OPTIONS=""
source_dir=$(cd "$(dirname "$0")/.." && pwd)
manual=$source_dir/resources/linux/kelvo.6.in

passed=0 failed=0
pass() { echo "ok   $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }

# The options an explanation starts with: lines "  --name ..." or "  --name, -x".
help_options() { grep -oE '^  --[a-z-]+' | tr -d ' ' | sort -u; }

# The options in the first column of the table below heading $2 of document $1.
document_options() {
  awk -v heading="$2" '$0 == heading { inside = 1; next } /^#/ { inside = 0 } inside' "$1" |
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

# check_program NAME PROGRAM DOCUMENT HEADING: --help itself, its options
# against the table in the document, and each of them taken by the program.
# Run without a display, so that an option that starts the saver ends at once.
check_program() {
  local name=$1 program=$2 document=$3 heading=$4 help option
  help=$("$program" --help 2>"$work/stderr")
  if [ $? -ne 0 ] || [ -s "$work/stderr" ] || [ -z "$help" ]; then
    fail "$name --help" "not a help text on standard output with exit code 0"
    return
  fi
  pass "$name --help"
  local options
  options=$(echo "$help" | help_options)
  same_options "$name: --help and the table in ${document#"$source_dir"/}" \
    "$(document_options "$document" "$heading")" "$options"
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

check_program kelvo-frames "$frames" "$source_dir/docs/headless-renderer.md" "## Options"
if [ -n "$saver" ]; then
  check_program kelvo "$saver" "$source_dir/README.md" "### Options"
  same_options "kelvo: --help and the manual page" "$(manual_options)" "$HELP_OPTIONS"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
