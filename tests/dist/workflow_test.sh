#!/usr/bin/env bash
# Runs the Snakemake example (examples/workflow) on three small genomes in a temporary
# folder and checks its summary table. Skipped when Snakemake is not installed.
#   workflow_test.sh STRANDLY_CLI SOURCE_DIR
set -euo pipefail
cli=$1
source=$2
if ! command -v snakemake >/dev/null; then
  echo "SKIP: snakemake is not installed (Debian package snakemake; scripts/setup installs it)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/genomes"
cp "$source/tests/dist/data/puc18.fasta" "$source/tests/dist/data/pPCP1_NC_005816.gb" \
  "$source/tests/restriction/data/lambda.fasta" "$work/genomes/"

export XDG_CACHE_HOME="$work/cache" HOME="$work"
if ! snakemake --snakefile "$source/examples/workflow/Snakefile" --directory "$work/run" \
  --cores 2 --quiet --config genomes_dir="$work/genomes" strandly_cli="$cli" \
  >"$work/log" 2>&1; then
  cat "$work/log"
  exit 1
fi

summary="$work/run/results/summary.tsv"
cat "$summary"
fail=0
[ "$(wc -l <"$summary")" = 4 ] || { echo "summary: expected a header and three rows"; fail=1; }
# pUC18's row holds what strandly-cli gives directly.
read -r cutting single < <("$cli" restrict "$work/genomes/puc18.fasta" |
  awk '/^[^ ]+ \[.*\]$/ { getline; if ($0 != "NOT FOUND") { n++; if ($0 !~ /,/) s++ } } END { print n, s }')
primers=$("$cli" primers "$work/genomes/puc18.fasta" | sed -n 's/^\([0-9]*\) candidates* w[a-z]* found.*/\1/p')
counts=$("$cli" composition "$work/genomes/puc18.fasta" |
  sed -n 's/^\([0-9]*\) bases (A:\([0-9]*\) C:\([0-9]*\) G:\([0-9]*\) T:\([0-9]*\) X:\([0-9]*\)).*/\1\t\2\t\3\t\4\t\5\t\6/p')
gc=$(awk -F'\t' '{ printf "%.1f", 100 * ($3 + $4) / ($2 + $3 + $4 + $5) }' <<<"$counts")
want=$(printf 'puc18\t%s\t%s\t%s\t%s\t%s\t' "$counts" "$gc" "$cutting" "$single" "$primers")
grep -qF "$want" "$summary" || { echo "puc18 row: want '$want'"; fail=1; }
for genome in puc18 lambda pPCP1_NC_005816; do
  grep -q "^$genome	" "$summary" || { echo "no row for $genome"; fail=1; }
  for f in composition.txt restriction.txt restriction_map.svg primers.txt; do
    [ -s "$work/run/results/$genome/$f" ] || { echo "missing or empty: $genome/$f"; fail=1; }
  done
done
exit $fail
