#!/bin/sh
# The prover's speed over whole categories of the collection, an older build beside a newer one:
#   bench/route/sweep.sh OUT_FOLDER OLD_CORVANE NEW_CORVANE LOOPHUNT [seconds=30] [jobs=16]
#       [sample=100] [long=120] [categories="TRS_Standard TRS_Innermost"]
# 1. Every problem of the categories, by both builds side by side (compare_builds.sh, jobs runs
#    at a time, so jobs/2 of each build), at the limit of seconds: YES, NO, MAYBE, runs at the
#    limit, median time of the answered problems, answers against answers.tsv.
# 2. The loop hunter on every problem that either build answers YES: a loop found is a wrong YES.
# 3. A sample of the problems the old build ends at the limit (every k-th of them in the list's
#    order, sample of them), run by the old build at the long limit: how many it answers given
#    that time, beside how many of them the new build answers at the short one.
# The collection is read from $SUITE_COLLECTION (default: ../shared/data beside the source tree).
# Measure on a quiet machine.
set -eu
out=$(realpath -m "$1")
old=$(realpath "$2")
new=$(realpath "$3")
hunter=$(realpath "$4")
limit=${5:-30}
jobs=${6:-16}
sample=${7:-100}
long=${8:-120}
categories=${9:-"TRS_Standard TRS_Innermost"}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/bench/collection.sh"
mkdir -p "$out"

(cd "$data" && for c in $categories; do find "$c" -type f \( -name '*.trs' -o -name '*.xml' \); done | LC_ALL=C sort) > "$out/list"
echo "$(wc -l < "$out/list") problems in $categories; $limit s, $jobs runs at a time"

# 1. Both builds side by side.
SUITE_COLLECTION=$place "$here/compare_builds.sh" "$out/list" "$out/runs.tsv" "$limit" "$jobs" "$old" "$new" | tee "$out/summary.txt"

# 2. The loop hunter on every YES.
awk -F'\t' '$3 == "YES" { print $2 }' "$out/runs.tsv" | LC_ALL=C sort -u > "$out/yes"
(cd "$data" && tr '\n' '\0' < "$out/yes" | xargs -0 -n 8 -P "$jobs" sh -c 'for p; do timeout 120 "$0" "$p" || true; done' "$hunter") \
    > "$out/loops.tsv"
echo "loop hunter on $(wc -l < "$out/yes") problems answered YES: $(grep -c '^loop' "$out/loops.tsv" || true) with a loop" |
    tee -a "$out/summary.txt"
grep '^loop' "$out/loops.tsv" | tee -a "$out/summary.txt" || true

# 3. The old build's time-outs, given the long limit.
awk -F'\t' -v lim="$limit" '$1 == 1 && $3 == "MAYBE" && $4 >= lim - 1 { print $2 }' "$out/runs.tsv" | LC_ALL=C sort > "$out/old-at-limit"
total=$(wc -l < "$out/old-at-limit")
[ "$total" -gt 0 ] || { echo "the old build reached the limit nowhere"; exit 0; }
awk -v n="$total" -v k="$sample" 'BEGIN { srand(1) } { if (int((NR - 1) * k / n) != int(NR * k / n)) print }' \
    "$out/old-at-limit" > "$out/sample"
SUITE_COLLECTION=$place "$here/compare_builds.sh" "$out/sample" "$out/long.tsv" "$long" "$jobs" "$old" > "$out/long-summary.txt"
answeredLong=$(awk -F'\t' '$3 == "YES" || $3 == "NO"' "$out/long.tsv" | wc -l)
answeredNew=$(awk -F'\t' 'NR == FNR { s[$1] = 1; next } $1 == 2 && ($2 in s) && ($3 == "YES" || $3 == "NO")' \
    "$out/sample" "$out/runs.tsv" | wc -l)
echo "sample of $(wc -l < "$out/sample") of the old build's $total runs at the limit: old at $long s answers $answeredLong," \
     "new at $limit s answers $answeredNew" | tee -a "$out/summary.txt"
grep -A100 '^contradictions' "$out/long-summary.txt" | tee -a "$out/summary.txt"
