#!/usr/bin/env python3
"""Large linear scripts of two shapes, at any size, for timing sindralNIA's simplex and check-omt
against their time limit.

  rows  200 unknowns (or --unknowns); SIZE assertions (<= (+ (* c x) (* c x) (* c x) (* c x)) k), the unknowns
        drawn at random (repeats allowed), c in -9..9 (0 included) and k in -50..50; then
        (check-sat). --logic QF_LRA makes the unknowns Real.
  omt   200 integer unknowns (or --unknowns) each between -10^6 and 10^6; SIZE assertions of six
        such products at most 1000; then one (check-omt) of a sum of as many products as unknowns,
        between -10^9 and 10^9.

Not part of the tests: run it by hand, e.g.
    bench/smt/linear_shapes.py --shape rows --size 5000 > rows-5000.smt2
    /usr/bin/time -f '%U %S %M' build/release/bin/sindralNIA -tlimit 2 -file rows-5000.smt2
"""

import argparse
import random
import sys


def number(k):
    return "(- %d)" % -k if k < 0 else str(k)


def products(rnd, unknowns, count):
    return " ".join("(* %s x%d)" % (number(rnd.randint(-9, 9)), rnd.randrange(unknowns)) for _ in range(count))


def script(shape, size, logic, seed, unknowns=200):
    rnd = random.Random(seed)
    sort = "Real" if logic == "QF_LRA" else "Int"
    out = ["(set-option :print-success false)", "(set-logic %s)" % logic]
    out += ["(declare-fun x%d () %s)" % (i, sort) for i in range(unknowns)]
    if shape == "rows":
        for _ in range(size):
            out.append("(assert (<= (+ %s) %s))" % (products(rnd, unknowns, 4), number(rnd.randint(-50, 50))))
        out.append("(check-sat)")
    else:
        out += ["(assert (and (>= x%d (- 1000000)) (<= x%d 1000000)))" % (i, i) for i in range(unknowns)]
        for _ in range(size):
            out.append("(assert (<= (+ %s) 1000))" % products(rnd, unknowns, 6))
        out.append("(check-omt (+ %s) (- 1000000000) 1000000000)" % products(rnd, unknowns, unknowns))
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--shape", choices=["rows", "omt"], required=True)
    ap.add_argument("--size", type=int, required=True, help="assertions besides the bounds")
    ap.add_argument("--logic", choices=["QF_LIA", "QF_LRA"], default="QF_LIA")
    ap.add_argument("--unknowns", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    if args.shape == "omt" and args.logic != "QF_LIA":
        ap.error("check-omt minimises an integer objective: the omt shape is QF_LIA")
    sys.stdout.write(script(args.shape, args.size, args.logic, args.seed, args.unknowns))
    return 0


if __name__ == "__main__":
    sys.exit(main())
