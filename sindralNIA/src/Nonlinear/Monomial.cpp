// Classification of monomials and the comparisons that express one monomial through another.

#include "sindral/Nonlinear/Monomial.hpp"

#include <algorithm>

namespace sindral::nia {

namespace {

// The one variable of `bigger` that `smaller` lacks, when bigger = smaller plus exactly that
// variable (both in id order).
bool oneExtra(const std::set<Term>& bigger, const std::set<Term>& smaller, Term& v) {
    auto i = bigger.begin();
    auto j = smaller.begin();
    for (;;) {
        // Reached when the sets are equal or when smaller still has variables left, so neither
        // case yields an extra one.
        if (i == bigger.end()) return false;
        if (j == smaller.end()) {
            v = *i;
            // With smaller used up, the current variable is the extra one only if it is also the
            // last: {1,2,3} against {1,2} gives 3, but against {1} it fails.
            return std::next(i) == bigger.end();
        }
        if (*i == *j) {
            ++i;
            ++j;
            continue;
        }
        // In id order a lower id in smaller can no longer turn up in bigger, so smaller is not a
        // subset.
        if (*j < *i) return false;
        // v is written before the tails are compared, so it means something only when the result
        // is true.
        v = *i;
        return std::equal(std::next(i), bigger.end(), j, smaller.end());
    }
}

}  // namespace

Monomial::Monomial(Term name, const std::set<Term>& e1, const std::map<Term, int>& exps, const std::set<Term>& all,
                   bool forbidden, Term f, bool classify)
    : nameE(name), varsE1(e1), varExps(exps), forbiddenVar(f), hasForbidden(forbidden), allVars(all) {
    if (classify) treatMonomial();
}

// Sorts the monomial by its number of distinct variables, with the forbidden one counted in
// allVars but not in varsE1. For x^3*f with f forbidden, the result is EV with varName x, exp 3
// and nameSubE f. Two powers such as x^2*y^3 stay NOB and unsolved.
bool Monomial::treatMonomial() {
    // The reset makes a repeated call possible, but it also drops a solution stored by linVV or
    // solveThrough.
    solved = false;
    type = NOB;
    switch (allVars.size()) {
        case 1:
            if (varExps.size() != 1) return false;   // Every one-variable monomial is a power.
            type = E;
            varName = varExps.begin()->first;
            exp = varExps.begin()->second;
            solved = true;
            break;
        case 2:
            if (hasForbidden && varsE1.size() == 1) {
                type = VV;
                varName = *varsE1.begin();
                exp = 1;
                nameSubE = forbiddenVar;
                solved = true;
            } else if (hasForbidden && varsE1.empty()) {
                type = EV;
                varName = varExps.begin()->first;
                exp = varExps.begin()->second;
                nameSubE = forbiddenVar;
                solved = true;
            } else if (!hasForbidden && varsE1.size() == 1) {
                type = EV;
                varName = varExps.begin()->first;
                exp = varExps.begin()->second;
                nameSubE = *varsE1.begin();
                solved = true;
            } else if (!hasForbidden && varsE1.size() == 2) {
                // Either factor could be varName here, so solved stays false until linVV picks
                // one.
                type = VV;
            }
            break;
        default:
            break;
    }
    return solved;
}

// Makes v the varName of a product and the other factor nameSubE. A v that is neither the first
// nor the last of varsE1 changes nothing and returns the current solved flag.
bool Monomial::linVV(Term v) {
    if (varsE1.empty()) return solved;
    Term a = *varsE1.begin(), b = *varsE1.rbegin();
    if (v != a && v != b) return solved;
    varName = v;
    nameSubE = v == a ? b : a;
    exp = 1;
    solved = true;
    return true;
}

// Records that this monomial equals v^e times d, replacing any earlier solution. It returns true
// so that the comparisons can end with it.
bool Monomial::solveThrough(const Monomial* d, Term v, int e) {
    varName = v;
    exp = e;
    nameSubE = d->nameE;
    solved = true;
    return true;
}

// Handles monomials over the same variables that differ in one exponent. On failure no field is
// changed.
bool Monomial::compare_eqM(const Monomial* d) {
    if (d->forbiddenVar != forbiddenVar || d->allVars != allVars) return false;
    auto i = varExps.begin();
    auto j = d->varExps.begin();
    if (varsE1 == d->varsE1) {
        // The same variables of exponent 1, so the same powers: one of them must be higher here.
        while (i != varExps.end() && j != d->varExps.end() && *i == *j) ++i, ++j;
        if (i == varExps.end() || j == d->varExps.end() || i->first != j->first) return false;
        if (i->second < j->second) return false;
        Term v = i->first;
        // x^5*y^2 against x^3*y^2 stops at x and gives e = 2; the remaining powers must then match
        // exactly.
        int e = i->second - j->second;
        if (!std::equal(std::next(i), varExps.end(), std::next(j), d->varExps.end())) return false;
        return solveThrough(d, v, e);
    } else {
        // One variable of exponent 1 in d has a higher exponent here.
        if (varExps.size() != d->varExps.size() + 1) return false;
        while (i != varExps.end() && j != d->varExps.end() && *i == *j) ++i, ++j;
        if (i == varExps.end()) return false;
        // Otherwise d holds a power that is missing here, and d could not divide this monomial by
        // a single variable's power.
        if (j != d->varExps.end() && !(i->first < j->first)) return false;
        if (!std::equal(std::next(i), varExps.end(), j, d->varExps.end())) return false;
        if (!d->varsE1.count(i->first)) return false;
        // x^4*y against x*y gives x with 3, since d already supplies one factor x.
        return solveThrough(d, i->first, i->second - 1);
    }
}

// Powers are not looked at, so a caller passing hasExp as false to compare_difM must know that
// neither monomial has any.
bool Monomial::compare_difM_NOEXP(const Monomial* d) {
    if (d->forbiddenVar != forbiddenVar || varsE1.empty()) return false;
    Term v;
    return oneExtra(varsE1, d->varsE1, v) && solveThrough(d, v, 1);
}

bool Monomial::compare_difM_EXP(const Monomial* d) {
    if (d->forbiddenVar != forbiddenVar) return false;
    if (varsE1 == d->varsE1) {
        // v is a power here and absent from d.
        auto i = varExps.begin();
        auto j = d->varExps.begin();
        for (;;) {
            if (i == varExps.end()) return false;
            if (j == d->varExps.end()) {
                if (std::next(i) != varExps.end()) return false;
                break;
            }
            if (i->first == j->first) {
                // A shared power with a different exponent is rejected here; compare_eqM covers
                // that case when the variables are the same.
                if (i->second != j->second) return false;
                ++i, ++j;
                continue;
            }
            if (j->first < i->first) return false;
            if (!std::equal(std::next(i), varExps.end(), j, d->varExps.end())) return false;
            break;
        }
        // Both breaks leave i on the extra power, so x^3*y against y gives x with 3.
        return solveThrough(d, i->first, i->second);
    }
    Term v;
    return varExps == d->varExps && oneExtra(varsE1, d->varsE1, v) && solveThrough(d, v, 1);
}

bool Monomial::compare_difM(const Monomial* d, bool hasExp) {
    if (!hasExp || (varExps.empty() && d->varExps.empty())) return compare_difM_NOEXP(d);
    return compare_difM_EXP(d);
}

// Takes the first variable of exponent 1, in id order, that is not in decided as the forbidden
// one. It stays in allVars, and type and solved are not recomputed: x*y with only x decided
// becomes a solved VV once treatMonomial runs again.
void Monomial::modifyIfForbidden(const std::set<Term>& decided) {
    if (hasForbidden) return;
    for (Term v : varsE1)
        if (!decided.count(v)) {
            forbiddenVar = v;
            hasForbidden = true;
            varsE1.erase(v);
            // The erase invalidates the loop's iterator, so the loop must end here.
            return;
        }
}

int Monomial::getSort(const TermsDB& db) const {
    return hasForbidden ? db.sortOfTerm(forbiddenVar) : sort::Int;
}

}  // namespace sindral::nia
