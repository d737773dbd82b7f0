// The exists-forall route by equations.

#include "sindral/ExistsForall/EquationsRefinement.hpp"
#include "sindral/Terms/StackGuard.hpp"

#include "sindral/ExistsForall/EAPreprocessing.hpp"

#include <chrono>
#include <gmpxx.h>

namespace sindral {

namespace {

bool is(const TermsDB& db, Term t, int code) { return db.codeTopSymbol(t) == code; }

// A formula that had no quantifier arrives without a ForAll on top and serves as its own body.
Term bodyOf(const TermsDB& db, Term t) { return is(db, t, sym::ForAll) ? db.ithChild(t, db.arity(t) - 1) : t; }

// On false, out keeps its earlier value, so a caller has to test the result before relying on it.
bool valueOf(const TermsDB& db, Term t, mpq_class& out) {
    LA::Rational r;
    if (!LA::parse_number(db, t, r)) return false;
    out = r.get_mpq();
    return true;
}

// The remaining budget of a limited run, by the wall clock from the start of the route: the work
// between the solves (instances of long clauses) counts as well. A run without limit gives every
// solve 0 (none).
struct Budget {
    double limit;
    // The clock starts when the Budget is built, which run does as its first step.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool   limited() const { return limit > 0; }
    double left() const {
        return limit - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    bool   exhausted() const { return limited() && left() <= 0; }
    // For the solver 0 means no limit, so a budget that has run out must not get this far. The
    // loop in run tests exhausted() right before each use.
    double forSolve() const { return limited() ? left() : 0; }
};

}  // namespace

EquationsRefinement::EquationsRefinement(TermsDB& db, ArithmeticSolver& solver, const ExistsForallProblem& problem)
    : db_(db), solver_(solver), problem_(problem) {
    // Only the clauses are kept, neither the weights nor the quantifier prefix. Later steps tell
    // the variables apart through the sets in problem_.
    for (const auto& [t, w] : problem.processed) {
        EA::ClauseList cs;
        EA::addCNFToVector(db, bodyOf(db, t), cs);
        for (auto& c : cs) clauses_.push_back(std::move(c));
    }
}

// ---- The loop ----------------------------------------------------------------------------------

Answer EquationsRefinement::run(double timeLimit) {
    Budget h{timeLimit};
    std::vector<WeightedFormula> W;
    Answer timeOut;
    timeOut.status = Answer::NoSolutionFound;
    timeOut.timeLimitReached = true;
    for (;;) {
        if (h.exhausted()) return timeOut;
        Answer a = solver_.solveNonLinear(db_, W, h.forSolve());
        // The members of W are instances of clauses that have to hold for all universal values, so
        // if W has no solution, neither has the whole problem.
        if (a.isUnsat()) return a;
        if (a.noSolutionFound()) return timeOut;
        // The candidate must be read now, because the solves in the next step replace the model it
        // comes from.
        std::map<Term, Term> M = candidate();
        std::size_t index = 0;
        double spent = 0;
        if (h.exhausted()) return timeOut;
        int result = indexOfClauseWithSatisfiableNegation(M, h.forSolve(), index, spent);
        if (result == 3) return timeOut;
        if (h.exhausted()) return timeOut;
        if (result == 1) return restoreCandidate(M, h.forSolve());
        const std::vector<Term>& C = clauses_[index];
        // The counterexample was found with the existentials replaced by their values, so its
        // model doesn't speak about them. While candidate_ is set, valueInModel puts those values
        // in. No solve may come between the counterexample and the end of solveEquations, which
        // still reads that model.
        candidate_ = M;
        std::vector<Term> D = generateEquations(C);
        std::vector<Equation> L = linearizeEquations(D);
        Substitution S;
        OpenEquations O;
        solveEquations(L, S, O);
        candidate_.clear();
        // N is the negated clause, built as a chain with the newest literal as first child and the
        // rest as second. substituteConjunction walks exactly this shape.
        Term N = db_.addTrue();
        for (Term l : C) {
            Term n = is(db_, l, sym::Not) ? db_.ithChild(l, 0) : db_.addNot(l);
            N = db_.addAnd(db_.applyTermSubstitution(n, S), N);
        }
        // Negating the substituted conjunction gives back the clause at the chosen terms, and the
        // next round has to satisfy it.
        W.emplace_back(db_.addNot(substituteConjunction(N, O)), 0);
    }
}

std::map<Term, Term> EquationsRefinement::candidate() {
    std::map<Term, Term> M;
    for (Term e : problem_.existentials) {
        int s = db_.sortOfTerm(e);
        if (s == sort::Bool) {
            // Whatever is not "true" counts as false, so a Boolean existential gets a value in any
            // case. One left out of M would stay free when the clauses are checked.
            M[e] = solver_.evaluateFormula(e) == "true" ? db_.addTrue() : db_.addFalse();
        } else if (s == sort::Int || s == sort::Real) {
            auto [has, v] = solver_.evaluateNumericTerm2Term(e);
            M[e] = has ? v : db_.addNum(0);      // No value yet (the first round): 0.
        }
    }
    return M;
}

// Returns 1 if no clause can be violated, 2 with index set at the first one that can, and 3 if
// time ran out or a solve gave no answer. On 2 the solver is left with the model of the
// counterexample, which the caller goes on to read.
int EquationsRefinement::indexOfClauseWithSatisfiableNegation(const std::map<Term, Term>& M, double budget,
                                                             std::size_t& index, double& spent) {
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    spent = 0;
    for (std::size_t i = 0; i < clauses_.size(); ++i) {
        spent = elapsed();
        // Tested before the solve because a remainder of 0 would be passed on as "no limit".
        if (budget > 0 && budget - spent <= 0) return 3;
        Term clause = db_.applyTermSubstitution(db_.addOr(clauses_[i]), M);
        // With the candidate's values put in, mainly the universals are left open. A model of the
        // negated clause therefore shows values for which the clause fails.
        Answer a = solver_.solveNonLinear(db_, {{db_.addNot(clause), 0}}, budget > 0 ? budget - spent : 0);
        spent = elapsed();
        if (a.isSat()) {
            index = i;
            return 2;
        }
        if (a.noSolutionFound()) return 3;
    }
    return 1;
}

Answer EquationsRefinement::restoreCandidate(const std::map<Term, Term>& M, double budget) {
    // The last solves refuted counterexamples and hold no model: solve again with the candidate
    // fixed, so that its values are the ones reported.
    std::vector<WeightedFormula> fixed;
    for (const auto& [e, v] : M) {
        // candidate() stores just the true or the false term for a Boolean, so comparing terms
        // decides which literal fixes it.
        if (db_.sortOfTerm(e) == sort::Bool) fixed.emplace_back(v == db_.addTrue() ? e : db_.addNot(e), 0);
        else fixed.emplace_back(db_.addEq(e, v), 0);
    }
    Answer a = solver_.solveNonLinear(db_, fixed, budget);
    Answer out;
    out.seconds = a.secondsSpent();
    if (a.isSat()) out.status = Answer::OptimumFound;
    else {
        out.status = Answer::NoSolutionFound;
        // Unlike the time-out answer in run, this one reports a reached limit only if the solver
        // says so.
        out.timeLimitReached = a.timeLimitExhausted();
    }
    return out;
}

// ---- Terms -------------------------------------------------------------------------------------

std::pair<bool, Term> EquationsRefinement::valueInModel(Term t) {
    Term u = candidate_.empty() ? t : db_.applyTermSubstitution(t, candidate_);
    mpq_class q;
    if (valueOf(db_, u, q)) return {true, db_.addNum(q)};
    return solver_.evaluateNumericTerm2Term(u);
}

// Looks at the term as written and consults no model; a sum that merely happens to be zero is not
// noticed unless it reads as a number.
bool EquationsRefinement::isZero(Term t) {
    mpq_class q;
    return valueOf(db_, t, q) && q == 0;
}

Term EquationsRefinement::simplify(Term t) {
    std::unordered_map<std::uint32_t, Term> done;
    return simplify(t, done);
}

Term EquationsRefinement::simplify(Term t, std::unordered_map<std::uint32_t, Term>& done) {
    guardStack();
    auto number = [&](Term x, int n) {
        mpq_class q;
        return valueOf(db_, x, q) && q == n;
    };
    Term r;
    int n = db_.arity(t);
    if (n == 0) return t;
    // Results are kept by term id for one top-level call, so shared subterms are simplified once.
    if (auto it = done.find(t.id()); it != done.end()) return it->second;
    switch (db_.codeTopSymbol(t)) {
        case sym::Plus: {
            std::vector<Term> kept;
            for (int i = 0; i < n; ++i) {
                Term s = simplify(db_.ithChild(t, i), done);
                // Zero summands are dropped, and a sum that loses all of them becomes the numeral
                // 0, so addPlus never gets an empty list.
                if (!isZero(s)) kept.push_back(s);
            }
            r = kept.empty() ? db_.addNum(0) : db_.addPlus(kept);
            break;
        }
        case sym::UMinus: {
            Term s = simplify(db_.ithChild(t, 0), done);
            if (isZero(s)) r = db_.addNum(0);
            else if (is(db_, s, sym::UMinus)) r = db_.ithChild(s, 0);
            else r = db_.addMinus(s);
            break;
        }
        case sym::Minus: {
            Term a = simplify(db_.ithChild(t, 0), done), b = simplify(db_.ithChild(t, 1), done);
            if (a == b) r = db_.addNum(0);
            else if (isZero(a)) r = db_.addMinus(b);
            else if (isZero(b)) r = a;
            else r = db_.addMinus(a, b);
            break;
        }
        case sym::Times: {
            r = simplify(db_.ithChild(t, 0), done);
            for (int i = 1; i < n; ++i) {
                Term b = simplify(db_.ithChild(t, i), done);
                // The factors are folded from the left, with zero tested first. For 1 * x * -1 the
                // product so far goes from 1 to x and then to -x, without a multiplication being
                // built.
                if (number(r, 0) || number(b, 0)) r = db_.addNum(0);
                else if (number(r, 1)) r = b;
                else if (number(b, 1)) {}
                else if (number(r, -1)) r = db_.addMinus(b);
                else if (number(b, -1)) r = db_.addMinus(r);
                else r = db_.addTimes(r, b);
            }
            break;
        }
        default: {
            std::vector<Term> c;
            for (int i = 0; i < n; ++i) c.push_back(simplify(db_.ithChild(t, i), done));
            r = db_.addTerm(db_.codeTopSymbol(t), c);
            break;
        }
    }
    mpq_class q;
    // A result that reads as a number becomes a plain numeral. Equal numbers are then the same
    // term, which the comparisons with zero by == depend on.
    if (db_.sortOfTerm(r) != sort::Bool && valueOf(db_, r, q)) r = db_.addNum(q);
    done.emplace(t.id(), r);
    return r;
}

// Splits t into a pair (c, r) meant as c * x + r. The memo holds for this one x only, so each call
// starts an empty one.
std::pair<Term, Term> EquationsRefinement::linearizeTerm(Term t, Term x) {
    Linearized done;
    return linearizeTerm(t, x, done);
}

std::pair<Term, Term> EquationsRefinement::linearizeTerm(Term t, Term x, Linearized& done) {
    if (db_.arity(t) == 0) return linearizePart(t, x, done);
    if (auto it = done.find(t.id()); it != done.end()) return it->second;
    std::pair<Term, Term> r = linearizePart(t, x, done);
    done.emplace(t.id(), r);
    return r;
}

std::pair<Term, Term> EquationsRefinement::linearizePart(Term t, Term x, Linearized& done) {
    guardStack();
    Term zero = db_.addNum(0);
    if (t == x) return {db_.addNum(1), zero};
    switch (db_.codeTopSymbol(t)) {
        case sym::Plus: {
            // Both sums start with 0, so a summand list is never empty; simplify removes the extra
            // zeros later.
            std::vector<Term> cs{zero}, rs{zero};
            for (int i = 0; i < db_.arity(t); ++i) {
                auto [c, r] = linearizeTerm(db_.ithChild(t, i), x, done);
                cs.push_back(c);
                rs.push_back(r);
            }
            return {db_.addPlus(cs), db_.addPlus(rs)};
        }
        case sym::UMinus: {
            auto [c, r] = linearizeTerm(db_.ithChild(t, 0), x, done);
            return {db_.addMinus(c), db_.addMinus(r)};
        }
        case sym::Minus: {
            auto [c1, r1] = linearizeTerm(db_.ithChild(t, 0), x, done);
            auto [c2, r2] = linearizeTerm(db_.ithChild(t, 1), x, done);
            return {db_.addMinus(c1, c2), db_.addMinus(r1, r2)};
        }
        case sym::Times: {
            // Only products of two factors are split. Longer ones stay whole and end in the
            // remainder.
            if (db_.arity(t) != 2) break;
            auto [c1, r1] = linearizeTerm(db_.ithChild(t, 0), x, done);
            auto [c2, r2] = linearizeTerm(db_.ithChild(t, 1), x, done);
            // If the left factor has no x, the product is r1 * (c2 * x + r2), so the coefficient
            // is r1 * c2. For y * x the parts are (0, y) and (1, 0), which give y * 1 and y * 0.
            Term c = isZero(c1) ? db_.addTimes(r1, c2) : db_.addTimes(c1, r2);
            return {c, db_.addTimes(r1, r2)};
        }
        case sym::Div: {
            mpq_class k;
            // Division is split only if the divisor reads as a number; both parts are then divided
            // by it.
            if (!valueOf(db_, db_.ithChild(t, 1), k)) break;
            auto [c, r] = linearizeTerm(db_.ithChild(t, 0), x, done);
            return {db_.addDiv(c, db_.ithChild(t, 1)), db_.addDiv(r, db_.ithChild(t, 1))};
        }
        default: break;
    }
    // A term that can't be split counts as having coefficient 0 and is its own remainder, so the
    // pair still equals t.
    return {zero, t};
}

// Brings comparisons to "=" or "<=" so that substituteLinearConstraint has two shapes to handle.
// Over the integers x < 5 is the same as x <= 4, and a > b the same as b <= a - 1.
Term EquationsRefinement::transformToEqLe(Term l) {
    Term a = db_.ithChild(l, 0), b = db_.ithChild(l, 1), one = db_.addNum(1);
    switch (db_.codeTopSymbol(l)) {
        case sym::Lt: return db_.addLe(a, db_.addMinus(b, one));
        case sym::Ge: return db_.addLe(b, a);
        case sym::Gt: return db_.addLe(b, db_.addMinus(a, one));
        default: return l;
    }
}

std::set<Term> EquationsRefinement::collectUniversalVariables(Term t) {
    std::set<Term> out, seen;
    std::vector<Term> stack{t};
    while (!stack.empty()) {
        Term x = stack.back();
        stack.pop_back();
        if (!seen.insert(x).second) continue;
        if (db_.arity(x) == 0) {
            // Any leaf that is neither a number nor an existential is collected, so the set can
            // hold more than the declared universals. findForallVariable checks membership in
            // problem_.universals again.
            if (!TermsDB::isNumeral(db_.topSymbol(x)) && !TermsDB::isRational(db_.topSymbol(x)) &&
                !problem_.existentials.count(x))
                out.insert(x);
            continue;
        }
        for (int i = 0; i < db_.arity(x); ++i) stack.push_back(db_.ithChild(x, i));
    }
    return out;
}

// ---- One round ---------------------------------------------------------------------------------

std::vector<Term> EquationsRefinement::generateEquations(const std::vector<Term>& clause) {
    std::vector<Term> out;
    Term one = db_.addNum(1), zero = db_.addNum(0);
    auto above = [&](Term a, Term b) { return db_.addMinus(a, db_.addMinus(b, one)); };   // a - (b - 1)
    for (Term l : clause) {
        bool negated = is(db_, l, sym::Not);
        Term atom = negated ? db_.ithChild(l, 0) : l;
        int c = db_.codeTopSymbol(atom);
        if (c != sym::Le && c != sym::Ge && c != sym::Lt && c != sym::Gt && c != sym::Eq) continue;
        Term a = db_.ithChild(atom, 0), b = db_.ithChild(atom, 1);
        if (db_.sortOfTerm(a) == sort::Bool) continue;
        std::vector<Term> candidates;
        if (!negated) {
            // a <= b fails first at a = b + 1, where b - (a - 1) is 0. For x <= 5 the value x = 6
            // gives 5 - 5 = 0 and is kept, while x = 9 gives 5 - 8 = -3 and is dropped.
            if (c == sym::Le) candidates = {above(b, a)};
            else if (c == sym::Ge) candidates = {above(a, b)};
            else if (c == sym::Lt || c == sym::Gt) candidates = {db_.addMinus(a, b)};
            else candidates = {above(b, a), above(a, b)};
        } else {
            if (c == sym::Lt) candidates = {above(a, b)};
            else if (c == sym::Gt) candidates = {above(b, a)};
            else candidates = {db_.addMinus(a, b)};
        }
        for (Term d : candidates) {
            auto [has, v] = valueInModel(d);
            if (has && v == zero) out.push_back(simplify(d));
        }
    }
    return out;
}

std::vector<EquationsRefinement::Equation> EquationsRefinement::linearizeEquations(const std::vector<Term>& D) {
    std::vector<Equation> out;
    Term zero = db_.addNum(0);
    for (Term d : D) {
        Equation e;
        Term r = simplify(d);
        // The variables are peeled off one at a time, each from what the last one left. From 2 * x
        // - y + e, with e existential, x takes 2, y takes -1, and e stays as the remainder.
        for (Term x : collectUniversalVariables(d)) {
            auto [c, rest] = linearizeTerm(r, x);
            c = simplify(c);
            if (c != zero) e.coefficients[x] = c;
            r = simplify(rest);
        }
        e.remainder = r;
        out.push_back(std::move(e));
    }
    return out;
}

Term EquationsRefinement::findForallVariable(const Equation& e, const std::set<Term>& eliminated) {
    for (const auto& [x, c] : e.coefficients) {
        // Each variable may solve one equation only, so those already used are passed over. The
        // coefficient may be a term in the existentials; what counts is that its value in the
        // model is not 0.
        if (!problem_.universals.count(x) || eliminated.count(x)) continue;
        auto [has, v] = valueInModel(c);
        if (has && v != db_.addNum(0)) return x;
    }
    return NOTERM;
}

// Eliminates across all the equations without dividing, as the coefficients may be symbolic. S
// receives the variables with a settled value, O those known only through a * x + r = 0. L is
// taken by value because its rows are rewritten.
void EquationsRefinement::solveEquations(std::vector<Equation> L, Substitution& S, OpenEquations& O) {
    Term zero = db_.addNum(0);
    std::set<Term> eliminated;
    for (std::size_t i = 0; i < L.size(); ++i) {
        Term x = findForallVariable(L[i], eliminated);
        if (x.isNull()) continue;
        eliminated.insert(x);
        Term a = L[i].coefficients.at(x);
        for (std::size_t j = 0; j < L.size(); ++j) {
            if (j == i) continue;
            auto bx = L[j].coefficients.find(x);
            if (bx == L[j].coefficients.end() || bx->second == zero) continue;
            Term b = bx->second;
            // Row j becomes a * row j - b * row i. With 2x + y - 4 as row i and 3x + 5 as row j, a
            // is 2 and b is 3, and the new row is -3y + 22.
            for (auto& [y, e] : L[j].coefficients) {
                auto f = L[i].coefficients.find(y);
                e = f != L[i].coefficients.end() ? simplify(db_.addMinus(db_.addTimes(a, e), db_.addTimes(b, f->second)))
                                                 : db_.addTimes(a, e);
            }
            // Row j had coefficient 0 for these variables, so only the part -(b * f) remains.
            for (const auto& [y, f] : L[i].coefficients)
                if (!L[j].coefficients.count(y)) L[j].coefficients[y] = simplify(db_.addMinus(db_.addTimes(b, f)));
            L[j].remainder = simplify(db_.addMinus(db_.addTimes(a, L[j].remainder), db_.addTimes(b, L[i].remainder)));
            for (auto it = L[j].coefficients.begin(); it != L[j].coefficients.end();)
                it = it->second == zero ? L[j].coefficients.erase(it) : std::next(it);
        }
        // Everything in the row except a * x is gathered into r, so that a * x + r = 0 holds for
        // the entry.
        std::vector<Term> rest{L[i].remainder};
        for (const auto& [y, f] : L[i].coefficients)
            if (y != x) rest.push_back(db_.addTimes(f, y));
        O[x] = {a, db_.addPlus(rest)};
    }
    for (auto& [x, ar] : O) {
        // Where the model gives values for a and r they replace the terms, so the entry then
        // describes this counterexample.
        auto [hasA, va] = valueInModel(ar.first);
        auto [hasR, vr] = valueInModel(ar.second);
        ar = {hasA ? va : simplify(ar.first), hasR ? vr : simplify(ar.second)};
    }
    for (Term u : problem_.universals) {
        if (O.count(u)) continue;
        auto [has, v] = valueInModel(u);
        S[u] = has ? v : zero;
    }
    for (auto it = O.begin(); it != O.end();) {
        mpq_class q;
        // q is the negated coefficient, so dividing r by it gives x directly. For 2x - 6 = 0, q is
        // -2 and x is -6 / -2 = 3.
        if (valueOf(db_, db_.addMinus(it->second.first), q) && q != 0) {
            S[it->first] = simplify(db_.addDiv(it->second.second, db_.addNum(q)));
            it = O.erase(it);
        } else {
            ++it;
        }
    }
    // Only instances are sound: a universal variable the counterexample gives a value takes that
    // value, whatever the elimination made of it.
    for (Term u : problem_.universals) {
        auto [has, v] = valueInModel(u);
        if (!has) continue;
        mpq_class want, got;
        valueOf(db_, v, want);
        auto s = S.find(u);
        // The values are compared as rationals, not as terms. A variable still in O has no entry
        // in S, so it too takes the model's value and leaves O.
        if (s == S.end() || !valueOf(db_, s->second, got) || got != want) {
            S[u] = v;
            O.erase(u);
        }
    }
}

// Puts y = -r / a into a literal without dividing by a. Since the sign of a may be unknown, the
// result has one case for a > 0 and one for a < 0.
Term EquationsRefinement::substituteLinearConstraint(Term l, const OpenEquations& O) {
    guardStack();
    if (is(db_, l, sym::Not)) return db_.addNot(substituteLinearConstraint(db_.ithChild(l, 0), O));
    int c = db_.codeTopSymbol(l);
    if (c != sym::Eq && c != sym::Le && c != sym::Lt && c != sym::Ge && c != sym::Gt) return l;
    if (db_.sortOfTerm(db_.ithChild(l, 0)) == sort::Bool) return l;
    Term t = transformToEqLe(l);
    for (Term y : collectUniversalVariables(t)) {
        auto it = O.find(y);
        if (it == O.end()) continue;
        auto [a, r] = it->second;
        auto [c0, r0] = linearizeTerm(db_.ithChild(t, 0), y);
        auto [c1, r1] = linearizeTerm(db_.ithChild(t, 1), y);
        // G is the left side minus the right side, multiplied by a, with a * y replaced by -r. For
        // y <= 5 with a = 2 and r = -6, G is 2 * (0 - 5) - 1 * -6 = -4, and G <= 0 agrees with y =
        // 3.
        Term G = db_.addMinus(db_.addTimes(a, db_.addMinus(r0, r1)), db_.addTimes(db_.addMinus(c0, c1), r));
        Term zero = db_.addNum(0);
        Term positive = db_.addGt(a, zero), negative = db_.addLt(a, zero);
        // A negative a turns the inequality round, hence G >= 0 in the second case. The equality
        // is split as well, so that both results are an "or" of two pairs, as the loop below
        // expects.
        Term out = is(db_, t, sym::Eq)
                       ? db_.addOr(db_.addAnd(db_.addEq(G, zero), positive), db_.addAnd(db_.addEq(G, zero), negative))
                       : db_.addOr(db_.addAnd(db_.addLe(G, zero), positive), db_.addAnd(db_.addGe(G, zero), negative));
        // The other variables of the literal are substituted in the parts that now hold them.
        std::vector<Term> parts;
        for (int i = 0; i < db_.arity(out); ++i) {
            Term conj = db_.ithChild(out, i);
            // The first child of each pair holds G and may still contain open variables; the
            // second is the condition on the sign of a and is kept as it is.
            parts.push_back(db_.addAnd(substituteLinearConstraint(db_.ithChild(conj, 0), O), db_.ithChild(conj, 1)));
        }
        return db_.addOr(parts);
    }
    return t;
}

// Handles the first child as a literal and recurses on the second, following the chain built in
// run. The depth grows with the length of the clause, hence the stack check. A term that isn't an
// "and" ends the chain and is returned unchanged.
Term EquationsRefinement::substituteConjunction(Term N, const OpenEquations& O) {
    guardStack();
    if (!is(db_, N, sym::And)) return N;
    return db_.addAnd(substituteLinearConstraint(db_.ithChild(N, 0), O), substituteConjunction(db_.ithChild(N, 1), O));
}

}  // namespace sindral
