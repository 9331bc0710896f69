#!/usr/bin/env python3
"""The low-complexity mask of the similarity search (`--dust`) against `dustmasker` of
Debian's ncbi-blast+ with its defaults (window 64, level 20): the masked bases of E. coli and
of the first 2 Mb of the chrX slice, and the share of each side's masked bases that the other
masks too. Fails below 95 % either way.

Installs nothing: exits 77 (skipped) when dustmasker, dust_tool or the data are absent.

  bench/compare_dust.py [--tool PATH] [--shared DIR]

PATH is the dust_tool program (default: the first of build/*/bin/dust_tool); DIR the shared
data folder (default: ../shared/data beside the repository, or STRANDLY_SHARED/data).
"""
import argparse
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

from built_program import ROOT, find_built

SKIP = 77
INPUTS = [("E. coli", "ecoli536_NC_008253.fasta.gz", None),
          ("chrX, first 2 Mb", "human_chrX_GRCh37_10788675-37098256.fasta.gz", 2_000_000)]


def masked(text):
    bases = set()
    for line in text.splitlines():
        if " - " in line and not line.startswith(">"):
            first, last = line.split(" - ")
            bases.update(range(int(first), int(last) + 1))
    return bases


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool")
    parser.add_argument("--shared")
    args = parser.parse_args()
    dustmasker = shutil.which("dustmasker")
    tool = find_built("dust_tool", args.tool)
    shared = args.shared or (os.path.join(os.environ["STRANDLY_SHARED"], "data")
                             if "STRANDLY_SHARED" in os.environ
                             else os.path.join(ROOT, "..", "shared", "data"))
    if not dustmasker:
        print("skipped: dustmasker is not installed (apt-get install ncbi-blast+)")
        return SKIP
    if not tool or not os.access(tool, os.X_OK):
        print("skipped: dust_tool is not built")
        return SKIP
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        for title, name, limit in INPUTS:
            path = os.path.join(shared, name)
            if not os.path.exists(path):
                print(f"skipped: {path} is absent")
                return SKIP
            with gzip.open(path, "rt") as f:
                sequence = "".join(l.strip() for l in f if not l.startswith(">"))
            if limit:
                sequence = sequence[:limit]
            fasta = os.path.join(folder, "input.fasta")
            with open(fasta, "w") as f:
                f.write(">input\n")
                for k in range(0, len(sequence), 70):
                    f.write(sequence[k:k + 70] + "\n")
            theirs = masked(subprocess.run([dustmasker, "-in", fasta, "-outfmt", "interval"],
                                           capture_output=True, text=True, check=True).stdout)
            ours = masked(subprocess.run([tool, fasta], capture_output=True, text=True,
                                         check=True).stdout)
            common = len(ours & theirs)
            of_theirs = common / len(theirs) if theirs else 1.0
            of_ours = common / len(ours) if ours else 1.0
            print(f"{title}: dustmasker masks {len(theirs)} bases, we mask {len(ours)}; in "
                  f"common {100 * of_theirs:.2f} % of theirs, {100 * of_ours:.2f} % of ours")
            failed = failed or of_theirs < 0.95 or of_ours < 0.95
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
