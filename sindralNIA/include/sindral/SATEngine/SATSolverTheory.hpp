#pragma once
// What a theory solver offers the SAT engine. The engine tells it every literal it assigns on the
// solver's variables, opens and drops backtracking points with its decision levels, asks it for
// consistency and for implied literals, and reads conflicts and explanations one literal at a time.
// Lists handed out by the ith... accessors are numbered from 1.

#include "sindral/SATEngine/SATSolverBasics.hpp"
#include "sindral/Terms/Term.hpp"

#include <string>

namespace sindral {

class SATSolver;
class TermsDB;

// Results of a consistency check besides a conflict (-k).
inline constexpr int theoryConsistent   = 0;
inline constexpr int theoryNotExamined  = 1;   // Bounds recorded, not examined.
inline constexpr int theorySplitPending = 2;   // 2 or more: a branching literal waits (ithSplit).

class TheorySolver {
public:
    virtual ~TheorySolver() = default;

    // Life cycle:
    // The literal of an arithmetic atom: a literal of freshVar when the atom is new, an earlier
    // literal when an equivalent atom is known, 3 or 2 for an atom without variables, 0 when the
    // atom is outside the theory.
    virtual Lit  abstractLiteral(TermsDB& db, Term atom, int freshVar) { (void)db; (void)atom; (void)freshVar; return 0; }
    virtual void initializeAfterParsing() {}                  // All atoms known; build the tableau.

    // Assignment and levels:
    virtual void setTrue   (Lit l) = 0;                       // The engine made l true.
    virtual void setBTPoint() = 0;                            // A decision level opens.
    virtual void backtrack (int n) = 0;                       // The n highest levels are gone.

    // Checks: -k a conflict of k literals (ithInconsist), 0 consistent, 1 consistent without
    // propagation, 2 or more a branching literal is pending (ithSplit).
    virtual int  checkConsistency(bool atLeaf) = 0;
    virtual Lit  ithInconsist    (int i) = 0;
    virtual Lit  ithSplit        () { return 0; }

    // Propagation and explanation:
    virtual int  theoryPropagate(int k) { (void)k; return 0; }  // Number of new consequences.
    virtual Lit  ithConseq      (int i) { (void)i; return 0; }
    virtual int  explain        (Lit l) { (void)l; return 0; }  // Length of the explanation of l.
    virtual Lit  ithExplain     (int i) { (void)i; return 0; }

    // Models and optimisation:
    virtual std::string value(const std::string& name) { (void)name; return ""; }  // Current value text.
    virtual std::string optimalValue(const std::string& name) { (void)name; return ""; }
    virtual void setOptimisation(bool on) { (void)on; }
    virtual void allowAllMinSolutions(bool on) { (void)on; }
    virtual bool solutionEverFound() { return false; }
    virtual bool foundAnotherMinSolution() { return false; }
    virtual void recordObjective() {}                          // The stored optimum becomes the best one.
    virtual bool objectiveBelowRecorded() { return false; }    // Stored optimum < the best one recorded.
    // The best one recorded: false, with value untouched, beyond the 64-bit range.
    virtual bool objectiveValue(int64_t& value) { value = 0; return true; }
    virtual std::string objectiveText() { return "0"; }        // The best one recorded, exactly.
};

}  // namespace sindral
