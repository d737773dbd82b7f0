#!/usr/bin/env python3
"""Runs every case labelled "unit" with its test executable copied into a folder of its own,
where none of the suite's programs lie beside it, and PATH holds only the system's folders: a
case that needs a built program (the prover, a solver, a stand-in) fails there, and belongs with
the end-to-end tests, which depend on the programs they run.

usage: unit_runs_no_program.py BUILD_DIR"""
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile

build = sys.argv[1]
listing = subprocess.run(["ctest", "--test-dir", build, "-N", "-L", "unit", "--show-only=json-v1"],
                         check=True, capture_output=True, text=True).stdout
# The cases of the built test executables; the checks run by python or cmake start no program of ours.
built = os.path.realpath(build) + os.sep
tests = [t for t in json.loads(listing)["tests"]
         if "command" in t and os.path.realpath(t["command"][0]).startswith(built)]
# The copies live in the build folder, and the cases make their temporaries there too.
with tempfile.TemporaryDirectory(prefix="unit-alone-", dir=os.path.realpath(build)) as alone:
    copies = {}
    for t in tests:
        exe = t["command"][0]
        if exe not in copies:
            copies[exe] = shutil.copy2(exe, alone)
    env = dict(os.environ, PATH="/usr/local/bin:/usr/bin:/bin", TMPDIR=alone)

    def run(t):
        command = [copies[t["command"][0]]] + t["command"][1:]
        cwd = next((p["value"] for p in t.get("properties", []) if p["name"] == "WORKING_DIRECTORY"), alone)
        done = subprocess.run(command, cwd=cwd, env=env, capture_output=True, timeout=600)
        return t["name"], done.returncode

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        failed = sorted(name for name, code in pool.map(run, tests) if code != 0)
print(f"{len(tests)} unit cases run without the suite's programs, {len(failed)} failed")
for name in failed:
    print(f"  {name}: runs a built program; label it e2e (E2E and PROGRAMS in suite_tests)")
sys.exit(1 if failed else 0)
