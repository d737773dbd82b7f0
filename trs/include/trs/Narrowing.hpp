#pragma once
// Narrowing with the conditional rules of a system (a CTRS, or an OSTRS wrapping one; the
// sorts play no part): redexes in pre-order of positions and rule order, one step at a
// position (solving the rule's reachability conditions by narrowing), one step everywhere,
// and every step of the narrowing tree in depth-first pre-order. Also the narrowability tests
// of plain, context-sensitive, conditional and order-sorted systems.
//
// Results are pull-based streams: a step is computed only when it is pulled, so the first
// step of a term is available without computing the others, and an infinite narrowing tree
// is an infinite stream that its consumer bounds.
//
// Variables. One-step operations use the rules exactly as stored (callers that need the
// rules apart from the term pass such a system). Every operation over several steps (the
// step sequence, and the solving of conditions through it) renames a rule apart each time it
// is used, with fresh variables from a counter that starts above every variable in play (the
// declared variables, the rules, the term and the substitution): a rule met again on a branch
// would otherwise find its variables already bound by the earlier step and lose its unifier.
// The terms that condition solving matches against are renamed from the same counter.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "support/Counter.hpp"
#include "support/Doc.hpp"
#include "support/Fatal.hpp"
#include "support/Show.hpp"
#include "trs/OSTyping.hpp"
#include "trs/TRSs.hpp"

namespace trs {

// ---------------------------------------------------------------------------------------------
// Streams

// A pull-based sequence: next() computes and returns the next element, or nothing at the end.
// Copies share their position (pulling through one copy advances all).
template <class T>
class Stream {
public:
    using Pull = std::function<std::optional<T>()>;

    Stream() : pull_(std::make_shared<Pull>([] { return std::optional<T>(); })) {}  // The empty stream.
    explicit Stream(Pull pull) : pull_(std::make_shared<Pull>(std::move(pull))) {}

    std::optional<T> next() const { return (*pull_)(); }
    std::vector<T>   take(std::size_t n) const {                    // At most n further elements.
        std::vector<T> out;
        while (out.size() < n)
            if (auto x = next()) out.push_back(std::move(*x));
            else break;
        return out;
    }
    std::vector<T> toVector() const { return take(SIZE_MAX); }       // Every element: finite streams only.

private:
    std::shared_ptr<Pull> pull_;
};

template <class T>
Stream<T> streamOf(std::vector<T> xs) {
    auto st = std::make_shared<std::pair<std::vector<T>, std::size_t>>(std::move(xs), 0);
    return Stream<T>([st]() -> std::optional<T> {
        if (st->second == st->first.size()) return std::nullopt;
        return st->first[st->second++];
    });
}

// The streams f(a) of the elements a, one after the other.
template <class A, class Fn>
auto flatMap(Stream<A> s, Fn f) -> decltype(f(std::declval<A>())) {
    using SB = decltype(f(std::declval<A>()));
    struct State {
        Stream<A> outer;
        std::optional<SB> inner;
        Fn f;
    };
    auto st = std::make_shared<State>(State{std::move(s), std::nullopt, std::move(f)});
    return SB([st]() -> decltype(std::declval<SB>().next()) {
        while (true) {
            if (st->inner) {
                if (auto b = st->inner->next()) return b;
                st->inner.reset();
            }
            auto a = st->outer.next();
            if (!a) return std::nullopt;
            st->inner = st->f(std::move(*a));
        }
    });
}

template <class A, class Fn>
auto mapStream(Stream<A> s, Fn f) -> Stream<std::decay_t<decltype(f(std::declval<A>()))>> {
    using B = std::decay_t<decltype(f(std::declval<A>()))>;
    return Stream<B>([s, f]() -> std::optional<B> {
        auto a = s.next();
        if (!a) return std::nullopt;
        return f(std::move(*a));
    });
}

// ---------------------------------------------------------------------------------------------
// Narrowing steps

// One narrowing step: oterm as given, nterm = nsubst(oterm) with the subterm at npos replaced
// by nsubst(the rule's right side), the rule as stored, the substitution of the step.
template <class S, class V, class R = CRule<Term<S, V>>>
struct NarrData {
    Term<S, V> oterm;
    Term<S, V> nterm;
    Position npos;
    R nrule;
    Substitution<S, V> nsubst;
};

// The debugging form of a step is the user form of its narrowed term.
template <class S, class V, class R>
void showsPrec(support::ShowWriter& w, int, const NarrData<S, V, R>& d) {
    w << support::render(pPrint(d.nterm));
}

// How far condition solving looks: the steps of a condition's narrowing tree examined, and
// how deeply the solving of conditions may nest (a rule whose condition narrows with itself).
inline constexpr std::size_t kConditionSearchSteps = 128;
inline constexpr int kConditionNesting = 4;

[[noreturn]] void narrowingNumberTermError(std::int64_t n);
[[noreturn]] void narrowingConditionKindError(CondKind k);
[[noreturn]] void freshIdsExhaustedError();

namespace narrowingdetail {

template <class S, class V>
struct Context {
    using T = Term<S, V>;
    using CR = CRule<T>;
    std::vector<CR> rules;
    std::vector<std::size_t> ruleVarCounts;  // By rule: the numbers a renaming draws.
    support::Counter counter;

