#pragma once
// Narrowing of conditional pairs, four ways. Two narrow the right-hand side of a pair, with the
// rules R or with the Q pairs; two narrow the left term s of one reachability condition s ->* t
// with R, one of them also covering, by the most general unifier of s and t, the case where
// the condition holds in no step. Each pair is renamed apart first, from one counter above
// every variable of the problem, and R (or Q) is renamed apart once more from the same counter,
// so every new variable is fresh.
//
// A narrowing step with a rule that has conditions keeps them: the new pair carries the
// instantiated conditions of the rule used instead of solutions found by a bounded search, so
// no chain is lost when such a search would stop short.
//
// A pair whose new pairs are only renamings of it stays as it is: replacing it would change
// nothing, and a plan that repeats the step would narrow until its time runs out. A step that
// leaves every pair as it is does not know.
//
//   CondNarrowing                the four variants
//   conditionalNarrowingStep     the step of one variant

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/Framework/Processor/Shared/ConditionalPairs.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Processor.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(CNarrProcessor)          // The right-hand side, with R.
CORVANE_NULLARY_TAG(CNarrQProcessor)         // The right-hand side, with Q.
CORVANE_NULLARY_TAG(CondNarrProcessor)       // A condition's left term, with R.
CORVANE_NULLARY_TAG(SimpCondNarrProcessor)   // The same, and the condition solved by unification.

// The four ready values: the tags, and their steps.
inline constexpr CNarrProcessor cnarrProc{};
inline constexpr CNarrQProcessor cnarrqProc{};
inline constexpr CondNarrProcessor condnarrProc{};
inline constexpr SimpCondNarrProcessor simpcondnarrProc{};

enum class CondNarrowing { WithR, WithQ, Conditions, Simplification };

std::string_view condNarrowingTitle(CondNarrowing k);   // "Narrowing Processor with R", ...

// A replaced pair with its new pairs.
using CondNarrowed = std::vector<std::pair<PCRule, PCRules>>;

// The information records, one pair per variant.
template <CondNarrowing K>
struct CondNarrowingInfo {
    CDPProblem inProblem;
    CondNarrowed narrowed;
};
template <CondNarrowing K>
struct CondNarrowingDontKnow {
    CDPProblem inProblem;
};
using CNarrProcInfo         = CondNarrowingInfo<CondNarrowing::WithR>;
using CNarrDontKnow         = CondNarrowingDontKnow<CondNarrowing::WithR>;
using CNarrQProcInfo        = CondNarrowingInfo<CondNarrowing::WithQ>;
using CNarrQDontKnow        = CondNarrowingDontKnow<CondNarrowing::WithQ>;
using CondNarrProcInfo      = CondNarrowingInfo<CondNarrowing::Conditions>;
using CondNarrDontKnow      = CondNarrowingDontKnow<CondNarrowing::Conditions>;
using SimpCondNarrProcInfo  = CondNarrowingInfo<CondNarrowing::Simplification>;
using SimpCondNarrDontKnow  = CondNarrowingDontKnow<CondNarrowing::Simplification>;

// The title, the input's blocks, then each replaced pair with its new pairs.
support::Doc pPrintCondNarrowing(CondNarrowing k, const CDPProblem& in, const CondNarrowed& narrowed);
template <CondNarrowing K>
support::Doc pPrint(const CondNarrowingInfo<K>& i) { return pPrintCondNarrowing(K, i.inProblem, i.narrowed); }
template <CondNarrowing K>
support::Doc pPrint(const CondNarrowingDontKnow<K>&) {
    return support::text("\n\n" + std::string(condNarrowingTitle(K)) + " Failed");
}

framework::Proof<CDPProblem> conditionalNarrowingStep(CondNarrowing k, const CDPProblem& p);

}  // namespace corvane

CORVANE_PROCESSOR(CNarrProcessor, CDPProblem, CDPProblem)
CORVANE_PROCESSOR(CNarrQProcessor, CDPProblem, CDPProblem)
CORVANE_PROCESSOR(CondNarrProcessor, CDPProblem, CDPProblem)
CORVANE_PROCESSOR(SimpCondNarrProcessor, CDPProblem, CDPProblem)
