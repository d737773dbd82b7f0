// Printed forms of the settings and interpretation records, and the per-declaration counts.

#include <gtest/gtest.h>

#include "Fixtures.hpp"

namespace quarmtest {
namespace {

using namespace quarm;

// Pins the exact text of two printers, show for the constructor-like form and pPrint with render
// for the user's form, on enumerations, domains and the records that hold them. Later tests check
// that relation types are looked up only on demand, that a declaration's properties override the
// counts in the settings, and that the readers accept constructor text but refuse the printed
// forms. A printed domain therefore cannot be read back. No state passes between tests: those that
// need settings take their own from settings() and change only that.
TEST(Settings, EnumerationsAndDomainPrintInBothForms) {
    struct Case {
        std::string shown, user;
    };
    // Each row pairs the produced texts with the wanted ones. Level 11 adds no parentheses here,
    // unlike for the records further down. A domain with ms = 1 prints as integers, while 0 and 4
    // give the polytopic text. The row with n_s = 2 uses different counts and bounds on its two
    // sides and still expects one text, because only ns and ms are printed. The last row holds two
    // show results, so its second text does not come from pPrint.
    const std::vector<std::pair<Case, Case>> rows = {
        {{support::show(RelationType::GRE), support::render(pPrint(RelationType::GRE))}, {"GRE", ">="}},
        {{support::show(RelationType::GR), support::render(pPrint(RelationType::GR))}, {"GR", ">"}},
        {{support::show(RelationType::EQU), support::render(pPrint(RelationType::EQU))}, {"EQU", "="}},
        {{support::showAt(11, InterpType::SimpleMixed), support::render(pPrint(InterpType::SimpleMixed))},
         {"Simple mixed", "Simple mixed"}},
        {{support::show(InterpType::Arbitrary), support::render(pPrint(InterpType::Arbitrary))}, {"Quadratic", "Quadratic"}},
        {{support::show(Relation::SQSUPSETStar), support::render(pPrint(Relation::SQSUPSETStar))},
         {"SQSUPSETStar", "_sqsupset+_"}},
        {{support::show(Relation::ArrowStar), support::render(pPrint(Relation::ArrowStar))}, {"ArrowStar", "->R*"}},
        {{support::show(InterpDomain{3, 1, 1, 1, 1, 1, {}, {}}), support::render(pPrint(InterpDomain{3, 1, 1, 1, 1, 1, {}, {}}))},
         {"Integer Numbers (n_s = 3)", "Integer Numbers (n_s = 3)"}},
        {{support::showAt(11, InterpDomain{2, 4, 0, 0, 0, 0, 5, 7}), support::render(pPrint(InterpDomain{2, 4, 9, 9, 9, 9, {}, {}}))},
         {"Convex Polytopic Domain (n_s = 2, m_s = 4) over |Z", "Convex Polytopic Domain (n_s = 2, m_s = 4) over |Z"}},
        {{support::show(InterpDomain{-1, 0, 1, 1, 1, 1, {}, {}}), support::show(InterpDomain{-1, 1, 1, 1, 1, 1, {}, {}})},
         {"Convex Polytopic Domain (n_s = -1, m_s = 0) over |Z", "Integer Numbers (n_s = -1)"}},
    };
    for (const auto& [got, want] : rows) {
        EXPECT_EQ(got.shown, want.shown);
        EXPECT_EQ(got.user, want.user);
    }
    // Two separate chains are fixed; nothing is said about ArrowStar against SQSUPSETStar.
    EXPECT_TRUE(Relation::Arrow < Relation::NArrow && Relation::NArrow < Relation::ArrowStar &&
                Relation::SQSUPSETStar < Relation::ArrowEq && Relation::ArrowEq < Relation::CSArrowEq);
    // Equality looks at the upper bound although printing does not: both values here print as
    // "Integer Numbers (n_s = 1)" and still differ.
    EXPECT_NE((InterpDomain{1, 1, 1, 1, 1, 1, {}, {}}), (InterpDomain{1, 1, 1, 1, 1, 1, {}, 5}));
    EXPECT_EQ((InterpDomain{1, 1, 1, 1, 1, 1, {}, {}}), (InterpDomain{1, 1, 1, 1, 1, 1, {}, {}}));
    EXPECT_EQ(support::render(pPrintList(0, std::vector<RelationType>{RelationType::GRE, RelationType::GR, RelationType::EQU})),
              "[>=, >, =]");
    EXPECT_EQ(support::render(pPrintList(0, std::vector<RelationType>{})), "[]");
    {
        // The show form of a list has no space after the comma, whereas pPrintList above writes ",
        // ".
        support::ShowWriter w;
        support::showList(w, std::vector<RelationType>{RelationType::GRE, RelationType::AUTO});
        EXPECT_EQ(w.str(), "[GRE,AUTO]");
    }
}

TEST(Settings, InterpretationRecordShowsEveryField) {
    Interpretation s = settings();
    // A quote inside a string key must come out escaped, and a negative number inside a pair takes
    // no parentheses.
    s.inputConf = {{"a\"b", -3}};
    EXPECT_EQ(support::show(s),
              "Interpretation {iRelations = [(Arrow,GR),(ArrowStar,GRE)], iType = Linear, iDomain = Integer Numbers "
              "(n_s = 1), reflRules = False, tranRules = False, congRules = False, replRules = False, predSymbols = "
              "False, inputConf = [(\"a\\\"b\",-3)]}");
    // Changing ms from its default to 2 is enough to switch the nested domain text. At level 11
    // the record as a whole is wrapped, but the domain inside it is not.
    Interpretation empty;
    empty.iDomain.ms = 2;
    EXPECT_EQ(support::showAt(11, empty),
              "(Interpretation {iRelations = [], iType = Linear, iDomain = Convex Polytopic Domain (n_s = 1, m_s = 2) "
              "over |Z, reflRules = False, tranRules = False, congRules = False, replRules = False, predSymbols = "
              "False, inputConf = []})");
}

TEST(Settings, InterpretationRecordsPrint) {
    PolyIntOf<L> none;
    EXPECT_EQ(support::show(none), "PolyInt {arguments = [], pinterpretation = []}");
    EXPECT_EQ(support::showAt(11, none), "(PolyInt {arguments = [], pinterpretation = []})");
    // One argument with no variables gives [[]], which must stay distinct from the [] of no
    // arguments at all.
    PolyIntOf<L> oneEmpty{{{}}, {}};
    EXPECT_EQ(support::show(oneEmpty), "PolyInt {arguments = [[]], pinterpretation = []}");
    // A piece is a condition with a list of values, one per component, so the single coefficient
    // still prints in brackets. The indices {0, 1} are joined to the name as f1s1_0_1.
    PolyIntOf<L> constant{{}, {{L::top(), {L::var(L::mkVar("f1s1", {0, 1}, std::nullopt))}}}};
    EXPECT_EQ(support::render(pPrint(constant)), "([],[(true, [f1s1_0_1])])");
    // For a predicate the second half of a piece is itself a condition, so it prints without
    // brackets. A variable that has a sort shows it after a colon.
    PolyIntPredOf<L> pred{{{L::mkVar("x", {1, 1}, sort(2, "Nat"))}}, {{L::top(), L::bottom()}}};
    EXPECT_EQ(support::render(pPrint(pred)), "([[x_1_1:Nat]],[(true, false)])");
}

TEST(Settings, RelationTypesAreReadOnDemand) {
    Interpretation s = settings();
    // With two entries for the same relation the first one wins, so AUTO is expected and GR is
    // never reached.
    s.iRelations = {{Relation::ArrowStar, RelationType::AUTO}, {Relation::ArrowStar, RelationType::GR}};
    EXPECT_EQ(lazyRelationType(s, Relation::ArrowStar).get(), RelationType::AUTO);
    const auto arrow = lazyRelationType(s, Relation::Arrow);  // Building it raises nothing.
    // The lookup fails only when get() runs, and the message names the relation in its pPrint
    // form, ->R.
    EXPECT_EQ(support::fatalMessage([&] { arrow.get(); }), "Error (Solver.Solve): Relation (->R) not found.");
    s.iRelations.clear();
    EXPECT_EQ(support::fatalMessage([&] { lazyRelationType(s, Relation::ArrowStar).get(); }),
              "Error (Solver.Solve): Relation (->R*) not found.");
}

TEST(Settings, CountsComeFromTheFirstPropertyOfTheirKind) {
    using P = trs::ExtraProperty;
    // Four distinct defaults make a mix-up between the getters visible: getPredN must give 7 and
    // getPredM 6.
    const Interpretation s = settings(1, 1, /*nf*/ 4, /*mc*/ 5, /*mP*/ 6, /*nP*/ 7);
    struct Case {
        std::vector<P> props;
        std::int64_t funN, condM, predN, predM;
    };
    // The first property of a kind decides, even when it carries no number: NF(nullopt) before
    // NF(3) leaves the default 4, and MC(nullopt) before MC(9) leaves 5. Zero counts as a given
    // number, so NF(0) sets both funN and predN to 0. WellFounded changes no count.
    const Case cases[] = {
        {{}, 4, 5, 7, 6},
        {{P::NF(std::nullopt), P::NF(3)}, 4, 5, 7, 6},
        {{P::WellFounded(), P::MP(2), P::MC(4)}, 4, 4, 7, 2},
        {{P::NF(0), P::MC(std::nullopt), P::MC(9)}, 0, 5, 0, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getFunN(s, c.props), c.funN);
        EXPECT_EQ(getCondM(s, c.props), c.condM);
        EXPECT_EQ(getPredN(s, c.props), c.predN);
        EXPECT_EQ(getPredM(s, c.props), c.predM);
    }
}

}  // namespace
}  // namespace quarmtest

