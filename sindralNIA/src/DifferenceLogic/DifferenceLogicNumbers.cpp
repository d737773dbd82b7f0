/*
 * Computes with difference-logic bounds, each a value paired with a count delta of the symbolic
 * part printed as @. The two parts add and subtract separately, and a 64-bit value that would wrap
 * goes to overflow() instead. fromRational does not check its input, so fits has to be asked
 * first.
 */
#include "sindral/DifferenceLogic/DifferenceLogicNumbers.hpp"

#include "support/Fatal.hpp"

#include <cmath>

namespace sindral {

namespace {
void overflow() { support::fatalRaw("Difference-logic bound outside the 64-bit range"); }
}  // namespace

bool NumberDL::fits(const mpq_class& q) {
    // Staying below 2^62 leaves headroom: the sum or difference of two accepted values is below
    // 2^63 in size.
    static const mpz_class limit = mpz_class(1) << 62;
    return q.get_den() == 1 && abs(q.get_num()) < limit;
}

NumberDL NumberDL::fromRational(const mpq_class& q, int32_t d) {
    return {static_cast<int64_t>(q.get_num().get_si()), d};
}

NumberDL NumberDL::operator+(const NumberDL& o) const {
    int64_t r;
    if (__builtin_add_overflow(value, o.value, &r)) overflow();
    return {r, delta + o.delta};
}

NumberDL NumberDL::operator-(const NumberDL& o) const {
    int64_t r;
    if (__builtin_sub_overflow(value, o.value, &r)) overflow();
    return {r, delta - o.delta};
}

NumberDL NumberDL::operator-() const {
    int64_t r;
    if (__builtin_sub_overflow(int64_t{0}, value, &r)) overflow();
    return {r, -delta};
}

NumberDL NumberDL::minusValue(int64_t k) const {
    int64_t r;
    if (__builtin_sub_overflow(value, k, &r)) overflow();
    return {r, delta};
}

int32_t NumberDLPrec::hashPart() const {
    double d = std::trunc(value.get_d());
    // Larger values share the part 0, as converting them to int32_t would be undefined; -2.7 gives
    // -2.
    if (!(std::fabs(d) < 2147483647.0)) return 0;
    return static_cast<int32_t>(d);
}

namespace {
template <typename Value>
std::ostream& printNumber(std::ostream& out, const Value& v, bool negative, int32_t delta) {
    if (negative) out << "(" << v << ")";
    else out << v;
    // The sign becomes the operator: value -3 with delta -2 prints (-3) - 2@. Widening comes
    // before negation because INT32_MIN has no int32_t opposite.
    if (delta > 0) out << " + " << delta << "@";
    else if (delta < 0) out << " - " << -static_cast<int64_t>(delta) << "@";
    return out;
}
}  // namespace

std::ostream& operator<<(std::ostream& out, const NumberDL& n) { return printNumber(out, n.value, n.value < 0, n.delta); }
std::ostream& operator<<(std::ostream& out, const NumberDLPrec& n) { return printNumber(out, n.value, n.value < 0, n.delta); }

}  // namespace sindral
