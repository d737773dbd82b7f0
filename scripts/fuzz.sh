#!/usr/bin/env bash
# Runs the readers' fuzz targets (fuzz/, preset "fuzz") for SECONDS each, at most JOBS (default 4)
# at a time: scripts/fuzz.sh SECONDS [target...], the targets named without "fuzz-"; all of them
# when none is named. Each target starts from its corpus under build/fuzz/corpus/<target>, seeded
# from the examples, the test fixtures, fuzz/seeds/<target> and the problem collection
# (SUITE_COLLECTION, default ../shared/data beside the source tree, where present). A finding is
# written to build/fuzz/findings/<target>/ and makes the script fail; its log is printed. FUZZ_SEED
# fixes libFuzzer's random seed (CI does). An input that takes over twenty seconds in this
# instrumented build counts as a hang: the module readers' term search is memoised (each place,
# context and guard is read once per term), so a garbled module with many mixfix operators no
# longer backtracks without a bound, and nothing any reader does should come near that.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
seconds=${1:?usage: scripts/fuzz.sh SECONDS [target...]}
shift
jobs=${JOBS:-4}
collection=${SUITE_COLLECTION:-../shared/data}
[[ $collection = /* ]] || collection=$here/$collection

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${BUILD_JOBS:-$(nproc)}" --target fuzzers >/dev/null
bin=build/fuzz/bin

all=()
for f in fuzz/*.cpp; do all+=("$(basename "$f" .cpp)"); done
targets=("$@")
((${#targets[@]})) || targets=("${all[@]}")

# The files each target starts from: its own seeds, and the files of its kind in the examples, the
# test fixtures and the collection.
seedsOf() {
    [ ! -d "fuzz/seeds/$1" ] || find "fuzz/seeds/$1" -type f
    local places=(examples tests/data corvane/tests/data)
    [ -d "$collection" ] && places+=("$collection")
    case $1 in
        corvane-tpdb)                find "${places[@]}" -type f -name '*.trs' ;;
        corvane-module|quarm-module) find "${places[@]}" -type f \( -name '*.maude' -o -name '*.obj' \) ;;
        smtlib2)                     find "${places[@]}" -type f -name '*.smt2' ;;
        tarvik)                      echo examples/products.txt ;;
    esac
}

runOne() {
    local t=$1 corpus=build/fuzz/corpus/$1 findings=build/fuzz/findings/$1
    mkdir -p "$corpus" "$findings"
    seedsOf "$t" | while read -r f; do cp -n "$f" "$corpus/$(cksum <"$f" | cut -d' ' -f1)" 2>/dev/null || true; done
    if "$bin/fuzz-$t" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
           -artifact_prefix="$findings/" -print_final_stats=1 ${FUZZ_SEED:+-seed="$FUZZ_SEED"} "$corpus" >"build/fuzz/$t.log" 2>&1; then
        echo "fuzz-$t: no finding in ${seconds}s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/$t.log" | grep -o '[0-9]*$') runs)"
    else
        echo "fuzz-$t: FINDING (build/fuzz/$t.log, $findings)"
        tail -60 "build/fuzz/$t.log"
        return 1
    fi
}

status=0
for t in "${targets[@]}"; do
    [ -x "$bin/fuzz-$t" ] || { echo "fuzz.sh: no target $t" >&2; status=1; continue; }
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n || status=1; done
    runOne "$t" &
done
while (($(jobs -rp | wc -l) > 0)); do wait -n || status=1; done
exit $status
