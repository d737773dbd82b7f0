#include "corvane/Framework/Processor/QuarmRPProcessor/QuarmRPProcessor.hpp"

#include <algorithm>

#include "corvane/Framework/Processor/QuarmRPProcessor/Theory.hpp"
#include "corvane/Framework/Processor/Shared/PropertyTheory.hpp"

namespace corvane {

using support::field;

void showsPrec(support::ShowWriter& w, int prec, const QuarmRPProcessor& t) {
    support::showRecord(w, prec, "QuarmRPProcessor", field("quarmInterpretation", t.quarmInterpretation),
                        field("quarmTimeout", t.quarmTimeout), field("quarmSolver", t.quarmSolver),
                        field("quarmNeeded", t.quarmNeeded), field("web", t.web));
}

support::Doc pPrint(const QuarmRPDontKnow<DPProblem>&) { return support::text("\n\nReduction Pair Processor Failed"); }
support::Doc pPrint(const QuarmRPDontKnow<IDPProblem>&) { return support::text("\n\nReduction Pair Processor Failed"); }
support::Doc pPrint(const QuarmRPDontKnow<OSDPProblem>&) { return support::text("\n\nReduction Pair Processor Failed"); }

namespace {

using quarmrp::rootSorts;
using quarmrp::sorted;

using quarmrp::TheoryParts;

// What the three classes decide: the rules the property orients, whether projection rules may
// be added for the rules left out, and which fresh identifiers the theory declares.
template <class P>
struct QuarmClass;

template <>
struct QuarmClass<DPProblem> {
    static bool selects(const QuarmRPProcessor& tag, const DPProblem& p) {
        return tag.quarmNeeded && getPSchemeFromProblem(p).first == Minimality::M;
    }
    static std::vector<PRule> usable(const QuarmRPProcessor& tag, const DPProblem& p) {
        if (selects(tag, p)) return getUsableRules(p.P, p.R);
        return std::vector<PRule>(getTRSRules(p.R).begin(), getTRSRules(p.R).end());
    }
    static constexpr bool projections = true, declaresFresh = true, declaresPi = true;
};
template <>
struct QuarmClass<IDPProblem> {
    static bool selects(const QuarmRPProcessor&, const IDPProblem&) { return false; }
    // Innermost chains need no projection rules for the rules left out.
    static std::vector<PRule> usable(const QuarmRPProcessor&, const IDPProblem& p) { return getUsableRules(p.P, p.R); }
    static constexpr bool projections = false, declaresFresh = false, declaresPi = false;
};
template <>
struct QuarmClass<OSDPProblem> {
    static bool selects(const QuarmRPProcessor&, const OSDPProblem&) { return false; }
    static std::vector<PRule> usable(const QuarmRPProcessor&, const OSDPProblem& p) {
        return std::vector<PRule>(getTRSRules(p.R).begin(), getTRSRules(p.R).end());
    }
    // The fresh variables are declared and "pi" is numbered (the relation symbols follow it),
    // but "pi" enters neither the theory nor the property.
    static constexpr bool projections = false, declaresFresh = true, declaresPi = false;
};

}  // namespace

template <class P>
framework::Proof<P> quarmRPStep(const QuarmRPProcessor& tag, const P& p) {
    using C = QuarmClass<P>;
    auto dontKnow = [&p] { return framework::dontKnow<P>(QuarmRPDontKnow<P>{p}, p); };
    const std::vector<PRule> pairs = sorted<PRule>(getTRSRules(p.P));
    if (pairs.empty() || getTRSRels(p.P).empty()) return dontKnow();

    // The rules, and the projection rules for the rules left out.
    const std::vector<PRule> usable = C::usable(tag, p);
    std::vector<PRule> theoryRules = usable;
    support::Counter symbols(quarmrp::greatestSymbolId({&getTRSDSymbols(p.P), &getTRSCSymbols(p.P), &getTRSRels(p.P),
                                               &getTRSDSymbols(p.R), &getTRSCSymbols(p.R), &getTRSRels(p.R)})
                                 .value_or(-1) + 1);
    std::vector<trs::FSort<>> piDecls;
    for (const auto& s : getOSSorts(p.R))
        if (s.tname != "Bool") piDecls.push_back({{s, s}, s, {}});
    const OSSym templ = *getTRSRels(p.P).rbegin();
    std::optional<OSSym> pi;
    std::vector<OSVar> fresh;
    if (C::declaresFresh) {
        pi = trs::freshSortedSymbols(symbols, templ, std::vector<std::pair<std::string, std::vector<trs::FSort<>>>>{{"pi", piDecls}})
                 .front();
        std::optional<OSVar> top = quarmrp::greatestVariable({&getTRSVariables(p.P), &getTRSVariables(p.R)});
        if (!top) {
            // Nothing to copy: the variables take the first sort of the projection symbol.
            trs::Sort s = piDecls.empty() ? *getOSSorts(p.R).begin() : piDecls.front().foutsort;
            top = OSVar{trs::IdVTRS{-1, std::nullopt}, s};
        }
        support::Counter vars(getId(*top) + 1);
        fresh = trs::freshVars(vars, *top, 2);
        if (C::projections && C::selects(tag, p) && usable.size() < getTRSRules(p.R).size())
            for (auto& r : trs::genPiRules(*pi, fresh)) theoryRules.push_back(std::move(r));
    }
    const std::vector<OSSym> rels = trs::createRels(
        symbols, templ,
        {{"gtrsim", {}}, {"succeq", {}}, {"sqsupset", {trs::ExtraProperty::MP(1), trs::ExtraProperty::WellFounded()}}});

    // The pair sorts: those of P that R lacks. Without one (or with Bool alone) no line would
    // tie the pairs to the ordering, and any model would remove a pair: no answer then. Every
    // side of a pair must have its sorts among them, or its lines say nothing about it.
    std::vector<trs::Sort> pairSorts;
    for (const auto& s : getOSSorts(p.P))
        if (!getOSSorts(p.R).contains(s) && s.tname != "Bool") pairSorts.push_back(s);
    if (pairSorts.empty()) return dontKnow();
    const std::set<trs::Sort> pairSortSet(pairSorts.begin(), pairSorts.end());
    for (const auto& r : pairs)
        for (const PTerm* side : {&r.left, &r.right}) {
            auto ss = rootSorts(*side);
            if (ss.empty() || !std::includes(pairSortSet.begin(), pairSortSet.end(), ss.begin(), ss.end())) return dontKnow();
        }

    // The symbols closed under contexts.
    std::set<OSSym> congruence;
    for (const std::vector<PRule>* rs : std::initializer_list<const std::vector<PRule>*>{&pairs, &theoryRules})
        for (const auto& r : *rs) {
            for (const auto& f : trs::symbols(r.left)) congruence.insert(f);
            for (const auto& f : trs::symbols(r.right)) congruence.insert(f);
        }

    // Every name the property writes must read back as what it is.
    std::size_t nodes = 0, pathLength = 0;
    for (const std::vector<PRule>* rs : std::initializer_list<const std::vector<PRule>*>{&pairs, &theoryRules})
        for (const auto& r : *rs) {
            const std::vector<const PTerm*> sides{&r.left, &r.right};
            if (!property::readableTerms(sides)) return dontKnow();
            nodes += property::termNodes(sides);
            pathLength += property::termPathLength(sides);
        }
    if (nodes > quarmrp::maxPropertyNodes || pathLength > quarmrp::maxPropertyPathLength) return dontKnow();
    for (const auto& s : pairSorts)
        if (!property::readableName(s.tname)) return dontKnow();

    // The theory, built once.
    TheoryParts parts;
    parts.sorts = getOSSorts(p.R);
    parts.sorts.insert(getOSSorts(p.P).begin(), getOSSorts(p.P).end());
    // R's subsort order, over vertices for every sort (the pair sort is none of R's, and a sort
    // outside the graph would be below no sort, not even itself).
    int vertices = getOSPrec(p.R).vertexCount();
    for (const auto& s : parts.sorts) vertices = std::max<std::int64_t>(vertices, s.tid + 1);
    parts.subsorts = support::Graph(vertices, getOSPrec(p.R).edges());
    parts.variables = getTRSVariables(p.R);
    parts.variables.insert(getTRSVariables(p.P).begin(), getTRSVariables(p.P).end());
    if (C::declaresFresh) parts.variables.insert(fresh.begin(), fresh.end());
    parts.defined = getTRSDSymbols(p.R);
    parts.defined.insert(getTRSDSymbols(p.P).begin(), getTRSDSymbols(p.P).end());
    parts.constructors = getTRSCSymbols(p.R);
    parts.constructors.insert(getTRSCSymbols(p.P).begin(), getTRSCSymbols(p.P).end());
    if (C::declaresPi) parts.constructors.insert(*pi);
    parts.relations.insert(rels.begin(), rels.end());
    parts.relations.insert(getTRSRels(p.R).begin(), getTRSRels(p.R).end());
    parts.relations.insert(getTRSRels(p.P).begin(), getTRSRels(p.P).end());
    // The pairs' operator must be a symbol of the theory, or the property does not read.
    const bool hasPairOperator = std::any_of(parts.relations.begin(), parts.relations.end(),
                                             [](const OSSym& f) { return getName(f) == "_->P_"; });
    if (!hasPairOperator) parts.relations.insert(trs::createRels(symbols, templ, {{"_->P_", {}}}).front());
    parts.constructors.insert(parts.relations.begin(), parts.relations.end());
    const quarm::Theory theory = quarmrp::makeTheory(parts);
    if (!quarmrp::readableTheory(theory)) return dontKnow();

    // The lines every attempt shares, then those of the candidate.
    const std::string common = property::genCompatibility("gtrsim", "sqsupset", "sqsupset", pairSorts) +
                               property::genCompatibility("succeq", "sqsupset", "sqsupset", pairSorts) +
                               property::genCompatibility("gtrsim", "succeq", "gtrsim", pairSorts) +
                               property::genInclusion("_->_", {"gtrsim"}, pairSorts);
    const std::string closure = property::genCongruence("_->_", sorted<OSSym>(congruence)) + property::genReplacement("_->_", theoryRules);
    quarmrp::ModelRun run(tag, theory);

    std::optional<std::pair<std::size_t, std::string>> found;
    if (tag.web) {
        if (auto report = run(common + closure + property::genReplacement("sqsupset", pairs)))
            found = std::make_pair(pairs.size(), std::move(*report));
    } else {
        std::vector<Attempt<std::size_t>> attempts;
        for (std::size_t k = 0; k < pairs.size(); ++k)
            attempts.push_back({[&, k]() -> std::optional<std::string> {
                                    std::vector<PRule> others;
                                    for (std::size_t j = 0; j < pairs.size(); ++j)
                                        if (j != k) others.push_back(pairs[j]);
                                    return run(common + property::genInclusion("_->P_", {"gtrsim", "succeq", "sqsupset"}, pairSorts) +
                                                   closure + property::genReplacement("_->P_", others) +
                                                   property::genReplacement("sqsupset", std::vector<PRule>{pairs[k]}));
                                },
                                k});
        found = getSolution(attempts);
    }
    if (!found) return dontKnow();   // No model, none that checks out, or a failed run.
    std::set<PRule> kept;
    if (!tag.web)
        for (std::size_t j = 0; j < pairs.size(); ++j)
            if (j != found->first) kept.insert(pairs[j]);
    P q = p;
    q.P = trs::setTRSRules(std::move(kept), std::move(q.P));
    QuarmRPProcInfo<P> info{p, PairRulesOf<P>(usable.begin(), usable.end()), std::move(found->second)};
    return framework::singleP(std::move(info), p, std::move(q));
}

template framework::Proof<DPProblem> quarmRPStep(const QuarmRPProcessor&, const DPProblem&);
template framework::Proof<IDPProblem> quarmRPStep(const QuarmRPProcessor&, const IDPProblem&);
template framework::Proof<OSDPProblem> quarmRPStep(const QuarmRPProcessor&, const OSDPProblem&);

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(QuarmRPProcessor, DPProblem) { return corvane::quarmRPStep(tag, problem); }
CORVANE_PROCESSOR_APPLY(QuarmRPProcessor, IDPProblem) { return corvane::quarmRPStep(tag, problem); }
CORVANE_PROCESSOR_APPLY(QuarmRPProcessor, OSDPProblem) { return corvane::quarmRPStep(tag, problem); }
