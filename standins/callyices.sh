#!/bin/sh
# callyices.sh DECLARATIONS FORMULA
#
# Solves the SMT-LIB 1.2 benchmark that tarvik writes in two parts with z3 and prints the answer
# ("+SOLUTION:", one "+name=value" line per input variable, "-"); see callyicesDen.sh, which does
# the work: here the values stand for themselves (denominator 1).

if [ $# -ne 2 ]; then
    echo "usage: callyices.sh DECLARATIONS FORMULA" >&2
    exit 2
fi
exec "$(dirname -- "$0")/callyicesDen.sh" 1 "$1" "$2"
