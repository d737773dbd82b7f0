#!/usr/bin/env python3
"""Benchmark of the polynomial reduction-pair route's linear solving: every candidate engine on
every benchmark of bench/route/benchmarks (the SMT-LIB 1.2 benchmarks tarvik writes, captured by
capture.sh), one after the other in one run (per benchmark every engine in turn), one process per
benchmark under a wall-clock limit.

The engines: z3 as the old script called it (the SMT-LIB 2 translation, no logic set), z3 with
settings for linear problems (the logic set; the older simplex; a preprocessing tactic; no
relevancy; no phase caching), cvc5, cvc4, sindralNIA on the SMT-LIB 1.2 text, and the stand-in
programs themselves as tarvik calls them (those of --bin, and of --old-bin), whole calls.

Every answer is checked. A "sat" answer comes with the values of all the benchmark's variables,
and the benchmark's formula is evaluated under them exactly (with fractions): a model that does
not satisfy it is a wrong answer. The stand-ins print the input variables only: the benchmark
with those values fixed must stay satisfiable to cvc5. An "unsat" answer must agree with another engine: it is wrong
when another engine's model satisfies the benchmark, and unconfirmed when no other engine
answered "unsat" as well. Prints per engine the benchmarks decided, the wrong and unconfirmed
answers, the total and median time, the time on the benchmarks that every engine decided, and
the count of benchmarks on which the engine was slower than the first engine (z3 as called
today) by more than a tenth; --detail FILE writes one line per benchmark and engine.

Not part of the tests: run it by hand, e.g.
    bench/route/route_bench.py --bin build/release/bin [--old-bin OLD/bin] [--limit 30] [--engines z3-today,standin]
"""

import argparse
import gzip
import os
import statistics
import subprocess
import sys
import tempfile
import time
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))


# ---- S-expressions ----

def tokens(text):
    out = []
    for line in text.splitlines():
        line = line.split(";", 1)[0]
        out.extend(line.replace("(", " ( ").replace(")", " ) ").split())
    return out


def parse_all(text):
    toks = tokens(text)
    pos = 0
    result = []
    while pos < len(toks):
        e, pos = parse_one(toks, pos)
        result.append(e)
    return result


def parse_one(toks, pos):
    # Iterative: the formulas are long flat conjunctions, but nesting may be deep.
    stack = []
    while True:
        t = toks[pos]
        pos += 1
        if t == "(":
            stack.append([])
            continue
        if t == ")":
            e = stack.pop()
        else:
            e = t
        if not stack:
            return e, pos
        stack[-1].append(e)


# ---- The benchmark ----

class Benchmark:
    def __init__(self, name, problem, den, dec, form):
        self.name, self.problem, self.den = name, problem, den
        self.text = dec + form
        b = parse_all(self.text)[0]
        assert b[0] == "benchmark"
        self.logic = "QF_LIA"
        self.decls = []  # (name, sort)
        self.preds = []
        self.formulas = []
        i = 2
        while i < len(b):
            a = b[i]
            if a == ":logic":
                self.logic = b[i + 1]
            elif a == ":extrafuns":
                for d in b[i + 1]:
                    self.decls.append((d[0], d[-1]))
            elif a == ":extrapreds":
                for d in b[i + 1]:
                    self.preds.append(d[0])
            elif a in (":formula", ":assumption"):
                self.formulas.append(b[i + 1])
            i += 2

    def names(self):
        return [n for n, _ in self.decls] + self.preds


def value_of(e):
    """A value term of an engine's model: numerals, decimals, (- v), (/ a b), true, false."""
    if isinstance(e, str):
        if e == "true":
            return True
        if e == "false":
            return False
        return Fraction(e)
    if e[0] == "-" and len(e) == 2:
        return -value_of(e[1])
    if e[0] == "/" and len(e) == 3:
        return value_of(e[1]) / value_of(e[2])
    raise ValueError("not a value: %r" % (e,))


