/*
 * Rewrites constraint trees so that a solver sees neither nested connectives nor universal
 * quantifiers. One part replaces every inner conjunction or disjunction by a fresh comparison and
 * returns separately the clauses that define it. Another puts a condition in front of each
 * conjunct of a formula and quantifies what remains. The last walks a formula conjunct by
 * conjunct, collects the quantified variables on the way down, and turns each clause that mentions
 * one into conditions on fresh multipliers. Fresh names come from a counter that is threaded
 * through the calls or shared by reference, so the order of the calls decides the numbering.
 */
#pragma once
// Definitions of the encodings of CCodeConstraints.hpp (Tseitin, Farkas elimination); included
// from there only.

namespace constraint {

namespace detail {

// Walks both sets in step, relying on their common sort order, so the cost is linear in their
// sizes. An empty set meets nothing.
inline bool meets(const std::set<UV>& a, const std::set<UV>& b) {
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i < *j) ++i;
        else if (*j < *i) ++j;
        else return true;
    }
    return false;
}

// rep stands for the formula only where all of defs hold; next is the first index not yet used for
// a fresh "t" variable.
template <class P> struct TseitinResult {
    CCode<P> rep;
    std::int64_t next;
    std::vector<CCode<P>> defs;
};

template <class P>
TseitinResult<P> tseitinStep(const std::set<UV>& V, const CCode<P>& f, std::int64_t n) {
    using K = typename CCode<P>::Kind;
    using C = CCode<P>;
    using Ops = PolynomialOps<P>;
    // A negated connective gets one definition of its own, with the polarity of A flipped, instead
    // of a definition for the connective and a negation around it.
    const bool negated = f.is(K::CNot) && (f.operand().is(K::CAnd) || f.operand().is(K::COr));
    if (f.is(K::CNot) && !negated) {
        TseitinResult<P> r = tseitinStep(V, f.operand(), n);
        r.rep = not_(r.rep);
        return r;
    }
    // An atom or constant stands for itself: no definition, and the counter does not move.
    if (!f.is(K::CAnd) && !f.is(K::COr) && !negated) return {f, n, {}};
    const C& node = negated ? f.operand() : f;
    TseitinResult<P> a = tseitinStep(V, node.left(), n);
    // Starts from a.next so that the two subtrees never share an index. For (p and q) or r with n
    // = 5, the conjunction takes 5 and the disjunction 6, and next is 7.
    TseitinResult<P> b = tseitinStep(V, node.right(), a.next);
    const C& L = a.rep;
    const C& R = b.rep;
    // L and R are the representatives, not the original subtrees, so W holds just the variables of
    // V that the definitions below mention.
    std::set<UV> W;
    for (const auto& x : getVars(L))
        if (V.contains(x)) W.insert(x);
    for (const auto& x : getVars(R))
        if (V.contains(x)) W.insert(x);
    const std::int64_t m = b.next;
    // Builds t(m,0) + t(m,1)*x1 + ... over W, with index 0 as the constant term. The truth of A
    // can thus vary with the variables of V through unknown coefficients.
    P X = Ops::var(mkUV("t", {m, 0}));
    std::int64_t i = 1;
    for (const auto& x : W) X = Ops::add(X, Ops::mul(Ops::var(mkUV("t", {m, i++})), Ops::var(x)));
    const C A = C::CGeq(X, Ops::nat(0));
    std::vector<C> defs = std::move(a.defs);
    defs.insert(defs.end(), b.defs.begin(), b.defs.end());
    const bool isAnd = node.is(K::CAnd);
    if (isAnd && !negated) {
        // These three clauses together say A <=> (L and R). The other branches do the same for L
        // or R and for the two negated forms.
        defs.push_back(or_(L, not_(A)));
        defs.push_back(or_(R, not_(A)));
        defs.push_back(or_(or_(not_(L), not_(R)), A));
    } else if (!isAnd && !negated) {
        defs.push_back(or_(not_(L), A));
        defs.push_back(or_(not_(R), A));
        defs.push_back(or_(or_(L, R), not_(A)));
    } else if (isAnd) {
        defs.push_back(or_(L, A));
        defs.push_back(or_(R, A));
        defs.push_back(or_(or_(not_(L), not_(R)), not_(A)));
    } else {
        defs.push_back(or_(not_(L), not_(A)));
        defs.push_back(or_(not_(R), not_(A)));
        defs.push_back(or_(or_(L, R), A));
    }
    return {A, addChecked(m, 1, ccodeError), std::move(defs)};
}

