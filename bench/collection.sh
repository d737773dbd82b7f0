# Sourced by the benchmark scripts, after they set $root (the source tree): the collection's
# folder in $place, from $SUITE_COLLECTION (default ../shared/data beside the source tree), and
# its tpdb folder in $data; the script ends with a message when there is none.
place=${SUITE_COLLECTION:-../shared/data}
case $place in /*) ;; *) place=$root/$place ;; esac
data=$place/tpdb
[ -d "$data" ] || { echo "collection not found at $place" >&2; exit 1; }
