/*
 * Implements a linear constraint, a sum of coefficient times variable that is at most or strictly
 * below a constant. normalize brings it to coprime integer coefficients in descending variable
 * order, which places the smallest variable at the back. strengthen may follow only when the left
 * side takes integer values.
 */
#include "sindral/SolverLA/Constraint.hpp"

#include "sindral/SolverLA/HashTable.hpp"

#include <algorithm>
#include <ostream>

namespace LA {

// The opposite of s <= c is s > c, written as -s < -c: 2x <= 5 becomes -2x < -5.
void Constraint::negate() {
    relation = relation == LT ? LE : LT;
    for (Block& b : coefficients) b.coefficient.negate();
    constant.negate();
}

// Multiplies by the lcm of the denominators over the gcd of the numerators, which is positive and
// so keeps the relation. For 2/3 x + 4/5 y <= 1 the scale is 15/2, giving 5x + 6y <= 15/2. Without
// coefficients both output factors stay unset.
void Constraint::normalize(Integer& den_factor, Integer& num_factor) {
    if (coefficients.empty()) return;
    std::sort(coefficients.begin(), coefficients.end(),
              [](const Block& a, const Block& b) { return a.variable > b.variable; });
    den_factor = coefficients.back().coefficient.denominator();
    num_factor = abs(coefficients.back().coefficient.numerator());
    for (std::size_t i = coefficients.size() - 1; i-- > 0;) {
        const Rational& c = coefficients[i].coefficient;
        den_factor = lcm(den_factor, c.denominator());
        if (!num_factor.is_one()) num_factor = gcd(num_factor, c.numerator());
    }
    Rational scale(den_factor, num_factor);
    if (scale == 1) return;
    for (Block& b : coefficients) b.coefficient *= scale;
    constant *= scale;
}

void Constraint::normalize() {
    Integer den, num;
    normalize(den, num);
}

// Rounds the bound for an integer left side: < 11/2 becomes <= 5, and < 5 becomes <= 4.
void Constraint::strengthen() {
    Integer f = constant.floor();
    if (relation == LT && constant.is_integer()) f -= Integer(1);
    relation = LE;
    constant = Rational(f);
}

// Looks at the sorts alone, so the coefficients must already be integers, as after normalize.
bool Constraint::takes_integer_values(const Vec<Sort>& sorts) const {
    for (const Block& b : coefficients)
        if (b.variable < 0 || b.variable >= sorts.size() || sorts[b.variable] != INT) return false;
    return true;
}

// Puts a number in place of the symbolic delta. With x = 3 - delta and delta = 1/2, 2x is 5, so 2x
// <= 5 holds and 2x < 5 does not.
bool Constraint::eval(const std::vector<XRational>& values, const Rational& delta) const {
    Rational d = constant;
    for (auto b = coefficients.rbegin(); b != coefficients.rend(); ++b) {
        const XRational& v = values[std::size_t(b->variable)];
        if (v.standard().is_zero() && v.delta().is_zero()) continue;
        Rational t = v.standard() + v.delta() * delta;
        d -= t * b->coefficient;
    }
    return relation == LE ? d.sign() >= 0 : d.sign() > 0;
}

bool Constraint::is_normalized() const {
    Integer g;
    for (std::size_t i = 0; i < coefficients.size(); ++i) {
        if (i > 0 && coefficients[i - 1].variable <= coefficients[i].variable) return false;
        if (!coefficients[i].coefficient.is_integer()) return false;
        g = gcd(g, coefficients[i].coefficient.numerator());
    }
    return coefficients.empty() || (coefficients.back().variable >= 0 && g.is_one());
}

std::size_t ConstraintHash::operator()(const Constraint& c) const { return hash(c); }

std::ostream& operator<<(std::ostream& out, const Constraint& c) {
    if (c.coefficients.empty()) out << "0";
    bool first = true;
    for (auto b = c.coefficients.rbegin(); b != c.coefficients.rend(); ++b) {
        out << (first ? " " : " + ") << b->coefficient << "*x" << b->variable;
        first = false;
    }
    return out << (c.relation == LE ? " <= " : " < ") << c.constant;
}

}  // namespace LA
