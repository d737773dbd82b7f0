// Linear literals over integers.

#include "sindral/ExistsForall/Literal.hpp"
#include "sindral/Terms/StackGuard.hpp"

#include <gmpxx.h>

namespace sindral {

namespace {

// A null term or one that is no plain number counts as 0.
mpq_class valueOrZero(const TermsDB& db, Term t) {
    LA::Rational r;
    if (t.isNull() || !LA::parse_number(db, t, r)) return 0;
    return r.get_mpq();
}

bool isNumber(const TermsDB& db, Term t) {
    LA::Rational r;
    return LA::parse_number(db, t, r);
}

// The sum of the atom shape, with the independent term given.
Term sumOf(TermsDB& db, Term independent, const std::map<Term, Term>& coefficients) {
    std::vector<Term> summands;
    // A zero constant and a coefficient 1 are left out of the sum; with no summands at all it is
    // the number 0.
    if (independent != db.addNum(0)) summands.push_back(independent);
    Term one = db.addNum(1);
    for (const auto& [v, c] : coefficients) summands.push_back(c == one ? v : db.addTimes(c, v));
    return summands.empty() ? db.addNum(0) : db.addPlus(summands);
}

}  // namespace

// Over integers a strict comparison becomes non-strict by adding 1 to its smaller side: 3 < x
// turns into 3 + 1 <= x. A negated comparison is turned round, so not (a <= b) gives b + 1 <= a. A
// negated equality has no single <= form and comes back unchanged.
Term normalize(TermsDB& db, Term t) {
    guardStack();
    Term one = db.addNum(1);
    auto child = [&](Term u, int i) { return db.ithChild(u, i); };
    switch (db.codeTopSymbol(t)) {
        case sym::Eq: case sym::Le: return t;
        case sym::Lt: return db.addLe(db.addPlus(child(t, 0), one), child(t, 1));
        case sym::Gt: return db.addLe(db.addPlus(child(t, 1), one), child(t, 0));
        case sym::Ge: return db.addLe(child(t, 1), child(t, 0));
        case sym::Not: {
            Term u = child(t, 0);
            switch (db.codeTopSymbol(u)) {
                case sym::Le: return db.addLe(db.addPlus(child(u, 1), one), child(u, 0));
                case sym::Lt: return db.addLe(child(u, 1), child(u, 0));
                case sym::Gt: return db.addLe(child(u, 0), child(u, 1));
                case sym::Ge: return db.addLe(db.addPlus(child(u, 0), one), child(u, 1));
                // The inner term goes through normalize again, because it may itself be strict or
                // negated.
                case sym::Not: return normalize(db, child(u, 0));
                case sym::False: return db.addTrue();
                case sym::True: return db.addFalse();
                default: return t;
            }
        }
        default: return t;
    }
}

// ---- Comparing ---------------------------------------------------------------------------------

bool Literal::impliesIneq(TermsDB& db, const Literal& other) const {
    // Both maps are ordered by variable, so walking them in step compares like with like. With
    // equal coefficients the larger constant is the stronger inequality: x + 5 <= 0 implies x + 3
    // <= 0.
    const auto& a = expression.coefficients;
    const auto& b = other.expression.coefficients;
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || i->second != j->second) return false;
    return valueOrZero(db, expression.independentTerm) >= valueOrZero(db, other.expression.independentTerm);
}

