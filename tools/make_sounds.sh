#!/usr/bin/env bash
# Recreates the read-out's sound files in data/sounds: the letter names A, T, G and C spoken
# by espeak-ng, and a two-tone beep for every other character. Every file is mono 16-bit
# 22050 Hz and shorter than 0.5 s, so that the fastest pace (one letter every 300 ms) still
# lets each letter be heard before the next one cuts it off.
#
# Needs espeak-ng and sox (apt-get install espeak-ng sox); they are not build dependencies,
# the WAV files are committed.
set -euo pipefail
cd "$(dirname "$0")/.."

out=data/sounds
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A lone capital letter is spoken by its name ("ay", "tee", "gee", "see").
for letter in a t g c; do
  upper=$(printf '%s' "$letter" | tr '[:lower:]' '[:upper:]')
  espeak-ng -v en -s 170 -w "$work/$letter.raw.wav" "$upper"
  # Trim the silence at both ends (reverse, trim the start, reverse back); then, once the
  # length is known, bring the peak to -1 dBFS and fade the tail so a cut-off never clicks.
  sox "$work/$letter.raw.wav" -r 22050 -c 1 -b 16 "$work/$letter.trim.wav" \
    silence 1 0.005 0.3% reverse silence 1 0.005 0.3% reverse
  sox "$work/$letter.trim.wav" "$out/$letter.wav" norm -1 fade t 0 0 0.02
done

# Two short descending beeps: clearly not a letter.
sox -n -r 22050 -c 1 -b 16 "$work/high.wav" synth 0.09 sine 880 fade t 0.005 0 0.01 vol 0.6
sox -n -r 22050 -c 1 -b 16 "$work/gap.wav" trim 0 0.03
sox -n -r 22050 -c 1 -b 16 "$work/low.wav" synth 0.09 sine 587 fade t 0.005 0 0.01 vol 0.6
sox "$work/high.wav" "$work/gap.wav" "$work/low.wav" "$out/error.wav" norm -1

for f in a t g c error; do
  length=$(soxi -D "$out/$f.wav")
  printf '%-10s %s s\n' "$f.wav" "$length"
  awk -v l="$length" 'BEGIN { exit !(l < 0.5) }' || { echo "$f.wav is 0.5 s or longer" >&2; exit 1; }
done
