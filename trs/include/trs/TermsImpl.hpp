/*
 * Walks, searches, substitutes, matches and unifies terms made of variables, numbers and
 * applications. The collecting operations pass a lambda to walkTerm or walkPositions; the lambda
 * records what it wants and names the children to visit next, so restricting a search to replacing
 * arguments is just a matter of which children it names. match and unify share a State: findT
 * resolves a variable through its bindings, new bindings are added to the same State, and a
 * failure marks it so that later calls return false at once. These bindings may refer to one
 * another, so flatSubst or flatten is run afterwards to resolve them fully. DeepSubstitution does
 * that resolving, for flattenT and applySigma as well.
 */
#pragma once
// Definitions of the term operations (TermOps). The library instantiates them for the
// identifier combinations the readers build; include this header to use another combination.

#include "trs/Terms.hpp"

namespace trs {

namespace detail {

// Pre-order walk without recursion. visit(node, extra, push) is called for every node reached;
// push(child, extra) schedules a child, and the children of one node are visited in the order
// they were pushed.
template <class T, class Extra, class Visit>
void walkTerm(const T& t, Extra extra, Visit&& visit) {
    // The entries point into the walked term, so the term must stay alive and unchanged until the
    // walk ends.
    std::vector<std::pair<const T*, Extra>> stack{{&t, extra}};
    while (!stack.empty()) {
        // The entry is copied out before the pop because visit may push, which can reallocate the
        // stack.
        auto [u, e] = stack.back();
        stack.pop_back();
        std::size_t mark = stack.size();
        visit(*u, e, [&stack](const T& c, Extra ce) { stack.emplace_back(&c, ce); });
        // Children pushed as a, b, c lie above mark in that order, and popping would give c first.
        // Reversing only this part makes a come next while older entries keep their places.
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
    }
}

// Pre-order walk that keeps the position of the node visited. enter(node, path) returns the
// 1-based indices of the children to visit, in order; path is prefix followed by the path
// from the root.
template <class T, class Enter>
void walkPositions(const T& t, const Position& prefix, Enter&& enter) {
    struct Frame {
        const T* t;
        // The argument indices that enter chose for this node; k is the next entry of this list to
        // take, not an argument number.
        std::vector<std::int64_t> children;
        std::size_t k;
    };
    Position path = prefix;
    std::vector<Frame> stack;
    auto first = enter(t, path);
    // A root without children to visit has already been entered, so there is nothing left to do.
    if (first.empty()) return;
    stack.push_back({&t, std::move(first), 0});
    while (!stack.empty()) {
        // This reference is dead once a frame is pushed below, since the vector may move its
        // frames. The child pushed there is referred to through the term, not through the frame,
        // so it stays valid.
        Frame& f = stack.back();
        if (f.k == f.children.size()) {
            stack.pop_back();
            // A frame's own index was appended when it was entered and is removed when it is done.
            // The root frame appended none, so popping for it would take an element of prefix, or
            // pop an empty path.
            if (!stack.empty()) path.pop_back();
            continue;
        }
        std::int64_t i = f.children[f.k++];
        const T& c = f.t->args()[static_cast<std::size_t>(i - 1)];
        path.push_back(i);
        auto next = enter(c, path);
        // A child with nothing to visit gets no frame, so its index is removed here instead of
        // when a frame ends.
        if (next.empty()) {
            path.pop_back();
        } else {
            stack.push_back({&c, std::move(next), 0});
        }
    }
}

// The argument indices 1..n.
inline std::vector<std::int64_t> allIndices(std::size_t n) {
    std::vector<std::int64_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::int64_t>(i + 1);
    return v;
}

// The replacing indices of an application, in the order of its replacement map; a member
// that names no argument is a fatal error.
template <class T>
std::vector<std::int64_t> muIndices(const T& t) {
    // The list keeps the order of the map, so it also sets the visiting order of the mu walks.
    // Checking each member here lets callers index args with i - 1 directly.
    auto mu = getFMu(t.symbol());
    for (std::int64_t i : mu)
        if (i < 1 || i > static_cast<std::int64_t>(t.args().size())) noArgumentsError(userText(t.symbol()), i);
    return mu;
}

// The indices 1..arity of an application; an arity beyond its arguments is a fatal error.
template <class T>
std::vector<std::int64_t> arityIndices(const T& t) {
    std::int64_t a = getFArity(t.symbol());
    if (a > static_cast<std::int64_t>(t.args().size())) noArgumentsError(userText(t.symbol()), a);
    // An arity of zero or less gives no indices. An arity below the number of arguments leaves the
    // surplus arguments out.
    return allIndices(a > 0 ? static_cast<std::size_t>(a) : 0);
}

// Applies bindings throughout a term without recursion. resolve(variable term) gives either
// the term that stands for the variable as it is (no key), or a key variable and the term
// bound to it, which is then processed in its turn. Results are memoised per key, so a
// substitution with shared bindings costs what its distinct bindings cost; a key met again
// while its own term is being processed means the bindings are cyclic.
template <class T, class Resolve>
class DeepSubstitution {
public:
    using Var = typename T::Variable;
    DeepSubstitution(Resolve resolve, std::string_view operation) : resolve_(std::move(resolve)), operation_(operation) {}

