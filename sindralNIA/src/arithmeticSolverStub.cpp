// The solving driver until the SAT engine lands: every check answers "no solution found" (the
// command layer prints "unknown"), and no model is ever stored.

#include <ostream>

#include "sindral/arithmeticSolver.hpp"

namespace sindral {

bool cores = false;
bool OMT = false;
bool incremental_nia_solving = true;

std::string objectiveConstantName() { return internalName("obj"); }

struct ArithmeticSolver::Impl {
    // The database of the latest solve call, not owned. It is null until the first solve, and
    // since it is kept after that call returns, the database must still be alive when
    // evaluateNumericTerm2Term uses it.
    TermsDB* db = nullptr;
    int randomSeed = 93749;
};

namespace {

Answer noSolution(TermsDB& db) {
    // The contract of every solve call: whatever it builds vanishes again.
    db.setBTPoint();
    db.backtrack();
    Answer a;
    a.status = Answer::NoSolutionFound;
    // Makes operator<< print a second line, "Time limit consumed". No time is measured here, so
    // seconds keeps the value Answer starts with.
    a.timeLimitReached = true;
    return a;
}

}  // namespace

ArithmeticSolver::ArithmeticSolver() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, after Impl is defined, because unique_ptr needs the complete type to delete it.
ArithmeticSolver::~ArithmeticSolver() = default;

void ArithmeticSolver::setRandomSeed(int seed) { impl_->randomSeed = seed; }

Answer ArithmeticSolver::solveLinear(TermsDB& db, const std::vector<WeightedFormula>&, double, int) {
    impl_->db = &db;
    return noSolution(db);
}

Answer ArithmeticSolver::solveLinearWithCores(TermsDB& db, const std::vector<std::pair<Term, std::string>>&,
                                              double) {
    impl_->db = &db;
    return noSolution(db);
}

Answer ArithmeticSolver::solveLinearOMT(TermsDB& db, const std::vector<Term>&, Term, Term, Term, double) {
    impl_->db = &db;
    return noSolution(db);
}

Answer ArithmeticSolver::solveNonLinear(TermsDB& db, const std::vector<WeightedFormula>&, double) {
    impl_->db = &db;
    return noSolution(db);
}

std::string ArithmeticSolver::evaluateFormula(Term) { return "unknown"; }
std::string ArithmeticSolver::evaluateNumericTerm(Term) { return "unknown"; }

// The flag is false in both cases. The term beside it is "true" from the last solved database, or
// NOTERM when no solve has run yet.
std::pair<bool, Term> ArithmeticSolver::evaluateNumericTerm2Term(Term) {
    return {false, impl_->db ? impl_->db->addTrue() : NOTERM};
}

void ArithmeticSolver::printStatistics(std::ostream&) {}

std::ostream& ArithmeticSolver::printSMTLIB2Statistics(std::ostream& out) {
    static const char* const keys[] = {":solvingTime", ":vars", ":initialClauses", ":decisions",
                                       ":unitProps", ":restarts", ":cleanups", ":conflicts",
                                       ":theoryProps", ":conflictsWithTProps", ":theoryInconsistencies"};
    out << "(\n";
    // Prints one line per key in array order, such as ":vars 0", between the parentheses. The
    // colon is part of the key.
    for (const char* k : keys) out << k << " 0\n";
    return out << ")\n";
}

// Writes no final newline, so the caller ends the line. A status other than Unsat and
// NoSolutionFound is printed as a solution with its cost, so a new status without a case of its
// own would be reported that way.
std::ostream& operator<<(std::ostream& out, const Answer& a) {
    switch (a.status) {
    case Answer::Unsat: out << "UNSAT in " << a.seconds << " seconds."; break;
    case Answer::NoSolutionFound:
        out << "No solution found in " << a.seconds << " seconds.";
        if (a.timeLimitReached) out << "\nTime limit consumed";
        break;
    default: out << "Solution of cost " << a.solutionCost << " found in " << a.seconds << " seconds."; break;
    }
    return out;
}

}  // namespace sindral
