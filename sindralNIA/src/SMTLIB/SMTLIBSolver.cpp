/*
 * Carries out the commands of an SMT-LIB script: it keeps the assertion stack, the options and the
 * output channels, builds terms in the store terms_ and hands the stack to solver_ for each check.
 * What a command may do depends on mode_: set-logic leads from start to assert mode, a check moves
 * on to sat, unsat or unknown, and push, pop or a new assertion leads back, so that models and
 * cores are asked only of the stack they were computed for. Answers go through the stream out_
 * points to. An error is written there and then ends the run with an exception, so the code after
 * an error call is not reached.
 */
#include "sindral/SMTLIB/SMTLIBSolver.hpp"

#include "sindral/Driver/Check.hpp"
#include "sindral/ExistsForall/ExistsForallCheck.hpp"
#include "sindral/SMTLIB/MemoryPhase.hpp"
#include "support/Fatal.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>


namespace sindral {

namespace {

// A missing value and a parenthesised one both fail here, so callers may read v->text once this
// test has passed.
bool isBooleanValue(const std::optional<TermObject>& v) {
    return v && v->children.empty() && (v->text == "true" || v->text == "false");
}

bool isNumeralValue(const std::optional<TermObject>& v) {
    return v && v->children.empty() && TermsDB::isNumeral(v->text);
}

// Expects a text that isNumeralValue accepted. The bound is tested after each digit, so v stays
// far inside long long however long the numeral is: "2147483648" reaches 214748364 * 10 + 8 and
// returns 2147483647.
int numeralValue(const std::string& text) {
    // The machine's int width: larger numerals saturate.
    long long v = 0;
    for (char c : text) {
        if (!std::isdigit((unsigned char)c)) break;
        v = v * 10 + (c - '0');
        if (v > 2147483647LL) return 2147483647;
    }
    return int(v);
}

// A decimal int read the way a formatted stream reads one: blanks, a sign, the leading digits.
// Returns false when the text does not begin with a number.
bool readLeadingInt(const std::string& text, long long& value) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace((unsigned char)text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // A sign alone, or a text with no digit after the blanks, is refused before value is touched;
    // getWeightAttributeFromTerm relies on its 0 being left in place.
    if (i >= text.size() || !std::isdigit((unsigned char)text[i])) return false;
    long long v = 0;
    for (; i < text.size() && std::isdigit((unsigned char)text[i]); ++i) {
        v = v * 10 + (text[i] - '0');
        // Held at this bound, the next step is at most 4294967296 * 10 + 9, so a text of any
        // length cannot overflow. "5000000000" ends as 4294967296, which a caller still recognises
        // as too large for an int.
        if (v > 4294967296LL) v = 4294967296LL;                          // Beyond any int either way.
    }
    value = negative ? -v : v;
    return true;
}

// The names that addTerm reads as SMT-LIB operators in logic l beside the store's own symbols: a
// declaration or definition of one would never be applied, the operator being read in its place.
bool readAsOperator(const std::string& name, int l) {
    // These two are refused whatever the logic is, since addTerm reads them before it looks at the
    // logic.
    if (name == "=>" || name == "distinct") return true;
    if (!logic::hasNumbers(l)) return false;
    if (name == "div") return true;
    // The arithmetic names are reserved only where addTerm gives them a meaning: in a purely real
    // logic a script may declare its own mod or abs, while div is taken in each logic with
    // numbers.
    if ((logic::isIntegerLogic(l) || logic::isMixedLogic(l)) && (name == "mod" || name == "abs")) return true;
    return logic::isMixedLogic(l) && (name == "to_real" || name == "to_int" || name == "is_int");
}

}  // namespace

// The builder passed to terms_ captures this, so the object must stay at its address for as long
// as terms_ may call it. Through it, an application that addTerm deferred inside a definition's
// body comes back to addTerm once the sorts of its arguments are known.
SMTLIBSolver::SMTLIBSolver(std::ostream& stdoutStream, std::ostream& stderrStream, const Settings& settings)
    : solver_(std::make_unique<ArithmeticSolver>(settings)), stdout_(stdoutStream), stderr_(stderrStream),
      out_(&stdoutStream) {
    terms_.setMessageStream(stdoutStream);
    terms_.setDeferredBuilder([this](const std::string& name, const std::vector<Term>& args) { return addTerm(name, args); });
}

// Deleting solver_ through its unique_ptr needs the complete type ArithmeticSolver, which is
// available here, where the constructor also makes one.
SMTLIBSolver::~SMTLIBSolver() = default;

// Once fixed, the limit outlives the script's wishes: setOption accepts
// :reproducible-resource-limit without changing it, and reset keeps it.
void SMTLIBSolver::setHardTimeLimit(double seconds) {
    timeLimit_ = seconds;
    timeLimitFixed_ = true;
}

// As with the time limit, the flag makes setOption ignore a later :print-success true, and reset
// leaves the success lines off.
void SMTLIBSolver::setHardNoSuccess() {
    successFixedOff_ = true;
    printSuccess_ = false;
}

// ---- responses ----

void SMTLIBSolver::line(const std::string& text) {
    *out_ << text << "\n";
    // Flushed at each response, so that a program driving the solver through a pipe sees the
    // answer before it sends its next command.
    out_->flush();
}

void SMTLIBSolver::printSuccess() {
    if (printSuccess_) line("success");
}

// The message is written and flushed before the throw, on the channel in use. The exception
// carries exit code 10, and since the call does not return, callers use it as a guard: what
// follows may assume that the condition tested held.
void SMTLIBSolver::error(const std::string& message) {
    line("( error \"" + message + "\" )");
    throw support::RunEnd{10};
}

// Throws another type than error does, so a catcher can tell a command that was merely not
// supported from the end of the run. In setOption the throw also skips the closing success line.
void SMTLIBSolver::unsupported() {
    line("unsupported");
    throw CommandUnsupported{};
}

void SMTLIBSolver::printUnsupportedLine() { line("unsupported"); }

// A quote inside an SMT-LIB string is written twice, so a text a"b is answered as "a""b".
void SMTLIBSolver::echo(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    line(quoted + "\"");
}

void SMTLIBSolver::requireNotStart(const char* message) {
    if (mode_ == StartMode) error(message);
}

// Start mode is left alone, so a reset-assertions made before set-logic does not make assertions
// possible.
void SMTLIBSolver::enterAssertModeAfterCheck() {
    if (mode_ == SatMode || mode_ == UnsatMode || mode_ == UnknownMode) mode_ = AssertMode;
}

// ---- logic, declarations, definitions ----

void SMTLIBSolver::setLogic(const std::string& name) {
    if (mode_ != StartMode) error("set-logic only available in start mode");
    // Two things can fail: row is null for a name that is not in the table, and readAs is negative
    // for a logic that is listed but not solved.
    const logic::Logic* row = logic::named(name);
    // The core and assumption options can only be set in start mode, when the logic is not chosen
    // yet. The conflict with a nonlinear logic therefore has to be found here.
    if (row && row->readAs >= 0 && logic::isNonLinear(row->code)) {
        if (produceUnsatCores_) error("Cores not available in non-linear logic");
        if (produceUnsatAssumptions_) error("Assumptions not available in non-linear logic");
    }
    if (!row || row->readAs < 0) error("Logic " + name + " not supported");
    // A logic may be solved as another one: from here on the code and the number sorts are those
    // of the logic it is read as, not of the name the script gave.
    const logic::Logic& read = logic::of(row ? row->readAs : logic::None);
    terms_.setLogic(read.code);
    terms_.declareSort(sort::Bool);
    if (read.numbers == logic::Numbers::Integer || read.numbers == logic::Numbers::Mixed) terms_.declareSort(sort::Int);
    if (read.numbers == logic::Numbers::Real || read.numbers == logic::Numbers::Mixed) terms_.declareSort(sort::Real);
    // This is the bottom point of the store. Each push adds its own above it, which pop takes
    // back, and only reset goes below it. The built-in sorts are declared before it and so do not
    // belong to what the script added.
    terms_.setBTPoint();
    mode_ = AssertMode;
}

void SMTLIBSolver::declareSort(int sortCode) {
    requireNotStart("Cannot declare a constant/function in start mode");
    terms_.declareSort(sortCode);
}

// The operator test comes first, so a refused name is not entered in the store at all.
void SMTLIBSolver::declareFunction(const std::string& name, const std::vector<int>& argSorts, int resultSort) {
    requireNotStart("Cannot declare a constant/function in start mode");
    if (readAsOperator(name, terms_.getLogic()) || !terms_.declareFunction(name, argSorts, resultSort))
        error("Problem when declaring \"\"" + std::string(writtenSymbol(name)) + "\"\" ");
    // Recorded only after the store has accepted the name. This list gives get-model and
    // printModelReadable their constants, in order of declaration; defined functions are not in it
    // and get no line in a model.
    declaredNames_.push_back(name);
}

void SMTLIBSolver::defineFunction(const std::string& name, int arity, Term body) {
    requireNotStart("Cannot declare a constant/function in start mode");
    if (readAsOperator(name, terms_.getLogic()) || !terms_.defineFunction(name, arity, body))
        error("Problem when defining " + std::string(writtenSymbol(name)));
}

// ---- assertion stack ----

void SMTLIBSolver::push(int n) {
    if (mode_ == StartMode) error("Push not allowed in start mode");
    // Written as a subtraction because levels_ + n could overflow for a large n; levels_ does not
    // exceed the maximum, so the difference is not negative.
    if (n > maxAssertionLevels - levels_)
        error("Called push(" + std::to_string(n) + ") but at most " + std::to_string(maxAssertionLevels) +
              " assertion levels are allowed");
    for (int i = 0; i < n; ++i) {
        // levelCount_ counts the assertions of the innermost level only. With 3 assertions at
        // level 0, push saves 3 and starts again at 0; after two more, pop removes 2 and takes the
        // 3 back.
        savedLevelCounts_.push_back(levelCount_);
        levelCount_ = 0;
        savedLostAssertions_.push_back(lostAssertions_);
        namedLevelStarts_.push_back(namedTermNames_.size());
        // With global declarations a pop must keep the declared names, so neither a start mark nor
        // a store point is set. pop tests the same flag, which setOption lets change only in start
        // mode; otherwise the two would get out of step.
        if (!globalDeclarations_) {
            declaredLevelStarts_.push_back(declaredNames_.size());
            terms_.setBTPoint();
        }
        ++levels_;
    }
    // Reached for n = 0 too: a push or pop of no levels also gives up the model or core of the
    // last check.
    enterAssertModeAfterCheck();
}

void SMTLIBSolver::pop(int n) {
    if (mode_ == StartMode) error("Pop not allowed in start mode");
    if (n > levels_)
        error("Called pop(" + std::to_string(n) + ") but we only have " + std::to_string(levels_) +
              " assertion levels");
    // Undoes one level per turn, from the innermost outwards, taking one entry off each stack that
    // push extended.
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < levelCount_; ++k) {
            // assertions_ and assertionNames_ run in parallel and are shortened together. A weight
            // other than 0 marks a soft assertion, and softCount_ must follow, since it decides
            // whether checkSat prints a cost and whether checkSatAssuming is allowed.
            if (assertions_.back().second != 0) --softCount_;
            assertions_.pop_back();
            assertionNames_.pop_back();
        }
        levelCount_ = savedLevelCounts_.back();
        savedLevelCounts_.pop_back();
        lostAssertions_ = savedLostAssertions_.back();
        savedLostAssertions_.pop_back();
        // Names given by :named end with the level they were made in, even under global
        // declarations, because they stand for formulas of that level.
        std::size_t start = namedLevelStarts_.back();
        namedLevelStarts_.pop_back();
        while (namedTermNames_.size() > start) forgetLastNamedTerm();
        if (!globalDeclarations_) {
            // The marks hold lengths of declaredNames_, so cutting back to the mark drops just the
            // names declared since the matching push.
            declaredNames_.resize(declaredLevelStarts_.back());
            declaredLevelStarts_.pop_back();
            terms_.backtrack();
        }
        --levels_;
    }
    enterAssertModeAfterCheck();
}

