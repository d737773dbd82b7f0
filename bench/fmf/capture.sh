#!/bin/sh
# Captures the theories that corvane hands the finite model finder while it runs on collection
# problems, for fmf_bench.py. corvane runs with a folder of wrappers first on PATH: each call of
# mace4 keeps its input and output and the CPU seconds of the real finder, each call of
# interpformat its CPU seconds, then answers as before. One line per problem (file, corvane's
# wall seconds, the finder's calls and CPU seconds, the formatter's) goes to calls/summary.tsv.
#   bench/fmf/capture.sh BIN_DIR OUT_DIR [seconds=30] [jobs=4] PROBLEM...
# BIN_DIR holds the built programs (build/release/bin); a PROBLEM is a path below the collection's
# tpdb folder, which is read from $SUITE_COLLECTION (default ../shared/data beside the tree).
set -eu
bin=$(realpath "$1")
out=$(realpath -m "$2")
limit=${3:-30}
jobs=${4:-4}
shift 4
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/bench/collection.sh"

mkdir -p "$out/shim" "$out/calls"
cat > "$out/shim/mace4" <<WRAP
#!/bin/sh
# The input follows -f.
input=
prev=
for a in "\$@"; do [ "\$prev" = -f ] && input=\$a; prev=\$a; done
call=\$(mktemp "$out/calls/\$FMF_CAPTURE_TAG.XXXXXX")
cp -- "\$input" "\$call.in"
/usr/bin/time -f '%U %S %e' -o "\$call.time" "$bin/mace4" "\$@" > "\$call.out"
rc=\$?
cat -- "\$call.out"
rm -f -- "\$call"
exit \$rc
WRAP
cat > "$out/shim/interpformat" <<WRAP
#!/bin/sh
call=\$(mktemp "$out/calls/\$FMF_CAPTURE_TAG.XXXXXX")
/usr/bin/time -f '%U %S %e' -o "\$call.ftime" "$bin/interpformat" "\$@"
rc=\$?
rm -f -- "\$call"
exit \$rc
WRAP
chmod +x "$out/shim/mace4" "$out/shim/interpformat"

cd "$data"
printf '%s\n' "$@" |
  PATH="$out/shim:$PATH" xargs -P"$jobs" -I{} sh -c '
    tag=$(printf "%s" "$3" | tr "/#" "__")
    start=$(date +%s.%N)
    answer=$(FMF_CAPTURE_TAG=$tag timeout -k 5 "$(($2 + 10))" "$1" -t "$2" -i "$3" 2>/dev/null | head -n 1) || true
    end=$(date +%s.%N)
    printf "%s\t%s\t%s\n" "$3" "${answer:-MAYBE}" "$(echo "$end - $start" | bc)" >> "$4/calls/runs.tsv"' \
    sh "$bin/corvane" "$limit" {} "$out"

# Per problem: wall seconds, finder calls, finder CPU seconds, formatter calls, formatter CPU seconds.
cd "$out/calls"
while IFS="	" read -r file answer wall; do
  tag=$(printf "%s" "$file" | tr "/#" "__")
  finder=$(cat "$tag".*.time 2>/dev/null | awk '{ n++; s += $1 + $2 } END { printf "%d\t%.2f", n, s }')
  formatter=$(cat "$tag".*.ftime 2>/dev/null | awk '{ n++; s += $1 + $2 } END { printf "%d\t%.2f", n, s }')
  printf '%s\t%s\t%s\t%s\t%s\n' "$file" "$answer" "$wall" "$finder" "$formatter"
done < runs.tsv > summary.tsv
cat summary.tsv
