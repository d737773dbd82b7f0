#include "corvane/Framework/Processor/Shared/ContextSensitive.hpp"

#include <algorithm>

namespace corvane {

template <class V>
std::vector<V> createVars(support::Counter& counter, const V& v, std::size_t count) {
    std::vector<V> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) out.push_back(setName(std::nullopt, setId(trs::getInt(counter), v)));
    return out;
}

template <class F>
F updateCSFInSort(const SortMap& m, const F& f) {
    auto decls = getFSorts(f);
    if (decls.empty())
        support::fatal(csDPModule, "Symbol " + support::render(pPrint(f)) + " has not sorts.");
    // A sort without a marked version (Bool, in a module whose only sort is Bool) stays itself,
    // as the plain pairs keep it.
    auto marked = [&m](const trs::Sort& s) {
        auto it = m.find(s);
        return it == m.end() ? s : it->second;
    };
    auto first = decls.front();
    auto a = first, b = first;
    if (getName(f) == "_->P_") {
        for (auto& s : a.finsorts) s = marked(s);
        if (!b.finsorts.empty()) b.finsorts[0] = marked(b.finsorts[0]);
    } else if (b.finsorts.size() >= 2) {
        b.finsorts[1] = marked(b.finsorts[1]);
    }
    return setFSorts(std::vector<decltype(first)>{a, b}, f);
}

// ---------------------------------------------------------------------------------------------
// Redexes at replacing positions

namespace {

// The replacing arguments of an application, in the order of its replacement map; an entry
// naming no argument is skipped.
template <class T, class Visit>
void forReplacingArgs(const T& t, Visit&& visit) {
    const auto& args = t.args();
    for (std::int64_t i : getFMu(t.symbol()))
        if (i >= 1 && i <= static_cast<std::int64_t>(args.size())) visit(i, args[static_cast<std::size_t>(i - 1)]);
}

}  // namespace

template <class Sys>
MuRedexFinder<Sys>::MuRedexFinder(const Sys& r) : root_(r) {}

template <class Sys>
auto MuRedexFinder<Sys>::rootRewritings(const T& t) const -> std::vector<Rule> {
    return root_.rootRewritings(t);
}

template <class Sys>
bool MuRedexFinder<Sys>::isRootRedex(const T& t) const {
    return root_.isRootRedex(t);
}

template <class Sys>
auto MuRedexFinder<Sys>::rewritings(const T& t) const -> std::optional<std::pair<trs::Position, std::vector<Rule>>> {
    return root_.rewritingsThrough(t, [](const T& u, const auto& visit) { forReplacingArgs(u, visit); });
}

template <class Sys>
bool MuRedexFinder<Sys>::isMuNormalForm(const T& t) const {
    return root_.isNormalFormThrough(t, [](const T& u, const auto& visit) { forReplacingArgs(u, visit); });
}

template <class Sys>
bool MuRedexFinder<Sys>::noRedexAsProperMuSubterm(const T& t) const {
    if (!t.isF()) return true;
    bool normal = true;
    forReplacingArgs(t, [&](std::int64_t, const T& a) { normal = normal && isMuNormalForm(a); });
    return normal;
}

// ---------------------------------------------------------------------------------------------
// Cappings

template <class Sys>
std::int64_t variablesAbove(std::initializer_list<const Sys*> systems) {
    std::int64_t next = 0;
    for (const Sys* s : systems) {
        if (auto top = greatestId(getTRSVariables(*s))) next = std::max(next, *top + 1);
        for (const auto& rule : getTRSRules(*s))
            for (const auto& x : trs::ruleVars(rule)) next = std::max(next, getId(x) + 1);
    }
    return next;
}

template <class Sys>
MuCapContext<Sys>::MuCapContext(const Sys& r)
    : template_(getTRSVariables(r).empty() ? Var{trs::IdVTRS{0, std::nullopt}, trs::Sort{}} : *getTRSVariables(r).rbegin()),
      apart_(variablesAbove<Sys>({&r})) {
    for (const auto& rule : getTRSRules(r)) lefts_.add(rule.left, rule.left);
}

template <class Sys>
auto MuCapContext<Sys>::fresh(support::Counter& counter) const -> Var {
    return setName(std::nullopt, setId(trs::getInt(counter), template_));
}

