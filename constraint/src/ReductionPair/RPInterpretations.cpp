/*
 * Creates polynomial interpretations with open coefficients and turns polynomial differences into
 * constraints that make them nonnegative, positive or zero. interpretationEntry picks a symbol's
 * monomials from shape, dimension and arity, and gives each coefficient or matrix entry its own
 * variable. For a difference, obtainConstr separates the constant from the monomials with
 * variables, and their coefficients are flattened into polynomials to compare with 0. The Farkas
 * helpers instead compare two constant matrices entry by entry; filterLambda and transposeLambda
 * bring multipliers into the single-matrix form that those comparisons accept.
 */
#include "constraint/ReductionPair/RPInterpretations.hpp"
#include "constraint/Texts.hpp"

#include "constraint/Polynomials.hpp"

namespace constraint::rp {

support::Doc pPrint(Interpretation i) {
    switch (i) {
    case Interpretation::Linear: return support::text("Linear");
    case Interpretation::Simple: return support::text("Simple");
    case Interpretation::SimpleMixed: return support::text("Simple mixed");
    // The display text differs from the enumerator name, which showsPrec writes.
    case Interpretation::Arbitrary: return support::text("Quadratic");
    }
    return support::empty();
}

support::Doc pPrint(Coefficients c) {
    switch (c) {
    case Coefficients::NoRational: return support::text("Natural Numbers");
    case Coefficients::Integer: return support::text("Integer Numbers");
    case Coefficients::Rational: return support::text("All rationals");
    }
    return support::empty();
}

void showsPrec(support::ShowWriter& w, int, Interpretation i) {
    // Indexed by the enumerator's value, so the order here must follow the enum's declaration.
    static const char* names[] = {"Linear", "Simple", "SimpleMixed", "Arbitrary"};
    w << names[static_cast<int>(i)];
}

void showsPrec(support::ShowWriter& w, int, Coefficients c) {
    static const char* names[] = {"NoRational", "Integer", "Rational"};
    w << names[static_cast<int>(c)];
}

// ---------------------------------------------------------------------------------------------

MonVariable coefficientVariable(std::int64_t symbolId, std::vector<std::int64_t> index, std::optional<IndexPair> entry) {
    // The index tells one symbol's coefficients apart, and entry, when given, names the cell
    // inside a matrix coefficient: symbol 3 yields the name f3, for instance with index {1} and
    // entry (1, 2).
    return VM("f" + std::to_string(symbolId), std::move(index), entry);
}

std::vector<MonVariable> argumentVariables(std::int64_t arity) {
    if (arity < 1) return {};
    // A sole argument is plain X; from two on they are X1, X2 and so forth.
    if (arity == 1) return {VM("X")};
    std::vector<MonVariable> out;
    for (std::int64_t i = 1; i <= arity; ++i) out.push_back(VM("X" + std::to_string(i)));
    return out;
}

Monomial constantMonomial(std::int64_t symbolId, PolyCoef kind) {
    switch (kind.kind) {
    case PolyCoef::Kind::NormCoef: return M(openCoef(coefficientVariable(symbolId, {0})));
    case PolyCoef::Kind::VectorCoef: {
        std::vector<Coef> entries;
        // Size 2 gives a column with separate unknowns at (1,1) and (2,1), both under index {0}.
        for (const auto& rc : getIdxMatrix({kind.size, 1})) entries.push_back(openCoef(coefficientVariable(symbolId, {0}, rc)));
        return M(Coef::Mx(buildMatrix({kind.size, 1}, entries)));
    }
    case PolyCoef::Kind::SqrtMxCoef: break;
    }
    support::fatalRaw("Error in RPProcessor.constantMonomial");
}

std::vector<std::vector<std::int64_t>> exponentVectors(std::int64_t base, std::int64_t length) {
    std::int64_t count = 1;
    // The number of vectors, base^length, is checked for overflow before space is reserved; base 3
    // and length 2 give 9 vectors.
    for (std::int64_t i = 0; i < length; ++i) count = mulChecked(count, base, "Error (Interpretations): ");
    std::vector<std::vector<std::int64_t>> out;
    out.reserve(static_cast<std::size_t>(count));
    // Written in the given base, j supplies the exponents as digits from 0 to base - 1. Small
    // values have fewer digits than length, hence the zeros.
    for (std::int64_t j = 0; j < count; ++j) out.push_back(addZeros(static_cast<std::size_t>(length), intToBase(base, j)));
    return out;
}

namespace {

// How many monomials base^length would give, or none beyond the limit.
bool familyFits(std::int64_t base, std::int64_t length) {
    std::size_t count = 1;
    for (std::int64_t i = 0; i < length; ++i) {
        count *= static_cast<std::size_t>(base);
        // Testing after each factor stops large arities early, before the product can grow far
        // past the limit.
        if (count > maxInterpretationMonomials) return false;
    }
    return true;
}

std::vector<Monomial> exponentMonomials(std::int64_t id, std::int64_t base, const std::vector<MonVariable>& args) {
    // An exponent vector becomes repeated variables and also serves as the coefficient's index:
    // {2, 1} gives X1*X1*X2 under index {2, 1}. The constant of a two-argument symbol thus has
    // index {0, 0}, not the {0} that constantMonomial uses.
    std::vector<Monomial> out;
    for (const auto& e : exponentVectors(base, static_cast<std::int64_t>(args.size()))) {
        std::vector<MonVariable> vars;
        for (std::size_t i = 0; i < e.size(); ++i)
            for (std::int64_t k = 0; k < e[i]; ++k) vars.push_back(args[i]);
        out.push_back(M(openCoef(coefficientVariable(id, e)), std::move(vars)));
    }
    return out;
}

}  // namespace

std::optional<InterpretationEntry> interpretationEntry(std::int64_t dimension, Interpretation shape, std::int64_t id,
                                                       std::int64_t arity) {
    const std::vector<MonVariable> args = argumentVariables(arity);
    // Only the linear shape uses matrices; the other shapes get scalar coefficients whatever the
    // dimension.
    const bool matrices = shape == Interpretation::Linear && dimension != 1;
    if (arity < 1) {
        const PolyCoef kind = matrices ? PolyCoef{PolyCoef::Kind::VectorCoef, dimension} : PolyCoef{};
        return InterpretationEntry{args, P({constantMonomial(id, kind)})};
    }
    std::vector<Monomial> ms;
    switch (shape) {
    case Interpretation::Linear:
        if (!matrices) {
            ms.push_back(constantMonomial(id, {}));
            // Index 0 belongs to the constant, so argument i has coefficient index i but sits at
            // args[i - 1]. Arity 2 yields a + b*X1 + c*X2 with three separate unknowns.
            for (std::int64_t i = 1; i <= arity; ++i)
                ms.push_back(M(openCoef(coefficientVariable(id, {i})), {args[static_cast<std::size_t>(i - 1)]}));
        } else {
            // The constant is a column vector and each argument gets a square matrix, so matrix
            // times argument vector plus constant is again a column.
            ms.push_back(constantMonomial(id, {PolyCoef::Kind::VectorCoef, dimension}));
            for (std::int64_t i = 1; i <= arity; ++i) {
                std::vector<Coef> entries;
                for (const auto& rc : getIdxSqrtMatrix(dimension)) entries.push_back(openCoef(coefficientVariable(id, {i}, rc)));
                ms.push_back(M(Coef::Mx(buildMatrix({dimension, dimension}, entries)), {args[static_cast<std::size_t>(i - 1)]}));
            }
        }
        break;
    case Interpretation::SimpleMixed:
        if (arity == 1) {
            // One argument gets exponents 0, 1 and 2, that is a + b*X + c*X*X; more arguments take
            // the Simple form below.
            for (std::int64_t e = 0; e <= 2; ++e)
                ms.push_back(M(openCoef(coefficientVariable(id, {e})), std::vector<MonVariable>(static_cast<std::size_t>(e), args[0])));
            break;
        }
        [[fallthrough]];
    case Interpretation::Simple:
        // Exponents are 0 or 1, so arity 2 covers 1, X1, X2 and X1*X2. The limit is tested first
        // because exponentMonomials builds all 2^arity monomials at once.
        if (!familyFits(2, arity)) return std::nullopt;
        ms = exponentMonomials(id, 2, args);
        break;
    case Interpretation::Arbitrary:
        // Exponents run from 0 to 2 per argument, so arity 2 already gives 9 monomials.
        if (!familyFits(3, arity)) return std::nullopt;
        ms = exponentMonomials(id, 3, args);
        break;
    }
    return InterpretationEntry{args, P(std::move(ms))};
}

MonVariable termVariable(std::int64_t variableId) { return VM("v" + std::to_string(variableId)); }

Polynomial zeroPolynomial() { return cPolInt(0); }

// ---------------------------------------------------------------------------------------------
// Constraints of a difference

namespace {

// The polynomial a constraint speaks of for one coefficient or matrix entry.
Polynomial component(const Coef& c) {
    // An open coefficient already carries its polynomial; other kinds are wrapped in a monomial
    // first.
    if (c.kind() == Coef::Kind::X) return c.poly();
    return P({M(c)});
}

void components(const Coef& c, std::vector<Polynomial>& out) {
    if (c.kind() == Coef::Kind::Mx) {
        // A matrix contributes one polynomial per entry, so that it can be constrained cell by
        // cell.
        for (const auto& e : c.matrix().entries()) components(e, out);
        return;
    }
    out.push_back(component(c));
}

Constraint conjunctionOrEmpty(const std::vector<Constraint>& cs) { return cs.empty() ? Constraint::EmptyC() : conjunction(cs); }

}  // namespace

// Requires each coefficient here to be at least 0, which keeps these terms from turning negative
// as long as the arguments are nonnegative.
Constraint csVarMonomials(const std::vector<Monomial>& ms) {
    std::vector<Polynomial> comps;
    for (const auto& m : ms) components(m.coef(), comps);
    std::vector<Constraint> cs;
    for (auto& p : comps) cs.push_back(Constraint::Geq(std::move(p), zeroPolynomial()));
    return conjunctionOrEmpty(cs);
}

Constraint constrConstMonomial(bool weak, const Coef& c) {
    auto compare = [weak](Polynomial p) {
        return weak ? Constraint::Geq(std::move(p), zeroPolynomial()) : Constraint::Gr(std::move(p), zeroPolynomial());
    };
    if (c.kind() != Coef::Kind::Mx) return compare(component(c));
    // Only the first component of a vector or matrix constant must be strictly positive.
    const Matrix<Coef>& m = c.matrix();
    // Strict and weak differ in a single conjunct: for a column (a, b) the strict form is a > 0
    // and b >= 0, the weak form a >= 0 and b >= 0.
    std::vector<Constraint> cs;
    for (const auto& [i, j] : getIdxMatrix(m.upper())) {
        Polynomial p = component(m.at(i, j));
        cs.push_back(i == 1 && j == 1 ? compare(std::move(p)) : Constraint::Geq(std::move(p), zeroPolynomial()));
    }
    // No entries: the constant is nothing, which is not greater than 0.
    if (cs.empty()) return weak ? Constraint::EmptyC() : Constraint::FailC();
    return conjunction(cs);
}

Constraint constrConstMonomialEq(const Coef& c) {
    if (c.kind() != Coef::Kind::Mx) return Constraint::Eq(component(c), zeroPolynomial());
    std::vector<Constraint> cs;
    // Equality has no special first cell: every entry must be 0.
    for (const auto& e : c.matrix().entries()) cs.push_back(Constraint::Eq(component(e), zeroPolynomial()));
    return conjunctionOrEmpty(cs);
}

Constraint obtainConstr(bool weak, const std::vector<Monomial>& d) {
    // An empty difference is 0, which is at least 0 but not greater than 0.
    if (d.empty()) return weak ? Constraint::EmptyC() : Constraint::FailC();
    auto constant = std::find_if(d.begin(), d.end(), [](const Monomial& m) { return m.vars.empty(); });
    // Without a constant monomial the constant is 0, so the strict case fails whatever the other
    // coefficients are.
    if (constant == d.end()) return Constraint::And(weak ? Constraint::EmptyC() : Constraint::FailC(), csVarMonomials(d));
    std::vector<Monomial> rest(d.begin(), constant);
    rest.insert(rest.end(), constant + 1, d.end());
    // In the strict case 2*X + 1 becomes And(1 > 0, 2 >= 0).
    return Constraint::And(constrConstMonomial(weak, constant->coef()), csVarMonomials(rest));
}

Constraint homogenisedConstr(bool weak, const Polynomial& d) {
    auto pieces = splitQuantitities(homogenization(d));
    if (!pieces) return Constraint::FailC();
    std::vector<Constraint> cs;
    // The strict or weak demand applies to each piece separately, and all pieces must meet it.
    for (const auto& p : *pieces) cs.push_back(obtainConstr(weak, p.monomials));
    return conjunction(cs);
}

// ---------------------------------------------------------------------------------------------
// Matrix comparisons of the Farkas method

namespace {

std::optional<Matrix<Coef>> singleMatrix(const std::vector<Monomial>& ms) {
    // A matrix multiplied by a variable does not qualify, nor does a sum of several monomials.
    if (ms.size() == 1 && ms.front().vars.empty() && ms.front().coef().kind() == Coef::Kind::Mx) return ms.front().coef().matrix();
    return std::nullopt;
}

Monomial zeroMatrixMonomial(IndexPair shape) {
    return M(Coef::Mx(buildMatrix(shape, std::vector<Coef>(constraint::detail::cells(shape), Coef::I(0)))));
}

Constraint compareMatrices(bool byColumns, std::int64_t n, std::vector<Monomial> x, std::vector<Monomial> y) {
    if (x.empty()) {
        // Nothing on the left is the zero of the right side's shape (a vector against a vector).
        auto b = singleMatrix(y);
        x = {zeroMatrixMonomial(b ? b->upper() : IndexPair{n, n})};
    }
    auto a = singleMatrix(x);
    auto b = singleMatrix(y);
    if (a && !b && y.empty()) {
        y = {zeroMatrixMonomial({n, n})};
        b = singleMatrix(y);
    }
    if (!a || !b) support::fatalRaw("Error (Interpretations): matrix comparison of operands that are not single matrices");
    std::vector<Constraint> cs;
    auto entry = [&](std::int64_t i, std::int64_t j) {
        cs.push_back(Constraint::Geq(component(a->at(i, j)), component(b->at(i, j))));
    };
    // Only the order of the conjuncts differs: for a 2x2 matrix, going by columns gives (1,1),
    // (2,1), (1,2), (2,2). Since Constraint equality is order-sensitive, geMatrix and geMatrixT
    // are not interchangeable.
    if (byColumns) {
        for (std::int64_t j = 1; j <= a->columns(); ++j)
            for (std::int64_t i = 1; i <= a->rows(); ++i) entry(i, j);
    } else {
        for (std::int64_t i = 1; i <= a->rows(); ++i)
            for (std::int64_t j = 1; j <= a->columns(); ++j) entry(i, j);
    }
    return conjunctionOrEmpty(cs);
}

}  // namespace

Constraint geMatrix(std::int64_t n, std::vector<Monomial> x, std::vector<Monomial> y) {
    return compareMatrices(true, n, std::move(x), std::move(y));
}

Constraint geMatrixT(std::int64_t n, std::vector<Monomial> x, std::vector<Monomial> y) {
    return compareMatrices(false, n, std::move(x), std::move(y));
}

Polynomial filterLambda(const std::vector<Monomial>& ms) {
    for (const auto& m : ms) {
        // Constants are skipped and the first monomial with a variable decides: from v + F*X the
        // result is F alone. Its variable is left off because singleMatrix accepts only
        // variable-free monomials.
        if (m.vars.empty()) continue;
        if (m.coef().kind() != Coef::Kind::Mx) break;
        return P({M(m.coef())});
    }
    support::fatalRaw("Error (Interpretations): the multiplier's interpretation has no matrix coefficient");
}

Polynomial transposeLambda(const Polynomial& p) {
    auto a = singleMatrix(p.monomials);
    if (!a) support::fatalRaw("Error (Interpretations): a multiplier that is not a single matrix");
    // Rows and columns swap: [[a, b], [c, d]] becomes [[a, c], [b, d]].
    return P({M(Coef::Mx(transpose(*a)))});
}

}  // namespace constraint::rp
