#!/usr/bin/env python3
"""Every codon of every genetic code against a second source: Biopython's
Bio.Data.CodonTable, which follows the current NCBI list.

Residues: `strandly-cli translate --code N` of the 64 codons in a row, for every code the
list holds (an unknown code is a failure). Starts: `strandly-cli orfs --start any-start` of
"codon GCC stop" for each of the 64 codons, where the code has a codon that is only a stop
(the ciliate codes whose stops also read as amino acids have none to end an ORF with).

Installs nothing: exits 77 (skipped) when Biopython or strandly-cli is absent.

  bench/compare_genetic_codes.py [--cli PATH]
"""
import argparse
import os
import subprocess
import sys

from built_program import find_built

SKIP = 77
BASES = "TCAG"
CODONS = [a + b + c for a in BASES for b in BASES for c in BASES]


def run(cli, args, text):
    done = subprocess.run([cli] + args, input=text, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"strandly-cli {' '.join(args)}: exit {done.returncode}: "
                           f"{done.stderr.strip()}")
    return done.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli")
    args = parser.parse_args()
    try:
        from Bio.Data import CodonTable
    except ImportError:
        print("skipped: Biopython is not installed (apt-get install python3-biopython)")
        return SKIP
    cli = find_built("strandly-cli", args.cli)
    if not cli or not os.access(cli, os.X_OK):
        print("skipped: strandly-cli is not built")
        return SKIP

    failures = 0
    starts_checked = 0
    for ident, table in sorted(CodonTable.unambiguous_dna_by_id.items()):
        expected = "".join(table.forward_table.get(c, "*") for c in CODONS)
        try:
            got = run(cli, ["translate", "--code", str(ident)], "".join(CODONS)).strip()
        except RuntimeError as error:
            print(f"code {ident}: {error}")
            failures += 1
            continue
        for codon, want, have in zip(CODONS, expected, got.ljust(64)):
            if want != have:
                print(f"code {ident} {codon}: Biopython {want}, strandly {have}")
                failures += 1
        pure_stops = [c for c in table.stop_codons if c not in table.forward_table]
        if not pure_stops:
            continue
        # Each codon in frame +1 at a multiple of 9 bases, with Ala (GCC in every code) and a
        # stop after it: an ORF starts there exactly when the codon is a start of the code.
        text = "".join(c + "GCC" + pure_stops[0] for c in CODONS)
        table_text = run(cli, ["orfs", "--start", "any-start", "--min-length", "1",
                               "--code", str(ident)], text)
        found = set()
        for line in table_text.splitlines()[1:]:
            frame, start = line.split("\t")[:2]
            if frame == "+1" and (int(start) - 1) % 9 == 0:
                found.add(CODONS[(int(start) - 1) // 9])
        for codon in CODONS:
            want = codon in table.start_codons
            if want != (codon in found):
                print(f"code {ident} {codon}: start in Biopython {want}, in strandly "
                      f"{codon in found}")
                failures += 1
        starts_checked += 1
    print(f"{len(CodonTable.unambiguous_dna_by_id)} codes x 64 codons compared "
          f"(starts for {starts_checked} codes): {failures} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
