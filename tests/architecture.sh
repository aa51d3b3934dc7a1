#!/usr/bin/env bash
# The layering that the folders promise, checked on the tree and the build:
#   - the core (sim/, render/, frame/, settings/, run/, screen/, text/) includes
#     only the core and the C++ standard library (and the compiler's vector
#     intrinsics); the shell (shell/) adds only its own folder: no port
#     header and no platform header reaches either;
#   - each port (ports/NAME/) includes, of the project's headers, only the
#     core's, the shell's, its own and the ports' shared ones (ports/*.h):
#     never another port's;
#   - the core library's objects hold no mutable program-wide variable: no
#     symbol in a writable data section (data that is read-only once
#     relocated aside), but for what the compiler makes itself (a guard
#     variable of a static, the personality routine's reference).
# usage: tests/architecture.sh SOURCE_DIR CORE_LIBRARY [NM]
set -uo pipefail
source_dir=$1 library=$2 nm=${3:-nm}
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

# A port's quoted includes of the project's own headers: the core's, the
# shell's, its own folder's and the ports' shared headers. Quoted includes
# of what the build makes (kelvo_version.h, generated protocol headers) have
# no folder and pass.
for port in "$source_dir"/ports/*/; do
  name=$(basename "$port")
  strays=$( (cd "$source_dir" && grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' -r "ports/$name") |
    grep -vE "#[[:space:]]*include[[:space:]]*\"(shell|$core|ports/$name)/" |
    grep -vE '#[[:space:]]*include[[:space:]]*"ports/[a-z_]+\.h"')
  if [ -z "$strays" ]; then
    pass "the $name port includes only the core, the shell and its own headers"
  else
    fail "the $name port includes only the core, the shell and its own headers" "$(echo "$strays" | head -5 | tr '\n' ';')"
  fi
done

# nm's System V form names each symbol's section.
if ! symbols=$("$nm" -C -f sysv "$library" 2>&1); then
  fail "no mutable program-wide variable in the core" "$nm cannot read $library: $symbols"
else
  writable=$(echo "$symbols" | awk -F'|' 'NF >= 7 {
      name = $1; section = $7; gsub(/^ +| +$/, "", name); gsub(/ /, "", section)
      if (section !~ /^\.(data|bss|tdata|tbss)/ || section ~ /^\.data\.rel\.ro/) next
      # The symbol of a section itself (COFF names one for each) holds nothing.
      if (name == section) next
      if (name ~ /^guard variable for / || section ~ /DW\.ref\.__gxx_personality/) next
      print name " (" section ")"
    }')
  if [ -z "$writable" ]; then
    pass "no mutable program-wide variable in the core"
  else
    fail "no mutable program-wide variable in the core" "$(echo "$writable" | head -5 | tr '\n' ';')"
  fi
fi
closing_line