// Needs a nonempty list. The name is removed from the map, from the store's definitions and from
// the list, in that order, since the first two still read it from the end of the list.
void SMTLIBSolver::forgetLastNamedTerm() {
    namedTerms_.erase(namedTermNames_.back());
    terms_.undefineFunction(namedTermNames_.back());
    namedTermNames_.pop_back();
}

void SMTLIBSolver::resetAssertions() {
    assertions_.clear();
    assertionNames_.clear();
    // The open levels go first: a name forgotten inside a level would come back when its level
    // is undone, so the names of level 0 are forgotten only once no level is left above them.
    if (!globalDeclarations_) {
        // Goes back one point for each open level, as push set them, and stops above the point of
        // set-logic, so the logic stays chosen.
        for (int i = 0; i < levels_; ++i) terms_.backtrack();
        declaredNames_.clear();
    }
    while (!namedTermNames_.empty()) forgetLastNamedTerm();
    softCount_ = 0;
    levelCount_ = 0;
    savedLevelCounts_.clear();
    lostAssertions_ = 0;
    savedLostAssertions_.clear();
    namedTerms_.clear();
    namedTermNames_.clear();
    namedLevelStarts_.clear();
    declaredLevelStarts_.clear();
    levels_ = 0;
    enterAssertModeAfterCheck();
}

