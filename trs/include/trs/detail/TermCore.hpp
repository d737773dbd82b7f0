#pragma once
// Inline part of Terms.hpp: the term node, the substitution state, the traversal skeletons and
// the operations that are generic over more than the symbol and variable types.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/Release.hpp"

namespace trs {

namespace detail {

// The fatal errors of the term operations; each throws support::FatalError.
[[noreturn]] void noArgumentsError(const std::string& symbol, std::int64_t index);
[[noreturn]] void numberTermError(std::string_view operation, std::int64_t n);
[[noreturn]] void cyclicSubstitutionError(const std::string& variable);
[[noreturn]] void variableNotFoundError(const std::string& variable);
[[noreturn]] void noLeastSortError(const std::string& term);
[[noreturn]] void noSubtermError(const std::string& term, const Position& p);

inline std::size_t mixHash(std::size_t h, std::size_t v) {
    return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// Comparisons recurse on the machine stack down to this depth and switch to an explicit stack
// below it, so ordinary terms pay nothing for the safety of deep ones.
inline constexpr int kShallowDepth = 128;

// Post-order fold without recursion: leaf(t) for variables and numbers, app(t, results) for
// applications. Leaves are reached left to right, so numbers drawn in leaf() follow the
// depth-first, left-to-right order of the occurrences.
template <class R, class T, class Leaf, class App>
R foldTerm(const T& t, Leaf&& leaf, App&& app) {
    if (!t.isF()) return leaf(t);
    struct Frame {
        const T* t;
        std::size_t next;
        std::vector<R> done;
    };
    std::vector<Frame> stack;
    stack.push_back({&t, 0, {}});
    stack.back().done.reserve(t.args().size());
    while (true) {
        Frame& f = stack.back();
        const auto& args = f.t->args();
        if (f.next < args.size()) {
            const T& c = args[f.next++];
            if (c.isF()) {
                stack.push_back({&c, 0, {}});
                stack.back().done.reserve(c.args().size());
            } else {
                f.done.push_back(leaf(c));
            }
            continue;
        }
        R r = app(*f.t, std::move(f.done));
        stack.pop_back();
        if (stack.empty()) return r;
        stack.back().done.push_back(std::move(r));
    }
}

// True when the variable x occurs in t; without recursion.
template <class T>
bool occurs(const typename T::Variable& x, const T& t) {
    std::vector<const T*> stack{&t};
    while (!stack.empty()) {
        const T* u = stack.back();
        stack.pop_back();
        if (u->isV() && u->var() == x) return true;
        if (u->isF())
            for (const auto& a : u->args()) stack.push_back(&a);
    }
    return false;
}

// True when every rebuilt argument is the very node it replaces, so the application can be
// shared instead of rebuilt.
template <class T>
bool sameArgs(const std::vector<T>& old, const std::vector<T>& now) {
    for (std::size_t i = 0; i < old.size(); ++i)
        if (!old[i].sameNode(now[i])) return false;
    return true;
}

// Writes a term's text without recursion: symbol(f), variable(x) and number(n) give the text
// of each piece; an application with arguments is followed by "(", the arguments separated by
// "," and ")".
template <class T, class SymText, class VarText, class NumText>
std::string writeTerm(const T& t, SymText&& symbol, VarText&& variable, NumText&& number) {
    std::string out;
    struct Item {
        const T* t;
        const char* lit;
    };
    std::vector<Item> stack{{&t, nullptr}};
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        if (it.lit) {
            out += it.lit;
            continue;
        }
        const T& u = *it.t;
        switch (u.kind()) {
        case TermKind::IN: out += number(u.number()); break;
        case TermKind::V: out += variable(u.var()); break;
        case TermKind::F: {
            out += symbol(u.symbol());
            const auto& args = u.args();
            if (args.empty()) break;
            out += '(';
            stack.push_back({nullptr, ")"});
            for (std::size_t i = args.size(); i-- > 0;) {
                stack.push_back({&args[i], nullptr});
                if (i > 0) stack.push_back({nullptr, ","});
            }
            break;
        }
        }
    }
    return out;
}

// The user form of a term as text (it never breaks across lines): "f(a,g(x))".
template <class T>
std::string termText(const T& t) {
    return writeTerm(
        t, [](const auto& f) -> std::string { return userText(f); },
        [](const auto& x) -> std::string { return userText(x); }, [](std::int64_t n) { return std::to_string(n); });
}

inline bool isReplacing(const std::vector<std::int64_t>& mu, std::int64_t k) {
    return std::find(mu.begin(), mu.end(), k) != mu.end();
}

// A sort id as a vertex of the subsort graph; ids beyond the vertex range are no vertex.
inline int sortVertex(std::int64_t id) { return id >= 0 && id <= INT_MAX ? static_cast<int>(id) : -1; }

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Term

template <class Sym, class Var>
Term<Sym, Var> Term<Sym, Var>::F(Sym f, std::vector<Term> args) {
    std::size_t h = detail::mixHash(0x51ed27, identityHash(f));
    for (const Term& a : args) h = detail::mixHash(h, a.hash());
    return Term(std::make_shared<const Node>(TermKind::F, h, App{std::move(f), std::move(args)}));
}

template <class Sym, class Var>
Term<Sym, Var> Term<Sym, Var>::V(Var x) {
    std::size_t h = detail::mixHash(0x2545f4, identityHash(x));
    return Term(std::make_shared<const Node>(TermKind::V, h, std::move(x)));
}

template <class Sym, class Var>
Term<Sym, Var> Term<Sym, Var>::IN(std::int64_t n) {
    std::size_t h = detail::mixHash(0x7f4a7c, std::hash<std::int64_t>{}(n));
    return Term(std::make_shared<const Node>(TermKind::IN, h, n));
}

// Destroys the nodes only this one holds without recursion and without allocating (a run out of
// memory frees its terms while it unwinds): the chain still to free runs through the first
// argument of each node.
template <class Sym, class Var>
Term<Sym, Var>::Node::~Node() {
    struct Access {
        static std::vector<Term>* args(const Node& n) noexcept {
            auto* app = std::get_if<App>(&const_cast<Node&>(n).data);
            return app && !app->args.empty() ? &app->args : nullptr;
        }
        std::shared_ptr<const Node>* link(Node& n) const noexcept {
            std::vector<Term>* a = args(n);
            return a ? &a->front().node_ : nullptr;
        }
        std::shared_ptr<const Node>* last(Node& n) const noexcept {
            std::vector<Term>* a = args(n);
            return a && a->size() > 1 ? &a->back().node_ : nullptr;
        }
        void drop(Node& n) const noexcept { args(n)->pop_back(); }
    };
    if (Access::args(*this)) support::releaseSlots(*this, Access{});
}

template <class Sym, class Var>
bool Term<Sym, Var>::equal(const Node* x, const Node* y, int depth) {
    if (x == y) return true;
    if (x->hash != y->hash || x->kind != y->kind) return false;
    switch (x->kind) {
    case TermKind::V: return std::get<Var>(x->data) == std::get<Var>(y->data);
    case TermKind::IN: return std::get<std::int64_t>(x->data) == std::get<std::int64_t>(y->data);
    case TermKind::F: break;
    }
    if (depth > detail::kShallowDepth) return equalDeep(x, y);
    const App& a = std::get<App>(x->data);
    const App& b = std::get<App>(y->data);
    if (!(a.f == b.f) || a.args.size() != b.args.size()) return false;
    for (std::size_t i = 0; i < a.args.size(); ++i)
        if (!equal(a.args[i].node_.get(), b.args[i].node_.get(), depth + 1)) return false;
    return true;
}

template <class Sym, class Var>
bool Term<Sym, Var>::equalDeep(const Node* x0, const Node* y0) {
    std::vector<std::pair<const Node*, const Node*>> stack{{x0, y0}};
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        if (x == y) continue;
        if (x->hash != y->hash || x->kind != y->kind) return false;
        switch (x->kind) {
        case TermKind::V:
            if (!(std::get<Var>(x->data) == std::get<Var>(y->data))) return false;
            break;
        case TermKind::IN:
            if (std::get<std::int64_t>(x->data) != std::get<std::int64_t>(y->data)) return false;
            break;
        case TermKind::F: {
            const App& a = std::get<App>(x->data);
            const App& b = std::get<App>(y->data);
            if (!(a.f == b.f) || a.args.size() != b.args.size()) return false;
            for (std::size_t i = a.args.size(); i-- > 0;)
                stack.push_back({a.args[i].node_.get(), b.args[i].node_.get()});
            break;
        }
        }
    }
    return true;
}

template <class Sym, class Var>
std::weak_ordering Term<Sym, Var>::compareHead(const Node* x, const Node* y) {
    if (x->kind != y->kind) return x->kind <=> y->kind;
    switch (x->kind) {
    case TermKind::F: return std::weak_ordering(std::get<App>(x->data).f <=> std::get<App>(y->data).f);
    case TermKind::V: return std::weak_ordering(std::get<Var>(x->data) <=> std::get<Var>(y->data));
    case TermKind::IN: return std::get<std::int64_t>(x->data) <=> std::get<std::int64_t>(y->data);
    }
    return std::weak_ordering::equivalent;
}

template <class Sym, class Var>
std::weak_ordering Term<Sym, Var>::compare(const Node* x, const Node* y, int depth) {
    if (x == y) return std::weak_ordering::equivalent;
    auto c = compareHead(x, y);
    if (c != 0 || x->kind != TermKind::F) return c;
    if (depth > detail::kShallowDepth) return compareDeep(x, y);
    const auto& a = std::get<App>(x->data).args;
    const auto& b = std::get<App>(y->data).args;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (auto ci = compare(a[i].node_.get(), b[i].node_.get(), depth + 1); ci != 0) return ci;
    return a.size() <=> b.size();
}

// Lexicographic comparison of two applications with equal symbols, with an explicit stack of
// argument sequences under comparison.
template <class Sym, class Var>
std::weak_ordering Term<Sym, Var>::compareDeep(const Node* x, const Node* y) {
    struct Frame {
        const std::vector<Term>* a;
        const std::vector<Term>* b;
        std::size_t i;
    };
    std::vector<Frame> stack{{&std::get<App>(x->data).args, &std::get<App>(y->data).args, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.i == f.a->size() || f.i == f.b->size()) {
            if (auto c = f.a->size() <=> f.b->size(); c != 0) return c;
            stack.pop_back();
            continue;
        }
        const Node* u = (*f.a)[f.i].node_.get();
        const Node* v = (*f.b)[f.i].node_.get();
        ++f.i;
        if (u == v) continue;
        if (auto c = compareHead(u, v); c != 0) return c;
        if (u->kind == TermKind::F) stack.push_back({&std::get<App>(u->data).args, &std::get<App>(v->data).args, 0});
    }
    return std::weak_ordering::equivalent;
}

// ---------------------------------------------------------------------------------------------
// SubstState

template <class Sym, class Var>
void SubstState<Sym, Var>::varBind(const Var& x, TermT t) {
    auto& m = subst_.unSubst;
    auto it = m.find(x);
    if (it == m.end()) {
        m.emplace(x, std::move(t));
        return;
    }
    // The new key replaces the old one too: a variable equal by id may carry another name.
    auto node = m.extract(it);
    node.key() = x;
    node.mapped() = std::move(t);
    m.insert(std::move(node));
}

template <class Sym, class Var>
const Term<Sym, Var>* SubstState<Sym, Var>::lookup(const Var& x) const {
    auto it = subst_.unSubst.find(x);
    return it == subst_.unSubst.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------
// Operations generic over more than the two identifier types

template <class Sym, class Var, class Fn>
auto fmapIdFs(Fn&& g, const Term<Sym, Var>& t) -> Term<std::decay_t<std::invoke_result_t<Fn, const Sym&>>, Var> {
    using G = std::decay_t<std::invoke_result_t<Fn, const Sym&>>;
    using U = Term<G, Var>;
    return detail::foldTerm<U>(
        t,
        [](const Term<Sym, Var>& l) -> U {
            if (l.isIN()) detail::numberTermError("fmapIdFs", l.number());
            return U::V(l.var());
        },
        [&g](const Term<Sym, Var>& a, std::vector<U>&& args) { return U::F(std::invoke(g, a.symbol()), std::move(args)); });
}

template <class Sym, class Var>
Term<IdFCS<Sym>, Var> addRepMapTerm(const std::map<Sym, std::vector<std::int64_t>>& mu, const Term<Sym, Var>& t) {
    using U = Term<IdFCS<Sym>, Var>;
    return detail::foldTerm<U>(
        t,
        [](const Term<Sym, Var>& l) -> U {
            if (l.isIN()) detail::numberTermError("addRepMapTerm", l.number());
            return U::V(l.var());
        },
        [&mu](const Term<Sym, Var>& a, std::vector<U>&& args) {
            const Sym& f = a.symbol();
            std::vector<std::int64_t> positions;
            if (auto it = mu.find(f); it != mu.end()) {
                positions = it->second;
            } else {
                for (std::int64_t i = 1; i <= getFArity(f); ++i) positions.push_back(i);
            }
            return U::F(IdFCS<Sym>{f, std::move(positions)}, std::move(args));
        });
}

template <class Sym, class Var>
Term<Sym, Var> remTermStrat(const Term<IdFCS<Sym>, Var>& t) {
    using U = Term<Sym, Var>;
    return detail::foldTerm<U>(
        t,
        [](const Term<IdFCS<Sym>, Var>& l) -> U {
            if (l.isIN()) detail::numberTermError("remTermStrat", l.number());
            return U::V(l.var());
        },
        [](const Term<IdFCS<Sym>, Var>& a, std::vector<U>&& args) { return U::F(remStrat(a.symbol()), std::move(args)); });
}

template <class Sym, class Var>
Term<Sym, Var> applyAF(const std::map<Sym, std::int64_t>& pi, const Term<Sym, Var>& t) {
    if (!t.isF()) return t;
    auto it = pi.find(t.symbol());
    if (it == pi.end()) return t;
    std::int64_t i = it->second;
    if (i < 1 || i > static_cast<std::int64_t>(t.args().size())) detail::noArgumentsError(userText(t.symbol()), i);
    return t.args()[static_cast<std::size_t>(i - 1)];
}

template <class Sym, class Var>
std::vector<Term<Sym, Var>> applyAFList(const std::map<Sym, std::vector<std::int64_t>>& pi, const Term<Sym, Var>& t) {
    if (t.isF())
        if (auto it = pi.find(t.symbol()); it != pi.end()) return argumentList(it->second, t);
    return {t};
}

// a lies at or below b in g: a's id is reachable from b's id (b's own id included when it is a
// vertex); a sort whose id is no vertex lies at or below no sort and no sort lies at or below it.
inline bool atOrBelow(const support::Graph& g, const Sort& a, const Sort& b) {
    return g.isReachable(detail::sortVertex(b.tid), detail::sortVertex(a.tid));
}

namespace detail {

// Each ai lies at or below bi in the subsort graph, compared from the left; sequences of
// different lengths never match (after their shared positions have been compared).
inline bool isProperTyping(const support::Graph& g, const std::vector<Sort>& a, const std::vector<Sort>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!atOrBelow(g, a[i], b[i])) return false;
    return a.size() == b.size();
}

// What a least-sort rule tells the walk about a declaration at argument position pos: compare
// that argument's least sort with the declared sort there (going on at pos + 1 when it lies at
// or below, dropping the declaration otherwise), accept the declaration as a candidate, or
// drop it.
enum class DeclStep : std::uint8_t { Compare, Accept, Reject };

// The least-sort walk, the one both least-sort rules of the library run on (leastSort here,
// getLS in OSTyping.hpp). Without recursion, for deep terms. The declarations of each
// application are tried in order, each from position 0, as rule.step(decl, pos, arity, term)
// says; an argument's least sort is worked out only when a declaration's test first reaches
// its position, and at most once, so a failure names the innermost term whose sort was
// needed. rule.choose(g, decls, accepted, term) picks the sort from the accepted
// declarations (their indices, ascending) or fails. leaf(t) gives the sort of a variable or
// number. With a memo, the sorts of applications found before are taken from it, and new
// ones added.
template <class Sym, class Var, class Leaf, class Rule>
Sort leastSortWalk(const support::Graph& g, const Term<Sym, Var>& t, Leaf&& leaf, Rule&& rule,
                   std::unordered_map<Term<Sym, Var>, Sort>* memo) {
    using T = Term<Sym, Var>;
    if (!t.isF()) return leaf(t);
    auto remembered = [memo](const T& a) -> const Sort* {
        if (!memo) return nullptr;
        auto it = memo->find(a);
        return it == memo->end() ? nullptr : &it->second;
    };
    if (const Sort* known = remembered(t)) return *known;
    struct Frame {
        const T* t;
        const std::vector<FSort<Sort>>* decls;  // The symbol's own, inside the term.
        std::vector<std::optional<Sort>> argSorts;
        std::size_t d = 0, pos = 0;
        std::vector<std::size_t> accepted;
    };
    auto open = [](const T& a) {
        Frame f{&a, &getFSorts(a.symbol()), {}, 0, 0, {}};
        f.argSorts.resize(a.args().size());
        return f;
    };
    std::vector<Frame> stack;
    stack.push_back(open(t));
    std::optional<Sort> delivered;  // The sort of the argument the top frame waits for.
    while (true) {
        Frame& f = stack.back();
        if (delivered) {
            f.argSorts[f.pos] = std::move(*delivered);
            delivered.reset();
        }
        const auto& args = f.t->args();
        bool waiting = false;
        auto nextDeclaration = [&f] {
            ++f.d;
            f.pos = 0;
        };
        while (f.d < f.decls->size()) {
            const auto& decl = (*f.decls)[f.d];
            const DeclStep step = rule.step(decl, f.pos, args.size(), *f.t);
            if (step != DeclStep::Compare) {
                if (step == DeclStep::Accept) f.accepted.push_back(f.d);
                nextDeclaration();
                continue;
            }
            if (!f.argSorts[f.pos]) {
                const T& a = args[f.pos];
                if (!a.isF()) {
                    f.argSorts[f.pos] = leaf(a);
                } else if (const Sort* known = remembered(a)) {
                    f.argSorts[f.pos] = *known;
                } else {
                    waiting = true;
                    break;
                }
            }
            if (atOrBelow(g, *f.argSorts[f.pos], decl.finsorts[f.pos])) ++f.pos;
            else nextDeclaration();
        }
        if (waiting) {
            stack.push_back(open(args[f.pos]));
            continue;
        }
        Sort result = rule.choose(g, *f.decls, f.accepted, *f.t);
        if (memo) memo->emplace(*f.t, result);
        stack.pop_back();
        if (stack.empty()) return result;
        delivered = std::move(result);
    }
}

// The rule of leastSort: a declaration is a candidate when it has as many argument sorts as the
// term has arguments and each argument's least sort lies at or below its declared sort. Of
// the candidates, taken in order, the first two are compared: one whose argument sorts lie
// at or below the other's, position by position, stays and the other goes; when neither does,
// both go. Of two with the same argument sorts (a constant declared in two sorts, among them)
// the one whose result lies below the other's stays, whichever was declared first, and the
// first when neither result does. The one left is the least; none left is the error "has no
// least sort".
struct EveryArgumentRule {
    template <class T>
    DeclStep step(const FSort<Sort>& decl, std::size_t pos, std::size_t arity, const T&) const {
        if (pos < decl.finsorts.size() && pos < arity) return DeclStep::Compare;
        return decl.finsorts.size() == arity ? DeclStep::Accept : DeclStep::Reject;
    }
    template <class T>
    Sort choose(const support::Graph& g, const std::vector<FSort<Sort>>& decls, const std::vector<std::size_t>& accepted,
                const T& t) const {
        std::deque<std::size_t> c(accepted.begin(), accepted.end());
        while (c.size() >= 2) {
            const auto& d1 = decls[c[0]].finsorts;
            const auto& d2 = decls[c[1]].finsorts;
            const bool below = isProperTyping(g, d1, d2), above = isProperTyping(g, d2, d1);
            const Sort& r1 = decls[c[0]].foutsort;
            const Sort& r2 = decls[c[1]].foutsort;
            if (below && above && atOrBelow(g, r2, r1) && !atOrBelow(g, r1, r2)) {
                c.pop_front();
            } else if (below) {
                c.erase(c.begin() + 1);
            } else if (above) {
                c.pop_front();
            } else {
                c.pop_front();
                c.pop_front();
            }
        }
        if (c.empty()) noLeastSortError(termText(t));
        return decls[c.front()].foutsort;
    }
};

// The least sort by the rule above; variables have their own sorts, numbers numberSort(n).
template <class Sym, class Var, class NumberSort>
Sort leastSortWith(const support::Graph& g, const Term<Sym, Var>& t, NumberSort&& numberSort) {
    auto leaf = [&](const Term<Sym, Var>& l) -> Sort { return l.isV() ? Sort(getOutSort(l.var())) : numberSort(l.number()); };
    return leastSortWalk(g, t, leaf, EveryArgumentRule{}, static_cast<std::unordered_map<Term<Sym, Var>, Sort>*>(nullptr));
}

}  // namespace detail

template <class Sym, class Var>
Sort leastSort(const support::Graph& g, const Term<Sym, Var>& t) {
    return detail::leastSortWith(g, t, [](std::int64_t n) -> Sort { detail::numberTermError("leastSort", n); });
}

template <class Sym, class Var>
Sort intNatleastSort(const support::Graph& g, const Sort& neg, const Sort& nonNeg, const Term<Sym, Var>& t) {
    return detail::leastSortWith(g, t, [&](std::int64_t n) -> Sort { return n < 0 ? neg : nonNeg; });
}

template <class Sym, class Var>
std::pair<std::set<Sort>, std::set<Sym>> extractVSortsSymbolsInTerm(const Term<Sym, Var>& t) {
    std::pair<std::set<Sort>, std::set<Sym>> out;
    std::vector<const Term<Sym, Var>*> stack{&t};
    while (!stack.empty()) {
        const Term<Sym, Var>* u = stack.back();
        stack.pop_back();
        if (u->isV()) out.first.insert(getOutSort(u->var()));
        if (!u->isF()) continue;
        out.second.insert(u->symbol());
        for (const auto& a : u->args()) stack.push_back(&a);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Printing

template <class Sym, class Var>
support::Doc pPrint(const Term<Sym, Var>& t) {
    // A term is one line of horizontal pieces, so its text is the whole document.
    return support::text(detail::termText(t));
}

template <class Sym, class Var>
support::Doc pPrint(const Substitution<Sym, Var>& s) {
    std::vector<support::Doc> bindings;
    for (const auto& [x, u] : s.unSubst)
        bindings.push_back(support::parens(support::fsep({pPrintPrec(0, 0, x) + support::comma(), pPrint(u)})));
    return support::list(std::move(bindings));
}

template <class Sym, class Var>
std::string pPrintIdsText(const Term<Sym, Var>& t) {
    return detail::writeTerm(
        t, [](const Sym& f) { return "f" + std::to_string(getId(f)); },
        [](const Var& x) { return "v" + std::to_string(getId(x)); }, [](std::int64_t n) { return std::to_string(n); });
}

// The term printed by ids: "f3(v12,f4,7)".
template <class Sym, class Var>
support::Doc pPrintIds(const Term<Sym, Var>& t) { return support::text(pPrintIdsText(t)); }

// The term in the syntax of Maude-like modules: variables carry their sort, "x:Nat".
template <class Sym, class Var>
std::string pPrintMaudeTerm(const Term<Sym, Var>& t) {
    return detail::writeTerm(
        t, [](const Sym& f) -> std::string { return userText(f); },
        [](const Var& x) -> std::string { return std::string(userText(x)) + ":" + std::string(userText(getOutSort(x))); },
        [](std::int64_t n) { return std::to_string(n); });
}

// The debugging form, written without recursion: F sym [args], V var, IN n.
template <class Sym, class Var>
void showsPrec(support::ShowWriter& w, int prec, const Term<Sym, Var>& t) {
    using T = Term<Sym, Var>;
    struct Item {
        const T* t;
        int prec;
        const char* lit;
    };
    std::vector<Item> stack{{&t, prec, nullptr}};
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        if (it.lit) {
            w << it.lit;
            continue;
        }
        const T& u = *it.t;
        const bool paren = it.prec >= support::argLevel;
        if (paren) w << '(';
        switch (u.kind()) {
        case TermKind::IN:
            w << "IN ";
            showsPrec(w, support::argLevel, u.number());
            break;
        case TermKind::V:
            w << "V ";
            showsPrec(w, support::argLevel, u.var());
            break;
        case TermKind::F: {
            w << "F ";
            showsPrec(w, support::argLevel, u.symbol());
            w << " [";
            if (paren) stack.push_back({nullptr, 0, ")"});
            stack.push_back({nullptr, 0, "]"});
            const auto& args = u.args();
            for (std::size_t i = args.size(); i-- > 0;) {
                stack.push_back({&args[i], 0, nullptr});
                if (i > 0) stack.push_back({nullptr, 0, ","});
            }
            continue;
        }
        }
        if (paren) w << ')';
    }
}

template <class Sym, class Var>
void showsPrec(support::ShowWriter& w, int prec, const Substitution<Sym, Var>& s) {
    support::showRecord(w, prec, "Subst", support::field("unSubst", s.unSubst));
}

}  // namespace trs
