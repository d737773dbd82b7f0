#pragma once
// The plans: for every kind of problem the fixed strategy of processors that proves it, with
// the order of the steps, their settings and what happens where a step does not help.
//
//   plan notation     here
//   P                 step<Problem>(P)
//   A ; B             a & b
//   [A | B | C]       alternatives({a, b, c})
//   try P             try_<Problem>(P)
//   fixSolver(S)      fixSolver(s)
//   id                unchanged<Problem>()
//   final             finalStrategy<Problem>()
//
// Each plan is written once over the problem classes it serves (the template parameters); the
// class of the problem a step meets selects the implementation of its tag, and a step that
// changes the class hands its problems to steps of the new class. The driver runs a plan
// through solve(), which also holds its table from input kinds to plans.
//
// The plans sit above everything else of the prover's library but the command line and the
// driver: they include every technique, and nothing below them includes a plan
// (tests/include_layers.py keeps the folders so).

#include <cstdint>
#include <optional>
#include <vector>

#include "corvane/Framework/Problem/Types.hpp"
#include "corvane/Framework/Processor/BasicProcessor/AvC.hpp"
#include "corvane/Framework/Processor/BasicProcessor/BasicProcessor.hpp"
#include "corvane/Framework/Processor/BasicProcessor/Conditional.hpp"
#include "corvane/Framework/Processor/BasicProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/DPProcessor/AvC.hpp"
#include "corvane/Framework/Processor/CNarrProcessor/CNarrProcessor.hpp"
#include "corvane/Framework/Processor/DPProcessor/Conditional.hpp"
#include "corvane/Framework/Processor/DPProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/DPProcessor/DPProcessor.hpp"
#include "corvane/Framework/Processor/ExtraVarsProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/ExtraVarsProcessor/ExtraVarsProcessor.hpp"
#include "corvane/Framework/Processor/FwdInstProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/FwdInstProcessor/FwdInstProcessor.hpp"
#include "corvane/Framework/Processor/InfProcessor/Conditional.hpp"
#include "corvane/Framework/Processor/InfProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/InfProcessor/InfProcessor.hpp"
#include "corvane/Framework/Processor/InnEqProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/InnEqProcessor/InnEqProcessor.hpp"
#include "corvane/Framework/Processor/InstProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/InstProcessor/InstProcessor.hpp"
#include "corvane/Framework/Processor/MACE4RPProcessor/MACE4RPProcessor.hpp"
#include "corvane/Framework/Processor/MACE4UnsatProcessor/MACE4UnsatProcessor.hpp"
#include "corvane/Framework/Processor/NRProcessor/NRProcessor.hpp"
#include "corvane/Framework/Processor/NarrProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/NarrProcessor/NarrProcessor.hpp"
#include "corvane/Framework/Processor/RPProcessor/AvC.hpp"
#include "corvane/Framework/Processor/RPProcessor/Conditional.hpp"
#include "corvane/Framework/Processor/RPProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/OhlTranProcessor/OhlTranProcessor.hpp"
#include "corvane/Framework/Processor/QuarmRPProcessor/Conditional.hpp"
#include "corvane/Framework/Processor/QuarmRPProcessor/QuarmRPProcessor.hpp"
#include "corvane/Framework/Processor/RPProcessor/RPProcessor.hpp"
#include "corvane/Framework/Processor/SCCProcessor/AvC.hpp"
#include "corvane/Framework/Processor/SCCProcessor/Conditional.hpp"
#include "corvane/Framework/Processor/SCCProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/SCCProcessor/SCCProcessor.hpp"
#include "corvane/Framework/Processor/SubNCollProcessor/AvC.hpp"
#include "corvane/Framework/Processor/ShiftDPProcessor/ShiftDPProcessor.hpp"
#include "corvane/Framework/Processor/SimpUnifCProcessor/SimpUnifCProcessor.hpp"
#include "corvane/Framework/Processor/SubNCollProcessor/Conditional.hpp"
#include "corvane/Framework/Processor/SubNCollProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/SubNCollProcessor/SubNCollProcessor.hpp"
#include "corvane/Framework/Processor/UProcessor/UProcessor.hpp"
#include "corvane/Framework/Processor/ValidCTRSProcessor/ValidCTRSProcessor.hpp"
#include "corvane/Plans/Solve.hpp"
#include "framework/Evaluation.hpp"
#include "framework/IdProcessor.hpp"
#include "framework/Strategy.hpp"