void SMTLIBSolver::reset() {
    // Start mode again, so the script may choose another logic and set the options that are
    // refused later.
    mode_ = StartMode;
    while (!namedTermNames_.empty()) forgetLastNamedTerm();
    // Every name is free again: the declarations, definitions and sorts of the script all lie
    // above the point that set-logic set (push sets the others), so going back below them undoes
    // each of them, and with them the terms built over them, whose ids new terms may take.
    while (terms_.numberOfBTPoints() > 0) terms_.backtrack();
    terms_.setLogic(logic::None);
    assertions_.clear();
    assertionNames_.clear();
    softCount_ = 0;
    levelCount_ = 0;
    savedLevelCounts_.clear();
    lostAssertions_ = 0;
    savedLostAssertions_.clear();
    declaredNames_.clear();
    declaredLevelStarts_.clear();
    namedTerms_.clear();
    namedTermNames_.clear();
    namedLevelStarts_.clear();
    levels_ = 0;
    globalDeclarations_ = false;
    // Going back to the standard channels closes a file opened by the script. The test avoids
    // reopening what is already in use.
    if (outputChannel_ != "stdout") setOutputChannel("stdout");
    if (diagnosticChannel_ != "stderr") setDiagnosisChannel("stderr");
    // Success lines are on by default; only the fixed setting of setHardNoSuccess survives a
    // reset.
    printSuccess_ = !successFixedOff_;
    expectedStatus_.clear();
    reasonUnknown_.clear();
    randomSeed_ = 0;
    verbosity_ = 0;
    if (!timeLimitFixed_) timeLimit_ = 0;
    produceUnsatCores_ = false;
    produceUnsatAssumptions_ = false;
    lastCheckHadAssumptions_ = false;
}

// ---- assertions ----

void SMTLIBSolver::addAssert(Term t, const std::string& name) {
    // The pair, the name and levelCount_ must change together, since pop removes exactly
    // levelCount_ entries from both lists. Weight 0 marks the assertion as hard. Unlike
    // addAssertSoft, no success line is printed here.
    if (mode_ == StartMode) error("assert not available in start mode");
    if (terms_.sortOfTerm(t) != sort::Bool) error("assert only admits formulas");
    assertions_.push_back({t, 0});
    assertionNames_.push_back(name);
    ++levelCount_;
    mode_ = AssertMode;
}

// Counts an assertion for which there is no term on the stack. While the count is above 0 the
// stack says less than the script does, so a model of it would prove nothing, and the three kinds
// of check answer "unknown" without solving. pop restores the count of the level below.
void SMTLIBSolver::addLostAssertion() {
    if (mode_ == StartMode) error("assert not available in start mode");
    ++lostAssertions_;
    mode_ = AssertMode;
}

// The first :weight attribute decides. Its value must begin with an integer from 1 to 2147483647:
// "12" gives 12, while "0", a negative number, a missing value and 99999999999 all give -1, the
// same result as for a term without a weight.
int SMTLIBSolver::getWeightAttributeFromTerm(const TermsDB& db, Term t) {
    for (int i = 0; i < db.numberAttributes(t); ++i) {
        const Attribute& a = *db.ithAttribute(t, i);
        if (a.keyword != ":weight") continue;
        long long w = 0;
        if (a.value) readLeadingInt(a.value->text, w);
        return w > 0 && w <= 2147483647LL ? int(w) : -1;
    }
    return -1;
}

// The weight must not be 0: that value marks hard assertions, and pop would not count this one
// back out of softCount_.
void SMTLIBSolver::addAssertSoft(Term t, int weight) {
    if (mode_ == StartMode) error("assert-soft not available in start mode");
    if (produceUnsatCores_) error("assert-soft not possible when produce-unsat-cores is on");
    if (produceUnsatAssumptions_) error("assert-soft not possible when produce-unsat-assumptions is on");
    if (terms_.sortOfTerm(t) != sort::Bool) error("assert only admits formulas");
    assertions_.push_back({t, weight});
    // An empty name keeps assertionNames_ parallel to assertions_.
    assertionNames_.emplace_back();
    ++softCount_;
    ++levelCount_;
    mode_ = AssertMode;
    printSuccess();
}

// ---- checks ----

std::vector<std::pair<Term, std::string>> SMTLIBSolver::obtainNamesForAssertions() const {
    std::vector<std::pair<Term, std::string>> named;
    // The name written on the assertion itself: attributes sit on shared terms, so the same
    // formula named inside another assertion must not lend this one its name.
    for (std::size_t i = 0; i < assertions_.size(); ++i) named.push_back({assertions_[i].first, assertionNames_[i]});
    return named;
}

// Prints answer_ and sets the mode that the later queries test, so answer_ must be assigned before
// the call. With withCost a satisfiable answer reads "(optimal 5)" when the optimum was found and
// "(cost 5)" when it was not, instead of "sat".
void SMTLIBSolver::printCheckAnswer(bool withCost) {
    if (answer_.isUnsat()) {
        line("unsat");
        mode_ = UnsatMode;
    } else if (answer_.isSat()) {
        // A cost too large for 64 bits comes as text and takes precedence over the number.
        std::string cost = answer_.costBeyond64Bits.empty() ? std::to_string(answer_.cost()) : answer_.costBeyond64Bits;
        if (!withCost) line("sat");
        else if (answer_.optimumFound()) line("(optimal " + cost + ")");
        else line("(cost " + cost + ")");
        mode_ = SatMode;
    } else {
        line("unknown");
        mode_ = UnknownMode;
        // The default reason. A caller that knows a better one has to set it after this call, as
        // answerIncomplete does.
        reasonUnknown_ = "timeout";
    }
}

