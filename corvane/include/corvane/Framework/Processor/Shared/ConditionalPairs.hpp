#pragma once
// What the techniques on conditional dependency-pair problems share: the conditional rules of
// the pairs and rules, the three blocks every step text starts with, the one fresh-number
// start above every variable in play, and the plain system a conditional one becomes once its
// rules have lost their conditions.
//
//   conditionalBlocks      "-> Pairs:", "-> QPairs:" and "-> Rules:" of a problem
//   conditionalCounterStart  above every variable of R, RI, P and Q, declared or occurring
//   plainPart              the plain system of the unconditional parts of given rules
//   withCRules             a system with other rules, its variable set extended by theirs
//   hasNumber              whether a term holds a number (narrowing has no case for one)
//   narrowableBy           whether some rule of a system unifies with an application in a term
//   conditionalLoopStep    the refutation or don't-know step of a loop check, and its text

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>

#include "corvane/Framework/Processor/Shared/LoopChecks.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "framework/Pretty.hpp"
#include "support/Doc.hpp"
#include "trs/Narrowing.hpp"

namespace corvane {

using PCond = trs::Cond<PTerm>;

// "\n-> Pairs:\n " P, "\n-> QPairs:\n " Q, "\n-> Rules:\n " R, each in the set printing.
inline support::Doc conditionalBlocks(const CDPProblem& p) {
    using support::text;
    return text("\n-> Pairs:\n ") + framework::pPrintSet(getCTRSRules(p.P)) + text("\n-> QPairs:\n ") +
           framework::pPrintSet(getCTRSRules(p.Q)) + text("\n-> Rules:\n ") + framework::pPrintSet(getCTRSRules(p.R));
}

// One above the greatest variable identifier of the four systems (their declared variables and
// those of every rule), or 0 without any: renamed copies drawn from it share no variable with
// anything of the problem.
inline std::int64_t conditionalCounterStart(const CDPProblem& p) {
    std::optional<std::int64_t> top;
    auto note = [&top](const std::set<OSVar>& vs) {
        if (auto g = greatestId(vs)) top = top ? std::max(*top, *g) : *g;
    };
    for (const auto* sys : {&p.R, &p.RI, &p.P, &p.Q}) {
        note(getTRSVariables(*sys));
        for (const auto& r : getCTRSRules(*sys)) note(trs::cRuleVars(r));
    }
    if (top && *top == std::numeric_limits<std::int64_t>::max()) support::fatal("Counter", "Fresh numbers exhausted");
    return top ? *top + 1 : 0;
}

// The plain system with the signature, variables and label of sys and the rule parts of rules.
inline OSPlainTRS plainPart(const PCRules& rules, const OSPlainCTRS& sys) {
    PRules plain;
    for (const auto& r : rules) plain.insert(r.rule);
    return trs::toTRS(std::move(plain), sys);
}

// sys with the given rules, its variable set extended by their variables.
inline OSPlainCTRS withCRules(PCRules rules, const OSPlainCTRS& sys) {
    std::set<OSVar> vs(getTRSVariables(sys).begin(), getTRSVariables(sys).end());
    for (const auto& r : rules) vs.merge(trs::cRuleVars(r));
    return trs::setTRSVariables(std::move(vs), trs::setCTRSRules(std::move(rules), sys));
}

// True when the term holds a number term somewhere.
inline bool hasNumber(const PTerm& t) {
    std::vector<const PTerm*> stack{&t};
    while (!stack.empty()) {
        const PTerm* u = stack.back();
        stack.pop_back();
        if (u->isIN()) return true;
        if (u->isF())
            for (const auto& a : u->args()) stack.push_back(&a);
    }
    return false;
}

// Whether some rule of sys can narrow t: t is first renamed apart from everything in play
// (counter above every variable), so that a rule sharing a variable with t is not taken for
// one that cannot unify. A term with a number is never narrowed.
inline bool narrowableBy(support::Counter& counter, const PTerm& t, const OSPlainCTRS& sys) {
    if (hasNumber(t)) return false;
    return trs::getNarrRedexes(trs::fresh(counter, t), sys).next().has_value();
}

// "Infiniteness Processor:", the input's blocks and the pairs of the loop.
inline support::Doc pPrint(const BasicRefutedProcInfo<CDPProblem, PCRules>& i) {
    using support::text;
    return text("\n\nInfiniteness Processor:") + conditionalBlocks(i.inProblem) + text("\n-> Pairs in cycle:\n ") +
           framework::pPrintSet(i.inCycles);
}

// The refutation or don't-know step of a loop check from the looping pairs found.
inline framework::Proof<CDPProblem> conditionalLoopStep(const CDPProblem& p, PCRules looping) {
    if (looping.empty()) return framework::dontKnow<CDPProblem>(BasicDontKnow<CDPProblem>{p}, p);
    return framework::refuted<CDPProblem>(BasicRefutedProcInfo<CDPProblem, PCRules>{p, std::move(looping)}, p);
}

}  // namespace corvane
