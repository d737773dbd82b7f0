#pragma once
// Inference problems for the model generator run as a program: can some conditions (the goal)
// hold together in a rewrite system? The system goes into a module INFPROBLEM (its sort, its
// symbols written "f" and their number, the relation operators the question needs) and a
// property text (axioms of those relations, the rules as formulas, and last the negated goal);
// `quarm` then looks for a model, which shows the goal infeasible.
//
// Relation words: arrow, csarrow, arrowStar, csarrowStar, arrowPlus, csarrowPlus, subtermeq,
// subterm, joinable, csjoinable, convertible, csconvertible, convertibleStar, csconvertibleStar,
// arrowEq, csarrowEq (operator "_w_"). The condition kinds with a "\" are the context-sensitive
// ones here: s \->* t is written with csarrowStar, and so on.
//
// Every axiom stated is a true property of the relations it names, so that a model of the
// theory bounds the real relations from above; where the choice was open, that rule decided
// (a rule condition without a word is left out of the rule's premise; "arrowPlus" gets its step
// and its closure lines; a convertibility condition uses "convertibleStar").

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "constraint/Solver/Solvers.hpp"
#include "quarm/Constraint/Interpretations/Settings.hpp"
#include "trs/Rules.hpp"
#include "trs/TRSs.hpp"

namespace quarm {

// ---------------------------------------------------------------------------------------------
// Lines of the theory and of the property

std::string genRelationDeclaration(const std::string& name, std::int64_t arity);    // "  op _arrow_ : S S -> Bool .\n"
std::optional<std::string> genReflexivity(Relation r, const trs::Sort& s);           // Seven relations have one.
std::optional<std::string> genTransitivity(Relation step, Relation closure, const trs::Sort& s);  // Four pairs,
                                                                                     // and the two "Plus" pairs.
std::optional<std::string> genInclusion(Relation narrower, Relation wider, const trs::Sort& s);   // Two pairs.
std::string relationWord(Relation r);                                                // "arrow", ...; "" for others.

template <class Sym> std::string genSymbolDeclaration(const Sym& f);                // "  op f3 : S S -> S .\n"
template <class Sym> std::vector<std::string> genCongruence(Relation r, const Sym& f);  // Arrow, CSArrow, Subterm,
                                                                                     // StrictSubterm.
template <class Sym, class Var> std::string toQuarmTerm(const trs::Term<Sym, Var>& t);  // f3(v1:S,f2), -3
template <class Sym, class Var>
std::optional<std::string> toQuarmCond(Relation r, const trs::Cond<trs::Term<Sym, Var>>& c);  // "v1:S arrowStar f2"
template <class Sym, class Var>
std::string toQuarmCRule(Relation r, const trs::Rule<trs::Term<Sym, Var>>& rule,
                         const std::vector<trs::Cond<trs::Term<Sym, Var>>>& conds);  // "((c) => l arrow r)"
template <class Sym, class Var>
std::string toQuarmGoalCond(const trs::Cond<trs::Term<Sym, Var>>& c);               // "(v1:S joinable f1)"

// ---------------------------------------------------------------------------------------------
// Whole problems

struct InfProblem {
    constraint::ByteText theory;
    constraint::ByteText property;
};

// The plain variant (rules without conditions: relation axioms decided by the goal alone) and
// the conditional one (rule conditions may call for the closure operators too).
template <class Sys>
InfProblem infProblemRew(const Sys& system, const std::vector<trs::Cond<typename Sys::TermT>>& goal,
                         const std::vector<trs::Rule<typename Sys::TermT>>& rules);
template <class Sys>
InfProblem infProblemCRew(const Sys& system, const std::vector<trs::Cond<typename Sys::TermT>>& goal,
                          const std::vector<trs::CRule<typename Sys::TermT>>& rules);

// ---------------------------------------------------------------------------------------------
// Running quarm

// quarm's arguments for the three files: -i, -p, the switched-off groups, the six domain
// parameters, -x and -y (AUTO without a pair), -s, -b (the maximal bound, when set),
// --remPredMods and -t (30 without a limit).
std::vector<std::string> buildQuarmCall(std::optional<std::int64_t> seconds, const Interpretation& settings,
                                        constraint::Solver solver, const std::string& theoryPath,
                                        const std::string& propertyPath);

// Writes the texts to new files (theory*.maude, property*.prop), runs quarm (from PATH or beside
// our executables) under the time limit (30 seconds without one) and gives its whole output,
// or nothing when it printed nothing or its last line begins "Unable to find a model.". Only
// linear interpretations have a command line; another type gives nothing without a run.
std::optional<std::string> callToQuarm(std::optional<std::int64_t> seconds, const Interpretation& settings,
                                       constraint::Solver solver, const InfProblem& problem);

template <class Sys>
std::optional<std::string> solveQuarmRew(std::optional<std::int64_t> seconds, const Interpretation& settings,
                                         constraint::Solver solver, const Sys& system,
                                         const std::vector<trs::Cond<typename Sys::TermT>>& goal,
                                         const std::vector<trs::Rule<typename Sys::TermT>>& rules) {
    return callToQuarm(seconds, settings, solver, infProblemRew(system, goal, rules));
}
template <class Sys>
std::optional<std::string> solveQuarmCRew(std::optional<std::int64_t> seconds, const Interpretation& settings,
                                          constraint::Solver solver, const Sys& system,
                                          const std::vector<trs::Cond<typename Sys::TermT>>& goal,
                                          const std::vector<trs::CRule<typename Sys::TermT>>& rules) {
    return callToQuarm(seconds, settings, solver, infProblemCRew(system, goal, rules));
}

}  // namespace quarm

#include "quarm/Solver/InferenceProblemImpl.hpp"