void SMTLIBSolver::answerIncomplete() {
    // An Answer without a status, neither sat nor unsat, which also wipes the result of an earlier
    // check.
    answer_ = Answer();
    printCheckAnswer(false);
    reasonUnknown_ = "incomplete";
    lastCheckHadAssumptions_ = false;
}

// Chooses the way to solve. With cores or assumptions being produced, the solver that tracks names
// is used; otherwise the route found from the logic and the formulas decides. The result is kept
// in answer_ for the queries that follow.
void SMTLIBSolver::checkSat() {
    // If memory runs out while this object lives, the failure is reported as one of the checking
    // phase.
    MemoryPhase phase(checkingOutOfMemory);
    if (lostAssertions_ > 0) return answerIncomplete();
    CheckRoute route = checkRoute(terms_, assertions_);
    Answer a;                                                            // No status: "unknown".
    if (produceUnsatCores_ || produceUnsatAssumptions_) {
        // Cores come from the linear solver only, which names integer quotients for them; a check
        // of a nonlinear logic answers "unknown".
        if (linearLogic(terms_)) a = solver_->solveLinearWithCores(terms_, obtainNamesForAssertions(), timeLimit_);
    } else if (route == CheckRoute::ExistsForall) {
        // This route brings its own reason for "unknown", which replaces the default only after
        // printCheckAnswer has set the mode and written "timeout".
        ExistsForallAnswer e = solveExistsForall(terms_, *solver_, assertions_, equationsRoute_, timeLimit_);
        answer_ = e.answer;
        printCheckAnswer(softCount_ > 0);
        if (!e.reasonUnknown.empty() && mode_ == UnknownMode) reasonUnknown_ = e.reasonUnknown;
        lastCheckHadAssumptions_ = false;
        return;
    } else {
        // A check made before set-logic answers "unknown".
        a = solveByRoute(*solver_, terms_, route, assertions_, timeLimit_, stopLess_);
    }
    answer_ = a;
    // Soft assertions turn "sat" into a line with the cost; a stack of hard ones only is answered
    // plainly.
    printCheckAnswer(softCount_ > 0);
    lastCheckHadAssumptions_ = false;
}

void SMTLIBSolver::checkSatAssuming(const std::vector<Term>& literals) {
    MemoryPhase phase(checkingOutOfMemory);
    if (lostAssertions_ > 0) return answerIncomplete();
    for (Term t : literals) {
        // Admits a Boolean symbol or the negation of one: p and (not p) pass, (and p q) and (not
        // (not p)) do not.
        bool propositional = terms_.sortOfTerm(t) == sort::Bool &&
                             (terms_.arity(t) == 0 ||
                              (terms_.codeTopSymbol(t) == sym::Not && terms_.arity(terms_.ithChild(t, 0)) == 0));
        if (!propositional) error("check-sat-assuming only admits a lits of propositional literals");
    }
    if (softCount_ != 0) error("check-sat-assuming not available when the assertion stack contains soft-asserts");
    // Makes getUnsatCore refuse afterwards and getUnsatAssumptions possible; the other checks set
    // it back to false.
    lastCheckHadAssumptions_ = true;
    if (produceUnsatAssumptions_) {
        // The assertions go in with empty names and the assumptions with their own text as name.
        // getUnsatAssumptions leaves out the empty names, so only assumptions are listed even
        // though assertions may belong to the core.
        std::vector<std::pair<Term, std::string>> named;
        for (const auto& a : assertions_) named.push_back({a.first, ""});
        for (Term t : literals) named.push_back({t, terms_.term2SMTLIB2string(t)});
        // Assumptions are refused in the nonlinear logics (see checkSat).
        if (checkRoute(terms_, assertions_) == CheckRoute::Nonlinear && !linearLogic(terms_)) answer_ = Answer();
        else answer_ = solver_->solveLinearWithCores(terms_, named, timeLimit_);
    } else {
        // Works on a copy, since the assumptions hold for this check only and must not stay on the
        // stack. They are added with weight 0, as hard formulas.
        std::vector<WeightedFormula> all = assertions_;
        for (Term t : literals) all.push_back({t, 0});
        // Where no solve is made (the exists-forall route takes no assumptions), the answer of an
        // earlier check says nothing about this one.
        answer_ = solveByRoute(*solver_, terms_, checkRoute(terms_, all), all, timeLimit_, 0);
    }
    printCheckAnswer(false);
}

// Only the formulas are passed on, not their weights, so the objective alone is optimised and soft
// assertions count as hard. A satisfiable answer is printed with its cost.
void SMTLIBSolver::solveOMT(Term objective, Term lower, Term upper) {
    MemoryPhase phase(checkingOutOfMemory);
    if (lostAssertions_ > 0) return answerIncomplete();
    std::vector<Term> formulas;
    for (const auto& a : assertions_) formulas.push_back(a.first);
    answer_ = solver_->solveLinearOMT(terms_, formulas, objective, lower, upper, timeLimit_);
    printCheckAnswer(true);
    lastCheckHadAssumptions_ = false;
}

// ---- queries ----

std::string SMTLIBSolver::valueText(Term t) {
    // Formulas and numbers are evaluated in different ways. A numeric value comes back as a term
    // with a flag; without a value the text is "unknown".
    if (terms_.sortOfTerm(t) == sort::Bool) return solver_->evaluateFormula(t);
    auto [has, value] = solver_->evaluateNumericTerm2Term(t);
    return has ? terms_.term2SMTLIB2string(value) : "unknown";
}

// To be called before the terms of a get-value are read. From then on asWritten records how
// applications were spelled, endValueTerm closes the record of one term, and getValue uses the
// records by position and drops them.
void SMTLIBSolver::startValueTerms() {
    written_.clear();
    writtenByTerm_.clear();
    textsAsWritten_.clear();
    recordWritten_ = true;
}

void SMTLIBSolver::endValueTerm(std::string asWritten) {
    writtenByTerm_.push_back(std::move(written_));
    // Moving from a container does not promise to leave it empty, so it is cleared before the next
    // term is recorded.
    written_.clear();
    textsAsWritten_.push_back(std::move(asWritten));
}

