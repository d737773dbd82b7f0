#pragma once
// The state of one SMT-LIB 2 script run and the implementation of its commands. The reader calls
// one operation per command; the interpreter checks it against the current mode, changes its
// state, hands checks to the solving driver and prints the response. An error response ends the
// run: it is printed and support::RunEnd{10} is thrown. An "unsupported" response skips its
// command: it is printed and CommandUnsupported is thrown, which the reader catches; it reads the
// rest of the command and goes on with the next one.

#include <fstream>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sindral/Terms/TermObject.hpp"
#include "sindral/Driver/ArithmeticSolver.hpp"
#include "sindral/Terms/TermsDB.hpp"

namespace sindral {

// Open assertion levels at most: every level costs memory at once, so a script cannot ask for
// billions of them.
inline constexpr int maxAssertionLevels = 100000;

// Thrown by SMTLIBSolver::unsupported after its response: the command has no effect.
struct CommandUnsupported {};

class SMTLIBSolver {
public:
    enum Mode { StartMode = 0, AssertMode = 1, SatMode = 2, UnsatMode = 3, UnknownMode = 4 };

    // Responses go to stdoutStream until ":regular-output-channel" names a file.
    // The settings reach the driver; the hard ones below are the caller's to set.
    SMTLIBSolver(std::ostream& stdoutStream, std::ostream& stderrStream, const Settings& settings = {});
    ~SMTLIBSolver();

    // Command-line settings:
    void setHardTimeLimit(double seconds);          // Fixes the limit; ":reproducible-resource-limit" is ignored.
    void setHardNoSuccess();                        // "success" off for good; ":print-success" is ignored.
    void setEquationsRoute() { equationsRoute_ = true; }

    // Responses:
    void printSuccess();
    [[noreturn]] void error(const std::string& message);
    [[noreturn]] void unsupported();                // Throws CommandUnsupported.
    void printUnsupportedLine();                    // The line alone; the command is read on.
    void echo(const std::string& text);
    std::ostream& out() { return *out_; }
    std::ostream& standardOutput() { return stdout_; }

    // Logic, declarations, definitions:
    void setLogic(const std::string& name);
    int  createSort(const std::string& name) { return terms_.createSort(name); }
    void declareSort(int sortCode);
    void declareFunction(const std::string& name, const std::vector<int>& argSorts, int resultSort);
    void defineFunction(const std::string& name, int arity, Term body);
    void undefineFunction(const std::string& name) { terms_.undefineFunction(name); }

    // Assertion stack and assertions:
    void push(int n);
    void pop(int n);
    void reset();
    void resetAssertions();
    void addAssert(Term t, const std::string& name = "");   // name: the ":named" written on the assertion.
    void addAssertSoft(Term t, int weight);
    // An assertion (or assumption) that held a construct without a value ("exists", a parametric
    // sort): the stack holds it without its formula, so no check at this level or above may
    // answer sat or unsat; pop takes it away like any other assertion.
    void addLostAssertion();
    void answerIncomplete();                                  // "unknown" for a check that lacks some of its formulas.
    static int getWeightAttributeFromTerm(const TermsDB& db, Term t);   // -1 without a positive weight.

    // Checks:
    void checkSat();
    void checkSatAssuming(const std::vector<Term>& literals);
    void solveOMT(Term objective, Term lower, Term upper);
    void setStopLess(int bound) { stopLess_ = bound; }

    // Queries:
    // The terms of a get-value are read between startValueTerms and getValue (or dropValueTerms,
    // where the command has no response), each closed by endValueTerm: get-value prints them as
    // written, remainders, absolute values and conversions by their own names. The forms are kept
    // term by term, so that a remainder and its expansion written out as two terms of one command
    // (one term of the store) print each as written. A term given with its text as read (its
    // tokens, blank-separated) whose expansion is longer than valueTermExpansionLimit and 16
    // times that text prints as the text: lets and definitions that use a part twice double
    // the expansion at each level.
    static constexpr std::size_t valueTermExpansionLimit = 1000000;
    void startValueTerms();
    void endValueTerm(std::string asWritten = std::string());
    void dropValueTerms();
    void getValue(const std::vector<Term>& terms);
    void getModel();
    void getAssignment();
    // Each assertion expanded, as asserted; one whose text would be longer than
    // assertionExpansionLimit (lets and definitions that use a part twice double it at each
    // level) with its shared parts named by lets, in proportion to its distinct parts.
    static constexpr std::size_t assertionExpansionLimit = 1000000;
    void getAssertions();
    void getUnsatCore();
    void getUnsatAssumptions();
    void printModelReadable(std::ostream& file);                        // The model file.

