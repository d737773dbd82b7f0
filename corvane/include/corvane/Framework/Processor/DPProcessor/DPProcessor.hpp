#pragma once
// The dependency-pair step: a rewriting problem R becomes the dependency-pair problem (R, P),
// P holding the dependency pairs of R over marked copies of the symbols, with a signature of
// its own (the pair sort "PSharp", the marked symbols, the pair relation "_->P_"). This module
// is the technique's one home: the tag, the information record, the marking operations the
// other constructions reuse, the construction shared by the plain, innermost and order-sorted
// classes, and the processor of each class (DPProcessor.cpp, Innermost.cpp, OrderSorted.cpp).

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Pretty.hpp"
#include "framework/Processor.hpp"
#include "support/Fatal.hpp"
#include "trs/Identifiers.hpp"
#include "trs/FreshNumbers.hpp"
#include "corvane/Framework/Processor/Shared/Redexes.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(DPProcessor)

// The information record, two alternatives:
template <class P>
struct DPProcInfo {                    // The problem produced.
    P outProblem;
};
template <class P>
struct DPProcsInfo {                   // The problems produced (conditional systems only).
    std::vector<P> outProblems;
};

using SortMap = std::map<trs::Sort, trs::Sort>;

// ---------------------------------------------------------------------------------------------
// Marking operations

// A copy of each sort, numbered from the counter, named after it with "Sharp" appended.
inline std::vector<trs::Sort> createDPSorts(support::Counter& counter, const std::vector<trs::Sort>& sorts) {
    std::vector<trs::Sort> out;
    for (const auto& s : sorts) {
        trs::Sort c = s;
        c.tid = trs::getInt(counter);
        c.tname = s.tname + "Sharp";
        out.push_back(std::move(c));
    }
    return out;
}

// The pair sort, after the greatest of the sorts and with its properties ("PSharp" when there
// are none), and the map of every sort but "Bool" to it.
struct PairSorts {
    trs::Sort pairSort;
    SortMap sortMap;
};
inline PairSorts pairSorts(const std::set<trs::Sort>& sorts) {
    PairSorts out{trs::Sort{0, "PSharp", {}}, {}};
    if (!sorts.empty()) {
        const trs::Sort& m = *sorts.rbegin();
        support::Counter sortCounter(m.tid + 1);
        out.pairSort = createDPSorts(sortCounter, {trs::Sort{m.tid, "P", m.tprops}}).front();
    }
    for (const auto& s : sorts)
        if (s.tname != "Bool") out.sortMap.emplace(s, out.pairSort);
    return out;
}

// A counter of fresh symbol numbers, after every relation, defined and constructor symbol of r.
template <class Sys>
support::Counter symbolCounterAfter(const Sys& r) {
    std::optional<std::int64_t> top;
    for (const auto* set : {&getTRSRels(r), &getTRSDSymbols(r), &getTRSCSymbols(r)})
        if (!set->empty()) top = std::max(top.value_or(getId(*set->rbegin())), getId(*set->rbegin()));
    return support::Counter(top ? *top + 1 : 0);
}

namespace dpdetail {
// The image of a sort; a sort without one stays as it is (only a later reader of that
// declaration could care, and printing never reads it).
inline trs::Sort image(const SortMap& m, const trs::Sort& s) {
    auto it = m.find(s);
    return it == m.end() ? s : it->second;
}
inline std::string upper(const std::string& s) {
    std::string u = s;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}
}  // namespace dpdetail

// The symbol with only its first sort declaration left, whose argument sorts are mapped; its
// result sort and properties stay. A symbol without declarations keeps none.
template <class F>
F updateFInSort(const SortMap& m, const F& f) {
    auto decls = getFSorts(f);
    if (decls.empty()) return f;
    auto d = decls.front();
    for (auto& s : d.finsorts) s = dpdetail::image(m, s);
    return setFSorts(std::vector<decltype(d)>{d}, f);
}

