// The tarvik route's text and check over the reduction-pair coefficient constraints.

#include "constraint/Solver/TarvikText.hpp"

#include <algorithm>
#include <set>

#include "support/Fatal.hpp"

namespace constraint::rp {

namespace {

using Kind = Constraint::Kind;

// Defined by exclusion: a kind that is neither a connective nor EmptyC or FailC counts as a
// comparison. relationText and checkSolution follow the same pattern, with equality as their
// default.
bool isComparison(Kind k) { return k != Kind::EmptyC && k != Kind::FailC && k != Kind::And && k != Kind::Or; }

// Appends the unknowns of one polynomial in order of first occurrence, scanning the monomials from
// the front: x*y + y*z appends x, y, z. Repeats are removed within this polynomial only; what out
// already holds is not compared, so unknownList has to remove repeats over the whole constraint.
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
            // The right side goes on the stack first so that the left one is popped first.
            // Comparisons are thus visited from left to right, and the numbering of unknowns
            // depends on that order.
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
    // Each pass cuts a run off the front of xs, and neighbouring runs are then merged until one is
    // left. Both phases keep monomials that compare equal in their input order.
    std::vector<std::vector<Monomial>> runs;
    std::size_t i = 0;
    while (i < xs.size()) {
        if (i + 1 == xs.size()) {
            runs.push_back({xs[i]});
            break;
        }
        // The first two monomials decide the direction of the run, and it grows while its last
        // element and the next one agree with that direction.
        std::vector<Monomial> run = {xs[i], xs[i + 1]};
        i += 2;
        if (above(run[0], run[1])) {
            while (i < xs.size() && above(run.back(), xs[i])) run.push_back(xs[i++]);
            // A falling run is strictly falling, so reversing it cannot swap two equal monomials.
            // Equal neighbours take the other branch, which leaves the run as it is.
            std::reverse(run.begin(), run.end());
        } else {
            while (i < xs.size() && !above(run.back(), xs[i])) run.push_back(xs[i++]);
        }
        runs.push_back(std::move(run));
    }
    // Without this return, an empty input would reach front() on an empty vector.
    if (runs.empty()) return {};
    while (runs.size() > 1) {
        std::vector<std::vector<Monomial>> next;
        for (std::size_t k = 0; k + 1 < runs.size(); k += 2) {
            const auto& a = runs[k];
            const auto& b = runs[k + 1];
            std::vector<Monomial> merged;
            // The later run b gives an element only when a's is strictly above it; on a tie a goes
            // first, which keeps the merge stable.
            std::size_t x = 0, y = 0;
            while (x < a.size() && y < b.size()) merged.push_back(above(a[x], b[y]) ? b[y++] : a[x++]);
            merged.insert(merged.end(), a.begin() + static_cast<std::ptrdiff_t>(x), a.end());
            merged.insert(merged.end(), b.begin() + static_cast<std::ptrdiff_t>(y), b.end());
            next.push_back(std::move(merged));
        }
        // An odd last run moves on unmerged and stays last, so the runs keep their order: five
        // runs become three, then two, then one.
        if (runs.size() % 2) next.push_back(runs.back());
        runs = std::move(next);
    }
    return runs.front();
}

// The number is the zero-based index in l, so the third unknown is written "v2". readSolutionSMT
// reads names of this form back as indexes, so an answer must be matched against the same list in
// the same order. An unknown not in l ends the run.
std::string position(const MonVariable& u, const std::vector<MonVariable>& l) {
    auto it = std::find(l.begin(), l.end(), u);
    if (it == l.end()) support::fatal("Solver.CORVANESolverSMTExt", "showCSSMT: the unknown " + show(u) + " has no number");
    return "v" + std::to_string(it - l.begin());
}

const char* relationText(Kind k) {
    switch (k) {
    case Kind::Gr: return " > ";
    case Kind::Geq: return " >= ";
    case Kind::Ls: return " < ";
    case Kind::Leq: return " <= ";
    default: return " = ";
    }
}

// An unknown the assignment does not mention gets the default Fraction, which is also where
// checkSolutionPoly starts its sum. A stored pair is brought to lowest terms with a positive
// denominator, 4/-6 becoming -2/3; a zero denominator gives nullopt.
std::optional<Fraction> valueOf(const Assignment<MonVariable>& s, const MonVariable& u) {
    auto it = s.find(u);
    if (it == s.end()) return Fraction{};
    return makeFraction(it->second.first, it->second.second);
}

}  // namespace

