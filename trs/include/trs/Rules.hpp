#pragma once
// Rules, conditions, conditional rules and equations over one element type (in the system
// always a Term), with their comparison, mapping and folding, the questions the processors ask
// about them, the ways new rules are made from given ones, and their two printings.
//
// Values are plain records: a constructor stores its parts and checks nothing, so a rule with
// a variable left side or extra variables is an ordinary value; the analyses below tell.
// Equality and order are structural and decide the order of every rule set of the system:
// rules by left side, then right side; conditions by kind, then left, then right term;
// conditional rules by rule, then by their condition sequences lexicographically.

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/Counter.hpp"
#include "support/Doc.hpp"
#include "support/Fatal.hpp"
#include "support/Show.hpp"
#include "trs/Terms.hpp"

namespace trs {

// ---------------------------------------------------------------------------------------------
// The four rule types

// The sixteen kinds of condition, in constructor order (the order decides the comparison).
enum class CondKind : std::uint8_t {
    Reach,         // s ->* t
    Step,          // s ~> t: exactly one step
    ReachPlus,     // s ->+ t
    Join,          // s ->*<- t
    Conv,          // s <-->* t
    ConvStep,      // s <--> t
    NotReach,      // negation of Reach
    NotStep,       // negation of Step
    NotReachPlus,  // negation of ReachPlus
    NotJoin,       // negation of Join
    NotConv,       // negation of Conv
    NotConvStep,   // negation of ConvStep
    SubtermEq,     // t is a subterm of s
    Subterm,       // t is a proper subterm of s
    ReachEq,       // s ->= t: zero or one step
    NotReachEq,    // negation of ReachEq
};

std::string_view condShowText(CondKind k);  // The constructor: ":->*", ":~>", ...
std::string_view condUserText(CondKind k);  // The operator of the user form: "->*", "->", ...

template <class A>
struct Rule {
    A left, right;  // l :-> r
    friend auto operator<=>(const Rule&, const Rule&) = default;
};

template <class A>
struct Equation {
    A left, right;  // l := r
    friend auto operator<=>(const Equation&, const Equation&) = default;
};

template <class A>
struct Cond {
    CondKind kind;
    A left, right;
    friend auto operator<=>(const Cond&, const Cond&) = default;
};

template <class A>
struct CRule {
    Rule<A> rule;              // (l :-> r) :=> conds
    std::vector<Cond<A>> conds;
    friend auto operator<=>(const CRule&, const CRule&) = default;
};

// ---------------------------------------------------------------------------------------------
// Named access

template <class A> const A& lhs(const Rule<A>& r) { return r.left; }
template <class A> const A& rhs(const Rule<A>& r) { return r.right; }
template <class A> const Rule<A>& rule(const CRule<A>& c) { return c.rule; }
template <class A> const std::vector<Cond<A>>& conds(const CRule<A>& c) { return c.conds; }
template <class A> const A& lcond(const Cond<A>& c) { return c.left; }
template <class A> const A& rcond(const Cond<A>& c) { return c.right; }

// ---------------------------------------------------------------------------------------------
// Mapping and folding over the sides. The visit order is: left, right; for a conditional rule
// the rule's sides, then the two terms of each condition in sequence order.

template <class A, class Fn>
auto fmap(Fn&& f, const Rule<A>& r) -> Rule<std::decay_t<std::invoke_result_t<Fn&, const A&>>> {
    return {f(r.left), f(r.right)};
}
template <class A, class Fn>
auto fmap(Fn&& f, const Cond<A>& c) -> Cond<std::decay_t<std::invoke_result_t<Fn&, const A&>>> {
    return {c.kind, f(c.left), f(c.right)};
}
template <class A, class Fn>
auto fmap(Fn&& f, const CRule<A>& c) -> CRule<std::decay_t<std::invoke_result_t<Fn&, const A&>>> {
    using B = std::decay_t<std::invoke_result_t<Fn&, const A&>>;
    CRule<B> out{fmap(f, c.rule), {}};
    out.conds.reserve(c.conds.size());
    for (const auto& k : c.conds) out.conds.push_back(fmap(f, k));
    return out;
}
// Every side replaced by x, the shape kept.
template <class B, class V>
auto replaceSides(const B& x, const V& v) {
    return fmap([&x](const auto&) { return x; }, v);
}

template <class A> std::vector<A> toList(const Rule<A>& r) { return {r.left, r.right}; }
template <class A> std::vector<A> toList(const Cond<A>& c) { return {c.left, c.right}; }
template <class A> std::vector<A> toList(const CRule<A>& c) {
    std::vector<A> out{c.rule.left, c.rule.right};
    for (const auto& k : c.conds) {
        out.push_back(k.left);
        out.push_back(k.right);
    }
    return out;
}
template <class V>
    requires requires(const V& v) { toList(v); }
std::size_t length(const V& v) { return toList(v).size(); }
template <class V, class A>
    requires requires(const V& v) { toList(v); }
bool elem(const A& y, const V& v) {
    for (const auto& x : toList(v))
        if (x == y) return true;
    return false;
}
template <class V, class B, class Fn>
    requires requires(const V& v) { toList(v); }
B foldr(Fn&& f, B z, const V& v) {
    auto xs = toList(v);
    for (std::size_t i = xs.size(); i-- > 0;) z = f(xs[i], std::move(z));
    return z;
}
template <class V, class B, class Fn>
    requires requires(const V& v) { toList(v); }
B foldl(Fn&& f, B z, const V& v) {
    for (const auto& x : toList(v)) z = f(std::move(z), x);
    return z;
}

template <class V>
    requires requires(const V& v) { toList(v); }
bool null(const V&) { return false; }  // Every value has at least two sides.
// The greatest (least) side; among equal ones the earliest in visit order.
namespace rulesdetail {
template <class V, class Before>
auto firstBest(const V& v, Before before) {  // The first side no later side comes before.
    auto xs = toList(v);
    std::size_t best = 0;
    for (std::size_t i = 1; i < xs.size(); ++i)
        if (before(xs[i], xs[best])) best = i;
    return xs[best];
}
}  // namespace rulesdetail
template <class V>
    requires requires(const V& v) { toList(v); }
auto maximum(const V& v) {
    return rulesdetail::firstBest(v, [](const auto& a, const auto& b) { return b < a; });
}
template <class V>
    requires requires(const V& v) { toList(v); }
auto minimum(const V& v) {
    return rulesdetail::firstBest(v, [](const auto& a, const auto& b) { return a < b; });
}
// Combines f of the sides with op and its identity e: f(l) op f(r) for a rule or condition;
// (f(l) op f(r)) op (F(c1) op (... op (F(ck) op e))) for a conditional rule.
template <class A, class M, class Fn, class Op> M foldMap(Fn&& f, const M& /*e*/, Op&& op, const Rule<A>& r) {
    return op(f(r.left), f(r.right));
}
template <class A, class M, class Fn, class Op> M foldMap(Fn&& f, const M& /*e*/, Op&& op, const Cond<A>& c) {
    return op(f(c.left), f(c.right));
}
template <class A, class M, class Fn, class Op> M foldMap(Fn&& f, const M& e, Op&& op, const CRule<A>& c) {
    M tail = e;
    for (std::size_t i = c.conds.size(); i-- > 0;) tail = op(op(f(c.conds[i].left), f(c.conds[i].right)), tail);
    return op(op(f(c.rule.left), f(c.rule.right)), tail);
}
// foldMap with the sides themselves: (l op r) for a rule, the bracketing above for the others.
template <class V, class M, class Op>
    requires requires(const V& v) { toList(v); }
M fold(const M& e, Op&& op, const V& v) {
    return foldMap([](const M& x) { return x; }, e, op, v);
}
// f(x1, f(x2, ... f(xn-1, xn))) and f(... f(x1, x2) ..., xn): every value has two sides at least.
template <class V, class Fn>
    requires requires(const V& v) { toList(v); }
auto foldr1(Fn&& f, const V& v) {
    auto xs = toList(v);
    auto z = xs.back();
    for (std::size_t i = xs.size() - 1; i-- > 0;) z = f(xs[i], std::move(z));
    return z;
}
template <class V, class Fn>
    requires requires(const V& v) { toList(v); }
auto foldl1(Fn&& f, const V& v) {
    auto xs = toList(v);
    auto z = xs.front();
    for (std::size_t i = 1; i < xs.size(); ++i) z = f(std::move(z), xs[i]);
    return z;
}

// ---------------------------------------------------------------------------------------------
// Variables and symbols

namespace rulesdetail {
// f of the two sides of a rule or condition, joined.
template <class X, class F> auto bothSides(const X& x, F f) {
    auto out = f(x.left);
    out.merge(f(x.right));
    return out;
}
}  // namespace rulesdetail
template <class S, class V> std::set<V> condVars(const Cond<Term<S, V>>& c) {
    return rulesdetail::bothSides(c, [](const Term<S, V>& t) { return vars(t); });
}
template <class S, class V> std::set<S> condSymbols(const Cond<Term<S, V>>& c) {
    return rulesdetail::bothSides(c, [](const Term<S, V>& t) { return symbols(t); });
}
template <class S, class V> std::set<V> ruleVars(const Rule<Term<S, V>>& r) {
    return rulesdetail::bothSides(r, [](const Term<S, V>& t) { return vars(t); });
}
template <class S, class V> std::set<S> ruleSymbols(const Rule<Term<S, V>>& r) {
    return rulesdetail::bothSides(r, [](const Term<S, V>& t) { return symbols(t); });
}
template <class S, class V> std::set<V> condsVars(const std::vector<Cond<Term<S, V>>>& cs) {
    std::set<V> out;
    for (const auto& c : cs) out.merge(condVars(c));
    return out;
}
template <class S, class V> std::set<V> cRuleVars(const CRule<Term<S, V>>& c) {
    auto out = ruleVars(c.rule);
    out.merge(condsVars(c.conds));
    return out;
}
template <class S, class V> std::set<S> cruleSymbols(const CRule<Term<S, V>>& c) {
    auto out = ruleSymbols(c.rule);
    for (const auto& k : c.conds) out.merge(condSymbols(k));
    return out;
}

namespace rulesdetail {
template <class X> bool isSubset(const std::set<X>& a, const std::set<X>& b) {
    for (const auto& x : a)
        if (!b.contains(x)) return false;
    return true;
}
template <class X> std::set<X> difference(const std::set<X>& a, const std::set<X>& b) {
    std::set<X> out;
    for (const auto& x : a)
        if (!b.contains(x)) out.insert(out.end(), x);
    return out;
}
template <class X> bool disjoint(const std::set<X>& a, const std::set<X>& b) {
    for (const auto& x : a)
        if (b.contains(x)) return false;
    return true;
}
}  // namespace rulesdetail

// ---------------------------------------------------------------------------------------------
// Variable conditions of a rule (dependency pairs have the same type)

template <class S, class V> std::set<V> extraVars(const Rule<Term<S, V>>& r) {
    return rulesdetail::difference(vars(r.right), vars(r.left));
}
template <class S, class V> std::set<V> extraMuVars(const Rule<Term<S, V>>& r) {
    return rulesdetail::difference(muVars(r.right), vars(r.left));
}
template <class S, class V> std::set<V> migratings(const Rule<Term<S, V>>& r) {
    return rulesdetail::difference(muVars(r.right), muVars(r.left));
}
template <class S, class V> bool isCollapsing(const Rule<Term<S, V>>& r) { return r.right.isV(); }
template <class S, class V> bool isCollapsingP(const Rule<Term<S, V>>& r) {
    return r.right.isV() && !muVars(r.left).contains(r.right.var());
}
template <class S, class V> bool isPx1(const Rule<Term<S, V>>& r) { return isInmediate(r.right, r.left); }
template <class S, class V> bool isConservative(const Rule<Term<S, V>>& r) {
    return rulesdetail::isSubset(muVars(r.right), muVars(r.left));
}
template <class S, class V> bool isStronglyConservative(const Rule<Term<S, V>>& r) {
    return isConservative(r) && rulesdetail::disjoint(muVars(r.left), noRepVars(r.left)) &&
           rulesdetail::disjoint(muVars(r.right), noRepVars(r.right));
}

// True when u holds, at a position reached through replacing arguments only, a symbol of s or
// a variable that is replacing on neither side of the rule. A number term hides nothing.
template <class S, class V>
bool hides(const Rule<Term<S, V>>& r, const std::set<S>& s, const Term<S, V>& u) {
    std::optional<std::set<V>> muL, muR;  // Worked out when a variable is first met.
    std::vector<const Term<S, V>*> stack{&u};
    while (!stack.empty()) {
        const Term<S, V>* t = stack.back();
        stack.pop_back();
        if (t->isV()) {
            if (!muL) muL = muVars(r.left);
            if (muL->contains(t->var())) continue;
            if (!muR) muR = muVars(r.right);
            if (!muR->contains(t->var())) return true;
            continue;
        }
        if (!t->isF()) continue;
        if (s.contains(t->symbol())) return true;
        auto mu = getFMu(t->symbol());
        for (std::size_t k = mu.size(); k-- > 0;)
            if (mu[k] >= 1 && mu[k] <= static_cast<std::int64_t>(t->args().size()))
                stack.push_back(&t->args()[static_cast<std::size_t>(mu[k] - 1)]);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Kinds of conditions and determinism

template <class A> bool isOriented(const Cond<A>& c) { return c.kind == CondKind::Reach; }
template <class A> bool isSemiEquational(const Cond<A>& c) { return c.kind == CondKind::Conv; }
template <class A> bool isJoin(const Cond<A>& c) { return c.kind == CondKind::Conv; }
template <class A> bool orientedConds(const CRule<A>& c) {
    for (const auto& k : c.conds)
        if (!isOriented(k)) return false;
    return true;
}

// Each condition's left term uses only bound variables (those of the left side and of the
// right terms of the conditions before it), and so does the right side of the rule.
template <class S, class V>
bool deterministicFrom(std::set<V> bound, const std::vector<Cond<Term<S, V>>>& cs, const Term<S, V>& r) {
    for (const auto& c : cs) {
        if (!rulesdetail::isSubset(vars(c.left), bound)) return false;
        bound.merge(vars(c.right));
    }
    return rulesdetail::isSubset(vars(r), bound);
}
template <class S, class V> bool deterministic(const CRule<Term<S, V>>& c) {
    return deterministicFrom(vars(c.rule.left), c.conds, c.rule.right);
}
template <class S, class V> bool type2rule(const CRule<Term<S, V>>& c) {
    return rulesdetail::isSubset(vars(c.rule.right), vars(c.rule.left));
}

// ---------------------------------------------------------------------------------------------
// Building rules

// f(x1,...,xn) -> xi for i = 1..n.
template <class S, class V>
std::vector<Rule<Term<S, V>>> genPiRules(const S& f, const std::vector<V>& xs) {
    using T = Term<S, V>;
    std::vector<T> args;
    for (const auto& x : xs) args.push_back(T::V(x));
    T l = T::F(f, args);
    std::vector<Rule<T>> out;
    for (const auto& a : args) out.push_back({l, a});
    return out;
}
template <class S, class V>
std::vector<CRule<Term<S, V>>> genPiCRules(const S& f, const std::vector<V>& xs) {
    std::vector<CRule<Term<S, V>>> out;
    for (auto& r : genPiRules(f, xs)) out.push_back({std::move(r), {}});
    return out;
}
template <class A> CRule<A> toCRule(A l, A r, std::vector<Cond<A>> cs) { return {{std::move(l), std::move(r)}, std::move(cs)}; }
template <class A> Equation<A> fromRuleToEq(const Rule<A>& r) { return {r.left, r.right}; }
template <class A> Rule<A> reverseR(const Rule<A>& r) { return {r.right, r.left}; }
template <class A> Cond<A> reverseCond(const Cond<A>& c) { return {c.kind, c.right, c.left}; }
template <class A> CRule<A> reverseCR(const CRule<A>& c) {
    CRule<A> out{reverseR(c.rule), {}};
    for (const auto& k : c.conds) out.conds.push_back(reverseCond(k));
    return out;
}

bool isDirected(CondKind k);                 // Kinds that read as a rule s -> t.
[[noreturn]] void conditionNotAllowedError();
[[noreturn]] void idNotFoundError(const std::string& name);

// The rule s -> t of a directed condition; fatal for the symmetric and subterm kinds.
template <class A> Rule<A> fromCondToRule(const Cond<A>& c) {
    if (!isDirected(c.kind)) conditionNotAllowedError();
    return {c.left, c.right};
}

// ---------------------------------------------------------------------------------------------
// Renaming apart: the variables, in ascending order, take consecutive counter values as ids
// and lose their names; one map serves the whole value.

namespace rulesdetail {
template <class V> std::map<V, V> freshMap(support::Counter& c, const std::set<V>& xs) {
    std::map<V, V> m;
    for (const auto& x : xs) m.emplace_hint(m.end(), x, setName(std::nullopt, setId(getInt(c), x)));
    return m;
}
}  // namespace rulesdetail

template <class S, class V> Rule<Term<S, V>> freshRule(support::Counter& c, const Rule<Term<S, V>>& r) {
    auto m = rulesdetail::freshMap(c, ruleVars(r));
    return fmap([&m](const Term<S, V>& t) { return renVariables(m, t); }, r);
}
template <class S, class V> CRule<Term<S, V>> freshCRule(support::Counter& c, const CRule<Term<S, V>>& r) {
    auto m = rulesdetail::freshMap(c, cRuleVars(r));
    return fmap([&m](const Term<S, V>& t) { return renVariables(m, t); }, r);
}
template <class S, class V>
std::vector<Cond<Term<S, V>>> freshCs(support::Counter& c, const std::vector<Cond<Term<S, V>>>& cs) {
    auto m = rulesdetail::freshMap(c, condsVars(cs));
    std::vector<Cond<Term<S, V>>> out;
    for (const auto& k : cs) out.push_back(fmap([&m](const Term<S, V>& t) { return renVariables(m, t); }, k));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Rules over names, as the module readers first build them, resolved against declared symbols
// and variables: the first element (in set order) with the name wins.

using NameTerm = Term<std::string, std::string>;

template <class S, class V>
std::set<CRule<Term<S, V>>> setCRsIds(const std::set<S>& fs, const std::set<V>& vs,
                                      const std::vector<CRule<NameTerm>>& rules) {
    using T = Term<S, V>;
    std::map<std::string, S> symbolByName;
    for (const auto& f : fs) symbolByName.emplace(getName(f), f);  // emplace keeps the first.
    std::map<std::string, V> variableByName;
    for (const auto& x : vs) variableByName.emplace(getName(x), x);
    auto resolve = [&](const NameTerm& t) {
        return trs::detail::foldTerm<T>(
            t,
            [&](const NameTerm& l) -> T {
                if (l.isIN()) return T::IN(l.number());
                auto it = variableByName.find(l.var());
                if (it == variableByName.end()) idNotFoundError(l.var());
                return T::V(it->second);
            },
            [&](const NameTerm& a, std::vector<T>&& args) {
                auto it = symbolByName.find(a.symbol());
                if (it == symbolByName.end()) idNotFoundError(a.symbol());
                return T::F(it->second, std::move(args));
            });
    };
    std::set<CRule<T>> out;
    for (const auto& r : rules) out.insert(fmap(resolve, r));
    return out;
}

using NameArity = std::pair<std::string, std::int64_t>;

// The roots of the left sides with their argument counts, and every application anywhere.
std::pair<std::set<NameArity>, std::set<NameArity>> extractCRsArity(const std::vector<CRule<NameTerm>>& rules);

// ---------------------------------------------------------------------------------------------
// User form: "l -> r", "l = r", "s ->* t", "l -> r | c1, c2"; always one line for a
// conditional rule. A sequence is the default list form.

template <class A> support::Doc pPrint(const Equation<A>& e) {
    return pPrint(e.left) & support::text("=") & pPrint(e.right);
}
template <class A> support::Doc pPrint(const Rule<A>& r) {
    return pPrint(r.left) & support::text("->") & pPrint(r.right);
}
template <class A> support::Doc pPrint(const Cond<A>& c) {
    return pPrint(c.left) & support::text(condUserText(c.kind)) & pPrint(c.right);
}
template <class A> support::Doc pPrint(const CRule<A>& c) {
    if (c.conds.empty()) return pPrint(c.rule);
    std::vector<support::Doc> cs;
    for (const auto& k : c.conds) cs.push_back(pPrint(k));
    return pPrint(c.rule) & support::text("|") & support::hsep(support::punctuate(support::comma(), std::move(cs)));
}

// ---------------------------------------------------------------------------------------------
// Debugging form: infix constructors binding at level 9, sides shown at level 10.

template <class A> void showsPrec(support::ShowWriter& w, int prec, const Rule<A>& r) {
    support::showInfix(w, prec, 9, ":->", r.left, r.right);
}
template <class A> void showsPrec(support::ShowWriter& w, int prec, const Equation<A>& e) {
    support::showInfix(w, prec, 9, ":=", e.left, e.right);
}
template <class A> void showsPrec(support::ShowWriter& w, int prec, const Cond<A>& c) {
    support::showInfix(w, prec, 9, condShowText(c.kind), c.left, c.right);
}
template <class A> void showsPrec(support::ShowWriter& w, int prec, const CRule<A>& c) {
    support::showParen(w, prec >= 10, [&] {
        showsPrec(w, 10, c.rule);
        w << " :=> ";
        support::showList(w, c.conds);
    });
}

}  // namespace trs
