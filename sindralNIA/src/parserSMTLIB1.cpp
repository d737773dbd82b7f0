/*
 * Reads no input: it marks the info as incomplete and returns 1.
 */
#include "sindral/parser.hpp"

namespace sindral {

int smtlib1_parse(std::istream&, std::ostream&, std::ostream&, TermsDB&, std::vector<Term>&, InfoSMTLIB& info) {
    info.incomplete = true;
    return 1;
}

}  // namespace sindral
