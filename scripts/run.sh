#!/usr/bin/env bash
# Installs what is missing, builds, and starts the saver full screen (any key ends it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake --preset default >/dev/null
cmake --build --preset default
exec build/kelvo /s
