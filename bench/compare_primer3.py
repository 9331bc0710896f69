#!/usr/bin/env python3
"""Nearest-neighbour Tm and structure free energies against Debian's primer3 programs.

Tm: random oligos of 15-36 bases over a grid of Na+, Mg2+, dNTP and oligo concentrations,
ours against `oligotm -tp 1 -sc 1` (SantaLucia 1998) and `-sc 2` (Owczarzy). Free energy:
random oligos and pairs (half of them with a planted complementary stretch), ours against
`ntthal -a HAIRPIN`, `-a ANY` and `-a END1`. Prints the share within 0.1 deg. C and within
0.2 kcal/mol, the share with the same answer to "is there a structure", and oligos per
second (ours in process; oligotm one process per oligo, as it has no batch mode; ntthal in
its batch mode, -i, timed alone: the values come from one run per line).

Installs nothing: skips with a message when oligotm or ntthal is absent.

  bench/compare_primer3.py [--tool PATH] [--oligos N] [--pairs N] [--seed S]

PATH is the nn_peer_tool program (default: the first of build/*/bin/nn_peer_tool).
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import time

from built_program import find_built

COMPLEMENT = str.maketrans("ACGT", "TGCA")
# (Na+ mM, Mg2+ mM, dNTP mM, oligo nM)
SOLUTIONS = [
    (50, 0, 0, 50), (50, 0, 0, 250), (20, 0, 0, 1000), (100, 0, 0, 100), (200, 0, 0, 500),
    (50, 1.5, 0.8, 250), (50, 1.5, 0.2, 50), (20, 3.0, 0.8, 200), (100, 2.0, 0.0, 250),
    (10, 5.0, 1.0, 500),
]


def revcomp(s):
    return s[::-1].translate(COMPLEMENT)


def random_oligo(rng, low=15, high=36):
    return "".join(rng.choice("ACGT") for _ in range(rng.randint(low, high)))


def run_ours(tool, mode, solution, salt, lines):
    args = [tool, mode] + [str(v) for v in solution] + [str(salt)]
    done = subprocess.run(args, input="\n".join(lines) + "\n", capture_output=True, text=True,
                          check=True)
    return done.stdout.split("\n")[: len(lines)], float(done.stderr.strip() or 0)


def peer_tm(oligo, solution, sc):
    mv, dv, n, d = solution
    out = subprocess.run(["oligotm", "-tp", "1", "-sc", str(sc), "-mv", str(mv), "-dv", str(dv),
                          "-n", str(n), "-d", str(d), oligo],
                         capture_output=True, text=True, check=True).stdout
    return float(out)


def compare_tm(tool, rng, count):
    print("Tm: %d random oligos of 15-36 bases, %d solutions" % (count, len(SOLUTIONS)))
    oligos = [random_oligo(rng) for _ in range(count)]
    by_solution = {}
    for k, oligo in enumerate(oligos):
        by_solution.setdefault(SOLUTIONS[k % len(SOLUTIONS)], []).append(oligo)
    # (label, peer -sc, our salt correction, which solutions)
    runs = [("-sc 1 / SantaLucia 1998", 1, 0, lambda s: True),
            ("-sc 2 / Owczarzy 2004 (no free Mg2+)", 2, 1, lambda s: s[1] <= s[2]),
            ("-sc 2 / Owczarzy 2008 (free Mg2+)", 2, 2, lambda s: s[1] > s[2])]
    ours_rate = []
    peer_seconds = 0.0
    peer_count = 0
    for label, sc, salt, chosen in runs:
        within = total = 0
        worst = 0.0
        for solution, group in by_solution.items():
            if not chosen(solution):
                continue
            ours, rate = run_ours(tool, "tm", solution, salt, group)
            ours_rate.append(rate)
            for oligo, mine in zip(group, ours):
                start = time.perf_counter()
                theirs = peer_tm(oligo, solution, sc)
                peer_seconds += time.perf_counter() - start
                peer_count += 1
                diff = abs(float(mine) - theirs)
                worst = max(worst, diff)
                within += diff <= 0.1
                total += 1
        if total:
            print("  %-40s %5d oligos, within 0.1 C: %6.2f %%, largest difference %.3f C"
                  % (label, total, 100.0 * within / total, worst))
    ours_mean = sum(ours_rate) / len(ours_rate) if ours_rate else 0
    peer_rate = peer_count / peer_seconds if peer_seconds else 0
    print("  speed: ours %.0f oligos/s in process, oligotm %.0f oligos/s (a process each): "
          "ratio %.0f" % (ours_mean, peer_rate, ours_mean / peer_rate if peer_rate else 0))


def parse_peer(out):
    if out.startswith("Calculated"):
        return float(out.split("dG = ")[1].split()[0])
    return None


def peer_structures(mode, lines, solution):
    """The peer's free energy for each line, and the seconds its batch mode takes for all.

    Values come from one run per line: in batch mode the peer writes "no structure" to
    standard error, so its answers cannot be matched to the lines they belong to.
    """
    mv, dv, n, d = solution
    args = ["ntthal", "-a", mode, "-mv", str(mv), "-dv", str(dv), "-n", str(n), "-d", str(d)]
    start = time.perf_counter()
    subprocess.run(args + ["-i"], input="\n".join(lines) + "\n", capture_output=True,
                   text=True)
    seconds = time.perf_counter() - start
    results = []
    for line in lines:
        strands = line.split(",")
        one = args + ["-s1", strands[0]] + (["-s2", strands[1]] if len(strands) > 1 else [])
        results.append(parse_peer(subprocess.run(one, capture_output=True, text=True).stdout))
    return results, seconds


def make_pairs(rng, count, hairpin):
    lines = []
    for _ in range(count):
        a = random_oligo(rng)
        if hairpin:
            if rng.random() < 0.5:
                stem = rng.randint(4, 9)
                a = a[:20] + "T" * rng.randint(3, 6) + revcomp(a[max(0, 20 - stem):20])
                a = a[:36]
            lines.append(a)
            continue
        b = a if rng.random() < 0.5 else random_oligo(rng)
        if rng.random() < 0.5:
            stretch = rng.randint(5, 12)
            b = (b[:4] + revcomp(a[-stretch:]) + b[4:])[:36]
        lines.append(a + "," + b)
    return lines


def compare_structures(tool, rng, count):
    print("Free energy at 37 C: %d oligos or pairs per mode, 4 solutions" % count)
    solutions = [SOLUTIONS[0], SOLUTIONS[5], SOLUTIONS[3], SOLUTIONS[7]]
    for mode, ours_mode in (("HAIRPIN", "hairpin"), ("ANY", "any"), ("END1", "end1")):
        within = same = total = 0
        ours_rates = []
        peer_count = 0
        peer_seconds = 0.0
        for solution in solutions:
            lines = make_pairs(rng, count // len(solutions), mode == "HAIRPIN")
            ours, rate = run_ours(tool, ours_mode, solution, 0, lines)
            ours_rates.append(rate)
            theirs, seconds = peer_structures(mode, lines, solution)
            peer_seconds += seconds
            peer_count += len(lines)
            for mine, peer in zip(ours, theirs):
                mine_g = None if mine == "none" else float(mine.split()[0])
                same += (mine_g is None) == (peer is None)
                if mine_g is None and peer is None:
                    within += 1
                elif mine_g is not None and peer is not None and abs(mine_g - peer) <= 200:
                    within += 1
                total += 1
        ours_mean = sum(ours_rates) / len(ours_rates)
        peer_rate = peer_count / peer_seconds if peer_seconds else 0
        print("  %-8s within 0.2 kcal/mol: %6.2f %%, same answer to 'a structure?': %6.2f %%; "
              "ours %.0f /s, ntthal -i %.0f /s, ratio %.1f"
              % (mode, 100.0 * within / total, 100.0 * same / total, ours_mean, peer_rate,
                 ours_mean / peer_rate if peer_rate else 0))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool")
    parser.add_argument("--oligos", type=int, default=2000)
    parser.add_argument("--pairs", type=int, default=400)
    parser.add_argument("--seed", type=int, default=16)
    options = parser.parse_args()
    missing = [p for p in ("oligotm", "ntthal") if shutil.which(p) is None]
    if missing:
        print("primer3 programs not installed (%s): comparison skipped" % ", ".join(missing))
        return 0
    tool = find_built("nn_peer_tool", options.tool)
    if not tool or not os.path.exists(tool):
        print("nn_peer_tool not built (build the bench folder first): comparison skipped")
        return 0
    rng = random.Random(options.seed)
    compare_tm(tool, rng, options.oligos)
    compare_structures(tool, rng, options.pairs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