def evaluate(e, model):
    """Exact value of an SMT-LIB 1.2 term or formula (iteratively, in post-order)."""
    work = [(e, False)]
    values = []
    while work:
        t, done = work.pop()
        if isinstance(t, str):
            if t in model:
                values.append(model[t])
            elif t == "true":
                values.append(True)
            elif t == "false":
                values.append(False)
            else:
                try:
                    values.append(Fraction(t))
                except ValueError:
                    raise KeyError("no value for " + t)
            continue
        if not done:
            work.append((t, True))
            for a in reversed(t[1:]):
                work.append((a, False))
            continue
        n = len(t) - 1
        args = values[len(values) - n:] if n else []
        del values[len(values) - n:]
        op = t[0]
        if op == "and":
            v = all(args)
        elif op == "or":
            v = any(args)
        elif op == "not":
            v = not args[0]
        elif op in ("iff", "="):
            v = all(a == args[0] for a in args[1:])
        elif op == "implies":
            v = (not args[0]) or args[1]
        elif op == "xor":
            v = args[0] != args[1]
        elif op in ("if_then_else", "ite"):
            v = args[1] if args[0] else args[2]
        elif op == "distinct":
            v = len(set(args)) == len(args)
        elif op in ("<", "<=", ">", ">="):
            cmp = {"<": lambda a, b: a < b, "<=": lambda a, b: a <= b,
                   ">": lambda a, b: a > b, ">=": lambda a, b: a >= b}[op]
            v = all(cmp(args[i], args[i + 1]) for i in range(n - 1))
        elif op == "+":
            v = sum(args, Fraction(0))
        elif op == "*":
            v = Fraction(1)
            for a in args:
                v *= a
        elif op == "~":
            v = -args[0]
        elif op == "-":
            v = -args[0] if n == 1 else args[0] - sum(args[1:], Fraction(0))
        elif op == "/":
            v = args[0] / args[1]
        else:
            raise ValueError("unknown operator " + op)
        values.append(v)
    return values[0]


def model_holds(b, model):
    for n, sort in b.decls:
        if n not in model:
            return "no value for " + n
        if sort == "Int" and (isinstance(model[n], bool) or model[n].denominator != 1):
            return "a fraction for the integer " + n
    try:
        for f in b.formulas:
            if evaluate(f, model) is not True:
                return "the formula is false"
    except (KeyError, ValueError, ZeroDivisionError) as e:
        return str(e)
    return None


# ---- Translation to SMT-LIB 2 ----

OPS = {"~": "-", "iff": "=", "implies": "=>", "if_then_else": "ite"}


def smt2_term(e, under_div=False):
    out = []
    work = [(e, under_div)]
    while work:
        t, div = work.pop()
        if isinstance(t, str):
            out.append(t + ".0" if div and t.isdigit() and t != ")" else t)
            continue
        if len(t) == 1 and t[0] in ("and", "or"):
            out.append("true" if t[0] == "and" else "false")
            continue
        op = OPS.get(t[0], t[0])
        out.append("(" + op)
        work.append((")", False))
        for a in reversed(t[1:]):
            work.append((a, div or op == "/"))
            work.append((" ", False))
    return "".join(out)


def smt2_script(b, logic=True, options=(), check="(check-sat)"):
    lines = list(options)
    if logic:
        lines.append("(set-logic %s)" % b.logic)
    lines.append("(set-option :produce-models true)") if logic else None
    for n, sort in b.decls:
        lines.append("(declare-fun %s () %s)" % (n, sort))
    for p in b.preds:
        lines.append("(declare-fun %s () Bool)" % p)
    for f in b.formulas:
        lines.append("(assert %s)" % smt2_term(f))
    lines.append(check)
    if b.names():
        lines.append("(get-value (%s))" % " ".join(b.names()))
    return "\n".join(lines) + "\n"


def read_smt2_answer(out):
    """The answer word and the model of a get-value reply (None without one)."""
    exprs = parse_all(out)
    word = next((e for e in exprs if e in ("sat", "unsat", "unknown")), "unknown")
    model = None
    if word == "sat":
        for e in exprs:
            if isinstance(e, list) and e and isinstance(e[0], list):
                model = {}
                for pair in e:
                    model[pair[0]] = value_of(pair[1])
    return word, model


# ---- Engines ----

def run(cmd, limit, stdin=None):
    start = time.monotonic()
    try:
        p = subprocess.run(cmd, input=stdin, capture_output=True, text=True, timeout=limit)
        return p.stdout + p.stderr, time.monotonic() - start, False
    except subprocess.TimeoutExpired:
        return "", time.monotonic() - start, True


class Engine:
    def __init__(self, name, solve):
        self.name, self.solve = name, solve


def smt2_engine(name, cmd, **script):
    def solve(b, limit, tmp):
        out, took, timed_out = run(cmd, limit, smt2_script(b, **script))
        if timed_out:
            return "timeout", None, took
        word, model = read_smt2_answer(out)
        return word, model, took
    return Engine(name, solve)


