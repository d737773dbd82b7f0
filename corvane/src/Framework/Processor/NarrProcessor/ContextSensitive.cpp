/*
 * Narrows the pairs of context-sensitive problems, replacing a pair by the instances obtained from
 * rewriting its right-hand side at replacing positions. csNarrStep gives narrowingStep two
 * functions: isCSDPToNarrow decides whether a pair qualifies, and narrowCSPairs computes its
 * replacements. Unification is purely syntactic.
 */
#include "corvane/Framework/Processor/NarrProcessor/ContextSensitive.hpp"

#include <algorithm>

namespace corvane {

namespace {

bool syntacticallyUnifiable(const CSTerm& a, const CSTerm& b) { return trs::unifies(a, b); }

}  // namespace

// The stack holds pointers into t, so t must stay alive and unchanged during the walk.
std::vector<NarrowingCandidate<CSRule>> getMuNarrowings(const std::vector<CSRule>& rules, const CSTerm& t) {
    const Unifiable<CSTerm> unifiable = syntacticallyUnifiable;
    std::vector<NarrowingCandidate<CSRule>> out;
    // Pre-order over the replacing arguments only; iterative, so deep terms are safe.
    std::vector<std::pair<const CSTerm*, trs::Position>> stack{{&t, {}}};
    while (!stack.empty()) {
        auto [u, p] = std::move(stack.back());
        stack.pop_back();
        if (!u->isF()) continue;                                   // Variables and numbers: no candidate.
        auto rs = getRootNarrowings(rules, *u, unifiable);
        if (!rs.empty()) out.emplace_back(p, std::move(rs));
        const auto mu = getFMu(u->symbol());
        // Arguments are pushed from last to first so that the leftmost is popped first. For f(a,
        // b, c) with 1 and 3 replacing, the visits are the root, then 1, then 3.
        for (std::size_t i = u->args().size(); i-- > 0;) {
            const auto index = static_cast<std::int64_t>(i + 1);
            if (std::find(mu.begin(), mu.end(), index) == mu.end()) continue;   // Frozen: never narrowed.
            trs::Position q = p;
            q.push_back(index);
            stack.emplace_back(&u->args()[i], std::move(q));
        }
    }
    return out;
}

std::vector<CSRule> narrowCSPairs(const std::vector<CSRule>& rules, const CSRule& pair) {
    const Unifiers<CSTerm> unifiers = syntacticUnifiers<CSTerm>;
    support::Counter unused(0);                                    // Syntactic unifiers take no fresh variable.
    std::vector<CSRule> out;
    for (const auto& [p, rs] : getMuNarrowings(rules, pair.right)) {
        auto more = applyNarrow(p, pair, getMguToNarrow(rs, pair.right, p, unused, unifiers), rs);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

bool isCSDPToNarrow(const std::vector<CSRule>& ps, const CSRule& pair) {
    const CSTerm& v = pair.right;
    if (v.isV()) return false;
    // Equal counts mean that no variable occurs twice: f(x, x) has two occurrences but one
    // variable and is refused.
    if (trs::dupVars(v).size() != trs::vars(v).size()) return false;
    if (!trs::isStronglyConservative(pair)) return false;
    // If the right-hand side already unifies with a left-hand side, the next pair may follow
    // without any rewrite step. Narrowing covers only continuations with at least one step and
    // would lose that one.
    return std::none_of(ps.begin(), ps.end(), [&v](const CSRule& q) { return trs::unifies(v, q.left); });
}

namespace {

// Both classes alike: linearity is asked of innermost pairs too.
template <class P>
framework::Proof<P> csNarrStep(const P& p) {
    const std::vector<CSRule> rules(getTRSRules(p.R).begin(), getTRSRules(p.R).end());
    // The renamed pairs share no variable with the rules, which keep their own.
    return narrowingStep(
        p, variablesAbove<OSCSTRS>({&p.R, &p.P, &p.S}),
        [](const std::vector<CSRule>& rs, const CSRule& pair) { return isCSDPToNarrow(rs, pair); },
        [&rules](support::Counter&, const CSRule& pair) { return narrowCSPairs(rules, pair); });
}

}  // namespace

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(NarrProcessor, CSDPProblem) {
    return corvane::csNarrStep(problem);
}

CORVANE_PROCESSOR_APPLY(NarrProcessor, ICSDPProblem) {
    return corvane::csNarrStep(problem);
}
