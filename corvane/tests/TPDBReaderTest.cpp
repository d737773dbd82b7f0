// The TPDB reader past its grammar: the kind of problem each combination of sections gives, the
// symbols, profiles, numbering and flavours of the signature, the replacement of names by
// identifiers, and the fatal errors of all three.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/Parser/TPDB/Parser.hpp"
#include "corvane/Parser/TPDB/TRS/Parser.hpp"
#include "support/Doc.hpp"
#include "support/Fatal.hpp"
#include "support/Show.hpp"
#include "trs/TRSs.hpp"
#include "suite/Collection.hpp"

namespace {

using namespace corvane;
using namespace corvane::tpdb;

// The entries are looked up by the index of the problem variant, so they must stand in the order
// of its alternatives. A new kind put in the middle of the variant needs its name at the same
// place here, or the later kinds are reported under wrong names.
constexpr const char* kindNames[] = {"MRewriting",     "MIRewriting",    "MCRewriting",    "MORewriting",
                                     "MCSRewriting",   "MICSRewriting",  "MOSRewriting",   "MAvCRewriting",
                                     "MTermProblem",   "MITermProblem",  "MCTermProblem",  "MCSTermProblem",
                                     "MICSTermProblem", "MAvCTermProblem"};

// A parse error is recorded as a failure of the running test and an empty problem is returned, so
// loops over tables go on with their next case. Fatal errors are not caught here; tests that
// expect one use fatalOf.
TPDBProblem read(std::string_view text) {
    auto r = readTPDB(text);
    if (auto* e = std::get_if<support::parse::ParseError>(&r)) {
        ADD_FAILURE() << "parse error " << e->show() << " in " << text;
        return {};
    }
    return std::get<TPDBProblem>(std::move(r));
}

// Runs the reader for its fatal error alone. A returned parse error is dropped and counts as no
// fatal error, so the caller's comparison then fails on the text "<no error>".
std::string fatalOf(std::string_view text) {
    return support::fatalMessage([&] { (void)readTPDB(text); });
}

// The kind, the scheme and (for conditional rewriting) the property.
std::string kindOf(std::string_view text) {
    // The kind comes from the index of the variant. The scheme is read by a visitor, because the
    // alternatives have different types, and the property is added for those alternatives that
    // have such a member.
    TPDBProblem p = read(text);
    std::string out = kindNames[p.problem.index()];
    std::visit(
        [&](const auto& m) {
            out += " " + support::show(m.problem.scheme);
            if constexpr (requires { m.problem.property; }) out += " " + support::show(m.problem.property);
        },
        p.problem);
    return out;
}

// A symbol's identifier, user name, arity and sort declarations: "2 f/1 S->S".
template <class F>
std::string plainPart(const trs::IdFOS<F>& f) {
    // After this prefix each sort declaration adds its argument sorts with commas between them,
    // then the arrow and the result sort. The last comma is removed just when there was an
    // argument sort: for a constant, pop_back would eat the blank, and "3 a/0 ->S" would lose it.
    // Properties are left out when there are none.
    std::string out = std::to_string(trs::getId(f)) + " " + trs::getName(f) + "/" + std::to_string(trs::getFArity(f));
    for (const auto& d : f.osfsorts) {
        out += " ";
        for (const auto& s : d.finsorts) out += s.tname + ",";
        if (!d.finsorts.empty()) out.pop_back();
        out += "->" + d.foutsort.tname;
        if (!d.fprops.empty()) out += " " + support::show(d.fprops);
    }
    return out;
}
// The overload is chosen by the flavour of the symbol, and each flavour adds what the others lack:
// the replacement positions mu, or the theory attribute. The unsorted one prints no declarations.
std::string describe(const OSSym& f) { return plainPart(f); }
std::string describe(const OSCSSym& f) { return plainPart(f) + " mu" + support::show(f.osfprev.mu); }
std::string describe(const OSAvCSym& f) {
    static const char* names[] = {"A", "C", "AC", "E0"};
    // The attribute is used as an index, so the order of the four names has to match the values of
    // the enumeration.
    return plainPart(f) + " " + names[static_cast<int>(f.osfprev.avc)];
}
std::string describe(const trs::IdFTRS& f) { return std::to_string(f.fid) + " " + f.fname + "/" + std::to_string(f.arity); }

// Keeps the order of the set, so the expected lists check the order of the symbols as well as
// their contents.
template <class Set>
std::vector<std::string> describeAll(const Set& s) {
    std::vector<std::string> out;
    for (const auto& f : s) out.push_back(describe(f));
    return out;
}

// Conditional and plain systems are read through different accessors, and if constexpr compiles
// the one that fits the system. Each rule ends with a semicolon and a blank, the last one
// included, so a system without rules gives the empty string.
template <class Sys>
std::string rulesText(const Sys& s) {
    std::string out;
    if constexpr (trs::HasCRules<Sys>) {
        for (const auto& r : trs::getCTRSRules(s)) out += support::render(pPrint(r)) + "; ";
    } else {
        for (const auto& r : trs::getTRSRules(s)) out += support::render(pPrint(r)) + "; ";
    }
    return out;
}

using V = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------
// The kinds

TEST(TPDBReaderKinds, SectionsDecideTheKind) {
    struct Case {
        std::string_view text, kind;
    };
    // Several sections can compete, and the table fixes which wins. A theory that names a symbol
    // comes before strategies, pairs and conditions; INNERMOST comes before OUTERMOST. Empty
    // sections such as (PAIRS) or (THEORY (AC)) count as absent, QPAIRS without PAIRS make no
    // problem with pairs, and a condition on a weak rule does not make the system conditional.
    // With CHECK-TERMINATION the scheme also depends on the variables: y on the right of f(x) -> y
    // does not occur on the left, which gives Black.
    const Case cases[] = {
        {"(VAR x)(RULES f(x) -> x)", "MRewriting (M,A)"},
        {"(VAR x)(RULES f(x) -> x)(STRATEGY INNERMOST)", "MIRewriting (M,A)"},
        {"(VAR x)(RULES f(x) -> x)(STRATEGY OUTERMOST)", "MORewriting (M,A)"},
        {"(VAR x)(RULES f(x) -> x)(STRATEGY OUTERMOST)(STRATEGY INNERMOST)", "MIRewriting (M,A)"},
        {"(VAR x)(RULES f(x) -> x)(PAIRS F(x) -> G(x))", "MTermProblem (A,A)"},
        {"(VAR x)(RULES f(x) -> x)(PAIRS F(x) -> G(x))(STRATEGY INNERMOST)", "MITermProblem (A,A)"},
        {"(VAR x)(RULES f(x) -> x)(PAIRS F(x) -> G(x))(STRATEGY OUTERMOST)", "MTermProblem (A,A)"},
        {"(VAR x)(RULES f(x) -> x | x -> a)", "MCRewriting (M,A) OTermination"},
        {"(VAR x)(RULES f(x) -> x | x -> a)(CHECK-TERMINATION)", "MCRewriting (A,A) Termination"},
        {"(VAR x y)(RULES f(x) -> y | x -> y)(CHECK-TERMINATION)", "MCRewriting (Black,A) Termination"},
        {"(VAR x)(RULES f(x) ->= x | x -> a)", "MRewriting (M,A)"},
        {"(VAR x)(RULES f(x) -> x | x -><- a)(STRATEGY INNERMOST)", "MCRewriting (M,A) OTermination"},
        {"(VAR x)(RULES f(x) -> x)(PAIRS F(x) -> G(x))(QPAIRS F(x) -> H(x))", "MCTermProblem (A,A)"},
        {"(VAR x)(RULES f(x) -> x)(PAIRS F(x) -> G(x) | x -> a)", "MCTermProblem (A,A)"},
        {"(VAR x)(RULES f(x) -> x | x -> a)(PAIRS F(x) -> G(x))", "MCTermProblem (A,A)"},
        {"(VAR x)(RULES f(x) -> x)(QPAIRS F(x) -> H(x))", "MRewriting (M,A)"},
        {"(VAR x)(RULES f(x) -> x)(PAIRS)", "MRewriting (M,A)"},
        {"(VAR x)(THEORY (AC plus))(RULES plus(x,x) -> x)", "MAvCRewriting (M,A)"},
        {"(VAR x)(THEORY (C plus))(RULES plus(x,x) -> x | x -> a)(PAIRS F(x) -> G(x))(STRATEGY CONTEXTSENSITIVE (plus 1))",
         "MAvCRewriting (M,A)"},
        {"(VAR x)(THEORY (AC))(RULES f(x) -> x)", "MRewriting (M,A)"},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(STRATEGY INNERMOST)(RULES f(x) -> x)", "MICSRewriting (M,A)"},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> x)", "MCSRewriting (M,A)"},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE)(RULES f(x) -> x)", "MRewriting (M,A)"},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> x | x -> a)", "MCSRewriting (M,A)"},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> x)(PAIRS F(x) -> G(x))", "MCSTermProblem (A,A)"},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(STRATEGY INNERMOST)(RULES f(x) -> x)(PAIRS F(x) -> G(x))",
         "MICSTermProblem (A,A)"},
        {"(RULES a -> b)(COMMENT the rules (of a) \"file\")", "MRewriting (M,A)"},
    };
    for (const auto& c : cases) EXPECT_EQ(kindOf(c.text), c.kind) << c.text;
}

