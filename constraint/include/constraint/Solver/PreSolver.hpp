#pragma once
// The SMT solving entry of the model generator: a formula tree over constraint variables goes to
// the chosen solver as an SMT-LIB script, and its model comes back as entries of the formula's
// own variables. Writes no file and starts no process itself: the drivers of SolverSMTExt.hpp do.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "constraint/CCodeConstraints.hpp"
#include "constraint/Solver/SolverSMTExt.hpp"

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

// Version 2 is the one the model generator passes; version 1 writes an SMT-LIB 1 benchmark for
// sindralNIA; any other version is a fatal error, as is the tarvik route, which reads no script.
template <class P>
SolveResult<CCodeSolving<P>> preSolveSMTLIB(std::optional<std::int64_t> bound, std::int64_t seconds, int version,
                                            Solver solver, const CCode<P>& c);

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
SolveResult<CCodeSolving<P>> preSolveSMTLIB(std::optional<std::int64_t> bound, std::int64_t seconds, int version,
                                            Solver solver, const CCode<P>& c) {
    if (solver == Solver::TARVIK) support::fatal("Solver.PreSolver", "the tarvik route reads no SMT-LIB script");
    if (version == 2) return solveSMTLIB2(CCodeSolving<P>{}, bound, seconds, solver, c);
    if (version == 1) return solveSMTLIB1(CCodeSolving<P>{}, bound, seconds, c);
    support::fatal("Solver.PreSolver", "SMT-LIB version " + std::to_string(version) + " is not supported");
}

}  // namespace constraint
