/*
 * Checks rewrite systems through their printed text, their debugging text and their accessors.
 * Each test builds small systems from a fixture or by hand, puts them through a step such as
 * relabelling, reversal or attaching a replacement map, and compares the result with exact strings
 * or sets, so spaces and line breaks count. Setters hand back a changed system and leave their
 * argument as it was, which lets one base system serve several variants in a test. Replacement
 * maps lead from plain to context-sensitive systems: they are computed from the left sides,
 * attached to the symbols, and then appear as a section of the printed text.
 */
#include <gtest/gtest.h>

#include "RulesFixture.hpp"
#include "trs/TRSs.hpp"

namespace trs::testing {
namespace {

std::string rendered(const support::Doc& d) { return support::render(d); }

TEST(TRSs, ProofTextOfAPlainSystem) {
    Plain p;
    auto s = plainTRS(p, {p.f_(p.X(), p.Y()) >> p.X(), p.g_(p.X()) >> p.f_(p.X(), p.X())});
    const char* expected =
        "(VAR x y)\n"
        "(RULES\n"
        "f(x,y) -> x\n"
        "g(x) -> f(x,x)\n"
        ")";
    EXPECT_EQ(rendered(pPrint(s)), expected);
    EXPECT_EQ(rendered(pPrintCOPS(s)), expected);
    // The wrapper adds a sort S and a precedence, and neither reaches the text.
    EXPECT_EQ(rendered(pPrint(OSTRS<PTRS>{s, {{Sort{0, "S", {}}}, {}}})), expected);

    // An empty variable set drops the whole VAR line, while an empty rule set still prints its
    // header and closing bracket.
    auto bare = setTRSVariables(std::set<IdVTRS>{}, setTRSRules(std::set<PRule>{}, s));
    EXPECT_EQ(rendered(pPrint(bare)), "(RULES\n)");
    EXPECT_EQ(rendered(pPrint(setTRSLabel(TRSLabel::PAIRS, bare))), "(PAIRS\n)");
    // The A-or-C labels print as their names.
    EXPECT_EQ(rendered(pPrint(Axioms<PTRS>{setTRSLabel(TRSLabel::FAXIOMS, setTRSRules({p.A() >> p.B()}, bare))})),
              "(FAXIOMS\na = b\n)");
    EXPECT_EQ(rendered(pPrint(setTRSLabel(TRSLabel::SRULES, bare))), "(SRULES\n)");

    // Conditions follow the rule after a bar, joined by commas in the order they are given.
    PCTRS c{s.trsSignature, {p.x}, {PCRule{p.g_(p.X()) >> p.X(), {reach(p.X(), p.A()), reach(p.A(), p.X())}}},
            TRSLabel::QPAIRS};
    EXPECT_EQ(rendered(pPrint(c)), "(VAR x)\n(QPAIRS\ng(x) -> x | x ->* a, a ->* x\n)");
    // The user form of a list puts a space after each comma; the debugging form of the same kind
    // of list, tested further down, does not.
    EXPECT_EQ(rendered(support::list(std::vector<TRSLabel>{TRSLabel::PAIRS, TRSLabel::RULES},
                                     [](TRSLabel l) { return pPrint(l); })),
              "[PAIRS, RULES]");
}

TEST(TRSs, ProofTextOfAnOrderSortedSystemLeavesOutItsSorts) {
    Sorted o;
    EXPECT_EQ(rendered(pPrint(o.system())), "(VAR y b)\n(RULES\nplus(0,y) -> y\nnot(not(b)) -> b\n)");
    // The Axioms wrapper alone turns the arrows into equals signs. The label is still RULES here,
    // so the header does not change with it.
    Axioms<Sorted::System> axioms{o.system()};
    EXPECT_EQ(rendered(pPrint(axioms)), "(VAR y b)\n(RULES\nplus(0,y) = y\nnot(not(b)) = b\n)");
    // fmap relabels the system inside the wrapper and wraps it again, so the rules keep their
    // equals signs under the new header.
    auto relabelled = fmap([](const Sorted::System& s) { return setTRSLabel(TRSLabel::EAXIOMS, s); }, axioms);
    EXPECT_EQ(rendered(pPrint(relabelled)), "(VAR y b)\n(EAXIOMS\nplus(0,y) = y\nnot(not(b)) = b\n)");
}

TEST(TRSs, ContextSensitiveAndTheorySections) {
    IdVTRS x{1, "x"}, y{2, "y"};
    using CSym = IdFCS<IdFTRS>;
    // The second part of each symbol is its replacement map, a list of argument positions counted
    // from 1. The constant g has none and prints as a bare (g).
    CSym f{{1, "f", 2}, {1, 2}}, g{{2, "g", 0}, {}};
    using CT = Term<CSym, IdVTRS>;
    // The signature lists defined symbols, constructors and relations, in that order.
    TRS<CSym, IdVTRS> cs{{{f}, {g}, {}}, {x}, {{CT::F(f, {CT::V(x), CT::F(g, {})}), CT::F(g, {})}}, TRSLabel::RULES};
    EXPECT_EQ(rendered(pPrint(cs)),
              "(VAR x)\n(STRATEGY CONTEXTSENSITIVE\n(f 1 2)\n(g)\n)\n(RULES\nf(x,g) -> g\n)");
    // Besides the section name, COPS text differs in the separator: positions are joined with a
    // comma and a space, where the proof text uses a space alone.
    EXPECT_EQ(rendered(pPrintCOPS(cs)), "(VAR x)\n(REPLACEMENT-MAP\n(f 1, 2)\n(g)\n)\n(RULES\nf(x,g) -> g\n)");

    // Order-sorted symbols over the same context-sensitive ones print the same sections.
    using OS = IdFOS<CSym>;
    using OT = Term<OS, IdVTRS>;
    // g is given twice among the constructors below, yet the text has to equal that of cs, which
    // lists it once.
    OS of{f, {}}, og{g, {}};
    TRS<OS, IdVTRS> os{{{of}, {og, og}, {}}, {x}, {{OT::F(of, {OT::V(x), OT::F(og, {})}), OT::F(og, {})}}, TRSLabel::RULES};
    EXPECT_EQ(rendered(pPrintCOPS(os)), rendered(pPrintCOPS(cs)));

    using ASym = IdFAvC<IdFTRS>;
    using AT = Term<ASym, IdVTRS>;
    // Only the AC and C symbols get a THEORY line; s, marked E0, gets none. The symbol times is
    // listed although no rule uses it.
    ASym plus{{1, "plus", 2}, AvC::AC}, times{{2, "times", 2}, AvC::C}, s{{3, "s", 1}, AvC::E0};
    TRS<ASym, IdVTRS> ac{{{plus, times}, {s}, {}},
                         {x, y},
                         {{AT::F(plus, {AT::V(x), AT::F(s, {AT::V(y)})}), AT::F(s, {AT::F(plus, {AT::V(x), AT::V(y)})})}},
                         TRSLabel::RULES};
    EXPECT_EQ(rendered(pPrint(ac)),
              "(VAR x y)\n(THEORY \n(AC plus)\n(C times))\n(RULES\nplus(x,s(y)) -> s(plus(x,y))\n)");
    EXPECT_EQ(rendered(pPrintCOPS(ac)), rendered(pPrint(ac)));
    // The THEORY section is read from the signature, not from the rules: with s as the only symbol
    // left there the section disappears, although plus still occurs in the rule with its AC mark.
    auto plain = setTRSDSymbols(std::set<ASym>{s}, setTRSCSymbols(std::set<ASym>{}, ac));
    EXPECT_EQ(rendered(pPrint(plain)), "(VAR x y)\n(RULES\nplus(x,s(y)) -> s(plus(x,y))\n)");
}

// CSR_04/Ex16_Luc06.trs of the problem collection, built as the reader builds it: order-sorted
// symbols over context-sensitive ones, numbered in order of appearance.
TEST(TRSs, TextsOfAContextSensitiveProblemFromTheCollection) {
    using CSym = IdFOS<IdFCS<IdFTRS>>;
    using CT = Term<CSym, IdVTRS>;
    // From the inside out, each symbol holds its id, name and arity, then its replacement map,
    // then its sort declarations, which are empty here.
    CSym f{{{0, "f", 2}, {1}}, {}}, a{{{1, "a", 0}, {}}, {}}, b{{{2, "b", 0}, {}}, {}};
    IdVTRS X{0, "X"};
    auto F = [](const CSym& s, std::vector<CT> as = {}) { return CT::F(s, std::move(as)); };
    CSym rel{{{3, "_->R_", 2}, {1, 2}}, {}};  // Relation symbols are never listed.
    // Defined symbols and constructors are printed as one sequence in id order, so the constructor
    // a (id 1) comes between the defined f (id 0) and b (id 2).
    TRS<CSym, IdVTRS> s{{{f, b}, {a}, {rel}},
                        {X},
                        {{F(f, {CT::V(X), CT::V(X)}), F(f, {F(a), F(b)})}, {F(b), F(a)}},
                        TRSLabel::RULES};
    EXPECT_EQ(rendered(pPrintCOPS(s)),
              "(VAR X)\n"
              "(REPLACEMENT-MAP\n"
              "(f 1)\n"
              "(a)\n"
              "(b)\n"
              ")\n"
              "(RULES\n"
              "f(X,X) -> f(a,b)\n"
              "b -> a\n"
              ")");
    EXPECT_EQ(rendered(pPrint(s)),
              "(VAR X)\n(STRATEGY CONTEXTSENSITIVE\n(f 1)\n(a)\n(b)\n)\n(RULES\nf(X,X) -> f(a,b)\nb -> a\n)");

    // Its canonical map replaces nothing: no left side has a non-variable argument.
    TRS<IdFTRS, IdVTRS> plain{{{f.osfprev.csfprev, b.osfprev.csfprev}, {a.osfprev.csfprev}, {}}, {X}, {}, TRSLabel::RULES};
    auto P = [](const IdFTRS& g, std::vector<PTerm> as = {}) { return PTerm::F(g, std::move(as)); };
    // osfprev takes off the layer of sort declarations and csfprev the replacement map, which
    // leaves the plain symbols that a canonical map is computed for.
    const IdFTRS &pf = f.osfprev.csfprev, &pa = a.osfprev.csfprev, &pb = b.osfprev.csfprev;
    plain.trsRules = {{P(pf, {PTerm::V(X), PTerm::V(X)}), P(pf, {P(pa), P(pb)})}, {P(pb), P(pa)}};
    // The constant a is on no left side and so has no entry in the map. Such a symbol gets all its
    // positions, which for arity 0 are none, so it prints like b, whose entry is empty.
    EXPECT_EQ(rendered(pPrint(addRepMapTRS(canonicalReplacementMap(plain), plain))),
              "(VAR X)\n(STRATEGY CONTEXTSENSITIVE\n(f)\n(a)\n(b)\n)\n(RULES\nf(X,X) -> f(a,b)\nb -> a\n)");
}

TEST(TRSs, CopsTextRefusesNamesThatWouldChangeItsMeaning) {
    Plain p;
    // Written out as they are, these names would be read as something else: two words, an opened
    // argument list, nothing at all, a rule arrow, or two arguments.
    for (std::string bad : {"a b", "g(", "", "->", "x,y"}) {
        IdFTRS odd{9, bad, 0};
        auto s = plainTRS(p, {p.g_(p.X()) >> PTerm::F(odd, {})});
        EXPECT_EQ(fatalMessage([&] { pPrintCOPS(s); }),
                  "Error (TRS.TRS): The name \"" + bad + "\" cannot be written in COPS text.")
            << bad;
    }
    auto s = plainTRS(p, {p.g_(p.X()) >> p.A()});
    // The VAR section is checked on its own account: the rule still uses the fixture's x, and only
    // the variable set holds the two-word name.
    EXPECT_EQ(fatalMessage([&] { pPrintCOPS(setTRSVariables(std::set<IdVTRS>{{1, "x y"}}, s)); }),
              "Error (TRS.TRS): The name \"x y\" cannot be written in COPS text.");
}

TEST(TRSs, DebuggingForms) {
    // A value-initialised system is complete enough to print: its sets are empty and its label is
    // RULES.
    PTRS empty{};
    const std::string sig = "Signature {defined = fromList [], constructors = fromList [], relations = fromList []}";
    const std::string trs = "TRS {trsSignature = " + sig +
                            ", trsVariables = fromList [], trsRules = fromList [], trsLabel = RULES}";
    EXPECT_EQ(shown(empty), trs);
    // Level 11 is that of a constructor's argument, where a record form needs parentheses. A bare
    // label, tested below, stays without them.
    EXPECT_EQ(support::showAt(11, empty), "(" + trs + ")");
    EXPECT_EQ(shown(PCTRS{}), "CTRS {ctrsSignature = " + sig +
                                  ", ctrsVariables = fromList [], ctrsRules = fromList [], ctrsLabel = RULES}");
    EXPECT_EQ(support::showAt(11, TRSLabel::SRULES), "SRULES");
    EXPECT_EQ(shown(std::vector<TRSLabel>{TRSLabel::PAIRS, TRSLabel::SRULES}), "[PAIRS,SRULES]");
    Sort s{0, "S", {}};
    // The graph has a vertex, but the debugging text shows only the sorts of the order-sorted
    // signature.
    OSTRS<PTRS> os{empty, {{s}, support::Graph(1, {})}};
    const std::string ostrs = "OSTRS {ostrsprev = " + trs + ", ossignature = fromList [Sort {tid = 0, tname = \"S\", tprops = []}]}";
    EXPECT_EQ(shown(os), ostrs);
    EXPECT_EQ(support::showAt(11, os), "(" + ostrs + ")");
    // An order-sorted signature shows as its bare set of sorts and takes no parentheses even at
    // level 11.
    EXPECT_EQ(support::showAt(11, OSSignature{}), "fromList []");
    EXPECT_EQ(shown(Axioms<PTRS>{setTRSLabel(TRSLabel::FAXIOMS, empty)}),
              "Axioms (TRS {trsSignature = " + sig + ", trsVariables = fromList [], trsRules = fromList [], trsLabel = FAXIOMS})");
}

TEST(TRSs, AccessAndEquality) {
    Plain p;
    IdFTRS rel{20, "_->R_", 2};
    auto s = plainTRS(p, {p.g_(p.X()) >> p.X()});
    s = setTRSRels(std::set<IdFTRS>{rel}, s);
    // The relation symbol just added is left out: getTRSSymbols joins only the defined symbols and
    // the constructors.
    EXPECT_EQ(texts(getTRSSymbols(s)), (std::vector<std::string>{"f", "g", "h", "a", "b"}));
    // Replacing one part of the signature must leave the constructors, relations and rules alone,
    // and still make the system unequal to the old one.
    auto changed = setTRSDSymbols(std::set<IdFTRS>{p.h}, s);
    EXPECT_EQ(getTRSCSymbols(changed), getTRSCSymbols(s));
    EXPECT_EQ(getTRSRels(changed), getTRSRels(s));
    EXPECT_EQ(getTRSRules(changed), getTRSRules(s));
    EXPECT_NE(changed, s);
    EXPECT_NE(setTRSLabel(TRSLabel::PAIRS, s), s);

    // The two wrappers differ in their precedence graphs as well as their sorts, so their equality
    // rests on the wrapped system alone.
    OSTRS<PTRS> a{s, {{Sort{0, "A", {}}}, support::Graph(1, {})}};
    OSTRS<PTRS> b{s, {{Sort{1, "B", {}}}, support::Graph()}};
    EXPECT_EQ(a, b);  // Sorts take no part.
    // Accessors of the plain system also work through the wrapper: the label changes inside, and
    // the sorts outside are carried over.
    auto relabelled = setTRSLabel(TRSLabel::PAIRS, a);
    EXPECT_EQ(getTRSLabel(relabelled), TRSLabel::PAIRS);
    EXPECT_EQ(getOSSorts(relabelled), getOSSorts(a));
    EXPECT_EQ(getTRSRules(a), getTRSRules(s));
    auto resorted = setOSSorts(std::set<Sort>{}, a);
    EXPECT_EQ(resorted.ostrsprev, s);
    EXPECT_EQ(getOSPrec(resorted), getOSPrec(a));
}

TEST(TRSs, ReversalAndConversions) {
    Plain p;
    auto s = PTRS{{{p.g}, {p.h}, {}}, {p.x}, {p.g_(p.X()) >> p.h_(p.X())}, TRSLabel::PAIRS};
    // Turning g(x) -> h(x) round makes h the root of a left side, so h becomes defined and g a
    // constructor. The label is kept.
    auto r = reverseTRS(s);
    EXPECT_EQ(texts(getTRSRules(r)), std::vector<std::string>{"h(x) -> g(x)"});
    EXPECT_EQ(getTRSDSymbols(r), std::set<IdFTRS>{p.h});
    EXPECT_EQ(getTRSCSymbols(r), std::set<IdFTRS>{p.g});
    EXPECT_EQ(getTRSLabel(r), TRSLabel::PAIRS);
    // The reversed rule x -> g(x) has a variable on the left and thus no root, so nothing is
    // defined. Every old symbol becomes a constructor, h included, though no rule mentions it.
    auto collapse = reverseTRS(setTRSRules({p.g_(p.X()) >> p.X()}, s));
    EXPECT_TRUE(getTRSDSymbols(collapse).empty());
    EXPECT_EQ(getTRSCSymbols(collapse), (std::set<IdFTRS>{p.g, p.h}));
    // There is one entry for each rule, and a variable left side gives an empty optional instead
    // of being skipped.
    auto roots = lhsRoots(std::set<PRule>{p.g_(p.X()) >> p.X(), p.X() >> p.g_(p.X())}, {});
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0], p.g);
    EXPECT_FALSE(roots[1].has_value());

