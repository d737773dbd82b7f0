#pragma once
// The linear reading of terms that share their parts: k * t as coefficients of its leaves and a
// constant. A term shared through lets (a sum used twice at each of n levels) has 2^n paths but n
// parts; each part is worked out once, and the reading of t takes the sum of the factors that its
// holders give it, so the reading costs the size of the term as written, not the number of paths.
// What a term is to the reading (a number, a leaf, a sum, a product by numbers, or nothing linear)
// the caller says; the parts are remembered for every term read through one object.
//
//   LinearShape                            one term to the reading
//   forEachSummand(db, t, f), isSumSymbol  the summands of a sum with their signs
//   LinearParts(db, enters, leaf, node, step)
//     of(t)                                the shape of t, children first, each term once
//     add(t, k, leaf, constant)            k * t added up; false where some part of t is not linear
//   sumOrProduct(db, t, parts, nonlinear)  the usual shape of a sum or a product from its children's

#include "sindral/Terms/TermsDB.hpp"

#include <cstdint>
#include <functional>
#include <gmpxx.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace sindral {

struct LinearShape {
    // Fails: not linear, nor any term that holds it. Number: value. Leaf: a term of its own, read
    // with its coefficient. Sum: the sum or difference of its children. Scaled: value * rest.
    enum Kind : std::uint8_t { Fails, Number, Leaf, Sum, Scaled };
    Kind      kind = Fails;
    mpq_class value;
    Term      rest;
};

// The summands of a sum ("+"), difference ("-" of two) or negation with their signs.
template <class F>
void forEachSummand(const TermsDB& db, Term t, F&& f) {
    const int n = db.arity(t), code = db.codeTopSymbol(t);
    for (int i = 0; i < n; ++i) f(db.ithChild(t, i), code == sym::Plus || (code == sym::Minus && i == 0 && n > 1) ? 1 : -1);
}

inline bool isSumSymbol(int code) { return code == sym::Plus || code == sym::Minus || code == sym::UMinus; }

class LinearParts {
public:
    using Enters = std::function<bool(Term)>;                       // Its part is read from its children's.
    using Leaf = std::function<LinearShape(Term)>;                   // The part of a term not entered.
    using Node = std::function<LinearShape(Term, LinearParts&)>;     // Of an entered term; its children's known.
    using Step = std::function<void(std::size_t)>;                  // Work done, for a time check.

    LinearParts(const TermsDB& db, Enters enters, Leaf leaf, Node node, Step step = {})
        : db_(db), enters_(std::move(enters)), leaf_(std::move(leaf)), node_(std::move(node)), step_(std::move(step)) {}

    // Children first, on a stack of its own (terms may be nested as deep as the input).
    const LinearShape& of(Term top) {
        if (auto it = parts_.find(top.id()); it != parts_.end()) return it->second;
        std::vector<std::pair<Term, int>> open{{top, 0}};
        while (!open.empty()) {
            auto& [t, next] = open.back();
            const bool entered = db_.arity(t) > 0 && enters_(t);
            if (entered && next < db_.arity(t)) {
                Term c = db_.ithChild(t, next++);
                if (parts_.count(c.id()) == 0) open.emplace_back(c, 0);
                continue;
            }
            step(1);
            const Term done = t;
            open.pop_back();
            if (parts_.count(done.id()) != 0) continue;   // Met twice on the stack.
            LinearShape p = entered ? node_(done, *this) : leaf_(done);
            parts_.emplace(done.id(), std::move(p));
        }
        return parts_.at(top.id());
    }

