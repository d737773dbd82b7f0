#!/usr/bin/env python3
"""The folders of the solver are layers: a file may include only headers of its own folder or of
folders below it. Folders on one rank (the theories) are independent of each other. Prints every
include that runs the other way, and fails on any, or on a folder missing from the list."""
import pathlib
import re
import sys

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
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]sindral/([^/">]+)/')


def folder_of(root, path):
    rel = path.relative_to(root).parts
    if rel[0] == "include":
        return rel[2]
    if rel[0] == "src":
        return rel[1]
    return rel[0]   # app


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    files = [p for d in ("include/sindral", "src", "app") for p in (root / d).rglob("*")
             if p.suffix in (".hpp", ".cpp")]
    faults = []
    for path in sorted(files):
        own = folder_of(root, path)
        if own not in RANK:
            faults.append(f"{path.relative_to(root)}: folder {own} is in no layer")
            continue
        for number, line in enumerate(path.read_text().splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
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