    PCTRS c{s.trsSignature, {p.x}, {PCRule{p.A() >> p.B(), {reach(p.A(), p.B())}}}, TRSLabel::QPAIRS};
    // The given plain rules take the place of the conditional rule a -> b, while the label comes
    // from the conditional system.
    auto t = toTRS(std::set<PRule>{p.B() >> p.A()}, c);
    EXPECT_EQ(texts(getTRSRules(t)), std::vector<std::string>{"b -> a"});
    EXPECT_EQ(getTRSLabel(t), TRSLabel::QPAIRS);

    Sorted o;
    auto reversedOS = reverseTRS(o.system());
    EXPECT_EQ(getOSSorts(reversedOS).size(), 3u);
    EXPECT_EQ(texts(getTRSRules(reversedOS)), (std::vector<std::string>{"y -> plus(0,y)", "b -> not(not(b))"}));
    using OSym = Sorted::Sym;
    // The template's id is the base for numbering: with id 7, the two relation symbols get 8 and
    // 9.
    auto templ = OSym{{7, "t", 0}, {Sorted::decl({o.nat}, o.nat)}};
    auto rules = emptyTRS<Sorted::Var>(templ, TRSLabel::RULES);
    std::vector<std::string> rels;
    for (const auto& f : getTRSRels(rules)) rels.push_back(f.osfprev.fname + "/" + std::to_string(f.osfprev.fid) + "/" +
                                                          std::to_string(f.osfprev.arity));
    EXPECT_EQ(rels, (std::vector<std::string>{"_->R_/8/2", "_->R*_/9/2"}));
    EXPECT_EQ(getTRSRels(rules).begin()->osfsorts.front().fprops, std::vector<ExtraProperty>{ExtraProperty::MP(2)});
    // Ids are 64-bit: a template beyond 32 bits numbers its relations after its own id.
    auto far = emptyTRS<Sorted::Var>(OSym{{std::int64_t{1} << 40, "t", 0}, {}}, TRSLabel::RULES);
    EXPECT_EQ(getTRSRels(far).begin()->osfprev.fid, (std::int64_t{1} << 40) + 1);
    EXPECT_EQ(getTRSRels(far).rbegin()->osfprev.fid, (std::int64_t{1} << 40) + 2);
    // emptyTRS yields RULES even when given PAIRS, whereas emptyCTRS below keeps the label and
    // names its first relation to go with it.
    EXPECT_EQ(getTRSLabel(emptyTRS<Sorted::Var>(templ, TRSLabel::PAIRS)), TRSLabel::RULES);
    auto pairs = emptyCTRS<Sorted::Var>(templ, TRSLabel::PAIRS);
    EXPECT_EQ(getTRSLabel(pairs), TRSLabel::PAIRS);
    EXPECT_EQ(getTRSRels(pairs).begin()->osfprev.fname, "_->P_");

