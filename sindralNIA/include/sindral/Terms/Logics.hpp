#pragma once
// The logics of the solver, one row each: the name, the numeric sorts of its terms, how a check in
// it is solved, the theory solver the SAT engine selects for it, and which readers take it. Every
// place that depends on the logic reads this table; a new logic is a row here and its solver.

#include <array>
#include <cstdint>
#include <string_view>

namespace sindral {

// The theory solvers the SAT engine can select (SATSolver::TypeSolver). WeightVariable marks the
// indicator variables of weights, which only the engine itself sees.
enum TheorySolverType : int32_t {
    NoTheory = 0, LARational = 1, LAInteger = 2,
    DLInteger = 3, DLPrecInteger = 4, DLReal = 5, DLPrecReal = 6, WeightVariable = 7
};

namespace logic {

// Logic codes (TermsDB::getLogic): the rows of the table; None is the logic before set-logic.
constexpr int None = 0, QF_UF = 1, QF_RDL = 2, QF_IDL = 3, QF_UFIDL = 4, QF_LRA = 5, QF_LIA = 6,
              QF_UFLIA = 7, QF_UFLRA = 8, QF_NIA = 9, QF_NIRA = 10, QF_LIRA = 11, EA_NIA = 12;

// The numeric sorts of the terms: none built in, Int only, Real only, or both.
enum class Numbers : uint8_t { None, Integer, Real, Mixed };
// How a check is solved: not at all, by the linear search, by linearisation, by the
// exists-forall check.
enum class Check : uint8_t { None, Linear, Nonlinear, ExistsForall };

struct Logic {
    int              code;
    const char*      name;        // As written in scripts and printed.
    Numbers          numbers;
    Check            check;
    TheorySolverType theory;
    int              readAs;      // The logic set-logic gives for the name; -1: refused.
    bool             benchmark;   // Taken by the SMT-LIB 1 reader (which reads it as QF_NIRA).
};

namespace rows {
using N = Numbers;
using C = Check;
// By code. "ALL" (the name of no logic, printed for it) is read as QF_NIRA: every operator.
inline constexpr std::array<Logic, 13> table{{
    // code    name        numbers     check             theory      readAs   benchmark
    {None,     "ALL",      N::None,    C::None,          LARational, QF_NIRA, false},
    {QF_UF,    "QF_UF",    N::None,    C::None,          LARational, -1,      false},
    {QF_RDL,   "QF_RDL",   N::Real,    C::Linear,        LARational, QF_RDL,  true},
    {QF_IDL,   "QF_IDL",   N::Integer, C::Linear,        LAInteger,  QF_IDL,  true},
    {QF_UFIDL, "QF_UFIDL", N::Integer, C::None,          LAInteger,  -1,      false},
    {QF_LRA,   "QF_LRA",   N::Real,    C::Linear,        LARational, QF_LRA,  true},
    {QF_LIA,   "QF_LIA",   N::Integer, C::Linear,        LAInteger,  QF_LIA,  true},
    {QF_UFLIA, "QF_UFLIA", N::Integer, C::None,          LAInteger,  -1,      false},
    {QF_UFLRA, "QF_UFLRA", N::Real,    C::None,          LARational, -1,      false},
    {QF_NIA,   "QF_NIA",   N::Integer, C::Nonlinear,     LAInteger,  QF_NIA,  true},
    {QF_NIRA,  "QF_NIRA",  N::Mixed,   C::Nonlinear,     LAInteger,  QF_NIRA, true},
    {QF_LIRA,  "QF_LIRA",  N::Mixed,   C::Linear,        LAInteger,  QF_LIRA, true},
    {EA_NIA,   "EA_NIA",   N::Mixed,   C::ExistsForall,  LAInteger,  EA_NIA,  true},
}};

constexpr bool inCodeOrder() {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].code != static_cast<int>(i)) return false;
    return true;
}
static_assert(inCodeOrder(), "the row of a logic stands at its code");
}  // namespace rows

// The row of a code; codes outside the table read as row None.
inline const Logic& of(int code) {
    return code >= 0 && static_cast<std::size_t>(code) < rows::table.size() ? rows::table[static_cast<std::size_t>(code)]
                                                                              : rows::table[0];
}
// The row of a name; null for a name of no row.
inline const Logic* named(std::string_view name) {
    for (const Logic& l : rows::table)
        if (name == l.name) return &l;
    return nullptr;
}

inline bool isLinear      (int l) { return of(l).check == Check::Linear; }
inline bool isNonLinear   (int l) { return of(l).check == Check::Nonlinear || of(l).check == Check::ExistsForall; }
inline bool isIntegerLogic(int l) { return of(l).numbers == Numbers::Integer; }
inline bool isRealLogic   (int l) { return of(l).numbers == Numbers::Real; }
inline bool isMixedLogic  (int l) { return of(l).numbers == Numbers::Mixed; }
inline bool hasNumbers    (int l) { return of(l).numbers != Numbers::None; }

}  // namespace logic
}  // namespace sindral
