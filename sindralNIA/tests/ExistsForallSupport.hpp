#pragma once
// What the exists-forall tests share: a store read from a script with the usual constants, and
// the compact printed form of terms.

#include "sindral/SMTLIB/Parser.hpp"

#include <regex>
#include <sstream>
#include <string>

namespace eatest {

using namespace sindral;

// A script's declarations and assertions read into a store.
struct Script {
    std::ostringstream out, err;
    SMTLIBSolver solver{out, err};
    explicit Script(const std::string& text) {
        std::istringstream in("(set-option :print-success false)(set-logic EA_NIA)"
                              "(declare-fun a () Int)(declare-fun b () Int)(declare-fun x () Int)"
                              "(declare-fun y () Int)(declare-fun r () Real)(declare-fun q () Bool)"
                              "(declare-fun A () Bool)(declare-fun B () Bool)(declare-fun C () Bool)"
                              "(declare-fun D () Bool)" + text);
        smtlib2_parse(in, solver);
    }
    TermsDB& db() { return solver.terms(); }
    Term assertion(std::size_t i = 0) { return solver.assertions().at(i).first; }
    Term term(const std::string& text) {
        std::istringstream in("(assert (= 0 (ite " + text + " 0 0)))");
        smtlib2_parse(in, solver);
        return db().ithChild(db().ithChild(solver.assertions().back().first, 1), 0);
    }
    Term constant(const std::string& name) { return db().addTerm(name); }
    Term num(const std::string& text) {
        std::istringstream in("(assert (= 0 " + text + "))");
        smtlib2_parse(in, solver);
        return db().ithChild(solver.assertions().back().first, 1);
    }
};

// The printed form without the blanks inside parentheses, fresh counters as "#".
inline std::string print(const TermsDB& db, Term t) {
    std::string out;
    for (char ch : db.term2string(t)) {
        if (ch == ' ' && !out.empty() && out.back() == '(') continue;
        if (ch == ')' && !out.empty() && out.back() == ' ') out.pop_back();
        out += ch;
    }
    static const std::regex fresh(R"(\b(p_|x|y|lam\d+n\d+_)\d+\b)");
    return std::regex_replace(out, fresh, "$1#");
}

}  // namespace eatest

#include "sindral/ExistsForall/Literal.hpp"

#include <gmpxx.h>
#include <map>

namespace eatest {

// Values of constants by name.
using Point = std::map<std::string, mpq_class>;

// The value of a numeric term at a point; constants the point does not name are 0.
inline mpq_class valueAt(const TermsDB& db, Term t, const Point& p) {
    auto arg = [&](int i) { return valueAt(db, db.ithChild(t, i), p); };
    switch (db.codeTopSymbol(t)) {
        case sym::Plus: {
            mpq_class s = 0;
            for (int i = 0; i < db.arity(t); ++i) s += arg(i);
            return s;
        }
        case sym::Minus: return arg(0) - arg(1);
        case sym::UMinus: return -arg(0);
        case sym::Times: {
            mpq_class s = 1;
            for (int i = 0; i < db.arity(t); ++i) s *= arg(i);
            return s;
        }
        case sym::Div: return arg(0) / arg(1);
        default: break;
    }
    const std::string& name = db.topSymbol(t);
    if (TermsDB::isNumeral(name)) return mpq_class(mpz_class(name));
    auto it = p.find(name);
    return it == p.end() ? mpq_class(0) : it->second;
}

// The truth of a comparison, its negation, true or false at a point.
inline bool holdsAt(const TermsDB& db, Term t, const Point& p) {
    auto arg = [&](int i) { return valueAt(db, db.ithChild(t, i), p); };
    switch (db.codeTopSymbol(t)) {
        case sym::True: return true;
        case sym::False: return false;
        case sym::Not: return !holdsAt(db, db.ithChild(t, 0), p);
        case sym::And:
            for (int i = 0; i < db.arity(t); ++i)
                if (!holdsAt(db, db.ithChild(t, i), p)) return false;
            return true;
        case sym::Eq: return arg(0) == arg(1);
        case sym::Le: return arg(0) <= arg(1);
        case sym::Lt: return arg(0) < arg(1);
        case sym::Ge: return arg(0) >= arg(1);
        case sym::Gt: return arg(0) > arg(1);
        default: return false;
    }
}

// The value of a linear expression at a point.
inline mpq_class valueAt(const LinearExpression& e, const Point& p) {
    const TermsDB& db = *e.termsDB;
    mpq_class s = valueAt(db, e.independentTerm, p);
    for (const auto& [v, c] : e.coefficients) s += valueAt(db, c, p) * valueAt(db, v, p);
    return s;
}

inline bool holdsAt(const Literal& l, const Point& p) {
    mpq_class v = valueAt(l.expression, p);
    return l.isEquality ? v == 0 : v <= 0;
}

// Every point with x and y in -range..range.
template <class F> void forEachPoint(int range, F&& f) {
    for (int x = -range; x <= range; ++x)
        for (int y = -range; y <= range; ++y) f(Point{{"x", x}, {"y", y}});
}

}  // namespace eatest
