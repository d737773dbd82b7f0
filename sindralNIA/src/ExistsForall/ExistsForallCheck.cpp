// The check of an EA_NIA script by Farkas tables or by equations.

#include "sindral/ExistsForall/ExistsForallCheck.hpp"

#include "sindral/ExistsForall/EAPreprocessing.hpp"
#include "sindral/ExistsForall/EquationsRefinement.hpp"
#include "sindral/ExistsForall/LinearExpression.hpp"

#include "support/Stack.hpp"
#include "support/TempFile.hpp"

#include <chrono>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace sindral {

namespace {

bool is(const TermsDB& db, Term t, int code) { return db.codeTopSymbol(t) == code; }

// A quantifier keeps its bound variables as the first children and its body as the last, which is
// why the loops over bound variables stop at arity - 1. A term without a quantifier is its own
// body.
Term bodyOf(const TermsDB& db, Term t) { return is(db, t, sym::ForAll) ? db.ithChild(t, db.arity(t) - 1) : t; }

// A 0-ary term or its negation: a literal that stays in the clause beside the table.
bool isPropositional(const TermsDB& db, Term l) {
    // One negation is looked through and what remains must be 0-ary: not p passes, while not (x <=
    // 1) leaves a comparison with two children and goes to the table. A universal variable cannot
    // be taken for such a literal, because translateByFarkas has by then refused every universal
    // that is not Int or Real.
    if (is(db, l, sym::Not)) l = db.ithChild(l, 0);
    return db.arity(l) == 0;
}

// Whether t mentions a term of the set.
bool mentions(const TermsDB& db, Term t, const std::set<Term>& set) {
    std::vector<Term> stack{t};
    std::set<Term> seen;
    while (!stack.empty()) {
        Term x = stack.back();
        stack.pop_back();
        // Terms share their parts, so each part is expanded once; without this check a part
        // reached along many paths would be walked once per path.
        if (!seen.insert(x).second) continue;
        if (db.arity(x) == 0 && set.count(x)) return true;
        for (int i = 0; i < db.arity(x); ++i) stack.push_back(db.ithChild(x, i));
    }
    return false;
}

}  // namespace

// ---- The common start --------------------------------------------------------------------------

ExistsForallProblem prepareExistsForall(TermsDB& db, const std::vector<WeightedFormula>& formulas) {
    ExistsForallProblem p;
    p.processed = EA::preprocessExistsForAll(db, formulas);
    // The universals of all formulas are gathered before any body is walked. The walk below files
    // a constant as existential when it is not in this set, so a single pass would misfile a
    // variable bound only by a later formula.
    for (const auto& [t, w] : p.processed)
        if (is(db, t, sym::ForAll))
            for (int i = 0; i + 1 < db.arity(t); ++i) p.universals.insert(db.ithChild(t, i));
    // The set is shared by all formulas, so a part that occurs in several of them is walked once
    // for the whole problem.
    std::set<Term> seen;
    for (const auto& [t, w] : p.processed) {
        std::vector<Term> stack{bodyOf(db, t)};
        while (!stack.empty()) {
            Term x = stack.back();
            stack.pop_back();
            if (!seen.insert(x).second) continue;
            if (db.arity(x) == 0) {
                // Numbers, decimals, true and false are no constants of the problem.
                if (!db.isFunctionSymbolPredefined(db.codeTopSymbol(x)) && !p.universals.count(x))
                    p.existentials.insert(x);
                continue;
            }
            for (int i = 0; i < db.arity(x); ++i) stack.push_back(db.ithChild(x, i));
        }
    }
    return p;
}

// ---- The Farkas route --------------------------------------------------------------------------

