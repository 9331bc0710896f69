"""The path of a program this repository builds, for the comparison scripts beside it."""
import glob
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def find_built(name, given=None):
    """`given` when set, else the first build/*/bin/NAME or build/bin/NAME, else None."""
    if given:
        return given
    found = sorted(glob.glob(os.path.join(ROOT, "build", "*", "bin", name)))
    found += sorted(glob.glob(os.path.join(ROOT, "build", "bin", name)))
    return found[0] if found else None
