#!/usr/bin/env python3
"""Differential runs of sindralNIA against z3 on generated SMT-LIB 2 scripts.

Every script is made from a fixed seed, so a failure names a script that can be made again
(--show N prints it). Each script declares its constants, then asserts, pushes, pops and checks;
z3 gives the reference answers. Every "sat" of sindralNIA is checked exactly: the values it
reports for all constants are put into the assertions that are active at that check and
evaluated here with exact rationals, independently of both solvers.

Kinds:
  omt    check-omt of a linear objective over integers in a small box, against brute force
  omtfree
         check-omt over unbounded integers (div and mod by numbers too), against z3's minimum of the
         objective between the same bounds
  bool   propositional scripts: n-ary connectives, = / distinct / ite over formulas, lets that
         hide names, definitions with Boolean parameters, :named formulas used later
  lia, lra, lira
         linear arithmetic over Int, Real or both: ite terms, = and distinct (n-ary), strict and
         non-strict atoms, chained comparisons, n-ary + and -, products with constants
  liadiv the lia scripts with integer quotients (div), remainders (mod) by non-zero numbers,
         negative ones too, and abs
  liadivzero
         liadiv with quotients and remainders by 0 too, of dividends that may or may not be equal;
         every sat is checked by z3 with the printed values of the constants and of every quotient
         by 0 asserted (a quotient by 0 is any function of its dividend)
  omtdivzero
         omtfree over the liadivzero terms, the printed values checked the same way
  liraint
         tiny mixed scripts of to_int, is_int, to_real, distinct and comparisons of small terms
         (a few constants, two to four assertions, one check); cvc5 answers them too, and every
         model is also asserted back into z3. Both references have a limit of their own here
         (each leaves some of these scripts undecided for ever); sindralNIA must decide them all
  --resets
         any of the kinds above with reset-assertions at whatever level is open and :named
         formulas at every level, whose names are given again once their level or a reset freed
         them: the scripts of a prover that calls one solver process many times
  nia    nonlinear integer arithmetic: the lia scripts with products of unknowns (squares, x*y,
         x*(y+1)), div and mod by non-zero numbers, abs, and, in half of the scripts, boxes on
         some constants; run with the method of
         --method (an "unknown" is accepted: a satisfiable problem may lie beyond the windows
         reached in the time limit, an unsatisfiable one may need infinitely many)
  divmod, niadivmod
         small scripts of div and mod by 2, 3, 5, 7 and their negatives, over one to three Int
         constants (QF_LIA, or QF_NIA for niadivmod): comparisons of quotients and remainders of
         dividends that differ by numbers and multiples (x, -x, x - 6, 2x, x + x, x - y), bounds
         on the constants, and atoms guarded by Booleans of their own (g => atom). Each script
         checks once or twice (a push of further assertions in between), by check-sat or, in half
         of them, by check-sat-assuming of guards and negated guards; the values come from
         get-value or get-model. Every answer must be z3's (where z3 decides within its limit), no
         check may end unknown (unless --arith-unknown-ok) or print a "Problem with" line, and
         every model is evaluated exactly and asserted back into z3
  planted
         a fixed table of nonlinear problems with known answers (factorisations, powers, a real
         co-factor, declared bounds, sign arguments), each answered by every nonlinear method

With --cores every assertion is named and :produce-unsat-cores is on (the linear solver alone then
answers, quotients included): every unsat core, taken alone, must be unsat for z3. The kind
liradiv is lira with to_int, is_int and to_real, and div and mod by numbers on the integers.

With --assumptions every assertion is guarded by a Boolean of its own and every check is a
check-sat-assuming of the guards of the active assertions, with :produce-unsat-assumptions on.

With --arith-unknown-ok an "unknown" of sindralNIA is accepted for arithmetic scripts (never for
bool). With --big-numbers a third of the numbers lie near a word boundary (2^31 to 2^128, either
sign), so coefficients, bounds and values go beyond 64 bits. Exit status 0 when every answer agrees and every model holds, 1 otherwise.
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from fractions import Fraction

# ---- terms -----------------------------------------------------------------------------------
# A term is a tuple (op, args...). Leaves: ("const", name), ("bool", True/False), ("num", Fraction,
# text), ("param", name) inside definitions, ("letvar", name). Applications: ("app", op, [args]),
# ("ite", c, a, b), ("let", [(name, term)], body), ("call", fname, [args]), ("named", term, name),
# ("nameref", name).


def text(t):
    k = t[0]
    if k in ("const", "param", "letvar", "nameref"):
        return t[1]
    if k == "bool":
        return "true" if t[1] else "false"
    if k == "num":
        return t[2]
    if k == "app":
        return "(" + t[1] + " " + " ".join(text(a) for a in t[2]) + ")"
    if k == "ite":
        return "(ite " + text(t[1]) + " " + text(t[2]) + " " + text(t[3]) + ")"
    if k == "let":
        binds = " ".join("(" + n + " " + text(v) + ")" for n, v in t[1])
        return "(let (" + binds + ") " + text(t[2]) + ")"
    if k == "call":
        return "(" + t[1] + " " + " ".join(text(a) for a in t[2]) + ")"
    if k == "named":
        return "(! " + text(t[1]) + " :named " + t[2] + ")"
    raise ValueError(k)


def evaluate(t, env, defs, genv=None):
    """Exact value of t: bools, Fractions. env maps names to values (constants, lets, params);
    genv holds the constants alone: a definition's body sees them, not the lets around its call."""
    if genv is None:
        genv = env
    k = t[0]
    if k in ("const", "param", "letvar", "nameref"):
        return env[t[1]]
    if k == "bool":
        return t[1]
    if k == "num":
        return t[1]
    if k == "ite":
        return evaluate(t[2], env, defs, genv) if evaluate(t[1], env, defs, genv) else evaluate(t[3], env, defs, genv)
    if k == "let":
        inner = dict(env)
        for n, v in t[1]:
            inner[n] = evaluate(v, env, defs, genv)            # parallel: all see the outer names
        return evaluate(t[2], inner, defs, genv)
    if k == "call":
        params, body = defs[t[1]]
        inner = dict(genv)
        for p, a in zip(params, t[2]):
            inner[p] = evaluate(a, env, defs, genv)
        return evaluate(body, inner, defs, genv)
    if k == "named":
        return evaluate(t[1], env, defs, genv)
    op, args = t[1], [evaluate(a, env, defs, genv) for a in t[2]]
    if op == "not":
        return not args[0]
    if op == "and":
        return all(args)
    if op == "or":
        return any(args)
    if op == "xor":
        r = False
        for a in args:
            r = r != a
        return r
    if op == "=>":
        r = args[-1]
        for a in reversed(args[:-1]):
            r = (not a) or r
        return r
    if op == "=":
        return all(args[i] == args[i + 1] for i in range(len(args) - 1))
    if op == "distinct":
        return all(args[i] != args[j] for i in range(len(args)) for j in range(i + 1, len(args)))
    if op in ("<", "<=", ">", ">="):
        cmp = {"<": lambda a, b: a < b, "<=": lambda a, b: a <= b,
               ">": lambda a, b: a > b, ">=": lambda a, b: a >= b}[op]
        return all(cmp(args[i], args[i + 1]) for i in range(len(args) - 1))
    if op == "+":
        return sum(args, Fraction(0))
    if op == "-":
        if len(args) == 1:
            return -args[0]
        return args[0] - sum(args[1:], Fraction(0))
    if op == "*":
        r = Fraction(1)
        for a in args:
            r *= a
        return r
    if op in ("div", "mod"):
        # x = d*q + r with 0 <= r < |d|.
        x, d = args
        q = x // d if d > 0 else -(x // -d)
        return Fraction(q) if op == "div" else x - d * q
    if op == "abs":
        return abs(args[0])
    if op == "to_int":
        return Fraction(args[0].numerator // args[0].denominator)
    if op == "is_int":
        return args[0].denominator == 1
    if op == "to_real":
        return args[0]
    raise ValueError(op)


# ---- generators --------------------------------------------------------------------------------


class Gen:
    def __init__(self, rnd, kind):
        self.r = rnd
        self.kind = kind
        self.bools = ["p%d" % i for i in range(rnd.randint(2, 5))]
        if kind == "bool":
            self.nums = []
        else:
            n = rnd.randint(1, 4)
            sorts = {"lia": ["Int"], "liadiv": ["Int"], "liadivzero": ["Int"], "lra": ["Real"], "lira": ["Int", "Real"], "liradiv": ["Int", "Real"],
                     "nia": ["Int"]}[kind]
            self.nums = [("x%d" % i, rnd.choice(sorts)) for i in range(n)]
        self.defs = {}                                           # name -> (params, body)
        self.def_order = []
        self.names = []                                          # :named formulas usable now
        self.by_zero = []                                        # Texts of the quotients by 0 made
        self.guards = {}                                         # id of an assertion -> its guard (--assumptions)

    def number(self, sort):
        r = self.r
        if BIG_NUMBERS and r.random() < 0.33:
            v = (2 ** r.choice([31, 32, 62, 63, 64, 127, 128]) + r.randint(-3, 3)) * r.choice([1, -1])
            s = str(abs(v))
            return ("num", Fraction(v), s if v >= 0 else "(- " + s + ")")
        if sort == "Int" or r.random() < 0.6:
            v = r.randint(-6, 6)
            s = str(abs(v))
            return ("num", Fraction(v), s if v >= 0 else "(- " + s + ")")
        num, den = r.randint(-12, 12), r.choice([2, 3, 4, 5, 10])
        v = Fraction(num, den)
        if 100 % v.denominator == 0:                             # An exact decimal.
            whole, frac = divmod(abs(v.numerator) * (100 // v.denominator), 100)
            s = "%d.%02d" % (whole, frac)
        else:
            s = "(/ %d %d)" % (abs(v.numerator), v.denominator)
        return ("num", v, s if v >= 0 else "(- " + s + ")")

    def arith(self, depth, sort, env_nums):
        r = self.r
        if depth <= 0 or r.random() < 0.3:
            cands = [n for n, s in env_nums if s == sort or (sort == "Real" and self.kind in ("lira", "liradiv"))]
            if cands and r.random() < 0.75:
                return ("const", r.choice(cands))
            return self.number(sort)
        c = r.random()
        if c < 0.35:
            return ("app", "+", [self.arith(depth - 1, sort, env_nums) for _ in range(r.randint(2, 4))])
        if c < 0.5:
            return ("app", "-", [self.arith(depth - 1, sort, env_nums) for _ in range(r.randint(1, 3))])
        if self.kind == "liradiv" and r.random() < 0.3:
            if sort == "Int":
                if r.random() < 0.5:
                    return ("app", "to_int", [self.arith(depth - 1, "Real", env_nums)])
                d = r.choice([-3, 2, 3])
                return ("app", r.choice(["div", "mod"]), [self.arith(depth - 1, "Int", env_nums),
                                                          ("num", Fraction(d), str(d) if d > 0 else "(- %d)" % -d)])
            return ("app", "to_real", [self.arith(depth - 1, "Int", env_nums)])
        if self.kind == "liadivzero" and r.random() < 0.3:
            op = r.choice(["div", "div", "mod", "abs"])
            if op == "abs":
                return ("app", "abs", [self.arith(depth - 1, sort, env_nums)])
            if r.random() < 0.5:
                t = ("app", op, [self.dividend(env_nums), ("num", Fraction(0), "0")])
                if text(t) not in self.by_zero:
                    self.by_zero.append(text(t))
                return t
            d = r.choice([-3, -2, 2, 3, 5])
            return ("app", op, [self.arith(depth - 1, sort, env_nums),
                                ("num", Fraction(d), str(d) if d > 0 else "(- %d)" % -d)])
        if self.kind == "liadiv" and r.random() < 0.3:
            op = r.choice(["div", "div", "mod", "abs"])
            if op == "abs":
                return ("app", "abs", [self.arith(depth - 1, sort, env_nums)])
            d = r.choice([-3, -2, 2, 3, 5])
            return ("app", op, [self.arith(depth - 1, sort, env_nums),
                                ("num", Fraction(d), str(d) if d > 0 else "(- %d)" % -d)])
        if self.kind == "nia" and r.random() < 0.1:
            # Integer quotient, remainder (by a non-zero number) and absolute value.
            op = r.choice(["div", "mod", "abs"])
            if op == "abs":
                return ("app", "abs", [self.arith(depth - 1, sort, env_nums)])
            d = r.choice([-3, -2, 2, 3, 5])
            return ("app", op, [self.arith(depth - 1, sort, env_nums),
                                ("num", Fraction(d), str(d) if d > 0 else "(- %d)" % -d)])
        if self.kind == "nia" and r.random() < 0.45:
            # A product of unknowns: a square, two constants, or a constant times a sum.
            a = self.arith(depth - 1, sort, env_nums)
            b = a if r.random() < 0.25 else self.arith(depth - 1, sort, env_nums)
            return ("app", "*", [a, b])
        if c < 0.75:
            k = self.number(sort)
            t = self.arith(depth - 1, sort, env_nums)
            return ("app", "*", [k, t] if r.random() < 0.7 else [t, k])
        return ("ite", self.formula(depth - 1, env_nums), self.arith(depth - 1, sort, env_nums),
                self.arith(depth - 1, sort, env_nums))

    def dividend(self, env_nums):
        """A dividend over the constants alone (no ite, so no name a let could hide): a constant,
        a constant plus a number, a multiple of one, a difference of two."""
        r = self.r
        x = ("const", r.choice(env_nums)[0])
        c = r.random()
        if c < 0.35:
            return x
        if c < 0.6:
            return ("app", "+", [x, self.number("Int")])
        if c < 0.8:
            k = r.choice([2, 3, -2])
            return ("app", "*", [("num", Fraction(k), str(k) if k > 0 else "(- %d)" % -k), x])
        return ("app", "-", [x, ("const", r.choice(env_nums)[0])])

    def atom(self, depth, env_nums):
        r = self.r
        if self.kind == "liradiv" and r.random() < 0.15:
            return ("app", "is_int", [self.arith(depth - 1, "Real", env_nums)])
        sort = r.choice(["Int", "Real"]) if self.kind in ("lira", "liradiv") else ("Int" if self.kind in ("lia", "liadiv", "liadivzero", "nia") else "Real")
        op = r.choice(["<", "<=", ">", ">=", "=", "distinct", "<=", "="])
        n = 2 if r.random() < 0.8 else 3
        d = max(depth - 1, 2) if self.kind in ("nia", "liadiv", "liadivzero") else depth - 1
        args = [self.arith(d, sort, env_nums) for _ in range(n)]
        if self.kind in ("lira", "liradiv") and r.random() < 0.5:
            args[-1] = self.arith(depth - 1, "Int" if sort == "Real" else "Real", env_nums)
        return ("app", op, args)

    def formula(self, depth, env_nums, env_bools=None):
        r = self.r
        bools = env_bools if env_bools is not None else self.bools + self.names
        if depth <= 0 or r.random() < 0.25:
            if self.nums and r.random() < 0.6:
                return self.atom(1, env_nums)
            if r.random() < 0.05:
                return ("bool", r.random() < 0.5)
            return ("const", r.choice(bools))
        c = r.random()
        sub = lambda: self.formula(depth - 1, env_nums, env_bools)
        if c < 0.12:
            return ("app", "not", [sub()])
        if c < 0.3:
            return ("app", r.choice(["and", "or"]), [sub() for _ in range(r.randint(2, 4))])
        if c < 0.38:
            return ("app", r.choice(["xor", "=>"]), [sub() for _ in range(r.randint(2, 3))])
        if c < 0.48:
            return ("app", r.choice(["=", "distinct"]), [sub() for _ in range(r.randint(2, 3))])
        if c < 0.56:
            return ("ite", sub(), sub(), sub())
        if c < 0.66 and self.nums:
            return self.atom(depth, env_nums)
        if c < 0.76 and env_bools is None:
            # A let that may hide a declared name or an outer let.
            name = r.choice(self.bools + ["v0"])
            bound = sub()
            fresh = name not in self.bools
            if fresh:
                self.bools.append(name)
            inner = self.formula(depth - 1, env_nums, None)
            if fresh:
                self.bools.remove(name)
            return ("let", [(name, bound)], inner)
        if c < 0.86 and self.defs and env_bools is None:
            f = r.choice(self.def_order)
            return ("call", f, [sub() for _ in self.defs[f][0]])
        return ("const", r.choice(bools))

    def definition(self):
        name = "f%d" % len(self.defs)
        params = ["a", "b"][: self.r.randint(1, 2)]
        c = self.r.random()
        a = ("param", params[0])
        b = ("param", params[-1])
        g = ("const", self.r.choice(self.bools))
        if c < 0.3:
            body = ("app", "=", [a, b if len(params) > 1 else g])
        elif c < 0.6:
            body = ("app", "distinct", [a, g])
        elif c < 0.85:
            body = ("ite", g, a, b)
        else:
            body = self.formula(2, self.nums, params + self.bools)
        self.defs[name] = (params, body)
        self.def_order.append(name)
        return "(define-fun %s (%s) Bool %s)" % (name, " ".join("(%s Bool)" % p for p in params), text(body))


def small_number(r, sort):
    """A small constant: an integer from -3 to 3, or for Real also a half, a third or a decimal."""
    if sort == "Int" or r.random() < 0.5:
        v = Fraction(r.randint(-3, 3))
    else:
        v = Fraction(r.randint(-7, 7), r.choice([2, 3, 4]))
    if v.denominator == 1:
        s = str(abs(v.numerator)) + ("" if sort == "Int" else ".0")
    elif 100 % v.denominator == 0:
        s = "%d.%02d" % divmod(abs(v.numerator) * (100 // v.denominator), 100)
    else:
        s = "(/ %d %d)" % (abs(v.numerator), v.denominator)
    return ("num", v, s if v >= 0 else "(- " + s + ")")


class ToIntGen:
    """Tiny mixed scripts around the floor and the integrality test: one to three Int and one or
    two Real constants, two to four assertions of to_int, is_int, to_real, distinct, = and strict
    and non-strict comparisons of small terms under not, or, and, =>."""

    def __init__(self, r):
        self.r = r
        ints = ["x%d" % i for i in range(r.randint(1, 3))]
        reals = ["r%d" % i for i in range(r.randint(1, 2))]
        self.nums = [(x, "Int") for x in ints] + [(x, "Real") for x in reals]
        self.bools = []
        self.defs = {}
        self.by_zero = []

    def term(self, depth, sort):
        r = self.r
        if depth <= 0 or r.random() < 0.45:
            names = [x for x, s in self.nums if s == sort]
            return ("const", r.choice(names)) if r.random() < 0.75 else small_number(r, sort)
        c = r.random()
        if sort == "Int" and c < 0.45:
            return ("app", "to_int", [self.term(depth - 1, "Real")])
        if sort == "Real" and c < 0.25:
            return ("app", "to_real", [self.term(depth - 1, "Int")])
        if c < 0.7:
            return ("app", r.choice(["+", "-"]), [self.term(depth - 1, sort) for _ in range(2)])
        if c < 0.8:
            return ("app", "-", [self.term(depth - 1, sort)])
        return ("app", "*", [small_number(r, sort), self.term(depth - 1, sort)])

    def atom(self):
        r = self.r
        if r.random() < 0.25:
            return ("app", "is_int", [self.term(2, "Real")])
        sort = r.choice(["Int", "Real"])
        op = r.choice(["distinct", "distinct", "=", "<", "<=", ">", ">="])
        n = 3 if op in ("distinct", "=") and r.random() < 0.2 else 2
        return ("app", op, [self.term(2, sort) for _ in range(n)])

    def formula(self, depth):
        r = self.r
        c = r.random()
        if depth <= 0 or c < 0.45:
            return self.atom()
        if c < 0.6:
            return ("app", "not", [self.formula(depth - 1)])
        return ("app", r.choice(["or", "or", "and", "=>"]), [self.formula(depth - 1) for _ in range(2)])


def make_toint_script(seed):
    r = random.Random(seed)
    g = ToIntGen(r)
    lines = ["(set-option :print-success false)", "(set-logic QF_LIRA)"]
    if CORES:
        lines.insert(1, "(set-option :produce-unsat-cores true)")
    lines += ["(declare-const %s %s)" % (x, s) for x, s in g.nums]
    active = [g.formula(2) for _ in range(r.randint(2, 4))]
    if CORES:
        active = [("named", f, "c%d" % i) for i, f in enumerate(active)]
    lines += ["(assert %s)" % text(f) for f in active]
    checks = [(len(lines), active)]
    lines.append("(check-sat)")
    return "QF_LIRA", lines, checks, g

class DivModGen:
    """Small scripts of quotients and remainders by small numbers, where the ties between the
    quotients of dividends that differ by a number (or that formulas compare) carry the search:
    see the divmod kinds above."""

    DIVISORS = [2, 3, 5, 7, -2, -3, -5, -7]

    def __init__(self, r):
        self.r = r
        self.nums = [("x%d" % i, "Int") for i in range(r.choice([1, 2, 3, 3]))]
        # Most quotients of a script divide by one or two numbers, so that many can be tied.
        self.divisors = r.sample(self.DIVISORS, r.choice([1, 1, 2]))
        self.bools = []                                          # The guards.
        self.defs = {}
        self.by_zero = []

    @staticmethod
    def num(v):
        return ("num", Fraction(v), str(v) if v >= 0 else "(- %d)" % -v)

    def dividend(self):
        r = self.r
        x = ("const", r.choice(self.nums)[0])
        y = ("const", r.choice(self.nums)[0])
        k = self.num(r.randint(-9, 9))
        c = r.random()
        if c < 0.2:
            return x
        if c < 0.35:
            return ("app", "-", [x])
        if c < 0.55:
            return ("app", "-", [x, k]) if r.random() < 0.5 else ("app", "+", [k, x])
        if c < 0.7:
            return ("app", "*", [self.num(r.choice([2, 3, -2])), x])
        if c < 0.8:
            return ("app", "+", [x, x])
        if c < 0.9:
            return ("app", "-", [x, y])
        return ("app", "+", [x, y, k])

    def quotient(self, d=None):
        r = self.r
        d = d if d is not None else r.choice(self.divisors if r.random() < 0.8 else self.DIVISORS)
        q = ("app", r.choice(["div", "mod"]), [self.dividend(), self.num(d)])
        if r.random() < 0.1:                                     # A quotient of a quotient.
            q = ("app", r.choice(["div", "mod"]), [q, self.num(r.choice(self.DIVISORS))])
        return q

    def atom(self):
        r = self.r
        c = r.random()
        if c < 0.15:
            # A bound, often far enough from 0 that the first values do not hold.
            x = ("const", r.choice(self.nums)[0])
            return ("app", r.choice(["<=", ">=", "<", ">"]), [x, self.num(r.choice([-1, 1]) * r.randint(0, 20))])
        # Both sides often divide by the same number, so that their dividends are compared.
        d = r.choice(self.divisors if r.random() < 0.8 else self.DIVISORS)
        a = self.quotient(d)
        b = self.quotient(d if r.random() < 0.6 else None) if c < 0.8 else self.num(r.randint(-4, 4))
        return ("app", r.choice(["=", "distinct", "<=", ">=", "<", ">", "="]), [a, b])

    def assertion(self):
        if self.r.random() < 0.4:
            guard = "g%d" % len(self.bools)
            self.bools.append(guard)
            return ("app", "=>", [("const", guard), self.atom()])
        return self.atom()

    def assumptions(self):
        """Guards and negated guards assumed by a check-sat-assuming, as formulas."""
        r = self.r
        chosen = [g for g in self.bools if r.random() < 0.7]
        return [("const", g) if r.random() < 0.6 else ("app", "not", [("const", g)]) for g in chosen]


def make_divmod_script(seed, kind):
    r = random.Random(seed)
    g = DivModGen(r)
    logic = "QF_NIA" if kind == "niadivmod" else "QF_LIA"
    lines = ["(set-option :print-success false)", "(set-logic %s)" % logic]
    for x, _ in g.nums:
        lines.append("(declare-fun %s () Int)" % x)
    active = []

    def assert_some(n):
        for _ in range(n):
            f = g.assertion()
            for guard in g.bools:
                if "(declare-fun %s () Bool)" % guard not in lines:
                    lines.append("(declare-fun %s () Bool)" % guard)
            active.append(f)
            lines.append("(assert %s)" % text(f))

    checks = []

    def check():
        assumed = g.assumptions() if r.random() < 0.5 else None
        # The constants declared at the check, whose values get-value asks for; or get-model.
        names = None if r.random() < 0.5 else [x for x, _ in g.nums] + g.bools
        checks.append((len(lines), list(active) + (assumed or []), names))
        if assumed is None:
            lines.append("(check-sat)")
        else:
            lines.append("(check-sat-assuming (%s))" % " ".join(text(a) for a in assumed))

    assert_some(r.randint(3, 9))
    check()
    if r.random() < 0.4:
        lines.append("(push 1)")
        before, guards = len(active), len(g.bools)
        assert_some(r.randint(1, 3))
        check()
        # The pop takes the guards declared since the push away too.
        lines.append("(pop 1)")
        del active[before:]
        del g.bools[guards:]
        check()
    return logic, lines, checks, g


def check_divmod(args, seed, kind):
    """The divmod kinds: answers against z3, no unknown and no "Problem with" line, every model
    evaluated exactly and asserted back into z3."""
    logic, lines, checks, g = make_divmod_script(seed, kind)
    script = "\n".join(lines) + "\n"
    # z3 itself runs for minutes on a few of these scripts: a check it leaves undecided within
    # its limit takes sindralNIA's answer, whose model is still checked.
    z3 = [w for w in run(["z3", "-smt2", "-t:%d" % (REFERENCE_LIMIT * 4000)], script).split()
          if w in ("sat", "unsat", "unknown")]
    solver = [args.sindral] + args.method + ["-tlimit", str(args.tlimit), "-file"]
    out = run(solver, script)
    if "Problem with" in out:
        return "seed %d (%s): %s" % (seed, kind, out.strip().replace("\n", " | "))
    answers = out.split()
    if len(answers) != len(checks) or len(z3) != len(checks):
        return "seed %d (%s): %d checks, sindralNIA printed %r, z3 %r" % (seed, kind, len(checks), answers, z3)
    queried = list(lines)
    for i, (at, _, names) in reversed(list(enumerate(checks))):
        if answers[i] == "sat":
            queried.insert(at + 1, "(get-model)" if names is None else "(get-value (%s))" % " ".join(names))
    values_text = run(solver, "\n".join(queried) + "\n")
    if "Problem with" in values_text:
        return "seed %d (%s): %s" % (seed, kind, values_text.strip().replace("\n", " | "))
    blocks = [e for e in sexprs(values_text) if isinstance(e, list)]
    b = 0
    for i, (at, active, names) in enumerate(checks):
        a, ref = answers[i], z3[i]
        if a == "unknown" and args.arith_unknown_ok:
            continue
        if a not in ("sat", "unsat") or (ref != "unknown" and a != ref):
            return "seed %d (%s): check %d answered %s, z3 %s" % (seed, kind, i + 1, a, ref)
        if a != "sat":
            continue
        if b >= len(blocks):
            return "seed %d (%s): check %d: no values printed" % (seed, kind, i + 1)
        # get-model: (define-fun name () sort value); get-value: (name value).
        pairs = [[e[1], e[4]] if names is None else e for e in blocks[b]]
        b += 1
        env = {name: value_of(v) for name, v in pairs}
        try:
            for x, _ in g.nums:
                if env[x].denominator != 1:
                    return "seed %d (%s): check %d: Int %s = %s" % (seed, kind, i + 1, x, env[x])
            for f in active:
                if evaluate(f, env, {}) is not True:
                    return "seed %d (%s): check %d: the model %s falsifies %s" % (seed, kind, i + 1, pairs, text(f))
        except KeyError as e:
            return "seed %d (%s): check %d: no value for %s" % (seed, kind, i + 1, e)
        if not values_hold_for_z3(lines, active, pairs):
            return "seed %d (%s): check %d: the values %s do not hold for z3" % (seed, kind, i + 1, pairs)
    return ""


def make_script(seed, kind):
    """Returns (logic, lines, checks): lines of the script without queries; checks holds, per
    check-sat, the index of its line and the assertions active there."""
    if kind == "liraint":
        return make_toint_script(seed)
    r = random.Random(seed)
    g = Gen(r, kind)
    logic = {"bool": "QF_LIA", "lia": "QF_LIA", "liadiv": "QF_LIA", "liadivzero": "QF_LIA", "lra": "QF_LRA", "lira": "QF_LIRA",
             "liradiv": "QF_LIRA", "nia": "QF_NIA"}[kind]
    lines = ["(set-option :print-success false)", "(set-logic %s)" % logic]
    if CORES:
        lines.insert(1, "(set-option :produce-unsat-cores true)")
    if ASSUMPTIONS:
        lines.insert(1, "(set-option :produce-unsat-assumptions true)")
    for p in g.bools:
        lines.append("(declare-const %s Bool)" % p)
    for x, s in g.nums:
        lines.append("(declare-const %s %s)" % (x, s))
    if kind == "bool":
        for _ in range(r.randint(0, 2)):
            lines.append(g.definition())
    levels = [[]]
    checks = []
    depth = 3 if kind == "bool" else 2
    if kind == "nia" and r.random() < 0.5:
        # Declared bounds: a box on some constants, which the windows must respect.
        def num(v):
            return ("num", Fraction(v), str(v) if v >= 0 else "(- %d)" % -v)
        for x, _ in g.nums:
            if r.random() < 0.6:
                lo = r.randint(-8, 3)
                box = ("app", "<=", [num(lo), ("const", x), num(lo + r.randint(0, 12))])
                levels[-1].append(box)
                lines.append("(assert %s)" % text(box))
    for step in range(r.randint(6, 14) if RESETS else r.randint(2, 7)):
        # Nonlinear scripts check once, at the end: the second run that reads the values may stop
        # at another point of the search, and only its own answers say where values were printed.
        c = r.random() if kind != "nia" else 0
        if RESETS and step > 0 and r.random() < 0.15:
            # At whatever level: every level, assertion and name goes; the names may name again.
            levels = [[]]
            g.names = []
            lines.append("(reset-assertions)")
            continue
        if c < 0.5 or step == 0:
            f = g.formula(depth, g.nums)
            if (RESETS or (kind == "bool" and len(levels) == 1)) and r.random() < 0.2:
                name = "n%d" % len(g.names)
                f = ("named", f, name)
                levels[-1].append(f)
                lines.append("(assert %s)" % text(f))
                g.names.append(name)
                continue
            if CORES:
                f = ("named", f, "c%d" % step)
            levels[-1].append(f)
            if ASSUMPTIONS:
                guard = "g%d" % step
                g.guards[id(f)] = guard
                lines.append("(declare-const %s Bool)" % guard)
                lines.append("(assert (=> %s %s))" % (guard, text(f)))
            else:
                lines.append("(assert %s)" % text(f))
        elif c < 0.65:
            levels.append([])
            lines.append("(push 1)")
        elif c < 0.8 and len(levels) > 1:
            # The names of the level go with it (and may name again).
            gone = {f[2] for f in levels.pop() if f[0] == "named"}
            g.names = [n for n in g.names if n not in gone]
            lines.append("(pop 1)")
        else:
            checks.append((len(lines), [a for lv in levels for a in lv]))
            lines.append(check_command(g, checks[-1][1]))
    checks.append((len(lines), [a for lv in levels for a in lv]))
    lines.append(check_command(g, checks[-1][1]))
    return logic, lines, checks, g


def check_command(g, active):
    if not ASSUMPTIONS:
        return "(check-sat)"
    return "(check-sat-assuming (%s))" % " ".join(g.guards[id(f)] for f in active if id(f) in g.guards)


# ---- running -----------------------------------------------------------------------------------


BIG_NUMBERS = False      # --big-numbers
SECOND_REFERENCE = ("liraint",)   # Kinds also answered by cvc5, their models asserted back into z3.
CVC5 = shutil.which("cvc5")
REFERENCE_LIMIT = 5      # seconds, for the references of SECOND_REFERENCE kinds
CORES = False            # --cores
RESETS = False           # --resets
ASSUMPTIONS = False      # --assumptions
WALL_CLOCK_GUARD = 120   # seconds (--guard); the solvers' own limits count processor time only


class GuardExpired(Exception):
    """A run outlived the wall-clock guard (a starved machine, or a solver that hangs)."""


def run(cmd, script):
    with tempfile.NamedTemporaryFile("w", suffix=".smt2", prefix="sindral-diff-", delete=False) as f:
        f.write(script)
        path = f.name
    try:
        p = subprocess.run(cmd + [path], capture_output=True, text=True, timeout=WALL_CLOCK_GUARD)
        return p.stdout
    except subprocess.TimeoutExpired:
        raise GuardExpired("%s ran over the %d s wall-clock guard" % (os.path.basename(cmd[0]), WALL_CLOCK_GUARD))
    finally:
        os.unlink(path)


def sexprs(s):
    """Top-level s-expressions and atoms of s, as nested lists of strings."""
    out, stack, tok = [], [[]], ""
    for ch in s + " ":
        if ch in "() \n\t":
            if tok:
                stack[-1].append(tok)
                tok = ""
            if ch == "(":
                stack.append([])
            elif ch == ")":
                e = stack.pop()
                stack[-1].append(e)
        else:
            tok += ch
    return stack[0]


def value_of(e):
    if isinstance(e, str):
        if e in ("true", "false"):
            return e == "true"
        return Fraction(e)
    if e[0] == "-":
        return -value_of(e[1])
    if e[0] == "/":
        return value_of(e[1]) / value_of(e[2])
    raise ValueError(e)


def for_z3(lines):
    """The script as z3 reads it the same: z3 keeps the names of :named formulas through
    reset-assertions, so each reset's names get a suffix of their own there."""
    if not RESETS:
        return lines
    out, resets = [], 0
    for line in lines:
        resets += line == "(reset-assertions)"
        out.append(re.sub(r"\bn(\d+)\b", lambda m: "n%sr%d" % (m.group(1), resets), line))
    return out


def check_one(args, seed, kind):
    logic, lines, checks, g = make_script(seed, kind)
    script = "\n".join(lines) + "\n"
    second = kind in SECOND_REFERENCE
    # Both references stop on a limit of their own where they must: each leaves some of these
    # scripts undecided for ever. Their answers are then "unknown", and a model is still checked.
    z3cmd = ["z3", "-smt2"] + (["-t:%d" % (REFERENCE_LIMIT * 1000)] if second else [])
    z3 = [w for w in run(z3cmd, "\n".join(for_z3(lines)) + "\n").split() if w in ("sat", "unsat", "unknown")]
    if second and CVC5:
        # A second reference: where both decide, they agree, and the answer is theirs. cvc5
        # prints nothing for a check it stops at its limit.
        cvc5 = [w for w in run([CVC5, "--lang", "smt2", "--tlimit=%d" % (REFERENCE_LIMIT * 1000)], script).split()
                if w in ("sat", "unsat", "unknown")]
        cvc5 += ["unknown"] * (len(z3) - len(cvc5))
        for i, (a, b) in enumerate(zip(z3, cvc5)):
            if a != b and "unknown" not in (a, b):
                return "seed %d (%s): check %d: z3 %s, cvc5 %s" % (seed, kind, i + 1, a, b)
            if a == "unknown":
                z3[i] = b
    solver = [args.sindral] + args.method + ["-tlimit", str(args.tlimit), "-file"]
    answers = [w for w in run(solver, script).split()]
    names = g.bools + [x for x, _ in g.nums] + g.by_zero
    if len(answers) != len(checks) or len(z3) != len(checks):
        return "seed %d (%s): %d checks, sindralNIA printed %r, z3 %r" % (seed, kind, len(checks), answers, z3)
    # Second run: the values of every constant after each sat.
    queried = list(lines)
    for i, (at, _) in reversed(list(enumerate(checks))):
        if answers[i] == "sat":
            queried.insert(at + 1, "(get-value (%s))" % " ".join(names))
        elif answers[i] == "unsat" and CORES:
            queried.insert(at + 1, "(get-unsat-core)")
        elif answers[i] == "unsat" and ASSUMPTIONS:
            queried.insert(at + 1, "(get-unsat-assumptions)")
    values_text = run(solver, "\n".join(queried) + "\n")
    blocks = [e for e in sexprs(values_text) if isinstance(e, list)]
    if kind == "nia" and values_text.split()[:1] != ["sat"]:
        blocks = None   # The second run stopped before a model: the answers are still compared.
    b = 0
    arith = kind != "bool"
    for i, (at, active) in enumerate(checks):
        a, ref = answers[i], z3[i]
        if a == "unknown" and arith and args.arith_unknown_ok:
            continue
        if a not in ("sat", "unsat"):
            return "seed %d (%s): check %d answered %r (z3: %s)" % (seed, kind, i + 1, a, ref)
        if ref in ("sat", "unsat") and a != ref:
            return "seed %d (%s): check %d answered %s, z3 %s" % (seed, kind, i + 1, a, ref)
        if a == "unsat" and (CORES or ASSUMPTIONS):
            # The core alone: the named assertions it lists (or those of the assumptions), for z3.
            if b >= len(blocks):
                return "seed %d (%s): check %d: no core printed" % (seed, kind, i + 1)
            core = set(blocks[b])
            b += 1
            body = declarations(lines)
            if ASSUMPTIONS:
                body += ["(assert %s)" % text(f) for f in active if g.guards.get(id(f)) in core]
            elif RESETS:
                # Named formulas stand for themselves in later ones: each keeps its name, and one
                # outside the core is only defined.
                for f in active:
                    if f[0] == "named" and f[2] in core:
                        body.append("(assert %s)" % text(f))
                    elif f[0] == "named":
                        body.append("(define-fun %s () Bool %s)" % (f[2], text(f[1])))
            else:
                body += ["(assert %s)" % text(f[1]) for f in active if f[0] == "named" and f[2] in core]
            core_script = "\n".join(body) + "\n(check-sat)\n"
            verdict = run(z3cmd, core_script).split()[:1]
            if second and verdict == ["unknown"] and CVC5:
                verdict = run([CVC5, "--lang", "smt2", "--tlimit=%d" % (REFERENCE_LIMIT * 1000)], core_script).split()[:1]
            # z3 may answer unknown where a quotient by 0 stands in an assertion, and both
            # references may stop at their limit on the second reference's kinds; sat is a fault.
            undecided = verdict != ["sat"] and (kind == "liadivzero" or (second and verdict in ([], ["unknown"])))
            if verdict != ["unsat"] and not undecided:
                return "seed %d (%s): check %d: the core %s is satisfiable for z3" % (seed, kind, i + 1, sorted(core))
            continue
        if a != "sat" or blocks is None:
            continue
        if b >= len(blocks):
            return "seed %d (%s): check %d: no values printed" % (seed, kind, i + 1)
        env, quotients = {}, []
        for pair in blocks[b]:
            if isinstance(pair[0], list):
                quotients.append(pair)
            elif pair[1] != "unknown":
                env[pair[0]] = value_of(pair[1])
        b += 1
        if kind == "liadivzero":
            # A quotient by 0 has no value of its own here: z3 takes the printed ones.
            if not values_hold_for_z3(lines, active, blocks[b - 1]):
                return "seed %d (%s): check %d: the values %s do not hold for z3" % (seed, kind, i + 1, blocks[b - 1])
            continue
        for x, s in g.nums:
            if x in env and s == "Int" and env[x].denominator != 1:
                return "seed %d (%s): check %d: Int %s = %s" % (seed, kind, i + 1, x, env[x])
        for f in active:
            if f[0] == "named":
                env[f[2]] = None
        try:
            for f in active:
                v = evaluate(f, env, g.defs)
                if f[0] == "named":
                    env[f[2]] = v
                if v is not True:
                    return "seed %d (%s): check %d: the model falsifies %s" % (seed, kind, i + 1, text(f))
        except KeyError as e:
            return "seed %d (%s): check %d: no value for %s" % (seed, kind, i + 1, e)
        if second and not values_hold_for_z3(lines, active, blocks[b - 1]):
            # The values asserted back, for z3: the assertions must hold with them.
            return "seed %d (%s): check %d: the values %s do not hold for z3" % (seed, kind, i + 1, blocks[b - 1])
    return ""


def declarations(lines):
    """The script's declarations and options, without its assertions and commands."""
    return [l for l in lines if l.startswith(("(set-logic", "(declare-", "(define-"))]


def values_hold_for_z3(lines, active, pairs):
    """Whether the active assertions hold with every printed value asserted (quotients by 0
    included): z3 decides the ground problem."""
    body = declarations(lines) + ["(assert %s)" % text(f) for f in active]
    body += ["(assert (= %s %s))" % (render(t), render(v)) for t, v in pairs if v != "unknown"]
    return run(["z3", "-smt2"], "\n".join(body) + "\n(check-sat)\n").split()[:1] == ["sat"]


def check_omt(args, seed):
    """Minimises a linear objective over a few integer variables in a small box and compares the
    answer with brute force over the box; the reported values must hold and reach the optimum."""
    r = random.Random(seed)
    g = Gen(r, "lia")
    g.bools, g.nums = g.bools[:2], g.nums[:3]                   # Brute force stays small.
    box = 3
    lines = ["(set-option :print-success false)", "(set-logic QF_LIA)"]
    for x, _ in g.nums:
        lines.append("(declare-const %s Int)" % x)
    for p in g.bools:
        lines.append("(declare-const %s Bool)" % p)
    active = []
    for x, _ in g.nums:
        active.append(("app", "<=", [("num", Fraction(-box), "(- %d)" % box), ("const", x), ("num", Fraction(box), str(box))]))
    for _ in range(r.randint(1, 4)):
        active.append(g.formula(2, g.nums))
    for f in active:
        lines.append("(assert %s)" % text(f))
    objective = g.arith(2, "Int", g.nums)
    low, high = r.randint(-40, 0), r.randint(0, 40)
    lines.append("(check-omt %s %s %d)" % (text(objective), "(- %d)" % -low if low < 0 else str(low), high))
    names = [x for x, _ in g.nums] + g.bools
    best = None
    import itertools
    for values in itertools.product(range(-box, box + 1), repeat=len(g.nums)):
        for bits in itertools.product([False, True], repeat=len(g.bools)):
            env = dict(zip([x for x, _ in g.nums], map(Fraction, values)))
            env.update(zip(g.bools, bits))
            if all(evaluate(f, env, {}) for f in active):
                v = evaluate(objective, env, {})
                if low <= v <= high and (best is None or v < best):
                    best = v
    out = run([args.sindral, "-tlimit", "10", "-file"], "\n".join(lines) + "\n").split("\n")
    want = "unsat" if best is None else "(optimal %d)" % best
    if not out or out[0] != want:
        return "seed %d (omt): answered %r, brute force %s" % (seed, out[:1], want)
    if best is None:
        return ""
    lines.append("(get-value (%s))" % " ".join(names))
    blocks = [e for e in sexprs(run([args.sindral, "-tlimit", "10", "-file"], "\n".join(lines) + "\n")) if isinstance(e, list)]
    env = {pair[0]: value_of(pair[1]) for pair in blocks[-1] if pair[1] != "unknown"}
    try:
        if not all(evaluate(f, env, {}) is True for f in active) or evaluate(objective, env, {}) != best:
            return "seed %d (omt): the values %s do not reach the optimum %s" % (seed, env, best)
    except KeyError as e:
        return "seed %d (omt): no value for %s" % (seed, e)
    return ""


def check_omt_free(args, seed, kind="omtfree"):
    """check-omt over unbounded integer constants (the range of the objective alone is finite):
    the answer is z3's minimum between the bounds, and the reported values reach it."""
    r = random.Random(seed)
    g = Gen(r, "liadivzero" if kind == "omtdivzero" else "liadiv")
    lines = ["(set-option :print-success false)", "(set-logic QF_LIA)"]
    for x, _ in g.nums:
        lines.append("(declare-const %s Int)" % x)
    for p in g.bools:
        lines.append("(declare-const %s Bool)" % p)
    active = [g.formula(2, g.nums) for _ in range(r.randint(1, 4))]
    for f in active:
        lines.append("(assert %s)" % text(f))
    objective = g.arith(2, "Int", g.nums)
    if kind == "omtdivzero" and r.random() < 0.5:
        # The objective through a quotient by 0 too.
        q = ("app", r.choice(["div", "mod"]), [g.dividend(g.nums), ("num", Fraction(0), "0")])
        g.by_zero.append(text(q))
        objective = ("app", "+", [objective, q])
    low, high = r.randint(-40, 5), r.randint(0, 40)
    num = lambda v: "(- %d)" % -v if v < 0 else str(v)
    z3 = run(["z3", "-smt2"], "\n".join(lines + ["(assert (<= %s %s %s))" % (num(low), text(objective), num(high)),
                                                 "(minimize %s)" % text(objective), "(check-sat)", "(get-objectives)"]) + "\n")
    words = z3.split()
    if words[:1] == ["unsat"]:
        want = "unsat"
    elif words[:1] == ["sat"]:
        try:
            objectives = [e for e in sexprs(z3) if isinstance(e, list)][0]
            want = "(optimal %d)" % value_of(objectives[1][1])
        except (ValueError, IndexError, TypeError):
            return ""                                            # No finite optimum for z3.
    else:
        return ""
    lines.append("(check-omt %s %s %d)" % (text(objective), num(low), high))
    names = [x for x, _ in g.nums] + g.bools + g.by_zero
    lines.append("(get-value (%s))" % " ".join(names))
    out = run([args.sindral, "-tlimit", str(args.tlimit), "-file"], "\n".join(lines) + "\n")
    first = out.split("\n")[0]
    if args.arith_unknown_ok and first == "unknown":
        return ""
    # At the time limit a model that is not proved optimal ("(cost v)") may stand, if it holds.
    timed_out = args.arith_unknown_ok and first.startswith("(cost ") and want != "unsat"
    if timed_out:
        want = first
    if first != want:
        return "seed %d (%s): answered %r, z3 %s" % (seed, kind, first, want)
    if want == "unsat":
        return ""
    blocks = [e for e in sexprs(out) if isinstance(e, list)]
    if kind == "omtdivzero":
        # The printed values, quotients by 0 included, hold and reach the optimum for z3.
        reached = ("app", "=", [objective, ("num", Fraction(int(want.split()[1][:-1])), num(int(want.split()[1][:-1])))])
        if not values_hold_for_z3(lines, active + [reached], blocks[-1]):
            return "seed %d (%s): the values %s do not reach %s for z3" % (seed, kind, blocks[-1], want)
        return ""
    env = {pair[0]: value_of(pair[1]) for pair in blocks[-1] if pair[1] != "unknown"}
    try:
        reached = ("(cost %s)" if timed_out else "(optimal %s)") % evaluate(objective, env, {})
        if not all(evaluate(f, env, {}) is True for f in active) or reached != want:
            return "seed %d (omtfree): the values %s do not reach %s" % (seed, env, want)
    except KeyError as e:
        return "seed %d (omtfree): no value for %s" % (seed, e)
    return ""


# ---- planted problems --------------------------------------------------------------------------
# (name, expected answer, declarations and assertions). The sat ones need windows far beyond the
# first ones; the unsat ones are refuted by the sign and growth clauses outside the windows, or by
# windows that reach declared bounds.
PLANTED = [
    ("x*y = 391 with x, y >= 2", "sat",
     "(declare-const x Int)(declare-const y Int)(assert (= (* x y) 391))(assert (>= x 2))(assert (>= y 2))"),
    ("x^3 * y^2 = 1152", "sat",
     "(declare-const x Int)(declare-const y Int)(assert (= (* x x x y y) 1152))(assert (> x 1))(assert (> y 1))"),
    ("a square far out: x*x = 1369", "sat",
     "(declare-const x Int)(assert (= (* x x) 1369))"),
    ("a negative factor: x*y = -221, x < -1, y > 1", "sat",
     "(declare-const x Int)(declare-const y Int)(assert (= (* x y) (- 221)))(assert (< x (- 1)))(assert (> y 1))"),
    ("declared bounds hold the windows: x*y = 84 in [5, 20]", "sat",
     "(declare-const x Int)(declare-const y Int)(assert (<= 5 x 20))(assert (<= 5 y 20))(assert (= (* x y) 84))(assert (< x y))"),
    ("declared bounds refute: x*y = 83 in [2, 40]", "unsat",
     "(declare-const x Int)(declare-const y Int)(assert (<= 2 x 40))(assert (<= 2 y 40))(assert (= (* x y) 83))"),
    ("x*x < 0", "unsat", "(declare-const x Int)(assert (< (* x x) 0))"),
    ("x*y > 0 with x > 0 and y < 0", "unsat",
     "(declare-const x Int)(declare-const y Int)(assert (> (* x y) 0))(assert (> x 0))(assert (< y 0))"),
    ("x*x*x < 0 with x >= 0", "unsat", "(declare-const x Int)(assert (< (* x x x) 0))(assert (>= x 0))"),
    ("x*x = 2", "unsat", "(declare-const x Int)(assert (= (* x x) 2))"),
    ("div and mod are integer quotient and remainder", "sat",
     "(declare-const x Int)(assert (= (div x 3) 4))(assert (= (mod x 3) 2))(assert (= (div (- x) 5) (- 3)))"),
    ("a quotient by an unknown", "sat",
     "(declare-const x Int)(declare-const y Int)(assert (= (div x y) 7))(assert (> y 2))(assert (< x 30))"),
    ("a quotient by 0 is still a function", "unsat",
     "(declare-const x Int)(declare-const y Int)(assert (= x y))(assert (not (= (div x 0) (div y 0))))"),
]

PLANTED_MIXED = [
    ("a real co-factor: n*r = 7/2 with n >= 5", "sat",
     "(declare-const n Int)(declare-const r Real)(assert (= (* n r) (/ 7 2)))(assert (>= n 5))(assert (<= r 1))"),
    ("a real co-factor that must be negative", "unsat",
     "(declare-const n Int)(declare-const r Real)(assert (> (* n r) 0))(assert (> n 0))(assert (< r 0))"),
]


def check_planted(args):
    failures = []
    cases = [("QF_NIA", c) for c in PLANTED] + [("QF_NIRA", c) for c in PLANTED_MIXED]
    for logic, (name, expected, body) in cases:
        script = "(set-option :print-success false)(set-logic %s)%s(check-sat)" % (logic, body)
        ref = run(["z3", "-smt2"], script).split()[:1]
        if ref != [expected]:
            failures.append("planted %r: z3 says %s, the table %s" % (name, ref, expected))
            continue
        names = [w.split()[0] for w in body.split("(declare-const ")[1:]]
        out = run([args.sindral] + args.method + ["-tlimit", str(args.tlimit), "-file"],
                  script + "(get-value (%s))" % " ".join(names)).split("\n")
        if out[0] != expected:
            failures.append("planted %r: answered %r, expected %s" % (name, out[0], expected))
            continue
        if expected != "sat":
            continue
        # The values, put back into the problem, must satisfy it: z3 decides the ground problem.
        pairs = [e for e in sexprs("\n".join(out[1:])) if isinstance(e, list)][0]
        fixed = script.replace("(check-sat)", "".join(
            "(assert (= %s %s))" % (pair[0], render(pair[1])) for pair in pairs) + "(check-sat)")
        if run(["z3", "-smt2"], fixed).split()[:1] != ["sat"]:
            failures.append("planted %r: the values %s do not satisfy it" % (name, pairs))
    return failures


def render(e):
    return e if isinstance(e, str) else "(" + " ".join(render(x) for x in e) + ")"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sindral", required=True)
    ap.add_argument("--kind", choices=["bool", "lia", "liadiv", "liadivzero", "lra", "lira", "liradiv", "liraint", "nia",
                                       "omt", "omtfree", "omtdivzero", "divmod", "niadivmod", "planted"],
                    action="append")
    ap.add_argument("--method", action="append", default=[], help="a nonlinear method option of sindralNIA")
    ap.add_argument("--tlimit", type=int, default=10, help="sindralNIA's time limit, seconds")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=500)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--arith-unknown-ok", action="store_true")
    ap.add_argument("--big-numbers", action="store_true", help="numbers near the word boundaries, up to 2^128")
    ap.add_argument("--cores", action="store_true", help="named assertions, unsat cores on, every core checked")
    ap.add_argument("--assumptions", action="store_true",
                    help="guarded assertions, checks assuming the guards, every set of unsat assumptions checked")
    ap.add_argument("--resets", action="store_true",
                    help="reset-assertions at any level, and :named formulas at any level, their names given again")
    ap.add_argument("--show", type=int, help="print the script of this seed and stop")
    ap.add_argument("--guard", type=int, default=WALL_CLOCK_GUARD, help="wall-clock limit of one run, seconds")
    ap.add_argument("--tableau", choices=["sparse", "dense"],
                    help="force this form of the simplex tableau (small scripts get the dense one by default)")
    args = ap.parse_args()
    if args.tableau:
        os.environ["SINDRAL_TABLEAU_FORM"] = args.tableau
    globals()["WALL_CLOCK_GUARD"] = args.guard
    globals()["BIG_NUMBERS"] = args.big_numbers
    globals()["CORES"] = args.cores
    globals()["RESETS"] = args.resets
    globals()["ASSUMPTIONS"] = args.assumptions
    kinds = args.kind or ["bool"]
    if args.show is not None:
        make = make_divmod_script if kinds[0] in ("divmod", "niadivmod") else make_script
        print("\n".join(make(args.show, kinds[0])[1]))
        return 0
    if kinds == ["planted"]:
        failures = check_planted(args)
        for f in failures:
            print(f)
        print("%d planted problems, %d failures" % (len(PLANTED) + len(PLANTED_MIXED), len(failures)))
        return 1 if failures else 0
    jobs = [(args.seed * 100003 + i, k) for k in kinds for i in range(args.count)]

    def check(job):
        seed, kind = job
        try:
            if kind in ("omtfree", "omtdivzero"):
                return check_omt_free(args, seed, kind)
            if kind in ("divmod", "niadivmod"):
                return check_divmod(args, seed, kind)
            return check_omt(args, seed) if kind == "omt" else check_one(args, seed, kind)
        except GuardExpired as e:
            return "seed %d (%s): %s" % (seed, kind, e)

    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for msg in pool.map(check, jobs):
            if msg:
                failures.append(msg)
    for f in failures[:20]:
        print(f)
    print("%d scripts (%s), %d failures" % (len(jobs), ",".join(kinds), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
