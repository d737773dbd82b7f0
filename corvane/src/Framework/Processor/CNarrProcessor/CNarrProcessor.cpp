/*
 * Replaces pairs by their one-step narrowings, either of the right-hand side (rightSideStep) or of
 * one condition (conditionStep). conditionalNarrowingStep picks the variant and creates the one
 * counter from which pairs and rules draw fresh variables, so that their copies do not clash when
 * unified. Each step tests which copies qualify, narrows them, and records the originals to remove
 * and the pairs to add, from which replaced builds the new system. The result is dontKnow if no
 * pair was changed, and otherwise a single new problem.
 */
#include "corvane/Framework/Processor/CNarrProcessor/CNarrProcessor.hpp"
#include "corvane/Framework/Processor/Shared/PairTransformations.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace corvane {

namespace {

bool hasNumberIn(const PCRule& r) {
    for (const auto& t : trs::toList(r))
        if (hasNumber(t)) return true;
    return false;
}

bool meets(const std::set<OSVar>& a, const std::set<OSVar>& b) {
    for (const auto& x : a)
        if (b.contains(x)) return true;
    return false;
}

// The system with every rule renamed apart, each with its own fresh variables.
OSPlainCTRS renamedApart(support::Counter& counter, const OSPlainCTRS& sys) {
    PCRules rules;
    for (const auto& r : getCTRSRules(sys)) rules.insert(trs::freshCRule(counter, r));
    return trs::setCTRSRules(std::move(rules), sys);
}

// One narrowing step of a term: the rule used (renamed apart), its unifier and the new term.
struct Step {
    PCRule rule;
    PSubst mu;
    PTerm term;
};

// Every one-step narrowing of t with the rules of sys: positions in pre-order, rules in order.
std::vector<Step> narrowings(const PTerm& t, const OSPlainCTRS& sys) {
    std::vector<Step> out;
    auto redexes = trs::getNarrRedexes(t, sys);
    while (auto item = redexes.next())
        for (auto& [rule, mu] : item->second) {
            // Built before rule and mu are moved away below. The instantiated right-hand side of
            // the rule goes into the instance of t at the redex position.
            PTerm term = trs::replace(trs::applySigma(mu, rule.rule.right), item->first, trs::applySigma(mu, t));
            out.push_back({std::move(rule), std::move(mu), std::move(term)});
        }
    return out;
}

// True when no rule with conditions can narrow t.
bool onlyUnconditional(const PTerm& t, const OSPlainCTRS& sys) {
    auto redexes = trs::getNarrRedexes(t, sys);
    while (auto item = redexes.next())
        for (const auto& entry : item->second)
            if (!entry.first.conds.empty()) return false;
    return true;
}

// Whether b is a up to a one-to-one renaming of variables: the same rule and conditions, in
// order, with each variable of a standing for one variable of b throughout.
bool isRenaming(const PCRule& a, const PCRule& b) {
    if (a.conds.size() != b.conds.size()) return false;
    for (std::size_t i = 0; i < a.conds.size(); ++i)
        if (a.conds[i].kind != b.conds[i].kind) return false;
    const auto as = trs::toList(a), bs = trs::toList(b);
    std::map<OSVar, OSVar> to;
    std::set<OSVar> taken;
    for (std::size_t i = 0; i < as.size(); ++i) {
        // Each term is matched on its own, so a variable could be bound differently in two terms;
        // the map carries the bindings across the whole rule and catches that.
        auto sigma = trs::matchRigid(as[i], bs[i]);
        if (!sigma) return false;
        for (const auto& [x, u] : sigma->unSubst) {
            if (!u.isV()) return false;
            auto [at, fresh] = to.emplace(x, u.var());
            if (!fresh && !(at->second == u.var())) return false;
            // Keeps the mapping one-to-one: matching f(x,y) with f(z,z) binds both x and y to z,
            // and the second insert into taken fails.
            if (fresh && !taken.insert(u.var()).second) return false;
        }
    }
    return true;
}

// Whether the new pairs of a pair are only renamings of it: replacing it would change nothing,
// and a plan that repeats the step would narrow for ever.
template <class Pairs>
bool onlyRenames(const PCRule& pair, const Pairs& ns) {
    // The test for empty is needed because all_of is true on an empty range, and rightSideStep
    // must still be able to drop a pair without narrowings.
    return !ns.empty() && std::all_of(ns.begin(), ns.end(), [&](const PCRule& n) { return isRenaming(pair, n); });
}

PCond reach(PTerm a, PTerm b) { return PCond{trs::CondKind::Reach, std::move(a), std::move(b)}; }

// Every condition instantiated, rebuilt as a reachability condition.
void appendInstantiated(std::vector<PCond>& into, const PSubst& mu, const std::vector<PCond>& cs) {
    for (const auto& c : cs) into.push_back(reach(trs::applySigma(mu, c.left), trs::applySigma(mu, c.right)));
}

// The original serves as the key for removal from the system, while the copy is what gets
// narrowed.
struct Fresh {
    PCRule pair;       // As the problem holds it.
    PCRule copy;       // Renamed apart.
};
std::vector<Fresh> freshCopies(support::Counter& counter, const OSPlainCTRS& sys) {
    std::vector<Fresh> out;
    for (const auto& pair : getCTRSRules(sys)) out.push_back({pair, trs::freshCRule(counter, pair)});
    return out;
}

// The right-hand side of a copy narrowed with sys: the pair's conditions after those of the rule.
PCRules rightNarrowings(const PCRule& copy, const OSPlainCTRS& sys) {
    // For the pair F(x) -> G(h(x)) if x ->* c and the rule h(a) -> b if d ->* e, x becomes a and
    // the result is F(a) -> G(b) if d ->* e, a ->* c.
    PCRules out;
    for (const auto& step : narrowings(copy.rule.right, sys)) {
        PCRule n{{trs::applySigma(step.mu, copy.rule.left), step.term}, {}};
        appendInstantiated(n.conds, step.mu, step.rule.conds);
        appendInstantiated(n.conds, step.mu, copy.conds);
        out.insert(std::move(n));
    }
    return out;
}

// Whether condition i of the copy may be narrowed by the variant.
bool conditionQualifies(CondNarrowing k, const PCRule& copy, std::size_t i, const OSPlainCTRS& rules) {
    const auto& c = copy.conds[i];
    if (c.kind != trs::CondKind::Reach || !trs::isLinear(c.left)) return false;
    const auto xs = trs::vars(c.left);
    if (meets(xs, trs::vars(c.right))) return false;
    if (k == CondNarrowing::Conditions) {
        // Conditions creates no pair for a condition that holds without a rewrite step, so sides
        // that already unify disqualify it; Simplification adds that pair in conditionNarrowings.
        if (trs::mgu(c.left, c.right)) return false;
    } else {
        // Simplification demands more: variables of the left side may occur neither in the pair's
        // right-hand side nor in any other condition. They may still occur in the pair's left-hand
        // side.
        if (meets(xs, trs::vars(copy.rule.right))) return false;
        for (std::size_t j = 0; j < copy.conds.size(); ++j)
            if ((j != i && meets(xs, trs::vars(copy.conds[j].left))) || meets(xs, trs::vars(copy.conds[j].right))) return false;
    }
    return xs.empty() || onlyUnconditional(c.left, rules);
}

// The new pairs of a copy, one changed condition each, in the order of the walk.
std::vector<PCRule> conditionNarrowings(CondNarrowing k, const PCRule& copy, const OSPlainCTRS& rules) {
    std::vector<PCRule> out;
    const auto& cs = copy.conds;
    for (std::size_t i = 0; i < cs.size(); ++i) {
        if (!conditionQualifies(k, copy, i, rules)) continue;
        const auto& s = cs[i].left;
        const auto& t = cs[i].right;
        for (const auto& step : narrowings(s, rules)) {
            PCRule n{copy.rule, std::vector<PCond>(cs.begin(), cs.begin() + static_cast<std::ptrdiff_t>(i))};
            // The unifier's bindings enter as extra conditions instead of being applied to the
            // whole pair. With the rule f(a) -> b, the condition f(x) ->* y becomes x ->* a
            // followed by b ->* y.
            for (const auto& x : trs::vars(s)) n.conds.push_back(reach(PTerm::V(x), trs::applySigma(step.mu, PTerm::V(x))));
            appendInstantiated(n.conds, step.mu, step.rule.conds);
            n.conds.push_back(reach(step.term, trs::applySigma(step.mu, t)));
            n.conds.insert(n.conds.end(), cs.begin() + static_cast<std::ptrdiff_t>(i) + 1, cs.end());
            out.push_back(std::move(n));
        }
        if (k == CondNarrowing::Simplification)
            if (auto sigma = trs::mgu(s, t)) {
                // Covers the condition holding with no rewrite step: sigma is applied to the whole
                // pair and condition i is dropped. For example, f(x) ->* f(a) sends x to a and
                // disappears.
                PCRule n{{trs::applySigma(*sigma, copy.rule.left), trs::applySigma(*sigma, copy.rule.right)}, {}};
                for (std::size_t j = 0; j < cs.size(); ++j)
                    if (j != i) n.conds.push_back(reach(trs::applySigma(*sigma, cs[j].left), trs::applySigma(*sigma, cs[j].right)));
                out.push_back(std::move(n));
            }
    }
    return out;
}

// sys without the replaced pairs, with all new ones.
OSPlainCTRS replaced(const OSPlainCTRS& sys, const PCRules& gone, const PCRules& added) {
    PCRules rules;
    for (const auto& r : getCTRSRules(sys))
        if (!gone.contains(r)) rules.insert(r);
    // Added after the filter, so a new pair equal to a removed one stays in the system.
    rules.insert(added.begin(), added.end());
    return withCRules(std::move(rules), sys);
}

template <CondNarrowing K>
framework::Proof<CDPProblem> outcome(const CDPProblem& p, CondNarrowed narrowed, CDPProblem out) {
    // The log decides, not a comparison of systems: a pair removed without replacement also counts
    // as progress.
    if (narrowed.empty()) return framework::dontKnow<CDPProblem>(CondNarrowingDontKnow<K>{p}, p);
    return framework::singleP(CondNarrowingInfo<K>{p, std::move(narrowed)}, p, std::move(out));
}

template <CondNarrowing K>
framework::Proof<CDPProblem> rightSideStep(const CDPProblem& p, support::Counter& counter) {
    constexpr CondNarrowing k = K;
    // Pair copies, R and, for WithQ, Q draw from the same counter in turn, which keeps their
    // variables disjoint.
    const auto copies = freshCopies(counter, p.P);
    const OSPlainCTRS rules = renamedApart(counter, p.R);
    const OSPlainCTRS with = k == CondNarrowing::WithR ? rules : renamedApart(counter, p.Q);
    CondNarrowed narrowed;
    PCRules gone, added;
    for (const auto& [pair, copy] : copies) {
        const PTerm& v = copy.rule.right;
        if (hasNumberIn(copy) || !trs::isLinear(v)) continue;
        bool blocked = false;
        // WithR requires that v unifies with no left-hand side of P or Q and, unless v is ground,
        // that no conditional rule can narrow it. A number in any of those left-hand sides also
        // blocks.
        if (k == CondNarrowing::WithR) {
            for (const auto* sys : {&p.P, &p.Q})
                for (const auto& q : getCTRSRules(*sys))
                    blocked = blocked || hasNumber(q.rule.left) || trs::unifies(v, q.rule.left);
            blocked = blocked || (!isGround(v) && !onlyUnconditional(v, rules));
        } else {
            // WithQ instead requires that no rule of R narrows v. The original right-hand side is
            // then compared with the copied left-hand sides, the pair's own included.
            blocked = trs::getNarrRedexes(v, rules).next().has_value();
            for (const auto& other : copies)
                blocked = blocked || hasNumber(other.copy.rule.left) || trs::unifies(pair.rule.right, other.copy.rule.left);
        }
        if (blocked) continue;
        PCRules ns = rightNarrowings(copy, with);
        // An empty ns passes this test: the pair is then removed with nothing in its place.
        if (onlyRenames(pair, ns)) continue;
        // Removal goes by the original even under WithR, where the log shows the copy, since
        // replaced looks up the problem's own rules.
        gone.insert(pair);
        added.insert(ns.begin(), ns.end());
        narrowed.emplace_back(k == CondNarrowing::WithR ? copy : pair, std::move(ns));
    }
    CDPProblem out{p.scheme, p.R, p.RI, replaced(p.P, gone, added), p.Q};
    return outcome<K>(p, std::move(narrowed), std::move(out));
}

template <CondNarrowing K>
framework::Proof<CDPProblem> conditionStep(const CDPProblem& p, support::Counter& counter) {
    constexpr CondNarrowing k = K;
    const auto pCopies = freshCopies(counter, p.P);
    const auto qCopies = freshCopies(counter, p.Q);
    const OSPlainCTRS rules = renamedApart(counter, p.R);
    CondNarrowed narrowed;
    // Runs once for P and once for Q, narrowing with R both times. Both runs append to narrowed,
    // so a change in Q alone also yields a new problem.
    auto walk = [&](const std::vector<Fresh>& copies, const OSPlainCTRS& sys) {
        PCRules gone, added;
        for (const auto& [pair, copy] : copies) {
            if (hasNumberIn(copy)) continue;
            auto ns = conditionNarrowings(k, copy, rules);
            // Unlike in rightSideStep, a pair without narrowings is kept: an empty list can simply
            // mean that no condition qualified.
            if (ns.empty() || onlyRenames(pair, ns)) continue;
            gone.insert(pair);
            added.insert(ns.begin(), ns.end());
            narrowed.emplace_back(pair, PCRules(ns.begin(), ns.end()));
        }
        return replaced(sys, gone, added);
    };
    OSPlainCTRS pairs = walk(pCopies, p.P);
    OSPlainCTRS qs = walk(qCopies, p.Q);
    CDPProblem out{p.scheme, p.R, p.RI, std::move(pairs), std::move(qs)};
    return outcome<K>(p, std::move(narrowed), std::move(out));
}

}  // namespace

