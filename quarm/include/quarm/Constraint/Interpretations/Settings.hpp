#pragma once
// The settings of one model search and the records of parametric interpretations.
//
// `Interpretation` is built once per search (by quarm from its options, or as one of corvane's
// fixed records) and passed unchanged to every builder and generator. `PolyInt` and
// `PolyIntPred` hold the piecewise interpretation of one function or predicate symbol under one
// sort declaration: the argument vectors of constraint variables and the pieces (condition,
// value). All are plain immutable values.
//
// Both printings of every type are here: the debugging form (showsPrec) and the user form
// (pPrint). No report prints them.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/Doc.hpp"
#include "support/Lazy.hpp"
#include "support/Show.hpp"

namespace quarm {

// ---------------------------------------------------------------------------------------------
// Enumerations (declaration order is their order)

// How a two-argument relation predicate is read in a model.
enum class RelationType : std::uint8_t { GRE, GR, EQU, AUTO };

// The relations a settings record can name.
enum class Relation : std::uint8_t {
    Arrow, NArrow, ArrowStar, ArrowPlus, Subterm, StrictSubterm, Join, SemiEquational,
    SemiEquationalStar, CSArrow, CSArrowStar, CSArrowPlus, CSJoin, CSSemiEquational,
    CSSemiEquationalStar, DPArrow, QArrow, GTRSIM, SUCCEQ, SQSUPSET, SQSUPSETStar, ArrowEq, CSArrowEq,
};

// The shape of the parametric interpretations of function symbols.
enum class InterpType : std::uint8_t { Linear, Simple, SimpleMixed, Arbitrary };

std::string_view constructorName(RelationType t);
std::string_view constructorName(Relation r);
std::string_view constructorName(InterpType t);

// ---------------------------------------------------------------------------------------------
// Records

// The domain settings (constructor `Domain`): default sort dimension and inequalities, default
// pieces and rows of functions and predicates, and the coefficient range (both ends absent, or
// -b and b).
struct InterpDomain {
    std::int64_t ns = 1, ms = 1, nf = 1, mc = 1, mP = 1, nP = 1;
    std::optional<std::int64_t> dMinBound, dMaxBound;

    friend bool operator==(const InterpDomain&, const InterpDomain&) = default;
};

// The settings record of one model search.
struct Interpretation {
    std::vector<std::pair<Relation, RelationType>> iRelations;  // How each relation is read, in the caller's order.
    InterpType iType = InterpType::Linear;
    InterpDomain iDomain;
    bool reflRules = false;    // The reflexivity group is generated.
    bool tranRules = false;    // The transitivity group is generated.
    bool congRules = false;    // The congruence group is generated.
    bool replRules = false;    // The replacement group is generated.
    bool predSymbols = false;  // "_+_", "_-_", "true" and "false" keep their built-in meaning.
    std::vector<std::pair<std::string, std::int64_t>> inputConf;  // Preset values, carried only.

