#pragma once
// Order-sorted typing of rewrite systems: compatible declarations, specialisations of
// variables, the least sort of a term under an assignment of sorts to its variables,
// sort-decreasingness; and order-sorted unification and matching (bindings filtered by the
// sorts), the rules applicable to a sort, the order-sorted renaming for narrowing, and
// left-linearity.
//
// Sorts are compared through the subsort graph only: a lies at or below b when a's id is
// reachable from b's id (b's own id included when it is a vertex); a sort whose id is no
// vertex lies at or below no sort and no sort lies at or below it.
//
// Least sorts are worked out only when an evaluation order reaches them, so a computation that
// would fail is harmless when an earlier one has already decided.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/Counter.hpp"
#include "support/Fatal.hpp"
#include "support/Graph.hpp"
#include "trs/TRSs.hpp"

namespace trs {

[[noreturn]] void noCompatibleTypingError(const std::string& symbol, const std::vector<Sort>& args);
[[noreturn]] void wrongArgumentsInTypingError();
[[noreturn]] void variableWithoutSortError();
[[noreturn]] void noCandidateSortError(const std::string& term);
[[noreturn]] void fewerArgumentSortsError(const std::string& term);
[[noreturn]] void numberWithoutSortError(std::int64_t n);

// The first declaration whose argument sorts lie at or above the given ones, position by
// position; a length difference after compatible shared positions is an error.
template <class Sym>
FSort<Sort> getCompatibleFSort(const Sym& f, const support::Graph& g, const std::vector<Sort>& args,
                               const std::vector<FSort<Sort>>& decls) {
    for (const auto& d : decls) {
        std::size_t i = 0;
        bool compatible = true;
        for (; i < args.size() && i < d.finsorts.size(); ++i)
            if (!atOrBelow(g, args[i], d.finsorts[i])) {
                compatible = false;
                break;
            }
        if (!compatible) continue;
        if (args.size() != d.finsorts.size()) wrongArgumentsInTypingError();
        return d;
    }
    noCompatibleTypingError(support::render(pPrint(f)), args);
}

// The system's sorts, ascending, that lie at or below the variable's sort.
template <class Sys, class V>
std::vector<Sort> specialized(const Sys& sys, const V& x) {
    std::vector<Sort> out;
    const Sort s = getOutSort(x);
    for (const auto& t : getOSSorts(sys))
        if (atOrBelow(getOSPrec(sys), t, s)) out.push_back(t);
    return out;
}

template <class V>
using SortAssignment = std::vector<std::pair<V, Sort>>;

namespace rulesdetail {

// The rule of getLS: a declaration is a candidate when each argument's least sort lies at or
// below its declared sort (a declared sort that is no vertex of the graph fails without asking
// the argument); a declaration with fewer argument sorts than the term has arguments is an
// error once reached, and argument sorts beyond the term's arguments are not looked at. The
// candidates' result sorts, without repeats, are arranged from the last to the first, each
// inserted before the first one at or below it; the least sort is the last of the
// arrangement. No candidate is the error "no candidate sort".
struct OSTypingRule {
    template <class T>
    detail::DeclStep step(const FSort<Sort>& decl, std::size_t pos, std::size_t arity, const T& t) const {
        if (pos >= arity) return detail::DeclStep::Accept;
        if (pos >= decl.finsorts.size()) fewerArgumentSortsError(detail::termText(t));
        return graph.isVertex(detail::sortVertex(decl.finsorts[pos].tid)) ? detail::DeclStep::Compare
                                                                          : detail::DeclStep::Reject;
    }
    template <class T>
    Sort choose(const support::Graph& g, const std::vector<FSort<Sort>>& decls, const std::vector<std::size_t>& accepted,
                const T& t) const {
        std::vector<Sort> candidates;
        for (std::size_t d : accepted) {
            const Sort& out = decls[d].foutsort;
            bool seen = false;
            for (const auto& c : candidates) seen = seen || c == out;
            if (!seen) candidates.push_back(out);
        }
        if (candidates.empty()) noCandidateSortError(detail::termText(t));
        std::vector<Sort> arranged;
        for (std::size_t i = candidates.size(); i-- > 0;) {
            const Sort& c = candidates[i];
            auto it = arranged.begin();
            while (it != arranged.end() && !atOrBelow(g, *it, c)) ++it;
            arranged.insert(it, c);
        }
        return arranged.back();
    }
    const support::Graph& graph;
};

// The least sort of t by the rule above, variables sorted by leaf(variable term); with a memo,
// least sorts of applications found by earlier calls are taken from it.
template <class Sys, class S, class V, class Leaf>
Sort leastSortUnder(const Sys& sys, const Term<S, V>& t, Leaf&& leaf, std::unordered_map<Term<S, V>, Sort>* memo) {
    const support::Graph& g = getOSPrec(sys);
    return detail::leastSortWalk(g, t, leaf, OSTypingRule{g}, memo);
}

}  // namespace rulesdetail

// The least sort of t when each variable has the sort of its first pair in the assignment.
// Candidates are the result sorts of the declarations whose argument sorts lie at or above the
// arguments' least sorts; of these, the first (in declaration order) below which no other
// candidate lies.
template <class Sys, class S, class V>
Sort getLS(const Sys& sys, const SortAssignment<V>& assignment, const Term<S, V>& t) {
    std::map<V, Sort> sorts;
    for (const auto& [v, s] : assignment) sorts.emplace(v, s);  // The first pair of a variable wins.
    auto leaf = [&sorts](const Term<S, V>& l) -> Sort {
        if (l.isIN()) numberWithoutSortError(l.number());
        auto it = sorts.find(l.var());
        if (it == sorts.end()) variableWithoutSortError();
        return it->second;
    };
    return rulesdetail::leastSortUnder(sys, t, leaf, static_cast<std::unordered_map<Term<S, V>, Sort>*>(nullptr));
}

namespace rulesdetail {

// The combinations of one sort per variable, first variable slowest, walked one at a time.
template <class V>
class Typings {
public:
    Typings(std::vector<V> vs, std::vector<std::vector<Sort>> choices)
        : vars_(std::move(vs)), choices_(std::move(choices)), index_(vars_.size(), 0) {
        for (const auto& c : choices_)
            if (c.empty()) done_ = true;
    }
    bool done() const { return done_; }
    SortAssignment<V> current() const {
        SortAssignment<V> a;
        for (std::size_t i = 0; i < vars_.size(); ++i) a.emplace_back(vars_[i], choices_[i][index_[i]]);
        return a;
    }
    void advance() {
        for (std::size_t i = vars_.size(); i-- > 0;) {
            if (++index_[i] < choices_[i].size()) return;
            index_[i] = 0;
        }
        done_ = true;
    }

private:
    std::vector<V> vars_;
    std::vector<std::vector<Sort>> choices_;
    std::vector<std::size_t> index_;
    bool done_ = false;
};

template <class Sys, class S, class V>
Typings<V> typingsOf(const Sys& sys, const Term<S, V>& t) {
    std::vector<V> vs;
    std::vector<std::vector<Sort>> choices;
    for (const auto& x : vars(t)) {
        vs.push_back(x);
        choices.push_back(specialized(sys, x));
    }
    return Typings<V>(std::move(vs), std::move(choices));
}

// The ids of the system's sorts at or below s.
template <class Sys>
std::set<std::int64_t> idsAtOrBelow(const Sys& sys, const Sort& s) {
    std::set<std::int64_t> out;
    for (const auto& t : getOSSorts(sys))
        if (atOrBelow(getOSPrec(sys), t, s)) out.insert(t.tid);
    return out;
}

// Some sort lies at or below the sorts of both variables.
template <class Sys, class V>
bool commonSort(const Sys& sys, const V& x, const V& y) {
    auto below = idsAtOrBelow(sys, getOutSort(x));
    for (const auto& s : specialized(sys, y))
        if (below.contains(s.tid)) return true;
    return false;
}

// Some typing of u's variables gives u a least sort at or below the sort of x.
template <class Sys, class S, class V>
bool bindable(const Sys& sys, const V& x, const Term<S, V>& u) {
    auto typings = typingsOf(sys, u);
    if (typings.done()) return false;
    auto below = idsAtOrBelow(sys, getOutSort(x));
    if (below.empty()) return false;
    for (; !typings.done(); typings.advance())
        if (below.contains(getLS(sys, typings.current(), u).tid)) return true;
    return false;
}

template <class T> bool occursIn(const typename T::Variable& x, const T& t) { return detail::occurs(x, t); }

// Two variable terms: the first is bound to the second where they differ and a sort lies at or
// below both.
template <class Sys, class S, class V>
bool joinVariables(const Sys& sys, SubstState<S, V>& st, const Term<S, V>& x, const Term<S, V>& y) {
    if (x.var() == y.var()) return true;
    if (!commonSort(sys, x.var(), y.var())) return false;
    st.varBind(x.var(), y);
    return true;
}

// A variable bound to a term it does not occur in, where some typing of the term allows it.
template <class Sys, class S, class V>
bool bindVariable(const Sys& sys, SubstState<S, V>& st, const V& x, const Term<S, V>& u) {
    if (occursIn(x, flattenT(st, u)) || !bindable(sys, x, u)) return false;
    st.varBind(x, u);
    return true;
}

// The work loop of sorted unification and matching: step(a, b, work) settles one pair of terms,
// pushing the pairs of arguments to take next, or fails, and then the run fails.
template <class S, class V, class Step>
bool runPairs(SubstState<S, V>& st, const Term<S, V>& t0, const Term<S, V>& s0, Step step) {
    using T = Term<S, V>;
    if (st.failed()) return false;
    std::vector<std::pair<T, T>> work{{t0, s0}};
    while (!work.empty()) {
        auto [a, b] = std::move(work.back());
        work.pop_back();
        if (!step(a, b, work)) {
            st.fail();
            return false;
        }
    }
    return true;
}

// The argument pairs of two applications of one symbol, the first argument to be taken first.
template <class T>
void pushArguments(std::vector<std::pair<T, T>>& work, const T& a, const T& b) {
    std::size_t k = std::min(a.args().size(), b.args().size());
    for (std::size_t i = k; i-- > 0;) work.emplace_back(a.args()[i], b.args()[i]);
}

}  // namespace rulesdetail

// Sort-decreasing: under every typing of each rule's variables, the right side's least sort
// lies at or below the left side's.
template <class Sys>
bool isSortDecreasing(const Sys& sys) {
    const support::Graph& g = getOSPrec(sys);
    for (const auto& r : getTRSRules(sys)) {
        using V = typename std::decay_t<decltype(r.left)>::Variable;
        std::vector<V> vs;
        std::vector<std::vector<Sort>> choices;
        for (const auto& x : ruleVars(r)) {
            vs.push_back(x);
            choices.push_back(specialized(sys, x));
        }
        auto check = [&](const SortAssignment<V>& a) {
            if (g.isEmpty()) return false;
            Sort l = getLS(sys, a, r.left);
            if (!g.isVertex(detail::sortVertex(l.tid))) return false;
            return atOrBelow(g, getLS(sys, a, r.right), l);
        };
        rulesdetail::Typings<V> typings(vs, choices);
        if (vs.empty() || typings.done()) {
            if (!check({})) return false;
            continue;
        }
        for (; !typings.done(); typings.advance())
            if (!check(typings.current())) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Unification and matching under the sort discipline, as steps of a substitution run. A
// variable is bound only when the sorts allow it; no fresh variable of a common subsort is
// introduced. Two number terms never unify.

template <class Sys, class S, class V>
bool osunify(const Sys& sys, SubstState<S, V>& st, const Term<S, V>& t0, const Term<S, V>& s0) {
    using T = Term<S, V>;
    return rulesdetail::runPairs(st, t0, s0, [&](const T& a0, const T& b0, std::vector<std::pair<T, T>>& work) {
        T a = findT(st, a0);
        T b = findT(st, b0);
        if (a.isV() && b.isV()) return rulesdetail::joinVariables(sys, st, a, b);
        if (a.isV()) return rulesdetail::bindVariable(sys, st, a.var(), b);
        if (b.isV()) return rulesdetail::bindVariable(sys, st, b.var(), a);
        if (!(a.isF() && b.isF() && a.symbol() == b.symbol())) return false;
        rulesdetail::pushArguments(work, a, b);
        return true;
    });
}

template <class Sys, class S, class V>
bool osunifies(const Sys& sys, const Term<S, V>& t, const Term<S, V>& s) {
    SubstState<S, V> st;
    return osunify(sys, st, t, s);
}

// Binds variables of the pattern only through findT: a pattern variable already bound is
// matched through its binding (whose variables may then be bound in turn).
template <class Sys, class S, class V>
bool osmatch(const Sys& sys, SubstState<S, V>& st, const Term<S, V>& p0, const Term<S, V>& s0) {
    using T = Term<S, V>;
    return rulesdetail::runPairs(st, p0, s0, [&](const T& p, const T& s, std::vector<std::pair<T, T>>& work) {
        T q = findT(st, p);
        if (q.isIN()) return false;
        if (q.isV() && s.isV()) return rulesdetail::joinVariables(sys, st, q, s);
        if (q.isV()) return rulesdetail::bindVariable(sys, st, q.var(), s);
        if (!(s.isF() && s.symbol() == q.symbol())) return false;
        rulesdetail::pushArguments(work, q, s);
        return true;
    });
}

template <class Sys, class S, class V>
bool osmatches(const Sys& sys, const Term<S, V>& p, const Term<S, V>& s) {
    SubstState<S, V> st;
    return osmatch(sys, st, p, s);
}

// The least sort of t, each variable sorted by its first pair in the assignment or else by its
// own sort; nothing where some application has no declaration that its arguments fit (getLS
// raises an error there) and for a number. Declarations are chosen as getLS chooses them.
template <class Sys, class S, class V>
std::optional<Sort> leastSortIfAny(const Sys& sys, const SortAssignment<V>& assignment, const Term<S, V>& t) {
    using T = Term<S, V>;
    const support::Graph& g = getOSPrec(sys);
    auto variableSort = [&](const V& x) {
        for (const auto& [v, s] : assignment)
            if (v == x) return s;
        return getOutSort(x);
    };
    struct Frame {
        const T* t;
        std::size_t next;
        std::vector<Sort> args;
    };
    std::optional<Sort> done;
    std::vector<Frame> stack;
    auto enter = [&](const T& u) -> bool {  // False when u settles at once (done holds its sort).
        if (u.isIN()) {
            done.reset();
            return false;
        }
        if (u.isV()) {
            done = variableSort(u.var());
            return false;
        }
        stack.push_back({&u, 0, {}});
        return true;
    };
    if (!enter(t)) return done;
    while (!stack.empty()) {
        Frame& f = stack.back();
        const auto& args = f.t->args();
        if (f.next < args.size()) {
            if (enter(args[f.next++])) continue;
            if (!done) return std::nullopt;
            stack.back().args.push_back(*done);
            continue;
        }
        const auto& decls = getFSorts(f.t->symbol());
        std::vector<std::size_t> accepted;
        for (std::size_t d = 0; d < decls.size(); ++d) {
            bool fits = decls[d].finsorts.size() == f.args.size();
            for (std::size_t i = 0; fits && i < f.args.size(); ++i) fits = atOrBelow(g, f.args[i], decls[d].finsorts[i]);
            if (fits) accepted.push_back(d);
        }
        if (accepted.empty()) return std::nullopt;
        Sort sort = rulesdetail::OSTypingRule{g}.choose(g, decls, accepted, *f.t);
        stack.pop_back();
        if (stack.empty()) return sort;
        stack.back().args.push_back(sort);
    }
    return done;
}

// The well-sorted most general unifiers of t and s. The syntactic mgu binds each variable x to
// a term; the binding is well sorted when that term has a least sort at or below x's sort.
// Where a binding is not, the variables of the bound terms are specialised: each takes a sort at
// or below its own, under every greatest typing that makes all bindings well sorted, and a
// specialised variable becomes a fresh one (from the counter) of its new sort. A binding that
// no typing makes well sorted leaves no unifier: no well-sorted instance of t is one of s.
template <class Sys, class S, class V>
std::vector<Substitution<S, V>> osmgus(const Sys& sys, support::Counter& counter, const Term<S, V>& t, const Term<S, V>& s) {
    using T = Term<S, V>;
    using Sub = Substitution<S, V>;
    std::optional<Sub> theta = mgu(t, s);
    if (!theta) return {};
    const support::Graph& g = getOSPrec(sys);
    auto wellSorted = [&](const SortAssignment<V>& a) {
        for (const auto& [x, u] : theta->unSubst) {
            std::optional<Sort> ls = leastSortIfAny(sys, a, u);
            if (!ls || !atOrBelow(g, *ls, getOutSort(x))) return false;
        }
        return true;
    };
    if (wellSorted({})) return {*theta};

    std::set<V> range;
    for (const auto& [x, u] : theta->unSubst)
        for (const auto& z : vars(u)) range.insert(z);
    std::vector<V> vs(range.begin(), range.end());
    std::vector<std::vector<Sort>> choices;
    for (const auto& z : vs) choices.push_back(specialized(sys, z));
    std::vector<SortAssignment<V>> valid;
    for (rulesdetail::Typings<V> typings(vs, choices); !typings.done(); typings.advance())
        if (wellSorted(typings.current())) valid.push_back(typings.current());
    auto below = [&](const SortAssignment<V>& a, const SortAssignment<V>& b) {  // a at or below b everywhere.
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!atOrBelow(g, a[i].second, b[i].second)) return false;
        return true;
    };
    std::vector<Sub> out;
    for (std::size_t i = 0; i < valid.size(); ++i) {
        bool greatest = true;
        for (std::size_t j = 0; j < valid.size() && greatest; ++j)
            greatest = j == i || !below(valid[i], valid[j]) || below(valid[j], valid[i]);
        if (!greatest) continue;
        Sub rho;
        for (const auto& [z, sort] : valid[i]) {
            if (sort == getOutSort(z)) continue;
            V y = setName(std::nullopt, setId(getInt(counter), z));
            y.vsort = sort;
            rho.unSubst.emplace(z, T::V(y));
        }
        Sub sigma = rho;
        for (const auto& [x, u] : theta->unSubst) sigma.unSubst.insert_or_assign(x, applySigma(rho, u));
        out.push_back(std::move(sigma));
    }
    return out;
}

// The rules whose left side can have a sort of the closure of the given sorts under argument
// sorts of declarations and subsorts, in rule order.
template <class Sys>
auto getApplicableRules(const Sys& sys, const std::vector<Sort>& given) {
    using R = typename std::decay_t<decltype(getTRSRules(sys))>::value_type;
    using TT = std::decay_t<decltype(std::declval<R>().left)>;
    using V = typename TT::Variable;
    const support::Graph& g = getOSPrec(sys);
    auto addNew = [](std::vector<Sort>& to, const Sort& s) {
        for (const auto& t : to)
            if (t == s) return;
        to.push_back(s);
    };
    std::vector<Sort> closure;
    for (const auto& s : given) addNew(closure, s);
    const auto symbolsOf = getTRSSymbols(sys);
    while (true) {
        std::vector<Sort> next = closure;
        std::vector<Sort> argSorts, below;
        for (const auto& c : closure)
            for (const auto& f : symbolsOf) {
                const auto& decls = getFSorts(f);
                bool produces = false;
                for (const auto& d : decls) produces = produces || d.foutsort == c;
                if (!produces) continue;
                for (const auto& d : decls)
                    for (const auto& a : d.finsorts) addNew(argSorts, a);
            }
        for (const auto& c : closure)
            for (int v : g.reachable(detail::sortVertex(c.tid)))
                for (const auto& s : getOSSorts(sys))
                    if (s.tid == v) addNew(below, s);
        for (const auto& s : argSorts) addNew(next, s);
        for (const auto& s : below) addNew(next, s);
        if (next.size() == closure.size()) break;
        closure = std::move(next);
    }
    std::vector<R> out;
    for (const auto& r : getTRSRules(sys)) {
        auto typings = rulesdetail::typingsOf(sys, r.left);
        const bool untyped = typings.done();
        std::vector<Sort> q;  // The least sorts of the left side, worked out as needed.
        auto qAt = [&](std::size_t i) -> std::optional<Sort> {
            while (q.size() <= i) {
                if (untyped) {
                    if (!q.empty()) return std::nullopt;
                    q.push_back(getLS(sys, SortAssignment<V>{}, r.left));
                    continue;
                }
                if (typings.done()) return std::nullopt;
                q.push_back(getLS(sys, typings.current(), r.left));
                typings.advance();
            }
            return q[i];
        };
        bool selected = false;
        for (const auto& c : closure) {
            for (std::size_t i = 0; !selected; ++i) {
                auto s = qAt(i);
                if (!s) break;
                selected = *s == c;
            }
            if (selected) break;
        }
        if (selected) out.push_back(r);
    }
    return out;
}

// Every variable occurrence gets its own fresh variable wherever some rule could apply: a
// variable whose sort has applicable rules, and the arguments of an application whose least
// sort (its variables typed by their own sorts) has any. The rest is kept as it is.
template <class Sys, class S, class V>
Term<S, V> osren(const Sys& sys, support::Counter& counter, const Term<S, V>& t) {
    using T = Term<S, V>;
    std::map<std::int64_t, bool> applicable;  // By sort id.
    auto anyRules = [&](const Sort& s) {
        auto it = applicable.find(s.tid);
        if (it == applicable.end()) it = applicable.emplace(s.tid, !getApplicableRules(sys, {s}).empty()).first;
        return it->second;
    };
    auto leaf = [&](const T& l) -> T {
        if (l.isIN()) numberWithoutSortError(l.number());
        if (!anyRules(getOutSort(l.var()))) return l;
        return T::V(setName(std::nullopt, setId(getInt(counter), l.var())));
    };
    // Variables typed by their own sorts; least sorts of subterms are shared between levels.
    std::unordered_map<T, Sort> memo;
    auto ownSort = [](const T& l) -> Sort {
        if (l.isIN()) numberWithoutSortError(l.number());
        return getOutSort(l.var());
    };
    auto renamesBelow = [&](const T& a) { return anyRules(rulesdetail::leastSortUnder(sys, a, ownSort, &memo)); };
    if (!t.isF()) return leaf(t);
    if (!renamesBelow(t)) return t;
    struct Frame {
        const T* t;
        std::size_t next;
        std::vector<T> done;
    };
    std::vector<Frame> stack{{&t, 0, {}}};
    while (true) {
        Frame& f = stack.back();
        const auto& args = f.t->args();
        if (f.next < args.size()) {
            const T& a = args[f.next++];
            if (!a.isF())
                f.done.push_back(leaf(a));
            else if (!renamesBelow(a))
                f.done.push_back(a);
            else
                stack.push_back({&a, 0, {}});
            continue;
        }
        T r = T::F(f.t->symbol(), std::move(f.done));
        stack.pop_back();
        if (stack.empty()) return r;
        stack.back().done.push_back(std::move(r));
    }
}

template <class Sys>
bool isLeftLinear(const Sys& sys) {
    for (const auto& r : getTRSRules(sys))
        if (!isLinear(r.left)) return false;
    return true;
}

}  // namespace trs
