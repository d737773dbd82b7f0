#include "corvane/Framework/Processor/FwdInstProcessor/FwdInstProcessor.hpp"

#include "corvane/Framework/Processor/SCCProcessor/SCCProcessor.hpp"

namespace corvane {

std::optional<std::vector<PTerm>> cappedLeftSides(const OSPlainTRS& r, const std::vector<PRule>& pairs, std::int64_t start,
                                                  bool innermost) {
    for (const auto& rule : getTRSRules(r))
        if (rule.right.isV()) return std::nullopt;
    OSPlainTRS reversed = trs::reverseTRS(r);
    sccdetail::CapContext context(reversed, sccTerminationModule);
    DeferredCounter counter(start, context.module, emptyVariablesMessage);
    std::vector<PTerm> out;
    out.reserve(pairs.size());
    for (const auto& pair : pairs) {
        PTerm c = tcap(context, counter, pair.left);
        out.push_back(innermost ? renameApart(counter.counter(), c) : std::move(c));
    }
    return out;
}

}  // namespace corvane
