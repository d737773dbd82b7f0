#include "corvane/Framework/Processor/BasicProcessor/AvC.hpp"

#include "trs/OSTyping.hpp"

namespace corvane {

namespace {

// The right-hand side with its variables renumbered from one above its own greatest, unnamed.
ATerm renamedApart(const ATerm& v) {
    const auto vs = trs::vars(v);
    auto top = greatestId(vs);
    std::int64_t next = top ? *top + 1 : 0;
    std::map<OSVar, OSVar> m;
    for (const auto& x : vs) m.emplace_hint(m.end(), x, setName(std::nullopt, setId(next++, x)));
    return trs::renVariables(m, v);
}

framework::SomeInfo basicInfo(BasicInfo<AvCDPProblem, ARules> info) {
    return framework::SomeInfo(std::move(info), [](const BasicInfo<AvCDPProblem, ARules>& i) {
        using support::text;
        if (const auto* loop = std::get_if<BasicRefutedProcInfo<AvCDPProblem, ARules>>(&i))
            return text("\n\nInfinite Processor:") + pPrintAvCSystems(loop->inProblem) + text("\n-> Pairs in cycle:\n ") +
                   framework::pPrintSet(loop->inCycles);
        return text("\n\nInfinite Processor Failed");
    });
}

}  // namespace

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(BasicProcessor, AvCDPProblem) {
    using namespace corvane;
    const AvCDPProblem& p = problem;
    ARules looping;
    // The sorts of a module restrict what a variable matches, as in the order-sorted check.
    if (p.scheme.second == Minimality::A && trs::isSortDecreasing(p.R))
        for (const auto& pair : getTRSRules(p.P))
            if (osMatches(p.R, pair.left, renamedApart(pair.right))) looping.insert(pair);
    if (looping.empty()) return framework::dontKnow<AvCDPProblem>(basicInfo(BasicDontKnow<AvCDPProblem>{p}), p);
    return framework::refuted<AvCDPProblem>(basicInfo(BasicRefutedProcInfo<AvCDPProblem, ARules>{p, std::move(looping)}), p);
}
