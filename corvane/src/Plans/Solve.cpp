// The driver's table from input kinds to plans; the plans themselves are instantiated per
// family in the other files of this folder.

#include "corvane/Plans/Strategies.hpp"

#include "support/Fatal.hpp"

namespace corvane {

namespace {

// Applies the plan to the problem and lets runProofSol turn the resulting proof into the answer.
// Plan is a template parameter because plans differ in type: rewStrat gives a Strategy ending in
// FinalProcessor, dpStrat one from DPProblem to DPProblem.
template <class P, class Plan>
Answer run(const P& p, const Plan& plan) {
    return framework::runProofSol(plan(p));
}

// The identity step, then the plan.
template <class P, class Plan>
Answer afterIdentity(const P& p, const Plan& plan) {
    // Both parts are joined into a single plan first, so run treats it like any other.
    return run(p, step<P>(framework::IdProcessor{}) & plan);
}

}  // namespace

// Picks the plan by the type of problem the variant holds. The four kinds whose plan maps a
// problem type to itself go through afterIdentity; the others run directly.
Answer solve(const MProblem& problem) {
    return std::visit(
        [](const auto& m) -> Answer {
            using M = std::decay_t<decltype(m)>;
            // The tests must be constexpr: m.problem has a different type for each M, and a plan
            // for one type need not compile with another. An alternative without a branch still
            // compiles and ends in the fatal error.
            if constexpr (std::is_same_v<M, MRewriting>) return run(m.problem, rewStrat<RewProblem>());
            else if constexpr (std::is_same_v<M, MIRewriting>) return run(m.problem, irewStrat<IRewProblem>());
            else if constexpr (std::is_same_v<M, MCRewriting>) return run(m.problem, crewStrat<CRewProblem>());
            else if constexpr (std::is_same_v<M, MCSRewriting>) return run(m.problem, csrewStrat<CSRewProblem>());
            else if constexpr (std::is_same_v<M, MICSRewriting>) return run(m.problem, icsrewStrat<ICSRewProblem>());
            else if constexpr (std::is_same_v<M, MOSRewriting>) return run(m.problem, osrewStrat<OSRewProblem>());
            else if constexpr (std::is_same_v<M, MAvCRewriting>) return run(m.problem, avcrewStrat<AvCRewProblem>());
            else if constexpr (std::is_same_v<M, MTermProblem>) return afterIdentity(m.problem, dpStrat<DPProblem>());
            else if constexpr (std::is_same_v<M, MITermProblem>) return afterIdentity(m.problem, dpStrat<IDPProblem>());
            else if constexpr (std::is_same_v<M, MCTermProblem>) return run(m.problem, ctermStrat<CDPProblem>());
            else if constexpr (std::is_same_v<M, MCSTermProblem>) return afterIdentity(m.problem, csdpStrat<CSDPProblem>());
            else if constexpr (std::is_same_v<M, MICSTermProblem>)
                return afterIdentity(m.problem, csdpStrat<ICSDPProblem>());
            else support::fatalRaw("Problem not supported");
        },
        problem);
}

}  // namespace corvane
