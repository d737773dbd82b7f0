/*
 * Tests whether an operator entry may be read in a priority context, and writes the model's values
 * in constructor form, such as Call "a" [].
 */
#include "modulereader/Model.hpp"

#include "support/Release.hpp"

namespace modulereader {

Term::~Term() { support::releaseChildren(args, &Term::args); }

// Equal levels pass: in a context at 50, an entry at 50 is accepted and one at 33 refused. A
// context of kind None accepts only None entries. The associativity is not consulted.
bool prio(const Prio& context, const Prio& entry) {
    if (context.kind == Prio::Kind::Min) return true;
    if (entry.kind == Prio::Kind::None) return true;
    return context.kind == Prio::Kind::Prio && entry.kind == Prio::Kind::Prio && entry.level >= context.level;
}

void showsPrec(support::ShowWriter& w, int prec, const Term& t) {
    if (t.kind == Term::Kind::Var)
        support::showConstructor(w, prec, "Var", t.name);
    else
        support::showConstructor(w, prec, "Call", t.name, t.args);
}
void showsPrec(support::ShowWriter& w, int prec, const EqD& e) { support::showConstructor(w, prec, "Eq", e.left, e.right); }
void showsPrec(support::ShowWriter& w, int, AvCTag t) {
    // Indexed by the enumerator's value, so the names must keep the enum's order.
    static const char* const names[] = {"As", "Co", "AsCo", "NoAsCo"};
    w << names[static_cast<int>(t)];
}
void showsPrec(support::ShowWriter& w, int, Assoc a) {
    static const char* const names[] = {"NoAs", "LeftAs", "RightAs", "TotalAs"};
    w << names[static_cast<int>(a)];
}
void showsPrec(support::ShowWriter& w, int prec, const Prio& p) {
    // None and Min take no arguments, so prec matters only for the last form.
    if (p.kind == Prio::Kind::None)
        w << "None";
    else if (p.kind == Prio::Kind::Min)
        w << "Min";
    else
        support::showConstructor(w, prec, "Prio", p.level, p.assoc);
}

}  // namespace modulereader