// Returns 1 when a list entry implies this literal, -1 when this literal implies an entry, and 0
// when neither is found. The first entry that decides wins, and equal inequalities give 1 because
// that test comes first.
int Literal::listImpliesIneq(TermsDB& db, const std::vector<Literal>& list) const {
    auto decide = [&](const Literal& q) {
        if (q.impliesIneq(db, *this)) return 1;
        if (impliesIneq(db, q)) return -1;
        return 0;
    };
    for (const Literal& q : list) {
        if (!q.isEquality) {
            if (int d = decide(q)) return d;
            continue;
        }
        // An equality e = 0 is tested as the two inequalities e <= 0 and -e <= 0; one half is
        // enough to decide.
        Literal halves[2];
        for (int h = 0; h < 2; ++h) {
            Literal& p = halves[h];
            p.expression = q.expression;
            if (h == 1) {
                p.expression.independentTerm = db.addMinus(p.expression.independentTerm);
                for (auto& [v, c] : p.expression.coefficients) c = db.addMinus(c);
            }
            // Cleared before buildAtomTerm, which reads it; normalizeLiteral then takes the kind
            // of the literal from that atom.
            p.isEquality = false;
            p.parityVariable = NOTERM;
            p.buildAtomTerm();
            p.normalizeLiteral();
            if (int d = decide(p)) return d;
        }
    }
    return 0;
}

// On success the literal reads x - y <= k, or x - y = k when eq is set, and an absent variable is
// given as the term True. For example, x - y + 3 <= 0 gives k = -3. The outputs have a meaning
// only when true is returned, since they are written before the last test. The expression is
// normalized in place, so isTrue and isFalse work on copies.
bool Literal::isDifferenceLogic(Term& x, Term& y, LA::Integer& k, bool& eq) {
    TermsDB& db = *expression.termsDB;
    expression.evaluateCoefficientsAndNormalizeDependentTerm();
    x = y = db.addTrue();
    Term none = db.addTrue();
    for (const auto& [v, c] : expression.coefficients) {
        LA::Integer n = expression.getInteger(c);
        if (n == LA::Integer(1)) {
            if (x != none) return false;
            x = v;
        } else if (n == LA::Integer(-1)) {
            if (y != none) return false;
            y = v;
        } else {
            return false;
        }
    }
    mpq_class R = valueOrZero(db, db.addMinus(expression.independentTerm));
    k = LA::Integer(mpz_class(R.get_num()));
    if (R.get_den() != 1) return false;
    eq = isEquality;
    return true;
}

bool Literal::isTrue() const {
    Literal copy = *this;
    Term x, y;
    LA::Integer k;
    bool eq = false;
    if (!copy.isDifferenceLogic(x, y, k, eq)) return false;
    Term none = expression.termsDB->addTrue();
    if (x != none || y != none) return false;
    // Without variables the literal is 0 <= k or 0 = k: the constant 2 gives k = -2, so 2 <= 0 is
    // not true.
    return eq ? k.is_zero() : k.sign() >= 0;
}

bool Literal::isFalse() const {
    Literal copy = *this;
    Term x, y;
    LA::Integer k;
    bool eq = false;
    if (!copy.isDifferenceLogic(x, y, k, eq)) return false;
    Term none = expression.termsDB->addTrue();
    if (x != none || y != none) return false;
    // While a variable remains, both isTrue and isFalse answer false, so a false from one does not
    // mean the other holds.
    return eq ? !k.is_zero() : k.sign() < 0;
}

// ---- Modulo k ----------------------------------------------------------------------------------

LA::Integer Literal::getParity() const {
    if (parityVariable.isNull()) return LA::Integer(0);
    auto it = expression.coefficients.find(parityVariable);
    if (it == expression.coefficients.end()) return LA::Integer(0);
    return abs(expression.getInteger(it->second));
}

Term Literal::getVarLimitsParityTerm(const LA::Integer& k) const {
    TermsDB& db = *expression.termsDB;
    Term zero = db.addNum(0), K = db.addNum(k);
    std::vector<Term> limits;
    for (const auto& [v, c] : expression.coefficients)
        if (v != parityVariable) limits.push_back(db.addAnd(db.addLe(zero, v), db.addLt(v, K)));
    return db.addAnd(limits);
}

Term Literal::normalizeWRTparity(const LA::Integer& k) {
    expression.normalizeWRTparity(k, parityVariable);
    atomTermValid = false;
    if (parityVariable.isNull()) return expression.termsDB->addTrue();
    return getVarLimitsParityTerm(k);
}

