// The simplex solver's pieces: normal forms of constraints, the atom abstraction, and the solver
// inside the SAT engine on problems that force pivots, conflicts, gcd failures and branching,
// with its invariants checked after every search.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include <gmpxx.h>

#include "TermStore.hpp"
#include "sindral/SATEngine/SATSolver.hpp"
#include "sindral/LinearArithmetic/DebugFiles.hpp"
#include "sindral/LinearArithmetic/Solver.hpp"
#include "support/Fatal.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

using namespace sindral;
using LA::Constraint;
using LA::Rational;
using LA::XRational;

namespace {

Rational frac(int n, int d) { return Rational(LA::Integer(n), LA::Integer(d)); }

Constraint make(std::vector<std::pair<Rational, int>> terms, LA::Relation rel, Rational constant) {
    Constraint c;
    for (auto& [coefficient, variable] : terms) c.coefficients.insert(coefficient, variable);
    c.relation = rel;
    c.constant = constant;
    return c;
}

template <class T> LA::Vec<T> vec_of(std::initializer_list<T> items) {
    LA::Vec<T> v;
    for (const T& x : items) v.push(x);
    return v;
}

std::string show(const Constraint& c) {
    std::ostringstream out;
    out << c;
    return out.str();
}

}  // namespace

TEST(SimplexConstraint, NormalFormsAndTightening) {
    LA::Vec<std::string> names = vec_of<std::string>({"???", "o", "x", "y"});
    LA::Variable::var_names = &names;
    struct Case {
        const char* name;
        Constraint c;
        std::string normalised, strengthened;
    };
    const Case cases[] = {
        {"coprime, ordered by decreasing variable", make({{2, 2}, {4, 3}}, LA::LE, 7),
         " x + 2 * y <= 7/2", " x + 2 * y <= 3"},
        {"fractions scaled by the lcm", make({{frac(1, 2), 2}, {frac(1, 3), 3}}, LA::LT, 1),
         " 3 * x + 2 * y < 6", " 3 * x + 2 * y <= 5"},
        {"sign kept", make({{-3, 2}}, LA::LE, 5), " - x <= 5/3", " - x <= 1"},
        {"strict integer constant", make({{1, 2}}, LA::LT, 3), " x < 3", " x <= 2"},
        {"strict fraction", make({{2, 2}}, LA::LT, 5), " x < 5/2", " x <= 2"},
        {"negative fraction floors down", make({{2, 2}}, LA::LE, -1), " x <= (-1/2)", " x <= (-1)"},
    };
    for (const Case& k : cases) {
        Constraint c = k.c;
        c.normalize();
        EXPECT_TRUE(c.is_normalized()) << k.name;
        EXPECT_EQ(show(c), k.normalised) << k.name;
        c.strengthen();
        EXPECT_EQ(show(c), k.strengthened) << k.name;
    }
    Constraint sum = make({{1, 2}, {1, 3}}, LA::LE, 3), twice = sum;
    twice.negate();
    EXPECT_EQ(show(twice), " - y - x < (-3)");
    // The SMT-LIB form of the self-checks.
    LA::output_format = 1;
    EXPECT_EQ(show(twice), "( <  ( +(~ y)(~ x))   (~ 3)) ");
    EXPECT_EQ(show(make({{2, 3}, {1, 2}}, LA::LE, frac(7, 2))), "( <=  ( + x (* 2 y))   (/ 7 2)) ");
    EXPECT_EQ(show(make({{-1, 2}}, LA::LE, frac(-1, 2))), "( <=  ( +(~ x))   (~ (/ 1 2))) ");
    EXPECT_EQ(show(Constraint()), "( <=  0  0) ");
    LA::output_format = 0;
    EXPECT_EQ(show(Constraint()), "0 <= 0");
    LA::Variable::var_names = nullptr;
    twice.negate();
    EXPECT_EQ(twice, sum);
    Constraint empty;
    LA::Integer den(7), num(9);
    empty.normalize(den, num);
    EXPECT_EQ(den, LA::Integer(7));
    EXPECT_TRUE(empty.takes_integer_values(LA::Vec<LA::Sort>()));
    EXPECT_FALSE(make({{1, 5}}, LA::LE, 0).takes_integer_values(vec_of({LA::INT, LA::INT})));
    // x < 2 at x = 2 - δ holds for δ = 1/2, at x = 2 it does not.
    std::vector<LA::XRational> values(3);
    values[2] = LA::XRational(Rational(2), Rational(-1));
    Rational half = frac(1, 2);
    EXPECT_TRUE(make({{1, 2}}, LA::LT, 2).eval(values, half));
    values[2] = LA::XRational(2);
    EXPECT_FALSE(make({{1, 2}}, LA::LT, 2).eval(values, half));
}

