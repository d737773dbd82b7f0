#pragma once
// Integer quotients (div, mod, to_int, is_int) for the requests that only the linear solver serves
// (unsat cores, unsat assumptions, optimisation): each quotient becomes a fresh integer constant
// tied to its operands by linear formulas, so these requests decide what the other checks decide.

#include "sindral/Terms/TermsDB.hpp"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace sindral {

// What naming the quotients made: the formulas that tie the constants to their operands, and the
// quotients (and remainders) by 0, whose values a model of the check gives.
struct QuotientNames {
    struct ByZero {
        Term dividend;        // As rewritten: over the declared constants and the fresh ones.
        Term constant;
        bool remainder;       // mod by 0; else div by 0.
    };
    std::vector<Term>   definitions;   // To be asserted besides the formulas; no formula's own.
    std::vector<ByZero> byZero;        // In the order of naming: inner quotients first.
    std::vector<Term>   constants;     // Every fresh constant.
    bool                complete = true;   // Every two quotients by 0 that can meet are tied.
};

// Two quotients (remainders) by 0 of the same kind, by their places in QuotientNames::byZero.
using QuotientPair = std::pair<std::size_t, std::size_t>;

// Rewrites the formulas in place: every integer quotient becomes a fresh integer constant q, and
// names.definitions receives what ties the constants to their operands:
// - a quotient of x by a number d other than 0: x - d*q between 0 and |d| - 1 (below |d| for a
//   real x, as to_int makes); and x = y -> q = r for two quotients by the same d whose dividends
//   a comparison of the formulas compares (up to a budget), which the search could not find out
//   by branching when d is large;
// - quotients (and remainders) by 0, functions of their dividends of their own: quotients whose
//   dividends are the same sum of the same terms share one constant, and x = y -> q = r ties
//   two of them only where their dividends can be equal (not where they differ by a number, or
//   by a number that the coefficients of the integer terms cannot make up).
// The definitions hold in every model of the given formulas once each q takes its quotient's
// value, so any set of rewritten formulas, with the definitions, has a model exactly when the
// given ones have one: an unsat core of the rewritten formulas is one of the given ones, and a
// model of the rewritten ones gives each quotient by 0 one value per dividend value.
// Beyond tieBudget ties the pairs that can meet are left untied (names.complete is false), but for
// those in alsoTie: the caller ties a pair once a model gives its equal dividends two values.
// The naming of the same formulas is the same every time, so the places of a pair stay.
// The fresh constants are declared in the store; the caller's backtracking point removes them.
// False, with the formulas left alone, when a quotient has a divisor that is not a number (a
// product the linear solver cannot read). outOfTime, when given, is asked now and then; once it
// says true the naming stops with PreprocessingOutOfTime.
bool nameIntegerQuotients(TermsDB& db, std::vector<Term>& formulas, QuotientNames& names,
                          const std::function<bool()>& outOfTime = {}, std::size_t tieBudget = SIZE_MAX,
                          const std::vector<QuotientPair>& alsoTie = {});

}  // namespace sindral