GLiteral rowOfNegation(TermsDB& db, Term literal, const std::set<Term>& existentials) {
    // A clause holds for all values of the universals exactly when the negations of its literals
    // cannot hold together, so each literal gives the row of its negation. Over Int, x <= 5 is
    // negated to 5 + 1 <= x and read as -x + 6 <= 0, that is coefficient -1 for x and the
    // independent term 6.
    Term n = is(db, literal, sym::Not) ? GLiteral::normalizeTerm(db, db.ithChild(literal, 0))
                                       : GLiteral::normalizeTerm(db, db.addNot(literal));
    GLiteral row;
    row.termsDB = &db;
    row.independentTerm = db.addNum(0);
    switch (db.codeTopSymbol(n)) {
        // A true negation gives 0 = 0, which constrains nothing. A false one gives 0 < 0: its row
        // alone fulfils the table, with the sum 0 and a non-zero multiplier on a strict row.
        case sym::True: row.relation = GLiteral::Equal; return row;
        case sym::False: row.relation = GLiteral::Less; return row;
        case sym::Le: row.relation = GLiteral::LessEqual; break;
        case sym::Eq: row.relation = GLiteral::Equal; break;
        case sym::Lt: row.relation = GLiteral::Less; break;
        // Ge and Gt do not arrive here, since normalizeTerm turns them into Le and Lt. What does
        // arrive is, for example, a negated equality, which no single row expresses; the relation
        // -1 tells the caller that there is no row.
        default: row.relation = -1; return row;
    }
    // An equality between Booleans is an equivalence and has no linear sides to read.
    if (db.sortOfTerm(db.ithChild(n, 0)) == sort::Bool) {
        row.relation = -1;
        return row;
    }
    LinearExpression s = LinearExpression::makeFromTerm(db, db.ithChild(n, 0), existentials);
    LinearExpression t = LinearExpression::makeFromTerm(db, db.ithChild(n, 1), existentials);
    row.coefficients = s.coefficients;
    // Both sides move to the left: the row is s - t compared with 0, so a variable that occurs
    // only on the right enters with its coefficient negated.
    for (const auto& [v, d] : t.coefficients) {
        auto it = row.coefficients.find(v);
        if (it == row.coefficients.end()) row.coefficients.emplace(v, db.addMinus(d));
        else it->second = db.addMinus(it->second, d);
    }
    row.independentTerm = db.addMinus(db.addPlus(db.addNum(0), s.independentTerm), t.independentTerm);
    return row;
}

// Replaces each quantified clause by the claim that multipliers exist which refute its negated
// rows; the result has no universal variable left, and formulas without a quantifier pass
// unchanged. A non-empty unsupported makes the rest of the result meaningless. With exact false
// the tables are sufficient but not necessary: a model still counts, an unsatisfiable result does
// not.
FarkasTranslation translateByFarkas(TermsDB& db, const ExistsForallProblem& problem) {
    FarkasTranslation out;
    for (Term u : problem.universals) {
        int s = db.sortOfTerm(u);
        if (s != sort::Int && s != sort::Real) {
            out.unsupported = "a universal variable of sort " + db.sortName(s);
            return out;
        }
        // The tables reason over the reals. The rows 1 - 2x <= 0 and 2x - 1 <= 0 have no integer
        // solution but have the real one 1/2, so no multipliers refute them although the clause
        // holds over Int.
        if (s == sort::Int) out.exact = false;
    }
    // One generator serves all clauses, because its table counter is what keeps the multiplier
    // names of different tables apart.
    FarkasGenerator generator(db);
    for (const auto& [t, w] : problem.processed) {
        if (!is(db, t, sym::ForAll)) {
            out.formulas.emplace_back(t, w);
            continue;
        }
        EA::ClauseList clauses;
        EA::addCNFToVector(db, bodyOf(db, t), clauses);
        // The equalities have to be split before the rows are built: an equality literal negates
        // to a disequality, for which rowOfNegation gives no row.
        EA::splitEqualitiesInCNF(db, clauses);
        for (const EA::Clause& clause : clauses) {
            std::vector<Term> literals;
            std::vector<GLiteral> rows;
            for (Term l : clause) {
                if (isPropositional(db, l)) {
                    // The literal holds no universal variable, so it can leave the quantifier:
                    // "for all x, p or C" is the same as "p or for all x, C".
                    literals.push_back(l);
                    continue;
                }
                GLiteral row;
                try {
                    // The multiplication of linear expressions throws the domain_error when both
                    // factors have variable columns, as in x * y with both universal.
                    row = rowOfNegation(db, l, problem.existentials);
                } catch (const std::domain_error&) {
                    out.unsupported = "a universal part that is not linear in the universal variables";
                    return out;
                }
                if (row.relation < 0) {
                    out.unsupported = "a literal that is no comparison of numbers: " + db.term2SMTLIB2string(l);
                    return out;
                }
                // Every universal variable must sit in a column: one inside a coefficient, the
                // independent term or a quotient would stand free in the table.
                bool leaks = mentions(db, row.independentTerm, problem.universals);
                for (const auto& [v, c] : row.coefficients) {
                    leaks = leaks || mentions(db, c, problem.universals);
                    // Columns of other terms (applications, if-then-else) are taken as universal:
                    // sufficient, no longer exact.
                    if (!problem.universals.count(v)) out.exact = false;
                }
                if (leaks) {
                    out.unsupported = "a universal variable outside a linear position";
                    return out;
                }
                rows.push_back(std::move(row));
            }
            // A clause of propositional literals alone gets no table. A table over no rows would
            // only add the condition 0 > 0.
            if (!rows.empty()) {
                std::vector<Term> scratch;
                literals.push_back(generator.createTable(rows, scratch));
            }
            out.formulas.emplace_back(db.addOr(literals), w);
        }
    }
    return out;
}

