#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test:
# unit tests (optimised, and again under AddressSanitizer and
# UndefinedBehaviorSanitizer), frame determinism across builds, the
# reference-model comparison, the Linux saver end to end under Xvfb (on its
# own, in another program's window, under the xscreensaver daemon; its own
# full-screen saver and setup dialog again from the sanitizer build; and
# against hostile input from both builds) and on a headless sway (from both
# builds), the
# Debian package, the Windows saver under Wine (the 32-bit build where
# this machine runs 32-bit programs; else the 64-bit build here and the
# 32-bit one's short list in a virtual machine, tests/vm/run.sh), the page
# for a web browser in headless Chromium, the release artefacts, the
# installer that users download (where 32-bit programs run, or in the
# virtual machine) and making the README's pictures. Ends with one line
# "N passed, M failed, K skipped" counting the stages.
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
# KELVO_WINDOWS_32_IN_VM=1 takes the virtual machine even where it can, to
# test that way on a machine that does not need it.
if [ "${KELVO_WINDOWS_32_IN_VM:-}" = 1 ]; then
  wine32_problem="KELVO_WINDOWS_32_IN_VM=1 asks for the virtual machine"
  echo "Windows: $wine32_problem, so the x86-64 build is tested under 64-bit Wine here and the i686 one in a virtual machine"
elif find_wine i386; then
  wine32_problem=
  echo "Windows: 32-bit programs run here ($wine: $wine_version), so the i686 build is tested under Wine"
else
  wine32_problem=$wine_problem
  echo "Windows: $wine32_problem, so the x86-64 build is tested under 64-bit Wine here and the i686 one in a virtual machine"
fi

# Where this machine runs no 32-bit programs, the 32-bit Windows stages run
# in a virtual machine. Its disk image takes minutes to make the first time,
# most of it downloading, so it is made meanwhile (its runs wait for it).
vm_slowness=10
if [ -n "$wine32_problem" ]; then
  vm_prepare_log=$(mktemp /tmp/kelvo-vm-prepare.XXXXXX)
  tests/vm/run.sh -- true >"$vm_prepare_log" 2>&1 &
  echo "Windows: the virtual machine for the 32-bit stages is being prepared (log: $vm_prepare_log)"
fi

# Stages that run in the background while the others go on here: the
# virtual machine's, which keep one core busy for a long time. Each one's
# output is kept and shown, with its result, by background_results.
background_dir=$(mktemp -d /tmp/kelvo-background.XXXXXX) background_pid= windows_dist=
end_background() {
  if [ -n "$background_pid" ]; then
    pkill -TERM -P "$background_pid"
    kill "$background_pid" 2>/dev/null
  fi
  rm -rf "$background_dir"
  if [ -n "$windows_dist" ]; then rm -rf "$windows_dist" "$windows_dist.log"; fi
}
trap end_background EXIT
# in_background NAME COMMAND... (in the background job): runs one stage.
in_background() {
  local name=$1 start=$SECONDS number
  shift
  number=$(ls "$background_dir" | grep -c '\.name$')
  echo "$name" >"$background_dir/$number.name"
  "$@" >"$background_dir/$number.log" 2>&1
  echo "$? $((SECONDS - start))" >"$background_dir/$number.result"
}
background_results() {
  [ -n "$background_pid" ] || return 0
  wait "$background_pid"
  background_pid=
  local file number status seconds name
  for file in "$background_dir"/*.name; do
    [ -e "$file" ] || continue
    number=$(basename "$file" .name)
    name=$(cat "$file")
    echo
    echo "=== $name (ran in the background)"
    cat "$background_dir/$number.log"
    read -r status seconds <"$background_dir/$number.result" 2>/dev/null || status=unknown
    if [ "$status" = 0 ]; then
      pass "$name ($seconds s)"
    else
      fail "$name" "exit code $status after ${seconds:-?} s"
    fi
  done
}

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
if [ -x tests/e2e/wayland/run.sh ]; then
  stage "Linux saver on Wayland (headless sway)" tests/e2e/wayland/run.sh build
  stage "Linux saver on Wayland (headless sway), sanitizer build" tests/e2e/wayland/run.sh build-asan
fi
stage "Linux package: files, lintian, unpacked program, installed under xscreensaver and MATE's saver" tests/package/run.sh build
if [ -x tests/wine/run.sh ]; then
  # Built everywhere: cross-compiling needs no 32-bit kernel.
  stage "Windows build, i686" build windows-i686
  stage "Windows build, x86-64" build windows-x86_64
  # The i686 files' imports (only what Windows XP has) and manifest, which
  # need no Windows program to run.
  stage "Windows i686 files: imports that Windows XP has, the manifest" \
    cmake --build --preset windows-i686 --target kelvo-file-checks

  # The release as users download it, for the installer's test.
  windows_dist=$(mktemp -d /tmp/kelvo-dist.XXXXXX)
  make_release() {
    scripts/release.sh "$windows_dist" >"$windows_dist.log" 2>&1 || { tail -20 "$windows_dist.log"; return 1; }
  }
  stage "release made for the installer's test (scripts/release.sh)" make_release
  installer_stage="Windows installer as shipped, in a 32-bit and a 64-bit Wine prefix: its pages, silent install, the installed saver and dialog, uninstall silent and not, the zip's saver"
  if [ -z "$wine32_problem" ]; then
    stage "Windows saver under Wine, i686" tests/wine/run.sh build build-win32
    stage "$installer_stage" tests/wine/installer.sh "$windows_dist" build-win32
  else
    # The 32-bit build and the installer in a virtual machine whose kernel
    # runs them, slowly: there the harness's short list, in the background,
    # while everything runs here for the 64-bit build.
    wine32_in_vm() {
      KELVO_VM_ENV="KELVO_SLOWNESS=$vm_slowness" tests/vm/run.sh --copy build-win32 -- \
        tests/wine/run.sh --short build build-win32
    }
    installer_in_vm() {
      KELVO_VM_ENV="KELVO_SLOWNESS=$vm_slowness" tests/vm/run.sh --share "$windows_dist" --copy build-win32 -- \
        tests/wine/installer.sh "$windows_dist" build-win32
    }
    {
      in_background "Windows saver under Wine, i686, in a virtual machine (the short list)" wine32_in_vm
      in_background "$installer_stage, in a virtual machine" installer_in_vm
    } &
    background_pid=$!
    echo
    echo "=== the virtual machine's stages started in the background"
    stage "Windows saver under Wine, x86-64" tests/wine/run.sh build build-win64
  fi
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
background_results

echo
closing_line
