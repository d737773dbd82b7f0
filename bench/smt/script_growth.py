#!/usr/bin/env python3
"""Scripts as a prover writes them to one solver process, at N and 4N rounds, for measuring by
hand that sindralNIA's cost follows the script (not part of the tests): 4 times the rounds should
take about 4 times the processor time.

    rounds N    one assertion, then N times (check-sat)(get-value ((+ x i)))
    resets N    N times (reset-assertions), a fresh constant, an assertion over it and a check
    assuming N  one assertion, then N times a fresh literal and (check-sat-assuming (p_i))
    chain N     N define-funs, each using the one before, and one check

    bench/smt/script_growth.py --sindral build/release/bin/sindralNIA 4000
prints, per shape, the user plus system seconds at N and at 4N and their ratio.
"""

import argparse
import os
import resource
import subprocess
import tempfile

HEAD = "(set-option :print-success false)\n(set-logic QF_LIA)\n(declare-fun x () Int)\n"


def rounds(n):
    return HEAD + "(assert (>= x 0))\n" + "".join("(check-sat)(get-value ((+ x %d)))\n" % i for i in range(n))


def resets(n):
    return HEAD + "".join("(reset-assertions)(declare-fun y%d () Int)(assert (>= y%d x))(check-sat)\n" % (i, i)
                          for i in range(n))


def assuming(n):
    return HEAD + "(assert (>= x 0))\n" + "".join("(declare-fun p%d () Bool)(check-sat-assuming (p%d))\n" % (i, i)
                                                 for i in range(n))


def chain(n):
    body = "(define-fun d0 () Int (+ x 1))\n"
    body += "".join("(define-fun d%d () Int (+ d%d 1))\n" % (i, i - 1) for i in range(1, n))
    return HEAD + body + "(assert (> d%d 0))\n(check-sat)\n" % (n - 1)


SHAPES = {"rounds": rounds, "resets": resets, "assuming": assuming, "chain": chain}


def seconds(sindral, script):
    with tempfile.NamedTemporaryFile("w", suffix=".smt2", delete=False) as f:
        f.write(script)
        path = f.name
    try:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run([sindral, "-file", path], stdout=subprocess.DEVNULL, check=False)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    finally:
        os.unlink(path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sindral", required=True)
    ap.add_argument("n", type=int, nargs="?", default=4000)
    args = ap.parse_args()
    for name, make in SHAPES.items():
        a, b = seconds(args.sindral, make(args.n)), seconds(args.sindral, make(4 * args.n))
        print("%-9s N=%-7d %7.2f s   4N %7.2f s   ratio %5.1f" % (name, args.n, a, b, b / a if a > 0 else float("inf")))


if __name__ == "__main__":
    main()
