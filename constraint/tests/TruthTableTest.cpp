// Truth tables: negation push-down, clause conversion (there and back), negation removal and the
// Tseitin encoding keep the meaning of random formulas over comparisons of four 0/1 variables,
// checked at every point.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "constraint/Formula/CNFCodeConstraints.hpp"

namespace constraint {
namespace {

using C = CCode<Poly>;
using Point = std::map<UV, std::int64_t>;

// The position in this list is the bit that allPoints uses for the variable.
const std::vector<UV> ps = {mkUV("p", {0}), mkUV("p", {1}), mkUV("p", {2}), mkUV("p", {3})};

// Adds up the numerator's monomials at the point; the denominator is not looked at. A monomial
// marked neg counts with its sign turned, and a power is multiplied out factor by factor. The
// point must give a value to every variable that occurs, because map::at throws otherwise.
std::int64_t value(const Poly& p, const Point& at) {
    std::int64_t sum = 0;
    for (const auto& [u, c] : p.numerator().items()) {
        std::int64_t v = u.neg ? -c : c;
        for (const auto& [x, e] : u.mvalue.items())
            for (std::int64_t k = 0; k < e; ++k) v *= at.at(x);
        sum += v;
    }
    return sum;
}

// The reference meaning that the conversions are measured against. A CForAll is judged by its body
// at the one given point, without trying other values for its variables.
bool holds(const C& f, const Point& at) {
    switch (f.kind()) {
    case C::Kind::CTrue: return true;
    case C::Kind::CFalse: return false;
    case C::Kind::CNot: return !holds(f.operand(), at);
    case C::Kind::CAnd: return holds(f.left(), at) && holds(f.right(), at);
    case C::Kind::COr: return holds(f.left(), at) || holds(f.right(), at);
    case C::Kind::CForAll: return holds(f.body(), at);
    case C::Kind::CGeq: return value(f.lhs(), at) >= value(f.rhs(), at);
    case C::Kind::CGr: return value(f.lhs(), at) > value(f.rhs(), at);
    case C::Kind::CEq: return value(f.lhs(), at) == value(f.rhs(), at);
    }
    return false;
}

// A conjunction of clauses, each a disjunction of literals: no clauses at all is true, and an
// empty clause is false.
bool holds(const ClauseForm<Poly>& cs, const Point& at) {
    using AK = Atom<Poly>::Kind;
    for (const auto& clause : cs) {
        bool any = false;
        for (const auto& l : clause) {
            bool v = false;
            switch (l.atom.kind) {
            case AK::CTrue: v = true; break;
            case AK::CFalse: v = false; break;
            case AK::CGeq: v = value(l.atom.p, at) >= value(l.atom.q, at); break;
            case AK::CGr: v = value(l.atom.p, at) > value(l.atom.q, at); break;
            case AK::CEq: v = value(l.atom.p, at) == value(l.atom.q, at); break;
            }
            // Comparing with negated turns the atom's value round for a negated literal and leaves
            // it alone otherwise.
            any = any || (v != l.negated);
        }
        if (!any) return false;
    }
    return true;
}

// Every comparison here says "p_i is 1" for variables ranging over 0 and 1, in one of five ways.
C randomAtom(std::mt19937& g) {
    const Poly p = var(ps[g() % ps.size()]);
    switch (g() % 5) {
    case 0: return C::CGeq(p, nat(1));
    case 1: return C::CGr(p, nat(0));
    case 2: return C::CEq(p, nat(1));
    // p * p + p is 0 for p = 0 and 2 for p = 1, so it reaches 2 exactly when p is 1.
    case 3: return C::CGeq(p * p + p, nat(2));
    default: return C::CEq(nat(1) - p, nat(0));
    }
}

C randomFormula(std::mt19937& g, int depth) {
    // At depth 0 the choice is fixed to an atom, which ends the recursion. Above that, 0 to 8 give
    // atoms, negations, conjunctions and disjunctions two chances in nine each, and a constant
    // one.
    const unsigned k = depth <= 0 ? 0 : g() % 9;
    switch (k) {
    case 0:
    case 1: return randomAtom(g);
    case 2: return g() % 2 ? C::CTrue() : C::CFalse();
    case 3:
    case 4: return C::CNot(randomFormula(g, depth - 1));
    case 5:
    // C++ does not fix which argument is built first, so one seed can give different formulas with
    // different compilers; the test relies on no particular formula.
    case 6: return C::CAnd(randomFormula(g, depth - 1), randomFormula(g, depth - 1));
    default: return C::COr(randomFormula(g, depth - 1), randomFormula(g, depth - 1));
    }
}

std::vector<Point> allPoints() {
    std::vector<Point> points;
    for (int bits = 0; bits < 16; ++bits) {
        Point at;
        // Bit i is the value of variable i: bits = 5 sets p_0 and p_2 to 1 and the other two to 0.
        for (std::size_t i = 0; i < ps.size(); ++i) at[ps[i]] = (bits >> i) & 1;
        // Gives delta() a value too, so that value() can look it up in a formula that contains it.
        at[delta()] = 1;
        points.push_back(at);
    }
    return points;
}

// Whether some choice of the Tseitin atoms' constant terms (each t_m_0 >= 0 or not) satisfies
// the representative and all definitions at the point.
bool tseitinHolds(const C& rep, const std::vector<C>& defs, std::int64_t first, std::int64_t next, Point at) {
    const auto atoms = static_cast<int>(next - first);
    for (int choice = 0; choice < (1 << atoms); ++choice) {
        // 0 makes t >= 0 true and -1 makes it false. With first = 5 and two atoms, choice 2 gives
        // t_5_0 = -1 and t_6_0 = 0.
        for (int m = 0; m < atoms; ++m) at[mkUV("t", {first + m, 0})] = (choice >> m) & 1 ? 0 : -1;
        bool all = holds(rep, at);
        for (const auto& d : defs) all = all && holds(d, at);
        if (all) return true;
    }
    return false;
}

TEST(TruthTable, ConversionsKeepMeaning) {
    // The fixed seed makes a failing round come back on the next run of the same build.
    std::mt19937 g(1);
    const auto points = allPoints();
    for (int round = 0; round < 400; ++round) {
        const C f = randomFormula(g, 4);
        const C nnf = pushDownNot<C>(f);
        const ClauseForm<Poly> cnf = getCNFCode(f);
        const C back = getCCodeCNF(cnf);
        const C noNot = removeNot(nnf);
        const C affine = affineImplication<C>(f);
        // Atom numbers start at 5, and head.second is the next free one; both go to tseitinHolds,
        // which must try exactly the atoms in between.
        const auto [head, defs] = tseitin({}, f, 5);
        for (const auto& at : points) {
            // Each form must agree with f at all 16 points, false ones included, so a conversion
            // that merely implies f would fail.
            const bool expected = holds(f, at);
            ASSERT_EQ(holds(nnf, at), expected) << render(f) << " pushed down to " << render(nnf);
            ASSERT_EQ(holds(cnf, at), expected) << render(f);
            ASSERT_EQ(holds(back, at), expected) << render(f) << " back as " << render(back);
            ASSERT_EQ(holds(noNot, at), expected) << render(f) << " without negations " << render(noNot);
            ASSERT_EQ(holds(affine, at), expected) << render(f) << " distributed " << render(affine);
            ASSERT_EQ(tseitinHolds(head.first, defs, 5, head.second, at), expected) << render(f);
        }
    }
}

TEST(TruthTable, ClauseFormGuardRefusesExplosion) {
    std::mt19937 g(3);
    auto chain = [&](bool disjunction, int n) {  // n atoms joined by COr or by CAnd
        C f = randomAtom(g);
        // The loop starts at 1 because f already holds one atom, so the chain has exactly n.
        for (int i = 1; i < n; ++i) f = disjunction ? C::COr(f, randomAtom(g)) : C::CAnd(f, randomAtom(g));
        return f;
    };
    // 24 disjunctions of 2 atoms. Negated, they become a disjunction of 24 conjunctions, and
    // picking one of 2 literals from each gives 2^24 = 16,777,216 clauses.
    C pairs = C::CTrue();
    for (int i = 0; i < 24; ++i) pairs = C::CAnd(pairs, C::COr(randomAtom(g), randomAtom(g)));
    const struct {
        std::string name;
        C formula;
    } cases[] = {
        // A negated conjunction of disjunctions of n literals has 2^n clauses in clause form.
        {"2^24 clauses", C::CNot(pairs)},
        // One clause of 1,000 literals joined to each of 2,000 unit clauses: 2,000 clauses, but
        // 2,002,000 literals.
        {"few clauses of many literals", C::COr(chain(true, 1000), chain(false, 2000))},
        // The negation of 2 clauses of 400 literals: 160,000 clauses of 2.
        {"a negation's clauses", C::CNot(C::CAnd(chain(true, 400), chain(true, 400)))},
    };
    for (const auto& c : cases) {
        // The three cases pass the limit of 100,000 in different ways, by clauses or by literals
        // alone, yet all must end in the same message.
        const std::string message = support::fatalMessage([&] { getCNFCode(c.formula); });
        EXPECT_EQ(message, "Error (CCodeConstraints): clause form too large: more than 100000 clauses or literals") << c.name;
    }
}

}  // namespace
}  // namespace constraint
