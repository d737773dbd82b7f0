#pragma once
// The dependency graph of innermost problems: right-hand sides are capped with icap, which
// keeps variables and the subterms of the pair's own left-hand side (innermost rewriting never
// changes them), and an edge needs both instantiated left-hand sides to be normal forms.

#include "corvane/Framework/Processor/Termination/SCCProcessor.hpp"

namespace corvane {

inline constexpr std::string_view sccInnermostModule = "Framework.Processor.ITermination.SCCProcessor";

// The innermost capped term of t relative to s.
PTerm icap(const OSPlainTRS& r, DeferredCounter& counter, const PTerm& s, const PTerm& t);

// The estimated innermost dependency graph.
support::Graph innermostGraph(const OSPlainTRS& r, const OSPlainTRS& pairs);

}  // namespace corvane

template <>
struct framework::Processor<corvane::SCCProcessor, corvane::IDPProblem> {
    using Output = corvane::IDPProblem;
    static framework::Proof<Output> apply(const corvane::SCCProcessor&, const corvane::IDPProblem& p);
};
