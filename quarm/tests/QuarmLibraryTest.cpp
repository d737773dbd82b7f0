// The in-process entry: the report text of a model found by z3, no text without a model, and the
// entry's own error for a property that does not parse (no solver is started then).

#include <gtest/gtest.h>

#include <string>

#include "quarm/Interface/QuarmLibrary.hpp"
#include "quarm/Parser/Module/ModuleTheory.hpp"
#include "support/Fatal.hpp"

namespace quarm {
namespace {

Theory theory() {
    return theoryOf(std::get<MProblem>(maude::parseMAUDE(true, "mod M is sort S . op a : -> S . op f : S -> S . var X : S . rl f(X) => X . endm")));
}

Interpretation settings() {
    Interpretation s;
    s.iRelations = {{Relation::Arrow, RelationType::GR}, {Relation::ArrowStar, RelationType::GRE}};
    s.iDomain = InterpDomain{1, 2, 1, 1, 1, 1, -8, 8};
    s.replRules = true;
    s.predSymbols = true;
    return s;
}

TEST(QuarmLibrary, ReportOrNothing) {
    auto report = executeQuarm(theory(), settings(), constraint::Solver::Z3, 60, "f(a) ->* a\nf(f(a)) -> a");
    ASSERT_TRUE(report);
    const std::string head = "\nModel Results\n\nSystem:\nmod InTheory is";
    EXPECT_EQ(report->substr(0, head.size()), head);
    // The conjuncts one per line, then the results with two empty lines before the domains.
    EXPECT_NE(report->find("\n\nProperty:\nf(a) ->R* a\nf(f(a)) ->R a\n\nResults:\n\n\nDomains:\nS: "), std::string::npos) << *report;
    EXPECT_NE(report->find("\n\nFunction Interpretations:\n|[f(x_1_1:S)]| = "), std::string::npos) << *report;
    EXPECT_NE(report->find("\n\nPredicate Interpretations:\n x_1_1:S ->* x_2_1:S <=> "), std::string::npos) << *report;
    EXPECT_NE(report->back(), '\n');
    EXPECT_FALSE(executeQuarm(theory(), settings(), constraint::Solver::Z3, 60, "a -> a"));
    EXPECT_EQ(support::fatalMessage([] { executeQuarm(theory(), settings(), constraint::Solver::Z3, 60, "a ->"); }),
              "Error (Interface.QuarmLibrary): (line 1, column 5):\nunexpected end of input\n"
              "expecting end of \"->\", \"(\", \"true\", \"false\", identifier, natural, \"+\" or \"-\"");
}

}  // namespace
}  // namespace quarm
