#!/usr/bin/env python3
"""Our GenBank and EMBL files read by a second reader: Biopython's SeqIO, and EMBOSS seqret
when it is installed.

Records edited with `strandly-cli edit` (insertions, deletions, replacements, reverse
complements, new origins, several in a row, none) are written as GenBank and as EMBL. Each
file must be read by Biopython without a warning, with the same letters and features as our
reader finds (feature_tool), every feature reading the same bases in both; and a feature
that the edit does not reach must read the same bases as in the file before the edit. seqret
must read each file without a warning and find the same letters.

Installs nothing: exits 77 (skipped) when Biopython or the programs are absent; the seqret
part is skipped without EMBOSS (apt-get install emboss).

  bench/compare_records_biopython.py [--cli PATH] [--tool PATH]

PATH: strandly-cli and feature_tool (default: the first of build/*/bin/NAME).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import warnings

from built_program import ROOT, find_built

SKIP = 77
DATA = os.path.join(ROOT, "tests", "records", "data")
LONG_NAME = "pUC19_carrying_an_insert_with_a_long_name"
# (input, edits); a single edit is also checked for the features it does not reach.
CASES = [
    ("pPCP1_NC_005816.gb", []),
    ("pPCP1_NC_005816.gb", ["--insert", "1000:ACGTTGCA"]),
    ("pPCP1_NC_005816.gb", ["--insert", "9610:AAAA"]),
    ("pPCP1_NC_005816.gb", ["--delete", "1100..1200"]),
    ("pPCP1_NC_005816.gb", ["--replace", "3000..3010:GGG"]),
    ("pPCP1_NC_005816.gb", ["--revcomp", "2900..3900"]),
    ("pPCP1_NC_005816.gb", ["--origin", "5000"]),
    ("pPCP1_NC_005816.gb", ["--delete", "9000..9609", "--origin", "8000", "--insert", "1:TTT",
                            "--revcomp", "100..2000"]),
    ("AE017046.embl", ["--origin", "9000"]),
    ("AE017046.embl", ["--delete", "50..4000"]),
    ("TRBG361.embl", ["--insert", "700:GATTACA"]),
    ("TRBG361.embl", ["--revcomp", "1..1859"]),
    (LONG_NAME + ".fasta", ["--insert", "5:ACGT"]),
]
FORMATS = [("genbank", "genbank", ".gb"), ("embl", "embl", ".embl")]


def read_quietly(path, fmt):
    """The one record of `path` as Biopython reads it, and the warnings it gave."""
    from Bio import SeqIO
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        record = SeqIO.read(path, fmt)
    return record, [str(w.message).strip() for w in caught]


def ours(tool, path):
    """Our reader's letters and (key, location, bases) of each feature."""
    done = subprocess.run([tool, path], capture_output=True, text=True, check=True)
    lines = done.stdout.splitlines()
    features = [tuple(line.split("\t")) for line in lines[1:]]
    return lines[0][1:], features, done.stderr.strip()


def span(feature):
    """The 0-based half-open stretch that a feature's parts lie in, as Biopython reads them."""
    parts = feature.location.parts
    return min(int(p.start) for p in parts), max(int(p.end) for p in parts)


def untouched(feature, edits):
    """Whether a single edit leaves the feature's bases alone: outside its stretch, or (a
    reverse complement) the whole feature inside it; a new origin moves every feature."""
    if not edits:
        return True
    option, value = edits
    start, end = span(feature)
    if option == "--origin":
        return True
    if option == "--insert":
        at = int(value.split(":")[0]) - 1
        return at <= start or at >= end
    first, last = value.split(":")[0].split("..")
    first, last = int(first) - 1, int(last)
    if end <= first or start >= last:
        return True
    return option == "--revcomp" and first <= start and end <= last


def signature(feature):
    return feature.type, tuple(sorted((k, tuple(v)) for k, v in feature.qualifiers.items()))


