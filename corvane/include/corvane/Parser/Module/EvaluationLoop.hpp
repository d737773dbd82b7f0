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
// subterm of the redex is a redex of an equation. A variable on a sentence's right that its left
// lacks may be any term of its sort: it takes the start term where the start's least sort lies
// at or below the variable's (a step that closes a loop at once), else a variable of its own,
// which stands for itself; the left side of such a sentence starts the search also with its
// variables at lower sorts, where its own least sort may be lower. The search reports a start
// term s and a term reached that
// holds an instance s sigma, where the steps taken carry over to every instance s sigma^n: sigma
// is sorted, and either it renames s's variables to others of s of their sorts, or no equation took a
// step, or the arguments of each equation's redex were stably normal (no subterm of them unifies
// with the left side of an equation, so neither does any of their instances) and so is every
// subterm of a term sigma binds. The steps from s sigma^n then reach s sigma^(n+1) in a context,
// for ever. It also reports a term reached on the way that a later term holds as it is: the
// steps between the two repeat on that copy. So a report proves that the module does not
// terminate; finding nothing proves nothing.
//
// Modulo the attributes of the operators a step of the search is one modulo them too, and the
// test of a normal form is careful, so that a term taken for a normal form is one modulo them:
// under associativity or commutativity (modulo set) two applications of one symbol with such an
// attribute are taken to match and to unify. Under an identity or idempotence (collapsing) a
// term is first taken to its collapsed form (a + z is a, for the identity z; a & a is a), the
// same for every term equal to it; then an application of such a symbol in a pattern, or in a
// term that may be instantiated, may match or unify with any term (any term t is t + z), and so
// may one in a subject where the collapsed form is not the only one (idem beside assoc or comm,
// an identity that is no constant). A variable bound to a term whose collapsed form is a
// variable is renamed. Operators' strategies are not looked at: the search serves modules
// without them.

#include <map>
#include <optional>
#include <set>
#include <string>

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

// An operator under which an application may equal one of its arguments.
struct Collapse {
    bool idem = false;                    // f(t, t) = t.
    std::optional<std::string> identity;  // f(t, e) = t and f(e, t) = t, for the constant e, on the sides below.
    bool left = false, right = false;
    bool opaque = false;                  // An identity that is no constant: any application may equal anything.
};

// What equates two terms of the module besides the sentences.
struct EvaluationTheory {
    bool modulo = false;                      // The A-or-C symbols' attributes (of an A-or-C system).
    std::map<std::string, Collapse> collapsing;  // By operator name.
};

// The rules of sys are the module's sentences; equations names those that are equations.
template <class Sys>
std::optional<EvaluationLoop<Sys>> evaluationLoop(const Sys& sys, const std::set<SentenceOf<Sys>>& equations,
                                                  const EvaluationTheory& theory);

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
