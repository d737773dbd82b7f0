#pragma once
// What a module reader reads a module into, whatever its dialect: terms as written (not the
// rewrite terms of trs; variables are told from constants only after reading), equations and
// rules alike as oriented pairs, their conditions, the equational tag of an operator, and the
// priorities that decide which operator may begin a term where. The records of a whole module
// (operators, sorts, the program) differ between the dialects and stay with them.
//
// Contents:
//   Terms and sentences   Term, EqD, CondD, CeqD
//   Operator attributes   AvCTag, Assoc, Prio, prio
//   Debugging forms       showsPrec for Term, EqD, AvCTag, Assoc, Prio

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/Show.hpp"

namespace modulereader {

// A term as read: an operator application (a constant has no arguments) or a variable. A deep
// term is destroyed without recursion.
struct Term {
    enum class Kind : std::uint8_t { Var, Call };
    Kind kind = Kind::Call;
    std::string name;
    std::vector<Term> args;

    Term() = default;
    Term(Kind k, std::string n, std::vector<Term> a) : kind(k), name(std::move(n)), args(std::move(a)) {}
    Term(const Term&) = default;
    Term(Term&&) noexcept = default;
    Term& operator=(const Term&) = default;
    Term& operator=(Term&&) noexcept = default;
    ~Term();

    static Term Var(std::string n) { return Term(Kind::Var, std::move(n), {}); }
    static Term Call(std::string n, std::vector<Term> a = {}) { return Term(Kind::Call, std::move(n), std::move(a)); }
    friend bool operator==(const Term&, const Term&) = default;
};

struct EqD {  // Eq left right: an equation or rule, oriented left to right.
    Term left, right;
    friend bool operator==(const EqD&, const EqD&) = default;
};

// Ceg t u (t = u); Cmatch t u (t := u); Csort t S (t : S); Crew t u (t => u, in a rule's
// conditions). A reader that does not tell rewrite conditions from equalities reads both as Ceg.
struct CondD {
    enum class Kind : std::uint8_t { Ceg, Cmatch, Csort, Crew };
    Kind kind = Kind::Ceg;
    Term left, right;  // right is unused by Csort.
    std::string sort;  // Csort only, as written.
    static CondD Ceg(Term l, Term r) { return {Kind::Ceg, std::move(l), std::move(r), {}}; }
    static CondD Cmatch(Term l, Term r) { return {Kind::Cmatch, std::move(l), std::move(r), {}}; }
    static CondD Csort(Term t, std::string s) { return {Kind::Csort, std::move(t), {}, std::move(s)}; }
    static CondD Crew(Term l, Term r) { return {Kind::Crew, std::move(l), std::move(r), {}}; }
    friend bool operator==(const CondD&, const CondD&) = default;
};

struct CeqD {  // Ceq equation conditions; an unconditional sentence has none.
    EqD eq;
    std::vector<CondD> conds;
    friend bool operator==(const CeqD&, const CeqD&) = default;
};

enum class AvCTag : std::uint8_t { As, Co, AsCo, NoAsCo };
enum class Assoc : std::uint8_t { NoAs, LeftAs, RightAs, TotalAs };

// The priority of an operator, or the context a term is read in: None (constants and variables),
// Min (a context only: everything may stand there), Prio level assoc (an operator with arguments;
// a higher level binds more tightly).
struct Prio {
    enum class Kind : std::uint8_t { None, Min, Prio };
    Kind kind = Kind::None;
    std::int64_t level = 0;          // Prio only.
    std::optional<Assoc> assoc;      // Prio only.
    static Prio none() { return {Kind::None, 0, std::nullopt}; }
    static Prio min() { return {Kind::Min, 0, std::nullopt}; }
    static Prio at(std::int64_t level, std::optional<Assoc> a = std::nullopt) { return {Kind::Prio, level, a}; }
    friend bool operator==(const Prio&, const Prio&) = default;
};

// May an entry of that priority begin a term read in that context?
bool prio(const Prio& context, const Prio& entry);

// Debugging forms, in constructor notation ("Call \"f\" [Var \"X\"]", "Prio 50 (Just TotalAs)").
void showsPrec(support::ShowWriter& w, int prec, const Term& t);
void showsPrec(support::ShowWriter& w, int prec, const EqD& e);
void showsPrec(support::ShowWriter& w, int prec, AvCTag t);
void showsPrec(support::ShowWriter& w, int prec, Assoc a);
void showsPrec(support::ShowWriter& w, int prec, const Prio& p);

}  // namespace modulereader
