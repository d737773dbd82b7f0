// The constraint tree: its builders, orders and printed forms (golden texts), its conversions
// (negation push-down, clause form, negation removal, Tseitin) on the worked cases, and its
// fatal-error texts.

#include <gtest/gtest.h>

#include <functional>
#include <stop_token>

#include "constraint/Formula/CNFCodeConstraints.hpp"
#include "constraint/Formula/GenConstraint.hpp"
#include "fol/FOL.hpp"
#include "support/Fatal.hpp"
#include "support/Stop.hpp"

namespace constraint {
namespace {

using C = CCode<Poly>;
using CF = ClauseForm<Poly>;
using Ops = ConstraintOps<CF>;

// Pins down the constraint tree by building small formulas and comparing each operation's result
// with an exact tree or text. The fixtures below are shared by the tests and never changed, so a
// test can reuse one atom in several trees. Trees are compared by structure, which means an
// expected value fixes operand order and nesting as well as meaning. The conversions are tested
// separately and each keeps its own input rules: negation removal, for example, refuses a double
// negation that the push-down cancels. The last tests repeat much of this on a conjunction 100000
// levels deep.
const UV x = mkUV("x"), y = mkUV("y"), z = mkUV("z");
const Poly px = var(x), py = var(y), pz = var(z);
// The atoms are x >= y, y > z, z = 1 and 0 >= x. Together they cover the three comparison kinds.
const C a = C::CGeq(px, py), b = C::CGr(py, pz), c = C::CEq(pz, nat(1)), d = C::CGeq(nat(0), px);

TEST(CCode, UserForm) {
    struct Case { C f; std::string text; };
    const Case cases[] = {
        {C::CTrue(), "true"},
        {C::CNot(C::CTrue()), "not(true)"},
        {C::CForAll({x, y}, C::CAnd(C::CGeq(px, py), C::CNot(C::CGr(px, py)))),
         "(forall.(x,y) ((x >= y) /\\ not((x > y))))"},
        {C::CForAll({}, C::CFalse()), "(forall.() false)"},
        {C::CAnd(C::CAnd(a, b), C::COr(c, d)), "(((x >= y) /\\ (y > z)) /\\ ((z = 1) \\/ (0 >= x)))"},
    };
    for (const auto& k : cases) EXPECT_EQ(render(k.f), k.text);
}

TEST(CCode, DebuggingForm) {
    EXPECT_EQ(support::show(C::CAnd(C::CNot(C::CTrue()), C::CFalse())), "CAnd (CNot CTrue) CFalse");
    EXPECT_EQ(support::show(C::CNot(C::CNot(C::CTrue()))), "CNot (CNot CTrue)");
    // At precedence 11 the term stands as an argument and gets parentheses, which show leaves off
    // at the top.
    EXPECT_EQ(support::showAt(11, C::CNot(C::CTrue())), "(CNot CTrue)");
    // The number 1 is the empty monomial with count 1, while 0 has no monomials at all.
    EXPECT_EQ(support::show(C::CForAll({x}, C::CGeq(nat(1), nat(0)))),
              "CForAll (fromList [UV {uvname = \"x\", uvinfo = [], uvsort = Nothing}]) (CGeq (P {monomials = "
              "fromOccurList [(Pos {mvalue = fromOccurList []},1)]}) (P {monomials = fromOccurList []}))");
}

// A variable is written as v followed by its position in the given list: with {x, y, z}, z becomes
// v2. A duplicate takes its first position, so {x, y, x} still gives v0 for x. Numbers above one
// are spelled as sums, 2 as (+ 1 1).
TEST(CCode, SmtText) {
    struct Case { C f; std::vector<UV> vars; std::string text; };
    const Case cases[] = {
        {C::CTrue(), {}, "true"},
        {C::CNot(C::CFalse()), {}, "(not false)"},
        {C::CAnd(C::CAnd(C::CTrue(), C::CFalse()), C::CTrue()), {}, "(and (and true false) true)"},
        {C::COr(C::CTrue(), C::COr(C::CFalse(), C::CTrue())), {}, "(or true (or false true))"},
        {C::CForAll({}, C::CTrue()), {}, "(forall () true)"},
        {C::CForAll({x, z}, C::CFalse()), {x, y, z}, "(forall ((v0 Int) (v2 Int) ) false)"},
        {C::CGeq(px, nat(2)), {y, x}, "(>= v1 (+ 1 1))"},
        {C::CGr(px, py), {x, y, x}, "(> v0 v1)"},
        {C::CEq(nat(0), py), {y}, "(= 0 v0)"},
    };
    for (const auto& k : cases) EXPECT_EQ(showCSMT1(k.f, k.vars), k.text) << render(k.f);
    // A bound variable has to be in the list even when the body never uses it.
    EXPECT_EQ(support::fatalMessage([] { showCSMT1(C::CForAll({z}, C::CTrue()), {x, y}); }),
              "Error (CCodeConstraints): Variable z not in x,y");
    EXPECT_EQ(support::fatalMessage([] { showCSMT1(C::CForAll({z}, C::CTrue()), {}); }),
              "Error (CCodeConstraints): Variable z not in ");
}

// The builders look only at their direct operands: and_ leaves the true inside CAnd(t, a) alone,
// and not_ does not push into a conjunction. cond(p, q) is implication built as not p or q, so a
// premise that is already negated loses its negation and cond(not a, b) becomes a or b.
TEST(CCode, BuildersAbsorbConstants) {
    const C t = C::CTrue(), f = C::CFalse();
    struct Case { C got, want; };
    const Case cases[] = {
        {and_(t, f), f}, {or_(t, f), t}, {and_(C::CAnd(t, a), b), C::CAnd(C::CAnd(t, a), b)},
        {not_(C::CNot(C::CNot(a))), C::CNot(a)}, {not_(C::CAnd(a, b)), C::CNot(C::CAnd(a, b))},
        {cond(t, b), b}, {cond(f, b), t}, {cond(a, t), t}, {cond(a, f), C::CNot(a)},
        {cond(C::CNot(a), b), C::COr(a, b)}, {cond(a, b), C::COr(C::CNot(a), b)},
    };
    for (const auto& k : cases) EXPECT_EQ(k.got, k.want) << render(k.got) << " vs " << render(k.want);
    EXPECT_EQ(getAndConstraints(C::CAnd(C::CAnd(a, b), c)), (std::vector<C>{a, b, c}));
    // A lone true is one conjunct, not an empty list.
    EXPECT_EQ(getAndConstraints(t), std::vector<C>{t});
    // Flattening stops at the first node that is not a conjunction, so the one inside the
    // disjunction stays whole.
    EXPECT_EQ(getAndConstraints(C::COr(C::CAnd(a, b), c)), std::vector<C>{C::COr(C::CAnd(a, b), c)});
}

TEST(CCode, OrderByRankThenFields) {
    EXPECT_LT(C::CTrue(), C::CFalse());
    EXPECT_LT(C::CForAll({x, y}, a), a);
    EXPECT_LT(C::CForAll({x}, c), C::CForAll({x, y}, a));
    // Conjunction is not treated as commutative.
    EXPECT_NE(C::CAnd(a, b), C::CAnd(b, a));
    // Equality follows the fields, so a separately built x >= y equals the shared one.
    EXPECT_EQ(C::CAnd(a, b), C::CAnd(C::CGeq(var(x), var(y)), b));
}

TEST(CCode, VariablesAndGroups) {
    const std::set<UV> q{x};
    // Bound variables are collected along with those of the body, even if the body has none.
    EXPECT_EQ(getVars(C::CForAll({x}, C::CTrue())), std::set<UV>{x});
    EXPECT_EQ(getVars(C::CForAll({z}, a)), (std::set<UV>{x, y, z}));
    EXPECT_EQ(getGroupOfVars(q, C::CFalse()), GroupSet{Group()});
    EXPECT_EQ(getGroupOfVars({}, C::CFalse()), GroupSet{Group()});
    EXPECT_EQ(getGroupOfVars(q, C::CNot(C::CGr(px * px, px))), getGroupOfVars(q, C::CGr(px * px, px)));
    // The two sides give x to the powers 1 and 2; the empty group is present although neither
    // monomial is free of x.
    EXPECT_EQ(getGroupOfVars(q, C::CAnd(C::CTrue(), C::CGeq(px, px * px))),
              (GroupSet{Group(), Group::single(x), Group::single(x, 2)}));
    EXPECT_EQ(support::fatalMessage([] { getGroupOfVars({x}, C::CForAll({x}, a)); }),
              "Error (CCodeConstraints): getGroupOfVars of a quantified constraint (forall.(x) (x >= y))");
}

TEST(CCode, PushDownNot) {
    // The outer negation turns the conjunction into not a or not(b or not c); the second part
    // becomes not b and c, its double negation cancelling.
    const C worked = C::CNot(C::CAnd(a, C::COr(b, C::CNot(c))));
    EXPECT_EQ(pushDownNot<C>(worked), C::COr(C::CNot(a), C::CAnd(C::CNot(b), c)));
    EXPECT_EQ(pushDownNot<C>(C::CNot(C::CNot(C::CNot(C::CTrue())))), C::CFalse());
    EXPECT_EQ(pushDownNot<C>(C::CNot(c)), C::CNot(c));
    // Constants are absorbed on the way: not a and not false shrinks to not a.
    EXPECT_EQ(pushDownNot<C>(C::CNot(C::COr(a, C::CFalse()))), C::CNot(a));
    EXPECT_EQ(pushDownNot<C>(C::CForAll({x}, C::CNot(C::CAnd(a, b)))),
              C::CForAll({x}, C::COr(C::CNot(a), C::CNot(b))));
    // The two negations cancel before the quantifier is reached, so this passes where a single
    // negation is fatal.
    EXPECT_EQ(pushDownNot<C>(C::CNot(C::CNot(C::CForAll({x}, a)))), C::CForAll({x}, a));
    const std::string error = "Error (Constraint.CCodeConstraints): error pushing down not in constraint.";
    EXPECT_EQ(support::fatalMessage([] { pushDownNot<C>(C::CNot(C::CForAll({x}, a))); }), error);
    // The quantifier is refused here too, because De Morgan carries the negation down to it.
    EXPECT_EQ(support::fatalMessage([] { pushDownNot<C>(C::CNot(C::CAnd(b, C::CForAll({x}, a)))); }), error);
}

TEST(CCode, AffineImplication) {
    // Only a conjunction on the right of the disjunction is distributed; the mirrored tree in the
    // next check comes back unchanged.
    EXPECT_EQ(affineImplication<C>(C::COr(a, C::CAnd(c, d))), C::CAnd(C::COr(a, c), C::COr(a, d)));
    EXPECT_EQ(affineImplication<C>(C::COr(C::CAnd(c, d), a)), C::COr(C::CAnd(c, d), a));
    EXPECT_EQ(affineImplication<C>(C::COr(C::CFalse(), C::CAnd(c, d))), C::CAnd(c, d));
}

// Builds the expected literal from a comparison. Anything other than CGeq or CGr is labelled CEq,
// so pass only comparisons.
Literal<Poly> lit(const C& k, bool negated = false) {
    using AK = Atom<Poly>::Kind;
    AK kind = k.is(C::Kind::CGeq) ? AK::CGeq : k.is(C::Kind::CGr) ? AK::CGr : AK::CEq;
    return {negated, {kind, k.lhs(), k.rhs()}};
}

TEST(CCode, ClauseForm) {
    EXPECT_EQ(getCNFCode(C::CTrue()), Ops::true_());
    EXPECT_EQ(getCCodeCNF(getCNFCode(C::CFalse())), C::CFalse());
    EXPECT_EQ(getCNFCode(C::CAnd(C::CTrue(), b)), getCNFCode(b));
    const CF distributed = getCNFCode(C::COr(a, C::CAnd(b, c)));
    // The outer list is a conjunction of clauses and each inner list a disjunction, so a or (b and
    // c) gives two clauses that both start with a.
    EXPECT_EQ(distributed, (CF{{lit(a), lit(b)}, {lit(a), lit(c)}}));
    EXPECT_EQ(getCCodeCNF(distributed), C::CAnd(C::COr(a, b), C::COr(a, c)));
    EXPECT_EQ(getCNFCode(C::CNot(C::CAnd(a, b))), (CF{{lit(a, true), lit(b, true)}}));
    EXPECT_EQ(getCNFCode(C::CNot(C::COr(a, b))), (CF{{lit(a, true)}, {lit(b, true)}}));
    EXPECT_EQ(getCCodeCNF(getCNFCode(C::CAnd(a, a))), C::CAnd(a, a));
    // A clause containing true holds by itself and drops out, leaving b.
    EXPECT_EQ(getCCodeCNF(CF{{Ops::true_()[0][0], lit(a)}, {lit(b)}}), b);
    EXPECT_EQ(getCCodeCNF(CF{{Ops::false_()[0][0]}, {lit(b)}}), C::CFalse());
    // The clause form's own operations.
    EXPECT_EQ(Ops::and_(Ops::false_(), Ops::false_()).size(), 2u);
    // Neither and_ nor or_ simplifies or removes duplicates: the merged clause holds true twice.
    EXPECT_EQ(Ops::or_(Ops::true_(), Ops::true_()), (CF{{Ops::true_()[0][0], Ops::true_()[0][0]}}));
    EXPECT_EQ(Ops::not_(Ops::not_(Ops::true_())), Ops::true_());
    // No clauses means true and an empty clause means false, so negation swaps the two.
    EXPECT_EQ(Ops::not_(CF{}), CF{Clause<Poly>{}});
    EXPECT_EQ(Ops::not_(CF{Clause<Poly>{}}), CF{});
    // Negation picks one literal from each clause and negates it: 2 times 2 choices give four
    // clauses, the first clause's literal varying slowest.
    EXPECT_EQ(Ops::not_(CF{{lit(a), lit(b)}, {lit(c), lit(d)}}),
              (CF{{lit(a, true), lit(c, true)}, {lit(a, true), lit(d, true)}, {lit(b, true), lit(c, true)},
                  {lit(b, true), lit(d, true)}}));
}

TEST(CCode, RemoveNot) {
    const Poly m = var(delta());
    // Negating a non-strict comparison needs a strict one, expressed by the margin delta: not(x >=
    // y) becomes y >= x + delta.
    EXPECT_EQ(removeNot(C::CAnd(C::CTrue(), C::CNot(a))), C::CGeq(py, px + m));
    EXPECT_EQ(removeNot(C::CNot(b)), C::CGeq(pz, py));
    // An inequality splits into two cases, z above 1 or below it, each by the margin.
    EXPECT_EQ(removeNot(C::CNot(c)), C::COr(C::CGeq(pz, nat(1) + m), C::CGeq(nat(1), pz + m)));
    // Negations must already sit directly on comparisons.
    EXPECT_EQ(support::fatalMessage([] { removeNot(C::CNot(C::CNot(a))); }),
              "Error (Constraint.Interpretations): Normalization of expression not(not((x >= y))) not yet "
              "implemented.");
}

TEST(CCode, ModelApplicationLeavesQuantifiedVariablesOpen) {
    const SolverModel m({{x, {Value::I(2), 1}}, {y, {Value::I(5), 1}}});
    // The model has a value for x, but the bound x stays; only the free y becomes 5.
    EXPECT_EQ(applyCSol(false, m, C::CForAll({x}, C::CGeq(px, py))), C::CForAll({x}, C::CGeq(px, nat(5))));
    // Values are written in without evaluating: 2 >= 5 is not folded to false.
    EXPECT_EQ(applyCSol(false, m, C::COr(a, C::CTrue())), C::COr(C::CGeq(nat(2), nat(5)), C::CTrue()));
}

// Reads a disjunction as an implication: negated disjuncts become premises without their negation,
// the others conclusions, both in left-to-right order. A formula that is no disjunction counts as
// a single disjunct.
TEST(CCode, SplitCond) {
    using L = std::vector<C>;
    struct Case { C f; L premises, conclusions; };
    const Case cases[] = {
        {C::COr(C::CNot(a), b), {a}, {b}},
        {C::COr(C::CNot(a), C::COr(C::CNot(c), d)), {a, c}, {d}},
        {C::COr(a, C::CNot(b)), {b}, {a}},
        {C::COr(a, b), {}, {a, b}},
        {C::CNot(C::COr(a, b)), {C::COr(a, b)}, {}},
        {C::CAnd(a, b), {}, {C::CAnd(a, b)}},
        {C::COr(C::CNot(a), C::CNot(b)), {a, b}, {}},
    };
    for (const auto& k : cases) EXPECT_EQ(splitCond(k.f), std::pair(k.premises, k.conclusions)) << render(k.f);
}

TEST(CCode, Tseitin) {
    // CAnd p q over x (in V) and y (not in V), from counter 7.
    const C p = C::CGeq(px, nat(0)), q = C::CGeq(py, nat(1));
    const auto [head, defs] = tseitin({x}, C::CAnd(p, q), 7);
    // The fresh atom has a constant coefficient and one for x only, since y is not in the given
    // set. Both carry the counter value 7, and the counter moves on to 8.
    const C A = C::CGeq(var(mkUV("t", {7, 0})) + var(mkUV("t", {7, 1})) * px, nat(0));
    EXPECT_EQ(head, std::pair(A, std::int64_t{8}));
    // The first two definitions say A implies p and A implies q, the third that p and q together
    // imply A.
    EXPECT_EQ(defs, (std::vector<C>{C::COr(p, C::CNot(A)), C::COr(q, C::CNot(A)),
                                    C::COr(C::COr(C::CNot(p), C::CNot(q)), A)}));
    const auto [head2, defs2] = tseitin({}, C::CNot(C::CNot(C::CAnd(p, q))), 3);
    const C A3 = C::CGeq(var(mkUV("t", {3, 0})), nat(0));
    // A3 names the inner negation, so the outer one just negates the atom and a single counter
    // value is used.
    EXPECT_EQ(head2, std::pair(C::CNot(A3), std::int64_t{4}));
    EXPECT_EQ(defs2, (std::vector<C>{C::COr(p, A3), C::COr(q, A3), C::COr(C::COr(C::CNot(p), C::CNot(q)), C::CNot(A3))}));
    const auto [head3, defs3] = tseitin({}, C::CAnd(C::CFalse(), p), 0);
    const C A0 = C::CGeq(var(mkUV("t", {0, 0})), nat(0));
    // The false conjunct reduces the first definition to not A0 and the last to true, which stays
    // in the list.
    EXPECT_EQ(defs3, (std::vector<C>{C::CNot(A0), C::COr(p, C::CNot(A0)), C::CTrue()}));
}

static_assert(Constraint<CCode<Poly>> && Constraint<CCode<PCode>>);
// The clause form offers the building operations without meeting the full constraint concept.
static_assert(ConstraintBuilder<ClauseForm<Poly>> && !Constraint<ClauseForm<Poly>>);

TEST(CCode, MappingAndSubstitution) {
    using PC = CCode<PCode>;
    const PCode sum = PCode::PAdd(PCode::PVar(x), PCode::PVar(y));
    const PC tree = PC::CForAll({x}, PC::CGeq(PCode::PMul(sum, sum), PCode::PNat(0)));
    const C multiplied = mapPolynomials<Poly>([](const PCode& p) { return applyDistributiveLawInPCode<Poly>(p); }, tree);
    EXPECT_EQ(render(multiplied), "(forall.(x) (2.x.y + x^2 + y^2 >= 0))");
    EXPECT_EQ(mapPolynomials<Poly>([](const PCode&) { return nat(1); }, PC::CNot(PC::CGr(sum, sum))),
              C::CNot(C::CGr(nat(1), nat(1))));
    const Substitution<Poly> s{{x, py + nat(1)}};
    // With x replaced by y + 1, x * x is multiplied out to 1 + 2y + y^2. The true conjunct is
    // kept.
    EXPECT_EQ(render(applySubstitution(s, C::CAnd(C::CTrue(), C::CGeq(px * px, pz)))), "(true /\\ (1 + 2.y + y^2 >= z))");
    EXPECT_EQ(support::fatalMessage([&] { applySubstitution(s, C::CForAll({x}, a)); }),
              "Error (CCodeConstraints): applySubstitution to a quantified constraint (forall.(x) (x >= y))");
}

TEST(CCode, PropertiesConjoinToTheLeft) {
    using Fm = fol::Formula<trs::IdFTRS, trs::IdVTRS, trs::Sort>;
    const Fm p1 = Fm::FTrue(), p2 = Fm::FFalse(), p3 = Fm::FNot(Fm::FTrue());
    const Fm all = conjoinProperties(std::vector<Fm>{p1, p2, p3});
    ASSERT_EQ(all.kind(), fol::FormulaKind::And);
    ASSERT_EQ(all.left().kind(), fol::FormulaKind::And);
    // Checks node identity, so the properties are shared and in input order: (p1 and p2) and p3.
    EXPECT_TRUE(all.left().left().sameNode(p1) && all.left().right().sameNode(p2) && all.right().sameNode(p3));
    EXPECT_TRUE(conjoinProperties(std::vector<Fm>{p3}).sameNode(p3));
    EXPECT_EQ(support::fatalMessage([] { conjoinProperties(std::vector<Fm>{}); }),
              "Error (Constraint.GenConstraint): a constraint set needs a property");
}

TEST(CCode, DeepConjunctionsPrintAndFreeWithoutRecursion) {
    C chain = a;
    // Each step puts a new node on top, so the depth grows to the left; one stack frame per level
    // could overflow the stack, also when the chain is freed.
    for (int i = 0; i < 100000; ++i) chain = C::CAnd(chain, b);
    EXPECT_EQ(getAndConstraints(chain).back(), b);
    EXPECT_EQ(render(chain).substr(0, 8), "((((((((");
    EXPECT_EQ(showCSMT1(chain, {x, y, z}).substr(0, 10), "(and (and ");
    EXPECT_EQ(getVars(chain), (std::set<UV>{x, y, z}));
    EXPECT_EQ(removeNot(chain), chain);
    EXPECT_EQ(pushDownNot<C>(chain), chain);
    EXPECT_EQ(applyCSol(false, SolverModel(), chain), chain);
    EXPECT_EQ(getCCodeCNF(getCNFCode(chain)), chain);
    EXPECT_EQ(getGroupOfVars({x}, chain), (GroupSet{Group(), Group::single(x)}));
    support::Counter counter(0);
    // With nothing quantified and a true condition, the elimination has to return the chain
    // unchanged.
    EXPECT_EQ(applyFarkas_(counter, {}, addCondition({}, C::CTrue(), chain)), chain);
}

// Work that is asked to stop (a caller's limit on making its script) ends within the text of a
// long constraint with support::Stopped, in either notation; unasked, it is written whole.
TEST(CCode, WritingAskedToStopEndsWithStopped) {
    C chain = a;
    for (int i = 0; i < 100000; ++i) chain = C::CAnd(chain, b);
    std::stop_source asked;
    // The stop is requested before any writing begins, so both calls must throw.
    asked.request_stop();
    {
        support::StopScope stopped(asked.get_token());
        EXPECT_THROW(showCSMT1(chain, {x, y, z}), support::Stopped);
        EXPECT_THROW(render(chain), support::Stopped);
    }
    // Outside the scope the request no longer applies, although the source is still stopped.
    EXPECT_EQ(showCSMT1(chain, {x, y, z}).substr(0, 10), "(and (and ");
}

}  // namespace
}  // namespace constraint
