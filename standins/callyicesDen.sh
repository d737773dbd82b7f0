#!/bin/sh
# callyicesDen.sh DEN DECLARATIONS FORMULA
#
# Solves the SMT-LIB 1.2 benchmark that tarvik writes in two parts (the declarations file, then
# the formula file) with z3, and prints the answer in the form tarvik's callers read:
#
#   +SOLUTION:
#   +x=3
#   +y=-1/2
#   -
#
# one line per input variable (tarvik's "s_" prefix removed; its product variables x1, y2, ...
# are not listed), each value divided by DEN: the benchmark's variables hold numerators over DEN.
# Without a solution the text "+NO Solution:" is printed; when z3 cannot decide, a message goes to
# standard error and nothing that reads as a solution is printed.

set -u

if [ $# -ne 3 ]; then
    echo "usage: callyicesDen.sh DEN DECLARATIONS FORMULA" >&2
    exit 2
fi
den=$1
dec=$2
form=$3
case $den in
    '' | *[!0-9]* | 0*) echo "callyicesDen.sh: the denominator must be a positive integer: $den" >&2; exit 2 ;;
esac
for f in "$dec" "$form"; do
    if [ ! -r "$f" ]; then
        echo "callyicesDen.sh: cannot read $f" >&2
        exit 2
    fi
done
if ! command -v z3 >/dev/null 2>&1; then
    echo "callyicesDen.sh: z3 is not installed" >&2
    exit 2
fi

# SMT-LIB 1.2 to SMT-LIB 2: ":extrafuns" become declarations, the ":formula" an assertion; "~" is
# "-", "iff" is "=", numerals under "/" become decimals (division is over the reals), and an empty
# "(and)" or "(or)" is written as its value. The input variables are asked for after the check.
translate='
function fail(msg) { print "callyicesDen.sh: " msg > "/dev/stderr"; failed = 1; exit 2 }
function next_tok() { if (pos > ntok) fail("unexpected end of the benchmark"); return tok[pos++] }
function atom(t) {
    if (under_div > 0 && t ~ /^[0-9]+$/) return t ".0"
    return t
}
function term(   t, op) {
    t = next_tok()
    if (t == ")") fail("unexpected )")
    if (t != "(") { printf "%s", atom(t); return }
    op = next_tok()
    if (tok[pos] == ")" && (op == "and" || op == "or")) {
        pos++
        printf "%s", (op == "and" ? "true" : "false")
        return
    }
    if (op == "~") op = "-"
    else if (op == "iff") op = "="
    else if (op == "implies") op = "=>"
    else if (op == "if_then_else") op = "ite"
    printf "(%s", op
    if (op == "/") under_div++
    while (tok[pos] != ")") { printf " "; term() }
    pos++
    if (op == "/") under_div--
    printf ")"
}
function declarations(pred,   name, sorts, result, t, n) {
    if (next_tok() != "(") fail("declaration list expected")
    while (tok[pos] == "(") {
        pos++
        name = next_tok()
        n = 0
        sorts = ""
        while (tok[pos] != ")") { t = next_tok(); n++; sig[n] = t }
        pos++
        if (pred) {
            for (i = 1; i <= n; i++) sorts = sorts (i > 1 ? " " : "") sig[i]
            result = "Bool"
        } else {
            if (n == 0) fail("declaration of " name " without a sort")
            for (i = 1; i < n; i++) sorts = sorts (i > 1 ? " " : "") sig[i]
            result = sig[n]
        }
        printf "(declare-fun %s (%s) %s)\n", name, sorts, result
        if (name ~ /^s_/) asked = asked " " name
    }
    if (next_tok() != ")") fail(") expected after the declarations")
}
{
    sub(/;.*/, "")
    gsub(/\(/, " ( ")
    gsub(/\)/, " ) ")
    n = split($0, w)
    for (i = 1; i <= n; i++) tok[++ntok] = w[i]
}
END {
    if (failed) exit 2
    pos = 1
    if (next_tok() != "(" || next_tok() != "benchmark") fail("not a benchmark")
    next_tok()
    while (tok[pos] != ")") {
        a = next_tok()
        if (a == ":logic" || a == ":status" || a == ":source" || a == ":notes") next_tok()
        else if (a == ":extrafuns") declarations(0)
        else if (a == ":extrapreds") declarations(1)
        else if (a == ":formula" || a == ":assumption") { printf "(assert "; term(); printf ")\n" }
        else fail("unsupported attribute " a)
    }
    print "(check-sat)"
    if (asked != "") print "(get-value (" substr(asked, 2) "))"
}
'

# z3 answers "sat" and the values, or "unsat", or "unknown" or an error.
answer='
function fail(msg) { print "callyicesDen.sh: " msg > "/dev/stderr"; failed = 1; exit 1 }
function gcd(a, b,   t) { if (a < 0) a = -a; while (b != 0) { t = a % b; a = b; b = t } return a }
function num_atom(t,   parts) {
    if (t ~ /^[0-9]+$/) { vn = t + 0; vd = 1; return }
    if (t ~ /^[0-9]+\.[0-9]+$/) {
        split(t, parts, ".")
        vn = (parts[1] parts[2]) + 0
        vd = 1
        for (i = 1; i <= length(parts[2]); i++) vd *= 10
        return
    }
    fail("unexpected value " t)
}
# Reads one value term into vn/vd.
function value(   t, op, an, ad, bn, bd) {
    t = tok[pos++]
    if (t != "(") { num_atom(t); return }
    op = tok[pos++]
    if (op == "-") {
        value()
        pos++
        vn = -vn
        return
    }
    if (op == "/") {
        value(); an = vn; ad = vd
        value(); bn = vn; bd = vd
        pos++
        if (bn == 0) fail("division by zero in a value")
        vn = an * bd
        vd = ad * bn
        return
    }
    fail("unexpected operator " op)
}
{
    if (status == "") {
        if ($0 ~ /^\(error/) fail("z3: " $0)
        if ($1 == "sat" || $1 == "unsat" || $1 == "unknown") status = $1
        next
    }
    if (status != "sat") next
    if ($0 ~ /^\(error/) fail("z3: " $0)
    gsub(/\(/, " ( ")
    gsub(/\)/, " ) ")
    n = split($0, w)
    for (i = 1; i <= n; i++) tok[++ntok] = w[i]
}
END {
    if (failed) exit 1
    if (status == "unsat") { print "+NO Solution:"; exit 0 }
    if (status != "sat") { print "callyicesDen.sh: z3 did not decide the benchmark (" status ")" > "/dev/stderr"; exit 1 }
    print "+SOLUTION:"
    pos = 2
    while (pos <= ntok && tok[pos] == "(") {
        pos++
        name = tok[pos++]
        value()
        pos++
        vd *= den
        if (vd < 0) { vd = -vd; vn = -vn }
        g = gcd(vn, vd)
        if (g > 1) { vn /= g; vd /= g }
        sub(/^s_/, "", name)
        if (vd == 1) printf "+%s=%.0f\n", name, vn
        else printf "+%s=%.0f/%.0f\n", name, vn, vd
    }
    print "-"
}
'

smt2=$(cat -- "$dec" "$form" | awk "$translate") || exit 2
printf '%s\n' "$smt2" | z3 -in -smt2 2>&1 | awk -v den="$den" "$answer"
