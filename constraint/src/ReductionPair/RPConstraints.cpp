/*
 * Builds, compares, searches and prints constraint trees, and fills in or removes undetermined
 * coefficients of interpretations. A Constraint is a handle on a shared node: a constant, a
 * comparison of two polynomials, or an And/Or of two constraints. Trees can grow deep, since
 * conjunction adds a level per element, so the walks over them keep an explicit stack instead of
 * recursing. The coefficient functions return new values and leave their argument as it was.
 */
#include "constraint/ReductionPair/RPConstraints.hpp"
#include "support/Release.hpp"

#include <string_view>
#include <variant>

namespace constraint::rp {

Constraint::Node::~Node() {
    // Left to the members' own destructors, dropping the last owner of a long chain would nest
    // calls level by level, so the operands are handed over first.
    support::releaseOperands(a, b, &Constraint::node_);
}

namespace {
Constraint::Kind k(Constraint::Kind x) { return x; }
}  // namespace

Constraint Constraint::EmptyC() {
    // One shared node serves every EmptyC, so comparing two of them ends at the pointer test in
    // operator==.
    static const Constraint c(std::make_shared<const Node>(Kind::EmptyC));
    return c;
}

Constraint Constraint::FailC() {
    static const Constraint c(std::make_shared<const Node>(Kind::FailC));
    return c;
}

// The node is filled through a non-const pointer and then held as const, which lets copies of a
// Constraint share it.
#define RP_COMPARISON(NAME)                                   \
    Constraint Constraint::NAME(Polynomial p, Polynomial q) { \
        auto n = std::make_shared<Node>(k(Kind::NAME));       \
        n->p = std::move(p);                                  \
        n->q = std::move(q);                                  \
        return Constraint(std::move(n));                      \
    }
RP_COMPARISON(Gr)
RP_COMPARISON(Geq)
RP_COMPARISON(Ls)
RP_COMPARISON(Leq)
RP_COMPARISON(Eq)
#undef RP_COMPARISON

Constraint Constraint::And(Constraint a, Constraint b) {
    auto n = std::make_shared<Node>(Kind::And);
    n->a = std::move(a);
    n->b = std::move(b);
    return Constraint(std::move(n));
}

Constraint Constraint::Or(Constraint a, Constraint b) {
    auto n = std::make_shared<Node>(Kind::Or);
    n->a = std::move(a);
    n->b = std::move(b);
    return Constraint(std::move(n));
}

// Equality is structural and depends on operand order: And(a, b) differs from And(b, a) unless a
// equals b.
bool operator==(const Constraint& x, const Constraint& y) {
    std::vector<std::pair<const Constraint*, const Constraint*>> todo{{&x, &y}};
    while (!todo.empty()) {
        auto [a, b] = todo.back();
        todo.pop_back();
        // A shared node equals itself, so common subtrees are skipped without a walk.
        if (a->node_ == b->node_) continue;
        if (a->kind() != b->kind()) return false;
        switch (a->kind()) {
        case Constraint::Kind::EmptyC:
        case Constraint::Kind::FailC: break;
        case Constraint::Kind::And:
        case Constraint::Kind::Or:
            todo.emplace_back(&a->right(), &b->right());
            todo.emplace_back(&a->left(), &b->left());
            break;
        default:
            if (!(a->lhs() == b->lhs()) || !(a->rhs() == b->rhs())) return false;
        }
    }
    return true;
}

Constraint conjunction(const std::vector<Constraint>& cs) {
    if (cs.empty()) support::fatalRaw("Error (Constraints): the conjunction of no constraints");
    Constraint c = cs.front();
    // Nests to the left: a, b, c become And(And(a, b), c), while a single constraint comes back
    // unwrapped.
    for (std::size_t i = 1; i < cs.size(); ++i) c = Constraint::And(c, cs[i]);
    return c;
}

// This is a search of the tree, not an evaluation: a FailC under an Or counts too, even if the
// other branch could hold.
bool existFailC(const Constraint& c) {
    std::vector<const Constraint*> todo{&c};
    while (!todo.empty()) {
        const Constraint* x = todo.back();
        todo.pop_back();
        if (x->is(Constraint::Kind::FailC)) return true;
        if (x->is(Constraint::Kind::And) || x->is(Constraint::Kind::Or)) {
            todo.push_back(&x->right());
            todo.push_back(&x->left());
        }
    }
    return false;
}

void showsPrec(support::ShowWriter& w, int prec, const Constraint& c) {
    using K = Constraint::Kind;
    std::vector<std::variant<std::pair<const Constraint*, int>, std::string_view>> todo{std::pair{&c, prec}};
    while (!todo.empty()) {
        auto item = todo.back();
        todo.pop_back();
        if (auto* s = std::get_if<std::string_view>(&item)) {
            w << *s;
            continue;
        }
        auto [x, d] = std::get<std::pair<const Constraint*, int>>(item);
        if (x->is(K::EmptyC)) { w << "EmptyC"; continue; }
        if (x->is(K::FailC)) { w << "FailC"; continue; }
        if (d > 9) {
            w << '(';
            // Pushed before the operands so that it is written after them.
            todo.emplace_back(std::string_view(")"));
        }
        if (x->is(K::And) || x->is(K::Or)) {
            todo.emplace_back(std::pair{&x->right(), 10});
            todo.emplace_back(std::string_view(x->is(K::And) ? " :/\\ " : " :\\/ "));
            todo.emplace_back(std::pair{&x->left(), 10});
            continue;
        }
        const char* op = x->is(K::Gr) ? " :> " : x->is(K::Geq) ? " :>= " : x->is(K::Ls) ? " :< " : x->is(K::Leq) ? " :<= " : " := ";
        w << show(x->lhs()) << op << show(x->rhs());
    }
}

// ---------------------------------------------------------------------------------------------

std::string showQuoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        // Only quotes and backslashes are escaped; other characters, line breaks included, pass
        // through unchanged.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

Coef valueCoef(const MonVariable& u, std::int64_t num, std::int64_t den) {
    // A solver value n/d stands for n/d, whatever its sign; a zero denominator stands for nothing.
    if (den == 0) support::fatalRaw("Error (Constraints): the value of " + show(u) + " has the denominator 0");
    if (den == 1) return Coef::I(num);
    return Coef::Q(num, den);
}

namespace {
bool isOpenCoefOf(const Coef& c, const MonVariable& u) {
    if (c.kind() != Coef::Kind::X) return false;
    const auto& ms = c.poly().monomials;
    return ms.size() == 1 && ms.front().vars.size() == 1 && ms.front().vars.front() == u;
}
}  // namespace

InterpretationEntry setUndefCoefTo(const InterpretationEntry& e, const MonVariable& u, const Coef& value) {
    // The unknown can be a monomial's whole coefficient or one entry of a matrix coefficient, so
    // both places are searched.
    std::vector<Monomial> ms;
    ms.reserve(e.second.monomials.size());
    for (const auto& m : e.second.monomials) {
        if (isOpenCoefOf(m.coef(), u)) ms.push_back(M(value, m.vars));
        else if (m.coef().kind() == Coef::Kind::Mx)
            ms.push_back(M(Coef::Mx(m.coef().matrix().map([&](const Coef& x) { return isOpenCoefOf(x, u) ? value : x; })), m.vars));
        else ms.push_back(m);
    }
    return {e.first, P(std::move(ms))};
}

// A matrix cannot lose single entries, so undetermined ones become 0: with u and v open, [[2, u],
// [v, 1]] turns into [[2, 0], [0, 1]].
Monomial fillMatrix(const Monomial& m) {
    if (m.coef().kind() != Coef::Kind::Mx) return m;
    return M(Coef::Mx(m.coef().matrix().map([](const Coef& x) { return undefCoef(x) ? Coef::I(0) : x; })), m.vars);
}

InterpretationEntry removeUndCoef(const InterpretationEntry& e) {
    const auto& ms = e.second.monomials;
    if (ms.empty()) return e;
    if (ms.size() == 1) {
        // A lone undetermined monomial is replaced by the constant 0 instead of being dropped.
        if (undefCoef(ms.front().coef())) return {e.first, cPolInt(0)};
        return e;
    }
    // Among several monomials the undetermined ones are dropped, and gaps in the remaining
    // matrices are filled with 0.
    std::vector<Monomial> kept;
    for (const auto& m : ms)
        if (!undefCoef(m.coef())) kept.push_back(fillMatrix(m));
    return {e.first, P(std::move(kept))};
}

}  // namespace constraint::rp
