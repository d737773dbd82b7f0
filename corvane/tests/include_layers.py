#!/usr/bin/env python3
"""The folders of the prover are layers: a file may include only headers of its own folder or of
folders below it. Folders on one rank are independent of each other. Prints every include that
runs the other way, and fails on any, or on a folder missing from the list. (Inside
Framework/Processor the techniques keep a layout of their own, ProcessorLayout.cmake.)"""
import pathlib
import re
import sys

# Bottom to top; folders in one tuple share a rank and may not include each other.
LAYERS = [
    ("Framework",),                          # Problems.hpp: what every problem kind shares
    ("Framework/Problem",),                  # the problem kinds
    ("Framework/Processor", "Parser"),       # the techniques; the readers
    ("Plans",),                              # the plans and the driver's table
    ("Interface",),                          # command line and driver
    ("app",),
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]corvane/([^">]+)[">]')


def folder_of(parts):
    """The layer folder of a path below include/corvane/ or src/, given as its parts."""
    if parts[0] == "Framework" and len(parts) > 2:
        return "Framework/" + parts[1]
    return parts[0] if len(parts) > 1 else "(none)"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    files = [p for d in ("include/corvane", "src", "app") for p in (root / d).rglob("*")
             if p.suffix in (".hpp", ".cpp")]
    faults = []
    for path in sorted(files):
        rel = path.relative_to(root).parts
        own = "app" if rel[0] == "app" else folder_of(rel[2:] if rel[0] == "include" else rel[1:])
        if own not in RANK:
            faults.append(f"{path.relative_to(root)}: folder {own} is in no layer")
            continue
        for number, line in enumerate(path.read_text().splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = folder_of(m.group(1).split("/"))
            if target not in RANK:
                faults.append(f"{path.relative_to(root)}:{number}: includes folder {target}, which is in no layer")
            elif target != own and RANK[target] >= RANK[own]:
                faults.append(f"{path.relative_to(root)}:{number}: {own} includes {target}, which is not below it")
    for f in faults:
        print(f)
    if not files:
        print(f"no sources under {root}")
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
