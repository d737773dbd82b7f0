// The user printing of every problem kind, for every pattern of rule sets that print empty:
// exact texts, character for character.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProblemFixture.hpp"

namespace problemtest {
namespace {

using namespace corvane;

// Pairs what a problem printed with what it must print. Both are owned strings, so a table can
// hold texts made from temporary problems.
struct Case {
    std::string printed, expected;
};

// EXPECT_EQ carries on after a mismatch, so one run reports each wrong row; the expected text
// serves as the label because rows have no name.
void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) EXPECT_EQ(c.printed, c.expected) << c.expected;
}

// A system whose text is empty, which lets a test leave out one component at a time and see which
// separators stay.
const Sys none{""};
// Each text names the component it is passed as, so two swapped components show up in the printed
// order.
const Sys r{"(RULES r)"}, p{"(PAIRS p)"}, s{"(UNHRULES s)"}, q{"(QPAIRS q)"}, ri{"(RULES ri)"};

// The innermost kinds add a strategy line. The blank before its line break belongs to the rules:
// with r the text is "(RULES r) \n(STRATEGY INNERMOST)", with none only the line break stays.
TEST(ProblemPrinting, RulesOnlyKindsPrintTheirRules) {
    check({
        {text(Rew<Sys>{MA, r}), "(RULES r)"},
        {text(Rew<Sys>{MA, none}), ""},
        {text(ORew<Sys>{MA, r}), "(RULES r)"},
        {text(OSRew<Sys>{MA, r}), "(RULES r)"},
        {text(AvCRew<Sys>{MA, r}), "(RULES r)"},
        {text(CSRew<Sys>{MA, r}), "(RULES r)"},
        {text(CRew<Sys>{MA, TProperty::OTermination, r}), "(RULES r)"},
        {text(CRew<Sys>{AA, TProperty::Termination, r}), "(RULES r)"},
        {text(IRew<Sys>{MA, r}), "(RULES r) \n(STRATEGY INNERMOST)"},
        {text(IRew<Sys>{MA, none}), "\n(STRATEGY INNERMOST)"},
        {text(ICSRew<Sys>{MA, r}), "(RULES r) \n(STRATEGY INNERMOST)"},
        {text(ICSRew<Sys>{MA, none}), "\n(STRATEGY INNERMOST)"},
    });
}

// The constructor takes rules before pairs, but the text puts pairs first. The line break between
// them does not depend on either part, so two empty systems still print "\n".
TEST(ProblemPrinting, PlainAndOrderSortedTerminationPutPairsFirst) {
    check({
        {text(TProblem<Sys>{AA, r, p}), "(PAIRS p)\n(RULES r)"},
        {text(TProblem<Sys>{AA, r, none}), "\n(RULES r)"},
        {text(TProblem<Sys>{AA, none, p}), "(PAIRS p)\n"},
        {text(TProblem<Sys>{AA, none, none}), "\n"},
        {text(OSTProblem<Sys>{AA, r, p}), "(PAIRS p)\n(RULES r)"},
        {text(OSTProblem<Sys>{AA, r, none}), "\n(RULES r)"},
        {text(OSTProblem<Sys>{AA, none, p}), "(PAIRS p)\n"},
        {text(OSTProblem<Sys>{AA, none, none}), "\n"},
    });
}

// Unlike the plain kind, rules come first here, and an empty part takes its blank with it. Without
// pairs the text is "(RULES r) \n(STRATEGY INNERMOST)", with one blank and not two.
TEST(ProblemPrinting, InnermostTerminationSeparatesByBlanks) {
    check({
        {text(ITProblem<Sys>{AA, r, p}), "(RULES r) (PAIRS p) \n(STRATEGY INNERMOST)"},
        {text(ITProblem<Sys>{AA, none, p}), "(PAIRS p) \n(STRATEGY INNERMOST)"},
        {text(ITProblem<Sys>{AA, r, none}), "(RULES r) \n(STRATEGY INNERMOST)"},
        {text(ITProblem<Sys>{AA, none, none}), "\n(STRATEGY INNERMOST)"},
    });
}

// Three parts are joined by two fixed line breaks, so missing pairs leave an empty line. The
// innermost kind adds a third break before its strategy line, with no blank in front of it, unlike
// ITProblem.
TEST(ProblemPrinting, ContextSensitiveTermination) {
    check({
        {text(CSTProblem<Sys>{AA, r, p, s}), "(RULES r)\n(PAIRS p)\n(UNHRULES s)"},
        {text(CSTProblem<Sys>{AA, r, none, s}), "(RULES r)\n\n(UNHRULES s)"},
        {text(CSTProblem<Sys>{AA, none, none, none}), "\n\n"},
        {text(ICSTProblem<Sys>{AA, r, p, s}), "(RULES r)\n(PAIRS p)\n(UNHRULES s)\n(STRATEGY INNERMOST)"},
        {text(ICSTProblem<Sys>{AA, none, none, none}), "\n\n\n(STRATEGY INNERMOST)"},
    });
}

