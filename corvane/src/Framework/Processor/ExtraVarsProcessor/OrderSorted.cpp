#include "corvane/Framework/Processor/ExtraVarsProcessor/ExtraVarsProcessor.hpp"

#include "trs/OSTyping.hpp"

namespace corvane {

namespace {

// Past this many typings of a left-hand side, only its variables' own sorts are tried.
constexpr std::size_t typingsTried = 10000;

}  // namespace

template <class Sys>
bool extraVariableTakesLeft(const Sys& sys, const trs::Rule<typename Sys::TermT>& rule,
                            const std::set<typename Sys::Variable>& ys) {
    using Var = typename Sys::Variable;
    auto leftVars = trs::vars(rule.left);
    std::size_t typings = 1;
    trs::SortAssignment<Var> own;
    for (const auto& x : leftVars) {
        own.emplace_back(x, x.vsort);
        typings *= trs::specialized(sys, x).size();
        if (typings > typingsTried) break;
    }
    for (const auto& y : ys) {
        if (leftVars.contains(y)) continue;
        try {
            if (typings <= typingsTried ? trs::rulesdetail::bindable(sys, y, rule.left)
                                        : trs::atOrBelow(getOSPrec(sys), trs::getLS(sys, own, rule.left), y.vsort))
                return true;
        } catch (const support::FatalError&) {
            // A left-hand side without a least sort under some typing shows nothing.
        }
    }
    return false;
}

template bool extraVariableTakesLeft(const OSPlainTRS&, const PRule&, const std::set<OSVar>&);
template bool extraVariableTakesLeft(const OSCSTRS&, const trs::Rule<OSCSTRS::TermT>&, const std::set<OSVar>&);
template bool extraVariableTakesLeft(const OSAvCTRS&, const trs::Rule<OSAvCTRS::TermT>&, const std::set<OSVar>&);

}  // namespace corvane

using namespace corvane;

CORVANE_PROCESSOR_APPLY(ExtraVarsProcessor, OSRewProblem) {
    const OSPlainTRS& r = problem.R;
    return extraVarsStep(problem, [&r](const PRule& rule) { return extraVariableTakesLeft(r, rule, trs::vars(rule.right)); });
}

// A-or-C steps match modulo the attributes, which keep the root and the sorts of a term.
CORVANE_PROCESSOR_APPLY(ExtraVarsProcessor, AvCRewProblem) {
    const OSAvCTRS& r = problem.R;
    return extraVarsStep(problem, [&r](const auto& rule) { return extraVariableTakesLeft(r, rule, trs::vars(rule.right)); });
}
