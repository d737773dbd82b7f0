#!/usr/bin/env python3
"""The folders of the solver are layers: a file may include only headers of its own folder or of
folders below it. Folders on one rank (the theories) are independent of each other. Prints every
include that runs the other way, and fails on any, or on a folder missing from the list."""
import pathlib
import sys

here = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(here.parent.parent / "cmake"))
from include_layers import check  # noqa: E402

# Bottom to top; folders in one tuple share a rank and may not include each other.
LAYERS = [
    ("Numbers",),
    ("Terms",),
    ("SATEngine",),
    ("LinearArithmetic", "DifferenceLogic"),
    ("Theories",),
    ("Nonlinear",),
    ("Driver",),
    ("ExistsForall",),
    ("SMTLIB",),
    ("app",),
]


def folder_of(parts):
    return parts[0] if len(parts) > 1 else "(none)"


if __name__ == "__main__":
    sys.exit(check(sys.argv[1] if len(sys.argv) > 1 else here.parent, "sindral", LAYERS, folder_of))
