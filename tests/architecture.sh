#!/usr/bin/env bash
# The layering that the folders promise, checked on the tree and the build:
#   - the core (sim/, render/, frame/, settings/, run/, screen/, text/) includes
#     only the core and the C++ standard library (and the compiler's vector
#     intrinsics); the shell (shell/) adds only its own folder: no port
#     header and no platform header reaches either;
#   - the core's folders include one another without a circle, so they stack
#     as layers (the build compiles each against its own folder and those
#     below it, and nothing above);
#   - the shell's code names nothing of Win32 (its handles, messages and
#     calls, DirectDraw); its comments may;
#   - each port (ports/NAME/) includes, of the project's headers, only the
#     core's, the shell's, its own and the ports' shared ones (ports/files/,
#     what every port supplies for files): never another port's; a program
#     (programs/) includes none of a port's own headers either, only the
#     shared ones;
#   - the objects of the core's layers hold no mutable program-wide
#     variable: no symbol in a writable data section (data that is read-only
#     once relocated aside), but for what the compiler makes itself (a guard
#     variable of a static, the personality routine's reference).
# usage: tests/architecture.sh SOURCE_DIR NM CORE_LIBRARY...
#   NM may be empty for the nm on the PATH.
set -uo pipefail
source_dir=$1 nm=${2:-nm}
shift 2
source "$(dirname "$0")/lib/testing.sh"

# Every #include of the folders given that is not allowed: quoted ones
# outside the folders named in allowed, angle ones with a '.h' or a '/' in
# their names but for the intrinsics headers.
stray_includes() {  # allowed-pattern folder...
  local allowed=$1
  shift
  (cd "$source_dir" && grep -HnE '^[[:space:]]*#[[:space:]]*include' -r "$@") |
    grep -vE "#[[:space:]]*include[[:space:]]*\"($allowed)/" |
    grep -vE '#[[:space:]]*include[[:space:]]*<[a-z_]+>' |
    grep -vE '#[[:space:]]*include[[:space:]]*<[a-z0-9]*intrin\.h>'
}

core='sim|render|frame|settings|run|screen|text'
strays=$(stray_includes "$core" sim render frame settings run screen text)
if [ -z "$strays" ]; then
  pass "the core includes only the core and the standard library"
else
  fail "the core includes only the core and the standard library" "$(echo "$strays" | head -5 | tr '\n' ';')"
fi
strays=$(stray_includes "shell|$core" shell)
if [ -z "$strays" ]; then
  pass "the shell includes no port and no platform header"
else
  fail "the shell includes no port and no platform header" "$(echo "$strays" | head -5 | tr '\n' ';')"
fi

# Each folder of the core that includes another, "FROM TO" a line; tsort
# names the folders of a circle among them.
core_arrows=$( (cd "$source_dir" && grep -HoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' -r \
  sim render frame settings run screen text) | sed -E 's#^([a-z_]+)/[^:]*:.*"([a-z_]+)/$#\1 \2#' | sort -u)
if circle=$(echo "$core_arrows" | tsort 2>&1 >/dev/null) && [ -z "$circle" ]; then
  pass "the core's folders include one another without a circle"
else
  fail "the core's folders include one another without a circle" "$(echo "$circle" | awk '{ sub(/^tsort: /, "") }
    /input contains a loop/ { if (c) print c; c = "circle:"; next } { c = c " " $0 } END { if (c) print c }' |
    paste -sd ';')"
fi

# Win32's vocabulary in the shell's code, with its comments blanked out
# (their lines kept, so the numbers are the file's).
win32_words='\b(HWND|HINSTANCE|HMODULE|HDC|HBITMAP|HMONITOR|HMENU|HICON|HCURSOR|HRESULT|WPARAM|LPARAM|LRESULT|DWORD'
win32_words+='|LPCSTR|LPSTR|LPVOID|WINAPI|CALLBACK|APIENTRY|WM_[A-Z0-9_]+|SC_SCREENSAVE|DefWindowProc[AW]?'
win32_words+='|CreateWindowEx?[AW]?|DispatchMessage[AW]?|PeekMessage[AW]?|GetMessage[AW]?|PostQuitMessage'
win32_words+='|[A-Za-z0-9_]*DirectDraw[A-Za-z0-9_]*|LPDIRECTDRAW[A-Z0-9_]*|DDSURFACEDESC2?)\b|[Ww]indows\.h|ddraw\.h'
win32_code=$(cd "$source_dir" && find shell -type f \( -name '*.h' -o -name '*.cpp' \) | sort | while read -r file; do
  perl -0777 -pe 's{/\*.*?\*/}{$& =~ tr/\n//cdr}gse; s{//[^\n]*}{}g' "$file" | grep -nE "$win32_words" | sed "s#^#$file:#"
done)
if [ -z "$win32_code" ]; then
  pass "the shell's code names nothing of Win32"
else
  fail "the shell's code names nothing of Win32" "$(echo "$win32_code" | head -5 | tr '\n' ';')"
fi

# A port's quoted includes of the project's own headers: the core's, the
# shell's, its own folder's and the ports' shared ones. Quoted includes
# of what the build makes (kelvo_version.h, generated protocol headers) have
# no folder and pass.
for port in "$source_dir"/ports/*/; do
  name=$(basename "$port")
  strays=$( (cd "$source_dir" && grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' -r "ports/$name") |
    grep -vE "#[[:space:]]*include[[:space:]]*\"(shell|$core|ports/$name|ports/files)/")
  if [ -z "$strays" ]; then
    pass "the $name port includes only the core, the shell and its own headers"
  else
    fail "the $name port includes only the core, the shell and its own headers" "$(echo "$strays" | head -5 | tr '\n' ';')"
  fi
done

# A program's quoted includes under ports/ are of the ports' shared headers
# (ports/files/), which every port supplies, never of one port's own folder.
strays=$( (cd "$source_dir" && grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"ports/[^"]*/' -r programs) |
  grep -vE '#[[:space:]]*include[[:space:]]*"ports/files/')
if [ -z "$strays" ]; then
  pass "the programs include no port's own headers"
else
  fail "the programs include no port's own headers" "$(echo "$strays" | head -5 | tr '\n' ';')"
fi

# nm's System V form names each symbol's section.
writable=
unread=
[ $# -gt 0 ] || unread="no library of the core was given"
for library in "$@"; do
  if ! symbols=$("$nm" -C -f sysv "$library" 2>&1); then
    unread+="$nm cannot read $library: $symbols;"
    continue
  fi
  found=$(echo "$symbols" | awk -F'|' -v library="$(basename "$library")" 'NF >= 7 {
      name = $1; section = $7; gsub(/^ +| +$/, "", name); gsub(/ /, "", section)
      if (section !~ /^\.(data|bss|tdata|tbss)/ || section ~ /^\.data\.rel\.ro/) next
      # The symbol of a section itself (COFF names one for each) holds nothing.
      if (name == section) next
      if (name ~ /^guard variable for / || section ~ /DW\.ref\.__gxx_personality/) next
      print library ": " name " (" section ")"
    }')
  [ -z "$found" ] || writable+="$found"$'\n'
done
if [ -n "$unread" ]; then
  fail "no mutable program-wide variable in the core" "$unread"
elif [ -z "$writable" ]; then
  pass "no mutable program-wide variable in the core"
else
  fail "no mutable program-wide variable in the core" "$(echo "${writable%$'\n'}" | head -5 | tr '\n' ';')"
fi
closing_line