    // Options and information:
    void setOption(const Attribute& attribute);
    void getOption(const std::string& keyword);
    void setInfo(const Attribute& attribute);
    void getInfo(const std::string& keyword);

    // Term construction:
    Term addTerm(const std::string& name);                              // A constant, number or definition.
    Term addTerm(const std::string& name, const std::vector<Term>& args);
    Term addForAll(const std::vector<std::pair<Term, int>>& variables, Term body) {
        return terms_.addForAll(variables, body);
    }
    void addAttributeToTerm(AttributeRef attribute, Term t);
    void setTypeCheckOn () { terms_.setTypeCheckOn(); }
    void setTypeCheckOff() { terms_.setTypeCheckOff(); }

    int      getMode() const { return mode_; }
    const std::vector<WeightedFormula>& assertions() const { return assertions_; }
    TermsDB& terms() { return terms_; }
    ArithmeticSolver& solver() { return *solver_; }

private:
    std::unique_ptr<ArithmeticSolver> solver_;
    TermsDB terms_;
    int mode_ = StartMode;
    std::vector<WeightedFormula> assertions_;
    std::vector<std::string> assertionNames_;                // One per assertion, "" without a name.
    int softCount_ = 0;
    std::vector<int> savedLevelCounts_;
    int levelCount_ = 0;
    int lostAssertions_ = 0;                                  // Assertions read without their formula.
    std::vector<int> savedLostAssertions_;                    // lostAssertions_ at each push.
    // Name lists keep their level boundaries out of band, so any name is an ordinary name.
    std::vector<std::string> declaredNames_;
    std::vector<std::size_t> declaredLevelStarts_;
    bool globalDeclarations_ = false;
    std::map<std::string, Term> namedTerms_;
    std::vector<std::string> namedTermNames_;
    std::vector<std::size_t> namedLevelStarts_;
    int levels_ = 0;
    std::ostream& stdout_;
    std::ostream& stderr_;
    std::string diagnosticChannel_ = "stderr";
    std::unique_ptr<std::ofstream> diagnosticFile_;
    std::string outputChannel_ = "stdout";
    std::unique_ptr<std::ofstream> outputFile_;
    std::ostream* out_;
    bool successFixedOff_ = false;
    bool printSuccess_ = true;
    std::string expectedStatus_ = "unknown";
    int randomSeed_ = 0;
    double timeLimit_ = 0;
    bool timeLimitFixed_ = false;
    int verbosity_ = 0;
    std::string reasonUnknown_;
    bool produceUnsatCores_ = false;
    bool produceUnsatAssumptions_ = false;
    bool lastCheckHadAssumptions_ = false;
    Answer answer_;
    // While a get-value's terms are read: the terms built from applications of mod, abs, to_int,
    // to_real and is_int, as written.
    bool recordWritten_ = false;
    TermsDB::WrittenForms written_;                      // Of the term being read.
    std::vector<TermsDB::WrittenForms> writtenByTerm_;   // Of the terms read, in order.
    std::vector<std::string> textsAsWritten_;            // Of the terms read, in order; empty: printed.
    int stopLess_ = 0;
    bool equationsRoute_ = false;

    void line(const std::string& text);
    void forgetLastNamedTerm();
    void requireNotStart(const char* message);
    void enterAssertModeAfterCheck();
    void printCheckAnswer(bool withCost);
    std::vector<std::pair<Term, std::string>> obtainNamesForAssertions() const;
    std::string valueText(Term t);
    Term asWritten(const std::string& name, const std::vector<Term>& args, Term kept);
    void setOutputChannel(const std::string& name);
    void setDiagnosisChannel(const std::string& name);
};

}  // namespace sindral
