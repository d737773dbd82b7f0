// Linear expressions over terms: reading, products, and the numeric and modular normalisations.

#include "sindral/ExistsForall/LinearExpression.hpp"
#include "sindral/Terms/StackGuard.hpp"

#include <gmpxx.h>
#include <map>
#include <stdexcept>

namespace sindral {

namespace {

bool isNumberLeaf(const TermsDB& db, Term t) {
    if (db.arity(t) != 0) return false;
    const std::string& name = db.topSymbol(t);
    return TermsDB::isNumeral(name) || TermsDB::isRational(name);
}

// The exact value of a ground numeric term; false when it has none.
bool valueOf(const TermsDB& db, Term t, mpq_class& out) {
    LA::Rational r;
    if (!LA::parse_number(db, t, r)) return false;
    out = r.get_mpq();
    return true;
}

LinearExpression constant(TermsDB& db, Term t) {
    LinearExpression e;
    e.termsDB = &db;
    e.independentTerm = t;
    return e;
}

// Changes its argument, so it is used on copies: read returns by value, and the expression stored
// for a shared part keeps its sign.
void negateInPlace(TermsDB& db, LinearExpression& e) {
    e.independentTerm = db.addMinus(e.independentTerm);
    for (auto& [v, c] : e.coefficients) c = db.addMinus(c);
}

// The expressions of the compound parts read so far. A part shared through lets (a sum used
// twice at each of n levels) is read once: read again on every path it would cost 2^n readings.
using Read = std::map<Term, LinearExpression>;

// Declared ahead because read and readOnce call each other: read looks up the stored results,
// readOnce takes the term apart and reads its children through read.
LinearExpression readOnce(TermsDB& db, Term t, const std::set<Term>& parameters, Read& known);

LinearExpression read(TermsDB& db, Term t, const std::set<Term>& parameters, Read& known) {
    // Leaves are cheap to read and skip the store, which holds compound parts only.
    if (db.arity(t) == 0) return readOnce(db, t, parameters, known);
    if (auto it = known.find(t); it != known.end()) return it->second;
    LinearExpression e = readOnce(db, t, parameters, known);
    known.emplace(t, e);
    return e;
}

LinearExpression readOnce(TermsDB& db, Term t, const std::set<Term>& parameters, Read& known) {
    guardStack();
    switch (db.codeTopSymbol(t)) {
        case sym::Plus: {
            LinearExpression sum = constant(db, db.addNum(0));
            for (int i = 0; i < db.arity(t); ++i) {
                LinearExpression a = read(db, db.ithChild(t, i), parameters, known);
                for (const auto& [v, c] : a.coefficients) {
                    auto it = sum.coefficients.find(v);
                    if (it == sum.coefficients.end()) sum.coefficients.emplace(v, c);
                    else it->second = db.addPlus(it->second, c);
                }
                // The constants are summed apart from the columns, and a variable found in several
                // arguments gets one coefficient that is the sum of its parts.
                sum.independentTerm = db.addPlus(sum.independentTerm, a.independentTerm);
            }
            return sum;
        }
        case sym::Minus: {
            // Read as the first argument minus each further one in turn.
            LinearExpression result = read(db, db.ithChild(t, 0), parameters, known);
            for (int i = 1; i < db.arity(t); ++i) {
                LinearExpression b = read(db, db.ithChild(t, i), parameters, known);
                // The roles are swapped to save a copy: b is negated, the result so far is added
                // onto it, and b then becomes the new result. For 5 - x - y the steps give 5, then
                // -x + 5, then -x - y + 5.
                negateInPlace(db, b);
                for (const auto& [v, a] : result.coefficients) {
                    auto it = b.coefficients.find(v);
                    if (it == b.coefficients.end()) b.coefficients.emplace(v, a);
                    else it->second = db.addPlus(it->second, a);
                }
                b.independentTerm = db.addPlus(b.independentTerm, result.independentTerm);
                result = std::move(b);
            }
            return result;
        }
        case sym::UMinus: {
            LinearExpression a = read(db, db.ithChild(t, 0), parameters, known);
            negateInPlace(db, a);
            return a;
        }
        case sym::Times: {
            LinearExpression product = constant(db, db.addNum(1));
            // Starts from the constant 1 and multiplies in each factor. At most one factor may
            // have columns; a second one makes the multiplication throw std::domain_error, which
            // leaves makeFromTerm.
            for (int i = 0; i < db.arity(t); ++i) product *= read(db, db.ithChild(t, i), parameters, known);
            return product;
        }
        // A quotient is kept whole as a constant, even when a variable occurs inside it. A caller
        // that cannot allow this has to search the constants and coefficients itself, as
        // translateByFarkas does with mentions.
        case sym::Div: return constant(db, t);
        default: break;
    }
    if (isNumberLeaf(db, t) || parameters.count(t)) return constant(db, t);
    // Whatever is left becomes a column of its own with coefficient 1: a 0-ary symbol that is no
    // parameter, but also a compound term such as an application, which is not looked into.
    LinearExpression v = constant(db, db.addNum(0));
    v.coefficients.emplace(t, db.addNum(1));
    return v;
}

}  // namespace

// ---- Reading terms -----------------------------------------------------------------------------

LinearExpression LinearExpression::makeFromTerm(TermsDB& db, Term t, const std::set<Term>& parameters) {
    // The store lives for one call only, because the same term reads differently under another set
    // of parameters.
    Read known;
    return read(db, t, parameters, known);
}

LinearExpression LinearExpression::makeFromTerm(TermsDB& db, Term t) { return makeFromTerm(db, t, {}); }

// Multiplies in place, which stays linear only if one side is a constant. With 4 as the other
// side, 3x + 2 becomes (3 * 4)x + 2 * 4; the products are built as terms, so the coefficients may
// be symbolic.
LinearExpression& LinearExpression::operator*=(const LinearExpression& other) {
    TermsDB& db = *termsDB;
    Term zero = db.addNum(0);
    if (!coefficients.empty() && !other.coefficients.empty())
        throw std::domain_error("Neither expression is a constant or zero polynomial");
    if (!coefficients.empty()) {
        Term c = other.independentTerm;
        // A factor of zero removes the columns altogether instead of leaving coefficients that are
        // products with 0. The comparison is by term, so it recognises the numeral 0 and not a
        // symbolic expression that happens to be zero.
        if (c == zero) coefficients.clear();
        else for (auto& [v, a] : coefficients) a = db.addTimes(a, c);
        independentTerm = db.addTimes(independentTerm, c);
        return *this;
    }
    // From here on this side is a constant without columns. Its value is needed for each column of
    // the other side before it is overwritten.
    Term d = independentTerm;
    if (d != zero)
        for (const auto& [v, c] : other.coefficients) coefficients[v] = db.addTimes(c, d);
    independentTerm = db.addTimes(d, other.independentTerm);
    return *this;
}

// ---- Numeric coefficients ----------------------------------------------------------------------

LinearExpression& LinearExpression::evaluateCoefficients() {
    // Folds each ground numeric coefficient into one numeral and drops the columns that become 0.
    // Symbolic coefficients are left as they are, so a column that remains need not be non-zero.
    TermsDB& db = *termsDB;
    Term zero = db.addNum(0);
    mpq_class q;
    if (valueOf(db, independentTerm, q)) independentTerm = db.addNum(q);
    for (auto it = coefficients.begin(); it != coefficients.end();) {
        if (valueOf(db, it->second, q)) {
            it->second = db.addNum(q);
            if (it->second == zero) {
                it = coefficients.erase(it);
                // erase has already moved to the next column, so the increment at the end of the
                // loop must be skipped.
                continue;
            }
        }
        ++it;
    }
    return *this;
}

LinearExpression& LinearExpression::evaluateCoefficientsAndNormalizeDependentTerm() {
    // Scales a fully numeric expression so that its coefficients become integers without a common
    // factor. For 4/3 x + 2/3 y + 1, L is 3 and G is 2, and the scale 3/2 gives 2x + y + 3/2: the
    // independent term is scaled along but may stay a fraction. The scale is positive, so an
    // inequality over the expression keeps its direction.
    TermsDB& db = *termsDB;
    Term zero = db.addNum(0);
    mpq_class r0, q;
    bool numeric = valueOf(db, independentTerm, r0);
    if (numeric) independentTerm = db.addNum(r0);
    mpz_class L = 1, G = 0;
    for (auto it = coefficients.begin(); it != coefficients.end();) {
        if (!valueOf(db, it->second, q)) {
            // One symbolic coefficient rules out the scaling, but the loop goes on, as the numeric
            // columns are still folded and the zero ones removed.
            numeric = false;
            ++it;
            continue;
        }
        it->second = db.addNum(q);
        if (numeric) {
            mpz_lcm(L.get_mpz_t(), L.get_mpz_t(), q.get_den_mpz_t());
            // G starts at 0 because gcd(0, n) is the absolute value of n. A zero coefficient has
            // numerator 0 and denominator 1 and so changes neither G nor L.
            mpz_gcd(G.get_mpz_t(), G.get_mpz_t(), q.get_num_mpz_t());
        }
        if (it->second == zero) it = coefficients.erase(it);
        else ++it;
    }
    // This return also protects the division by G: once it is passed, each column left is numeric
    // and non-zero, so G is at least 1.
    if (!numeric || coefficients.empty()) return *this;
    G = abs(G);
    if (L == 1 && G == 1) return *this;
    mpq_class scale(L, G);
    scale.canonicalize();
    for (auto& [v, c] : coefficients) {
        valueOf(db, c, q);
        c = db.addNum(mpq_class(q * scale));
    }
    independentTerm = db.addNum(mpq_class(r0 * scale));
    return *this;
}

// The modular methods below read their coefficients through this one and expect integers. A term
// without a numeric value comes back as 0, and of a fraction only the numerator is returned.
LA::Integer LinearExpression::getInteger(Term t) const {
    mpq_class q;
    if (!valueOf(*termsDB, t, q)) return LA::Integer(0);
    return LA::Integer(mpz_class(q.get_num()));
}

void LinearExpression::setabsCoeff(Term& t) const {
    mpq_class q;
    if (valueOf(*termsDB, t, q) && q < 0) t = termsDB->addMinus(t);
}

LinearExpression& LinearExpression::setPositiveCoefficients() {
    // Each negative number is flipped on its own, so the value of the expression changes: -3x + 2
    // becomes 3x + 2. For integers the two agree modulo 2. Symbolic coefficients keep their form.
    setabsCoeff(independentTerm);
    for (auto& [v, c] : coefficients) setabsCoeff(c);
    return *this;
}

// ---- Modular reduction -------------------------------------------------------------------------

Term LinearExpression::normalizeWRTparity(Term t, const LA::Integer& k) const {
    mpz_class v = getInteger(t).get_mpz(), r;
    // The division truncates, so the remainder takes the sign of the value: -7 with k = 4 gives
    // -3, not 1. k must not be zero.
    mpz_tdiv_r(r.get_mpz_t(), v.get_mpz_t(), k.get_mpz().get_mpz_t());
    return termsDB->addNum(LA::Integer(r));
}

void LinearExpression::normalizeWRTparity(const LA::Integer& k, Term keep) {
    Term zero = termsDB->addNum(0);
    independentTerm = normalizeWRTparity(independentTerm, k);
    std::map<Term, Term> reduced;
    for (const auto& [v, c] : coefficients) {
        Term r = normalizeWRTparity(c, k);
        // The column of keep survives even when its coefficient is a multiple of k, and then with
        // the unreduced coefficient. With k = 2 and keep = p, 4x + 3y + 2p + 5 becomes y + 2p + 1.
        if (r != zero) reduced.emplace(v, r);
        else if (v == keep) reduced.emplace(v, c);
    }
    coefficients = std::move(reduced);
}

LA::Integer LinearExpression::getMaxExplainParity(const LA::Integer& k) const {
    // Bounds the absolute value of the expression when each variable lies between 0 and k - 1. For
    // 3x - y + 1 and k = 2 that is 1 * (3 + 1) + 1 = 5.
    mpz_class sum = 0;
    for (const auto& [v, c] : coefficients) sum += abs(getInteger(c).get_mpz());
    mpz_class result = (k.get_mpz() - 1) * sum + abs(getInteger(independentTerm).get_mpz());
    return LA::Integer(result);
}

}  // namespace sindral
