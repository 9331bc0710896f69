#!/usr/bin/env python3
"""Checks `strandly-cli translate --frame` against EMBOSS transeq and `strandly-cli orfs`
against EMBOSS getorf, on random sequences and on E. coli.

    bench/compare_frames_emboss.py [path/to/strandly-cli] [--genome FASTA(.gz)] [--quick]

Skips (exit 0, with a message) when EMBOSS is not installed (apt-get install emboss).

Conventions mapped before comparing:
- Reverse frames: our -1 starts at the last base (NCBI's convention); transeq's default -1 is
  in register with +1, so transeq runs with -alternative, which reads -1 from the last base.
- A partial codon at the end: transeq translates it as if padded with N (X, or the residue
  its two bases decide, such as P for CC), we write nothing.
- Tables: EMBOSS table 0 is the standard code with ATG as the only start; table 1 the
  standard code with its alternative starts. So `--start atg --code 1` is compared with
  `-table 0`, `--start any-start --code N` with `-table N` (N = 1 for the standard code).
  `--start none` is `-find 0`; a start mode is `-find 1`.
- Positions: getorf leaves the stop codon out of an ORF, we include it; on a circle getorf
  counts positions past the end on (L+1, L+2, ...), we wrap them to 1, 2, ...
- Lengths: getorf keeps an ORF when its length plus 3 exceeds -minsize, so -minsize 3N keeps
  the proteins of at least N residues, as --min-length N does.
Known differences, listed rather than failed (see README.md):
- transeq resolves ambiguous codons by rules of its own: it leaves X for several whose
  readings all agree, such as ATW (ATA, ATT: I), MGG (AGG, CGG: R) or, in table 23, TWA
  (TTA, TAA: both stops), and in table 22 it gives S for TCW although TCA is a stop there.
  We give the residue all readings agree on, else X. Each such codon is checked by
  translating every plain codon it stands for, and listed as a known difference.
- getorf does not report an ORF that is only a start codon running into the end of a linear
  sequence; we report it (a one-residue protein, only with --min-length 1).
- On a circle we read through the origin as a ribosome would: the codons before the origin
  lead on to the ones after it, so an ORF that starts behind the origin and runs through it
  hides the ones that start after the origin before the same stop (unless --nested); getorf
  starts every frame afresh at the origin. And an ORF never reads a base twice: where
  getorf reports one longer than the circle (a length that is not a multiple of 3), we
  report the ORF from the first start within one turn of the stop (stop to stop: none).
"""
import gzip
import os
import random
import shutil
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Tables both sides know (EMBOSS 6.6 stops at 23).
EMBOSS_TABLES = [1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 21, 22, 23]


def run(args, stdin=None):
    return subprocess.run(args, input=stdin, capture_output=True, check=True).stdout.decode()


def revcomp(seq):
    return seq[::-1].translate(str.maketrans("ACGTRYMKSWHBVDN", "TGCAYRKMSWDVBHN"))


