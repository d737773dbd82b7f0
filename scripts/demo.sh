#!/usr/bin/env bash
# Runs the README's example: corvane on examples/booleans.trs (Boolean connectives defined from
# each other), printing its answer and proof. The programs without an example of their own show
# their usage.
set -uo pipefail
bin=${1:-build/release/bin}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
echo "== corvane -i examples/booleans.trs"
"$bin/corvane" -i "$here/examples/booleans.trs"
status=$?
for prog in quarm sindralNIA tarvik; do
  if [ -x "$bin/$prog" ]; then
    echo "== $prog"
    "$bin/$prog" -h 2>&1 || true
  fi
done
exit $status
