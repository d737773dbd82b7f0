// The solving driver: one SAT engine for the whole run, one request per check. A request turns
// the asserted formulas into clauses over abstracted atoms, runs one search, keeps the best model
// as exact numbers by constant name, and answers. Model evaluation reads that model until the next
// request that stores one.

#include "ArithmeticSolverImpl.hpp"

#include "sindral/SATEngine/SATSolver.hpp"
#include "sindral/Driver/IntegerQuotients.hpp"
#include "sindral/Driver/Preprocessing.hpp"
#include "sindral/SATEngine/TraceAnalyzer.hpp"
#include "sindral/Theories/TheorySolvers.hpp"

#include "support/Fatal.hpp"
#include "support/Stack.hpp"

#include <cstdlib>
#include <ctime>
#include <gmpxx.h>
#include <iostream>
#include <map>
#include <ostream>
#include <optional>
#include <set>

namespace sindral {

std::string objectiveConstantName() { return internalName("obj"); }

namespace {

// The conversion and evaluation passes recurse on the depth of the formulas; they run on a large
// stack so that deep input cannot overflow the caller's.
template <typename F>
auto onLargeStack(F&& work) -> decltype(work()) {
    std::optional<decltype(work())> result;
    support::runOnLargeStack([&] { result.emplace(work()); });
    return std::move(*result);
}

}  // namespace

// ---- Feeding the engine ------------------------------------------------------------------------

// Removes repeated literals, keeping first occurrences in order; false when the clause holds a
// literal and its negation. Linear: seen is indexed by literal and all 0 between calls.
bool checkCorrectClause(std::vector<Lit>& clause, std::vector<uint8_t>& seen) {
    size_t kept = 0;
    bool complementary = false;
    for (Lit l : clause) {
        size_t need = static_cast<size_t>(l | 1) + 1;
        if (seen.size() < need) seen.resize(need, 0);
        if (seen[static_cast<size_t>(negLit(l))]) { complementary = true; break; }
        if (seen[static_cast<size_t>(l)]) continue;
        seen[static_cast<size_t>(l)] = 1;
        clause[kept++] = l;
    }
    for (Lit l : clause) if (static_cast<size_t>(l) < seen.size()) seen[static_cast<size_t>(l)] = 0;
    if (complementary) return false;
    clause.resize(kept);
    return true;
}



int ArithmeticSolver::Impl::addFormulaToEngine(const std::vector<FormulaEntry>& entries, int& count) {
    count = 0;
    bool emptyClause = false;
    forEachEngineClause(entries, seenLits, [&](size_t e, const std::vector<Lit>& clause) {
        if (clause.empty()) {
            emptyClauseEntry = static_cast<int>(e);
            emptyClause = true;
            return false;
        }
        for (Lit l : clause) satSolver.addInputLiteral(l);
        satSolver.addInputLiteral(0);
        ++count;
        return true;
    });
    if (emptyClause) return 0;
    satSolver.initAfterFormulaRead();
    if (satSolver.isUnsatisfiable()) return 0;
    return count > 0 ? -1 : 1;
}

void ArithmeticSolver::Impl::collectSymbolCodes(Term t, std::vector<unsigned>& codes, std::vector<Term>& terms,
                                                std::vector<bool>& visited, std::vector<bool>& varSeen,
                                                std::vector<bool>& termSeen) {
    TermsDB& db = *termsDB;
    std::vector<Term> stack{t};
    while (!stack.empty()) {
        Term x = stack.back();
        stack.pop_back();
        if (x.id() >= visited.size()) {
            visited.resize(x.id() + 1, false);
            termSeen.resize(x.id() + 1, false);
        }
        if (visited[x.id()]) continue;
        visited[x.id()] = true;
        int code = db.codeTopSymbol(x);
        if (db.arity(x) == 0 && !db.isFunctionSymbolPredefined(code)) {
            if (db.returnSortOfDeclaredFunction(code) == db.booleanSort()) {
                auto it = varOfName.find(db.topSymbol(x));
                int v = it == varOfName.end() ? 0 : it->second;
                if (v > 0 && static_cast<size_t>(v) < varSeen.size() && !varSeen[static_cast<size_t>(v)]) {
                    varSeen[static_cast<size_t>(v)] = true;
                    codes.push_back(static_cast<unsigned>(v));
                }
            } else if (!termSeen[x.id()]) {
                termSeen[x.id()] = true;
                terms.push_back(x);
            }
        }
        // Children in order: pushed in reverse.
        for (int i = db.arity(x) - 1; i >= 0; --i) stack.push_back(db.ithChild(x, i));
    }
}

void ArithmeticSolver::Impl::collectSymbolCodesToOutputInModel(const std::vector<Term>& ts, std::vector<unsigned>& codes,
                                                               std::vector<Term>& terms) {
    codes.clear();
    terms.clear();
    std::vector<bool> visited(termsDB->lastId() + 1, false), termSeen(termsDB->lastId() + 1, false);
    std::vector<bool> varSeen(numVars + 1, false);
    for (Term t : ts) collectSymbolCodes(t, codes, terms, visited, varSeen, termSeen);
}

void ArithmeticSolver::Impl::storeBestModelAsVector() {
    bestModel.clear();
    Term tt = termsDB->addTrue(), ff = termsDB->addFalse();
    for (const StoredBoolValue& b : satSolver.storedBools())
        bestModel.emplace_back(atomOfVar[static_cast<size_t>(b.var)], b.value ? tt : ff);
    for (StoredTermValue& v : satSolver.storedTerms()) {
        if (v.value.empty()) continue;  // No theory value for this term.
        bestModel.emplace_back(v.term, LAValueToTerm(v.value));
    }
}

// The map computeBestModelAsMap makes of what storeBestModelAsVector stores, without the terms: a
// value's term has its digits for a name, and names stay in the store for good. The engine's text
// of a value goes once read, so that the text and the numbers of the model are not all held at once.
void ArithmeticSolver::Impl::takeBestModelFromEngine() {
    bestModel.clear();
    bestModelValues.clear();
    quotientsByZero.clear();
    remaindersByZero.clear();
    TermsDB& db = *termsDB;
    for (const StoredBoolValue& b : satSolver.storedBools())
        bestModelValues[db.topSymbol(atomOfVar[static_cast<size_t>(b.var)])] = b.value ? 1 : 0;
    for (StoredTermValue& v : satSolver.storedTerms()) {
        if (v.value.empty()) continue;  // No theory value for this term.
        bestModelValues[db.topSymbol(v.term)] = LAValueToRational(v.value);
        std::string().swap(v.value);
    }
    satSolver.dropStoredTerms();
}

// ---- Values ------------------------------------------------------------------------------------

namespace {
mpq_class toRational(const std::string& text) {
    size_t p = text.find('.');
    if (p == std::string::npos) return mpq_class(mpz_class(text, 10));
    std::string digits = text.substr(0, p) + text.substr(p + 1);
    std::string denominator(text.size() - p, '0');
    denominator[0] = '1';
    mpq_class q;
    q.get_num() = mpz_class(digits.empty() ? std::string("0") : digits, 10);
    q.get_den() = mpz_class(denominator, 10);
    q.canonicalize();
    return q;
}

mpq_class arithTermtoMpq(const TermsDB& db, Term t) {
    const std::string& name = db.topSymbol(t);
    switch (db.codeTopSymbol(t)) {
        case sym::Plus: {
            mpq_class s(0);
            for (int i = 0; i < db.arity(t); ++i) s += arithTermtoMpq(db, db.ithChild(t, i));
            return s;
        }
        case sym::Minus: return arithTermtoMpq(db, db.ithChild(t, 0)) - arithTermtoMpq(db, db.ithChild(t, 1));
        case sym::UMinus: return -arithTermtoMpq(db, db.ithChild(t, 0));
        case sym::Times: return arithTermtoMpq(db, db.ithChild(t, 0)) * arithTermtoMpq(db, db.ithChild(t, 1));
        case sym::Div: return arithTermtoMpq(db, db.ithChild(t, 0)) / arithTermtoMpq(db, db.ithChild(t, 1));
        default: break;
    }
    if (TermsDB::isNumeral(name)) return mpq_class(mpz_class(name, 10));
    return toRational(name);
}
}  // namespace

namespace {
// An engine's value text, N, N/D, (-N) or (-N/D), in its parts.
struct LAValueParts {
    bool negative = false;
    std::string numerator;
    std::optional<std::string> denominator;
};

LAValueParts splitLAValue(std::string text) {
    if (text.find('@') != std::string::npos)
        support::fatalRaw("arithmeticSolver: real values from DL containing @ not supported yet");
    if (!text.empty() && text[0] == '(') text.erase(0, 1);
    LAValueParts parts;
    if (!text.empty() && text[0] == '-') {
        parts.negative = true;
        text = text.substr(1, text.size() >= 2 ? text.size() - 2 : 0);
    }
    size_t slash = text.find('/');
    if (slash != std::string::npos) {
        parts.denominator = text.substr(slash + 1);
        text.erase(slash);
    }
    parts.numerator = std::move(text);
    return parts;
}

// The value of TermsDB::addNum(text) as arithTermtoMpq reads it.
mpq_class numeralValue(std::string_view text) {
    if (!text.empty() && (text[0] == '~' || text[0] == '-')) return -numeralValue(text.substr(1));
    const std::string name(text);
    if (TermsDB::isNumeral(name)) return mpq_class(mpz_class(name, 10));
    return toRational(name);
}
}  // namespace

Term ArithmeticSolver::Impl::LAValueToTerm(const std::string& text) {
    TermsDB& db = *termsDB;
    const LAValueParts parts = splitLAValue(text);
    Term t = db.addNum(parts.numerator);
    if (parts.denominator) t = db.addDiv(t, db.addNum(*parts.denominator));
    return parts.negative ? db.addMinus(t) : t;
}

mpq_class ArithmeticSolver::Impl::LAValueToRational(const std::string& text) {
    const LAValueParts parts = splitLAValue(text);
    mpq_class q = numeralValue(parts.numerator);
    if (parts.denominator) q /= numeralValue(*parts.denominator);
    if (parts.negative) q = -q;
    return q;
}

void ArithmeticSolver::Impl::computeBestModelAsMap() {
    bestModelValues.clear();
    quotientsByZero.clear();
    remaindersByZero.clear();
    TermsDB& db = *termsDB;
    Term tt = db.addTrue(), ff = db.addFalse();
    for (const auto& [term, value] : bestModel) {
        const std::string& key = db.topSymbol(term);
        if (value == tt) bestModelValues[key] = 1;
        else if (value == ff) bestModelValues[key] = 0;
        else bestModelValues[key] = arithTermtoMpq(db, value);
    }
}

namespace {
// Notes value v of a quotient (remainder) by 0 of dividend value a; false when a has had another
// value already, which leaves no single value for a.
bool noteByZero(std::map<mpq_class, std::pair<bool, mpq_class>>& table, const mpq_class& a, const mpq_class& v) {
    auto [it, fresh] = table.emplace(a, std::pair<bool, mpq_class>{true, v});
    if (fresh || it->second.second == v) return true;
    it->second.first = false;
    return false;
}
}  // namespace

void ArithmeticSolver::Impl::recordQuotientsByZero() {
    quotientsByZero.clear();
    remaindersByZero.clear();
    if (!nia) return;
    for (const auto& [x, r] : nia->remaindersByZero()) {
        mpq_class a, v;
        if (!evaluateNumber(x, a) || !evaluateNumber(r, v)) continue;
        noteByZero(remaindersByZero, a, v);
    }
    for (const auto& [x, y, q] : nia->quotients()) {
        mpq_class a, b, v;
        if (!evaluateNumber(y, b) || b != 0 || !evaluateNumber(x, a) || !evaluateNumber(q, v)) continue;
        noteByZero(quotientsByZero, a, v);
    }
}

void ArithmeticSolver::Impl::recordNamedQuotientsByZero(const QuotientNames& names, std::vector<QuotientPair>& untied) {
    // Inner quotients first: a dividend may hold the constant of another quotient.
    std::map<mpq_class, std::size_t> first[2];   // By dividend value: the first quotient of it.
    for (std::size_t i = 0; i < names.byZero.size(); ++i) {
        const QuotientNames::ByZero& z = names.byZero[i];
        mpq_class a, v;
        if (!evaluateNumber(z.dividend, a) || !evaluateNumber(z.constant, v)) continue;
        const std::size_t f = first[z.remainder ? 1 : 0].emplace(a, i).first->second;
        if (!noteByZero(z.remainder ? remaindersByZero : quotientsByZero, a, v)) untied.emplace_back(f, i);
    }
    // The constants go with the request's backtracking point: their names leave the model.
    for (Term c : names.constants) bestModelValues.erase(termsDB->topSymbol(c));
    resetCache();
}

// The three evaluations are one walk, children first on a stack of its own: a formula or a term
// asked for may be nested as deep as the input. Each frame is one call of them as a recursion would
// make it, at the step it has reached; a call's answer comes back to its caller's frame in value
// (a formula's or an atom's value, 1 or 0 for whether a number has one) and number. The order of
// the calls is a recursion's, short cuts included: a quotient by 0 takes its value when it is
// first met, and the values cached are the same.
int ArithmeticSolver::Impl::evaluateFormula(Term t) {
    mpq_class unused;
    return evaluate(Evaluation::Formula, t, unused);
}

int ArithmeticSolver::Impl::evaluateAtom(Term t) {
    mpq_class unused;
    return evaluate(Evaluation::Atom, t, unused);
}

bool ArithmeticSolver::Impl::evaluateNumber(Term t, mpq_class& out) { return evaluate(Evaluation::Number, t, out) == 1; }

int ArithmeticSolver::Impl::evaluate(Evaluation kind, Term top, mpq_class& out) {
    {
        auto& e = cacheEntry(top);
        if (e.first) {
            if (kind == Evaluation::Number) {
                out = e.second;
                return 1;
            }
            return static_cast<int>(e.second.get_num().get_si());
        }
    }
    TermsDB& db = *termsDB;
    // step 0 is a call's start; the others say what the answer that comes back is for.
    struct Frame {
        Term t;
        Evaluation kind;
        int step, i, a;                          // Step, next child, a value kept (a formula's so far).
        mpq_class x;                             // A number's value so far, or its first operand.
    };
    std::vector<Frame> frames;                   // Reused upwards of depth: their numbers stay allocated.
    std::size_t depth = 0;
    int value = 0;
    mpq_class number;
    auto call = [&](Evaluation k, Term u) {
        if (depth == frames.size()) frames.push_back({u, k, 0, 0, 0, mpq_class(0)});
        else {
            Frame& f = frames[depth];
            f.t = u;
            f.kind = k;
            f.step = f.i = f.a = 0;
        }
        ++depth;
    };
    // A call's end: a formula's and an atom's value is cached, and a number's where it has one.
    auto answer = [&](int v) {
        Frame& f = frames[--depth];
        cacheEntry(f.t) = {true, mpq_class(v)};
        value = v;
    };
    auto numberAnswer = [&](bool ok) {
        Frame& f = frames[--depth];
        if (ok) {
            number.swap(f.x);
            cacheEntry(f.t) = {true, number};
        }
        value = ok ? 1 : 0;
    };
    auto noNumber = [&] { numberAnswer(false); };
    call(kind, top);
    while (depth > 0) {
        Frame& f = frames[depth - 1];
        const Term t = f.t;
        const int n = db.arity(t);
        const int code = db.codeTopSymbol(t);
        if (f.step == 0 && depth > 1) {
            auto& e = cacheEntry(t);
            if (e.first) {
                --depth;
                if (f.kind == Evaluation::Number) number = e.second, value = 1;
                else value = static_cast<int>(e.second.get_num().get_si());
                continue;
            }
        }
        switch (f.kind) {
        case Evaluation::Formula:
            switch (code) {
            case sym::And:
            case sym::Or: {
                const int unit = code == sym::And ? 1 : 0;
                if (f.step == 0) f.a = unit;
                else f.a = value;
                if (f.i < n && f.a == unit) {
                    f.step = 1;
                    call(Evaluation::Formula, db.ithChild(t, f.i++));
                } else {
                    answer(f.a);
                }
                break;
            }
            case sym::IfThenElse:
                if (f.step == 0) {
                    f.step = 1;
                    call(Evaluation::Formula, db.ithChild(t, 0));
                } else if (f.step == 1) {
                    if (value == -1) answer(-1);
                    else {
                        f.step = 2;
                        call(Evaluation::Formula, db.ithChild(t, value == 1 ? 1 : 2));
                    }
                } else {
                    answer(value);
                }
                break;
            case sym::Iff:
            case sym::Implies:
            case sym::Xor:
                if (f.step == 0) {
                    f.step = 1;
                    call(Evaluation::Formula, db.ithChild(t, 0));
                } else if (f.step == 1) {
                    f.a = value;
                    f.step = 2;
                    call(Evaluation::Formula, db.ithChild(t, 1));
                } else {
                    const int a = f.a, b = value;
                    if (code == sym::Iff) answer(a == -1 || b == -1 ? -1 : a == b ? 1 : 0);
                    else if (code == sym::Implies) answer(a == 0 || b == 1 ? 1 : a == 1 && b == 0 ? 0 : -1);
                    else answer(a == -1 || b == -1 ? -1 : a != b ? 1 : 0);
                }
                break;
            case sym::Not:
                if (f.step == 0) {
                    f.step = 1;
                    call(Evaluation::Formula, db.ithChild(t, 0));
                } else {
                    answer(value == -1 ? -1 : 1 - value);
                }
                break;
            default:
                if (f.step == 0 && db.sortOfTerm(t) == db.booleanSort()) {
                    f.step = 1;
                    call(Evaluation::Atom, t);
                } else {
                    answer(f.step == 0 ? -1 : value);
                }
                break;
            }
            break;
        case Evaluation::Atom:
            if (f.step == 0) {
                if (code == sym::True) answer(1);
                else if (code == sym::False) answer(0);
                else if (n == 0) {
                    auto it = bestModelValues.find(db.topSymbol(t));
                    answer(it != bestModelValues.end() && it->second == 1 ? 1 : 0);
                } else if ((code == sym::Le || code == sym::Ge || code == sym::Lt || code == sym::Gt || code == sym::Eq) &&
                           n >= 2) {
                    f.step = 1;
                    call(Evaluation::Number, db.ithChild(t, 0));
                } else {
                    answer(-1);
                }
            } else if (value == 0) {
                answer(-1);
            } else if (f.step == 1) {
                f.x.swap(number);
                f.step = 2;
                call(Evaluation::Number, db.ithChild(t, 1));
            } else {
                const mpq_class& a = f.x;
                const mpq_class& b = number;
                bool r = code == sym::Le ? a <= b : code == sym::Ge ? a >= b : code == sym::Lt ? a < b
                       : code == sym::Gt ? a > b : a == b;
                answer(r ? 1 : 0);
            }
            break;
        case Evaluation::Number:
            if (f.step != 0 && value == 0 && code != sym::Ite) {
                noNumber();
                break;
            }
            switch (code) {
            case sym::Plus:
            case sym::Times:
                // Products of the mixed logics keep all their factors in one term.
                if (f.step == 0) f.x = code == sym::Plus ? 0 : 1;
                else if (code == sym::Plus) f.x += number;
                else f.x *= number;
                if (f.i < n) {
                    f.step = 1;
                    call(Evaluation::Number, db.ithChild(t, f.i++));
                } else {
                    numberAnswer(true);
                }
                break;
            case sym::Minus:
                // (- a) negates; (- a b c) is a - b - c.
                if (f.step == 0) {
                    f.step = 1;
                    f.i = 1;
                    call(Evaluation::Number, db.ithChild(t, 0));
                    break;
                }
                if (f.step == 1) {
                    f.x.swap(number);
                    if (n == 1) f.x = -f.x;
                } else {
                    f.x -= number;
                }
                if (f.i < n) {
                    f.step = 2;
                    call(Evaluation::Number, db.ithChild(t, f.i++));
                } else {
                    numberAnswer(true);
                }
                break;
            case sym::UMinus:
                if (f.step == 0) {
                    f.step = 1;
                    call(Evaluation::Number, db.ithChild(t, 0));
                } else {
                    f.x = -number;
                    numberAnswer(true);
                }
                break;
            case sym::Div:
            case sym::IntDiv:
                if (f.step == 0) {
                    f.step = 1;
                    call(Evaluation::Number, db.ithChild(t, 0));
                } else if (f.step == 1) {
                    f.x.swap(number);
                    f.step = 2;
                    call(Evaluation::Number, db.ithChild(t, 1));
                } else if (code == sym::Div) {
                    if (number == 0) noNumber();
                    else {
                        f.x /= number;
                        numberAnswer(true);
                    }
                } else if (number == 0) {
                    // The q of a = b*q + r with 0 <= r < |b|, and by 0 any value, the same for
                    // equal dividends: the model's own where it has one.
                    auto [it, fresh] = quotientsByZero.emplace(f.x, std::pair<bool, mpq_class>{true, mpq_class(0)});
                    f.x = it->second.second;
                    numberAnswer(it->second.first);
                } else {
                    // Rounded down for b > 0, up for b < 0.
                    const bool positive = number > 0;
                    mpq_class exact = f.x / number;
                    mpz_class q;
                    if (positive) mpz_fdiv_q(q.get_mpz_t(), exact.get_num_mpz_t(), exact.get_den_mpz_t());
                    else mpz_cdiv_q(q.get_mpz_t(), exact.get_num_mpz_t(), exact.get_den_mpz_t());
                    f.x = q;
                    numberAnswer(true);
                }
                break;
            case sym::IntModByZero:
                // Any value, the same for equal dividends: the model's own where it has one.
                if (f.step == 0) {
                    f.step = 1;
                    call(Evaluation::Number, db.ithChild(t, 0));
                } else {
                    auto [it, fresh] = remaindersByZero.emplace(number, std::pair<bool, mpq_class>{true, mpq_class(0)});
                    f.x = it->second.second;
                    numberAnswer(it->second.first);
                }
                break;
            case sym::Ite:
                if (f.step == 0) {
                    f.step = 1;
                    call(Evaluation::Formula, db.ithChild(t, 0));
                } else if (f.step == 1) {
                    if (value == -1) noNumber();
                    else {
                        f.step = 2;
                        call(Evaluation::Number, db.ithChild(t, value == 1 ? 1 : 2));
                    }
                } else if (value == 0) {
                    noNumber();
                } else {
                    f.x.swap(number);
                    numberAnswer(true);
                }
                break;
            default: {
                const std::string& name = db.topSymbol(t);
                if (n > 0) {
                    noNumber();
                    break;
                }
                if (TermsDB::isNumeral(name)) f.x = mpq_class(mpz_class(name, 10));
                else if (TermsDB::isRational(name)) f.x = toRational(name);
                else {
                    auto it = bestModelValues.find(name);
                    f.x = it == bestModelValues.end() ? mpq_class(0) : it->second;
                }
                numberAnswer(true);
                break;
            }
            }
            break;
        }
    }
    if (kind == Evaluation::Number) out.swap(number);
    return value;
}

bool ArithmeticSolver::Impl::evaluateQuery(Term t, mpq_class& out) {
    if (termsDB->arity(t) > 0 || cacheEntry(t).first) return evaluateNumber(t, out);
    bool ok = evaluateNumber(t, out);
    cacheEntry(t) = {false, mpq_class(0)};
    return ok;
}

// ---- Requests ----------------------------------------------------------------------------------

namespace {

Answer timeOut(double seconds) {
    Answer a;
    a.status = Answer::NoSolutionFound;
    a.timeLimitReached = true;
    a.seconds = seconds;
    return a;
}
}  // namespace

// The clause conversion of a request with a time limit above 0 stops once the limit is reached.
std::function<bool()> ArithmeticSolver::Impl::outOfTime(double timeLimit) const {
    if (timeLimit <= 0) return {};
    return [this, timeLimit] { return elapsed() >= timeLimit; };
}

// Hands the engine the store, the variables and the terms whose values its models keep, and
// readies its costs; proof mode and search settings are left to the caller.
bool ArithmeticSolver::Impl::prepareEngine(TermsDB& db, const std::vector<Term>& outputTerms, double timeLimit) {
    std::vector<unsigned> codes;
    std::vector<Term> numericTerms;
    collectSymbolCodesToOutputInModel(outputTerms, codes, numericTerms);

    satSolver.notifyTermsDataBase(&db);
    // Registering and sorting the bounds of many atoms takes long: it runs against the time left.
    double left = 0;
    if (timeLimit > 0) {
        left = timeLimit - elapsed();
        if (left <= 0) return false;
    }
    try {
        satSolver.initializeTSolverAfterParsing(static_cast<int>(numVars), left);
    } catch (const TimeLimitReached&) {
        return false;
    }
    satSolver.setStoreIntermediateModelsOn(codes, numericTerms);
    satSolver.setInitialMaxLexiCost();
    satSolver.setMaxFormulaCost(satSolver.sumOfAllFormulaCosts());
    return true;
}

Answer ArithmeticSolver::Impl::solveLinear(TermsDB& db, const std::vector<WeightedFormula>& formulas, double timeLimit,
                                           int stopLess) {
    setUp(db);
    Answer answer;
    bool decidable;
    try {
        decidable = constructCNFAbstraction(db, satSolver, formulas, numVars, atomOfVar, litOfTerm, varOfName,
                                            formulaEntries, outOfTime(timeLimit));
    } catch (const PreprocessingOutOfTime&) {
        db.backtrack();
        return timeOut(elapsed());
    }
    std::vector<Term> outputTerms;
    for (const WeightedFormula& f : formulas) outputTerms.push_back(f.first);
    for (const FormulaEntry& e : formulaEntries)
        if (e.first != 0) outputTerms.push_back(atomOfVar[e.first]);
    if (!prepareEngine(db, outputTerms, timeLimit)) {
        answer = timeOut(elapsed());
        answer.timeLimitReached = decidable;
        db.backtrack();
        return answer;
    }
    satSolver.setProofModeOff();
    satSolver.addNewVars(static_cast<int>(numVars) - 1);
    satSolver.setStopLess(stopLess);
    satSolver.setAllSATOff();
    int count = 0;
    satSolver.setStatus(addFormulaToEngine(formulaEntries, count));

    double remaining = timeLimit;
    if (timeLimit > 0) remaining = timeLimit - elapsed();
    if (!decidable || (remaining <= 0 && timeLimit != 0)) {
        // Without a theory solver for some atom the answer is unknown, as after a time-out.
        answer = timeOut(elapsed());
        answer.timeLimitReached = decidable;
        db.backtrack();
        return answer;
    }
    bool finished = satSolver.solve(randomSeed, remaining);
    if (satSolver.hasModel()) {
        takeLinearModel();
        // Only a soft formula adds to the cost, so only the soft ones are evaluated: the hard ones
        // would fill the cache with a value for every part of every assertion, each a number as
        // large as the model's.
        for (const WeightedFormula& f : formulas)
            answer.contributesToCost.push_back(f.second != 0 && evaluateFormula(f.first) == 0);
    }
    answer.seconds = elapsed();
    answer.timeLimitReached = !finished;
    if (satSolver.hasModel()) {
        answer.status = finished ? Answer::OptimumFound : Answer::SomeSolutionFound;
        answer.solutionCost = satSolver.costOfModel().formulaCost;
        // Below the stop-less bound the engine stops lowering the cost: the search ends without
        // having shown that no cheaper model exists.
        if (finished && stopLess > 0 && answer.solutionCost > 0 && answer.solutionCost < stopLess)
            answer.status = Answer::SomeSolutionFound;
    } else {
        answer.status = finished ? Answer::Unsat : Answer::NoSolutionFound;
    }
    db.backtrack();
    return answer;
}

namespace {
// Ties between quotients by 0 made at once, at most: many ties slow the search down far more than
// a few more attempts do. The pairs beyond are tied as the models need them.
constexpr std::size_t eagerQuotientTies = 64;

// Runs attempt(time left, pairs to tie, out: pairs a model left untied) until a model ties every
// pair it needs, or the time is up; the answer's time is that of all attempts.
template <class Attempt>
Answer tieAsNeeded(double timeLimit, Attempt&& attempt) {
    std::vector<QuotientPair> tied, untied;
    std::set<QuotientPair> known;
    double spent = 0;
    for (;;) {
        untied.clear();
        Answer a = attempt(timeLimit > 0 ? timeLimit - spent : timeLimit, tied, untied);
        spent += a.seconds;
        a.seconds = spent;
        std::size_t before = tied.size();
        for (const QuotientPair& p : untied)
            if (known.insert(p).second) tied.push_back(p);
        // A pair tied already and still apart: the values of the model say "unknown" for it.
        if (tied.size() == before) return a;
        if (timeLimit > 0 && spent >= timeLimit) return timeOut(spent);
    }
}
}  // namespace

Answer ArithmeticSolver::Impl::solveLinearWithCores(TermsDB& db, const std::vector<std::pair<Term, std::string>>& named,
                                                    double timeLimit) {
    return tieAsNeeded(timeLimit, [&](double left, const std::vector<QuotientPair>& tied, std::vector<QuotientPair>& untied) {
        return solveLinearWithCoresOnce(db, named, left, tied, untied);
    });
}

Answer ArithmeticSolver::Impl::solveLinearWithCoresOnce(TermsDB& db, const std::vector<std::pair<Term, std::string>>& named,
                                                        double timeLimit, const std::vector<QuotientPair>& tied,
                                                        std::vector<QuotientPair>& untied) {
    setUp(db);
    Answer answer;
    std::vector<Term> given;
    for (const auto& [t, name] : named) given.push_back(t);
    // The quotients named one by one; where that is impossible they stay, and the check is unknown.
    // Their definitions follow the named formulas as formulas of no name, which no core lists.
    std::vector<Term> linear = given;
    QuotientNames quotients;
    std::vector<FormulaEntry> entries;
    bool decidable;
    try {
        nameIntegerQuotients(db, linear, quotients, outOfTime(timeLimit), eagerQuotientTies, tied);
        std::vector<WeightedFormula> formulas;
        for (Term t : linear) formulas.emplace_back(t, 0);
        for (Term t : quotients.definitions) formulas.emplace_back(t, 0);
        decidable = constructCNFAbstraction(db, satSolver, formulas, numVars, atomOfVar, litOfTerm, varOfName, entries,
                                            outOfTime(timeLimit));
    } catch (const PreprocessingOutOfTime&) {
        db.backtrack();
        return timeOut(elapsed());
    }
    // The model keeps the constants of the given formulas and those that name quotients.
    std::vector<Term> outputTerms = given;
    outputTerms.insert(outputTerms.end(), quotients.constants.begin(), quotients.constants.end());
    if (!prepareEngine(db, outputTerms, timeLimit)) {
        answer = timeOut(elapsed());
        answer.timeLimitReached = decidable;
        db.backtrack();
        return answer;
    }
    satSolver.setProofModeOn("trace");
    satSolver.addNewVars(static_cast<int>(numVars) - 1);
    satSolver.setAllSATOff();
    int count = 0;
    satSolver.setStatus(addFormulaToEngine(entries, count));

    if (!decidable || (timeLimit != 0 && elapsed() > timeLimit) || timeLimit < 0) {
        answer = timeOut(elapsed());
        answer.timeLimitReached = decidable;
        db.backtrack();
        return answer;
    }
    double remaining = timeLimit > 0 ? timeLimit - elapsed() : 0;
    bool finished = satSolver.solve(randomSeed, remaining);
    answer.seconds = elapsed();
    if (!finished) {
        answer.status = Answer::NoSolutionFound;
        answer.timeLimitReached = true;
    } else if (satSolver.hasModel()) {
        answer.status = Answer::OptimumFound;
        answer.solutionCost = 0;
        takeLinearModel();
        recordNamedQuotientsByZero(quotients, untied);
    } else {
        answer.status = Answer::Unsat;
        answer.coreComputed = true;
        if (emptyClauseEntry >= 0 && static_cast<size_t>(emptyClauseEntry) < named.size()) {
            // A formula that is false by itself is a core of its own.
            answer.assertionsInCore.push_back(named[static_cast<size_t>(emptyClauseEntry)].second);
        } else {
            TraceAnalyzer analyzer(static_cast<unsigned>(count));
            analyzer.processTrace(satSolver.tracePath());
            unsigned number = 0;  // Numbered as addFormulaToEngine handed them over.
            std::vector<bool> inCore(entries.size(), false);
            forEachEngineClause(entries, seenLits, [&](size_t e, const std::vector<Lit>&) {
                if (analyzer.isInCore(++number)) inCore[e] = true;
                return true;
            });
            for (size_t e = 0; e < named.size(); ++e)
                if (inCore[e]) answer.assertionsInCore.push_back(named[e].second);
        }
    }
    db.backtrack();
    return answer;
}

// ---- The public face ---------------------------------------------------------------------------

// ---- All solutions ----------------------------------------------------------------------------

// Unlike the other requests this one sets no backtracking point: the formula it returns is made
// of terms of the store. The model of the last request is left as it was.
std::pair<bool, Term> ArithmeticSolver::Impl::solveLinearAllSAT(TermsDB& db, const std::vector<Term>& formulas,
                                                                const std::vector<Term>& projection, double timeLimit) {
    resetEngine(db);
    std::vector<WeightedFormula> hard;
    for (Term f : formulas) hard.push_back({f, 0});
    bool decidable = constructCNFAbstraction(db, satSolver, hard, numVars, atomOfVar, litOfTerm, varOfName,
                                             formulaEntries);
    if (atomOfVar.size() < 2) atomOfVar.assign({NOTERM, db.addTrue()});
    if (numVars < 1) numVars = 1;

    // The term that is true exactly when a projection variable is.
    std::vector<unsigned> vars;
    std::map<unsigned, Term> termOfVar;
    for (Term p : projection) {
        unsigned v = 0;
        if (db.arity(p) > 0) {
            int fresh = static_cast<int>(atomOfVar.size());
            Lit l = satSolver.abstractLiteral(db, p, fresh);
            if (l == 0) {
                decidable = false;
                continue;
            }
            v = litVar(l);
            if (static_cast<int>(v) == fresh) {
                atomOfVar.push_back(litSign(l) ? p : db.addNot(p));
                numVars = v;
            }
            termOfVar[v] = litSign(l) ? p : db.addNot(p);
        } else {
            // A constant the formulas do not mention is free: both of its values are models.
            int& known = varOfName[db.topSymbol(p)];
            if (known == 0) {
                known = static_cast<int>(atomOfVar.size());
                atomOfVar.push_back(p);
                numVars = static_cast<unsigned>(known);
            }
            v = static_cast<unsigned>(known);
            termOfVar[v] = p;
        }
        vars.push_back(v);
    }
    if (projection.empty()) {
        // Every variable of the abstraction, read through the term it stands for.
        for (unsigned v = 2; v <= numVars; ++v) {
            vars.push_back(v);
            termOfVar[v] = atomOfVar[v];
        }
    }

    satSolver.notifyTermsDataBase(&db);
    satSolver.initializeTSolverAfterParsing(static_cast<int>(numVars));
    satSolver.setStoreIntermediateModelsOn({});
    satSolver.setInitialMaxLexiCost();
    satSolver.setMaxFormulaCost(satSolver.sumOfAllFormulaCosts());
    satSolver.setProofModeOff();
    satSolver.addNewVars(static_cast<int>(numVars) - 1);
    satSolver.setAllSATOn(vars);
    int count = 0;
    satSolver.setStatus(addFormulaToEngine(formulaEntries, count));

    if (!decidable) return {false, db.addFalse()};
    if (satSolver.isSatisfiable()) return {true, db.addTrue()};
    if (timeLimit > 0 && elapsed() > timeLimit) return {false, db.addFalse()};
    double remaining = timeLimit > 0 ? timeLimit - elapsed() : 0;
    if (!satSolver.solve(randomSeed, remaining)) return {false, db.addFalse()};

    std::vector<std::vector<Lit>> cubes;
    satSolver.obtainModelsAsDNF(cubes);
    if (cubes.size() == 1 && cubes[0].empty()) return {true, db.addTrue()};
    auto negation = [&](Term t) { return db.codeTopSymbol(t) == sym::Not ? db.ithChild(t, 0) : db.addNot(t); };
    std::vector<Term> disjuncts;
    for (const std::vector<Lit>& cube : cubes) {
        std::vector<Term> conjuncts;
        for (Lit l : cube) {
            Term t = termOfVar.at(litVar(l));
            conjuncts.push_back(litSign(l) ? t : negation(t));
        }
        disjuncts.push_back(db.addAnd(conjuncts));
    }
    return {true, db.addOr(disjuncts)};
}

ArithmeticSolver::ArithmeticSolver(const Settings& settings) : impl_(std::make_unique<Impl>()) {
    impl_->satSolver.setTheoryFactory(makeTheorySolver);
    impl_->nonlinearMethod = settings.nonlinear;
    srandom(93749);
}
ArithmeticSolver::~ArithmeticSolver() = default;

void ArithmeticSolver::setRandomSeed(int seed) { impl_->randomSeed = static_cast<unsigned>(seed); }

namespace {
void writeFormulaList(std::ostream& out, const TermsDB& db, const std::vector<WeightedFormula>& formulas) {
    out << formulas.size() << " ";
    for (const auto& [t, w] : formulas) out << Log::footprintTerm(db, t) << " " << w << " ";
    out << "\n";
    out.flush();
}
}  // namespace

Answer ArithmeticSolver::solveLinear(TermsDB& db, const std::vector<WeightedFormula>& formulas, double timeLimit,
                                     int stopLess) {
    if (impl_->replaying) return impl_->log.solveLinear();
    if (impl_->recording) {
        impl_->logOut << 4 << "\n";
        writeFormulaList(impl_->logOut, db, formulas);
    }
    Answer a = onLargeStack([&] { return impl_->solveLinear(db, formulas, timeLimit, stopLess); });
    if (impl_->recording) writeAnswerToLog(a);
    return a;
}

std::pair<bool, Term> ArithmeticSolver::solveLinearAllSAT(TermsDB& db, const std::vector<Term>& formulas,
                                                          const std::vector<Term>& projection, double timeLimit) {
    // The log has no record for this request, so a replay could not follow it.
    if (impl_->recording) {
        std::cout << "Writing log does not allow solveLinearAllSAT to be called" << std::endl;
        throw support::RunEnd{1};
    }
    return onLargeStack([&] { return impl_->solveLinearAllSAT(db, formulas, projection, timeLimit); });
}

std::pair<bool, Term> ArithmeticSolver::solveLinearAllSAT(TermsDB& db, const std::vector<Term>& formulas, double timeLimit) {
    return solveLinearAllSAT(db, formulas, {}, timeLimit);
}

Answer ArithmeticSolver::solveLinearWithCores(TermsDB& db, const std::vector<std::pair<Term, std::string>>& formulas,
                                              double timeLimit) {
    if (impl_->replaying) return impl_->log.solveLinearWithCores();
    if (impl_->recording) {
        std::ostream& out = impl_->logOut;
        out << 5 << "\n" << formulas.size() << " ";
        for (const auto& [t, name] : formulas) out << Log::footprintTerm(db, t) << " " << name << " ";
        out << "\n";
        out.flush();
    }
    Answer a = onLargeStack([&] { return impl_->solveLinearWithCores(db, formulas, timeLimit); });
    if (impl_->recording) writeAnswerToLog(a);
    return a;
}

Answer ArithmeticSolver::solveLinearOMT(TermsDB& db, const std::vector<Term>& formulas, Term objective, Term lower,
                                        Term upper, double timeLimit) {
    return onLargeStack([&] { return impl_->solveLinearOMT(db, formulas, objective, lower, upper, timeLimit); });
}

// The objective becomes the integer constant the simplex solver minimises, tied to the objective
// term and held between the two bounds by three more hard formulas.
Answer ArithmeticSolver::Impl::solveLinearOMT(TermsDB& db, const std::vector<Term>& formulas, Term objective,
                                              Term lower, Term upper, double timeLimit) {
    return tieAsNeeded(timeLimit, [&](double left, const std::vector<QuotientPair>& tied, std::vector<QuotientPair>& untied) {
        return solveLinearOMTOnce(db, formulas, objective, lower, upper, left, tied, untied);
    });
}

Answer ArithmeticSolver::Impl::solveLinearOMTOnce(TermsDB& db, const std::vector<Term>& formulas, Term objective,
                                                  Term lower, Term upper, double timeLimit,
                                                  const std::vector<QuotientPair>& tied, std::vector<QuotientPair>& untied) {
    setUp(db);
    satSolver.setOMTOn();
    satSolver.allowAllSolutionsWithCostEqualToLowerBound(false);
    std::vector<WeightedFormula> weighted;
    for (Term f : formulas) weighted.emplace_back(f, 0);
    db.declareConstant(objectiveConstantName(), db.intSort());
    Term o = db.addTerm(objectiveConstantName());
    weighted.emplace_back(db.addEq(o, objective), 0);
    weighted.emplace_back(db.addLe(o, upper), 0);
    weighted.emplace_back(db.addGe(o, lower), 0);
    std::vector<Term> given;
    for (const WeightedFormula& f : weighted) given.push_back(f.first);
    // Quotients named as for cores; where that is impossible they stay, and the answer is unknown.
    std::vector<Term> linear = given;
    QuotientNames quotients;
    Answer answer;
    bool decidable;
    try {
        if (nameIntegerQuotients(db, linear, quotients, outOfTime(timeLimit), eagerQuotientTies, tied)) {
            for (std::size_t i = 0; i < weighted.size(); ++i) weighted[i].first = linear[i];
            for (Term t : quotients.definitions) weighted.emplace_back(t, 0);
        }
        decidable = constructCNFAbstraction(db, satSolver, weighted, numVars, atomOfVar, litOfTerm, varOfName,
                                            formulaEntries, outOfTime(timeLimit));
    } catch (const PreprocessingOutOfTime&) {
        db.backtrack();
        return timeOut(elapsed());
    }
    std::vector<Term> outputTerms = given;
    outputTerms.insert(outputTerms.end(), quotients.constants.begin(), quotients.constants.end());
    for (const FormulaEntry& e : formulaEntries)
        if (e.first != 0) outputTerms.push_back(atomOfVar[e.first]);
    if (!prepareEngine(db, outputTerms, timeLimit)) {
        answer = timeOut(elapsed());
        answer.timeLimitReached = decidable;
        db.backtrack();
        return answer;
    }
    satSolver.setProofModeOff();
    satSolver.addNewVars(static_cast<int>(numVars) - 1);
    satSolver.setAllSATOff();
    int count = 0;
    satSolver.setStatus(addFormulaToEngine(formulaEntries, count));
    double remaining = timeLimit;
    if (timeLimit > 0) remaining = timeLimit - elapsed();
    if (!decidable || timeLimit < 0 || (timeLimit > 0 && remaining <= 0)) {
        answer = timeOut(elapsed());
        answer.timeLimitReached = decidable;
        db.backtrack();
        return answer;
    }
    bool finished = satSolver.solve(randomSeed, remaining);
    if (satSolver.hasObjectiveModel()) {
        takeLinearModel();
        recordNamedQuotientsByZero(quotients, untied);
    }
    answer.seconds = elapsed();
    answer.timeLimitReached = !finished;
    if (satSolver.hasObjectiveModel()) {
        answer.status = finished ? Answer::OptimumFound : Answer::SomeSolutionFound;
        answer.solutionCost = satSolver.objectiveOptimum();
        answer.costBeyond64Bits = satSolver.objectiveOptimumBeyond64Bits();
    } else {
        answer.status = finished ? Answer::Unsat : Answer::NoSolutionFound;
    }
    db.backtrack();
    return answer;
}

Answer ArithmeticSolver::solveNonLinear(TermsDB& db, const std::vector<WeightedFormula>& formulas, double timeLimit) {
    if (impl_->replaying) return impl_->log.solveNonLinear();
    if (impl_->recording) {
        impl_->logOut << 1 << "\n";
        writeFormulaList(impl_->logOut, db, formulas);
    }
    Answer a = onLargeStack([&] { return impl_->solveNonLinear(db, formulas, timeLimit); });
    if (impl_->recording) writeAnswerToLog(a);
    return a;
}

Answer ArithmeticSolver::solveNonLinearGetFirstSolution(TermsDB& db, const std::vector<WeightedFormula>& formulas,
                                                        double seconds, int initialRadius) {
    if (impl_->replaying) return impl_->log.solveNonLinearGetFirstSolution();
    if (impl_->recording) {
        impl_->logOut << 2 << "\n";
        writeFormulaList(impl_->logOut, db, formulas);
    }
    Answer a = onLargeStack([&] { return impl_->solveNonLinearGetFirstSolution(db, formulas, seconds, initialRadius); });
    if (impl_->recording) writeAnswerToLog(a);
    return a;
}

Answer ArithmeticSolver::solveNonLinearGetNextSolution(double seconds) {
    if (impl_->replaying) return impl_->log.solveNonLinearGetNextSolution();
    if (impl_->recording) {
        impl_->logOut << 3 << "\n";
        impl_->logOut.flush();
    }
    Answer a = onLargeStack([&] { return impl_->solveNonLinearGetNextSolution(seconds); });
    if (impl_->recording) writeAnswerToLog(a);
    return a;
}

void ArithmeticSolver::solveNonLinearEndInteractiveMode() { impl_->solveNonLinearEndInteractiveMode(); }

// ---- Replay log and dumps ----------------------------------------------------------------------

namespace {
const std::string& filesFolder(ArithmeticSolver::Impl& s) {
    if (!s.files) s.files = std::make_unique<support::TempDir>("sindralNIA-log-");
    return s.files->path();
}
}  // namespace

std::string ArithmeticSolver::writeLog(const std::string& name) {
    filesFolder(*impl_);
    std::string path = impl_->files->file(name);
    impl_->recording = true;
    impl_->logOut.open(path, std::ios::trunc);
    return path;
}

void ArithmeticSolver::readLog(const std::string& path) {
    impl_->replaying = true;
    impl_->logIn.open(path);
    impl_->log.readLog(impl_->logIn);
}

void ArithmeticSolver::writeAnswerToLog(const Answer& a) { Log::writeAnswer(impl_->logOut, a); }

std::string ArithmeticSolver::string2log(const std::string& text) { return Log::string2log(text); }

std::pair<std::string, std::string> ArithmeticSolver::writeFormulaSentToLinearSolverToFile(const std::string& name) {
    filesFolder(*impl_);
    std::pair<std::string, std::string> paths{impl_->files->file(name + ".smt1"), impl_->files->file(name + ".smt2")};
    if (!impl_->termsDB) return paths;
    TermsDB& db = *impl_->termsDB;
    Term all = db.addAnd(impl_->formulasSentToLinearSolver());
    db.writeFormulaToSMTLIBFile(1, all, paths.first, "prova", "", "unknown");
    db.writeFormulaToSMTLIBFile(2, all, paths.second, "prova", "", "unknown");
    return paths;
}

std::string ArithmeticSolver::evaluateFormula(Term t) {
    if (impl_->replaying) return impl_->log.evaluateFormula();
    if (impl_->recording && impl_->termsDB) {
        impl_->logOut << 7 << "\n" << Log::footprintTerm(*impl_->termsDB, t) << "\n";
        impl_->logOut.flush();
    }
    std::string result = "unknown";
    if (impl_->termsDB) {
        impl_->dropRemovedTerms();
        int v = onLargeStack([&] { return impl_->evaluateFormula(t); });
        result = v == 1 ? "true" : v == 0 ? "false" : "unknown";
    }
    if (impl_->recording && impl_->termsDB) {
        impl_->logOut << result << "\n";
        impl_->logOut.flush();
    }
    return result;
}

std::string ArithmeticSolver::evaluateNumericTerm(Term t) {
    if (impl_->replaying) return impl_->log.evaluateNumericTerm();
    if (!impl_->termsDB) return "unknown";
    if (impl_->recording) {
        impl_->logOut << 8 << "\n" << Log::footprintTerm(*impl_->termsDB, t) << "\n";
        impl_->logOut.flush();
    }
    impl_->dropRemovedTerms();
    std::pair<bool, mpq_class> r = onLargeStack([&] {
        mpq_class q;
        bool ok = impl_->evaluateQuery(t, q);
        return std::make_pair(ok, q);
    });
    std::string result = r.first ? r.second.get_str(10) : "unknown";
    if (impl_->recording) {
        impl_->logOut << string2log(result) << "\n";
        impl_->logOut.flush();
    }
    return result;
}

void ArithmeticSolver::forgetTermsBeyond(std::uint32_t lastSurvivingId) {
    if (!impl_->termsDB) return;
    impl_->survivingIds = std::min(impl_->survivingIds, lastSurvivingId);
    impl_->forgetTermsBeyondSurvivors();
}

std::pair<bool, mpq_class> ArithmeticSolver::evaluateNumericTermValue(Term t) {
    if (!impl_->termsDB) return {false, mpq_class(0)};
    impl_->dropRemovedTerms();
    return onLargeStack([&] {
        mpq_class q;
        bool ok = impl_->evaluateQuery(t, q);
        return std::make_pair(ok, q);
    });
}

std::pair<bool, Term> ArithmeticSolver::evaluateNumericTerm2Term(Term t) {
    if (!impl_->termsDB) return {false, NOTERM};
    TermsDB& db = *impl_->termsDB;
    std::pair<bool, mpq_class> r = evaluateNumericTermValue(t);
    if (!r.first) return {false, db.addTrue()};
    mpz_class num = r.second.get_num(), den = r.second.get_den();
    Term n = db.addNum(mpz_class(abs(num)).get_str(10));
    if (num < 0) n = db.addMinus(n);
    if (den != 1) n = db.addDiv(n, db.addNum(den.get_str(10)));
    return {true, n};
}

std::pair<bool, Term> ArithmeticSolver::evaluateFormula2Term(Term t) {
    if (!impl_->termsDB) return {false, NOTERM};
    TermsDB& db = *impl_->termsDB;
    impl_->dropRemovedTerms();
    int v = onLargeStack([&] { return impl_->evaluateFormula(t); });
    if (v < 0) return {false, db.addTrue()};
    return {true, v == 1 ? db.addTrue() : db.addFalse()};
}

ArithmeticSolver::ModelValues ArithmeticSolver::collectModel() const { return impl_->bestModelValues; }

std::pair<int, std::int64_t> ArithmeticSolver::evaluateWeightedAssertions(const std::vector<WeightedFormula>& formulas,
                                                                          const ModelValues& model,
                                                                          EvaluationCache& cache) {
    if (!impl_->termsDB) return {-1, 0};
    impl_->dropRemovedTerms();
    // The evaluation reads the driver's model and cache: the given ones stand in for them.
    ModelValues saved = std::exchange(impl_->bestModelValues, model);
    std::swap(impl_->evaluationCache, cache);
    std::pair<int, std::int64_t> result{1, 0};
    for (const WeightedFormula& f : formulas) {
        int v = onLargeStack([&] { return impl_->evaluateFormula(f.first); });
        if (v < 0) { result = {-1, 0}; break; }
        if (v == 1) continue;
        if (f.second == 0) { result = {0, 0}; break; }
        result.second += f.second;
    }
    std::swap(impl_->evaluationCache, cache);
    impl_->bestModelValues = std::move(saved);
    return result;
}

std::pair<int, std::int64_t> ArithmeticSolver::evaluateWeightedAssertionsInBestStoredModel(
        const std::vector<WeightedFormula>& formulas) {
    if (!impl_->termsDB) return {-1, 0};
    // The map already holds the stored model's values; the model's value terms went with the
    // request's backtracking point, so the map is not rebuilt from them.
    impl_->resetCache();
    ModelValues model = impl_->bestModelValues;
    EvaluationCache cache = std::move(impl_->evaluationCache);
    std::pair<int, std::int64_t> result = evaluateWeightedAssertions(formulas, model, cache);
    impl_->evaluationCache = std::move(cache);
    return result;
}

std::uint64_t ArithmeticSolver::getNDecisions() const { return impl_->satSolver.statistics().decisions; }
std::uint64_t ArithmeticSolver::getNClauses() const { return impl_->satSolver.statistics().initialClauses; }

bool ArithmeticSolver::isTrueClause(const std::vector<Lit>& clause) {
    std::vector<Lit> sorted(clause);
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i] == 3) return true;
        // A literal and its negation differ in the last bit only, so they sort side by side.
        if (i > 0 && (sorted[i] ^ 1) == sorted[i - 1]) return true;
    }
    return false;
}

