#!/usr/bin/env bash
# The same seed, settings and pictures give the same frames on every build:
# compares kelvo-frames --crc output of two builds over a few thousand frames
# in single-picture and cycle mode.
#   tests/determinism.sh BUILD_A/kelvo-frames BUILD_B/kelvo-frames [FRAMES]
# FIRST_KERNELS and SECOND_KERNELS, when set, choose each side's kernel set
# (scalar, sse2, avx2, avx2-nogather, avx512), so the fast paths can be held
# against the plain loops and against each other too.
set -uo pipefail
first=$1 second=$2 frames=${3:-3000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0 failed=0
check() {  # name seed settings-bytes
  local name=$1 seed=$2 bytes=$3
  mkdir -p "$work/$name"
  printf "$bytes" >"$work/$name/kelvo.ini"
  env ${FIRST_KERNELS:+KELVO_KERNELS=$FIRST_KERNELS} "$first" --seed "$seed" --frames "$frames" --crc \
    --settings-dir "$work/$name" >"$work/$name/a.txt"
  env ${SECOND_KERNELS:+KELVO_KERNELS=$SECOND_KERNELS} "$second" --seed "$seed" --frames "$frames" --crc \
    --settings-dir "$work/$name" >"$work/$name/b.txt"
  if [ -s "$work/$name/a.txt" ] && cmp -s "$work/$name/a.txt" "$work/$name/b.txt"; then
    echo "ok   $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name: first difference:"
    diff "$work/$name/a.txt" "$work/$name/b.txt" | head -3
    failed=$((failed + 1))
  fi
}

check picture0-seed1 1 '\x01\x00'
check picture1-seed1700000000 1700000000 '\x01\x01'
check picture2-seed4294967295 4294967295 '\x01\x02'
check cycle-seed77 77 '\x02'
check outside-seed5 5 '\x01\x07'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
