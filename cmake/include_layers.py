"""The check behind each library's tests/include_layers.py: the folders of a library are layers,
and a file may include only headers of its own folder or of folders below it; folders of one rank
may not include each other. Every include that runs the other way is printed, as is a folder in no
layer, and the check fails on any of them."""
import pathlib
import re


def check(root, library, layers, folder_of, sources=("src", "app"), names=None):
    """Checks the sources below root: include/<library>/ and the folders in sources. layers lists
    the folders bottom to top, folders of one rank in one tuple; folder_of maps the parts of a path
    below include/<library>/ or src/ (or of an included header below <library>/) to its folder;
    files in app/ are the folder "app". names gives a folder the name the texts use for it.
    Returns the exit code."""
    rank = {folder: r for r, folders in enumerate(layers) for folder in folders}
    include = re.compile(r'^\s*#\s*include\s*["<]' + re.escape(library) + r'/([^">]+)[">]')
    named = lambda folder: (names or {}).get(folder, folder)
    root = pathlib.Path(root)
    files = [p for d in (f"include/{library}",) + tuple(sources) for p in (root / d).rglob("*")
             if p.suffix in (".hpp", ".cpp")]
    faults = []
    for path in sorted(files):
        rel = path.relative_to(root).parts
        own = "app" if rel[0] == "app" else folder_of(rel[2:] if rel[0] == "include" else rel[1:])
        if own not in rank:
            faults.append(f"{path.relative_to(root)}: folder {own} is in no layer")
            continue
        for number, line in enumerate(path.read_text().splitlines(), 1):
            m = include.match(line)
            if not m:
                continue
            target = folder_of(m.group(1).split("/"))
            if target not in rank:
                faults.append(f"{path.relative_to(root)}:{number}: includes folder {target}, which is in no layer")
            elif target != own and rank[target] >= rank[own]:
                faults.append(f"{path.relative_to(root)}:{number}: {named(own)} includes {target}, which is not below it")
    for f in faults:
        print(f)
    if not files:
        print(f"no sources under {root}")
        return 1
    return 1 if faults else 0