void ArithmeticSolver::printStatistics(std::ostream& out) { impl_->satSolver.printStatistics(out); }

std::ostream& ArithmeticSolver::printSMTLIB2Statistics(std::ostream& out) {
    impl_->satSolver.printSMTLIB2Statistics(out);
    return out;
}

std::ostream& operator<<(std::ostream& out, const Answer& a) {
    auto costList = [&]() {
        out << "\nAssertions contributing to cost: [ ";
        for (size_t i = 0; i < a.contributesToCost.size(); ++i)
            if (a.contributesToCost[i]) out << i << ' ';
        out << ']';
    };
    switch (a.status) {
        case Answer::Unsat:
            out << "UNSAT in " << a.seconds << " seconds.";
            if (a.coreComputed) {
                out << "\nAssertions in core: [ ";
                for (const std::string& n : a.assertionsInCore) out << n << ' ';
                out << ']';
            }
            break;
        case Answer::NoSolutionFound:
            out << "No solution found in " << a.seconds << " seconds.";
            if (a.timeLimitReached) out << "\nTime limit consumed";
            break;
        case Answer::OptimumFound:
            out << "OPTIMUM " << a.solutionCost << " found in " << a.seconds << " seconds.";
            if (a.solutionCost != 0) costList();
            break;
        default:
            out << "Solution of cost " << a.solutionCost << " found in " << a.seconds << " seconds.";
            if (a.timeLimitReached) out << "\nTime limit consumed";
            if (a.solutionCost != 0) costList();
            break;
    }
    return out;
}

}  // namespace sindral
