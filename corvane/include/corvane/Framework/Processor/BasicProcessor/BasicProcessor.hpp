#pragma once
// The basic loop check of dependency-pair problems, the technique's one home: the tag and the
// check of each problem class (plain, innermost and order-sorted in BasicProcessor.cpp and
// OrderSorted.cpp). Its information record and texts are those of every loop check
// (Shared/LoopChecks.hpp).

#include "corvane/Framework/Processor/Shared/LoopChecks.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Processor.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(BasicProcessor)
// The ready values (the tag, and its step): basicProc where it closes a problem that cannot loop
// any more, infProc where it is one of the removal steps, looking for a pair that loops on its own.
inline constexpr BasicProcessor basicProc{}, infProc{};

// The right-hand side with its variables, in ascending order, renumbered apart from those of
// the left-hand side and without names.
PTerm renamedApart(const PRule& pair);

// Order-sorted matching: a syntactic matcher whose every binding x -> u gives u a least sort at
// or below the sort of x (the variables of u at their own sorts). A repeated variable must meet
// equal terms, whatever the terms' own variables are called. Instantiated for the order-sorted
// and the A-or-C systems.
template <class Sys>
bool osMatches(const Sys& r, const typename Sys::TermT& pattern, const typename Sys::TermT& term);

}  // namespace corvane

// Plain problems: a pair whose right-hand side is an instance of its left-hand side loops on
// its own.
CORVANE_PROCESSOR(BasicProcessor, DPProblem, DPProblem)
// Order-sorted problems: as the plain ones, with order-sorted matching, and only for
// sort-decreasing systems.
CORVANE_PROCESSOR(BasicProcessor, OSDPProblem, OSDPProblem)
// Innermost problems: a loop of the full relation need not be innermost, so the check answers
// don't know without looking at the problem.
CORVANE_PROCESSOR(BasicProcessor, IDPProblem, IDPProblem)
