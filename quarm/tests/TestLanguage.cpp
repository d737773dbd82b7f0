/*
 * Prints, substitutes, evaluates and searches two kinds of expression tree, polynomials and the
 * conditions built over them. Each function recurses from the root through the children a and b;
 * at a comparison, the condition version passes p and q to the polynomial version of the same
 * name. Printing comes in a plain prefix form (text) and in SMT-LIB syntax (smt). Trees are only
 * read: subst builds its result through the language's own constructors.
 */
#include "TestLanguage.hpp"

namespace quarmtest {

// Every operator encloses its operands, so nesting needs no precedence rules: 2 + (-3) built with
// Neg reads add(2, neg(3)).
std::string text(const Poly& p) {
    const Node& n = *p.n;
    switch (n.kind) {
    case PK::Var: return text(n.v);
    case PK::Nat: return std::to_string(n.k);
    case PK::Neg: return "neg(" + text(n.a) + ")";
    case PK::Add: return "add(" + text(n.a) + ", " + text(n.b) + ")";
    case PK::Mul: return "mul(" + text(n.a) + ", " + text(n.b) + ")";
    }
    return "?";
}

std::string text(const Cons& c) {
    const CNode& n = *c.n;
    switch (n.kind) {
    case CK::True: return "true";
    case CK::False: return "false";
    case CK::Not: return "not(" + text(n.a) + ")";
    case CK::And: return "and(" + text(n.a) + ", " + text(n.b) + ")";
    case CK::Or: return "or(" + text(n.a) + ", " + text(n.b) + ")";
    case CK::Geq: return "geq(" + text(n.p) + ", " + text(n.q) + ")";
    case CK::Eq: return "equ(" + text(n.p) + ", " + text(n.q) + ")";
    }
    return "?";
}

// All variables are replaced at once, and a replacement is not searched again: with x mapped to y
// and y mapped to 2, the polynomial x becomes y, not 2. Variables without an entry stay as they
// are.
Poly Lang::subst(const std::map<Var, Poly>& m, const Poly& p) {
    const Node& n = *p.n;
    switch (n.kind) {
    case PK::Var: {
        auto it = m.find(n.v);
        return it == m.end() ? p : it->second;
    }
    case PK::Nat: return p;
    case PK::Neg: return neg(subst(m, n.a));
    case PK::Add: return add(subst(m, n.a), subst(m, n.b));
    case PK::Mul: return mul(subst(m, n.a), subst(m, n.b));
    }
    return p;
}

Cons Lang::subst(const std::map<Var, Poly>& m, const Cons& c) {
    const CNode& n = *c.n;
    switch (n.kind) {
    case CK::True:
    case CK::False: return c;
    case CK::Not: return negate(subst(m, n.a));
    case CK::And: return conj(subst(m, n.a), subst(m, n.b));
    case CK::Or: return disj(subst(m, n.a), subst(m, n.b));
    case CK::Geq: return geq(subst(m, n.p), subst(m, n.q));
    case CK::Eq: return equ(subst(m, n.p), subst(m, n.q));
    }
    return c;
}

// The assignment must cover each variable that is reached; a missing one throws with its name
// instead of counting as 0.
std::int64_t eval(const Poly& p, const Assignment& a) {
    const Node& n = *p.n;
    switch (n.kind) {
    case PK::Var: {
        auto it = a.find(n.v);
        if (it == a.end()) throw std::runtime_error("no value for " + text(n.v));
        return it->second;
    }
    case PK::Nat: return n.k;
    case PK::Neg: return -eval(n.a, a);
    case PK::Add: return eval(n.a, a) + eval(n.b, a);
    case PK::Mul: return eval(n.a, a) * eval(n.b, a);
    }
    return 0;
}

bool eval(const Cons& c, const Assignment& a) {
    const CNode& n = *c.n;
    switch (n.kind) {
    case CK::True: return true;
    case CK::False: return false;
    case CK::Not: return !eval(n.a, a);
    // Evaluation stops once the left side decides, so a variable without a value on the right goes
    // unnoticed when the left side is false here, or true for Or.
    case CK::And: return eval(n.a, a) && eval(n.b, a);
    case CK::Or: return eval(n.a, a) || eval(n.b, a);
    case CK::Geq: return eval(n.p, a) >= eval(n.q, a);
    case CK::Eq: return eval(n.p, a) == eval(n.q, a);
    }
    return false;
}

// Adds to out without clearing it, so a caller can gather the variables of several expressions in
// one set. Leaves have no children, hence the null checks before each descent.
void collect(const Poly& p, std::set<Var>& out) {
    const Node& n = *p.n;
    if (n.kind == PK::Var) out.insert(n.v);
    if (n.a.n) collect(n.a, out);
    if (n.b.n) collect(n.b, out);
}

// No switch is needed: a child that is not set is skipped, and p and q lead over to the
// polynomials of a comparison.
void collect(const Cons& c, std::set<Var>& out) {
    const CNode& n = *c.n;
    if (n.a.n) collect(n.a, out);
    if (n.b.n) collect(n.b, out);
    if (n.p.n) collect(n.p, out);
    if (n.q.n) collect(n.q, out);
}

// The bars make a quoted SMT-LIB symbol, which admits characters that a plain symbol does not.
std::string smt(const Var& v) { return "|" + text(v) + "|"; }

std::string smt(const Poly& p) {
    const Node& n = *p.n;
    switch (n.kind) {
    case PK::Var: return smt(n.v);
    // SMT-LIB numerals carry no sign, so -3 is written as the negation (- 3).
    case PK::Nat: return n.k < 0 ? "(- " + std::to_string(-n.k) + ")" : std::to_string(n.k);
    case PK::Neg: return "(- " + smt(n.a) + ")";
    case PK::Add: return "(+ " + smt(n.a) + " " + smt(n.b) + ")";
    case PK::Mul: return "(* " + smt(n.a) + " " + smt(n.b) + ")";
    }
    return "?";
}

std::string smt(const Cons& c) {
    const CNode& n = *c.n;
    switch (n.kind) {
    case CK::True: return "true";
    case CK::False: return "false";
    case CK::Not: return "(not " + smt(n.a) + ")";
    case CK::And: return "(and " + smt(n.a) + " " + smt(n.b) + ")";
    case CK::Or: return "(or " + smt(n.a) + " " + smt(n.b) + ")";
    case CK::Geq: return "(>= " + smt(n.p) + " " + smt(n.q) + ")";
    case CK::Eq: return "(= " + smt(n.p) + " " + smt(n.q) + ")";
    }
    return "?";
}

}  // namespace quarmtest
