#!/usr/bin/env bash
# Cut positions on circular sequences: `strandly-cli restrict --circular` against EMBOSS
# `restrict -plasmid`, for every entry of data/redata.dat, on pUC18 and pPCP1.
#
#   bench/compare_circular_restrict.sh [STRANDLY_CLI]
#
# Skips with a message (exit 0) when EMBOSS (Debian package emboss) is not installed.
# Exit 1 when the two disagree on any cut position.
#
# Each of our entries (one site on the given strand with one cut) becomes one EMBOSS enzyme
# of its own name (E1, E2, ... in file order) cutting at the same place; a cut before the
# first letter of the site is written -1 in EMBOSS's file. EMBOSS also looks on the other
# strand; those hits belong to the entry written as the reverse complement, so only its
# hits on the given strand ("+") are compared. EMBOSS writes a cut past the end of a
# circle as it lies past the end; ours is taken round into 1..L, so EMBOSS's positions are
# taken round the same way before comparing.
set -euo pipefail
export LC_ALL=C

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
shared="${STRANDLY_SHARED:-$(dirname "$repo")/shared}"
cli="${1:-$repo/build/bin/strandly-cli}"
[ -x "$cli" ] || cli="$repo/build/dev/bin/strandly-cli"
enzymes="$repo/data/redata.dat"

if ! command -v restrict >/dev/null 2>&1; then
  echo "compare_circular_restrict: skipped: EMBOSS restrict is not installed (apt-get install emboss)"
  exit 0
fi
[ -x "$cli" ] || { echo "compare_circular_restrict: no strandly-cli at $cli" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

awk -F, '
  BEGIN { print "# converted from redata.dat, one enzyme per entry" }
  /^[ \t]*\/\// || /^[ \t\r]*$/ { next }
  {
    sub(/\r$/, "")
    name = $1
    site = substr($0, length(name) + 2)
    cut = index(site, "!") - 1
    if (cut < 0) next
    pattern = site
    sub(/!/, "", pattern)
    if (pattern == "") next
    c = cut > 0 ? cut : -1
    printf "E%d\t%s\t%d\t2\t1\t%d\t%d\t0\t0\n", ++n, toupper(pattern), length(pattern), c, c
  }' "$enzymes" >"$tmp/entries.enz"
entries=$(grep -vc '^#' "$tmp/entries.enz")

status=0
for input in "$shared/data/puc18.seq" "$shared/data/pPCP1_NC_005816.gb"; do
  name=$(basename "$input")
  sequence=$("$cli" extract "$input")
  length=${#sequence}
  printf '>%s\n%s\n' "$name" "$sequence" >"$tmp/seq.fa"

  # Ours: the report lists every entry in file order, its positions on the line after.
  "$cli" restrict --circular --enzymes "$enzymes" "$tmp/seq.fa" |
    awk 'NR % 3 == 1 { e++ } NR % 3 == 2 && $0 != "NOT FOUND" {
           n = split($0, p, ", "); for (k = 1; k <= n; k++) print "E" e, p[k] }' |
    sort -u >"$tmp/ours"

  restrict -sequence "$tmp/seq.fa" -datafile "$tmp/entries.enz" -enzymes all -sitelen 2 \
    -plasmid -nocommercial -nolimit -auto -warning N -rformat table -outfile "$tmp/peer.txt"
  awk -v L="$length" '$3 == "+" && $4 ~ /^E[0-9]+$/ {
         p = (($6 - 1) % L + L) % L + 1; print $4, p }' "$tmp/peer.txt" |
    sort -u >"$tmp/peer"

  both=$(comm -12 "$tmp/ours" "$tmp/peer" | wc -l)
  only_ours=$(comm -23 "$tmp/ours" "$tmp/peer" | wc -l)
  only_peer=$(comm -13 "$tmp/ours" "$tmp/peer" | wc -l)
  printf '%s (%d bp, circular): %d entries; %d cut positions agree, %d only ours, %d only EMBOSS\n' \
    "$name" "$length" "$entries" "$both" "$only_ours" "$only_peer"
  if [ "$only_ours" -ne 0 ] || [ "$only_peer" -ne 0 ]; then
    status=1
    echo "  differences (entry, position; < ours only, > EMBOSS only):"
    diff "$tmp/ours" "$tmp/peer" | grep '^[<>]' | head -20 | sed 's/^/    /'
  fi
done
exit "$status"