def standin_engine(name, script):
    """tarvik's whole call of the solver script: its values are those of the input variables only
    (divided by the denominator), checked in model_holds_partially."""
    def solve(b, limit, tmp):
        dec, form = os.path.join(tmp, "b.dec"), os.path.join(tmp, "b.form")
        split = b.text.index(":formula")
        split = b.text.index("(and", split) + len("(and")
        with open(dec, "w") as f:
            f.write(b.text[:split])
        with open(form, "w") as f:
            f.write(b.text[split:])
        cmd = [script, dec, form] if b.den == "1" else [script[:-3] + "Den.sh", b.den, dec, form]
        out, took, timed_out = run(cmd, limit)
        if timed_out:
            return "timeout", None, took
        lines = out.splitlines()
        if lines[:1] == ["+NO Solution:"]:
            return "unsat", None, took
        if lines[:1] != ["+SOLUTION:"] or "-" not in lines:
            return "unknown", None, took
        model = {}
        for l in lines[1:lines.index("-")]:
            n, v = l[1:].split("=")
            model[PARTIAL + "s_" + n] = Fraction(v) * int(b.den)
        return "sat", model, took
    return Engine(name, solve)


PARTIAL = "?"  # Marks a model that gives only the input variables.


def model_holds_partially(b, model, limit):
    """The input variables' values fixed, the benchmark must stay satisfiable (to cvc5, which is
    neither of the candidates the stand-ins are built on)."""
    fixed = dict((n[len(PARTIAL):], v) for n, v in model.items())
    inputs = [n for n, _ in b.decls if n.startswith("s_")]
    if sorted(fixed) != sorted(inputs):
        return "not the input variables"
    def numeral(v):
        t = "(/ %d %d)" % (abs(v.numerator), v.denominator) if v.denominator != 1 else str(abs(v.numerator))
        return "(- %s)" % t if v < 0 else t
    script = smt2_script(b).replace("(check-sat)", "".join(
        "(assert (= %s %s))\n" % (n, numeral(v)) for n, v in fixed.items()) + "(check-sat)")
    out, _, timed_out = run(["cvc5", "--lang", "smt2", "--produce-models"], max(limit, 60), script)
    word = read_smt2_answer(out)[0]
    return None if word == "sat" else "the values fixed, the benchmark is " + ("open" if timed_out else word)


def sindral_engine(exe):
    def solve(b, limit, tmp):
        path = os.path.join(tmp, "b.smt")
        model_path = os.path.join(tmp, "b.model")
        with open(path, "w") as f:
            f.write(b.text)
        if os.path.exists(model_path):
            os.remove(model_path)
        out, took, timed_out = run([exe, "-file", path, "-smtlib", "1", "-model", model_path], limit)
        if timed_out:
            return "timeout", None, took
        word = next((w for w in out.split() if w in ("sat", "unsat", "unknown")), "unknown")
        model = None
        if word == "sat" and os.path.exists(model_path):
            model = {}
            for e in parse_all(open(model_path).read()):
                model[e[0]] = value_of(e[1])
        return word, model, took
    return Engine("sindralNIA", solve)


def engines(bin_dir, old_bin):
    z3 = ["z3", "-in", "-smt2"]
    es = [
        smt2_engine("z3-today", z3, logic=False),
        smt2_engine("z3-logic", z3),
        smt2_engine("z3-simplex", z3, options=["(set-option :smt.arith.solver 2)"]),
        smt2_engine("z3-tactic", z3, check="(check-sat-using (then simplify propagate-values solve-eqs smt))"),
        smt2_engine("z3-norelevancy", z3, options=["(set-option :smt.relevancy 0)"]),
        smt2_engine("z3-nopolarity", z3, options=["(set-option :smt.phase_selection 0)"]),
        smt2_engine("cvc5", ["cvc5", "--lang", "smt2", "--produce-models"]),
        smt2_engine("cvc4", ["/usr/bin/cvc4", "--lang", "smt2", "--produce-models"]),
    ]
    sindral = os.path.join(bin_dir, "sindralNIA") if bin_dir else None
    if sindral and os.access(sindral, os.X_OK):
        es.append(sindral_engine(sindral))
    for name, folder in (("standin", bin_dir), ("standin-old", old_bin)):
        script = os.path.join(folder, "callyices.sh") if folder else None
        if script and os.access(script, os.X_OK):
            es.append(standin_engine(name, script))
    return es


# ---- The run ----