void SMTLIBSolver::dropValueTerms() {
    written_.clear();
    writtenByTerm_.clear();
    textsAsWritten_.clear();
    recordWritten_ = false;
}

void SMTLIBSolver::getValue(const std::vector<Term>& ts) {
    MemoryPhase phase(writingOutOfMemory);
    // Recording stops before any value is computed, so that terms made during evaluation do not
    // enter the records.
    recordWritten_ = false;
    if (mode_ != SatMode) error("get-value only available in sat mode");
    std::string text = "(\n";
    const TermsDB::WrittenForms none;
    for (std::size_t i = 0; i < ts.size(); ++i) {
        // Terms that came without a record, when startValueTerms was not used, are printed with no
        // written forms.
        const TermsDB::WrittenForms& written = i < writtenByTerm_.size() ? writtenByTerm_[i] : none;
        std::optional<std::string> printed;
        if (i < textsAsWritten_.size() && !textsAsWritten_[i].empty()) {
            // A short text with let can stand for a huge expanded term. The printed form may grow
            // to 16 times the written text or to the fixed limit, whichever is larger: a text of
            // 1000 characters allows at least 16000. Beyond that the term is printed as the script
            // wrote it.
            const std::size_t limit = std::max(valueTermExpansionLimit, 16 * textsAsWritten_[i].size());
            printed = terms_.term2SMTLIB2stringUpTo(ts[i], written, limit);
            if (!printed) printed = std::move(textsAsWritten_[i]);
        } else {
            printed = terms_.term2SMTLIB2string(ts[i], written);
        }
        text += "( " + *printed + " " + valueText(ts[i]) + " )\n";
    }
    text += ")";
    dropValueTerms();
    line(text);
}

void SMTLIBSolver::getModel() {
    MemoryPhase phase(writingOutOfMemory);
    if (mode_ != SatMode) error("get-model only available in sat mode");
    // The text is reserved at once, at about its size: grown line by line it took up to twice
    // that, and a model of large numbers is mostly digits. A number's digits are bounded by its
    // size in bits, so each value is printed once; it is looked up again for its line rather
    // than kept meanwhile. It is printed as its term would be, with no term made (the digits of a
    // term stay in the store as a name).
    struct Entry {
        // Points into declaredNames_, which must not change until the lines are written.
        const std::string* name;
        int sort;
        Term term;
        std::string boolValue;
    };
    auto entryLine = [&](const Entry& e, const std::string& value) {
        return " ( define-fun " + TermsDB::string2SMTLIB2(*e.name) + " ( ) " + terms_.sortName(e.sort) + " " + value + " )\n";
    };
    std::vector<Entry> entries;
    std::size_t size = 3;                                               // "(\n" and ")".
    for (const std::string& name : declaredNames_) {
        int code = terms_.string2code(name);
        // A signature lists the argument sorts and the result sort, so size 1 means a constant.
        if (terms_.signature(code).size() != 1) continue;               // Functions have no constant value.
        int s = terms_.returnSortOfDeclaredFunction(code);
        Term t = terms_.addTerm(name);
        if (s == sort::Bool) {
            entries.push_back({&name, s, t, solver_->evaluateFormula(t)});
            size += entryLine(entries.back(), entries.back().boolValue).size();
        } else if (s == sort::Int || s == sort::Real) {
            auto [has, v] = solver_->evaluateNumericTermValue(t);
            // A constant the solver has no value for is left out of the model rather than given an
            // invented one.
            if (!has) continue;
            // For 125/8 this adds the line without its value, 3 + 1 digits and 16 more characters.
            // mpz_sizeinbase may give one digit too many in base 10, which is harmless in an
            // estimate.
            entries.push_back({&name, s, t, std::string()});
            // The digits of numerator and denominator, a sign, and the applications of - and /.
            size += entryLine(entries.back(), std::string()).size() + mpz_sizeinbase(v.get_num_mpz_t(), 10) +
                    mpz_sizeinbase(v.get_den_mpz_t(), 10) + 16;
        } else {
            error("Internal error when getting model");
        }
    }
    std::string text;
    // The size matters for memory only: were it too small, the string would grow as usual and the
    // text would be the same.
    text.reserve(size);
    text += "(\n";
    for (const Entry& e : entries)
        text += entryLine(e, e.sort == sort::Bool ? e.boolValue
                                                  : terms_.number2SMTLIB2string(solver_->evaluateNumericTermValue(e.term).second));
    text += ")";
    line(text);
}

// Lists the formulas given a name by :named; a named term of another sort has no truth value and
// is passed over.
void SMTLIBSolver::getAssignment() {
    MemoryPhase phase(writingOutOfMemory);
    if (mode_ != SatMode) error("get-assignment only available in sat mode");
    std::string text = "(\n";
    for (const auto& [name, t] : namedTerms_)
        if (terms_.sortOfTerm(t) == sort::Bool)
            text += " ( " + TermsDB::string2SMTLIB2(name) + " " + solver_->evaluateFormula(t) + " )\n";
    text += ")";
    line(text);
}

void SMTLIBSolver::getAssertions() {
    std::string text = "(\n";
    const TermsDB::WrittenForms none;
    for (const auto& [t, w] : assertions_) {
        // Written out in full, a term with shared parts can grow exponentially. Past the limit no
        // text is returned, and the form with lets, which can name shared parts once, is printed
        // instead.
        std::optional<std::string> printed = terms_.term2SMTLIB2stringUpTo(t, none, assertionExpansionLimit);
        text += " " + (printed ? *printed : terms_.term2SMTLIB2stringWithLets(t));
        // Shown for soft assertions only, 0 being the mark of a hard one.
        if (w != 0) text += " :weight " + std::to_string(w);
        text += "\n";
    }
    text += ")";
    line(text);
}

void SMTLIBSolver::getUnsatCore() {
    // A core exists only if the last check answered unsat and names were tracked during it. The
    // option cannot change after start mode, so its present value is also the one the check ran
    // with.
    if (mode_ != UnsatMode) error("Unsat cores only available in unsat mode");
    if (!produceUnsatCores_) error("Unsat cores only available if produce-unsat-cores is true");
    if (lastCheckHadAssumptions_) error("Unsat cores only available if last check had an empty set of assumptions");
    // Assertions that the script did not name have an empty name and are not listed, so the
    // printed core may be smaller than the one found.
    std::string text = "(\n";
    for (int i = 0; i < answer_.numAssertionsInCore(); ++i)
        if (!answer_.ithAssertionInCore(i).empty()) text += " " + answer_.ithAssertionInCore(i) + "\n";
    text += ")";
    line(text);
}