// Repeats can remain between polynomials, even between the two sides of one comparison: x >= y and
// x > y together give x, y, x, y.
std::vector<MonVariable> getVarsInConstraint(const Constraint& c) {
    std::vector<MonVariable> out;
    walkComparisons(c, [&](const Constraint& k) {
        polynomialUnknowns(k.lhs(), out);
        polynomialUnknowns(k.rhs(), out);
    });
    return out;
}

// The set only answers whether an unknown was seen; the order of the result is that of first
// occurrence. The list holds each unknown of c's comparisons, so showCSSMT finds a number for all
// of them when given this list with c.
std::vector<MonVariable> unknownList(const Constraint& c) {
    std::vector<MonVariable> out;
    std::set<MonVariable> seen;
    for (const MonVariable& u : getVarsInConstraint(c))
        if (seen.insert(u).second) out.push_back(u);
    return out;
}

// The sides are tested before they are simplified. A side that becomes EmptyC only through the
// recursion therefore stays in the result, and showCSSMT skips it when printing.
Constraint removeEmptyC(const Constraint& c) {
    if (!c.is(Kind::And) && !c.is(Kind::Or)) return c;
    const Constraint& a = c.left();
    const Constraint& b = c.right();
    if (a.is(Kind::EmptyC)) return removeEmptyC(b);
    if (b.is(Kind::EmptyC)) return removeEmptyC(a);
    return c.is(Kind::And) ? Constraint::And(removeEmptyC(a), removeEmptyC(b))
                           : Constraint::Or(removeEmptyC(a), removeEmptyC(b));
}

// Joins the comparisons with ";" for And and "," for Or, each followed by a line break. With l =
// {x, y} and unit coefficients, x > y And y >= x gives "v0 > v1;" and then "v1 >= v0" on the next
// line.
std::string showCSSMT(const Constraint& c, const std::vector<MonVariable>& l) {
    switch (c.kind()) {
    case Kind::EmptyC: return "";
    // There is no break here: the code relies on fatalRaw not returning, since control would
    // otherwise run into the And case and ask a leaf for its sides.
    case Kind::FailC: support::fatalRaw("showCSSMT: FailC not allowed");
    case Kind::And:
    case Kind::Or: {
        bool emptyA = c.left().is(Kind::EmptyC), emptyB = c.right().is(Kind::EmptyC);
        // Two empty sides of an And still yield a comparison that holds for any values, while an
        // Or of two EmptyC yields the empty text.
        if (c.is(Kind::And) && emptyA && emptyB) return "0>=0";
        if (emptyA) return showCSSMT(c.right(), l);
        if (emptyB) return showCSSMT(c.left(), l);
        return showCSSMT(c.left(), l) + (c.is(Kind::And) ? ";\n" : ",\n") + showCSSMT(c.right(), l);
    }
    default:
        return showPSSMT(c.lhs(), l) + relationText(c.kind()) + showPSSMT(c.rhs(), l);
    }
}

std::string showPSSMT(const Polynomial& p, const std::vector<MonVariable>& l) {
    if (p.monomials.empty() || nullPolynomial(p)) return "0";
    std::vector<Monomial> ms = mergeSorted(p.monomials);
    // Leading null terms are skipped, but the bound i + 1 stops at the last monomial, so ms[i] is
    // valid below and at least one term is printed.
    std::size_t i = 0;
    while (i + 1 < ms.size() && nullCoef(ms[i].coef())) ++i;
    std::string out = showMSSMT(ms[i].coef(), ms[i].vars, l);
    for (++i; i < ms.size(); ++i) {
        // After the first term, a null coefficient is dropped unless posCoef also holds for it.
        if (nullCoef(ms[i].coef()) && !posCoef(ms[i].coef())) continue;
        out += " + " + showMSSMT(ms[i].coef(), ms[i].vars, l);
    }
    return out;
}

