/*
 * Performs one reduction-pair step on an AvC dependency-pair problem by searching for a polynomial
 * interpretation under which pairs can be dropped. avcRPStep takes the rules of P and SPrime as
 * candidates, asks avcUsable which rules of R and equations of E matter, and turns them all into
 * constraints over one shared signature for the solver. In web mode all of P must decrease at
 * once; otherwise each candidate gets its own attempt. A model yields a smaller problem and an
 * info record that pPrintInfo can render, and a failed search ends in a don't-know proof on the
 * unchanged problem.
 */
#include "corvane/Framework/Processor/RPProcessor/AvC.hpp"


namespace corvane {

namespace {

// Both avcRPStep and pPrintInfo build their signature from this set, so the two stay in step. A
// system left out here would leave its symbols without an interpretation.
std::set<OSAvCSym> allSymbols(const AvCDPProblem& p) {
    std::set<OSAvCSym> out;
    for (const auto* s : {&p.SPrime, &p.R, &p.E.axioms, &p.F.axioms, &p.P})
        for (const auto& f : getTRSSymbols(*s)) out.insert(f);
    return out;
}

support::Doc pPrintInfo(const AvCRPProcInfo<AvCDPProblem>& info) {
    using support::text;
    const auto* i = &info;
    const auto& p = i->inProblem;
    const auto& s = i->settings;
    const std::set<OSAvCSym> symbols = allSymbols(p);
    const std::vector<OSAvCSym> list(symbols.begin(), symbols.end());
    // The info holds the solved values but not the signature, so it is rebuilt from the same
    // dimension, interpretation type and symbols as in the step; with other inputs the values
    // would not line up with its unknowns. If there is no signature, an empty interpretation is
    // printed.
    auto sig = rp::polyIntSig(s.dimension, s.interpretation, symbols);
    auto equations = [](const ARules& rules) {
        return framework::pPrintSet(rules, [](const ARule& r) { return pPrint(trs::fromRuleToEq(r)); });
    };
    return text("\n\nReduction Pairs Processor:") + text("\n-> FAxioms:\n ") + pPrintEquations(p.F.axioms) +
           text("\n-> Pairs:\n ") + framework::pPrintSet(getTRSRules(p.P)) + text("\n-> EAxioms:\n ") +
           pPrintEquations(p.E.axioms) + text("\n-> Usable Equations:\n ") + equations(i->usableE) +
           text("\n-> Rules:\n ") + framework::pPrintSet(getTRSRules(p.R)) + text("\n-> Usable Rules:\n ") +
           framework::pPrintSet(i->usableR) + text("\n-> SRules:\n ") + framework::pPrintSet(getTRSRules(p.SPrime)) +
           text("\n->Interpretation type:\n ") + rp::pPrint(s.interpretation) + text("\n->Coefficients:\n ") +
           rp::pPrint(s.coefficients) + text("\n->Dimension:\n " + std::to_string(s.dimension)) +
           text("\n->Bound:\n " + std::to_string(s.maxbound)) + text("\n->Interpretation:\n ") +
           showPolyInt(list, sig ? rp::solToPolyInt(list, i->mapping, *sig) : rp::InterpretationMap<OSAvCSym>{});
}

framework::SomeInfo pack(AvCRPProcInfo<AvCDPProblem> info) { return framework::SomeInfo(std::move(info), pPrintInfo); }
framework::SomeInfo pack(AvCRPDontKnow<AvCDPProblem> info) {
    return framework::SomeInfo(std::move(info), [](const AvCRPDontKnow<AvCDPProblem>&) {
        return support::text("\n\nReduction Pairs Processor Failed");
    });
}

}  // namespace

// Selects the rules of R and equations of E that the interpretation must respect. The start
// symbols come from both sides of the F axioms that are not also E axioms, and from the right-hand
// sides of P and SPrime. fwdDependency extends them through R, and the roots of the rules are then
// tested against the result.
std::pair<ARules, ARules> avcUsable(const AvCDPProblem& p) {
    const ARules& eRules = getTRSRules(p.E.axioms);
    std::set<OSAvCSym> start;
    for (const auto& rule : getTRSRules(p.F.axioms)) {
        // Axioms shared with E add no start symbols. An equation skipped here can still be
        // selected by the root test at the end, and avcRPStep puts all F axioms into the equality
        // constraint in any case.
        if (eRules.contains(rule)) continue;
        for (const auto& f : trs::symbols(rule.left)) start.insert(f);
        for (const auto& f : trs::symbols(rule.right)) start.insert(f);
    }
    for (const auto* s : {&p.P, &p.SPrime})
        for (const auto& rule : getTRSRules(*s))
            for (const auto& f : trs::symbols(rule.right)) start.insert(f);
    const auto usable = fwdDependency(p.R, {}, std::move(start));
    auto rootIn = [&](const ATerm& t) { return t.isF() && usable.contains(t.symbol()); };
    ARules rules, equations;
    for (const auto& rule : getTRSRules(p.R))
        if (rootIn(rule.left)) rules.insert(rule);
    // An equation can be applied in both directions, so either root is enough: for g(x) = h(x),
    // reaching h alone selects it. A rule of R is selected by its left root only.
    for (const auto& rule : eRules)
        if (rootIn(rule.left) || rootIn(rule.right)) equations.insert(rule);
    return {std::move(rules), std::move(equations)};
}

framework::Proof<AvCDPProblem> avcRPStep(const RPSettings& s, bool web, const AvCDPProblem& p) {
    const auto dontKnow = [&] { return framework::dontKnow<AvCDPProblem>(pack(AvCRPDontKnow<AvCDPProblem>{p}), p); };
    ARules all = getTRSRules(p.P);
    // The set merges a rule that is in both systems, so 3 pairs and 2 S-rules with one in common
    // give 4 candidates.
    for (const auto& rule : getTRSRules(p.SPrime)) all.insert(rule);
    const std::vector<ARule> candidates(all.begin(), all.end());
    if (candidates.empty()) return dontKnow();
    auto [usableR, usableE] = avcUsable(p);
    const std::vector<ARule> weakRules(usableR.begin(), usableR.end());
    ARules equalSet = getTRSRules(p.F.axioms);
    equalSet.insert(usableE.begin(), usableE.end());
    const std::vector<ARule> equal(equalSet.begin(), equalSet.end());

    auto sig = rp::polyIntSig(s.dimension, s.interpretation, allSymbols(p));
    // This has to come before the constraints, which all dereference sig and interpret the rules
    // of these three lists.
    if (!sig || !interpretable(s.dimension, *sig, candidates) || !interpretable(s.dimension, *sig, weakRules) ||
        !interpretable(s.dimension, *sig, equal))
        return dontKnow();
    const rp::Constraint w = rp::weakConstrCompRules(s.dimension, *sig, weakRules);
    // Equal interpretations of both sides. The equality constraint fixes the constant parts
    // alone and asks only that the rest of l - r have no negative coefficient, which lets
    // f(f(x,y),z) weigh more than f(x,f(y,z)); r - l oriented weakly as well makes the two
    // polynomials equal.
    std::vector<ARule> reversed;
    for (const auto& e : equal) reversed.push_back(trs::reverseR(e));
    // With f(x,y) = 2x + y, the left side f(f(x,y),z) is 4x + 2y + z and the right side
    // f(x,f(y,z)) is 2x + 2y + z. The constants agree and l - r = 2x has no negative coefficient,
    // so the first part accepts it; r - l = -2x makes the second part refuse it.
    const rp::Constraint eq = rp::Constraint::And(rp::equalConstrCompRules(s.dimension, *sig, equal),
                                                  rp::weakConstrCompRules(s.dimension, *sig, reversed));
    auto call = [&](rp::Constraint c) { return solve(s.coefficients, s.maxbound, c); };

    std::optional<std::pair<std::size_t, RPModel>> found;
    if (web) {
        // Every pair strictly at once; the S-rules weakly.
        const std::vector<ARule> pairs(getTRSRules(p.P).begin(), getTRSRules(p.P).end());
        const std::vector<ARule> sRules(getTRSRules(p.SPrime).begin(), getTRSRules(p.SPrime).end());
        // With P empty nothing is solved, so a problem that has only S-rules left ends in
        // don't-know in this mode.
        if (!pairs.empty())
            if (auto model = call(rp::Constraint::And(
                    rp::Constraint::And(rp::Constraint::And(rp::strictConstrCompRules(s.dimension, *sig, pairs),
                                                            rp::weakConstrCompRules(s.dimension, *sig, sRules)),
                                        w),
                    eq)))
                found = std::make_pair(candidates.size(), std::move(*model));
    } else {
        // Each attempt is labelled with its index, so the solution tells which candidate was
        // strict. The lambda copies k because it runs after the loop variable is gone.
        std::vector<RPAttempt<std::size_t>> attempts;
        for (std::size_t k = 0; k < candidates.size(); ++k)
            attempts.emplace_back(
                [&, k] {
                    std::vector<ARule> others;
                    for (std::size_t j = 0; j < candidates.size(); ++j)
                        if (j != k) others.push_back(candidates[j]);
                    // With 4 candidates, attempt 1 asks for 0, 2 and 3 weakly and for 1 strictly,
                    // together with the shared w and eq.
                    rp::Constraint c = rp::Constraint::And(
                        rp::Constraint::And(
                            rp::Constraint::And(rp::weakConstrCompRules(s.dimension, *sig, others),
                                                rp::strictConstrCompRules(s.dimension, *sig, std::vector<ARule>{candidates[k]})),
                            w),
                        eq);
                    return call(std::move(c));
                },
                k);
        found = getSolution(attempts);
    }
    if (!found) return dontKnow();
    AvCDPProblem q = p;
    if (web) {
        // All pairs were strict, so P becomes empty, while SPrime was only oriented weakly and
        // stays. Here found->first is candidates.size(), one past the end, and must not be used as
        // an index.
        q.P = trs::setTRSRules(ARules{}, std::move(q.P));
    } else {
        const ARule& removed = candidates[found->first];
        ARules pairs = getTRSRules(p.P), sRules = getTRSRules(p.SPrime);
        // The removed rule may come from P, SPrime or both; erase does nothing on a set that lacks
        // it.
        pairs.erase(removed);
        sRules.erase(removed);
        q.P = trs::setTRSRules(std::move(pairs), std::move(q.P));
        q.SPrime = trs::setTRSRules(std::move(sRules), std::move(q.SPrime));
    }
    return framework::singleP(pack(AvCRPProcInfo<AvCDPProblem>{s, p, std::move(usableR), std::move(usableE),
                                                               std::move(found->second)}),
                              p, std::move(q));
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(RPProcessor, AvCDPProblem) { return corvane::avcRPStep(corvane::rpSettings(tag), tag.web, problem); }
