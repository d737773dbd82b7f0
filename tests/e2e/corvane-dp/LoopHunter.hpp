#pragma once
// A loop hunter for the tests: an oracle for non-termination that shares no code with the
// prover. It reads the plain part of the TPDB format itself (variables, rules, the innermost
// and the context-sensitive strategies), rewrites small ground instances of the left-hand sides
// breadth first within fixed bounds, and reports a term that reaches a term containing itself.
// Conditional rules fire when their conditions are found to hold by bounded rewriting; the
// evaluation of a condition's left term, which a rule that matches must start, is followed as
// well, so an evaluation that starts itself again counts as a loop (the system is then not
// operationally terminating, though no rewrite step may loop).
// A ground term s with s ->+ C[s] starts an infinite rewrite sequence (under the innermost
// strategy too, when every step taken is innermost: a redex whose arguments are normal forms
// stays innermost in any context), so a report is a proof of non-termination; finding nothing
// proves nothing. Under full rewriting the left-hand sides themselves are started from as well,
// and a term that reaches an instance of itself at a replacing position is a loop too. Under a
// replacement map only the listed arguments of a symbol are rewritten
// (a symbol the strategy does not list has none), s must sit in C at such a position, and an
// innermost step needs no redex at a replacing position below it.
//
//   readSystem      the rules of a problem file, or nothing for a file outside the plain part
//   readConditionalSystem  the same, conditional rules with reachability conditions included
//   huntLoop        the first loop found within the bounds, or nothing
//   huntSortedLoop  the same for an order-sorted system, through well-sorted terms only

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loophunter {

struct Term {
    std::string head;                 // A symbol or a variable name.
    bool variable = false;
    std::vector<Term> args;
    friend bool operator==(const Term&, const Term&) = default;
    friend bool operator<(const Term& a, const Term& b) {
        if (a.head != b.head) return a.head < b.head;
        if (a.variable != b.variable) return a.variable < b.variable;
        return a.args < b.args;
    }
};
std::string show(const Term& t);      // f(a,g(x)); a constant without parentheses.

// A condition s ->* t of a conditional rule: it holds for a substitution sigma when s sigma
// rewrites in any number of steps to a term that t matches, extending sigma.
struct Condition {
    Term left, right;
};

struct Rule {
    Term left, right;
    std::vector<Condition> conditions;  // Empty for a plain rule.
};

struct System {
    std::vector<Rule> rules;
    bool innermost = false;
    // The replacing arguments (from 1) of each symbol, when the strategy is context-sensitive.
    std::optional<std::map<std::string, std::set<std::size_t>>> replacing;
};

// The system of a TPDB text with the sections VAR, RULES, STRATEGY INNERMOST, STRATEGY
// CONTEXTSENSITIVE and comments only, and plain rules; nothing for anything else (pairs, theories, conditions, relative
// rules, other strategies, a text that does not parse).
std::optional<System> readSystem(std::string_view text);
// The same, also reading conditional rules "l -> r | s1 -> t1, ..., sn -> tn" (reachability
// conditions only) when there is no strategy section. A conditional rule fires on a term when
// its left-hand side matches and its conditions hold in order, each checked by bounded
// rewriting of its instantiated left term (with the conditional rules themselves, nested to a
// fixed depth), the variables of its right term bound by matching the term reached; so every
// step taken is a step of the system, and a loop reported is a loop of the system.
std::optional<System> readConditionalSystem(std::string_view text);

struct Bounds {
    std::size_t poolSize = 40;        // Ground terms tried for each variable.
    std::size_t instancesPerRule = 80;
    std::size_t termsPerStart = 300;  // Terms reached from one start term.
    std::size_t termSize = 150;       // Larger terms are not followed further.
    std::size_t conditionTerms = 60;  // Terms reached from the left term of one condition.
    std::size_t conditionDepth = 3;   // Conditions checked inside conditions, at most this deep.
    std::size_t conditionWork = 50000;   // Terms reached in all condition checks together.
};

struct Loop {
    Term from, to;                    // from ->+ to, and to contains from (or an instance of it).
};

std::optional<Loop> huntLoop(const System& system, const Bounds& bounds = {});

// The ground terms a hunt starts from: the constants of the rules (one of the hunter's own when
// there is none), then each other symbol over constants, the symbols taken in turn, up to size
// terms; finish is applied to each composed term as it joins (a normal form, say).
std::vector<Term> groundPool(const std::vector<Rule>& rules, std::size_t size,
                             const std::function<Term(Term)>& finish = [](Term t) { return t; });

// An order-sorted system: sorts with their subsorts, one declaration per operator, sorted
// variables. A term is well sorted when each argument's least sort lies at or below the sort
// declared for it; a variable matches only a term whose least sort lies at or below its own.
// The hunt is the one above under full rewriting: from the left-hand sides themselves (their
// variables held fixed, each of its own sort), reporting a term that reaches a well-sorted
// instance of itself, then from well-sorted ground instances over the operators and one
// constant of every sort that no rule names. Rewriting is by sorted matching only, so a loop it
// reports is a loop of the system; for systems whose rules never raise the sort (the right-hand
// side's least sort at or below the left's), every term it meets is well sorted.
struct Declaration {
    std::vector<std::string> arguments;
    std::string result;
};
struct SortedSystem {
    std::map<std::string, std::set<std::string>> atOrAbove;  // Every sort: the sorts at or above it, itself too.
    std::map<std::string, Declaration> operators;
    std::map<std::string, std::string> variables;            // Sort of each variable.
    std::vector<Rule> rules;
};

std::optional<Loop> huntSortedLoop(const SortedSystem& system, const Bounds& bounds = {});

}  // namespace loophunter