[[noreturn]] inline void notGreaterEqual(const std::string& form) {
    support::fatalRaw(std::string(ccodeError) + "Expression " + form + " must be a greater equal expression");
}

}  // namespace detail

template <class P>
std::pair<std::pair<CCode<P>, std::int64_t>, std::vector<CCode<P>>>
tseitin(const std::set<UV>& V, const CCode<P>& c, std::int64_t counter) {
    // The definitions are handed back beside the representative, not conjoined to it; the caller
    // has to assert both.
    detail::TseitinResult<P> r = detail::tseitinStep(V, c, counter);
    return {{r.rep, r.next}, std::move(r.defs)};
}

// ---------------------------------------------------------------------------------------------

template <class P>
std::vector<P> extractvbmARow_(const std::set<UV>& quantified, const GroupSet& groups, std::vector<P> row,
                               const CCode<P>& c) {
    using K = typename CCode<P>::Kind;
    using Ops = PolynomialOps<P>;
    // Each constraint is brought to the form l >= r: true as 0 >= 0, false as 0 >= delta. Any
    // other kind, a negation or an equation included, is fatal.
    P l, r;
    switch (c.kind()) {
    case K::CTrue: l = Ops::nat(0), r = Ops::nat(0); break;
    case K::CFalse: l = Ops::nat(0), r = Ops::var(delta()); break;
    case K::CGeq: l = c.lhs(), r = c.rhs(); break;
    default: detail::notGreaterEqual(render(c));
    }
    return extractvbmARowPolR(quantified, groups, extractvbmARowPolL(quantified, groups, std::move(row), l), r);
}

template <class P>
std::vector<P> extractvbmARow(const std::set<UV>& quantified, const GroupSet& groups, const CCode<P>& c) {
    // The row starts with one zero entry per group, so a group that does not occur in c keeps
    // coefficient 0.
    return extractvbmARow_(quantified, groups, std::vector<P>(groups.size(), PolynomialOps<P>::nat(0)), c);
}

// Turns e into "condition implies e", clause by clause: each conjunct becomes (not condition) or
// conjunct, under its own quantifier over the variables of qs that occur in it.
template <class P>
CCode<P> addCondition(const std::set<UV>& qs, const CCode<P>& condition, const CCode<P>& e) {
    using K = typename CCode<P>::Kind;
    using C = CCode<P>;
    const C h = pushDownNot<C>(not_(condition));
    auto clause = [&](const C& x) -> C {
        C rebuilt = x.is(K::CNot) ? not_(x.operand()) : x.is(K::COr) ? or_(x.left(), x.right()) : x;
        C body = or_(h, rebuilt);
        std::set<UV> vs;
        for (const auto& v : getVars(body))
            if (qs.contains(v)) vs.insert(v);
        // Without a variable of qs the clause stays unquantified, which avoids a CForAll over an
        // empty set.
        if (vs.empty()) return body;
        return C::CForAll(std::move(vs), std::move(body));
    };
    // Conjunctions anywhere in e are walked through; their left chains without recursion.
    std::function<C(const C&)> walk = [&](const C& x) -> C {
        if (!x.is(K::CAnd)) return clause(x);
        return detail::foldAndSpine<C>(
            x, [&](const C& y) { return y.is(K::CAnd) ? and_(walk(y.left()), walk(y.right())) : walk(y); },
            [](C a, C b) { return and_(a, b); });
    };
    return walk(e);
}

