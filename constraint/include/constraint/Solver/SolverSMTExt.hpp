#pragma once
// Solver drivers: the choice of solver, coefficient domains, the SMT-LIB texts handed to
// solvers, the process calls that run them and read their answers, and the finite-model
// drivers.
//
// Every call runs through support::Process: the program is found on PATH or beside our own
// executables (never in the working directory), every argument is quoted, the time limit is kept
// by the process facility, and the call's temporary files (new, mode 0600, under /tmp/) are gone
// when it returns, however it ends. An answer that cannot be read (empty, cut short, malformed:
// a solver killed by its limit looks like that) is no answer, Unknown for the caller, never a
// fatal error of the run.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "constraint/Parser/Sindrals/Output/Grammar.hpp"
#include "constraint/ByteText.hpp"
#include "constraint/Value.hpp"
#include "support/Fatal.hpp"
#include "support/Show.hpp"

namespace constraint {

// ---------------------------------------------------------------------------------------------
// Choices
// ---------------------------------------------------------------------------------------------

enum class Solver { Sindrals, TARVIK, Z3, CVC4, Yices };   // Printed as their names.
enum class ModelGenerator { AUTO, Quarm, MACE4 };          // Printed as their names.

std::string           showSolver    (Solver s);            // "Sindrals", "TARVIK", "Z3", "CVC4", "Yices".
void showsPrec(support::ShowWriter& w, int prec, Solver s);  // The same name, as a debugging form.
std::string           showModelGenerator(ModelGenerator m);// "AUTO", "Quarm", "MACE4".
std::optional<Solver> readSolverOption(std::string_view text);  // "Sindrals", "Z3" or "Yices" exactly.

// ---------------------------------------------------------------------------------------------
// Coefficient values and domains
// ---------------------------------------------------------------------------------------------

struct CsCoef {                                            // CI n, or CQ a b kept as built (never reduced).
    enum Kind : std::uint8_t { CI, CQ };
    Kind         kind = CI;
    std::int64_t num  = 0;
    std::int64_t den  = 1;
    static CsCoef ci(std::int64_t n)                 { return {CI, n, 1}; }
    static CsCoef cq(std::int64_t a, std::int64_t b) { return {CQ, a, b}; }
};

struct TypeCoef {                                          // A finite domain of coefficient values.
    enum Kind : std::uint8_t { DNat, DNatPow2, DRatPow2, DInt, DRat, ListCoef };
    Kind                kind  = DNat;
    std::int64_t        bound = 0;                         // Every kind but ListCoef.
    std::vector<CsCoef> list;                              // ListCoef.
};

std::vector<CsCoef> getElemDomain(const TypeCoef& t);      // The values, in the domain's fixed order.
std::string         showCsCoef   (const CsCoef& c);        // "3", "0" (CQ 0 b), "7" (CQ 7 1), "3/4", "5/0".
std::string         showTypeCoef (const TypeCoef& t);      // The values' texts joined by single blanks.
std::string         showCsCoefs  (const std::vector<CsCoef>& cs);     // "[0,1/2]".
std::string         showTypeCoefs(const std::vector<TypeCoef>& ts);   // "[0 1,0 1 1/2]".

// ---------------------------------------------------------------------------------------------
// SMT-LIB texts (k unknowns, named v0 .. v(k-1); F the constraint's text, one closed term)
// ---------------------------------------------------------------------------------------------

ByteText smtlib2Declarations(std::int64_t first, std::size_t count);          // "\n(declare-fun vN () Int)" each.
ByteText smtLib2Script     (Solver s, std::size_t count, std::string_view f); // Sindrals: no (get-model).
ByteText smtLib1Benchmark  (std::size_t count, std::string_view f);          // "(benchmark CORVANECS" ... "\n)".

// ---------------------------------------------------------------------------------------------
// Process calls: one solver run on a finished script
// ---------------------------------------------------------------------------------------------

// The SMT-LIB version (1 or 2) selects the solver's input language; seconds is the time limit.
SolverAnswer callToSindralNIA(int version, std::int64_t seconds, std::string_view script);  // -tlimit, -model.
SolverAnswer callToZ3NIA     (int version, std::int64_t seconds, std::string_view script);  // z3 -smt2 / -smt.
SolverAnswer callToCVC4      (int version, std::int64_t seconds, std::string_view script);  // cvc4 -m --produce-model.
SolverAnswer callToYices     (int version, std::int64_t seconds, std::string_view script);  // yices-smt2.
SolverAnswer callSolver      (Solver s, int version, std::int64_t seconds, std::string_view script);
// tarvik on its own input (one comparison a line) over the listed domain; its answer read as a
// model block, any other answer Unknown.
SolverAnswer callToTARVIK    (const TypeCoef& domain, std::int64_t seconds, std::string_view input);

// ---------------------------------------------------------------------------------------------
// SMT-LIB solving entries
// ---------------------------------------------------------------------------------------------

// What the entries need of a constraint type C, as a value `ops` with these members:
//     Var                                   the variable type;
//     std::vector<Var> vars(const C&)       the variables, ascending, each once;
//     C    top()                            the constraint true;
//     C    conj(const C&, const C&)         conjunction, first operand first;
//     C    atLeast(const Var&, int64 b)     x >= -b;      C atMost(const Var&, int64 b)   b >= x;
//     std::string smt(const C&, const std::vector<Var>&)  SMT-LIB text, variable i named "v"i.
template <class Ops>
using VarOf = typename Ops::Var;
template <class Ops>
using Model = std::vector<std::pair<VarOf<Ops>, std::pair<Value, std::int64_t>>>;  // (x, (value, 1)).

template <class Ops, class C>
C boundedConstraint(const Ops& ops, std::optional<std::int64_t> bound,             // Bounds first, then c.
                    const std::vector<VarOf<Ops>>& vars, const C& c);

// One model entry per equation, in the solver's order; nothing when a name is not "v" and the
// position of a declared variable (the solver printed something the script did not declare).
template <class Var>
std::optional<std::vector<std::pair<Var, std::pair<Value, std::int64_t>>>>
decodeModel(const std::vector<Equation>& items, const std::vector<Var>& vars);

template <class Ops>
struct SolveResult {
    Answer                     answer = Answer::Unknown;
    std::optional<Model<Ops>>  model;                      // Exactly with Sat.
    std::string                trouble;                    // Why there is no answer, when there is none.
};

template <class Ops, class C>
SolveResult<Ops> solveSMTLIB2(const Ops& ops, std::optional<std::int64_t> bound, std::int64_t seconds,
                              Solver solver, const C& c);
template <class Ops, class C>
SolveResult<Ops> solveSMTLIB1(const Ops& ops, std::optional<std::int64_t> bound, std::int64_t seconds, const C& c);

// ---------------------------------------------------------------------------------------------
// Finite-model drivers
// ---------------------------------------------------------------------------------------------

// The theory file: optional "assign(start_size,N).", "assign(end_size,N).",
// "assign(max_seconds,N)." lines, then the assumptions and the goals in their fixed frame.
ByteText mace4Input(std::optional<std::int64_t> seconds, std::optional<std::int64_t> startSize,
                    std::optional<std::int64_t> endSize, std::string_view assumptions, std::string_view goals);

// The number N of the line "Exiting with N ..." wherever it stands in a finder's output (the
// last such line), or nothing when there is none or no digit follows.
std::optional<std::string> exitingCount(std::string_view output);
bool                       countAboveZero(const std::optional<std::string>& count);

// Runs mace4 (default limit 30 seconds) and, when it reports a model, interpformat on its output:
// Mace4's output, "\n\nMace4 cooked interpretation:\n\n" and the converted model. Nothing when
// no model was found, the finder is missing, or it ran out of time.
std::optional<std::string> solveMACE4(std::optional<std::int64_t> seconds, std::optional<std::int64_t> startSize,
                                      std::optional<std::int64_t> endSize, std::string_view assumptions,
                                      std::string_view goals);
// The same input for prover9; its whole output when it reports a proof.
std::optional<std::string> solveProver9(std::optional<std::int64_t> seconds, std::optional<std::int64_t> startSize,
                                        std::optional<std::int64_t> endSize, std::string_view assumptions,
                                        std::string_view goals);

// ---------------------------------------------------------------------------------------------
// Templates
// ---------------------------------------------------------------------------------------------

namespace detail {
std::string variableName(std::size_t i);                                // "v" i.
std::optional<std::size_t> variableIndex(std::string_view name);        // i of "v" i, decimal digits.
void refuseNegativeBound(std::int64_t bound);                           // Fatal for a bound below 0.
std::string validFormulaText(std::string text);                         // "true" for an empty text.
}  // namespace detail

template <class Ops, class C>
C boundedConstraint(const Ops& ops, std::optional<std::int64_t> bound, const std::vector<VarOf<Ops>>& vars,
                    const C& c) {
    if (!bound) return c;
    detail::refuseNegativeBound(*bound);
    C acc = ops.top();
    for (const auto& x : vars) acc = ops.conj(acc, ops.atLeast(x, *bound));
    for (const auto& x : vars) acc = ops.conj(acc, ops.atMost(x, *bound));
    return ops.conj(acc, c);
}

template <class Var>
std::optional<std::vector<std::pair<Var, std::pair<Value, std::int64_t>>>>
decodeModel(const std::vector<Equation>& items, const std::vector<Var>& vars) {
    std::vector<std::pair<Var, std::pair<Value, std::int64_t>>> model;
    model.reserve(items.size());
    for (const Equation& e : items) {
        std::optional<std::size_t> k = detail::variableIndex(e.name);
        if (!k || *k >= vars.size()) return std::nullopt;
        model.push_back({vars[*k], {e.value, 1}});
    }
    return model;
}

namespace detail {
template <class Ops>
SolveResult<Ops> finish(const SolverAnswer& a, const std::vector<VarOf<Ops>>& vars, std::string_view who) {
    if (!a.model) return {a.answer, std::nullopt, a.trouble};
    auto model = decodeModel(*a.model, vars);
    if (!model) return {Answer::Unknown, std::nullopt, std::string(who) + " named a variable the script did not declare"};
    return {Answer::Sat, std::move(*model), ""};
}
}  // namespace detail

template <class Ops, class C>
SolveResult<Ops> solveSMTLIB2(const Ops& ops, std::optional<std::int64_t> bound, std::int64_t seconds, Solver solver,
                              const C& c) {
    if (solver == Solver::TARVIK) support::fatal("SolverSMTExt solveSMTLIB2", "the tarvik route reads no SMT-LIB 2 script");
    std::vector<VarOf<Ops>> vars = ops.vars(c);
    C asserted = boundedConstraint(ops, bound, vars, c);
    ByteText script = smtLib2Script(solver, vars.size(), detail::validFormulaText(ops.smt(asserted, vars)));
    return detail::finish<Ops>(callSolver(solver, 2, seconds, script), vars, showSolver(solver));
}

template <class Ops, class C>
SolveResult<Ops> solveSMTLIB1(const Ops& ops, std::optional<std::int64_t> bound, std::int64_t seconds, const C& c) {
    std::vector<VarOf<Ops>> vars = ops.vars(c);
    C asserted = boundedConstraint(ops, bound, vars, c);
    ByteText benchmark = smtLib1Benchmark(vars.size(), detail::validFormulaText(ops.smt(asserted, vars)));
    return detail::finish<Ops>(callToSindralNIA(1, seconds, benchmark), vars, "sindralNIA");
}

}  // namespace constraint
