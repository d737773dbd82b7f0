/*
 * Builds, compares, rewrites and prints immutable constraint trees whose nodes are shared by
 * pointer. A node is filled in by its constructor function and is constant from then on, so a
 * rewrite makes new nodes and leaves its input as it was. Rewrites that keep the shape go through
 * mapConnectives, collecting walks go through forEachNode, and the two text notations share
 * writeCCode. Negations are handled in stages: pushDownNot moves them onto the comparisons, and
 * removeNot can then replace each negated comparison by non-strict ones. Walks with their own
 * stack take trees of any depth, while the rewrites recurse everywhere except along conjunctions
 * nested to the left, where foldAndSpine loops.
 */
#pragma once
// Definitions of the templates of CCodeConstraints.hpp; included from there only.

#include <string_view>
#include <variant>

#include "support/Fatal.hpp"
#include "support/Release.hpp"
#include "support/Stop.hpp"

namespace constraint {

// Prefix for the fatal messages of getGroupOfVars, applySubstitution, affineImplication and
// showCSMT1; pushDownNot and removeNot spell out prefixes of their own.
inline constexpr std::string_view ccodeError = "Error (CCodeConstraints): ";

// One layout serves every kind: a holds the operand, left side or body, b the right side, vs the
// quantified variables, and p and q the compared polynomials. Fields that a kind does not use stay
// empty.
template <class P>
struct CCode<P>::Node {
    Kind kind;
    // The null pointers are given explicitly because a default CCode is CTrue: building the CTrue
    // node would then call CTrue() again while its static is still being initialised.
    CCode a{std::shared_ptr<const Node>()}, b{std::shared_ptr<const Node>()};
    std::set<UV> vs;
    std::optional<P> p, q;

    explicit Node(Kind k) : kind(k) {}
    // Nodes are shared through their pointers and never copied.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() {
        // Chains of any length are freed without recursion and without allocating.
        support::releaseOperands(a, b, &CCode::node_);
    }
};

// operand, left and body read the same slot, so the kind must be checked first: on a leaf the
// result holds a null node, and even asking for its kind is invalid.
template <class P> const CCode<P>& CCode<P>::operand() const { return node_->a; }
template <class P> const CCode<P>& CCode<P>::left() const { return node_->a; }
template <class P> const CCode<P>& CCode<P>::right() const { return node_->b; }
template <class P> const CCode<P>& CCode<P>::body() const { return node_->a; }
template <class P> const std::set<UV>& CCode<P>::vars() const { return node_->vs; }
// The optional is filled for comparisons only, and dereferencing an empty one is undefined; test
// isComparison() before calling lhs or rhs.
template <class P> const P& CCode<P>::lhs() const { return *node_->p; }
template <class P> const P& CCode<P>::rhs() const { return *node_->q; }

template <class P> CCode<P> CCode<P>::CTrue() {
    // One node per polynomial type serves every CTrue, so using the constant allocates nothing
    // after the first call.
    static const CCode t(std::make_shared<const Node>(Kind::CTrue));
    return t;
}
template <class P> CCode<P> CCode<P>::CFalse() {
    static const CCode f(std::make_shared<const Node>(Kind::CFalse));
    return f;
}
template <class P> CCode<P> CCode<P>::CNot(CCode c) {
    // The node is made non-const so that its operand can be moved in; the conversion to a pointer
    // to const on return then freezes it.
    auto n = std::make_shared<Node>(Kind::CNot);
    n->a = std::move(c);
    return CCode(std::move(n));
}
template <class P> CCode<P> CCode<P>::connective(Kind k, CCode a, CCode b) {
    auto n = std::make_shared<Node>(k);
    n->a = std::move(a);
    n->b = std::move(b);
    return CCode(std::move(n));
}
template <class P> CCode<P> CCode<P>::comparison(Kind k, P p, P q) {
    auto n = std::make_shared<Node>(k);
    n->p = std::move(p);
    n->q = std::move(q);
    return CCode(std::move(n));
}
template <class P> CCode<P> CCode<P>::CAnd(CCode a, CCode b) { return connective(Kind::CAnd, std::move(a), std::move(b)); }
template <class P> CCode<P> CCode<P>::COr(CCode a, CCode b) { return connective(Kind::COr, std::move(a), std::move(b)); }
template <class P> CCode<P> CCode<P>::CForAll(std::set<UV> vs, CCode body) {
    auto n = std::make_shared<Node>(Kind::CForAll);
    n->vs = std::move(vs);
    n->a = std::move(body);
    return CCode(std::move(n));
}
template <class P> CCode<P> CCode<P>::CGeq(P p, P q) { return comparison(Kind::CGeq, std::move(p), std::move(q)); }
template <class P> CCode<P> CCode<P>::CGr(P p, P q) { return comparison(Kind::CGr, std::move(p), std::move(q)); }
template <class P> CCode<P> CCode<P>::CEq(P p, P q) { return comparison(Kind::CEq, std::move(p), std::move(q)); }

