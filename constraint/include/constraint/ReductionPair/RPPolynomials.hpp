#pragma once
// The polynomials of reduction-pair interpretations (namespace constraint::rp): sums of
// monomials, each a coefficient and a list of monomial variables, where a coefficient is an
// integer, an unreduced fraction, an open coefficient (a polynomial over coefficient variables)
// or a matrix of coefficients.
//
// No normal form: the order of the monomial list is significant, null monomials may stay, and
// the operations merge and drop exactly where their algorithms say so. Integer arithmetic is
// checked: an overflow ends the run with "Error (Constraint.CORVANEPolynomials): integer
// overflow" (the system's arithmetic wrapped around). The monomial order is not total; the sort
// of the text form applies it through the insertion procedure of Lists.hpp, exactly.

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "constraint/ReductionPair/Matrix.hpp"
#include "support/Show.hpp"

namespace constraint::rp {

inline constexpr std::string_view rpPolyError = "Error (Constraint.CORVANEPolynomials): ";

// A monomial variable: a term variable "v7", an argument variable "X2", a coefficient variable
// "f12" with its monomial index list and, for vector and matrix entries, its position.
struct MonVariable {
    std::string name;
    std::optional<std::vector<std::int64_t>> indices;
    std::optional<IndexPair> position;

    // Name, then indices (absent first), then position (absent first): total.
    friend bool operator==(const MonVariable&, const MonVariable&) = default;
    friend auto operator<=>(const MonVariable&, const MonVariable&) = default;
};
MonVariable VM(std::string name, std::optional<std::vector<std::int64_t>> indices = std::nullopt,
               std::optional<IndexPair> position = std::nullopt);

struct Polynomial;
class Coef;

// The variables of a monomial: an immutable list shared between the monomials that hold it, so
// that sums, which copy monomials as they walk, copy no variables.
class VarList {
public:
    VarList() = default;
    VarList(std::vector<MonVariable> vs)                              // NOLINT: a list reads as variables
        : p_(vs.empty() ? nullptr : std::make_shared<const std::vector<MonVariable>>(std::move(vs))) {}
    VarList(std::initializer_list<MonVariable> vs) : VarList(std::vector<MonVariable>(vs)) {}

    const std::vector<MonVariable>& list() const { return p_ ? *p_ : none(); }
    operator const std::vector<MonVariable>&() const { return list(); }  // NOLINT: reads as the list
    auto        begin() const { return list().begin(); }
    auto        end  () const { return list().end(); }
    std::size_t size () const { return list().size(); }
    bool        empty() const { return p_ == nullptr || p_->empty(); }
    const MonVariable& front() const { return list().front(); }
    const MonVariable& operator[](std::size_t i) const { return list()[i]; }

    friend bool operator==(const VarList& a, const VarList& b) { return a.p_ == b.p_ || a.list() == b.list(); }
    friend bool operator==(const VarList& a, const std::vector<MonVariable>& b) { return a.list() == b; }
    friend auto operator<=>(const VarList& a, const VarList& b) { return a.list() <=> b.list(); }

private:
    static const std::vector<MonVariable>& none() {
        static const std::vector<MonVariable> empty;
        return empty;
    }
    std::shared_ptr<const std::vector<MonVariable>> p_;
};

struct Monomial {
    std::shared_ptr<const Coef> coefPtr;                              // Never null.
    VarList vars;                                                     // k occurrences: the k-th power.
    const Coef& coef() const { return *coefPtr; }
    friend bool operator==(const Monomial& a, const Monomial& b);
};
Monomial M(Coef c, VarList vars = {});

struct Polynomial {
    std::vector<Monomial> monomials;                                  // Their sum, in stored order.
    friend bool operator==(const Polynomial&, const Polynomial&) = default;
};
Polynomial P(std::vector<Monomial> ms);

class Coef {
public:
    enum class Kind : std::uint8_t { I, Q, X, Mx };
    static Coef I (std::int64_t n);
    static Coef Q (std::int64_t a, std::int64_t b);                   // Unreduced; any denominator.
    static Coef X (Polynomial p);                                     // An open coefficient.
    static Coef Mx(Matrix<Coef> m);

