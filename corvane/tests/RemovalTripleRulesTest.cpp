// The rules a removal triple of a conditional problem orients: needed rules reach through right-
// hand sides and the terms conditions rewrite; usable rules start from conditions only.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/Framework/Processor/Shared/RemovalTripleRules.hpp"
#include "corvane/Parser/TPDB/Parser.hpp"

namespace {

using namespace corvane;

CDPProblem conditional(const std::string& rules, const std::string& pairs) {
    auto r = tpdb::parseTPDB("(VAR x y)(RULES " + rules + ")(PAIRS " + pairs + ")");
    if (const auto* m = std::get_if<MProblem>(&r))
        if (const auto* c = std::get_if<MCTermProblem>(m)) return c->problem;
    ADD_FAILURE() << "not a conditional dependency-pair problem: " << rules;
    return {};
}

// The left-hand side roots of the rules, in order.
std::string roots(const std::vector<PCRule>& rules) {
    std::string out;
    for (const auto& r : rules) out += getName(r.rule.left.symbol()) + " ";
    return out;
}

TEST(RemovalTripleRules, NeededAndUsable) {
    const std::string rules = "f(x) -> g(x) | h(x) -> a  g(x) -> x  h(x) -> b | k(x) -> b  k(x) -> x  m(x) -> x  n(x) -> x | m(x) -> x";
    struct Case {
        std::string name, pairs, needed, usableOfPairs;
    };
    const std::vector<Case> cases = {
        {"through right sides and conditions", "F(x) -> G(f(x))", "f g h k ", ""},
        {"a condition of the pair", "F(x) -> G(x) | h(x) -> b", "", "h k "},
        {"nothing reachable", "F(x) -> G(x) | a -> b", "", ""},
        {"condition of a needed rule", "F(x) -> G(n(x))", "m n ", ""},
    };
    for (const Case& c : cases) {
        CDPProblem p = conditional(rules, c.pairs);
        const auto& pairs = getCTRSRules(p.P);
        EXPECT_EQ(roots(getCNeededRules(pairs, p.R)), c.needed) << c.name;
        EXPECT_EQ(roots(getCUsableRules(std::vector<PCRule>(pairs.begin(), pairs.end()), p.R)), c.usableOfPairs) << c.name;
    }
    // The usable rules of rules: only their conditions count, not their right-hand sides.
    CDPProblem p = conditional(rules, "F(x) -> G(x)");
    std::vector<PCRule> all(getCTRSRules(p.R).begin(), getCTRSRules(p.R).end());
    EXPECT_EQ(roots(getCUsableRules(all, p.R)), "h k m ");
}

}  // namespace
