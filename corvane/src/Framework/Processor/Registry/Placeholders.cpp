#include "corvane/Framework/Processor/Registry/Placeholders.hpp"

namespace corvane {

using support::field;
using support::ShowWriter;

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
