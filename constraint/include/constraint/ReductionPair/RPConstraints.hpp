#pragma once
// Coefficient constraints of the reduction-pair interpretations (namespace constraint::rp): a
// tree of comparisons between reduction-pair polynomials joined by conjunction and disjunction,
// with EmptyC (no requirement) and FailC (unsatisfiable: the solver route answers "no
// solution" at once). Building never simplifies. Also the application of a solver model to a
// parametric interpretation (solToPolyInt), which gives the interpretation a proof prints.
//
// Fatal errors begin "Error (Constraints): ".

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "constraint/ReductionPair/RPPolynomials.hpp"
#include "support/Doc.hpp"
#include "support/Fatal.hpp"
#include "support/Show.hpp"

namespace constraint::rp {

class Constraint {
public:
    enum class Kind : std::uint8_t { EmptyC, FailC, Gr, Geq, Ls, Leq, Eq, And, Or };  // :> :>= :< :<= := :/\ :\/

    static Constraint EmptyC();
    static Constraint FailC ();
    static Constraint Gr    (Polynomial p, Polynomial q);             // p :> q
    static Constraint Geq   (Polynomial p, Polynomial q);             // p :>= q
    static Constraint Ls    (Polynomial p, Polynomial q);             // p :< q
    static Constraint Leq   (Polynomial p, Polynomial q);             // p :<= q
    static Constraint Eq    (Polynomial p, Polynomial q);             // p := q
    static Constraint And   (Constraint a, Constraint b);             // a :/\ b
    static Constraint Or    (Constraint a, Constraint b);             // a :\/ b

    Kind              kind () const;
    bool              is   (Kind k) const { return kind() == k; }
    const Polynomial& lhs  () const;                                  // Of a comparison.
    const Polynomial& rhs  () const;                                  // Of a comparison.
    const Constraint& left () const;                                  // Of :/\ and :\/.
    const Constraint& right() const;                                  // Of :/\ and :\/.

    friend bool operator==(const Constraint& a, const Constraint& b);  // Structural, left operand first.

private:
    struct Node;
    explicit Constraint(std::shared_ptr<const Node> n) : node_(std::move(n)) {}
    std::shared_ptr<const Node> node_;
};

Constraint conjunction(const std::vector<Constraint>& cs);             // ((c1 :/\ c2) :/\ c3) ...; one gives itself.
bool       existFailC (const Constraint& c);                            // FailC occurs (comparisons not searched).
void       showsPrec  (support::ShowWriter& w, int prec, const Constraint& c);  // x :>= 0, (a :/\ b) ...

// ---------------------------------------------------------------------------------------------
// Solved interpretations

using ArgVars = std::vector<MonVariable>;
using InterpretationEntry = std::pair<ArgVars, Polynomial>;           // (argument variables, polynomial).
template <class F> using InterpretationMap = std::map<F, InterpretationEntry>;
using ModelValue = std::tuple<MonVariable, std::int64_t, std::int64_t>;  // (coefficient variable, numerator, denominator).

Coef                valueCoef     (const MonVariable& u, std::int64_t num, std::int64_t den);  // n/1 -> I n; else Q n d; d = 0 fatal.
InterpretationEntry setUndefCoefTo(const InterpretationEntry& e, const MonVariable& u, const Coef& value);
InterpretationEntry removeUndCoef (const InterpretationEntry& e);
Monomial            fillMatrix    (const Monomial& m);

// The interpretation of every symbol of symbols with the model's values in and the open
// coefficients left removed. A model entry finds its symbol by the name "f" and the id.
template <class F>
InterpretationMap<F> solToPolyInt(const std::vector<F>& symbols, const std::vector<ModelValue>& model,
                                  InterpretationMap<F> interpretation);

// ---------------------------------------------------------------------------------------------

struct Constraint::Node {
    Kind kind;
    Polynomial p, q;
    Constraint a{std::shared_ptr<const Node>()}, b{std::shared_ptr<const Node>()};
    explicit Node(Kind k) : kind(k) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node();
};

inline Constraint::Kind Constraint::kind() const { return node_->kind; }
inline const Polynomial& Constraint::lhs() const { return node_->p; }
inline const Polynomial& Constraint::rhs() const { return node_->q; }
inline const Constraint& Constraint::left() const { return node_->a; }
inline const Constraint& Constraint::right() const { return node_->b; }

std::string showQuoted(const std::string& s);                          // "..." with \" and \\ escaped.

template <class F>
InterpretationMap<F> solToPolyInt(const std::vector<F>& symbols, const std::vector<ModelValue>& model,
                                  InterpretationMap<F> interpretation) {
    std::map<std::string, const F*> byLabel;                           // The first symbol of each label.
    for (const auto& s : symbols) byLabel.emplace("f" + std::to_string(getId(s)), &s);
    auto notFound = [](const F& s) {
        support::fatalRaw("Error (Constraints): Function symbol " + support::render(pPrint(s)) + " cannot be found.");
    };
    for (const auto& [u, n, d] : model) {
        auto label = byLabel.find(u.name);
        if (label == byLabel.end())
            support::fatalRaw("Error (Constraints): Monomial " + showQuoted(u.name) + " cannot be found.");
        auto it = interpretation.find(*label->second);
        if (it == interpretation.end()) notFound(*label->second);
        it->second = setUndefCoefTo(it->second, u, valueCoef(u, n, d));
    }
    InterpretationMap<F> out;
    for (const auto& s : symbols) {
        auto it = interpretation.find(s);
        if (it == interpretation.end()) notFound(s);
        out.emplace(s, removeUndCoef(it->second));
    }
    return out;
}

}  // namespace constraint::rp
