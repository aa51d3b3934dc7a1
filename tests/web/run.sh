#!/usr/bin/env bash
# The page of scripts/web.sh in real headless Chromium (Debian's), held
# against kelvo-frames of a native build: see tests/web/page_test.py for the
# cases. Prints one line per case and "N passed, M failed, K skipped".
#
#   tests/web/run.sh BUILD_DIR [WEB_BUILD_DIR]   (default build-web; kept screenshots in $KELVO_WEB_SHOTS)
set -u
cd "$(dirname "$0")/../.." || exit 2
# shellcheck source=tests/lib/testing.sh
source tests/lib/testing.sh

build=${1:-} web=${2:-build-web}
if [[ -z $build || ! -x $build/kelvo-frames || ! -s $web/index.html || ! -s $web/kelvo.js ]]; then
  echo "usage: $0 BUILD_DIR [WEB_BUILD_DIR] (BUILD_DIR/kelvo-frames, and the page that scripts/web.sh makes)" >&2
  exit 2
fi
need_tools python3 "${KELVO_CHROMIUM:-chromium}"
begin_testing web

ended=false
while IFS= read -r line; do
  case $line in
    END) ended=true ;;
    PASS$'\t'*) pass "${line#PASS$'\t'}" ;;
    FAIL$'\t'*)
      line=${line#FAIL$'\t'}
      fail "${line%%$'\t'*}" "${line#*$'\t'}"
      ;;
    *) echo "$line" ;;
  esac
done < <(python3 tests/web/page_test.py "$build/kelvo-frames" "$web" "$work" \
  ${KELVO_WEB_SHOTS:+"$KELVO_WEB_SHOTS"} 2>&1)

[[ $ended == true ]] || fail "the page's tests" "tests/web/page_test.py ended early (see above)"
closing_line