    // leaf(t, c) for each leaf t with its coefficient c (a leaf may come more than once, with 0
    // too), constant += the rest; false, half added, where a part fails.
    bool add(Term top, const mpq_class& k, const std::function<void(Term, const mpq_class&)>& leaf, mpq_class& constant) {
        const LinearShape& p = of(top);
        if (p.kind == LinearShape::Fails) return false;
        if (p.kind == LinearShape::Number) {
            constant += k * p.value;
            return true;
        }
        // Each part before the parts it holds (the reverse of an order that puts it after them),
        // so that it has the factors of all its holders when it hands on its own.
        std::vector<Term> order = partsBelow(top);
        std::unordered_map<std::uint32_t, mpq_class> factor{{top.id(), k}};
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            step(1);
            const Term t = *it;
            const mpq_class f = std::move(factor[t.id()]);
            const LinearShape& u = of(t);
            if (u.kind == LinearShape::Leaf) {
                leaf(t, f);
            } else if (u.kind == LinearShape::Scaled) {
                factor[u.rest.id()] += f * u.value;
            } else {
                forEachSummand(db_, t, [&](Term c, int sign) {
                    const LinearShape& v = of(c);
                    if (v.kind == LinearShape::Number) constant += sign * f * v.value;
                    else factor[c.id()] += sign * f;
                });
            }
        }
        return true;
    }

private:
    const TermsDB& db_;
    Enters enters_;
    Leaf   leaf_;
    Node   node_;
    Step   step_;
    std::unordered_map<std::uint32_t, LinearShape> parts_;   // By term id.

    void step(std::size_t n) {
        if (step_) step_(n);
    }

    // The parts of top that are no number, top among them, each after every part it holds.
    std::vector<Term> partsBelow(Term top) {
        std::vector<Term> order;
        std::unordered_set<std::uint32_t> seen{top.id()};
        std::vector<std::pair<Term, int>> open{{top, 0}};
        while (!open.empty()) {
            auto& [t, next] = open.back();
            const LinearShape& p = of(t);
            Term c;
            if (p.kind == LinearShape::Sum) {
                while (next < db_.arity(t) && c.isNull()) {
                    Term d = db_.ithChild(t, next++);
                    if (of(d).kind != LinearShape::Number && seen.insert(d.id()).second) c = d;
                }
            } else if (p.kind == LinearShape::Scaled && next++ == 0 && seen.insert(p.rest.id()).second) {
                c = p.rest;
            }
            if (!c.isNull()) {
                step(1);
                open.emplace_back(c, 0);
                continue;
            }
            order.push_back(t);
            open.pop_back();
        }
        return order;
    }
};

// The part of a sum, difference or negation (a number where all its summands are, failing where
// one fails), or of a product: numbers times at most one part that is no number; with two of
// them, nonlinear (Fails, or a Leaf of its own).
inline LinearShape sumOrProduct(const TermsDB& db, Term t, LinearParts& parts, LinearShape::Kind nonlinear) {
    LinearShape s;
    if (isSumSymbol(db.codeTopSymbol(t))) {
        s.kind = LinearShape::Number;
        s.value = 0;
        bool failed = false;
        forEachSummand(db, t, [&](Term c, int sign) {
            const LinearShape& v = parts.of(c);
            if (v.kind == LinearShape::Fails) failed = true;
            else if (v.kind != LinearShape::Number) s.kind = LinearShape::Sum;
            else if (s.kind == LinearShape::Number) s.value += sign * v.value;
        });
        if (failed) return LinearShape{};
        if (s.kind == LinearShape::Sum) s.value = 0;
        return s;
    }
    if (db.codeTopSymbol(t) != sym::Times) return s;
    s.value = 1;
    for (int i = 0; i < db.arity(t); ++i) {
        Term c = db.ithChild(t, i);
        const LinearShape& v = parts.of(c);
        if (v.kind == LinearShape::Fails) return LinearShape{};
        if (v.kind == LinearShape::Number) {
            s.value *= v.value;
        } else if (s.rest.isNull()) {
            s.rest = c;
        } else {
            if (nonlinear == LinearShape::Leaf) return LinearShape{LinearShape::Leaf, 0, Term()};
            return LinearShape{};
        }
    }
    s.kind = s.rest.isNull() ? LinearShape::Number : LinearShape::Scaled;
    return s;
}

}  // namespace sindral
