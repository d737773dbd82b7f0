#pragma once
// First-order formulas over terms: quantifier-free, with the connectives, the rewrite-relation
// atoms (R, N, P and Q steps, R reachability), sort membership, the order atoms, equality and
// predicate atoms. The model generator reads properties into formulas, builds formulas from the
// rules of a theory, takes them apart and prints them.
//
// A formula is an immutable shared node: copying one copies a pointer, and a sub-formula may
// occur in several formulas at once. Every variable is free; there are no binders. Formulas
// have no equality and no order: nothing compares two formulas.
//
// Every traversal here keeps its own stack, and a chain of nodes of any length is destroyed
// without recursion, so formulas as deep as the inputs that build them are safe.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/Doc.hpp"
#include "support/Release.hpp"
#include "support/Show.hpp"
#include "trs/Identifiers.hpp"
#include "trs/Rules.hpp"
#include "trs/Terms.hpp"

namespace fol {

// The seventeen alternatives, in constructor order; the system's constructor in the comment.
enum class FormulaKind : std::uint8_t {
    FTrue,        // FTrue
    FFalse,       // FFalse
    FNot,         // FNot f
    And,          // f :/\ g
    Or,           // f :\/ g
    Implies,      // f ::=> g     premise, conclusion
    Rewrite,      // s ::-> t     one R step
    Needed,       // s ::~> t     one step with the needed rules (N)
    RewriteStar,  // s ::->* t    zero or more R steps
    RewritePlus,  // s ::->+ t    one or more R steps
    PairStep,     // s ::--> t    one step with the pairs (P)
    QPairStep,    // s ::-~> t    one step with the Q pairs (Q)
    Member,       // t :-: sort   membership
    Greater,      // s :> t
    GreaterEq,    // s :>= t
    Equal,        // s := t
    Pred,         // Pred t       the root of t is a predicate symbol
};

bool isConnective(FormulaKind k);          // And, Or, Implies.
bool isTermAtom  (FormulaKind k);          // The ten atoms over two terms.
std::string_view userOperator(FormulaKind k);   // " /\ ", " ->R ", ... (infix alternatives only).
std::string_view showOperator(FormulaKind k);   // " :/\ ", " ::-> ", ... (infix alternatives only).

template <class Sym, class Var, class SortT = trs::Sort>
class Formula {
public:
    using Term = trs::Term<Sym, Var>;
    using Symbol = Sym;
    using Variable = Var;
    using SortType = SortT;

    // Construction; nothing is checked or normalised:
    static Formula FTrue      ();
    static Formula FFalse     ();
    static Formula FNot       (Formula f);
    static Formula And        (Formula l, Formula r);            // :/\ .
    static Formula Or         (Formula l, Formula r);            // :\/ .
    static Formula Implies    (Formula premise, Formula concl);  // ::=> .
    static Formula Rewrite    (Term s, Term t) { return atom(FormulaKind::Rewrite, std::move(s), std::move(t)); }
    static Formula Needed     (Term s, Term t) { return atom(FormulaKind::Needed, std::move(s), std::move(t)); }
    static Formula RewriteStar(Term s, Term t) { return atom(FormulaKind::RewriteStar, std::move(s), std::move(t)); }
    static Formula RewritePlus(Term s, Term t) { return atom(FormulaKind::RewritePlus, std::move(s), std::move(t)); }
    static Formula PairStep   (Term s, Term t) { return atom(FormulaKind::PairStep, std::move(s), std::move(t)); }
    static Formula QPairStep  (Term s, Term t) { return atom(FormulaKind::QPairStep, std::move(s), std::move(t)); }
    static Formula Greater    (Term s, Term t) { return atom(FormulaKind::Greater, std::move(s), std::move(t)); }
    static Formula GreaterEq  (Term s, Term t) { return atom(FormulaKind::GreaterEq, std::move(s), std::move(t)); }
    static Formula Equal      (Term s, Term t) { return atom(FormulaKind::Equal, std::move(s), std::move(t)); }
    static Formula atom       (FormulaKind k, Term s, Term t);   // One of the ten atoms over two terms.
    static Formula Member     (Term t, SortT s);                 // :-: .
    static Formula Pred       (Term t);

