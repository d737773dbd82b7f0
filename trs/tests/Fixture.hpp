#pragma once
// Small builders for the term tests: plain and context-sensitive signatures with f/2, g/1,
// h/1, a, b and the variables x, y, z, w.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/Doc.hpp"
#include "support/Fatal.hpp"
#include "support/Show.hpp"
#include "trs/Terms.hpp"

namespace trs {

// Failing expectations show terms in their user form.
template <class Sym, class Var>
void PrintTo(const Term<Sym, Var>& t, std::ostream* os) {
    *os << detail::termText(t);
}

}  // namespace trs

namespace trs::testing {

using PTerm = Term<IdFTRS, IdVTRS>;
using PSubst = Substitution<IdFTRS, IdVTRS>;
using CSym = IdFCS<IdFTRS>;
using CTerm = Term<CSym, IdVTRS>;

inline IdVTRS var(std::int64_t id, std::string name) { return {id, std::move(name)}; }

// A plain signature and the terms over it, with builders that read like the terms they make.
struct Plain {
    IdFTRS f{1, "f", 2}, g{2, "g", 1}, h{3, "h", 1}, a{4, "a", 0}, b{5, "b", 0};
    IdVTRS x = var(1, "x"), y = var(2, "y"), z = var(3, "z"), w = var(4, "w");

    static PTerm V(const IdVTRS& v) { return PTerm::V(v); }
    static PTerm F(const IdFTRS& s, std::vector<PTerm> args = {}) { return PTerm::F(s, std::move(args)); }
    PTerm X() const { return V(x); }
    PTerm Y() const { return V(y); }
    PTerm Z() const { return V(z); }
    PTerm W() const { return V(w); }
    PTerm A() const { return F(a); }
    PTerm B() const { return F(b); }
    PTerm f_(PTerm l, PTerm r) const { return F(f, {std::move(l), std::move(r)}); }
    PTerm g_(PTerm t) const { return F(g, {std::move(t)}); }
    PTerm h_(PTerm t) const { return F(h, {std::move(t)}); }
};

// The same signature with replacement maps: f replaces its first argument only, g and h their
// single argument.
struct CS {
    CSym f{{1, "f", 2}, {1}}, g{{2, "g", 1}, {1}}, h{{3, "h", 1}, {1}}, a{{4, "a", 0}, {}}, b{{5, "b", 0}, {}};
    IdVTRS x = var(1, "x"), y = var(2, "y");

    static CTerm V(const IdVTRS& v) { return CTerm::V(v); }
    static CTerm F(const CSym& s, std::vector<CTerm> args = {}) { return CTerm::F(s, std::move(args)); }
    CTerm X() const { return V(x); }
    CTerm Y() const { return V(y); }
    CTerm A() const { return F(a); }
    CTerm B() const { return F(b); }
    CTerm f_(CTerm l, CTerm r) const { return F(f, {std::move(l), std::move(r)}); }
    CTerm g_(CTerm t) const { return F(g, {std::move(t)}); }
    CTerm h_(CTerm t) const { return F(h, {std::move(t)}); }
};

template <class T>
std::string text(const T& x) {
    return support::render(pPrint(x));
}

using support::fatalMessage;

template <class T>
std::vector<std::string> texts(const T& range) {
    std::vector<std::string> out;
    for (const auto& x : range) out.push_back(text(x));
    return out;
}

}  // namespace trs::testing
