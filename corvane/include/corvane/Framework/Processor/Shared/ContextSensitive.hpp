#pragma once
// What the context-sensitive techniques share: fresh variables from a template, the sorts of
// the pair and unhiding relations, redexes at replacing positions (a symbol's arguments outside
// its replacement map are never rewritten), and the two cappings of the context-sensitive
// graphs. Generic over the rule system; the bodies are instantiated for the systems the readers
// deliver (ContextSensitive.cpp).
//
//   createVars                 n fresh copies of a template variable
//   updateCSFInSort            the sort declarations of "_->P_" or "_->S_" over the pair sort
//   MuRedexFinder              the leftmost-outermost replacing redex, normal forms at replacing positions
//   getMuRewritings, isMuNormalForm, noRedexAsProperMuSubterm   the same for one term
//   MuCapContext, tcapmu, icapmu                                the cappings

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/Redexes.hpp"
#include "trs/RootIndex.hpp"

namespace corvane {

using SortMap = std::map<trs::Sort, trs::Sort>;

// Rule systems, terms and rules of the context-sensitive classes.
using CSTerm  = OSCSTRS::TermT;
using CSRule  = trs::Rule<CSTerm>;
using CSRules = std::set<CSRule>;

// count fresh copies of the template v, numbered from the counter in turn, without names.
template <class V>
std::vector<V> createVars(support::Counter& counter, const V& v, std::size_t count);

// The relation f ("_->P_" or "_->S_") with its first sort declaration spread over the marked
// sorts of m: for "_->P_" every argument sort mapped, then only the first; for "_->S_" the
// declaration itself, then with the second argument sort mapped; a sort m does not map stays.
// Fatal for a symbol without declarations.
template <class F>
F updateCSFInSort(const SortMap& m, const F& f);

inline constexpr std::string_view csDPModule = "Framework.Processor.CSRewriting.DPProcessor";

// The redexes of terms at replacing positions. Build once per system when asking many terms.
template <class Sys>
class MuRedexFinder {
public:
    using Rule = trs::Rule<typename Sys::TermT>;
    using T = typename Sys::TermT;

    explicit MuRedexFinder(const Sys& r);

    std::vector<Rule> rootRewritings(const T& t) const;   // Rules whose left-hand side matches t at the root.
    bool isRootRedex(const T& t) const;
    // The leftmost-outermost redex at a replacing position: the root first, then the replacing
    // arguments in increasing order, depth first; its position and the rules that apply there.
    std::optional<std::pair<trs::Position, std::vector<Rule>>> rewritings(const T& t) const;
    bool isMuNormalForm(const T& t) const;                // No redex at a replacing position.
    bool noRedexAsProperMuSubterm(const T& t) const;      // The replacing arguments are such normal forms.

private:
    RedexFinder<Sys> root_;                               // At the root the map plays no part.
};

template <class Sys, class T>
auto getMuRewritings(const Sys& r, const T& t) { return MuRedexFinder<Sys>(r).rewritings(t); }
template <class Sys, class T>
bool isMuNormalForm(const Sys& r, const T& t) { return MuRedexFinder<Sys>(r).isMuNormalForm(t); }
template <class Sys, class T>
bool noRedexAsProperMuSubterm(const Sys& r, const T& t) { return MuRedexFinder<Sys>(r).noRedexAsProperMuSubterm(t); }

// What the cappings read of R: its left-hand sides by root and the template of fresh
// variables. A system without variables lends a template of its own, so a ground system caps
// like any other.
template <class Sys>
class MuCapContext {
public:
    using T = typename Sys::TermT;
    using Var = typename T::Variable;

    explicit MuCapContext(const Sys& r);
    Var fresh(support::Counter& counter) const;           // A fresh variable from the template.
    bool unifiesWithLeft(const T& u) const;               // A copy of u apart from R unifies with a left-hand side.

private:
    trs::RootIndex<T, T> lefts_;
    Var template_;
    std::int64_t apart_;                                  // Above every variable of R and its rules.
};

// The context-sensitive capping: variables and the subterms (after capping their replacing
// arguments) that could be rewritten become fresh variables; non-replacing arguments stay.
template <class Sys>
typename Sys::TermT tcapmu(const MuCapContext<Sys>& r, support::Counter& counter, const typename Sys::TermT& t);

// The innermost capping of t after the left-hand side s, whose instance is a normal form at
// replacing positions: the variables of s at replacing positions and the replacing subterms
// of s stay; other variables and possible redexes become fresh.
template <class Sys>
typename Sys::TermT icapmu(const MuCapContext<Sys>& r, support::Counter& counter, const typename Sys::TermT& s,
                           const typename Sys::TermT& t);

// The start of a counter above every variable of the systems and of their rules.
template <class Sys>
std::int64_t variablesAbove(std::initializer_list<const Sys*> systems);

}  // namespace corvane
