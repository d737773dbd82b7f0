#pragma once
// Infeasible conditional rules and pairs: a rule or pair whose conditions no substitution
// satisfies can never be applied, nor start a chain. One is shown infeasible by a finite model
// in which the rewrite steps of the feasible rules (under their conditions) are contained in a
// relation whose reflexive-transitive closure reads the conditions, and in which the i-th
// condition s ->* t, given the ones before it, would close a cycle of a strict relation that
// the model keeps acyclic. The rule or pair is then recorded among the infeasible rules (RI)
// and leaves P and Q; R keeps it.
//
// MACE4UnsatProcessor tries every condition that way. MACE4UnsatProcessor2 takes the conditions
// s ->* t whose sides do not unify, which need at least one step, and asks the steps to be
// strict themselves while t ->* s would be weak.
//
// Every model is checked against the very theory written for it (Shared/Mace4Theory.hpp)
// before anything is recorded. Without a sort other than Bool no formula about terms is
// written, so the step answers don't know; so does a theory that would have to write a
// condition that is not a reachability condition.
//
//   mace4UnsatStep     either processor's step with a given finder run

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "corvane/Framework/Processor/Shared/Mace4Theory.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Processor.hpp"
#include "support/Doc.hpp"
#include "support/Show.hpp"

namespace corvane {

struct MACE4UnsatProcessor {
    static constexpr std::string_view name = "MACE4UnsatProcessor";
    std::optional<std::int64_t> startSize, endSize;   // The finder's domain sizes; absent: its own.
    friend bool operator==(const MACE4UnsatProcessor&, const MACE4UnsatProcessor&) = default;
};
struct MACE4UnsatProcessor2 {
    static constexpr std::string_view name = "MACE4UnsatProcessor2";
    std::optional<std::int64_t> startSize, endSize;
    friend bool operator==(const MACE4UnsatProcessor2&, const MACE4UnsatProcessor2&) = default;
};
void showsPrec(support::ShowWriter& w, int prec, const MACE4UnsatProcessor& t);
void showsPrec(support::ShowWriter& w, int prec, const MACE4UnsatProcessor2& t);

// The time limit of every finder run, in seconds.
inline constexpr std::int64_t mace4UnsatSeconds = 20;

struct MACE4UnsatProcInfo {
    CDPProblem inProblem;
    std::string output;                // The finder's text.
};
struct MACE4UnsatDontKnow {
    CDPProblem inProblem;
};
support::Doc pPrint(const MACE4UnsatProcInfo& i);
support::Doc pPrint(const MACE4UnsatDontKnow& i);   // "\n\nRemoving Infeasible Rule/Pair"

// The first candidate (rules of P, Q and the feasible rules, ascending) shown infeasible by a
// checked model is added to RI and leaves P and Q. strictSteps selects MACE4UnsatProcessor2.
framework::Proof<CDPProblem> mace4UnsatStep(bool strictSteps, const CDPProblem& p, const Mace4Run& run);

}  // namespace corvane

CORVANE_PROCESSOR(MACE4UnsatProcessor, CDPProblem, CDPProblem)
CORVANE_PROCESSOR(MACE4UnsatProcessor2, CDPProblem, CDPProblem)
