#!/usr/bin/env python3
"""The SAT engine of sindralNIA against minisat, side by side in one run.

Random 3-SAT at the threshold (ratio 4.26, six formulas per size, 200, 250 and 300 variables by
default; the formulas of ../shared/tools/sat-compare.sh) is written as SMT-LIB 2 (QF_LIA, so the
engine runs with its theory link as in every arithmetic check) and as DIMACS. Each formula is run
by sindralNIA and by minisat one after the other, so that both see the same load; with
--baseline a second sindralNIA build (say, the one before a change) runs beside them. Times are
processor seconds of the child process (user + system), which a loaded machine disturbs less than
wall-clock time. Per size the script prints the totals, the ratio of sindralNIA's time to
minisat's, the conflicts of both, and the time per conflict and per propagation. A baseline must
find the same conflicts and decisions: the speed work keeps the search.

The second table runs the Boolean-heavy files of the SMT collection (the files whose last check
takes 4000 decisions or more) with sindralNIA, the baseline and z3.

Not part of the tests: run it by hand, e.g.
    bench/sat/run_minisat_compare.py --sindral build/release/bin/sindralNIA --baseline /tmp/old/sindralNIA
minisat and z3 come from Debian's packages (apt-get install minisat z3).
"""

import argparse
import os
import random
import re
import resource
import shutil
import subprocess
import sys
import tempfile

# Files of the collection whose last check takes 4000 decisions or more.
BOOLEAN_HEAVY = [
    "QF_NIA/natt__AProVE_06_div_notCeTermin-bb367f49f742.smt2",
    "QF_NIA/natt__Transformed_CSR_04_LISTUTILITIES_nokinds_FR-6895faaf3e94.smt2",
    "QF_NIA/natt__Transformed_CSR_04_OvConsOS_nokinds-noand_FR-261187300f43.smt2",
    "QF_LIA/sfseeds__QF_LIA__unsat__cut_lemma_02_003.smt2",
    "QF_LIA/sfseeds__QF_LIA__unsat__cut_lemma_01_002.smt2",
    "QF_NIA/natt__AProVE_08_parting05_maxsort-a13e59d56dc9.smt2",
    "QF_NIA/natt__Transformed_CSR_04_LengthOfFiniteLists_nokinds_iGM-bb11e3418969.smt2",
    "QF_NIA/natt__AProVE_10_challenge_fab-be47f2b79a91.smt2",
    "QF_NIA/natt__Secret_06_TRS_toList-d6a1fe5782e0.smt2",
    "QF_NIA/natt__Transformed_CSR_04_LISTUTILITIES_nosorts-noand_Z-5092da0d6b44.smt2",
    "QF_NIA/natt__Zantema_15_ex07-005b71d1a329.smt2",
    "QF_NIA/natt__Transformed_CSR_04_ExSec4_2_DLMMU04_GM-84d944c51db9.smt2",
    "QF_NIA/natt__Transformed_CSR_04_LengthOfFiniteLists_nosorts_iGM-8449096aaac4.smt2",
]


def random_3sat(n, seed):
    """The clauses of sat-compare.sh's formula for n variables and this seed."""
    r = random.Random(n * 100 + seed)
    clauses = []
    for _ in range(int(4.26 * n)):
        clauses.append([v if r.random() < .5 else -v for v in r.sample(range(1, n + 1), 3)])
    return clauses


def write_formula(tmp, n, seed):
    clauses = random_3sat(n, seed)
    smt = ["(set-logic QF_LIA)"] + [f"(declare-fun p{i} () Bool)" for i in range(1, n + 1)]
    smt += ["(assert (or " + " ".join(f"p{v}" if v > 0 else f"(not p{-v})" for v in c) + "))" for c in clauses]
    smt += ["(check-sat)", "(get-info :all-statistics)"]
    base = os.path.join(tmp, f"r{n}_{seed}")
    with open(base + ".smt2", "w") as f:
        f.write("\n".join(smt) + "\n")
    with open(base + ".cnf", "w") as f:
        f.write(f"p cnf {n} {len(clauses)}\n" + "".join(" ".join(map(str, c)) + " 0\n" for c in clauses))
    return base


