/*
 * Searches for conditional pairs that loop by themselves. Unification first solves the conditions,
 * giving an unconditional instance whose left-hand side is then matched against its renamed
 * right-hand side.
 */
#include "corvane/Framework/Processor/BasicProcessor/Conditional.hpp"

namespace corvane {

// Gives up with nullopt on a number in any term, a condition of a kind other than Reach, or two
// sides that do not unify.
std::optional<PRule> conditionalLoopInstance(const PCRule& pair) {
    for (const auto& t : trs::toList(pair))
        if (hasNumber(t)) return std::nullopt;
    PSubst sigma;
    for (const auto& c : pair.conds) {
        if (c.kind != trs::CondKind::Reach) return std::nullopt;
        auto theta = trs::mgu(trs::applySigma(sigma, c.left), trs::applySigma(sigma, c.right));
        if (!theta) return std::nullopt;
        // Older bindings must take in theta before its own are added: x to y followed by y to a
        // gives x to a and y to a.
        for (auto& [x, u] : sigma.unSubst) u = trs::applySigma(*theta, u);
        for (const auto& [x, u] : theta->unSubst) sigma.unSubst.emplace(x, u);
    }
    return PRule{trs::applySigma(sigma, pair.rule.left), trs::applySigma(sigma, pair.rule.right)};
}

bool onConditionalLoop(const PCRule& pair) {
    auto inst = conditionalLoopInstance(pair);
    if (!inst) return false;
    // The right-hand side is renamed apart from the left-hand side and held rigid, so the test
    // is exactly "an instance of the left-hand side".
    std::optional<std::int64_t> top = greatestId(trs::ruleVars(*inst));
    support::Counter counter(top ? *top + 1 : 0);
    return trs::matchRigid(inst->left, trs::fresh(counter, inst->right)).has_value();
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(BasicProcessor, CDPProblem) {
    using namespace corvane;
    PCRules looping;
    if (problem.scheme.second == Minimality::A)
        for (const auto& pair : getCTRSRules(problem.P))
            if (onConditionalLoop(pair)) looping.insert(pair);
    return conditionalLoopStep(problem, std::move(looping));
}