// The marked symbols, one per symbol to mark, in ascending order, numbered from the counter:
// the name in upper case, or with "Sharp" appended when upper case changes nothing or gives a
// name in use. A proof prints pairs and rules side by side under one list of variables, so a
// name in use is that of a symbol taken or marked before, and for a constant also that of a
// variable of the system (a symbol with arguments never reads as a variable); "Sharp" is
// followed by a number where even that name is in use.
template <class F, class Vars>
std::vector<F> createOSDPs(support::Counter& counter, const SortMap& m, const std::set<F>& taken,
                           const std::set<F>& toMark, const Vars& variables) {
    std::set<std::string> inUse, variableNames;
    for (const auto& f : taken) inUse.insert(getName(f));
    for (const auto& x : variables) variableNames.insert(getName(x));
    std::vector<F> out;
    for (const auto& f : toMark) {
        std::int64_t n = trs::getInt(counter);
        std::string s = getName(f);
        auto used = [&](const std::string& name) {
            return inUse.contains(name) || (getFArity(f) == 0 && variableNames.contains(name));
        };
        std::string u = dpdetail::upper(s);
        if (u == s || used(u)) u = s + "Sharp";
        for (std::uint64_t k = 1; used(u); ++k) u = s + "Sharp" + std::to_string(k);
        inUse.insert(u);
        auto decls = getFSorts(f);
        for (auto& d : decls) d.foutsort = dpdetail::image(m, d.foutsort);
        out.push_back(setFSorts(std::move(decls), setName(u, setId(n, f))));
    }
    return out;
}

// The application of the root's marked symbol to the same arguments; variables and numbers
// stay.
template <class F, class V>
trs::Term<F, V> applyToHead(const std::map<F, F>& marking, const trs::Term<F, V>& t) {
    if (!t.isF()) return t;
    auto it = marking.find(t.symbol());
    if (it == marking.end())
        support::fatal("DPProcessor", "Function symbol " + getName(t.symbol()) + " cannot be marked.");
    return trs::Term<F, V>::F(it->second, t.args());
}

// ---------------------------------------------------------------------------------------------
// The construction for plain order-sorted systems

enum class DPClass { Plain, Innermost, OrderSorted };

// What a problem class decides for itself in the construction: the classes differ by their
// policy alone (the context-sensitive, conditional and A-or-C classes will add theirs).
class DPPolicy {
public:
    virtual ~DPPolicy() = default;
    virtual std::string_view heading() const;                   // Of the proof step.
    virtual bool fires(const PTerm& left) const;                // Whether a rule with this left-hand side gives pairs.
    virtual bool startsChain(const PTerm& candidate) const = 0; // Whether a candidate of a right-hand side is kept.
    virtual trs::Sort pairSort(const trs::Sort& greatest) const; // The pair sort after the greatest sort of R.
    virtual bool toPairSort(const trs::Sort& s) const;          // Whether the sort map sends s to the pair sort.
    virtual bool keepsSubsorts() const;                         // Whether R's subsort edges stay.
};
// The policy of a class for the system R, which must outlive it.
std::unique_ptr<const DPPolicy> dpPolicy(const OSPlainTRS& r, DPClass cls);

// The raw pairs l -> t of R (sides unmarked), in rule order.
PRules rawDependencyPairs(const OSPlainTRS& r, const DPPolicy& policy);
// The pair system of R: R with the marked pairs as rules and the pair signature.
OSPlainTRS dependencyPairSystem(const OSPlainTRS& r, const DPPolicy& policy);
OSPlainTRS dependencyPairSystem(const OSPlainTRS& r, DPClass cls);

// The heading ("Dependency Pairs Processor:" or "Order-Sorted ..."), the pairs and the rules.
support::Doc pPrintDPStep(const OSPlainTRS& r, const OSPlainTRS& pairs, std::string_view heading);

// The step of the class on problem p (whose R is read), producing Out.
template <class Out, class In>
framework::Proof<Out> dpStep(const In& p, DPClass cls) {
    auto policy = dpPolicy(p.R, cls);
    Out out{p.scheme, p.R, dependencyPairSystem(p.R, *policy)};
    framework::SomeInfo info(DPProcInfo<Out>{out}, [heading = std::string(policy->heading())](const DPProcInfo<Out>& i) {
        return pPrintDPStep(i.outProblem.R, i.outProblem.P, heading);
    });
    return framework::singleP(std::move(info), p, std::move(out));
}

}  // namespace corvane

CORVANE_PROCESSOR(DPProcessor, RewProblem, DPProblem)

// ---------------------------------------------------------------------------------------------

CORVANE_PROCESSOR(DPProcessor, OSRewProblem, OSDPProblem)

// ---------------------------------------------------------------------------------------------

CORVANE_PROCESSOR(DPProcessor, IRewProblem, IDPProblem)
