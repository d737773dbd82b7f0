// Model assembly: which symbols and keys the two tables hold, the model put in place of the
// open coefficients (and the "f" rule for unassigned ones), and the failures of missing
// relation types and of a missing Bool top sort.

#include <gtest/gtest.h>

#include "Fixtures.hpp"
#include "quarm/Solver/Solve.hpp"

namespace quarmtest {
namespace {

using Model = std::map<Var, std::int64_t>;

// The test language, able to apply a model: assigned variables become their value; unassigned
// ones whose name begins with "f" become 0 unless kept.
struct MLang : Lang {
    template <class T>
    static std::map<Var, Poly> substitution(bool keep, const Model& m, const T& value) {
        std::set<Var> vars;
        collect(value, vars);
        std::map<Var, Poly> sigma;
        for (const Var& x : vars) {
            auto it = m.find(x);
            if (it != m.end()) sigma.emplace(x, nat(it->second));
            else if (!keep && x.name.starts_with("f")) sigma.emplace(x, nat(0));
        }
        return sigma;
    }
    static Poly applyPSol(bool keep, const Model& m, const Poly& p) { return subst(substitution(keep, m, p), p); }
    static Cons applyCSol(bool keep, const Model& m, const Cons& c) { return subst(substitution(keep, m, c), c); }
};

using Theory = trs::OSTRS<trs::CTRS<Sym, VarT>>;

const Sort boolS = sort(0, "Bool"), nat = sort(1, "Nat");

Theory theory(std::set<Sym> defined, std::set<Sym> constructors, std::set<Sort> sorts) {
    return bareTheory(std::move(defined), std::move(constructors), {}, std::move(sorts));
}

template <class Table>
std::string keys(const Table& t) {
    std::string out;
    for (const auto& [key, value] : t) out += trs::getName(key.first) + ": " + quarm::solvedetail::declText(key.second) +
                                              (key.second.fprops.empty() ? "" : " MP") + "\n";
    return out;
}

const Sym zero = symbol(1, "0", 0, {decl({}, nat)});
const Sym succ = symbol(2, "s", 1, {decl({nat}, nat)});
const Sym mixed = symbol(3, "q", 1, {decl({nat}, nat), decl({nat}, boolS)});
const Sym le = symbol(4, "le", 2, {decl({nat, nat}, boolS)});
const Sym arrow = symbol(5, "_->_", 2, {decl({nat, nat}, boolS), decl({nat, nat}, boolS, {trs::ExtraProperty::NF(1)})});

TEST(Solve, KeysOfBothTables) {
    Theory t = theory({succ, mixed, le, arrow}, {zero, succ}, {boolS, nat});
    EXPECT_EQ(keys(quarm::solve<MLang>(t, settings(), false, Model{})), "0: -> Nat\ns: Nat -> Nat\n");
    EXPECT_EQ(keys(quarm::solveP<MLang>(t, settings(), false, Model{})),
              "q: Nat -> Bool\nq: Nat -> Nat\nle: Nat Nat -> Bool\n_->_: Bool Bool -> Bool MP\n_->_: Nat Nat -> Bool MP\n");
}

TEST(Solve, ModelInPlaceOfCoefficients) {
    Theory t = theory({succ}, {zero}, {boolS, nat});
    quarm::Interpretation s = settings();
    quarm::SortDomainTable table = quarm::sortDomainTable(s, {boolS, nat});
    auto parametric = quarm::polyIntSigSort<MLang>(table, s, std::set<Sym>{zero, succ});
    // Kept: the parametric interpretations themselves.
    EXPECT_EQ(support::show(quarm::solve<MLang>(t, s, true, Model{})), support::show(parametric));

    // Every open coefficient of s given a value: no variable but the argument's is left.
    Model model;
    std::int64_t next = 2;
    for (const auto& [cond, value] : parametric.at({succ, decl({nat}, nat)}).pinterpretation) {
        std::set<Var> vars;
        for (const Poly& p : value) collect(p, vars);
        collect(cond, vars);
        for (const Var& x : vars)
            if (x.name != "x" && !model.count(x)) model[x] = next++;
    }
    ASSERT_FALSE(model.empty());
    auto solved = quarm::solve<MLang>(t, s, false, model).at({succ, decl({nat}, nat)});
    for (const auto& [cond, value] : solved.pinterpretation) {
        std::set<Var> left;
        for (const Poly& p : value) collect(p, left);
        for (const Var& x : left) EXPECT_FALSE(model.count(x)) << text(x);
    }

    // Not kept, empty model: the coefficients named with "f" become 0, the others stay.
    std::set<Var> vars;
    for (const auto& [key, interpretation] : quarm::solve<MLang>(t, s, false, Model{}))
        for (const auto& [cond, value] : interpretation.pinterpretation)
            for (const Poly& p : value) collect(p, vars);
    for (const Var& x : vars) EXPECT_FALSE(x.name.starts_with("f")) << text(x);
}

TEST(Solve, Failures) {
    quarm::Interpretation onlyStar = settings();
    onlyStar.iRelations = {{quarm::Relation::ArrowStar, quarm::RelationType::GRE}};
    Theory t = theory({arrow}, {}, {boolS, nat});
    EXPECT_EQ(support::fatalMessage([&] { quarm::solveP<MLang>(t, onlyStar, false, Model{}); }),
              "Error (Solver.Solve): Relation (->R) not found.");
    const Sort lowerBool = sort(0, "bool");
    const Sym arrowLower = symbol(5, "_->_", 2, {decl({nat, nat}, boolS)});
    Theory noBool = theory({arrowLower}, {}, {lowerBool, nat});
    EXPECT_EQ(support::fatalMessage([&] { quarm::solveP<MLang>(noBool, settings(), false, Model{}); }),
              "Error (Solver.Solve): sort Bool cannot be found in the list of sorts.");
    // No predicates: nothing is looked up, not even the relations or the Bool sort.
    quarm::Interpretation none = settings();
    none.iRelations.clear();
    EXPECT_TRUE(quarm::solveP<MLang>(theory({succ}, {zero}, {nat}), none, false, Model{}).empty());
}

}  // namespace
}  // namespace quarmtest
