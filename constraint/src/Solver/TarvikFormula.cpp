// The formula tree in tarvik's input form: polynomials multiplied out into sums of integer
// monomials, their text, the domain of a bound, and the exact check of tarvik's values.

#include <algorithm>

#include "constraint/Solver/PreSolver.hpp"

namespace constraint {

namespace {

using Sum = std::map<std::vector<UV>, std::int64_t>;

// Keeps the rule that a sum stores no zero coefficient: adding -3 to a stored 3 removes the entry.
// After a false return the map holds a wrapped value, so the callers drop it.
bool addTo(Sum& s, const std::vector<UV>& factors, std::int64_t k) {
    std::int64_t& c = s[factors];
    if (__builtin_add_overflow(c, k, &c)) return false;
    if (c == 0) s.erase(factors);
    return true;
}

std::optional<Sum> added(Sum a, const Sum& b, std::int64_t sign) {
    for (const auto& [factors, k] : b) {
        std::int64_t term = 0;
        if (__builtin_mul_overflow(k, sign, &term) || !addTo(a, factors, term)) return std::nullopt;
    }
    return a;
}

// Merging two sorted factor lists gives a sorted one, so x·y and y·x meet under the same key. In
// (x + 1)(x - 1) the two x terms cancel, leaving 1 for {x, x} and -1 for the empty list.
std::optional<Sum> multiplied(const Sum& a, const Sum& b) {
    Sum out;
    for (const auto& [fa, ka] : a)
        for (const auto& [fb, kb] : b) {
            std::vector<UV> factors;
            factors.reserve(fa.size() + fb.size());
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
        // A power becomes repeated factors: x with exponent 3 is stored as {x, x, x}.
        for (const auto& [x, e] : m.mvalue.items()) factors.insert(factors.end(), static_cast<std::size_t>(e), x);
        if (!addTo(s, factors, m.neg ? -count : count)) return std::nullopt;
    }
    return s;
}

std::optional<Sum> expanded(const PCode& p) {
    using K = PCode::Kind;
    switch (p.kind()) {
    case K::PVar: return Sum{{{p.var()}, 1}};
    // A constant lives under the empty factor list. Zero becomes the empty sum, so that no zero
    // coefficient is stored.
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

// Moves everything to the left side, so that a comparison is against 0; equal sides give the empty
// sum. It fails if a side cannot be expanded or a coefficient overflows on the way, even where the
// final difference would fit.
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

// The empty factor list sorts first, so the constant leads: 2·x·x - 3 >= 0 with x numbered 0 is
// written "-3 + 2.v0.v0 >= 0". Each variable in a row must be in vars, or the call is fatal.
std::string showTarvikInput(const std::vector<TarvikRow>& rows, const std::vector<UV>& vars) {
    VarNumbering numbers(vars);
    std::string out;
    for (const TarvikRow& row : rows) {
        if (!out.empty()) out += ";\n";
        std::string sum;
        for (const auto& [factors, k] : row.sum) {
            if (!sum.empty()) sum += " + ";
            sum += std::to_string(k);
            for (const UV& x : factors) {
                std::optional<std::size_t> n = numbers.find(x);
                if (!n) support::fatal("SolverSMTExt solveTARVIK", "the variable " + render(x) + " has no number");
                sum += ".v" + std::to_string(*n);
            }
        }
        out += sum.empty() ? "0" : sum;
        out += row.relation == TarvikRow::Geq ? " >= 0" : row.relation == TarvikRow::Gr ? " > 0" : " = 0";
    }
    return out;
}

// Lists the integers in ascending order with both ends included: bound 2 gives -2, -1, 0, 1, 2.
TypeCoef tarvikBoundDomain(std::int64_t bound) {
    TypeCoef domain{TypeCoef::ListCoef, 0, {}};
    for (std::int64_t k = -bound; k <= bound; ++k) domain.list.push_back(CsCoef::ci(k));
    return domain;
}

// Returns an empty string when the model is accepted, otherwise the first problem found. Values
// are checked first, so the row loop can read v->i knowing that the entries are integers.
std::string checkTarvikModel(const std::vector<TarvikRow>& rows, std::int64_t bound, const SolverModel& m) {
    for (const ModelEntry& e : m.entries()) {
        const Value& v = e.second.first;
        if (v.kind != Value::Kind::I || v.i < -bound || v.i > bound)
            return "tarvik gave " + render(e.first) + " the value " + showValue(v) + ", outside the integers -" +
                   std::to_string(bound) + ".." + std::to_string(bound);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string row = "comparison " + std::to_string(i + 1);
        std::int64_t total = 0;
        for (const auto& [factors, k] : rows[i].sum) {
            std::int64_t term = k;
            for (const UV& x : factors) {
                const Value* v = m.find(x);
                if (!v) return "tarvik gave no value to " + render(x);
                // An overflow is reported as uncheckable rather than as a failed comparison, since
                // a wrapped total could have the wrong sign.
                if (__builtin_mul_overflow(term, v->i, &term)) return row + " cannot be checked within 64 bits";
            }
            if (__builtin_add_overflow(total, term, &total)) return row + " cannot be checked within 64 bits";
        }
        bool holds = rows[i].relation == TarvikRow::Geq ? total >= 0 : rows[i].relation == TarvikRow::Gr ? total > 0 : total == 0;
        if (!holds) return "tarvik's values do not satisfy " + row;
    }
    return "";
}

}  // namespace constraint
