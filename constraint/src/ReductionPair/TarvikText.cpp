// The reduction-pair coefficient constraints as tarvik's formula, its text and its check.

#include "constraint/ReductionPair/TarvikText.hpp"

#include <algorithm>
#include <set>

#include "support/Fatal.hpp"

namespace constraint::rp {

namespace {

using Kind = Constraint::Kind;

// Defined by exclusion, so a kind added to Constraint later counts as a comparison here, and
// kindOf would turn it into Eq.
bool isComparison(Kind k) { return k != Kind::EmptyC && k != Kind::FailC && k != Kind::And && k != Kind::Or; }

// Repeats are filtered only within this polynomial, as seen starts empty on each call. Unknowns
// inside open coefficients are not collected.
void polynomialUnknowns(const Polynomial& p, std::vector<MonVariable>& out) {
    std::vector<MonVariable> seen;
    for (const Monomial& m : p.monomials)
        for (const MonVariable& u : m.vars)
            if (std::find(seen.begin(), seen.end(), u) == seen.end()) seen.push_back(u);
    out.insert(out.end(), seen.begin(), seen.end());
}

// Iterative: constraints of many conjuncts nest deeply on one side.
template <class Visit>
void walkComparisons(const Constraint& c, Visit visit) {
    std::vector<const Constraint*> stack = {&c};
    while (!stack.empty()) {
        const Constraint* k = stack.back();
        stack.pop_back();
        if (k->is(Kind::And) || k->is(Kind::Or)) {
            // The right side is pushed first so that the left is popped first. This left-to-right
            // order decides how unknownList numbers the unknowns.
            stack.push_back(&k->right());
            stack.push_back(&k->left());
        } else if (isComparison(k->kind())) {
            visit(*k);
        }
    }
}

// "above": the monomial comparison answers greater.
bool above(const Monomial& a, const Monomial& b) { return monomialCompare(a, b) == std::weak_ordering::greater; }

// Runs and pairwise merges, exactly as the text's order is defined for any comparison outcome.
std::vector<Monomial> mergeSorted(const std::vector<Monomial>& xs) {
    // Splits the input into runs that are already ordered, then merges neighbours until one is
    // left. With numbers for monomials, 3, 1, 2 gives the runs [1, 3] and [2], then [1, 2, 3].
    // Since monomialCompare can give the same answer in both directions, a different sorting
    // method could produce a different text.
    std::vector<std::vector<Monomial>> runs;
    std::size_t i = 0;
    while (i < xs.size()) {
        if (i + 1 == xs.size()) {
            runs.push_back({xs[i]});
            break;
        }
        std::vector<Monomial> run = {xs[i], xs[i + 1]};
        i += 2;
        // Only a strictly descending run is reversed, so monomials that do not compare as above
        // each other keep their input order.
        if (above(run[0], run[1])) {
            while (i < xs.size() && above(run.back(), xs[i])) run.push_back(xs[i++]);
            std::reverse(run.begin(), run.end());
        } else {
            while (i < xs.size() && !above(run.back(), xs[i])) run.push_back(xs[i++]);
        }
        runs.push_back(std::move(run));
    }
    if (runs.empty()) return {};
    while (runs.size() > 1) {
        std::vector<std::vector<Monomial>> next;
        for (std::size_t k = 0; k + 1 < runs.size(); k += 2) {
            const auto& a = runs[k];
            const auto& b = runs[k + 1];
            std::vector<Monomial> merged;
            // The later run's monomial goes first only if the earlier run's is above it; otherwise
            // the earlier run has precedence, which keeps the merge stable.
            std::size_t x = 0, y = 0;
            while (x < a.size() && y < b.size()) merged.push_back(above(a[x], b[y]) ? b[y++] : a[x++]);
            merged.insert(merged.end(), a.begin() + static_cast<std::ptrdiff_t>(x), a.end());
            merged.insert(merged.end(), b.begin() + static_cast<std::ptrdiff_t>(y), b.end());
            next.push_back(std::move(merged));
        }
        // An odd run at the end has no partner and moves unmerged into the next round.
        if (runs.size() % 2) next.push_back(runs.back());
        runs = std::move(next);
    }
    return runs.front();
}

// The number of an unknown is its zero-based index in l, so the text and the values must be built
// with the same list. An unknown missing from l is fatal.
std::size_t position(const MonVariable& u, const std::vector<MonVariable>& l) {
    auto it = std::find(l.begin(), l.end(), u);
    if (it == l.end()) support::fatal("Solver.CORVANESolverSMTExt", "showCSSMT: the unknown " + show(u) + " has no number");
    return static_cast<std::size_t>(it - l.begin());
}

TarvikMonomial monomialOf(const Coef& c, const std::vector<MonVariable>& factors, const std::vector<MonVariable>& l) {
    TarvikMonomial m;
    m.coefficient = show(c);
    m.written = !unitCoef(c);
    // Only integer coefficients get a numeric value; the other kinds carry just their text and
    // leave the value at its default.
    if (c.kind() == Coef::Kind::I) m.value = c.value();
    for (const MonVariable& u : factors) m.unknowns.push_back(position(u, l));
    return m;
}

// The text's sum: monomials in the text's order, the null ones dropped (a leading run of them but
// the last, later ones that are not positive either).
TarvikSum textSum(const Polynomial& p, const std::vector<MonVariable>& l) {
    // A null polynomial becomes an empty sum, so the code below can rely on at least one monomial
    // that is not null.
    if (p.monomials.empty() || nullPolynomial(p)) return {};
    std::vector<Monomial> ms = mergeSorted(p.monomials);
    std::size_t i = 0;
    while (i + 1 < ms.size() && nullCoef(ms[i].coef())) ++i;
    TarvikSum sum = {monomialOf(ms[i].coef(), ms[i].vars, l)};
    for (++i; i < ms.size(); ++i) {
        // For integers and fractions null already implies not positive. The second test matters
        // for open coefficients, which posCoef always accepts: a null one after the first place is
        // kept, as show does for polynomials.
        if (nullCoef(ms[i].coef()) && !posCoef(ms[i].coef())) continue;
        sum.push_back(monomialOf(ms[i].coef(), ms[i].vars, l));
    }
    return sum;
}

// The checked sum: every monomial as stored.
TarvikSum checkedSum(const Polynomial& p, const std::vector<MonVariable>& l) {
    TarvikSum sum;
    for (const Monomial& m : p.monomials) sum.push_back(monomialOf(m.coef(), m.vars, l));
    return sum;
}

TarvikFormula::Kind kindOf(Kind k) {
    using T = TarvikFormula::Kind;
    switch (k) {
    case Kind::Gr: return T::Gr;
    case Kind::Geq: return T::Geq;
    case Kind::Ls: return T::Ls;
    case Kind::Leq: return T::Leq;
    case Kind::And: return T::And;
    case Kind::Or: return T::Or;
    // EmptyC and FailC would also land here, but formulaOf handles both before it asks for a kind.
    default: return T::Eq;
    }
}

// The constraint as tarvik's formula, for its text or for the check. Iterative: constraints of
// many conjuncts nest deeply on one side.
TarvikFormula formulaOf(const Constraint& c, const std::vector<MonVariable>& l, bool forText) {
    TarvikFormula f;
    struct Frame {
        const Constraint* c;
        bool              joined;
    };
    // Builds the formula bottom-up. A join is visited twice, first to schedule its sides and then,
    // with joined set, to combine them; done holds the indices of finished parts not yet used by a
    // join.
    std::vector<Frame> stack = {{&c, false}};
    std::vector<std::size_t> done;
    while (!stack.empty()) {
        Frame frame = stack.back();
        stack.pop_back();
        const Constraint& k = *frame.c;
        if (k.is(Kind::And) || k.is(Kind::Or)) {
            if (!frame.joined) {
                // The joined frame lies beneath both sides on the stack, so it is popped only
                // after they have been built.
                stack.push_back({&k, true});
                stack.push_back({&k.right(), false});
                stack.push_back({&k.left(), false});
            } else {
                // The left side was finished first, so the right one is on top; swapping the two
                // pops would exchange the operands.
                std::size_t right = done.back();
                done.pop_back();
                std::size_t left = done.back();
                done.pop_back();
                done.push_back(f.join(kindOf(k.kind()), left, right));
            }
        } else if (k.is(Kind::EmptyC)) {
            done.push_back(f.truth(true));
        } else if (k.is(Kind::FailC)) {
            // A failed constraint has no text form, whereas the check can represent it as false.
            if (forText) support::fatalRaw("showCSSMT: FailC not allowed");
            done.push_back(f.truth(false));
        } else if (forText) {
            done.push_back(f.compare(textSum(k.lhs(), l), kindOf(k.kind()), textSum(k.rhs(), l)));
        } else {
            done.push_back(f.compare(checkedSum(k.lhs(), l), kindOf(k.kind()), checkedSum(k.rhs(), l)));
        }
    }
    // The root is the last node added, since its sides must be complete before it is joined.
    return f;
}

}  // namespace

namespace {

// Per polynomial first occurrence, repeats across.
std::vector<MonVariable> getVarsInConstraint(const Constraint& c) {
    std::vector<MonVariable> out;
    walkComparisons(c, [&](const Constraint& k) {
        polynomialUnknowns(k.lhs(), out);
        polynomialUnknowns(k.rhs(), out);
    });
    return out;
}

}  // namespace

// Removes the repeats between polynomials and keeps first occurrences, so an unknown's place in
// this list can serve as its number.
std::vector<MonVariable> unknownList(const Constraint& c) {
    std::vector<MonVariable> out;
    std::set<MonVariable> seen;
    for (const MonVariable& u : getVarsInConstraint(c))
        if (seen.insert(u).second) out.push_back(u);
    return out;
}

Constraint removeEmptyC(const Constraint& c) {
    if (!c.is(Kind::And) && !c.is(Kind::Or)) return c;
    const Constraint& a = c.left();
    const Constraint& b = c.right();
    if (a.is(Kind::EmptyC)) return removeEmptyC(b);
    if (b.is(Kind::EmptyC)) return removeEmptyC(a);
    return c.is(Kind::And) ? Constraint::And(removeEmptyC(a), removeEmptyC(b))
                           : Constraint::Or(removeEmptyC(a), removeEmptyC(b));
}

// The caller's l fixes the numbering and must contain each unknown of c. A FailC that is reached
// ends in a fatal error.
std::string showCSSMT(const Constraint& c, const std::vector<MonVariable>& l) {
    return showTarvikFormula(formulaOf(c, l, true));
}

std::optional<bool> checkSolution(const Assignment<MonVariable>& s, const Constraint& c) {
    std::vector<MonVariable> l = unknownList(c);
    // An unknown without an entry in s keeps the default Fraction, and entries for unknowns that
    // do not occur in c are ignored.
    std::vector<std::optional<Fraction>> values(l.size(), Fraction{});
    for (const auto& [u, value] : s) {
        auto it = std::find(l.begin(), l.end(), u);
        if (it != l.end()) values[static_cast<std::size_t>(it - l.begin())] = makeFraction(value.first, value.second);
    }
    TarvikCheck check = checkTarvikFormula(formulaOf(c, l, false), values);
    switch (check.outcome) {
    case TarvikCheck::Holds: return true;
    case TarvikCheck::Fails: return false;
    // A coefficient without a value is a fatal error rather than a failed check; an empty result
    // is left for arithmetic that does not fit.
    case TarvikCheck::NoCoefficientValue:
        support::fatal("Solver.CORVANESolverSMTExt", "checkSolutionCoef: the coefficient " + check.coefficient + " has no value");
    default: return std::nullopt;   // Outside 64 bits.
    }
}

TypeCoef tarvikDomain(Coefficients kind, std::int64_t bound) {
    switch (kind) {
    case Coefficients::NoRational: return {TypeCoef::DNat, bound, {}};
    case Coefficients::Rational: return {TypeCoef::DRat, bound, {}};
    case Coefficients::Integer: break;
    }
    // Integer coefficients leave the switch and end here, so callers have to rule that kind out
    // beforehand.
    support::fatal("Solver.CORVANESolverSMTExt", "integer coefficients have no domain for tarvik");
}

std::optional<SolutionList<MonVariable>> preSolve(Coefficients kind, std::int64_t bound, const Constraint& c) {
    // Tested before the domain is built, so a constraint with FailC gives no solution even for
    // integer coefficients, which would otherwise be fatal.
    if (existFailC(c)) return std::nullopt;
    // The qualified name selects the general preSolve of the outer namespace, with tarvik's
    // operations plugged in, instead of this function.
    return constraint::preSolve(TarvikOps{}, tarvikDomain(kind, bound), c);
}

}  // namespace constraint::rp
