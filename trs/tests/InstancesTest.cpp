/*
 * Builds small order-sorted rewrite systems, converts them with toMaude and compares the rendered
 * theory text, the converted symbol fields and the fatal messages. The Theory struct supplies the
 * sorts, symbols and variable, and its system method wraps a rule set into a full system. Tests
 * that need another symbol, label or relation change the returned value through its nested
 * ostrsprev layer before the conversion, so nothing is shared between tests.
 */
#include <gtest/gtest.h>

#include "RulesFixture.hpp"
#include "trs/Instances.hpp"

namespace trs::testing {
namespace {

using OSym = IdFOS<IdFTRS>;
using OTerm = Term<OSym, MaudeVariable>;

// Member order matters: zero, s and x copy nat in their initialisers, so nat has to be declared
// before them.
struct Theory {
    Sort nat{1, "Nat", {ExtraPropertySort::BoundedFromBelow()}};
    Sort boolS{2, "Bool", {}};
    OSym zero{{1, "0", 0}, {{{}, nat, {}}}};
    OSym s{{2, "s", 1}, {{{nat}, nat, {ExtraProperty::WellFounded()}}}};
    MaudeVariable x{{1, "x"}, nat};

    OTerm X() const { return OTerm::V(x); }
    OTerm S(OTerm t) const { return OTerm::F(s, {std::move(t)}); }
    OTerm Z() const { return OTerm::F(zero, {}); }

    // The signature lists s as defined and zero as a constructor. The graph has three vertices so
    // that the sort ids 1 and 2 are both valid, and no edges, so neither sort lies below the
    // other.
    OSTRS<CTRS<OSym, MaudeVariable>> system(std::set<CRule<OTerm>> rules) const {
        return {{{{s}, {zero}, {}}, {x}, std::move(rules), TRSLabel::RULES}, {{nat, boolS}, support::Graph(3, {})}};
    }
};

TEST(Instances, TheoryText) {
    Theory th;
    // The empty second part of the rule is its condition list, which is why the text has "rl" and
    // not "crl".
    auto sys = toMaude(th.system({{{th.S(th.X()), th.X()}, {}}}));
    EXPECT_EQ(support::render(pPrintMaudeTheory(sys)),
              "mod InTheory is\n"
              "sort Nat [boundedfrombelow] .\n"
              "sort Bool .\n"
              "\n"
              "\n"
              "op 0 :  -> Nat .\n"
              "op s : Nat -> Nat [wellfounded] .\n"
              "\n"
              "rl s(x) => x .\n"
              "endm\n");

    MaudeSystem empty{{}, {}};
    EXPECT_EQ(support::render(pPrintMaudeTheory(empty)), "mod InTheory is\n\n\n\nendm\n");
}

TEST(Instances, ConditionalRulesPropertiesAndSeveralDeclarations) {
    Theory th;
    // One op line is expected per declaration. MC without a value prints nothing, so the first
    // declaration shows just "m = 3" and the second gets no brackets at all.
    OSym two{{3, "d", 1},
             {{{th.nat}, th.nat, {ExtraProperty::MC(std::nullopt), ExtraProperty::MP(3)}},
              {{th.boolS}, th.boolS, {ExtraProperty::MC(std::nullopt)}}}};
    // Reach and Join conditions both come out as "->", in list order.
    CRule<OTerm> r{{th.S(th.X()), th.X()},
                   {{CondKind::Reach, th.X(), th.Z()}, {CondKind::Join, th.S(th.Z()), th.X()}}};
    auto base = th.system({r});
    base.ostrsprev.ctrsSignature.defined.insert(two);
    auto text = support::render(pPrintMaudeTheory(toMaude(base)));
    EXPECT_NE(text.find("op d : Nat -> Nat [m = 3] .\nop d : Bool -> Bool .\n"), std::string::npos) << text;
    EXPECT_NE(text.find("crl s(x) => x if x -> 0 /\\ s(0) -> x .\n"), std::string::npos) << text;
}

TEST(Instances, ConversionIntoTheMaudeLayering) {
    Theory th;
    // No declarations are given, so the positions 1, 2, 3 can come only from the arity 3; a
    // constant gets an empty list.
    OSym three{{4, "t", 3}, {}};
    auto converted = toMaudeSymbol(three);
    EXPECT_EQ(converted.osfprev.avcfprev.mu, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(converted.osfprev.avc, AvC::E0);
    EXPECT_TRUE(toMaudeSymbol(th.zero).osfprev.avcfprev.mu.empty());
    // This symbol brings its own map {2}, which must survive and not be widened to {1, 2}.
    IdFOS<IdFCS<IdFTRS>> cs{{{5, "c", 2}, {2}}, {}};
    EXPECT_EQ(toMaudeSymbol(cs).osfprev.avcfprev.mu, std::vector<std::int64_t>{2});

    OSym rel{{9, "_->R_", 2}, {}};
    auto sys = th.system({});
    sys.ostrsprev.ctrsSignature.relations.insert(rel);
    sys.ostrsprev.ctrsLabel = TRSLabel::PAIRS;
    auto m = toMaude(sys);
    EXPECT_EQ(getTRSRels(m).begin()->osfprev.avcfprev.mu, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(getTRSLabel(m), TRSLabel::PAIRS);
    EXPECT_TRUE(getCTRSRules(m).empty());

    // An unconditional system becomes a conditional one with empty condition lists.
    OSTRS<TRS<OSym, MaudeVariable>> plain{{{{th.s}, {th.zero}, {}}, {th.x}, {{th.S(th.X()), th.X()}}, TRSLabel::RULES}, {}};
    auto fromPlain = toMaude(plain);
    ASSERT_EQ(getCTRSRules(fromPlain).size(), 1u);
    EXPECT_TRUE(getCTRSRules(fromPlain).begin()->conds.empty());

    EXPECT_EQ(fatalMessage([&] { toMaudeCond(Cond<OTerm>{CondKind::Step, th.X(), th.Z()}); }),
              "Error (TRS.Instances): Conditions of the kind :~> have no Maude form.");
}

TEST(Instances, UnsafeNamesAreRefused) {
    Theory th;
    for (std::string bad : {"a b", "f(x)", "", ".", "=>"}) {
        // No rule uses f, so its presence in the signature is enough for the refusal. The lambda
        // spans conversion and printing, leaving open which of them reports it.
        OSym f{{7, bad, 0}, {{{}, th.nat, {}}}};
        auto sys = th.system({});
        sys.ostrsprev.ctrsSignature.constructors.insert(f);
        EXPECT_EQ(fatalMessage([&] { pPrintMaudeTheory(toMaude(sys)); }),
                  "Error (TRS.Instances): The name \"" + bad + "\" cannot be written in a theory text.")
            << bad;
    }
}

}  // namespace
}  // namespace trs::testing
