/*
 * Builds coefficient expressions as trees of shared nodes and compares, rewrites, prints and
 * splits them into matrix rows. Model values and substitutions replace variables while the shape
 * of the tree is kept, and constants are not folded. For the rows, getGroupOfVars first collects
 * the groups of quantified variables, and the extract functions then add each summand's
 * coefficient to the entry at its group's position in that set. The same group set must therefore
 * serve for sizing the row and for filling it. Shapes that cannot be split end in a fatal error.
 */
#include "constraint/Formula/PCodePolynomials.hpp"
#include "support/Release.hpp"

#include <string_view>
#include <variant>

namespace constraint {

namespace {
[[noreturn]] void pfail(const std::string& message) { support::fatalRaw(std::string(pcodeError) + message); }
}  // namespace

PCode::Node::~Node() {
    // A long chain of sums must not be freed by recursion, nor need memory: this runs while a
    // run that ran out of it unwinds.
    support::releaseOperands(a, b, &PCode::node_);
}

PCode PCode::PVar(UV x) {
    auto n = std::make_shared<Node>(Kind::PVar);
    n->x = std::move(x);
    return PCode(std::move(n));
}

// The value may be negative: applySolution stores a negative integer of the model here as it is,
// without a PNeg around it.
PCode PCode::PNat(std::int64_t v) {
    auto n = std::make_shared<Node>(Kind::PNat);
    n->n = v;
    return PCode(std::move(n));
}

PCode PCode::PNeg(PCode p) {
    auto n = std::make_shared<Node>(Kind::PNeg);
    n->a = std::move(p);
    return PCode(std::move(n));
}

namespace {
template <class N>
std::shared_ptr<N> binary(typename PCode::Kind k, PCode a, PCode b) {
    auto n = std::make_shared<N>(k);
    n->a = std::move(a);
    n->b = std::move(b);
    return n;
}
}  // namespace

PCode PCode::PAdd(PCode a, PCode b) { return PCode(binary<Node>(Kind::PAdd, std::move(a), std::move(b))); }
PCode PCode::PMul(PCode a, PCode b) { return PCode(binary<Node>(Kind::PMul, std::move(a), std::move(b))); }
PCode PCode::PDiv(PCode a, PCode b) { return PCode(binary<Node>(Kind::PDiv, std::move(a), std::move(b))); }

// The order is structural, first by kind and then by operands from left to right. Sums are not
// rearranged, so (a + b) and (b + a) are different keys.
std::weak_ordering operator<=>(const PCode& a, const PCode& b) {
    // Two handles on one node are equal without a descent, which spares walking subtrees that both
    // sides share.
    if (a.node_ == b.node_) return std::weak_ordering::equivalent;
    if (auto c = a.kind() <=> b.kind(); c != 0) return c;
    switch (a.kind()) {
    case PCode::Kind::PVar: return a.var() <=> b.var();
    case PCode::Kind::PNat: return a.value() <=> b.value();
    case PCode::Kind::PNeg: return a.operand() <=> b.operand();
    default:
        if (auto c = a.left() <=> b.left(); c != 0) return c;
        return a.right() <=> b.right();
    }
}

bool operator==(const PCode& a, const PCode& b) { return (a <=> b) == 0; }

// Pushes the minus through sums and removes a double negation; anything else is wrapped. For
// example -(x + -(3)) becomes (-(x) + 3), whereas a product keeps the minus outside, as -(a * b).
PCode applyNegation(const PCode& p) {
    switch (p.kind()) {
    case PCode::Kind::PNeg: return p.operand();
    case PCode::Kind::PAdd: return PCode::PAdd(applyNegation(p.left()), applyNegation(p.right()));
    default: return PCode::PNeg(p);
    }
}

PCode applySolution(bool, const SolverModel& m, const PCode& p) {
    switch (p.kind()) {
    case PCode::Kind::PVar: {
        if (const Value* v = m.find(p.var())) {
            if (v->kind == Value::Kind::I) return PCode::PNat(v->i);
            // A fraction becomes a quotient of two constants, the one form of quotient that
            // splitProduct and extract accept.
            return PCode::PDiv(PCode::PNat(v->r.num), PCode::PNat(v->r.den));
        }
        const std::string& name = p.var().uvname;
        // A variable the model leaves out counts as 0 when its name starts with 'f'; any other one
        // stays in the result as a variable.
        if (!name.empty() && name.front() == 'f') return PCode::PNat(0);
        return p;
    }
    case PCode::Kind::PNat: return p;
    // The minus goes through applyNegation again because the operand may have changed: if its
    // variable now has a sum or a negation in its place, the sign is moved inward or removed.
    case PCode::Kind::PNeg: return applyNegation(applySolution(false, m, p.operand()));
    case PCode::Kind::PAdd: return PCode::PAdd(applySolution(false, m, p.left()), applySolution(false, m, p.right()));
    case PCode::Kind::PMul: return PCode::PMul(applySolution(false, m, p.left()), applySolution(false, m, p.right()));
    case PCode::Kind::PDiv: return PCode::PDiv(applySolution(false, m, p.left()), applySolution(false, m, p.right()));
    }
    return p;
}

// Replaces all variables in one pass. A replacement is not searched again, so mapping x to y and y
// to x swaps the two and cannot loop.
PCode applySubstitution(const Substitution<PCode>& s, const PCode& p) {
    switch (p.kind()) {
    case PCode::Kind::PVar: {
        auto it = s.find(p.var());
        return it == s.end() ? p : it->second;
    }
    case PCode::Kind::PNat: return p;
    case PCode::Kind::PNeg: return applyNegation(applySubstitution(s, p.operand()));
    case PCode::Kind::PAdd: return PCode::PAdd(applySubstitution(s, p.left()), applySubstitution(s, p.right()));
    case PCode::Kind::PMul: return PCode::PMul(applySubstitution(s, p.left()), applySubstitution(s, p.right()));
    case PCode::Kind::PDiv: return PCode::PDiv(applySubstitution(s, p.left()), applySubstitution(s, p.right()));
    }
    return p;
}

std::set<UV> getVars(const PCode& p) {
    std::set<UV> vs;
    // The work list stands in for recursion, so a long chain of sums does not use up the call
    // stack. The pointers stay valid because p keeps the whole tree alive.
    std::vector<const PCode*> todo{&p};
    while (!todo.empty()) {
        const PCode* q = todo.back();
        todo.pop_back();
        switch (q->kind()) {
        case PCode::Kind::PVar: vs.insert(q->var()); break;
        case PCode::Kind::PNat: break;
        case PCode::Kind::PNeg: todo.push_back(&q->operand()); break;
        default:
            todo.push_back(&q->right());
            todo.push_back(&q->left());
        }
    }
    return vs;
}

namespace {
[[noreturn]] void groupError(const PCode& p) {
    pfail("We cannot obtain the group  vars in Polynomial " + render(p));
}
}  // namespace

// Splits a product into its coefficient and the group of its quantified variables. A quantified
// variable leaves a 1 behind: with x quantified, (a * x) gives the coefficient (a * 1) and the
// group of x, and (x * x) gives a group holding x twice. A sum inside the product is fatal, so
// products must be multiplied out before they come here.
std::pair<PCode, Group> splitProduct(const std::set<UV>& quantified, const PCode& p) {
    switch (p.kind()) {
    case PCode::Kind::PVar:
        if (quantified.contains(p.var())) return {PCode::PNat(1), Group::single(p.var())};
        return {p, Group()};
    case PCode::Kind::PNat: return {p, Group()};
    case PCode::Kind::PNeg:
        // Within a product a minus is accepted on a constant only; a negated variable or product
        // ends in the error below.
        if (p.operand().kind() == PCode::Kind::PNat) return {p, Group()};
        break;
    case PCode::Kind::PMul: {
        auto [ca, ga] = splitProduct(quantified, p.left());
        auto [cb, gb] = splitProduct(quantified, p.right());
        return {PCode::PMul(std::move(ca), std::move(cb)), unite(ga, gb, pcodeError)};
    }
    case PCode::Kind::PDiv:
        if (p.left().kind() == PCode::Kind::PNat && p.right().kind() == PCode::Kind::PNat) return {p, Group()};
        break;
    case PCode::Kind::PAdd: break;
    }
    groupError(p);
}

// Gives one group for each summand, the empty group standing for a summand without quantified
// variables. With x and y quantified, ((x * y) + 3) gives the group of x and y and the empty
// group.
GroupSet getGroupOfVars(const std::set<UV>& quantified, const PCode& p) {
    switch (p.kind()) {
    case PCode::Kind::PVar:
        return {quantified.contains(p.var()) ? Group::single(p.var()) : Group()};
    case PCode::Kind::PNat: return {Group()};
    // The sign has no bearing on which variables occur, so it is looked through here; extract is
    // where it counts.
    case PCode::Kind::PNeg: return getGroupOfVars(quantified, p.operand());
    case PCode::Kind::PAdd: {
        GroupSet gs = getGroupOfVars(quantified, p.left());
        gs.merge(getGroupOfVars(quantified, p.right()));
        return gs;
    }
    // The coefficient is dropped here and worked out again by extract when the row is filled.
    case PCode::Kind::PMul: return {splitProduct(quantified, p).second};
    case PCode::Kind::PDiv: break;
    }
    groupError(p);
}

void pcodeDivisionError(const PCode& p) { pfail("Division with a non-constant operand in " + render(p)); }

namespace {

// Adds c to the entry of group g.
void addTo(const GroupSet& groups, std::vector<PCode>& row, const Group& g, const PCode& c, const UV* single) {
    // The group has to be present already: a set gathered from other polynomials than the one
    // being extracted can lack it, and that is fatal. The single pointer only selects the wording
    // of the message.
    auto it = groups.find(g);
    if (it == groups.end()) {
        const std::string set = support::render(pPrintGroupSet(groups));
        if (g.empty()) pfail("Empty multiset not in set " + set);
        if (single) pfail("Variable " + render(*single) + " not in set " + set);
        pfail("Variables " + support::render(pPrintGroup(g)) + " not in set " + set);
    }
    // A group's rank in the ordered set is its index in the row, so adding a group to the set
    // later would shift the entries behind it.
    const auto k = static_cast<std::size_t>(std::distance(groups.begin(), it));
    if (k >= row.size()) pfail("the row has no entry for the group " + support::render(pPrintGroup(g)));
    // Summands with the same group pile up as a growing sum on top of what the entry held before,
    // so the row must come in with its starting values filled.
    row[k] = PCode::PAdd(row[k], c);
}

// Adds one side of a constraint to the row. With x quantified, the left side ((a * x) + 3) adds (a
// * 1) to the entry of x and -(3) to the entry of the empty group; as a right side it adds -((a *
// 1)) and 3.
void extract(bool left, const std::set<UV>& q, const GroupSet& groups, std::vector<PCode>& row, const PCode& p) {
    // On the left side constants go to b negated and coefficients to A as they are; the right
    // side is the mirror image.
    auto forB = [left](const PCode& c) { return left ? applyNegation(c) : c; };
    auto forA = [left](const PCode& c) { return left ? c : applyNegation(c); };
    switch (p.kind()) {
    case PCode::Kind::PVar:
        if (q.contains(p.var())) addTo(groups, row, Group::single(p.var()), left ? PCode::PNat(1) : PCode::PNeg(PCode::PNat(1)), &p.var());
        else addTo(groups, row, Group(), forB(p), nullptr);
        return;
    case PCode::Kind::PNat: addTo(groups, row, Group(), forB(p), nullptr); return;
    // A negated operand on one side counts as the plain operand on the other, so flipping the side
    // carries the sign down to each summand. Thus -(x) on the left adds -(1) to the entry of x.
    case PCode::Kind::PNeg: extract(!left, q, groups, row, p.operand()); return;
    case PCode::Kind::PAdd:
        extract(left, q, groups, row, p.left());
        extract(left, q, groups, row, p.right());
        return;
    case PCode::Kind::PMul: {
        auto [c, g] = splitProduct(q, p);
        // A product of constants and unquantified variables has no column in A, so it joins the
        // constant part and takes the sign rule of b.
        if (!g.empty()) addTo(groups, row, g, forA(c), nullptr);
        else addTo(groups, row, Group(), forB(c), nullptr);
        return;
    }
    case PCode::Kind::PDiv:
        if (p.left().kind() == PCode::Kind::PNat && p.right().kind() == PCode::Kind::PNat) {
            addTo(groups, row, Group(), forB(p), nullptr);
            return;
        }
        pcodeDivisionError(p);
    }
}

}  // namespace

// Takes the row by value and hands it back, so the result can be passed to extractvbmARowPolR and
// both sides of a constraint end up in one row.
std::vector<PCode> extractvbmARowPolL(const std::set<UV>& quantified, const GroupSet& groups, std::vector<PCode> row,
                                      const PCode& side) {
    extract(true, quantified, groups, row, side);
    return row;
}

std::vector<PCode> extractvbmARowPolR(const std::set<UV>& quantified, const GroupSet& groups, std::vector<PCode> row,
                                      const PCode& side) {
    extract(false, quantified, groups, row, side);
    return row;
}

// ---------------------------------------------------------------------------------------------
// Printing, with an explicit stack of pending pieces.

std::string render(const PCode& p) {
    std::string out;
    // The last piece pushed is written first, so the pieces of a node are pushed in the reverse of
    // their reading order: closing parenthesis, right operand, operator, left operand.
    std::vector<std::variant<const PCode*, std::string_view>> todo{&p};
    while (!todo.empty()) {
        // The item is copied out because the pushes below may move the storage of the stack.
        auto item = todo.back();
        todo.pop_back();
        if (auto* s = std::get_if<std::string_view>(&item)) {
            out += *s;
            continue;
        }
        const PCode& q = *std::get<const PCode*>(item);
        switch (q.kind()) {
        case PCode::Kind::PVar: out += constraint::render(q.var()); break;
        case PCode::Kind::PNat: out += std::to_string(q.value()); break;
        case PCode::Kind::PNeg:
            out += "-(";
            todo.emplace_back(std::string_view(")"));
            todo.emplace_back(&q.operand());
            break;
        default: {
            std::string_view op = q.kind() == PCode::Kind::PAdd ? " + " : q.kind() == PCode::Kind::PMul ? " * " : " / ";
            out += '(';
            todo.emplace_back(std::string_view(")"));
            todo.emplace_back(&q.right());
            todo.emplace_back(op);
            todo.emplace_back(&q.left());
        }
        }
    }
    return out;
}

support::Doc pPrint(const PCode& p) { return support::text(render(p)); }

void showsPrec(support::ShowWriter& w, int prec, const PCode& p) {
    switch (p.kind()) {
    case PCode::Kind::PVar: support::showConstructor(w, prec, "PVar", p.var()); return;
    case PCode::Kind::PNat: support::showConstructor(w, prec, "PNat", p.value()); return;
    case PCode::Kind::PNeg: support::showConstructor(w, prec, "PNeg", p.operand()); return;
    case PCode::Kind::PAdd: support::showConstructor(w, prec, "PAdd", p.left(), p.right()); return;
    case PCode::Kind::PMul: support::showConstructor(w, prec, "PMul", p.left(), p.right()); return;
    case PCode::Kind::PDiv: support::showConstructor(w, prec, "PDiv", p.left(), p.right()); return;
    }
}

}  // namespace constraint
