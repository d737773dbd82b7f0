#pragma once
// Theories of ordering predicates in the finite model finder's input language, and the check
// of the models it returns.
//
// A theory describes relations on terms: one rewrite step (`Arrow`, `NArrow`), its closures,
// and the parts of a reduction pair (`GTRSIM`, `SUCCEQ`, `SQSUPSET`, `SQSUPSETStar`). Every
// writer gives one formula a line, ending in a label; the finder reads names that begin with
// x, y or z as variables, so each line is a clause of its own, closed over its variables.
// Terms are written by number: a variable as "x" and its identifier, a symbol as "f" and its
// identifier, a number as its value.
//
//   getArrowName          the predicate of a relation
//   genReflexivity, genCompatibility, genOrRels, genInclusion, genCongruence,
//   genWellFoundedness, genReplacement, genCondition     the formulas
//   pPrintMACE4           a term
//   genCongruences        congruence for a set of symbols, once per sort declaration
//   isBool                the sort of conditions' truth values, which gets no formulas
//   jointlyUnifiable      whether one substitution equates every pair of terms: then a strict
//                         formula over them (under reachability premises among them) fails in
//                         every model, and the finder need not be asked
//   writableConditions    whether every condition of a rule implies that its left side
//                         rewrites to its right side, so that it may stand as a reachability
//                         premise
//   FiniteModel, readMace4Model, holdsIn   the model text read back, and the theory evaluated
//                         on it: every assumption true for every value of its variables,
//                         every goal false
//   Mace4Run, mace4Run    a finder run on a theory (the processors take one, so that tests can
//                         stand in for the finder)
//   checkedModel, solveCheckedMACE4   a run whose text is returned only when its model passes
//                         the check
//
// A model that a processor takes as a proof is always checked first: a finder that reports a
// model that is none, or a model text that cannot be read, must not remove anything.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarm/Constraint/Interpretations/Settings.hpp"
#include "trs/Identifiers.hpp"
#include "trs/Rules.hpp"
#include "trs/Terms.hpp"