def check(cli, tool, work, source, edits, seqret, counts):
    problems = []
    path = os.path.join(DATA, source) if os.path.exists(os.path.join(DATA, source)) \
        else os.path.join(work, source)
    before_fmt = "embl" if source.endswith(".embl") else "genbank"
    before = None
    if not source.endswith(".fasta"):
        before, _ = read_quietly(path, before_fmt)
    for name, fmt, suffix in FORMATS:
        what = f"{source} {' '.join(edits) or '(unchanged)'} as {name}"
        done = subprocess.run([cli, "edit", *edits, "--format", name, path],
                              capture_output=True, text=True)
        if done.returncode != 0:
            problems.append(f"{what}: strandly-cli edit failed: {done.stderr.strip()}")
            continue
        out = os.path.join(work, "written" + suffix)
        with open(out, "w") as f:
            f.write(done.stdout)
        record, said = read_quietly(out, fmt)
        problems += [f"{what}: Biopython warns: {w}" for w in said]
        letters, features, warned = ours(tool, out)
        if warned:
            problems.append(f"{what}: our reader warns: {warned}")
        if str(record.seq).upper() != letters.upper():
            problems.append(f"{what}: Biopython reads other letters")
        if len(record.features) != len(features):
            problems.append(f"{what}: Biopython reads {len(record.features)} features, "
                            f"we read {len(features)}")
            continue
        counts["features"] += len(features)
        for theirs, (key, location, bases) in zip(record.features, features):
            extracted = str(theirs.extract(record.seq)).upper()
            if theirs.type != key or extracted != bases.upper():
                problems.append(f"{what}: {key} {location}: Biopython reads "
                                f"{theirs.type} {theirs.location}, other bases")
        # The features the edit does not reach read what they read before it.
        if before is not None and len(edits) <= 2:
            remaining = list(record.features)
            for old in before.features:
                match = next((f for f in remaining if signature(f) == signature(old)), None)
                if match is None:
                    continue
                remaining.remove(match)
                if not untouched(old, edits):
                    continue
                counts["untouched"] += 1
                if str(match.extract(record.seq)).upper() != str(old.extract(before.seq)).upper():
                    problems.append(f"{what}: {old.type} {old.location} reads other bases "
                                    f"after the edit ({match.location})")
        if seqret:
            got = subprocess.run([seqret, "-auto", "-sequence", f"{fmt}::{out}",
                                  "-outseq", "raw::stdout"], capture_output=True, text=True)
            noise = [line for line in got.stderr.splitlines()
                     if "Warning" in line or "Error" in line]
            if got.returncode != 0 or noise:
                problems.append(f"{what}: seqret: {' '.join(noise) or got.returncode}")
            elif "".join(got.stdout.split()).upper() != letters.upper():
                problems.append(f"{what}: seqret reads other letters")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli")
    parser.add_argument("--tool")
    args = parser.parse_args()
    try:
        import Bio.SeqIO  # noqa: F401
    except ImportError:
        print("skipped: Biopython is not installed (apt-get install python3-biopython)")
        return SKIP
    cli = find_built("strandly-cli", args.cli)
    tool = find_built("feature_tool", args.tool)
    for program, name in ((cli, "strandly-cli"), (tool, "feature_tool")):
        if not program or not os.access(program, os.X_OK):
            print(f"skipped: {name} is not built")
            return SKIP
    seqret = shutil.which("seqret")
    if not seqret:
        print("seqret not installed: EMBOSS part skipped")

    problems = []
    counts = {"features": 0, "untouched": 0}
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, LONG_NAME + ".fasta"), "w") as f:
            f.write(f">{LONG_NAME} a made-up plasmid\n" + "GATTACACCA" * 30 + "\n")
        for source, edits in CASES:
            problems += check(cli, tool, work, source, edits, seqret, counts)
    for problem in problems:
        print(problem)
    print(f"{len(CASES)} edited records, each as GenBank and EMBL: {counts['features']} "
          f"features read alike, {counts['untouched']} out of an edit's reach read as before; "
          f"{len(problems)} problems" + ("" if seqret else " (Biopython only)"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
