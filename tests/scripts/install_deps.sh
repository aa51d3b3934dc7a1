#!/usr/bin/env bash
# The install script on a machine as fresh as can be told from here:
#   - with apt-get, dpkg and dpkg-query stood in for (nothing installed, no
#     foreign architecture), it adds i386 before it fetches the package
#     lists, so that wine32:i386 is in them, and installs every package;
#   - on the same stand-ins, with apt's sources in a directory of the test's
#     own (APT_CONFIG), it adds bookworm-backports from the mirror that the
#     Debian sources use before it fetches the package lists, unless a
#     source has it already, and installs qemu from there;
#   - every package of every list resolves in this machine's archive
#     (apt-get --simulate: names, architectures, dependencies; those wanted
#     from bookworm-backports in its versions), so that a fresh machine can
#     install them.
# Prints one line per case and "N passed, M failed, K skipped"; exits
# non-zero when a case failed.
set -u
# shellcheck source=tests/lib/testing.sh
source "$(dirname "$(realpath "$0")")/../lib/testing.sh"
INSTALL=$(realpath "$(dirname "$0")/../../scripts/install-deps.sh")
begin_testing install-deps

# Stand-ins that log each call; dpkg-query says no package is installed and
# dpkg knows no foreign architecture until one is added.
fresh_machine_order() {
  local bin=$work/bin
  mkdir -p "$bin"
  cat >"$bin/apt-get" <<'EOF'
#!/bin/sh
echo "apt-get $*" >>"$CALLS"
EOF
  cat >"$bin/dpkg" <<'EOF'
#!/bin/sh
echo "dpkg $*" >>"$CALLS"
case "$1" in
  --add-architecture) echo "$2" >>"$ARCHITECTURES" ;;
  --print-foreign-architectures) cat "$ARCHITECTURES" ;;
