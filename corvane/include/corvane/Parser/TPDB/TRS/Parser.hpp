#pragma once
// The grammar of the TPDB text format: one or more parenthesised sections, each a VAR, THEORY,
// RULES, STRATEGY, CHECK-TERMINATION, PAIRS, QPAIRS or UNHRULES section or a section with
// another head word, whose contents are kept but never read (a keyword in other letters, such as
// "rules", is refused as a head). The grammar checks form only, of the whole text: anything but
// white space between or after the sections is a located error.

#include <string_view>

#include "corvane/Parser/TPDB/TRS/Grammar.hpp"
#include "support/Parse.hpp"

namespace corvane::tpdb {

support::parse::Parser<Spec> trsParser();                              // The entry production.
support::parse::Result<Spec> parseTrs(std::string_view text);          // trsParser over the whole text,
                                                                       // from line 1, column 1.
}  // namespace corvane::tpdb