TEST(TPDBReaderKinds, ParseErrorsAreReturnedNotRaised) {
    // The arrow is part of the name x->y, so this text is a plain syntax error. It has to come
    // back as the first alternative, where the caller can print it with its place, and not end in
    // a fatal error.
    auto r = parseTPDB("(RULES x->y)");
    ASSERT_EQ(r.index(), 0u);
    EXPECT_EQ(std::get<0>(r).show(), "(line 1, column 12):\nunexpected \")\"\nexpecting \"(\", \"->\" or \"->=\"");
    auto ok = parseTPDB("(RULES a -> b)");
    // A fatal assertion is needed, because std::get on the next line would throw if the text had
    // been refused.
    ASSERT_EQ(ok.index(), 1u);
    EXPECT_EQ(std::get<1>(ok).index(), 0u);
}

TEST(TPDBReaderKinds, FatalErrors) {
    struct Case {
        std::string_view text, message;
    };
    // The arity message names one symbol and lists its arities in ascending order: f written with
    // 1, 3 and 0 arguments gives "0, 1 and 3". In a -> b(a(b)) both a and b clash, and a is the
    // one reported. The occurrences are gathered over conditions, PAIRS, QPAIRS and UNHRULES too,
    // so a clash between two sections is found like one inside a rule. Theory names are
    // case-sensitive, so ac is not AC.
    const Case cases[] = {
        {"(VAR x)(THEORY (ACU plus))(RULES plus(x,x) -> x)", "Problem not supported"},
        {"(THEORY (AC f) (ACU g))(RULES x -> a)", "Problem not supported"},  // Before every other check.
        {"(THEORY (ac plus))(RULES a -> b)", "Problem not supported"},
        {"(VAR x)(RULES x -> a)",
         "Error (Parser.TPDB.Parser): a rule of the RULES section has the variable x as its left-hand side"},
        {"(VAR x)(RULES f(x) -> a)(PAIRS x -> F(x))",
         "Error (Parser.TPDB.Parser): a rule of the PAIRS section has the variable x as its left-hand side"},
        {"(VAR x)(RULES f(x) -> a)(PAIRS F(x) -> F(x))(QPAIRS x -> F(x))",
         "Error (Parser.TPDB.Parser): a rule of the QPAIRS section has the variable x as its left-hand side"},
        {"(VAR x)(RULES f(x) -> a)(UNHRULES x -> a)",
         "Error (Parser.TPDB.Parser): a rule of the UNHRULES section has the variable x as its left-hand side"},
        {"(VAR x)(RULES x -> a)(STRATEGY OUTERMOST)",
         "Error (Parser.TPDB.Parser): a rule of the RULES section has the variable x as its left-hand side"},
        // A name is one symbol of one arity, whichever section or kind writes it otherwise.
        {"(VAR x)(RULES f(x,x) -> f(x))", "Error (Parser): Symbol \"f\" is used with different arities: 1 and 2."},
        {"(VAR x y)(RULES f(x) -> f(x, y))", "Error (Parser): Symbol \"f\" is used with different arities: 1 and 2."},
        {"(VAR x)(RULES g(f(x)) -> g(f(x,x,x), f))",
         "Error (Parser): Symbol \"f\" is used with different arities: 0, 1 and 3."},
        {"(RULES a -> b(a(b)))", "Error (Parser): Symbol \"a\" is used with different arities: 0 and 1."},
        {"(VAR x)(RULES f(x) -> a)(PAIRS F(x) -> F(x,x))",
         "Error (Parser): Symbol \"F\" is used with different arities: 1 and 2."},
        {"(VAR x)(RULES f(x) -> a)(PAIRS F(x) -> G(x))(QPAIRS G(x) -> f(x,x))",
         "Error (Parser): Symbol \"f\" is used with different arities: 1 and 2."},
        {"(VAR x)(RULES f(x) -> a | f(x,x) -> a)", "Error (Parser): Symbol \"f\" is used with different arities: 1 and 2."},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x,x) -> f(x))",
         "Error (Parser): Symbol \"f\" is used with different arities: 1 and 2."},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> a)(PAIRS F(x) -> F(x))(UNHRULES g(x) -> g(x,x))",
         "Error (Parser): Symbol \"g\" is used with different arities: 1 and 2."},
        {"(VAR x)(STRATEGY INNERMOST)(RULES f(x,x) -> f(x))",
         "Error (Parser): Symbol \"f\" is used with different arities: 1 and 2."},
        {"(VAR x)(STRATEGY OUTERMOST)(RULES f(x,x) -> f(x))",
         "Error (Parser): Symbol \"f\" is used with different arities: 1 and 2."},
        {"(VAR x)(THEORY (AC f))(RULES f(x,x) -> f(x))",
         "Error (Parser): Symbol \"f\" is used with different arities: 1 and 2."},
    };
    for (const auto& c : cases) EXPECT_EQ(fatalOf(c.text), c.message) << c.text;
}

// ---------------------------------------------------------------------------------------------
// Symbols and variables

TEST(TPDBReaderSignature, VariablesInFileOrderOnce) {
    // x and y are declared again later, once in the same section and once in the next. The first
    // place counts, so z gets 3 and not a number after the repetitions. Number 0 belongs to the
    // reader's own variable, whose underscore has been sanitised to u95.
    TPDBProblem p = read("(VAR x y x)(RULES f(x) -> y)(VAR z y)");
    const auto& vars = std::get<MRewriting>(p.problem).problem.R.ostrsprev.trsVariables;
    std::vector<std::string> got;
    for (const auto& v : vars) got.push_back(std::to_string(trs::getId(v)) + " " + trs::getName(v) + ":" + v.vsort.tname);
    EXPECT_EQ(got, (V{"0 vu95NonEmpty:S", "1 x:S", "2 y:S", "3 z:S"}));
}

