#!/usr/bin/env bash
# Builds Kelvo for a web browser into build-web/: index.html, which loads
# kelvo_page.js and kelvo.js (the core compiled to WebAssembly by Debian's
# emscripten, the module inside it), so that the page works opened straight
# from disk as well as served.
#
#   scripts/web.sh           installs what is missing (scripts/install-deps.sh web) and builds
#   scripts/web.sh --serve   the same, then serves build-web/ on this machine and prints the
#                            page's address; Ctrl-C ends it (KELVO_WEB_PORT: the port, default 8025,
#                            or any free one when that is taken)
set -euo pipefail
cd "$(dirname "$0")/.."

serve=false
case "${1:-}" in
  "") ;;
  --serve) serve=true ;;
  *) echo "usage: $0 [--serve]" >&2; exit 2 ;;
esac

scripts/install-deps.sh web
# The preset gives emcc NODE_PATH: a node that is not Debian's does not look
# in /usr/share/nodejs, where Debian keeps the modules emcc needs (acorn).
# Debian's emscripten compiles with the libraries it ships, so nothing is
# fetched.
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
echo "made build-web/index.html: open it in a browser (file://$PWD/build-web/index.html)"

if [ "$serve" = true ]; then
  exec python3 - "${KELVO_WEB_PORT:-8025}" <<'SERVE'
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory="build-web")
try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), handler)
except OSError:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
print(f"Kelvo in a web browser: http://127.0.0.1:{server.server_address[1]}/index.html (Ctrl-C ends it)",
      flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
SERVE
fi
