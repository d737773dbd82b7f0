#!/bin/sh
# The TPDB collection by hand: corvane on every problem with a time limit (default 10 seconds),
# four at a time; prints the counts of YES, NO, MAYBE (a time-out included) and errors per
# category, and every answer that contradicts a known one.
#   tests/e2e/corvane-dp/sweep.sh build/<dir>/bin/corvane [seconds]
# The collection is read from $SUITE_COLLECTION (default: ../shared/data beside the source tree).
set -eu
prog=$(realpath "$1")
limit=${2:-10}
root=$(cd "$(dirname "$0")/../../.." && pwd)
place=${SUITE_COLLECTION:-../shared/data}
case $place in /*) ;; *) place=$root/$place ;; esac
data=$place/tpdb
if [ ! -d "$data" ]; then
  echo "skipped: collection not found at $place"
  exit 0
fi
out=$(mktemp "${TMPDIR:-/tmp}/corvane-sweep.XXXXXX") || exit 1
trap 'rm -f "$out"' EXIT
cd "$data"
find . -name '*.trs' | sed 's|^\./||' | sort |
  xargs -P4 -I{} sh -c '
    text=$(timeout "$2" "$1" -i "$3" 2>/dev/null) && rc=0 || rc=$?
    case $rc in
      0) a=$(printf "%s\n" "$text" | head -n 1) ;;
      2|124) a=MAYBE ;;
      *) a=ERROR ;;
    esac
    printf "%s\t%s\n" "$3" "$a"' sh "$prog" "$limit" {} > "$out"
printf "category\tYES\tNO\tMAYBE\tERROR\n"
for c in $(cut -d/ -f1 "$out" | sort -u); do
  printf "%s" "$c"
  for a in YES NO MAYBE ERROR; do printf "\t%s" "$(grep -c "^$c/.*	$a\$" "$out" || true)"; done
  printf "\n"
done
echo "contradictions:"
awk -F'\t' 'NR == FNR { known[$1] = $2; next } ($1 in known) && ($2 == "YES" || $2 == "NO") && $2 != known[$1]' answers.tsv "$out"
