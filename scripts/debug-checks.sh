#!/usr/bin/env bash
# The simplex solver checks every invariant of its tableau, bounds and values after each check and
# backtrack, but only in debug builds (the check costs a pass over the tableau). This builds
# sindralNIA and its unit tests in debug mode (preset "debug") and runs them, then the generated
# linear and optimisation scripts of the differential tests, which force branches and cuts; a
# broken invariant aborts the program with the invariant's name on standard output. The scripts
# also have every optimum the solver finds confirmed by z3 (SINDRAL_OUTSIDE_CHECKS=1), which the
# unit tests leave out: a process per optimisation step is too slow for their time limits.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
count=${1:-400}
jobs=${JOBS:-$(nproc)}

cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs" --target sindralNIA sindral_tests >/dev/null
build/debug/bin/sindral_tests --gtest_filter='-*Collection*' --gtest_brief=1
for kind in lia lra lira omt; do
    SINDRAL_OUTSIDE_CHECKS=1 python3 tests/e2e/sindralNIA-differential/differential.py --sindral build/debug/bin/sindralNIA \
        --kind "$kind" --seed 31 --count "$count" --jobs "$jobs"
done
