/*
 * Removes a pair from a context-sensitive problem by projecting the root symbols of the pairs onto
 * non-replacing arguments and comparing the results under a polynomial interpretation. nrStep
 * walks through the possible projections, and applyPrj turns each into one attempt per pair, with
 * that pair strict and the others weak. The attempts of a projection share their projected rules
 * and signature, built on first use. The first projection with a solution ends the search; if none
 * has one, the step answers dontKnow.
 */
#include "corvane/Framework/Processor/NRProcessor/NRProcessor.hpp"

#include <algorithm>
#include <memory>

namespace corvane {

void showsPrec(support::ShowWriter& w, int prec, const NRProcessor& t) {
    using support::field;
    support::showRecord(w, prec, "NRProcessor", field("interpretation", t.interpretation),
                        field("coefficients", t.coefficients), field("dimension", t.dimension),
                        field("maxbound", t.maxbound));
}

// The casts go by position: a value added to or moved in just one of the enumerations would still
// compile but select a different setting.
RPSettings nrSettings(const NRProcessor& t) {
    // The enumerations of the tag and of the interpretations list the same values in the same order.
    return RPSettings{static_cast<rp::Interpretation>(t.interpretation), static_cast<rp::Coefficients>(t.coefficients),
                      t.dimension, t.maxbound};
}

// Positions count from 1, as in the replacement map. For arity 3 with only argument 2 replacing,
// the result is (f, 1) and (f, 3). It is empty for a constant as well as for a symbol whose
// arguments are all replacing.
std::vector<std::pair<OSCSSym, std::int64_t>> getProjections(const OSCSSym& f) {
    const auto mu = getFMu(f);
    std::vector<std::pair<OSCSSym, std::int64_t>> out;
    for (std::int64_t i = 1; i <= getFArity(f); ++i)
        if (std::find(mu.begin(), mu.end(), i) == mu.end()) out.emplace_back(f, i);
    return out;
}

namespace {

std::set<OSCSSym> symbolsOf(const OSCSTRS& a, const OSCSTRS& b) {
    std::set<OSCSSym> out = getTRSSymbols(a);
    for (const auto& f : getTRSSymbols(b)) out.insert(f);
    return out;
}

// Projection can drop variables from a left-hand side, so this is checked on projected rules. If
// F(x, y) -> F(y, x) is projected to the first argument, it becomes x -> y, and y has no
// counterpart on the left to bound it.
bool keepsVariables(const CSRule& r) {
    auto left = trs::vars(r.left);
    return std::ranges::all_of(trs::vars(r.right), [&](const auto& x) { return left.contains(x); });
}

CSRule projected(const Projection<OSCSSym>& pi, const CSRule& r) {
    return CSRule{trs::applyAF(pi, r.left), trs::applyAF(pi, r.right)};
}

// What the attempts of one projection share, built when the first of them runs.
struct Projected {
    RPSettings settings;
    std::vector<CSRule> pairs;                    // Projected, in the order of the pairs.
    bool usable = false;                          // The variable condition and the size guard hold.
    // Empty when no signature could be built; it may be dereferenced only after usable has been
    // found true.
    std::optional<rp::InterpretationMap<OSCSSym>> sig;
    // Stays the empty constraint unless some pair is collapsing.
    rp::Constraint weakS = rp::Constraint::EmptyC();
};

}  // namespace

// The returned attempts refer to pairsSys and unhidingSys, so both systems must outlive them. The
// tag, the projection and the pairs are copied into the closures.
std::vector<RPAttempt<NRTag>> applyPrj(const NRProcessor& tag, const OSCSTRS& pairsSys, const OSCSTRS& unhidingSys,
                                     const Projection<OSCSSym>& pi) {
    const std::vector<CSRule> pairs(getTRSRules(pairsSys).begin(), getTRSRules(pairsSys).end());
    // Decided on the pairs before projection, since a projected side may be a variable even where
    // the pair itself is not collapsing.
    const bool collapsing = std::any_of(pairs.begin(), pairs.end(), [](const CSRule& r) { return trs::isCollapsingP(r); });
    // Built once, by the first attempt that runs.
    auto shared = std::make_shared<std::optional<Projected>>();
    auto prepare = [shared, tag, pi, pairs, collapsing, &pairsSys, &unhidingSys]() -> const Projected& {
        // The shared pointer keeps the built value alive for as long as any attempt exists, so the
        // returned reference stays valid for the caller.
        if (*shared) return **shared;
        Projected x{nrSettings(tag), {}, false, std::nullopt, rp::Constraint::EmptyC()};
        std::vector<CSRule> unhiding;
        for (const auto& r : getTRSRules(unhidingSys)) unhiding.push_back(projected(pi, r));
        for (const auto& r : pairs) x.pairs.push_back(projected(pi, r));
        const auto& s = x.settings;
        x.sig = rp::polyIntSig(s.dimension, s.interpretation, symbolsOf(pairsSys, unhidingSys));
        // The order of the tests matters: the signature is checked first because the interpretable
        // calls dereference it.
        x.usable = x.sig && std::all_of(unhiding.begin(), unhiding.end(), keepsVariables) &&
                   std::all_of(x.pairs.begin(), x.pairs.end(), keepsVariables) &&
                   interpretable(s.dimension, *x.sig, x.pairs) && interpretable(s.dimension, *x.sig, unhiding);
        if (x.usable && collapsing) x.weakS = rp::weakConstrCompRules(s.dimension, *x.sig, unhiding);
        shared->emplace(std::move(x));
        return **shared;
    };
    std::vector<RPAttempt<NRTag>> out;
    for (std::size_t k = 0; k < pairs.size(); ++k)
        out.emplace_back(
            [prepare, k, collapsing]() -> std::optional<RPModel> {
                const Projected& x = prepare();
                // The failure is shared too: every attempt of this projection gives up here
                // without calling the solver, and nrStep moves on to the next projection.
                if (!x.usable) return std::nullopt;
                const auto& s = x.settings;
                // With three pairs and k = 0, this demands that the first decrease strictly, and
                // the block below that the other two decrease weakly. A single pair needs no weak
                // part.
                rp::Constraint c = rp::strictConstrCompRules(s.dimension, *x.sig, std::vector<CSRule>{x.pairs[k]});
                if (x.pairs.size() > 1) {
                    std::vector<CSRule> others;
                    for (std::size_t j = 0; j < x.pairs.size(); ++j)
                        if (j != k) others.push_back(x.pairs[j]);
                    c = rp::Constraint::And(rp::weakConstrCompRules(s.dimension, *x.sig, others), std::move(c));
                }
                // The unhiding rules matter only when a pair is collapsing, and then they must
                // decrease weakly in every attempt. The constraint is copied, as the other
                // attempts need it too.
                if (collapsing) c = rp::Constraint::And(std::move(c), x.weakS);
                return solve(s.coefficients, s.maxbound, c);
            },
            NRTag{pairs[k], pi});
    return out;
}

template <class P>
framework::Proof<P> nrStep(const NRProcessor& tag, const P& p) {
    // Both sides contribute their root symbols. A side that is a variable has none, which is the
    // case for the right-hand side of a collapsing pair.
    std::set<OSCSSym> roots;
    for (const auto& pair : getTRSRules(p.P))
        for (const CSTerm* side : {&pair.left, &pair.right})
            if (side->isF()) roots.insert(side->symbol());
    if (roots.empty()) return framework::dontKnow<P>(NRDontKnow<P>{p}, p);
    CandidateMap<OSCSSym> candidates;
    for (const auto& f : roots) {
        auto entries = getProjections(f);
        // A projection has to cover every root, so a single symbol without a candidate position
        // ends the step.
        if (entries.empty()) return framework::dontKnow<P>(NRDontKnow<P>{p}, p);   // Every argument replacing.
        for (const auto& [g, i] : entries) candidates[g].insert(i);
    }
    // A projection picks one position for each root: two roots with two and three candidate
    // positions allow six combinations.
    ProjectionSearch<OSCSSym> search(candidates);
    while (auto pi = search.next()) {
        auto found = getSolution(applyPrj(tag, p.P, p.S, *pi));
        if (!found) continue;
        CSRules kept;
        // The tag of the attempt holds the pair as it was before projection, so it can be compared
        // directly with the rules of P.
        for (const auto& r : getTRSRules(p.P))
            if (!(r == found->first.first)) kept.insert(r);
        P q = p;
        q.P = trs::setTRSRules(std::move(kept), std::move(q.P));
        // The projection and the model are moved out of found here, after the loop above has
        // finished reading the pair from it.
        NRProcInfo<P> info{nrSettings(tag), p, std::move(found->first.second), std::move(found->second)};
        return framework::singleP(std::move(info), p, std::move(q));
    }
    return framework::dontKnow<P>(NRDontKnow<P>{p}, p);
}

template framework::Proof<CSDPProblem> nrStep(const NRProcessor&, const CSDPProblem&);
template framework::Proof<ICSDPProblem> nrStep(const NRProcessor&, const ICSDPProblem&);

namespace {

template <class P>
support::Doc nrText(const NRProcInfo<P>& i) {
    using support::text;
    const auto& s = i.settings;
    const auto& q = i.inProblem;
    // The interpretation is shown over the symbols of P and S, the same set from which prepare
    // built the signature, so that the solved values match their symbols.
    return text("\n\nNon-Replacing Projection Processor:") + text("\n-> Pairs:\n ") + framework::pPrintSet(getTRSRules(q.P)) +
           text("\n-> Rules:\n ") + framework::pPrintSet(getTRSRules(q.R)) + text("\n-> Unhiding rules:\n ") +
           framework::pPrintSet(getTRSRules(q.S)) + text("\n->Projection:\n") + pPrintProjection(i.prj) +
           text("\n->Interpretation type:\n ") + rp::pPrint(s.interpretation) + text("\n->Coefficients:\n ") +
           rp::pPrint(s.coefficients) + text("\n->Dimension:\n " + std::to_string(s.dimension)) +
           text("\n->Bound:\n " + std::to_string(s.maxbound)) + text("\n->Interpretation:\n ") +
           showSolvedInterpretationOf(s, symbolsOf(q.P, q.S), i.mapping);
}

}  // namespace

support::Doc pPrint(const NRProcInfo<CSDPProblem>& i) { return nrText(i); }
support::Doc pPrint(const NRProcInfo<ICSDPProblem>& i) { return nrText(i); }
support::Doc pPrint(const NRDontKnow<CSDPProblem>&) { return support::text("\n\nNon-Replacing Projection Processor Failed"); }
support::Doc pPrint(const NRDontKnow<ICSDPProblem>&) { return support::text("\n\nNon-Replacing Projection Processor Failed"); }

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(NRProcessor, CSDPProblem) { return corvane::nrStep(tag, problem); }
CORVANE_PROCESSOR_APPLY(NRProcessor, ICSDPProblem) { return corvane::nrStep(tag, problem); }
