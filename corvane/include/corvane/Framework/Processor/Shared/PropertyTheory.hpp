#pragma once
// The property text of a reduction pair, for the model generator: formulas over relation
// operators ("_->_", "gtrsim", ...) with sorted variables, one formula a line, each line ending
// in a comment. The model-based processors concatenate these pieces into the property that a
// model of their theory must satisfy.
//
//   genArrowRel         one atom of an operator on two term texts
//   genReflexivity      x ->* x, per sort
//   genCompatibility    (O1(x,y) /\ O2(y,z)) => O3(x,z), per sort
//   genOrArrowRel       O1(x,y) \/ ... \/ Om(x,y) at one sort
//   genInclusion        O(x,y) => (O1(x,y) \/ ...), per sort
//   genCongruence       closure of an operator under every argument of every declaration
//   genReplacement      O(l,r) for each rule; a conditional rule's conditions as ->* premises
//   genReplacementCond  the premise of one condition (->* and ->+ conditions only)
//   readableName        whether the property reader reads a name as the symbol it is
//
// The property reader binds "=>" tighter than "/\", so a premise of two atoms stands in
// parentheses: "A /\ B => C" would read as A /\ (B => C), which asserts A everywhere.
//
// Terms are written by the module-language term printer (variables as name:Sort), so the
// names that reach the text are the stored names of symbols, variables and sorts.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/Fatal.hpp"
#include "trs/Identifiers.hpp"
#include "trs/Rules.hpp"
#include "trs/Terms.hpp"

