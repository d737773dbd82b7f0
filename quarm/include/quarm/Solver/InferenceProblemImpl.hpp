/*
 * Turns a rewrite system, its rules and a goal into the text fragments of an inference problem.
 * infProblemRew and infProblemCRew are the two entries: both have piecesOf write the declarations,
 * congruence axioms and negated goal, then add the rules themselves, once for the plain and once
 * for the context-sensitive relation. Alongside they collect the kinds of condition met, from
 * which needsOf decides the operators, and assemble receives both. Symbols and variables appear by
 * their numeric identity and not by name, so declarations, axioms, rules and goal agree on a
 * symbol only because they all take the number from trs::getId.
 */
#pragma once
// Templates of InferenceProblem.hpp: the parts that read symbols, terms and systems. What is left,
// deciding the operators and sections and joining the texts, is done once in InferenceProblem.cpp.

#include <array>

namespace quarm {

namespace infdetail {

// The sixteen relation operators, in the order they are made.
enum Op : std::uint8_t {
    // OpCount is no operator but the length of Needs, so it has to stay last. The values index
    // that array, and a new operator goes in before it.
    OpArrow, OpCSArrow, OpArrowStar, OpCSArrowStar, OpArrowPlus, OpCSArrowPlus, OpSubtermEq, OpSubterm,
    OpJoinable, OpCSJoinable, OpConvertible, OpCSConvertible, OpConvertibleStar, OpCSConvertibleStar,
    OpArrowEq, OpCSArrowEq, OpCount
};
using Needs = std::array<bool, OpCount>;

// Both lists may hold a kind several times, as the callers push one entry per condition. For an
// unconditional system ruleConds is empty and conditional is false.
Needs needsOf(const std::vector<trs::CondKind>& goal, const std::vector<trs::CondKind>& ruleConds, bool conditional);

// What the symbols, rules and goal contribute, already written.
struct Pieces {
    // Set by piecesOf from its caller: false from infProblemRew, true from infProblemCRew, even
    // when no rule there has a condition.
    bool conditional = false;
    std::vector<std::string> sortNames;               // Ascending by identity.
    std::vector<trs::Sort> sorts;
    std::string symbolDeclarations;                   // One line per symbol, ascending.
    std::int64_t relationArity = 2;                   // Of the operators.
    // Four separate lists, one per relation, so that assemble can treat the axioms of each
    // operator apart. All four are filled whatever the goal needs.
    std::vector<std::string> congArrow, congCSArrow, congSubtermEq, congSubterm;  // Over all symbols.
    // Left empty by piecesOf. The entry functions fill both in step, so index i is the same rule
    // in each list.
    std::vector<std::string> rulesArrow, rulesCSArrow;
    std::string goal;
};
InfProblem assemble(const Pieces& p, const Needs& needs);

// The positions count from 1, which is what leaves 0 free to mean that no argument is replaced.
std::string argumentList(const std::vector<trs::Sort>& sorts, std::int64_t n, std::int64_t replaced);  // 0: none.

// Appends to one string through the whole recursion instead of joining partial results. Symbol 3
// applied to variable 1 and the number 5 comes out as f3(v1:S,5), and a symbol without arguments
// as plain f3 with no parentheses. The recursion goes as deep as the term is nested.
template <class Sym, class Var>
void appendTerm(std::string& out, const trs::Term<Sym, Var>& t) {
    if (t.isIN()) {
        out += std::to_string(t.number());
        return;
    }
    if (t.isV()) {
        out += "v" + std::to_string(trs::getId(t.var())) + ":S";
        return;
    }
    out += "f" + std::to_string(trs::getId(t.symbol()));
    if (t.args().empty()) return;
    out += '(';
    for (std::size_t i = 0; i < t.args().size(); ++i) {
        if (i) out += ',';
        appendTerm(out, t.args()[i]);
    }
    out += ')';
}

// The result is incomplete: the rule lists are still empty, since the two callers hold rules of
// different types.
template <class Sys>
Pieces piecesOf(const Sys& system, const std::vector<trs::Cond<typename Sys::TermT>>& goal, bool conditional) {
    using Sym = typename Sys::Symbol;
    Pieces p;
    p.conditional = conditional;
    std::set<Sym> symbols = trs::getTRSSymbols(system);
    // The goal may use symbols that occur nowhere in the system. They need a declaration and
    // axioms as well, or the goal would mention undeclared operators.
    for (const auto& c : goal) symbols.merge(trs::condSymbols(c));
    for (const trs::Sort& s : trs::getOSSorts(system)) {
        p.sorts.push_back(s);
        p.sortNames.push_back(s.tname);
    }
    // The operators copy the greatest relation symbol; without one they take two arguments,
    // the arity every relation of a system has.
    const auto& relations = trs::getTRSRels(system);
    if (!relations.empty()) p.relationArity = trs::getFArity(*relations.rbegin());
    for (const Sym& f : symbols) {
        p.symbolDeclarations += genSymbolDeclaration(f);
        auto add = [&](std::vector<std::string>& to, Relation r) {
            for (std::string& line : genCongruence(r, f)) to.push_back(std::move(line));
        };
        add(p.congArrow, Relation::Arrow);
        add(p.congCSArrow, Relation::CSArrow);
        add(p.congSubtermEq, Relation::Subterm);
        add(p.congSubterm, Relation::StrictSubterm);
    }
    p.goal = "~(";
    for (std::size_t i = 0; i < goal.size(); ++i) p.goal += (i ? " /\\ " : "") + toQuarmGoalCond(goal[i]);
    p.goal += ")";
    return p;
}

}  // namespace infdetail

// Writes the strategy annotation just when the replacement map differs from the full list 1..n.
// For symbol 3 with two arguments, the map 1, 2 gives "op f3 : S S -> S ." and the map 1 alone
// gives "op f3 : S S -> S [strat (0 1) ]."
template <class Sym>
std::string genSymbolDeclaration(const Sym& f) {
    const std::int64_t n = trs::getFArity(f);
    const std::vector<std::int64_t> mu = trs::getFMu(f);
    std::string out = "  op f" + std::to_string(trs::getId(f)) + " : ";
    for (std::int64_t i = 0; i < n; ++i) out += "S ";
    // The order counts too: the map 2, 1 has the right length but fails the comparison with 1, 2
    // and so keeps its strategy. The lower bound of 0 makes an arity below zero behave like that
    // of a constant.
    bool everyPosition = static_cast<std::int64_t>(mu.size()) == std::max<std::int64_t>(n, 0);
    for (std::size_t i = 0; everyPosition && i < mu.size(); ++i) everyPosition = mu[i] == static_cast<std::int64_t>(i) + 1;
    if (everyPosition) return out + "-> S .\n";
    out += "-> S [strat (0 ";
    for (std::size_t i = 0; i < mu.size(); ++i) out += (i ? " " : "") + std::to_string(mu[i]);
    return out + ") ].\n";
}

// Gives one axiom per declaration and argument position, so a binary symbol with two declarations
// gets four for Arrow. For CSArrow the replacement map picks the positions. A constant has no
// positions and gets no axiom.
template <class Sym>
std::vector<std::string> genCongruence(Relation r, const Sym& f) {
    const std::string id = std::to_string(trs::getId(f));
    const std::int64_t n = trs::getFArity(f);
    std::vector<std::string> out;
    for (const auto& d : trs::getFSorts(f)) {
        // A declaration with fewer argument sorts than the arity is not one of this symbol's.
        if (static_cast<std::int64_t>(d.finsorts.size()) < n) continue;
        const std::string args = infdetail::argumentList(d.finsorts, n, 0);
        // Takes a position counted from 1. The arity check above keeps positions up to n inside
        // finsorts.
        auto sortOf = [&](std::int64_t i) { return d.finsorts[static_cast<std::size_t>(i - 1)].tname; };
        switch (r) {
        case Relation::Arrow:
        case Relation::CSArrow: {
            const std::string word = r == Relation::Arrow ? "arrow" : "csarrow";
            std::vector<std::int64_t> positions;
            // Arrow may rewrite below any argument, CSArrow only at the positions in the map.
            // Entries outside 1..n are dropped, because sortOf would index past the argument
            // sorts.
            if (r == Relation::Arrow)
                for (std::int64_t i = 1; i <= n; ++i) positions.push_back(i);
            else
                for (std::int64_t i : trs::getFMu(f))
                    if (i >= 1 && i <= n) positions.push_back(i);
            // The premise rewrites xi to y at the sort of position i, and the conclusion carries
            // that step to the whole term. For a unary symbol 3 over sort S the line begins
            // "((x1:S arrow y:S) => f3(".
            for (std::int64_t i : positions)
                out.push_back("((x" + std::to_string(i) + ":" + sortOf(i) + " " + word + " y:" + sortOf(i) + ") => f" + id +
                              "(" + args + ") " + word + " f" + id + "(" + infdetail::argumentList(d.finsorts, n, i) + "))");
            break;
        }
        case Relation::Subterm:
        case Relation::StrictSubterm: {
            const std::string rel = r == Relation::Subterm ? ") |>= x" : ") |> x";
            // No premise is needed, hence "true": a term has each of its arguments as a subterm,
            // whatever they are.
            for (std::int64_t i = 1; i <= n; ++i)
                out.push_back("(true => f" + id + "(" + args + rel + std::to_string(i) + ":" + sortOf(i) + ")");
            break;
        }
        // piecesOf asks for the four relations above and no others, so arriving here is a
        // programming error and ends in a fatal report.
        default:
            support::fatal("Solver.SolverSMTExt", "no congruence axioms for the relation " +
                                                      std::string(constructorName(r)));
        }
    }
    return out;
}

template <class Sym, class Var>
std::string toQuarmTerm(const trs::Term<Sym, Var>& t) {
    std::string out;
    infdetail::appendTerm(out, t);
    return out;
}

// CSArrow selects the context-sensitive words, and every other relation the plain ones. The
// relation has to be the one the rule is written for, so that premise and conclusion speak of the
// same kind of rewriting.
template <class Sym, class Var>
std::optional<std::string> toQuarmCond(Relation r, const trs::Cond<trs::Term<Sym, Var>>& c) {
    const std::string cs = r == Relation::CSArrow ? "cs" : "";
    std::string word;
    switch (c.kind) {
    case trs::CondKind::Reach: word = cs.empty() ? "arrowStar" : "csarrowStar"; break;
    case trs::CondKind::Join: word = cs + "joinable"; break;
    case trs::CondKind::Conv: word = cs + "convertibleStar"; break;
    default: return std::nullopt;
    }
    return toQuarmTerm(c.left) + " " + word + " " + toQuarmTerm(c.right);
}

// A rule from f1(v2:S) to v2:S without conditions becomes "(true => f1(v2:S) arrow v2:S)". With
// the condition that v2 reaches v3 it becomes "((v2:S arrowStar v3:S) => f1(v2:S) arrow v2:S)".
template <class Sym, class Var>
std::string toQuarmCRule(Relation r, const trs::Rule<trs::Term<Sym, Var>>& rule,
                         const std::vector<trs::Cond<trs::Term<Sym, Var>>>& conds) {
    const std::string word = r == Relation::CSArrow ? " csarrow " : " arrow ";
    std::string premise;
    for (const auto& c : conds)
        if (std::optional<std::string> atom = toQuarmCond(r, c)) premise += (premise.empty() ? "" : " /\\ ") + *atom;
    // The last parenthesis closes the one that either form of the return below opens.
    const std::string conclusion = toQuarmTerm(rule.left) + word + toQuarmTerm(rule.right) + ")";
    return premise.empty() ? "(true => " + conclusion : "((" + premise + ") => " + conclusion;
}

template <class Sym, class Var>
std::string toQuarmGoalCond(const trs::Cond<trs::Term<Sym, Var>>& c) {
    // Word, and whether the atom is parenthesised, by kind in the order of CondKind.
    static const std::pair<const char*, bool> words[] = {
        {"arrowStar", false},   {"arrow", false},         {"arrowPlus", false},   {"joinable", true},
        {"convertibleStar", true}, {"convertible", true},  {"csarrowStar", false}, {"csarrow", false},
        {"csarrowPlus", false}, {"csjoinable", true},     {"csconvertibleStar", true}, {"csconvertible", true},
        {"subtermeq", true},    {"subterm", true},        {"arrowEq", false},     {"csarrowEq", false},
    };
    // The kind is used as a plain index with no range check, so a kind added to CondKind needs its
    // row at the same place in the table.
    const auto& [word, parens] = words[static_cast<std::size_t>(c.kind)];
    std::string atom = toQuarmTerm(c.left) + " " + word + " " + toQuarmTerm(c.right);
    return parens ? "(" + atom + ")" : atom;
}

// Each rule goes through the conditional writer with an empty condition list, which gives the
// "true" premise.
template <class Sys>
InfProblem infProblemRew(const Sys& system, const std::vector<trs::Cond<typename Sys::TermT>>& goal,
                         const std::vector<trs::Rule<typename Sys::TermT>>& rules) {
    infdetail::Pieces p = infdetail::piecesOf(system, goal, false);
    for (const auto& r : rules) {
        p.rulesArrow.push_back(toQuarmCRule(Relation::Arrow, r, {}));
        p.rulesCSArrow.push_back(toQuarmCRule(Relation::CSArrow, r, {}));
    }
    std::vector<trs::CondKind> kinds;
    for (const auto& c : goal) kinds.push_back(c.kind);
    return infdetail::assemble(p, infdetail::needsOf(kinds, {}, false));
}

template <class Sys>
InfProblem infProblemCRew(const Sys& system, const std::vector<trs::Cond<typename Sys::TermT>>& goal,
                          const std::vector<trs::CRule<typename Sys::TermT>>& rules) {
    infdetail::Pieces p = infdetail::piecesOf(system, goal, true);
    std::vector<trs::CondKind> kinds, ruleKinds;
    for (const auto& r : rules) {
        p.rulesArrow.push_back(toQuarmCRule(Relation::Arrow, r.rule, r.conds));
        p.rulesCSArrow.push_back(toQuarmCRule(Relation::CSArrow, r.rule, r.conds));
        // The conditions of the rules count besides those of the goal, since the operators written
        // in their premises have to be defined too.
        for (const auto& c : r.conds) ruleKinds.push_back(c.kind);
    }
    for (const auto& c : goal) kinds.push_back(c.kind);
    return infdetail::assemble(p, infdetail::needsOf(kinds, ruleKinds, true));
}

}  // namespace quarm
