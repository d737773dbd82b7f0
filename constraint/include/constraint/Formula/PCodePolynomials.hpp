#pragma once
// PCode: a polynomial held as the expression tree it was built as. Products and quotients stay
// as written; only negation is pushed inwards (applyNegation). Constraints are built
// with it and multiplied out (applyDistributiveLawInPCode) before the Farkas rows are read
// off.
//
// Fatal errors begin "Error (PCodePolynomials) : ". Printing and destruction keep their own
// stack, so long chains of sums are safe.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "constraint/Polynomials.hpp"
#include "support/Doc.hpp"
#include "support/Fatal.hpp"
#include "support/Show.hpp"

namespace constraint {

class PCode {
public:
    enum class Kind : std::uint8_t { PVar, PNat, PNeg, PAdd, PMul, PDiv };   // Also the order of constructors.

    // Constructors:
    static PCode PVar(UV x);
    static PCode PNat(std::int64_t n);
    static PCode PNeg(PCode p);
    static PCode PAdd(PCode a, PCode b);
    static PCode PMul(PCode a, PCode b);
    static PCode PDiv(PCode a, PCode b);

    PCode() : PCode(PNat(0)) {}                                        // PNat 0.

    // Inspection (asking for a field the constructor lacks is a logic error):
    Kind               kind   () const;
    const UV&          var    () const;                               // Of PVar.
    std::int64_t       value  () const;                               // Of PNat.
    const PCode&       operand() const;                               // Of PNeg.
    const PCode&       left   () const;                               // Of PAdd, PMul, PDiv.
    const PCode&       right  () const;                               // Of PAdd, PMul, PDiv.

    // Structural equality; order by constructor, then fields left to right.
    friend bool operator==(const PCode& a, const PCode& b);
    friend std::weak_ordering operator<=>(const PCode& a, const PCode& b);

private:
    struct Node;
    explicit PCode(std::shared_ptr<const Node> n) : node_(std::move(n)) {}
    std::shared_ptr<const Node> node_;
};

// Operations:
PCode applyNegation(const PCode& p);                                  // Double negation cancels; sums negate both sides.
PCode applySolution(bool keep, const SolverModel& m, const PCode& p);       // applyPSol: keep is ignored; unknown f-names give 0.
PCode applySubstitution(const Substitution<PCode>& s, const PCode& p);
std::set<UV> getVars(const PCode& p);
GroupSet getGroupOfVars(const std::set<UV>& quantified, const PCode& p);
std::pair<PCode, Group> splitProduct(const std::set<UV>& quantified, const PCode& p);  // (coefficient, group).

std::vector<PCode> extractvbmARowPolL(const std::set<UV>& quantified, const GroupSet& groups,
                                      std::vector<PCode> row, const PCode& side);
std::vector<PCode> extractvbmARowPolR(const std::set<UV>& quantified, const GroupSet& groups,
                                      std::vector<PCode> row, const PCode& side);

template <class T> T              applyDistributiveLawInPCode(const PCode& p);  // Multiplied out into T.
template <class T> std::vector<T> splitByAdd(const PCode& p);                   // The summands, each as T.

// Printing:
support::Doc pPrint(const PCode& p);                                  // (x + -(2)), fully parenthesised.
std::string  render(const PCode& p);
void showsPrec(support::ShowWriter& w, int prec, const PCode& p);     // PAdd (PVar ...) (PNat (-2))

template <> struct PolynomialOps<PCode> {
    static PCode var(const UV& x)                   { return PCode::PVar(x); }
    static PCode nat(std::int64_t n)                { return PCode::PNat(n); }
    static PCode neg(const PCode& p)                { return applyNegation(p); }
    static PCode add(const PCode& a, const PCode& b) { return PCode::PAdd(a, b); }
    static PCode mul(const PCode& a, const PCode& b) { return PCode::PMul(a, b); }
    static PCode div(const PCode& a, const PCode& b) { return PCode::PDiv(a, b); }
    static PCode applyPSol(bool keep, const SolverModel& m, const PCode& p) { return applySolution(keep, m, p); }
};

// ---------------------------------------------------------------------------------------------

struct PCode::Node {
    Kind kind;
    UV x;
    std::int64_t n = 0;
    PCode a{std::shared_ptr<const Node>()}, b{std::shared_ptr<const Node>()};

    explicit Node(Kind k) : kind(k) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node();
};

inline PCode::Kind   PCode::kind   () const { return node_->kind; }
inline const UV&     PCode::var    () const { return node_->x; }
inline std::int64_t  PCode::value  () const { return node_->n; }
inline const PCode&  PCode::operand() const { return node_->a; }
inline const PCode&  PCode::left   () const { return node_->a; }
inline const PCode&  PCode::right  () const { return node_->b; }

[[noreturn]] void pcodeDivisionError(const PCode& p);

template <class T>
std::vector<T> splitByAdd(const PCode& p) {
    using Ops = PolynomialOps<T>;
    switch (p.kind()) {
    case PCode::Kind::PVar: return {Ops::var(p.var())};
    case PCode::Kind::PNat: return {Ops::nat(p.value())};
    case PCode::Kind::PNeg: {
        std::vector<T> xs = splitByAdd<T>(p.operand());
        for (auto& x : xs) x = Ops::neg(x);
        return xs;
    }
    case PCode::Kind::PAdd: {
        std::vector<T> xs = splitByAdd<T>(p.left());
        std::vector<T> ys = splitByAdd<T>(p.right());
        xs.insert(xs.end(), std::make_move_iterator(ys.begin()), std::make_move_iterator(ys.end()));
        return xs;
    }
    case PCode::Kind::PMul: {
        const std::vector<T> xs = splitByAdd<T>(p.left());
        const std::vector<T> ys = splitByAdd<T>(p.right());
        std::vector<T> out;
        out.reserve(xs.size() * ys.size());
        for (const auto& x : xs)
            for (const auto& y : ys) out.push_back(Ops::mul(x, y));
        return out;
    }
    case PCode::Kind::PDiv: break;
    }
    pcodeDivisionError(p);
}

template <class T>
T applyDistributiveLawInPCode(const PCode& p) {
    using Ops = PolynomialOps<T>;
    switch (p.kind()) {
    case PCode::Kind::PVar: return Ops::var(p.var());
    case PCode::Kind::PNat: return Ops::nat(p.value());
    case PCode::Kind::PNeg: return Ops::neg(applyDistributiveLawInPCode<T>(p.operand()));
    case PCode::Kind::PAdd:
        return Ops::add(applyDistributiveLawInPCode<T>(p.left()), applyDistributiveLawInPCode<T>(p.right()));
    case PCode::Kind::PMul: {
        const std::vector<T> xs = splitByAdd<T>(p.left());
        const std::vector<T> ys = splitByAdd<T>(p.right());
        bool first = true;
        T sum = Ops::nat(0);
        for (const auto& x : xs)
            for (const auto& y : ys) {
                sum = first ? Ops::mul(x, y) : Ops::add(sum, Ops::mul(x, y));
                first = false;
            }
        return sum;
    }
    case PCode::Kind::PDiv: break;
    }
    pcodeDivisionError(p);
}

}  // namespace constraint