namespace {

struct Store : test::TermStore {
    explicit Store(int logicCode = logic::QF_LIA) : TermStore(logicCode, {sort::Bool, sort::Int, sort::Real}) {}
    Term num(int n) { return db.addNum(n); }
};

}  // namespace

// Atoms with one meaning meet on one SAT variable, with the polarity of their orientation.
TEST(SimplexConstraint, AtomsShareLiterals) {
    Store s(logic::QF_LIRA);
    Term x = s.var("x", sort::Int), r = s.var("r", sort::Real), y = s.var("y", sort::Int);
    TermsDB& db = s.db;
    LA::Constraint_database cdb;
    EXPECT_EQ(cdb.num_variables(), 2);
    EXPECT_EQ(cdb.variable_names[1], LA::Constraint_database::OBJ_NAME);
    struct Case { const char* name; Term atom; int fresh; Lit expected; };
    const Case cases[] = {
        {"x <= 3", db.addLe(x, s.num(3)), 10, 21},
        {"x < 4", db.addLt(x, s.num(4)), 11, 21},
        {"x >= 4", db.addGe(x, s.num(4)), 11, 20},
        {"x > 3", db.addTerm(sym::Gt, x, s.num(3)), 11, 20},
        {"2x <= 3 is x <= 1", db.addLe(db.addTimes(s.num(2), x), s.num(3)), 11, 23},
        {"r <= 3", db.addLe(r, s.num(3)), 12, 25},
        {"r > 3", db.addTerm(sym::Gt, r, s.num(3)), 13, 24},
        {"r >= 3 is new", db.addGe(r, s.num(3)), 13, 27},
        {"r < 3", db.addLt(r, s.num(3)), 14, 26},
        {"x + (-x) <= 3 is true", db.addLe(db.addPlus(x, db.addMinus(x)), s.num(3)), 14, 3},
        {"0 < 0 is false", db.addLt(s.num(0), s.num(0)), 14, 2},
        {"x*y is not linear", db.addLe(db.addTimes(x, y), s.num(1)), 14, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(cdb.abstract_literal(db, c.atom, c.fresh), c.expected) << c.name;
    EXPECT_EQ(cdb.variable("x"), 2);
    cdb.update_objective(21, Rational(7));
    EXPECT_EQ(show(cdb.constraint_of(21)), " x <= 7");
    EXPECT_EQ(show(cdb.constraint_of(20)), " - x <= (-8)");
    struct Printed { Lit l; const char* text; };
    for (const Printed& p : {Printed{3, "true"}, Printed{2, "false"}, Printed{25, " r <= 3"}, Printed{24, " - r < (-3)"}}) {
        std::ostringstream out;
        cdb.print(out, p.l);
        EXPECT_EQ(out.str(), p.text);
    }
    // The tables find every stored constraint and literal, the moved one under its new constant.
    for (int k = 0; k < cdb.constraints.size(); ++k) {
        ASSERT_NE(cdb.constraint_table.find(cdb.constraints[k]), nullptr) << k;
        EXPECT_EQ(*cdb.constraint_table.find(cdb.constraints[k]), k);
        EXPECT_EQ(*cdb.literal_table.find(cdb.literals[k]), k);
    }
    EXPECT_EQ(cdb.constraint_table.size, cdb.constraints.size());
    EXPECT_EQ(cdb.literal(make({{1, 2}}, LA::LE, 7), 40), 21);
    EXPECT_EQ(cdb.literal(make({{1, 2}}, LA::LE, 3), 40), 81) << "the old constant is no longer stored";
    // Relation symbols by their first two characters.
    struct Symbol { const char* text; int code; };
    for (const Symbol& c : {Symbol{"<", 4}, Symbol{"<=", 5}, Symbol{">", 0}, Symbol{">=", 2}, Symbol{"<=>", 5},
                            Symbol{"=", -1}, Symbol{"", -1}, Symbol{"x<", -1}})
        EXPECT_EQ(LA::parse_predicate_symbol(c.text), c.code) << c.text;
}

namespace {

// A SAT engine with the simplex solver over unit atoms (and optional clauses of atoms).
struct Problem {
    Store store;
    SATSolver sat{1 << 22};
    LA::Solver* simplex = nullptr;
    std::vector<Term> atoms;

    explicit Problem(int logicCode) : store(logicCode) {
        sat.setTheoryFactory([this](SATSolver& s) {
            auto p = std::make_unique<LA::Solver>(s);
            simplex = p.get();
            return p;
        });
    }
    // Clauses of atoms (by index into atoms, negative for the negation, 1-based).
    int solve(const std::vector<std::vector<int>>& clauses, bool integers) {
        prepare(clauses, integers);
        EXPECT_TRUE(sat.solve(1, 0));
        EXPECT_TRUE(simplex->ok());
        return sat.status();
    }
    // The engine and the solver with every atom known and no search yet; the atoms' literals.
    std::vector<Lit> prepare(const std::vector<std::vector<int>>& clauses, bool integers) {
        sat.reset(1);
        sat.tSolverReset();
        sat.notifyTermsDataBase(&store.db);
        sat.selectSolver(integers ? SATSolver::LAInteger : SATSolver::LARational);
        std::vector<Lit> lit;
        int next = 2;
        for (Term a : atoms) {
            Lit l = sat.abstractLiteral(store.db, a, next);
            if (int(litVar(l)) == next) ++next;
            lit.push_back(l);
        }
        sat.initializeTSolverAfterParsing(next - 1);
        sat.addNewVars(next - 1 - int(sat.numVars()));
        for (const auto& c : clauses) {
            for (int d : c) sat.addInputLiteral(d > 0 ? lit[size_t(d - 1)] : negLit(lit[size_t(-d - 1)]));
            sat.addInputLiteral(0);
        }
        sat.initAfterFormulaRead();
        return lit;
    }
};

// Forces one form of the tableau on the solvers made while it lives.
class TableauForm {
public:
    explicit TableauForm(const char* form) { setenv("SINDRAL_TABLEAU_FORM", form, 1); }
    ~TableauForm() { unsetenv("SINDRAL_TABLEAU_FORM"); }
    TableauForm(const TableauForm&) = delete;
    TableauForm& operator=(const TableauForm&) = delete;
};

}  // namespace

TEST(SimplexSolver, AnswersOnSmallProblems) {
    struct Case { const char* name; int logicCode; int status; bool cuts; };
    // Each case builds its atoms from the two or three variables below, all asserted as units.
    const Case cases[] = {
        {"2x + 2y = 3 has no integer solution (gcd)", logic::QF_LIA, 0, false},
        {"2x + 2y = 3 over the reals", logic::QF_LRA, 1, false},
        {"3x + 5y = 7, 0 <= x, y <= 10 needs cuts", logic::QF_LIA, 1, true},
        {"x + y > 1, x - y < 0, y < 1/2 over the integers", logic::QF_LIA, 0, false},
        {"strict cycle x < y < z < x", logic::QF_LRA, 0, false},
        {"2x - y = 0 with y fixed at 3: a cut without variables", logic::QF_LIA, 0, true},
        {"3x + 5y >= 2, 5x + 3y <= 4, 0 <= x, y <= 3 needs cuts", logic::QF_LIA, 1, true},
    };
    const bool z3 = support::findProgram("z3").has_value();
    for (int run = 0; run < 2 * int(std::size(cases)); ++run) {
        const Case& c = cases[run / 2];
        const char* form = run % 2 ? "sparse" : "dense";
        SCOPED_TRACE(form);
        TableauForm forced(form);
        Problem p(c.logicCode);
        int s = c.logicCode == logic::QF_LRA ? sort::Real : sort::Int;
        TermsDB& db = p.store.db;
        Term x = p.store.var("x", s), y = p.store.var("y", s), z = p.store.var("z", s);
        auto sum = [&](int a, Term u, int b, Term v) { return db.addPlus(db.addTimes(p.store.num(a), u), db.addTimes(p.store.num(b), v)); };
        std::string name = c.name;
        if (name.rfind("2x + 2y", 0) == 0) {
            p.atoms = {db.addLe(sum(2, x, 2, y), p.store.num(3)), db.addGe(sum(2, x, 2, y), p.store.num(3))};
        } else if (name.rfind("3x + 5y", 0) == 0) {
            p.atoms = {db.addLe(sum(3, x, 5, y), p.store.num(7)), db.addGe(sum(3, x, 5, y), p.store.num(7)),
                       db.addGe(x, p.store.num(0)), db.addGe(y, p.store.num(-10)), db.addLe(y, p.store.num(10))};
        } else if (name.rfind("2x - y", 0) == 0) {
            p.atoms = {db.addLe(sum(2, x, -1, y), p.store.num(0)), db.addGe(sum(2, x, -1, y), p.store.num(0)),
                       db.addGe(y, p.store.num(3)), db.addLe(y, p.store.num(3))};
        } else if (name.rfind("3x + 5y >= 2", 0) == 0) {
            p.atoms = {db.addGe(sum(3, x, 5, y), p.store.num(2)), db.addLe(sum(5, x, 3, y), p.store.num(4)),
                       db.addGe(x, p.store.num(0)), db.addGe(y, p.store.num(0)), db.addLe(x, p.store.num(3)),
                       db.addLe(y, p.store.num(3))};
        } else if (name.rfind("x + y > 1", 0) == 0) {
            p.atoms = {db.addTerm(sym::Gt, sum(1, x, 1, y), p.store.num(1)), db.addLt(sum(1, x, -1, y), p.store.num(0)),
                       db.addLt(db.addTimes(p.store.num(2), y), p.store.num(1))};
        } else {
            p.atoms = {db.addLt(x, y), db.addLt(y, z), db.addLt(z, x)};
        }
        std::vector<std::vector<int>> units;
        for (size_t i = 1; i <= p.atoms.size(); ++i) units.push_back({int(i)});
        EXPECT_EQ(p.solve(units, c.logicCode != logic::QF_LRA), c.status) << c.name;
        EXPECT_EQ(p.simplex->cuts_made() > 0, c.cuts) << c.name;
        if (z3) {
            EXPECT_TRUE(p.simplex->ok_by_outside_solver()) << c.name;
        }
    }
}

// Definitions chained one on the next, x(i+1) = 2·x(i) + 1 with x0 >= 1: every x(i) but x0 is
// free and goes basic into an idle row of a definition. Taken in variable order, each pivot copied
// the grown row into the next one, so that the rows held n·n/2 entries of up to n bits; taken from
// the end of the chain, each pivot rewrites no other row and every row keeps its three entries.
// Either way the values are exact: x(i) = 2^(i+1) - 1.
TEST(SimplexSolver, ChainedDefinitionsKeepTheirRowsShort) {
    for (const char* form : {"dense", "sparse"})
        for (int n : {4, 40, 300}) {
            SCOPED_TRACE(std::string(form) + " " + std::to_string(n));
            TableauForm forced(form);
            Problem p(logic::QF_LIA);
            TermsDB& db = p.store.db;
            std::vector<Term> x;
            for (int i = 0; i < n; ++i) x.push_back(p.store.var("x" + std::to_string(i), sort::Int));
            p.atoms = {db.addGe(x[0], p.store.num(1))};
            for (int i = 0; i + 1 < n; ++i) {
                Term definition = db.addPlus(x[size_t(i) + 1], db.addTimes(p.store.num(-2), x[size_t(i)]));
                p.atoms.push_back(db.addLe(definition, p.store.num(1)));
                p.atoms.push_back(db.addGe(definition, p.store.num(1)));
            }
            std::vector<std::vector<int>> units;
            for (size_t i = 1; i <= p.atoms.size(); ++i) units.push_back({int(i)});
            ASSERT_EQ(p.solve(units, true), 1);
            std::ostringstream tableau;
            p.simplex->print_tableau(tableau);
            std::istringstream lines(tableau.str());
            std::string line;
            int rows = 0;
            while (std::getline(lines, line)) {
                if (line.rfind("Row ", 0) != 0 || line.rfind("Row 0\t", 0) == 0) continue;
                ++rows;
                std::istringstream words(line.substr(line.find('\t') + 1));
                int entries = 0;
                for (std::string w; words >> w;) entries += std::isalpha(static_cast<unsigned char>(w[0])) ? 1 : 0;
                EXPECT_EQ(entries, 3) << line;
            }
            EXPECT_EQ(rows, n - 1);
            mpz_class expected = 1;
            for (int i = 0; i < n; ++i) {
                expected = 2 * expected + 1;                       // 2^(i+1) - 1 after step i + 1.
                mpz_class value = (expected - 1) / 2;
                ASSERT_EQ(p.simplex->value("x" + std::to_string(i)), value.get_str()) << i;
            }
        }
}

// Bound propagation after a consistent check: the literals implied by the asserted atoms, each with
// the asserted atoms that explain it (atoms by their index; "!" marks a negated atom).
// The debug dumps of a solved problem, and the self-checks of the integer phase and of optimisation
// on a tableau whose rational optimum is known: 2x + 3y = 1 with x >= 1 over the integers puts a
// fractional value on a basic variable; over the reals x >= 1, x + y >= 3 and y <= 5 give x the least value 1.
TEST(SimplexSolver, DebugDumpsAndSelfChecks) {
    {
        Problem p(logic::QF_LRA);
        TermsDB& db = p.store.db;
        Term x = p.store.var("x", sort::Real), y = p.store.var("y", sort::Real);
        p.atoms = {db.addGe(x, p.store.num(1)), db.addGe(db.addPlus(x, y), p.store.num(3)), db.addLe(y, p.store.num(5))};
        std::vector<Lit> lit = p.prepare({}, false);
        for (Lit l : lit) p.simplex->setTrue(l);
        ASSERT_EQ(p.simplex->check_consistency(1), 0);
        const std::string obj = LA::Constraint_database::OBJ_NAME;
        std::ostringstream all;
        all << *p.simplex;
        EXPECT_EQ(all.str(), "Tableau\nRow 0\t0\nRow 1\t - s0 + x + y\n"
                             "Basis\nRow 1 has basic variable x\n"
                             "Bounds\n-oo\t<=\t" + obj + "\t<=\t+oo\n1\t<=\tx\t<=\t+oo\n-oo\t<=\ty\t<=\t5\n3\t<=\ts0\t<=\t+oo\n"
                             "Solution\n" + obj + "\t-->\t0\nx\t-->\t3\ny\t-->\t0\ns0\t-->\t3\n"
                             "Constraints\n - x <= (-1)\n - x - y <= (-3)\n y <= 5\n");
        std::ostringstream cuts;
        p.simplex->print_cuts(cuts);
        EXPECT_EQ(cuts.str(), "Cuts\n<unavailable>\n");
        EXPECT_EQ(p.simplex->statistics_row_size(), 3);
        EXPECT_EQ(p.simplex->statistics_propagable(), 1);
        XRational opt;
        ASSERT_TRUE(p.simplex->optimize(2, opt));
        EXPECT_EQ(opt, XRational(1));
        if (support::findProgram("z3")) {
            struct Claim { XRational value; bool holds; };
            for (const Claim& c : {Claim{XRational(1), true}, Claim{XRational(0), false}, Claim{XRational(2), false}})
                EXPECT_EQ(p.simplex->ok_optimality(2, c.value), c.holds) << c.value;
        }
    }
    {
        Problem p(logic::QF_LIA);
        TermsDB& db = p.store.db;
        Term x = p.store.var("x", sort::Int), y = p.store.var("y", sort::Int);
        Term sum = db.addPlus(db.addTimes(p.store.num(2), x), db.addTimes(p.store.num(3), y));
        p.atoms = {db.addLe(sum, p.store.num(1)), db.addGe(sum, p.store.num(1)), db.addGe(x, p.store.num(1))};
        std::vector<Lit> lit = p.prepare({}, true);
        for (Lit l : lit) p.simplex->setTrue(l);
        ASSERT_EQ(p.simplex->check_consistency(1), 0) << "the rational phase alone";
        std::vector<int> rows = p.simplex->non_integer_rows();
        ASSERT_EQ(rows.size(), 1u);
        struct Claim { const char* name; std::vector<int> rows; bool holds; };
        const Claim claims[] = {
            {"the fractional row", rows, true},
            {"nothing", {}, false},
            {"the row twice", {rows[0], rows[0]}, false},
            {"the placeholder row", {0, rows[0]}, false},
        };
        for (const Claim& c : claims) EXPECT_EQ(p.simplex->ok_non_integer(c.rows), c.holds) << c.name;
        p.simplex->repair_non_basic_variables_not_assigned_to_rational_bounds();
        EXPECT_TRUE(p.simplex->ok());
        EXPECT_TRUE(p.simplex->ok_non_integer(p.simplex->non_integer_rows()));
        EXPECT_GE(p.simplex->check_consistency(0), 0) << "x = 2, y = -1 is a solution";
    }
}

TEST(SimplexSolver, PropagatesImpliedBoundsWithExplanations) {
    struct Case {
        const char*       name;
        std::vector<int>  asserted;      // Atoms set true, in order.
        std::map<std::string, std::set<std::string>> implied;   // Atom -> its explanation.
    };
    // Atoms over the integers x, y: the index in this list names them.
    const std::vector<std::string> names = {"x >= 3", "x + y <= 10", "y <= 7", "y <= 8", "y <= 6", "x >= 5",
                                            "x >= 2", "x >= 4", "x >= 7", "x <= 3", "y >= 1", "x <= 9"};
    const Case cases[] = {
        {"a row with one entry free bounds it", {0, 1},
         {{"y <= 7", {"x >= 3", "x + y <= 10"}}, {"y <= 8", {"x >= 3", "x + y <= 10"}}, {"x >= 2", {"x >= 3"}}}},
        // Over the integers x >= 4 is the negation of x <= 3: one literal for both.
        {"a new bound implies the weaker ones of its variable", {5},
         {{"x >= 2", {"x >= 5"}}, {"x >= 3", {"x >= 5"}}, {"x >= 4", {"x >= 5"}}}},
        {"a row without a free entry bounds every entry", {0, 10, 1},
         {{"x <= 9", {"y >= 1", "x + y <= 10"}}, {"y <= 7", {"x >= 3", "x + y <= 10"}},
          {"y <= 8", {"x >= 3", "x + y <= 10"}}, {"x >= 2", {"x >= 3"}}}},
        {"a bound weaker than the asserted one implies nothing new", {5, 8},
         {{"x >= 2", {"x >= 7"}}, {"x >= 3", {"x >= 7"}}, {"x >= 4", {"x >= 7"}}}},
    };
    for (const Case& c : cases) {
        Problem p(logic::QF_LIA);
        TermsDB& db = p.store.db;
        Term x = p.store.var("x", sort::Int), y = p.store.var("y", sort::Int);
        auto n = [&](int k) { return p.store.num(k); };
        p.atoms = {db.addGe(x, n(3)), db.addLe(db.addPlus(x, y), n(10)), db.addLe(y, n(7)), db.addLe(y, n(8)),
                   db.addLe(y, n(6)), db.addGe(x, n(5)), db.addGe(x, n(2)), db.addGe(x, n(4)), db.addGe(x, n(7)),
                   db.addLe(x, n(3)), db.addGe(y, n(1)), db.addLe(x, n(9))};
        std::vector<Lit> lit = p.prepare({}, true);
        auto name = [&](Lit l) {
            for (std::size_t i = 0; i < lit.size(); ++i) {
                if (lit[i] == l) return names[i];
                if (negLit(lit[i]) == l) return "!" + names[i];
            }
            return std::string("?");
        };
        for (int a : c.asserted) p.simplex->setTrue(lit[std::size_t(a)]);
        ASSERT_EQ(p.simplex->checkConsistency(true), 0) << c.name;
        int k = p.simplex->theoryPropagate(1);
        std::map<std::string, std::set<std::string>> got;
        for (int i = 1; i <= k; ++i) {
            Lit l = p.simplex->ithConseq(i);
            std::set<std::string>& why = got[name(l)];
            for (int j = 1, m = p.simplex->explain(l); j <= m; ++j) why.insert(name(p.simplex->ithExplain(j)));
        }
        // The engine has not assigned the asserted atoms here; it passes over consequences it
        // has already assigned, so they are left out.
        for (int a : c.asserted) got.erase(names[std::size_t(a)]);
        EXPECT_EQ(got, c.implied) << c.name;
        EXPECT_TRUE(p.simplex->ok()) << c.name;
    }
}

// Models read the infinitesimal as a power of 1/2, halved from 1 until every asserted atom holds:
// x > 29/10 puts x at 29/10 + d, and x < 3 needs d = 1/16 (1, 1/2, 1/4 and 1/8 overshoot).
// Without strict bounds d stays 1 and the model has no fractions it need not have.
TEST(SimplexSolver, ModelsReadTheInfinitesimalAsAPowerOfAHalf) {
    struct Case {
        const char*              name;
        std::vector<std::string> atoms;      // Over the reals x, y; all asserted.
        std::string              x, y;
    };
    const Case cases[] = {
        {"x > 29/10 and x < 3", {"x > 29/10", "x < 3", "y >= 0"}, "237/80", "0"},
        {"x < 3 alone takes no infinitesimal", {"x < 3", "x >= 1", "y >= 0"}, "1", "0"},
        {"x + y > 1, x <= 0, y < 2: one halving", {"x + y > 1", "x <= 0", "y < 2", "x >= 0"}, "0", "3/2"},
        {"non-strict bounds keep d = 1", {"x + y >= 1", "x <= 0", "x >= 0"}, "0", "1"},
    };
    for (const Case& c : cases) {
        Problem p(logic::QF_LRA);
        TermsDB& db = p.store.db;
        Term x = p.store.var("x", sort::Real), y = p.store.var("y", sort::Real);
        auto q = [&](const std::string& t) {
            auto slash = t.find('/');
            if (slash == std::string::npos) return p.store.num(std::stoi(t));
            return db.addTerm(sym::Div, p.store.num(std::stoi(t.substr(0, slash))), p.store.num(std::stoi(t.substr(slash + 1))));
        };
        for (const std::string& a : c.atoms) {
            std::istringstream in(a);
            std::string lhs, rel, rhs, plus, second;
            in >> lhs >> rel;
            Term left = lhs == "x" ? x : y;
            if (rel == "+") {
                in >> second >> rel;
                left = db.addPlus(x, y);
            }
            in >> rhs;
            Term r = q(rhs);
            p.atoms.push_back(rel == "<" ? db.addLt(left, r) : rel == "<=" ? db.addLe(left, r)
                              : rel == ">" ? db.addTerm(sym::Gt, left, r) : db.addGe(left, r));
        }
        std::vector<std::vector<int>> units;
        for (size_t i = 1; i <= p.atoms.size(); ++i) units.push_back({int(i)});
        ASSERT_EQ(p.solve(units, false), 1) << c.name;
        EXPECT_EQ(p.simplex->value("x"), c.x) << c.name;
        EXPECT_EQ(p.simplex->value("y"), c.y) << c.name;
    }
}

// A consistent leaf moves a non-basic variable to 0 when its bounds allow it and the basic
// variables of its rows are real; an integer basic variable keeps it where it is. Here x reached
// 5 under x >= 5, which is backtracked; x <= 7 then allows 0, and x sits in the row of the slack of
// x + y (y bounded so that the row stays active).
TEST(SimplexSolver, ConsistentLeavesMoveNonBasicVariablesToZero) {
    struct Case { const char* name; int logicCode; int sort; std::string x; };
    const Case cases[] = {
        {"real slack: x moves to 0", logic::QF_LRA, sort::Real, "0"},
        {"integer slack: x stays at 5", logic::QF_LIA, sort::Int, "5"},
    };
    for (const Case& c : cases) {
        Problem p(c.logicCode);
        TermsDB& db = p.store.db;
        Term x = p.store.var("x", c.sort), y = p.store.var("y", c.sort);
        auto n = [&](int k) { return p.store.num(k); };
        p.atoms = {db.addGe(x, n(5)), db.addLe(x, n(7)), db.addLe(db.addPlus(x, y), n(20)), db.addGe(y, n(0))};
        std::vector<Lit> lit = p.prepare({}, c.logicCode != logic::QF_LRA);
        p.simplex->setBTPoint();
        p.simplex->setTrue(lit[0]);
        ASSERT_EQ(p.simplex->checkConsistency(true), 0) << c.name;
        ASSERT_EQ(p.simplex->value("x"), "5") << c.name;
        p.simplex->backtrack(1);
        p.simplex->setTrue(lit[1]);
        ASSERT_EQ(p.simplex->checkConsistency(true), 0) << c.name;
        EXPECT_EQ(p.simplex->value("x"), c.x) << c.name;
        EXPECT_EQ(p.simplex->value("y"), "0") << c.name;
        EXPECT_TRUE(p.simplex->ok()) << c.name;
    }
}

// Random small systems of two-variable constraints with bounds, as clauses of atoms: the answer
// agrees with an exhaustive search over the box, and every model holds.
TEST(SimplexSolver, RandomIntegerSystemsAgreeWithEnumeration) {
    std::mt19937 rng(20);
    long cuts = 0;
    const bool z3 = support::findProgram("z3").has_value();
    for (int round = 0; round < 120; ++round) {
        // Every other system with the sparse tableau.
        const char* form = round % 2 ? "sparse" : "dense";
        SCOPED_TRACE(form);
        TableauForm forced(form);
        Problem p(logic::QF_LIA);
        TermsDB& db = p.store.db;
        Term v[3] = {p.store.var("a", sort::Int), p.store.var("b", sort::Int), p.store.var("c", sort::Int)};
        struct Atom { int k[3]; int rhs; };
        std::vector<Atom> raw;
        std::uniform_int_distribution<int> coef(-3, 3), rhs(-6, 6);
        for (int i = 0; i < 6; ++i) {
            Atom a{{coef(rng), coef(rng), coef(rng)}, rhs(rng)};
            std::vector<Term> parts;
            for (int j = 0; j < 3; ++j) parts.push_back(db.addTimes(p.store.num(a.k[j]), v[j]));
            p.atoms.push_back(db.addLe(db.addPlus(parts), p.store.num(a.rhs)));
            raw.push_back(a);
        }
        for (int j = 0; j < 3; ++j) {
            p.atoms.push_back(db.addGe(v[j], p.store.num(-4)));
            p.atoms.push_back(db.addLe(v[j], p.store.num(4)));
        }
        std::vector<std::vector<int>> clauses;
        std::uniform_int_distribution<int> pick(1, 6);
        for (int i = 0; i < 4; ++i) clauses.push_back({pick(rng) * (rng() & 1 ? 1 : -1), pick(rng) * (rng() & 1 ? 1 : -1)});
        for (int i = 7; i <= 12; ++i) clauses.push_back({i});
        auto holds = [&](const int* x, int d) {
            const Atom& a = raw[size_t((d > 0 ? d : -d) - 1)];
            bool le = a.k[0] * x[0] + a.k[1] * x[1] + a.k[2] * x[2] <= a.rhs;
            return d > 0 ? le : !le;
        };
        bool expected = false;
        for (int x0 = -4; x0 <= 4 && !expected; ++x0)
            for (int x1 = -4; x1 <= 4 && !expected; ++x1)
                for (int x2 = -4; x2 <= 4 && !expected; ++x2) {
                    int x[3] = {x0, x1, x2};
                    bool all = true;
                    for (const auto& c : clauses) {
                        if (c[0] > 6) continue;
                        bool any = false;
                        for (int d : c) any = any || holds(x, d);
                        all = all && any;
                    }
                    expected = all;
                }
        int status = p.solve(clauses, true);
        cuts += p.simplex->cuts_made();
        // The last answer (a model's constraints, or the last conflict) against z3.
        if (round % 3 == 0 && z3) {
            EXPECT_TRUE(p.simplex->ok_by_outside_solver()) << "round " << round;
        }
        ASSERT_EQ(status, expected ? 1 : 0) << "round " << round;
        if (!expected) continue;
        int x[3];
        for (int j = 0; j < 3; ++j) {
            std::string text = p.simplex->value(std::string(1, char('a' + j)));   // 5 or (-5)
            x[j] = text[0] == '(' ? std::stoi(text.substr(1, text.size() - 2)) : std::stoi(text);
        }
        for (const auto& c : clauses) {
            bool any = false;
            for (int d : c) any = any || (d > 6 || holds(x, d));
            EXPECT_TRUE(any) << "round " << round;
        }
    }    // The answers above rest on cuts as well as on branching (debug builds check the tableau
    // after every check and backtrack, cuts made and deleted included).
    EXPECT_GT(cuts, 0);
}

// The cross-check files: the benchmark as written, the outside solver's verdicts, and the end of
// the program when the outside solver fails.
TEST(SimplexDebugFiles, BenchmarksAreWrittenAndDecidedOutside) {
    if (!support::findProgram("z3")) GTEST_SKIP() << "z3 is not installed";
    const LA::Vec<std::string> names = vec_of<std::string>({"???", "x", "y", "z"});
    const LA::Vec<LA::Sort> sorts = vec_of({LA::INT, LA::INT, LA::REAL});   // z: beyond the sorts, real.
    const std::string root = LA::debug_file_root("table");
    EXPECT_EQ(root.rfind(support::temporaryFolder() + "sindral-check-", 0), 0u) << root;
    EXPECT_EQ(root.substr(root.rfind('/')), "/tmp_ok_table");
    struct Case {
        const char*             name;
        std::vector<Constraint> constraints;
        LA::Status              expected;
    };
    // x, y integers, z real: 2x - y <= 0, y <= 1/2, 0 < x has no solution, nor has it with z for y;
    // 4x <= z <= 4, 0 < x has one.
    const Case cases[] = {
        {"integers", {make({{2, 1}, {-1, 2}}, LA::LE, 0), make({{1, 2}}, LA::LE, frac(1, 2)), make({{-1, 1}}, LA::LT, 0)}, LA::UNSAT},
        {"a real", {make({{2, 1}, {-1, 3}}, LA::LE, 0), make({{1, 3}}, LA::LE, frac(1, 2)), make({{-1, 1}}, LA::LT, 0)}, LA::UNSAT},
        {"a real, 4x <= z <= 4", {make({{4, 1}, {-1, 3}}, LA::LE, 0), make({{1, 3}}, LA::LE, 4), make({{-1, 1}}, LA::LT, 0)}, LA::SAT},
        {"no constraint", {}, LA::SAT},
    };
    for (const Case& c : cases) {
        std::ofstream* out = LA::write_head_debug_file(root, LA::INT, c.expected, sorts, 4, names);
        for (const Constraint& k : c.constraints) LA::write_debug_constraint(*out, k, names);
        LA::write_tail_debug_file(out);
        EXPECT_EQ(LA::result_debug_file(root), c.expected) << c.name;
    }
    std::ofstream* out = LA::write_head_debug_file(root, LA::REAL, LA::SAT, sorts, 3, names);
    // Blocks by decreasing variable, as normal forms keep them; written by increasing variable.
    LA::write_debug_constraint(*out, make({{-1, 2}, {2, 1}}, LA::LE, frac(-3, 2)), names);
    LA::write_tail_debug_file(out);
    std::ifstream in(root + ".in.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "(benchmark debug\n"
              "  :source     { sindral }\n"
              "  :notes      \"Should be: sat\"\n"
              "  :status     unknown\n"
              "  :category   { check }\n"
              "  :difficulty { 0 }\n"
              "  :logic QF_LRA\n"
              "  :extrafuns ((x Real))\n"
              "  :extrafuns ((y Real))\n"
              "  :formula(and\n"
              "  (<= (+ (* 2 x) (* (~ 1) y)) (~ (/ 3 2)))\n"
              "  )\n"
              ")\n");
    // A benchmark the outside solver cannot read: the program ends.
    std::ofstream(root + ".in.txt", std::ios::trunc) << "(benchmark debug :extrafuns ((x Int)) :formula(and (<= (f x) 0)))\n";
    try {
        LA::result_debug_file(root);
        ADD_FAILURE() << "the run goes on";
    } catch (const support::RunEnd& e) {
        EXPECT_EQ(e.exitCode, 1);
        EXPECT_EQ(e.errorText,
                  "Problem in executing SMT solver in call to Status LA::result_debug_file(string root)\n"
                  "Failed assertion 'false' in file SolverLA/Global, line 82\n");
    }
}