std::string_view condNarrowingTitle(CondNarrowing k) {
    switch (k) {
    case CondNarrowing::WithR: return "Narrowing Processor with R";
    case CondNarrowing::WithQ: return "Narrowing Processor with Q";
    case CondNarrowing::Conditions: return "Narrowing the Conditions Processor";
    case CondNarrowing::Simplification: return "Simplification and Narrowing Processor";
    }
    return "";
}

support::Doc pPrintCondNarrowing(CondNarrowing k, const CDPProblem& in, const CondNarrowed& narrowed) {
    using support::text;
    support::Doc d = text("\n\n" + std::string(condNarrowingTitle(k)) + ":") + conditionalBlocks(in) +
                     pPrintNewVariables(in, narrowed) + text("\n->Narrowed Pairs:");
    if (narrowed.empty()) return d + text("\n Empty");
    // The set printed for an entry can be empty after a right-side step that deleted the pair.
    for (const auto& [pair, set] : narrowed)
        d = d + text("\n->->Original Pair:\n ") + pPrint(pair) + text("\n->-> Narrowed pairs:\n ") + framework::pPrintSet(set);
    return d;
}

framework::Proof<CDPProblem> conditionalNarrowingStep(CondNarrowing k, const CDPProblem& p) {
    support::Counter counter(conditionalCounterStart(p));
    switch (k) {
    case CondNarrowing::WithR: return rightSideStep<CondNarrowing::WithR>(p, counter);
    case CondNarrowing::WithQ: return rightSideStep<CondNarrowing::WithQ>(p, counter);
    case CondNarrowing::Conditions: return conditionStep<CondNarrowing::Conditions>(p, counter);
    case CondNarrowing::Simplification: return conditionStep<CondNarrowing::Simplification>(p, counter);
    }
    // Only a value outside the enumerators gets here; it is treated as Conditions.
    return conditionStep<CondNarrowing::Conditions>(p, counter);
}

}  // namespace corvane

// The four processors from here on share one implementation and differ only in the variant they
// pass.
CORVANE_PROCESSOR_APPLY(CNarrProcessor, CDPProblem) {
    return corvane::conditionalNarrowingStep(corvane::CondNarrowing::WithR, problem);
}
CORVANE_PROCESSOR_APPLY(CNarrQProcessor, CDPProblem) {
    return corvane::conditionalNarrowingStep(corvane::CondNarrowing::WithQ, problem);
}
CORVANE_PROCESSOR_APPLY(CondNarrProcessor, CDPProblem) {
    return corvane::conditionalNarrowingStep(corvane::CondNarrowing::Conditions, problem);
}
CORVANE_PROCESSOR_APPLY(SimpCondNarrProcessor, CDPProblem) {
    return corvane::conditionalNarrowingStep(corvane::CondNarrowing::Simplification, problem);
}
