#pragma once
// The problem of a module: the first module of the text, read by the prover's dialect
// (Grammar.hpp), as an order-sorted problem, innermost context-sensitive when an operator has a
// "strat" attribute, A-or-C when one is "assoc" or "comm". Every error found after parsing (an
// undeclared operator in an equation, a variable left side, an unknown sort, a strategy position
// beyond the arity, input that is not UTF-8) is fatal; a parse error comes back.

#include <functional>
#include <optional>
#include <string_view>

#include "corvane/Framework/Problem/Types.hpp"
#include "framework/Evaluation.hpp"
#include "support/Parse.hpp"

namespace corvane::obj {

// What the problem leaves out of the module, and so which answers it denies.
//
// largerRelation: the problem has more steps than the module, so a loop in it proves nothing of
// the module. A conditional sentence lost its conditions; the operators' strategies were left
// out because some operator has an equational attribute (the A-or-C kind has no replacement
// map); a strategy that does not end by trying the operator itself (no final 0: "strat (1)")
// forbids root steps that the innermost replacement map allows; frozen arguments are rewritten;
// built-in hooks (special), whose operators may evaluate only some arguments, are left out; an
// operator's dito takes attributes of an earlier declaration that the reader does not copy; an
// imported module (protecting) may give the module's operators attributes that forbid steps; a
// variable declared with two sorts is read with the first; an operator name declared twice with
// other strategies or equational attributes takes those of its last declaration; the module is
// read over kinds (ModuleSorts.hpp), unless an extra variable shows a loop of the module itself.
//
// smallerRelation: the module has steps that the problem lacks, so a proof that the problem
// terminates proves nothing of the module. The evaluation of a dropped condition is a part of
// the module's computation (ceq a = b if a = c evaluates a again, for ever); rewriting modulo an
// identity (id:, left id:, right id:) or idempotence (idem) has more steps than without, and
// built-in hooks compute more; dito and protecting, as above, may add such attributes, and an
// imported module adds its sentences; rules (rl, crl) rewrite at every position whatever the
// operators' strategies, which govern equations only, while the innermost replacement map holds
// them too; a strategy that tries the operator itself before an argument it names later ("strat
// (0 1)", "strat (1 0 2 0)") or names an argument with a negative number (evaluated on demand)
// lets root steps or steps in that argument happen that the innermost replacement map forbids; a
// variable or an operator declared twice, as above; a variable on a right side that its left
// side lacks may hold an instance of a left side, which the dependency pairs leave out.
//
// A module with an equation and no strategy is read as rewriting at every position (the
// order-sorted and A-or-C kinds), but an operator without a strategy evaluates its arguments
// before itself, so an equation rewrites a redex only once its arguments are normal forms. A
// YES of the problem holds for the module; a loop may be none the module takes (eq f(g(X)) =
// f(g(X)) beside eq g(X) = b). For such a module evaluationLoop is set: the NO of a loop of the
// module's evaluation, if EvaluationLoop.hpp finds one (modulo the operators' attributes), which
// is the only NO it gets. Where the module has no rules and its sorts restrict no match (no
// subsort declaration, also none naming Bool, which needs no declaration; one profile per
// operator name), innermost holds it read innermost, as it evaluates: the innermost context-sensitive
// problem with every argument replacing that the same module with "strat (1 ... n 0)" on its
// operators gives, for its answer where the first problem does not prove YES.
struct LeftOut {
    bool largerRelation = false;
    bool smallerRelation = false;
    std::function<std::optional<framework::Solution<framework::EvaluatedProof>>()> evaluationLoop;
    std::optional<MProblem> innermost;
};

support::parse::Result<MProblem> parseOBJ(std::string_view text, LeftOut* leftOut = nullptr);

}  // namespace corvane::obj
