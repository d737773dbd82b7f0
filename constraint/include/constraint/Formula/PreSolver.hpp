#pragma once
// Solving a formula tree over constraint variables: it goes to the chosen solver as an SMT-LIB
// script (SMTLIB.hpp), or as tarvik's formula (Tarvik.hpp), and the model comes back as entries
// of the formula's own variables. Writes no file and starts no process itself: the solver
// layer's `run` does.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "constraint/Formula/CCodeConstraints.hpp"
#include "constraint/Solver/SMTLIB.hpp"
#include "constraint/Solver/Tarvik.hpp"

namespace constraint {

// The operations the solving entries need, for CCode over any polynomial type with
// PolynomialOps (the variables of a formula, its bounds, its SMT-LIB text).
template <class P>
struct CCodeSolving {
    using Var = UV;
    using C   = CCode<P>;
    std::vector<UV> vars   (const C& c) const;                        // Ascending, each once.
    C               top    () const { return ConstraintOps<C>::true_(); }
    C               conj   (const C& a, const C& b) const { return ConstraintOps<C>::and_(a, b); }
    C               atLeast(const UV& x, std::int64_t b) const;       // x >= -b
    C               atMost (const UV& x, std::int64_t b) const;       // b >= x
    std::string     smt    (const C& c, const std::vector<UV>& vs) const { return ConstraintOps<C>::showCSMT1(c, vs); }
};

// Version 2 writes an SMT-LIB 2 script for the chosen solver; version 1 writes an SMT-LIB 1
// benchmark for sindralNIA, whatever solver was chosen; any other version is a fatal error. The
// solver TARVIK takes the tarvik route (solveTARVIK) whatever the version.
template <class P>
SolveResult<CCodeSolving<P>> preSolveSMTLIB(std::optional<std::int64_t> bound, std::int64_t seconds, int version,
                                            Solver solver, const CCode<P>& c);

// ---------------------------------------------------------------------------------------------
// The tarvik route of the formula tree
//
// tarvik reads a conjunction of comparisons of polynomials with integer coefficients and
// searches a finite domain. The domain is the one the bound gives the SMT routes, the integers
// -bound..bound, so that every route answers the same question; without a bound there is no
// domain and the answer is Unknown. A formula tarvik cannot read (a disjunction, a negation, a
// quantifier, a quotient, a coefficient outside 64 bits) is Unknown without a run. The values
// tarvik answers are checked exactly against the formula and the domain before they are given
// out: values that do not hold are Unknown, never a model.

struct TarvikRow {                                                      // sum rel 0.
    enum Relation : std::uint8_t { Geq, Gr, Eq };
    std::map<std::vector<UV>, std::int64_t> sum;                       // Factors ascending (repeated by exponent) -> coefficient, none 0.
    Relation relation = Geq;
};

// lhs - rhs multiplied out; nothing for a quotient or a coefficient outside 64 bits.
std::optional<std::map<std::vector<UV>, std::int64_t>> tarvikDifference(const Poly& lhs, const Poly& rhs);
std::optional<std::map<std::vector<UV>, std::int64_t>> tarvikDifference(const PCode& lhs, const PCode& rhs);

struct TarvikInput {
    std::vector<TarvikRow> rows;
    bool                   unsatisfiable = false;                      // A conjunct false.
    std::string            refused;                                    // Why tarvik cannot read it; empty when it can.
};
template <class P>
TarvikInput tarvikInput(const CCode<P>& c);

// The rows as tarvik's formula, their conjunction, the variables numbered by their place in vars.
TarvikFormula tarvikFormula(const std::vector<TarvikRow>& rows, const std::vector<UV>& vars);
std::string showTarvikInput(const std::vector<TarvikRow>& rows, const std::vector<UV>& vars);  // "2.v0.v1 + -3 > 0" a line, ";" between.
TypeCoef    tarvikBoundDomain(std::int64_t bound);                     // The integers -bound..bound.
// Empty when every entry is an integer within the bound and every row holds; otherwise why not.
std::string checkTarvikModel(const std::vector<TarvikRow>& rows, const std::vector<UV>& vars, std::int64_t bound,
                             const SolverModel& m);
inline constexpr std::int64_t largestTarvikBound = 10'000;             // Every value goes on tarvik's command line.

template <class P>
SolveResult<CCodeSolving<P>> solveTARVIK(std::optional<std::int64_t> bound, std::int64_t seconds, const CCode<P>& c);

// The model as the appliers take it: (variable, (value, 1)) in the solver's order.
template <class P>
SolverModel solverModel(const SolveResult<CCodeSolving<P>>& r) { return SolverModel(r.model.value_or(std::vector<ModelEntry>{})); }

// ---------------------------------------------------------------------------------------------

template <class P>
std::vector<UV> CCodeSolving<P>::vars(const C& c) const {
    std::set<UV> s = getVars(c);
    return {s.begin(), s.end()};
}

template <class P>
CCode<P> CCodeSolving<P>::atLeast(const UV& x, std::int64_t b) const {
    using PO = PolynomialOps<P>;
    return ConstraintOps<C>::geq(PO::var(x), PO::neg(PO::nat(b)));
}

template <class P>
CCode<P> CCodeSolving<P>::atMost(const UV& x, std::int64_t b) const {
    using PO = PolynomialOps<P>;
    return ConstraintOps<C>::geq(PO::nat(b), PO::var(x));
}

template <class P>
TarvikInput tarvikInput(const CCode<P>& c) {
    using K = typename CCode<P>::Kind;
    TarvikInput in;
    // Iterative: the conjunctions folded from many constraints nest deeply on one side.
    std::vector<const CCode<P>*> stack = {&c};
    while (!stack.empty() && in.refused.empty()) {
        const CCode<P>* k = stack.back();
        stack.pop_back();
        switch (k->kind()) {
        case K::CTrue: break;
        case K::CFalse: in.unsatisfiable = true; break;
        case K::CAnd:
            stack.push_back(&k->right());
            stack.push_back(&k->left());
            break;
        case K::COr: in.refused = "tarvik reads no disjunction"; break;
        case K::CNot: in.refused = "tarvik reads no negation"; break;
        case K::CForAll: in.refused = "tarvik reads no quantifier"; break;
        case K::CGeq:
        case K::CGr:
        case K::CEq: {
            auto sum = tarvikDifference(k->lhs(), k->rhs());
            if (!sum) {
                in.refused = "tarvik reads no quotient and no coefficient outside 64 bits";
                break;
            }
            TarvikRow::Relation r = k->is(K::CGeq) ? TarvikRow::Geq : k->is(K::CGr) ? TarvikRow::Gr : TarvikRow::Eq;
            in.rows.push_back({std::move(*sum), r});
            break;
        }
        }
    }
    return in;
}

template <class P>
SolveResult<CCodeSolving<P>> solveTARVIK(std::optional<std::int64_t> bound, std::int64_t seconds, const CCode<P>& c) {
    using Ops = CCodeSolving<P>;
    const std::string prefix = "Error (SolverSMTExt solveTARVIK): ";
    if (!bound) return {Answer::Unknown, std::nullopt, prefix + "tarvik searches a finite domain, and no bound gives one"};
    detail::refuseNegativeBound(*bound);
    if (*bound > largestTarvikBound)
        return {Answer::Unknown, std::nullopt,
                prefix + "the bound " + std::to_string(*bound) + " gives more values than tarvik's command line takes"};
    TarvikInput in = tarvikInput(c);
    if (!in.refused.empty()) return {Answer::Unknown, std::nullopt, prefix + in.refused};
    if (in.unsatisfiable) return {Answer::Unsat, std::nullopt, ""};
    if (in.rows.empty()) return {Answer::Sat, Model<Ops>{}, ""};
    std::vector<UV> vars = Ops{}.vars(c);
    TypeCoef domain = tarvikBoundDomain(*bound);
    std::string text = showTarvikInput(in.rows, vars);
    SolveResult<Ops> r = detail::finish<Ops>(run(Solver::TARVIK, {text, 2, &domain}, seconds).answer, vars, "tarvik");
    if (!r.model) return r;
    std::string wrong = checkTarvikModel(in.rows, vars, *bound, SolverModel(*r.model));
    if (!wrong.empty()) return {Answer::Unknown, std::nullopt, prefix + wrong};
    return r;
}

template <class P>
SolveResult<CCodeSolving<P>> preSolveSMTLIB(std::optional<std::int64_t> bound, std::int64_t seconds, int version,
                                            Solver solver, const CCode<P>& c) {
    if (solver == Solver::TARVIK) return solveTARVIK(bound, seconds, c);
    if (version == 2) return solveSMTLIB(CCodeSolving<P>{}, bound, seconds, solver, 2, c);
    if (version == 1) return solveSMTLIB(CCodeSolving<P>{}, bound, seconds, Solver::Sindrals, 1, c);
    support::fatal("Solver.PreSolver", "SMT-LIB version " + std::to_string(version) + " is not supported");
}

}  // namespace constraint
