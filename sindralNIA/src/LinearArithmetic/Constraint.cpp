/*
 * Implements a linear constraint, a sum of coefficient times variable that is at most or strictly
 * below a constant. Negation, scaling to coprime integer coefficients and integer rounding rewrite
 * it in place. Rounding relies on the scaling having been done first and on integer variables.
 */
#include "sindral/LinearArithmetic/Constraint.hpp"

#include "sindral/LinearArithmetic/HashTable.hpp"

#include <algorithm>
#include <ostream>

namespace LA {

// The opposite of 2x <= 3 is 2x > 3, which is kept as -2x < -3.
void Constraint::negate() {
    relation = relation == LT ? LE : LT;
    for (auto& b : coefficients) b.value.negate();
    constant.negate();
}

// Sorts by falling index, then scales by lcm of denominators over gcd of numerators. For 2/3 x +
// 4/5 y <= 2 that is 15/2, giving 5x + 6y <= 15. The factor is positive, so the relation stands.
// With no coefficients, both outputs stay untouched.
void Constraint::normalize(Integer& den_factor, Integer& num_factor) {
    if (coefficients.empty()) return;
    std::sort(coefficients.begin(), coefficients.end(), [](const auto& a, const auto& b) { return a.index > b.index; });
    den_factor = coefficients.last().value.denominator();
    num_factor = abs(coefficients.last().value.numerator());
    for (int i = coefficients.size() - 1; i-- > 0;) {
        const Rational& c = coefficients[i].value;
        den_factor = lcm(den_factor, c.denominator());
        if (!num_factor.is_one()) num_factor = gcd(num_factor, c.numerator());
    }
    Rational scale(den_factor, num_factor);
    if (scale == 1) return;
    for (auto& b : coefficients) b.value *= scale;
    constant *= scale;
}

void Constraint::normalize() {
    Integer den, num;
    normalize(den, num);
}

// Valid when the left side can only be an integer: t <= 7/2 and t < 4 both become t <= 3.
void Constraint::strengthen() {
    Integer f = constant.floor();
    if (relation == LT && constant.is_integer()) f -= Integer(1);
    relation = LE;
    constant = Rational(f);
}

// Looks at the sorts alone, so the answer holds for the sum only once the coefficients are
// integers.
bool Constraint::takes_integer_values(const Vec<Sort>& sorts) const {
    for (const auto& b : coefficients)
        if (b.index < 0 || b.index >= sorts.size() || sorts[b.index] != INT) return false;
    return true;
}

// Computes constant minus sum, with delta put in for the infinitesimal part. For 2x < 7, x = 3 + δ
// and δ = 1/4, d is 7 - 13/2 = 1/2, so it holds.
bool Constraint::eval(const std::vector<XRational>& values, const Rational& delta) const {
    Rational d = constant;
    for (int i = coefficients.size() - 1; i >= 0; --i) {
        const auto* b = &coefficients[i];
        const XRational& v = values[std::size_t(b->index)];
        if (v.standard().is_zero() && v.delta().is_zero()) continue;
        Rational t = v.standard() + v.delta() * delta;
        d -= t * b->value;
    }
    return relation == LE ? d.sign() >= 0 : d.sign() > 0;
}

bool Constraint::is_normalized() const {
    Integer g;
    for (int i = 0; i < coefficients.size(); ++i) {
        if (i > 0 && coefficients[i - 1].index <= coefficients[i].index) return false;
        if (!coefficients[i].value.is_integer()) return false;
        g = gcd(g, coefficients[i].value.numerator());
    }
    // Indices fall strictly, so the last one is the smallest and its test covers the others.
    return coefficients.empty() || (coefficients.last().index >= 0 && g.is_one());
}

namespace {

// -3 as "(~ 3)", 1/2 as "(/ 1 2)", -1/2 as "(~ (/ 1 2))".
void print_smtlib_number(std::ostream& out, const Rational& r) {
    Integer n = abs(r.numerator());
    if (r.sign() < 0) out << "(~ ";
    if (r.is_integer()) out << n;
    else out << "(/ " << n << " " << r.denominator() << ")";
    if (r.sign() < 0) out << ")";
}

}  // namespace

// Terms by increasing variable, that is from the last block to the first.
std::ostream& operator<<(std::ostream& out, const Constraint& c) {
    const char* relation = c.relation == LE ? " <= " : " < ";
    if (output_format) {
        out << "(" << relation << " " << c.coefficients << "  ";
        print_smtlib_number(out, c.constant);
        return out << ") ";
    }
    out << c.coefficients;
    return out << relation << c.constant;
}

}  // namespace LA
