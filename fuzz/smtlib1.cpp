// sindralNIA's SMT-LIB 1 reader: the benchmark read whole into the term store.
#include <sstream>

#include "Fuzz.hpp"
#include "sindral/SMTLIB/Parser.hpp"
#include "support/Fatal.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in{std::string(fuzz::text(data, size))};
    std::ostringstream out;
    sindral::TermsDB db;
    // The stream is declared before the store, so it is destroyed after it and outlives its use
    // there.
    db.setMessageStream(out);
    std::vector<sindral::Term> formulas;
    sindral::InfoSMTLIB info;
    try {
        (void)sindral::smtlib1_parse(in, out, db, formulas, info);
        // Turning each formula back into text also exercises the stored terms, inside the same
        // handler for support::RunEnd.
        for (sindral::Term f : formulas) (void)db.term2string(f);
    } catch (const support::RunEnd&) {
    }
    return 0;
}
