#include "corvane/Framework/Processor/Registry/Placeholders.hpp"

namespace corvane {


support::Doc pPrint(const UnavailableProcInfo& i) { return support::text("\n\n" + i.technique + ": not available."); }

}  // namespace corvane