    // Makes sure n more fresh numbers exist before they are drawn.
    void reserve(std::size_t n) const {
        constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
        if (counter.peek() > top - static_cast<std::int64_t>(std::min<std::size_t>(n, static_cast<std::size_t>(top))))
            freshIdsExhaustedError();
    }
};

// One past the greatest id (ids may be negative), or 0 without ids.
inline std::int64_t startAbove(std::optional<std::int64_t> greatest) {
    if (!greatest) return 0;
    if (*greatest == std::numeric_limits<std::int64_t>::max()) freshIdsExhaustedError();
    return *greatest + 1;
}

template <class V>
void noteIds(std::optional<std::int64_t>& m, const std::set<V>& vs) {
    for (const auto& v : vs) m = m ? std::max(*m, getId(v)) : getId(v);
}

template <class Sys, class S, class V>
std::shared_ptr<Context<S, V>> makeContext(const Sys& sys, const Term<S, V>& t, const Substitution<S, V>& sigma) {
    auto ctx = std::make_shared<Context<S, V>>();
    std::optional<std::int64_t> m;
    noteIds(m, getTRSVariables(sys));
    for (const auto& r : getCTRSRules(sys)) {
        ctx->rules.push_back(r);
        auto vs = cRuleVars(r);
        ctx->ruleVarCounts.push_back(vs.size());
        noteIds(m, vs);
    }
    noteIds(m, vars(t));
    for (const auto& [x, u] : sigma.unSubst) {
        noteIds(m, std::set<V>{x});
        if (!u.isIN()) noteIds(m, vars(u));
    }
    ctx->counter.reset(startAbove(m));
    return ctx;
}

template <class S, class V>
struct Entry {
    const CRule<Term<S, V>>* stored;  // The rule as the system holds it.
    CRule<Term<S, V>> used;           // The same, or renamed apart.
    Substitution<S, V> unifier;
};

template <class S, class V>
std::vector<Entry<S, V>> rootEntries(Context<S, V>& ctx, const Term<S, V>& t, bool renameApart) {
    std::vector<Entry<S, V>> out;
    for (std::size_t i = 0; i < ctx.rules.size(); ++i) {
        const auto& r = ctx.rules[i];
        const auto& l = r.rule.left;
        if (l.isF() && t.isF() && !(l.symbol() == t.symbol())) continue;  // Cannot unify; spares the renaming.
        if (renameApart) ctx.reserve(ctx.ruleVarCounts[i]);
        CRule<Term<S, V>> used = renameApart ? freshCRule(ctx.counter, r) : r;
        if (auto mu = mgu(used.rule.left, t)) out.push_back({&r, std::move(used), std::move(*mu)});
    }
    return out;
}

// The positions of t in pre-order, with the entries of those where some rule unifies. The walk
// keeps one path and a frame per level, so a deep term costs what its size costs.
template <class S, class V>
Stream<std::pair<Position, std::vector<Entry<S, V>>>> redexes(std::shared_ptr<Context<S, V>> ctx, Term<S, V> t,
                                                              bool renameApart) {
    using T = Term<S, V>;
    using Item = std::pair<Position, std::vector<Entry<S, V>>>;
    struct Frame {
        T t;
        std::size_t next;
        bool visited;
    };
    struct Walk {
        std::vector<Frame> stack;
        Position path;
    };
    auto walk = std::make_shared<Walk>();
    walk->stack.push_back({std::move(t), 0, false});
    return Stream<Item>([ctx, walk, renameApart]() -> std::optional<Item> {
        auto& stack = walk->stack;
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (!f.visited) {
                f.visited = true;
                if (f.t.isIN()) narrowingNumberTermError(f.t.number());
                if (!f.t.isF()) continue;
                auto es = rootEntries(*ctx, f.t, renameApart);
                if (!es.empty()) return Item{walk->path, std::move(es)};
                continue;
            }
            if (f.t.isF() && f.next < f.t.args().size()) {
                const std::size_t i = f.next++;
                T child = f.t.args()[i];
                walk->path.push_back(static_cast<std::int64_t>(i + 1));
                stack.push_back({std::move(child), 0, false});
                continue;
            }
            stack.pop_back();
            if (!stack.empty()) walk->path.pop_back();
        }
        return std::nullopt;
    });
}

template <class S, class V>
Stream<NarrData<S, V>> narrSubstWith(std::shared_ptr<Context<S, V>> ctx, Term<S, V> t, Substitution<S, V> sigma,
                                     bool renameApart, int depth);

template <class S, class V>
Stream<std::vector<NarrData<S, V>>> narrsSubstWith(std::shared_ptr<Context<S, V>> ctx, Term<S, V> t,
                                                   Substitution<S, V> sigma, int depth) {
    using Steps = std::vector<NarrData<S, V>>;
    auto stack = std::make_shared<std::vector<Stream<NarrData<S, V>>>>();
    stack->push_back(narrSubstWith(ctx, std::move(t), std::move(sigma), true, depth));
    return Stream<Steps>([ctx, stack, depth]() -> std::optional<Steps> {
        while (!stack->empty()) {
            auto n = stack->back().next();
            if (!n) {
                stack->pop_back();
                continue;
            }
            stack->push_back(narrSubstWith(ctx, n->nterm, n->nsubst, true, depth));
            return Steps{std::move(*n)};
        }
        return std::nullopt;
    });
}

// The substitutions that satisfy conds[i..] from theta: each reachability condition s ->* u
// through one or more narrowing steps of theta(s) whose result (renamed) theta(u) matches.
template <class S, class V>
Stream<Substitution<S, V>> satisfy(std::shared_ptr<Context<S, V>> ctx, Substitution<S, V> theta,
                                   std::shared_ptr<const std::vector<Cond<Term<S, V>>>> cs, std::size_t i, int depth) {
    using Sub = Substitution<S, V>;
    if (i == cs->size()) return streamOf(std::vector<Sub>{std::move(theta)});
    const auto& c = (*cs)[i];
    if (c.kind != CondKind::Reach) narrowingConditionKindError(c.kind);
    if (depth >= kConditionNesting) return Stream<Sub>();
    auto candidates = narrsSubstWith(ctx, c.left, theta, depth + 1);
    auto pattern = applySigma(theta, c.right);
    auto examined = std::make_shared<std::size_t>(0);
    auto bounded = Stream<std::vector<NarrData<S, V>>>([candidates, examined]() {
        if (*examined == kConditionSearchSteps) return std::optional<std::vector<NarrData<S, V>>>();
        ++*examined;
        return candidates.next();
    });
    return flatMap(bounded, [ctx, cs, i, depth, pattern](std::vector<NarrData<S, V>> steps) {
        const auto& n = steps.front();
        std::map<V, V> fresh;
        const auto vs = vars(n.nterm);
        ctx->reserve(vs.size());
        for (const auto& x : vs) fresh.emplace_hint(fresh.end(), x, setName(std::nullopt, setId(getInt(ctx->counter), x)));
        auto m = matchSubstitution(pattern, renVariables(fresh, n.nterm));
        if (!m) return Stream<Sub>();
        return satisfy(ctx, combineSubstitutions(n.nsubst, *m), cs, i + 1, depth);
    });
}

template <class S, class V>
Stream<NarrData<S, V>> stepsAt(std::shared_ptr<Context<S, V>> ctx, Term<S, V> t, const Substitution<S, V>& sigma,
                               Position p, const CRule<Term<S, V>>& stored, const CRule<Term<S, V>>& used,
                               const Substitution<S, V>& unifier, int depth) {
    auto cs = std::make_shared<const std::vector<Cond<Term<S, V>>>>(used.conds);
    auto right = used.rule.right;
    return mapStream(satisfy(ctx, combineSubstitutions(sigma, unifier), cs, 0, depth),
                     [t, p, stored, right](Substitution<S, V> theta) {
                         auto nterm = replace(applySigma(theta, right), p, applySigma(theta, t));
                         return NarrData<S, V>{t, std::move(nterm), p, stored, std::move(theta)};
                     });
}

template <class S, class V>
Stream<NarrData<S, V>> narrSubstWith(std::shared_ptr<Context<S, V>> ctx, Term<S, V> t, Substitution<S, V> sigma,
                                     bool renameApart, int depth) {
    using Item = std::pair<Position, std::vector<Entry<S, V>>>;
    auto positions = redexes(ctx, sigma.unSubst.empty() ? t : applySigma(sigma, t), renameApart);
    return flatMap(positions, [ctx, t, sigma, depth](Item item) {
        auto entries = streamOf(std::move(item.second));
        return flatMap(entries, [ctx, t, sigma, depth, p = std::move(item.first)](Entry<S, V> e) {
            return stepsAt(ctx, t, sigma, p, *e.stored, e.used, e.unifier, depth);
        });
    });
}

}  // namespace narrowingdetail