// Each factor is added with a dot before it, so x*y gives ".v0.v1". A unit coefficient is left out
// together with the first dot, giving "v0.v1"; any other is written in front of the dots. A
// repeated factor is written as often as it occurs.
std::string showMSSMT(const Coef& c, const std::vector<MonVariable>& factors, const std::vector<MonVariable>& l) {
    if (factors.empty()) return show(c);
    std::string f;
    for (const MonVariable& u : factors) f += "." + position(u, l);
    return unitCoef(c) ? f.substr(1) : show(c) + f;
}

// Evaluates p exactly, with no rounding. For 2*x*y + 3 with x = 1/2 and y = 3 the product goes 2,
// 1, 3 and the sum ends at 6. nullopt means that some step did not fit 64-bit fractions, even if
// the final sum would have; it says nothing about whether the constraint holds.
std::optional<Fraction> checkSolutionPoly(const Assignment<MonVariable>& s, const Polynomial& p) {
    Fraction sum;
    for (const Monomial& m : p.monomials) {
        if (m.coef().kind() != Coef::Kind::I)
            support::fatal("Solver.CORVANESolverSMTExt", "checkSolutionCoef: the coefficient " + show(m.coef()) + " has no value");
        std::optional<Fraction> v = Fraction{m.coef().value(), 1};
        for (const MonVariable& u : m.vars) {
            std::optional<Fraction> x = valueOf(s, u);
            if (!x) return std::nullopt;
            v = mulFraction(*v, *x);
            if (!v) return std::nullopt;
        }
        std::optional<Fraction> next = addFraction(sum, *v);
        if (!next) return std::nullopt;
        sum = *next;
    }
    return sum;
}

// Has three outcomes: nullopt means that a value could not be computed, which callers must keep
// apart from false.
std::optional<bool> checkSolution(const Assignment<MonVariable>& s, const Constraint& c) {
    switch (c.kind()) {
    case Kind::EmptyC: return true;
    case Kind::FailC: return false;
    case Kind::And:
    case Kind::Or: {
        std::optional<bool> first = checkSolution(s, c.left());
        if (!first) return std::nullopt;
        // A false side settles an And and a true side settles an Or, so the right side is not
        // evaluated then and cannot turn the result into nullopt. An undecided left side has
        // already returned above, whatever the right side would give.
        if (c.is(Kind::And) ? !*first : *first) return *first;
        return checkSolution(s, c.right());
    }
    default: {
        std::optional<Fraction> p = checkSolutionPoly(s, c.lhs()), q = checkSolutionPoly(s, c.rhs());
        if (!p || !q) return std::nullopt;
        int r = compareFraction(*p, *q);
        switch (c.kind()) {
        case Kind::Gr: return r > 0;
        case Kind::Geq: return r >= 0;
        case Kind::Ls: return r < 0;
        case Kind::Leq: return r <= 0;
        default: return r == 0;
        }
    }
    }
}

// Integer leaves the switch and ends in the fatal call, matching runTarvik, which refuses a DInt
// domain.
TypeCoef tarvikDomain(Coefficients kind, std::int64_t bound) {
    switch (kind) {
    case Coefficients::NoRational: return {TypeCoef::DNat, bound, {}};
    case Coefficients::Rational: return {TypeCoef::DRat, bound, {}};
    case Coefficients::Integer: break;
    }
    support::fatal("Solver.CORVANESolverSMTExt", "integer coefficients have no domain for tarvik");
}

std::optional<SolutionList<MonVariable>> preSolve(Coefficients kind, std::int64_t bound, const Constraint& c) {
    // This test comes before tarvikDomain, so a constraint in which existFailC finds a failure
    // returns nullopt even for the Integer kind.
    if (existFailC(c)) return std::nullopt;
    // The qualified name selects the shared preSolve template; the plain name would find this
    // function first.
    return constraint::preSolve(TarvikOps{}, tarvikDomain(kind, bound), c);
}

}  // namespace constraint::rp
