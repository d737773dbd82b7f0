#include "sindral/LinearArithmetic/HashTable.hpp"

#include "sindral/LinearArithmetic/Constraint.hpp"

namespace LA {

std::uint32_t hash(const int& x) { return std::uint32_t(x); }

std::uint32_t hash(const std::string& s) {
    std::uint32_t h = 5381;
    for (char c : s) h = 31u * h + std::uint32_t(std::int32_t(static_cast<signed char>(c)));
    return h;
}

// Through the text, so the one-word and the GMP form of a number hash alike.
std::uint32_t hash(const Rational& a) { return hash(a.to_string()); }

std::uint32_t hash(const Vector<Rational>& v) {
    std::uint32_t h = 5381;
    for (int i = v.size() - 1; i >= 0; --i) h = 31u * (31u * h + hash(v[i].value)) + std::uint32_t(v[i].index);
    return h;
}

std::uint32_t hash(const Constraint& c) {
    return 31u * (31u * (31u * 5381u + hash(c.coefficients)) + std::uint32_t(c.relation)) + hash(c.constant);
}

}  // namespace LA