// ---- The check ---------------------------------------------------------------------------------

namespace {

ExistsForallAnswer unknown(std::string reason) {
    ExistsForallAnswer a;
    a.answer.status = Answer::NoSolutionFound;
    a.reasonUnknown = std::move(reason);
    return a;
}

ExistsForallAnswer check(TermsDB& db, ArithmeticSolver& solver, const std::vector<WeightedFormula>& formulas,
                         bool equationsRoute, double timeLimit) {
    auto start = std::chrono::steady_clock::now();
    ExistsForallProblem problem;
    try {
        // The exceptions of the preparation have to pass through runOnLargeStack to reach the
        // handlers below, which turn them into an answer without a solution instead of an error
        // for the caller.
        support::runOnLargeStack([&] { problem = prepareExistsForall(db, formulas); });
    } catch (const DistributionLimitExceeded&) {
        return unknown("incomplete");
    } catch (const UnsupportedQuantifier&) {
        return unknown("incomplete");
    }
    if (equationsRoute) {
        EquationsRefinement refinement(db, solver, problem);
        Answer a;
        support::runOnLargeStack([&] { a = refinement.run(timeLimit); });
        return {a, ""};
    }
    FarkasTranslation translation;
    try {
        support::runOnLargeStack([&] { translation = translateByFarkas(db, problem); });
    } catch (const DistributionLimitExceeded&) {
        return unknown("incomplete");
    }
    if (!translation.unsupported.empty()) return unknown("incomplete");
    // The script of the solved problem, for whoever debugs a run: in a folder of this check
    // alone, gone when the check ends, whichever way it ends.
    support::TempDir folder("sindralNIA-ea-" + std::to_string(::getpid()) + "-");
    db.writeWeightedFormulaToSMTLIB2File(translation.formulas, folder.file("output.smt2"), "", "", "");
    // The time limit counts from the start of the check: the translation has used some of it.
    double left = timeLimit;
    // A limit of zero or less is handed on as it stands. A positive one is reduced, for example
    // from 10 to 7 after 3 seconds of translation, and a used-up one ends here, so that the solver
    // never receives it as a number that is zero or negative.
    if (timeLimit > 0) {
        left -= std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (left <= 0) {
            ExistsForallAnswer late;
            late.answer.status = Answer::NoSolutionFound;
            late.answer.timeLimitReached = true;
            return late;
        }
    }
    ExistsForallAnswer result{solver.solveNonLinear(db, translation.formulas, left), ""};
    // An unsatisfiable translation only shows that no multipliers exist. If the tables were not
    // exact, the original clauses may still hold, so the result is withdrawn; a model is kept in
    // either case.
    if (result.answer.isUnsat() && !translation.exact) return unknown("incomplete");
    return result;
}

}  // namespace

ExistsForallAnswer solveExistsForall(TermsDB& db, ArithmeticSolver& solver, const std::vector<WeightedFormula>& formulas,
                                     bool equationsRoute, double timeLimit) {
    // Whatever the check declares (names, Skolem constants, multipliers) ends with it; the model
    // of the last solve survives by name.
    db.setBTPoint();
    ExistsForallAnswer a;
    try {
        a = check(db, solver, formulas, equationsRoute, timeLimit);
    } catch (...) {
        // The order matters: lastId is read after the backtrack, when it is the last term that
        // survives, and the solver then drops what it knows of later ids. The normal exit below
        // does the same, so the backtrack point is released on both ways out.
        db.backtrack();
        solver.forgetTermsBeyond(db.lastId());
        throw;
    }
    db.backtrack();
    solver.forgetTermsBeyond(db.lastId());
    return a;
}

}  // namespace sindral
