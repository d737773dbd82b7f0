/*
 * Wraps the outcome of the basic processor together with the function that prints it, for the two
 * problem types that share this layout. Both public overloads go through one template, so their
 * reports differ only in the problem printed.
 */
#include "corvane/Framework/Processor/Shared/LoopChecks.hpp"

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
    // The printer captures nothing and reads the info handed to it, so moving the info in is
    // enough. An outcome that is neither finished nor refuted prints as a failure, without the
    // problem's systems.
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

}  // namespace

framework::SomeInfo csBasicInfo(BasicInfo<CSDPProblem, CSRules> info) { return packBasic<CSDPProblem>(std::move(info)); }
framework::SomeInfo csBasicInfo(BasicInfo<ICSDPProblem, CSRules> info) { return packBasic<ICSDPProblem>(std::move(info)); }

}  // namespace corvane