TEST(TPDBReaderSignature, NumberingOfAPlainSystem) {
    // One count runs through the whole signature: relations take 0 and 1, the defined f takes 2,
    // and the constructors follow in alphabetical order, with the reader's own constant fSNonEmpty
    // between a and g.
    TPDBProblem p = read("(VAR x)(RULES f(x) -> g(x, a))");
    const auto& r = std::get<MRewriting>(p.problem).problem.R;
    const auto& sig = r.ostrsprev.trsSignature;
    EXPECT_EQ(describeAll(sig.relations), (V{"0 _->*_/2 S,S->Bool [MP (Just 2)]", "1 _->_/2 S,S->Bool [MP (Just 2)]"}));
    EXPECT_EQ(describeAll(sig.defined), (V{"2 f/1 S->S"}));
    EXPECT_EQ(describeAll(sig.constructors), (V{"3 a/0 ->S", "4 fSNonEmpty/0 ->S", "5 g/2 S,S->S"}));
    EXPECT_EQ(rulesText(r), "f(x) -> g(x,a); ");
    std::vector<std::string> sorts;
    // Identifier, name and number of properties are written without blanks, so "0S2" is the sort S
    // with identifier 0 and two properties.
    for (const auto& s : r.ossignature.ossorts) sorts.push_back(std::to_string(s.tid) + s.tname + support::show(s.tprops.size()));
    EXPECT_EQ(sorts, (V{"0S2", "1Bool2"}));
    // The precedence graph has one node for each of the two sorts and no edge, so neither sort is
    // below the other.
    EXPECT_EQ(r.ossignature.osprec, support::Graph(2, {}));
}

TEST(TPDBReaderSignature, PairsNumberTheirRelationsAndSharpProfiles) {
    // With pairs the rules and the pairs get separate signatures, numbered by one common count.
    // Identifiers therefore have gaps within one signature: R has the relations 0 and 3, and P has
    // 1.
    TPDBProblem p = read("(VAR x)(RULES f(x) -> g(x, a))(PAIRS F(x) -> G(x))");
    const auto& t = std::get<MTermProblem>(p.problem).problem;
    const auto& rsig = t.R.ostrsprev.trsSignature;
    const auto& psig = t.P.ostrsprev.trsSignature;
    EXPECT_EQ(describeAll(rsig.relations), (V{"0 _->*_/2 S,S->Bool [MP (Just 2)]", "3 _->_/2 S,S->Bool [MP (Just 2)]"}));
    EXPECT_EQ(describeAll(psig.relations), (V{"1 _->P_/2 S,S->Bool [MP (Just 2)]"}));
    // Defined: F (sharp) 4, f 5; constructors: G (sharp) 6, a 7, fSNonEmpty 8, g 9.
    EXPECT_EQ(describeAll(rsig.defined), (V{"5 f/1 S->S"}));
    // A symbol at the root of a pair's side has the result sort SSharp, while its arguments keep
    // S. Upper-case F is numbered before f because the names are compared by character code.
    EXPECT_EQ(describeAll(psig.defined), (V{"4 F/1 S->SSharp"}));
    EXPECT_EQ(describeAll(rsig.constructors),
              (V{"6 G/1 S->SSharp", "7 a/0 ->S", "8 fSNonEmpty/0 ->S", "9 g/2 S,S->S"}));
    // The constructors are the same set in both systems. G occurs in the pair alone and is still
    // listed in R, so a change to the constructors of one signature must be made in the other as
    // well.
    EXPECT_EQ(psig.constructors, rsig.constructors);
    EXPECT_EQ(rulesText(t.P), "F(x) -> G(x); ");
    EXPECT_EQ(t.P.ostrsprev.trsLabel, trs::TRSLabel::PAIRS);
    // The third sort beside S and Bool goes with the SSharp profiles of the pairs; the plain
    // system above has two.
    EXPECT_EQ(t.P.ossignature.ossorts.size(), 3u);
    EXPECT_EQ(t.P.ossignature.osprec, support::Graph(3, {}));
}

TEST(TPDBReaderSignature, VariableNamesWithArgumentsAreSymbols) {
    // The same name is used in two ways here: x(a) has an argument and is read as a function
    // symbol of arity 1, while the bare x on the right stays the declared variable. Neither use is
    // an error.
    TPDBProblem p = read("(VAR x)(RULES f(x(a)) -> x)");
    const auto& sig = std::get<MRewriting>(p.problem).problem.R.ostrsprev.trsSignature;
    EXPECT_EQ(describeAll(sig.constructors), (V{"3 a/0 ->S", "4 fSNonEmpty/0 ->S", "5 x/1 S->S"}));
}

// Two names of the file, or a name of the file and one of the reader's own, never become one
// symbol or variable: the later one gets its sanitised form followed by a number, and every
// other name keeps its form.
TEST(TPDBReaderSignature, DistinctNamesStayDistinct) {
    struct Case {
        std::string_view text;
        V symbols;  // Defined, then constructors.
        V variables;
    };
    // The first name in the file to reach a sanitised form keeps it. In the first case a_b becomes
    // au95b, so the au95b written later becomes au95b1. With a_b, au95b and a_b1 the third would
    // also be au95b1, which is taken, and gets au95b11. The identifiers follow the names as the
    // file writes them: a_b1 sorts before au95b, so au95b11 has 4 and au95b1 has 5.
    const Case cases[] = {
        {"(RULES a_b -> c f(c) -> f(au95b))", {"2 au95b/0", "3 f/1", "4 au95b1/0", "5 c/0", "6 fSNonEmpty/0"}, {"vu95NonEmpty"}},
        {"(RULES f(au95b) -> f(a_b) a_b -> c)", {"2 au95b1/0", "3 f/1", "4 au95b/0", "5 c/0", "6 fSNonEmpty/0"}, {"vu95NonEmpty"}},
        {"(RULES 0 -> c f(c) -> f(num0))", {"2 num0/0", "3 f/1", "4 c/0", "5 fSNonEmpty/0", "6 num01/0"}, {"vu95NonEmpty"}},
        {"(RULES true -> c f(c) -> f(ftrue) f(+) -> u43)",
         {"2 f/1", "3 ftrue/0", "4 u43/0", "5 c/0", "6 fSNonEmpty/0", "7 ftrue1/0", "8 u431/0"}, {"vu95NonEmpty"}},
        // A name whose form an earlier fresh name holds gets a fresh one too.
        {"(RULES f(a_b, au95b) -> a_b1)", {"2 f/2", "3 au95b/0", "4 au95b11/0", "5 au95b1/0", "6 fSNonEmpty/0"}, {"vu95NonEmpty"}},
        {"(VAR x_1 xu951)(RULES g(x_1, xu951) -> f(x_1, xu951))",
         {"2 g/2", "3 f/2", "4 fSNonEmpty/0"}, {"vu95NonEmpty", "xu951", "xu9511"}},
        // The reader's constant and variable yield their names to the file's.
        {"(RULES f(a) -> f(v_NonEmpty))", {"2 f/1", "3 a/0", "4 fSNonEmpty/0", "5 vu95NonEmpty/0"}, {"vu95NonEmpty1"}},
        {"(RULES f(fSNonEmpty) -> f(a))", {"2 f/1", "3 a/0", "4 fSNonEmpty/0", "5 fSNonEmpty1/0"}, {"vu95NonEmpty"}},
        {"(VAR v_NonEmpty)(RULES f(v_NonEmpty) -> a)", {"2 f/1", "3 a/0", "4 fSNonEmpty/0"}, {"vu95NonEmpty1", "vu95NonEmpty"}},
    };
    for (const auto& c : cases) {
        TPDBProblem p = read(c.text);
        const auto& r = std::get<MRewriting>(p.problem).problem.R.ostrsprev;
        V symbols, variables;
        // Defined symbols come before constructors in the list, as their identifiers do, so each
        // expected list reads in ascending order.
        for (const auto& set : {r.trsSignature.defined, r.trsSignature.constructors})
            for (const auto& f : set) symbols.push_back(std::to_string(trs::getId(f)) + " " + trs::getName(f) + "/" + std::to_string(trs::getFArity(f)));
        for (const auto& v : r.trsVariables) variables.push_back(trs::getName(v));
        EXPECT_EQ(symbols, c.symbols) << c.text;
        EXPECT_EQ(variables, c.variables) << c.text;
    }
    // The rules name the symbols they were written with.
    TPDBProblem p = read("(RULES a_b -> c f(c) -> f(au95b))");
    // The symbol tables alone would not show a mix-up. If the rules were resolved by sanitised
    // name, both a_b and au95b would find the same symbol, and the second rule would end in
    // f(au95b).
    EXPECT_EQ(rulesText(std::get<MRewriting>(p.problem).problem.R), "au95b -> c; f(c) -> f(au95b1); ");
    TPDBProblem q = read("(VAR x_1 xu951)(RULES g(x_1, xu951) -> f(x_1, xu951))");
    EXPECT_EQ(rulesText(std::get<MRewriting>(q.problem).problem.R), "g(xu951,xu9511) -> f(xu951,xu9511); ");
    // Unsorted too.
    TPDBProblem o = read("(STRATEGY OUTERMOST)(RULES a_b -> c f(c) -> f(au95b))");
    // The outermost kind has symbols without sorts, so the renaming has to hold on that way as
    // well.
    EXPECT_EQ(rulesText(std::get<MORewriting>(o.problem).problem.R), "au95b -> c; f(c) -> f(au95b1); ");
}

