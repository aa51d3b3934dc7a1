#!/usr/bin/env bash
# The install script on a machine as fresh as can be told from here:
#   - with apt-get, dpkg and dpkg-query stood in for (nothing installed, no
#     foreign architecture), it adds i386 before it fetches the package
#     lists, so that wine32:i386 is in them, and installs every package;
#   - every package of every list resolves in this machine's archive
#     (apt-get --simulate: names, architectures, dependencies), so that a
#     fresh machine can install them.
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

every_list_resolves() {
  local kind
  for kind in run test screenshots release web; do
    # shellcheck disable=SC2046
    apt-get install --simulate --no-install-recommends $("$INSTALL" --list "$kind") xscreensaver mate-screensaver dbus-x11 \
      >"$work/simulate.log" 2>&1 || { echo "$kind:"; grep -E '^E:' "$work/simulate.log"; return 1; }
  done
}
if dpkg --print-foreign-architectures | grep -qx i386; then
  run_case "every package of the run, test, screenshot, release and web lists resolves in the archive" \
    every_list_resolves
else
  skip "every package resolves in the archive" "this machine has no i386 architecture (the install script adds it)"
fi

closing_line