// Walks both trees in step on an explicit stack, so deep formulas compare without recursion. The
// stack holds addresses inside x and y, which stay valid because both trees are kept alive by the
// caller.
template <class P>
std::weak_ordering operator<=>(const CCode<P>& x, const CCode<P>& y) {
    // Pairs still to compare, left to right; the first difference decides.
    using K = typename CCode<P>::Kind;
    std::vector<std::pair<const CCode<P>*, const CCode<P>*>> todo{{&x, &y}};
    while (!todo.empty()) {
        auto [a, b] = todo.back();
        todo.pop_back();
        // A shared subtree equals itself, so it is skipped whole; this keeps comparing formulas
        // that share large parts cheap.
        if (a->node_ == b->node_) continue;
        // Rank decides before any content: a CAnd sorts before a COr whatever their operands are.
        if (auto c = a->kind() <=> b->kind(); c != 0) return c;
        switch (a->kind()) {
        case K::CTrue:
        case K::CFalse: break;
        case K::CNot: todo.emplace_back(&a->operand(), &b->operand()); break;
        case K::CAnd:
        case K::COr:
            // The right side is pushed first so that the left one is popped, and decides, first.
            todo.emplace_back(&a->right(), &b->right());
            todo.emplace_back(&a->left(), &b->left());
            break;
        case K::CForAll:
            if (auto c = a->vars() <=> b->vars(); c != 0) return c;
            todo.emplace_back(&a->body(), &b->body());
            break;
        default:
            if (auto c = a->lhs() <=> b->lhs(); c != 0) return c;
            if (auto c = a->rhs() <=> b->rhs(); c != 0) return c;
        }
    }
    return std::weak_ordering::equivalent;
}

template <class P>
bool operator==(const CCode<P>& a, const CCode<P>& b) {
    // Equality is defined through the order, so the two agree and sets or maps of constraints
    // treat equal trees as one key.
    return (a <=> b) == 0;
}

// ---------------------------------------------------------------------------------------------

template <class P> CCode<P> not_(const CCode<P>& c) {
    using K = typename CCode<P>::Kind;
    // Only the root is looked at. A comparison is wrapped and not turned round: p >= q gives
    // CNot(p >= q), which removeNot can rewrite later.
    switch (c.kind()) {
    case K::CTrue: return CCode<P>::CFalse();
    case K::CFalse: return CCode<P>::CTrue();
    case K::CNot: return c.operand();
    default: return CCode<P>::CNot(c);
    }
}

template <class P> CCode<P> and_(const CCode<P>& a, const CCode<P>& b) {
    using K = typename CCode<P>::Kind;
    // The neutral tests come first and return the other operand itself, so and_(CTrue, CFalse)
    // gives CFalse here. Constants deeper inside an operand are not searched for.
    if (a.is(K::CTrue)) return b;
    if (b.is(K::CTrue)) return a;
    if (a.is(K::CFalse) || b.is(K::CFalse)) return CCode<P>::CFalse();
    return CCode<P>::CAnd(a, b);
}