TEST(TPDBReaderSignature, WeakRulesArePlainRules) {
    // The same weak rule is read once without a strategy and once as innermost. Its condition must
    // vanish and its arrow become an ordinary one in both.
    for (std::string_view text : {"(VAR x)(RULES f(x) ->= g(x) | x -> a)", "(VAR x)(RULES f(x) ->= g(x) | x -> a)(STRATEGY INNERMOST)"}) {
        TPDBProblem p = read(text);
        std::visit(
            [&](const auto& m) {
                // The branch is chosen at compile time by the member that a plain system has. A
                // problem of a conditional kind falls into the other branch and fails the test, so
                // the kind is checked together with the rule.
                if constexpr (requires { m.problem.R.ostrsprev.trsRules; }) EXPECT_EQ(rulesText(m.problem.R), "f(x) -> g(x); ") << text;
                else ADD_FAILURE() << text;
            },
            p.problem);
    }
    // Among conditional rules too.
    TPDBProblem c = read("(VAR x)(RULES f(x) ->= g(x) | x -> a  h(x) -> x | x -><- a)");
    const auto& r = std::get<MCRewriting>(c.problem).problem.R;
    EXPECT_EQ(rulesText(r), "f(x) -> g(x); h(x) -> x | x ->*<- a; ");
    // The condition's symbol a is numbered in the conditional kinds.
    EXPECT_EQ(describeAll(r.ostrsprev.ctrsSignature.constructors), (V{"4 a/0 ->S", "5 fSNonEmpty/0 ->S", "6 g/1 S->S"}));
}

// The driver withholds NO from a problem with weak rules, wherever they are written.
TEST(TPDBReaderSignature, WeakRulesAreNoted) {
    struct Case {
        std::string_view text;
        bool weak;
    };
    // The flag must be set wherever ->= occurs: among several rules, in a second RULES section, in
    // PAIRS, QPAIRS or UNHRULES, and in each kind tried here. Conditions with -> or -><- leave it
    // unset.
    constexpr Case cases[] = {
        {"(VAR x)(RULES f(x) -> x)", false},
        {"(VAR x)(RULES f(x) -> x | x -> a)", false},
        {"(VAR x)(RULES f(s(x)) -> f(x) g(x) ->= g(s(x)))", true},
        {"(VAR x)(RULES f(x) ->= g(x) | x -> a)", true},
        {"(VAR x)(RULES f(x) ->= g(x) | x -> a  h(x) -> x | x -><- a)", true},
        {"(VAR x)(RULES f(x) -> x)(RULES g(x) ->= x)(STRATEGY INNERMOST)", true},
        {"(VAR x)(STRATEGY OUTERMOST)(RULES f(x) ->= x)", true},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) ->= x)", true},
        {"(VAR x)(THEORY (AC f))(RULES f(x, x) ->= x)", true},
        {"(VAR x)(RULES f(x) -> x)(PAIRS F(x) ->= F(x))", true},
        {"(VAR x)(RULES f(x) -> x)(PAIRS F(x) -> F(x))(QPAIRS F(x) ->= F(x))", true},
        {"(VAR x)(RULES f(x) -> x)(PAIRS F(x) -> F(x))(UNHRULES g(x) ->= x)", true},
    };
    // The rules themselves can't answer this question, because a weak rule is stored as a plain
    // one. The flag is the place where the difference survives.
    for (const auto& c : cases) EXPECT_EQ(read(c.text).weakRules, c.weak) << c.text;
}

