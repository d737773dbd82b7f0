#pragma once
// How a check is solved: the one place that turns the formulas of a check, in the store's logic,
// into a solving route of the driver. Both readers' checks go through it.

#include "sindral/Driver/ArithmeticSolver.hpp"
#include "sindral/Terms/TermsDB.hpp"

#include <vector>

namespace sindral {

enum class CheckRoute {
    Linear,         // The linear solver (QF_RDL, QF_IDL, QF_LRA, QF_LIA, QF_LIRA).
    Nonlinear,      // The nonlinear driver (QF_NIA, QF_NIRA, and a linear logic with an integer quotient).
    ExistsForall,   // The exists-forall check (EA_NIA), which lies above the driver.
    None,           // No route: before set-logic, or a logic without arithmetic checks.
};

// The route of a check of these formulas. The linear solver reads only rational division, so a
// check of a linear logic with an integer quotient (div, or mod by 0) goes to the nonlinear
// driver, which ties a quotient to its operands by x = d*q + r with 0 <= r < |d|.
CheckRoute checkRoute(const TermsDB& db, const std::vector<WeightedFormula>& formulas);

// The store's logic is one of the linear ones: the requests that only the linear solver serves
// (unsat cores, unsat assumptions) take its checks, integer quotients included.
bool linearLogic(const TermsDB& db);

// A check by the linear or the nonlinear route; any other route gives no answer ("unknown").
Answer solveByRoute(ArithmeticSolver& solver, TermsDB& db, CheckRoute route,
                    const std::vector<WeightedFormula>& formulas, double timeLimit, int stopLess);

}  // namespace sindral