    friend bool operator==(const Interpretation&, const Interpretation&) = default;
};

// The relation type the settings give a relation: the first pair naming it, if any.
std::optional<RelationType> relationTypeOf(const Interpretation& settings, Relation r);
// The same, read on first use; a missing one is then the fatal error
// "Error (Solver.Solve): Relation (->R) not found." (the relation's notation in the parentheses).
support::Lazy<RelationType> lazyRelationType(const Interpretation& settings, Relation r);

// The parametric interpretation of a function symbol under one sort declaration: one vector of
// variables per argument position, and the pieces (condition, one polynomial per component of
// the result).
template <class V, class C, class P>
struct PolyInt {
    std::vector<std::vector<V>> arguments;
    std::vector<std::pair<C, std::vector<P>>> pinterpretation;
};

// The parametric interpretation of a predicate symbol under one sort declaration: pieces
// (condition, the constraint the predicate demands where the condition holds).
template <class V, class C>
struct PolyIntPred {
    std::vector<std::vector<V>> parguments;
    std::vector<std::pair<C, C>> ppinterpretation;
};

// ---------------------------------------------------------------------------------------------
// Readers of the constructor texts ("Linear", ..., and the record form "Domain {ns = 1, ...}",
// bounds "Nothing" or "Just 3" / "Just (-3)", any parentheses around); absent when the text does
// not match. The display texts below do not read back.

std::optional<InterpType>   readInterpType  (std::string_view text);
std::optional<InterpDomain> readInterpDomain(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Debugging forms. The enumerations and the domain never take parentheses.

void showsPrec(support::ShowWriter& w, int prec, RelationType t);    // "GRE", ...
void showsPrec(support::ShowWriter& w, int prec, Relation r);        // "Arrow", ...
void showsPrec(support::ShowWriter& w, int prec, InterpType t);      // "Linear", "Simple", "Simple mixed", "Quadratic".
void showsPrec(support::ShowWriter& w, int prec, const InterpDomain& d);  // By ms alone (see domainText).
void showsPrec(support::ShowWriter& w, int prec, const Interpretation& s);

template <class V, class C, class P>
void showsPrec(support::ShowWriter& w, int prec, const PolyInt<V, C, P>& p) {
    support::showRecord(w, prec, "PolyInt", support::field("arguments", p.arguments),
                        support::field("pinterpretation", p.pinterpretation));
}
template <class V, class C>
void showsPrec(support::ShowWriter& w, int prec, const PolyIntPred<V, C>& p) {
    support::showRecord(w, prec, "PolyIntPred", support::field("parguments", p.parguments),
                        support::field("ppinterpretation", p.ppinterpretation));
}

// "Integer Numbers (n_s = 3)" when ms is 1, else "Convex Polytopic Domain (n_s = 2, m_s = 4) over |Z".
std::string domainText(const InterpDomain& d);

// ---------------------------------------------------------------------------------------------
// User forms (one line each; level and precedence are ignored)

support::Doc pPrint(RelationType t);   // ">=", ">", "=", "AUTO".
support::Doc pPrint(Relation r);       // "->R", "->R*", "_gtrsim_", ...; the constructor name where none is given.
support::Doc pPrint(InterpType t);
support::Doc pPrint(const InterpDomain& d);

// "(" arguments "," pieces ")": the argument vectors as lists, each piece "(" condition ","
// value ")" in fill layout.
template <class V, class C, class P> support::Doc pPrint(const PolyInt<V, C, P>& p);
template <class V, class C>          support::Doc pPrint(const PolyIntPred<V, C>& p);

template <class A> support::Doc pPrintPrec(int /*level*/, int /*prec*/, const A& a) { return pPrint(a); }
template <class A> support::Doc pPrintList(int /*level*/, const std::vector<A>& as) {
    return support::list(as, [](const A& a) { return pPrint(a); });
}

// =============================================================================================
// Implementation

namespace detail {
template <class V>
support::Doc argumentsDoc(const std::vector<std::vector<V>>& args) {
    return support::list(args, [](const std::vector<V>& vs) {
        return support::list(vs, [](const V& v) { return pPrint(v); });
    });
}
template <class C, class Value, class ValueDoc>
support::Doc piecesDoc(const std::vector<std::pair<C, Value>>& pieces, ValueDoc valueDoc) {
    return support::list(pieces, [&](const std::pair<C, Value>& piece) {
        return support::parens(support::fsep({pPrint(piece.first) + support::comma(), valueDoc(piece.second)}));
    });
}
}  // namespace detail

template <class V, class C, class P>
support::Doc pPrint(const PolyInt<V, C, P>& p) {
    auto value = [](const std::vector<P>& ps) { return support::list(ps, [](const P& q) { return pPrint(q); }); };
    return support::lparen() + detail::argumentsDoc(p.arguments) + support::comma() +
           detail::piecesDoc(p.pinterpretation, value) + support::rparen();
}

template <class V, class C>
support::Doc pPrint(const PolyIntPred<V, C>& p) {
    auto value = [](const C& c) { return pPrint(c); };
    return support::lparen() + detail::argumentsDoc(p.parguments) + support::comma() +
           detail::piecesDoc(p.ppinterpretation, value) + support::rparen();
}

}  // namespace quarm