namespace corvane {

using MRelation = quarm::Relation;

// ---------------------------------------------------------------------------------------------
// Writers

// "arrow_s0", "arrowN_s0", ... for the ten relations of a theory; any other relation is a
// programming error. The sort changes nothing: the model has one domain.
std::string getArrowName(MRelation r);
std::string getArrowName(MRelation r, const trs::Sort& sort);

std::string genReflexivity(MRelation r);                                      // R(x,x)
std::string genCompatibility(MRelation a, MRelation b, MRelation c);          // (A(x,y) & B(y,z)) -> C(x,z)
std::string genOrRels(const std::vector<MRelation>& rs);                      // R1(x,y) | R2(x,y) ...
std::string genInclusion(MRelation r, const std::vector<MRelation>& rs);      // R(x,y) -> (R1(x,y) | ...)
std::string genWellFoundedness(MRelation r);                                  // exists x R(x,x)
// R(xi,y) -> R(fk(x1..xn),fk(x1..y..xn)) for every argument position i; nothing for a constant.
std::string genCongruence(MRelation r, std::int64_t symbolId, std::int64_t arity);

// genCongruence for every symbol, once per sort declaration (once for a symbol that has none,
// so that no symbol of a theory goes without).
template <class F>
std::string genCongruences(MRelation r, const std::set<F>& symbols) {
    std::string out;
    for (const auto& f : symbols) {
        const std::string block = genCongruence(r, getId(f), getFArity(f));
        for (std::size_t i = 0, n = std::max<std::size_t>(1, getFSorts(f).size()); i < n; ++i) out += block;
    }
    return out;
}

inline bool isBool(const trs::Sort& s) { return s.tname == "Bool"; }

// The term on one line, without blanks.
template <class S, class V>
std::string pPrintMACE4(const trs::Term<S, V>& t);

// R(l,r) for a rule; for a conditional rule the conditions come first as premises, each an
// ArrowStar atom of its two terms.
template <class S, class V>
std::string genReplacement(MRelation r, const trs::Rule<trs::Term<S, V>>& rule);
template <class S, class V>
std::string genCondition(MRelation r, const trs::Cond<trs::Term<S, V>>& c);   // R(s,t)
template <class S, class V>
std::string genReplacement(MRelation r, const trs::CRule<trs::Term<S, V>>& rule);

// A condition may stand as the premise ArrowStar(s,t) only when every substitution satisfying it
// makes s rewrite to t: ->*, one step, ->+ and ->=. Any other kind (joins, conversions,
// negations, subterms) would leave the premise false where the condition holds, so a model
// would miss steps of the rewrite relation.
bool writableCondition(trs::CondKind k);
template <class A>
bool writableConditions(const trs::CRule<A>& rule) {
    for (const auto& c : rule.conds)
        if (!writableCondition(c.kind)) return false;
    return true;
}

// Whether one substitution makes both terms of every pair equal. Such pairs are equal at some
// point of every model, where reflexive premises hold and a strict relation between them would
// be reflexive: no model exists.
template <class S, class V>
bool jointlyUnifiable(const std::vector<std::pair<trs::Term<S, V>, trs::Term<S, V>>>& pairs) {
    trs::SubstState<S, V> st;
    for (const auto& [a, b] : pairs)
        if (!trs::unify(st, a, b)) return false;
    return true;
}
// The sides of a conditional rule and of its first n conditions.
template <class S, class V>
bool jointlyUnifiable(const trs::CRule<trs::Term<S, V>>& rule, std::size_t n) {
    std::vector<std::pair<trs::Term<S, V>, trs::Term<S, V>>> pairs{{rule.rule.left, rule.rule.right}};
    for (std::size_t k = 0; k < n && k < rule.conds.size(); ++k) pairs.emplace_back(rule.conds[k].left, rule.conds[k].right);
    return jointlyUnifiable(pairs);
}

// ---------------------------------------------------------------------------------------------
// Models

// An interpretation over {0, ..., size-1}: each function's values and each predicate's truth,
// by the arguments read in mixed radix (first argument most significant).
struct FiniteModel {
    std::int64_t size = 0;
    std::map<std::string, std::pair<std::int64_t, std::vector<std::int64_t>>> functions;   // arity, values
    std::map<std::string, std::pair<std::int64_t, std::vector<char>>> predicates;           // arity, truth
};

// The model of a finder's output: the part after "Mace4 cooked interpretation:", a line
// "% Interpretation of size N" (any case) and one line per value, "f(0,1) = 1.", "c = 0.",
// "p(0,1)." or "- p(0,1)."; blank lines and other "%" lines are skipped. Nothing when the text
// holds no such part, a line reads otherwise, a value lies outside the domain, a symbol has
// two arities or a table misses an entry.
std::optional<FiniteModel> readMace4Model(std::string_view text);

// Whether every assumption line holds for every value of its variables and every goal line
// fails for some value, in the model. A line that does not read, or a symbol the model does
// not interpret, makes it false; so does a clause with more assignments than the check will
// enumerate.
bool holdsIn(const FiniteModel& m, std::string_view assumptions, std::string_view goals);

// One finder run on (assumptions, goals): the text it returns, or nothing.
using Mace4Run = std::function<std::optional<std::string>(const std::string& assumptions, const std::string& goals)>;
// The finder with its limits; a run that fails, even one that cannot start, found nothing.
Mace4Run mace4Run(std::optional<std::int64_t> seconds, std::optional<std::int64_t> startSize,
                  std::optional<std::int64_t> endSize);

// The run's text for the theory, when it holds a model and that model passes holdsIn; no model,
// an unreadable text or a model that fails the check give nothing.
std::optional<std::string> checkedModel(const Mace4Run& run, const std::string& assumptions, const std::string& goals);
std::optional<std::string> solveCheckedMACE4(std::optional<std::int64_t> seconds, std::optional<std::int64_t> startSize,
                                             std::optional<std::int64_t> endSize, const std::string& assumptions,
                                             const std::string& goals);

// ---------------------------------------------------------------------------------------------

template <class S, class V>
std::string pPrintMACE4(const trs::Term<S, V>& t) {
    // An explicit stack: items are terms to write or fixed texts to append after them.
    struct Item {
        const trs::Term<S, V>* term;
        const char* text;
    };
    std::string out;
    std::vector<Item> stack{{&t, nullptr}};
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        if (!it.term) {
            out += it.text;
            continue;
        }
        const auto& u = *it.term;
        if (u.isV()) {
            out += "x" + std::to_string(getId(u.var()));
        } else if (u.isIN()) {
            out += std::to_string(u.number());
        } else {
            out += "f" + std::to_string(getId(u.symbol()));
            const auto& args = u.args();
            if (args.empty()) continue;
            out += "(";
            stack.push_back({nullptr, ")"});
            for (std::size_t i = args.size(); i-- > 0;) {
                stack.push_back({&args[i], nullptr});
                if (i > 0) stack.push_back({nullptr, ","});
            }
        }
    }
    return out;
}

template <class S, class V>
std::string genReplacement(MRelation r, const trs::Rule<trs::Term<S, V>>& rule) {
    return getArrowName(r) + "(" + pPrintMACE4(rule.left) + "," + pPrintMACE4(rule.right) + ") # label(replacement).\n";
}

template <class S, class V>
std::string genCondition(MRelation r, const trs::Cond<trs::Term<S, V>>& c) {
    return getArrowName(r) + "(" + pPrintMACE4(trs::lcond(c)) + "," + pPrintMACE4(trs::rcond(c)) + ")";
}

template <class S, class V>
std::string genReplacement(MRelation r, const trs::CRule<trs::Term<S, V>>& rule) {
    std::string premises;
    for (const auto& c : rule.conds) {
        if (!premises.empty()) premises += " & ";
        premises += genCondition(MRelation::ArrowStar, c);
    }
    if (premises.empty()) return genReplacement(r, rule.rule);
    return premises + " -> " + genReplacement(r, rule.rule);
}

}  // namespace corvane
