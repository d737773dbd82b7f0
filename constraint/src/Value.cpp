#include "constraint/Value.hpp"

namespace constraint {

std::string showValue(const Value& v) {
    if (v.kind == Value::I) return std::to_string(v.num);
    return std::to_string(v.num) + "/" + std::to_string(v.den);
}

void showsPrec(support::ShowWriter& w, int prec, const Value& v) {
    if (v.kind == Value::I) {
        support::showConstructor(w, prec, "I", v.num);
        return;
    }
    support::showParen(w, prec >= support::argLevel, [&] {
        w << "R ";
        support::showParen(w, true, [&] {
            w << support::showAt(7, v.num) << " % " << support::showAt(7, v.den);
        });
    });
}

}  // namespace constraint
