// The Farkas translation of random exists-forall problems judged by z3: whenever the
// quantifier-free problem is satisfiable, the quantified one is, and every model of the
// translation, restricted to the existential constants, makes the universal part true; over
// real universal variables the two are equisatisfiable.

#include "sindral/ExistsForall/ExistsForallCheck.hpp"
#include "sindral/SMTLIB/Parser.hpp"
#include "suite/ExistsForallProblems.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace sindral;

namespace {

// The translation as an SMT-LIB 2 script for z3, or "" when the route declines the problem.
std::string translated(const suite::ea::Problem& p) {
    // The problem takes the same path as a user's script: read into a fresh store, prepared by
    // prepareExistsForall, then passed to translateByFarkas. Each call has its own solver, so
    // names made for one problem cannot reach another.
    std::ostringstream out, err;
    SMTLIBSolver solver(out, err);
    std::istringstream in("(set-option :print-success false)" + p.script());
    smtlib2_parse(in, solver);
    TermsDB& db = solver.terms();
    FarkasTranslation t = translateByFarkas(db, prepareExistsForall(db, solver.assertions()));
    if (!t.unsupported.empty()) return "";
    // Constants the translation mentions, which the script has to declare before its assertions.
    // The set holds each one once, even when several formulas use it, since a repeated declare-fun
    // would be an error in z3.
    std::set<Term> constants;
    for (const auto& [f, w] : t.formulas) {
        std::vector<Term> stack{f};
        std::set<Term> seen;
        while (!stack.empty()) {
            Term x = stack.back();
            stack.pop_back();
            // Terms share subterms, so without this test a shared one would be walked again for
            // each path that leads to it.
            if (!seen.insert(x).second) continue;
            if (db.arity(x) == 0 && !db.isFunctionSymbolPredefined(db.codeTopSymbol(x))) constants.insert(x);
            for (int i = 0; i < db.arity(x); ++i) stack.push_back(db.ithChild(x, i));
        }
    }
    std::string script = p.declarations;
    for (Term c : constants) {
        const std::string& n = db.topSymbol(c);
        // The script already starts with the problem's own declarations, so these four names are
        // left out here; the rest, such as multipliers, are declared with the sort the store gives
        // them.
        if (n == "a" || n == "b" || n == "u" || n == "v") continue;
        script += "(declare-fun " + TermsDB::string2SMTLIB2(n) + " () " + db.sortName(db.sortOfTerm(c)) + ")\n";
    }
    for (const auto& [f, w] : t.formulas) script += "(assert " + db.term2SMTLIB2string(f) + ")\n";
    return script;
}

}  // namespace

TEST(ExistsForallOracle, FarkasTranslationAgainstZ3) {
    suite::ea::Generator generator(20261218);
    std::vector<suite::ea::Problem> problems;
    std::vector<std::string> translations, originals;
    for (int i = 0; i < 120; ++i) {
        suite::ea::Problem p = generator.next();
        std::string t = translated(p);
        ASSERT_FALSE(t.empty()) << p.script();
        problems.push_back(p);
        // The values are asked for in the same run as the check. They mean something only after
        // "sat", so they are read in that branch alone.
        translations.push_back(t + "(check-sat)\n(get-value (a b u v))\n");
        originals.push_back(p.script("ALL") + "(check-sat)\n");
    }
    std::vector<std::string> tAnswers = suite::ea::runZ3(translations, 3000);
    std::vector<std::string> oAnswers = suite::ea::runZ3(originals, 3000);

    std::vector<std::string> fixedChecks;
    std::vector<std::size_t> fixedOf;
    bool someSat = false, someExactUnsat = false;
    for (std::size_t i = 0; i < problems.size(); ++i) {
        std::string t = suite::ea::answerOf(tAnswers[i]), o = suite::ea::answerOf(oAnswers[i]);
        if (t == "sat") {
            someSat = true;
            // Compared with "unsat" and not required to be "sat": z3 may give up on the quantified
            // problem, and no answer is no contradiction.
            EXPECT_NE(o, "unsat") << "translation satisfiable, problem not:\n" << problems[i].script();
            // Builds the second half of the check: the original quantified problem with the four
            // constants pinned to the model's values. A model with a = 2 adds (assert (= a 2)).
            std::string fixed = problems[i].script("ALL");
            for (const char* n : {"a", "b", "u", "v"}) {
                std::string value = suite::ea::valueOf(tAnswers[i], n);
                ASSERT_FALSE(value.empty()) << n << " in " << tAnswers[i];
                fixed += std::string("(assert (= ") + n + " " + value + "))\n";
            }
            fixedChecks.push_back(fixed + "(check-sat)\n");
            fixedOf.push_back(i);
        } else if (t == "unsat" && problems[i].realUniversals) {
            // Over integer universals "unsat" proves nothing, hence the condition on
            // realUniversals. For example, 2x != 1 holds for every integer x, but Farkas
            // multipliers reason over the reals, where x = 1/2 breaks it.
            someExactUnsat = true;
            EXPECT_NE(o, "sat") << "translation over real universals unsatisfiable, problem not:\n"
                                << problems[i].script();
        }
    }
    std::vector<std::string> fixedAnswers = suite::ea::runZ3(fixedChecks, 10000);
    // Stricter than the comparison above: with the constants pinned, anything but "sat" fails, an
    // undecided answer included.
    for (std::size_t k = 0; k < fixedChecks.size(); ++k)
        EXPECT_EQ(suite::ea::answerOf(fixedAnswers[k]), "sat")
            << "a model of the translation violates the problem:\n" << fixedChecks[k];
    // Both directions were exercised.
    EXPECT_TRUE(someSat);
    EXPECT_TRUE(someExactUnsat);
}
