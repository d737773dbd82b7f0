#pragma once
// The extra-variables check: a rule whose right-hand side has a variable its left-hand side
// lacks makes the system non-terminating, since instantiating that variable with the left-hand
// side itself gives l -> C[l] -> C[C[l]] -> ... The check answers at once "infinite" or "don't
// know". Plain systems are refuted by any such rule; innermost, order-sorted, context-sensitive
// and A-or-C systems only where that chain is one of theirs: the variable's sort takes an
// instance of l (see the instances).

#include <set>

#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Pretty.hpp"
#include "framework/Processor.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(ExtraVarsProcessor)

// The information record, two alternatives:
template <class P>
struct ExtraVarsProcInfo {             // The system has extra variables.
    P inProblem;
    bool hasExtraVars = true;
};
template <class P>
struct ExtraVarsDontKnow {
    P inProblem;
};

// True when some variable of the right-hand side is missing from the left-hand side.
template <class T>
bool hasExtraVariables(const trs::Rule<T>& r) {
    auto left = trs::vars(r.left);
    for (const auto& x : trs::vars(r.right))
        if (!left.contains(x)) return true;
    return false;
}

// "Extra Variables Processor:", the rules and the verdict.
template <class P>
support::Doc pPrint(const ExtraVarsProcInfo<P>& i) {
    using support::text;
    return text("\n\nExtra Variables Processor:") + text("\n-> Rules:\n ") +
           framework::pPrintSet(getTRSRules(getR(i.inProblem))) + text("\n-> The system has extra variables.");
}
template <class P>
support::Doc pPrint(const ExtraVarsDontKnow<P>&) {
    return support::text("\n\nExtra Variables Processor failed.");
}

// Some variable of ys (extra variables of the rule) can take an instance of the rule's left-hand
// side l: some typing of l's variables, each at or below its own sort, gives l a least sort at or
// below the variable's. Then l sigma -> C[l sigma] repeats. A variable of another sort may take
// no instance of l (its terms may hold none at all), so the rule alone shows no loop. Past a
// budget of typings, only the variables' own sorts are tried. Instantiated for the order-sorted,
// context-sensitive and A-or-C systems.
template <class Sys>
bool extraVariableTakesLeft(const Sys& sys, const trs::Rule<typename Sys::TermT>& rule,
                            const std::set<typename Sys::Variable>& ys);

// The step for a problem whose rules are refuted when refutable(rule) holds for one of them.
template <class P, class Refutable>
framework::Proof<P> extraVarsStep(const P& p, Refutable&& refutable) {
    for (const auto& r : getTRSRules(getR(p)))
        if (hasExtraVariables(r) && refutable(r)) return framework::refuted<P>(ExtraVarsProcInfo<P>{p, true}, p);
    return framework::dontKnow<P>(ExtraVarsDontKnow<P>{p}, p);
}

}  // namespace corvane

CORVANE_PROCESSOR(ExtraVarsProcessor, RewProblem, RewProblem)
// Innermost: only a rule that can fire innermost, that is whose left-hand side has no redex as
// a proper subterm, gives the infinite innermost chain; other rules with extra variables prove
// nothing (a -> b, f(a) -> y is innermost terminating).
CORVANE_PROCESSOR(ExtraVarsProcessor, IRewProblem, IRewProblem)
CORVANE_PROCESSOR(ExtraVarsProcessor, AvCRewProblem, AvCRewProblem)

// ---------------------------------------------------------------------------------------------

// The extra-variables check for order-sorted systems: an extra variable that can take an
// instance of its left-hand side (extraVariableTakesLeft); otherwise the check does not know (y
// may still hold an instance inside a larger term, which the module reader answers for: such a
// problem gives no YES). The A-or-C check weighs the sorts the same way.

CORVANE_PROCESSOR(ExtraVarsProcessor, OSRewProblem, OSRewProblem)