// The driver withholds NO from a problem read with more steps than the file states (a strategy
// or conditions the kind has no place for), YES from one read with fewer (conditions read as
// oriented under another condition type, an axiom of a theory left out, the evaluation of dropped
// conditions where the file asks for operational termination), and every answer from one whose
// pairs or unhiding rules are read away.
TEST(TPDBReaderSignature, PartsLeftOutAreNoted) {
    struct Case {
        std::string_view text;
        // The flags are independent of each other, and a row may set two of them. Conditions
        // dropped under operational termination set both larger and smaller, which leaves neither
        // YES nor NO.
        bool larger, smaller, pairsLeftOut;
    };
    // For theories the axioms of the last listing are compared with the earlier ones: A and then C
    // loses A, AC and then C loses A too, but C and then AC loses nothing. Two maps of one symbol
    // count as different by their positions, so (f 1) and (f 1 1) agree while (f 1) and (f) do
    // not. Empty sections lose nothing. The lower-case conditiontype is an unknown section that is
    // skipped, so its JOIN has no effect.
    constexpr Case cases[] = {
        {"(VAR x)(RULES f(x) -> x)", false, false, false},
        {"(VAR x)(THEORY (AC f))(RULES f(x, x) -> x)", false, false, false},
        {"(VAR x)(THEORY (AC f))(STRATEGY INNERMOST)(RULES f(x, x) -> x)", true, false, false},
        {"(VAR x)(THEORY (AC f))(STRATEGY OUTERMOST)(RULES f(x, x) -> x)", true, false, false},
        {"(VAR x)(THEORY (AC f))(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x, x) -> x)", true, false, false},
        {"(VAR x)(THEORY (AC f))(STRATEGY CONTEXTSENSITIVE)(RULES f(x, x) -> x)", false, false, false},
        // Dropped conditions: a larger relation, and under operational termination (no
        // CHECK-TERMINATION) their evaluation goes uncounted.
        {"(VAR x)(THEORY (AC f))(RULES f(x, x) -> x | x -> a)", true, true, false},
        {"(VAR x)(THEORY (AC f))(RULES f(x, x) -> x | x -> a)(CHECK-TERMINATION)", true, false, false},
        {"(VAR x)(THEORY (AC f))(RULES f(x, x) -> x)(PAIRS F(x) -> F(x))", false, false, true},
        {"(VAR x)(THEORY (AC f))(RULES f(x, x) -> x)(QPAIRS F(x) -> F(x))", false, false, true},
        {"(VAR x)(THEORY (AC f))(RULES f(x, x) -> x)(PAIRS)", false, false, false},
        {"(VAR x)(THEORY (AC f))(RULES f(x, x) -> x)(UNHRULES g(x) -> x)", false, false, true},
        // A symbol listed under two theories is read with the last, which may lack an axiom.
        {"(VAR x)(THEORY (A f) (C f))(RULES f(x, x) -> x)", false, true, false},
        {"(VAR x)(THEORY (AC f))(THEORY (C f))(RULES f(x, x) -> x)", false, true, false},
        {"(VAR x)(THEORY (C f) (AC f))(RULES f(x, x) -> x)", false, false, false},
        {"(VAR x)(THEORY (C f) (C f))(RULES f(x, x) -> x)", false, false, false},
        {"(VAR x)(STRATEGY INNERMOST)(RULES f(x) -> x | x -> a)", true, false, false},
        {"(VAR x)(STRATEGY OUTERMOST)(RULES f(x) -> x | x -> a)", true, false, false},
        {"(VAR x)(RULES f(x) -> x | x -> a)(CHECK-TERMINATION)", false, false, false},
        {"(VAR x)(STRATEGY INNERMOST)(RULES f(x) -> x)(PAIRS F(x) -> F(x) | x -> a)", true, false, false},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> x)", false, false, false},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(STRATEGY INNERMOST)(RULES f(x) -> x)", false, false, false},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> x | x -> a)", true, true, false},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> x | x -> a)(CHECK-TERMINATION)", true, false, false},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(STRATEGY OUTERMOST)(RULES f(x) -> x)", true, false, false},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> x)(PAIRS F(x) -> F(x) | x -> a)", true, true, false},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> x)(QPAIRS F(x) -> F(x))", false, false, true},
        // Unhiding rules belong to context-sensitive problems with pairs; their conditions are dropped.
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> x)(UNHRULES f(x) -> x)", false, false, true},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> x)(PAIRS F(x) -> F(x))(UNHRULES f(x) -> x)", false,
         false, false},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> x)(PAIRS F(x) -> F(x))(UNHRULES f(x) -> x | x -> a)",
         true, true, false},
        // Two maps of one symbol: the first is read.
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1) (f))(RULES f(x) -> x)", true, true, false},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(STRATEGY CONTEXTSENSITIVE (f 1 1))(RULES f(x) -> x)", false, false,
         false},
        {"(VAR x)(STRATEGY OUTERMOST)(RULES f(x) -> x)(PAIRS F(x) -> F(x))", true, false, false},
        {"(VAR x)(RULES f(x) -> x)(PAIRS F(x) -> F(x))", false, false, false},
        {"(VAR x)(RULES f(x) -> x)(PAIRS F(x) -> F(x))(QPAIRS F(x) -> F(x))", false, false, false},
        {"(VAR x)(RULES f(x) -> x)(PAIRS F(x) -> F(x))(UNHRULES f(x) -> x)", false, false, true},
        {"(VAR x)(RULES f(x) -> x)(PAIRS F(x) -> F(x) | x -> a)(UNHRULES f(x) -> x)", false, false, true},
        {"(VAR x)(RULES f(x) -> x)(QPAIRS F(x) -> F(x))", false, false, true},
        {"(VAR x)(STRATEGY INNERMOST)(RULES f(x) -> x)(QPAIRS F(x) -> F(x))", false, false, true},
        {"(VAR x)(STRATEGY OUTERMOST)(RULES f(x) -> x)(QPAIRS F(x) -> F(x))", false, false, true},
        {"(VAR x)(RULES f(x) -> x)(UNHRULES f(x) -> x)", false, false, true},
        {"(VAR x)(RULES f(x) -> x)(UNHRULES)", false, false, false},
        // QPAIRS without PAIRS in a conditional file are read away as well.
        {"(VAR x)(RULES f(x) -> x | x -> a)(QPAIRS F(x) -> F(x))", false, false, true},
        // Under INNERMOST and OUTERMOST both, OUTERMOST is read away.
        {"(VAR x)(STRATEGY INNERMOST)(STRATEGY OUTERMOST)(RULES f(x) -> x)", true, false, false},
        {"(VAR x)(STRATEGY OUTERMOST)(RULES f(x) -> x)", false, false, false},
        // A weak rule drops its conditions in every kind.
        {"(VAR x)(RULES f(x) -> x a ->= b | a -> c)", true, true, false},
        {"(VAR x)(RULES f(x) -> x a ->= b | a -> c)(CHECK-TERMINATION)", true, false, false},
        {"(VAR x)(RULES f(x) -> x | x -> a b ->= c | b -> d)", true, true, false},
        {"(VAR x)(RULES f(x) -> x a ->= b)", false, false, false},
        // The conditions are read as oriented ones; JOIN and SEMI-EQUATIONAL let them hold more
        // often, another condition type says nothing the reader knows.
        {"(CONDITIONTYPE ORIENTED)(VAR x)(RULES f(x) -> x | x -> a)", false, false, false},
        {"(CONDITIONTYPE JOIN)(VAR x)(RULES f(x) -> x | x -> a)", false, true, false},
        {"(VAR x)(RULES f(x) -> x | x -> a)(CONDITIONTYPE SEMI-EQUATIONAL)", false, true, false},
        {"(CONDITIONTYPE JOIN)(VAR x)(RULES f(x) -> x | x -> a)(CHECK-TERMINATION)", false, true, false},
        {"(CONDITIONTYPE JOIN)(VAR x)(RULES f(x) -> x)(PAIRS F(x) -> F(x) | x -> a)", false, true, false},
        {"(CONDITIONTYPE JOIN)(VAR x)(STRATEGY INNERMOST)(RULES f(x) -> x | x -> a)", true, true, false},
        {"(CONDITIONTYPE FAIR)(VAR x)(RULES f(x) -> x | x -> a)", true, true, false},
        {"(CONDITIONTYPE)(VAR x)(RULES f(x) -> x | x -> a)", true, true, false},
        {"(CONDITIONTYPE JOIN ORIENTED)(VAR x)(RULES f(x) -> x | x -> a)", true, true, false},
        {"(CONDITIONTYPE ORIENTED)(CONDITIONTYPE JOIN)(VAR x)(RULES f(x) -> x | x -> a)", false, true, false},
        {"(conditiontype JOIN)(VAR x)(RULES f(x) -> x | x -> a)", false, false, false},
        // Without a condition read, the condition type changes nothing.
        {"(CONDITIONTYPE JOIN)(VAR x)(RULES f(x) -> x)", false, false, false},
        {"(CONDITIONTYPE FAIR)(VAR x)(RULES f(x) -> x)", false, false, false},
        // Where conditions are dropped, their type does not matter: both answers are withheld.
        {"(CONDITIONTYPE JOIN)(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> x | x -> a)(CHECK-TERMINATION)",
         true, false, false},
    };
    // Each text is read once and its three flags are compared one by one, so a failing row shows
    // which of them is wrong. A row that can't be parsed is reported by read() first.
    for (const auto& c : cases) {
        TPDBProblem p = read(c.text);
        EXPECT_EQ(p.largerRelation, c.larger) << c.text;
        EXPECT_EQ(p.smallerRelation, c.smaller) << c.text;
        EXPECT_EQ(p.pairsLeftOut, c.pairsLeftOut) << c.text;
    }
}

