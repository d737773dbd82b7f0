#pragma once
// Narrowing of the pairs of context-sensitive problems, full and innermost alike: a pair
// u -> v whose right-hand side is linear, strongly conservative and unifiable with no
// left-hand side of a pair is replaced by the one-step narrowings of v at its replacing
// positions (the root and, below it, only the arguments the replacement map lists). The pairs
// are renamed apart from each other and from the rules; the unhiding rules take no part and
// are handed on unchanged.
//
//   getMuNarrowings    the narrowing candidates of a term at replacing positions, in pre-order
//   narrowCSPairs      the narrowings of a pair at those candidates
//   isCSDPToNarrow     whether a pair qualifies

#include "corvane/Framework/Processor/NarrProcessor/NarrProcessor.hpp"
#include "corvane/Framework/Processor/Shared/ContextSensitive.hpp"

namespace corvane {

// The candidates (position, rules whose left-hand side unifies there) of t: the root first,
// then each replacing argument in increasing order with all its replacing positions.
std::vector<NarrowingCandidate<CSRule>> getMuNarrowings(const std::vector<CSRule>& rules, const CSTerm& t);

// σ(u) -> σ(v)[σ(r)]_p for every candidate p of v and rule l -> r of it, σ = mgu(v|_p, l).
std::vector<CSRule> narrowCSPairs(const std::vector<CSRule>& rules, const CSRule& pair);

// v is no variable, linear, the pair strongly conservative, and v unifies with no left-hand
// side of ps.
bool isCSDPToNarrow(const std::vector<CSRule>& ps, const CSRule& pair);

}  // namespace corvane

CORVANE_PROCESSOR(NarrProcessor, CSDPProblem, CSDPProblem)
CORVANE_PROCESSOR(NarrProcessor, ICSDPProblem, ICSDPProblem)
