#pragma once
// The clause form: a conjunction (list) of clauses, each a disjunction (list) of literals over
// atoms (a constant or a comparison of two polynomials). It serves one purpose: bringing a
// quantifier-free CCode tree into conjunctive normal form by distribution (getCNFCode) and back
// (getCCodeCNF). Order and repetitions are kept; nothing is sorted, merged or removed.
//
// Distribution can grow exponentially; a clause form of more than maxClauses clauses, or of more
// than maxClauses literals in all, is refused with a fatal error instead of exhausting memory.

#include <cstdint>
#include <string>
#include <vector>

#include "constraint/Formula/CCodeConstraints.hpp"

namespace constraint {

template <class P>
struct Atom {
    enum class Kind : std::uint8_t { CTrue, CFalse, CGeq, CGr, CEq };
    Kind kind = Kind::CTrue;
    P p, q;                                                           // Of the comparisons.
    friend bool operator==(const Atom& a, const Atom& b) {
        return a.kind == b.kind && (a.kind <= Kind::CFalse || (a.p == b.p && a.q == b.q));
    }
};

// A literal: Lit a, or CNot (Lit a). The operations build no other shape, so a literal is an
// atom and whether it is negated.
template <class P>
struct Literal {
    bool negated = false;                                             // CNot (Lit atom) when true.
    Atom<P> atom;
    friend bool operator==(const Literal&, const Literal&) = default;
};

template <class P> using Clause     = std::vector<Literal<P>>;
template <class P> using ClauseForm = std::vector<Clause<P>>;

inline constexpr std::size_t maxClauses = 100'000;                    // Largest clause form built, in clauses and in literals.

template <class P> struct ConstraintOps<ClauseForm<P>> {
    using Poly = P;
    using C = ClauseForm<P>;
    static C true_ ()                       { return {{Literal<P>{false, {Atom<P>::Kind::CTrue, {}, {}}}}}; }
    static C false_()                       { return {{Literal<P>{false, {Atom<P>::Kind::CFalse, {}, {}}}}}; }
    static C equ   (const P& p, const P& q) { return {{Literal<P>{false, {Atom<P>::Kind::CEq, p, q}}}}; }
    static C geq   (const P& p, const P& q) { return {{Literal<P>{false, {Atom<P>::Kind::CGeq, p, q}}}}; }
    static C gr    (const P& p, const P& q) { return {{Literal<P>{false, {Atom<P>::Kind::CGr, p, q}}}}; }

    static C and_(const C& a, const C& b) {
        if (a == true_()) return b;
        if (b == true_()) return a;
        C r = a;
        r.insert(r.end(), b.begin(), b.end());
        return r;
    }

    static C or_(const C& a, const C& b) {
        if (a == false_()) return b;
        if (b == false_()) return a;
        // Each clause of a is joined to each of b: |b| copies of a's literals and |a| of b's.
        guard(static_cast<double>(a.size()) * static_cast<double>(b.size()));
        guard(static_cast<double>(b.size()) * literals(a) + static_cast<double>(a.size()) * literals(b));
        C r;
        r.reserve(a.size() * b.size());
        for (const auto& c : a)
            for (const auto& d : b) {
                Clause<P> cd = c;
                cd.insert(cd.end(), d.begin(), d.end());
                r.push_back(std::move(cd));
            }
        return r;
    }

    // Every choice of one literal per clause (the first clause's choice varying slowest), negated.
    static C not_(const C& a) {
        double total = 1;
        for (const auto& c : a) total *= static_cast<double>(c.size());
        guard(total);
        guard(static_cast<double>(a.size()));
        guard(total * static_cast<double>(a.size()));  // The literals: a.size() in each clause.
        if (total == 0) return {};
        C r;
        r.reserve(static_cast<std::size_t>(total));
        std::vector<std::size_t> pick(a.size(), 0);
        while (true) {
            Clause<P> choice;
            choice.reserve(a.size());
            for (std::size_t i = 0; i < a.size(); ++i) {
                Literal<P> l = a[i][pick[i]];
                l.negated = !l.negated;
                choice.push_back(std::move(l));
            }
            r.push_back(std::move(choice));
            std::size_t i = a.size();
            while (i > 0) {
                --i;
                if (++pick[i] < a[i].size()) break;
                pick[i] = 0;
                if (i == 0) return r;
            }
            if (a.empty()) return r;
        }
    }

private:
    static double literals(const C& a) {
        double n = 0;
        for (const auto& c : a) n += static_cast<double>(c.size());
        return n;
    }
    static void guard(double size) {
        if (size > static_cast<double>(maxClauses))
            support::fatalRaw(std::string(ccodeError) + "clause form too large: more than " +
                              std::to_string(maxClauses) + " clauses or literals");
    }
};

// ---------------------------------------------------------------------------------------------

template <class P> ClauseForm<P> getCNFCode(const CCode<P>& c);       // By distribution; no CForAll.
template <class P> CCode<P> getCCodeCNF(const ClauseForm<P>& clauses);  // Conjunction of disjunctions.

template <class P>
ClauseForm<P> getCNFCode(const CCode<P>& c) {
    using K = typename CCode<P>::Kind;
    using Ops = ConstraintOps<ClauseForm<P>>;
    switch (c.kind()) {
    case K::CTrue: return Ops::true_();
    case K::CFalse: return Ops::false_();
    case K::CGeq: return Ops::geq(c.lhs(), c.rhs());
    case K::CGr: return Ops::gr(c.lhs(), c.rhs());
    case K::CEq: return Ops::equ(c.lhs(), c.rhs());
    case K::CAnd:
        return detail::foldAndSpine<ClauseForm<P>>(
            c,
            [](const CCode<P>& x) {
                return x.is(K::CAnd) ? Ops::and_(getCNFCode(x.left()), getCNFCode(x.right())) : getCNFCode(x);
            },
            // The and_ of the clause form, appending in place: a long chain stays linear.
            [](ClauseForm<P> a, ClauseForm<P> b) {
                if (a == Ops::true_()) return b;
                if (b == Ops::true_()) return a;
                a.insert(a.end(), std::make_move_iterator(b.begin()), std::make_move_iterator(b.end()));
                return a;
            });
    case K::COr: return Ops::or_(getCNFCode(c.left()), getCNFCode(c.right()));
    case K::CNot: return Ops::not_(getCNFCode(c.operand()));
    case K::CForAll:
        support::fatalRaw(std::string(ccodeError) + "a quantified constraint has no clause form: " + render(c));
    }
    return Ops::true_();
}

template <class P>
CCode<P> getCCodeCNF(const ClauseForm<P>& clauses) {
    using C = CCode<P>;
    using AK = typename Atom<P>::Kind;
    if (clauses.empty()) support::fatalRaw(std::string(ccodeError) + "a clause form without clauses has no tree");
    C conj = C::CTrue();
    for (const auto& clause : clauses) {
        if (clause.empty()) support::fatalRaw(std::string(ccodeError) + "an empty clause has no tree");
        C disj = C::CFalse();
        for (const auto& l : clause) {
            C a;
            switch (l.atom.kind) {
            case AK::CTrue: a = C::CTrue(); break;
            case AK::CFalse: a = C::CFalse(); break;
            case AK::CGeq: a = C::CGeq(l.atom.p, l.atom.q); break;
            case AK::CGr: a = C::CGr(l.atom.p, l.atom.q); break;
            case AK::CEq: a = C::CEq(l.atom.p, l.atom.q); break;
            }
            disj = or_(disj, l.negated ? not_(a) : a);
        }
        conj = and_(conj, disj);
    }
    return conj;
}

}  // namespace constraint