void SMTLIBSolver::getUnsatAssumptions() {
    if (mode_ != UnsatMode) error("Unsat assumptions only available in unsat mode");
    if (!produceUnsatAssumptions_) error("Unsat assumptions only available if produce-unsat-assumptions is true");
    if (!lastCheckHadAssumptions_)
        error("Unsat assumptions only available if last check had a non-empty set of assumptions");
    // The names are the texts of the assumptions given in checkSatAssuming, printed as they are.
    std::string text = "(\n";
    for (int i = 0; i < answer_.numAssertionsInCore(); ++i)
        if (!answer_.ithAssertionInCore(i).empty()) text += " " + answer_.ithAssertionInCore(i) + "\n";
    text += ")";
    line(text);
}

// Writes the file for -model, one "( name value )" line for each declared constant. The caller
// must be in sat mode, as answerScript checks; the mode is not tested here. Numbers are written by
// evaluateNumericTerm, not as the SMT-LIB terms of get-model.
void SMTLIBSolver::printModelReadable(std::ostream& file) {
    for (const std::string& name : declaredNames_) {
        int code = terms_.string2code(name);
        if (terms_.signature(code).size() != 1) continue;
        Term t = terms_.addTerm(name);
        std::string value = terms_.sortOfTerm(t) == sort::Bool ? solver_->evaluateFormula(t)
                                                                 : solver_->evaluateNumericTerm(t);
        file << "( " << TermsDB::string2SMTLIB2(name) << " " << value << " )\n";
    }
}

// ---- options and information ----

void SMTLIBSolver::setOutputChannel(const std::string& name) {
    // The new stream is opened before the old one is closed, so a refusal still reaches the
    // channel in use.
    std::unique_ptr<std::ofstream> file;
    if (name != "stdout") {
        // Append mode keeps what the file already holds, also when the script switches away from a
        // file and back to it.
        file = std::make_unique<std::ofstream>(name, std::ios::app);
        if (!*file) error("Cannot open file: " + name);
    }
    if (outputChannel_ == "stdout") stdout_.flush();
    else if (outputFile_) outputFile_->close();
    outputChannel_ = name;
    outputFile_ = std::move(file);
    // Assigning outputFile_ has destroyed the previous stream, so out_ must be set anew before
    // anything is printed. For "stdout" there is no file and it points to the standard stream
    // again.
    out_ = outputFile_ ? static_cast<std::ostream*>(outputFile_.get()) : &stdout_;
}

// Works as setOutputChannel does, with the new file opened before the old one is closed, but
// leaves out_ alone, so responses and error lines stay on the output channel.
void SMTLIBSolver::setDiagnosisChannel(const std::string& name) {
    std::unique_ptr<std::ofstream> file;
    if (name != "stderr") {
        file = std::make_unique<std::ofstream>(name, std::ios::app);
        if (!*file) error("Cannot open file: " + name);
    }
    if (diagnosticChannel_ == "stderr") stderr_.flush();
    else if (diagnosticFile_) diagnosticFile_->close();
    diagnosticChannel_ = name;
    diagnosticFile_ = std::move(file);
}

// Each branch checks its value first and relies on error not returning: v may be empty, and
// v->text is read only after the check has passed.
void SMTLIBSolver::setOption(const Attribute& a) {
    const std::string& k = a.keyword;
    const auto& v = a.value;
    std::string text = v ? v->toString() : "";
    if (k == ":diagnostic-output-channel") {
        setDiagnosisChannel(text);
    } else if (k == ":global-declarations") {
        if (!isBooleanValue(v)) error(":global-declarations only admits true/false as arguments");
        // push and pop both depend on this flag to keep store points and declared names in step,
        // so it must be settled before the first level can be opened.
        if (mode_ != StartMode) error("global-declarations only available in start mode");
        globalDeclarations_ = v->text == "true";
    } else if (k == ":interactive-mode") {
        error("Deprecated. Should use -produce-assertions instead.");
    } else if (k == ":print-success") {
        if (!isBooleanValue(v)) error(":print-success only admits true/false as arguments");
        // When success lines are fixed off, the option is accepted but changes nothing.
        if (!successFixedOff_) printSuccess_ = v->text == "true";
    } else if (k == ":produce-assertions" || k == ":produce-assignments" || k == ":produce-models") {
    } else if (k == ":produce-unsat-assumptions" || k == ":produce-unsat-cores") {
        bool cores = k == ":produce-unsat-cores";
        std::string bare = k.substr(1);
        if (!isBooleanValue(v)) error(k + " only admits true/false as arguments");
        // Names have to be tracked from the start, and setLogic decides on these options whether a
        // nonlinear logic may be chosen.
        if (mode_ != StartMode) error(bare + " only available in start mode");
        bool on = v->text == "true";
        if (on && logic::isNonLinear(terms_.getLogic()))
            error(cores ? "Cores not available in non-linear logic" : "Assumptions not available in non-linear logic");
        (cores ? produceUnsatCores_ : produceUnsatAssumptions_) = on;
    } else if (k == ":random-seed") {
        if (!isNumeralValue(v)) error(":random-seed only admits a numeral as its unique argument");
        if (mode_ != StartMode) error("random seed can only be set in start mode");
        // Kept here for getOption and passed on to the solver. A numeral above 2147483647 is taken
        // as 2147483647.
        randomSeed_ = numeralValue(v->text);
        solver_->setRandomSeed(randomSeed_);
    } else if (k == ":regular-output-channel") {
        setOutputChannel(text);
    } else if (k == ":reproducible-resource-limit") {
        if (!isNumeralValue(v)) error(":reproducible-resource-limit only admits a numeral as its unique argument");
        // The limit applies to later checks; one fixed by setHardTimeLimit wins silently, and the
        // command still succeeds.
        if (!timeLimitFixed_) timeLimit_ = numeralValue(v->text);
    } else if (k == ":verbosity") {
        if (!isNumeralValue(v)) error(":verbosity only admits a numeral as its unique argument");
        verbosity_ = numeralValue(v->text);
    } else if (k == ":produce-proofs") {
        unsupported();
    } else {
        unsupported();
    }
    // Uses the settings just made: turning :print-success on is answered with "success", turning
    // it off with nothing, and after a change of output channel the line goes to the new one.
    printSuccess();
}