std::vector<Term> Literal::normalizeAndExplainParity(const LA::Integer& k) {
    TermsDB& db = *expression.termsDB;
    if (!parityVariable.isNull()) expression.coefficients.erase(parityVariable);
    atomTermValid = false;
    expression.normalizeWRTparity(k, parityVariable);
    expression.setPositiveCoefficients();
    mpz_class M = expression.getMaxExplainParity(k).get_mpz(), step = k.get_mpz();
    std::vector<Term> out;
    // Lists the values the remaining sum may take as a multiple of k, one equality for each from 0
    // up to M: with k = 4 and M = 10 the sum equals 0, 4 or 8. k must be positive, or j would
    // never pass M.
    for (mpz_class j = 0; j <= M; j += step) {
        Term c = db.addPlus(expression.independentTerm, db.addMinus(db.addNum(LA::Integer(j))));
        out.push_back(db.addEq(sumOf(db, c, expression.coefficients), db.addNum(0)));
    }
    return out;
}

// ---- Normalising -------------------------------------------------------------------------------

Term Literal::buildAtomTerm() {
    TermsDB& db = *expression.termsDB;
    Term sum = sumOf(db, expression.independentTerm, expression.coefficients);
    atomTerm = isEquality ? db.addEq(sum, db.addNum(0)) : db.addLe(sum, db.addNum(0));
    atomTermValid = true;
    return atomTerm;
}

void Literal::normalizeLiteral() {
    TermsDB& db = *expression.termsDB;
    expression.evaluateCoefficientsAndNormalizeDependentTerm();
    bool equality = atomTerm.isNull() ? isEquality : db.codeTopSymbol(atomTerm) == sym::Eq;
    LA::Rational r;
    if (LA::parse_number(db, expression.independentTerm, r)) {
        mpq_class value = r.get_mpq();
        // A decided literal keeps no variables and becomes -1 <= 0 or 1 <= 0, which isTrue and
        // isFalse recognize through k = 1 and k = -1.
        auto decided = [&](bool truth) {
            expression.coefficients.clear();
            expression.independentTerm = db.addNum(truth ? -1 : 1);
            isEquality = false;
            atomTerm = truth ? db.addLe(db.addNum(0), db.addNum(0)) : db.addLe(db.addNum(1), db.addNum(0));
            atomTermValid = true;
        };
        bool integral = value.get_den() == 1;
        if (expression.coefficients.empty()) {
            decided(!(equality ? value != 0 : value > 0));
            return;
        }
        // Integer coefficients and variables cannot cancel a fraction, so 2x + 1/2 = 0 has no
        // solution.
        if (equality && !integral) {
            decided(false);
            return;
        }
        // Rounding the constant up loses no integer solution: x + 5/2 <= 0 means x <= -3, which is
        // x + 3 <= 0.
        if (!equality && !integral) {
            mpz_class ceiling;
            mpz_cdiv_q(ceiling.get_mpz_t(), value.get_num_mpz_t(), value.get_den_mpz_t());
            expression.independentTerm = db.addNum(LA::Integer(ceiling));
            atomTermValid = false;
        }
    }
    // Equalities keep a positive first coefficient.
    if (equality && !expression.coefficients.empty()) {
        // Both sides of an equality may be negated, so -x + 3 = 0 becomes x - 3 = 0; an inequality
        // would change direction and is left alone. A coefficient that is not a number has no
        // known sign and stays too.
        Term first = expression.coefficients.begin()->second;
        if (isNumber(db, first) && valueOrZero(db, first) < 0) {
            expression.independentTerm = db.addMinus(expression.independentTerm);
            for (auto& [v, c] : expression.coefficients) c = db.addMinus(c);
            expression.evaluateCoefficients();
        }
    }
}

}  // namespace sindral