// ---------------------------------------------------------------------------------------------
// The narrowing interface, for any system with conditional rules and declared variables.

template <class S, class V>
using RedexEntry = std::pair<CRule<Term<S, V>>, Substitution<S, V>>;

// The rules whose left side unifies with t (rules as stored), with their unifiers, in rule order.
template <class Sys, class S, class V>
    requires HasCRules<Sys>
std::vector<RedexEntry<S, V>> getRootNarrRedexes(const Term<S, V>& t, const Sys& sys) {
    auto ctx = narrowingdetail::makeContext(sys, t, Substitution<S, V>{});
    std::vector<RedexEntry<S, V>> out;
    for (auto& e : narrowingdetail::rootEntries(*ctx, t, false)) out.emplace_back(*e.stored, std::move(e.unifier));
    return out;
}

// The positions of t in pre-order at which some rule unifies, each with its entries.
template <class Sys, class S, class V>
    requires HasCRules<Sys>
Stream<std::pair<Position, std::vector<RedexEntry<S, V>>>> getNarrRedexes(const Term<S, V>& t, const Sys& sys) {
    using Item = std::pair<Position, std::vector<narrowingdetail::Entry<S, V>>>;
    auto ctx = narrowingdetail::makeContext(sys, t, Substitution<S, V>{});
    return mapStream(narrowingdetail::redexes(ctx, t, false), [ctx](Item item) {
        std::vector<RedexEntry<S, V>> es;
        for (auto& e : item.second) es.emplace_back(*e.stored, std::move(e.unifier));
        return std::pair{std::move(item.first), std::move(es)};
    });
}

