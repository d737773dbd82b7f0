#pragma once
// CCode: the constraint formula tree, over constraint variables (UV) and
// a polynomial type P (PCode or Poly): constants, negation, binary conjunction and disjunction,
// universal quantification over a set of variables, and comparisons of two polynomials.
//
// Trees are immutable and share their subtrees. The builders `and_`, `or_`, `not_` and `cond`
// absorb the constants; the constructors never simplify. The walks that meet long chains of
// conjunctions nested to the left (the shape that folding many constraints with `and_` builds)
// keep their own stack along that chain, and trees of any depth are freed without recursion.
//
// Fatal errors name their module as the system does: "Error (CCodeConstraints): ",
// "Error (Constraint.CCodeConstraints): " and "Error (Constraint.Interpretations): ".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "constraint/Formula/Constraints.hpp"
#include "constraint/Formula/PCodePolynomials.hpp"
#include "constraint/Polynomials.hpp"
#include "constraint/Formula/ZPolynomials.hpp"
#include "support/Counter.hpp"
#include "support/Doc.hpp"
#include "support/Show.hpp"

namespace constraint {

template <class P>
class CCode {
public:
    enum class Kind : std::uint8_t { CTrue, CFalse, CNot, CAnd, COr, CForAll, CGeq, CGr, CEq };  // Rank order.

    // Constructors (no simplification):
    static CCode CTrue  ();
    static CCode CFalse ();
    static CCode CNot   (CCode c);
    static CCode CAnd   (CCode a, CCode b);
    static CCode COr    (CCode a, CCode b);
    static CCode CForAll(std::set<UV> vs, CCode body);
    static CCode CGeq   (P p, P q);                                    // p >= q
    static CCode CGr    (P p, P q);                                    // p > q
    static CCode CEq    (P p, P q);                                    // p = q

    CCode() : CCode(CTrue()) {}                                       // CTrue.

    // Inspection (asking for a field the constructor lacks is a logic error):
    Kind                kind   () const { return node_->kind; }
    bool                is     (Kind k) const { return node_->kind == k; }
    const CCode&        operand() const;                              // Of CNot.
    const CCode&        left   () const;                              // Of CAnd, COr.
    const CCode&        right  () const;                              // Of CAnd, COr.
    const std::set<UV>& vars   () const;                              // Of CForAll.
    const CCode&        body   () const;                              // Of CForAll.
    const P&            lhs    () const;                              // Of a comparison.
    const P&            rhs    () const;                              // Of a comparison.
    bool                isComparison() const { return kind() >= Kind::CGeq; }