    CTRS<OSym, Sorted::Var> oc{{{o.plus}, {o.zero}, {}}, {}, {{{Sorted::F(o.plus, {Sorted::F(o.zero), Sorted::V(o.y)}), Sorted::V(o.y)}, {}}}, TRSLabel::RULES};
    // Every symbol receives the full map for its arity: positions 1 and 2 for plus, none for the
    // constant zero.
    auto converted = toCSTRS(oc);
    EXPECT_EQ(getTRSDSymbols(converted).begin()->osfprev.mu, (std::vector<std::int64_t>{1, 2}));
    EXPECT_TRUE(getTRSCSymbols(converted).begin()->osfprev.mu.empty());
    // The terms inside the rules are converted along with the signature, down to the zero nested
    // in plus(0,y).
    EXPECT_EQ(getCTRSRules(converted).begin()->rule.left.args()[0].symbol().osfprev.mu, std::vector<std::int64_t>{});
}

TEST(TRSs, CanonicalReplacementMap) {
    Plain p;
    // f(x,g(y)) -> h(x): f replaces its second argument, g nothing, h (on no left side) all.
    auto s = PTRS{{{p.f}, {p.g, p.h}, {}}, {p.x, p.y}, {p.f_(p.X(), p.g_(p.Y())) >> p.h_(p.X())}, TRSLabel::RULES};
    // A position enters the map when some left side has a non-variable there, and a symbol met
    // without such a position still gets an empty entry, as g does. The right side adds nothing,
    // so h is absent.
    auto mu = canonicalReplacementMap(s);
    EXPECT_EQ(mu, (std::map<IdFTRS, std::vector<std::int64_t>>{{p.f, {2}}, {p.g, {}}}));
    EXPECT_EQ(rendered(pPrint(addRepMapTRS(mu, s))),
              "(VAR x y)\n(STRATEGY CONTEXTSENSITIVE\n(f 2)\n(g)\n(h 1)\n)\n(RULES\nf(x,g(y)) -> h(x)\n)");

    PositionMap<IdFTRS> m;
    // A number counts as a non-variable, so f(3,x) gives position 1. The next rule adds 2 to the
    // same entry, and the variable left side after it adds nothing.
    extractCompRule(m, p.f_(PTerm::IN(3), p.X()) >> p.A());
    extractCompRule(m, p.f_(p.X(), p.g_(p.Y())) >> p.A());
    extractCompRule(m, p.X() >> p.A());
    EXPECT_EQ(m, (PositionMap<IdFTRS>{{p.f, {1, 2}}, {p.g, {}}}));
    // Extraction only adds to the map it is given. The system s contributes f with 2 and g with
    // none, both already present, so running it twice changes nothing.
    auto again = m;
    extractCompTRS(again, s);
    extractCompTRS(again, s);
    EXPECT_EQ(again, m);
    // With an empty map no symbol has an entry, so f falls back to both its positions.
    auto all = addRepMapTRS({}, s);
    EXPECT_EQ(getTRSDSymbols(all).begin()->mu, (std::vector<std::int64_t>{1, 2}));
}

}  // namespace
}  // namespace trs::testing
