#pragma once
// Poly: the signed-monomial polynomial. A Monomial is a sign and a multiset of variables (the
// exponents are the counts) and carries no coefficient: a polynomial is a multiset of monomials
// whose counts are the coefficients, so 3 - 2·x·y² holds Pos 1 with count 3 and Neg x·y² with
// count 2. A Q is a quotient of two such multisets.
//
// Nothing normalises implicitly: Pos m and Neg m stand side by side after a sum, quotients are
// never reduced, sums of quotients cross-multiply. `simplify` is the one normalisation. Counts
// are 64-bit and checked: an overflow ends the run with "Error (ZPolynomials) : integer overflow".

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "constraint/Polynomials.hpp"
#include "support/Doc.hpp"
#include "support/Show.hpp"

namespace constraint {

// ---------------------------------------------------------------------------------------------
// Monomials

struct Monomial {
    bool neg = false;                        // Pos when false, Neg when true.
    MultiSet<UV> mvalue;                     // Variables with their exponents; empty for ±1.

    static Monomial Pos(MultiSet<UV> m) { return {false, std::move(m)}; }
    static Monomial Neg(MultiSet<UV> m) { return {true, std::move(m)}; }

    // Multisets first, whatever the signs; on equal multisets Pos before Neg.
    friend bool operator==(const Monomial&, const Monomial&) = default;
    friend std::weak_ordering operator<=>(const Monomial& a, const Monomial& b) {
        if (auto c = a.mvalue <=> b.mvalue; c != 0) return c;
        return a.neg <=> b.neg;
    }
};

// Arithmetic of monomials:
Monomial operator*(const Monomial& a, const Monomial& b);             // Signs multiply, exponents add.
Monomial negate   (const Monomial& m);                                // The other sign.
Monomial abs      (const Monomial& m);                                // Pos of the same multiset.
Monomial signum   (const Monomial& m);                                // The constant +1 or -1.
[[noreturn]] void addMonomials   ();                                  // "Adition of single monomials undefined" (+ and -).
[[noreturn]] void monomialFromInteger();                              // "fromInteger of abstract monomials undefined".

void showsPrec(support::ShowWriter& w, int prec, const Monomial& m);  // Pos {mvalue = fromOccurList [...]}
support::Doc pPrintMs(const MultiSet<UV>& vars);                      // x^2.y; "1" when empty.
support::Doc pPrint  (const Monomial& m);                             // " + x^2.y" or " - x^2.y".

using Monomials = MultiSet<Monomial>;

// ---------------------------------------------------------------------------------------------
// Polynomials

class Poly {
public:
    Poly() = default;                                                 // The zero polynomial.
    static Poly P(Monomials m)              { Poly p; p.p_ = std::move(m); return p; }
    static Poly Q(Monomials p, Monomials q) { Poly r; r.quotient_ = true; r.p_ = std::move(p); r.q_ = std::move(q); return r; }

    bool isQ() const { return quotient_; }
    const Monomials& monomials () const;                              // Of P; asking a Q is a fatal error.
    const Monomials& pmonomials() const;                              // Of Q; asking a P is a fatal error.
    const Monomials& qmonomials() const;                              // Of Q; asking a P is a fatal error.
    const Monomials& numerator () const { return p_; }                // Of either: the monomials of P, the numerator of Q.

