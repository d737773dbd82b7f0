/*
 * Looks up sorts by name and by their place in the subsort graph, and maps relation formulas to
 * predicate names. Lookups that have to succeed end in an error function from Names.cpp, while the
 * others show absence in their result.
 */
#include "quarm/Constraint/Interpretations/Goal.hpp"

namespace quarm {

std::optional<trs::Sort> findSortByName(const std::set<trs::Sort>& sorts, const std::string& name) {
    for (const auto& s : sorts)
        if (s.tname == name) return s;
    return std::nullopt;
}

const trs::Sort& getNatSort(const std::set<trs::Sort>& sorts) {
    for (const auto& s : sorts)
        if (s.tname == "Nat") return s;
    // Must not come back, as there is no sort to return. The reference returned above points into
    // the caller's set, which has to outlive it.
    errNoNatSort();
}

const trs::Sort& getIntSort(const std::set<trs::Sort>& topSorts) {
    for (const auto& s : topSorts)
        if (s.tname == "Int") return s;
    errNoIntSort();
}

const trs::Sort& NumberSorts::nat() const {
    // Looked up on first use, so a missing Nat is an error just for theories that need it.
    if (!nat_) nat_ = getNatSort(all_);
    return *nat_;
}

const trs::Sort& NumberSorts::integ() const {
    // Searches top_, whereas nat() searches all_.
    if (!int_) int_ = getIntSort(top_);
    return *int_;
}

std::vector<trs::Sort> getCommonTopSorts(const std::set<trs::Sort>& topSorts, const support::Graph& g,
                                         const trs::Sort& a, const trs::Sort& b) {
    std::vector<trs::Sort> out;
    for (const auto& t : topSorts)
        if (trs::atOrBelow(g, a, t) && trs::atOrBelow(g, b, t)) out.push_back(t);
    return out;
}

std::vector<trs::Sort> topSortsReaching(const std::set<trs::Sort>& topSorts, const support::Graph& g, const trs::Sort& s) {
    std::vector<trs::Sort> out;
    for (const auto& t : topSorts)
        if (trs::atOrBelow(g, s, t)) out.push_back(t);
    return out;
}

std::string_view relationPredicateName(fol::FormulaKind k) {
    switch (k) {
    case fol::FormulaKind::Rewrite: return "_->_";
    case fol::FormulaKind::RewriteStar: return "_->*_";
    case fol::FormulaKind::Greater: return "_>_";
    case fol::FormulaKind::GreaterEq: return "_>=_";
    case fol::FormulaKind::Equal: return "_=_";
    // An empty name tells the caller that the formula is not one of these relations.
    default: return {};
    }
}

}  // namespace quarm
