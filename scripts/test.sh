#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test:
# unit tests (optimised, and again under AddressSanitizer and
# UndefinedBehaviorSanitizer), frame determinism across builds, the
# reference-model comparison, the Linux saver end to end under Xvfb (on its
# own, in another program's window, under the xscreensaver daemon; its own
# full-screen saver and setup dialog again from the sanitizer build; and
# against hostile input from both builds), the
# Debian package, the Windows saver under Wine (the 32-bit build where
# this machine runs 32-bit programs, else the 64-bit build, with the 32-bit
# harness skipped), the Windows installer under 64-bit Wine, the page for a
# web browser in headless Chromium, the release artefacts and making the
# README's pictures. Ends with one line "N passed, M failed, K skipped"
# counting the stages.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
source tests/lib/testing.sh

scripts/install-deps.sh test || {
  fail "installing the packages the tests need" "scripts/install-deps.sh test failed"
  closing_line
  exit 1
}

stage() {  # name command...
  local name=$1
  shift
  echo
  echo "=== $name"
  local start=$SECONDS status
  "$@"
  status=$?
  if [ $status -eq 0 ]; then
    pass "$name ($((SECONDS - start)) s)"
  else
    fail "$name" "exit code $status after $((SECONDS - start)) s"
  fi
}

build() {  # preset
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1"
}

# Whether the 32-bit Windows build can be run here, decided once.
if find_wine i386; then
  wine32_problem=
  echo "Windows: 32-bit programs run here ($wine: $wine_version), so the i686 build is tested under Wine"
else
  wine32_problem=$wine_problem
  echo "Windows: $wine32_problem, so the x86-64 build is tested under 64-bit Wine and the i686 one only built"
fi

stage "install script: i386 before the package lists, every package in the archive" tests/scripts/install_deps.sh
stage "native build" build default
stage "unit tests" ctest --preset default
stage "sanitizer build" build asan
stage "unit tests under ASan and UBSan" ctest --preset asan
stage "same frames optimised and unoptimised" tests/determinism.sh build/kelvo-frames build-asan/kelvo-frames 1500
stage "same frames from the plain loops and the fast kernels" \
  env FIRST_KERNELS=scalar tests/determinism.sh build/kelvo-frames build/kelvo-frames 2500
stage "same frames from the SSE2 and the AVX2 kernels" \
  env FIRST_KERNELS=sse2 SECOND_KERNELS=avx2-nogather tests/determinism.sh build/kelvo-frames build/kelvo-frames 2500
if grep -qw avx512bw /proc/cpuinfo; then
  stage "same frames from the AVX2 and the AVX-512 kernels" \
    env FIRST_KERNELS=avx2 SECOND_KERNELS=avx512 tests/determinism.sh build/kelvo-frames build/kelvo-frames 2500
fi
if [ -x tests/reference/compare.sh ]; then
  stage "frames match the reference model" tests/reference/compare.sh build/kelvo-frames
fi
if [ -x tests/e2e/linux/run.sh ]; then
  stage "Linux saver end to end" tests/e2e/linux/run.sh build
  stage "Linux saver in another program's window" tests/e2e/linux/hosted.sh build
  stage "Linux saver under the xscreensaver daemon" tests/e2e/linux/daemon.sh build
  stage "Linux saver under MATE's screen saver, installed under a prefix of its own" tests/e2e/linux/mate.sh build
  stage "Linux saver end to end, sanitizer build" tests/e2e/linux/run.sh build-asan
  stage "Linux programs against hostile input" tests/e2e/linux/hostile.sh build
  stage "Linux programs against hostile input, sanitizer build" tests/e2e/linux/hostile.sh build-asan
fi
stage "Linux package: files, lintian, unpacked program, installed under xscreensaver and MATE's saver" tests/package/run.sh build
if [ -x tests/wine/run.sh ]; then
  # Built everywhere: cross-compiling needs no 32-bit kernel. The
  # installer's test installs the x86-64 build's saver.
  stage "Windows build, i686" build windows-i686
  stage "Windows build, x86-64" build windows-x86_64
  if [ -z "$wine32_problem" ]; then
    stage "Windows saver under Wine, i686" tests/wine/run.sh build build-win32
  else
    echo
    skip "Windows saver under Wine, i686 (unit tests, frames equal to Linux's, saver, setup dialog)" \
      "$wine32_problem"
    stage "Windows saver under Wine, x86-64" tests/wine/run.sh build build-win64
  fi
  stage "Windows installer under 64-bit Wine: silent install, the installed setup dialog, silent uninstall" \
    tests/wine/installer.sh build-win64
fi

stage "web page built with emscripten (scripts/web.sh)" scripts/web.sh
stage "web page in headless Chromium: kelvo-frames' frames, letterbox, settings, picture, full screen, pacing, size" \
  tests/web/run.sh build build-web

stage "release: Windows archive, Debian package, source archive, checksums" tests/release/run.sh build

# The README's pictures can still be made, every one of them, from this build.
readme_pictures() {
  local directory status=0 name
  directory=$(mktemp -d /tmp/kelvo-pictures.XXXXXX)
  scripts/make-screenshots.sh "$directory" || status=$?
  for name in kelvo.gif picture-kelvo.jpg picture-checkers.jpg picture-logo.jpg cycle-fade.jpg \
    setup-linux.png setup-windows.png preview-window.png web-page.jpg; do
    [ -s "$directory/$name" ] || { echo "not made: $name"; status=1; }
  done
  rm -rf "$directory"
  return $status
}
stage "README pictures made from this build" readme_pictures

echo
closing_line
