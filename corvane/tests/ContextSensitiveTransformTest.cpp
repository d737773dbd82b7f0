// Instantiation, forward instantiation and narrowing of the pairs of context-sensitive
// problems, full and innermost: the new pairs and the proof texts of the edge cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "corvane/Framework/Processor/FwdInstProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/InstProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/NarrProcessor/ContextSensitive.hpp"
#include "corvane/Parser/TPDB/Parser.hpp"
#include "support/Doc.hpp"

namespace {

using namespace corvane;
using Texts = std::vector<std::string>;

// Rule texts as the printer writes them: no blank after a comma.
std::string printed(std::string s) {
    for (auto at = s.find(", "); at != std::string::npos; at = s.find(", ")) s.erase(at + 1, 1);
    return s;
}

// A problem over one signature read from the TPDB text of all its rules with the replacement
// map mu: R, P and S are the rules of each list.
CSDPProblem problem(const std::string& mu, const Texts& rules, const Texts& pairs, const Texts& unhiding = {}) {
    std::string text = "(VAR x y z)(STRATEGY CONTEXTSENSITIVE " + mu + ")(RULES";
    for (const auto* list : {&rules, &pairs, &unhiding})
        for (const auto& r : *list) text += " " + r;
    text += ")";
    auto parsed = tpdb::parseTPDB(text);
    const auto* m = std::get_if<MProblem>(&parsed);
    const auto* cs = m ? std::get_if<MCSRewriting>(m) : nullptr;
    if (!cs) {
        ADD_FAILURE() << "not a context-sensitive problem: " << text;
        return {};
    }
    auto part = [&](const Texts& list) {
        CSRules out;
        for (const auto& r : getTRSRules(cs->problem.R))
            if (std::find(list.begin(), list.end(), support::render(pPrint(r))) != list.end()) out.insert(r);
        EXPECT_EQ(out.size(), list.size()) << "a rule written unlike its printed form in " << text;
        return trs::setTRSRules(std::move(out), cs->problem.R);
    };
    Texts r, p, s;
    for (const auto& t : rules) r.push_back(printed(t));
    for (const auto& t : pairs) p.push_back(printed(t));
    for (const auto& t : unhiding) s.push_back(printed(t));
    return CSDPProblem{cs->problem.scheme, part(r), part(p), part(s)};
}
ICSDPProblem innermost(const CSDPProblem& p) { return ICSDPProblem{p.scheme, p.R, p.P, p.S}; }

Texts texts(const OSCSTRS& s) {
    Texts out;
    for (const auto& r : getTRSRules(s)) out.push_back(support::render(pPrint(r)));
    return out;
}

// The text of a step and the pairs of its new problem (none unless one new problem).
template <class P>
std::pair<std::string, Texts> outcome(const framework::Proof<P>& proof) {
    Texts pairs;
    if (proof.kind() == framework::ProofKind::Single) pairs = texts(framework::children(proof).front().leaf().P);
    return {support::render(proof.procInfo().pretty()), pairs};
}

struct Case {
    const char* name;
    std::string mu;
    Texts rules, pairs, unhiding;
    std::string text;
    Texts after;
};

template <class Tag>
void check(const Case& c, bool innermostClass) {
    auto p = problem(c.mu, c.rules, c.pairs, c.unhiding);
    auto [text, after] = innermostClass ? outcome(framework::apply(Tag{}, innermost(p))) : outcome(framework::apply(Tag{}, p));
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(after, c.after) << c.name;
}

// ---------------------------------------------------------------------------------------------
// Instantiation

TEST(ContextSensitiveInstantiation, Steps) {
    const Case full[] = {
        {"one pair instantiated", "(F 1) (G 1)", {"a -> c"}, {"F(x) -> G(x)", "G(a) -> F(b)"}, {},
         "\n\nInstantiation Processor:\n-> Pairs:\n F(x) -> G(x)\n G(a) -> F(b)\n-> Rules:\n a -> c\n-> Unhiding rules:\n Empty"
         "\n->Instantiated Pairs:\n->->Original Pair:\n F(x) -> G(x)\n->-> Instantiated pairs:\n F(b) -> G(b)", {"F(b) -> G(b)", "G(a) -> F(b)"}},
        {"a pair without predecessor", "(F 1) (G 1) (H 1)", {"a -> c"}, {"F(x) -> G(x)", "H(x) -> F(x)"}, {},
         "\n\nInstantiation Processor:\n-> Pairs:\n F(x) -> G(x)\n H(x) -> F(x)\n-> Rules:\n a -> c\n-> Unhiding rules:\n Empty"
         "\n->Instantiated Pairs:\n->->Original Pair:\n H(x) -> F(x)\n->-> Instantiated pairs:\n Empty", {"F(x) -> G(x)"}},
        // G(x) -> F(x) has no pair before it; F(s(x)) is reached through the unhiding rule only.
        {"instantiated by an unhiding rule", "(F) (G 1) (s 1) (f)", {"a -> c"}, {"F(x) -> G(x)"}, {"f(s(y)) -> F(s(y))"},
         "\n\nInstantiation Processor:\n-> Pairs:\n F(x) -> G(x)\n-> Rules:\n a -> c\n-> Unhiding rules:\n f(s(y)) -> F(s(y))"
         "\n->New variables:\n (VAR x6)\n->Instantiated Pairs:\n->->Original Pair:\n F(x) -> G(x)\n->-> Instantiated pairs:\n F(s(x6)) -> G(s(x6))", {"F(s(x6)) -> G(s(x6))"}},
        {"a collapsing pair stops the step", "(F) (G 1)", {"a -> c"}, {"F(x) -> x", "G(x) -> F(x)"}, {},
         "\n\nInstantiation Processor Failed", {}},
        {"every pair reproduces itself", "(F 1) (s 1)", {"a -> c"}, {"F(s(x)) -> F(x)"}, {},
         "\n\nInstantiation Processor Failed", {}},
    };
    for (const auto& c : full) check<InstProcessor>(c, false);
}

TEST(ContextSensitiveInstantiation, InnermostCollapsingPairs) {
    const Case cases[] = {
        // The frozen g(z) of H's right-hand side comes up through the collapsing pair and is
        // marked by the unhiding rule; nothing comes before H(z) -> F(g(z)).
        {"through an unhiding rule", "(F) (G 1) (H 1) (g 1)", {"g(a) -> b"}, {"H(z) -> F(g(z))", "F(x) -> x"},
         {"g(y) -> G(y)"}, "\n\nInstantiation Processor:\n-> Pairs:\n F(x) -> x\n H(z) -> F(g(z))\n-> Rules:\n g(a) -> b\n-> Unhiding rules:\n g(y) -> G(y)"
         "\n->New variables:\n (VAR x4)\n->Instantiated Pairs:\n->->Original Pair:\n H(z) -> F(g(z))\n->-> Instantiated pairs:\n Empty"
         "\n->->Original Pair:\n F(x) -> x\n->-> Instantiated pairs:\n F(g(x4)) -> G(x4)", {"F(g(x4)) -> G(x4)"}},
        // Below the projection h both h(g(a)) and g(a) are exposed; only g(a) is marked.
        {"through a projection", "(F) (G 1) (K 1) (g 1) (h 1)", {"g(a) -> b"}, {"K(z) -> F(h(g(a)))", "F(x) -> x"},
         {"h(y) -> y", "g(y) -> G(y)"}, "\n\nInstantiation Processor:\n-> Pairs:\n F(x) -> x\n K(z) -> F(h(g(a)))\n-> Rules:\n g(a) -> b\n-> Unhiding rules:\n g(y) -> G(y)\n h(y) -> y"
         "\n->Instantiated Pairs:\n->->Original Pair:\n K(z) -> F(h(g(a)))\n->-> Instantiated pairs:\n Empty"
         "\n->->Original Pair:\n F(x) -> x\n->-> Instantiated pairs:\n F(h(g(a))) -> G(a)", {"F(h(g(a))) -> G(a)"}},
        // No unhiding rule marks anything: the collapsing pair has no instance.
        {"no unhiding rule", "(F) (G 1) (g 1)", {"g(a) -> b"}, {"G(z) -> F(g(z))", "F(x) -> x"}, {}, "\n\nInstantiation Processor:\n-> Pairs:\n F(x) -> x\n G(z) -> F(g(z))\n-> Rules:\n g(a) -> b\n-> Unhiding rules:\n Empty"
         "\n->Instantiated Pairs:\n->->Original Pair:\n G(z) -> F(g(z))\n->-> Instantiated pairs:\n Empty"
         "\n->->Original Pair:\n F(x) -> x\n->-> Instantiated pairs:\n Empty", {}},
    };
    for (const auto& c : cases) check<InstProcessor>(c, true);
}

// ---------------------------------------------------------------------------------------------
// Forward instantiation

TEST(ContextSensitiveForwardInstantiation, Steps) {
    const Case cases[] = {
        {"one pair instantiated", "(F 1) (G 1) (s 1)", {"a -> c"}, {"F(x) -> G(x)", "G(s(y)) -> F(y)"}, {}, "\n\nForward Instantiation Processor:\n-> Pairs:\n F(x) -> G(x)\n G(s(y)) -> F(y)\n-> Rules:\n a -> c"
         "\n-> Unhiding rules:\n Empty\n->New variables:\n (VAR x7)\n->Instantiated Pairs:\n->->Original Pair:\n F(x) -> G(x)\n->-> Instantiated pairs:\n F(s(x7)) -> G(s(x7))", {"F(s(x7)) -> G(s(x7))", "G(s(y)) -> F(y)"}},
        // Under a replacing G the s(c) of G(s(c)) may come from b and is capped; frozen, it stays.
        {"replacing argument capped", "(F 1) (G 1) (s 1)", {"b -> s(c)"}, {"F(x) -> G(x)", "G(s(c)) -> F(b)"}, {},
         "\n\nForward Instantiation Processor Failed", {}},
        {"frozen argument kept", "(F 1) (G) (s 1)", {"b -> s(c)"}, {"F(x) -> G(x)", "G(s(c)) -> F(b)"}, {}, "\n\nForward Instantiation Processor:\n-> Pairs:\n F(x) -> G(x)\n G(s(c)) -> F(b)\n-> Rules:\n b -> s(c)"
         "\n-> Unhiding rules:\n Empty\n->Instantiated Pairs:\n->->Original Pair:\n F(x) -> G(x)\n->-> Instantiated pairs:\n F(s(c)) -> G(s(c))", {"F(s(c)) -> G(s(c))", "G(s(c)) -> F(b)"}},
        {"a pair without successor", "(F 1) (G 1) (H 1) (s 1)", {"a -> c"}, {"F(x) -> G(x)", "G(s(x)) -> H(x)"}, {},
         "\n\nForward Instantiation Processor:\n-> Pairs:\n F(x) -> G(x)\n G(s(x)) -> H(x)\n-> Rules:\n a -> c"
         "\n-> Unhiding rules:\n Empty\n->New variables:\n (VAR x7)\n->Instantiated Pairs:\n->->Original Pair:\n F(x) -> G(x)\n->-> Instantiated pairs:\n F(s(x7)) -> G(s(x7))"
         "\n->->Original Pair:\n G(s(x)) -> H(x)\n->-> Instantiated pairs:\n Empty", {"F(s(x7)) -> G(s(x7))"}},
        {"a collapsing pair stops the step", "(F) (G 1)", {"a -> c"}, {"F(x) -> x", "G(x) -> F(x)"}, {},
         "\n\nForward Instantiation Processor Failed", {}},
        // The unhiding rules are never candidates.
        {"unhiding rules take no part", "(F 1) (s 1) (f)", {"a -> c"}, {"F(x) -> F(s(x))"}, {"f(s(y)) -> F(s(y))"},
         "\n\nForward Instantiation Processor Failed", {}},
        // A collapsing rule reversed meets every term: nothing is instantiated.
        {"collapsing rule", "(F 1) (G 1) (s 1) (f 1)", {"f(x) -> x"}, {"F(x) -> G(x)", "G(s(y)) -> F(y)"}, {},
         "\n\nForward Instantiation Processor Failed", {}},
    };
    for (const auto& c : cases) {
        check<FwdInstProcessor>(c, false);
        check<FwdInstProcessor>(c, true);  // The innermost class caps alike.
    }
}

// ---------------------------------------------------------------------------------------------
// Narrowing

TEST(ContextSensitiveNarrowing, CandidatesAtReplacingPositionsOnly) {
    auto p = problem("(G 1) (f 1) (H 1)", {"f(x) -> x", "a -> b"}, {"H(y) -> G(f(a), a)"});
    const std::vector<CSRule> rules(getTRSRules(p.R).begin(), getTRSRules(p.R).end());
    const CSRule pair = *getTRSRules(p.P).begin();
    Texts where;
    for (const auto& [pos, rs] : getMuNarrowings(rules, pair.right)) {
        std::string at = "[";
        for (auto i : pos) at += std::to_string(i);
        where.push_back(at + "] " + support::render(pPrint(rs.front())));
    }
    EXPECT_EQ(where, (Texts{"[1] f(x) -> x", "[11] a -> b"}));
    Texts narrowed;
    for (const auto& r : narrowCSPairs(rules, pair)) narrowed.push_back(support::render(pPrint(r)));
    EXPECT_EQ(narrowed, (Texts{"H(y) -> G(a,a)", "H(y) -> G(f(b),a)"}));
}

TEST(ContextSensitiveNarrowing, Steps) {
    const Case cases[] = {
        // The pair's x is renamed apart from the rule's x: unrenamed, f(x) would not unify
        // with f(s(x)) and the pair would disappear.
        {"renamed apart from the rules", "(G 1) (H 1) (f 1) (s 1)", {"f(s(x)) -> x"}, {"H(x) -> G(f(x))"}, {}, "\n\nNarrowing Processor:\n-> Pairs:\n H(x) -> G(f(x))\n-> Rules:\n f(s(x)) -> x\n-> Unhiding rules:\n Empty"
         "\n->Narrowed Pairs:\n->->Original Pair:\n H(x) -> G(f(x))\n->-> Narrowed pairs:\n H(s(x)) -> G(x)", {"H(s(x)) -> G(x)"}},
        {"narrowed below the root", "(F 1) (G 1)", {"a -> b"}, {"F(x) -> G(a)", "G(b) -> F(c)"}, {}, "\n\nNarrowing Processor:\n-> Pairs:\n F(x) -> G(a)\n G(b) -> F(c)\n-> Rules:\n a -> b\n-> Unhiding rules:\n Empty"
         "\n->New variables:\n (VAR x4)\n->Narrowed Pairs:\n->->Original Pair:\n F(x) -> G(a)\n->-> Narrowed pairs:\n F(x4) -> G(b)", {"F(x4) -> G(b)", "G(b) -> F(c)"}},
        // a under a frozen argument is no candidate: the pair qualifies and disappears.
        {"frozen redex", "(F 1) (G)", {"a -> b"}, {"F(x) -> G(a)", "G(b) -> F(c)"}, {}, "\n\nNarrowing Processor:\n-> Pairs:\n F(x) -> G(a)\n G(b) -> F(c)\n-> Rules:\n a -> b\n-> Unhiding rules:\n Empty"
         "\n->Narrowed Pairs:\n->->Original Pair:\n F(x) -> G(a)\n->-> Narrowed pairs:\n Empty", {"G(b) -> F(c)"}},
        // x replacing in G(x) but frozen in F(h(x)).
        {"not strongly conservative", "(F 1) (G 1) (h)", {"a -> b"}, {"F(h(x)) -> G(x)"}, {},
         "\n\nNarrowing Processor Failed", {}},
        {"non-linear right side", "(F 1) (G 1 2) (g 1)", {"g(y) -> y"}, {"F(x) -> G(x, x)"}, {},
         "\n\nNarrowing Processor Failed", {}},
        {"right side meets a left side", "(F 1)", {"a -> b"}, {"F(x) -> F(a)"}, {}, "\n\nNarrowing Processor Failed", {}},
    };
    for (const auto& c : cases) {
        check<NarrProcessor>(c, false);
        check<NarrProcessor>(c, true);  // Linearity and the rest are asked of innermost pairs too.
    }
}

}  // namespace