void SMTLIBSolver::getOption(const std::string& k) {
    auto boolText = [](bool b) { return std::string(b ? "true" : "false"); };
    if (k == ":diagnostic-output-channel") line("\"" + diagnosticChannel_ + "\"");
    else if (k == ":global-declarations") line(boolText(globalDeclarations_));
    else if (k == ":interactive-mode") line("false");
    else if (k == ":print-success") line(boolText(printSuccess_));
    else if (k == ":produce-assertions" || k == ":produce-assignments" || k == ":produce-models") line("true");
    else if (k == ":produce-proofs") line("false");
    else if (k == ":produce-unsat-assumptions") line(boolText(produceUnsatAssumptions_));
    else if (k == ":produce-unsat-cores") line(boolText(produceUnsatCores_));
    else if (k == ":random-seed") line(std::to_string(randomSeed_));
    else if (k == ":regular-output-channel") line("\"" + outputChannel_ + "\"");
    else if (k == ":reproducible-resource-limit") {
        // A stream writes a limit of 5 as "5", where std::to_string of a double would write
        // "5.000000".
        std::ostringstream s;
        s << timeLimit_;
        line(s.str());
    } else if (k == ":verbosity") line(std::to_string(verbosity_));
    else unsupported();
}

// Only :status has its value checked and kept; other keywords are accepted without effect, as they
// do not bear on the solving.
void SMTLIBSolver::setInfo(const Attribute& a) {
    if (a.keyword == ":status") {
        std::string text = a.value ? a.value->toString() : "";
        if (!a.value || (text != "sat" && text != "unsat" && text != "unknown"))
            error("Valid :status are sat, unsat, unknown");
        expectedStatus_ = text;
    }
    printSuccess();
}

void SMTLIBSolver::getInfo(const std::string& k) {
    if (k == ":all-statistics") {
        if (mode_ != SatMode && mode_ != UnsatMode && mode_ != UnknownMode)
            error("Statistics only available in sat, unsat or unknown mode");
        // Written straight to the stream rather than through line, hence the flush by hand.
        solver_->printSMTLIB2Statistics(*out_);
        out_->flush();
    } else if (k == ":assertion-stack-levels") {
        line("(:assertion-stack-levels " + std::to_string(levels_) + ")");
    } else if (k == ":authors") {
        line("(:authors \"the Sindral developers\")");
    } else if (k == ":error-behavior") {
        line("(:error-behavior immediate-exit)");
    } else if (k == ":name") {
        line("(:name \"Sindral-NIRA\")");
    } else if (k == ":reason-unknown") {
        // reasonUnknown_ may still hold the reason of an earlier check, so it is shown only while
        // the last answer is "unknown".
        if (mode_ != UnknownMode) error("Reason unknown only available in sat mode after an unknown answer");
        line("(:reason-unknown " + reasonUnknown_ + ")");
    } else if (k == ":version") {
        line("\"1.0\"");
    } else {
        unsupported();
    }
}

// ---- term construction ----

// The form kept stands for the application as written while a get-value's terms are read; a
// form that is one of the arguments or a constant (to_real of a Real, is_int of an Int) stands
// for other terms too and prints as itself.
Term SMTLIBSolver::asWritten(const std::string& name, const std::vector<Term>& args, Term kept) {
    // Keyed by the id of the resulting term. So (abs x), kept as an if-then-else, can be printed
    // by get-value as (abs x) again. Where two applications give the same term, the later one is
    // recorded.
    if (recordWritten_ && terms_.arity(kept) > 0 && std::find(args.begin(), args.end(), kept) == args.end())
        written_[kept.id()] = TermsDB::WrittenApplication{name, args};
    return kept;
}

Term SMTLIBSolver::addTerm(const std::string& name) { return terms_.addTerm(name); }

