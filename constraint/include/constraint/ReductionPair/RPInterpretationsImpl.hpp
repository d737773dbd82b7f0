/*
 * Turns rewrite rules into constraints on unknown coefficients. A map from polyIntSig or a
 * caller's builder gives each function symbol a parametric polynomial, termToPoly evaluates terms
 * with it, and difference subtracts the right side of a rule from the left, so that orienting the
 * rule becomes a comparison with zero. Conditional rules either reuse that path with their
 * conditions as extra weak rules, or draw fresh symbols from the shared counter and ask the
 * builder for maps extended by them. Those methods return the fresh symbols next to the
 * constraint, and answer FailC when a builder gives no map. The helpers in detail hold the loops
 * and coefficient tables that several of the public templates share.
 */
#pragma once
// Definitions of the templates of RPInterpretations.hpp; included from there only.

namespace constraint::rp {

namespace detail {

template <class F>
[[noreturn]] void symbolNotFound(const F& f) {
    support::fatalRaw("Error (Interpretations): Function symbol " + support::render(pPrint(f)) + " cannot be found.");
}

// The conditional methods copy the root symbol of the left-hand side to make their fresh symbols,
// so a bare variable there leaves nothing to copy and stops the run.
[[noreturn]] inline void noRootSymbol() {
    support::fatalRaw("Error (Interpretations): a conditional rule whose left-hand side is a variable has no root symbol");
}

template <class F, class V>
const F& rootSymbol(const trs::Term<F, V>& l) {
    if (!l.isF()) noRootSymbol();
    return l.symbol();
}

// A copy of f with a new identifier, name and arity.
template <class F>
F freshSymbol(const F& f, std::int64_t id, const std::string& name, std::int64_t arity) {
    // Works from the inside out on copies, so f itself stays as it was and whatever else F carries
    // is taken over from it.
    return setFArity(arity, setName(trs::Name(name), setId(id, f)));
}

inline Polynomial minusOne() { return cPolInt(-1); }

}  // namespace detail

// All or nothing: one symbol without an entry discards the map built so far, so a caller never
// sees a signature that is only partly interpreted.
template <class F>
std::optional<InterpretationMap<F>> polyIntSig(std::int64_t dimension, Interpretation shape, const std::set<F>& symbols) {
    InterpretationMap<F> map;
    for (const auto& f : symbols) {
        auto entry = interpretationEntry(dimension, shape, getId(f), getFArity(f));
        if (!entry) return std::nullopt;
        // The set is walked in ascending order, so the end is the fitting hint as long as the map
        // orders symbols the same way. A poor hint would cost time but not change the result.
        map.emplace_hint(map.end(), f, std::move(*entry));
    }
    return map;
}

// Evaluates a term bottom-up: a variable becomes a polynomial variable, and an application
// substitutes the values of its arguments into the polynomial of its symbol. With [f] = a*X1 + c
// and [g] = b, the term f(g) gives a*b + c. Integer literals and symbols that the map lacks are
// fatal.
template <class F, class V>
Polynomial termToPoly(std::int64_t dimension, const InterpretationMap<F>& map, const trs::Term<F, V>& t) {
    if (t.isV()) {
        const MonVariable v = termVariable(getId(t.var()));
        if (dimension == 1) return P({M(Coef::I(1), {v})});
        // For dimension 3 this is the 3 by 3 identity matrix times the variable. The coefficient
        // has to be a matrix so that it can be multiplied with the matrix coefficients of the
        // symbols around it.
        return P({M(Coef::Mx(diagMatrix(Coef::I(0), Coef::I(1), dimension)), {v})});
    }
    if (t.isIN())
        support::fatalRaw("Error (Interpretations): the number " + std::to_string(t.number()) + " has no interpretation");
    auto it = map.find(t.symbol());
    if (it == map.end()) detail::symbolNotFound(t.symbol());
    const auto& [args, poly] = it->second;
    // Arguments are paired with the interpretation's variables up to the shorter list and
    // interpreted when a monomial first needs them.
    std::map<MonVariable, std::size_t> position;
    const std::size_t paired = std::min(args.size(), t.args().size());
    for (std::size_t i = 0; i < paired; ++i) position.emplace(args[i], i);
    // One slot per paired argument, filled at most once, so an argument used by several monomials
    // is evaluated a single time. The vector is never resized after this, which keeps the
    // references handed out by the lambda below valid.
    std::vector<std::optional<Polynomial>> value(paired);
    auto argument = [&](const MonVariable& y) -> const Polynomial& {
        auto p = position.find(y);
        // Reached when the polynomial mentions a variable outside the paired part, for instance X2
        // when the term supplies one argument only.
        if (p == position.end())
            support::fatalRaw("Error (Interpretations): Variable " + show(y) + " cannot be found.");
        auto& v = value[p->second];
        if (!v) v = termToPoly(dimension, map, t.args()[p->second]);
        return *v;
    };
    std::vector<Polynomial> parts;
    for (const auto& m : poly.monomials) {
        // The coefficient is kept apart as a constant polynomial and multiplied from the left
        // below. Matrix products do not commute, so this order must stay.
        const Polynomial c = P({M(m.coef())});
        if (m.vars.empty()) {
            parts.push_back(c);
            continue;
        }
        std::vector<Polynomial> factors;
        // A variable listed twice in a monomial contributes its value twice, which is how powers
        // such as X1*X1 are expanded.
        for (const auto& y : m.vars) factors.push_back(argument(y));
        parts.push_back(c * multPolys(factors));
    }
    return sumPolys(parts);
}

// A rule is oriented weakly when this polynomial is at least zero, and strictly when it is above
// zero in its constant part.
template <class F, class V>
Polynomial difference(std::int64_t dimension, const InterpretationMap<F>& map, const trs::Term<F, V>& l,
                      const trs::Term<F, V>& r) {
    const Polynomial pl = termToPoly(dimension, map, l);
    return pl + negate(termToPoly(dimension, map, r));
}

template <class F, class V>
Constraint constrCompRule(std::int64_t dimension, bool weak, const InterpretationMap<F>& map, const TermT<F, V>& l,
                          const TermT<F, V>& r) {
    return obtainConstr(weak, difference(dimension, map, l, r).monomials);
}

namespace detail {
// Shared loop behind the strict and weak list versions. No rules means nothing to demand, hence
// EmptyC, and otherwise each rule adds one conjunct in input order.
template <class F, class V>
Constraint ruleList(std::int64_t dimension, bool weak, const InterpretationMap<F>& map, const std::vector<RuleT<F, V>>& rules) {
    if (rules.empty()) return Constraint::EmptyC();
    std::vector<Constraint> cs;
    for (const auto& r : rules) cs.push_back(constrCompRule(dimension, weak, map, r.left, r.right));
    return conjunction(cs);
}

// Orients the heads of all rules strictly first, then each condition weakly as a rule of its own.
// The first argument of orient is the weak flag, so false means strict. Two rules with one
// condition each give four conjuncts: head 1, head 2, condition 1, condition 2.
template <class F, class V, class Orient>
Constraint conditionalList(const std::vector<CRuleT<F, V>>& crules, Orient orient) {
    if (crules.empty()) return Constraint::EmptyC();
    std::vector<Constraint> cs;
    for (const auto& c : crules) cs.push_back(orient(false, c.rule.left, c.rule.right));
    for (const auto& c : crules)
        for (const auto& k : c.conds) {
            const auto rule = trs::fromCondToRule(k);
            cs.push_back(orient(true, rule.left, rule.right));
        }
    return conjunction(cs);
}
}  // namespace detail

template <class F, class V>
Constraint strictConstrCompRules(std::int64_t dimension, const InterpretationMap<F>& map, const std::vector<RuleT<F, V>>& rules) {
    return detail::ruleList(dimension, false, map, rules);
}

template <class F, class V>
Constraint weakConstrCompRules(std::int64_t dimension, const InterpretationMap<F>& map, const std::vector<RuleT<F, V>>& rules) {
    return detail::ruleList(dimension, true, map, rules);
}

template <class F, class V>
Constraint equalConstrCompRules(std::int64_t dimension, const InterpretationMap<F>& map, const std::vector<RuleT<F, V>>& rules) {
    if (rules.empty()) return Constraint::EmptyC();
    std::vector<Constraint> cs;
    for (const auto& r : rules) {
        const Polynomial d = difference(dimension, map, r.left, r.right);
        // Both sides have cancelled to nothing, so there is no coefficient left to constrain.
        if (d.monomials.empty()) {
            cs.push_back(Constraint::EmptyC());
            continue;
        }
        auto constant = std::find_if(d.monomials.begin(), d.monomials.end(), [](const Monomial& m) { return m.vars.empty(); });
        if (constant == d.monomials.end()) {
            cs.push_back(Constraint::And(Constraint::EmptyC(), csVarMonomials(d.monomials)));
            continue;
        }
        // Lifts the constant monomial out and keeps the others in their order, so that the
        // constant and the variable parts can be constrained separately.
        std::vector<Monomial> rest(d.monomials.begin(), constant);
        rest.insert(rest.end(), constant + 1, d.monomials.end());
        cs.push_back(Constraint::And(constrConstMonomialEq(constant->coef()), csVarMonomials(rest)));
    }
    return conjunction(cs);
}

template <class F, class V>
Constraint strictConstrCompCRules(std::int64_t dimension, const InterpretationMap<F>& map, const std::vector<CRuleT<F, V>>& crules) {
    return detail::conditionalList<F, V>(crules, [&](bool weak, const TermT<F, V>& l, const TermT<F, V>& r) {
        return constrCompRule(dimension, weak, map, l, r);
    });
}

// ---------------------------------------------------------------------------------------------
// Monotonicity

namespace detail {
// The index i counts from 1 and must lie between 1 and n, since it is used unchecked. For n = 3
// and i = 2 the result is [0, 1, 0], the exponent vector of the monomial X2.
inline std::vector<std::int64_t> unitVector(std::int64_t n, std::int64_t i) {
    std::vector<std::int64_t> e(static_cast<std::size_t>(n), 0);
    e[static_cast<std::size_t>(i - 1)] = 1;
    return e;
}
inline Polynomial coefficientPolynomial(const MonVariable& u) { return P({M(Coef::I(1), {u})}); }
}  // namespace detail

// Requires the coefficient of every argument to be at least 1, so that a strict decrease in an
// argument is not lost. The linear shape names it by argument position, with entry (1,1) for
// matrices, because that is the component compared strictly. The other shapes name it by exponent
// vector: the second argument of a ternary symbol is {2} in one case and [0, 1, 0] in the other.
// Constants have no arguments and yield EmptyC.
template <class F>
Constraint constrMonotonySymb(std::int64_t dimension, Interpretation shape, const F& f) {
    const std::int64_t n = getFArity(f), id = getId(f);
    if (n < 1) return Constraint::EmptyC();
    std::vector<Constraint> cs;
    for (std::int64_t i = 1; i <= n; ++i) {
        MonVariable u = shape == Interpretation::Linear
                            ? coefficientVariable(id, {i}, dimension == 1 ? std::nullopt : std::optional<IndexPair>(IndexPair{1, 1}))
                            : coefficientVariable(id, detail::unitVector(n, i));
        cs.push_back(Constraint::Geq(detail::coefficientPolynomial(u), cPolInt(1)));
    }
    return conjunction(cs);
}

template <class F>
Constraint constrMonotony(std::int64_t dimension, Interpretation shape, const std::vector<F>& fs) {
    std::vector<Constraint> cs;
    for (const auto& f : fs) {
        Constraint c = constrMonotonySymb(dimension, shape, f);
        // Constants are left out, so the conjunction holds real demands only, and a signature made
        // up of constants yields EmptyC.
        if (!(c == Constraint::EmptyC())) cs.push_back(std::move(c));
    }
    return cs.empty() ? Constraint::EmptyC() : conjunction(cs);
}

// Pins the matrix of each argument to the identity: diagonal entries equal 1, the others 0. A
// unary symbol in dimension 2 gets (1,1) = (2,2) = 1 and (1,2) = (2,1) = 0, and in general there
// are arity times dimension squared equations. Coefficients are addressed by matrix entry
// throughout, so constrCMonotony comes here only for dimensions above 1. Shapes other than linear
// add nothing.
template <class F>
Constraint constrInvMonotonySymb(std::int64_t dimension, Interpretation shape, const F& f) {
    const std::int64_t n = getFArity(f), id = getId(f);
    if (shape != Interpretation::Linear || n < 1) return Constraint::EmptyC();
    std::vector<Constraint> cs;
    for (std::int64_t j = 1; j <= n; ++j)
        for (std::int64_t i = 1; i <= dimension; ++i)
            cs.push_back(Constraint::Eq(detail::coefficientPolynomial(coefficientVariable(id, {j}, IndexPair{i, i})), cPolInt(1)));
    for (std::int64_t j = 1; j <= n; ++j)
        for (std::int64_t i = 1; i <= dimension; ++i)
            for (std::int64_t k = 1; k <= dimension; ++k)
                if (k != i)
                    cs.push_back(Constraint::Eq(detail::coefficientPolynomial(coefficientVariable(id, {j}, IndexPair{i, k})), cPolInt(0)));
    return cs.empty() ? Constraint::EmptyC() : conjunction(cs);
}

template <class F>
Constraint constrCMonotony(std::int64_t dimension, Interpretation shape, const std::vector<F>& fs) {
    // Scalars need no condition on matrix entries, so plain monotonicity is enough here.
    if (dimension <= 1) return constrMonotony(dimension, shape, fs);
    if (fs.empty()) return Constraint::EmptyC();
    std::vector<Constraint> cs;
    for (const auto& f : fs)
        cs.push_back(Constraint::And(constrMonotonySymb(dimension, shape, f), constrInvMonotonySymb(dimension, shape, f)));
    return conjunction(cs);
}

// Asks that the constant part of f exceeds bound strictly; for matrices in the linear shape this
// concerns entry (1,1) alone. The linear shape stores the constant at index {0}, the others at the
// all-zero exponent vector. That vector has at least one element, so a symbol without arguments is
// addressed as [0] rather than by an empty index.
template <class F>
Constraint grConstantSymbol(std::int64_t dimension, Interpretation shape, const F& f, std::int64_t bound) {
    const std::int64_t n = getFArity(f), id = getId(f);
    MonVariable u = shape == Interpretation::Linear
                        ? coefficientVariable(id, {0}, dimension == 1 ? std::nullopt : std::optional<IndexPair>(IndexPair{1, 1}))
                        : coefficientVariable(id, std::vector<std::int64_t>(static_cast<std::size_t>(std::max<std::int64_t>(n, 1)), 0));
    return Constraint::Gr(detail::coefficientPolynomial(u), cPolInt(bound));
}

// ---------------------------------------------------------------------------------------------
// Conditional rules by Farkas' lemma

namespace detail {

// Coefficient table of a polynomial: (variable list, coefficient polynomial) in order of first
// occurrence, and the sum of the constant parts.
struct CoefficientTable {
    std::vector<std::pair<std::vector<MonVariable>, Polynomial>> entries;
    Polynomial constant;
};

// A coefficient of kind X already wraps a polynomial and is unwrapped; others are lifted to a
// constant polynomial. Either way the table holds plain polynomials that can be added and
// multiplied.
inline Polynomial coefficientOf(const Monomial& m) {
    if (m.coef().kind() == Coef::Kind::X) return m.coef().poly();
    return P({M(m.coef())});
}

// Groups the monomials by their variable list: 2x + 3 + 4x + 1 becomes the entry ([x], 2 + 4) and
// the given constant plus 3 + 1. The caller passes a zero of the right shape as the starting
// constant, because a column vector cannot start from a scalar zero.
inline CoefficientTable coefficientTable(const Polynomial& p, Polynomial constant) {
    CoefficientTable t{{}, std::move(constant)};
    for (const auto& m : p.monomials) {
        Polynomial q = coefficientOf(m);
        if (m.vars.empty()) {
            t.constant = t.constant + q;
            continue;
        }
        auto it = std::find_if(t.entries.begin(), t.entries.end(), [&](const auto& e) { return e.first == m.vars; });
        if (it != t.entries.end()) it->second = it->second + q;
        else t.entries.emplace_back(m.vars, std::move(q));
    }
    return t;
}

// The table's values on every key of keys (ascending), starting from zero.
inline std::vector<Polynomial> complete(const CoefficientTable& t, const std::map<std::vector<MonVariable>, Polynomial>& keys) {
    // The copy brings the zeros and the key order, so position j means the same variable list in
    // every table completed with the same keys. With keys [x] and [y], a table holding only 3 for
    // [y] yields zero and then 3.
    std::map<std::vector<MonVariable>, Polynomial> values = keys;
    for (const auto& [key, p] : t.entries) {
        auto it = values.find(key);
        // The keys must cover the table; the Farkas method ensures this by collecting them from
        // the rule and all conditions first.
        if (it == values.end()) {
            std::string list;
            for (std::size_t i = 0; i < key.size(); ++i) list += (i ? "," : "") + show(key[i]);
            support::fatalRaw("Error (Interpretations): var [" + list + "] not found");
        }
        it->second = p + it->second;
    }
    std::vector<Polynomial> out;
    for (auto& [key, v] : values) out.push_back(std::move(v));
    return out;
}

}  // namespace detail

// Farkas' lemma in its affine form over the values of the rule's variables: the conditions
// [s_i] - [t_i] >= 0, weighted by the multipliers and summed, must be dominated by [l] - [r]
// on every monomial (a_j >= Q_j) and reach its constant part. Comparing the monomials by >=
// rather than = is sound because term values are never negative: these reduction pairs
// interpret into the natural numbers (or the non-negative rationals). A negative
// multiplier would break the argument, so every multiplier (every entry of a multiplier
// matrix) is required to be non-negative here, whatever coefficient domain the solver is given.
template <class F, class V>
WithSymbols<F> constrCompCRuleFarkas(support::Counter& counter, std::int64_t n, const F& /*margin*/,
                                     const Builder<F>& builder, const CRuleT<F, V>& rule) {
    using T = TermT<F, V>;
    const T& l = rule.rule.left;
    const T& r = rule.rule.right;
    // Without conditions there is nothing to weight, so the rule is oriented weakly as it stands
    // and no number is taken from the counter.
    if (rule.conds.empty()) {
        auto base = builder({});
        if (!base) return {Constraint::FailC(), {}};
        return {constrCompRule(n, true, *base, l, r), {}};
    }
    const F& root = detail::rootSymbol(l);
    std::vector<F> symbols;
    // One multiplier per condition. In dimension 1 it is a constant whose value is the multiplier;
    // above that it is a unary symbol whose coefficient matrix is the multiplier.
    for (std::size_t i = 0; i < rule.conds.size(); ++i) {
        const std::int64_t g = counter.getInt();
        symbols.push_back(detail::freshSymbol(root, g, "lambda" + std::to_string(g), n == 1 ? 0 : 1));
    }
    auto base = builder({});
    if (!base) return {Constraint::FailC(), symbols};
    // Two zeros are needed for matrices, since sums must agree in shape: constant parts are n by 1
    // columns, while the coefficients of variables are n by n.
    const Polynomial zeroConstant = n == 1 ? zeroPolynomial() : P({M(Coef::Mx(buildMatrix({n, 1}, std::vector<Coef>(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)), Coef::I(0)))))});
    const Polynomial zeroKey = n == 1 ? zeroPolynomial() : P({M(Coef::Mx(diagMatrix(Coef::I(0), Coef::I(0), n)))});

    std::vector<detail::CoefficientTable> conditions;
    for (const auto& k : rule.conds) conditions.push_back(detail::coefficientTable(difference(n, *base, trs::lcond(k), trs::rcond(k)), zeroConstant));
    const detail::CoefficientTable ruleTable = detail::coefficientTable(difference(n, *base, l, r), zeroConstant);

    // Gathers the variable lists of the rule and of all conditions. One that occurs in a condition
    // only must still be compared, with zero on the side of the rule.
    std::map<std::vector<MonVariable>, Polynomial> keys;
    for (const auto& [key, p] : ruleTable.entries) keys.emplace(key, zeroKey);
    for (const auto& t : conditions)
        for (const auto& [key, p] : t.entries) keys.emplace(key, zeroKey);
    const std::vector<Polynomial> a = detail::complete(ruleTable, keys);
    std::vector<std::vector<Polynomial>> A;                            // A[i][j]: condition i, key j.
    for (const auto& t : conditions) A.push_back(detail::complete(t, keys));
    // Moves the constants across the inequality: a condition A*x + c >= 0 reads A*x >= b with b =
    // -c, and the rule likewise a*x >= d. For the condition x - 2 and the rule 3x - 5 this gives A
    // = 1, b = 2, a = 3 and d = 5.
    std::vector<Polynomial> b;
    for (const auto& t : conditions) b.push_back(t.constant * detail::minusOne());
    const Polynomial d = ruleTable.constant * detail::minusOne();

    std::vector<Constraint> cs;
    if (n == 1) {
        std::vector<Polynomial> u;
        for (const auto& m : symbols) {
            auto ext = builder({m});
            if (!ext) return {Constraint::FailC(), symbols};
            Polynomial p = termToPoly(1, *ext, T::F(m, {}));
            // A multiplier that comes back as one constant monomial wrapping a polynomial is
            // unwrapped, so that the products below work on the unknown itself.
            if (p.monomials.size() == 1 && p.monomials.front().vars.empty() && p.monomials.front().coef().kind() == Coef::Kind::X)
                p = p.monomials.front().coef().poly();
            u.push_back(std::move(p));
        }
        // The weighted bounds must reach the bound of the rule. With b = 2 and d = 5 from the
        // example above, the multiplier u = 3 gives 6 >= 5.
        Polynomial B = zeroPolynomial();
        for (std::size_t i = 0; i < u.size(); ++i) B = B + u[i] * b[i];
        cs.push_back(Constraint::Geq(B, d));
        // For each variable list the rule must have at least the weighted sum of the condition
        // coefficients. In the example a = 3 and u*A = 3*1, so u = 3 meets this with equality,
        // whereas u = 4 would fail.
        for (std::size_t j = 0; j < a.size(); ++j) {
            Polynomial Q = zeroPolynomial();
            for (std::size_t i = 0; i < u.size(); ++i) Q = Q + A[i][j] * u[i];
            cs.push_back(Constraint::Geq(a[j], Q));
        }
        for (const auto& ui : u) cs.push_back(Constraint::Geq(ui, zeroPolynomial()));
        return {conjunction(cs), symbols};
    }

    // Matrix multipliers, read off m(x) for the least variable x of the rule (any variable serves).
    std::set<V> vs = trs::vars(l);
    vs.merge(trs::vars(r));
    for (const auto& k : rule.conds) {
        vs.merge(trs::vars(trs::lcond(k)));
        vs.merge(trs::vars(trs::rcond(k)));
    }
    // A rule without variables still needs an argument for the unary multiplier. A
    // default-constructed V will do, because only the matrix in front of it is read.
    const V x = vs.empty() ? V{} : *vs.begin();
    std::vector<Polynomial> W;
    for (const auto& m : symbols) {
        auto ext = builder({m});
        if (!ext) return {Constraint::FailC(), symbols};
        // The interpretation of m(x) is a matrix times x plus a constant part; filterLambda keeps
        // the matrix and drops the rest.
        W.push_back(filterLambda(termToPoly(n, *ext, T::F(m, {T::V(x)})).monomials));
    }
    // Index 0 exists because rules without conditions have returned above. The n by n matrix
    // stands left of the n by 1 column; the product would not fit the other way round.
    Polynomial Vsum = transposeLambda(W[0]) * b[0];
    for (std::size_t i = 1; i < W.size(); ++i) Vsum = Vsum + transposeLambda(W[i]) * b[i];
    cs.push_back(geMatrix(n, Vsum.monomials, d.monomials));
    for (std::size_t j = 0; j < a.size(); ++j) {
        Polynomial Q = A[0][j] * W[0];
        for (std::size_t i = 1; i < W.size(); ++i) Q = Q + A[i][j] * W[i];
        cs.push_back(geMatrixT(n, a[j].monomials, Q.monomials));
    }
    // The matrix counterpart of the bounds on u in dimension 1, posed as a comparison with an
    // empty list of monomials.
    for (const auto& w : W) cs.push_back(geMatrixT(n, w.monomials, {}));
    return {conjunction(cs), symbols};
}

