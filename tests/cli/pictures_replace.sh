#!/usr/bin/env bash
# map --svg/--png and digest --gel put the picture in place of the file named: through a
# link (which stays a link), with the old file's permissions, and a write that fails
# part-way (a file size limit, as a full disk) leaves the old picture whole and nothing
# beside it.
set -u
cli=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }
draw() {  # command option path
  case $1 in
    map) "$cli" map --circular --enzyme-file "$data/redata-demo.dat" --width 600 "$2" "$3" ;;
    digest) "$cli" digest --enzyme-file "$data/redata-demo.dat" --enzymes EcoRI "$2" "$3" ;;
  esac < "$data/puc18.fasta" > /dev/null
}
n=0
for run in "map --svg svg" "map --png png" "digest --gel svg" "digest --gel png"; do
  read -r -a words <<<"$run"
  set -- "${words[@]}"
  n=$((n + 1))
  name="$1 $2 .$3"
  dir=$work/$n
  mkdir -p "$dir/pictures"
  picture=$dir/pictures/old.$3
  echo "old picture" > "$picture"
  chmod 600 "$picture"
  ln -s "pictures/old.$3" "$dir/link.$3"

  draw "$1" "$2" "$dir/link.$3" 2> "$work/err" || fail "$name: exited with $?: $(cat "$work/err")"
  [ -L "$dir/link.$3" ] || fail "$name: the link was replaced"
  [ "$(stat -c %a "$picture")" = 600 ] || fail "$name: mode $(stat -c %a "$picture"), not 600"
  grep -q "old picture" "$picture" && fail "$name: the old picture is still there"
  [ "$(ls -A "$dir/pictures")" = "old.$3" ] || fail "$name: left $(ls -A "$dir/pictures")"
  cp "$picture" "$work/drawn"

  # No file may grow past 1 KB; SIGXFSZ ignored, so the write fails instead.
  (ulimit -f 1; trap '' XFSZ; draw "$1" "$2" "$dir/link.$3") 2> "$work/err"
  status=$?
  [ "$status" = 3 ] || fail "$name under a size limit: exited with $status"
  grep -q "^strandly-cli: cannot write '$dir/link.$3': File too large$" "$work/err" ||
    fail "$name under a size limit: $(cat "$work/err")"
  cmp -s "$picture" "$work/drawn" || fail "$name under a size limit: the old picture changed"
  [ "$(ls -A "$dir/pictures")" = "old.$3" ] ||
    fail "$name under a size limit: left $(ls -A "$dir/pictures")"
  [ -L "$dir/link.$3" ] || fail "$name under a size limit: the link was replaced"
done
exit $failed
