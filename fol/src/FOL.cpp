/*
 * Looks up the two operator texts of a formula alternative and classifies alternatives as
 * connectives or atoms over two terms. Both lookups index one table by the numeric value of
 * FormulaKind, so the enumeration and the table rows must keep the same order.
 */
#include "fol/FOL.hpp"

#include <string>

#include "support/Fatal.hpp"

namespace fol {

namespace {
struct Operators {
    std::string_view user, show;
};
// By alternative; the alternatives that are not infix have none.
constexpr Operators kOperators[] = {
    {"", ""},              {"", ""},               {"", ""},
    {" /\\ ", " :/\\ "},   {" \\/ ", " :\\/ "},    {" => ", " ::=> "},
    {" ->R ", " ::-> "},   {" ->N ", " ::~> "},    {" ->R* ", " ::->* "},
    {" ->R+ ", " ::->+ "}, {" ->P ", " ::--> "},   {" ->Q ", " ::-~> "},
    {" :: ", " :-: "},     {" > ", " :> "},        {" >= ", " :>= "},
    {" = ", " := "},       {"", ""},
};
}  // namespace

bool isConnective(FormulaKind k) {
    return k == FormulaKind::And || k == FormulaKind::Or || k == FormulaKind::Implies;
}

// The range test depends on enumerator order. Member lies inside the range but is excluded, since
// its right side is a sort, not a term.
bool isTermAtom(FormulaKind k) {
    return k >= FormulaKind::Rewrite && k <= FormulaKind::Equal && k != FormulaKind::Member;
}

std::string_view userOperator(FormulaKind k) { return kOperators[static_cast<int>(k)].user; }
std::string_view showOperator(FormulaKind k) { return kOperators[static_cast<int>(k)].show; }

namespace detail {
void conditionWithoutFormulaError(trs::CondKind k) {
    support::fatal("FOL.FOL", "Condition " + std::string(trs::condShowText(k)) + " has no formula");
}
}  // namespace detail

}  // namespace fol
