/*
 * Turns a problem with conditional rules into one with unconditional rules. ohlTransformed first
 * scans the symbols of the problem to find a template symbol, the names in use and a first free
 * number, then sends the rules of R and the pairs of P and Q through getNewOhlRules, which
 * replaces each conditional rule by a chain of rules linked by new symbols. One counter and one
 * name set serve all these calls, so the scan must be finished before the first rule is
 * transformed. The new rules are then wrapped into systems whose variables and defined symbols are
 * extended to match.
 */
#include "corvane/Framework/Processor/OhlTranProcessor/OhlTranProcessor.hpp"

#include <string>

#include "trs/OSTyping.hpp"

namespace corvane {

namespace {

// The least sort of t in sys; where the declarations give none, the sort t is declared with
// (its root's first declaration, or the variable's own), so that odd sort information never
// stops the transformation.
trs::Sort sortOf(const OSPlainCTRS& sys, const PTerm& t, const trs::Sort& fallback) {
    // A term for which isIN() holds skips both lookups by variable and symbol as well, and so ends
    // at the fallback.
    if (!t.isIN())
        if (auto s = trs::leastSortIfAny(sys, trs::SortAssignment<OSVar>{}, t)) return *s;
    if (t.isV()) return getOutSort(t.var());
    if (t.isF() && !getFSorts(t.symbol()).empty()) return getOutSort(getFSorts(t.symbol()).front());
    return fallback;
}

// The term under evaluation comes first and the saved variables follow in the order of xs, so the
// left and right uses of one symbol line up argument by argument.
PTerm uTerm(const OSSym& u, const PTerm& first, const std::vector<OSVar>& xs) {
    std::vector<PTerm> args{first};
    for (const auto& x : xs) args.push_back(PTerm::V(x));
    return PTerm::F(u, std::move(args));
}

// Going through a set removes duplicates and leaves xs in the order of OSVar, whatever order the
// variables were met in.
void addVars(std::vector<OSVar>& xs, const PTerm& t) {
    std::set<OSVar> have(xs.begin(), xs.end());
    have.merge(trs::vars(t));
    xs.assign(have.begin(), have.end());
}

}  // namespace

// A rule with n conditions gives n + 1 rules. With the counter at 7 and U7 free, f(x) -> y with
// the condition g(x) ->* y becomes f(x) -> U7(g(x), x) and U7(y, x) -> y.
std::vector<PRule> getNewOhlRules(support::Counter& counter, const OSSym& templ, const OSPlainCTRS& sys, const PCRule& rule,
                                  const std::set<std::string>& namesInUse) {
    const auto& [l, r] = rule.rule;
    // Returning here means templ is not read for an unconditional rule, which lets the caller pass
    // an empty symbol.
    if (rule.conds.empty()) return {rule.rule};
    const trs::Sort fallback = getFSorts(templ).empty() ? trs::Sort{} : getOutSort(getFSorts(templ).front());
    // Every symbol made for this rule has the sort of r as its result, since each link of the
    // chain stands where r will finally appear.
    const trs::Sort result = sortOf(sys, r, fallback);
    std::vector<OSVar> xs;
    addVars(xs, l);
    std::vector<PRule> out;
    PTerm previous = l;                                    // The left-hand side of the next rule.
    for (std::size_t i = 0; i < rule.conds.size(); ++i) {
        const auto& c = rule.conds[i];
        const std::int64_t n = counter.getInt();
        // The argument sorts must follow the layout of uTerm: the condition's left side, then the
        // variables in xs, 1 + xs.size() in all, which is also the arity set below.
        std::vector<trs::Sort> ins{sortOf(sys, trs::lcond(c), fallback)};
        for (const auto& x : xs) ins.push_back(getOutSort(x));
        OSSym u = setFSorts({trs::FSort<>{ins, result, {}}},
                            setFArity(static_cast<std::int64_t>(1 + xs.size()), setName(freeName("U" + std::to_string(n), namesInUse), setId(n, templ))));
        out.push_back({previous, uTerm(u, trs::lcond(c), xs)});
        // Uses the same xs as the line before; extending xs first would give the two occurrences
        // of u different numbers of arguments.
        previous = uTerm(u, trs::rcond(c), xs);
        // Variables bound by this condition are available to later ones only if the next symbol
        // carries them along.
        addVars(xs, trs::rcond(c));
    }
    out.push_back({previous, r});
    return out;
}

DPProblem ohlTransformed(const CDPProblem& p) {
    // The template is the greatest defined or constructor symbol; numbers start above every
    // symbol of the problem, relations and symbols met only in rules included, so no new symbol
    // takes an identifier in use.
    std::optional<OSSym> templ;
    std::optional<std::int64_t> top;
    std::set<std::string> names;  // Of the symbols, which the new ones must not take.
    auto note = [&top, &names](const OSSym& f) {
        // Keeps the greatest identifier seen; an empty optional means that no symbol has been met
        // yet.
        top = top ? std::max(*top, getId(f)) : getId(f);
        names.insert(getName(f));
    };
    for (const auto* sys : {&p.Q, &p.P, &p.R}) {
        for (const auto* set : {&getTRSDSymbols(*sys), &getTRSCSymbols(*sys)})
            if (!set->empty() && (!templ || *templ < *set->rbegin())) templ = *set->rbegin();
        for (const auto& f : getTRSSymbols(*sys)) note(f);
        for (const auto& f : getTRSRels(*sys)) note(f);
        for (const auto& r : getCTRSRules(*sys))
            for (const auto& f : trs::cruleSymbols(r)) note(f);
    }
    for (const auto& r : getCTRSRules(p.RI))
        for (const auto& f : trs::cruleSymbols(r)) note(f);
    // With 12 as the greatest identifier the counter is built with 13; a problem without symbols
    // starts at 0.
    support::Counter counter(top ? *top + 1 : 0);
    auto unravel = [&](const PCRule& rule, const OSPlainCTRS& sys, PRules& into) {
        // Only a conditional rule needs the template, so a problem with no defined or constructor
        // symbol is still accepted while its rules have no conditions.
        if (!rule.conds.empty() && !templ) support::fatal("OhlTranProcessor", "TRS Signature is empty");
        for (auto& r : getNewOhlRules(counter, rule.conds.empty() ? OSSym{} : *templ, sys, rule, names)) into.insert(std::move(r));
    };

    PRules rules;
    // Rules listed in RI are left out of the new system, though their symbols were noted above.
    for (const auto& r : getCTRSRules(p.R))
        if (!getCTRSRules(p.RI).contains(r)) unravel(r, p.R, rules);
    // Joining P and Q in one set means that a pair in both is transformed once and gets one chain
    // of new symbols, not two.
    PCRules both(getCTRSRules(p.P).begin(), getCTRSRules(p.P).end());
    both.insert(getCTRSRules(p.Q).begin(), getCTRSRules(p.Q).end());
    PRules pairs;
    // The system chosen supplies the declarations for sortOf; a pair in both systems is read with
    // those of P.
    for (const auto& r : both) unravel(r, getCTRSRules(p.P).contains(r) ? p.P : p.Q, pairs);

    // New symbols are defined symbols of the system that holds them.
    auto newSymbols = [](const PRules& rs, std::initializer_list<const OSPlainCTRS*> known) {
        std::set<OSSym> out;
        for (const auto& r : rs)
            for (const auto& f : trs::ruleSymbols(r)) {
                bool seen = false;
                // Only defined and constructor symbols count as known, so any other symbol that a
                // rule contains ends up in the result too.
                for (const auto* sys : known) seen = seen || getTRSDSymbols(*sys).contains(f) || getTRSCSymbols(*sys).contains(f);
                if (!seen) out.insert(f);
            }
        return out;
    };
    auto withVars = [](OSPlainTRS sys, const PRules& rs, const OSPlainCTRS* extra) {
        std::set<OSVar> vs(getTRSVariables(sys).begin(), getTRSVariables(sys).end());
        if (extra) vs.insert(getTRSVariables(*extra).begin(), getTRSVariables(*extra).end());
        // The transformed rules may hold variables that the base system does not list, so they are
        // collected from the rules themselves.
        for (const auto& r : rs) vs.merge(trs::ruleVars(r));
        return trs::setTRSVariables(std::move(vs), std::move(sys));
    };

    std::set<OSSym> rDefined(getTRSDSymbols(p.R).begin(), getTRSDSymbols(p.R).end());
    rDefined.merge(newSymbols(rules, {&p.R}));
    OSPlainTRS r = trs::setTRSDSymbols(std::move(rDefined), withVars(trs::toTRS(rules, p.R), rules, nullptr));

    std::set<OSSym> pDefined(getTRSDSymbols(p.P).begin(), getTRSDSymbols(p.P).end());
    pDefined.insert(getTRSDSymbols(p.Q).begin(), getTRSDSymbols(p.Q).end());
    // Both P and Q are passed as known, because the new pair system merges them and a constructor
    // of Q must not be taken for a new defined symbol.
    pDefined.merge(newSymbols(pairs, {&p.P, &p.Q}));
    std::set<OSSym> pConstructors(getTRSCSymbols(p.P).begin(), getTRSCSymbols(p.P).end());
    pConstructors.insert(getTRSCSymbols(p.Q).begin(), getTRSCSymbols(p.Q).end());
    OSPlainTRS ps = trs::setTRSCSymbols(std::move(pConstructors),
                                        trs::setTRSDSymbols(std::move(pDefined), withVars(trs::toTRS(pairs, p.P), pairs, &p.Q)));

    // M in the first component becomes A and other values pass unchanged; the second component is
    // Black whatever it was before.
    const Minimality first = p.scheme.first == Minimality::M ? Minimality::A : p.scheme.first;
    return DPProblem{PScheme{first, Minimality::Black}, std::move(r), std::move(ps)};
}

support::Doc pPrint(const OhlTranProcInfo& i) {
    using support::text;
    return text("\n\nOhlebusch Transformation Processor:") + conditionalBlocks(i.inProblem) + text("\n-> New Pairs:\n ") +
           framework::pPrintSet(getTRSRules(i.outProblem.P)) + text("\n-> New Rules:\n ") +
           framework::pPrintSet(getTRSRules(i.outProblem.R));
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(OhlTranProcessor, CDPProblem) {
    corvane::DPProblem out = corvane::ohlTransformed(problem);
    return framework::singleP(corvane::OhlTranProcInfo{problem, out}, problem, out);
}
