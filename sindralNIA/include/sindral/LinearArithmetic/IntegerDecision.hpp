#pragma once
// The exact decision of a small system over the integers alone, which the integer phase runs on
// the bounds of a variable branched on again and again (SolverIntegers.cpp); the projection of
// the bounds works on the same forms.
//
//   Form                 Σ c_x·x + k, with the variables whose bounds it came from; as a constraint
//                        it reads form >= 0, or form > 0 when strict
//   Decision_check       the time limit of a decision, stepped by the coefficients it walks
//   decide_over_integers FEASIBLE with an integral point, INFEASIBLE, or UNKNOWN past the budget;
//                        TimeLimitReached once the check's limit has passed

#include <cstddef>
#include <map>
#include <vector>

#include "sindral/Numbers/Rational.hpp"
#include "sindral/SATEngine/SATSolver.hpp"
#include "support/TimeCheck.hpp"

namespace LA {

struct Form {
    std::map<int, Rational> c;
    Rational k;
    std::vector<int> why;
    bool strict = false;
};

// Each splinter of a decision decides the whole system again, so a budget of forms made can be
// seconds of work: the limit is asked by the coefficients walked, of every form a call receives,
// substitutes into and combines. With the maps and the merged reasons of each form, some 4,000 of
// them take about a millisecond.
using Decision_check = support::TimeCheck<sindral::TimeLimitReached, 4096>;

enum class Integer_answer { FEASIBLE, INFEASIBLE, UNKNOWN };

// Equations (form = 0) and constraints over integer variables alone. Variables from fresh on are
// the decision's own. Work is counted in constraints made: past most_made, or with more than
// most_constraints in one elimination, the answer is UNKNOWN. A FEASIBLE answer adds to point a
// value for every variable of the system.
Integer_answer decide_over_integers(const std::vector<Form>& equations, const std::vector<Form>& constraints, int fresh,
                                    std::size_t most_constraints, std::size_t most_made, Decision_check& check,
                                    std::map<int, Rational>& point);

}  // namespace LA