    // Drives two kinds of frame: an application frame collects its processed arguments in done,
    // and a binding frame waits for one result, that of its bound term. With x bound to y and y
    // bound to f(a), run(x) stacks frames for x, y, f(a) and a, then unwinds them, storing f(a) in
    // the memo for both y and x. When the stack is empty, result has been filled.
    T run(const T& t) {
        std::optional<T> result;
        start(t, result);
        while (!frames_.empty()) {
            Frame& f = frames_.back();
            // A binding frame is on top again only after its bound term has delivered its result,
            // so done holds exactly one term here.
            if (!f.node) {
                T r = f.done.front();
                memo_.insert_or_assign(*f.key, r);
                inProgress_.erase(*f.key);
                // The frame must go before deliver is called, because deliver hands the result to
                // whatever frame is then on top, which has to be the parent.
                frames_.pop_back();
                deliver(std::move(r), result);
                continue;
            }
            const auto& args = f.node->args();
            if (f.next < args.size()) {
                // The child may lie inside the holder of a binding frame further down. That frame
                // stays on the stack until everything below its term is finished, so the reference
                // holds.
                const T& c = args[f.next++];
                start(c, result);
                continue;
            }
            // When sameArgs finds the arguments unchanged the existing node is reused instead of a
            // new one being built. The result is made before the pop, as it reads from the frame.
            T r = sameArgs(args, f.done) ? *f.node : T::F(f.node->symbol(), std::move(f.done));
            frames_.pop_back();
            deliver(std::move(r), result);
        }
        return std::move(*result);
    }

private:
    struct Frame {
        const T* node;              // The application being rebuilt; null for a binding.
        std::optional<T> holder;    // The bound term of a binding frame.
        std::optional<Var> key;     // The variable whose binding this frame works out.
        std::size_t next = 0;
        // Results so far, in argument order. For an application, done.size() equals next whenever
        // the frame is back on top.
        std::vector<T> done;
    };

    void deliver(T r, std::optional<T>& result) {
        if (frames_.empty())
            result.emplace(std::move(r));
        else
            frames_.back().done.push_back(std::move(r));
    }

    // Either delivers a finished result for t or leaves an application frame on the stack. The
    // loop follows bindings from variable to variable, adding one binding frame per key. A number
    // term is an error that names the operation.
    void start(const T& t, std::optional<T>& result) {
        const T* cur = &t;
        while (true) {
            if (cur->isIN()) numberTermError(operation_, cur->number());
            if (cur->isF()) {
                frames_.push_back(Frame{cur, std::nullopt, std::nullopt, 0, {}});
                frames_.back().done.reserve(cur->args().size());
                return;
            }
            auto [key, u] = resolve_(*cur);
            if (!key) {
                deliver(std::move(u), result);
                return;
            }
            // The memo is consulted before the cycle test: a key that is finished may be met any
            // number of times, and only one that is still open is an error.
            if (auto it = memo_.find(*key); it != memo_.end()) {
                deliver(it->second, result);
                return;
            }
            // With x bound to f(x), the key x is inserted, its term is opened, and meeting x
            // inside finds the key still present. A variable resolved to itself under its own key
            // is reported in the same way.
            if (!inProgress_.insert(*key).second) cyclicSubstitutionError(userText(*key));
            frames_.push_back(Frame{nullptr, std::move(u), key, 0, {}});
            // The bound term now belongs to the frame, so cur must point there and not at the
            // local u, which has been moved from and ends with this iteration.
            cur = &*frames_.back().holder;
        }
    }

