#pragma once
// Parametric interpretations for reduction pairs (namespace constraint::rp): the
// interpretation shapes, coefficient domains and coefficient kinds with their printed forms, the
// parametric interpretation of a set of function symbols (polyIntSig), the interpretation of
// terms, and the coefficient constraints for orienting rules (strictly, weakly, as equations),
// conditional rules (conditions as rules, by Farkas' lemma, with fresh condition symbols, by
// homogenisation), monotonicity and constant parts.
//
// Generic over the function-symbol type F and variable type V of trs::Term: F offers getId,
// getFArity, setId, setName, setFArity, pPrint and an order; V offers getId and an order.
//
// Input-driven blow-ups give the caller a don't-know instead of exhausting memory: polyIntSig
// gives no map when a symbol would get more than maxInterpretationMonomials monomials (2^n and
// 3^n families), and a rule whose split would exceed maxSplitVariables variables, or whose
// interpretation builder gives no map, gets the constraint FailC, which the solver route
// answers with "no solution" at once.
//
// Fatal errors begin "Error (Interpretations): " (and "Error in RPProcessor.constantMonomial",
// "Error (TRS.Rules): Condition not allowed").

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "constraint/Lists.hpp"
#include "constraint/ReductionPair/RPConstraints.hpp"
#include "constraint/ReductionPair/RPPolynomials.hpp"
#include "support/Counter.hpp"
#include "support/Doc.hpp"
#include "support/Fatal.hpp"
#include "trs/Rules.hpp"
#include "trs/Terms.hpp"