    Kind                kind  () const { return kind_; }
    std::int64_t        value () const { return a_; }                 // Of I; the numerator of Q.
    std::int64_t        den   () const { return b_; }                 // Of Q.
    const Polynomial&   poly  () const { return *x_; }                // Of X.
    const Matrix<Coef>& matrix() const { return *m_; }                // Of Mx.

    friend bool operator==(const Coef& a, const Coef& b);             // Same alternative, equal contents.

private:
    Kind kind_ = Kind::I;
    std::int64_t a_ = 0, b_ = 1;
    std::shared_ptr<const Polynomial> x_;
    std::shared_ptr<const Matrix<Coef>> m_;
};

// A single coefficient variable as an open coefficient: X [1·u].
Coef openCoef(const MonVariable& u);

// Arithmetic:
Coef       operator+(const Coef& a, const Coef& b);                   // Fatal "Cannot add a constant to a matrix".
Coef       operator*(const Coef& a, const Coef& b);
Coef       negate   (const Coef& c);
Monomial   operator*(const Monomial& a, const Monomial& b);           // Coefficients multiplied, variables joined and sorted.
Monomial   negate   (const Monomial& m);
Polynomial operator+(const Polynomial& a, const Polynomial& b);       // Merges along the walk of the sum.
Polynomial operator*(const Polynomial& a, const Polynomial& b);
Polynomial negate   (const Polynomial& p);
Polynomial sumPolys (const std::vector<Polynomial>& ps);              // Right-nested; [] gives the zero polynomial.
Polynomial multPolys(const std::vector<Polynomial>& ps);              // Right-nested; [] gives cPolInt 1.
Polynomial cPolInt  (std::int64_t n);                                 // [n].

// Tests:
bool nullCoef      (const Coef& c);
bool posCoef       (const Coef& c);
bool undefCoef     (const Coef& c);
bool nullPolynomial(const Polynomial& p);
bool unitCoef      (const Coef& c);  // Left out before a monomial's variables: 1, a/a, an open null one; no matrix.

// The monomial order: m1 <= m2 when m1 has at least as many variables and a lexicographically
// not greater variable list. Neither total nor antisymmetric; compare says equal only for
// equal monomials (coefficients included).
bool               monomialLeq    (const Monomial& a, const Monomial& b);
std::weak_ordering monomialCompare(const Monomial& a, const Monomial& b);

// Text forms (the one printed form, in proofs and solver texts):
std::string show(const MonVariable& v);                               // x, i_1_2_c_x, m_1_2_i_3_c_x
std::string show(const Coef& c);                                      // 3, 3/2, (x + y), [1 0;0 1]
std::string show(const Monomial& m);                                  // 2.x.y, -1.x, x
std::string show(const Polynomial& p);                                // 2.x -1.y, x + y, 0
std::string showList(const std::vector<Polynomial>& ps);              // [x,2.y]
void showsPrec(support::ShowWriter& w, int prec, const Polynomial& p);  // The text form (precedence ignored).

// Variables, substitution, homogenisation:
std::vector<MonVariable> getVarsInPoly(const Polynomial& p);          // Distinct, first occurrence first.
using VarMap = std::map<MonVariable, Polynomial>;
VarMap     varMapFromPairs(const std::vector<std::pair<MonVariable, Polynomial>>& pairs);  // A later pair wins.
Polynomial substMonVars   (const VarMap& sigma, const Monomial& m);   // Fatal "Polynomials: Variable not in mapping".
Polynomial substPolyVars  (const std::vector<Monomial>& ms, const std::vector<MonVariable>& xs);
Polynomial homogenization (const Polynomial& p);                      // Pads with "z0" to the largest degree.

// One polynomial per ordering of the variables (n! of them); none beyond maxSplitVariables
// distinct variables, which the callers turn into a don't-know.
inline constexpr std::size_t maxSplitVariables = 6;
std::optional<std::vector<Polynomial>> splitQuantitities(const Polynomial& p);
std::vector<std::vector<MonVariable>>  orderings        (const std::vector<MonVariable>& xs);  // In split order.

}  // namespace constraint::rp
