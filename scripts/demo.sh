#!/usr/bin/env bash
# Runs the built programs on the README's example. Until the prover runs end to end, it shows
# each program's usage instead.
set -uo pipefail
bin=${1:-build/release/bin}
for prog in corvane quarm sindralNIA tarvik; do
  if [ -x "$bin/$prog" ]; then
    echo "== $prog"
    "$bin/$prog" -h 2>&1 || true
  fi
done
