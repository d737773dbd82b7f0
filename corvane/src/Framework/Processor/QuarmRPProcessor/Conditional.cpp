/*
 * Tries to remove one pair from a conditional problem by finding a model in which that pair is
 * strictly decreasing. quarmCRPStep selects the rules that matter, builds one theory with extra
 * relation symbols, and writes a property text whose common part is shared by all attempts. Each
 * attempt adds the lines that make one pair strict and leave the others weak, and getSolution
 * picks an attempt that succeeds. The pair of that attempt is erased from both P and Q. Every
 * obstacle on the way, from a missing sort to a property that is too large, ends in the same
 * "don't know" proof.
 */
#include "corvane/Framework/Processor/QuarmRPProcessor/Conditional.hpp"

#include <algorithm>

#include "corvane/Framework/Processor/QuarmRPProcessor/Theory.hpp"
#include "corvane/Framework/Processor/Shared/PropertyTheory.hpp"
#include "corvane/Framework/Processor/Shared/RemovalTripleRules.hpp"

namespace corvane {

using CP = CDPProblem;

support::Doc pPrint(const QuarmCRPProcInfo<CP>& i) {
    using support::text;
    return text("\n\nSemantic Removal Triple Processor:") + text("\n-> Pairs:\n ") + framework::pPrintSet(getCTRSRules(i.inProblem.P)) +
           text("\n-> Rules:\n ") + framework::pPrintSet(getCTRSRules(i.inProblem.R)) + text("\n-> Usable rules:\n ") +
           framework::pPrintSet(i.usableCR) + text("\n-> Needed rules:\n ") + framework::pPrintSet(i.neededCR) +
           text("\n->Quarm Output:\n ") + text(i.output);
}
support::Doc pPrint(const QuarmRPDontKnow<CP>&) { return support::text("\n\nSemantic Removal Triple Processor Failed"); }

namespace {

using quarmrp::rootSorts;
using quarmrp::sorted;

// Whether the property can carry the rule: conditions of the kinds it writes, names it reads.
bool writable(const PCRule& r) {
    // The pointers refer into r, which outlives the vector. Both sides of the rule and of every
    // condition must be readable, so one bad term rules out the whole rule.
    std::vector<const PTerm*> terms{&r.rule.left, &r.rule.right};
    for (const auto& c : r.conds) {
        if (!property::expressibleCond(c)) return false;
        terms.push_back(&c.left);
        terms.push_back(&c.right);
    }
    return property::readableTerms(terms);
}

}  // namespace

// The early returns are ordered by need: later steps dereference the last relation of P and the
// Bool sort without testing them again.
framework::Proof<CP> quarmCRPStep(const QuarmRPProcessor& tag, const CP& p) {
    auto dontKnow = [&p] { return framework::dontKnow<CP>(QuarmRPDontKnow<CP>{p}, p); };
    // A vector in a fixed order is needed because attempts are identified by the index of their
    // pair.
    const std::vector<PCRule> pairs = sorted<PCRule>(getCTRSRules(p.P));
    const std::vector<PCRule> qpairs = sorted<PCRule>(getCTRSRules(p.Q));
    // No pair means nothing to remove, and without a relation symbol there would be no template
    // for the new symbols.
    if (pairs.empty() || getTRSRels(p.P).empty()) return dontKnow();

    // R without the rules shown infeasible.
    PCRules kept;
    for (const auto& r : getCTRSRules(p.R))
        if (!getCTRSRules(p.RI).contains(r)) kept.insert(r);
    const OSPlainCTRS r1 = trs::setCTRSRules(kept, p.R);

    // The needed and the usable rules.
    const bool selects = tag.quarmNeeded && p.scheme.first == Minimality::M;
    // Without selection both lists are simply all the kept rules, and no projection rules are
    // added later.
    std::vector<PCRule> needed = sorted<PCRule>(kept), usable = needed;
    if (selects) {
        PCRules both(pairs.begin(), pairs.end());
        both.insert(qpairs.begin(), qpairs.end());
        // The needed rules are computed first, since they are among the starting points for the
        // usable ones.
        needed = getCNeededRules(both, r1);
        // The conditions of the Q pairs count as those of P: a Q pair's line holds in the model
        // only where its conditions hold there, which needs the rules that establish them.
        std::vector<PCRule> from(both.begin(), both.end());
        from.insert(from.end(), needed.begin(), needed.end());
        usable = getCUsableRules(from, r1);
    }

    // The projection symbol, the two fresh variables and the projection rules.
    std::vector<trs::FSort<>> piDecls;
    std::vector<trs::Sort> ruleSorts;
    std::optional<trs::Sort> boolSort;
    for (const auto& s : getOSSorts(r1)) {
        if (s.tname == "Bool") {
            // Bool is only the result sort of the relations; it gets neither a projection
            // declaration nor a place among the rule sorts.
            boolSort = s;
            continue;
        }
        // One declaration s, s -> s for each rule sort, so pi can choose between two terms of the
        // same sort.
        piDecls.push_back({{s, s}, s, {}});
        ruleSorts.push_back(s);
    }
    // Without a Bool sort the relation symbols have no result sort: nothing to ask for.
    if (!boolSort) return dontKnow();
    // Starts above the greatest identifier of R, P and Q together, or at 0 when there is none.
    support::Counter symbols(quarmrp::greatestSymbolId({&getTRSDSymbols(r1), &getTRSCSymbols(r1), &getTRSRels(r1),
                                                        &getTRSDSymbols(p.P), &getTRSCSymbols(p.P), &getTRSRels(p.P),
                                                        &getTRSDSymbols(p.Q), &getTRSCSymbols(p.Q), &getTRSRels(p.Q)})
                                 .value_or(-1) + 1);
    const OSSym templ = *getTRSRels(p.P).rbegin();
    const OSSym pi =
        trs::freshSortedSymbols(symbols, templ, std::vector<std::pair<std::string, std::vector<trs::FSort<>>>>{{"pi", piDecls}}).front();
    std::optional<OSVar> top = quarmrp::greatestVariable({&getTRSVariables(p.Q), &getTRSVariables(p.P), &getTRSVariables(r1)});
    if (!top) top = OSVar{trs::IdVTRS{-1, std::nullopt}, ruleSorts.empty() ? *boolSort : ruleSorts.front()};
    support::Counter vars(getId(*top) + 1);
    const std::vector<OSVar> fresh = trs::freshVars(vars, *top, 2);
    std::vector<PCRule> neededT = needed, usableT = usable;
    if (selects) {
        const auto projections = trs::genPiCRules(pi, fresh);
        // The projections are added only where the selection really dropped a rule. With 5 kept, 5
        // needed and 3 usable rules, only the usable list gets them.
        if (needed.size() < kept.size()) neededT.insert(neededT.end(), projections.begin(), projections.end());
        if (usable.size() < kept.size()) usableT.insert(usableT.end(), projections.begin(), projections.end());
    }

    // The pair sorts: those of P or Q that R lacks; without one no line ties the pairs to the
    // ordering and any model would remove a pair. Every pair side must have its sorts there.
    std::set<trs::Sort> pairSortSet;
    for (const auto* sys : {&p.P, &p.Q})
        for (const auto& s : getOSSorts(*sys))
            if (!getOSSorts(r1).contains(s) && s.tname != "Bool") pairSortSet.insert(s);
    if (pairSortSet.empty()) return dontKnow();
    const std::vector<trs::Sort> pairSorts(pairSortSet.begin(), pairSortSet.end());
    for (const auto* ps : {&pairs, &qpairs})
        for (const auto& r : *ps)
            for (const PTerm* side : {&r.rule.left, &r.rule.right}) {
                auto ss = rootSorts(*side);
                // std::includes needs both ranges sorted, which the two sets give. An empty sort
                // set must be tested apart, because it would count as included.
                if (ss.empty() || !std::includes(pairSortSet.begin(), pairSortSet.end(), ss.begin(), ss.end())) return dontKnow();
            }
    // A rule in both the needed and the usable list is counted twice, matching the two lines
    // written for it, one for "->N" and one for "->".
    std::size_t nodes = 0, pathLength = 0;
    for (const std::vector<PCRule>* rs : std::initializer_list<const std::vector<PCRule>*>{&pairs, &qpairs, &neededT, &usableT})
        for (const auto& r : *rs) {
            if (!writable(r)) return dontKnow();
            std::vector<const PTerm*> terms{&r.rule.left, &r.rule.right};
            for (const auto& c : r.conds) terms.insert(terms.end(), {&c.left, &c.right});
            nodes += property::termNodes(terms);
            pathLength += property::termPathLength(terms);
        }
    if (nodes > quarmrp::maxPropertyNodes || pathLength > quarmrp::maxPropertyPathLength) return dontKnow();

    // The relation symbols; "->N" at every rule sort and every pair sort.
    std::vector<trs::FSort<>> neededDecls;
    for (const std::vector<trs::Sort>* ss : std::initializer_list<const std::vector<trs::Sort>*>{&ruleSorts, &pairSorts})
        for (const auto& s : *ss) neededDecls.push_back(trs::FSort<>{{s, s}, *boolSort, {}});
    // The position matters: "_->N_" has to stay last, as the next statement reaches it through
    // rels.back(). WellFounded on sqsupset is the property that checkIn looks for when it demands
    // a proof that no infinite chain exists.
    std::vector<OSSym> rels = trs::createRels(
        symbols, templ,
        {{"gtrsim", {}}, {"succeq", {}}, {"sqsupset", {trs::ExtraProperty::WellFounded(), trs::ExtraProperty::MP(1)}}, {"_->N_", {}}});
    rels.back() = trs::setFSorts(neededDecls, rels.back());

    // The theory, built once.
    quarmrp::TheoryParts parts;
    // The sets are merged from r1 and not from p.R, so the theory agrees with the rules that
    // remain after RI is taken out.
    for (const auto* sys : {&p.Q, &p.P, &r1}) {
        parts.sorts.insert(getOSSorts(*sys).begin(), getOSSorts(*sys).end());
        parts.variables.insert(getTRSVariables(*sys).begin(), getTRSVariables(*sys).end());
        parts.defined.insert(getTRSDSymbols(*sys).begin(), getTRSDSymbols(*sys).end());
        parts.constructors.insert(getTRSCSymbols(*sys).begin(), getTRSCSymbols(*sys).end());
        parts.relations.insert(getTRSRels(*sys).begin(), getTRSRels(*sys).end());
    }
    parts.subsorts = getOSPrec(p.P);
    parts.variables.insert(fresh.begin(), fresh.end());
    parts.constructors.insert(pi);
    parts.relations.insert(rels.begin(), rels.end());
    // The operators the property writes must be symbols of the theory, or it does not read.
    for (const char* op : {"_->P_", "_->Q_"})
        if (std::none_of(parts.relations.begin(), parts.relations.end(), [op](const OSSym& f) { return getName(f) == op; }))
            parts.relations.insert(trs::createRels(symbols, templ, {{op, {}}}).front());
    // Must come after the last insertion into relations, or the operators added just above would
    // be absent from the constructors.
    parts.constructors.insert(parts.relations.begin(), parts.relations.end());
    const quarm::Theory theory = quarmrp::makeTheory(parts);
    // Testing the theory here, before any attempt is made, avoids starting runs that could not
    // read it.
    if (!quarmrp::readableTheory(theory)) return dontKnow();

    // The symbols closed under contexts: for "->N" all of them, for "->" those with a result
    // at a rule sort.
    std::set<OSSym> congruence;
    for (const std::vector<PCRule>* rs : std::initializer_list<const std::vector<PCRule>*>{&qpairs, &usable, &needed, &pairs})
        for (const auto& r : *rs)
            for (const auto& f : trs::cruleSymbols(r)) congruence.insert(f);
    std::vector<OSSym> atRuleSorts;
    for (const auto& f : congruence)
        if (std::any_of(getFSorts(f).begin(), getFSorts(f).end(), [&](const trs::FSort<>& d) {
                // One declaration with a result at a rule sort is enough for the symbol to be
                // included.
                return std::find(ruleSorts.begin(), ruleSorts.end(), d.foutsort) != ruleSorts.end();
            }))
            atRuleSorts.push_back(f);

    // The three relations that a step of "->P" or "->Q" may fall under; the compatibility lines
    // below tie them together at the pair sorts.
    const std::vector<std::string> ordering{"gtrsim", "succeq", "sqsupset"};
    // Nothing here depends on which pair is to be removed, so the text is built once and each
    // attempt only appends its own lines.
    const std::string common =
        property::genReflexivity(ruleSorts) + property::genCompatibility("_->_", "_->*_", "_->*_", ruleSorts) +
        property::genCompatibility("gtrsim", "sqsupset", "sqsupset", pairSorts) +
        property::genCompatibility("succeq", "sqsupset", "sqsupset", pairSorts) +
        property::genCompatibility("gtrsim", "succeq", "gtrsim", pairSorts) + property::genInclusion("_->N_", {"gtrsim"}, pairSorts) +
        property::genInclusion("_->P_", ordering, pairSorts) + property::genInclusion("_->Q_", ordering, pairSorts) +
        property::genCongruence("_->_", atRuleSorts) + property::genCongruence("_->N_", sorted<OSSym>(congruence)) +
        property::genReplacement("_->_", usableT) + property::genReplacement("_->N_", neededT);

    quarmrp::ModelRun run(tag, theory);
    std::vector<Attempt<std::size_t>> attempts;
    // The index k is captured by value because the loop variable moves on before getSolution runs
    // the closures; the other captures are references to locals that are still alive then.
    for (std::size_t k = 0; k < pairs.size(); ++k)
        attempts.push_back({[&, k]() -> std::optional<std::string> {
                                std::vector<PCRule> others, otherQ;
                                for (std::size_t j = 0; j < pairs.size(); ++j)
                                    if (j != k) others.push_back(pairs[j]);
                                // The strict pair is left out of Q too. With pairs p0, p1 and Q
                                // pairs p1, q, the attempt for p1 writes p0 under "->P", q under
                                // "->Q" and p1 under sqsupset.
                                for (const auto& q : qpairs)
                                    if (q != pairs[k]) otherQ.push_back(q);
                                return run(common + property::genReplacement("_->P_", others) +
                                           property::genReplacement("_->Q_", otherQ) +
                                           property::genReplacement("sqsupset", std::vector<PCRule>{pairs[k]}));
                            },
                            k});
    auto found = getSolution(attempts);
    if (!found) return dontKnow();   // No model, none that checks out, or a failed run.
    const PCRule& x = pairs[found->first];
    PCRules restP = getCTRSRules(p.P), restQ = getCTRSRules(p.Q);
    // Erasing a pair that is not in Q changes nothing there, so both calls can be made without a
    // test.
    restP.erase(x);
    restQ.erase(x);
    // R and RI go on unchanged: the rule selection above only shaped the property, not the
    // resulting problem.
    CP q{p.scheme, p.R, p.RI, trs::setCTRSRules(std::move(restP), p.P), trs::setCTRSRules(std::move(restQ), p.Q)};
    // The lists without the projection rules are reported, so the output shows only rules of the
    // problem.
    QuarmCRPProcInfo<CP> info{p, PCRules(usable.begin(), usable.end()), PCRules(needed.begin(), needed.end()), std::move(found->second)};
    return framework::singleP(std::move(info), p, std::move(q));
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(QuarmRPProcessor, CDPProblem) { return corvane::quarmCRPStep(tag, problem); }
