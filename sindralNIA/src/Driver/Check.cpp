/*
 * Picks the solver for a set of weighted formulas from the store's logic, then runs it; a linear
 * logic is rerouted when the formulas contain an integer quotient.
 */
#include "sindral/Driver/Check.hpp"

namespace sindral {

namespace {

// Some integer quotient (div of the integer logics, or a remainder by 0) inside the formulas.
bool hasIntegerQuotient(const TermsDB& db, const std::vector<WeightedFormula>& formulas) {
    std::vector<Term> stack;
    std::vector<bool> seen;
    for (const auto& f : formulas) stack.push_back(f.first);
    while (!stack.empty()) {
        Term t = stack.back();
        stack.pop_back();
        // Shared subterms are expanded once, so the walk costs the number of distinct terms, not
        // the size of the written formula.
        if (t.id() >= seen.size()) seen.resize(t.id() + 1, false);
        if (seen[t.id()]) continue;
        seen[t.id()] = true;
        // The divisor is not looked at: x div 2 counts just as x div y does.
        if (db.codeTopSymbol(t) == sym::IntDiv || db.codeTopSymbol(t) == sym::IntModByZero) return true;
        for (int i = 0; i < db.arity(t); ++i) stack.push_back(db.ithChild(t, i));
    }
    return false;
}

}  // namespace

CheckRoute checkRoute(const TermsDB& db, const std::vector<WeightedFormula>& formulas) {
    switch (logic::of(db.getLogic()).check) {
    case logic::Check::Linear: return hasIntegerQuotient(db, formulas) ? CheckRoute::Nonlinear : CheckRoute::Linear;
    case logic::Check::Nonlinear: return CheckRoute::Nonlinear;
    case logic::Check::ExistsForall: return CheckRoute::ExistsForall;
    case logic::Check::None: break;
    }
    return CheckRoute::None;
}

// Goes by the logic alone, so it stays true where checkRoute answers Nonlinear because of a
// quotient.
bool linearLogic(const TermsDB& db) { return logic::of(db.getLogic()).check == logic::Check::Linear; }

Answer solveByRoute(ArithmeticSolver& solver, TermsDB& db, CheckRoute route,
                    const std::vector<WeightedFormula>& formulas, double timeLimit, int stopLess) {
    if (route == CheckRoute::Linear) return solver.solveLinear(db, formulas, timeLimit, stopLess);
    if (route == CheckRoute::Nonlinear) return solver.solveNonLinear(db, formulas, timeLimit);
    // ExistsForall and None run no solver here and give a default Answer.
    return Answer();
}

}  // namespace sindral
