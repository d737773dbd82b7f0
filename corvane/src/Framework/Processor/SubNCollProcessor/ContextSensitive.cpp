/*
 * Applies the subterm criterion to context-sensitive problems, where a subterm counts only if it
 * is reached through replacing arguments. csSubNCollStep narrows the candidate projections, tries
 * them in turn and removes the strict rules from P and S. Collapsing pairs, as found by
 * isCollapsingP, bring the unhiding rules of S into both the narrowing and the comparison. The
 * same step serves both problem types.
 */
#include "corvane/Framework/Processor/SubNCollProcessor/ContextSensitive.hpp"

namespace corvane {

Relationship muRelation(const CSTerm& s, const CSTerm& t) {
    if (s == t) return Relationship::NonStrict;
    // Down the replacing arguments only; s itself is not t.
    std::vector<const CSTerm*> stack{&s};
    while (!stack.empty()) {
        const CSTerm* u = stack.back();
        stack.pop_back();
        if (u != &s && *u == t) return Relationship::Strict;
        if (!u->isF()) continue;
        // Only positions listed by getFMu are followed. With f(g(x)) against x, the answer is
        // Strict if f and g both replace position 1, but NoRelation if g replaces none.
        for (std::int64_t i : getFMu(u->symbol()))
            if (i >= 1 && static_cast<std::size_t>(i) <= u->args().size())
                stack.push_back(&u->args()[static_cast<std::size_t>(i - 1)]);
    }
    return Relationship::NoRelation;
}

std::optional<CandidateMap<OSCSSym>> getValidPrjsS(CandidateMap<OSCSSym> start, const std::vector<CSRule>& unhiding) {
    for (const auto& rule : unhiding) {
        const CSTerm& r = rule.right;
        // A variable or a constant on the right has no argument to project to, and one such rule
        // makes the whole call fail.
        if (!r.isF() || r.args().empty()) return std::nullopt;
        std::set<std::int64_t> keep;
        // Positions are read from start and the survivors written back below, so the choice made
        // for one rule is there for the next rule with the same root symbol.
        for (std::int64_t i : subterm::positionsOf(start, r.symbol()))
            if (const auto* ti = subterm::argAt(r, i); ti && muRelation(rule.left, *ti) != Relationship::NoRelation)
                keep.insert(i);
        // An empty set would leave the symbol without a projection, so the call fails at once.
        if (keep.empty()) return std::nullopt;
        start[r.symbol()] = std::move(keep);
    }
    return start;
}

template <class P>
framework::Proof<P> csSubNCollStep(const P& p) {
    if (getPSchemeFromProblem(p).first != Minimality::M) return framework::dontKnow<P>(SubNCollMinimalDontKnow<P>{p}, p);
    const std::vector<CSRule> pairs(getTRSRules(p.P).begin(), getTRSRules(p.P).end());
    const std::vector<CSRule> unhiding(getTRSRules(p.S).begin(), getTRSRules(p.S).end());
    const bool collapsing = std::any_of(pairs.begin(), pairs.end(), [](const CSRule& r) { return trs::isCollapsingP(r); });
    std::optional<CandidateMap<OSCSSym>> candidates;
    if (!collapsing) {
        candidates = getValidPrjsP<OSCSSym, OSVar>({}, pairs, MuRelation{});
    } else {
        std::vector<CSRule> lifting;                       // The unhiding rules that end in an application.
        // Rules with a variable on the right are held back because getValidPrjsS would reject the
        // whole list over them; they still join the comparison further down.
        for (const auto& rule : unhiding)
            if (!rule.right.isV()) lifting.push_back(rule);
        // The positions that suit the unhiding rules are the starting map for the pairs, so both
        // kinds of rule are served by one projection. If the narrowing fails, candidates stays
        // empty and the step gives up.
        if (auto m0 = getValidPrjsS({}, lifting)) candidates = getValidPrjsP<OSCSSym, OSVar>(std::move(*m0), pairs, MuRelation{});
    }
    if (!candidates) return framework::dontKnow<P>(SubNCollDontKnow<P>{p}, p);
    // With a collapsing pair every unhiding rule is compared too, and may be the strict one.
    std::vector<CSRule> compared = pairs;
    if (collapsing) compared.insert(compared.end(), unhiding.begin(), unhiding.end());
    ProjectionSearch<OSCSSym> search(*candidates);
    while (auto pi = search.next()) {
        // The comparison uses the same relation as the candidate search; a plain subterm test here
        // would also accept arguments that are not replacing.
        auto found = applyPrj<OSCSSym, OSVar>(*pi, compared, MuRelation{});
        if (!found) continue;
        CSRules keptP, keptS;
        for (const auto& r : pairs)
            if (!found->second.contains(r)) keptP.insert(r);
        for (const auto& r : unhiding)
            if (!found->second.contains(r)) keptS.insert(r);
        // The copy keeps every other component of the problem; just P and S are replaced.
        P q = p;
        q.P = trs::setTRSRules(std::move(keptP), std::move(q.P));
        q.S = trs::setTRSRules(std::move(keptS), std::move(q.S));
        return framework::singleP(SubNCollProcInfo<P>{p, std::move(found->first)}, p, std::move(q));
    }
    return framework::dontKnow<P>(SubNCollDontKnow<P>{p}, p);
}

// The template body is defined in this source file, so a problem type used from another
// translation unit needs its instantiation here.
template framework::Proof<CSDPProblem> csSubNCollStep(const CSDPProblem&);
template framework::Proof<ICSDPProblem> csSubNCollStep(const ICSDPProblem&);

namespace {

// Both problem types have the same components to print, so one template holds the layout and the
// overloads below merely select it.
template <class P>
support::Doc csText(const SubNCollProcInfo<P>& i) {
    using support::text;
    return text("\n\nSubNColl Processor:") + text("\n-> Pairs:\n ") + framework::pPrintSet(getTRSRules(i.inProblem.P)) +
           text("\n-> Rules:\n ") + framework::pPrintSet(getTRSRules(i.inProblem.R)) + text("\n-> Unhiding rules:\n ") +
           framework::pPrintSet(getTRSRules(i.inProblem.S)) + text("\n->Projection:\n") + pPrintProjection(i.prj);
}

}  // namespace

support::Doc pPrint(const SubNCollProcInfo<CSDPProblem>& i) { return csText(i); }
support::Doc pPrint(const SubNCollProcInfo<ICSDPProblem>& i) { return csText(i); }
support::Doc pPrint(const SubNCollDontKnow<CSDPProblem>&) { return support::text("\n\nSubNColl Processor Failed"); }
support::Doc pPrint(const SubNCollDontKnow<ICSDPProblem>&) { return support::text("\n\nSubNColl Processor Failed"); }
support::Doc pPrint(const SubNCollMinimalDontKnow<CSDPProblem>&) {
    return support::text("\n\nSubNColl Processor Failed. Problem is not minimal.");
}
support::Doc pPrint(const SubNCollMinimalDontKnow<ICSDPProblem>&) {
    return support::text("\n\nSubNColl Processor Failed. Problem is not minimal.");
}

}  // namespace corvane

// The step itself tests for the mark M, so both entry points only pass the problem on.
CORVANE_PROCESSOR_APPLY(SubNCollProcessor, CSDPProblem) { return corvane::csSubNCollStep(problem); }
CORVANE_PROCESSOR_APPLY(SubNCollProcessor, ICSDPProblem) { return corvane::csSubNCollStep(problem); }
