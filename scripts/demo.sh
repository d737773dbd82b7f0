#!/usr/bin/env bash
# Runs each program on its example (the commands of the README's "Usage" section): corvane on
# examples/booleans.trs (Boolean connectives defined from each other) with its answer and proof,
# sindralNIA on examples/party.smt2, tarvik on examples/products.txt, whose benchmark files are
# written into a folder of their own so that the source tree stays clean, and quarm on
# examples/quarm/peano.maude with the property of examples/quarm/right-zero.prop (solved by z3).
set -uo pipefail
bin=${1:-build/release/bin}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
status=0
echo "== corvane -i examples/booleans.trs"
"$bin/corvane" -i "$here/examples/booleans.trs" || status=$?
echo "== sindralNIA -file examples/party.smt2"
"$bin/sindralNIA" -file "$here/examples/party.smt2"
[ $? -eq 1 ] || status=1    # 1 is its normal end
echo "== tarvik examples/products.txt 0 0 3"
# The folder lies in the temporary folder (TMPDIR's, when it names one); bash runs the exit trap
# also when an interrupt or termination ends the script.
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-demo.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
cp "$here/examples/products.txt" "$work/"
"$bin/tarvik" "$work/products.txt" 0 0 3
[ $? -eq 1 ] || status=1    # 1: the solver script ran
echo "== quarm -i examples/quarm/peano.maude -p examples/quarm/right-zero.prop -s Z3 --nCong -b 8"
"$bin/quarm" -i "$here/examples/quarm/peano.maude" -p "$here/examples/quarm/right-zero.prop" -s Z3 --nCong -b 8 || status=$?
exit $status
