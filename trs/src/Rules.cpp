/*
 * Gives condition kinds their printed texts and their classification, and gathers the symbols of
 * parsed rules together with their argument counts. The texts sit in one table indexed by the
 * kind, while isDirected lists its kinds by name, so a new kind touches both.
 */
#include "trs/Rules.hpp"

namespace trs {

namespace {
struct KindTexts {
    std::string_view show, user;
};
// By constructor number. The proper-subterm kind is never built by the readers or the
// transformations; it prints as the strict sister of "|>=".
constexpr KindTexts kKindTexts[] = {
    {":->*", "->*"},         {":~>", "->"},         {":->+", "->+"},     {":->*<-", "->*<-"},
    {":<-->*", "<-->*"},     {":<-->", "<-->"},     {":\\->*", "\\->*"}, {":\\->", "\\->"},
    {":\\->+", "\\->+"},     {":\\->*<-/", "\\->*<-/"}, {":<-/\\->*", "<-/\\->*"}, {":<-/\\->", "<-/\\->"},
    {":|>=", "|>="},         {":|>", "|>"},         {":->=", "->="},     {":\\->=", "\\->="},
};
}  // namespace

// The kind's numeric value is used as the index with no range check, so the table must have an
// entry for every CondKind, in the order of the enumerators.
std::string_view condShowText(CondKind k) { return kKindTexts[static_cast<int>(k)].show; }
std::string_view condUserText(CondKind k) { return kKindTexts[static_cast<int>(k)].user; }

bool isDirected(CondKind k) {
    switch (k) {
    case CondKind::Reach:
    case CondKind::Step:
    case CondKind::ReachPlus:
    case CondKind::NotReach:
    case CondKind::NotStep:
    case CondKind::NotReachPlus:
    case CondKind::ReachEq:
    case CondKind::NotReachEq: return true;
    // A kind not listed above counts as undirected, so a new directed kind must be added to the
    // list.
    default: return false;
    }
}

void conditionNotAllowedError() { support::fatal("TRS.Rules", "Condition not allowed"); }

void idNotFoundError(const std::string& name) { support::fatal("Parser", "Id " + name + " not found"); }

// Returns the root symbols of the left sides first and the symbols found in the rules' terms
// second. Name and argument count form one key, so f used with one and with two arguments gives
// two entries. From the left side f(g(x), a), roots receives (f, 2), and walking that term adds
// (f, 2), (g, 1) and (a, 0) to all.
std::pair<std::set<NameArity>, std::set<NameArity>> extractCRsArity(const std::vector<CRule<NameTerm>>& rules) {
    std::set<NameArity> roots, all;
    auto collect = [&all](const NameTerm& t) {
        std::vector<const NameTerm*> stack{&t};
        while (!stack.empty()) {
            const NameTerm* u = stack.back();
            stack.pop_back();
            if (!u->isF()) continue;
            all.emplace(u->symbol(), static_cast<std::int64_t>(u->args().size()));
            for (const auto& a : u->args()) stack.push_back(&a);
        }
    };
    for (const auto& r : rules) {
        const NameTerm& l = r.rule.left;
        // A left side that is not an application has no root symbol and adds nothing to roots.
        if (l.isF()) roots.emplace(l.symbol(), static_cast<std::int64_t>(l.args().size()));
        for (const auto& t : toList(r)) collect(t);
    }
    return {std::move(roots), std::move(all)};
}

}  // namespace trs