namespace detail {
// Runs one on each rule and joins the results, with symbols listed in rule order. A rule that
// yields FailC does not end the loop: later rules are still handled and still draw their numbers
// from the counter.
template <class F, class V, class One>
WithSymbols<F> conditionalRules(const std::vector<CRuleT<F, V>>& rules, One one) {
    if (rules.empty()) return {Constraint::EmptyC(), {}};
    std::vector<Constraint> cs;
    std::vector<F> symbols;
    for (const auto& rule : rules) {
        auto [c, s] = one(rule);
        cs.push_back(std::move(c));
        symbols.insert(symbols.end(), s.begin(), s.end());
    }
    return {conjunction(cs), std::move(symbols)};
}
}  // namespace detail

template <class F, class V>
WithSymbols<F> weakConstrCompCRulesFarkas(support::Counter& counter, std::int64_t dimension, const F& margin,
                                          const Builder<F>& builder, const std::vector<CRuleT<F, V>>& rules) {
    // All rules share one counter, which keeps the multipliers of different rules apart.
    return detail::conditionalRules<F, V>(rules, [&](const CRuleT<F, V>& rule) {
        return constrCompCRuleFarkas<F, V>(counter, dimension, margin, builder, rule);
    });
}

// ---------------------------------------------------------------------------------------------
// Conditional rules with fresh condition symbols, and homogenised

