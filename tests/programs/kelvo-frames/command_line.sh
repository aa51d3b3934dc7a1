#!/usr/bin/env bash
# kelvo-frames on good and bad command lines: bad input gives one line on
# standard error, exit code 2 and no output file.
#   tests/programs/kelvo-frames/command_line.sh path/to/kelvo-frames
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
  "image without a file|--image"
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

# Hostile values: a named pipe where a picture file should be (it must not
# hang), and control characters in what is echoed, which must stay on the
# one line. Each entry: name | exit code | arguments, as bash words.
mkfifo "$work/pipe.raw"
hostile_cases=(
  "picture file a named pipe|2|--picture-file 1 $work/pipe.raw"
  "picture file a directory|2|--picture-file 1 $work"
  "picture file a device|2|--picture-file 0 /dev/zero"
  "newline in an option|2|\$'--bo\\ngus'"
  "escape sequence in a seed|2|--seed \$'\\e[2J1'"
  "newline in a picture file name|2|--picture-file 0 \$'line\\nbreak.raw'"
  "PNG that cannot be written|1|--png /dev/full"
)
for entry in "${hostile_cases[@]}"; do
  IFS='|' read -r name expected words <<<"$entry"
  eval "arguments=($words)"
  timeout 10 "$frames" --settings-dir "$work/settings" --frames 1 "${arguments[@]}" >"$work/stdout" 2>"$work/stderr"
  status=$?
  lines=$(wc -l <"$work/stderr")
  if [ "$status" -ne "$expected" ]; then fail "$name" "exit code $status, not $expected"
  elif [ "$lines" -ne 1 ]; then fail "$name" "$lines lines on standard error: $(cat "$work/stderr")"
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

# --image: the user's picture in place of the built-in one the run shows
# first. Built-in picture 2, exported as a PNG and shown in place of picture
# 0, gives the frames of a run of picture 2; in cycle mode, those of a run
# with picture 2's pixels swapped in for picture 0. An image that cannot be
# used gives one line on standard error and the frames of a run without it.
crcs() { # settings bytes, then options
  mkdir -p "$work/image-settings" && printf "$1" >"$work/image-settings/kelvo.ini"
  "$frames" --seed 5 --frames 40 --crc --settings-dir "$work/image-settings" "${@:2}" 2>"$work/image.stderr"
}
if "$frames" --image "$work/none.png" --frames 0 --settings-dir "$work/settings" 2>&1 | grep -q "cannot read image files"; then
  echo "skip --image: this build reads no image files"
elif ! "$frames" --export-picture 2 "$work/logo.png"; then
  fail "--image" "cannot export picture 2"
else
  pictures=$(dirname "$0")/../../../resources/pictures
  plain=$(crcs '\1\0')
  if [ "$(crcs '\1\0' --image "$work/logo.png")" != "$(crcs '\1\2')" ] || [ -s "$work/image.stderr" ]; then
    fail "--image in single-picture mode" "not the frames of picture 2 in place of picture 0"
  elif [ "$(crcs '\1\2')" = "$plain" ]; then fail "--image in single-picture mode" "pictures 0 and 2 give the same frames"
  else pass "--image in single-picture mode"; fi
  if [ "$(crcs '\2' --image "$work/logo.png")" != "$(crcs '\2' --picture-file 0 "$pictures/picture2.bgra")" ]; then
    fail "--image in cycle mode" "not the frames of picture 2 swapped in for picture 0"
  elif [ "$(crcs '\2' --image "$work/logo.png")" = "$(crcs '\2')" ]; then fail "--image in cycle mode" "no change"
  else pass "--image in cycle mode"; fi

  echo "these are words, not pixels" >"$work/words.png"
  head -c 20000 "$work/logo.png" >"$work/cut.png"
  for entry in "not an image|words.png" "cut short|cut.png" "missing|none.png" "a directory|."; do
    name="--image ${entry%%|*}"
    image=$work/${entry#*|}
    out=$(crcs '\1\0' --image "$image")
    status=$?
    if [ "$status" -ne 0 ]; then fail "$name" "exit code $status"
    elif [ "$(wc -l <"$work/image.stderr")" -ne 1 ] || ! grep -qF "kelvo-frames: cannot use image '$image'" "$work/image.stderr"; then
      fail "$name" "standard error: $(cat "$work/image.stderr")"
    elif [ "$out" != "$plain" ]; then fail "$name" "the frames changed"
    else pass "$name"; fi
  done
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
