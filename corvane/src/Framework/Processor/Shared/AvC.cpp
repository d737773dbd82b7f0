/*
 * Enumerates or compares the variants of a term that arise by swapping the two arguments of its
 * commutative nodes, and prints the systems of an AvC problem. Enumeration and comparison
 * recognise such nodes by the same test, so they agree on what may be swapped. The enumeration
 * builds the variants bottom up under a limit, while the comparison brings both terms to one
 * sorted form and enumerates nothing. The printers show axioms as equations, pairs and rules as
 * they are.
 */
#include "corvane/Framework/Processor/Shared/AvC.hpp"

#include <utility>

#include "corvane/Framework/Processor/Shared/Capping.hpp"

namespace corvane {

namespace {

bool commutativeOnly(const ATerm& t) {
    return t.isF() && t.args().size() == 2 && getFTheory(t.symbol()) == trs::AvC::C;
}

}  // namespace

std::optional<std::vector<ATerm>> commPossibilities(const ATerm& t, std::size_t limit) {
    if (!t.isF() || t.args().empty()) return std::vector<ATerm>{t};
    std::vector<std::vector<ATerm>> args;
    std::size_t count = 1;
    for (const auto& a : t.args()) {
        auto v = commPossibilities(a, limit);
        if (!v) return std::nullopt;
        // The product is tested after each factor, before anything of that size is built. With
        // limit 10, arguments having 3 and 4 variants reach 12, and the caller gets nothing rather
        // than a shortened list.
        count *= v->size();
        if (count > limit) return std::nullopt;
        args.push_back(std::move(*v));
    }
    const bool swap = commutativeOnly(t);
    if (swap && 2 * count > limit) return std::nullopt;
    std::vector<ATerm> out;
    out.reserve(swap ? 2 * count : count);
    if (swap) {
        for (const auto& a : args[0])
            for (const auto& b : args[1]) {
                out.push_back(ATerm::F(t.symbol(), {a, b}));
                out.push_back(ATerm::F(t.symbol(), {b, a}));
            }
        return out;
    }
    // The cartesian product, the first argument slowest.
    std::vector<std::size_t> at(args.size(), 0);
    while (true) {
        std::vector<ATerm> choice;
        choice.reserve(args.size());
        for (std::size_t k = 0; k < args.size(); ++k) choice.push_back(args[k][at[k]]);
        out.push_back(ATerm::F(t.symbol(), std::move(choice)));
        // Advances the choice like an odometer, last argument first. With 2 and 3 variants the
        // indices run 00, 01, 02, 10, 11, 12; then both wrap, k reaches 0 and the loop ends after
        // six terms.
        std::size_t k = args.size();
        while (k > 0 && ++at[k - 1] == args[k - 1].size()) at[--k] = 0;
        if (k == 0) break;
    }
    return out;
}

namespace {

// The variant of t whose commutative nodes hold their arguments in ascending order: two terms
// are variants of each other exactly when these agree. Bottom up, iterative for deep terms.
ATerm sortedVariant(const ATerm& t) {
    return capping::rebuildBottomUp(
        t, [](const ATerm& x) { return x; },
        [](const ATerm& original, std::vector<ATerm> args) {
            if (commutativeOnly(original) && args[1] < args[0]) std::swap(args[0], args[1]);
            return ATerm::F(original.symbol(), std::move(args));
        });
}

}  // namespace

bool equalUpToCommutation(const ATerm& t, const ATerm& u) { return t == u || sortedVariant(t) == sortedVariant(u); }

support::Doc pPrintEquations(const OSAvCTRS& s) {
    return framework::pPrintSet(getTRSRules(s), [](const ARule& r) { return pPrint(trs::fromRuleToEq(r)); });
}

support::Doc pPrintAvCSystems(const AvCDPProblem& p) {
    using support::text;
    return text("\n-> FAxioms:\n ") + pPrintEquations(p.F.axioms) + text("\n-> Pairs:\n ") +
           framework::pPrintSet(getTRSRules(p.P)) + text("\n-> EAxioms:\n ") + pPrintEquations(p.E.axioms) +
           text("\n-> Rules:\n ") + framework::pPrintSet(getTRSRules(p.R)) + text("\n-> SRules:\n ") +
           framework::pPrintSet(getTRSRules(p.SPrime));
}

}  // namespace corvane
