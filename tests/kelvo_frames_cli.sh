#!/usr/bin/env bash
# kelvo-frames on good and bad command lines: bad input gives one line on
# standard error, exit code 2 and no output file.
#   tests/kelvo_frames_cli.sh path/to/kelvo-frames
set -uo pipefail
frames=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/settings"
head -c 786432 /dev/zero >"$work/good.raw"
head -c 786431 /dev/zero >"$work/short.raw"
head -c 786433 /dev/zero >"$work/long.raw"

passed=0 failed=0
pass() { echo "ok   $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }

# Each bad command line also asks for every output, none of which may appear.
outputs=(--raw-frame "$work/out.frame" --raw-heights "$work/out.heights" --png "$work/out.png" --y4m "$work/out.y4m")
bad_cases=(
  "unknown option|--bogus"
  "missing value|--frames"
  "missing second value|--picture-file 1"
  "frame count not a number|--frames ten"
  "negative frame count|--frames -1"
  "seed not a number|--seed 12x"
  "picture index out of range|--picture-file 3 $work/good.raw"
  "picture file missing|--picture-file 0 $work/none.raw"
  "picture file too short|--picture-file 0 $work/short.raw"
  "picture file too long|--picture-file 2 $work/long.raw"
  "stray argument|extra"
)
for entry in "${bad_cases[@]}"; do
  name=${entry%%|*}
  read -r -a arguments <<<"${entry#*|}"
  rm -f "$work"/out.*
  "$frames" --settings-dir "$work/settings" "${outputs[@]}" "${arguments[@]}" >"$work/stdout" 2>"$work/stderr"
  status=$?
  lines=$(wc -l <"$work/stderr")
  if [ "$status" -ne 2 ]; then fail "$name" "exit code $status, not 2"
  elif [ "$lines" -ne 1 ]; then fail "$name" "$lines lines on standard error"
  elif compgen -G "$work/out.*" >/dev/null; then fail "$name" "an output file was written"
  else pass "$name"; fi
done

# Good runs: every output has its size, and the checksums count the frames.
rm -f "$work"/out.*
if "$frames" --seed 3 --frames 4 --crc --settings-dir "$work/settings" --picture-file 0 "$work/good.raw" \
  --picture-file 1 "$work/good.raw" --picture-file 2 "$work/good.raw" "${outputs[@]}" >"$work/crc" 2>"$work/stderr"; then
  sizes="$(stat -c %s "$work/out.frame" "$work/out.heights" | tr '\n' ' ')"
  y4m=$(stat -c %s "$work/out.y4m")
  if [ "$sizes" != "786432 786432 " ]; then fail "raw outputs" "sizes $sizes"
  elif ! grep -Eq '^[1-4] [0-9a-f]{8}$' "$work/crc" || [ "$(wc -l <"$work/crc")" -ne 4 ]; then fail "crc lines" "$(head -2 "$work/crc")"
  elif [ "$(head -c 10 "$work/out.y4m")" != "YUV4MPEG2 " ] || [ "$y4m" -lt $((4 * 294912)) ]; then fail "y4m" "size $y4m"
  elif [ -n "$(command -v file)" ] && ! file "$work/out.png" | grep -q "512 x 384"; then fail "png" "$(file "$work/out.png")"
  else pass "good run writes every output"; fi
else
  fail "good run" "$(cat "$work/stderr")"
fi

# Zero frames: the set-up only, so a black frame and a flat surface.
if "$frames" --seed 3 --frames 0 --settings-dir "$work/settings" --raw-frame "$work/zero.frame" \
  --raw-heights "$work/zero.heights" && cmp -s "$work/zero.frame" "$work/good.raw" && cmp -s "$work/zero.heights" "$work/good.raw"; then
  pass "zero frames"
else
  fail "zero frames" "outputs are not all zero"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