def run_timed(cmd, limit):
    """(output, processor seconds of the child, finished in time). Runs are sequential, so the
    growth of the usage of all waited-for children is this child's."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    try:
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=limit).stdout
        finished = True
    except subprocess.TimeoutExpired:
        out, finished = "", False
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return out, (cpu if finished else limit), finished


def sindral_figures(out):
    stats = dict(re.findall(r":(\w+) (\S+)", out))
    words = out.split()
    answer = words[0] if words and words[0] in ("sat", "unsat") else "unknown"
    return answer, int(stats.get("conflicts", 0)), int(stats.get("decisions", 0)), int(stats.get("unitProps", 0))


def minisat_figures(out):
    def grab(key):
        m = re.search(rf"^{key}\s*:\s*(\d+)", out, re.M)
        return int(m.group(1)) if m else 0
    answer = "sat" if "\nSATISFIABLE" in out else "unsat" if "UNSATISFIABLE" in out else "unknown"
    return answer, grab("conflicts"), grab("decisions"), grab("propagations")


def per(seconds, count):
    return f"{1e6 * seconds / count:.2f}" if count else "-"


def random_table(args, tmp):
    solvers = [("sindralNIA", args.sindral)] + ([("baseline", args.baseline)] if args.baseline else [])
    print("random 3-SAT, ratio 4.26, 6 formulas per size; processor seconds; us = microseconds")
    failures = 0
    for n in args.sizes:
        totals = {name: [0.0, 0, 0, 0] for name, _ in solvers + [("minisat", None)]}
        for seed in range(6):
            base = write_formula(tmp, n, seed)
            answers = {}
            for name, exe in solvers:
                out, cpu, ok = run_timed([exe, "-success", "false", "-tlimit", "0", "-file", base + ".smt2"], args.timeout)
                answer, conflicts, decisions, props = sindral_figures(out) if ok else ("timeout", 0, 0, 0)
                answers[name] = (answer, conflicts, decisions)
                t = totals[name]
                t[0] += cpu; t[1] += conflicts; t[2] += decisions; t[3] += props
            out, cpu, ok = run_timed([args.minisat, base + ".cnf"], args.timeout)
            answer, conflicts, decisions, props = minisat_figures(out) if ok else ("timeout", 0, 0, 0)
            answers["minisat"] = (answer,)
            t = totals["minisat"]
            t[0] += cpu; t[1] += conflicts; t[2] += decisions; t[3] += props
            if len({a[0] for a in answers.values()}) != 1:
                failures += 1
                print(f"  answers differ on n={n} seed {seed}: {answers}", file=sys.stderr)
            if args.baseline and answers["sindralNIA"] != answers["baseline"]:
                failures += 1
                print(f"  the search changed on n={n} seed {seed}: {answers['sindralNIA']} against "
                      f"{answers['baseline']} (answer, conflicts, decisions)", file=sys.stderr)
        ms = totals["minisat"]
        line = [f"n={n}"]
        for name, _ in solvers:
            t = totals[name]
            line.append(f"{name} {t[0]:.2f} s ({t[1]} conflicts, {per(t[0], t[1])} us/conflict, "
                        f"{per(t[0], t[3])} us/prop)")
        line.append(f"minisat {ms[0]:.2f} s ({ms[1]} conflicts, {per(ms[0], ms[1])} us/conflict, "
                    f"{per(ms[0], ms[3])} us/prop)")
        print("  ".join(line))
        ratio = f"ratio to minisat {totals['sindralNIA'][0] / ms[0]:.2f}" if ms[0] > 0 else ""
        if args.baseline and totals["baseline"][0] > 0:
            ratio += (f", baseline to minisat {totals['baseline'][0] / ms[0]:.2f}"
                      f", sindralNIA to baseline {totals['sindralNIA'][0] / totals['baseline'][0]:.2f}")
        print(f"      {ratio}")
    return failures


def smt_table(args):
    if not args.collection or not os.path.isdir(os.path.join(args.collection, "smt")):
        print("\n(no SMT collection: pass --collection to run its Boolean-heavy files)")
        return 0
    z3 = shutil.which("z3")
    solvers = [("sindralNIA", args.sindral)] + ([("baseline", args.baseline)] if args.baseline else [])
    print(f"\nBoolean-heavy files of the SMT collection; processor seconds")
    head = "".join(f"{name:>12}" for name, _ in solvers) + (f"{'z3':>10}" if z3 else "")
    print(f"{'file':<64}{head}")
    totals = {name: 0.0 for name, _ in solvers}
    totals["z3"] = 0.0
    failures = 0
    for rel in BOOLEAN_HEAVY:
        path = os.path.join(args.collection, "smt", rel)
        if not os.path.exists(path):
            continue
        row, answers = [], set()
        for name, exe in solvers:
            out, cpu, ok = run_timed([exe, "-success", "false", "-file", path], args.timeout)
            answers.add(out.split()[0] if ok and out.split() else "unknown")
            totals[name] += cpu
            row.append(f"{cpu:>12.2f}")
        if z3:
            out, cpu, ok = run_timed([z3, path], args.timeout)
            totals["z3"] += cpu
            row.append(f"{cpu:>10.2f}")
        if len(answers) != 1:
            failures += 1
            print(f"  answers differ on {rel}: {answers}", file=sys.stderr)
        print(f"{os.path.basename(rel)[:63]:<64}{''.join(row)}")
    tot = "".join(f"{totals[name]:>12.2f}" for name, _ in solvers) + (f"{totals['z3']:>10.2f}" if z3 else "")
    print(f"{'total':<64}{tot}")
    if args.baseline and totals["baseline"] > 0:
        print(f"      sindralNIA to baseline {totals['sindralNIA'] / totals['baseline']:.2f}")
    if z3 and totals["z3"] > 0:
        print(f"      sindralNIA to z3 {totals['sindralNIA'] / totals['z3']:.2f}")
    return failures


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "build", "release", "bin", "sindralNIA")
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sindral", default=default, help="the sindralNIA program")
    ap.add_argument("--baseline", help="a second sindralNIA program to run beside it")
    ap.add_argument("--minisat", default=shutil.which("minisat") or "minisat")
    ap.add_argument("--collection",
                    default=os.environ.get("SUITE_COLLECTION") or os.path.join(here, "..", "..", "..", "shared", "data"),
                    help="the folder holding the SMT collection (smt/); SUITE_COLLECTION by default")
    ap.add_argument("--sizes", type=int, nargs="+", default=[200, 250, 300])
    ap.add_argument("--timeout", type=float, default=300.0, help="seconds per run")
    ap.add_argument("--no-smt", action="store_true", help="only the random formulas")
    args = ap.parse_args()
    if not shutil.which(args.minisat):
        print("minisat not found: apt-get install minisat", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="sat-compare-") as tmp:
        failures = random_table(args, tmp)
    if not args.no_smt:
        failures += smt_table(args)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