namespace detail {

// One clause: a caller's work that is asked to stop (a whole group has a clause or more per
// symbol or rule) stops between two clauses.
template <class P>
CCode<P> farkasStep(support::Counter& counter, const std::set<UV>& qs, const CCode<P>& e) {
    using C = CCode<P>;
    using Ops = PolynomialOps<P>;
    support::throwIfStopped();
    auto [negatives, positives] = splitCond(e);
    std::vector<C> premises = std::move(negatives);
    C conclusion = C::CFalse();
    if (!positives.empty()) {
        // A disjunction of positives has one conclusion, the last; the others move to the premises
        // negated, so p1 or p2 is read as not p1 => p2. With no positives the conclusion is false.
        for (std::size_t i = 0; i + 1 < positives.size(); ++i) premises.push_back(removeNot(not_(positives[i])));
        conclusion = positives.back();
    }
    // e must be a COr node, since both its operands are read here; applyFarkas_ wraps single
    // literals for that reason.
    GroupSet groups = getGroupOfVars(qs, e.left());
    groups.merge(getGroupOfVars(qs, e.right()));
    // The empty group is the column of constants. It is read as index 0 below, so it has to stay
    // first in the order of GroupSet.
    groups.insert(Group());
    std::vector<std::vector<P>> rows;
    for (const auto& p : premises) rows.push_back(extractvbmARow(qs, groups, p));
    const std::vector<P> c = extractvbmARow(qs, groups, conclusion);
    std::vector<P> lambdas;
    for (std::size_t i = 0; i < premises.size(); ++i) lambdas.push_back(Ops::var(mkUV("lambda", {counter.getInt()})));
    P s = Ops::nat(0);
    // The weighted sum of the premises must yield the conclusion: the constants at least c[0],
    // each other column exactly c[j]. Reading a row as coefficients >= constant, x >= 2 => x >= 1
    // gives 2*lambda >= 1 and 1 = lambda, solved by lambda = 1.
    for (std::size_t i = 0; i < premises.size(); ++i) s = Ops::add(s, Ops::mul(lambdas[i], rows[i][0]));
    C result = C::CGeq(s, c[0]);
    for (std::size_t j = 1; j < groups.size(); ++j) {
        P k = Ops::nat(0);
        for (std::size_t i = 0; i < premises.size(); ++i) k = Ops::add(k, Ops::mul(rows[i][j], lambdas[i]));
        result = and_(result, C::CEq(c[j], k));
    }
    C nonNegative = C::CTrue();
    // A negative multiplier would reverse the direction of its premise, so the implication would
    // no longer follow.
    for (const auto& l : lambdas) nonNegative = and_(nonNegative, C::CGeq(l, Ops::nat(0)));
    return and_(result, nonNegative);
}

}  // namespace detail

template <class P>
CCode<P> applyFarkas_(support::Counter& counter, const std::set<UV>& qs, const CCode<P>& e) {
    using K = typename CCode<P>::Kind;
    using C = CCode<P>;
    using Ops = PolynomialOps<P>;
    switch (e.kind()) {
    case K::CTrue:
    case K::CFalse: return e;
    case K::CForAll: {
        // The quantifier itself disappears; its variables join those of the enclosing ones and are
        // passed down to the clauses.
        std::set<UV> all = qs;
        all.insert(e.vars().begin(), e.vars().end());
        return applyFarkas_(counter, all, e.body());
    }
    case K::CAnd:
        return detail::foldAndSpine<C>(
            e,
            [&](const C& x) {
                return x.is(K::CAnd) ? [&] {
                    // The left side is evaluated in a statement of its own because C++ leaves the
                    // order of function arguments open, and the lambda numbers would depend on it.
                    C a = applyFarkas_(counter, qs, x.left());
                    return and_(a, applyFarkas_(counter, qs, x.right()));
                }()
                                     : applyFarkas_(counter, qs, x);
            },
            [](C a, C b) { return and_(a, b); });
    case K::CNot:
        // A lone negated literal gets 0 >= delta, the encoding of false, as its second disjunct,
        // which leaves its meaning alone and supplies a conclusion.
        if (detail::meets(getVars(e), qs))
            return detail::farkasStep(counter, qs, C::COr(e, C::CGeq(Ops::nat(0), Ops::var(delta()))));
        return removeNot(e);
    case K::COr:
        if (!detail::meets(getVars(e), qs)) return removeNot(or_(e.left(), e.right()));
        return detail::farkasStep(counter, qs, e);
    default:
        // A lone comparison is joined to the false literal not (0 >= 0), giving a COr whose added
        // part acts as a trivial premise.
        if (detail::meets(getVars(e), qs))
            return detail::farkasStep(counter, qs, C::COr(e, C::CNot(C::CGeq(Ops::nat(0), Ops::nat(0)))));
        return removeNot(e);
    }
}

}  // namespace constraint
