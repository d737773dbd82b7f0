/*
 * Reports failures to find a sort for a term or to fit arguments to a symbol's declarations. Each
 * function formats one message for support::fatal, and the heading differs between them, so a
 * caller that matches on the text has to take it from the function concerned.
 */
#include "trs/OSTyping.hpp"

namespace trs {

void noCompatibleTypingError(const std::string& symbol, const std::vector<Sort>& args) {
    std::vector<support::Doc> names;
    for (const auto& s : args) names.push_back(pPrint(s));
    // The sorts are printed by name in argument order, so Nat and Int appear as (Nat, Int).
    const std::string list = support::render(support::parens(support::hsep(support::punctuate(support::comma(), names))));
    support::fatal("TRS.TRS", "There is no compatible typing for symbol " + symbol + " with arguments of type " + list);
}

void wrongArgumentsInTypingError() { support::fatal("TRS.Identifiers", "Wrong arguments in typing"); }

void variableWithoutSortError() { support::fatal("TRS", "Variable without sort"); }

void noCandidateSortError(const std::string& term) {
    support::fatal("TRS", "Term " + term + " has no compatible sort declaration");
}

void fewerArgumentSortsError(const std::string& term) {
    support::fatal("TRS", "A sort declaration has fewer argument sorts than the term " + term + " has arguments");
}

void numberWithoutSortError(std::int64_t n) {
    support::fatal("TRS", "Number term " + std::to_string(n) + " has no sort here");
}

}  // namespace trs
