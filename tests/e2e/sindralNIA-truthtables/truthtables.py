#!/usr/bin/env python3
"""Every Boolean formula of a few small shapes, answered by sindralNIA and compared with its truth
table, which is worked out here from the formula alone.

The shapes share and repeat their parts, where flattening takes each part once:
  one node   a connective over items drawn, repetitions allowed, from the leaves and their
             negations (not, and and or of two and three items, xor, =>, = and distinct of two and
             three, ite);
  two nodes  (let ((a N)) M): N a node over one leaf and its negation (over the negation alone
             in the SMT-LIB 1 runs), M a node over a, (not a) and, in the SMT-LIB 2 runs, one
             further leaf, so that a is taken once, twice or three times, negated or not.
Each formula is checked as it is and negated.

Leaves (--kind):
  bool   Boolean constants; a row of the truth table is an assignment of all of them
  atoms  the atoms (= x 18) and (> x 18) of an integer x, whose rows are x = 17, 18, 19 (one of
         each region of x that the atoms tell apart)

Roads (--road):
  2      SMT-LIB 2 scripts, each formula between push and pop: a check-sat, then a
         check-sat-assuming of each row of its truth table (bool: the row's literals; atoms: a
         Boolean g17, g18 or g19 that implies x = 17, 18 or 19), every sat followed by get-value
         of the constants, which after an assumption must be the row's own; the logic goes
         round QF_LIA, QF_NIA, QF_LRA and QF_IDL (QF_LIA and QF_NIA for atoms) from script to script
  1      an SMT-LIB 1 benchmark for each formula (flet for let, iff, implies, if_then_else; = and
         distinct of Booleans written with iff and xor), its model read from the -model file

Every answer must be the table's (sat where some row holds, unsat where none does; never unknown,
never a "Problem with" line or anything on the error stream, exit code 1), and every model must
make the formula true, evaluated here.

--size small is the run of the regular suite; --size large takes three Boolean leaves in the
nodes, and the two nodes over every node of two leaves (both atoms for atoms), a sweep to run by
hand (with more --jobs).
Exit status 0 when every answer and model agrees, 1 otherwise.
"""

import argparse
import concurrent.futures
import itertools
import os
import shutil
import subprocess
import sys
import tempfile

GUARD = 120                 # Seconds: one run of the program, a wall-clock guard only.
FORMULAS_PER_SCRIPT = 400

# ---- formulas --------------------------------------------------------------------------------
# ("leaf", i) the i-th leaf; ("ref", name) a let-bound name; (op, [items]) a connective;
# ("let", name, bound, body).

BINARY = ["and", "or", "xor", "=>", "=", "distinct"]
TERNARY = ["and", "or", "=", "distinct"]


def nodes(pool):
    """Every node of one connective over items of pool, repetitions allowed."""
    out = [("not", [a]) for a in pool]
    out += [(op, list(args)) for op in BINARY for args in itertools.product(pool, repeat=2)]
    out += [(op, list(args)) for op in TERNARY for args in itertools.product(pool, repeat=3)]
    out += [("ite", list(args)) for args in itertools.product(pool, repeat=3)]
    return out


def with_negations(items):
    return items + [("not", [a]) for a in items]


def formulas(leaves, bound_leaves, body_extra, road):
    """The shapes over the given leaves (indices), each formula as it is and negated."""
    one = nodes(with_negations([("leaf", i) for i in leaves]))
    a = ("ref", "a")
    body_pool = [a, ("not", [a])] + ([("leaf", i) for i in body_extra] if road == 2 else [])
    bound = nodes(with_negations([("leaf", i) for i in bound_leaves])) if road == 2 else \
        nodes([("not", [("leaf", i)]) for i in bound_leaves])
    two = [("let", "a", n, m) for n in bound for m in nodes(body_pool)]
    return [g for f in one + two for g in (f, ("not", [f]))]


