#pragma once
// The basic loop check of plain problems: a pair whose right-hand side is an instance of its
// left-hand side loops on its own. Also the proof texts of the loop checks of the plain and
// order-sorted classes.

#include "corvane/Framework/Processor/CSTermination/BasicProcessor.hpp"
#include "corvane/Framework/Processor/Common.hpp"
#include "framework/Pretty.hpp"
#include "framework/Processor.hpp"

namespace corvane {

// "Infiniteness Processor:", the pairs, the rules and the pairs of the loop.
template <class P>
support::Doc pPrint(const BasicRefutedProcInfo<P, PRules>& i) {
    using support::text;
    return text("\n\nInfiniteness Processor:") + text("\n-> Pairs:\n ") + framework::pPrintSet(getTRSRules(getP(i.inProblem))) +
           text("\n-> Rules:\n ") + framework::pPrintSet(getTRSRules(getR(i.inProblem))) +
           text("\n-> Pairs in cycle:\n ") + framework::pPrintSet(i.inCycles);
}
template <class P>
support::Doc pPrint(const BasicDontKnow<P>&) {
    return support::text("\n\nInfiniteness Processor Failed");
}
template <class P>
support::Doc pPrint(const BasicProcInfo<P>&) {         // Never built by these classes.
    return support::text("\n\nInfiniteness Processor:");
}

// The right-hand side with its variables, in ascending order, renumbered apart from those of
// the left-hand side and without names.
PTerm renamedApart(const PRule& pair);

// The refutation or don't-know step from the looping pairs found.
template <class P>
framework::Proof<P> loopStep(const P& p, PRules looping) {
    if (looping.empty()) return framework::dontKnow<P>(BasicDontKnow<P>{p}, p);
    return framework::refuted<P>(BasicRefutedProcInfo<P, PRules>{p, std::move(looping)}, p);
}

}  // namespace corvane

template <>
struct framework::Processor<corvane::BasicProcessor, corvane::DPProblem> {
    using Output = corvane::DPProblem;
    static framework::Proof<Output> apply(const corvane::BasicProcessor&, const corvane::DPProblem& p);
};
