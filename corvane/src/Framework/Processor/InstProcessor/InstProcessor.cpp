#include "corvane/Framework/Processor/InstProcessor/InstProcessor.hpp"

#include "corvane/Framework/Processor/SCCProcessor/SCCProcessor.hpp"

namespace corvane {

std::vector<PTerm> cappedRightSides(const OSPlainTRS& r, const std::vector<PRule>& pairs, std::int64_t start, bool innermost) {
    sccdetail::CapContext context(r, innermost ? sccInnermostModule : sccTerminationModule);
    DeferredCounter counter(start, context.module, emptyVariablesMessage);
    std::vector<PTerm> out;
    out.reserve(pairs.size());
    for (const auto& pair : pairs) {
        if (!innermost) {
            out.push_back(tcap(context, counter, pair.right));
            continue;
        }
        // The innermost capping keeps the variables of u; renamed apart, two pairs that share
        // variable names never capture each other's variables.
        PTerm d = icap(r, counter, pair.left, pair.right);
        out.push_back(renameApart(counter.counter(), d));
    }
    return out;
}

}  // namespace corvane