namespace corvane {

using framework::FinalProcessor;
using framework::Strategy;

// ---------------------------------------------------------------------------------------------
// Settings the plans pass

inline NRProcessor nrSetting() { return linnatnrProc(1, 2); }
inline quarm::Interpretation automaticSetting() {
    using quarm::Relation, quarm::RelationType;
    return quarm::Interpretation{{{Relation::Arrow, RelationType::AUTO}, {Relation::ArrowStar, RelationType::AUTO}},
                          quarm::InterpType::Linear, quarm::InterpDomain{1, 2, 1, 1, 2, 1, std::nullopt, std::nullopt}, false, false, false,
                          false, false, {}};
}
inline quarm::Interpretation conditionalSetting() {
    using quarm::Relation, quarm::RelationType;
    return quarm::Interpretation{{{Relation::Arrow, RelationType::GRE},
                           {Relation::ArrowStar, RelationType::GRE},
                           {Relation::GTRSIM, RelationType::GRE},
                           {Relation::SUCCEQ, RelationType::GRE},
                           {Relation::SQSUPSET, RelationType::GR}},
                          quarm::InterpType::Linear, quarm::InterpDomain{1, 2, 1, 1, 1, 1, std::nullopt, std::nullopt}, false, false, false,
                          false, false, {}};
}
// The model generator's solver limit per attempt, in seconds: 1, and 2 on order-sorted problems.
// An attempt without a model runs to its limit (sindralNIA answers unknown on nearly every
// property these steps write: on a sample of the collection it found no model in 5 seconds),
// and the removal lists make one attempt per pair ahead of the infiniteness, instantiation and
// narrowing steps: at 30 seconds an attempt, as first planned, a problem of a few pairs would
// spend minutes there on every pass.
inline constexpr std::int64_t quarmSeconds = 1;
inline constexpr std::int64_t quarmOrderSortedSeconds = 2;
inline QuarmRPProcessor quarmSetting(quarm::Interpretation i, std::int64_t seconds) {
    return QuarmRPProcessor{std::move(i), seconds, constraint::Solver::Sindrals, true, false};
}
inline MACE4RPProcessor mace4Setting() { return MACE4RPProcessor{std::nullopt, std::nullopt, true, false}; }

// The polynomial reduction pairs the dependency-pair plans try, cheapest first.
inline const std::vector<RPProcessor>& reductionPairSettings() {
    static const std::vector<RPProcessor> settings{
        linnatrpProc(false, 1, 2), linratrpProc(false, 1, 2), linratrpProc(false, 1, 4),
        smnatrpProc(false, 1, 2),  smratrpProc(false, 1, 2),  linnatrpProc(false, 2, 1),
    };
    return settings;
}

// ---------------------------------------------------------------------------------------------
// Notation

// One step of the tag on problems of class P.
template <class P, class Tag>
auto step(Tag tag) { return framework::step<P>(std::move(tag)); }

// Steps of the reduction-pair settings from index from on, appended to as.
template <class P>
void appendReductionPairs(std::vector<Strategy<P, P>>& as, std::size_t from = 0) {
    const auto& settings = reductionPairSettings();
    for (std::size_t i = from; i < settings.size(); ++i) as.push_back(step<P>(settings[i]));
}

// [a1 | a2 | ... | an]: the alternatives in this order; at least one.
template <class A, class B>
Strategy<A, B> alternatives(std::vector<Strategy<A, B>> as) {
    Strategy<A, B> acc = as.back();
    for (std::size_t i = as.size() - 1; i-- > 0;) acc = as[i] | acc;
    return acc;
}

// ---------------------------------------------------------------------------------------------
// Dependency-pair plans

// D = [BasicProcessor | try SCCProcessor].
template <class P>
Strategy<P, P> decomposition() {
    return step<P>(basicProc) | framework::try_<P>(sccProc);
}

// The removal steps of dpStrat: the first one with the infiniteness check, the second without.
template <class P>
Strategy<P, P> dpRemoval(bool withInfiniteness) {
    std::vector<Strategy<P, P>> as{step<P>(subNCollProc)};
    appendReductionPairs(as);
    as.push_back(step<P>(quarmSetting(automaticSetting(), quarmSeconds)));
    as.push_back(step<P>(mace4Setting()));
    if (withInfiniteness) as.push_back(step<P>(infProc2));
    as.push_back(step<P>(instProc));
    as.push_back(step<P>(fwdInstProc));
    as.push_back(step<P>(narrProc));
    return alternatives(std::move(as));
}

// dpStrat = D ; [removal with infiniteness] ; D ; [removal] ; D ; fixSolver([loop] ; D), for
// plain and innermost problems.
template <class P>
Strategy<P, P> dpStrat() {
    std::vector<Strategy<P, P>> as{step<P>(subNCollProc)};
    appendReductionPairs(as);
    as.push_back(step<P>(mace4Setting()));
    Strategy<P, P> loop = alternatives(std::move(as));
    return decomposition<P>() & dpRemoval<P>(true) & decomposition<P>() & dpRemoval<P>(false) & decomposition<P>() &
           framework::fixSolver(loop & decomposition<P>());
}

// The removal step of csdpStrat (both of its removal steps alike).
template <class P>
Strategy<P, P> csdpRemoval() {
    std::vector<Strategy<P, P>> as{step<P>(subNCollProc), step<P>(infProc2)};
    appendReductionPairs(as);
    as.push_back(step<P>(instProc));
    as.push_back(step<P>(fwdInstProc));
    as.push_back(step<P>(nrSetting()));
    as.push_back(step<P>(narrProc));
    return alternatives(std::move(as));
}

// csdpStrat: the shape of dpStrat for context-sensitive and innermost context-sensitive
// problems. The first reduction pair stands twice in the loop.
template <class P>
Strategy<P, P> csdpStrat() {
    std::vector<Strategy<P, P>> as{step<P>(subNCollProc), step<P>(infProc2),
                                   step<P>(reductionPairSettings().front())};
    appendReductionPairs(as);
    as.push_back(step<P>(nrSetting()));
    Strategy<P, P> loop = alternatives(std::move(as));
    return decomposition<P>() & csdpRemoval<P>() & decomposition<P>() & csdpRemoval<P>() & decomposition<P>() &
           framework::fixSolver(loop & decomposition<P>());
}

// ---------------------------------------------------------------------------------------------
// Rewriting plans

// IdProcessor ; [ExtraVarsProcessor | id], the start of every rewriting plan.
template <class R>
Strategy<R, R> rewritingStart() {
    return step<R>(framework::IdProcessor{}) & (step<R>(ExtraVarsProcessor{}) | framework::unchanged<R>());
}

// X ; plan ; final for the class that the step X produces.
template <class A, class Tag, class Plan>
Strategy<A, FinalProcessor> thenFinal(Tag tag, Plan plan) {
    using B = framework::ProcessorOutput<Tag, A>;
    return step<A>(std::move(tag)) & plan & framework::finalStrategy<B>();
}

template <class R>
Strategy<R, FinalProcessor> rewStrat() {
    using IR = framework::ProcessorOutput<InnEqProcessor, R>;
    using IP = framework::ProcessorOutput<DPProcessor, IR>;
    using P = framework::ProcessorOutput<DPProcessor, R>;
    Strategy<R, FinalProcessor> innermost = step<R>(InnEqProcessor{}) & thenFinal<IR>(DPProcessor{}, dpStrat<IP>());
    Strategy<R, FinalProcessor> full = thenFinal<R>(DPProcessor{}, dpStrat<P>());
    return rewritingStart<R>() & (innermost | full);
}

template <class R>
Strategy<R, FinalProcessor> irewStrat() {
    using P = framework::ProcessorOutput<DPProcessor, R>;
    return rewritingStart<R>() & thenFinal<R>(DPProcessor{}, dpStrat<P>());
}

template <class R>
Strategy<R, FinalProcessor> csrewStrat() {
    using IR = framework::ProcessorOutput<InnEqProcessor, R>;
    using IP = framework::ProcessorOutput<DPProcessor, IR>;
    using P = framework::ProcessorOutput<DPProcessor, R>;
    Strategy<R, FinalProcessor> innermost = step<R>(InnEqProcessor{}) & thenFinal<IR>(DPProcessor{}, csdpStrat<IP>());
    Strategy<R, FinalProcessor> full = thenFinal<R>(DPProcessor{}, csdpStrat<P>());
    return rewritingStart<R>() & (innermost | full);
}

template <class R>
Strategy<R, FinalProcessor> icsrewStrat() {
    using P = framework::ProcessorOutput<DPProcessor, R>;
    Strategy<P, P> uStep = framework::unchanged<P>() | step<P>(uProc);
    return rewritingStart<R>() & thenFinal<R>(DPProcessor{}, uStep & csdpStrat<P>());
}

// The removal list O of the order-sorted plan.
template <class P>
Strategy<P, P> osRemoval() {
    std::vector<Strategy<P, P>> as{step<P>(subNCollProc), step<P>(infProc),
                                   step<P>(reductionPairSettings().front()),
                                   step<P>(quarmSetting(automaticSetting(), quarmOrderSortedSeconds))};
    appendReductionPairs(as, 1);
    as.push_back(step<P>(narrProc));
    return alternatives(std::move(as));
}

// DPProcessor ; SCC ; O ; SCC ; O ; SCC ; fixSolver(O ; SCC) ; final after the start.
template <class R>
Strategy<R, FinalProcessor> osrewStrat() {
    using P = framework::ProcessorOutput<DPProcessor, R>;
    Strategy<P, P> scc = step<P>(sccProc);
    Strategy<P, P> o = osRemoval<P>();
    return rewritingStart<R>() &
           thenFinal<R>(DPProcessor{}, scc & o & scc & o & scc & framework::fixSolver(o & scc));
}

// The removal list A of the A-or-C plan.
template <class P>
Strategy<P, P> avcRemoval() {
    return alternatives<P, P>({
        step<P>(infProc),
        step<P>(subNCollProc),
        step<P>(linnatrpProc(false, 1, 2)),
        step<P>(smnatrpProc(false, 1, 1)),
        step<P>(linratrpProc(false, 1, 3)),
        step<P>(linnatrpProc(false, 2, 1)),
        step<P>(smratrpProc(false, 1, 3)),
    });
}

template <class R>
Strategy<R, FinalProcessor> avcrewStrat() {
    using P = framework::ProcessorOutput<DPProcessor, R>;
    Strategy<P, P> scc = step<P>(sccProc);
    return rewritingStart<R>() & thenFinal<R>(DPProcessor{}, scc & framework::fixSolver(avcRemoval<P>() & scc));
}

// ---------------------------------------------------------------------------------------------
// Conditional plans

// The removal lists K1 (first step) and K2 (inside the loop).
template <class C>
Strategy<C, C> conditionalRemoval(bool first) {
    std::vector<Strategy<C, C>> as{
        step<C>(subNCollProc),
        step<C>(infProc),
        step<C>(infProc2),
        step<C>(linnatrpProc(false, 1, 2)),
        step<C>(mace4Setting()),
        step<C>(quarmSetting(conditionalSetting(), quarmSeconds)),
    };
    if (first) {
        as.push_back(step<C>(linnatrpProc(false, 2, 1)));
        as.push_back(step<C>(MACE4UnsatProcessor{std::nullopt, std::nullopt}));
        as.push_back(step<C>(MACE4UnsatProcessor2{std::nullopt, std::nullopt}));
        as.push_back(step<C>(simpunifcProc));
        as.push_back(step<C>(condnarrProc));
        as.push_back(step<C>(simpcondnarrProc));
        as.push_back(step<C>(cnarrqProc));
        as.push_back(step<C>(cnarrProc));
    } else {
        as.push_back(step<C>(linnatrpProc(false, 1, 2)));
        as.push_back(step<C>(simpunifcProc));
        as.push_back(step<C>(condnarrProc));
        as.push_back(step<C>(cnarrqProc));
        as.push_back(step<C>(cnarrProc));
        as.push_back(step<C>(simpcondnarrProc));
    }
    return alternatives(std::move(as));
}

// [(ShiftDPProcessor ; dpStrat ; final) | (K ; L) | (OhlTranProcessor ; dpStrat ; final)].
template <class C>
Strategy<C, FinalProcessor> conditionalRoutes(bool first, Strategy<C, FinalProcessor> loop) {
    using P = framework::ProcessorOutput<ShiftDPProcessor, C>;
    using U = framework::ProcessorOutput<OhlTranProcessor, C>;
    // Unraveling preserves termination only: the unraveled system of an operationally terminating
    // one may loop, so a refutation on that route proves nothing.
    return thenFinal<C>(shiftdpProc, dpStrat<P>()) | (conditionalRemoval<C>(first) & loop) |
           framework::withoutRefutation(thenFinal<C>(ohltranProc, dpStrat<U>()));
}

// L = [BasicProcessor | try SCCProcessor] ; routes with K2 and L itself. The plan contains
// itself: each level is built when a problem first reaches it.
template <class C>
Strategy<C, FinalProcessor> conditionalLoop() {
    return [](const C& p) {
        Strategy<C, FinalProcessor> self = [](const C& q) { return conditionalLoop<C>()(q); };
        return (decomposition<C>() & conditionalRoutes<C>(false, self))(p);
    };
}

// C = try SCCProcessor ; routes with K1 and L.
template <class C>
Strategy<C, FinalProcessor> conditionalPlan() {
    return framework::try_<C>(sccProc) & conditionalRoutes<C>(true, conditionalLoop<C>());
}

template <class R>
Strategy<R, FinalProcessor> crewStrat() {
    using C = framework::ProcessorOutput<DPProcessor, R>;
    return step<R>(framework::IdProcessor{}) & step<R>(validctrsProc) & step<R>(DPProcessor{}) &
           conditionalPlan<C>();
}

template <class C>
Strategy<C, FinalProcessor> ctermStrat() {
    return step<C>(framework::IdProcessor{}) & conditionalPlan<C>();
}

// ---------------------------------------------------------------------------------------------
// The driver's table

// solve (Solve.hpp) runs the plan of a problem's kind; the families are compiled once each
// (src/Plans/):

extern template Strategy<DPProblem, DPProblem> dpStrat<DPProblem>();
extern template Strategy<IDPProblem, IDPProblem> dpStrat<IDPProblem>();
extern template Strategy<CSDPProblem, CSDPProblem> csdpStrat<CSDPProblem>();
extern template Strategy<ICSDPProblem, ICSDPProblem> csdpStrat<ICSDPProblem>();
extern template Strategy<RewProblem, FinalProcessor> rewStrat<RewProblem>();
extern template Strategy<IRewProblem, FinalProcessor> irewStrat<IRewProblem>();
extern template Strategy<CSRewProblem, FinalProcessor> csrewStrat<CSRewProblem>();
extern template Strategy<ICSRewProblem, FinalProcessor> icsrewStrat<ICSRewProblem>();
extern template Strategy<OSRewProblem, FinalProcessor> osrewStrat<OSRewProblem>();
extern template Strategy<AvCRewProblem, FinalProcessor> avcrewStrat<AvCRewProblem>();
extern template Strategy<CRewProblem, FinalProcessor> crewStrat<CRewProblem>();
extern template Strategy<CDPProblem, FinalProcessor> ctermStrat<CDPProblem>();

}  // namespace corvane