TEST(ProblemPrinting, ConditionalTerminationHidesSchemeAndRI) {
    check({
        {text(CTProblem<Sys>{AA, r, ri, p, q}), "(PAIRS p)\n(QPAIRS q)\n(RULES r)"},
        {text(CTProblem<Sys>{AA, none, none, none, none}), "\n\n"},
        {text(CTProblem<Sys>{AA, r, ri, none, q}), "\n(QPAIRS q)\n(RULES r)"},
        {text(CTProblem<Sys>{AA, r, ri, p, none}), "(PAIRS p)\n\n(RULES r)"},
        {text(CTProblem<Sys>{AA, none, ri, p, q}), "(PAIRS p)\n(QPAIRS q)\n"},
    });
    // Neither RI nor the scheme shows, though both take part in equality.
    const CTProblem<Sys> a{AA, r, ri, p, q}, b{AA, r, none, p, q}, c{MA, r, ri, p, q};
    // a and b differ only in the RI component, a and c only in the scheme. Equal texts therefore
    // do not mean equal problems, and the text cannot stand in for a comparison.
    EXPECT_EQ(text(a), text(b));
    EXPECT_EQ(text(a), text(c));
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    // The property of a conditional rewriting problem behaves the same way: it is left out of the
    // text but counts in the comparison.
    const CRew<Sys> t{AA, TProperty::Termination, r}, o{AA, TProperty::OTermination, r};
    EXPECT_EQ(text(t), text(o));
    EXPECT_NE(t, o);
}

TEST(ProblemPrinting, AvCTerminationKeepsItsFourLineBreaksTogether) {
    using Ax = trs::Axioms<Sys>;
    // Axioms print their system inside E[...], but an empty system gives no text at all, not even
    // the brackets.
    const Ax f{Sys{"f"}}, e{Sys{"e"}}, noAx{none};
    const Sys sp{"(SRULES s')"};
    // The print order is rules, pairs, first axioms, second axioms, last system, while the
    // constructor takes the rules fourth. One break follows the rules, two the pairs and one the
    // first axioms; the last system follows the second axioms with nothing between.
    check({
        {text(AvCTProblem<Sys>{AA, f, p, e, r, sp}), "(RULES r)\n(PAIRS p)\n\nE[f]\nE[e](SRULES s')"},
        {text(AvCTProblem<Sys>{AA, noAx, none, noAx, none, none}), "\n\n\n\n"},
        {text(AvCTProblem<Sys>{AA, noAx, none, noAx, none, sp}), "\n\n\n\n(SRULES s')"},
        {text(AvCTProblem<Sys>{AA, noAx, none, noAx, r, none}), "(RULES r)\n\n\n\n"},
        {text(AvCTProblem<Sys>{AA, noAx, none, e, r, sp}), "(RULES r)\n\n\n\nE[e](SRULES s')"},
    });
}

// The debugging form lists the fields in constructor order, including the scheme, property and RI
// that the user printing hides. At precedence 11 the whole record is wrapped in parentheses, as a
// nested argument would be.
TEST(ProblemPrinting, RecordsInDebuggingForm) {
    check({
        {support::show(TProblem<Sys>{AA, r, p}), "TProblem (A,A) (Sys \"(RULES r)\") (Sys \"(PAIRS p)\")"},
        {support::showAt(11, Rew<Sys>{MA, r}), "(Rew (M,A) (Sys \"(RULES r)\"))"},
        {support::show(OSRew<Sys>{MA, none}), "OSRew (M,A) (Sys \"\")"},
        {support::show(AvCRew<Sys>{MA, none}), "AvCRew (M,A) (Sys \"\")"},
        {support::show(CRew<Sys>{MA, TProperty::OTermination, none}), "CRew (M,A) OTermination (Sys \"\")"},
        {support::show(CTProblem<Sys>{AA, r, ri, p, q}),
         "CTProblem (A,A) (Sys \"(RULES r)\") (Sys \"(RULES ri)\") (Sys \"(PAIRS p)\") (Sys \"(QPAIRS q)\")"},
        {support::show(ICSTProblem<Sys>{BlackA, r, p, s}),
         "ICSTProblem (Black,A) (Sys \"(RULES r)\") (Sys \"(PAIRS p)\") (Sys \"(UNHRULES s)\")"},
        {support::show(AvCTProblem<Sys>{AA, {Sys{"f"}}, p, {Sys{"e"}}, r, s}),
         "AvCTProblem (A,A) (Axioms (Sys \"f\")) (Sys \"(PAIRS p)\") (Axioms (Sys \"e\")) (Sys \"(RULES r)\") "
         "(Sys \"(UNHRULES s)\")"},
    });
}

}  // namespace
}  // namespace problemtest
