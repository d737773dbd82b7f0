#pragma once
// The basic loop check of dependency-pair problems, the technique's one home: the tag, the
// information record of its steps, their printing, and the check of each problem class (plain
// and order-sorted in BasicProcessor.cpp and OrderSorted.cpp; innermost here).

#include <variant>

#include "corvane/Framework/Processor/Tag.hpp"
#include "corvane/Framework/Processor/Common.hpp"
#include "framework/Pretty.hpp"
#include "framework/Processor.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(BasicProcessor)

// The information record, three alternatives in this order:
template <class P>
struct BasicProcInfo {                 // The problem is finite.
    P inProblem;
};
template <class P, class Rules>
struct BasicRefutedProcInfo {          // The problem is infinite: the pairs of the loop found.
    P inProblem;
    Rules inCycles;
};
template <class P>
struct BasicDontKnow {                 // Nothing found.
    P inProblem;
};
template <class P, class Rules>
using BasicInfo = std::variant<BasicProcInfo<P>, BasicRefutedProcInfo<P, Rules>, BasicDontKnow<P>>;

}  // namespace corvane

// ---------------------------------------------------------------------------------------------

// The basic loop check of plain problems: a pair whose right-hand side is an instance of its
// left-hand side loops on its own. Also the proof texts of the loop checks of the plain and
// order-sorted classes.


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

// ---------------------------------------------------------------------------------------------

// The basic loop check of order-sorted problems: as the plain one, with order-sorted matching,
// and only for sort-decreasing systems.


template <>
struct framework::Processor<corvane::BasicProcessor, corvane::OSDPProblem> {
    using Output = corvane::OSDPProblem;
    static framework::Proof<Output> apply(const corvane::BasicProcessor&, const corvane::OSDPProblem& p);
};

// ---------------------------------------------------------------------------------------------

// Innermost problems: a loop of the full relation need not be innermost, so the check answers
// don't know without looking at the problem.

template <>
struct framework::Processor<corvane::BasicProcessor, corvane::IDPProblem> {
    using Output = corvane::IDPProblem;
    static framework::Proof<Output> apply(const corvane::BasicProcessor&, const corvane::IDPProblem& p) {
        return framework::dontKnow<Output>(corvane::BasicDontKnow<Output>{p}, p);
    }
};
