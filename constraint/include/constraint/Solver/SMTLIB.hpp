#pragma once
// The SMT-LIB route: a constraint of any type, its variables bounded when a bound is given, goes
// to a solver of the table as an SMT-LIB script over v0 .. v(k-1), and the solver's model comes
// back as entries of the constraint's own variables.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "constraint/Solver/Solvers.hpp"
#include "constraint/Value.hpp"
#include "support/Fatal.hpp"

namespace constraint {

// What the route needs of a constraint type C, as a value `ops` with these members:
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

// The script is written in SMT-LIB `version` (1 or 2) for the solver's row; tarvik reads no
// SMT-LIB script (fatal). The second form is for a caller whose limit covers the writing too: it
// asks for the solver's time limit once the script is written, and the solver is stopped at the
// caller's deadline (SolverInput::deadline) whatever that limit.
template <class Ops, class C>
SolveResult<Ops> solveSMTLIB(const Ops& ops, std::optional<std::int64_t> bound, std::int64_t seconds, Solver solver,
                             int version, const C& c);
template <class Ops, class C>
SolveResult<Ops> solveSMTLIB(const Ops& ops, std::optional<std::int64_t> bound,
                             const std::function<std::int64_t()>& seconds,
                             std::optional<std::chrono::steady_clock::time_point> deadline, Solver solver, int version,
                             const C& c);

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
SolveResult<Ops> solveSMTLIB(const Ops& ops, std::optional<std::int64_t> bound, std::int64_t seconds, Solver solver,
                             int version, const C& c) {
    return solveSMTLIB(ops, bound, std::function<std::int64_t()>([seconds] { return seconds; }), std::nullopt, solver,
                       version, c);
}

template <class Ops, class C>
SolveResult<Ops> solveSMTLIB(const Ops& ops, std::optional<std::int64_t> bound,
                             const std::function<std::int64_t()>& seconds,
                             std::optional<std::chrono::steady_clock::time_point> deadline, Solver solver, int version,
                             const C& c) {
    const SolverRow& row = solverRow(solver);
    if (!row.script) support::fatal("SolverSMTExt solveSMTLIB2", "the tarvik route reads no SMT-LIB 2 script");
    std::vector<VarOf<Ops>> vars = ops.vars(c);
    C asserted = boundedConstraint(ops, bound, vars, c);
    ByteText script = row.script(version, vars.size(), detail::validFormulaText(ops.smt(asserted, vars)));
    SolverRun r = run(solver, {script, version, nullptr, deadline}, seconds());
    // A benchmark's model is named by the program that read it, a script's by the solver's name.
    return detail::finish<Ops>(r.answer, vars, version == 1 ? row.program : row.name);
}

}  // namespace constraint