    // Structural equality; order by rank, then fields in order (sets by their ascending lists).
    template <class Q> friend bool operator==(const CCode<Q>& a, const CCode<Q>& b);
    template <class Q> friend std::weak_ordering operator<=>(const CCode<Q>& a, const CCode<Q>& b);

private:
    struct Node;
    explicit CCode(std::shared_ptr<const Node> n) : node_(std::move(n)) {}
    static CCode connective(Kind k, CCode a, CCode b);                 // CAnd, COr.
    static CCode comparison(Kind k, P p, P q);                         // CGeq, CGr, CEq.
    std::shared_ptr<const Node> node_;
};

// ---------------------------------------------------------------------------------------------
// Builders of the Constraint interface for CCode

template <class P> CCode<P> not_(const CCode<P>& c);                  // One step: constants flip, CNot c gives c.
template <class P> CCode<P> and_(const CCode<P>& a, const CCode<P>& b);  // CTrue neutral, CFalse absorbing.
template <class P> CCode<P> or_ (const CCode<P>& a, const CCode<P>& b);  // CFalse neutral, CTrue absorbing.
template <class P> CCode<P> cond(const CCode<P>& a, const CCode<P>& b);  // a implies b: or_(not a, b), premise first.
template <class P> std::vector<CCode<P>> getAndConstraints(const CCode<P>& c);  // Conjuncts, left to right.

// ---------------------------------------------------------------------------------------------
// Tree operations

template <class P2, class P, class F>
CCode<P2> mapPolynomials(F f, const CCode<P>& c);                     // Every polynomial p becomes f(p).
template <class P> std::set<UV> getVars(const CCode<P>& c);           // Quantified variables included.
template <class P> GroupSet getGroupOfVars(const std::set<UV>& quantified, const CCode<P>& c);  // No CForAll.
template <class P> CCode<P> applySubstitution(const Substitution<P>& s, const CCode<P>& c);      // No CForAll.
template <class P> std::pair<std::vector<CCode<P>>, std::vector<CCode<P>>>
                   splitCond(const CCode<P>& c);                      // (premises, conclusions) of a disjunction.

// Negation normal form: negations pushed down to the comparisons, built with Target's operations.
template <class Target, class P> Target pushDownNot(const CCode<P>& c);
template <class Target, class P> Target affineImplication(const CCode<P>& c);

// Removes every negation: a negated comparison becomes non-strict comparisons with the margin
// delta; a negation above anything but a comparison or a constant is a fatal error.
template <class P> CCode<P> removeNot(const CCode<P>& c);

// Writes the model's values into every comparison; below a quantifier its variables keep no value.
template <class P> CCode<P> applyCSol(bool keep, const SolverModel& m, const CCode<P>& c);

// ---------------------------------------------------------------------------------------------
// Printing

template <class P> using PolyPrinter = std::function<std::string(const P&)>;
template <class P> std::string renderCCode(const CCode<P>& c, const std::function<std::string(const UV&)>& var,
                                           const PolyPrinter<P>& poly);   // User form with given printers.
template <class P> std::string  render(const CCode<P>& c);            // User form: ((p >= q) /\ not((p > q))).
template <class P> support::Doc pPrint(const CCode<P>& c);            // The same as a document.
template <class P> void showsPrec(support::ShowWriter& w, int prec, const CCode<P>& c);  // CAnd (CNot CTrue) CFalse

// SMT-LIB text: every variable written "v" and its position in vars.
template <class P> void showCSMT1(std::string& out, const CCode<P>& c, const VarNumbering& vars);
template <class P> std::string showCSMT1(const CCode<P>& c, const std::vector<UV>& vars);

// ---------------------------------------------------------------------------------------------
// Encodings

// The Tseitin encoding over the variables V: (representative, next counter) and the definitions.
template <class P>
std::pair<std::pair<CCode<P>, std::int64_t>, std::vector<CCode<P>>>
tseitin(const std::set<UV>& V, const CCode<P>& c, std::int64_t counter);

// ---------------------------------------------------------------------------------------------
// Farkas elimination of universally quantified variables

// One row of A·x >= b read off a comparison (CTrue as 0 >= 0, CFalse as 0 >= delta); b first.
template <class P> std::vector<P> extractvbmARow (const std::set<UV>& quantified, const GroupSet& groups,
                                                 const CCode<P>& c);
template <class P> std::vector<P> extractvbmARow_(const std::set<UV>& quantified, const GroupSet& groups,
                                                 std::vector<P> row, const CCode<P>& c);
// Every clause of e made "condition implies clause" and quantified over its variables in qs.
template <class P> CCode<P> addCondition(const std::set<UV>& qs, const CCode<P>& condition, const CCode<P>& e);
// Removes every CForAll, drawing the multipliers "lambda" from counter.
template <class P> CCode<P> applyFarkas_(support::Counter& counter, const std::set<UV>& qs, const CCode<P>& e);

// ---------------------------------------------------------------------------------------------
// The Constraint interface (Constraints.hpp) for CCode.

template <class P> struct ConstraintOps<CCode<P>> {
    using Poly = P;
    using C = CCode<P>;
    static C true_ ()                                   { return C::CTrue(); }
    static C false_()                                   { return C::CFalse(); }
    static C not_  (const C& c)                         { return constraint::not_(c); }
    static C and_  (const C& a, const C& b)             { return constraint::and_(a, b); }
    static C or_   (const C& a, const C& b)             { return constraint::or_(a, b); }
    static C forall(std::set<UV> vs, const C& c)        { return C::CForAll(std::move(vs), c); }
    static C cond  (const C& a, const C& b)             { return constraint::cond(a, b); }
    static C equ   (const P& p, const P& q)             { return C::CEq(p, q); }
    static C geq   (const P& p, const P& q)             { return C::CGeq(p, q); }
    static C gr    (const P& p, const P& q)             { return C::CGr(p, q); }
    static std::string showCSMT1(const C& c, const std::vector<UV>& vars) { return constraint::showCSMT1(c, vars); }
    static C applyCSol(bool keep, const SolverModel& m, const C& c) { return constraint::applyCSol(keep, m, c); }
    static std::vector<C> getAndConstraints(const C& c) { return constraint::getAndConstraints(c); }
};

}  // namespace constraint

#include "constraint/Formula/CCodeConstraintsImpl.hpp"
