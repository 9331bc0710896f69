#!/usr/bin/env bash
# strandly-cli edit: each change on a small record worked by hand, the changes in the order
# given (each option may repeat), the features following them, and the refusals (exit 2).
#   edit.sh CLI DATA
set -u
cli=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# Twenty bases: A A C C G G T T A C | G T A C G T A C G T, a feature on each strand.
cat > "$work/tiny.gb" <<'RECORD'
LOCUS       tiny                      20 bp    DNA     linear   SYN 01-JAN-2020
DEFINITION  A made-up record.
ACCESSION   tiny
FEATURES             Location/Qualifiers
     misc_feature    3..6
                     /label=a
     misc_feature    complement(10..14)
                     /label=b
ORIGIN
        1 aaccggttac gtacgtacgt
//
RECORD

# same WHAT ACTUAL EXPECTED
same() {
  if [ "$2" != "$3" ]; then
    echo "FAIL $1"
    echo "  expected: $3"
    echo "  actual:   $2"
    failed=1
  fi
}

# The letters after the edits (FASTA output, without its header line).
letters() {
  "$cli" edit "$@" --format fasta "$work/tiny.gb" | tail -n +2 | tr -d '\n'
}

# The feature locations after the edits, one a line.
locations() {
  "$cli" edit "$@" "$work/tiny.gb" | sed -n 's/^     misc_feature    //p'
}

same "no change" "$(letters)" AACCGGTTACGTACGTACGT
same "no change: features" "$(locations)" $'3..6\ncomplement(10..14)'

# --insert POS:SEQ puts SEQ before base POS; the length + 1 appends.
same "insert at 1" "$(letters --insert 1:gg)" GGAACCGGTTACGTACGTACGT
same "insert at 1: features move" "$(locations --insert 1:GG)" $'5..8\ncomplement(12..16)'
same "insert at 21 appends" "$(letters --insert 21:TT)" AACCGGTTACGTACGTACGTTT
same "insert at 21: features stay" "$(locations --insert 21:TT)" $'3..6\ncomplement(10..14)'
# Inside feature a (between bases 4 and 5): it grows.
same "insert inside a" "$(locations --insert 5:TTT)" $'3..9\ncomplement(13..17)'

# --delete A..B removes bases A to B.
same "delete 1..2" "$(letters --delete 1..2)" CCGGTTACGTACGTACGT
same "delete 1..2: features" "$(locations --delete 1..2)" $'1..4\ncomplement(8..12)'
# Feature a wholly inside the deleted stretch goes; b moves.
same "delete 2..7: a removed" "$(locations --delete 2..7)" 'complement(4..8)'

# --replace A..B:SEQ: bases 8..9 (TA) become A; b, after them, moves back one.
same "replace" "$(letters --replace 8..9:A)" AACCGGTACGTACGTACGT
same "replace: features" "$(locations --replace 8..9:A)" $'3..6\ncomplement(9..13)'

# --revcomp A..B turns the stretch around in place, and the features wholly inside it.
same "revcomp all" "$(letters --revcomp 1..20)" ACGTACGTACGTAACCGGTT
same "revcomp all: features" "$(locations --revcomp 1..20)" $'complement(15..18)\n7..11'
same "revcomp 1..3" "$(letters --revcomp 1..3)" GTTCGGTTACGTACGTACGT
# Feature a runs into the stretch: cut back to what lies outside it, its start now fuzzy.
same "revcomp 1..4: a cut back" "$(locations --revcomp 1..4 | head -n 1)" '<5..6'

# --origin POS makes base POS base 1 of a circular sequence.
same "origin" "$(letters --circular --origin 11)" GTACGTACGTAACCGGTTAC
same "origin: a moves" "$(locations --circular --origin 11 | head -n 1)" '13..16'

# The order given is the order applied, and an option may repeat.
same "insert then delete" "$(letters --insert 1:G --delete 1..1)" AACCGGTTACGTACGTACGT
same "delete then insert" "$(letters --delete 1..1 --insert 1:G)" GACCGGTTACGTACGTACGT
same "insert twice" "$(letters --insert 1:A --insert 1:C)" CAAACCGGTTACGTACGTACGT
same "mixed order" "$(letters --revcomp 1..2 --insert 3:G --delete 20..21)" \
  TTGCCGGTTACGTACGTAC

