/*
 * Performs one reduction-triple step on context-sensitive dependency-pair problems, with one
 * template for the plain and the innermost kind. csRPStep gathers the elements to orient, takes
 * the weak rules from the weakRulesOf overload for the problem type, and solves either one
 * constraint for all elements or one attempt per element. On success P and S are rebuilt without
 * what was oriented strictly, and R stays as it is. The info record keeps the solved values, from
 * which csText rebuilds the interpretation for printing.
 */
#include "corvane/Framework/Processor/RPProcessor/ContextSensitive.hpp"

namespace corvane {

namespace {

CSSymbols symbolsOf(std::initializer_list<const OSCSTRS*> systems) {
    CSSymbols out;
    for (const auto* s : systems)
        for (const auto& f : getTRSSymbols(*s)) out.insert(f);
    return out;
}

// Under minimality M the usable rules are enough; otherwise all rules of R must be oriented
// weakly. The innermost overload below takes its usable rules without looking at the minimality.
std::vector<CSRule> weakRulesOf(const CSDPProblem& p) {
    if (getPSchemeFromProblem(p).first == Minimality::M) return getCSUsableRules(p.P, p.R, p.S);
    return std::vector<CSRule>(getTRSRules(p.R).begin(), getTRSRules(p.R).end());
}
std::vector<CSRule> weakRulesOf(const ICSDPProblem& p) { return getICSUsableRules(p.P, p.R, p.S); }

// The signature is rebuilt from the symbols of P, R and S, the same set as in csRPStep. The
// systems are listed in another order there, which makes no difference to a set.
template <class P>
support::Doc csText(const RPProcInfo<P>& i) {
    using support::text;
    const auto& s = i.settings;
    const auto& q = i.inProblem;
    return text("\n\nReduction Triple Processor:") + text("\n-> Pairs:\n ") + framework::pPrintSet(getTRSRules(q.P)) +
           text("\n-> Rules:\n ") + framework::pPrintSet(getTRSRules(q.R)) + text("\n-> Unhiding rules:\n ") +
           framework::pPrintSet(getTRSRules(q.S)) + text("\n-> Usable rules:\n ") + framework::pPrintSet(i.usableR) +
           text("\n->Interpretation type:\n ") + rp::pPrint(s.interpretation) + text("\n->Coefficients:\n ") +
           rp::pPrint(s.coefficients) + text("\n->Dimension:\n " + std::to_string(s.dimension)) +
           text("\n->Bound:\n " + std::to_string(s.maxbound)) + text("\n->Interpretation:\n ") +
           showSolvedInterpretationOf(s, symbolsOf({&q.P, &q.R, &q.S}), i.mapping);
}

}  // namespace

template <class P>
framework::Proof<P> csRPStep(const RPSettings& s, bool web, const P& p) {
    const std::vector<CSRule> pairs(getTRSRules(p.P).begin(), getTRSRules(p.P).end());
    // any_of is false for an empty list, so without pairs the unhiding rules are not added to the
    // elements.
    const bool collapsing = std::any_of(pairs.begin(), pairs.end(), [](const CSRule& r) { return trs::isCollapsingP(r); });
    // The elements to orient: the pairs, and with a collapsing pair the unhiding rules too.
    std::vector<CSRule> elements = pairs;
    if (collapsing) {
        // Going through a set merges a rule that is both a pair and an unhiding rule. With 2
        // pairs, one of them collapsing, and 1 other unhiding rule there are 3 elements, hence 3
        // attempts outside web mode.
        CSRules all(pairs.begin(), pairs.end());
        all.insert(getTRSRules(p.S).begin(), getTRSRules(p.S).end());
        elements.assign(all.begin(), all.end());
    }
    // Without elements there is nothing to remove one at a time. Web mode goes on, because an
    // empty P counts there as a trivial success.
    if (elements.empty() && !web) return framework::dontKnow<P>(RPDontKnow<P>{p}, p);
    const std::vector<CSRule> weakRules = weakRulesOf(p);
    auto sig = rp::polyIntSig(s.dimension, s.interpretation, symbolsOf({&p.S, &p.P, &p.R}));
    if (!sig || !interpretable(s.dimension, *sig, elements) || !interpretable(s.dimension, *sig, weakRules))
        return framework::dontKnow<P>(RPDontKnow<P>{p}, p);
    const rp::Constraint w = rp::weakConstrCompRules(s.dimension, *sig, weakRules);
    auto call = [&](rp::Constraint c) { return solve(s.coefficients, s.maxbound, c); };
    auto strict = [&](const CSRule& r) { return rp::strictConstrCompRules(s.dimension, *sig, std::vector<CSRule>{r}); };
    std::optional<std::pair<std::size_t, RPModel>> found;
    if (web) {
        // With no elements the constraint is empty and leaves out the weak rules too, so they
        // cannot make this case fail.
        rp::Constraint c = elements.empty()
                               ? rp::Constraint::EmptyC()
                               : rp::Constraint::And(rp::strictConstrCompRules(s.dimension, *sig, elements), w);
        // elements.size() only marks that all elements were strict. It is not a valid index, and
        // the code below reads found->first only outside web mode.
        if (auto model = call(std::move(c))) found = std::make_pair(elements.size(), std::move(*model));
    } else {
        std::vector<RPAttempt<std::size_t>> attempts;
        for (std::size_t k = 0; k < elements.size(); ++k)
            attempts.emplace_back(
                [&, k] {
                    // A single element has no others to orient weakly, so that part of the
                    // constraint is dropped.
                    if (elements.size() == 1) return call(rp::Constraint::And(strict(elements[k]), w));
                    std::vector<CSRule> others;
                    for (std::size_t j = 0; j < elements.size(); ++j)
                        if (j != k) others.push_back(elements[j]);
                    return call(rp::Constraint::And(
                        rp::Constraint::And(rp::weakConstrCompRules(s.dimension, *sig, others), strict(elements[k])), w));
                },
                k);
        found = getSolution(attempts);
    }
    if (!found) return framework::dontKnow<P>(RPDontKnow<P>{p}, p);
    // Both sets stay empty in web mode, so success there clears P and S together. Otherwise
    // everything but the one strict element is copied back, and an element present in both systems
    // disappears from both.
    CSRules keptP, keptS;
    if (!web) {
        const CSRule& removed = elements[found->first];
        for (const auto& r : getTRSRules(p.P))
            if (!(r == removed)) keptP.insert(r);
        for (const auto& r : getTRSRules(p.S))
            if (!(r == removed)) keptS.insert(r);
    }
    P q = p;
    q.P = trs::setTRSRules(std::move(keptP), std::move(q.P));
    q.S = trs::setTRSRules(std::move(keptS), std::move(q.S));
    // The weak rules are copied into the set type of the problem kind, which csText prints as the
    // usable rules.
    RPProcInfo<P> info{s, p, RuleSetOf<P>(weakRules.begin(), weakRules.end()), std::move(found->second)};
    return framework::singleP(std::move(info), p, std::move(q));
}

// The template body is in this source file, so each problem type needs its instantiation here, as
// well as a weakRulesOf overload and the pPrint functions below.
template framework::Proof<CSDPProblem> csRPStep(const RPSettings&, bool, const CSDPProblem&);
template framework::Proof<ICSDPProblem> csRPStep(const RPSettings&, bool, const ICSDPProblem&);

support::Doc pPrint(const RPProcInfo<CSDPProblem>& i) { return csText(i); }
support::Doc pPrint(const RPProcInfo<ICSDPProblem>& i) { return csText(i); }
support::Doc pPrint(const RPDontKnow<CSDPProblem>&) { return support::text("\n\nReduction Triple Processor Failed"); }
support::Doc pPrint(const RPDontKnow<ICSDPProblem>&) { return support::text("\n\nReduction Triple Processor Failed"); }

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(RPProcessor, CSDPProblem) { return corvane::csRPStep(corvane::rpSettings(tag), tag.web, problem); }
CORVANE_PROCESSOR_APPLY(RPProcessor, ICSDPProblem) { return corvane::csRPStep(corvane::rpSettings(tag), tag.web, problem); }