    // Inspection (asking for an operand the alternative lacks is a logic error):
    FormulaKind    kind   () const { return node_->kind; }
    Formula        operand() const { return Formula(node_->a); }   // Of FNot.
    Formula        left   () const { return Formula(node_->a); }   // Of a connective (the premise of ::=>).
    Formula        right  () const { return Formula(node_->b); }   // Of a connective (the conclusion of ::=>).
    const Term&    lterm  () const { return *node_->s; }           // Of an atom over two terms.
    const Term&    rterm  () const { return *node_->t; }           // Of an atom over two terms.
    const Term&    term   () const { return *node_->s; }           // Of :-: and Pred.
    const SortT&   sort   () const { return *node_->sort; }        // Of :-:.
    bool           sameNode(const Formula& o) const { return node_ == o.node_; }

private:
    struct Node;
    explicit Formula(std::shared_ptr<const Node> n) : node_(std::move(n)) {}
    std::shared_ptr<const Node> node_;
};

template <class Sym, class Var, class SortT>
struct Formula<Sym, Var, SortT>::Node {
    FormulaKind kind;
    std::shared_ptr<const Node> a, b;  // Formula operands.
    std::optional<Term> s, t;          // Term operands.
    std::optional<SortT> sort;

    explicit Node(FormulaKind k) : kind(k) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() { support::releaseOperands(a, b); }  // Chains of any length, freed without recursion.
};

// ---------------------------------------------------------------------------------------------
// Queries

// The symbols of the formula's terms (roots included; the sort of a membership contributes
// nothing); the variables of its terms; its terms from left to right, duplicates kept; its
// conjuncts, nested conjunctions flattened on both sides, left to right.
template <class S, class V, class So> std::set<S>                   getFormulaSymbols(const Formula<S, V, So>& f);
template <class S, class V, class So> std::set<V>                   getFVars        (const Formula<S, V, So>& f);
template <class S, class V, class So> std::vector<trs::Term<S, V>>  getFormulaTerms (const Formula<S, V, So>& f);
template <class S, class V, class So> std::vector<Formula<S, V, So>> getAndFormulae (const Formula<S, V, So>& f);

// ---------------------------------------------------------------------------------------------
// Translations. The sort type of the result is chosen by the first template argument.

template <class So = trs::Sort, class S, class V>
Formula<S, V, So> fromRuleToFormula      (const trs::Rule<trs::Term<S, V>>& r);   // l ::-> r
template <class So = trs::Sort, class S, class V>
Formula<S, V, So> fromNeededRuleToFormula(const trs::Rule<trs::Term<S, V>>& r);   // l ::~> r
template <class So = trs::Sort, class S, class V>
Formula<S, V, So> fromPairToFormula      (const trs::Rule<trs::Term<S, V>>& r);   // l ::--> r
template <class So = trs::Sort, class S, class V>
Formula<S, V, So> fromStrictPairToFormula(const trs::Rule<trs::Term<S, V>>& r);   // l :> r
template <class So = trs::Sort, class S, class V>
Formula<S, V, So> fromAxiomToFormula     (const trs::Rule<trs::Term<S, V>>& r);   // l := r

// s ->* t gives s ::->* t, s ~> t gives s ::-> t, s ->+ t gives s ::->+ t; every other kind of
// condition has no formula and is a fatal error.
template <class So = trs::Sort, class S, class V>
Formula<S, V, So> fromCondToFormula(const trs::Cond<trs::Term<S, V>>& c);

// A conditional rule or pair: the conclusion atom alone when there are no conditions, else
// (c1 :/\ c2) :/\ ... ::=> conclusion, the conditions translated in order.
template <class So = trs::Sort, class S, class V>
Formula<S, V, So> fromWeakCPairToFormula  (const trs::CRule<trs::Term<S, V>>& r);  // ... ::=> l :>= r
template <class So = trs::Sort, class S, class V>
Formula<S, V, So> fromStrictCPairToFormula(const trs::CRule<trs::Term<S, V>>& r);  // ... ::=> l :> r
template <class So = trs::Sort, class S, class V>
Formula<S, V, So> fromCPairToFormula      (const trs::CRule<trs::Term<S, V>>& r);  // ... ::=> l ::--> r
template <class So = trs::Sort, class S, class V>
Formula<S, V, So> fromCQPairToFormula     (const trs::CRule<trs::Term<S, V>>& r);  // ... ::=> l ::-~> r
template <class So = trs::Sort, class S, class V>
Formula<S, V, So> fromNeededCRuleToFormula(const trs::CRule<trs::Term<S, V>>& r);  // ... ::=> l ::~> r
template <class So = trs::Sort, class S, class V>
Formula<S, V, So> fromCRuleToFormula      (const trs::CRule<trs::Term<S, V>>& r);  // ... ::=> l ::-> r

// ---------------------------------------------------------------------------------------------
// Printing

// The user form, one line of any length: "x ->R* 0 /\ y ->R* s(z) => f(x,y) ->R g(z)". Only
// FNot writes parentheses ("~(...)"); the nesting of the connectives does not show.
template <class S, class V, class So> support::Doc pPrint(const Formula<S, V, So>& f);
template <class S, class V, class So> std::string  userFormText(const Formula<S, V, So>& f);

// The debugging form: infix alternatives at level 9 (operands at 10, parenthesised at 10 and
// above), FNot and Pred applications at 10 (operand at 11, parenthesised at 11 and above).
template <class S, class V, class So>
void showsPrec(support::ShowWriter& w, int prec, const Formula<S, V, So>& f);

// =============================================================================================
// Implementation

namespace detail {
[[noreturn]] void conditionWithoutFormulaError(trs::CondKind k);

template <class T> std::string userText(const T& x) { return support::render(pPrint(x)); }
}  // namespace detail

template <class S, class V, class So>
Formula<S, V, So> Formula<S, V, So>::FTrue() {
    return Formula(std::make_shared<const Node>(FormulaKind::FTrue));
}
template <class S, class V, class So>
Formula<S, V, So> Formula<S, V, So>::FFalse() {
    return Formula(std::make_shared<const Node>(FormulaKind::FFalse));
}
template <class S, class V, class So>
Formula<S, V, So> Formula<S, V, So>::FNot(Formula f) {
    auto n = std::make_shared<Node>(FormulaKind::FNot);
    n->a = std::move(f.node_);
    return Formula(std::move(n));
}
template <class S, class V, class So>
Formula<S, V, So> Formula<S, V, So>::And(Formula l, Formula r) {
    auto n = std::make_shared<Node>(FormulaKind::And);
    n->a = std::move(l.node_);
    n->b = std::move(r.node_);
    return Formula(std::move(n));
}
template <class S, class V, class So>
Formula<S, V, So> Formula<S, V, So>::Or(Formula l, Formula r) {
    auto n = std::make_shared<Node>(FormulaKind::Or);
    n->a = std::move(l.node_);
    n->b = std::move(r.node_);
    return Formula(std::move(n));
}
template <class S, class V, class So>
Formula<S, V, So> Formula<S, V, So>::Implies(Formula premise, Formula concl) {
    auto n = std::make_shared<Node>(FormulaKind::Implies);
    n->a = std::move(premise.node_);
    n->b = std::move(concl.node_);
    return Formula(std::move(n));
}
template <class S, class V, class So>
Formula<S, V, So> Formula<S, V, So>::atom(FormulaKind k, Term s, Term t) {
    auto n = std::make_shared<Node>(k);
    n->s.emplace(std::move(s));
    n->t.emplace(std::move(t));
    return Formula(std::move(n));
}
template <class S, class V, class So>
Formula<S, V, So> Formula<S, V, So>::Member(Term t, So s) {
    auto n = std::make_shared<Node>(FormulaKind::Member);
    n->s.emplace(std::move(t));
    n->sort.emplace(std::move(s));
    return Formula(std::move(n));
}
template <class S, class V, class So>
Formula<S, V, So> Formula<S, V, So>::Pred(Term t) {
    auto n = std::make_shared<Node>(FormulaKind::Pred);
    n->s.emplace(std::move(t));
    return Formula(std::move(n));
}

namespace detail {
// Visits the terms of a formula from left to right, without recursion.
template <class S, class V, class So, class Visit>
void forEachTerm(const Formula<S, V, So>& f, Visit&& visit) {
    std::vector<Formula<S, V, So>> stack{f};
    while (!stack.empty()) {
        Formula<S, V, So> g = std::move(stack.back());
        stack.pop_back();
        const FormulaKind k = g.kind();
        if (k == FormulaKind::FTrue || k == FormulaKind::FFalse) continue;
        if (k == FormulaKind::FNot) {
            stack.push_back(g.operand());
        } else if (isConnective(k)) {
            stack.push_back(g.right());
            stack.push_back(g.left());
        } else if (k == FormulaKind::Member || k == FormulaKind::Pred) {
            visit(g.term());
        } else {
            visit(g.lterm());
            visit(g.rterm());
        }
    }
}
}  // namespace detail

template <class S, class V, class So>
std::set<S> getFormulaSymbols(const Formula<S, V, So>& f) {
    std::set<S> out;
    detail::forEachTerm(f, [&out](const trs::Term<S, V>& t) { out.merge(trs::symbols(t)); });
    return out;
}

template <class S, class V, class So>
std::set<V> getFVars(const Formula<S, V, So>& f) {
    std::set<V> out;
    detail::forEachTerm(f, [&out](const trs::Term<S, V>& t) { out.merge(trs::vars(t)); });
    return out;
}

template <class S, class V, class So>
std::vector<trs::Term<S, V>> getFormulaTerms(const Formula<S, V, So>& f) {
    std::vector<trs::Term<S, V>> out;
    detail::forEachTerm(f, [&out](const trs::Term<S, V>& t) { out.push_back(t); });
    return out;
}

template <class S, class V, class So>
std::vector<Formula<S, V, So>> getAndFormulae(const Formula<S, V, So>& f) {
    std::vector<Formula<S, V, So>> out, stack{f};
    while (!stack.empty()) {
        Formula<S, V, So> g = std::move(stack.back());
        stack.pop_back();
        if (g.kind() == FormulaKind::And) {
            stack.push_back(g.right());
            stack.push_back(g.left());
        } else {
            out.push_back(std::move(g));
        }
    }
    return out;
}

template <class So, class S, class V>
Formula<S, V, So> fromRuleToFormula(const trs::Rule<trs::Term<S, V>>& r) {
    return Formula<S, V, So>::Rewrite(r.left, r.right);
}
template <class So, class S, class V>
Formula<S, V, So> fromNeededRuleToFormula(const trs::Rule<trs::Term<S, V>>& r) {
    return Formula<S, V, So>::Needed(r.left, r.right);
}
template <class So, class S, class V>
Formula<S, V, So> fromPairToFormula(const trs::Rule<trs::Term<S, V>>& r) {
    return Formula<S, V, So>::PairStep(r.left, r.right);
}
template <class So, class S, class V>
Formula<S, V, So> fromStrictPairToFormula(const trs::Rule<trs::Term<S, V>>& r) {
    return Formula<S, V, So>::Greater(r.left, r.right);
}
template <class So, class S, class V>
Formula<S, V, So> fromAxiomToFormula(const trs::Rule<trs::Term<S, V>>& r) {
    return Formula<S, V, So>::Equal(r.left, r.right);
}

template <class So, class S, class V>
Formula<S, V, So> fromCondToFormula(const trs::Cond<trs::Term<S, V>>& c) {
    using F = Formula<S, V, So>;
    switch (c.kind) {
    case trs::CondKind::Reach: return F::RewriteStar(c.left, c.right);
    case trs::CondKind::Step: return F::Rewrite(c.left, c.right);
    case trs::CondKind::ReachPlus: return F::RewritePlus(c.left, c.right);
    default: detail::conditionWithoutFormulaError(c.kind);
    }
}

namespace detail {
template <class So, class S, class V>
Formula<S, V, So> conditional(FormulaKind conclusion, const trs::CRule<trs::Term<S, V>>& r) {
    using F = Formula<S, V, So>;
    F atom = F::atom(conclusion, r.rule.left, r.rule.right);
    if (r.conds.empty()) return atom;
    F premise = fromCondToFormula<So>(r.conds.front());
    for (std::size_t i = 1; i < r.conds.size(); ++i) premise = F::And(std::move(premise), fromCondToFormula<So>(r.conds[i]));
    return F::Implies(std::move(premise), std::move(atom));
}
}  // namespace detail

template <class So, class S, class V>
Formula<S, V, So> fromWeakCPairToFormula(const trs::CRule<trs::Term<S, V>>& r) {
    return detail::conditional<So>(FormulaKind::GreaterEq, r);
}
template <class So, class S, class V>
Formula<S, V, So> fromStrictCPairToFormula(const trs::CRule<trs::Term<S, V>>& r) {
    return detail::conditional<So>(FormulaKind::Greater, r);
}
template <class So, class S, class V>
Formula<S, V, So> fromCPairToFormula(const trs::CRule<trs::Term<S, V>>& r) {
    return detail::conditional<So>(FormulaKind::PairStep, r);
}
template <class So, class S, class V>
Formula<S, V, So> fromCQPairToFormula(const trs::CRule<trs::Term<S, V>>& r) {
    return detail::conditional<So>(FormulaKind::QPairStep, r);
}
template <class So, class S, class V>
Formula<S, V, So> fromNeededCRuleToFormula(const trs::CRule<trs::Term<S, V>>& r) {
    return detail::conditional<So>(FormulaKind::Needed, r);
}
template <class So, class S, class V>
Formula<S, V, So> fromCRuleToFormula(const trs::CRule<trs::Term<S, V>>& r) {
    return detail::conditional<So>(FormulaKind::Rewrite, r);
}

template <class S, class V, class So>
std::string userFormText(const Formula<S, V, So>& f) {
    struct Item {
        std::optional<Formula<S, V, So>> f;
        std::string_view lit;
    };
    std::string out;
    std::vector<Item> stack;
    stack.push_back({f, {}});
    while (!stack.empty()) {
        Item it = std::move(stack.back());
        stack.pop_back();
        if (!it.f) {
            out += it.lit;
            continue;
        }
        const Formula<S, V, So>& g = *it.f;
        const FormulaKind k = g.kind();
        switch (k) {
        case FormulaKind::FTrue: out += "true"; break;
        case FormulaKind::FFalse: out += "false"; break;
        case FormulaKind::FNot:
            out += "~(";
            stack.push_back({std::nullopt, ")"});
            stack.push_back({g.operand(), {}});
            break;
        case FormulaKind::And:
        case FormulaKind::Or:
        case FormulaKind::Implies:
            stack.push_back({g.right(), {}});
            stack.push_back({std::nullopt, userOperator(k)});
            stack.push_back({g.left(), {}});
            break;
        case FormulaKind::Member:
            out += detail::userText(g.term());
            out += userOperator(k);
            out += detail::userText(g.sort());
            break;
        case FormulaKind::Pred: out += detail::userText(g.term()); break;
        default:
            out += detail::userText(g.lterm());
            out += userOperator(k);
            out += detail::userText(g.rterm());
            break;
        }
    }
    return out;
}

template <class S, class V, class So>
support::Doc pPrint(const Formula<S, V, So>& f) {
    return support::text(userFormText(f));
}

template <class S, class V, class So>
void showsPrec(support::ShowWriter& w, int prec, const Formula<S, V, So>& f) {
    struct Item {
        std::optional<Formula<S, V, So>> f;
        int prec;
        std::string_view lit;
    };
    std::vector<Item> stack;
    stack.push_back({f, prec, {}});
    while (!stack.empty()) {
        Item it = std::move(stack.back());
        stack.pop_back();
        if (!it.f) {
            w << it.lit;
            continue;
        }
        const Formula<S, V, So>& g = *it.f;
        const FormulaKind k = g.kind();
        switch (k) {
        case FormulaKind::FTrue: w << "FTrue"; break;
        case FormulaKind::FFalse: w << "FFalse"; break;
        case FormulaKind::FNot:
        case FormulaKind::Pred: {
            const bool paren = it.prec >= support::argLevel;
            if (paren) w << '(';
            if (k == FormulaKind::Pred) {
                w << "Pred ";
                showsPrec(w, support::argLevel, g.term());
                if (paren) w << ')';
            } else {
                w << "FNot ";
                if (paren) stack.push_back({std::nullopt, 0, ")"});
                stack.push_back({g.operand(), support::argLevel, {}});
            }
            break;
        }
        default: {
            const bool paren = it.prec >= 10;
            if (paren) w << '(';
            if (isConnective(k)) {
                if (paren) stack.push_back({std::nullopt, 0, ")"});
                stack.push_back({g.right(), 10, {}});
                stack.push_back({std::nullopt, 0, showOperator(k)});
                stack.push_back({g.left(), 10, {}});
                break;
            }
            if (k == FormulaKind::Member) {
                showsPrec(w, 10, g.term());
                w << showOperator(k);
                showsPrec(w, 10, g.sort());
            } else {
                showsPrec(w, 10, g.lterm());
                w << showOperator(k);
                showsPrec(w, 10, g.rterm());
            }
            if (paren) w << ')';
            break;
        }
        }
    }
}

}  // namespace fol