namespace quarmtest {
namespace {

TEST(Settings, ReadersTakeConstructorTextsOnly) {
    using quarm::InterpDomain;
    using quarm::InterpType;
    struct TypeCase {
        std::string text;
        std::optional<InterpType> want;
    };
    // Outer blanks and parentheses are accepted, but the name must match as a whole: "Linearly"
    // fails although it starts with Linear. "Simple mixed" and "Quadratic" are what the printers
    // write for SimpleMixed and Arbitrary, and both are refused.
    const TypeCase types[] = {{"SimpleMixed", InterpType::SimpleMixed}, {" ( Linear ) ", InterpType::Linear},
                              {"Simple", InterpType::Simple},           {"Arbitrary", InterpType::Arbitrary},
                              {"Simple mixed", std::nullopt},          {"Quadratic", std::nullopt},
                              {"Linearly", std::nullopt}};
    for (const auto& c : types) EXPECT_EQ(quarm::readInterpType(c.text), c.want) << c.text;
    struct DomainCase {
        std::string text;
        std::optional<InterpDomain> want;
    };
    // Spacing is free and extra parentheses are allowed, but the fields must keep their order. A
    // negative number may stand bare after "=", as in ns=-1, yet needs parentheses under Just:
    // "Just (-3)" reads and "Just -3" does not. A number too large for 64 bits gives no result
    // instead of a wrapped value.
    const DomainCase domains[] = {
        {"Domain {ns = 1, ms = 2, nf = 3, mc = 4, mP = 5, nP = 6, dMinBound = Nothing, dMaxBound = Nothing}",
         InterpDomain{1, 2, 3, 4, 5, 6, std::nullopt, std::nullopt}},
        {"((Domain{ns=-1,ms=2,nf=3,mc=4,mP=5,nP=6,dMinBound=Just (-3),dMaxBound=Just 3}))",
         InterpDomain{-1, 2, 3, 4, 5, 6, -3, 3}},
        {"Domain {ns = 1, ms = 2, nf = 3, mc = 4, mP = 5, nP = 6, dMinBound = Just -3, dMaxBound = Nothing}", std::nullopt},
        {"Domain {ms = 2, ns = 1, nf = 3, mc = 4, mP = 5, nP = 6, dMinBound = Nothing, dMaxBound = Nothing}", std::nullopt},
        {"Convex Polytopic Domain (n_s = 2, m_s = 4) over |Z", std::nullopt},
        {"Integer Numbers (n_s = 3)", std::nullopt},
        {"Domain {ns = 99999999999999999999, ms = 2, nf = 3, mc = 4, mP = 5, nP = 6, dMinBound = Nothing, dMaxBound = Nothing}",
         std::nullopt},
    };
    for (const auto& c : domains) EXPECT_EQ(quarm::readInterpDomain(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace quarmtest
