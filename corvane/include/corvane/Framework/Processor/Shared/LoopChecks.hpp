#pragma once
// What the loop checks of every class share (the basic check and the loop search): the
// information record of a loop check, three alternatives (finite, the pairs of a loop found,
// nothing found), its texts ("Infiniteness Processor:" for the plain and order-sorted classes,
// "Basic Processor:" for the context-sensitive ones) and the step from the looping pairs found.

#include <variant>
#include <vector>

#include "corvane/Framework/Processor/Shared/ContextSensitive.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "framework/Pretty.hpp"
#include "framework/Processor.hpp"

namespace corvane {

// The information record, three alternatives in this order:
template <class P>
struct BasicProcInfo {                 // The problem is finite.
    P inProblem;
};
// A step of a rule inside a pair's left-hand side that a loop takes between two pairs: the
// step itself (from the term with the rule's left-hand side to the one with its right-hand
// side) and the rule.
template <class R>
struct RuleStepInLoop {
    R step;
    R rule;
};
template <class P, class Rules>
struct BasicRefutedProcInfo {          // The problem is infinite: the pairs of the loop found.
    P inProblem;
    Rules inCycles;                    // Instances of pairs of the problem.
    std::vector<RuleStepInLoop<typename Rules::value_type>> ruleSteps{};  // The rule steps between them.
};
template <class P>
struct BasicDontKnow {                 // Nothing found.
    P inProblem;
};
template <class P, class Rules>
using BasicInfo = std::variant<BasicProcInfo<P>, BasicRefutedProcInfo<P, Rules>, BasicDontKnow<P>>;

// ---------------------------------------------------------------------------------------------
// The plain and order-sorted classes

// "Infiniteness Processor:", the pairs, the rules and the pairs of the loop, then its rule
// steps, each with its rule: a rule step is no pair, so it is not listed among them.
template <class P>
support::Doc pPrint(const BasicRefutedProcInfo<P, PRules>& i) {
    using support::text;
    support::Doc d = text("\n\nInfiniteness Processor:") + text("\n-> Pairs:\n ") +
                     framework::pPrintSet(getTRSRules(getP(i.inProblem))) + text("\n-> Rules:\n ") +
                     framework::pPrintSet(getTRSRules(getR(i.inProblem))) + text("\n-> Pairs in cycle:\n ") +
                     framework::pPrintSet(i.inCycles);
    for (const auto& s : i.ruleSteps)
        d = d + text("\n-> Rule step in cycle:\n ") + pPrint(s.step) + text(" by the rule ") + pPrint(s.rule);
    return d;
}
template <class P>
support::Doc pPrint(const BasicDontKnow<P>&) {
    return support::text("\n\nInfiniteness Processor Failed");
}
template <class P>
support::Doc pPrint(const BasicProcInfo<P>&) {         // Never built by these classes.
    return support::text("\n\nInfiniteness Processor:");
}

// The refutation or don't-know step from the looping pairs found and the rule steps between
// them.
template <class P>
framework::Proof<P> loopStep(const P& p, PRules looping, std::vector<RuleStepInLoop<PRule>> ruleSteps = {}) {
    if (looping.empty() && ruleSteps.empty()) return framework::dontKnow<P>(BasicDontKnow<P>{p}, p);
    return framework::refuted<P>(BasicRefutedProcInfo<P, PRules>{p, std::move(looping), std::move(ruleSteps)}, p);
}

// ---------------------------------------------------------------------------------------------
// The context-sensitive classes

// "Basic Processor:", the pairs, rules and unhiding rules, then the verdict of the record.
framework::SomeInfo csBasicInfo(BasicInfo<CSDPProblem, CSRules> info);
framework::SomeInfo csBasicInfo(BasicInfo<ICSDPProblem, CSRules> info);

// The refutation or don't-know step of a context-sensitive loop search.
template <class P>
framework::Proof<P> csLoopStep(const P& p, CSRules looping) {
    if (looping.empty()) return framework::dontKnow<P>(csBasicInfo(BasicDontKnow<P>{p}), p);
    return framework::refuted<P>(csBasicInfo(BasicRefutedProcInfo<P, CSRules>{p, std::move(looping)}), p);
}

}  // namespace corvane