def read_fasta(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt") as f:
        return "".join(line.strip() for line in f if not line.startswith(">")).upper()


def fasta_records(text):
    records, name, seq = [], None, []
    for line in text.splitlines():
        if line.startswith(">"):
            if name is not None:
                records.append((name, "".join(seq)))
            name, seq = line[1:].strip(), []
        else:
            seq.append(line.strip())
    if name is not None:
        records.append((name, "".join(seq)))
    return records


class Checker:
    def __init__(self, cli, work):
        self.cli, self.work = cli, work
        self.failures = 0
        self.checked = 0
        self.notes = []

    def write_seq(self, seq):
        path = os.path.join(self.work, "s.fa")
        with open(path, "w") as f:
            f.write(">s\n")
            for i in range(0, len(seq), 60):
                f.write(seq[i:i + 60] + "\n")
        raw = os.path.join(self.work, "s.txt")
        with open(raw, "w") as f:
            f.write(seq + "\n")
        return path, raw

    def fail(self, what):
        self.failures += 1
        if self.failures <= 20:
            print("DIFFERENT:", what)

    def agreed(self, codon, table):
        """The residue every plain codon `codon` stands for gives (our plain-codon
        translation, itself compared with transeq), else X."""
        sets = {"A": "A", "C": "C", "G": "G", "T": "T", "R": "AG", "Y": "CT", "M": "AC",
                "K": "GT", "S": "CG", "W": "AT", "H": "ACT", "B": "CGT", "V": "ACG",
                "D": "AGT", "N": "ACGT"}
        plain = [a + b + c for a in sets[codon[0]] for b in sets[codon[1]] for c in sets[codon[2]]]
        residues = set(run([self.cli, "translate", "--frame", "1", "--code", str(table)],
                           "".join(plain).encode()).strip())
        return residues.pop() if len(residues) == 1 else "X"

    def translate(self, seq, label, tables):
        fa, raw = self.write_seq(seq)
        L = len(seq)
        for table in tables:
            emboss = fasta_records(run(["transeq", "-sequence", fa, "-outseq", "stdout",
                                        "-frame", "6", "-alternative", "-table",
                                        str(table), "-auto"]))
            ours_text = run([self.cli, "translate", "--frame", "all", "--code", str(table), raw])
            ours = [l for l in ours_text.splitlines() if not l.startswith(">")]
            for i, frame in enumerate([1, 2, 3, -1, -2, -3]):
                theirs = emboss[i][1]
                if L >= abs(frame) and (L - abs(frame) + 1) % 3 != 0 and len(theirs) == len(ours[i]) + 1:
                    theirs = theirs[:-1]  # transeq's partial final codon
                self.checked += 1
                if theirs == ours[i]:
                    continue
                diffs = [k for k in range(min(len(theirs), len(ours[i])))
                         if theirs[k] != ours[i][k]]
                strand = seq if frame > 0 else revcomp(seq)
                codons = [strand[abs(frame) - 1 + 3 * k:abs(frame) + 2 + 3 * k] for k in diffs]
                if len(theirs) == len(ours[i]) and all(
                        set(c) - set("ACGT") and self.agreed(c, table) == ours[i][k]
                        for c, k in zip(codons, diffs)):
                    # Ambiguous codons where we follow the rule (checked by translating every
                    # codon they stand for) and transeq does not.
                    self.notes.append(f"{label} table {table} frame {frame}: " + ", ".join(
                        f"{c} {ours[i][k]} (transeq {theirs[k]})" for c, k in zip(codons, diffs)))
                    continue
                self.fail(f"{label} table {table} frame {frame}: first difference at "
                          f"residue {diffs[0] if diffs else None}")

    def orfs(self, seq, label, minsize, find, table, circular):
        fa, raw = self.write_seq(seq)
        L = len(seq)
        args = ["getorf", "-sequence", fa, "-outseq", "stdout", "-find", str(find),
                "-minsize", str(minsize), "-table", str(table), "-auto"]
        if circular:
            args.append("-circular")
        theirs = set()
        for name, protein in fasta_records(run(args)):
            coords = name.split("[")[1].split("]")[0].split(" - ")
            start, end = int(coords[0]), int(coords[1])
            theirs.add(((start - 1) % L + 1, (end - 1) % L + 1, "REVERSE" in name, protein))
        code = 1 if table == 0 else table
        start = "none" if find == 0 else ("atg" if table == 0 else "any-start")
        ours_args = [self.cli, "orfs", "--fasta", "--min-length", str(minsize // 3), "--code",
                     str(code), "--start", start, raw]
        if circular:
            ours_args.append("--circular")
        ours = set()
        for name, protein in fasta_records(run(ours_args)):
            f = dict(kv.split("=") for kv in name.split()[1:])
            reverse = f["frame"].startswith("-")
            s, e = int(f["start"]), int(f["end"])
            if protein and int(f["protein"]) * 3 + 3 == abs((e - s) % L if not reverse else (s - e) % L) + 1:
                # A stop codon ends it: getorf's end is the base before the stop.
                e = (e - 1 - 3) % L + 1 if not reverse else (e - 1 + 3) % L + 1
            ours.add((s, e, reverse, protein))
        only_ours = ours - theirs
        only_theirs = theirs - ours
        # Known differences (module docstring): a lone start codon at the end of a line; on a
        # circle, getorf's ORFs longer than the circle, the shorter ones we report in their
        # place (same stop), and getorf's ORFs that begin at the origin behind one of ours
        # that runs through it to the same stop.
        too_long = {(t[1], t[2]) for t in theirs if circular and len(t[3]) * 3 > L}
        ours_ends = {(o[1], o[2]): o[3] for o in ours}
        only_ours = {o for o in only_ours
                     if not (find == 1 and not circular and len(o[3]) == 1)
                     and (o[1], o[2]) not in too_long}
        only_theirs = {t for t in only_theirs
                       if not (circular and len(t[3]) * 3 > L)
                       and not (circular and len(ours_ends.get((t[1], t[2]), "")) > len(t[3]))}
        self.checked += 1
        if only_ours or only_theirs:
            self.fail(f"{label} getorf -find {find} -table {table} -minsize {minsize}"
                      f"{' -circular' if circular else ''}: {len(only_ours)} only ours "
                      f"{sorted(only_ours)[:3]}, {len(only_theirs)} only getorf "
                      f"{sorted(only_theirs)[:3]}")


def main():
    argv = sys.argv[1:]
    quick = "--quick" in argv
    argv = [a for a in argv if a != "--quick"]
    genome = os.path.join(os.path.dirname(REPO), "shared", "data", "ecoli536_NC_008253.fasta.gz")
    if "--genome" in argv:
        i = argv.index("--genome")
        genome = argv[i + 1]
        del argv[i:i + 2]
    cli = argv[0] if argv else os.path.join(REPO, "build", "dev", "bin", "strandly-cli")
    if not shutil.which("transeq") or not shutil.which("getorf"):
        print("skipped: EMBOSS (transeq, getorf) is not installed; apt-get install emboss")
        return 0
    if not os.access(cli, os.X_OK):
        print(f"strandly-cli not found at {cli}", file=sys.stderr)
        return 2
    rng = random.Random(17)
    with tempfile.TemporaryDirectory() as work:
        c = Checker(cli, work)
        samples = []
        for n in range(12 if quick else 40):
            length = rng.choice([1, 2, 3, 4, 5, 30, 31, 32, 100, 301, 1000, 3001])
            # Rare ambiguity codes test the "all expansions agree" rule.
            letters = "ACGT" * 40 + ("RYMKSWHBVDN" if n % 2 else "")
            samples.append((f"random{n} ({length} bases)",
                            "".join(rng.choice(letters) for _ in range(length))))
        for label, seq in samples:
            c.translate(seq, label, EMBOSS_TABLES)
            if set(seq) <= set("ACGT"):
                for table in (0, 1, 11, rng.choice(EMBOSS_TABLES)):
                    for find in (0, 1):
                        for circular in (False, True):
                            c.orfs(seq, label, 3 * rng.choice([1, 2, 5]), find, table, circular)
        if os.path.exists(genome):
            seq = read_fasta(genome)
            label = "E. coli"
            c.translate(seq, label, [1, 11] if quick else EMBOSS_TABLES)
            for table in ((0, 11) if quick else (0, 1, 4, 11)):
                for find in (0, 1):
                    for circular in (False, True):
                        c.orfs(seq, label, 300, find, table, circular)
        else:
            print(f"note: {genome} not found, random sequences only")
        for note in c.notes:
            print("known difference:", note)
        print(f"{c.checked} comparisons, {c.failures} different, {len(c.notes)} known differences")
        return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main())
