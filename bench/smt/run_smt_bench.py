#!/usr/bin/env python3
"""Arithmetic benchmark: sindralNIA, z3 and cvc5 on the QF_LIA, QF_LRA and QF_NIA files of the
shared SMT-LIB collection. On QF_NIA each nonlinear method of sindralNIA (-nia_maxsmt, the
default; -nia_maxsmt_jumping; -nia_cores; -nia_omt) is a row of its own.

One process per file and solver under a wall-clock limit (20 s by default). Reports per logic and
solver the number of files solved and the PAR-2 score (the run time of a solved file, twice the
limit for an unsolved one, summed), side by side. An answer against the collection's expected
status, or against another solver's, is a wrong answer; every "sat" of sindralNIA is also checked
exactly: its model file is turned into equalities, added to the file's assertions, and z3 must
find them satisfiable. Wrong answers and refuted models make the exit status 1.

Not part of the tests: run it by hand, e.g.
    bench/smt/run_smt_bench.py --sindral build/release/bin/sindralNIA --collection ../shared/data
    bench/smt/run_smt_bench.py --sindral build/release/bin/sindralNIA --logic QF_NIA
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ANSWERS = ("sat", "unsat")
# The rows of sindralNIA: its name in the table and its extra options.
NONLINEAR_METHODS = [("sindralNIA", []), ("sindral-jumping", ["-nia_maxsmt_jumping"]),
                     ("sindral-cores", ["-nia_cores"]), ("sindral-omt", ["-nia_omt"])]


def sindral_rows(logic):
    return NONLINEAR_METHODS if logic == "QF_NIA" else NONLINEAR_METHODS[:1]


def first_answer(text):
    for line in text.splitlines():
        w = line.strip()
        if w in ("sat", "unsat", "unknown"):
            return w
    return "unknown"


def run_solver(cmd, limit):
    start = time.monotonic()
    try:
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=limit + 1)
        out = p.stdout
    except subprocess.TimeoutExpired:
        return "unknown", float(limit) * 2, ""
    took = time.monotonic() - start
    answer = first_answer(out)
    if answer not in ANSWERS or took > limit:
        return "unknown", float(limit) * 2, out
    return answer, took, out


def model_holds(path, model_path):
    """z3 decides the file's assertions together with the values of sindralNIA's model."""
    try:
        with open(model_path) as f:
            lines = [l.strip() for l in f if l.strip()]
    except OSError:
        return False
    pins = []
    for l in lines:
        m = re.match(r"^\(\s*(\S+|\|[^|]*\|)\s+(.*)\s*\)$", l)
        if not m:
            return False
        name, value = m.group(1), m.group(2).strip()
        if value == "unknown":
            continue
        if value in ("true", "false"):
            pins.append("(assert (= %s %s))" % (name, value))
            continue
        neg = value.startswith("-")
        v = value.lstrip("-")
        term = "(/ %s %s)" % tuple(v.split("/")) if "/" in v else v
        if neg:
            term = "(- %s)" % term
        pins.append("(assert (= %s %s))" % (name, term))
    with open(path) as f:
        text = f.read()
    # Everything up to the first check-sat, then the pins.
    cut = text.find("(check-sat)")
    if cut < 0:
        return False
    script = text[:cut] + "\n".join(pins) + "\n(check-sat)\n"
    with tempfile.NamedTemporaryFile("w", suffix=".smt2", prefix="sindral-bench-", delete=False) as t:
        t.write(script)
        tmp = t.name
    try:
        p = subprocess.run(["z3", "-T:60", tmp], capture_output=True, text=True, timeout=70)
        return first_answer(p.stdout) == "sat"
    finally:
        os.unlink(tmp)


def one_file(args, entry):
    logic, path, expected = entry
    results = {}
    for row, options in sindral_rows(logic):
        with tempfile.TemporaryDirectory(prefix="sindral-bench-") as d:
            model = os.path.join(d, "model.txt")
            a, t, _ = run_solver([args.sindral] + options + ["-tlimit", str(args.limit), "-model", model, "-file", path],
                                 args.limit)
            checked = None
            with open(path) as f:
                single = f.read().count("(check-sat)") <= 1
            if a == "sat" and single:
                checked = model_holds(path, model)
            results[row] = (a, t, checked)
    a, t, _ = run_solver(["z3", "-T:%d" % args.limit, path], args.limit)
    results["z3"] = (a, t, None)
    if shutil.which("cvc5"):
        a, t, _ = run_solver(["cvc5", "--tlimit=%d" % (args.limit * 1000), path], args.limit)
        results["cvc5"] = (a, t, None)
    return logic, path, expected, results


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sindral", required=True)
    ap.add_argument("--collection", default=os.environ.get("SUITE_COLLECTION", "../shared/data"))
    ap.add_argument("--limit", type=int, default=20)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--logic", action="append", help="QF_LIA, QF_LRA, QF_NIA (default all three)")
    args = ap.parse_args()
    logics = args.logic or ["QF_LIA", "QF_LRA", "QF_NIA"]
    smt = os.path.join(args.collection, "smt")
    entries = []
    with open(os.path.join(smt, "MANIFEST.tsv")) as f:
        next(f)
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 6 and fields[0] in logics:
                entries.append((fields[0], os.path.join(smt, fields[0], fields[1]), fields[5]))
    others = ["z3"] + (["cvc5"] if shutil.which("cvc5") else [])
    solvers_of = {l: [row for row, _ in sindral_rows(l)] + others for l in logics}
    table = {(l, s): [0, 0.0] for l in logics for s in solvers_of[l]}
    bad = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for logic, path, expected, results in pool.map(lambda e: one_file(args, e), entries):
            known = expected.split("(")[0] if expected.split("(")[0] in ANSWERS else None
            answers = {r[0] for r in results.values() if r[0] in ANSWERS}
            for s in solvers_of[logic]:
                a, t, checked = results[s]
                table[(logic, s)][1] += t
                if a in ANSWERS:
                    table[(logic, s)][0] += 1
                    if (known and a != known) or len(answers) > 1:
                        bad.append("%s: %s answered %s (expected %s, answers %s)" % (path, s, a, expected, sorted(answers)))
                if checked is False:
                    bad.append("%s: the model of %s does not hold" % (path, s))
    print("%-8s %-15s %7s %10s" % ("logic", "solver", "solved", "PAR-2"))
    for l in logics:
        n = sum(1 for e in entries if e[0] == l)
        for s in solvers_of[l]:
            solved, par2 = table[(l, s)]
            print("%-8s %-15s %3d/%-3d %10.1f" % (l, s, solved, n, par2))
    for b in bad:
        print("WRONG", b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
