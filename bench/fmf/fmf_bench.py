#!/usr/bin/env python3
"""Old against new finite model finder stand-in on theories that corvane wrote.

Each theory in the benchmark folder (*.in, or *.in.gz) runs as corvane runs it: the finder on
the file (mace4 -c -f), then, when it reports a model, the formatter on the finder's output
(interpformat cooked -f). Both builds run every theory --repeat times; the CPU time (user +
system) of a call is the smallest of its runs. The outputs of the two builds must be
byte-identical: any difference is printed and makes the exit status 1.

Not part of the tests: run it by hand, e.g.
    bench/fmf/fmf_bench.py OLD_BIN_DIR build/release/bin [--cases bench/fmf/cases] [--repeat 3]
where each BIN_DIR holds mace4 and interpformat.
"""

import argparse
import gzip
import os
import statistics
import sys
import tempfile


def cpu_run(argv, stdout_path):
    """Runs argv with its output in stdout_path; (exit status, CPU seconds)."""
    with open(stdout_path, "wb") as out, open(os.devnull, "wb") as err:
        pid = os.fork()
        if pid == 0:
            os.dup2(out.fileno(), 1)
            os.dup2(err.fileno(), 2)
            try:
                os.execv(argv[0], argv)
            finally:
                os._exit(127)
        _, status, usage = os.wait4(pid, 0)
    return os.waitstatus_to_exitcode(status), usage.ru_utime + usage.ru_stime


def found(output):
    """Whether the finder's last count line counts a model, as corvane reads it."""
    count = b""
    for line in output.split(b"\n"):
        if line.startswith(b"Exiting with "):
            count = line[len(b"Exiting with "):].split(b" ")[0]
    return count.isdigit() and int(count) > 0


def call(bin_dir, theory, folder):
    """One call as corvane makes it: (finder output, formatter output or None, CPU seconds)."""
    answer = os.path.join(folder, "answer.out")
    code, seconds = cpu_run([os.path.join(bin_dir, "mace4"), "-c", "-f", theory], answer)
    with open(answer, "rb") as f:
        output = f.read()
    model = None
    if found(output):
        cooked = os.path.join(folder, "model.out")
        _, more = cpu_run([os.path.join(bin_dir, "interpformat"), "cooked", "-f", answer], cooked)
        seconds += more
        with open(cooked, "rb") as f:
            model = f.read()
    return (code, output, model), seconds


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--cases", default=os.path.join(here, "cases"))
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()

    names = sorted(n for n in os.listdir(args.cases) if n.endswith(".in") or n.endswith(".in.gz"))
    times = {"old": [], "new": []}
    differ = 0
    with tempfile.TemporaryDirectory(prefix="fmf-bench-") as folder:
        for name in names:
            path = os.path.join(args.cases, name)
            if name.endswith(".gz"):
                path = os.path.join(folder, name[:-3])
                with gzip.open(os.path.join(args.cases, name), "rb") as f, open(path, "wb") as out:
                    out.write(f.read())
            results = {}
            for build in ("old", "new"):
                best = None
                for _ in range(args.repeat):
                    result, seconds = call(getattr(args, build), path, folder)
                    best = seconds if best is None else min(best, seconds)
                    if build in results and results[build] != result:
                        print(f"{name}: {build} answers differently on two runs")
                    results[build] = result
                times[build].append(best)
            if results["old"] != results["new"]:
                differ += 1
                print(f"{name}: the outputs differ")
            print(f"{name}\t{times['old'][-1] * 1000:.1f} ms\t{times['new'][-1] * 1000:.1f} ms"
                  f"\t{'model' if results['old'][2] is not None else 'none'}", flush=True)
    for build in ("old", "new"):
        t = times[build]
        print(f"{build}: {len(t)} calls, median {statistics.median(t) * 1000:.1f} ms, total {sum(t):.2f} s")
    print(f"{differ} of {len(names)} theories answered differently")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