TEST(TPDBReaderSignature, SanitisedNamesStillResolve) {
    // Operators, a quote, names that start with a digit and the words true and false are all
    // rewritten. The rules must still find their symbols and variables under the new names: x' is
    // stored as xu39, since the code of the quote is 39.
    TPDBProblem p = read("(VAR x')(RULES +(x', 0) -> x' 1+(true) -> false)");
    const auto& r = std::get<MRewriting>(p.problem).problem.R;
    EXPECT_EQ(rulesText(r), "u43(xu39,num0) -> xu39; num1u43(ftrue) -> ffalse; ");
    // The order is again that of the written names: "+" comes before "1+", so u43 gets 2 and
    // num1u43 gets 3.
    EXPECT_EQ(describeAll(r.ostrsprev.trsSignature.defined), (V{"2 u43/2 S,S->S", "3 num1u43/1 S->S"}));
}

TEST(TPDBReaderSignature, ContextSensitivePositions) {
    // The strategy lists f twice with different positions and gives the constant c positions it
    // does not have. g and h are not listed, g standing in a right side and h just at the root of
    // a left one. These are the cases that the expected positions below tell apart.
    TPDBProblem p = read(
        "(VAR x y z)(STRATEGY CONTEXTSENSITIVE (f 2) (f 1) (c 7 7 0))"
        "(RULES f(g(x, y, z), c) -> g(c, c, c) h(x) -> x)");
    const auto& r = std::get<MCSRewriting>(p.problem).problem.R;
    const auto& sig = r.ostrsprev.trsSignature;
    // In this kind the three properties are present on each symbol and empty, unlike the plain
    // kind, whose relations carry MP with a value and whose other symbols have no properties.
    const std::string props = " [MP Nothing,MC Nothing,NF Nothing]";
    EXPECT_EQ(describeAll(sig.relations),
              (V{"0 _->*_/2 S,S->Bool" + props + " mu[]", "1 _->_/2 S,S->Bool" + props + " mu[]"}));
    // f as listed first; h only at a left root and not listed: no positions can be given.
    EXPECT_EQ(describeAll(sig.defined), (V{"2 f/2 S,S->S" + props + " mu[2]", "3 h/1 S->S" + props + " mu[]"}));
    // c keeps 7,7,0 as written, with the repetition and without a check against its arity of 0.
    // The unlisted g gets all of its positions, 1 to 3, because its arity is known from an
    // occurrence below or right of a left root.
    EXPECT_EQ(describeAll(sig.constructors),
              (V{"4 c/0 ->S" + props + " mu[7,7,0]", "5 fSNonEmpty/0 ->S" + props + " mu[]",
                 "6 g/3 S,S,S->S" + props + " mu[1,2,3]"}));
    // An arity that can't be inferred is not fatal while reading. It is recorded under the
    // symbol's identifier, so a problem can be used as long as nobody asks for the positions of
    // that symbol.
    EXPECT_EQ(p.deferred.errors(), (std::map<std::int64_t, std::string>{
                                       {0, "Error (Parser): Arity of \"_->*_\" cannot be infered."},
                                       {1, "Error (Parser): Arity of \"_->_\" cannot be infered."},
                                       {3, "Error (Parser): Arity of \"h\" cannot be infered."}}));
    // require turns the recorded entry into the fatal error it stands for. Identifier 2 is f,
    // which the strategy lists, so the same call has nothing to raise there.
    EXPECT_EQ(support::fatalMessage([&] { p.deferred.require(3); }), "Error (Parser): Arity of \"h\" cannot be infered.");
    EXPECT_EQ(support::fatalMessage([&] { p.deferred.require(2); }), "<no error>");
}

TEST(TPDBReaderSignature, ContextSensitivePositionsOfUnlistedSymbols) {
    // k stands below a left root and in a right side; pairs and unhiding rules count.
    TPDBProblem p = read(
        "(VAR x y)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(k(x, y)) -> k(x, y))"
        "(PAIRS F(x) -> G(m(x)))(UNHRULES n(x) -> u(x))");
    // This kind has a third system S for the unhiding rules, beside the rules R and the pairs P.
    const auto& t = std::get<MCSTermProblem>(p.problem).problem;
    std::vector<std::string> mus;
    for (const auto& f : trs::getTRSSignature(t.R).constructors)
        mus.push_back(trs::getName(f) + support::show(f.osfprev.mu));
    // Unlisted symbols get all their positions from an occurrence that is not the root of a left
    // side: k from below f, G and m from the pair's right side, u from the unhiding rule. The list
    // is taken from R's signature, so R holds the constructors of all three systems.
    EXPECT_EQ(mus, (V{"G[1]", "fSNonEmpty[]", "k[1,2]", "m[1]", "u[1]"}));
    EXPECT_EQ(rulesText(t.S), "n(x) -> u(x); ");
    EXPECT_EQ(t.S.ostrsprev.trsLabel, trs::TRSLabel::UNHRULES);
    // S has one relation where the rules of this kind have two, so code that reads relations by
    // place in the set has to know which system it holds.
    EXPECT_EQ(describeAll(t.S.ostrsprev.trsSignature.relations).size(), 1u);  // "_->P_"
    // The strategy does not list F, and F stands just at the left root of a pair, so its positions
    // stay unknown and the error is deferred. It is the first defined symbol of P, which is why
    // begin() finds it.
    EXPECT_TRUE(p.deferred.has(trs::getId(*t.P.ostrsprev.trsSignature.defined.begin())));  // F: a pair root only.
}

TEST(TPDBReaderSignature, TheoryAttributes) {
    // plus is listed under AC twice and then under C; the last listing decides, so it ends as C.
    // times gets A from its one listing. Symbols without a listing get E0, the relations and the
    // reader's constant among them.
    TPDBProblem p = read("(VAR x y)(THEORY (AC plus plus) (C plus) (A times))(RULES plus(x, y) -> times(x, y))");
    const auto& r = std::get<MAvCRewriting>(p.problem).problem.R;
    const auto& sig = r.ostrsprev.trsSignature;
    const std::string props = " [MP Nothing,MC Nothing,NF Nothing]";
    // Besides the two rewrite relations this kind has a third, _=E_, for the equations, so the
    // defined symbols start at 3 here and not at 2.
    EXPECT_EQ(describeAll(sig.relations),
              (V{"0 _->*_/2 S,S->Bool" + props + " E0", "1 _->_/2 S,S->Bool" + props + " E0",
                 "2 _=E_/2 S,S->Bool" + props + " E0"}));
    EXPECT_EQ(describeAll(sig.defined), (V{"3 plus/2 S,S->S" + props + " C"}));
    EXPECT_EQ(describeAll(sig.constructors),
              (V{"4 fSNonEmpty/0 ->S" + props + " E0", "5 times/2 S,S->S" + props + " A"}));
}

TEST(TPDBReaderSignature, TheoryAndPairsNumberSixRelations) {
    // The theory makes this a problem without pairs, but the file still has a PAIRS section. Its
    // relations and its symbol F keep their numbers, so the numbering depends on the file and not
    // on the parts that end up in the problem.
    TPDBProblem p = read("(VAR x)(THEORY (AC f))(RULES f(x, x) -> x)(PAIRS F(x) -> F(x))");
    const auto& sig = std::get<MAvCRewriting>(p.problem).problem.R.ostrsprev.trsSignature;
    std::vector<std::string> names;
    for (const auto& f : sig.relations) names.push_back(std::to_string(trs::getId(f)) + trs::getName(f));
    // Only the rule filter's three are in R's signature; the others are numbered all the same.
    EXPECT_EQ(names, (V{"0_->*_", "3_->_", "4_=E_"}));
    EXPECT_EQ(trs::getId(*sig.defined.begin()), 7);  // After "_->P_" 1, "_->S_" 2, "_=F_" 5 and F 6.
}

