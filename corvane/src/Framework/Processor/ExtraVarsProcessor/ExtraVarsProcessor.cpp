#include "corvane/Framework/Processor/ExtraVarsProcessor/ExtraVarsProcessor.hpp"

#include "corvane/Framework/Processor/DPProcessor/DPProcessor.hpp"

using namespace corvane;

framework::Proof<RewProblem> framework::Processor<ExtraVarsProcessor, RewProblem>::apply(const ExtraVarsProcessor&,
                                                                                          const RewProblem& p) {
    return extraVarsStep(p, [](const auto&) { return true; });
}

framework::Proof<IRewProblem> framework::Processor<ExtraVarsProcessor, IRewProblem>::apply(const ExtraVarsProcessor&,
                                                                                            const IRewProblem& p) {
    RedexFinder<OSPlainTRS> finder(p.R);
    return extraVarsStep(p, [&finder](const PRule& r) { return finder.noRedexAsProperSubterm(r.left); });
}

framework::Proof<AvCRewProblem> framework::Processor<ExtraVarsProcessor, AvCRewProblem>::apply(const ExtraVarsProcessor&,
                                                                                                const AvCRewProblem& p) {
    return extraVarsStep(p, [](const auto&) { return true; });
}