namespace constraint::rp {

// ---------------------------------------------------------------------------------------------
// Settings

enum class Interpretation : std::uint8_t { Linear, Simple, SimpleMixed, Arbitrary };   // "Linear" ... "Quadratic"
enum class Coefficients : std::uint8_t { NoRational, Integer, Rational };              // "Natural Numbers" ...
struct PolyCoef {
    enum class Kind : std::uint8_t { NormCoef, VectorCoef, SqrtMxCoef };
    Kind kind = Kind::NormCoef;
    std::int64_t size = 0;                                            // Of VectorCoef and SqrtMxCoef.
};

support::Doc pPrint(Interpretation i);                                // "Linear", "Simple", "Simple mixed", "Quadratic".
support::Doc pPrint(Coefficients c);                                  // "Natural Numbers", "Integer Numbers", "All rationals".
void showsPrec(support::ShowWriter& w, int prec, Interpretation i);   // The constructor's name.
void showsPrec(support::ShowWriter& w, int prec, Coefficients c);

inline constexpr std::size_t maxInterpretationMonomials = 4096;       // Per symbol.

// ---------------------------------------------------------------------------------------------
// Parametric interpretations

MonVariable               coefficientVariable(std::int64_t symbolId, std::vector<std::int64_t> index,
                                              std::optional<IndexPair> entry = std::nullopt);  // f<id>
std::vector<MonVariable>  argumentVariables (std::int64_t arity);     // [], [X], [X1 .. Xn].
Monomial                  constantMonomial  (std::int64_t symbolId, PolyCoef kind);   // Fatal for SqrtMxCoef.
std::vector<std::vector<std::int64_t>> exponentVectors(std::int64_t base, std::int64_t length);  // Argument 1 fastest.
std::optional<InterpretationEntry> interpretationEntry(std::int64_t dimension, Interpretation shape,
                                                       std::int64_t symbolId, std::int64_t arity);

template <class F>
std::optional<InterpretationMap<F>> polyIntSig(std::int64_t dimension, Interpretation shape, const std::set<F>& symbols);

// An interpretation builder: the parametric interpretation of the signature extended by the
// given symbols (none when too large).
template <class F> using Builder = std::function<std::optional<InterpretationMap<F>>(const std::vector<F>&)>;

// ---------------------------------------------------------------------------------------------
// Terms and orientation

MonVariable termVariable(std::int64_t variableId);                    // v<id>
Polynomial  zeroPolynomial();                                         // [0]

template <class F, class V>
Polynomial termToPoly(std::int64_t dimension, const InterpretationMap<F>& map, const trs::Term<F, V>& t);
template <class F, class V>
Polynomial difference(std::int64_t dimension, const InterpretationMap<F>& map, const trs::Term<F, V>& l,
                      const trs::Term<F, V>& r);                      // [l] + (-[r]).

Constraint obtainConstr         (bool weak, const std::vector<Monomial>& d);  // Constant part :/\ variable part.
Constraint csVarMonomials       (const std::vector<Monomial>& ms);    // Every coefficient component :>= 0.
Constraint constrConstMonomial  (bool weak, const Coef& c);           // :> 0 (strict) or :>= 0; matrices: (1,1) strict.
Constraint constrConstMonomialEq(const Coef& c);                      // := 0.

template <class F, class V> using TermT  = trs::Term<F, V>;
template <class F, class V> using RuleT  = trs::Rule<trs::Term<F, V>>;
template <class F, class V> using CRuleT = trs::CRule<trs::Term<F, V>>;

template <class F, class V>
Constraint constrCompRule       (std::int64_t dimension, bool weak, const InterpretationMap<F>& map,
                                 const TermT<F, V>& l, const TermT<F, V>& r);
template <class F, class V>
Constraint strictConstrCompRules(std::int64_t dimension, const InterpretationMap<F>& map, const std::vector<RuleT<F, V>>& rules);
template <class F, class V>
Constraint weakConstrCompRules  (std::int64_t dimension, const InterpretationMap<F>& map, const std::vector<RuleT<F, V>>& rules);
template <class F, class V>
Constraint equalConstrCompRules (std::int64_t dimension, const InterpretationMap<F>& map, const std::vector<RuleT<F, V>>& rules);
template <class F, class V>
Constraint strictConstrCompCRules(std::int64_t dimension, const InterpretationMap<F>& map,
                                  const std::vector<CRuleT<F, V>>& crules);

// ---------------------------------------------------------------------------------------------
// Monotonicity and constant parts (the shapes Simple and Arbitrary name their coefficients by
// exponent vectors, as SimpleMixed does)

template <class F> Constraint constrMonotonySymb   (std::int64_t dimension, Interpretation shape, const F& f);
template <class F> Constraint constrMonotony       (std::int64_t dimension, Interpretation shape, const std::vector<F>& fs);
template <class F> Constraint constrInvMonotonySymb(std::int64_t dimension, Interpretation shape, const F& f);
template <class F> Constraint constrCMonotony      (std::int64_t dimension, Interpretation shape, const std::vector<F>& fs);
template <class F> Constraint grConstantSymbol     (std::int64_t dimension, Interpretation shape, const F& f, std::int64_t bound);

// ---------------------------------------------------------------------------------------------
// Conditional rules, weakly: (constraint, new symbols), numbering new symbols from counter

template <class F> using WithSymbols = std::pair<Constraint, std::vector<F>>;

template <class F, class V>
WithSymbols<F> constrCompCRuleFarkas    (support::Counter& counter, std::int64_t dimension, const F& margin,
                                         const Builder<F>& builder, const CRuleT<F, V>& rule);
template <class F, class V>
WithSymbols<F> weakConstrCompCRulesFarkas(support::Counter& counter, std::int64_t dimension, const F& margin,
                                          const Builder<F>& builder, const std::vector<CRuleT<F, V>>& rules);
template <class F, class V>
WithSymbols<F> constrCompCRuleFreshPQ   (support::Counter& counter, std::int64_t dimension, bool weak,
                                         const Builder<F>& builder, const CRuleT<F, V>& rule);
template <class F, class V>
WithSymbols<F> weakConstrCompCRulesFreshPQ(support::Counter& counter, std::int64_t dimension, const F& margin,
                                           const Builder<F>& builder, const std::vector<CRuleT<F, V>>& rules);

// Homogenised orientation:
template <class F, class V>
Constraint constrCompRuleZHomog        (std::int64_t dimension, bool weak, const InterpretationMap<F>& map,
                                        const TermT<F, V>& l, const TermT<F, V>& r);
template <class F, class V>
Constraint strictConstrCompCRulesZHomog(std::int64_t dimension, const InterpretationMap<F>& map,
                                        const std::vector<CRuleT<F, V>>& crules);
template <class F, class V>
WithSymbols<F> weakConstrCompCRulesZHomog(support::Counter& counter, std::int64_t dimension, const Builder<F>& builder,
                                          const std::vector<CRuleT<F, V>>& rules);
Constraint homogenisedConstr(bool weak, const Polynomial& d);          // The split pieces' obtainConstr, conjoined.

// Pieces of the Farkas method:
Constraint geMatrix (std::int64_t dimension, std::vector<Monomial> x, std::vector<Monomial> y);   // Column by column.
Constraint geMatrixT(std::int64_t dimension, std::vector<Monomial> x, std::vector<Monomial> y);   // Row by row.
Polynomial filterLambda   (const std::vector<Monomial>& ms);         // The first variable monomial's matrix, as a constant.
Polynomial transposeLambda(const Polynomial& p);                      // The constant matrix transposed.

}  // namespace constraint::rp

#include "constraint/ReductionPair/RPInterpretationsImpl.hpp"