namespace detail {

// The difference [p(l)] - [p(r)] - [q(s..)] + [q(t..)] with fresh p, q, the two sums in the
// order the method states; none when a builder gives no map.
template <class F, class V>
std::optional<Polynomial> freshPQDifference(support::Counter& counter, std::int64_t dimension, const Builder<F>& builder,
                                            const CRuleT<F, V>& rule, bool homogenised, std::vector<F>& symbols) {
    using T = TermT<F, V>;
    const F& root = rootSymbol(rule.rule.left);
    // Both numbers are drawn before anything can fail. The first appears in both names and the
    // second serves only as the identifier of q: drawing 7 and 8 gives pvar7 with identifier 7 and
    // qvar7 with identifier 8.
    const std::int64_t a = counter.getInt();
    const std::int64_t b = counter.getInt();
    const F p = freshSymbol(root, a, "pvar" + std::to_string(a), 1);
    const F q = freshSymbol(root, b, "qvar" + std::to_string(a), static_cast<std::int64_t>(rule.conds.size()));
    // Set before the builder is asked, so the caller can return the symbols along with FailC even
    // when there is no map.
    symbols = {p, q};
    auto withP = builder({p});
    auto withQ = builder({q});
    if (!withP || !withQ) return std::nullopt;
    std::vector<T> ss, ts;
    for (const auto& k : rule.conds) {
        ss.push_back(trs::lcond(k));
        ts.push_back(trs::rcond(k));
    }
    // Each map is extended by one fresh symbol only, so terms headed by p need withP and those
    // headed by q need withQ.
    const Polynomial A = termToPoly(dimension, *withP, T::F(p, {rule.rule.left}));
    const Polynomial B = termToPoly(dimension, *withP, T::F(p, {rule.rule.right}));
    const Polynomial C = termToPoly(dimension, *withQ, T::F(q, ss));
    const Polynomial E = termToPoly(dimension, *withQ, T::F(q, ts));
    // Demanding that this be at least zero says that the drop from p(l) to p(r) covers the drop
    // from q(s..) to q(t..). Both branches denote the same value and differ only in how the sums
    // are grouped.
    if (!homogenised) return ((A + negate(B)) + negate(C)) + E;
    const Polynomial first = C + negate(E);
    const Polynomial second = A + negate(B);
    return second + negate(first);
}

}  // namespace detail

