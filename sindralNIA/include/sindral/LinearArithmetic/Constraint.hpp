#pragma once
// Linear constraints of the simplex solver: a sum of rational coefficients times solver variables,
// related to a rational constant by "<" or "<=". Atoms with the same meaning are brought to one
// normal form (blocks by decreasing variable number, coprime integer coefficients), and constraints
// whose left side only takes integer values are tightened to the strongest non-strict form.

#include <iosfwd>
#include <vector>

#include "sindral/LinearArithmetic/Collections.hpp"
#include "sindral/Numbers/Integer.hpp"
#include "sindral/Numbers/Rational.hpp"
#include "sindral/Numbers/XRational.hpp"

namespace LA {

enum Relation : int { LT = 0, LE = 1 };   // Strict, non-strict.
enum Sort : int { INT = 0, REAL = 1 };

class Constraint {
public:
    static constexpr bool relocatable = true;
    Vector<Rational>   coefficients;       // Blocks {non-zero coefficient, variable}.
    Relation           relation = LE;
    Rational           constant;

    // The logical negation: the relation flips, every coefficient and the constant change sign.
    void negate();
    // Orders the blocks by decreasing variable and scales by den_factor / num_factor (the lcm of the
    // denominators, the gcd of the numerators) so that the coefficients are coprime integers. A
    // constraint without blocks is left alone and the factors are not written.
    void normalize(Integer& den_factor, Integer& num_factor);
    void normalize();
    // For a normalised constraint over integer variables: non-strict with the largest integer
    // constant that keeps its meaning over the integers.
    void strengthen();
    bool takes_integer_values(const Vec<Sort>& sorts) const;
    // Whether it holds when every value r + k·δ is read with δ = delta.
    bool eval(const std::vector<XRational>& values, const Rational& delta) const;
    bool is_normalized() const;

    bool operator==(const Constraint& o) const {
        return relation == o.relation && constant == o.constant && coefficients == o.coefficients;
    }
};

std::ostream& operator<<(std::ostream& out, const Constraint& c);

}  // namespace LA
