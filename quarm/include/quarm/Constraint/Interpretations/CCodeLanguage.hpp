#pragma once
// The constraint layer's languages for the interpretation builders: formula trees over
// expression-tree polynomials (while constraints are generated) or over signed-monomial
// polynomials (when a model is read back). Conjunction, disjunction and negation are the
// tree's simplifying builders: a constant operand folds away.

#include "constraint/Formula/CCodeConstraints.hpp"
#include "constraint/Formula/PCodePolynomials.hpp"
#include "constraint/Formula/ZPolynomials.hpp"
#include "quarm/Constraint/Interpretations/Language.hpp"

namespace quarm {

template <class P>
struct CCodeLanguage {
    using Var = constraint::UV;
    using Poly = P;
    using Cons = constraint::CCode<P>;
    using Ops = constraint::PolynomialOps<P>;

    static Var mkVar(const std::string& name, const std::vector<std::int64_t>& info, const std::optional<trs::Sort>& sort) {
        return constraint::mkUV(name, info, sort);
    }
    static P var(const Var& v) { return Ops::var(v); }
    static P nat(std::int64_t n) { return Ops::nat(n); }
    static P neg(const P& p) { return Ops::neg(p); }
    static P add(const P& a, const P& b) { return Ops::add(a, b); }
    static P mul(const P& a, const P& b) { return Ops::mul(a, b); }

    static Cons top() { return Cons::CTrue(); }
    static Cons bottom() { return Cons::CFalse(); }
    static Cons conj(const Cons& a, const Cons& b) { return constraint::and_(a, b); }
    static Cons disj(const Cons& a, const Cons& b) { return constraint::or_(a, b); }
    static Cons negate(const Cons& c) { return constraint::not_(c); }
    static Cons geq(const P& p, const P& q) { return Cons::CGeq(p, q); }
    static Cons equ(const P& p, const P& q) { return Cons::CEq(p, q); }

    static P subst(const constraint::Substitution<P>& s, const P& p) { return constraint::applySubstitution(s, p); }
    static Cons subst(const constraint::Substitution<P>& s, const Cons& c) { return constraint::applySubstitution(s, c); }
};

using PCodeLang = CCodeLanguage<constraint::PCode>;   // Generation.
using PolyLang = CCodeLanguage<constraint::Poly>;     // Reading a model back.

static_assert(Language<PCodeLang>);
static_assert(Language<PolyLang>);

}  // namespace quarm
