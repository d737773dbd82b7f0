#pragma once
// The loops a module's evaluation takes. A module rewrites with its rules (rl) wherever they
// match, and with an equation (eq) only where the arguments of the redex are normal forms of the
// equations: an operator without a strategy evaluates every argument before itself. A problem
// that reads the equations as rewriting at every position has loops the module never takes
// (beside eq g(X) = b, eq f(g(X)) = f(g(X)) never applies: g(X) is evaluated first, to b).
//
//   evaluationLoop       a loop of the module's evaluation found within fixed bounds, or nothing
//   EvaluationLoopInfo   the proof step that shows one, with its text (pPrint)
//
// The search starts from the left side of every sentence, its variables standing for themselves
// (as the variables of a term the module evaluates do), and follows the steps of the sentences
// breadth first: a sentence rewrites a subterm its left side matches, each variable bound to a
// term whose least sort lies at or below the variable's sort; an equation only where no proper
// subterm of the redex is a redex of an equation. A sentence with a variable on its right that
// its left lacks takes no step here. The search reports a start term s and a term reached that
// holds an instance s sigma, where the steps taken carry over to every instance s sigma^n: sigma
// is sorted, and either it renames variables to others of their sorts, or no equation took a
// step, or the arguments of each equation's redex were stably normal (no subterm of them unifies
// with the left side of an equation, so neither does any of their instances) and so is every
// subterm of a term sigma binds. The steps from s sigma^n then reach s sigma^(n+1) in a context,
// for ever, so a report proves that the module does not terminate; finding nothing proves
// nothing.
//
// Modulo associativity or commutativity (modulo set) a step of the search is one modulo them
// too, and two applications of one symbol with such an attribute are taken to match and to
// unify, so that a term taken for a normal form is one modulo them. Operators' strategies are not looked at:
// the search serves modules without them.

#include <optional>
#include <set>

#include "corvane/Framework/Problem/Types.hpp"
#include "framework/Pretty.hpp"
#include "support/Doc.hpp"

namespace corvane::obj {

template <class Sys>
using SentenceOf = trs::Rule<trs::Term<typename Sys::Symbol, typename Sys::Variable>>;

template <class Sys>
struct EvaluationLoop {
    trs::Term<typename Sys::Symbol, typename Sys::Variable> from, to;  // from ->+ to, which holds an instance of from.
};

// The rules of sys are the module's sentences; equations names those that are equations.
template <class Sys>
std::optional<EvaluationLoop<Sys>> evaluationLoop(const Sys& sys, const std::set<SentenceOf<Sys>>& equations, bool modulo);

template <class Sys>
struct EvaluationLoopInfo {
    std::set<SentenceOf<Sys>> rules, equations;
    EvaluationLoop<Sys> loop;
};

// "\n\nEvaluation Loop Processor:", the rules, the equations among them, and the loop.
template <class Sys>
support::Doc pPrint(const EvaluationLoopInfo<Sys>& i) {
    using support::text;
    return text("\n\nEvaluation Loop Processor:") + text("\n-> Rules:\n ") + framework::pPrintSet(i.rules) +
           text("\n-> Equations (a redex rewritten once its arguments are normal forms):\n ") +
           framework::pPrintSet(i.equations) + text("\n-> Loop:\n ") + pPrint(i.loop.from) + text(" ->+ ") +
           pPrint(i.loop.to);
}

}  // namespace corvane::obj
