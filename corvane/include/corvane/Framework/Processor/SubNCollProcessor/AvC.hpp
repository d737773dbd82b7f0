#pragma once
// The extended subterm criterion of problems with associative or commutative symbols: the root
// of every pair side is projected to a list of argument positions, all of them for a
// commutative symbol (compared as a collection, so swapping arguments changes nothing), exactly
// one for a symbol without attribute, and none at all for an associative one, which rules the
// criterion out. The pairs whose projected sides compare strictly leave the problem.
//
// Two projected sides compare as collections: equal elements cancel one against one, and what
// is left on the right must consist of proper subterms of what is left on the left. A symbol at
// both roots of a pair is projected alike on both sides.

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "corvane/Framework/Processor/Shared/AvC.hpp"
#include "corvane/Framework/Processor/SubNCollProcessor/SubNCollProcessor.hpp"

namespace corvane {

using ExtProjection = std::map<OSAvCSym, std::vector<std::int64_t>>;    // Symbol -> positions from 1, ascending.

// The information record, three alternatives:
template <class P>
struct ExtSubNCollProcInfo {           // The input problem and the projection used.
    P einProblem;
    ExtProjection eprj;
};
template <class P>
struct ExtSubNCollDontKnow {           // No projection removes a pair.
    P einProblem;
};
template <class P>
struct ExtSubNCollMinimalDontKnow {    // The problem is not about minimal chains.
    P einProblem;
};

// How the arguments of u at the positions ps compare with those of v at qs.
Relationship compareProjected(const ATerm& u, const std::vector<std::int64_t>& ps, const ATerm& v,
                              const std::vector<std::int64_t>& qs);

// The first projection, depth first over the pairs in order, under which every pair compares
// at least weakly and some strictly: the projection and the strict pairs.
std::optional<std::pair<ExtProjection, std::vector<ARule>>> getValidAvCPrjsP(ExtProjection map, std::vector<ARule> strict,
                                                                             const std::vector<ARule>& pairs);

}  // namespace corvane

CORVANE_PROCESSOR(SubNCollProcessor, AvCDPProblem, AvCDPProblem)
