#!/usr/bin/env python3
"""Nearest-neighbour Tm against a second implementation: Biopython's
Bio.SeqUtils.MeltingTemp.Tm_NN (unified SantaLucia 1998 parameters, DNA_NN3).

Random oligos of 10-40 bases over a grid of Na+, Mg2+, dNTP and oligo concentrations, for
each salt correction: SantaLucia 1998 (Biopython saltcorr=5), Owczarzy 2004 (6) and the
whole Owczarzy 2008 equation with free Mg2+ (7). Our oligo concentration is the total strand
concentration; Biopython takes the two strands apart (dnac1 = dnac2 = half of it, or all of
it as dnac1 for a self-complementary oligo).
Prints the largest difference per correction and fails when one exceeds the tolerance.

Installs nothing: exits 77 (skipped) when Biopython or the tool is absent.

  bench/compare_tm_biopython.py [--tool PATH] [--oligos N] [--seed S] [--tolerance T]

PATH is the nn_peer_tool program (default: the first of build/*/bin/nn_peer_tool).
"""
import argparse
import os
import random
import subprocess
import sys

from built_program import find_built

SKIP = 77
COMPLEMENT = str.maketrans("ACGT", "TGCA")
# (Na+ mM, Mg2+ mM, dNTP mM, oligo nM)
SOLUTIONS = [
    (50, 0, 0, 250), (10, 10, 0, 1000), (50, 1.5, 0.8, 250), (50, 1.5, 0.2, 50),
    (20, 3.0, 0.8, 200), (100, 2.0, 0.0, 250), (10, 5.0, 1.0, 500), (1, 2, 0, 250),
    (200, 0.5, 0, 100), (50, 0.8, 0.8, 250), (5, 20, 2, 2000),
]
# Our salt correction number, Biopython's saltcorr.
CORRECTIONS = [(0, 5, "SantaLucia 1998"), (1, 6, "Owczarzy 2004"), (2, 7, "Owczarzy 2008")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool")
    parser.add_argument("--oligos", type=int, default=300)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--tolerance", type=float, default=0.01)
    args = parser.parse_args()
    try:
        from Bio.SeqUtils import MeltingTemp
    except ImportError:
        print("skipped: Biopython is not installed (apt-get install python3-biopython)")
        return SKIP
    tool = find_built("nn_peer_tool", args.tool)
    if not tool or not os.access(tool, os.X_OK):
        print("skipped: nn_peer_tool is not built")
        return SKIP

    rng = random.Random(args.seed)
    oligos = ["".join(rng.choice("ACGT") for _ in range(rng.randint(10, 40)))
              for _ in range(args.oligos)]
    # A GC-rich 15-mer whose Tm moves most with Mg2+, and a self-complementary oligo (its own
    # partner).
    oligos += ["GGCCCCAGCCTAGCG", "ACGTACGATCGATGCATGCA", "GCGCATGCGC"]
    failed = False
    for ours, theirs, title in CORRECTIONS:
        worst = (0.0, None)
        for na, mg, dntp, oligo in SOLUTIONS:
            done = subprocess.run([tool, "tm", str(na), str(mg), str(dntp), str(oligo), str(ours)],
                                  input="\n".join(oligos) + "\n", capture_output=True,
                                  text=True, check=True)
            values = [float(v) for v in done.stdout.split()]
            for seq, value in zip(oligos, values):
                # A self-complementary oligo is its own partner: all of it is one strand.
                selfcomp = seq == seq[::-1].translate(COMPLEMENT)
                peer = MeltingTemp.Tm_NN(seq, Na=na, Mg=mg, dNTPs=dntp,
                                         dnac1=oligo if selfcomp else oligo / 2,
                                         dnac2=0 if selfcomp else oligo / 2, saltcorr=theirs,
                                         selfcomp=selfcomp)
                diff = abs(value - peer)
                if diff > worst[0]:
                    worst = (diff, (seq, na, mg, dntp, oligo, value, peer))
        print(f"{title}: {len(oligos)} oligos x {len(SOLUTIONS)} solutions, "
              f"largest difference {worst[0]:.4f} deg. C")
        if worst[0] > args.tolerance:
            failed = True
            seq, na, mg, dntp, oligo, value, peer = worst[1]
            print(f"  {seq} Na {na} Mg {mg} dNTP {dntp} oligo {oligo} nM: "
                  f"ours {value:.4f}, Biopython {peer:.4f}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
