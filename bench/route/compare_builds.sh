#!/bin/sh
# corvane of two builds side by side on a list of collection problems: each problem is run by
# both builds (one job each, several jobs at a time), so that both meet the same machine. One line
# per run (build, file, answer, seconds) in the output file, then per build the YES, NO, MAYBE and
# ERROR counts, the runs that reach the time limit unanswered, the median time of the answered
# (YES or NO) problems, and every answer that contradicts answers.tsv.
#   bench/route/compare_builds.sh LIST OUT [seconds=30] [jobs=4] OLD_CORVANE NEW_CORVANE
# LIST holds one problem a line (a path under tpdb/). A single build may be given alone.
# The collection is read from $SUITE_COLLECTION (default: ../shared/data beside the source tree).
set -eu
list=$(realpath "$1")
out=$(realpath -m "$2")
limit=${3:-30}
jobs=${4:-4}
shift 4
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/collection.sh"
builds=""
n=0
for b in "$@"; do n=$((n + 1)); builds="$builds $n=$(realpath "$b")"; done
cd "$data"
while read -r p; do
    for b in $builds; do printf '%s\t%s\n' "$b" "$p"; done
done < "$list" |
  xargs -P"$jobs" -L1 sh -c '
    limit=$1; build=${2%%=*}; prog=${2#*=}; problem=$3
    start=$(date +%s.%N)
    text=$(timeout -k 5 "$((limit + 10))" nice "$prog" -t "$limit" -i "$problem" 2>/dev/null) && rc=0 || rc=$?
    end=$(date +%s.%N)
    case $rc in
      0) a=$(printf "%s\n" "$text" | head -n 1) ;;
      2|124|137) a=MAYBE ;;
      *) a=ERROR ;;
    esac
    printf "%s\t%s\t%s\t%.2f\n" "$build" "$problem" "$a" "$(echo "$end - $start" | bc)"' sh "$limit" > "$out.tmp"
mv "$out.tmp" "$out"
printf "build\tYES\tNO\tMAYBE\tERROR\tat limit\tmedian s (YES/NO)\tcontradictions\n"
for b in $builds; do
    k=${b%%=*}
    med=$(awk -F'\t' -v k="$k" '$1 == k && ($3 == "YES" || $3 == "NO") { print $4 }' "$out" | sort -n |
          awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
    awk -F'\t' -v k="$k" -v lim="$limit" -v med="$med" 'NR == FNR { known[$1] = $2; next }
        $1 == k { c[$3]++; if ($3 != "YES" && $3 != "NO" && $4 >= lim - 1) at++
                  if (($3 == "YES" || $3 == "NO") && ($2 in known) && known[$2] != $3) bad++ }
        END { printf "%s\t%d\t%d\t%d\t%d\t%d\t%s\t%d\n", k, c["YES"], c["NO"], c["MAYBE"], c["ERROR"], at, med, bad }' \
        answers.tsv "$out"
done
echo "contradictions:"
awk -F'\t' 'NR == FNR { known[$1] = $2; next } ($2 in known) && ($3 == "YES" || $3 == "NO") && $3 != known[$2]' answers.tsv "$out"
