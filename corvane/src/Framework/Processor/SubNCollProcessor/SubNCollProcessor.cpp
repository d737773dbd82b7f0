#include "corvane/Framework/Processor/SubNCollProcessor/SubNCollProcessor.hpp"

namespace corvane {

namespace {
constexpr const char* relationshipNames[] = {"NoRelation", "NonStrict", "Strict"};
}

support::Doc pPrint(Relationship r) { return support::text(relationshipNames[static_cast<int>(r)]); }
void showsPrec(support::ShowWriter& w, int, Relationship r) { w << relationshipNames[static_cast<int>(r)]; }

}  // namespace corvane

#define CORVANE_SUBNCOLL(Problem)                                                                \
    framework::Proof<corvane::Problem> framework::Processor<corvane::SubNCollProcessor, corvane::Problem>::apply( \
        const corvane::SubNCollProcessor&, const corvane::Problem& p) {                          \
        return corvane::subNCollStep(p);                                                         \
    }
CORVANE_SUBNCOLL(DPProblem)
CORVANE_SUBNCOLL(IDPProblem)
CORVANE_SUBNCOLL(OSDPProblem)