# The record's header stays; the LOCUS line takes the new length.
out=$("$cli" edit --delete 1..10 "$work/tiny.gb")
same "LOCUS after delete" "$(head -n 1 <<<"$out")" \
  "LOCUS       tiny                      10 bp    DNA     linear   SYN 01-JAN-2020"
same "DEFINITION kept" "$(sed -n 2p <<<"$out")" "DEFINITION  A made-up record."
# EMBL output.
out=$("$cli" edit --insert 1:A --format embl "$work/tiny.gb")
same "EMBL ID line" "$(head -n 1 <<<"$out")" "ID   tiny; SV 1; linear; unassigned DNA; STD; SYN; 21 BP."
same "EMBL features" "$(sed -n 's/^FT   misc_feature    //p' <<<"$out")" $'4..7\ncomplement(11..15)'

# Plain text and FASTA inputs become a record named after the file or the FASTA line.
printf 'acgt acgt\n' > "$work/my seq.txt"
same "plain text name" "$("$cli" edit --insert 9:T "$work/my seq.txt" | head -n 1 | cut -c 1-44)" \
  "LOCUS       my_seq                     9 bp "
printf '>pX a plasmid\nACGTACGT\n' > "$work/x.fa"
same "FASTA in, FASTA out" "$("$cli" edit --delete 8..8 --format fasta "$work/x.fa")" \
  $'>pX a plasmid\nACGTACG'

# expect_refusal 'TEXT ON STANDARD ERROR' ARGS...: exit 2, nothing on standard output.
expect_refusal() {
  local want=$1
  shift
  "$cli" edit "$@" > "$work/out" 2> "$work/err"
  local status=$?
  if [ "$status" != 2 ] || ! grep -qF -- "$want" "$work/err" || [ -s "$work/out" ]; then
    echo "FAIL edit $*: status $status (expected 2)"
    echo "  expected on stderr: $want"
    sed 's/^/  stderr: /' "$work/err" | head -3
    failed=1
  fi
}
tiny=$work/tiny.gb
expect_refusal "--insert 22:A: position 22 is outside 1..21 (the sequence has 20 bases; POS length+1 appends)" \
  --insert 22:A "$tiny"
expect_refusal "--insert 0:A: position 0 is outside 1..21" --insert 0:A "$tiny"
expect_refusal "--insert 5: expected POS:SEQ" --insert 5 "$tiny"
expect_refusal "--insert x:A: 'x' is not a position" --insert x:A "$tiny"
expect_refusal "--insert 5:: no letters given" --insert 5: "$tiny"
expect_refusal "--delete 5..3: the range runs backwards (A..B needs A <= B)" --delete 5..3 "$tiny"
expect_refusal "--delete 15..25: the range is outside 1..20 (the sequence has 20 bases)" \
  --delete 15..25 "$tiny"
expect_refusal "--delete 15: expected a range A..B" --delete 15 "$tiny"
expect_refusal "--revcomp 0..3: the range is outside 1..20" --revcomp 0..3 "$tiny"
expect_refusal "--replace 1..2:AXB: 'X' is not an IUPAC nucleotide letter" --replace 1..2:AXB "$tiny"
expect_refusal "--replace 1..2: expected A..B:SEQ" --replace 1..2 "$tiny"
expect_refusal "--origin 3: a new origin needs a circular sequence" --origin 3 "$tiny"
expect_refusal "--origin 21: position 21 is outside 1..20" --circular --origin 21 "$tiny"
# A later change sees the sequence as the earlier ones left it.
expect_refusal "--delete 11..20: the range is outside 1..10 (the sequence has 10 bases)" \
  --delete 1..10 --delete 11..20 "$tiny"
expect_refusal "holds 2 records; edit takes a file of one record" \
  --insert 1:A "$data/../../records/data/two_records.gb"
expect_refusal "--raw and --as-text do not apply" --insert 1:A "$tiny" --raw
expect_refusal "--format" --format xml "$tiny"

# A damaged record is still edited; the reader's warnings go to standard error.
head -n 10 "$tiny" > "$work/cut.gb"
"$cli" edit --insert 1:A "$work/cut.gb" > "$work/out" 2> "$work/err"
status=$?
if [ "$status" != 0 ] || ! grep -qF "cut.gb line 10: the file ends inside record 'tiny'" "$work/err" \
    || ! grep -q '^LOCUS' "$work/out"; then
  echo "FAIL damaged record: status $status, stderr: $(cat "$work/err")"
  failed=1
fi

[ "$failed" = 0 ] && echo "edit: all as expected"
exit $failed