TEST(TPDBReaderSignature, DefinedSymbolsOfASystemOccurInIt) {
    // g is defined by an unhiding rule, so R's signature leaves it out; constructors are all there.
    TPDBProblem p = read("(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> x)(PAIRS F(x) -> F(x))(UNHRULES g(x) -> x)");
    const auto& t = std::get<MCSTermProblem>(p.problem).problem;
    V defined;
    for (const auto& f : trs::getTRSSignature(t.R).defined) defined.push_back(trs::getName(f));
    EXPECT_EQ(defined, (V{"f"}));
    // The list is used again for S and has to be emptied, or f from R would still be in it.
    defined.clear();
    for (const auto& f : trs::getTRSSignature(t.S).defined) defined.push_back(trs::getName(f));
    EXPECT_EQ(defined, (V{"g"}));
}

TEST(TPDBReaderSignature, ConditionalTerminationProblem) {
    // The condition in either the rules or the pairs would be enough for this kind. Having one in
    // each, and none in QPAIRS, shows that conditions stay with the rule they were written on.
    TPDBProblem p = read("(VAR x)(RULES f(x) -> x | x -> a)(PAIRS F(x) -> F(x) | x -> b)(QPAIRS F(x) -> H(c))");
    const auto& t = std::get<MCTermProblem>(p.problem).problem;
    EXPECT_EQ(rulesText(t.R), "f(x) -> x | x ->* a; ");
    // RI has no rules, yet its signature is the same as R's. Code that goes by the signature of RI
    // therefore sees symbols although the system is empty.
    EXPECT_EQ(rulesText(t.RI), "");
    EXPECT_EQ(trs::getTRSSignature(t.RI), trs::getTRSSignature(t.R));
    EXPECT_EQ(rulesText(t.P), "F(x) -> F(x) | x ->* b; ");
    EXPECT_EQ(rulesText(t.Q), "F(x) -> H(c); ");
    EXPECT_EQ(trs::getTRSLabel(t.Q), trs::TRSLabel::QPAIRS);
    V rels;
    // The strict and weak pairs have relations of their own, so Q lists _->Q_ and nothing else.
    for (const auto& f : trs::getTRSSignature(t.Q).relations) rels.push_back(trs::getName(f));
    EXPECT_EQ(rels, (V{"_->Q_"}));
    // R's constructors come from the whole file: a from its own condition, b from the condition of
    // the pair, H and c from QPAIRS. H is a root there and has the sort SSharp, while c stands
    // below it and has S.
    EXPECT_EQ(describeAll(trs::getTRSSignature(t.R).constructors),
              (V{"6 H/1 S->SSharp", "7 a/0 ->S", "8 b/0 ->S", "9 c/0 ->S", "10 fSNonEmpty/0 ->S"}));
}

TEST(TPDBReaderSignature, OutermostIsUnsorted) {
    // The QPAIRS section has no PAIRS beside it and is left out of the problem. F gets no number
    // before f either: the defined symbols start at 4, right after the relation with number 3.
    TPDBProblem p = read("(VAR x)(STRATEGY OUTERMOST)(RULES f(x) -> g(x, a) g(x, x) -> f(x))(QPAIRS F(x) -> x)");
    const auto& r = std::get<MORewriting>(p.problem).problem.R;
    EXPECT_EQ(describeAll(r.trsSignature.relations), (V{"0 _->*_/2", "3 _->_/2"}));
    EXPECT_EQ(describeAll(r.trsSignature.defined), (V{"4 f/1", "5 g/2"}));
    // The unsorted signature has no fSNonEmpty, unlike the sorted ones, so a is its one
    // constructor. The reader's own variable is there as in the other kinds, as the list below
    // shows.
    EXPECT_EQ(describeAll(r.trsSignature.constructors), (V{"6 a/0"}));
    EXPECT_EQ(rulesText(r), "f(x) -> g(x,a); g(x,x) -> f(x); ");
    V vars;
    for (const auto& v : r.trsVariables) vars.push_back(trs::getName(v));
    EXPECT_EQ(vars, (V{"vu95NonEmpty", "x"}));
}

TEST(TPDBReaderSignature, EntryExtraction) {
    std::set<std::string> vars{"x"};
    // Reads a text that holds a single RULES section and returns its first rule, with the names in
    // vars turned into variables. The parser itself does not know which names are variables, so
    // without this step x would be extracted as a constant.
    auto rule = [&](std::string_view text) {
        auto spec = std::get<Spec>(parseTrs(text));
        return convertRule(vars, std::get<Rules>(spec.decls.front()).rules.front());
    };
    auto show = [](const SymbolEntries& e) { return support::show(e.defined) + " " + support::show(e.other); };
    auto r = rule("(RULES f(g(x), a) -> h(x) | k(x) -> b)");
    // A profile lists the argument sorts and then the result, so f with two arguments gives three
    // entries and the constant a gives one. This function leaves the conditions alone: k and b are
    // missing from its result.
    EXPECT_EQ(show(extractSRArity(r, "RULES")),
              R"(fromList [("f",[["S","S","S"]])] fromList [("a",[["S"]]),("g",[["S","S"]]),("h",[["S","S"]])])");
    // For a pair the symbols at the two roots, f and h, get the result sort SSharp. g and a stand
    // below a root and keep S.
    EXPECT_EQ(show(extractSPArity(r, "PAIRS")),
              R"(fromList [("f",[["S","S","SSharp"]])] fromList [("a",[["S"]]),("g",[["S","S"]]),("h",[["S","SSharp"]])])");
    // The variant for conditional rules adds both sides of each condition, which brings in k and
    // b. They go with the other symbols, since a condition does not define the symbol at its left
    // root.
    EXPECT_EQ(show(extractCSRArity(r, "RULES")),
              R"(fromList [("f",[["S","S","S"]])] fromList [("a",[["S"]]),("b",[["S"]]),("g",[["S","S"]]),("h",[["S","S"]]),("k",[["S","S"]])])");
    // The right side is a variable and has no root symbol, so F is the one entry with SSharp. The
    // constant in the condition keeps S, as conditions are between ordinary terms.
    EXPECT_EQ(show(extractCSPArity(rule("(RULES F(x) -> x | x -><- c)"), "PAIRS")),
              R"(fromList [("F",[["S","SSharp"]])] fromList [("c",[["S"]])])");
    // Here arities are collected as plain numbers over several rules. g stands inside f with one
    // argument and on a right side with two, and both pairs are kept; nothing is refused at this
    // stage.
    auto a = extractRsArity(std::vector<trs::Rule<trs::NameTerm>>{r.rule, rule("(RULES g(x) -> g(a, b))").rule}, "RULES");
    EXPECT_EQ(support::show(a.defined), R"(fromList [("f",2),("g",1)])");
    EXPECT_EQ(support::show(a.other), R"(fromList [("a",0),("b",0),("g",1),("g",2),("h",1)])");
    // For a single term there is no defined side, so the root f is listed together with the
    // symbols below it.
    EXPECT_EQ(support::show(extractTArity(r.rule.left)), R"(fromList [("a",0),("f",2),("g",1)])");
}

