#!/usr/bin/env python3
"""Scripts of two shapes that once took time quadratic in their size, for measuring sindralNIA by
hand (not part of the tests):

    deepmul N   (> (* x0 (* x0 ... (* x0 x0) ...)) 0): a product nested N deep, one check
    getvalf N   (= x0 1), a check, then get-value of the N terms (+ x0 0) ... (+ x0 N-1)

    bench/smt/deep_terms.py deepmul 20000 > deepmul_20000.smt2
    /usr/bin/time -f '%U %S %M' build/release/bin/sindralNIA -tlimit 2 -file deepmul_20000.smt2
"""

import sys


def deepmul(n):
    yield "(set-option :print-success false)\n(set-logic QF_NIA)\n(declare-fun x0 () Int)\n"
    yield "(assert (> " + "(* x0 " * n + "x0" + ")" * n + " 0))\n(check-sat)\n"


def getvalf(n):
    yield "(set-option :print-success false)\n(set-logic QF_LIA)\n"
    yield "".join("(declare-fun x%d () Int)\n" % i for i in range(10))
    yield "(assert (= x0 1))\n(check-sat)\n(get-value ("
    yield " ".join("(+ x0 %d)" % i for i in range(n))
    yield "))\n"


SHAPES = {"deepmul": deepmul, "getvalf": getvalf}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in SHAPES or not sys.argv[2].isdigit():
        sys.exit("usage: deep_terms.py deepmul|getvalf N")
    for part in SHAPES[sys.argv[1]](int(sys.argv[2])):
        sys.stdout.write(part)