def load(folder):
    rows = [l.rstrip("\n").split("\t") for l in open(os.path.join(folder, "index.tsv"))][1:]
    result = []
    for name, problem, den, captured, seconds in rows:
        def read(ext):
            path = os.path.join(folder, name + "." + ext)
            if os.path.exists(path + ".gz"):
                return gzip.open(path + ".gz", "rt").read()
            return open(path).read()
        result.append(Benchmark(name, problem, den, read("dec"), read("form")))
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", help="the built programs (sindralNIA and the stand-ins)")
    ap.add_argument("--old-bin", help="the programs of an earlier build, for its stand-ins")
    ap.add_argument("--benchmarks", default=os.path.join(HERE, "benchmarks"))
    ap.add_argument("--limit", type=float, default=30.0)
    ap.add_argument("--engines", help="comma-separated names (default: all)")
    ap.add_argument("--only", help="comma-separated benchmark names")
    ap.add_argument("--detail", help="file for one line per benchmark and engine")
    ap.add_argument("--list-slower", metavar="ENGINE",
                    help="list the benchmarks on which ENGINE is slower than the first engine")
    a = ap.parse_args()
    bs = load(a.benchmarks)
    if a.only:
        keep = set(a.only.split(","))
        bs = [b for b in bs if b.name in keep]
    es = engines(a.bin, a.old_bin)
    if a.engines:
        wanted = a.engines.split(",")
        es = [e for e in es if e.name in wanted]
    results = {}  # (engine, benchmark) -> (word, model problem or None, seconds)
    # Benchmark by benchmark, every engine in turn: a machine whose speed drifts during the run
    # then weighs on all engines alike.
    with tempfile.TemporaryDirectory(prefix="route-bench") as tmp:
        for i, b in enumerate(bs):
            for e in es:
                word, model, took = e.solve(b, a.limit, tmp)
                bad = None
                if word == "sat":
                    bad = ("no model" if model is None else
                           model_holds_partially(b, model, a.limit) if any(k.startswith(PARTIAL) for k in model)
                           else model_holds(b, model))
                results[e.name, b.name] = (word, bad, took)
            if (i + 1) % 50 == 0:
                print("%d benchmarks done" % (i + 1), file=sys.stderr, flush=True)

    names = [e.name for e in es]
    verdict = {}
    for b in bs:
        good_sat = [n for n in names if results[n, b.name][0] == "sat" and results[n, b.name][1] is None]
        unsat = [n for n in names if results[n, b.name][0] == "unsat"]
        for n in names:
            word, bad, _ = results[n, b.name]
            if word == "sat":
                verdict[n, b.name] = "wrong: " + bad if bad else "ok"
            elif word == "unsat":
                verdict[n, b.name] = ("wrong: another engine's model holds" if good_sat else
                                      "ok" if len(unsat) > 1 else "unconfirmed")
            else:
                verdict[n, b.name] = word
    all_decided = [b.name for b in bs
                   if all(verdict[n, b.name] == "ok" for n in names)]
    base = names[0]
    print("%d benchmarks (%d sat, %d unsat by some engine), limit %.0f s; %d decided by every engine"
          % (len(bs), sum(any(results[n, b.name][0] == "sat" for n in names) for b in bs),
             sum(any(results[n, b.name][0] == "unsat" for n in names) for b in bs), a.limit, len(all_decided)))
    print("%-12s %8s %6s %6s %6s %11s %9s %11s %10s %8s" % (
        "engine", "decided", "sat", "unsat", "wrong", "unconfirmed", "total s", "median ms", "common s", "slower"))
    for n in names:
        decided = [b.name for b in bs if verdict[n, b.name] == "ok"]
        times = [results[n, x][2] for x in decided]
        wrong = sum(verdict[n, b.name].startswith("wrong") for b in bs)
        unconf = sum(verdict[n, b.name] == "unconfirmed" for b in bs)
        total = sum(results[n, b.name][2] for b in bs)
        common = sum(results[n, x][2] for x in all_decided)
        slower = sum(1 for x in all_decided if results[n, x][2] > 1.1 * results[base, x][2] + 0.005)
        print("%-12s %8d %6d %6d %6d %11d %9.2f %11.1f %10.2f %8d" % (
            n, len(decided), sum(results[n, x][0] == "sat" for x in decided),
            sum(results[n, x][0] == "unsat" for x in decided), wrong, unconf, total,
            1000 * statistics.median(times) if times else 0, common, slower))
    for b in bs:
        for n in names:
            if verdict[n, b.name].startswith("wrong"):
                print("WRONG %s on %s: %s" % (n, b.name, verdict[n, b.name]))
    if a.list_slower in names:
        n = a.list_slower
        print("benchmarks on which %s is slower than %s (seconds):" % (n, base))
        for b in bs:
            mine, theirs = results[n, b.name][2], results[base, b.name][2]
            if mine > 1.1 * theirs + 0.005:
                print("  %-24s %-52s %8.3f %8.3f  %s" % (b.name, b.problem, mine, theirs, results[n, b.name][0]))
    if a.detail:
        with open(a.detail, "w") as f:
            f.write("benchmark\tproblem\t" + "\t".join(names) + "\n")
            for b in bs:
                f.write("%s\t%s\t%s\n" % (b.name, b.problem, "\t".join(
                    "%s %.3f" % (verdict[n, b.name], results[n, b.name][2]) for n in names)))
    return 1 if any(v.startswith("wrong") for v in verdict.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
