#pragma once
// Integer quotients (div, mod, to_int, is_int) for the requests that only the linear solver serves
// (unsat cores, unsat assumptions, optimisation): each quotient becomes a fresh integer constant
// tied to its operands by linear formulas, so these requests decide what the other checks decide.

#include "sindral/Terms/TermsDB.hpp"

#include <vector>

namespace sindral {

// Rewrites the formulas in place: every integer quotient becomes a fresh integer constant q, and
// each formula is conjoined with what ties the quotients it holds to their operands:
// - a quotient of x by a number d other than 0: x - d*q between 0 and |d| - 1 (below |d| for a
//   real x, as to_int makes);
// - quotients (and remainders) by 0, functions of their dividends of their own: equal dividends
//   give equal values, pairwise.
// Each formula alone, and every set of them, has a model exactly when the given ones have one (a
// model of the originals gives each q its quotient), so an unsat core of the rewritten formulas
// is one of the given ones. The fresh constants are declared in the store; the caller's
// backtracking point removes them. False, with the formulas left alone, when a quotient has a
// divisor that is not a number (a product the linear solver cannot read) or when the quotients by 0
// are too many to tie pairwise.
bool nameIntegerQuotients(TermsDB& db, std::vector<Term>& formulas);

}  // namespace sindral
