#!/usr/bin/env python3
"""Boolean benchmark of sindralNIA against z3.

Generates SMT-LIB 2 files with a fixed seed (random 3-SAT near the threshold over a range of
sizes, pigeon-hole formulas, parity chains), runs both solvers on every file under a time limit,
and reports per family the number solved by each and the median ratio of sindralNIA's time to
z3's over the files both solved. Answers that disagree are reported and make the exit status 1.

Not part of the tests: run it by hand, e.g.
    bench/sat/run_sat_bench.py --sindral build/release/bin/sindralNIA --timeout 60
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def declare(n):
    return "".join(f"(declare-fun x{i} () Bool)\n" for i in range(1, n + 1))


def lit(d):
    return f"x{d}" if d > 0 else f"(not x{-d})"


def cnf_script(n, clauses):
    body = "".join("(assert (or " + " ".join(lit(d) for d in c) + "))\n" for c in clauses)
    return "(set-logic QF_LIA)\n" + declare(n) + body + "(check-sat)\n(exit)\n"


def random_3sat(rng, n, ratio=4.26):
    clauses = []
    for _ in range(int(round(n * ratio))):
        vs = rng.sample(range(1, n + 1), 3)
        clauses.append([v if rng.random() < 0.5 else -v for v in vs])
    return cnf_script(n, clauses)


def pigeon_hole(holes):
    pigeons = holes + 1
    var = lambda p, h: p * holes + h + 1
    clauses = [[var(p, h) for h in range(holes)] for p in range(pigeons)]
    for h in range(holes):
        for p in range(pigeons):
            for q in range(p + 1, pigeons):
                clauses.append([-var(p, h), -var(q, h)])
    return cnf_script(pigeons * holes, clauses)


def parity_chain(rng, n, satisfiable):
    """Two xor chains over the same variables in different orders; equal results when
    satisfiable, opposite results otherwise."""
    order = list(range(1, n + 1))
    other = order[:]
    rng.shuffle(other)

    def chain(vs):
        t = f"x{vs[0]}"
        for v in vs[1:]:
            t = f"(xor {t} x{v})"
        return t

    a, b = chain(order), chain(other)
    rel = "=" if satisfiable else "distinct"
    return ("(set-logic QF_LIA)\n" + declare(n) + f"(assert ({rel} {a} {b}))\n"
            + f"(assert {chain(order[: n // 2])})\n(check-sat)\n(exit)\n")


def families(seed):
    rng = random.Random(seed)
    fams = []
    for n in (50, 100, 150, 200, 250, 300):
        fams.append((f"random-3sat-n{n}", [random_3sat(rng, n) for _ in range(6)]))
    fams.append(("pigeon-hole", [pigeon_hole(h) for h in (5, 6, 7, 8, 9)]))
    fams.append(("parity-chain", [parity_chain(rng, n, s) for n in (10, 14, 18, 22) for s in (True, False)]))
    return fams


def run(cmd, timeout):
    start = time.monotonic()
    try:
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout).stdout
    except subprocess.TimeoutExpired:
        return None, timeout
    elapsed = time.monotonic() - start
    first = out.strip().split("\n")[0] if out.strip() else ""
    return (first if first in ("sat", "unsat") else None), elapsed


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "build", "release", "bin", "sindralNIA")
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sindral", default=default, help="the sindralNIA program")
    ap.add_argument("--z3", default=shutil.which("z3") or "z3", help="the z3 program")
    ap.add_argument("--timeout", type=float, default=60.0, help="seconds per run")
    ap.add_argument("--seed", type=int, default=20261217)
    args = ap.parse_args()

    disagreements = 0
    print(f"{'family':<20} {'files':>5} {'sindral':>8} {'z3':>5} {'median ratio':>13} {'sindral s':>10} {'z3 s':>8}")
    with tempfile.TemporaryDirectory(prefix="sat-bench-") as tmp:
        for name, scripts in families(args.seed):
            solved_s = solved_z = 0
            ratios = []
            total_s = total_z = 0.0
            for i, script in enumerate(scripts):
                path = os.path.join(tmp, f"{name}-{i}.smt2")
                with open(path, "w") as f:
                    f.write(script)
                a, ta = run([args.sindral, "-file", path, "-success", "false",
                             "-tlimit", str(int(args.timeout))], args.timeout + 5)
                b, tb = run([args.z3, "-smt2", path], args.timeout)
                solved_s += a is not None
                solved_z += b is not None
                if a is not None and b is not None:
                    if a != b:
                        disagreements += 1
                        print(f"  DISAGREEMENT on {name} #{i}: sindralNIA {a}, z3 {b}", file=sys.stderr)
                    ratios.append(ta / max(tb, 1e-3))
                    total_s += ta
                    total_z += tb
            med = f"{statistics.median(ratios):.2f}" if ratios else "-"
            print(f"{name:<20} {len(scripts):>5} {solved_s:>8} {solved_z:>5} {med:>13} {total_s:>10.2f} {total_z:>8.2f}")
    if disagreements:
        print(f"{disagreements} disagreement(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
