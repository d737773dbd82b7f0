// The model generator's module reader: terms by precedence against the operator table,
// declarations and attributes, sentences and conditions, the checks after reading, and its
// errors, each shown on a small module.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarm/Parser/Module/Grammar.hpp"
#include "support/Stack.hpp"

namespace quarm::maude {
namespace {

// f(a,?x): applications by name with their arguments, variables marked with "?".
std::string show(const Term& t) {
    if (t.kind == Term::Kind::Var) return "?" + t.name;
    std::string s = t.name;
    if (t.args.empty()) return s;
    s += "(";
    for (std::size_t i = 0; i < t.args.size(); ++i) s += (i ? "," : "") + show(t.args[i]);
    return s + ")";
}

std::string show(const CondD& c) {
    switch (c.kind) {
    case CondD::Kind::Ceg: return show(c.left) + " = " + show(c.right);
    case CondD::Kind::Cmatch: return show(c.left) + " := " + show(c.right);
    case CondD::Kind::Csort: return show(c.left) + " : " + c.sort;
    case CondD::Kind::Crew: return show(c.left) + " => " + show(c.right);
    }
    return "";
}

// Every sentence as "l -> r" with " if c1 /\ c2", joined by "; "; or the error text.
std::string sentences(const std::string& text, bool predefined = true) {
    auto r = objParser(predefined, text);
    if (auto* e = std::get_if<support::parse::ParseError>(&r)) return "error " + e->show();
    std::string out;
    for (const auto& c : std::get<OBJProgram>(r).objEqs) {
        if (!out.empty()) out += "; ";
        out += show(c.eq.left) + " -> " + show(c.eq.right);
        for (std::size_t i = 0; i < c.conds.size(); ++i) out += (i ? " /\\ " : " if ") + show(c.conds[i]);
    }
    return out;
}

OBJProgram program(const std::string& text, bool predefined = true) {
    auto r = objParser(predefined, text);
    if (auto* e = std::get_if<support::parse::ParseError>(&r)) {
        ADD_FAILURE() << e->show();
        return {};
    }
    return std::get<OBJProgram>(r);
}

std::string errorOf(const std::string& text, bool predefined = true) {
    auto r = objParser(predefined, text);
    if (auto* e = std::get_if<support::parse::ParseError>(&r)) return e->show();
    return "<no error>";
}

const std::string nat = "mod M is sort Nat . op 0 : -> Nat . op s : Nat -> Nat . ";
const std::string abc = "mod M is sort S . ops a b c : -> S . op _+_ : S S -> S . op _-_ : S S -> S . op _*_ : S S -> S [prec 40] . ";

TEST(MaudeTerms, PrecedenceAssociativityAndAtoms) {
    struct Case {
        std::string module, expected;
    };
    const std::vector<Case> cases = {
        // Equal levels group to the right; a larger level binds more tightly.
        {abc + "eq a + b + c = a . endm", "_+_(a,_+_(b,c)) -> a"},
        {abc + "eq a - b + c = a . endm", "_-_(a,_+_(b,c)) -> a"},
        {abc + "eq a + b * c = a . endm", "_*_(_+_(a,b),c) -> a"},
        {abc + "eq a * b + c = a . endm", "_*_(a,_+_(b,c)) -> a"},
        {abc + "eq (a + b) + c = a . endm", "_+_(_+_(a,b),c) -> a"},
        // The call form of a mixfix operator builds the same name.
        {abc + "eq _+_(a, b) = a . endm", "_+_(a,b) -> a"},
        // Built-ins: integer literals, signed numerals, the infix forms.
        {"mod M is sort S . op c : -> S . eq c = 1 + -2 . endm", "c -> _+_(1,-2)"},
        {"mod M is sort S . op c : -> S . eq c = +05 . endm", "c -> 5"},
        {"mod M is sort S . op c : -> S . eq c = 3 >= 2 . endm", "c -> _>=_(3,2)"},
        // Longer names are tried before the names they contain.
        {"mod M is sort S . op ab : -> S . op a : -> S . eq ab = a . endm", "ab -> a"},
        {"mod M is sort S . op a : -> S . op ab : -> S . eq ab = a . endm", "ab -> a"},
        // A digit run that no constant takes is an integer literal.
        {"mod M is sort S . op 0 : -> S . op c : -> S . eq c = 10 . endm", "c -> 10"},
        // Declared variables read as constants first and become variables after reading; an
        // inline sort declares a variable for the module.
        {nat + "var X : Nat . eq s(X) = X . endm", "s(?X) -> ?X"},
        {nat + "eq s(Y:Nat) = Y:Nat . endm", "s(?Y) -> ?Y"},
        {"mod M is sort Nat . op _+_ : Nat Nat -> Nat . op 0 : -> Nat . eq (X:Nat) + 0 = X:Nat . endm", "_+_(?X,0) -> ?X"},
        // A prefix operator "-_" takes "-5" apart.
        {"mod M is sort S . op -_ : S -> S . op c : -> S . eq c = -5 . endm", "c -> -_(5)"},
        // The sentence keeps its own "=", also after an infix operator and in conditions.
        {nat + "var X : Nat . eq s(X) = 0 = X . endm", "s(?X) -> _=_(0,?X)"},
        {abc + "vars X Y : S . eq X + Y = Y . endm", "_+_(?X,?Y) -> ?Y"},
        {abc + "eq (a = b) = c . endm", "_=_(a,b) -> c"},
        {nat + "var X : Nat . ceq s(X) = X if X = 0 /\\ s(X) := s(0) /\\ X : Nat . endm",
         "s(?X) -> ?X if ?X = 0 /\\ s(?X) := s(0) /\\ ?X : Nat"},
        {nat + "var X : Nat . crl s(X) => X if X => 0 /\\ X = s(0) /\\ X : Nat . endm",
         "s(?X) -> ?X if ?X => 0 /\\ ?X = s(0) /\\ ?X : Nat"},
        // Rules and equations are stored alike.
        {nat + "var X : Nat . rl s(X) => X . eq s(X) = X . endm", "s(?X) -> ?X; s(?X) -> ?X"},
        // Mixfix forms with words between the holes.
        {"mod M is sort S . ops a b : -> S . op if_then_else_fi : S S S -> S . eq if a then b else a fi = b . endm",
         "if_then_else_fi(a,b,a) -> b"},
        // Comments stand where white space after a symbol is skipped.
        {"mod M is sort S . *** note\n op c : -> S . ***( also a line comment\n eq c = c . endm", "c -> c"},
    };
    for (const auto& c : cases) EXPECT_EQ(sentences(c.module), c.expected) << c.module;
}

TEST(MaudeTerms, WhatTheGrammarLeavesUnread) {
    // Each fails where the text stops fitting; the expectation is the first line of the error.
    struct Case {
        std::string module, error;
    };
    const std::vector<Case> cases = {
        // Nothing is skipped after an undeclared identifier, so "+ b" is not reached.
        {abc + "eq X + b = a . endm", "(line 1, column 112):"},
        // ":" after an identifier needs an upper-case sort.
        {abc + "eq X:nat = a . endm", "(line 1, column 113):"},
        // No "-_": "- 5" is a sign without its digits.
        {"mod M is sort S . op c : -> S . eq c = - 5 . endm", "(line 1, column 41):"},
        // A comment after the final "." of a sentence.
        {"mod M is sort S . op c : -> S . eq c = c . *** no\nendm", "(line 1, column 44):"},
        // An OBJ module must end with "endo".
        {"obj M is sort S . endm", "(line 1, column 19):"},
        // "***(" opens a line comment: the declaration after ")" is not read, so S is unknown.
        {"mod M is sort T . ***( note ) sort S .\n op c : -> S . endm", "(line 0, column 0):"},
        // ... and no comment may follow "is".
        {"mod M is ***( note\n sort S . endm", "(line 1, column 10):"},
    };
    for (const auto& c : cases) {
        std::string e = errorOf(c.module);
        EXPECT_EQ(e.substr(0, e.find('\n')), c.error) << c.module << "\n" << e;
    }
}

TEST(MaudeTerms, DeclaredSymbolDiagnosticAndExactErrors) {
    EXPECT_EQ(errorOf(nat + "eq 0 0 . endm"),
              "(line 1, column 62):\nunexpected \"0\"\nexpecting \">\", \">=\", \"-\", \"+\" or \"=\"\n\"0\" is a declared symbol");
    EXPECT_EQ(errorOf("mod M is sort S . op _+_ : S -> S . endm"),
              "(line 1, column 35):\nunexpected \".\"\nexpecting space or \"[\"\nThe number of placeholder is incompatible with the declared arity");
    EXPECT_EQ(errorOf("mod M is op f : Nat -> Nat . endm", false),
              "(line 0, column 0):\nThe following sorts are not defined: [\"Nat\"]");
    EXPECT_EQ(errorOf("mod M is subsort Foo < Bar . endm"),
              "(line 0, column 0):\nThe following sorts are not defined: [\"Bar\",\"Foo\"]");
    EXPECT_EQ(errorOf("mod M is sort S . op c : -> S . eq c = 99999999999999999999 . endm"),
              "(line 1, column 60):\nunexpected \" \"\nexpecting digit\nnumber out of range");
}

TEST(MaudeDeclarations, SortsSubsortsOperatorsVariables) {
    auto p = program(
        "mod M is sorts Nat Bool . sort Z [n = 2 boundedfrombelow] . sort Y [m = -1] . subsorts Nat < Z < Y .\n"
        "op _+_ : Nat Nat -> Nat [assoc comm] . op f : Nat -> Nat [strat (1 0) wellfounded cm = 3] .\n"
        "ops a b : -> Nat . op g : Nat -> Nat [assoc ctor idem comm N = 4 m = 5] . vars X Y : Nat .\n"
        "protecting INT . endm");
    ASSERT_EQ(p.objSorts.size(), 4u);
    EXPECT_EQ(p.objSorts[2], (SortD{"Z", 2, std::nullopt, true}));
    EXPECT_EQ(p.objSorts[3], (SortD{"Y", std::nullopt, -1, false}));
    EXPECT_EQ(p.objSubsorts, (std::vector<std::vector<std::string>>{{"Nat", "<", "Z", "<", "Y"}}));
    ASSERT_EQ(p.objOps.size(), 6u);
    OpD plus{"_+_", false, {"Nat", "Nat", "Nat"}, std::nullopt, AvCTag::AsCo, false, {}, {}, {}};
    EXPECT_EQ(p.objOps[0], plus);
    EXPECT_EQ(p.objOps[1], plus);
    EXPECT_EQ(p.objOps[2], (OpD{"f", false, {"Nat", "Nat"}, std::vector<std::int64_t>{1, 0}, AvCTag::NoAsCo, true, {}, 3, {}}));
    EXPECT_EQ(p.objOps[3].opName, "a");
    EXPECT_EQ(p.objOps[4].opSorts, (std::vector<std::string>{"Nat"}));
    EXPECT_EQ(p.objOps[5], (OpD{"g", false, {"Nat", "Nat"}, std::nullopt, AvCTag::AsCo, false, 5, {}, 4, true}));
    // Declared variables, then one per sort, then the built-in sorts' variables.
    EXPECT_EQ(p.objVars, (std::vector<VarDecl>{{"X", "Nat"}, {"Y", "Nat"}, {"#Nat", "Nat"}, {"#Bool", "Bool"}, {"#Z", "Z"},
                                                {"#Y", "Y"}, {"#Bool", "Bool"}, {"#Int", "Int"}, {"#Nat", "Nat"}}));
}

TEST(MaudeDeclarations, AcceptedAndRefusedForms) {
    struct Case {
        std::string decl;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"sorts A  B .", false},          // items are separated by exactly one blank
        {"subsort A<B .", false},
        {"op f : A -> A.", false},        // a blank before the period
        {"op f : A -> A [comm assoc] .", true},
        {"op f : A -> A [commutative] .", false},
        {"op f : A -> A [assoc ctor] .", true},
        {"op f : A -> A [ctor assoc idem] .", false},  // two groups of ignored attributes
        {"op f : A -> A [gather (e E)] .", false},
        {"op f : A -> A [gather (eE)] .", true},
        {"op f : A -> A [format (d)] .", true},
        {"op f : A -> A [frozen (1) special (id-hook Foo(x) op-hook (y(z)))] .", true},
        {"op f : A -> A [special (id-hook Foo (x))] .", false},  // nothing is skipped after a word
        {"op f : A -> A [assoc assoc] .", false},
        {"op c : -> A [id: c] .", true},
    };
    for (const auto& c : cases) {
        std::string text = "mod M is sorts A B . " + c.decl + " endm";
        EXPECT_EQ(errorOf(text) == "<no error>", c.accepted) << c.decl << "\n" << errorOf(text);
    }
}

// The attributes of the ignored group that add equations or built-in steps are kept for the
// theory; the identity element is settled as a sentence's terms are.
TEST(MaudeDeclarations, AttributesTheTheoryMustHold) {
    auto p = program("mod M is sort S . ops e : -> S . var X : S . op _&_ : S S -> S [ctor left id: e idem] .\n"
                     "op _*_ : S S -> S [right id: e] . op _%_ : S S -> S [id: e dito special (id-hook Foo)] . op g : S -> S [frozen nemo] . endm");
    ASSERT_EQ(p.objOps.size(), 8u);
    const OpD& amp = p.objOps[1];
    EXPECT_TRUE(amp.opIdem);
    EXPECT_EQ(amp.opLeftId, Term::Call("e"));
    EXPECT_EQ(amp.opRightId, std::nullopt);
    EXPECT_FALSE(amp.opDito || amp.opSpecial);
    EXPECT_EQ(p.objOps[3].opLeftId, std::nullopt);
    EXPECT_EQ(p.objOps[3].opRightId, Term::Call("e"));
    const OpD& pct = p.objOps[5];
    EXPECT_EQ(pct.opLeftId, Term::Call("e"));
    EXPECT_EQ(pct.opRightId, Term::Call("e"));
    EXPECT_TRUE(pct.opDito && pct.opSpecial);
    EXPECT_FALSE(pct.opIdem);
    EXPECT_EQ(p.objOps[7], (OpD{"g", false, {"S", "S"}, std::nullopt, AvCTag::NoAsCo, false, {}, {}, {}}));
    // An identity written with a declared variable reads as that variable.
    EXPECT_EQ(program("mod M is sort S . var X : S . op _&_ : S S -> S [id: X] . endm").objOps[0].opLeftId, Term::Var("X"));
    // "left id:" and "id:" are one attribute, given once.
    EXPECT_NE(errorOf("mod M is sort S . op e : -> S . op _&_ : S S -> S [left id: e right id: e] . endm"), "<no error>");
}

TEST(MaudeModules, BraceFormOtherFramesAndLaterModules) {
    auto p = program("mod! FOO { [ Nat, Bool ] op s : Nat -> Nat { constr strat: (1 0) } . op z : Nat -> Nat .\n"
                     " vars X : Nat . eq s(X) = X . eq z(X) = s(X) . }");
    EXPECT_EQ(p.objName, "FOO");
    ASSERT_EQ(p.objOps.size(), 2u);
    EXPECT_EQ(p.objOps[0], (OpD{"s", true, {"Nat", "Nat"}, std::vector<std::int64_t>{1, 0}, AvCTag::NoAsCo, false, {}, {}, {}}));
    EXPECT_EQ(sentences("mod! FOO { [ Nat ] op s : Nat -> Nat . vars X Y : Nat . eq s(X) = X . eq s(X , Y) = 0 . }"),
              "s(?X) -> ?X; s(?X,?Y) -> 0");
    EXPECT_NE(errorOf("mod! FOO { [ Nat ] op c : -> Nat . }"), "<no error>");
    EXPECT_NE(errorOf("fmod M is endfm"), "<no error>");
    EXPECT_NE(errorOf("modx M is endm"), "<no error>");
    // The first module is the result; a later one is read and must be complete.
    EXPECT_EQ(program("mod A is sort S . endm\nmod B is sort T . endm").objName, "A");
    EXPECT_NE(errorOf("mod A is sort S . endm\nmod B is"), "<no error>");
    // After the modules only white space and comments: a sentence or declaration after an end
    // keyword belongs to no module and is refused where it stands, not dropped.
    EXPECT_EQ(program("mod A is sort S . endm\n*** a note\n\t\n*** another").objName, "A");
    EXPECT_EQ(program("mod A is sort S . endm\n*** a note\nmod B is sort T . endm").objName, "A");
    const std::string outside = "\nexpecting \"mod\", \"obj\" or end of input\nOnly modules and comments may follow a module";
    EXPECT_EQ(errorOf("mod A is sort S . endm\nthe rest"), "(line 2, column 1):\nunexpected \"t\"" + outside);
    EXPECT_EQ(errorOf("mod A is sort S . ops a b : -> S . endm\n  rl a => b ."), "(line 2, column 3):\nunexpected \"r\"" + outside);
    EXPECT_EQ(errorOf("mod A is sort S . op a : -> S . endm\n*** note\neq a = a ."), "(line 3, column 1):\nunexpected \"e\"" + outside);
    EXPECT_EQ(errorOf("mod A is sort S . endm var X : S . mod B is sort T . endm"), "(line 1, column 24):\nunexpected \"v\"" + outside);
}

// An operator's name ends at white space of any kind before its ":", and a comment in it (up to
// the end of its line) separates names and names nothing. Each module: its operators' names and
// sentences, or the error.
TEST(MaudeModules, OperatorNamesEndAtAnyWhiteSpaceAndCommentsNameNothing) {
    auto read = [](const std::string& text) {
        auto r = objParser(false, text);
        if (auto* e = std::get_if<support::parse::ParseError>(&r)) return e->show();
        std::string out;
        for (const auto& op : std::get<OBJProgram>(r).objOps) out += op.opName + " ";
        return out + "| " + sentences(text, false);
    };
    struct Case {
        std::string module, expected;
    };
    const std::vector<Case> cases = {
        {"mod T is sort S . ops a b : -> S . op f\t: S -> S . rl a => b . op g : S -> S . endm", "a b f g | a -> b"},
        {"mod T is sort S . ops a b : -> S . op f\n  : S -> S . rl a => b . endm", "a b f | a -> b"},
        {"mod T is sort S . ops\ta\tb\t: -> S . rl a => b . endm", "a b | a -> b"},
        {"mod T is sort S . ops a b *** two\n : -> S . rl a => b . endm", "a b | a -> b"},
        {"mod T is sort S . ops *** two\n a b : -> S . rl a => b . endm", "a b | a -> b"},
        {"mod T is sort S . ops a ***( two )\n b : -> S . rl a => b . endm", "a b | a -> b"},
        // A word that only holds "***" is no comment.
        {"mod T is sort S . ops a b : -> S . op _***_ : S S -> S . rl a => b . endm", "a b _***_ _***_ | a -> b"},
        // The comment runs to the end of its line: the ":" in it ends no name, and the name runs on.
        {"mod T is sort S . ops a b *** ( two ) : -> S . endm", "(line 1, column 52):\nunexpected end of input"},
        // Declared names are read whole, in either order.
        {"mod T is sort S . ops ab a b : -> S . op __ : S S -> S . rl a b => ab . endm", "ab a b __ __ | __(a,b) -> ab"},
        {"mod T is sort S . ops a b ab : -> S . op __ : S S -> S . rl a b => ab . endm", "a b ab __ __ | __(a,b) -> ab"},
        {"mod T is sort S . op f : S S -> S . vars K' K : S . rl f(K, K') => K' . endm", "f | f(?K,?K') -> ?K'"},
        // An identifier or numeral is a name too: XY:S is no X before Y:S, 10 no 1 before 0.
        {"mod T is sort S . op f : S -> S . op __ : S S -> S . var X : S . rl f(XY:S) => X . endm", "f __ __ | f(?XY) -> ?X"},
        {"mod T is sort S . ops 1 c : -> S . op __ : S S -> S . rl c => 10 . endm", "1 c __ __ | c -> 10"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.module), c.expected) << c.module;
}

TEST(MaudeModules, DefinedOperatorsAndVariables) {
    auto p = program(nat + "op g : Nat -> Nat . var X : Nat . rl s(X) => g(X) . eq g(Z:Nat) = Z:Nat . eq s(Z:Nat) = 0 . endm");
    for (const auto& op : p.objOps) EXPECT_EQ(op.opDefined, op.opName == "s" || op.opName == "g") << op.opName;
    // The inline variable is listed once, after the declared one.
    EXPECT_EQ(p.objVars[1], (VarDecl{"Z", "Nat"}));
    EXPECT_EQ(p.objVars[2], (VarDecl{"#Nat", "Nat"}));
}

TEST(MaudeTerms, DeepNestingNeedsNoDeepStack) {
    std::string deep = nat + "eq 0 = " + std::string(100000, '(') + "0" + std::string(100000, ')') + " . endm";
    std::string result;
    support::runOnThreadWithStack(std::size_t{1} << 20, [&] { result = sentences(deep); });
    // A sanitised build's frames are larger: there the located depth error is the answer.
    if (result.find("nested too deeply") == std::string::npos) {
        EXPECT_EQ(result, "0 -> 0");
    }
}

TEST(MaudeTable, EntriesAndOrdering) {
    auto entry = [](std::vector<std::string> f, std::int64_t arity, std::optional<std::int64_t> level = {},
                    std::optional<Assoc> a = {}) { return mkOpEntry(f, arity, level, a); };
    EXPECT_EQ(std::get<std::string>(entry({"_", "+", "_"}, 1)), placeholderCountError);
    EXPECT_EQ(std::get<OpEntry>(entry({"f"}, 2)), (OpEntry{{"f", "(", "_", ",", "_", ")"}, Prio::at(50)}));
    EXPECT_EQ(std::get<OpEntry>(entry({"c"}, 0)), (OpEntry{{"c"}, Prio::none()}));
    EXPECT_EQ(std::get<OpEntry>(entry({"_", "+", "_"}, 2, 30, Assoc::TotalAs)), (OpEntry{{"_", "+", "_"}, Prio::at(30, Assoc::TotalAs)}));
    EXPECT_EQ(opNameTokens("(_+_)"), (std::vector<std::vector<std::string>>{{"_", "+", "_"}}));
    EXPECT_EQ(opNameTokens("()"), (std::vector<std::vector<std::string>>{{"(", ")"}}));
    EXPECT_EQ(opNameTokens("_+_ _*_").size(), 2u);
    EXPECT_EQ(splitOpWord("if_then_else_fi"), (std::vector<std::string>{"if", "_", "then", "_", "else", "_", "fi"}));
    // An entry is tried after every entry whose name contains its name as a subsequence.
    auto names = [](const std::vector<OpEntry>& es) {
        std::string s;
        for (const auto& e : es) {
            for (const auto& t : e.tokens) s += t;
            s += " ";
        }
        return s;
    };
    EXPECT_EQ(names(orderPrefixOps({{{"a"}, Prio::none()}, {{"b"}, Prio::none()}, {{"xaby"}, Prio::none()}, {{"c"}, Prio::none()}})),
              "xaby b a c ");
    EXPECT_TRUE(prio(Prio::min(), Prio::at(10)));
    EXPECT_TRUE(prio(Prio::at(50), Prio::at(50)));
    EXPECT_FALSE(prio(Prio::at(50), Prio::at(40)));
    EXPECT_FALSE(prio(Prio::none(), Prio::at(40)));
    EXPECT_TRUE(prio(Prio::none(), Prio::none()));
}

TEST(MaudeTerms, UtilitiesOnInlineSorts) {
    Term t = Term::Call("_+_", {Term::Var("X:Nat"), Term::Call("0")});
    EXPECT_EQ(inlineVars(t), (std::vector<VarDecl>{{"X", "Nat"}}));
    EXPECT_EQ(show(stripSorts(t)), "_+_(X,0)");
    EXPECT_EQ(show(resolveVars({"X"}, stripSorts(t))), "_+_(?X,0)");
}

}  // namespace
}  // namespace quarm::maude