template <class P> CCode<P> or_(const CCode<P>& a, const CCode<P>& b) {
    using K = typename CCode<P>::Kind;
    if (a.is(K::CFalse)) return b;
    if (b.is(K::CFalse)) return a;
    if (a.is(K::CTrue) || b.is(K::CTrue)) return CCode<P>::CTrue();
    return CCode<P>::COr(a, b);
}

// The cases keep the result free of double negations and of constants at its top level.
template <class P> CCode<P> cond(const CCode<P>& a, const CCode<P>& b) {
    using K = typename CCode<P>::Kind;
    if (a.is(K::CTrue)) return b;
    if (a.is(K::CFalse)) return CCode<P>::CTrue();
    // The premise not x turns into the plain disjunct x, and or_ then absorbs a constant
    // conclusion: cond(not x, CFalse) gives x.
    if (a.is(K::CNot)) return or_(a.operand(), b);
    // From here the premise is neither a constant nor a negation, so wrapping it in CNot is
    // already its simplest negation.
    if (b.is(K::CTrue)) return CCode<P>::CTrue();
    if (b.is(K::CFalse)) return CCode<P>::CNot(a);
    return CCode<P>::COr(CCode<P>::CNot(a), b);
}

template <class P> std::vector<CCode<P>> getAndConstraints(const CCode<P>& c) {
    std::vector<CCode<P>> out;
    std::vector<const CCode<P>*> todo{&c};
    while (!todo.empty()) {
        const CCode<P>* x = todo.back();
        todo.pop_back();
        if (x->is(CCode<P>::Kind::CAnd)) {
            todo.push_back(&x->right());
            todo.push_back(&x->left());
        } else {
            out.push_back(*x);
        }
    }
    return out;
}

namespace detail {

// f over a chain of conjunctions nested to the left, without recursion along the chain:
// ((c1 /\ c2) /\ c3) gives combine(combine(f(c1), f(c2)), f(c3)), f(c1) computed first.
template <class R, class P, class F, class Combine>
R foldAndSpine(const CCode<P>& c, F f, Combine combine) {
    std::vector<const CCode<P>*> rights;
    const CCode<P>* x = &c;
    while (x->is(CCode<P>::Kind::CAnd)) {
        rights.push_back(&x->right());
        x = &x->left();
    }
    R r = f(*x);
    for (auto it = rights.rbegin(); it != rights.rend(); ++it) r = combine(std::move(r), f(**it));
    return r;
}

// c with its connectives (true, false, not, and, or) rebuilt in C2 over one(operand) for each
// operand, chains of conjunctions without recursion along the chain; any other node x (a
// quantifier, a comparison) becomes other(x).
template <class C2, class P, class One, class Other>
C2 mapConnectives(const CCode<P>& c, One one, Other other) {
    using K = typename CCode<P>::Kind;
    switch (c.kind()) {
    case K::CTrue: return C2::CTrue();
    case K::CFalse: return C2::CFalse();
    case K::CNot: return C2::CNot(one(c.operand()));
    case K::CAnd:
        return foldAndSpine<C2>(
            c, [&](const CCode<P>& x) { return x.is(K::CAnd) ? C2::CAnd(one(x.left()), one(x.right())) : one(x); },
            [](C2 a, C2 b) { return C2::CAnd(std::move(a), std::move(b)); });
    case K::COr: return C2::COr(one(c.left()), one(c.right()));
    default: return other(c);
    }
}

// visit(x) for every node x of c, the root first, then the operands left to right (a
// quantifier's body after the quantifier), without recursion.
template <class P, class Visit>
void forEachNode(const CCode<P>& c, Visit visit) {
    using K = typename CCode<P>::Kind;
    // There is no record of nodes already seen, so a subtree shared by several parents is visited
    // once for each occurrence.
    std::vector<const CCode<P>*> todo{&c};
    while (!todo.empty()) {
        const CCode<P>* x = todo.back();
        todo.pop_back();
        visit(*x);
        switch (x->kind()) {
        case K::CNot: todo.push_back(&x->operand()); break;
        case K::CAnd:
        case K::COr:
            todo.push_back(&x->right());
            todo.push_back(&x->left());
            break;
        case K::CForAll: todo.push_back(&x->body()); break;
        default: break;
        }
    }
}

}  // namespace detail

