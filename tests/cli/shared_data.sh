#!/usr/bin/env bash
# The composition of every sequence of the shared data folder, as its README gives it; the
# compressed genomes reach strandly-cli through zcat on standard input.
#   shared_data.sh CLI DATA_FOLDER        (STRANDLY_SHARED_DATA, when set, names the folder)
# Exits 77 (skipped) when the folder is not there: it lives beside the repository, not in it.
set -u
cli=$1
data=${STRANDLY_SHARED_DATA:-$2}
if [ ! -r "$data/README.md" ]; then
  echo "shared data folder not found at $data: skipped"
  exit 77
fi
failed=0
check() {
  local name=$1 want=$2 got
  if [[ $name == *.gz ]]; then
    got=$(zcat "$data/$name" | "$cli" composition)
  else
    got=$("$cli" composition "$data/$name")
  fi
  if [ "$got" = "$want" ]; then
    echo "ok   $name"
  else
    echo "FAIL $name: $got (expected $want)"
    failed=1
  fi
}
check puc18.fasta "2686 bases (A:658 C:683 G:677 T:668 X:0)"
check puc18.seq "2686 bases (A:658 C:683 G:677 T:668 X:0)"
check pPCP1_NC_005816.gb "9609 bases (A:2792 C:2250 G:2099 T:2468 X:0)"
check lambda.fasta "48502 bases (A:12334 C:11362 G:12820 T:11986 X:0)"
check ecoli536_NC_008253.fasta.gz "4938920 bases (A:1222723 C:1251581 G:1243439 T:1221177 X:0)"
check human_chrX_GRCh37_first70Mb.fasta.gz \
  "69999930 bases (A:19683660 C:13330396 G:13365868 T:19860006 X:3760000)"
check human_chrX_GRCh37_10788675-37098256.fasta.gz \
  "26309582 bases (A:8024087 C:5091760 G:5080485 T:8113250 X:0)"
exit $failed
