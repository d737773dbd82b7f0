// The property-text writers: their exact lines, the edge cases (constants, one-element lists,
// conditions), the names they accept, and the round trip through the model generator's own
// property reader, against a theory that declares the relation symbols the text uses.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "corvane/Framework/Processor/Shared/PropertyTheory.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "quarm/Parser/PROP/TRS/Parser.hpp"
#include "support/Fatal.hpp"
#include "trs/Instances.hpp"

namespace corvane {
namespace {

using namespace corvane::property;

// Each sort has its own id. The theory in the read-back test holds only S, Bool and SSharp, so
// symbols used there must not be declared over Nat.
const trs::Sort sortS{0, "S", {}};
const trs::Sort sortBool{1, "Bool", {}};
const trs::Sort sortSharp{2, "SSharp", {}};
const trs::Sort sortNat{3, "Nat", {}};

// The arity is the number of argument sorts in the first declaration, so overloads must agree on
// it: g gets 2, zero gets 0. No declaration at all also gives 0.
OSSym symbol(std::int64_t id, std::string name, std::vector<trs::FSort<>> decls) {
    std::int64_t arity = decls.empty() ? 0 : static_cast<std::int64_t>(decls.front().finsorts.size());
    return OSSym{trs::IdFTRS{id, std::move(name), arity}, std::move(decls)};
}
// A variable; one without a name prints as "x" and its number.
PTerm var(std::int64_t id, std::string name, const trs::Sort& s) {
    // An empty string becomes an absent name, not a name of length zero. That is what makes var(3,
    // "", sortS) print as x3:S.
    return PTerm::V(OSVar{trs::IdVTRS{id, name.empty() ? trs::Name{} : trs::Name{name}}, s});
}
// Without arguments this builds a constant, as in call(zero).
PTerm call(const OSSym& f, std::vector<PTerm> args = {}) { return PTerm::F(f, std::move(args)); }

// A declaration lists the argument sorts, then the result sort, then extra properties, which are
// empty here.
const OSSym g = symbol(10, "g", {{{sortNat, sortNat}, sortNat, {}}});
const OSSym zero = symbol(11, "zero", {{{}, sortNat, {}}});
// Overloaded on S and Nat, so a writer that works by declaration must give two lines for this one
// symbol.
const OSSym f = symbol(12, "f", {{{sortS}, sortS, {}}, {{sortNat}, sortNat, {}}});
const OSSym a = symbol(13, "a", {{{}, sortS, {}}});
const OSSym bigF = symbol(14, "F", {{{sortS}, sortSharp, {}}});
// Depends on a, which depends on sortS; within one file such constants are initialized from top to
// bottom, so their order must be kept.
const PTerm ta = call(a);

// Underscores in a relation name mark the argument places: "_->N_" is written between its
// arguments with blanks, while a name without them, such as gtrsim, is written as a call. Writers
// that work per sort or per argument give an empty text when there is nothing to work on.
TEST(PropertyWriters, WriteTheirLinesExactly) {
    struct Case {
        std::string name, got, expected;
    };
    // For congruence, each argument place gets its own line in which only that argument changes.
    // The binary g gives two lines: the first turns x1 into y1 and keeps x2, the second turns x2
    // into y2 and keeps x1. Constants have no argument and add no line. Conditions become a
    // parenthesized premise joined by /\, and a rule without conditions has neither premise nor
    // arrow.
    const std::vector<Case> cases = {
        {"arrow", genArrowRel("_->_", "a", "b"), "a -> b"},
        {"needed", genArrowRel("_->N_", "a", "b"), "a ->N b"},
        {"star", genArrowRel("_->*_", "a", "b"), "a ->* b"},
        {"plus", genArrowRel("_->+_", "a", "b"), "a ->+ b"},
        {"pairs", genArrowRel("_->P_", "a", "b"), "a ->P b"},
        {"qpairs", genArrowRel("_->Q_", "a", "b"), "a ->Q b"},
        {"gtrsim", genArrowRel("gtrsim", "a", "b"), "gtrsim(a,b)"},
        {"succeq", genArrowRel("succeq", "a", "b"), "succeq(a,b)"},
        {"sqsupset", genArrowRel("sqsupset", "a", "b"), "sqsupset(a,b)"},
        {"reflexivity, two sorts", genReflexivity({sortS, sortNat}),
         "x:S ->* x:S *** reflexivity\nx:Nat ->* x:Nat *** reflexivity\n"},
        {"compatibility", genCompatibility("gtrsim", "sqsupset", "sqsupset", {sortS}),
         "(gtrsim(x:S,y:S) /\\ sqsupset(y:S,z:S)) => sqsupset(x:S,z:S) *** compatibility.\n"},
        {"compatibility, infix", genCompatibility("_->_", "_->*_", "_->*_", {sortS}),
         "(x:S -> y:S /\\ y:S ->* z:S) => x:S ->* z:S *** compatibility.\n"},
        {"compatibility, no sort", genCompatibility("gtrsim", "succeq", "gtrsim", {}), ""},
        {"inclusion, three", genInclusion("_->P_", {"gtrsim", "succeq", "sqsupset"}, {sortS}),
         "x:S ->P y:S => (gtrsim(x:S,y:S) \\/ succeq(x:S,y:S) \\/ sqsupset(x:S,y:S)) *** inclusion.\n"},
        {"inclusion, one", genInclusion("_->_", {"gtrsim"}, {sortSharp}),
         "x:SSharp -> y:SSharp => (gtrsim(x:SSharp,y:SSharp)) *** inclusion.\n"},
        {"or, two", genOrArrowRel({"gtrsim", "succeq"}, sortS), "gtrsim(x:S,y:S) \\/ succeq(x:S,y:S)"},
        {"congruence, binary", genCongruence("_->_", std::vector<OSSym>{g}),
         "x1:Nat -> y1:Nat => g(x1:Nat,x2:Nat) -> g(y1:Nat,x2:Nat) *** congruence.\n"
         "x2:Nat -> y2:Nat => g(x1:Nat,x2:Nat) -> g(x1:Nat,y2:Nat) *** congruence.\n"},
        {"congruence, constant", genCongruence("_->_", std::vector<OSSym>{zero, a}), ""},
        {"congruence, every declaration", genCongruence("_->N_", std::vector<OSSym>{f}),
         "x1:S ->N y1:S => f(x1:S) ->N f(y1:S) *** congruence.\nx1:Nat ->N y1:Nat => f(x1:Nat) ->N f(y1:Nat) *** congruence.\n"},
        {"replacement", genReplacement("sqsupset", std::vector<PRule>{{call(bigF, {call(f, {var(1, "x", sortS)})}), call(bigF, {var(1, "x", sortS)})}}),
         "sqsupset(F(f(x:S)),F(x:S)) *** replacement.\n"},
        {"replacement, unnamed variable, literal", genReplacement("_->_", std::vector<PRule>{{call(f, {var(3, "", sortS)}), PTerm::IN(12)}}),
         "f(x3:S) -> 12 *** replacement.\n"},
        {"conditional replacement", genReplacement("_->_", std::vector<PCRule>{{{call(f, {var(0, "x", sortS)}), ta},
                                                                              {{trs::CondKind::Reach, var(0, "x", sortS), ta},
                                                                               {trs::CondKind::ReachPlus, ta, var(0, "x", sortS)}}}}),
         "(x:S ->* a /\\ a ->* x:S) => f(x:S) -> a *** replacement.\n"},
        {"conditional rule without conditions", genReplacement("_->N_", std::vector<PCRule>{{{ta, ta}, {}}}), "a ->N a *** replacement.\n"},
    };
    // The row name is the label because some expected texts are empty and would not tell which row
    // failed.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(PropertyWriters, RefuseUnknownRelationsAndConditions) {
    // An unknown relation name is a fatal error, not an empty text, so a mistyped relation cannot
    // silently drop a property.
    EXPECT_EQ(support::fatalMessage([] { genArrowRel("_->R_", "a", "b"); }),
              "Error (Framework.Processor.Termination.QuarmRProcessor): Relation _->R_ not expected.");
    const trs::Cond<PTerm> join{trs::CondKind::Join, ta, ta};
    // A Join condition has no counterpart in the property text. expressibleCond has to be asked
    // first, because writing such a condition ends in a fatal error.
    EXPECT_FALSE(expressibleCond(join));
    EXPECT_TRUE(expressibleCond(trs::Cond<PTerm>{trs::CondKind::ReachPlus, ta, ta}));
    // Checks only that the call fails, not the wording of its message.
    EXPECT_NE(support::fatalMessage([&] { genReplacementCond(join); }), "<no error>");
}

TEST(PropertyWriters, ReadableNames) {
    struct Case {
        std::string name;
        bool readable;
    };
    // Accepted names start with a letter and go on with letters, digits, underscores or quotes.
    // The words true and false are refused although they have that shape, since they would read as
    // truth values. The sequences *** and --- start comments in Maude syntax, so a name holding
    // them would cut its line short.
    const Case cases[] = {
        {"f", true},       {"fSNonEmpty", true}, {"x12", true},   {"a_b'", true}, {"", false},
        {"true", false},   {"false", false},     {"1a", false},   {"_+_", false}, {"a***", false},
        {"a---b", false},  {"u43", true},        {"\xc3\xa9", false}, {"a b", false}, {"#F", false},
    };
    for (const auto& c : cases) EXPECT_EQ(readableName(c.name), c.readable) << c.name;
    // The first variable has no name and prints as x3 from its id, exactly like the second, which
    // is really named x3.
    const PTerm x3{var(3, "", sortS)}, named{var(4, "x3", sortS)}, other{var(5, "y", sortS)};
    const PTerm t1 = call(g, {x3, other}), t2 = call(g, {named, other}), t3 = call(g, {x3, x3});
    EXPECT_TRUE(readableTerms(std::vector<const PTerm*>{&t1}));
    // Using the same variable twice is no clash; only different variables with the same printed
    // name are.
    EXPECT_TRUE(readableTerms(std::vector<const PTerm*>{&t3}));
    // x3 (unnamed, id 3) and the variable named x3 print alike: one rule must not hold both.
    EXPECT_FALSE(readableTerms(std::vector<const PTerm*>{&t1, &t2}));
}

// The lines read back through the model generator's property reader, one conjunct each, over a
// theory that declares gtrsim, succeq, sqsupset and the relation symbols ->P, ->Q and ->N; without
// the symbol ->P the same text is a parse error.
TEST(PropertyWriters, ReadBackThroughThePropertyReader) {
    // Each relation is declared on pairs of SSharp and on pairs of S, both with result Bool, so
    // the text can relate F-terms as well as plain terms.
    auto rel = [](std::int64_t id, std::string name, std::vector<trs::ExtraProperty> props) {
        return symbol(id, std::move(name), {{{sortSharp, sortSharp}, sortBool, props}, {{sortS, sortS}, sortBool, props}});
    };
    // The text also uses -> and ->*, which are not in this set; only the relations listed here
    // have to be declared as symbols.
    const std::set<OSSym> relations{rel(20, "gtrsim", {}), rel(21, "succeq", {}),
                                    rel(22, "sqsupset", {trs::ExtraProperty::MP(1), trs::ExtraProperty::WellFounded()}),
                                    rel(23, "_->P_", {}), rel(24, "_->Q_", {}), rel(25, "_->N_", {})};
    // Builds the theory anew for a given set of relations, so the same text can be read with and
    // without one of them. The system has no rules; the relations go into the constructors and
    // into the third symbol set.
    auto theoryWith = [&](const std::set<OSSym>& rels) {
        // f is declared here on S alone, because the shared f also uses Nat, which is not among
        // the sorts of this theory.
        std::set<OSSym> constructors{a, bigF, symbol(12, "f", {{{sortS}, sortS, {}}})};
        constructors.insert(rels.begin(), rels.end());
        trs::TRS<OSSym, OSVar> base{{{}, constructors, rels}, {OSVar{trs::IdVTRS{1, "x"}, sortS}}, {}, trs::TRSLabel::RULES};
        return trs::toMaude(OSPlainTRS{base, trs::OSSignature{std::set<trs::Sort>{sortS, sortBool, sortSharp}, support::Graph(3, {})}});
    };
    const OSSym f1 = symbol(12, "f", {{{sortS}, sortS, {}}});
    const PTerm x = var(1, "x", sortS);
    const std::vector<trs::Sort> pairSorts{sortSharp};
    // With one sort in each list, every compatibility, inclusion and reflexivity call gives one
    // line. That makes 4 compatibility, 4 inclusion, 1 reflexivity, 3 congruence and 5 replacement
    // lines, 17 in all.
    const std::string text =
        genCompatibility("gtrsim", "sqsupset", "sqsupset", pairSorts) + genCompatibility("succeq", "sqsupset", "sqsupset", pairSorts) +
        genCompatibility("gtrsim", "succeq", "gtrsim", pairSorts) + genInclusion("_->_", {"gtrsim"}, pairSorts) +
        genInclusion("_->P_", {"gtrsim", "succeq", "sqsupset"}, pairSorts) + genInclusion("_->Q_", {"gtrsim", "succeq", "sqsupset"}, pairSorts) +
        genInclusion("_->N_", {"gtrsim"}, pairSorts) + genReflexivity({sortS}) + genCompatibility("_->_", "_->*_", "_->*_", {sortS}) +
        genCongruence("_->_", std::vector<OSSym>{f1, bigF}) + genCongruence("_->N_", std::vector<OSSym>{f1}) +
        genReplacement("_->_", std::vector<PRule>{{call(f1, {x}), x}}) +
        genReplacement("_->N_", std::vector<PCRule>{{{call(f1, {x}), ta}, {{trs::CondKind::Reach, x, ta}}}}) +
        genReplacement("_->P_", std::vector<PRule>{{call(bigF, {call(f1, {x})}), call(bigF, {x})}}) +
        genReplacement("_->Q_", std::vector<PRule>{{call(bigF, {ta}), call(bigF, {ta})}}) +
        genReplacement("sqsupset", std::vector<PRule>{{call(bigF, {call(f1, {x})}), call(bigF, {x})}});
    // Each property ends in one line break, so counting breaks gives the number of properties
    // without fixing it by hand.
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';

    auto read = quarm::prop::propToFormula(theoryWith(relations), text);
    // This has to stop the test on failure: the std::get below would throw if the result held a
    // parse error.
    ASSERT_TRUE(std::holds_alternative<quarm::prop::PropFormula>(read)) << std::get<support::parse::ParseError>(read).show();
    const std::size_t conjuncts = fol::getAndFormulae(std::get<quarm::prop::PropFormula>(read)).size();
    // Equal counts show that each line was read as one conjunct, neither split in two nor merged
    // with its neighbour.
    EXPECT_EQ(conjuncts, lines);

    // Without its parentheses a compatibility premise reads as A /\ (B => C): two conjuncts.
    auto bare = quarm::prop::propToFormula(
        theoryWith(relations), "gtrsim(x:SSharp,y:SSharp) /\\ sqsupset(y:SSharp,z:SSharp) => sqsupset(x:SSharp,z:SSharp)");
    // Parsing succeeds here, which is why a lost pair of parentheses would go unnoticed without
    // the count: the text is valid but means something else.
    ASSERT_TRUE(std::holds_alternative<quarm::prop::PropFormula>(bare));
    EXPECT_EQ(fol::getAndFormulae(std::get<quarm::prop::PropFormula>(bare)).size(), 2u);

    std::set<OSSym> withoutP = relations;
    // Erases from a copy by an identically built symbol. If nothing were removed, the text would
    // parse and the check below would fail.
    withoutP.erase(rel(23, "_->P_", {}));
    EXPECT_TRUE(std::holds_alternative<support::parse::ParseError>(quarm::prop::propToFormula(theoryWith(withoutP), text)));
}

// The sizes the model-generator steps bound a property by: its nodes, and the factors of its
// polynomials multiplied out, the sum of the depths of its nodes (a root at depth 1), which grows
// with the square of a chain's length.
TEST(PropertyWriters, SizesOfTheTerms) {
    const PTerm x = var(1, "x", sortNat);
    PTerm chain = call(a);
    // Wraps the constant 10,000 times in f, giving 10,001 nodes with one node at each depth.
    for (int i = 0; i < 10000; ++i) chain = call(f, {chain});
    struct Case {
        const char* name;
        std::vector<PTerm> terms;
        std::size_t nodes, pathLength;
    };
    // The path length adds up node depths. For g(x,zero) that is 1 + 2 + 2 = 5, for f(f(a)) it is
    // 1 + 2 + 3 = 6, and both terms together give 11. A chain of n nodes gives n(n+1)/2, here
    // 50,015,001 for 10,001 nodes.
    const std::vector<Case> cases{
        {"a variable", {x}, 1, 1},
        {"a constant", {call(zero)}, 1, 1},
        {"flat", {call(g, {x, call(zero)})}, 3, 5},
        {"nested", {call(f, {call(f, {call(a)})})}, 3, 6},
        {"two terms add up", {call(g, {x, call(zero)}), call(f, {call(f, {call(a)})})}, 6, 11},
        {"a chain 10,001 long", {chain}, 10001, std::size_t{10001} * 10002 / 2},
    };
    for (const auto& c : cases) {
        std::vector<const PTerm*> ts;
        // Binding by reference matters: the stored address points into c.terms, whereas a copied
        // loop variable would leave a dangling pointer.
        for (const auto& t : c.terms) ts.push_back(&t);
        EXPECT_EQ(termNodes(ts), c.nodes) << c.name;
        EXPECT_EQ(termPathLength(ts), c.pathLength) << c.name;
    }
}

}  // namespace
}  // namespace corvane