def evaluate(f, row, env=None):
    """The value of f where leaf i has the value row[i]."""
    env = env or {}
    k = f[0]
    if k == "leaf":
        return row[f[1]]
    if k == "ref":
        return env[f[1]]
    if k == "let":
        inner = dict(env)
        inner[f[1]] = evaluate(f[2], row, env)
        return evaluate(f[3], row, inner)
    v = [evaluate(a, row, env) for a in f[1]]
    if k == "not":
        return not v[0]
    if k == "and":
        return all(v)
    if k == "or":
        return any(v)
    if k == "xor":
        return v[0] != v[1]
    if k == "=>":
        return (not v[0]) or v[1]
    if k == "=":
        return all(v[i] == v[i + 1] for i in range(len(v) - 1))
    if k == "distinct":
        return all(v[i] != v[j] for i in range(len(v)) for j in range(i + 1, len(v)))
    if k == "ite":
        return v[1] if v[0] else v[2]
    raise ValueError(k)


def smtlib2(f, leaf_texts):
    k = f[0]
    if k == "leaf":
        return leaf_texts[f[1]]
    if k == "ref":
        return f[1]
    if k == "let":
        return "(let ((%s %s)) %s)" % (f[1], smtlib2(f[2], leaf_texts), smtlib2(f[3], leaf_texts))
    return "(%s %s)" % (k, " ".join(smtlib2(a, leaf_texts) for a in f[1]))


def smtlib1(f, leaf_texts):
    k = f[0]
    if k == "leaf":
        return leaf_texts[f[1]]
    if k == "ref":
        return "$" + f[1]
    if k == "let":
        return "(flet ($%s %s) %s)" % (f[1], smtlib1(f[2], leaf_texts), smtlib1(f[3], leaf_texts))
    a = [smtlib1(x, leaf_texts) for x in f[1]]
    if k == "=":
        pairs = ["(iff %s %s)" % (a[i], a[i + 1]) for i in range(len(a) - 1)]
        return pairs[0] if len(pairs) == 1 else "(and %s)" % " ".join(pairs)
    if k == "distinct":
        pairs = ["(xor %s %s)" % (a[i], a[j]) for i in range(len(a)) for j in range(i + 1, len(a))]
        return pairs[0] if len(pairs) == 1 else "(and %s)" % " ".join(pairs)
    name = {"=>": "implies", "ite": "if_then_else"}.get(k, k)
    return "(%s %s)" % (name, " ".join(a))


# ---- leaves ----------------------------------------------------------------------------------


class Booleans:
    """Leaf i is the constant names[i]; a row is an assignment of all of them."""

    def __init__(self, count):
        self.names = ["p", "q", "r"][:count]
        self.texts = self.names
        self.rows = [list(r) for r in itertools.product([False, True], repeat=count)]
        self.logics = ["QF_LIA", "QF_NIA", "QF_LRA", "QF_IDL"]

    def declarations2(self):
        return "".join("(declare-fun %s () Bool)" % n for n in self.names)

    def declarations1(self):
        return ":extrapreds (%s)" % " ".join("(%s)" % n for n in self.names)

    def shown(self):
        return self.names

    def row_of_values(self, values):
        """The row a model gives: values maps each name to its printed value."""
        row = []
        for n in self.names:
            if values.get(n) not in ("true", "false"):
                return None
            row.append(values[n] == "true")
        return row

    def row_check(self, row):
        """The commands that check one row; the check is the last."""
        literals = " ".join(n if v else "(not %s)" % n for n, v in zip(self.names, row))
        return "(check-sat-assuming (%s))" % literals, ""

    def model_agrees(self, row, values):
        return self.row_of_values(values) == row


class Atoms:
    """Leaf 0 is (= x 18), leaf 1 (> x 18); the rows are x = 17, 18, 19, one of each region."""

    samples = [17, 18, 19]

    def __init__(self):
        self.texts = ["(= x 18)", "(> x 18)"]
        self.rows = [[x == 18, x > 18] for x in self.samples]
        self.logics = ["QF_LIA", "QF_NIA"]

    def declarations2(self):
        return "(declare-fun x () Int)" + "".join("(declare-fun g%d () Bool)(assert (=> g%d (= x %d)))" % (x, x, x)
                                                  for x in self.samples)

    def declarations1(self):
        return ":extrafuns ((x Int))"

    def shown(self):
        return ["x"]

    def row_of_values(self, values):
        x = integer(values.get("x"))
        return None if x is None else [x == 18, x > 18]

    def row_check(self, row):
        return "(check-sat-assuming (g%d))" % self.samples[self.rows.index(row)], ""

    def model_agrees(self, row, values):
        return integer(values.get("x")) == self.samples[self.rows.index(row)]


