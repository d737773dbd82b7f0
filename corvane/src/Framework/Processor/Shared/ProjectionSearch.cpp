/*
 * Prints a Relationship as one word; both output forms index one name table by the enumerator's
 * value.
 */
#include "corvane/Framework/Processor/Shared/ProjectionSearch.hpp"

namespace corvane {

namespace {
constexpr const char* relationshipNames[] = {"NoRelation", "NonStrict", "Strict"};
}

support::Doc pPrint(Relationship r) { return support::text(relationshipNames[static_cast<int>(r)]); }
void showsPrec(support::ShowWriter& w, int, Relationship r) { w << relationshipNames[static_cast<int>(r)]; }

}  // namespace corvane