template <class F, class V>
WithSymbols<F> constrCompCRuleFreshPQ(support::Counter& counter, std::int64_t dimension, bool weak,
                                      const Builder<F>& builder, const CRuleT<F, V>& rule) {
    // An unconditional rule needs neither p nor q: it is compared directly, and the counter stays
    // untouched.
    if (rule.conds.empty()) {
        auto base = builder({});
        if (!base) return {Constraint::FailC(), {}};
        return {constrCompRule(dimension, weak, *base, rule.rule.left, rule.rule.right), {}};
    }
    std::vector<F> symbols;
    auto d = detail::freshPQDifference(counter, dimension, builder, rule, false, symbols);
    if (!d) return {Constraint::FailC(), symbols};
    // The weak flag decides only how the constant part is compared, with zero allowed or excluded.
    return {obtainConstr(weak, d->monomials), symbols};
}

template <class F, class V>
WithSymbols<F> weakConstrCompCRulesFreshPQ(support::Counter& counter, std::int64_t dimension, const F& /*margin*/,
                                           const Builder<F>& builder, const std::vector<CRuleT<F, V>>& rules) {
    return detail::conditionalRules<F, V>(rules, [&](const CRuleT<F, V>& rule) {
        return constrCompCRuleFreshPQ<F, V>(counter, dimension, true, builder, rule);
    });
}