template <class Sys, class S, class V>
    requires HasCRules<Sys>
std::vector<CRule<Term<S, V>>> getNRules(const Term<S, V>& t, const Sys& sys) {
    std::vector<CRule<Term<S, V>>> out;
    auto rs = getNarrRedexes(t, sys);
    while (auto item = rs.next())
        for (auto& e : item->second) out.push_back(std::move(e.first));
    return out;
}

template <class Sys, class S, class V>
    requires HasCRules<Sys>
std::vector<CRule<Term<S, V>>> getRootNRules(const Term<S, V>& t, const Sys& sys) {
    std::vector<CRule<Term<S, V>>> out;
    for (auto& e : getRootNarrRedexes(t, sys)) out.push_back(std::move(e.first));
    return out;
}

// The steps of t at p with the given rule and unifier: one per solution of its conditions.
template <class Sys, class S, class V>
    requires HasCRules<Sys>
Stream<NarrData<S, V>> narrPosRule(const Term<S, V>& t, const Substitution<S, V>& sigma, const Position& p,
                                   const RedexEntry<S, V>& entry, const Sys& sys) {
    auto ctx = narrowingdetail::makeContext(sys, t, combineSubstitutions(sigma, entry.second));
    std::optional<std::int64_t> m;
    narrowingdetail::noteIds(m, cRuleVars(entry.first));
    if (m && *m >= ctx->counter.peek()) ctx->counter.reset(narrowingdetail::startAbove(m));
    return narrowingdetail::stepsAt(ctx, t, sigma, p, entry.first, entry.first, entry.second, 0);
}

