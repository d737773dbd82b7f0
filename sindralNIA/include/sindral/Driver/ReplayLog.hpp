#pragma once
// The replay log of the solving driver: every solve and evaluation call with its answer, as text
// read token by token, and the tables that replay it. Replaying returns the recorded answers
// strictly in file order, whatever the calls ask; past the end of the log a solve answers "no
// solution found" and an evaluation "unknown".
//
// Record kinds: 1 solveNonLinear, 2 solveNonLinearGetFirstSolution, 3 solveNonLinearGetNextSolution,
// 4 solveLinear, 5 solveLinearWithCores, 7 evaluateFormula, 8 evaluateNumericTerm.

#include "sindral/Driver/ArithmeticSolver.hpp"

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace sindral {

class Log {
public:
    struct Call { int kind, list, answer; };         // list: index into the kind's lists, or -1.

    // Reading (a kind outside the table ends the process with status 1):
    void readLog(std::istream& in);
    static int footprintTerm(const TermsDB& db, Term t);    // 0 for every term.

    // Replay, one call each, in file order:
    Answer      solveNonLinear();
    Answer      solveNonLinearGetFirstSolution();
    Answer      solveNonLinearGetNextSolution();
    Answer      solveLinear();
    Answer      solveLinearWithCores();
    std::string evaluateFormula();
    std::string evaluateNumericTerm();

    // Writing (the blank check ends the process with status 1 on a blank or a tab):
    static void        writeAnswer(std::ostream& out, const Answer& a);
    static std::string string2log(const std::string& s);

    int replayPosition = 0;
    std::vector<Call> calls;
    int numFormulaLists = 0;
    std::vector<std::vector<int>> formulaLists;                          // Footprint, weight, ...
    int numNamedLists = 0;
    std::vector<std::vector<std::pair<int, std::string>>> namedLists;
    int numTerms = 0;
    std::vector<int> terms;
    int numAnswers = 0;
    std::vector<Answer> answers;
    int numResults = 0;
    std::vector<std::string> results;

private:
    Answer      nextAnswer();
    std::string nextResult();
};

}  // namespace sindral
