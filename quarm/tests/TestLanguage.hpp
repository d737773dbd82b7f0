/*
 * Builds immutable expression trees for polynomials and constraints, held through shared pointers.
 * Builders reach them through the static functions of Lang, which funnel into mk for polynomials
 * and mkc for constraints. The finished trees are then read by the free functions: text for
 * printing and comparison, eval for a value under an assignment, collect for the variables, smt
 * for solver input. Var is the common key, used in substitutions, assignments and variable sets
 * alike.
 */
#pragma once
// A small polynomial and constraint language for the tests: every operation builds exactly the
// node it names (nothing simplifies), so a printed constraint shows the very calls a builder
// made. Values evaluate under an integer assignment (the brute-force oracle) and print as
// SMT-LIB terms (the solver route).

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/Doc.hpp"
#include "support/Show.hpp"
#include "trs/Identifiers.hpp"

namespace quarmtest {

struct Var {
    std::string name;
    std::vector<std::int64_t> info;
    std::optional<trs::Sort> sort;

    friend bool operator==(const Var&, const Var&) = default;
    // Var is a key in std::map and std::set, so this must stay a strict total order: name first,
    // then the indices lexicographically, then the sort.
    friend std::strong_ordering operator<=>(const Var& a, const Var& b) {
        if (auto c = a.name <=> b.name; c != 0) return c;
        if (auto c = a.info <=> b.info; c != 0) return c;
        // A variable without a sort comes before one with a sort, so plain x is less than x:Nat.
        // Past this line both sorts are present or both are absent, which makes the dereferences
        // below valid.
        if (a.sort.has_value() != b.sort.has_value()) return a.sort.has_value() ? std::strong_ordering::greater : std::strong_ordering::less;
        if (!a.sort) return std::strong_ordering::equal;
        return a.sort->tid <=> b.sort->tid;
    }
};

// x_1_2:Nat
inline std::string text(const Var& v) {
    std::string s = v.name;
    for (auto i : v.info) s += "_" + std::to_string(i);
    if (v.sort) s += ":" + v.sort->tname;
    return s;
}

// Node holds Poly by value and Poly points back to Node; the forward declaration breaks that
// cycle, since a shared_ptr member accepts an incomplete type. A default-made Poly has a null
// pointer and fills the operand slots a node does not use.
struct Node;
struct Poly {
    std::shared_ptr<const Node> n;
};
struct CNode;
struct Cons {
    std::shared_ptr<const CNode> n;
};

enum class PK { Var, Nat, Neg, Add, Mul };
// The kind decides which fields mean something: v for Var, k for Nat, a alone for Neg, a and b for
// Add and Mul. The others keep their defaults, so check kind before following a or b.
struct Node {
    PK kind;
    Var v;
    std::int64_t k = 0;
    Poly a, b;
};
enum class CK { True, False, Not, And, Or, Geq, Eq };
// Not uses a, And and Or use a and b, Geq and Eq use p and q; True and False use none.
struct CNode {
    CK kind;
    Cons a, b;
    Poly p, q;
};

std::string text(const Poly& p);
std::string text(const Cons& c);
// Comparison goes through the printed form, not the pointers, so two trees built separately that
// print alike are equal. A change to text therefore also changes equality and order.
inline bool operator==(const Poly& a, const Poly& b) { return text(a) == text(b); }
inline bool operator<(const Poly& a, const Poly& b) { return text(a) < text(b); }
inline bool operator==(const Cons& a, const Cons& b) { return text(a) == text(b); }

// The precedence argument is ignored: the output is the same in every context, with no parentheses
// added here.
inline void showsPrec(support::ShowWriter& w, int, const Var& v) { w << text(v); }
inline void showsPrec(support::ShowWriter& w, int, const Poly& p) { w << text(p); }
inline void showsPrec(support::ShowWriter& w, int, const Cons& c) { w << text(c); }
inline support::Doc pPrint(const Var& v) { return support::text(text(v)); }
inline support::Doc pPrint(const Poly& p) { return support::text(text(p)); }
inline support::Doc pPrint(const Cons& c) { return support::text(text(c)); }

// The traits the builders are generic over.
struct Lang {
    using Var = quarmtest::Var;
    using Poly = quarmtest::Poly;
    using Cons = quarmtest::Cons;

    static Var mkVar(const std::string& n, const std::vector<std::int64_t>& i, const std::optional<trs::Sort>& s) {
        // Aggregate initialisation, so the order here must follow the order of Var's fields.
        return {n, i, s};
    }
    static Poly mk(PK k, Var v, std::int64_t n, Poly a, Poly b) {
        // Operands are shared, not cloned: add(p, p) refers to one subtree twice, which is sound
        // because nodes are const.
        return {std::make_shared<const Node>(Node{k, std::move(v), n, std::move(a), std::move(b)})};
    }
    static Poly var(const Var& v) { return mk(PK::Var, v, 0, {}, {}); }
    static Poly nat(std::int64_t n) { return mk(PK::Nat, {}, n, {}, {}); }
    static Poly neg(const Poly& p) { return mk(PK::Neg, {}, 0, p, {}); }
    static Poly add(const Poly& p, const Poly& q) { return mk(PK::Add, {}, 0, p, q); }
    static Poly mul(const Poly& p, const Poly& q) { return mk(PK::Mul, {}, 0, p, q); }

    static Cons mkc(CK k, Cons a, Cons b, Poly p, Poly q) {
        return {std::make_shared<const CNode>(CNode{k, std::move(a), std::move(b), std::move(p), std::move(q)})};
    }
    static Cons top() { return mkc(CK::True, {}, {}, {}, {}); }
    static Cons bottom() { return mkc(CK::False, {}, {}, {}, {}); }
    static Cons conj(const Cons& a, const Cons& b) { return mkc(CK::And, a, b, {}, {}); }
    static Cons disj(const Cons& a, const Cons& b) { return mkc(CK::Or, a, b, {}, {}); }
    static Cons negate(const Cons& a) { return mkc(CK::Not, a, {}, {}, {}); }
    // The only inequality offered; p <= q is written geq(q, p), and p < q as negate(geq(p, q)).
    static Cons geq(const Poly& p, const Poly& q) { return mkc(CK::Geq, {}, {}, p, q); }
    static Cons equ(const Poly& p, const Poly& q) { return mkc(CK::Eq, {}, {}, p, q); }

    static Poly subst(const std::map<Var, Poly>& m, const Poly& p);
    static Cons subst(const std::map<Var, Poly>& m, const Cons& c);
};

// Evaluation under an assignment; a variable without a value is an error.
using Assignment = std::map<Var, std::int64_t>;
std::int64_t eval(const Poly& p, const Assignment& a);
bool eval(const Cons& c, const Assignment& a);

// The variables of a value.
void collect(const Poly& p, std::set<Var>& out);
void collect(const Cons& c, std::set<Var>& out);

// SMT-LIB text; variables as quoted symbols |x_1_2:Nat|.
std::string smt(const Var& v);
std::string smt(const Poly& p);
std::string smt(const Cons& c);

}  // namespace quarmtest