// Every one-step narrowing of sigma(t): positions in pre-order, rules in order, conditions'
// solutions in the order found. Each step's oterm is t itself.
template <class Sys, class S, class V>
    requires HasCRules<Sys>
Stream<NarrData<S, V>> narrSubst(const Term<S, V>& t, const Substitution<S, V>& sigma, const Sys& sys) {
    return narrowingdetail::narrSubstWith(narrowingdetail::makeContext(sys, t, sigma), t, sigma, false, 0);
}
template <class Sys, class S, class V>
    requires HasCRules<Sys>
Stream<NarrData<S, V>> narr(const Term<S, V>& t, const Sys& sys) {
    return narrSubst(t, Substitution<S, V>{}, sys);
}

// Every step of the narrowing tree below sigma(t), depth first, each as a one-element
// sequence carrying the substitution accumulated along its branch. Possibly infinite.
template <class Sys, class S, class V>
    requires HasCRules<Sys>
Stream<std::vector<NarrData<S, V>>> narrsSubst(const Term<S, V>& t, const Substitution<S, V>& sigma, const Sys& sys) {
    return narrowingdetail::narrsSubstWith(narrowingdetail::makeContext(sys, t, sigma), t, sigma, 0);
}
template <class Sys, class S, class V>
    requires HasCRules<Sys>
Stream<std::vector<NarrData<S, V>>> narrs(const Term<S, V>& t, const Sys& sys) {
    return narrsSubst(t, Substitution<S, V>{}, sys);
}

// ---------------------------------------------------------------------------------------------
// Narrowability tests: whether some subterm rooted by a defined symbol unifies with a rule's
// left side once the term's variables are fresh (above every variable of the system, its
// rules and the term).

