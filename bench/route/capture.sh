#!/bin/sh
# Captures the linear benchmarks that tarvik writes while corvane runs on the collection, for
# route_bench.py. corvane runs from a copy of the built programs in which callyices.sh and
# callyicesDen.sh are wrapped: each call keeps its two files, its domain (the denominator, 1 for
# callyices.sh) and its answer, then answers as before. A sample of the calls (every category,
# sat and unsat, quick and slow, no two alike) is then kept in the benchmark folder.
#   bench/route/capture.sh BIN_DIR [seconds=8] [every=12] [jobs=4] [keep=300]
# BIN_DIR holds the built programs (build/release/bin); every=k runs every k-th problem of each
# category. The collection is read from $SUITE_COLLECTION (default ../shared/data beside the tree).
set -eu
bin=$(realpath "$1")
limit=${2:-8}
every=${3:-12}
jobs=${4:-4}
keep=${5:-300}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/bench/collection.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/route-capture.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/calls"
cp -p "$bin"/* "$work/bin/" 2>/dev/null || true
for s in callyices.sh callyicesDen.sh; do
    mv "$work/bin/$s" "$work/bin/real-$s"
done
# The wrapper: the domain's denominator comes first for callyicesDen.sh.
cat > "$work/bin/wrap" <<'WRAP'
#!/bin/sh
here=$(dirname -- "$0")
name=$(basename -- "$0")
if [ "$name" = callyicesDen.sh ]; then den=$1; dec=$2; form=$3; else den=1; dec=$1; form=$2; fi
call=$(mktemp "$ROUTE_CAPTURE_CALLS/call-XXXXXXXX")
cp -- "$dec" "$call.dec"
cp -- "$form" "$call.form"
# A call that the time limit ends keeps this line: it counts as a hard one.
printf '%s\t%s\tpending\t-\n' "$ROUTE_CAPTURE_PROBLEM" "$den" > "$call.info"
start=$(date +%s.%N)
"$here/real-$name" "$@" > "$call.answer" 2>/dev/null
end=$(date +%s.%N)
cat -- "$call.answer"
case $(head -n 1 "$call.answer") in
    +SOLUTION:) a=sat ;;
    "+NO Solution:") a=unsat ;;
    *) a=unknown ;;
esac
printf '%s\t%s\t%s\t%s\n' "$ROUTE_CAPTURE_PROBLEM" "$den" "$a" "$(echo "$end - $start" | bc)" > "$call.info"
WRAP
chmod +x "$work/bin/wrap"
cp "$work/bin/wrap" "$work/bin/callyices.sh"
cp "$work/bin/wrap" "$work/bin/callyicesDen.sh"
rm "$work/bin/wrap"

cd "$data"
find . -name '*.trs' | sed 's|^\./||' | LC_ALL=C sort |
  awk -F/ -v k="$every" '{ if ((n[$1]++) % k == 0) print }' |
  ROUTE_CAPTURE_CALLS="$work/calls" xargs -P"$jobs" -I{} sh -c '
    ROUTE_CAPTURE_PROBLEM=$3 timeout -k 5 "$(($2 + 10))" nice "$1" -t "$2" -i "$3" >/dev/null 2>&1 || true
    echo "$3" >&2' sh "$work/bin/corvane" "$limit" {} 2>"$work/problems.txt"
echo "$(wc -l < "$work/problems.txt") problems run, $(ls "$work/calls" | grep -c '\.info$') calls captured" >&2
python3 "$here/select_benchmarks.py" "$work/calls" "$here/benchmarks" "$keep"
