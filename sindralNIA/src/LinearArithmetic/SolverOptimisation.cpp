// Optimisation in the simplex solver: the objective minimised over the reals, each integral model
// stored and the objective's asserted bound tightened below it, and the best model read back.

#include "sindral/LinearArithmetic/Solver.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "sindral/SATEngine/SATSolver.hpp"

namespace LA {

using sindral::Lit;

// ---- Optimisation ------------------------------------------------------------------------------

// How far the non-basic y can move (up or down) before a bound stops it: its own bound, or the
// bound of a basic variable of its column, which then leaves (smallest number on ties). False
// when nothing stops it.
bool Solver::ratio_test(int y, bool up, XRational& step, int& leaving) {
    bool limited = false;
    leaving = -1;
    const Kind own = up ? UPPER : LOWER;
    if (has_bound(y, own)) {
        step = up ? bound(y, own) - sol[std::size_t(y)] : sol[std::size_t(y)] - bound(y, own);
        limited = true;
    }
    long walked = 0;
    for (Col_iterator it = tableau.col_iterator(y); !tableau.at_end(it); tableau.next(it)) {
        int r = tableau.row(it);
        int b = basis.basic(r);
        walked += tableau.row_size(r);                      // The coefficient of b is looked up in the row.
        if (b == y) continue;
        // b moves by −a/a_b per unit of y.
        Rational rate(tableau.value(it), tableau.value(r, b));
        rate.negate();
        if (!up) rate.negate();
        const Kind stop = rate.sign() > 0 ? UPPER : LOWER;
        if (!has_bound(b, stop)) continue;
        XRational room = rate.sign() > 0 ? bound(b, stop) - sol[std::size_t(b)] : sol[std::size_t(b)] - bound(b, stop);
        Rational inverse(1);
        inverse /= rate;
        if (inverse.sign() < 0) inverse.negate();
        room *= inverse;
        if (!limited || room < step || (room == step && leaving >= 0 && b < leaving)) {
            step = room;
            leaving = b;
            limited = true;
        }
    }
    note_work(walked);
    return limited;
}

bool Solver::optimize(int x, XRational& opt) {
    bool bounded = minimise(x, opt);
#ifndef NDEBUG
    if (bounded && outside_checks() && !ok_optimality(x, opt)) {
        std::cout.flush();
        std::abort();
    }
#endif
    return bounded;
}

bool Solver::minimise(int x, XRational& opt) {
    for (;;) {
        check_time_limit();
        if (!basis.is_basic(x)) {
            XRational step;
            int leaving;
            if (!ratio_test(x, false, step, leaving)) return false;
            update(x, sol[std::size_t(x)] - step);
            if (leaving < 0) {
                opt = sol[std::size_t(x)];
                return true;
            }
            pivot(basis.row_of(leaving), x);
            continue;
        }
        int r = basis.row_of(x);
        const Integer ax = tableau.value(r, x);
        note_work(tableau.row_size(r));
        // x = −Σ (a_y / a_x)·y: the smallest y that can move to lower x enters.
        int entering = -1;
        bool up = false;
        for (Row_iterator e = tableau.row_iterator(r); !tableau.at_end(e); tableau.next(e)) {
            int y = tableau.column(e);
            if (y == x) continue;
            bool raise = (tableau.value(e).sign() > 0) == (ax.sign() > 0);   // Raising y lowers x.
            bool can = raise ? !has_bound(y, UPPER) || sol[std::size_t(y)] < bound(y, UPPER)
                             : !has_bound(y, LOWER) || sol[std::size_t(y)] > bound(y, LOWER);
            if (can && (entering < 0 || y < entering)) {
                entering = y;
                up = raise;
            }
        }
        if (entering < 0) {
            opt = sol[std::size_t(x)];
            return true;
        }
        XRational step;
        int leaving;
        if (!ratio_test(entering, up, step, leaving)) return false;
        update(entering, up ? sol[std::size_t(entering)] + step : sol[std::size_t(entering)] - step);
        if (leaving >= 0) pivot(basis.row_of(leaving), entering);
    }
}

// A consistent integral leaf in optimisation mode: store the model, then ask for one whose
// objective is at least 1 lower, again and again, until a conflict proves that none exists under
// the current assignment or a branching is needed. The objective's upper-bound atom (an input
// unit) is what tightens, so a model already found is never lost.
int Solver::store_and_improve() {
    for (;;) {
        another_min_solution = solution_found = true;
        compute_solution_and_epsilon(true);
        optimal_sol.assign(std::size_t(num_problem_vars), Rational());
        for (int i = 1; i < num_problem_vars; ++i) optimal_sol[std::size_t(i)] = model_value(i);
        // Out of time: the engine records this model and ends its search at the next step.
        if (sat_solver.timeLimitPassed()) return 0;
        if (all_min_solutions && has_bound(OBJ, LOWER) && sol[OBJ] == bound(OBJ, LOWER)) {
            // Every model of this cost is wanted: block exactly the current bounds.
            inconsistency_explanation.clear();
            auto add = [&](Lit l) {
                if (std::find(inconsistency_explanation.begin(), inconsistency_explanation.end(), l) == inconsistency_explanation.end())
                    inconsistency_explanation.push_back(l);
            };
            for (int i = 1; i < N; ++i) {
                if (has_bound(i, LOWER)) add(bound_lit(i, LOWER));
                if (has_bound(i, UPPER)) add(bound_lit(i, UPPER));
            }
            return -int(inconsistency_explanation.size());
        }
        // The upper-bound atom asserted at level 0 on the objective; a branching on the objective
        // is never it, whatever level it reached.
        Lit bound_lit = 0;
        const sindral::Model& model = sat_solver.assignment();
        for (const Bound_manager::Literal& b : bnd_mng->literals(OBJ, UPPER)) {
            Lit l = Lit(b.id);
            auto var = sindral::litVar(l);
            bool branching = std::size_t(var) < objective_branchings.size() && objective_branchings[std::size_t(var)];
            if ((l & 1) && !branching && model.isTrue(l) && model.varInfo[int32_t(var)].level == 0) bound_lit = l;
        }
        if (bound_lit == 0) return 0;
        Rational next = optimal_sol[OBJ];
        next -= 1;
        XRational val(next);
        bnd_mng->tighten(bnd_mng->reference(int(bound_lit)), val);
        database.update_objective(bound_lit, next);
        // A basic objective above its new bound is noted before anything returns, so the next
        // check repairs it whatever this one answers.
        if (basis.is_basic(OBJ)) note_candidate(basis.row_of(OBJ));
        if (int k = objective_bounds_cross(); k < 0) return k;
        // The model sits on the objective's lower bound while another upper bound (a branching on
        // the objective) is the best one: nothing lower exists under these bounds either.
        if (has_bound(OBJ, LOWER) && bound(OBJ, LOWER) > val) {
            inconsistency_explanation = {this->bound_lit(OBJ, LOWER), bound_lit};
            return -2;
        }
        if (!basis.is_basic(OBJ) && sol[OBJ] > bound(OBJ, UPPER)) update(OBJ, bound(OBJ, UPPER));
        int r = check_consistency_in_reals();
        if (r < 0) return r;
        XRational opt;
        optimize(OBJ, opt);
        r = enforce_integrality();
        if (r != 0) return r;
        set_non_basic_variables_to_zero();
    }
}

// The objective's upper bound moved below its lower bound: nothing better exists. Both literals
// are input units, so the engine ends its search with the stored model.
int Solver::objective_bounds_cross() {
    if (!has_bound(OBJ, LOWER) || !has_bound(OBJ, UPPER) || !(bound(OBJ, UPPER) < bound(OBJ, LOWER))) return 0;
    inconsistency_explanation = {bound_lit(OBJ, LOWER), bound_lit(OBJ, UPPER)};
    return -2;
}

// The objective is an integer variable: the best value is kept exactly, whatever its size.
void Solver::recordObjective() { recorded_objective = optimal_sol[OBJ]; }

bool Solver::objectiveBelowRecorded() { return solution_found && optimal_sol[OBJ] < recorded_objective; }

// The small form ends at 2^62 - 1; a big numerator may still fit the word.
bool Solver::objectiveValue(int64_t& value) {
    const Integer n = recorded_objective.numerator();
    if (n.is_small()) value = n.small_value();
    else if (mpz_fits_slong_p(n.big_value())) value = mpz_get_si(n.big_value());
    else return false;
    return true;
}

std::string Solver::objectiveText() { return recorded_objective.numerator().to_string(); }

std::string Solver::optimalValue(const std::string& name) {
    int x = database.variable(name);
    if (x < 0 || std::size_t(x) >= optimal_sol.size()) return "";
    std::ostringstream out;
    out << optimal_sol[std::size_t(x)];
    return out.str();
}

}  // namespace LA
