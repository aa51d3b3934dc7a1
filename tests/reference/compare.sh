#!/bin/sh
# Frame-by-frame comparison of a kelvo-frames binary with the reference model.
# Usage: tests/reference/compare.sh path/to/kelvo-frames [--set short|long|all]
# Needs Debian's python3 with numpy (apt-get install python3-numpy).
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 KELVO_FRAMES [--set short|long|all] [--jobs N]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
binary=$1
shift
if [ ! -x "$binary" ]; then
    echo "$0: $binary is not an executable" >&2
    exit 2
fi
exec /usr/bin/python3 "$here/compare.py" "$binary" "$@"
