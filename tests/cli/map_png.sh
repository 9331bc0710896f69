#!/usr/bin/env bash
# map --png and digest --gel NAME.png write PNG files of the picture's size: the signature,
# an IHDR of the width and height the SVG gives, and an IEND at the end.
set -u
cli=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
bytes() { od -An -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'; }
check() {  # file width height
  local file=$1 width=$2 height=$3
  [ "$(bytes "$file" 0 8)" = 89504e470d0a1a0a ] || { echo "FAIL $file: no PNG signature"; failed=1; }
  [ "$(bytes "$file" 12 4)" = 49484452 ] || { echo "FAIL $file: IHDR is not first"; failed=1; }
  [ "$(bytes "$file" 16 8)" = "$(printf '%08x%08x' "$width" "$height")" ] ||
    { echo "FAIL $file: size $(bytes "$file" 16 8), expected ${width}x$height"; failed=1; }
  local size
  size=$(stat -c %s "$file")
  [ "$(bytes "$file" $((size - 12)) 12)" = 0000000049454e44ae426082 ] ||
    { echo "FAIL $file: does not end with IEND"; failed=1; }
}
"$cli" map --circular --enzyme-file "$data/redata-demo.dat" --width 600 \
  --svg "$work/map.svg" --png "$work/map.png" < "$data/puc18.fasta" > "$work/out" ||
  { echo "FAIL map --png exited with $?"; exit 1; }
svg_size=$(grep -o 'width="[0-9]*" height="[0-9]*"' "$work/map.svg" | head -1 | tr -dc '0-9 ')
read -r svg_width svg_height <<<"$svg_size"
check "$work/map.png" "$svg_width" "$svg_height"
"$cli" digest --enzyme-file "$data/redata-demo.dat" --enzymes EcoRI --gel "$work/gel.PNG" \
  < "$data/puc18.fasta" > "$work/out" || { echo "FAIL digest --gel exited with $?"; exit 1; }
check "$work/gel.PNG" 250 480
exit $failed
