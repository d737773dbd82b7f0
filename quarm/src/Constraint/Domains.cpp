/*
 * Works out the size parameters of domains and interpretations for sorts, functions, conditions
 * and predicates. They all follow one scheme: a property attached to the sort or declaration wins,
 * and the settings supply the default. sortDomainTable gathers the pairs for a set of sorts, and
 * getN looks one up later.
 */
#include "quarm/Constraint/Interpretations/Domains.hpp"

namespace quarm {

namespace {
using trs::ExtraProperty;
using trs::ExtraPropertySort;

// The first property of the kind decides and later ones are ignored. An empty result lets the
// caller choose the default.
std::optional<std::int64_t> firstSortProperty(const std::vector<ExtraPropertySort>& props, ExtraPropertySort::Kind k) {
    for (const auto& p : props)
        if (p.kind == k) return p.value;
    return std::nullopt;
}

// The first property of the kind decides: its number, or the fallback when it has none.
std::int64_t firstProperty(const std::vector<ExtraProperty>& props, ExtraProperty::Kind k, std::int64_t fallback) {
    for (const auto& p : props)
        if (p.kind == k) return p.value.value_or(fallback);
    return fallback;
}
}  // namespace

std::optional<std::int64_t> genSortDomain_getN(const std::vector<ExtraPropertySort>& props) {
    return firstSortProperty(props, ExtraPropertySort::Kind::N);
}
std::optional<std::int64_t> genSortDomain_getM(const std::vector<ExtraPropertySort>& props) {
    return firstSortProperty(props, ExtraPropertySort::Kind::M);
}

// Bool is fixed in every case, Int and Nat only while the predefined modules are in use.
bool hasFixedDomain(const trs::Sort& s, bool predefined) {
    return s.tname == "Bool" || (predefined && (s.tname == "Int" || s.tname == "Nat"));
}

// Bool is tested first, because hasFixedDomain covers it too and would otherwise give it the pair
// of the number sorts.
std::pair<trs::Sort, SortDomain> genSortDomain(const Interpretation& settings, const trs::Sort& s) {
    if (s.tname == "Bool") return {s, {1, 2}};
    // The predefined number sorts; without the predefined modules a module's Int or Nat is a
    // sort like any other.
    if (hasFixedDomain(s, settings.predSymbols)) return {s, {1, 1}};
    // The two halves fall back independently: a sort with N set to 3 and no M gets 3 and the
    // default ms.
    return {s,
            {genSortDomain_getN(s.tprops).value_or(settings.iDomain.ns),
             genSortDomain_getM(s.tprops).value_or(settings.iDomain.ms)}};
}

SortDomainTable sortDomainTable(const Interpretation& settings, const std::set<trs::Sort>& sorts) {
    SortDomainTable out;
    for (const auto& s : sorts) out.insert(genSortDomain(settings, s));
    return out;
}

// The sort must have been in the set the table was built from. A missing one is reported through
// errNoNValue, which must not return, as the iterator is read next.
std::int64_t getN(const SortDomainTable& table, const trs::Sort& s) {
    auto it = table.find(s);
    if (it == table.end()) errNoNValue(s.tname);
    return it->second.first;
}

std::int64_t getFunN(const Interpretation& s, const std::vector<ExtraProperty>& props) {
    return firstProperty(props, ExtraProperty::Kind::NF, s.iDomain.nf);
}
std::int64_t getCondM(const Interpretation& s, const std::vector<ExtraProperty>& props) {
    return firstProperty(props, ExtraProperty::Kind::MC, s.iDomain.mc);
}
// Reads the same kind of property as getFunN, NF, and differs in the default alone, nP in place of
// nf.
std::int64_t getPredN(const Interpretation& s, const std::vector<ExtraProperty>& props) {
    return firstProperty(props, ExtraProperty::Kind::NF, s.iDomain.nP);
}
std::int64_t getPredM(const Interpretation& s, const std::vector<ExtraProperty>& props) {
    return firstProperty(props, ExtraProperty::Kind::MP, s.iDomain.mP);
}

// Compares the whole property and not merely its kind, so it has to equal the value WellFounded()
// builds.
bool isWellFoundedDecl(const trs::FSort<trs::Sort>& d) {
    for (const auto& p : d.fprops)
        if (p == ExtraProperty::WellFounded()) return true;
    return false;
}

}  // namespace quarm
