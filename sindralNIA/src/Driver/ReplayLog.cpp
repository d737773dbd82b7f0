// The replay log.

#include "sindral/Driver/ReplayLog.hpp"
#include "support/Fatal.hpp"


#include <iostream>

namespace sindral {

namespace {

// Takes the fields in the order writeAnswer puts them out, with Booleans as integers where any
// nonzero value counts as true. On the first field that cannot be read it returns false, and the
// answer may then be partly filled.
bool readAnswer(std::istream& in, Answer& a) {
    int status = 0, timeLimit = 0, flags = 0, core = 0, names = 0;
    long long cost = 0;
    if (!(in >> status >> cost >> timeLimit >> a.seconds >> flags)) return false;
    a.status = status;
    a.solutionCost = cost;
    a.timeLimitReached = timeLimit != 0;
    // Emptied first, so an Answer that is passed in again does not keep the flags of an earlier
    // one.
    a.contributesToCost.clear();
    for (int i = 0; i < flags; ++i) {
        int f = 0;
        if (!(in >> f)) return false;
        a.contributesToCost.push_back(f != 0);
    }
    if (!(in >> core >> names)) return false;
    a.coreComputed = core != 0;
    a.assertionsInCore.clear();
    for (int i = 0; i < names; ++i) {
        std::string n;
        if (!(in >> n)) return false;
        a.assertionsInCore.push_back(n);
    }
    return true;
}

}  // namespace

// The sum of the footprints of the arguments, 0 without arguments: 0 for every term, so no walk
// is needed (a walk of a shared term would be exponential).
int Log::footprintTerm(const TermsDB&, Term) { return 0; }

// Reads call records until no further kind can be extracted. Each record is a kind, its arguments
// if it has any, and then an answer or a result. With the counters at 0, kinds 1, 7, 3 in sequence
// are stored as {1, 0, 0}, {7, 0, 0} and {3, -1, 1}.
void Log::readLog(std::istream& in) {
    int kind;
    while (in >> kind) {
        switch (kind) {
            case 1: case 2: case 4: {
                // The counters are taken before they are raised, so they are the indices which
                // this call's list and answer get further down.
                calls.push_back({kind, numFormulaLists, numAnswers});
                int n = 0;
                in >> n;
                std::vector<int> list;
                for (int i = 0; i < n; ++i) {
                    int footprint = 0, weight = 0;
                    in >> footprint >> weight;
                    // Two entries per formula: the pairs 0 5 and 0 7 become the list 0, 5, 0, 7.
                    list.push_back(footprint);
                    list.push_back(weight);
                }
                formulaLists.push_back(std::move(list));
                ++numFormulaLists;
                break;
            }
            // This kind has no arguments, so -1 stands where the others keep a list index.
            case 3: calls.push_back({3, -1, numAnswers}); break;
            case 5: {
                calls.push_back({5, numNamedLists, numAnswers});
                int n = 0;
                in >> n;
                std::vector<std::pair<int, std::string>> list;
                for (int i = 0; i < n; ++i) {
                    int footprint = 0;
                    std::string name;
                    in >> footprint >> name;
                    list.emplace_back(footprint, name);
                }
                namedLists.push_back(std::move(list));
                ++numNamedLists;
                break;
            }
            case 7: case 8: {
                // For these two kinds the last field indexes results, not answers; nextAnswer and
                // nextResult test the kind before they use it.
                calls.push_back({kind, numTerms, numResults});
                int footprint = 0;
                std::string result;
                in >> footprint >> result;
                terms.push_back(footprint);
                ++numTerms;
                results.push_back(result);
                ++numResults;
                // Goes on with the outer loop, past the answer read below the switch, because the
                // record ends with its result string.
                continue;
            }
            // The length of an unknown record cannot be told, so there is no way to find where the
            // next one starts, and the run ends.
            default:
                std::cout << "Problem reading Log. CallId " << kind << " not correct." << std::endl;
                throw support::RunEnd{1};
        }
        Answer a;
        readAnswer(in, a);
        answers.push_back(std::move(a));
        ++numAnswers;
    }
}

// Replays the next call in log order. Past the end, or when that call holds a result string, the
// reply is NoSolutionFound; a call of the wrong kind is used up all the same.
Answer Log::nextAnswer() {
    if (replayPosition >= static_cast<int>(calls.size())) {
        Answer none;
        none.status = Answer::NoSolutionFound;
        return none;
    }
    const Call& c = calls[static_cast<std::size_t>(replayPosition++)];
    if (c.kind == 7 || c.kind == 8 || c.answer >= static_cast<int>(answers.size())) {
        Answer none;
        none.status = Answer::NoSolutionFound;
        return none;
    }
    return answers[static_cast<std::size_t>(c.answer)];
}

// The counterpart of nextAnswer for kinds 7 and 8, on the same replayPosition, with "unknown" as
// its fallback.
std::string Log::nextResult() {
    if (replayPosition >= static_cast<int>(calls.size())) return "unknown";
    const Call& c = calls[static_cast<std::size_t>(replayPosition++)];
    if ((c.kind != 7 && c.kind != 8) || c.answer >= static_cast<int>(results.size())) return "unknown";
    return results[static_cast<std::size_t>(c.answer)];
}

// The solve methods do not compare themselves with the recorded kind: only the order of the calls
// decides which answer comes back.
Answer      Log::solveNonLinear()                 { return nextAnswer(); }
Answer      Log::solveNonLinearGetFirstSolution() { return nextAnswer(); }
Answer      Log::solveNonLinearGetNextSolution()  { return nextAnswer(); }
Answer      Log::solveLinear()                    { return nextAnswer(); }
Answer      Log::solveLinearWithCores()           { return nextAnswer(); }
std::string Log::evaluateFormula()                { return nextResult(); }
std::string Log::evaluateNumericTerm()            { return nextResult(); }

void Log::writeAnswer(std::ostream& out, const Answer& a) {
    out << a.status << " " << a.solutionCost << " " << (a.timeLimitReached ? 1 : 0) << " " << a.seconds << "\n";
    // Each list is preceded by its length, which readAnswer needs to know where it stops. Flags
    // true and false are written as 2 1 0.
    out << a.contributesToCost.size();
    for (bool f : a.contributesToCost) out << " " << (f ? 1 : 0);
    out << " \n" << (a.coreComputed ? 1 : 0) << "\n";
    out << a.assertionsInCore.size() << " ";
    for (const std::string& n : a.assertionsInCore) out << string2log(n) << " ";
    out << "\n";
    out.flush();
}

// Names are read back with >>, which stops at a blank: "a b" would return as two names and shift
// every field after it.
std::string Log::string2log(const std::string& s) {
    if (s.find_first_of(" \t") != std::string::npos) {
        std::cout << "String in log files should not contain spaces, but we have found '" << s << "' with"
                  << " a blank space" << std::endl;
        throw support::RunEnd{1};
    }
    return s;
}

}  // namespace sindral
