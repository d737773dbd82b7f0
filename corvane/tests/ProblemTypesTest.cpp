// The input union and the kinds over the rewrite systems the readers deliver: what each
// alternative carries, and the proof texts of problems over real systems.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>

#include "ProblemFixture.hpp"
#include "framework/Evaluation.hpp"
#include "framework/IdProcessor.hpp"
#include "framework/Pretty.hpp"
#include "framework/Strategy.hpp"
#include "trs/TRSs.hpp"

namespace problemtest {
// A step that proves every plain termination problem finite.
struct Finite {};
// This text is what the proof shows for the step, as in "Problem 1: Finite" further down.
inline support::Doc pPrint(const Finite&) { return support::text("Finite"); }
}  // namespace problemtest

// A full specialization for one problem type only: using the step on a problem over another system
// needs a specialization of its own. Output equals the input type because the step makes no new
// kind of problem.
template <>
struct framework::Processor<problemtest::Finite, corvane::TProblem<corvane::OSPlainTRS>> {
    using P = corvane::TProblem<corvane::OSPlainTRS>;
    using Output = P;
    // Succeeds without looking at the systems in p, so it closes any problem of this type and says
    // nothing about real termination.
    static Proof<P> apply(const problemtest::Finite& t, const P& p) { return framework::success<P>(t, p); }
};

namespace problemtest {
namespace {

using namespace corvane;
using trs::TRSLabel;

// Reads the declared type of the member without making an object, so the alternatives need not be
// constructible for these checks.
template <class Alt>
using Carried = decltype(Alt::problem);

// The type checks run at compile time, so a changed alternative breaks the build and not just the
// test. The fixed positions 0, 7 and 13 also pin the order: an alternative inserted before
// MAvCRewriting would move it away from 7.
TEST(ProblemTypes, EachAlternativeCarriesItsKind) {
    static_assert(std::variant_size_v<MProblem> == 14);
    static_assert(std::is_same_v<std::variant_alternative_t<0, MProblem>, MRewriting>);
    static_assert(std::is_same_v<std::variant_alternative_t<7, MProblem>, MAvCRewriting>);
    static_assert(std::is_same_v<std::variant_alternative_t<13, MProblem>, MAvCTermProblem>);
    static_assert(std::is_same_v<Carried<MORewriting>, ORew<trs::TRS<trs::IdFTRS, trs::IdVTRS>>>);
    static_assert(std::is_same_v<Carried<MCRewriting>, CRew<trs::OSTRS<trs::CTRS<OSSym, OSVar>>>>);
    static_assert(std::is_same_v<Carried<MCTermProblem>, CTProblem<trs::OSTRS<trs::CTRS<OSSym, OSVar>>>>);
    static_assert(std::is_same_v<Carried<MICSTermProblem>, ICSTProblem<trs::OSTRS<trs::TRS<OSCSSym, OSVar>>>>);
    static_assert(std::is_same_v<Carried<MAvCTermProblem>, AvCTProblem<trs::OSTRS<trs::TRS<OSAvCSym, OSVar>>>>);
    static_assert(std::is_same_v<Carried<MOSRewriting>, OSRew<OSPlainTRS>>);

    // Empty systems are enough here, as only the position in the union and the scheme are read
    // back.
    const MProblem m = MTermProblem{TProblem<OSPlainTRS>{AA, {}, {}}};
    EXPECT_EQ(m.index(), 8u);
    EXPECT_EQ(getPSchemeFromProblem(std::get<MTermProblem>(m).problem), AA);
}

// Order-sorted systems over plain symbols: f(x) -> g(x) as rules, F(x) -> F(x) as pairs.
struct Sorted {
    trs::Sort nat{1, "Nat", {}};
    OSSym f{{1, "f", 1}, {}}, g{{2, "g", 1}, {}}, F{{3, "F", 1}, {}};
    OSVar vx{{1, "x"}, nat};
    using T = trs::Term<OSSym, OSVar>;
    // Members are initialized in the order of their declaration, so nat must stay above vx, and vx
    // above x.
    T x = T::V(vx);
    trs::OSSignature sig{{nat}, support::Graph(2, {})};

