#include "corvane/Framework/Processor/Registry/Placeholders.hpp"

namespace corvane {

using support::field;
using support::ShowWriter;

void showsPrec(ShowWriter& w, int, Solver) { w << "Sindrals"; }
void showsPrec(ShowWriter& w, int, Relation x) {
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

void showsPrec(ShowWriter& w, int prec, const NRProcessor& t) {
    support::showRecord(w, prec, "NRProcessor", field("interpretation", t.interpretation),
                        field("coefficients", t.coefficients), field("dimension", t.dimension),
                        field("maxbound", t.maxbound));
}
void showsPrec(ShowWriter& w, int prec, const QuarmRPProcessor& t) {
    support::showRecord(w, prec, "QuarmRPProcessor", field("quarmInterpretation", t.quarmInterpretation),
                        field("quarmTimeout", t.quarmTimeout), field("quarmSolver", t.quarmSolver),
                        field("quarmNeeded", t.quarmNeeded), field("web", t.web));
}
void showsPrec(ShowWriter& w, int prec, const MACE4RPProcessor& t) {
    support::showRecord(w, prec, "MACE4RPProcessor", field("startSize", t.startSize), field("endSize", t.endSize),
                        field("mace4needed", t.mace4needed), field("web", t.web));
}
void showsPrec(ShowWriter& w, int prec, const MACE4UnsatProcessor& t) {
    support::showRecord(w, prec, "MACE4UnsatProcessor", field("startSize", t.startSize), field("endSize", t.endSize));
}
void showsPrec(ShowWriter& w, int prec, const MACE4UnsatProcessor2& t) {
    support::showRecord(w, prec, "MACE4UnsatProcessor2", field("startSize", t.startSize), field("endSize", t.endSize));
}

support::Doc pPrint(const UnavailableProcInfo& i) { return support::text("\n\n" + i.technique + ": not available."); }

}  // namespace corvane