template <class Sys>
bool MuCapContext<Sys>::unifiesWithLeft(const T& u) const {
    if (!lefts_.mayMeet(u)) return false;
    T copy = u;
    if (auto vs = trs::vars(u); !vs.empty()) {
        std::int64_t next = apart_;
        std::map<Var, Var> m;
        for (const auto& x : vs) m.emplace_hint(m.end(), x, setName(std::nullopt, setId(next++, x)));
        copy = trs::renVariables(m, u);
    }
    return lefts_.anyCandidate(copy, [&copy](const T& l) { return trs::unifies(copy, l); });
}

namespace {

// Post-order capping over the replacing arguments only: leaf(x) for a variable at a replacing
// position, node(u) for an application whose replacing arguments were capped to give u.
// Iterative for deep terms.
template <class T, class Leaf, class Node>
T capReplacing(const T& t, Leaf&& leaf, Node&& node) {
    struct Frame {
        const T* term;
        std::vector<std::int64_t> replacing;
        std::size_t next = 0;
        std::vector<T> args;
    };
    std::vector<Frame> stack;
    std::optional<T> done;
    auto push = [&](const T& u) {
        if (!u.isF()) {
            done = u.isV() ? leaf(u) : u;
            return;
        }
        Frame f{&u, {}, 0, u.args()};
        forReplacingArgs(u, [&](std::int64_t i, const T&) { f.replacing.push_back(i); });
        stack.push_back(std::move(f));
    };
    push(t);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (done) {
            f.args[static_cast<std::size_t>(f.replacing[f.next - 1] - 1)] = std::move(*done);
            done.reset();
        }
        if (f.next < f.replacing.size()) {
            const T& a = f.term->args()[static_cast<std::size_t>(f.replacing[f.next++] - 1)];
            push(a);
            continue;
        }
        T u = T::F(f.term->symbol(), std::move(f.args));
        stack.pop_back();
        done = node(std::move(u));
    }
    return *done;
}

}  // namespace

template <class Sys>
typename Sys::TermT tcapmu(const MuCapContext<Sys>& r, support::Counter& counter, const typename Sys::TermT& t) {
    using T = typename Sys::TermT;
    return capReplacing(
        t, [&](const T&) { return T::V(r.fresh(counter)); },
        [&](T u) { return r.unifiesWithLeft(u) ? T::V(r.fresh(counter)) : u; });
}

template <class Sys>
typename Sys::TermT icapmu(const MuCapContext<Sys>& r, support::Counter& counter, const typename Sys::TermT& s,
                           const typename Sys::TermT& t) {
    using T = typename Sys::TermT;
    // A variable of s at a replacing position stands for a normal form and stays; any other
    // variable (below a non-replacing position of s only, or not in s) may stand for a redex.
    const auto kept = trs::muVars(s);
    // Hashed as they are met: an ordered set would compare the nested subterms of a deep s
    // with each other, quadratic in its depth.
    std::unordered_set<T> replacingSubterms;
    std::vector<const T*> stack{&s};
    while (!stack.empty()) {
        const T* u = stack.back();
        stack.pop_back();
        if (!replacingSubterms.insert(*u).second || !u->isF()) continue;
        forReplacingArgs(*u, [&](std::int64_t, const T& a) { stack.push_back(&a); });
    }
    return capReplacing(
        t, [&](const T& x) { return kept.contains(x.var()) ? x : T::V(r.fresh(counter)); },
        [&](T u) {
            if (!r.unifiesWithLeft(u) || replacingSubterms.contains(u)) return u;
            return T::V(r.fresh(counter));
        });
}

// The systems the readers deliver.
template std::vector<OSVar> createVars(support::Counter&, const OSVar&, std::size_t);
template OSCSSym updateCSFInSort(const SortMap&, const OSCSSym&);
template class MuRedexFinder<OSCSTRS>;
template class MuCapContext<OSCSTRS>;
template CSTerm tcapmu(const MuCapContext<OSCSTRS>&, support::Counter&, const CSTerm&);
template CSTerm icapmu(const MuCapContext<OSCSTRS>&, support::Counter&, const CSTerm&, const CSTerm&);
template std::int64_t variablesAbove(std::initializer_list<const OSCSTRS*>);

}  // namespace corvane
