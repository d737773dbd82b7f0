/*
 * Holds the parts that the reduction-pair processors share and performs the step for the DP, IDP
 * and OSDP problems. rpSettings turns the user's tag into solver settings, RPClass picks the weak
 * rules for each problem type, and rpStep searches for a polynomial interpretation that makes one
 * pair, or in web mode all pairs, strictly decreasing. Success gives a problem with fewer pairs
 * and the same R; otherwise the proof is don't-know.
 */
#include "corvane/Framework/Processor/RPProcessor/RPProcessor.hpp"

#include <utility>

namespace corvane {

using support::field;

void showsPrec(support::ShowWriter& w, int prec, const RPProcessor& t) {
    support::showRecord(w, prec, "RPProcessor", field("interpretation", t.interpretation),
                        field("coefficients", t.coefficients), field("dimension", t.dimension),
                        field("maxbound", t.maxbound), field("web", t.web));
}

// The casts rely on that order: an enumerator inserted or moved in only one of the enumerations
// would silently select another interpretation or coefficient type. web is not a setting and is
// passed to the steps on its own.
RPSettings rpSettings(const RPProcessor& t) {
    // The two enumerations list the same values in the same order.
    return RPSettings{static_cast<rp::Interpretation>(t.interpretation), static_cast<rp::Coefficients>(t.coefficients),
                      t.dimension, t.maxbound};
}

// The usable rules replace R only under minimality M; otherwise all of R must be oriented weakly.
// The OSDP version makes the same choice with the applicable rules, while the innermost one does
// not look at the minimality.
std::vector<PRule> RPClass<DPProblem>::weakRules(const DPProblem& p) {
    if (getPSchemeFromProblem(p).first == Minimality::M) return getUsableRules(p.P, p.R);
    return std::vector<PRule>(getTRSRules(p.R).begin(), getTRSRules(p.R).end());
}
std::vector<PRule> RPClass<IDPProblem>::weakRules(const IDPProblem& p) { return getInnermostUsableRules(p.P, p.R); }
std::vector<PRule> RPClass<OSDPProblem>::weakRules(const OSDPProblem& p) {
    if (getPSchemeFromProblem(p).first == Minimality::M) return getPApplicableRules(p.P, p.R);
    return std::vector<PRule>(getTRSRules(p.R).begin(), getTRSRules(p.R).end());
}

// The interpretation covers every symbol of R and P; the weak constraint of the rules is built
// once for all attempts, and the constraint of an attempt only when it is reached.
template <class P>
framework::Proof<P> rpStep(const RPSettings& s, bool web, const P& p) {
    using Sys = std::decay_t<decltype(p.P)>;
    using R = RuleOf<Sys>;
    using F = SymbolOf<Sys>;
    std::vector<R> pairs(getTRSRules(p.P).begin(), getTRSRules(p.P).end());
    if (pairs.empty()) return framework::dontKnow<P>(RPDontKnow<P>{p}, p);
    std::vector<R> weakRules = RPClass<P>::weakRules(p);
    // All of R is covered, not just the weak rules, so an interpretation exists for each symbol
    // that remains in the resulting problem.
    std::set<F> symbols = getTRSSymbols(p.R);
    for (const auto& f : getTRSSymbols(p.P)) symbols.insert(f);
    auto sig = rp::polyIntSig(s.dimension, s.interpretation, symbols);
    // This has to precede the constraints, which dereference sig and interpret the pairs and weak
    // rules.
    if (!sig || !interpretable(s.dimension, *sig, pairs) || !interpretable(s.dimension, *sig, weakRules))
        return framework::dontKnow<P>(RPDontKnow<P>{p}, p);
    const rp::Constraint w = rp::weakConstrCompRules(s.dimension, *sig, weakRules);
    auto call = [&](rp::Constraint c) { return solve(s.coefficients, s.maxbound, c); };
    std::optional<std::pair<std::size_t, RPModel>> found;
    if (web) {
        if (auto model = call(rp::Constraint::And(rp::strictConstrCompRules(s.dimension, *sig, pairs), w)))
            found = std::make_pair(pairs.size(), std::move(*model));
    } else {
        std::vector<RPAttempt<std::size_t>> attempts;
        for (std::size_t k = 0; k < pairs.size(); ++k)
            attempts.emplace_back(
                [&, k] {
                    // The lambda owns k but refers to pairs, sig and w, so getSolution has to run
                    // while these locals are alive. With 3 pairs, attempt 1 orients 0 and 2 weakly
                    // and 1 strictly.
                    std::vector<R> others;
                    for (std::size_t j = 0; j < pairs.size(); ++j)
                        if (j != k) others.push_back(pairs[j]);
                    rp::Constraint c = rp::Constraint::And(
                        rp::Constraint::And(rp::weakConstrCompRules(s.dimension, *sig, others),
                                            rp::strictConstrCompRules(s.dimension, *sig, std::vector<R>{pairs[k]})),
                        w);
                    return call(std::move(c));
                },
                k);
        found = getSolution(attempts);
    }
    if (!found) return framework::dontKnow<P>(RPDontKnow<P>{p}, p);
    // The set starts empty, which is already the web result, since all pairs were strict there.
    // Otherwise only the strict pair is left out: of 3 pairs with index 1 solved, 0 and 2 remain.
    std::set<R> kept;
    if (!web)
        for (std::size_t j = 0; j < pairs.size(); ++j)
            if (j != found->first) kept.insert(pairs[j]);
    P q = p;
    q.P = trs::setTRSRules(std::move(kept), std::move(q.P));
    RPProcInfo<P> info{s, p, RuleSetOf<P>(weakRules.begin(), weakRules.end()), std::move(found->second)};
    return framework::singleP(std::move(info), p, std::move(q));
}

// rpStep is defined in this source file, so it must be instantiated here for each problem type
// that uses it. A new type also needs an RPClass with weakRules.
template framework::Proof<DPProblem> rpStep(const RPSettings&, bool, const DPProblem&);
template framework::Proof<IDPProblem> rpStep(const RPSettings&, bool, const IDPProblem&);
template framework::Proof<OSDPProblem> rpStep(const RPSettings&, bool, const OSDPProblem&);

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(RPProcessor, DPProblem) { return corvane::rpStep(corvane::rpSettings(tag), tag.web, problem); }
CORVANE_PROCESSOR_APPLY(RPProcessor, IDPProblem) { return corvane::rpStep(corvane::rpSettings(tag), tag.web, problem); }
CORVANE_PROCESSOR_APPLY(RPProcessor, OSDPProblem) { return corvane::rpStep(corvane::rpSettings(tag), tag.web, problem); }