// P2 cannot be deduced and must be named by the caller. f is copied into each recursive call, and
// the order in which the two sides of a node are mapped is unspecified, so f should not rely on
// counters of its own or on call order.
template <class P2, class P, class F>
CCode<P2> mapPolynomials(F f, const CCode<P>& c) {
    using K = typename CCode<P>::Kind;
    using C2 = CCode<P2>;
    auto one = [&f](const CCode<P>& x) -> C2 { return mapPolynomials<P2>(f, x); };
    return detail::mapConnectives<C2>(c, one, [&](const CCode<P>& x) {
        switch (x.kind()) {
        // The quantified variables are carried over as they are; an f that renames variables would
        // leave this set behind.
        case K::CForAll: return C2::CForAll(x.vars(), one(x.body()));
        case K::CGeq: return C2::CGeq(f(x.lhs()), f(x.rhs()));
        case K::CGr: return C2::CGr(f(x.lhs()), f(x.rhs()));
        default: return C2::CEq(f(x.lhs()), f(x.rhs()));
        }
    });
}

template <class P> std::set<UV> getVars(const CCode<P>& c) {
    using K = typename CCode<P>::Kind;
    std::set<UV> vs;
    detail::forEachNode(c, [&](const CCode<P>& x) {
        if (x.is(K::CForAll)) {
            vs.insert(x.vars().begin(), x.vars().end());
        } else if (x.isComparison()) {
            // The polynomial's set is a temporary, so merge can move its elements over; a variable
            // already present is simply left behind.
            vs.merge(getVars(x.lhs()));
            vs.merge(getVars(x.rhs()));
        }
    });
    return vs;
}

template <class P> GroupSet getGroupOfVars(const std::set<UV>& quantified, const CCode<P>& c) {
    using K = typename CCode<P>::Kind;
    GroupSet gs;
    detail::forEachNode(c, [&](const CCode<P>& x) {
        if (x.is(K::CTrue) || x.is(K::CFalse)) {
            // A constant has no polynomials to read but still contributes the default Group, so
            // even a formula made of constants alone yields a nonempty set.
            gs.insert(Group());
        } else if (x.is(K::CForAll)) {
            // The walk visits the root first, so a quantifier is met, and stops the work, before
            // anything in its body is read.
            support::fatalRaw(std::string(ccodeError) + "getGroupOfVars of a quantified constraint " + render(x));
        } else if (x.isComparison()) {
            gs.merge(getGroupOfVars(quantified, x.lhs()));
            gs.merge(getGroupOfVars(quantified, x.rhs()));
        }
    });
    return gs;
}

template <class P> CCode<P> applySubstitution(const Substitution<P>& s, const CCode<P>& c) {
    using K = typename CCode<P>::Kind;
    using C = CCode<P>;
    auto one = [&s](const C& x) { return applySubstitution(s, x); };
    // The result has the shape of c, since the connectives are rebuilt unsimplified. Because
    // quantifiers are refused, a substituted polynomial can never have its variables captured by
    // one.
    return detail::mapConnectives<C>(c, one, [&](const C& x) -> C {
        switch (x.kind()) {
        case K::CForAll:
            support::fatalRaw(std::string(ccodeError) + "applySubstitution to a quantified constraint " + render(x));
        case K::CGeq: return C::CGeq(applySubstitution(s, x.lhs()), applySubstitution(s, x.rhs()));
        case K::CGr: return C::CGr(applySubstitution(s, x.lhs()), applySubstitution(s, x.rhs()));
        default: return C::CEq(applySubstitution(s, x.lhs()), applySubstitution(s, x.rhs()));
        }
    });
}