    // Equality and order of representations: plain polynomials by their multisets, quotients by
    // cross-multiplication. Not a numeric order, and not a strict weak order on quotients: no
    // ordered container is keyed by polynomials.
    friend bool operator==(const Poly& a, const Poly& b);
    friend bool operator<=(const Poly& a, const Poly& b);
    friend std::weak_ordering operator<=>(const Poly& a, const Poly& b);

private:
    bool quotient_ = false;
    Monomials p_, q_;
};

// Construction:
Poly var       (const UV& x);                                         // P {Pos x : 1}
Poly nat       (std::int64_t n);                                      // n copies of Pos 1 (or -n of Neg 1); zero for 0.
Poly fromInteger(std::int64_t n);                                     // n >= 0, as nat.
Poly toPoly    (const std::vector<Monomial>& ms);                     // P of the list, each occurrence once.

// Arithmetic (no cancellation, no reduction):
Poly negate    (const Poly& p);                                       // Signs flipped; a quotient's denominator kept.
Poly operator+ (const Poly& a, const Poly& b);
Poly operator- (const Poly& a, const Poly& b);                        // a + negate b.
Poly operator* (const Poly& a, const Poly& b);
Poly abs       (const Poly& p);                                       // Every monomial made Pos.
[[noreturn]] void signum(const Poly& p);                              // "signum of polynomials undefined".
Poly div       (const Poly& numerator, const Poly& denominator);     // Always a Q; a zero denominator is a fatal error.

// Normalisation:
Monomials cancelOpposites(const Monomials& m);                        // Pos m against Neg m, counts netted.
Poly      simplify       (const Poly& p);                             // Cancels, and reduces quotients where immediate.

// Variables and groups:
std::set<UV> getVars       (const Poly& p);                           // Of both parts of a quotient.
GroupSet     getGroupOfVars(const std::set<UV>& quantified, const Poly& p);  // One group per monomial.

// Substitution and model application (every monomial rewritten, the results summed):
Poly applySubstitution   (const Substitution<Poly>& s, const Poly& p);
Poly applySolution       (bool keep, const SolverModel& m, const Poly& p);  // applyPSol of Poly.

// Farkas rows: the row (b first, then one entry per group) with one side of l >= r added, L for
// l (constants into b negated, coefficients into their group) and R for r (the mirror image).
std::vector<Poly> extractvbmARowPolL(const std::set<UV>& quantified, const GroupSet& groups,
                                     std::vector<Poly> row, const Poly& side);
std::vector<Poly> extractvbmARowPolR(const std::set<UV>& quantified, const GroupSet& groups,
                                     std::vector<Poly> row, const Poly& side);

// Printing:
support::Doc pPrint   (const Poly& p);                                // 2 + x - 3.y; Q as p/q.
std::string  render   (const Poly& p);                                // pPrint rendered to text.
void showsPrec(support::ShowWriter& w, int prec, const Poly& p);      // P {monomials = fromOccurList [...]}
void showPSMT1(std::string& out, const Poly& p, const VarNumbering& vars);   // Appends the SMT-LIB term.
std::string showPSMT1(const Poly& p, const std::vector<UV>& vars);    // The same as a text.
void showMonomialsSMT1(std::string& out, const std::vector<Monomial>& ms, const VarNumbering& vars);

// The longest SMT-LIB text of one polynomial, counted in monomial occurrences (the text writes a
// coefficient k as k copies of its monomial): a larger polynomial is refused with a fatal error
// instead of filling the disk.
inline constexpr std::int64_t maxSmtOccurrences = 10'000'000;

// Per monomial, into any polynomial type T (left folds of T's mul from ±1):
template <class T> T applySubstitutionMon(const Substitution<T>& s, const Monomial& u);
template <class T> T applySolutionMon    (bool keep, const SolverModel& m, const Monomial& u);

// The Polynomial interface for Poly.
template <> struct PolynomialOps<Poly> {
    static Poly var(const UV& x)                      { return constraint::var(x); }
    static Poly nat(std::int64_t n)                   { return constraint::nat(n); }
    static Poly neg(const Poly& p)                    { return negate(p); }
    static Poly add(const Poly& a, const Poly& b)     { return a + b; }
    static Poly mul(const Poly& a, const Poly& b)     { return a * b; }
    static Poly div(const Poly& a, const Poly& b)     { return constraint::div(a, b); }
    static Poly applyPSol(bool keep, const SolverModel& m, const Poly& p) { return applySolution(keep, m, p); }
};

// ---------------------------------------------------------------------------------------------

template <class T>
T applySubstitutionMon(const Substitution<T>& s, const Monomial& u) {
    using Ops = PolynomialOps<T>;
    T r = u.neg ? Ops::neg(Ops::nat(1)) : Ops::nat(1);
    for (const auto& [x, e] : u.mvalue.items()) {
        auto it = s.find(x);
        const T t = it == s.end() ? Ops::var(x) : it->second;
        for (std::int64_t k = 0; k < e; ++k) r = Ops::mul(r, t);
    }
    return r;
}

// The value of a variable under a model: its first entry; without one, 0 for an unkept variable
// whose name begins with "f" (an open coefficient of a symbol the solver never saw), else the
// variable itself.
template <class T>
T valueOf(bool keep, const SolverModel& m, const UV& x) {
    using Ops = PolynomialOps<T>;
    if (const Value* v = m.find(x)) {
        if (v->kind == Value::Kind::I) return Ops::nat(v->i);
        return Ops::div(Ops::nat(v->r.num), Ops::nat(v->r.den));
    }
    if (!keep && !x.uvname.empty() && x.uvname.front() == 'f') return Ops::nat(0);
    return Ops::var(x);
}

template <class T>
T applySolutionMon(bool keep, const SolverModel& m, const Monomial& u) {
    using Ops = PolynomialOps<T>;
    T r = u.neg ? Ops::neg(Ops::nat(1)) : Ops::nat(1);
    for (const auto& [x, e] : u.mvalue.items()) {
        const T t = valueOf<T>(keep, m, x);
        for (std::int64_t k = 0; k < e; ++k) r = Ops::mul(r, t);
    }
    return r;
}

}  // namespace constraint
