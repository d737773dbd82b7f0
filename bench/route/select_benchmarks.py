#!/usr/bin/env python3
"""Keeps a sample of the benchmarks captured by capture.sh: no two alike, every category, sat and
unsat (and the calls that the time limit ended), quick and slow, spread evenly over these groups,
and small enough to keep (a benchmark over MAX_BYTES is left out, the whole sample stays under
TOTAL_BYTES). Writes NAME.dec.gz and NAME.form.gz per benchmark and index.tsv (name, problem,
denominator, answer when captured, seconds when captured).

    select_benchmarks.py CALLS_DIR OUT_DIR [keep=300]
"""

import gzip
import hashlib
import os
import sys

MAX_BYTES = 400_000
TOTAL_BYTES = 30_000_000  # Before gzip; the files shrink about tenfold.


def time_class(answer, seconds):
    if answer in ("pending", "unknown"):
        return 4
    s = float(seconds)
    return 0 if s < 0.05 else 1 if s < 0.3 else 2 if s < 2 else 3


def main(argv):
    calls, out = argv[1], argv[2]
    keep = int(argv[3]) if len(argv) > 3 else 300
    groups = {}
    seen = set()
    for f in sorted(os.listdir(calls)):
        if not f.endswith(".info"):
            continue
        base = os.path.join(calls, f[:-5])
        try:
            problem, den, answer, seconds = open(base + ".info").read().rstrip("\n").split("\t")
            dec = open(base + ".dec", "rb").read()
            form = open(base + ".form", "rb").read()
        except (OSError, ValueError):
            continue
        key = hashlib.sha1(den.encode() + b"\0" + dec + b"\0" + form).hexdigest()
        if key in seen or len(dec) + len(form) > MAX_BYTES:
            continue
        seen.add(key)
        category = problem.split("/")[0]
        answer_class = "sat" if answer == "sat" else "unsat" if answer == "unsat" else "open"
        g = (category, answer_class, time_class(answer, seconds))
        groups.setdefault(g, []).append((problem, den, answer, seconds, dec, form))
    # Round robin over the groups; within a group the calls of different problems first.
    order = sorted(groups)
    for g in order:
        by_problem = {}
        for item in groups[g]:
            by_problem.setdefault(item[0], []).append(item)
        spread = []
        while by_problem:
            for p in sorted(by_problem):
                spread.append(by_problem[p].pop(0))
                if not by_problem[p]:
                    del by_problem[p]
        groups[g] = spread
    chosen, total = [], 0
    while len(chosen) < keep and any(groups.values()):
        for g in order:
            if groups[g] and len(chosen) < keep:
                item = groups[g].pop(0)
                size = len(item[4]) + len(item[5])
                if total + size > TOTAL_BYTES:
                    continue
                total += size
                chosen.append((g, item))
    os.makedirs(out, exist_ok=True)
    for f in os.listdir(out):
        os.remove(os.path.join(out, f))
    with open(os.path.join(out, "index.tsv"), "w") as index:
        index.write("name\tproblem\tden\tcaptured\tseconds\n")
        for n, (g, (problem, den, answer, seconds, dec, form)) in enumerate(chosen):
            name = "%s-%03d" % (g[0], n)
            for ext, data in (("dec", dec), ("form", form)):
                with gzip.GzipFile(os.path.join(out, name + "." + ext + ".gz"), "wb", mtime=0) as z:
                    z.write(data)
            index.write("%s\t%s\t%s\t%s\t%s\n" % (name, problem, den, answer, seconds))
    print("%d benchmarks kept of %d distinct, %d bytes before compression" % (len(chosen), len(seen), total))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
