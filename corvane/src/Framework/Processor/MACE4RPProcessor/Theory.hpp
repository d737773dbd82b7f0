#pragma once
// The pieces the three classes' theories share: sorts by name, the projection symbol and its
// variables, and congruence over a set of symbols.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "corvane/Framework/Processor/Shared/Mace4Theory.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"

namespace corvane::mace4rp {

// The sorts of a that b lacks, ascending.
inline std::vector<trs::Sort> sortsMissingFrom(const std::set<trs::Sort>& a, const std::set<trs::Sort>& b) {
    std::vector<trs::Sort> out;
    for (const auto& s : a)
        if (!b.contains(s)) out.push_back(s);
    return out;
}

// Whether some sort is not Bool: without one no pair formula of the theory is written.
inline bool hasProperSort(const std::vector<trs::Sort>& sorts) {
    return std::any_of(sorts.begin(), sorts.end(), [](const trs::Sort& s) { return !isBool(s); });
}

// "pi" with one declaration s s -> s for each sort of the list that is not Bool.
inline OSSym projectionSymbol(std::int64_t id, const std::set<trs::Sort>& sorts) {
    std::vector<trs::FSort<trs::Sort>> decls;
    for (const auto& s : sorts)
        if (!isBool(s)) decls.push_back({{s, s}, s, {}});
    return trs::setFSorts(std::move(decls), OSSym{trs::IdFTRS{id, "pi", 2}, {}});
}

// Two fresh variables numbered from start, copies of the template (or of a variable of the
// first sort when there is none).
inline std::vector<OSVar> projectionVariables(std::int64_t start, const std::optional<OSVar>& templ,
                                              const std::set<trs::Sort>& sorts) {
    OSVar t = templ ? *templ : OSVar{trs::IdVTRS{0, std::nullopt}, sorts.empty() ? trs::Sort{} : *sorts.begin()};
    support::Counter counter(start);
    return trs::freshVars(counter, t, 2);
}

// The greatest of the identifiers noted, if any.
struct Greatest {
    std::optional<std::int64_t> id;
    template <class X>
    void note(const X& x) {
        id = id ? std::max(*id, getId(x)) : getId(x);
    }
    template <class Set>
    void noteAll(const Set& xs) {
        for (const auto& x : xs) note(x);
    }
    std::int64_t next() const { return id ? *id + 1 : 0; }
};

}  // namespace corvane::mace4rp