// Turns an SMT-LIB application into terms of the store. Operators with a special reading, or with
// more operands than the store's terms take, are handled one after the other; whatever matches no
// case falls through to the store under its own name. The order matters, since a name caught early
// does not reach the later tests.
Term SMTLIBSolver::addTerm(const std::string& name, const std::vector<Term>& a) {
    TermsDB& db = terms_;
    std::size_t n = a.size();
    if (name == "=>") {
        if (n < 2) error("Error in arity of =>");
        // Implication groups to the right: for a, b, c the loop starts at c, builds b => c and
        // then a => (b => c).
        Term r = a[n - 1];
        for (std::size_t i = n - 1; i-- > 0;) r = db.addImplies(a[i], r);
        return r;
    }
    if (name == "xor" && n >= 3) {
        // Grouped to the left, as (a xor b) xor c; with two operands the store's own xor is used.
        Term r = db.addXor(a[0], a[1]);
        for (std::size_t i = 2; i < n; ++i) r = db.addXor(r, a[i]);
        return r;
    }
    if (name == "=" || name == "distinct") {
        if (n < 2) error("Error in arity of =");
        // The first operand's sort decides for the whole chain: equivalence between formulas,
        // equality between other terms.
        int relation = db.sortOfTerm(a[0]) == sort::Bool ? sym::Iff : sym::Eq;
        std::vector<Term> parts;
        if (name == "=") {
            // Equality is chained, so a, b, c give a = b and b = c. For distinct, neighbours are
            // not enough: each pair gets its own negated equality, 3 for three operands and 6 for
            // four, which grows with the square of their number.
            for (std::size_t i = 0; i + 1 < n; ++i) parts.push_back(db.addTerm(relation, a[i], a[i + 1]));
        } else {
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i + 1; j < n; ++j) parts.push_back(db.addNot(db.addTerm(relation, a[i], a[j])));
        }
        return parts.size() == 1 ? parts[0] : db.addAnd(parts);
    }
    if (name == "ite") {
        if (n != 3) error("Error in arity of ite");
        return db.sortOfTerm(a[1]) == sort::Bool ? db.addIteBool(a[0], a[1], a[2]) : db.addIteTerm(a[0], a[1], a[2]);
    }
    // N-ary arithmetic and chained comparisons become two-operand terms in every logic: the
    // consumers read two operands of "-", "*", "/" and the comparisons.
    int l = db.getLogic();
    if (name == "-") {
        if (n == 1) return db.addMinus(a[0]);
        if (n == 2) return db.addMinus(a[0], a[1]);
        if (n > 2) {
            // With three operands or more, a - b - c becomes the sum a + (-1) * b + (-1) * c, one
            // flat sum instead of nested differences.
            Term minusOne = db.addMinus(db.addNum(1));
            std::vector<Term> sum{a[0]};
            for (std::size_t i = 1; i < n; ++i) sum.push_back(db.addTimes(minusOne, a[i]));
            return db.addPlus(sum);
        }
    }
    if (name == "*" && n >= 1) {
        Term r = a[0];
        for (std::size_t i = 1; i < n; ++i) r = db.addTimes(r, a[i]);
        return r;
    }
    // Wherever there are integers, mod, abs, to_real, to_int and is_int mean what they mean in
    // SMT-LIB: a remainder is the dividend minus the divisor times the quotient where the divisor
    // is not 0, and by 0 a function of the dividend of its own (as the quotient by 0 is); abs is
    // an if-then-else; to_int is the floor, the integer quotient by 1.
    // In a definition's body the parameters have no sorts yet: these wait for the call.
    if (!db.typeChecking() && (name == "mod" || name == "div" || name == "to_int" || name == "is_int"))
        return db.addDeferred(name, a);
    const bool integers = logic::isIntegerLogic(l) || logic::isMixedLogic(l);
    auto ofSort = [&](Term t, int s) { return db.sortOfTerm(t) == s; };
    if (integers && name == "abs" && n == 1)
        return asWritten(name, a, db.addIteTerm(db.addGe(a[0], db.addNum(0)), a[0], db.addMinus(a[0])));
    if (integers && name == "mod" && n == 2 && ofSort(a[0], sort::Int) && ofSort(a[1], sort::Int)) {
        // A negative constant is written (- 3), an application; looking below the minus lets it
        // count as a constant divisor too.
        Term d = db.codeTopSymbol(a[1]) == sym::UMinus ? db.ithChild(a[1], 0) : a[1];
        // For 7 mod 3 the quotient is 2 and the result 7 - 3 * 2 = 1; for -7 mod 3 the quotient is
        // -3 and the result -7 + 9 = 2, not negative, as SMT-LIB requires.
        Term byNonZero = db.addMinus(a[0], db.addTimes(a[1], db.addIntDiv(a[0], a[1])));
        // A constant divisor settles at once whether it is 0, so no case distinction enters the
        // formula. For any other divisor both cases are kept in an if-then-else on the divisor
        // being 0.
        if (db.arity(d) == 0 && TermsDB::isNumeral(db.topSymbol(d)))
            return asWritten(name, a, db.topSymbol(d) == "0" ? db.addIntModByZero(a[0]) : byNonZero);
        return asWritten(name, a, db.addIteTerm(db.addEq(a[1], db.addNum(0)), db.addIntModByZero(a[0]), byNonZero));
    }
    if (logic::isMixedLogic(l) && n == 1 && (name == "to_real" || name == "to_int" || name == "is_int")) {
        bool real = ofSort(a[0], sort::Real);
        if (name == "to_real") return asWritten(name, a, real ? a[0] : db.addTimes(db.addNum("1.0"), a[0]));
        // The quotient by 1 rounds down: 2.5 gives 2 and -2.5 gives -3. An Int is its own result.
        if (name == "to_int") return asWritten(name, a, real ? db.addIntDiv(a[0], db.addNum(1)) : a[0]);
        // A real is an integer exactly when it equals its floor: 2.5 is compared with 2 and fails.
        // For an Int the answer is plainly true.
        return asWritten(name, a, real ? db.addEq(db.addIntDiv(a[0], db.addNum(1)), a[0]) : db.addTrue());
    }
    // div over integers is the integer quotient, a symbol of its own: "/" stays rational division,
    // which is also how rational values are written; in the real logics div is "/".
    bool intDivision = name == "div" && integers && n >= 2 &&
                       std::all_of(a.begin(), a.end(), [&](Term t) { return ofSort(t, sort::Int); });
    // In a mixed logic div counts as division only if its operands are all Int; with a Real among
    // them it goes on to the store as it stands.
    bool division = name == "/" || (name == "div" && (logic::isRealLogic(l) || logic::isIntegerLogic(l))) || intDivision;
    if (division) {
        if (n < 2) error("Error in arity of " + name);
        bool integer = name == "div" && integers;
        Term r = a[0];
        // Grouped to the left: (div 17 3 2) is 17 div 3 = 5, then 5 div 2 = 2.
        for (std::size_t i = 1; i < n; ++i) r = integer ? db.addIntDiv(r, a[i]) : db.addDiv(r, a[i]);
        return r;
    }
    if (name == "<=" || name == ">=" || name == "<" || name == ">") {
        if (n < 2) error("Error in arity of " + name);
        std::vector<Term> parts;
        // A chain holds between neighbours: (< a b c) becomes a < b and b < c, and two operands
        // give the single comparison without a conjunction.
        for (std::size_t i = 0; i + 1 < n; ++i) parts.push_back(db.addTerm(name, a[i], a[i + 1]));
        return parts.size() == 1 ? parts[0] : db.addAnd(parts);
    }
    return db.addTerm(name, a);
}

// A :named attribute also defines its name as a function without arguments that stands for t, so
// the name must be free both among the named terms and in the store.
void SMTLIBSolver::addAttributeToTerm(AttributeRef attribute, Term t) {
    if (attribute->keyword == ":named") {
        if (!attribute->value || !attribute->value->children.empty()) error(":named only admits constant names");
        const std::string& text = attribute->value->text;
        const std::string name = userSymbol(text);
        if (namedTerms_.count(name)) error(text + " is already used to name a formula");
        // The name stands for the formula in later terms.
        if (!terms_.defineFunction(name, 0, t)) error(text + " is already used as a name");
        namedTerms_[name] = t;
        // The order of naming is kept beside the map, so that pop can forget the names of a level
        // from the latest back to the mark left by push.
        namedTermNames_.push_back(name);
    }
    // Other keywords are just stored on the term; a :weight kept this way is what
    // getWeightAttributeFromTerm reads. The attribute is moved from last, after its value has been
    // used.
    terms_.addAttributeToTerm(std::move(attribute), t);
}

}  // namespace sindral