def integer(text):
    if text is None:
        return None
    t = text.replace("(", " ").replace(")", " ").split()
    try:
        if len(t) == 2 and t[0] == "-":
            return -int(t[1])
        if len(t) == 1:
            return int(t[0])
    except ValueError:
        pass
    return None


# ---- reading the responses ---------------------------------------------------------------------


def tokens(text):
    out, word = [], ""
    for c in text:
        if c in "()" or c.isspace():
            if word:
                out.append(word)
                word = ""
            if c in "()":
                out.append(c)
        else:
            word += c
    if word:
        out.append(word)
    return out


class Responses:
    """The responses of a run, read in the order of its commands."""

    def __init__(self, text):
        self.t = tokens(text)
        self.i = 0

    def sexpr(self):
        if self.i >= len(self.t):
            return None
        if self.t[self.i] != "(":
            self.i += 1
            return self.t[self.i - 1]
        depth, start = 0, self.i
        while self.i < len(self.t):
            depth += {"(": 1, ")": -1}.get(self.t[self.i], 0)
            self.i += 1
            if depth == 0:
                return " ".join(self.t[start:self.i])
        return None

    def answer(self):
        a = self.sexpr()
        return a if a in ("sat", "unsat", "unknown") else "%r where an answer was due" % a

    def values(self):
        """The pairs of a get-value response, or None."""
        if self.i >= len(self.t) or self.t[self.i] != "(":
            return None
        self.i += 1
        out = {}
        while self.i < len(self.t) and self.t[self.i] == "(":
            self.i += 1
            name = self.sexpr()
            value = self.sexpr()
            if self.i >= len(self.t) or self.t[self.i] != ")":
                return None
            self.i += 1
            out[name] = value
        if self.i >= len(self.t) or self.t[self.i] != ")":
            return None
        self.i += 1
        return out


# ---- the runs --------------------------------------------------------------------------------


def run(program, args, folder):
    """The standard output, and what is wrong with the way the run ended ("" if nothing); None for
    the output of a run that did not end."""
    try:
        p = subprocess.run([program] + args, capture_output=True, text=True, timeout=GUARD, cwd=folder)
    except subprocess.TimeoutExpired:
        return None, "ran over the %d s wall-clock guard" % GUARD
    if p.returncode != 1 or p.stderr:
        return p.stdout, "exit code %d, error stream %r" % (p.returncode, p.stderr[:300])
    return p.stdout, ""


def road2(program, leaves, batch, logic, folder):
    """One script of a batch of formulas; the failures, each a line."""
    script = ["(set-option :print-success false)(set-option :produce-models true)(set-logic %s)" % logic,
              leaves.declarations2()]
    query = "(get-value (%s))" % " ".join(leaves.shown())
    expected = []                           # (formula, row or None, answer) per check, in order.
    for f in batch:
        table = [evaluate(f, r) for r in leaves.rows]
        script.append("(push 1)(assert %s)(check-sat)%s" % (smtlib2(f, leaves.texts), query if any(table) else ""))
        expected.append((f, None, "sat" if any(table) else "unsat"))
        for row, holds in zip(leaves.rows, table):
            check, after = leaves.row_check(row)
            script.append(check + (query if holds else "") + after)
            expected.append((f, row, "sat" if holds else "unsat"))
        script.append("(pop 1)")
    fd, path = tempfile.mkstemp(prefix="truthtables-", suffix=".smt2", dir=folder)
    with os.fdopen(fd, "w") as out:
        out.write("\n".join(script) + "\n")
    try:
        stdout, ended = run(program, ["-file", path], folder)
    finally:
        os.remove(path)
    if stdout is None:
        return ["%s: %s" % (logic, ended)]
    failures = []
    if "Problem with" in stdout:
        failures.append("%s: a \"Problem with\" line: %s" % (logic, stdout[stdout.find("Problem with"):][:200]))
    r = Responses(stdout)
    for f, row, answer in expected:
        where = "%s %s%s" % (logic, smtlib2(f, leaves.texts), "" if row is None else " in the row %s" % row)
        got = r.answer()
        if got != answer:
            failures.append("%s: %s, the table says %s" % (where, got, answer))
            break                            # An error response ends the run; the rest says nothing.
        if answer != "sat":
            continue
        values = r.values()
        model = None if values is None else leaves.row_of_values(values)
        if model is None:
            failures.append("%s: no values of the leaves after sat" % where)
            break
        if not evaluate(f, model) or (row is not None and not leaves.model_agrees(row, values)):
            failures.append("%s: the values %s do not make it true" % (where, values))
    if ended and not failures:
        failures.append("%s: %s" % (logic, ended))
    return failures