esac
EOF
  printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
  printf '#!/bin/sh\nexec "$@"\n' >"$bin/sudo"
  chmod +x "$bin"/*
  : >"$work/architectures"
  # The daemon's stand-in package is another matter: left out here.
  CALLS=$work/calls ARCHITECTURES=$work/architectures PATH="$bin:$PATH" \
    "$INSTALL" screenshots >"$work/out" 2>&1 || { cat "$work/out"; return 1; }
  local add update install
  add=$(grep -n '^dpkg --add-architecture i386$' "$work/calls" | cut -d: -f1)
  update=$(grep -n '^apt-get update' "$work/calls" | cut -d: -f1 | head -1)
  install=$(grep -n '^apt-get install' "$work/calls" | cut -d: -f1 | head -1)
  [ -n "$add" ] && [ -n "$update" ] && [ -n "$install" ] || { cat "$work/calls"; return 1; }
  [ "$add" -lt "$update" ] && [ "$update" -lt "$install" ] ||
    { echo "order of calls:"; cat "$work/calls"; return 1; }
  local package
  for package in $("$INSTALL" --list screenshots); do
    grep '^apt-get install' "$work/calls" | grep -qw -- "$package" || { echo "not installed: $package"; return 1; }
  done
}
run_case "a fresh machine: i386 added before the package lists are fetched, then every package installed" \
  fresh_machine_order

# The test list on stand-ins, with apt's sources in $work/apt (written from
# the case's row): where bookworm-backports comes from, and whether it was
# there when the package lists were fetched.
backports_cases=(
  # sources file | its text | the backports source expected (none: left alone)
  "debian.sources|Types: deb\nURIs: http://security.example/debian-security\nSuites: bookworm-security\nComponents: main\n\nTypes: deb\nURIs: http://mirror.example/debian\nSuites: bookworm bookworm-updates\nComponents: main\n|http://mirror.example/debian"
  "sources.list|deb [arch=amd64] http://old.example/debian bookworm main\n|http://old.example/debian"
  "sources.list|deb http://old.example/debian bookworm main\ndeb http://old.example/debian bookworm-backports main\n|none"
)
backports_source() {
  local row file text expected bin=$work/bin apt=$work/apt
  for row in "${backports_cases[@]}"; do
    IFS='|' read -r file text expected <<<"$row"
    rm -rf "$apt" "$bin"
    mkdir -p "$apt/parts" "$bin"
    if [[ $file == sources.list ]]; then printf '%b' "$text" >"$apt/sources.list"; else printf '%b' "$text" >"$apt/parts/$file"; fi
    printf 'Dir::Etc::sourceparts "%s";\nDir::Etc::sourcelist "%s";\n' "$apt/parts" "$apt/sources.list" >"$apt/apt.conf"
    # apt-get update logs the backports source as it finds it then.
    printf '%s\n' '#!/bin/sh' 'echo "apt-get $*" >>"$CALLS"' \
      '[ "$1" = update ] && cat "$SOURCES/parts/kelvo-backports.sources" >>"$CALLS" 2>/dev/null' 'exit 0' >"$bin/apt-get"
    printf '#!/bin/sh\necho "$(basename "$0") $*" >>"$CALLS"\n' >"$bin/dpkg"
    cp "$bin/dpkg" "$bin/dpkg-deb"
    cp "$bin/dpkg" "$bin/apt-mark"
    printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
    printf '#!/bin/sh\necho "  Candidate: 1.0"\n' >"$bin/apt-cache"
    printf '#!/bin/sh\nexec "$@"\n' >"$bin/sudo"
    chmod +x "$bin"/*
    : >"$work/calls"
    CALLS=$work/calls SOURCES=$apt APT_CONFIG=$apt/apt.conf PATH="$bin:$PATH" \
      "$INSTALL" test >"$work/out" 2>&1 || { echo "$file: the install script failed:"; cat "$work/out"; return 1; }
    grep -q '^apt-get install .*-t bookworm-backports .*qemu-system-x86' "$work/calls" ||
      { echo "$file: qemu not installed from bookworm-backports:"; cat "$work/calls"; return 1; }
    if [[ $expected == none ]]; then
      [[ ! -e $apt/parts/kelvo-backports.sources ]] || { echo "$file: a second backports source was added"; return 1; }
    else
      sed -n '/^apt-get update/,/^apt-get install/p' "$work/calls" | grep -qx "URIs: $expected" &&
        grep -qx 'Suites: bookworm-backports' "$apt/parts/kelvo-backports.sources" ||
        { echo "$file: no bookworm-backports from $expected before the lists were fetched:"; cat "$work/calls"; return 1; }
    fi
  done
}
run_case "bookworm-backports added from the Debian sources' mirror before the lists are fetched, qemu installed from it" \
  backports_source

every_list_resolves() {
  local kind package plain backports
  for kind in run test screenshots release web; do
    plain=() backports=()
    for package in $("$INSTALL" --list "$kind"); do
      case $package in
        */bookworm-backports) backports+=("${package%/*}") ;;
        *) plain+=("$package") ;;
      esac
    done
    apt-get install --simulate --no-install-recommends "${plain[@]}" xscreensaver mate-screensaver dbus-x11 \
      >"$work/simulate.log" 2>&1 || { echo "$kind:"; grep -E '^E:' "$work/simulate.log"; return 1; }
    [[ ${#backports[@]} -gt 0 ]] || continue
    # Simulated as if none were installed yet, so that the versions show.
    apt-get install --simulate --no-install-recommends --reinstall -t bookworm-backports "${backports[@]}" \
      >"$work/simulate.log" 2>&1 || { echo "$kind, from bookworm-backports:"; grep -E '^E:' "$work/simulate.log"; return 1; }
    for package in "${backports[@]}"; do
      grep -qE "^Inst $package .*~bpo" "$work/simulate.log" ||
        { echo "$kind: $package does not come from bookworm-backports:"; grep "^Inst $package " "$work/simulate.log"; return 1; }
    done
  done
}
if dpkg --print-foreign-architectures | grep -qx i386; then
  run_case "every package of the run, test, screenshot, release and web lists resolves in the archive" \
    every_list_resolves
else
  skip "every package resolves in the archive" "this machine has no i386 architecture (the install script adds it)"
fi

closing_line
