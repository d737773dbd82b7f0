#!/usr/bin/env python3
"""The folders of the constraint library are layers: a file may include only headers of its own
folder or of folders below it. The two families share a rank and may not include each other.
Prints every include that runs the other way, and fails on any, or on a folder missing from the
list."""
import pathlib
import sys

here = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(here.parent.parent / "cmake"))
from include_layers import check  # noqa: E402

# Bottom to top; "" is the core (the files directly in include/constraint/ and src/).
LAYERS = [
    ("",),
    ("Solver",),
    ("ReductionPair", "Formula"),
]


def folder_of(parts):
    return parts[0] if len(parts) > 1 else ""


if __name__ == "__main__":
    sys.exit(check(sys.argv[1] if len(sys.argv) > 1 else here.parent, "constraint", LAYERS, folder_of,
                   sources=("src",), names={"": "the core"}))
