/*
 * Turns the settings of model generation into text through a ShowWriter: enumerations become
 * single words, and the two records go through showRecord, which receives the caller's precedence
 * and the fields in the order written here.
 */
#include "corvane/Framework/Processor/Shared/ModelGeneration.hpp"

namespace corvane {

using support::field;
using support::ShowWriter;

// The parameter has no name because the value plays no part: every Solver prints the same word.
void showsPrec(ShowWriter& w, int, Solver) { w << "Sindrals"; }
void showsPrec(ShowWriter& w, int, Relation x) {
    // The enumerator's integer value is the index, so a new Relation needs its name at the same
    // position; value 2 prints GTRSIM.
    static constexpr const char* names[] = {"Arrow", "ArrowStar", "GTRSIM", "SUCCEQ", "SQSUPSET"};
    w << names[static_cast<int>(x)];
}
void showsPrec(ShowWriter& w, int, RelationType x) {
    static constexpr const char* names[] = {"AUTO", "GRE", "GR"};
    w << names[static_cast<int>(x)];
}
void showsPrec(ShowWriter& w, int, InterpType) { w << "Linear"; }

void showsPrec(ShowWriter& w, int prec, const Domain& d) {
    support::showRecord(w, prec, "Domain", field("ns", d.ns), field("ms", d.ms), field("nf", d.nf), field("mc", d.mc),
                        field("mP", d.mP), field("nP", d.nP), field("dMinBound", d.dMinBound),
                        field("dMaxBound", d.dMaxBound));
}
void showsPrec(ShowWriter& w, int prec, const Interpretation& i) {
    support::showRecord(w, prec, "Interpretation", field("iRelations", i.iRelations), field("iType", i.iType),
                        field("iDomain", i.iDomain), field("reflRules", i.reflRules), field("tranRules", i.tranRules),
                        field("congRules", i.congRules), field("replRules", i.replRules),
                        field("predSymbols", i.predSymbols), field("inputConf", i.inputConf));
}

}  // namespace corvane