namespace narrowingdetail {
template <class Sys, class Rules, class S, class V>
support::Counter counterAbove(const Sys& sys, const Rules& lefts, const Term<S, V>& t) {
    std::optional<std::int64_t> m;
    noteIds(m, getTRSVariables(sys));
    for (const auto& l : lefts) noteIds(m, vars(l));
    noteIds(m, vars(t));
    return support::Counter(startAbove(m));
}
template <class Sys> auto leftSides(const Sys& sys) {
    using T = typename Sys::TermT;
    std::vector<T> out;
    if constexpr (HasCRules<Sys>)
        for (const auto& r : getCTRSRules(sys)) out.push_back(r.rule.left);
    else
        for (const auto& r : getTRSRules(sys)) out.push_back(r.left);
    return out;
}
// Whether some subterm rooted by a defined symbol (at a replacing position, when asked) unifies
// with some left side. The answer does not depend on the order the candidates are tried in, so
// the term is walked as it stands instead of collecting its subterms into an ordered set,
// which costs quadratic time on deep terms.
template <class T, class Defined, class Test>
bool anyUnifies(const T& t, const Defined& defined, bool replacingOnly, const std::vector<T>& lefts, Test&& test) {
    std::vector<const T*> stack{&t};
    while (!stack.empty()) {
        const T* u = stack.back();
        stack.pop_back();
        if (!u->isF()) continue;
        if (defined.contains(u->symbol()))
            for (const auto& l : lefts)
                if (test(*u, l)) return true;
        const auto& args = u->args();
        if constexpr (HasMu<typename T::Symbol>) {
            if (replacingOnly) {
                for (std::int64_t i : getFMu(u->symbol()))
                    if (i >= 1 && i <= static_cast<std::int64_t>(args.size()))
                        stack.push_back(&args[static_cast<std::size_t>(i - 1)]);
                continue;
            }
        }
        for (const auto& a : args) stack.push_back(&a);
    }
    return false;
}
}  // namespace narrowingdetail

template <class Sys, class S, class V>
bool narrows(const Sys& sys, const Term<S, V>& t) {
    auto lefts = narrowingdetail::leftSides(sys);
    auto c = narrowingdetail::counterAbove(sys, lefts, t);
    return narrowingdetail::anyUnifies(ren(c, t), getTRSDSymbols(sys), false, lefts,
                                       [](const auto& s, const auto& l) { return unifies(s, l); });
}
template <class Sys, class S, class V>
    requires HasCRules<Sys>
bool cnarrows(const Sys& sys, const Term<S, V>& t) {
    return narrows(sys, t);
}
// Only subterms at replacing positions count; below them the term is made linear, below
// non-replacing positions equal variables stay equal.
template <class Sys, class S, class V>
bool muNarrows(const Sys& sys, const Term<S, V>& t) {
    auto lefts = narrowingdetail::leftSides(sys);
    auto c = narrowingdetail::counterAbove(sys, lefts, t);
    std::map<V, V> fresh;
    for (const auto& x : vars(t)) fresh.emplace_hint(fresh.end(), x, setName(std::nullopt, setId(getInt(c), x)));
    auto u = renmu(c, renVariables(fresh, t));
    return narrowingdetail::anyUnifies(u, getTRSDSymbols(sys), true, lefts,
                                       [](const auto& s, const auto& l) { return unifies(s, l); });
}
// The term is renamed apart from the left sides first: osren keeps the variables of sorts that
// no rule rewrites, and kept under their own names they would be taken for the left sides'
// variables of the same name.
template <class Sys, class S, class V>
bool osnarrows(const Sys& sys, const Term<S, V>& t) {
    auto lefts = narrowingdetail::leftSides(sys);
    auto c = narrowingdetail::counterAbove(sys, lefts, t);
    std::map<V, V> apart;
    for (const auto& x : vars(t)) apart.emplace_hint(apart.end(), x, setName(std::nullopt, setId(getInt(c), x)));
    return narrowingdetail::anyUnifies(osren(sys, c, renVariables(apart, t)), getTRSDSymbols(sys), false, lefts,
                                       [&sys](const auto& s, const auto& l) { return osunifies(sys, s, l); });
}

}  // namespace trs
