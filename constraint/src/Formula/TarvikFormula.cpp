// The formula tree as tarvik's formula: polynomials multiplied out into sums of integer
// monomials, the domain of a bound, and tarvik's values checked against the rows.

#include <algorithm>

#include "constraint/Formula/PreSolver.hpp"

namespace constraint {

namespace {

using Sum = std::map<std::vector<UV>, std::int64_t>;

// Adds k to the coefficient of one monomial and keeps the rule that no entry is zero, so a sum
// that cancels completely is an empty map. After an overflow the entry holds a wrapped value, so
// on false the callers give up the whole sum.
bool addTo(Sum& s, const std::vector<UV>& factors, std::int64_t k) {
    std::int64_t& c = s[factors];
    if (__builtin_add_overflow(c, k, &c)) return false;
    if (c == 0) s.erase(factors);
    return true;
}

// Computes a + sign * b. Even a sign of -1 is multiplied with a check, since the smallest 64-bit
// number has no negation.
std::optional<Sum> added(Sum a, const Sum& b, std::int64_t sign) {
    for (const auto& [factors, k] : b) {
        std::int64_t term = 0;
        if (__builtin_mul_overflow(k, sign, &term) || !addTo(a, factors, term)) return std::nullopt;
    }
    return a;
}

std::optional<Sum> multiplied(const Sum& a, const Sum& b) {
    Sum out;
    for (const auto& [fa, ka] : a)
        for (const auto& [fb, kb] : b) {
            std::vector<UV> factors;
            factors.reserve(fa.size() + fb.size());
            // Keys are sorted factor lists, so merging two sorted lists gives a sorted key again
            // and x * y meets y * x in one entry. For example [x, y] times [x] gives [x, x, y].
            std::merge(fa.begin(), fa.end(), fb.begin(), fb.end(), std::back_inserter(factors));
            std::int64_t k = 0;
            if (__builtin_mul_overflow(ka, kb, &k) || !addTo(out, factors, k)) return std::nullopt;
        }
    return out;
}

std::optional<Sum> expanded(const Poly& p) {
    if (p.isQ()) return std::nullopt;
    Sum s;
    for (const auto& [m, count] : p.monomials().items()) {
        std::vector<UV> factors;
        // An exponent is spelled out by repetition, x^2.y giving the factors x, x, y.
        for (const auto& [x, e] : m.mvalue.items()) factors.insert(factors.end(), static_cast<std::size_t>(e), x);
        // A positive and a negative monomial over the same variables share a key and are netted
        // here: 3 of x and 1 of -x leave the coefficient 2.
        if (!addTo(s, factors, m.neg ? -count : count)) return std::nullopt;
    }
    return s;
}

// Multiplies the tree out bottom-up. Any quotient, even of two constants, and any overflow below
// gives no sum at all, never a partial one.
std::optional<Sum> expanded(const PCode& p) {
    using K = PCode::Kind;
    switch (p.kind()) {
    case K::PVar: return Sum{{{p.var()}, 1}};
    // A zero constant must be the empty map, because an entry with coefficient 0 would break the
    // rule addTo keeps.
    case K::PNat: return p.value() == 0 ? Sum{} : Sum{{{}, p.value()}};
    case K::PNeg: {
        std::optional<Sum> a = expanded(p.operand());
        return a ? added(Sum{}, *a, -1) : std::nullopt;
    }
    case K::PAdd:
    case K::PMul: {
        std::optional<Sum> a = expanded(p.left());
        if (!a) return std::nullopt;
        std::optional<Sum> b = expanded(p.right());
        if (!b) return std::nullopt;
        return p.kind() == K::PAdd ? added(std::move(*a), *b, 1) : multiplied(*a, *b);
    }
    case K::PDiv: break;
    }
    return std::nullopt;
}

// Moves everything to the left side, so that a comparison of lhs with rhs becomes one of lhs - rhs
// with zero.
template <class P>
std::optional<Sum> difference(const P& lhs, const P& rhs) {
    std::optional<Sum> a = expanded(lhs);
    if (!a) return std::nullopt;
    std::optional<Sum> b = expanded(rhs);
    if (!b) return std::nullopt;
    return added(std::move(*a), *b, -1);
}

}  // namespace

std::optional<Sum> tarvikDifference(const Poly& lhs, const Poly& rhs) { return difference(lhs, rhs); }
std::optional<Sum> tarvikDifference(const PCode& lhs, const PCode& rhs) { return difference(lhs, rhs); }

// Joins one comparison per row into a conjunction, nested to the left: three rows give ((1 and 2)
// and 3). Unknowns are numbered by vars, and a factor missing from that list is fatal.
TarvikFormula tarvikFormula(const std::vector<TarvikRow>& rows, const std::vector<UV>& vars) {
    VarNumbering numbers(vars);
    TarvikFormula f;
    std::size_t whole = 0;
    for (const TarvikRow& row : rows) {
        TarvikSum sum;
        for (const auto& [factors, k] : row.sum) {
            TarvikMonomial m{std::to_string(k), true, k, {}};
            for (const UV& x : factors) {
                std::optional<std::size_t> n = numbers.find(x);
                if (!n) support::fatal("SolverSMTExt solveTARVIK", "the variable " + render(x) + " has no number");
                m.unknowns.push_back(*n);
            }
            sum.push_back(std::move(m));
        }
        using K = TarvikFormula::Kind;
        std::size_t next = f.compare(std::move(sum), row.relation == TarvikRow::Geq ? K::Geq : row.relation == TarvikRow::Gr ? K::Gr : K::Eq, {});
        // The first comparison has nothing to be joined with, so it becomes the whole formula
        // itself.
        whole = f.comparisons == 1 ? next : f.join(K::And, whole, next);
    }
    return f;
}

std::string showTarvikInput(const std::vector<TarvikRow>& rows, const std::vector<UV>& vars) {
    return showTarvikFormula(tarvikFormula(rows, vars));
}

// Lists the integers on both sides of zero: a bound of 2 gives -2, -1, 0, 1, 2, and a negative
// bound gives an empty list.
TypeCoef tarvikBoundDomain(std::int64_t bound) {
    TypeCoef domain{TypeCoef::ListCoef, 0, {}};
    for (std::int64_t k = -bound; k <= bound; ++k) domain.list.push_back(CsCoef::ci(k));
    return domain;
}

// Returns an empty string when the values satisfy all rows, otherwise the reason why they are not
// accepted.
std::string checkTarvikModel(const std::vector<TarvikRow>& rows, const std::vector<UV>& vars, std::int64_t bound,
                             const SolverModel& m) {
    // This pass comes first because it proves each value to be an integer, which the reading of
    // v->i further down relies on.
    for (const ModelEntry& e : m.entries()) {
        const Value& v = e.second.first;
        if (v.kind != Value::Kind::I || v.i < -bound || v.i > bound)
            return "tarvik gave " + render(e.first) + " the value " + showValue(v) + ", outside the integers -" +
                   std::to_string(bound) + ".." + std::to_string(bound);
    }
    std::vector<std::optional<Fraction>> values;
    values.reserve(vars.size());
    for (const UV& x : vars) {
        const Value* v = m.find(x);
        values.push_back(v ? std::optional<Fraction>(Fraction{v->i, 1}) : std::nullopt);
    }
    // The formula is rebuilt from the same vars that ordered the values, so an unknown's number
    // indexes both lists, and check.unknown can be looked up in vars.
    TarvikCheck check = checkTarvikFormula(tarvikFormula(rows, vars), values);
    const std::string row = "comparison " + std::to_string(check.comparison);
    switch (check.outcome) {
    case TarvikCheck::Holds: return "";
    case TarvikCheck::Fails: return "tarvik's values do not satisfy " + row;
    case TarvikCheck::NoValue: return "tarvik gave no value to " + render(vars[check.unknown]);
    default: return row + " cannot be checked within 64 bits";
    }
}

}  // namespace constraint
