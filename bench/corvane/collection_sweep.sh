#!/bin/sh
# corvane over the TPDB collection, several problems at a time: one line per problem (file,
# answer, seconds) in the output file, then per category the YES, NO, MAYBE and ERROR counts,
# the median time of the answered (YES or NO) problems, how many of the known YES are proved,
# and every answer that contradicts a known one.
#   bench/corvane/collection_sweep.sh build/<dir>/bin/corvane [seconds=60] [jobs=8] [out=sweep.tsv] [every=1]
# With every=k only every k-th problem of each category (in file-name order, starting with the
# first) is run: a fixed sample, the same on every run.
# The collection is read from $SUITE_COLLECTION (default: ../shared/data beside the source tree).
set -eu
prog=$(realpath "$1")
limit=${2:-60}
jobs=${3:-8}
out=$(realpath -m "${4:-sweep.tsv}")
every=${5:-1}
root=$(cd "$(dirname "$0")/../.." && pwd)
place=${SUITE_COLLECTION:-../shared/data}
case $place in /*) ;; *) place=$root/$place ;; esac
data=$place/tpdb
[ -d "$data" ] || { echo "collection not found at $place"; exit 1; }
cd "$data"
find . -name '*.trs' | sed 's|^\./||' | LC_ALL=C sort |
  awk -F/ -v k="$every" '{ if ((n[$1]++) % k == 0) print }' |
  xargs -P"$jobs" -I{} sh -c '
    start=$(date +%s.%N)
    text=$(timeout -k 5 "$(($2 + 10))" "$1" -t "$2" -i "$3" 2>/dev/null) && rc=0 || rc=$?
    end=$(date +%s.%N)
    case $rc in
      0) a=$(printf "%s\n" "$text" | head -n 1) ;;
      2|124|137) a=MAYBE ;;
      *) a=ERROR ;;
    esac
    printf "%s\t%s\t%.2f\n" "$3" "$a" "$(echo "$end - $start" | bc)"' sh "$prog" "$limit" {} > "$out"
printf "category\tYES\tNO\tMAYBE\tERROR\tmedian s (YES/NO)\tknown YES proved\n"
for c in $(cut -d/ -f1 "$out" | sort -u); do
  printf "%s" "$c"
  for a in YES NO MAYBE ERROR; do printf "\t%s" "$(grep -c "^$c/.*	$a	" "$out" || true)"; done
  med=$(awk -F'\t' -v c="$c" 'index($1, c "/") == 1 && ($2 == "YES" || $2 == "NO") { print $3 }' "$out" | sort -n |
        awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
  proved=$(awk -F'\t' -v c="$c" 'NR == FNR { known[$1] = $2; next }
                 index($1, c "/") == 1 && known[$1] == "YES" { k++; if ($2 == "YES") p++ }
                 END { printf "%d of %d\n", p, k }' answers.tsv "$out")
  printf "\t%s\t%s\n" "$med" "$proved"
done
echo "contradictions:"
awk -F'\t' 'NR == FNR { known[$1] = $2; next } ($1 in known) && ($2 == "YES" || $2 == "NO") && $2 != known[$1]' answers.tsv "$out"