def road1(program, leaves, f, folder):
    table = [evaluate(f, r) for r in leaves.rows]
    answer = "sat" if any(table) else "unsat"
    text = smtlib1(f, leaves.texts)
    benchmark = "(benchmark b :logic QF_LIA %s :formula %s)\n" % (leaves.declarations1(), text)
    fd, path = tempfile.mkstemp(prefix="truthtables-", suffix=".smt", dir=folder)
    with os.fdopen(fd, "w") as out:
        out.write(benchmark)
    model = path + ".model"
    try:
        stdout, ended = run(program, ["-smtlib", "1", "-file", path, "-model", model], folder)
        values = {}
        if os.path.exists(model):
            with open(model) as m:
                for line in m:
                    t = tokens(line)
                    if len(t) >= 4 and t[0] == "(" and t[-1] == ")":
                        values[t[1]] = " ".join(t[2:-1])
    finally:
        for p in (path, model):
            if os.path.exists(p):
                os.remove(p)
    if stdout is None or stdout != answer + "\n":
        return ["%s: %r, the table says %s %s" % (text, stdout and stdout[:300], answer, ended)]
    if answer == "sat":
        row = leaves.row_of_values(values)
        if row is None or not evaluate(f, row):
            return ["%s: the model %s does not make it true" % (text, values)]
    return ["%s: %s" % (text, ended)] if ended else []


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sindral", required=True)
    ap.add_argument("--kind", choices=["bool", "atoms"], default="bool")
    ap.add_argument("--road", type=int, choices=[1, 2], default=2)
    ap.add_argument("--size", choices=["small", "large"], default="small")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--show", action="store_true", help="print the formulas and stop")
    a = ap.parse_args()
    a.sindral = os.path.abspath(a.sindral)      # The runs start in a folder of their own.

    if a.kind == "bool":
        leaves = Booleans(3 if a.size == "large" else 2)
        one = list(range(len(leaves.names)))
        bound = [0, 1] if a.size == "large" else [0]
        extra = [len(leaves.names) - 1]
    else:
        leaves = Atoms()
        one, bound, extra = [0, 1], [0, 1] if a.size == "large" else [0], [1]
    fs = formulas(one, bound, extra, a.road)
    if a.show:
        for f in fs:
            print((smtlib2 if a.road == 2 else smtlib1)(f, leaves.texts))
        return 0

    folder = tempfile.mkdtemp(prefix="truthtables-")
    failures = []
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
            if a.road == 2:
                batches = [fs[i:i + FORMULAS_PER_SCRIPT] for i in range(0, len(fs), FORMULAS_PER_SCRIPT)]
                jobs = [pool.submit(road2, a.sindral, leaves, b, leaves.logics[n % len(leaves.logics)], folder)
                        for n, b in enumerate(batches)]
            else:
                jobs = [pool.submit(road1, a.sindral, leaves, f, folder) for f in fs]
            for j in jobs:
                failures += j.result()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    checks = len(fs) * (1 + len(leaves.rows)) if a.road == 2 else len(fs)
    for line in failures[:30]:
        print(line)
    print("%d formulas (%s, SMT-LIB %d, %s), %d checks, %d failures" %
          (len(fs), a.kind, a.road, a.size, checks, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
