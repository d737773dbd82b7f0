/*
 * Moves the work of the unhiding rules S into ordinary pairs. uTransformation takes a new symbol U
 * from makeU, wraps the right sides of collapsing pairs in it, turns each rule of S into a pair
 * that starts from U, and leaves S without rules. Each CORVANE_PROCESSOR_APPLY body hands the
 * result on as the single remaining problem, with a record of both problems from which pPrint
 * works out what changed.
 */
#include "corvane/Framework/Processor/UProcessor/UProcessor.hpp"

#include <algorithm>

#include "framework/Pretty.hpp"

namespace corvane {

namespace {

// U: a copy of the greatest symbol of R, P and S, numbered after all of them, with arity 1 and
// no replacing argument; named U, or U_1 where a symbol of the problem is named U.
OSCSSym makeU(const OSCSTRS& r, const OSCSTRS& pairs, const OSCSTRS& unhiding) {
    std::set<OSCSSym> all;
    for (const auto* s : {&r, &pairs, &unhiding}) {
        auto symbols = getTRSSymbols(*s);
        all.insert(symbols.begin(), symbols.end());
    }
    // With no symbol to copy, all.rbegin() could not be dereferenced, so U is built directly with
    // number 0.
    if (all.empty()) return OSCSSym{trs::IdFCS<trs::IdFTRS>{trs::IdFTRS{0, "U", 1}, {}}, {}};
    std::int64_t top = 0;
    std::set<std::string> names;
    for (const auto& f : all) {
        top = std::max(top, getId(f));
        names.insert(getName(f));
    }
    // The setters apply from the inside out. With numbers 3 and 7 in use, top is 7 and U gets 8.
    return setFMu({}, setFArity(1, setName(freeName("U", names), setId(top + 1, *all.rbegin()))));
}

// std::set_difference needs both inputs sorted by the same order, which is why pPrint first copies
// the pairs into CSRules.
CSRules difference(const CSRules& a, const CSRules& b) {
    CSRules out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
    return out;
}

}  // namespace

template <class P>
P uTransformation(const P& p) {
    const OSCSSym u = makeU(p.R, p.P, p.S);
    auto wrap = [&u](const CSTerm& t) { return CSTerm::F(u, {t}); };
    CSRules pairs;
    for (const auto& pair : getTRSRules(p.P)) {
        if (trs::isCollapsingP(pair)) pairs.insert(CSRule{pair.left, wrap(pair.right)});
        else pairs.insert(pair);
    }
    // A rule g(x) -> x becomes U(g(x)) -> U(x), which stays under U for a further step, while g(x)
    // -> h(x) becomes U(g(x)) -> h(x), which leaves U.
    for (const auto& rule : getTRSRules(p.S)) {
        if (rule.right.isV()) pairs.insert(CSRule{wrap(rule.left), wrap(rule.right)});
        else pairs.insert(CSRule{wrap(rule.left), rule.right});
    }
    // U is now the root of left sides in P, so it has to be listed among the defined symbols
    // there.
    auto defined = getTRSDSymbols(p.P);
    defined.insert(u);
    P out = p;
    out.P = trs::setTRSRules(std::move(pairs), trs::setTRSDSymbols(std::move(defined), p.P));
    out.S = trs::setTRSRules(CSRules{}, p.S);
    return out;
}

template <class P>
support::Doc pPrint(const UProcInfo<P>& i) {
    using support::text;
    const auto& in = getTRSRules(i.inProblem.P);
    const auto& out = getTRSRules(i.outProblem.P);
    const CSRules before(in.begin(), in.end()), after(out.begin(), out.end());
    return text("\n\nU Transformation Processor:") + text("\n-> Pairs:\n ") + framework::pPrintSet(before) +
           text("\n-> Rules:\n ") + framework::pPrintSet(getTRSRules(i.inProblem.R)) + text("\n-> Unhiding rules:\n ") +
           framework::pPrintSet(getTRSRules(i.inProblem.S)) + text("\n-> Removed pairs:\n ") +
           framework::pPrintSet(difference(before, after)) + text("\n-> New pairs:\n ") +
           framework::pPrintSet(difference(after, before));
}

template CSDPProblem uTransformation(const CSDPProblem&);
template ICSDPProblem uTransformation(const ICSDPProblem&);
template support::Doc pPrint(const UProcInfo<CSDPProblem>&);
template support::Doc pPrint(const UProcInfo<ICSDPProblem>&);

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(UProcessor, CSDPProblem) {
    auto out = corvane::uTransformation(problem);
    return framework::singleP(corvane::UProcInfo<corvane::CSDPProblem>{problem, out}, problem, out);
}

CORVANE_PROCESSOR_APPLY(UProcessor, ICSDPProblem) {
    auto out = corvane::uTransformation(problem);
    return framework::singleP(corvane::UProcInfo<corvane::ICSDPProblem>{problem, out}, problem, out);
}