// Reads back what cond builds: for not a \/ (not b \/ c) the premises are a, b and the conclusions
// c. A constraint with no disjunction and no negation at the root is a single conclusion without
// premises.
template <class P> std::pair<std::vector<CCode<P>>, std::vector<CCode<P>>> splitCond(const CCode<P>& c) {
    std::pair<std::vector<CCode<P>>, std::vector<CCode<P>>> out;
    std::vector<const CCode<P>*> todo{&c};
    while (!todo.empty()) {
        const CCode<P>* x = todo.back();
        todo.pop_back();
        if (x->is(CCode<P>::Kind::COr)) {
            todo.push_back(&x->right());
            todo.push_back(&x->left());
        } else if (x->is(CCode<P>::Kind::CNot)) {
            // One negation is stripped and its operand kept whole: not (a \/ b) is the single
            // premise a \/ b, not two.
            out.first.push_back(x->operand());
        } else {
            out.second.push_back(*x);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

template <class Target, class P> Target pushDownNot(const CCode<P>& c) {
    using K = typename CCode<P>::Kind;
    using Ops = ConstraintOps<Target>;
    auto pd = [](const CCode<P>& x) { return pushDownNot<Target>(x); };
    switch (c.kind()) {
    case K::CTrue: return Ops::true_();
    case K::CFalse: return Ops::false_();
    case K::CAnd:
        // Conjunctions are joined with the target's own and_, so what gets simplified on the way
        // depends on Target.
        return detail::foldAndSpine<Target>(
            c, [&](const CCode<P>& x) { return x.is(K::CAnd) ? Ops::and_(pd(x.left()), pd(x.right())) : pd(x); },
            [](Target a, Target b) { return Ops::and_(a, b); });
    case K::COr: return Ops::or_(pd(c.left()), pd(c.right()));
    case K::CForAll: return Ops::forall(c.vars(), pd(c.body()));
    case K::CGeq: return Ops::geq(c.lhs(), c.rhs());
    case K::CGr: return Ops::gr(c.lhs(), c.rhs());
    case K::CEq: return Ops::equ(c.lhs(), c.rhs());
    case K::CNot: break;
    }
    // Only negations reach this point; the kind of the operand decides how the negation moves
    // inwards.
    const CCode<P>& y = c.operand();
    switch (y.kind()) {
    case K::CTrue: return Ops::false_();
    case K::CFalse: return Ops::true_();
    case K::CNot: return pd(y.operand());
    case K::CAnd: return Ops::or_(pd(CCode<P>::CNot(y.left())), pd(CCode<P>::CNot(y.right())));
    case K::COr: return Ops::and_(pd(CCode<P>::CNot(y.left())), pd(CCode<P>::CNot(y.right())));
    case K::CForAll:
        // Negating a universal quantifier takes an existential one, and CCode has no such kind.
        support::fatalRaw("Error (Constraint.CCodeConstraints): error pushing down not in constraint.");
    // The negation stops here and goes to the target. With CCode as target this leaves a CNot
    // directly on a comparison, a form that removeNot accepts.
    case K::CGeq: return Ops::not_(Ops::geq(y.lhs(), y.rhs()));
    case K::CGr: return Ops::not_(Ops::gr(y.lhs(), y.rhs()));
    case K::CEq: return Ops::not_(Ops::equ(y.lhs(), y.rhs()));
    }
    return Ops::true_();
}

template <class Target, class P> Target affineImplication(const CCode<P>& c) {
    using K = typename CCode<P>::Kind;
    using Ops = ConstraintOps<Target>;
    auto ai = [](const CCode<P>& x) { return affineImplication<Target>(x); };
    switch (c.kind()) {
    case K::CTrue: return Ops::true_();
    case K::CFalse: return Ops::false_();
    case K::CNot: return Ops::not_(ai(c.operand()));
    case K::CAnd: return Ops::and_(ai(c.left()), ai(c.right()));
    case K::COr:
        if (c.right().is(K::CAnd)) {
            const CCode<P>& a = c.left();
            // The halves are formed with or_, so a constant conjunct is absorbed before the
            // recursion sees it; the recursion then splits a conjunct that is itself a
            // conjunction.
            return Ops::and_(ai(or_(a, c.right().left())), ai(or_(a, c.right().right())));
        }
        return Ops::or_(ai(c.left()), ai(c.right()));
    case K::CForAll:
        support::fatalRaw(std::string(ccodeError) + "affineImplication of a quantified constraint " + render(c));
    case K::CGeq: return Ops::geq(c.lhs(), c.rhs());
    case K::CGr: return Ops::gr(c.lhs(), c.rhs());
    case K::CEq: return Ops::equ(c.lhs(), c.rhs());
    }
    return Ops::true_();
}

template <class P> CCode<P> removeNot(const CCode<P>& c) {
    using K = typename CCode<P>::Kind;
    using C = CCode<P>;
    using Ops = PolynomialOps<P>;
    auto fail = [](const C& x) {
        support::fatalRaw("Error (Constraint.Interpretations): Normalization of expression " + render(x) +
                          " not yet implemented.");
    };
    switch (c.kind()) {
    case K::CTrue:
    case K::CFalse:
    case K::CGeq:
    case K::CGr:
    case K::CEq: return c;
    case K::CAnd:
        return detail::foldAndSpine<C>(
            c, [](const C& x) { return x.is(K::CAnd) ? and_(removeNot(x.left()), removeNot(x.right())) : removeNot(x); },
            [](C a, C b) { return and_(a, b); });
    case K::COr: return or_(removeNot(c.left()), removeNot(c.right()));
    case K::CForAll: fail(c);
    case K::CNot: break;
    }
    const C& y = c.operand();
    // The margin is the variable delta, not a number. Replacing a strict comparison by p >= q +
    // delta is sound for a positive delta.
    const P m = Ops::var(delta());
    switch (y.kind()) {
    case K::CTrue: return C::CFalse();
    case K::CFalse: return C::CTrue();
    // not(p >= q) means q > p, written q >= p + delta. With delta 1, p = 3 and q = 5 give 5 >= 4,
    // which holds, while p = q = 5 gives 5 >= 6, which fails.
    case K::CGeq: return C::CGeq(y.rhs(), Ops::add(y.lhs(), m));
    // not(p > q) is exactly q >= p, so no margin is needed.
    case K::CGr: return C::CGeq(y.rhs(), y.lhs());
    // Two polynomials differ when either one exceeds the other by the margin, so the result is a
    // disjunction.
    case K::CEq: return or_(C::CGeq(y.lhs(), Ops::add(y.rhs(), m)), C::CGeq(y.rhs(), Ops::add(y.lhs(), m)));
    default: fail(c);
    }
    return c;
}

template <class P> CCode<P> applyCSol(bool keep, const SolverModel& m, const CCode<P>& c) {
    using K = typename CCode<P>::Kind;
    using C = CCode<P>;
    using Ops = PolynomialOps<P>;
    auto one = [&](const C& x) { return applyCSol(keep, m, x); };
    return detail::mapConnectives<C>(c, one, [&](const C& x) {
        switch (x.kind()) {
        case K::CForAll: {
            // A quantified variable keeps no model value below its quantifier; entries are
            // matched by the rendered user form of their variables.
            std::set<std::string> bound;
            for (const auto& v : x.vars()) bound.insert(render(v));
            // The reduced model is passed to the body only, so the same variable outside this
            // quantifier still gets its value. Nested quantifiers remove their names one after
            // another. Distinct variables that render alike are withheld together.
            return C::CForAll(x.vars(), applyCSol(keep, m.withoutRendered(bound), x.body()));
        }
        case K::CGeq: return C::CGeq(Ops::applyPSol(keep, m, x.lhs()), Ops::applyPSol(keep, m, x.rhs()));
        case K::CGr: return C::CGr(Ops::applyPSol(keep, m, x.lhs()), Ops::applyPSol(keep, m, x.rhs()));
        default: return C::CEq(Ops::applyPSol(keep, m, x.lhs()), Ops::applyPSol(keep, m, x.rhs()));
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Printing: an explicit stack of pending pieces, so deep trees print without recursion.

namespace detail {

// How a notation spells the connectives: not as notOpen c close, and as andOpen a andBetween b
// close, likewise or.
struct Connectives {
    // A single close ends negations, conjunctions, disjunctions and quantifiers alike. The views
    // do not own their text, which must outlive the writing; both callers pass literals.
    std::string_view notOpen, andOpen, andBetween, orOpen, orBetween, close;
};

// The text of c in a notation, written into out without recursion: true and false as themselves,
// the connectives as spelled, a quantifier as head(x) (which writes its opening), its body and
// close, and a comparison x as comparison(x). A script of millions of nodes takes seconds: work
// that is asked to stop stops every 1024 items.
template <class P, class Head, class Comparison>
void writeCCode(std::string& out, const CCode<P>& c, const Connectives& spelled, Head head, Comparison comparison) {
    using K = typename CCode<P>::Kind;
    // An entry is a node still to be written or a piece of text that must wait until the nodes
    // before it are done.
    std::vector<std::variant<const CCode<P>*, std::string_view>> todo{&c};
    std::size_t items = 0;
    while (!todo.empty()) {
        if ((++items & 1023) == 0) support::throwIfStopped();
        // The entry is copied out, since pushing its parts may move the stack's storage.
        auto item = todo.back();
        todo.pop_back();
        if (auto* s = std::get_if<std::string_view>(&item)) {
            out += *s;
            continue;
        }
        const CCode<P>& x = *std::get<const CCode<P>*>(item);
        switch (x.kind()) {
        case K::CTrue: out += "true"; break;
        case K::CFalse: out += "false"; break;
        case K::CNot:
            out += spelled.notOpen;
            todo.emplace_back(spelled.close);
            todo.emplace_back(&x.operand());
            break;
        case K::CAnd:
        case K::COr:
            out += x.is(K::CAnd) ? spelled.andOpen : spelled.orOpen;
            todo.emplace_back(spelled.close);
            todo.emplace_back(&x.right());
            todo.emplace_back(x.is(K::CAnd) ? spelled.andBetween : spelled.orBetween);
            todo.emplace_back(&x.left());
            break;
        case K::CForAll:
            // head appends directly and not through the stack, so it must write to the same string
            // as out; the same holds for comparison.
            head(x);
            todo.emplace_back(spelled.close);
            todo.emplace_back(&x.body());
            break;
        default: comparison(x);
        }
    }
}

}  // namespace detail

template <class P>
std::string renderCCode(const CCode<P>& c, const std::function<std::string(const UV&)>& var,
                        const PolyPrinter<P>& poly) {
    using K = typename CCode<P>::Kind;
    std::string out;
    // With variables x and y the opening is "(forall.(x,y) "; the body and the closing bracket
    // follow from writeCCode.
    auto head = [&](const CCode<P>& x) {
        out += "(forall.(";
        bool first = true;
        for (const auto& v : x.vars()) {
            if (!first) out += ',';
            first = false;
            out += var(v);
        }
        out += ") ";
    };
    // A blank between two parts, left out next to a part that prints as nothing.
    auto comparison = [&](const CCode<P>& x) {
        // Both sides are printed before the bracket opens so that their emptiness is known: an
        // empty right side gives "(p >=)".
        std::string l = poly(x.lhs()), r = poly(x.rhs());
        out += '(';
        out += l;
        if (!l.empty()) out += ' ';
        out += x.is(K::CGeq) ? ">=" : x.is(K::CGr) ? ">" : "=";
        if (!r.empty()) out += ' ';
        out += r;
        out += ')';
    };
    detail::writeCCode(out, c, {"not(", "(", " /\\ ", "(", " \\/ ", ")"}, head, comparison);
    return out;
}

template <class P> std::string render(const CCode<P>& c) {
    return renderCCode<P>(
        c, [](const UV& x) { return render(x); }, [](const P& p) { return render(p); });
}

template <class P> support::Doc pPrint(const CCode<P>& c) { return support::text(render(c)); }

template <class P> void showsPrec(support::ShowWriter& w, int prec, const CCode<P>& c) {
    using K = typename CCode<P>::Kind;
    // Pieces: a node at a precedence, or raw text.
    std::vector<std::variant<std::pair<const CCode<P>*, int>, std::string_view>> todo{std::pair{&c, prec}};
    while (!todo.empty()) {
        auto item = todo.back();
        todo.pop_back();
        if (auto* s = std::get_if<std::string_view>(&item)) {
            w << *s;
            continue;
        }
        auto [x, d] = std::get<std::pair<const CCode<P>*, int>>(item);
        const bool paren = d >= support::argLevel;
        // Constants are written before the bracket test, as a bare name needs none even as an
        // argument.
        switch (x->kind()) {
        case K::CTrue: w << "CTrue"; continue;
        case K::CFalse: w << "CFalse"; continue;
        default: break;
        }
        if (paren) {
            w << '(';
            // Pushed before the operands, the closing bracket is popped after all of them.
            todo.emplace_back(std::string_view(")"));
        }
        switch (x->kind()) {
        case K::CNot:
            w << "CNot ";
            todo.emplace_back(std::pair{&x->operand(), support::argLevel});
            break;
        case K::CAnd:
        case K::COr:
            w << (x->is(K::CAnd) ? "CAnd " : "COr ");
            todo.emplace_back(std::pair{&x->right(), support::argLevel});
            todo.emplace_back(std::string_view(" "));
            todo.emplace_back(std::pair{&x->left(), support::argLevel});
            break;
        case K::CForAll:
            w << "CForAll ";
            // The variable set comes before the body in the output, so it is written at once while
            // the body waits on the stack.
            support::showsPrec(w, support::argLevel, x->vars());
            w << ' ';
            todo.emplace_back(std::pair{&x->body(), support::argLevel});
            break;
        default:
            w << (x->is(K::CGeq) ? "CGeq " : x->is(K::CGr) ? "CGr " : "CEq ");
            showsPrec(w, support::argLevel, x->lhs());
            w << ' ';
            showsPrec(w, support::argLevel, x->rhs());
        }
    }
}

// Appends to out without clearing it, so several constraints can be written into one script with
// the same numbering.
template <class P> void showCSMT1(std::string& out, const CCode<P>& c, const VarNumbering& vars) {
    using K = typename CCode<P>::Kind;
    auto head = [&](const CCode<P>& x) {
        out += "(forall (";
        for (const auto& v : x.vars()) {
            auto i = vars.find(v);
            // A quantified variable needs a position as well; the fatal message lists the whole
            // numbering to show what was available.
            if (!i) {
                std::string all;
                for (std::size_t k = 0; k < vars.vars().size(); ++k) all += (k ? "," : "") + render(vars.vars()[k]);
                support::fatalRaw(std::string(ccodeError) + "Variable " + render(v) + " not in " + all);
            }
            // Each binding ends in a blank, so a quantifier over the variable at position 0 opens
            // as "(forall ((v0 Int) ) ".
            out += "(v" + std::to_string(*i) + " Int) ";
        }
        out += ") ";
    };
    auto comparison = [&](const CCode<P>& x) {
        out += x.is(K::CGeq) ? "(>= " : x.is(K::CGr) ? "(> " : "(= ";
        showPSMT1(out, x.lhs(), vars);
        out += ' ';
        showPSMT1(out, x.rhs(), vars);
        out += ')';
    };
    detail::writeCCode(out, c, {"(not ", "(and ", " ", "(or ", " ", ")"}, head, comparison);
}

template <class P> std::string showCSMT1(const CCode<P>& c, const std::vector<UV>& vars) {
    std::string out;
    // The numbering is built anew on each call; a caller with many constraints over the same
    // variables can build it once and use the overload above.
    showCSMT1(out, c, VarNumbering(vars));
    return out;
}

}  // namespace constraint

#include "constraint/Formula/CCodeEncodings.hpp"
