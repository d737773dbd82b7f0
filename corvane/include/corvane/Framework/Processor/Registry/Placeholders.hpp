#pragma once
// The registry of steps the plans name but do not run yet. Each entry pairs a tag with a problem
// class (and the class of the problems the step would produce); the step answers don't know, so
// every plan runs in full and falls through it. A technique whose steps join the plans removes
// its entries here and declares its processors in its folder (CORVANE_PROCESSOR).
//
// This header holds tags and entries only and includes no technique: the tags are declared
// here, defined in their folders.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "constraint/Solver/SolverSMTExt.hpp"
#include "corvane/Framework/Processor/Shared/PolynomialSettings.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Processor.hpp"
#include "quarm/Constraint/Interpretations/Settings.hpp"
#include "support/Doc.hpp"
#include "support/Show.hpp"

namespace corvane {

// ---------------------------------------------------------------------------------------------
// Tags

// The model-based techniques: each is defined in its folder, with its steps, and its rows here
// only name it. The plans reach their steps through these rows until the steps run within the
// plans' time (a model-finder attempt without a model costs its whole limit today).
struct MACE4RPProcessor;
struct MACE4UnsatProcessor;
struct MACE4UnsatProcessor2;
struct QuarmRPProcessor;

// ---------------------------------------------------------------------------------------------
// The registry

// The information of a step that could not run: the technique with its settings.
struct UnavailableProcInfo {
    std::string technique;
};
support::Doc pPrint(const UnavailableProcInfo& i);   // "\n\n" technique ": not available."

// The step of a technique that cannot run: don't know, naming the technique.
template <class Tag, class P, class Out>
struct Unavailable {
    using Output = Out;
    static framework::Proof<Output> apply(const Tag& tag, const P& p) {
        return framework::dontKnow<Output>(UnavailableProcInfo{support::show(tag)}, p);
    }
};

}  // namespace corvane

// Each entry is an explicit specialisation of the processor for its pair of types, so an entry
// left beside the technique's own declaration (CORVANE_PROCESSOR) is a redefinition, a compile
// error wherever both are seen: the plans (Strategies.hpp) include this header and every
// technique's.
#define CORVANE_PLACEHOLDER(Tag, In, Out)                                                       \
    template <>                                                                                  \
    struct framework::Processor<corvane::Tag, corvane::In> : corvane::Unavailable<corvane::Tag, corvane::In, corvane::Out> {};

// Model-based reduction pairs.
CORVANE_PLACEHOLDER(QuarmRPProcessor, DPProblem, DPProblem)
CORVANE_PLACEHOLDER(QuarmRPProcessor, IDPProblem, IDPProblem)
CORVANE_PLACEHOLDER(QuarmRPProcessor, OSDPProblem, OSDPProblem)
CORVANE_PLACEHOLDER(MACE4RPProcessor, DPProblem, DPProblem)
CORVANE_PLACEHOLDER(MACE4RPProcessor, IDPProblem, IDPProblem)
// Conditional removal triples.
CORVANE_PLACEHOLDER(QuarmRPProcessor, CDPProblem, CDPProblem)
CORVANE_PLACEHOLDER(MACE4RPProcessor, CDPProblem, CDPProblem)
CORVANE_PLACEHOLDER(MACE4UnsatProcessor, CDPProblem, CDPProblem)
CORVANE_PLACEHOLDER(MACE4UnsatProcessor2, CDPProblem, CDPProblem)

#undef CORVANE_PLACEHOLDER
