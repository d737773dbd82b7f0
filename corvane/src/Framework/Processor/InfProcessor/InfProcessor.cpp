/*
 * Searches for an infinite chain of dependency pairs as a cycle through ground terms, first by
 * pairs alone, then with one ground rule step folded into a pair. findLoop keeps the pairs used
 * apart from the combined steps, and loopStep turns both into the answer; with no loop it gets an
 * empty set. Innermost problems are answered don't know without a search.
 */
#include "corvane/Framework/Processor/InfProcessor/InfProcessor.hpp"

namespace corvane {

std::optional<FoundLoop> findLoop(const DPProblem& p) {
    if (p.scheme.second != Minimality::A) return std::nullopt;
    const std::vector<PRule> pairs(getTRSRules(p.P).begin(), getTRSRules(p.P).end());
    auto asSet = [](const Path<PRule>& path) { return PRules(path.begin(), path.end()); };

    // Loops through ground terms.
    for (const auto& pair : pairs)
        if (isGround(pair.right))
            if (auto cycle = firstCycle(pair.right, pairs)) return FoundLoop{asSet(*cycle), {}};

    // Loops with one step of a ground rule: q = L[g] -> L[d] where the subterm u of a left-hand
    // side L matches d.
    std::vector<PRule> groundRules;
    for (const auto& rule : getTRSRules(p.R))
        if (isGround(rule.left)) groundRules.push_back(rule);
    if (groundRules.empty()) return std::nullopt;
    for (const auto& pair : pairs) {
        for (const auto& [u, pos] : trs::posNVSubterms(pair.left, trs::Position{})) {
            for (const auto& rule : groundRules) {
                if (!trs::matchRigid(u, rule.right)) continue;
                // With the pair F(g(x)) -> F(a) and the rule a -> g(b), u = g(x) gives q = F(a) ->
                // F(g(b)). The pair leads from F(g(b)) to F(a), and q leads back.
                PRule q{trs::replace(rule.left, pos, pair.left), trs::replace(rule.right, pos, pair.left)};
                // The binding of u is not applied to the rest of the left-hand side, so a variable
                // outside u rules the candidate out.
                if (!isGround(q.right)) continue;
                std::vector<PRule> withStep{q};
                withStep.insert(withStep.end(), pairs.begin(), pairs.end());
                auto cycle = firstCycle(q.right, withStep);
                if (!cycle) continue;
                // The step is set apart from the pairs, unless it is one of them.
                FoundLoop loop;
                for (const auto& step : *cycle) {
                    if (step == q && !getTRSRules(p.P).contains(q)) loop.ruleSteps.push_back({q, rule});
                    else loop.pairs.insert(step);
                }
                return loop;
            }
        }
    }
    return std::nullopt;
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(InfProcessor, DPProblem) {
    using namespace corvane;
    auto loop = findLoop(problem);
    if (!loop) return loopStep(problem, PRules{});
    return loopStep(problem, std::move(loop->pairs), std::move(loop->ruleSteps));
}

CORVANE_PROCESSOR_APPLY(InfProcessor, IDPProblem) {
    return framework::dontKnow<corvane::IDPProblem>(corvane::BasicDontKnow<corvane::IDPProblem>{problem}, problem);
}
