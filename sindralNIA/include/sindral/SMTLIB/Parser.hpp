#pragma once
// The two readers of sindralNIA. Both are hand-written and keep their nesting on explicit stacks,
// so no input depth reaches the machine stack.

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "sindral/SMTLIB/SMTLIBSolver.hpp"
#include "sindral/Terms/TermsDB.hpp"

namespace sindral {

// Reads an SMT-LIB 2 script and carries out each command as soon as its closing parenthesis is
// read. Returns at the end of the input, after "(exit)", or after a syntax error (reported on the
// solver's standard output). A lexical error (a character that starts no token, a string or quoted
// symbol left open) is an error response of the solver, which ends the run.
void smtlib2_parse(std::istream& in, SMTLIBSolver& solver);

// The description of an SMT-LIB 1 benchmark.
struct InfoSMTLIB {
    std::string name;
    int status = -1;                                            // sat 1, unsat 0, unknown -1.
    int difficulty = 0;
    int category = 0;
    std::string source;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::string> declaredNames;                     // Every declared name, in order.
    // Set when the benchmark was not read whole (a syntax error, or a quantified formula that was
    // dropped): a "sat" of what was read says nothing about the benchmark.
    bool incomplete = false;
};

// Reads one SMT-LIB 1 benchmark whole into the term store and the formula list. Returns 0 when the
// whole benchmark was read, 1 after a syntax error and 2 after a lexical error, which is printed as
// an error response: such a benchmark is not answered. Messages go to out (standard output).
int smtlib1_parse(std::istream& in, std::ostream& out, TermsDB& db,
                  std::vector<Term>& formulas, InfoSMTLIB& info);

// The same, with each formula's weight as the benchmark gives it: that of a weighted
// ":assumption", 0 for every other formula. A weight also stays on its term as a ":weight"
// attribute, but a term is shared by every formula that is written the same, so the attribute
// cannot tell a hard formula from a weighted one of the same text.
int smtlib1_parse(std::istream& in, std::ostream& out, TermsDB& db,
                  std::vector<WeightedFormula>& formulas, InfoSMTLIB& info);

}  // namespace sindral
