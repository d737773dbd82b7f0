#include "corvane/Framework/Processor/BasicProcessor/ContextSensitive.hpp"

namespace corvane {

namespace {

template <class P>
support::Doc header(const P& p) {
    using support::text;
    auto set = [](const OSCSTRS& s) { return framework::pPrintSet(getTRSRules(s)); };
    return text("\n\nBasic Processor:") + text("\n-> Pairs:\n ") + set(p.P) + text("\n-> Rules:\n ") + set(p.R) +
           text("\n-> Unhiding rules:\n ") + set(p.S);
}

template <class P>
framework::SomeInfo packBasic(BasicInfo<P, CSRules> info) {
    return framework::SomeInfo(std::move(info), [](const BasicInfo<P, CSRules>& i) {
        using support::text;
        if (const auto* done = std::get_if<BasicProcInfo<P>>(&i)) {
            const bool empty = getTRSRules(done->inProblem.P).empty();
            return header(done->inProblem) +
                   text(empty ? "\n-> Result:\n Set P is empty" : "\n-> Result:\n All pairs P are from Px1");
        }
        if (const auto* loop = std::get_if<BasicRefutedProcInfo<P, CSRules>>(&i))
            return header(loop->inProblem) + text("\n-> Pairs in cycle:\n ") + framework::pPrintSet(loop->inCycles);
        return text("\n\nBasic Processor Failed");
    });
}

// Whether every pair is a collapsing pair whose variable sits inside a non-replacing argument
// of its left-hand side's root (true without pairs).
bool allFromPx1(const OSCSTRS& pairs) {
    for (const auto& pair : getTRSRules(pairs))
        if (!trs::isPx1(pair)) return false;
    return true;
}

// The right-hand side with its variables renumbered apart from those of the pair, unnamed.
CSTerm renamedApart(const CSRule& pair) {
    support::Counter counter(0);
    for (const auto& x : trs::ruleVars(pair)) counter.reset(std::max(counter.peek(), getId(x) + 1));
    std::map<OSVar, OSVar> m;
    for (const auto& x : trs::vars(pair.right)) m.emplace_hint(m.end(), x, setName(std::nullopt, setId(counter.getInt(), x)));
    return trs::renVariables(m, pair.right);
}

}  // namespace

framework::SomeInfo csBasicInfo(BasicInfo<CSDPProblem, CSRules> info) { return packBasic<CSDPProblem>(std::move(info)); }
framework::SomeInfo csBasicInfo(BasicInfo<ICSDPProblem, CSRules> info) { return packBasic<ICSDPProblem>(std::move(info)); }

}  // namespace corvane

framework::Proof<corvane::CSDPProblem> framework::Processor<corvane::BasicProcessor, corvane::CSDPProblem>::apply(
    const corvane::BasicProcessor&, const corvane::CSDPProblem& p) {
    using namespace corvane;
    if (allFromPx1(p.P)) return framework::success<CSDPProblem>(csBasicInfo(BasicProcInfo<CSDPProblem>{p}), p);
    CSRules looping;
    if (p.scheme.second == Minimality::A)
        for (const auto& pair : getTRSRules(p.P))
            if (trs::matchRigid(pair.left, renamedApart(pair))) looping.insert(pair);
    return csLoopStep(p, std::move(looping));
}

framework::Proof<corvane::ICSDPProblem> framework::Processor<corvane::BasicProcessor, corvane::ICSDPProblem>::apply(
    const corvane::BasicProcessor&, const corvane::ICSDPProblem& p) {
    using namespace corvane;
    if (allFromPx1(p.P)) return framework::success<ICSDPProblem>(csBasicInfo(BasicProcInfo<ICSDPProblem>{p}), p);
    return framework::dontKnow<ICSDPProblem>(csBasicInfo(BasicDontKnow<ICSDPProblem>{p}), p);
}
