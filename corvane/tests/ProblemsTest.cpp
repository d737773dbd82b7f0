// Schemes, properties and kind tags: their orders and debugging forms; the builders a kind
// cannot serve.

#include <gtest/gtest.h>

#include <algorithm>

#include "ProblemFixture.hpp"

namespace problemtest {
namespace {

using corvane::TProperty;
using M = Minimality;

// Minimality is ordered M, A, Black, Undefined, and min and max follow that order. Reordering the
// enumerators would change the order of schemes and kind tags as well.
TEST(ProblemsScheme, OrdersFollowDeclaration) {
    EXPECT_LT(M::M, M::A);
    EXPECT_LT(M::A, M::Black);
    EXPECT_LT(M::Black, M::Undefined);
    EXPECT_EQ(std::max(M::A, M::Black), M::Black);
    EXPECT_EQ(std::min(M::M, M::Undefined), M::M);
    EXPECT_LT((PScheme{M::M, M::Undefined}), (PScheme{M::A, M::M}));  // The first component decides.
    EXPECT_LT(AA, ABlack);
    EXPECT_NE(AA, MA);
    EXPECT_LT(TProperty::Termination, TProperty::VTermination);
    EXPECT_LT(TProperty::VTermination, TProperty::OTermination);
    // Kind tags compare by their scheme: MA is (M,A) and AA is (A,A), and M comes before A.
    EXPECT_LT((corvane::TermProblem{MA}), (corvane::TermProblem{AA}));
    // With equal schemes the property decides, and Termination comes before OTermination.
    EXPECT_LT((corvane::CRewriting{AA, TProperty::Termination}), (corvane::CRewriting{AA, TProperty::OTermination}));
}

// Precedence 11 adds parentheses only around a constructor with arguments: "(TermProblem (A,A))".
// A scheme already prints as a pair and gains no second pair of parentheses, and a bare value such
// as Black gets none.
TEST(ProblemsScheme, DebuggingForms) {
    struct Case {
        std::string shown, expected;
    };
    const Case cases[] = {
        {support::show(BlackA), "(Black,A)"},
        {support::showAt(11, MA), "(M,A)"},
        {support::show(PScheme{M::Undefined, M::M}), "(Undefined,M)"},
        {support::showAt(11, M::Black), "Black"},
        {support::show(TProperty::VTermination), "VTermination"},
        {support::show(corvane::TermProblem{AA}), "TermProblem (A,A)"},
        {support::showAt(11, corvane::TermProblem{AA}), "(TermProblem (A,A))"},
        {support::show(corvane::AvCTermProblem{AA}), "AvCTermProblem (A,A)"},
        {support::show(corvane::OSTermProblem{AA}), "OSTermProblem (A,A)"},
        {support::show(corvane::ICSRewriting{MA}), "ICSRewriting (M,A)"},
        {support::show(corvane::CRewriting{MA, TProperty::OTermination}), "CRewriting (M,A) OTermination"},
        {support::showAt(11, corvane::CRewriting{BlackA, TProperty::Termination}), "(CRewriting (Black,A) Termination)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected);
}

// mkProblem is given one system and mkTermProblem two, while these kinds build problems from more:
// two systems for plain termination, three for the context-sensitive kinds, four for the
// conditional one and five for AvC. Such a call ends in a fatal error that names the builder and
// the kind, so a wrong combination cannot yield a half-filled problem. The conditional kind is
// refused by both builders.
TEST(ProblemsScheme, UnusableBuildersAreInternalErrors) {
    // The content of this system does not matter, since the messages mention only the builder and
    // the kind.
    const Sys r{"R"};
    struct Case {
        std::string message, expected;
    };
    // Each call sits in a lambda so that fatalMessage can run it and hand back the error text as a
    // string to compare.
    const Case cases[] = {
        {fatalMessage([&] { corvane::mkProblem(corvane::TermProblem{AA}, r); }),
         "Error (Framework.Problems): mkProblem cannot build a problem of kind TermProblem"},
        {fatalMessage([&] { corvane::mkProblem(corvane::ITermProblem{AA}, r); }),
         "Error (Framework.Problems): mkProblem cannot build a problem of kind ITermProblem"},
        {fatalMessage([&] { corvane::mkProblem(corvane::OSTermProblem{AA}, r); }),
         "Error (Framework.Problems): mkProblem cannot build a problem of kind OSTermProblem"},
        {fatalMessage([&] { corvane::mkTermProblem(corvane::CSTermProblem{AA}, r, r); }),
         "Error (Framework.Problems): mkTermProblem cannot build a problem of kind CSTermProblem"},
        {fatalMessage([&] { corvane::mkTermProblem(corvane::ICSTermProblem{AA}, r, r); }),
         "Error (Framework.Problems): mkTermProblem cannot build a problem of kind ICSTermProblem"},
        {fatalMessage([&] { corvane::mkProblem(corvane::CTermProblem{AA}, r); }),
         "Error (Framework.Problems): mkProblem cannot build a problem of kind CTermProblem"},
        {fatalMessage([&] { corvane::mkTermProblem(corvane::CTermProblem{AA}, r, r); }),
         "Error (Framework.Problems): mkTermProblem cannot build a problem of kind CTermProblem"},
        {fatalMessage([&] { corvane::mkTermProblem(corvane::AvCTermProblem{AA}, r, r); }),
         "Error (Framework.Problems): mkTermProblem cannot build a problem of kind AvCTermProblem"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.message, c.expected);
}

}  // namespace
}  // namespace problemtest
