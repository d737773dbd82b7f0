/*
 * Builds the names of coefficients and holds the wording of the fatal errors raised while
 * interpretations and constraints are made. coefName and sortCoefName derive a name from numeric
 * identifiers, so equal inputs give the same name wherever it is rebuilt. The error functions set
 * pieces supplied by the caller into a sentence and pass it to support::fatal under one of three
 * module names. Callers such as getNatSort have nothing to return after them, so control must not
 * come back.
 */
#include "quarm/Constraint/Interpretations/Names.hpp"

#include "support/Fatal.hpp"
#include "support/Show.hpp"

namespace quarm {

namespace {
// The three module names the messages of this code carry; which one a message has is part of
// its text.
constexpr std::string_view one = "Constraint.Interpretations";
// Differs from the name above by the plural in its first word, so the two are easily confused when
// a message is edited.
constexpr std::string_view many = "Constraints.Interpretations";
constexpr std::string_view bare = "Interpretations";
}  // namespace

// Symbol 3 from sorts 1 and 2 to sort 4 gives f3s1#2#4, and a constant of sort 4 gives f3s4. The #
// after each argument keeps arguments 1 and 2 apart from a single argument 12.
std::string coefName(std::int64_t symbolId, const std::vector<trs::Sort>& ins, const trs::Sort& out) {
    std::string name = "f" + std::to_string(symbolId) + "s";
    for (const auto& s : ins) name += std::to_string(s.tid) + "#";
    return name + std::to_string(out.tid);
}

// For sort 5 the result is s5 followed by the suffix. The leading s keeps it apart from the names
// of coefName, which start with f.
std::string sortCoefName(std::int64_t tid, std::string_view suffix) {
    return "s" + std::to_string(tid) + std::string(suffix);
}

void errNoBoolTopSort() { support::fatal(one, "sort Bool cannot be found in the list of top sorts."); }
void errNoNValue(const std::string& sortName) { support::fatal(one, "sort " + sortName + " has no n-value."); }
void errNoSortDomain(const std::string& sortName) {
    support::fatal(many, "There is no sort domain for sort " + sortName + ".");
}
void errBadSortDomainSize() { support::fatal(many, "n and m must be greater or equal than 1 for all the sorts."); }
void errNoConvexDomain(const std::string& printedKey) {
    support::fatal(many, "There is no convex domain for sort " + printedKey + ".");
}
void errSubsortNMismatch(const std::string& first, const std::string& second) {
    support::fatal(many, "Cannot generate subsort compatibility constraints because n in sorts " + first + " and " +
                             second + " is different.");
}
void errFunctionNotFound(const std::string& printedSymbol, const std::string& printedDecl) {
    support::fatal(bare, "Function symbol " + printedSymbol + " (typing " + printedDecl + ") cannot be found.");
}
namespace {
// "f : S T -> U" and "c : -> U", as a module declares them.
std::string declared(const std::string& printedSymbol, const trs::FSort<trs::Sort>& d) {
    std::string out = printedSymbol + " :";
    // The blank comes before each sort, so a constant needs no case of its own.
    for (const auto& s : d.finsorts) out += " " + s.tname;
    return out + " -> " + d.foutsort.tname;
}
}  // namespace

void errFixedOperationDimensions(const std::string& printedSymbol, const trs::FSort<trs::Sort>& d) {
    support::fatal(one, "The declaration " + declared(printedSymbol, d) + " cannot be held in a model: " + printedSymbol +
                            " is read as the built-in operation, coordinate by coordinate, and its sorts have different "
                            "dimensions.");
}
// Both declarations are printed because the conflict lies between them, in overlapping arguments
// with results of different dimensions, and not in one of them.
void errOverloadDimensions(const std::string& printedSymbol, const trs::FSort<trs::Sort>& first,
                           const trs::FSort<trs::Sort>& second) {
    support::fatal(one, "The declarations " + declared(printedSymbol, first) + " and " + declared(printedSymbol, second) +
                            " cannot be held in a model: they must agree where their argument sorts meet, and their results "
                            "have different dimensions.");
}
void errPredicateNotFound(const std::string& printedSymbol) {
    support::fatal(one, "Predicate symbol " + printedSymbol + " cannot be found.");
}
// Takes a raw name and puts it through support::show, while errPredicateNotFound expects a symbol
// that the caller has already printed.
void errPredicateNameNotFound(const std::string& name) {
    support::fatal(one, "Predicate symbol " + support::show(name) + " cannot be found.");
}
void errArgOutOfBounds(std::int64_t k, const std::string& printedSymbol) {
    // k counts from zero and the message from one, so k = 0 is reported as argument 1.
    support::fatal(one, "Argument " + std::to_string(k + 1) + " of symbols " + printedSymbol + " out of bounds.");
}
void errNoNatSort() { support::fatal(one, "sort Nat cannot be found in the list of sorts."); }
void errNoIntSort() { support::fatal(one, "sort Int cannot be found in the list of top sorts."); }
void noCommonSortError(const std::string& left, const std::string& leftSort, const std::string& right,
                     const std::string& rightSort) {
    support::fatal(one, "Expression " + left + " of sort " + leftSort + " and expression " + right + " of sort " +
                            rightSort + " have not a common sort.");
}
void notPredicateError(const std::string& term) { support::fatal(bare, "Term " + term + " must be a predicate."); }
void errNoTranslation(std::string_view atomOperator) {
    // The operator lands between t and u: passing -> yields atoms of the form t->u.
    support::fatal(one, "genGoalConstraint has no translation for atoms of the form t" + std::string(atomOperator) +
                            "u.");
}
void errNoVariableToCopy() {
    support::fatal(one, "The theory has no variables: the empty set has no maximal element to copy.");
}
void errCountBelowOne(std::string_view what, std::int64_t value, const std::string& printedSymbol,
                      const std::string& printedDecl) {
    support::fatal(one, "The " + std::string(what) + " of symbol " + printedSymbol + " (typing " + printedDecl +
                            ") is " + std::to_string(value) + "; it must be at least 1.");
}
void errTooManyPieces(const std::string& printedTerm, std::size_t limit) {
    // Reports the limit and not the number reached, so a caller can stop counting as soon as the
    // limit is passed.
    support::fatal(one, "The interpretation of " + printedTerm + " has more than " + std::to_string(limit) +
                            " pieces.");
}
void errTooManyCongruenceEntries(const std::string& printedSymbol, std::size_t limit) {
    support::fatal(one, "The congruence constraints of symbol " + printedSymbol + " number more than " +
                            std::to_string(limit) + ".");
}

void errShortDeclaration(const std::string& printedSymbol, const std::string& printedDecl) {
    support::fatal(one, "The typing " + printedDecl + " of symbol " + printedSymbol +
                            " has fewer argument sorts than the symbol has arguments.");
}
void errNoPieces() { support::fatal(one, "An interpretation without pieces cannot be turned into a constraint."); }

}  // namespace quarm