namespace corvane::property {

// The operators the writers know: "_->_", "_->N_", "_->*_", "_->+_", "_->P_", "_->Q_" written
// infix (a " -> " b, ...), "gtrsim", "succeq", "sqsupset" written as calls ("gtrsim(" a "," b ")").
// Any other name is a fatal error.
std::string genArrowRel(std::string_view op, std::string_view a, std::string_view b);

std::string genReflexivity  (const std::vector<trs::Sort>& sorts);
std::string genCompatibility(std::string_view o1, std::string_view o2, std::string_view o3, const std::vector<trs::Sort>& sorts);
std::string genOrArrowRel   (const std::vector<std::string>& ops, const trs::Sort& sort);   // ops not empty.
std::string genInclusion    (std::string_view op, const std::vector<std::string>& ops, const std::vector<trs::Sort>& sorts);

// For each symbol, each of its declarations with arguments S1..Sn and each i in 1..n:
// O(xi:Si, yi:Si) => O(f(x1:S1,..,xn:Sn), f(x1:S1,..,yi:Si,..,xn:Sn)).
template <class F>
std::string genCongruence(std::string_view op, const std::vector<F>& symbols);

// Whether a condition has a premise the writers can express.
template <class T> bool expressibleCond(const trs::Cond<T>& c) {
    return c.kind == trs::CondKind::Reach || c.kind == trs::CondKind::ReachPlus;
}
// s ->* t for a condition s ->* t or s ->+ t (the weaker premise, so the formula only gets
// stronger); any other kind is a fatal error (callers check expressibleCond first).
template <class T> std::string genReplacementCond(const trs::Cond<T>& c);

template <class T> std::string genReplacement(std::string_view op, const std::vector<trs::Rule<T>>& rules);
template <class T> std::string genReplacement(std::string_view op, const std::vector<trs::CRule<T>>& rules);

// A name the property reader reads back as exactly this identifier: an ASCII letter, then ASCII
// letters, digits, '_' or '\'', and neither "true" nor "false". (The reader accepts more, but a
// name with '*' or '-' could open a comment and silently cut the line.)
bool readableName(std::string_view name);

// Whether every symbol and sort of the term or rule has a readable name, and its variables
// (read as name and sort) do too and stay apart: two variables printed alike would read back as
// one, which weakens the formula.
template <class T> bool readableTerms(const std::vector<const T*>& terms);

// The number of symbol, variable and number nodes of the terms.
template <class T> std::size_t termNodes(const std::vector<const T*>& terms);

// The sum over the nodes of the terms of their depths (a root at depth 1): the number of factors
// of the terms' polynomials multiplied out under linear interpretations, one coefficient per
// symbol above a node, which is what the model generator builds and works through.
template <class T> std::size_t termPathLength(const std::vector<const T*>& terms);

// =============================================================================================
// Implementation

namespace detail {
template <class T> std::string termText(const T& t) { return trs::pPrintMaudeTerm(t); }
std::string sortedVariable(std::string_view name, const trs::Sort& s);   // name ":" sort name.
}  // namespace detail

template <class F>
std::string genCongruence(std::string_view op, const std::vector<F>& symbols) {
    std::string out;
    for (const auto& f : symbols) {
        const std::string name = trs::getName(f);
        for (const auto& d : trs::getFSorts(f)) {
            const std::size_t n = d.finsorts.size();
            std::vector<std::string> xs, ys;
            for (std::size_t j = 0; j < n; ++j) {
                xs.push_back(detail::sortedVariable("x" + std::to_string(j + 1), d.finsorts[j]));
                ys.push_back(detail::sortedVariable("y" + std::to_string(j + 1), d.finsorts[j]));
            }
            for (std::size_t i = 0; i < n; ++i) {
                std::string left = name + "(", right = name + "(";
                for (std::size_t j = 0; j < n; ++j) {
                    left += (j ? "," : "") + xs[j];
                    right += (j ? "," : "") + (j == i ? ys[j] : xs[j]);
                }
                out += genArrowRel(op, xs[i], ys[i]) + " => " + genArrowRel(op, left + ")", right + ")") +
                       " *** congruence.\n";
            }
        }
    }
    return out;
}

template <class T>
std::string genReplacementCond(const trs::Cond<T>& c) {
    if (!expressibleCond(c)) support::fatal("Framework.Processor.CTermination.QuarmRPProcessor", "Condition not expected.");
    return genArrowRel("_->*_", detail::termText(c.left), detail::termText(c.right));
}

template <class T>
std::string genReplacement(std::string_view op, const std::vector<trs::Rule<T>>& rules) {
    std::string out;
    for (const auto& r : rules)
        out += genArrowRel(op, detail::termText(r.left), detail::termText(r.right)) + " *** replacement.\n";
    return out;
}

template <class T>
std::string genReplacement(std::string_view op, const std::vector<trs::CRule<T>>& rules) {
    std::string out;
    for (const auto& r : rules) {
        const bool several = r.conds.size() > 1;
        if (several) out += "(";
        for (std::size_t i = 0; i < r.conds.size(); ++i) out += (i ? " /\\ " : "") + genReplacementCond(r.conds[i]);
        if (several) out += ")";
        if (!r.conds.empty()) out += " => ";
        out += genArrowRel(op, detail::termText(r.rule.left), detail::termText(r.rule.right)) + " *** replacement.\n";
    }
    return out;
}

template <class T>
bool readableTerms(const std::vector<const T*>& terms) {
    std::map<std::string, std::int64_t> seen;   // Printed variable -> its identifier.
    std::vector<const T*> stack(terms.begin(), terms.end());
    while (!stack.empty()) {
        const T* t = stack.back();
        stack.pop_back();
        if (t->isV()) {
            const auto& x = t->var();
            const std::string sort = trs::getName(trs::getOutSort(x));
            if (!readableName(trs::getName(x)) || !readableName(sort)) return false;
            auto [it, fresh] = seen.emplace(trs::getName(x) + ":" + sort, trs::getId(x));
            if (!fresh && it->second != trs::getId(x)) return false;
        } else if (t->isF()) {
            if (!readableName(trs::getName(t->symbol()))) return false;
            for (const auto& a : t->args()) stack.push_back(&a);
        }
    }
    return true;
}

template <class T>
std::size_t termNodes(const std::vector<const T*>& terms) {
    std::size_t n = 0;
    std::vector<const T*> stack(terms.begin(), terms.end());
    while (!stack.empty()) {
        const T* t = stack.back();
        stack.pop_back();
        ++n;
        if (t->isF())
            for (const auto& a : t->args()) stack.push_back(&a);
    }
    return n;
}

template <class T>
std::size_t termPathLength(const std::vector<const T*>& terms) {
    std::size_t n = 0;
    std::vector<std::pair<const T*, std::size_t>> stack;
    for (const T* t : terms) stack.push_back({t, 1});
    while (!stack.empty()) {
        auto [t, depth] = stack.back();
        stack.pop_back();
        n += depth;
        if (t->isF())
            for (const auto& a : t->args()) stack.push_back({&a, depth + 1});
    }
    return n;
}

}  // namespace corvane::property
