#!/bin/sh
# The proof job of corvane on the largest problems of the TPDB collection, and on two generated
# problems with sides 16,000 symbols deep: answer, wall-clock seconds and peak memory of the
# proof job, beside those of --cops on the same file (reading and printing alone), and the
# ratio of the two peaks; the last line gives the greatest ratio over the largest collection
# problems against the bound of 20 (a proof of millions of lines is printed step by step).
#
# Not part of the tests: run it by hand, e.g.
#   bench/corvane/run_proof_bench.sh build/release/bin/corvane [count] [seconds]
# The collection is looked for where SUITE_COLLECTION points (default ../shared/data beside the
# source tree).
set -eu
prog=$(realpath "$1")
count=${2:-10}
limit=${3:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
data=${SUITE_COLLECTION:-$root/../shared/data}
case $data in /*) ;; *) data=$root/$data ;; esac
tpdb=$data/tpdb
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-bench.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import sys
n = 16000
with open(sys.argv[1] + "/deep-left.trs", "w") as f:
    f.write("(VAR x)\n(RULES\n" + "f(" * n + "x" + ")" * n + " -> x\n)\n")
with open(sys.argv[1] + "/deep-right.trs", "w") as f:
    f.write("(VAR x)\n(RULES\nf(s(x)) -> g(" + "s(" * n + "x" + ")" * n + ")\ng(s(s(x))) -> f(x)\n)\n")
PY

# One run: the first line of the output (or the exit status), seconds and peak KB.
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/out" 2> /dev/null && rc=0 || rc=$?
  answer=$(head -n 1 "$work/out")
  [ "$rc" = 0 ] || answer="exit $rc"
  printf "%s\t%s" "${answer:-none}" "$(tr ' ' '\t' < "$work/time" | tail -n 1)"
}

printf "problem\tbytes\tanswer\tseconds\tpeak KB\tcops seconds\tcops peak KB\tpeak ratio\n"
{
  find "$tpdb" -name '*.trs' -not -path '*TRS_Outermost*' -printf '%s %p\n' | sort -rn | head -n "$count" | cut -d' ' -f2-
  echo "$work/deep-left.trs"
  echo "$work/deep-right.trs"
} | while IFS= read -r file; do
  proof=$(measure timeout "$limit" "$prog" -t "$limit" -i "$file")
  cops=$(measure "$prog" --cops -i "$file")
  name=${file#"$tpdb"/}
  name=${name#"$work"/}
  ratio=$(printf "%s\t%s\n" "$proof" "$cops" | awk -F'\t' '$6 > 0 { printf "%.1f", $3 / $6 }')
  printf "%s\t%s\t%s\t%s\t%s\n" "$name" "$(wc -c < "$file")" "$proof" "$(echo "$cops" | cut -f2-)" "${ratio:--}"
done | tee "$work/table"
awk -F'\t' '$1 !~ /^deep-/ && $8 != "-" && $8 + 0 > worst { worst = $8 + 0; name = $1 }
             END { printf "greatest peak ratio over the collection problems: %s (%s); bound 20\n", worst, name }' "$work/table"
