#!/usr/bin/env bash
# What strandly-cli says on standard error, and its exit status: refusals of out-of-range and
# malformed option values, warnings about damaged record files, oversized input.
#   messages.sh CLI DATA
set -u
cli=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# expect STATUS 'TEXT ON STANDARD ERROR' [--stdin FILE] -- ARGS...
expect() {
  local want_status=$1 want_err=$2 input=/dev/null
  shift 2
  if [ "$1" = --stdin ]; then
    input=$2
    shift 2
  fi
  shift  # --
  "$cli" "$@" < "$input" > "$work/out" 2> "$work/err"
  local status=$?
  local err_ok=1
  if [ -z "$want_err" ]; then
    [ -s "$work/err" ] && err_ok=0
  else
    grep -qF -- "$want_err" "$work/err" || err_ok=0
  fi
  if [ "$status" != "$want_status" ] || [ "$err_ok" = 0 ]; then
    echo "FAIL $*: status $status (expected $want_status)"
    echo "  expected on stderr: $want_err"
    sed 's/^/  stderr: /' "$work/err" | head -5
    failed=1
  fi
}

oligo=ACGTACGTACGTACGTACGT
# The nearest-neighbour solution takes the Tm dialog's ranges; the salt of the GC% formula at
# most 10 mol/L; every number option one parser (blanks around a number are allowed).
expect 2 "--oligo 1e300 is out of range (0.01..1000000000)" -- tm --method nn --oligo 1e300 "$oligo"
expect 2 "--oligo 0.001 is out of range" -- tm --method nn --oligo 0.001 "$oligo"
expect 2 "--na 1e300 is out of range (0..10000)" -- tm --method nn --na 1e300 "$oligo"
expect 2 "--mg 1001 is out of range (0..1000)" -- tm --method nn --mg 1001 "$oligo"
expect 2 "--dntp 1e4 is out of range (0..1000)" -- tm --method nn --dntp 1e4 "$oligo"
expect 2 "--dg-temp 500 is out of range (-20..120)" -- tm --method nn --dg-temp 500 "$oligo"
expect 2 "--salt 1e300 is out of range (at most 10 [mol/L])" -- tm --salt 1e300 "$oligo"
expect 2 "Salt Conc. must be larger than 0 [mol/L]" -- tm --salt 0 "$oligo"
expect 0 "" -- tm --method nn --na ' 5' "$oligo"
expect 0 "" --stdin "$data/puc18.seq" -- translate --code ' 2'
expect 3 "--code: 'x' is not a number" -- translate --code x
expect 2 "--code 0 is not a genetic code (1, 2, 3" -- translate --code 0
expect 2 "--code 7 is not a genetic code (1, 2, 3" -- translate --code 7
expect 2 "--code 1e30 is not a genetic code" -- translate --code 1e30
expect 3 "--agarose: 'nan' is not a number" -- digest --agarose nan --enzymes EcoRI "$data/puc18.fasta"
expect 2 "--agarose 9 is out of range (0.3..4)" -- digest --agarose 9 --enzymes EcoRI "$data/puc18.fasta"
expect 3 "--per-line: '2.5' is not a whole number" -- number --per-line 2.5

# Names from the command line or a file reach the terminal escaped.
expect 3 "no enzyme named 'Eco\\x1b[31mRI' in the enzyme file" -- \
  digest --enzymes "Eco$(printf '\033')[31mRI" "$data/puc18.fasta"

# A gel too large for a PNG picture names what makes it smaller in this command.
lanes=()
for _ in $(seq 1 1100); do lanes+=(--enzymes EcoRI); done
expect 2 "use fewer --enzymes lanes or an SVG picture" -- \
  digest "${lanes[@]}" --gel "$work/gel.png" "$data/puc18.fasta"

# A GenBank file cut short: every command says what the reader found, and still runs.
head -c 12000 "$data/pPCP1_NC_005816.gb" > "$work/cut.gb"
for command in composition extract "restrict --enzymes $data/redata-demo.dat"; do
  # shellcheck disable=SC2086
  expect 0 "cut.gb line 224: the file ends inside record 'NC_005816' ('//' missing)" -- \
    $command "$work/cut.gb"
done
# The sequence ends early: the features past its end are dropped by the reader, and map
# also names what it leaves out of the picture.
{ head -n 450 "$data/pPCP1_NC_005816.gb"; echo "//"; } > "$work/short.gb"
expect 0 "features dropped: beyond the end of the sequence" -- map "$work/short.gb"
expect 0 "the LOCUS line gives 9609" -- map "$work/short.gb"
# Map leaves out what it cannot place: a remote location, and a feature past the end of the
# extracted sequence (the letters x are not bases).
cat > "$work/remote.gb" <<'RECORD'
LOCUS       TEST                      20 bp    DNA     linear   SYN 01-JAN-2020
FEATURES             Location/Qualifiers
     gene            J00194.1:100..202
                     /gene="far"
     misc_feature    15..20
                     /note="end"
ORIGIN
        1 acgtacgtac gtacgxxxxx
//
RECORD
expect 0 "remote.gb line 3: feature gene J00194.1:100..202 left out of the map: it has no place" \
  -- map "$work/remote.gb"
expect 0 "remote.gb line 5: feature misc_feature 15..20 left out of the map: it reaches past the end of the 15-base sequence" \
  -- map "$work/remote.gb"
# No warnings for a sound file or plain text.
expect 0 "" -- composition "$data/pPCP1_NC_005816.gb"
expect 0 "" -- map "$data/pPCP1_NC_005816.gb"
expect 0 "" -- composition "$data/puc18.seq"

# Input beyond the largest the program takes is refused, from a pipe as from a file.
head -c 1000000001 /dev/zero | "$cli" composition > /dev/null 2> "$work/err"
status=$?
if [ "$status" != 3 ] || ! grep -qF "standard input is longer than 1000000000 bytes" "$work/err"; then
  echo "FAIL endless pipe: status $status, stderr: $(cat "$work/err")"
  failed=1
fi

[ "$failed" = 0 ] && echo "messages: all as expected"
exit $failed
