#!/usr/bin/env python3
"""The folders of the constraint library are layers: a file may include only headers of its own
folder or of folders below it. The two families share a rank and may not include each other.
Prints every include that runs the other way, and fails on any, or on a folder missing from the
list."""
import pathlib
import re
import sys

# Bottom to top; "" is the core (the files directly in include/constraint/ and src/).
LAYERS = [
    ("",),
    ("Solver",),
    ("ReductionPair", "Formula"),
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]constraint/([^">]+)[">]')


def folder_of(parts):
    return parts[0] if len(parts) > 1 else ""


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    files = [p for d in ("include/constraint", "src") for p in (root / d).rglob("*") if p.suffix in (".hpp", ".cpp")]
    faults = []
    for path in sorted(files):
        rel = path.relative_to(root).parts
        own = folder_of(rel[2:] if rel[0] == "include" else rel[1:])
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
                faults.append(f"{path.relative_to(root)}:{number}: {own or 'the core'} includes {target}, which is not below it")
    for f in faults:
        print(f)
    if not files:
        print(f"no sources under {root}")
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
