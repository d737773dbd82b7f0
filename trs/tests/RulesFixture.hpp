#pragma once
// Builders for the rule and rewrite-system tests, on top of the term fixture: plain rules and
// systems over f/2, g/1, h/1, a, b, and an order-sorted fixture with the sorts Nat < Int and
// Bool.


#include <exception>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/Stack.hpp"
#include "Fixture.hpp"
#include "support/Graph.hpp"
#include "trs/Rules.hpp"
#include "trs/TRSs.hpp"

namespace trs::testing {

using PRule = Rule<PTerm>;
using PCRule = CRule<PTerm>;
using PCond = Cond<PTerm>;
using PTRS = TRS<IdFTRS, IdVTRS>;
using PCTRS = CTRS<IdFTRS, IdVTRS>;

inline PRule operator>>(PTerm l, PTerm r) { return {std::move(l), std::move(r)}; }
inline PCond reach(PTerm s, PTerm t) { return {CondKind::Reach, std::move(s), std::move(t)}; }

template <class T>
std::string shown(const T& x) {
    return support::show(x);
}

// A plain system with the given rules, variables x, y, z and f, g defined.
inline PTRS plainTRS(const Plain& p, std::set<PRule> rules, TRSLabel label = TRSLabel::RULES) {
    return PTRS{{{p.f, p.g}, {p.a, p.b, p.h}, {}}, {p.x, p.y}, std::move(rules), label};
}

// Order-sorted: Int (id 0) > Nat (id 1), Bool (id 2); 0 : -> Nat, s : Nat -> Nat,
// plus : Nat Nat -> Nat, iszero : Nat -> Bool, not : Bool -> Bool, true : -> Bool.
struct Sorted {
    using Sym = IdFOS<IdFTRS>;
    using Var = IdVOS<IdVTRS>;
    using T = Term<Sym, Var>;
    using R = Rule<T>;
    using System = OSTRS<TRS<Sym, Var>>;

    Sort intS{0, "Int", {}}, nat{1, "Nat", {}}, boolS{2, "Bool", {}};
    support::Graph prec{3, {{0, 1}}};

    static FSort<> decl(std::vector<Sort> ins, Sort out) { return {std::move(ins), std::move(out), {}}; }
    Sym zero{{10, "0", 0}, {decl({}, nat)}};
    Sym s{{11, "s", 1}, {decl({nat}, nat)}};
    Sym plus{{12, "plus", 2}, {decl({nat, nat}, nat)}};
    Sym iszero{{13, "iszero", 1}, {decl({nat}, boolS)}};
    Sym notS{{14, "not", 1}, {decl({boolS}, boolS)}};
    Sym trueS{{15, "true", 0}, {decl({}, boolS)}};

    Var x(Sort so, std::int64_t id = 1, std::string n = "x") const { return {{id, std::move(n)}, so}; }
    static T V(const Var& v) { return T::V(v); }
    static T F(const Sym& f, std::vector<T> args = {}) { return T::F(f, std::move(args)); }

    Var y{{2, "y"}, nat};
    Var b{{3, "b"}, boolS};

    // plus(0,y) -> y and not(not(b)) -> b.
    System system(std::set<R> extra = {}) const {
        std::set<R> rules{{F(plus, {F(zero), V(y)}), V(y)}, {F(notS, {F(notS, {V(b)})}), V(b)}};
        rules.insert(extra.begin(), extra.end());
        TRS<Sym, Var> t{{{plus, notS}, {zero, s, iszero, trueS}, {}}, {y, b}, std::move(rules), TRSLabel::RULES};
        return System{std::move(t), {{intS, nat, boolS}, prec}};
    }
};

// A 256 KiB stack, where recursion over a term ten thousand levels deep would overflow.
inline void onSmallStack(std::function<void()> work) { support::runOnThreadWithStack(256 * 1024, std::move(work)); }

inline constexpr int kDeep = 10000;

}  // namespace trs::testing