    // Both systems share one signature and one variable set, with f and F in the first symbol set
    // and g in the second. Only the rules and the label differ, and the label decides the RULES or
    // PAIRS heading.
    OSPlainTRS system(std::set<trs::Rule<T>> rules, TRSLabel label) const {
        return {trs::TRS<OSSym, OSVar>{{{f, F}, {g}, {}}, {vx}, std::move(rules), label}, sig};
    }
    OSPlainTRS rules() const { return system({{T::F(f, {x}), T::F(g, {x})}}, TRSLabel::RULES); }
    OSPlainTRS pairs() const { return system({{T::F(F, {x}), T::F(F, {x})}}, TRSLabel::PAIRS); }
};

TEST(ProblemTypes, ProofTextsOverOrderSortedSystems) {
    Sorted o;
    const std::string rules = "(VAR x)\n(RULES\nf(x) -> g(x)\n)", pairs = "(VAR x)\n(PAIRS\nF(x) -> F(x)\n)";
    // The expected texts below are put together from this string, so a wrong base text ends the
    // test here instead of failing in each later line.
    ASSERT_EQ(text(o.rules()), rules);
    EXPECT_EQ(text(TProblem<OSPlainTRS>{AA, o.rules(), o.pairs()}), pairs + "\n" + rules);
    EXPECT_EQ(text(OSTProblem<OSPlainTRS>{AA, o.rules(), o.pairs()}), pairs + "\n" + rules);
    // The innermost kinds keep the blank before the line break over real systems too, while the
    // plain kinds join the two texts with a line break only.
    EXPECT_EQ(text(ITProblem<OSPlainTRS>{AA, o.rules(), o.pairs()}), rules + " " + pairs + " \n(STRATEGY INNERMOST)");
    EXPECT_EQ(text(IRew<OSPlainTRS>{MA, o.rules()}), rules + " \n(STRATEGY INNERMOST)");

    // The sort signature shows nowhere and takes no part in equality.
    OSPlainTRS other = o.rules();
    // Adds a second sort and an edge between the sorts but leaves the rules as they were. The
    // comparison below must still hold, so equality cannot tell apart problems that differ only in
    // their sort signature.
    other.ossignature = trs::OSSignature{{o.nat, trs::Sort{2, "Int", {}}}, support::Graph(3, {{2, 1}})};
    EXPECT_EQ((OSRew<OSPlainTRS>{MA, other}), (OSRew<OSPlainTRS>{MA, o.rules()}));
    EXPECT_EQ(text(OSRew<OSPlainTRS>{MA, other}), rules);
}

TEST(ProblemTypes, TheIdentityStepShowsTheProblemInTheProofText) {
    using P = TProblem<OSPlainTRS>;
    Sorted o;
    const P problem{AA, o.rules(), o.pairs()};
    // The identity step runs first and hands its problem on unchanged, then Finite closes it. Both
    // steps go from P to P, which lets them be chained.
    const auto plan = framework::step<P>(framework::IdProcessor{}) & framework::step<P>(Finite{});
    // The problem text appears once, under the identity step; the Finite entry shows only its own
    // text. Both entries say "Problem 1" because the identity step opens no new numbering.
    EXPECT_EQ(support::render(pPrint(framework::runProofSol(plan(problem)))),
              "YES\n\nProblem 1: \n\n(VAR x)\n(PAIRS\nF(x) -> F(x)\n)\n(VAR x)\n(RULES\nf(x) -> g(x)\n)\n"
              "\nProblem 1: Finite\n\nThe problem is finite.\n");
}

TEST(ProblemTypes, AvCProofTextWritesAxiomsAsEquations) {
    using T = trs::Term<OSAvCSym, OSVar>;
    const trs::Sort nat{1, "Nat", {}};
    const OSAvCSym plus{{{1, "plus", 2}, trs::AvC::C}, {}};
    const OSVar vx{{1, "x"}, nat}, vy{{2, "y"}, nat};
    const T x = T::V(vx), y = T::V(vy), pxy = T::F(plus, {x, y}), pyx = T::F(plus, {y, x});
    // Each call uses the same symbol and variables, so the five systems print the same VAR and
    // THEORY heading; only the rules and the label vary.
    auto system = [&](std::set<trs::Rule<T>> rs, TRSLabel label) {
        return OSAvCTRS{trs::TRS<OSAvCSym, OSVar>{{{plus}, {}, {}}, {vx, vy}, std::move(rs), label},
                        trs::OSSignature{{nat}, support::Graph(2, {})}};
    };
    // The axiom systems hold ordinary rules. Their FAXIOMS label makes the rule print as
    // "plus(x,y) = plus(y,x)", while the system labelled RULES prints "->".
    const AvCTProblem<OSAvCTRS> a{AA,
                                  trs::Axioms<OSAvCTRS>{system({{pxy, pyx}}, TRSLabel::FAXIOMS)},
                                  system({}, TRSLabel::PAIRS),
                                  trs::Axioms<OSAvCTRS>{system({}, TRSLabel::EAXIOMS)},
                                  system({{pxy, x}}, TRSLabel::RULES),
                                  system({}, TRSLabel::SRULES)};
    const std::string sys = "(VAR x y)\n(THEORY \n(C plus))\n";
    // A system without rules still prints its headings and is not an empty text. So the EAXIOMS
    // block is followed at once by the heading of the SRULES system, on the same line.
    EXPECT_EQ(text(a), sys + "(RULES\nplus(x,y) -> x\n)\n" + sys + "(PAIRS\n)\n\n" + sys +
                           "(FAXIOMS\nplus(x,y) = plus(y,x)\n)\n" + sys + "(EAXIOMS\n)" + sys + "(SRULES\n)");
}

}  // namespace
}  // namespace problemtest