TEST(TPDBReaderSignature, DeepTermsAreBuiltWithoutRecursion) {
    // Deep enough that a recursive walk over the term, with one stack frame for each level, would
    // be likely to exhaust the stack.
    const int depth = 100000;
    std::string term;
    for (int i = 0; i < depth; ++i) term += "s(";
    term += "x";
    term.append(depth, ')');
    // The deep term stands on both sides, so building, numbering and resolving all have to get
    // through it twice. The parser has to accept this depth as well, because read() reports a
    // refusal as a failure.
    TPDBProblem p = read("(VAR x)(RULES f(" + term + ") -> " + term + ")");
    const auto& r = std::get<MRewriting>(p.problem).problem.R;
    EXPECT_EQ(r.ostrsprev.trsRules.size(), 1u);
    // A hundred thousand occurrences of s still give one symbol, with one profile.
    EXPECT_EQ(describeAll(r.ostrsprev.trsSignature.constructors), (V{"3 fSNonEmpty/0 ->S", "4 s/1 S->S"}));
}

// ---------------------------------------------------------------------------------------------
// Names to identifiers

TEST(TPDBNameResolution, FirstByIdentifierWins) {
    using Sym = trs::IdFTRS;
    using Var = trs::IdVTRS;
    // Two symbols named f and two variables named x differ in their identifiers alone. The sets
    // are filled out of order on purpose: the lowest identifier has to win, 4 for f and 1 for x,
    // wherever it was inserted.
    std::set<Sym> fs{{7, "f", 1}, {4, "f", 1}, {5, "u43", 2}};
    std::set<Var> vs{{3, "x"}, {1, "x"}, {2, "y"}};
    auto t = trs::NameTerm::F("f", {trs::NameTerm::V("x")});
    auto resolved = setTIds(fs, vs, t);
    EXPECT_EQ(resolved.symbol().fid, 4);
    EXPECT_EQ(resolved.args()[0].var().vid, 1);
    // "+" and "u43" sanitise alike, so two rules that differ only there collapse into one.
    std::vector<trs::Rule<trs::NameTerm>> rules{
        {trs::NameTerm::F("+", {trs::NameTerm::V("x"), trs::NameTerm::V("y")}), trs::NameTerm::V("x")},
        {trs::NameTerm::F("u43", {trs::NameTerm::V("x"), trs::NameTerm::V("y")}), trs::NameTerm::V("x")}};
    // The result has one rule because both left sides resolve to symbol 5 and equal rules are
    // stored once. The caller can't rely on getting as many rules back as it passed in.
    EXPECT_EQ(setRsIds(fs, vs, rules).size(), 1u);
}

TEST(TPDBNameResolution, FatalErrors) {
    using Sym = trs::IdFTRS;
    using Var = trs::IdVTRS;
    std::set<Sym> fs{{0, "f", 1}};
    std::set<Var> vs{{0, "x"}};
    // The name is looked up in the symbols that are passed in, and a name without a match is
    // fatal, since no term could be built for it.
    EXPECT_EQ(support::fatalMessage([&] { setTIds(fs, vs, trs::NameTerm::F("g", {})); }),
              "Error (Parser.TPDB.Parser): Id g not found");
    // f is found and the failure comes from its argument. The message gives the name as written,
    // y', and not the sanitised form yu39, so a user can find it in the file.
    EXPECT_EQ(support::fatalMessage([&] { setTIds(fs, vs, trs::NameTerm::F("f", {trs::NameTerm::V("y'")})); }),
              "Error (Parser.TPDB.Parser): Id y' not found");
    // A term that is a plain number has no name to look up, so it gets a message of its own.
    EXPECT_EQ(support::fatalMessage([&] { setTIds(fs, vs, trs::NameTerm::IN(5)); }),
              "Error (Parser.TPDB.Parser): the number term 5 has no symbol");
    // Both sides are variables that resolve, so the kind of the condition is the one thing that
    // can fail. rfind with start 0 compares the beginning of the message and leaves the printed
    // form of the kind open.
    EXPECT_EQ(support::fatalMessage([&] {
                  setCIds(fs, vs, trs::Cond<trs::NameTerm>{trs::CondKind::Step, trs::NameTerm::V("x"), trs::NameTerm::V("x")});
              }).rfind("Error (Parser.TPDB.Parser): the condition kind ", 0),
              0u);
    std::vector<trs::Sort> sorts{{0, "S", {}}, {1, "Bool", {}}};
    // Sorts are found by name as well: Bool gives the entry with identifier 1, and an unknown name
    // is fatal, so the caller gets an existing sort or nothing.
    EXPECT_EQ(support::fatalMessage([&] { getSort(sorts, "Nat"); }), "Error (Parser.TPDB.Parser): Sort Nat not found");
    EXPECT_EQ(getSort(sorts, "Bool").tid, 1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The shared collection: every problem reads, each category to the kinds it states.

namespace {

TEST(TPDBCollection, EveryCategoryReadsToItsKinds) {
    namespace fs = std::filesystem;
    SUITE_NEED_COLLECTION();
    const fs::path collection = suite::collection() / "tpdb";
    // The folder names are categories of the collection, and each set holds the kinds its files
    // may give. Contextsensitive has two because some files may add INNERMOST. Kinds are compared
    // by name, so the texts have to match kindNames exactly.
    const std::map<std::string, std::set<std::string>> expected{
        {"TRS_Standard", {"MRewriting"}},
        {"TRS_Innermost", {"MIRewriting"}},
        {"TRS_Contextsensitive", {"MCSRewriting", "MICSRewriting"}},
        {"TRS_Conditional", {"MCRewriting", "MRewriting"}},  // A file without conditions is plain.
        {"TRS_Equational", {"MAvCRewriting"}},
        {"TRS_Outermost", {"MORewriting"}},
    };
    for (const auto& [category, kinds] : expected) {
        std::map<std::string, int> counts;
        int files = 0;
        for (const auto& e : fs::recursive_directory_iterator(collection / category)) {
            // Folders and files with another extension are passed over before the count, so files
            // holds the number of problems that were really tried.
            if (!e.is_regular_file() || e.path().extension() != ".trs") continue;
            ++files;
            // Binary mode keeps the bytes as they are, line ends included, so the parser sees the
            // same text on every platform.
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            std::string kind;
            // The variable kind is filled inside the lambda and stays empty if a fatal error cuts
            // it short. The check below then replaces it, so a parse error, a fatal error and a
            // kind all end up in the same string.
            std::string fatal = support::fatalMessage([&] {
                auto r = parseTPDB(text.str());
                kind = r.index() == 0 ? "parse error " + std::get<0>(r).show() : kindNames[std::get<1>(r).index()];
            });
            if (fatal != "<no error>") kind = "fatal " + fatal;
            ++counts[kind];
            // An error text is in none of the sets, so this one check covers unreadable files as
            // well as files of a wrong kind. It does not stop the loop, and all failures of a
            // category are listed in one run.
            EXPECT_TRUE(kinds.contains(kind)) << e.path() << ": " << kind;
        }
        std::string summary;
        for (const auto& [k, n] : counts) summary += " " + k + " " + std::to_string(n);
        // The totals are printed on success too, so a shift between two allowed kinds, which no
        // check would notice, can be seen in the output.
        std::cout << "[ kinds ] " << category << ":" << summary << " of " << files << "\n";
        // Without this a folder with no problems in it would pass, because the loop would have
        // checked nothing.
        EXPECT_GT(files, 0) << category;
    }
}

}  // namespace