    Resolve resolve_;
    // A view, not a copy: the text passed as the operation name must outlive this object.
    std::string_view operation_;
    std::deque<Frame> frames_;  // A deque: frames are referred to while others are pushed.
    // Kept between calls of run, so one object can process many terms over the same bindings and
    // work out each key once, as flatSubst does.
    std::map<Var, T> memo_;
    // The keys of the binding frames now on the stack.
    std::set<Var> inProgress_;
};

// T has to be named by the caller, while Resolve is deduced, which lets a lambda be passed.
template <class T, class Resolve>
DeepSubstitution<T, Resolve> makeDeepSubstitution(Resolve r, std::string_view operation) {
    return DeepSubstitution<T, Resolve>(std::move(r), operation);
}

// Resolution through a fixed substitution: a bound variable stands for its bound term.
template <class T, class Map>
auto bindingsOf(const Map& m) {
    // The map is captured by reference, so it must outlive the returned resolver and must not
    // change while that is in use.
    return [&m](const T& v) -> std::pair<std::optional<typename T::Variable>, T> {
        auto it = m.find(v.var());
        if (it == m.end()) return {std::nullopt, v};
        return {it->first, it->second};
    };
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Symbols and variables of a term

template <class Sym, class Var>
std::set<Sym> TermOps<Sym, Var>::symbols(const T& t) {
    // Numbers and variables add nothing and have no children to push.
    std::set<Sym> out;
    detail::walkTerm(t, 0, [&](const T& u, int, auto push) {
        if (!u.isF()) return;
        out.insert(u.symbol());
        for (const auto& a : u.args()) push(a, 0);
    });
    return out;
}

// hidden turns true on the way into a non-replacing argument and stays true for everything beneath
// it. If f replaces only argument 1 and g replaces its argument, f(g(a), h(b)) gives h and b. The
// map is not fetched once hidden is true, as it can no longer change the answer. Map members that
// name no argument are ignored here, whereas the muIndices walks report them.
template <class Sym, class Var>
std::set<Sym> TermOps<Sym, Var>::hSymbols(const T& t) requires HasMu<Sym> {
    std::set<Sym> out;
    detail::walkTerm(t, false, [&](const T& u, bool hidden, auto push) {
        if (!u.isF()) return;
        if (hidden) out.insert(u.symbol());
        auto mu = hidden ? std::vector<std::int64_t>{} : getFMu(u.symbol());
        for (std::size_t k = 0; k < u.args().size(); ++k)
            push(u.args()[k], hidden || !detail::isReplacing(mu, static_cast<std::int64_t>(k + 1)));
    });
    return out;
}

// Descends only through replacing arguments, so a symbol that also occurs below a non-replacing
// one is still included if some fully replacing path reaches it.
template <class Sym, class Var>
std::set<Sym> TermOps<Sym, Var>::muSymbols(const T& t) requires HasMu<Sym> {
    std::set<Sym> out;
    detail::walkTerm(t, 0, [&](const T& u, int, auto push) {
        if (!u.isF()) return;
        out.insert(u.symbol());
        for (std::int64_t i : detail::muIndices(u)) push(u.args()[static_cast<std::size_t>(i - 1)], 0);
    });
    return out;
}

template <class Sym, class Var>
std::set<Var> TermOps<Sym, Var>::vars(const T& t) {
    std::set<Var> out;
    detail::walkTerm(t, 0, [&](const T& u, int, auto push) {
        if (u.isV()) out.insert(u.var());
        if (u.isF())
            for (const auto& a : u.args()) push(a, 0);
    });
    return out;
}

// A variable is collected if at least one occurrence is hidden, so the same variable can be in
// both this set and muVars.
template <class Sym, class Var>
std::set<Var> TermOps<Sym, Var>::noRepVars(const T& t) requires HasMu<Sym> {
    std::set<Var> out;
    detail::walkTerm(t, false, [&](const T& u, bool hidden, auto push) {
        if (u.isV() && hidden) out.insert(u.var());
        if (!u.isF()) return;
        auto mu = hidden ? std::vector<std::int64_t>{} : getFMu(u.symbol());
        for (std::size_t k = 0; k < u.args().size(); ++k)
            push(u.args()[k], hidden || !detail::isReplacing(mu, static_cast<std::int64_t>(k + 1)));
    });
    return out;
}

template <class Sym, class Var>
std::set<Var> TermOps<Sym, Var>::muVars(const T& t) requires HasMu<Sym> {
    std::set<Var> out;
    detail::walkTerm(t, 0, [&](const T& u, int, auto push) {
        if (u.isV()) out.insert(u.var());
        if (!u.isF()) return;
        for (std::int64_t i : detail::muIndices(u)) push(u.args()[static_cast<std::size_t>(i - 1)], 0);
    });
    return out;
}

// Only the map of the root symbol of t counts: the variable is looked for at any depth inside each
// non-replacing argument, whatever the maps further down say. Anything but a variable for s and an
// application for t gives false.
template <class Sym, class Var>
bool TermOps<Sym, Var>::isInmediate(const T& s, const T& t) requires HasMu<Sym> && HasArity<Sym> {
    if (!s.isV() || !t.isF()) return false;
    auto mu = getFMu(t.symbol());
    std::int64_t a = getFArity(t.symbol());
    for (std::int64_t i = 1; i <= a; ++i) {
        if (detail::isReplacing(mu, i)) continue;
        // Checked after the replacing test, so a missing argument is an error only where it would
        // have to be searched.
        if (i > static_cast<std::int64_t>(t.args().size())) detail::noArgumentsError(userText(t.symbol()), i);
        if (detail::occurs(s.var(), t.args()[static_cast<std::size_t>(i - 1)])) return true;
    }
    return false;
}

// Lists one entry per occurrence, repeats included, in left-to-right order. isLinear relies on
// this: f(x, y, x) gives 3 entries here against 2 distinct variables, so it is not linear, while a
// term without variables is.
template <class Sym, class Var>
std::vector<Var> TermOps<Sym, Var>::dupVars(const T& t) {
    std::vector<Var> out;
    detail::walkTerm(t, 0, [&](const T& u, int, auto push) {
        if (u.isV()) out.push_back(u.var());
        if (u.isF())
            for (const auto& a : u.args()) push(a, 0);
    });
    return out;
}

template <class Sym, class Var>
bool TermOps<Sym, Var>::isLinear(const T& t) {
    return dupVars(t).size() == vars(t).size();
}

// ---------------------------------------------------------------------------------------------
// Positions and subterms

template <class Sym, class Var>
Term<Sym, Var> TermOps<Sym, Var>::replace(const T& s, const Position& p, const T& t) {
    // Walk down to the position, then rebuild the path upwards around the replacement.
    std::vector<const T*> path{&t};
    // s is the new subterm and t the term it goes into: with s = c, p = [2] and t = f(a, b) the
    // result is f(a, c). After the walk, path[d] is the node whose argument p[d] was followed.
    for (std::size_t d = 0; d < p.size(); ++d) {
        const T& u = *path.back();
        if (!u.isF()) detail::noSubtermError(detail::termText(t), p);
        std::int64_t i = p[d];
        // An index that names no argument selects nothing: the term stays as it is.
        if (i < 1 || i > static_cast<std::int64_t>(u.args().size())) return t;
        path.push_back(&u.args()[static_cast<std::size_t>(i - 1)]);
    }
    T r = s;
    // Goes from the deepest parent up to the root. Each step copies the parent's arguments and
    // swaps in the part rebuilt so far, so t itself is not altered. An empty position skips the
    // loop and gives s.
    for (std::size_t d = p.size(); d-- > 0;) {
        const T& u = *path[d];
        auto args = u.args();
        args[static_cast<std::size_t>(p[d] - 1)] = std::move(r);
        r = T::F(u.symbol(), std::move(args));
    }
    return r;
}

// Unlike replace, an index that names no argument is an error here. An empty position gives t
// itself.
template <class Sym, class Var>
Term<Sym, Var> TermOps<Sym, Var>::subTerm(const T& t, const Position& p) {
    const T* u = &t;
    for (std::int64_t i : p) {
        if (!u->isF()) detail::noSubtermError(detail::termText(t), p);
        if (i < 1 || i > static_cast<std::int64_t>(u->args().size())) detail::noArgumentsError(userText(u->symbol()), i);
        u = &u->args()[static_cast<std::size_t>(i - 1)];
    }
    return *u;
}

// A variable or number is returned as it is, whatever the index. For an application the index must
// lie within both the actual arguments and the arity.
template <class Sym, class Var>
Term<Sym, Var> TermOps<Sym, Var>::argument(std::int64_t i, const T& t) requires HasArity<Sym> {
    if (!t.isF()) return t;
    if (i < 1 || i > static_cast<std::int64_t>(t.args().size()) || i > getFArity(t.symbol()))
        detail::noArgumentsError(userText(t.symbol()), i);
    return t.args()[static_cast<std::size_t>(i - 1)];
}

template <class Sym, class Var>
std::vector<Term<Sym, Var>> TermOps<Sym, Var>::argumentList(const std::vector<std::int64_t>& is, const T& t)
    requires HasArity<Sym>
{
    Terms out;
    out.reserve(is.size());
    for (std::int64_t i : is) out.push_back(argument(i, t));
    return out;
}

// Compares every node with s, going through all arguments without regard to the replacement map.
// Searching a in f(a, g(a)) with p = [3] gives [3, 1] and [3, 2, 1].
template <class Sym, class Var>
std::vector<Position> TermOps<Sym, Var>::posMuSubterm(const T& s, const Position& p, const T& t) {
    std::vector<Position> out;
    detail::walkPositions(t, p, [&](const T& u, const Position& path) {
        if (u == s) out.push_back(path);
        return u.isF() ? detail::allIndices(u.args().size()) : std::vector<std::int64_t>{};
    });
    return out;
}

// Includes t itself as well as its variables and numbers. Equal subterms collapse into one entry,
// as in the other set-returning searches.
template <class Sym, class Var>
std::set<Term<Sym, Var>> TermOps<Sym, Var>::subterms(const T& t) {
    TermSet out;
    detail::walkTerm(t, 0, [&](const T& u, int, auto push) {
        out.insert(u);
        if (u.isF())
            for (const auto& a : u.args()) push(a, 0);
    });
    return out;
}

template <class Sym, class Var>
std::set<Term<Sym, Var>> TermOps<Sym, Var>::fSubterms(const T& t) {
    TermSet out;
    detail::walkTerm(t, 0, [&](const T& u, int, auto push) {
        if (!u.isF()) return;
        out.insert(u);
        for (const auto& a : u.args()) push(a, 0);
    });
    return out;
}

template <class Sym, class Var>
std::set<Term<Sym, Var>> TermOps<Sym, Var>::dSubterms(const std::set<Sym>& d, const T& t) {
    TermSet out;
    detail::walkTerm(t, 0, [&](const T& u, int, auto push) {
        if (!u.isF()) return;
        if (d.contains(u.symbol())) out.insert(u);
        for (const auto& a : u.args()) push(a, 0);
    });
    return out;
}

// The root always counts as reached, so t is in the result even when no argument is replacing.
template <class Sym, class Var>
std::set<Term<Sym, Var>> TermOps<Sym, Var>::muSubterms(const T& t) requires HasMu<Sym> {
    TermSet out;
    detail::walkTerm(t, 0, [&](const T& u, int, auto push) {
        out.insert(u);
        if (!u.isF()) return;
        for (std::int64_t i : detail::muIndices(u)) push(u.args()[static_cast<std::size_t>(i - 1)], 0);
    });
    return out;
}

template <class Sym, class Var>
std::set<Term<Sym, Var>> TermOps<Sym, Var>::dmuSubterms(const std::set<Sym>& d, const T& t) requires HasMu<Sym> {
    TermSet out;
    detail::walkTerm(t, 0, [&](const T& u, int, auto push) {
        if (!u.isF()) return;
        if (d.contains(u.symbol())) out.insert(u);
        for (std::int64_t i : detail::muIndices(u)) push(u.args()[static_cast<std::size_t>(i - 1)], 0);
    });
    return out;
}

template <class Sym, class Var>
std::set<Term<Sym, Var>> TermOps<Sym, Var>::hSubterms(const T& t) requires HasMu<Sym> {
    TermSet out;
    detail::walkTerm(t, false, [&](const T& u, bool hidden, auto push) {
        if (!u.isF()) return;
        if (hidden) out.insert(u);
        auto mu = hidden ? std::vector<std::int64_t>{} : getFMu(u.symbol());
        for (std::size_t k = 0; k < u.args().size(); ++k)
            push(u.args()[k], hidden || !detail::isReplacing(mu, static_cast<std::int64_t>(k + 1)));
    });
    return out;
}

template <class Sym, class Var>
std::set<Term<Sym, Var>> TermOps<Sym, Var>::hdSubterms(const std::set<Sym>& d, const T& t) requires HasMu<Sym> {
    TermSet out;
    detail::walkTerm(t, false, [&](const T& u, bool hidden, auto push) {
        if (!u.isF()) return;
        if (hidden && d.contains(u.symbol())) out.insert(u);
        auto mu = hidden ? std::vector<std::int64_t>{} : getFMu(u.symbol());
        for (std::size_t k = 0; k < u.args().size(); ++k)
            push(u.args()[k], hidden || !detail::isReplacing(mu, static_cast<std::int64_t>(k + 1)));
    });
    return out;
}

// Takes each non-replacing argument whole, be it a variable, a number or an application, and does
// not look inside it. If f replaces only argument 1, f(a, g(b)) gives just g(b), while hSubterms
// would give g(b) and b.
template <class Sym, class Var>
std::set<Term<Sym, Var>> TermOps<Sym, Var>::hMaxSubterms(const T& t) requires HasMu<Sym> {
    TermSet out;
    detail::walkTerm(t, 0, [&](const T& u, int, auto push) {
        if (!u.isF()) return;
        auto mu = getFMu(u.symbol());
        for (std::size_t k = 0; k < u.args().size(); ++k) {
            if (detail::isReplacing(mu, static_cast<std::int64_t>(k + 1)))
                push(u.args()[k], 0);
            else
                out.insert(u.args()[k]);
        }
    });
    return out;
}

// Collects every node that is not an application, so numbers are included along with variables.
// Entries pair the term with its position, so f(x, x) yields two. Arguments beyond the arity are
// not visited.
template <class Sym, class Var>
auto TermOps<Sym, Var>::posVSubterms(const T& t, const Position& p) -> PosSet requires HasArity<Sym> {
    PosSet out;
    detail::walkPositions(t, p, [&](const T& u, const Position& path) {
        if (!u.isF()) {
            out.emplace(u, path);
            return std::vector<std::int64_t>{};
        }
        return detail::arityIndices(u);
    });
    return out;
}

template <class Sym, class Var>
auto TermOps<Sym, Var>::posNVSubterms(const T& t, const Position& p) -> PosSet requires HasArity<Sym> {
    PosSet out;
    detail::walkPositions(t, p, [&](const T& u, const Position& path) {
        if (!u.isF()) return std::vector<std::int64_t>{};
        out.emplace(u, path);
        return detail::arityIndices(u);
    });
    return out;
}

template <class Sym, class Var>
auto TermOps<Sym, Var>::posMuNVSubterms(const T& t, const Position& p) -> PosSet requires HasMu<Sym> && HasArity<Sym> {
    PosSet out;
    detail::walkPositions(t, p, [&](const T& u, const Position& path) {
        if (!u.isF()) return std::vector<std::int64_t>{};
        out.emplace(u, path);
        auto mu = getFMu(u.symbol());
        std::vector<std::int64_t> next;
        // Starting from the arity indices checks the arity against the arguments and drops map
        // members outside it. The children are therefore visited in ascending order, not in the
        // order of the map.
        for (std::int64_t i : detail::arityIndices(u))
            if (detail::isReplacing(mu, i)) next.push_back(i);
        return next;
    });
    return out;
}

template <class Sym, class Var>
std::vector<Term<Sym, Var>> TermOps<Sym, Var>::arguments(const T& t) {
    return t.isF() ? t.args() : Terms{};
}

// ---------------------------------------------------------------------------------------------
// Matching and unification

template <class Sym, class Var>
std::optional<Term<Sym, Var>> TermOps<Sym, Var>::lookupSubstM(const State& st, const Var& x) {
    const T* b = st.lookup(x);
    return b ? std::optional<T>(*b) : std::nullopt;
}

// Follows variable bindings to the end. If the chain ends in a non-variable, t is bound straight
// to it: with x bound to y and y to f(a), x becomes bound to f(a) and the next lookup takes one
// step. If it ends in an unbound variable, that variable is returned and no binding is touched.
template <class Sym, class Var>
Term<Sym, Var> TermOps<Sym, Var>::findT(State& st, const T& t) {
    if (!t.isV()) return t;
    T cur = t;
    // A chain of variable bindings longer than the substitution must revisit a variable.
    std::size_t steps = 0, limit = st.getSubst().unSubst.size();
    while (true) {
        const T* b = st.lookup(cur.var());
        if (!b) return cur;
        if (b->isV()) {
            // With n bindings, n + 1 steps from variable to variable must pass some variable
            // twice.
            if (++steps > limit) detail::cyclicSubstitutionError(userText(t.var()));
            cur = *b;
            continue;
        }
        // Copied first, because b points into the state that varBind is about to change.
        T u = *b;
        st.varBind(t.var(), u);
        return u;
    }
}

template <class Sym, class Var>
Term<Sym, Var> TermOps<Sym, Var>::flattenT(State& st, const T& t) {
    // A variable whose chain ends in a term is bound directly to that term (which leaves the
    // meaning of the substitution as it was), and stands for the flattened term; the key of
    // the memo is the chain's last variable, the one bound to the term.
    auto resolve = [&st](const T& v) -> std::pair<std::optional<Var>, T> {
        T cur = v;
        std::size_t steps = 0, limit = st.getSubst().unSubst.size();
        while (true) {
            const T* b = st.lookup(cur.var());
            if (!b) return {std::nullopt, cur};
            if (b->isV()) {
                if (++steps > limit) detail::cyclicSubstitutionError(userText(v.var()));
                cur = *b;
                continue;
            }
            T u = *b;
            Var last = cur.var();
            st.varBind(v.var(), u);
            return {std::move(last), std::move(u)};
        }
    };
    return detail::makeDeepSubstitution<T>(resolve, "flattenT").run(t);
}

// Resolves the pattern side through the state and takes the subject side as it is. The state's
// existing bindings are taken into account, and new ones stay in it, also after a failure.
template <class Sym, class Var>
bool TermOps<Sym, Var>::match(State& st, const T& p0, const T& s0) {
    if (st.failed()) return false;
    std::vector<std::pair<T, T>> work{{p0, s0}};
    while (!work.empty()) {
        auto [p, s] = std::move(work.back());
        work.pop_back();
        T q = findT(st, p);
        switch (q.kind()) {
        // A number in the pattern fails even against an equal number; matchRigid is the operation
        // that compares them.
        case TermKind::IN: st.fail(); return false;
        case TermKind::V:
            if (s.isV() && s.var() == q.var()) break;
            // Binding is allowed only if the pattern variable is itself unbound. For f(x, x)
            // against f(y, z), x is bound to y first; the second x then resolves to y, which is
            // not p's own variable, so z is refused.
            if (p.isV() && p.var() == q.var()) {
                st.varBind(q.var(), s);
                break;
            }
            st.fail();
            return false;
        case TermKind::F: {
            if (!s.isF() || !(s.symbol() == q.symbol())) {
                st.fail();
                return false;
            }
            // Pairs beyond the shorter argument list are not compared. Pushing in reverse makes
            // the leftmost pair come off the stack first, so its bindings are in place for the
            // pairs to its right.
            std::size_t k = std::min(q.args().size(), s.args().size());
            for (std::size_t i = k; i-- > 0;) work.emplace_back(q.args()[i], s.args()[i]);
            break;
        }
        }
    }
    return true;
}

// Both sides are resolved before they are compared, so a variable seen below is unbound. Bindings
// are stored unflattened and may mention other bound variables.
template <class Sym, class Var>
bool TermOps<Sym, Var>::unify(State& st, const T& a0, const T& b0) {
    if (st.failed()) return false;
    std::vector<std::pair<T, T>> work{{a0, b0}};
    while (!work.empty()) {
        auto [t1, t2] = std::move(work.back());
        work.pop_back();
        T a = findT(st, t1);
        T b = findT(st, t2);
        if (a.isV() && b.isV()) {
            // Binding a variable to itself would make a chain without an end, so equal variables
            // are passed over.
            if (!(a.var() == b.var())) st.varBind(a.var(), b);
        } else if (a.isV()) {
            // The check needs the flattened term because the variable may sit behind other
            // bindings. With y bound to g(x), unifying x with f(y) shows no x in f(y), but
            // flattening gives f(g(x)) and the unification fails.
            if (detail::occurs(a.var(), flattenT(st, b))) {
                st.fail();
                return false;
            }
            st.varBind(a.var(), b);
        } else if (b.isV()) {
            if (detail::occurs(b.var(), flattenT(st, a))) {
                st.fail();
                return false;
            }
            st.varBind(b.var(), a);
        } else if (a.isF() && b.isF() && a.symbol() == b.symbol()) {
            std::size_t k = std::min(a.args().size(), b.args().size());
            for (std::size_t i = k; i-- > 0;) work.emplace_back(a.args()[i], b.args()[i]);
        } else {
            st.fail();
            return false;
        }
    }
    return true;
}

// Turns bindings that refer to one another into fully resolved ones: x to f(y) and y to a become x
// to f(a) and y to a.
template <class Sym, class Var>
void TermOps<Sym, Var>::flatSubst(State& st) {
    const Subst& s = st.getSubst();
    auto deep = detail::makeDeepSubstitution<T>(detail::bindingsOf<T>(s.unSubst), "flatten");
    // Results go into a separate substitution because the resolver keeps reading the old one by
    // reference; it is replaced only after the last run.
    Subst out;
    for (const auto& [x, u] : s.unSubst) out.unSubst.emplace_hint(out.unSubst.end(), x, deep.run(u));
    st.putSubst(std::move(out));
}

template <class Sym, class Var>
bool TermOps<Sym, Var>::matches(const T& p, const T& s) {
    State st;
    return match(st, p, s);
}

template <class Sym, class Var>
auto TermOps<Sym, Var>::matchSubstitution(const T& p, const T& s) -> std::optional<Subst> {
    State st;
    if (!match(st, p, s)) return std::nullopt;
    return st.getSubst();
}

// One-way matching that never looks up bindings inside the subject. A repeated pattern variable
// must meet equal terms: f(x, x) matches f(y, y) with x bound to y, but not f(y, z). Numbers must
// be equal and argument counts must agree, which match does not require.
template <class Sym, class Var>
auto TermOps<Sym, Var>::matchRigid(const T& p0, const T& s0) -> std::optional<Subst> {
    Subst sigma;
    std::vector<std::pair<const T*, const T*>> work{{&p0, &s0}};
    while (!work.empty()) {
        auto [p, s] = work.back();
        work.pop_back();
        switch (p->kind()) {
        case TermKind::V: {
            // emplace leaves an existing binding alone, so fresh tells a first meeting from a
            // repeat, and a repeat is compared with the term bound before.
            auto [it, fresh] = sigma.unSubst.emplace(p->var(), *s);
            if (!fresh && !(it->second == *s)) return std::nullopt;
            break;
        }
        case TermKind::IN:
            if (!s->isIN() || s->number() != p->number()) return std::nullopt;
            break;
        case TermKind::F:
            if (!s->isF() || !(s->symbol() == p->symbol()) || s->args().size() != p->args().size()) return std::nullopt;
            for (std::size_t i = p->args().size(); i-- > 0;) work.emplace_back(&p->args()[i], &s->args()[i]);
            break;
        }
    }
    return sigma;
}

template <class Sym, class Var>
bool TermOps<Sym, Var>::unifies(const T& a, const T& b) {
    State st;
    return unify(st, a, b);
}

template <class Sym, class Var>
auto TermOps<Sym, Var>::mgu(const T& a, const T& b) -> std::optional<Subst> {
    State st;
    if (!unify(st, a, b)) return std::nullopt;
    // unify leaves bindings that depend on each other, so they are resolved before the
    // substitution is handed out.
    flatSubst(st);
    return st.getSubst();
}

template <class Sym, class Var>
Term<Sym, Var> TermOps<Sym, Var>::flatten(const Subst& s, const T& t) {
    return detail::makeDeepSubstitution<T>(detail::bindingsOf<T>(s.unSubst), "flatten").run(t);
}

// ---------------------------------------------------------------------------------------------
// Substitution application and renaming

template <class Sym, class Var>
Term<Sym, Var> TermOps<Sym, Var>::applySigma(const Subst& s, const T& t) {
    // Bound terms are substituted in their turn: with x bound to y and y to a, applying this to x
    // gives a, not y. Cyclic bindings are therefore an error. It differs from flatten only in the
    // operation name used in errors.
    return detail::makeDeepSubstitution<T>(detail::bindingsOf<T>(s.unSubst), "applySigma").run(t);
}

// Variables are looked up in m once and the new name is not looked up again, so a map that swaps x
// and y turns f(x, y) into f(y, x). Every variable of t must be in m; a missing one is an error,
// not left unchanged.
template <class Sym, class Var>
Term<Sym, Var> TermOps<Sym, Var>::renVariables(const std::map<Var, Var>& m, const T& t) {
    return detail::foldTerm<T>(
        t,
        [&m](const T& l) -> T {
            if (l.isIN()) detail::numberTermError("renVariables", l.number());
            auto it = m.find(l.var());
            if (it == m.end()) detail::variableNotFoundError(userText(l.var()));
            return T::V(it->second);
        },
        [](const T& a, Terms&& args) { return detail::sameArgs(a.args(), args) ? a : T::F(a.symbol(), std::move(args)); });
}

// Makes one new variable per distinct variable, so repeated occurrences stay equal: f(x, x)
// becomes f(x1, x1). Ids are drawn in the order of the variable set, not in order of occurrence.
template <class Sym, class Var>
Term<Sym, Var> TermOps<Sym, Var>::fresh(support::Counter& c, const T& t) requires HasName<Var> {
    std::map<Var, Var> renaming;
    for (const Var& y : vars(t)) renaming.emplace_hint(renaming.end(), y, setName(std::nullopt, setId(getInt(c), y)));
    return renVariables(renaming, t);
}

// Each term gets a renaming of its own, so a variable shared by two terms of the list is renamed
// separately in each.
template <class Sym, class Var>
std::vector<Term<Sym, Var>> TermOps<Sym, Var>::freshList(support::Counter& c, const Terms& ts) requires HasName<Var> {
    Terms out;
    out.reserve(ts.size());
    for (const T& t : ts) out.push_back(fresh(c, t));
    return out;
}

// Draws an id for each occurrence, not for each variable, so f(x, x) becomes f(x1, x2) and the
// link between the two is given up. Use fresh where repeated variables must stay equal.
template <class Sym, class Var>
Term<Sym, Var> TermOps<Sym, Var>::ren(support::Counter& c, const T& t) requires HasName<Var> {
    return detail::foldTerm<T>(
        t,
        [&c](const T& l) -> T {
            if (l.isIN()) detail::numberTermError("ren", l.number());
            return T::V(setName(std::nullopt, setId(getInt(c), l.var())));
        },
        [](const T& a, Terms&& args) { return detail::sameArgs(a.args(), args) ? a : T::F(a.symbol(), std::move(args)); });
}

// Like ren, but only for occurrences reached through replacing arguments. If f replaces only
// argument 1, f(x, x) becomes f(x1, x).
template <class Sym, class Var>
Term<Sym, Var> TermOps<Sym, Var>::renmu(support::Counter& c, const T& t) requires HasName<Var> && HasMu<Sym> && HasArity<Sym> {
    auto leaf = [&c](const T& l) -> T {
        if (l.isIN()) detail::numberTermError("renmu", l.number());
        return T::V(setName(std::nullopt, setId(getInt(c), l.var())));
    };
    // A variable or number at the root has no frame to be collected in, so it is handled before
    // the loop.
    if (!t.isF()) return leaf(t);
    // Positions 1..arity are visited in order; replacing ones are renamed below, the others
    // are taken over whole. Arguments beyond the arity (never in a well-formed term) are kept.
    struct Frame {
        const T* t;
        std::vector<std::int64_t> mu;
        std::size_t arity;
        std::size_t next;
        Terms done;
    };
    auto open = [](const T& u) {
        // Called for its check that the arity does not exceed the arguments as well as for the
        // count, which is 0 for a negative arity.
        auto idx = detail::arityIndices(u);
        return Frame{&u, getFMu(u.symbol()), idx.size(), 0, {}};
    };
    std::vector<Frame> stack;
    stack.push_back(open(t));
    while (true) {
        Frame& f = stack.back();
        const auto& args = f.t->args();
        if (f.next < args.size()) {
            // k counts from 0 and the map from 1, hence k + 1 below. next is advanced before a
            // child frame is pushed, since f may be invalid after that.
            std::size_t k = f.next++;
            const T& a = args[k];
            if (k >= f.arity || !detail::isReplacing(f.mu, static_cast<std::int64_t>(k + 1)))
                f.done.push_back(a);
            else if (a.isF())
                stack.push_back(open(a));
            else
                f.done.push_back(leaf(a));
            continue;
        }
        T r = detail::sameArgs(args, f.done) ? *f.t : T::F(f.t->symbol(), std::move(f.done));
        stack.pop_back();
        if (stack.empty()) return r;
        // The parent has already moved past this child and has added nothing since, so appending
        // puts the result at the child's own index.
        stack.back().done.push_back(std::move(r));
    }
}

}  // namespace trs
