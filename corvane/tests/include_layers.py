#!/usr/bin/env python3
"""The folders of the prover are layers: a file may include only headers of its own folder or of
folders below it. Folders on one rank are independent of each other. Prints every include that
runs the other way, and fails on any, or on a folder missing from the list. (Inside
Framework/Processor the techniques keep a layout of their own, ProcessorLayout.cmake.)"""
import pathlib
import sys

here = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(here.parent.parent / "cmake"))
from include_layers import check  # noqa: E402

# Bottom to top; folders in one tuple share a rank and may not include each other.
LAYERS = [
    ("Framework",),                          # Problems.hpp: what every problem kind shares
    ("Framework/Problem",),                  # the problem kinds
    ("Framework/Processor", "Parser"),       # the techniques; the readers
    ("Plans",),                              # the plans and the driver's table
    ("Interface",),                          # command line and driver
    ("app",),
]


def folder_of(parts):
    """The layer folder of a path below include/corvane/ or src/, given as its parts."""
    if parts[0] == "Framework" and len(parts) > 2:
        return "Framework/" + parts[1]
    return parts[0] if len(parts) > 1 else "(none)"


if __name__ == "__main__":
    sys.exit(check(sys.argv[1] if len(sys.argv) > 1 else here.parent, "corvane", LAYERS, folder_of))
