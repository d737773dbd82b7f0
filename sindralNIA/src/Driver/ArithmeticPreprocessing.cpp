/*
 * Brings linear arithmetic terms and atoms into one canonical shape and tells whether an atom is a
 * difference constraint. A term is read into an ArithExpr, which gathers unevaluated coefficient
 * terms per variable, and is written back with exact GMP rationals as a sorted sum with its
 * constant last. An atom is canonized as left side minus right side compared with 0, and that sum
 * is then matched against a(x - y) + k. The matching relies on the order the writing step
 * produces, so a term must be canonized before detectFragment sees it.
 */
#include "sindral/Driver/ArithmeticPreprocessing.hpp"
#include "sindral/Terms/StackGuard.hpp"

#include <algorithm>
#include <stdexcept>

namespace sindral {

// Entry 0 holds the constants and starts with a null Term in the place where other entries hold
// their variable, so in each entry the numbers begin at index 1.
ArithExpr::ArithExpr() : entries_{{Term()}} {}

void ArithExpr::addIndep(TermsDB&, Term t) { entries_[0].push_back(t); }

// Coefficients of a known variable are appended, not added up: x + 2x is kept as {x, 1, 2} until
// arithExpr2TermId sums it. A variable thus has one entry at most, found by linear search.
void ArithExpr::addVar(TermsDB&, Term coefficient, Term v) {
    for (size_t i = 1; i < entries_.size(); ++i)
        if (entries_[i][0] == v) {
            entries_[i].push_back(coefficient);
            return;
        }
    entries_.push_back({v, coefficient});
}

// Scales the constants in entry 0 as well as the coefficients, so n has to be a number term for
// the result to stay linear.
void ArithExpr::multiplyPerNum(TermsDB& db, Term n) {
    for (auto& entry : entries_)
        for (size_t j = 1; j < entry.size(); ++j) entry[j] = db.addTimes(n, entry[j]);
}

namespace {
// a with the terms of b appended, each through f.
template <typename F>
ArithExpr join(TermsDB& db, const ArithExpr& a, const ArithExpr& b, F f) {
    ArithExpr r = a;
    const auto& eb = b.entries();
    for (size_t j = 1; j < eb[0].size(); ++j) r.addIndep(db, f(eb[0][j]));
    for (size_t i = 1; i < eb.size(); ++i)
        for (size_t j = 1; j < eb[i].size(); ++j) r.addVar(db, f(eb[i][j]), eb[i][0]);
    return r;
}
}  // namespace

ArithExpr add(TermsDB& db, const ArithExpr& a, const ArithExpr& b) {
    return join(db, a, b, [](Term t) { return t; });
}

ArithExpr substract(TermsDB& db, const ArithExpr& a, const ArithExpr& b) {
    return join(db, a, b, [&](Term t) { return db.addMinus(t); });
}

// Starting from an empty expression leaves only the negated terms of a.
ArithExpr neg(TermsDB& db, const ArithExpr& a) {
    return join(db, ArithExpr(), a, [&](Term t) { return db.addMinus(t); });
}

// ---- Constants ---------------------------------------------------------------------------------

mpq_class string2rational(const std::string& decimal) {
    size_t point = decimal.find('.');
    std::string whole = decimal.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : decimal.substr(point + 1);
    std::string digits = whole + fraction;
    // Leading zeros are dropped, and text without any other digit, such as 0.00, is answered here
    // as 0.
    size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    mpz_class n;
    if (n.set_str(digits.substr(first), 10) != 0) throw std::invalid_argument("mpz_set_str");
    mpz_class d;
    // The denominator has one zero per fraction digit: 2.50 becomes 250/100, which canonicalize
    // reduces to 5/2. GMP comparisons need that reduced form.
    mpz_ui_pow_ui(d.get_mpz_t(), 10, fraction.size());
    mpq_class q(n, d);
    q.canonicalize();
    return q;
}

namespace {
// The value of a number's leaf; false for a leaf that is none.
bool leafValue(TermsDB& db, Term t, mpq_class& out) {
    int code = db.codeTopSymbol(t);
    if (db.isNumeral(code)) return out.set_str(db.topSymbol(t), 10) == 0;
    if (db.isRational(code)) {
        out = string2rational(db.topSymbol(t));
        return true;
    }
    return false;
}
}  // namespace

// Tells whether t is built from numbers alone and computes its value. For a term with operands,
// out is written only on success.
bool evaluatesToNum(TermsDB& db, Term t, mpq_class* out) {
    if (db.arity(t) == 0) return leafValue(db, t, *out);
    // Operands first, in order, on stacks of their own (a constant may be nested as deep as the
    // input): each open term with the index of its next operand, the values on one shared stack.
    // A sum takes all its operands, a negation one, a difference, product or quotient two.
    auto operands = [&db](Term u) {
        switch (db.codeTopSymbol(u)) {
            case sym::Plus: return db.arity(u);
            case sym::UMinus: return 1;
            case sym::Minus: case sym::Times: case sym::Div: return db.arity(u) < 2 ? -1 : 2;
            default: return -1;
        }
    };
    // Each term put on the open stack has passed this test, so the loop never sees an operand
    // count of -1.
    if (operands(t) < 0) return false;
    std::vector<std::pair<Term, int>> open{{t, 0}};
    std::vector<mpq_class> values;
    while (!open.empty()) {
        auto& [u, next] = open.back();
        const int needed = operands(u);
        if (next < needed) {
            // The index moves on before a child is pushed: emplace_back may reallocate the stack
            // and leave u and next dangling, so neither is used after it.
            Term c = db.ithChild(u, next++);
            if (db.arity(c) == 0) {
                values.emplace_back();
                if (!leafValue(db, c, values.back())) return false;
            } else if (operands(c) < 0) {
                return false;
            } else {
                open.emplace_back(c, 0);
            }
            continue;
        }
        // The symbol is read before the pop, since u refers into the entry being removed.
        const int code = db.codeTopSymbol(u);
        open.pop_back();
        // The operands of u are the topmost values. For (- 7 (+ 1 2)) the stack holds 7, 1, 2 when
        // the sum closes with first = 1, becomes 7, 3, and the difference then leaves 4.
        const std::size_t first = values.size() - std::size_t(needed);
        mpq_class& a = values[first];
        if (code == sym::Plus) {
            mpq_class sum = 0;
            for (std::size_t i = first; i < values.size(); ++i) sum += values[i];
            a = sum;
        } else if (code == sym::UMinus) {
            a = -a;
        } else {
            const mpq_class& b = values[first + 1];
            if (code == sym::Minus) a -= b;
            else if (code == sym::Times) a *= b;
            else if (b == 0) return false;   // No value: the division by zero is never made.
            else a /= b;
        }
        // The result already sits in the first operand's place; dropping the rest leaves one value
        // per finished term.
        values.resize(first + 1);
    }
    *out = values.back();
    return true;
}

// ---- Reading and writing -----------------------------------------------------------------------

namespace {
ArithExpr variable(TermsDB& db, Term t) {
    ArithExpr e;
    e.addVar(db, db.addNum(1), t);
    return e;
}
}  // namespace

// Splits t into constants and coefficients per variable. Whatever is not linear, such as x * y or
// a division by a non-constant, becomes a variable of its own with coefficient 1.
ArithExpr term2arithExpr(TermsDB& db, Term t) {
    // The descent is recursive, one call per nesting level, unlike evaluatesToNum with its
    // explicit stack.
    guardStack();
    mpq_class value;
    // A constant subterm is kept whole as one summand; its value is worked out again when the
    // expression is written back.
    if (evaluatesToNum(db, t, &value)) {
        ArithExpr e;
        e.addIndep(db, t);
        return e;
    }
    switch (db.codeTopSymbol(t)) {
        case sym::Plus: {
            ArithExpr e;
            for (int i = 0; i < db.arity(t); ++i) e = add(db, e, term2arithExpr(db, db.ithChild(t, i)));
            return e;
        }
        case sym::Minus:
            if (db.arity(t) < 2) break;
            return substract(db, term2arithExpr(db, db.ithChild(t, 0)), term2arithExpr(db, db.ithChild(t, 1)));
        case sym::UMinus:
            return neg(db, term2arithExpr(db, db.ithChild(t, 0)));
        case sym::Times: {
            if (db.arity(t) < 2) break;
            Term a = db.ithChild(t, 0), b = db.ithChild(t, 1);
            if (evaluatesToNum(db, a, &value)) {
                ArithExpr e = term2arithExpr(db, b);
                e.multiplyPerNum(db, a);
                return e;
            }
            if (evaluatesToNum(db, b, &value)) {
                ArithExpr e = term2arithExpr(db, a);
                e.multiplyPerNum(db, b);
                return e;
            }
            break;   // A product of two non-constants: a variable of its own.
        }
        case sym::Div: {
            // The order of the tests matters: value holds the divisor only once evaluatesToNum has
            // succeeded. A zero divisor leaves the whole quotient as a variable.
            if (db.arity(t) < 2 || !evaluatesToNum(db, db.ithChild(t, 1), &value) || value == 0) break;
            ArithExpr e = term2arithExpr(db, db.ithChild(t, 0));
            // Dividing by 4 multiplies each number by the term 1/4, so (x + 8) / 4 ends as 1/4 x +
            // 2.
            e.multiplyPerNum(db, db.addDiv(db.addNum(1), db.addNum(value)));
            return e;
        }
        default:
            break;
    }
    return variable(db, t);
}

// Leaves out a coefficient of 1 and turns (~ 1) into a negation. The test is on the shape of the
// term, not its value, so (+ 0 1) is still multiplied out.
Term constructMonomial(TermsDB& db, Term coefficient, Term v) {
    if (db.arity(coefficient) == 0 && db.topSymbol(coefficient) == "1") return v;
    if (db.codeTopSymbol(coefficient) == sym::UMinus && db.arity(db.ithChild(coefficient, 0)) == 0 &&
        db.topSymbol(db.ithChild(coefficient, 0)) == "1")
        return db.addMinus(v);
    return db.addTimes(coefficient, v);
}

// Sums each entry and builds the term: 2x + 3 - 2x + 4 loses x, whose coefficients cancel, and
// gives 7. An entry that does not evaluate to a number throws.
Term arithExpr2TermId(TermsDB& db, const ArithExpr& e) {
    const auto& entries = e.entries();
    auto sum = [&](const std::vector<Term>& terms) {
        mpq_class s = 0, v;
        for (size_t j = 1; j < terms.size(); ++j) {
            if (!evaluatesToNum(db, terms[j], &v)) throw std::invalid_argument("not a number: " + db.term2string(terms[j]));
            s += v;
        }
        return s;
    };
    mpq_class c = sum(entries[0]);
    std::vector<size_t> order;
    for (size_t i = 1; i < entries.size(); ++i) order.push_back(i);
    // Ordering by term id makes the result independent of how the input was written: x + y and y +
    // x give the same summands in the same order.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return entries[a][0].id() < entries[b][0].id(); });
    std::vector<Term> summands;
    for (size_t i : order) {
        mpq_class r = sum(entries[i]);
        Term v = entries[i][0];
        if (r == 1) summands.push_back(v);
        else if (r == -1) summands.push_back(db.addMinus(v));
        else if (r != 0) summands.push_back(db.addTimes(db.addNum(r), v));
    }
    // The constant goes last, where detectFragment looks for it, and is left out when it is 0.
    if (c != 0) summands.push_back(db.addNum(c));
    if (summands.empty()) return db.addNum(0);
    if (summands.size() == 1) return summands[0];
    return db.addPlus(summands);
}

Term canonizeArithExpression(TermsDB& db, Term t) { return arithExpr2TermId(db, term2arithExpr(db, t)); }

// ---- The difference fragment -------------------------------------------------------------------

namespace {
// Reads v, (~ v) or (* c v) as its coefficient and variable.
bool readMonomial(TermsDB& db, Term m, mpq_class& a, Term& v) {
    int code = db.codeTopSymbol(m);
    if (code == sym::UMinus && db.arity(m) == 1) {
        a = -1;
        v = db.ithChild(m, 0);
        return true;
    }
    if (code == sym::Times && db.arity(m) == 2) {
        v = db.ithChild(m, 1);
        return evaluatesToNum(db, db.ithChild(m, 0), &a);
    }
    a = 1;
    v = m;
    return true;
}
}  // namespace

// Matches p with a(x - y) + k, a > 0. Returns 0 with out filled in, 1 for two variables with equal
// coefficients, as in x + y, and 2 for anything else; out is untouched unless the result is 0.
int detectFragment(TermsDB& db, Term p, DLExpr& out) {
    mpq_class a, b, k = 0;
    Term x, y;
    bool second = false;
    if (db.codeTopSymbol(p) != sym::Plus) {
        if (!readMonomial(db, p, a, x)) return 2;
    } else {
        int n = db.arity(p);
        if (n >= 4 || n < 2) return 2;
        if (!readMonomial(db, db.ithChild(p, 0), a, x)) return 2;
        // The second summand is either the constant of a one-variable sum, as in x + 5, or a
        // second monomial.
        if (!evaluatesToNum(db, db.ithChild(p, 1), &k)) {
            if (!readMonomial(db, db.ithChild(p, 1), b, y)) return 2;
            second = true;
            k = 0;
        }
        if (n == 3 && !evaluatesToNum(db, db.ithChild(p, 2), &k)) return 2;
    }
    if (second) {
        // The variables change places when a is negative, so the stored coefficient is positive:
        // -2x + 2y + 6 becomes {y, x, 2, 6}.
        if (b == -a && a > 0) out = {x, y, a, k};
        else if (b == -a && a < 0) out = {y, x, -a, k};
        else return b == a ? 1 : 2;
        return 0;
    }
    // With one variable the missing side is a null Term: -x + 5 gives {null, x, 1, 5}, read as 0 -
    // x + 5.
    if (a > 0) out = {x, Term(), a, k};
    else out = {Term(), x, -a, k};
    return 0;
}

// Returns the atom as p op 0. Within the fragment, differenceAtom also receives the form x - y op
// m; outside it, differenceAtom is not written.
Term canonizeArithAtom(TermsDB& db, Term atom, bool* inFragment, Term* differenceAtom, const std::string& zeroName) {
    int op = db.codeTopSymbol(atom);
    Term p = canonizeArithExpression(db, db.addMinus(db.ithChild(atom, 0), db.ithChild(atom, 1)));
    mpq_class v;
    // Once the variables cancel, the atom is decided on the spot: x < x + 1 becomes -1 < 0, hence
    // true. Such an atom counts as inside the fragment.
    if (evaluatesToNum(db, p, &v)) {
        bool holds = op == sym::Eq ? v == 0 : op == sym::Lt ? v < 0 : op == sym::Le ? v <= 0 : op == sym::Gt ? v > 0 : v >= 0;
        *inFragment = true;
        Term r = holds ? db.addTrue() : db.addFalse();
        *differenceAtom = r;
        return r;
    }
    DLExpr d;
    if (detectFragment(db, p, d) != 0) {
        *inFragment = false;
    } else {
        *inFragment = true;
        // A missing side is filled with the constant called zeroName, so bounds on one variable
        // become differences too.
        Term x = d.x.isNull() ? db.addTerm(zeroName) : d.x;
        Term y = d.y.isNull() ? db.addTerm(zeroName) : d.y;
        // Dividing by the coefficient keeps the direction of op because detectFragment made it
        // positive: 2x - 2y + 6 <= 0 gives x - y <= -3.
        mpq_class m = -d.constant / d.coefficient;
        *differenceAtom = db.addTerm(op, db.addMinus(x, y), db.addNum(m));
    }
    return db.addTerm(op, p, db.addNum(0));
}

// Stops at the first atom outside the fragment; an empty list counts as difference logic. The
// canonical terms built on the way are added to db although only the flag is used.
bool isDifferenceLogic(TermsDB& db, const std::vector<Term>& atoms, const std::string& zeroName) {
    for (Term a : atoms) {
        bool in = false;
        Term d;
        canonizeArithAtom(db, a, &in, &d, zeroName);
        if (!in) return false;
    }
    return true;
}

}  // namespace sindral
