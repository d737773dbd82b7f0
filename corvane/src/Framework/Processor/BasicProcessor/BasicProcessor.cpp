#include "corvane/Framework/Processor/BasicProcessor/BasicProcessor.hpp"

namespace corvane {

PTerm renamedApart(const PRule& pair) {
    auto top = greatestId(trs::vars(pair.left));
    std::int64_t next = top ? *top + 1 : 0;
    std::map<OSVar, OSVar> m;
    for (const auto& x : trs::vars(pair.right)) m.emplace_hint(m.end(), x, setName(std::nullopt, setId(next++, x)));
    return trs::renVariables(m, pair.right);
}

}  // namespace corvane

framework::Proof<corvane::DPProblem> framework::Processor<corvane::BasicProcessor, corvane::DPProblem>::apply(
    const corvane::BasicProcessor&, const corvane::DPProblem& p) {
    using namespace corvane;
    PRules looping;
    if (p.scheme.second == Minimality::A)
        for (const auto& pair : getTRSRules(p.P))
            if (trs::matchRigid(pair.left, renamedApart(pair))) looping.insert(pair);
    return loopStep(p, std::move(looping));
}
