#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test:
# unit tests (optimised, and again under AddressSanitizer and
# UndefinedBehaviorSanitizer), frame determinism across builds, the
# reference-model comparison, the Linux saver end to end under Xvfb (on its
# own, in another program's window, under the xscreensaver daemon), the
# Debian package, and the Windows saver under Wine. Ends with one line
# "N passed, M failed" counting the stages.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test || { echo "could not install the packages the tests need"; echo "0 passed, 1 failed"; exit 1; }

passed=0 failed=0 failures=()
stage() {  # name command...
  local name=$1
  shift
  echo
  echo "=== $name"
  local start=$SECONDS
  if "$@"; then
    passed=$((passed + 1))
    echo "=== $name: passed ($((SECONDS - start)) s)"
  else
    failed=$((failed + 1))
    failures+=("$name")
    echo "=== $name: FAILED ($((SECONDS - start)) s)"
  fi
}

build() {  # preset
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1"
}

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
fi
stage "Linux package: files, lintian, unpacked program, installed under xscreensaver" tests/package/run.sh build
if [ -x tests/wine/run.sh ]; then
  stage "Windows build" build windows-i686
  stage "Windows saver under Wine" tests/wine/run.sh build build-win32
fi

echo
if [ ${#failures[@]} -gt 0 ]; then printf 'failed: %s\n' "${failures[@]}"; fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