// Differs from constrCompRule only in the last step: the same difference goes to
// homogenisedConstr, which splits it before constraining the pieces.
template <class F, class V>
Constraint constrCompRuleZHomog(std::int64_t dimension, bool weak, const InterpretationMap<F>& map, const TermT<F, V>& l,
                                const TermT<F, V>& r) {
    return homogenisedConstr(weak, difference(dimension, map, l, r));
}

template <class F, class V>
Constraint strictConstrCompCRulesZHomog(std::int64_t dimension, const InterpretationMap<F>& map,
                                        const std::vector<CRuleT<F, V>>& crules) {
    return detail::conditionalList<F, V>(crules, [&](bool weak, const TermT<F, V>& l, const TermT<F, V>& r) {
        return constrCompRuleZHomog(dimension, weak, map, l, r);
    });
}

template <class F, class V>
WithSymbols<F> weakConstrCompCRulesZHomog(support::Counter& counter, std::int64_t dimension, const Builder<F>& builder,
                                          const std::vector<CRuleT<F, V>>& rules) {
    // The return type is spelled out because the braced returns below give the compiler nothing to
    // deduce it from.
    return detail::conditionalRules<F, V>(rules, [&](const CRuleT<F, V>& rule) -> WithSymbols<F> {
        if (rule.conds.empty()) {
            auto base = builder({});
            if (!base) return {Constraint::FailC(), {}};
            // Rules without conditions take the plain comparison here, not the homogenised one, so
            // no splitting happens for them.
            return {constrCompRule(dimension, true, *base, rule.rule.left, rule.rule.right), {}};
        }
        std::vector<F> symbols;
        auto d = detail::freshPQDifference(counter, dimension, builder, rule, true, symbols);
        if (!d) return {Constraint::FailC(), symbols};
        return {homogenisedConstr(true, *d), symbols};
    });
}

}  // namespace constraint::rp
