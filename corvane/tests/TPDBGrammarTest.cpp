// The TPDB grammar: accepted forms and the trees they give, refused forms and where they fail,
// and the symbol-name sanitiser.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "corvane/Parser/TPDB/Parser.hpp"
#include "corvane/Parser/TPDB/TRS/Parser.hpp"
#include "support/Show.hpp"

namespace {

using namespace corvane::tpdb;

// Both outcomes are flattened into one string, so accepted and refused inputs can share one table
// type. The prefix "error " keeps a refusal from being taken for a shown tree.
std::string readShow(std::string_view text) {
    auto r = parseTrs(text);
    if (r.index() == 0) return "error " + std::get<0>(r).show();
    return support::show(std::get<1>(r));
}

// Three tests share this pair of views. In the grammar tests the expected text is a shown tree or
// an error, in the sanitiser test it is the new name. The views point into string literals, which
// outlive them.
struct Case {
    std::string_view input, expected;
};

TEST(TPDBGrammar, AcceptedFormsGiveTheirTrees) {
    const Case cases[] = {
        {"(VAR x)(RULES f(x) -> x)",
         R"(Spec [Var ["x"],Rules [Rule (T "f" [T "x" []] :-> T "x" []) []]])"},
        {"(RULES f() -> f)", R"(Spec [Rules [Rule (T "f" [] :-> T "f" []) []]])"},
        {"(RULES f (x) -> f(x,))", R"(Spec [Rules [Rule (T "f" [T "x" []] :-> T "f" [T "x" []]) []]])"},
        {"(RULES f(x)->x)", R"(Spec [Rules [Rule (T "f" [T "x" []] :-> T "x" []) []]])"},
        {"(RULES l -> r | )", R"(Spec [Rules [Rule (T "l" [] :-> T "r" []) []]])"},
        {"(RULES l ->= r | a -><- b, c -> d,)",
         R"(Spec [Rules [Rule (T "l" [] :->= T "r" []) [T "a" [] :-><-: T "b" [],T "c" [] :->: T "d" []]]])"},
        {"(RULES a -> b c -> d)",
         R"(Spec [Rules [Rule (T "a" [] :-> T "b" []) [],Rule (T "c" [] :-> T "d" []) []]])"},
        {"(STRATEGY CONTEXTSENSITIVE (f 1 2) (g))", R"(Spec [Strategy (Context [("f",[1,2]),("g",[])])])"},
        {"(STRATEGY CONTEXTSENSITIVE)", "Spec [Strategy (Context [])]"},
        {"(STRATEGY CONTEXTSENSITIVE (f 0x10 0o7))", R"(Spec [Strategy (Context [("f",[16,7])])])"},
        {"(STRATEGY INNERMOST)(STRATEGY OUTERMOST)", "Spec [Strategy InnerMost,Strategy OuterMost]"},
        {"(CHECK-TERMINATION)", "Spec [TerminationProperty TerminationProp]"},
        {"(THEORY (AC plus) (C times))", R"(Spec [Theory [TNamed "AC" ["plus"],TNamed "C" ["times"]]])"},
        // A comment is free text, kept whole, in which parentheses balance.
        {"(COMMENT see the file)", R"(Spec [Any (Just "COMMENT") [AnyS "see the file"]])"},
        {R"((COMMENT "a, b" (x (y))))", R"t(Spec [Any (Just "COMMENT") [AnyS "\"a, b\" (x (y))"]])t"},
        {"(COMMENT a, b)", R"(Spec [Any (Just "COMMENT") [AnyS "a, b"]])"},
        {"(COMMENT see RULES, (and \"PAIRS\").\n  Second line; 1+1=2 )(VAR x)",
         R"t(Spec [Any (Just "COMMENT") [AnyS "see RULES, (and \"PAIRS\").\n  Second line; 1+1=2"],Var ["x"]])t"},
        {"(COMMENT)", R"(Spec [Any (Just "COMMENT") [AnyS ""]])"},
        {"(VARS x)", R"(Spec [Any (Just "VARS") [AnyI "x"]])"},
        {"(comment x)(Innermost)", R"(Spec [Any (Just "comment") [AnyI "x"],Any (Just "Innermost") []])"},
        // A string literal in a comment is one piece: its parentheses and escaped quotes do not count.
        {R"((COMMENT "a ) b")(RULES a -> a))",
         R"t(Spec [Any (Just "COMMENT") [AnyS "\"a ) b\""],Rules [Rule (T "a" [] :-> T "a" []) []]])t"},
        {R"((COMMENT "a ( b")(RULES a -> a))",
         R"t(Spec [Any (Just "COMMENT") [AnyS "\"a ( b\""],Rules [Rule (T "a" [] :-> T "a" []) []]])t"},
        {R"t((COMMENT say "\")" (and "(" then ")") 's)(VAR x))t",
         R"t(Spec [Any (Just "COMMENT") [AnyS "say \"\\\")\" (and \"(\" then \")\") 's"],Var ["x"]])t"},
        // The "|" of conditions stands alone; glued to name characters it begins a name, and a
        // name closed by "|" begins a rule wherever it stands.
        {"(RULES f(a) -> b\n  |g|(a) -> |g|(a))",
         R"(Spec [Rules [Rule (T "f" [T "a" []] :-> T "b" []) [],Rule (T "|g|" [T "a" []] :-> T "|g|" [T "a" []]) []]])"},
        {"(RULES |g|(a) -> |g|(a) f(a) -> b)",
         R"(Spec [Rules [Rule (T "|g|" [T "a" []] :-> T "|g|" [T "a" []]) [],Rule (T "f" [T "a" []] :-> T "b" []) []]])"},
        {"(RULES f(x) -> x ||(x) -> x |-|(x) -> x)",
         R"(Spec [Rules [Rule (T "f" [T "x" []] :-> T "x" []) [],Rule (T "||" [T "x" []] :-> T "x" []) [],)"
         R"(Rule (T "|-|" [T "x" []] :-> T "x" []) []]])"},
        {"(RULES f(x) -> x | |g(x) -> x)",
         R"(Spec [Rules [Rule (T "f" [T "x" []] :-> T "x" []) [T "|g" [T "x" []] :->: T "x" []]]])"},
        {"(RULES f(x) -> x |\tx -> a)",
         R"(Spec [Rules [Rule (T "f" [T "x" []] :-> T "x" []) [T "x" [] :->: T "a" []]]])"},
        // After the conditions no "|" may follow, so a name beginning with "|" begins the next rule.
        {"(RULES f(x) -> x | x -> a |g(x) -> x)",
         R"(Spec [Rules [Rule (T "f" [T "x" []] :-> T "x" []) [T "x" [] :->: T "a" []],Rule (T "|g" [T "x" []] :-> T "x" []) []]])"},
        {"(RULES f(x) -> x |(x) -> x)",
         R"(Spec [Rules [Rule (T "f" [T "x" []] :-> T "x" []) [],Rule (T "|" [T "x" []] :-> T "x" []) []]])"},
        {"(VAR x) (RULES f(x) -> x)\n\t \n",
         R"(Spec [Var ["x"],Rules [Rule (T "f" [T "x" []] :-> T "x" []) []]])"},
        {"  (PAIRS F(x) -> G(x)) (QPAIRS) (UNHRULES)",
         R"(Spec [Pairs [Rule (T "F" [T "x" []] :-> T "G" [T "x" []]) []],QPairs [],UnhRules []])"},
        {"(VAR -1 0x <>~!\\\u00B7$%&/.:;-_{}[]^*+\u00E7\u00A1'\u00BF?=#@|)",
         "Spec [Var [\"-1\",\"0x\",\"<>~!\\\\\\183$%&/.:;-_{}[]^*+\\231\\161'\\191?=#@|\"]]"},
    };
    // The input is added to the message because the table has no names; without it a failing row
    // could be found just by its tree.
    for (const auto& c : cases) EXPECT_EQ(readShow(c.input), c.expected) << c.input;
}

TEST(TPDBGrammar, RefusedFormsFailWhereTheyAreWrong) {
    // Columns count from 1 and point to where reading stopped. In "(RULES x->y)" the characters of
    // the arrow may belong to a name, so x->y is one name in columns 8 to 11 and the missing arrow
    // is noticed at column 12. A number is read to its end first: the twenty digits fill columns
    // 31 to 50 and the error stands at 51. The reserved word EQUATIONS is reported just behind it,
    // a wrongly cased keyword at its first letter.
    const Case cases[] = {
        {"(RULES x->y)", "error (line 1, column 12):\nunexpected \")\"\nexpecting \"(\", \"->\" or \"->=\""},
        {"(CHECK-TERMINATION x)", "error (line 1, column 20):\nunexpected \"x\"\nexpecting \")\""},
        {"(COMMENT a (b)", "error (line 1, column 15):\nunexpected end of input\nexpecting \"(\" or \")\""},
        {"(EQUATIONS x == y)", "error (line 1, column 11):\nunexpected reserved word \"EQUATIONS\""},
        {"(THEORY (AC x) ( ))", "error (line 1, column 18):\nunexpected \")\"\nexpecting theory name"},
        {"", "error (line 1, column 1):\nunexpected end of input\nexpecting \"(\""},
        {"no sections", "error (line 1, column 1):\nunexpected \"n\"\nexpecting \"(\""},
        {"(STRATEGY CONTEXTSENSITIVE (f 99999999999999999999))",
         "error (line 1, column 51):\nunexpected \")\"\nexpecting digit\nnumber too large: 99999999999999999999"},
        {"(RULES f(x -> x)", "error (line 1, column 12):\nunexpected \"-\"\nexpecting \"(\", \",\" or \")\""},
        // A keyword in other letters would head a section skipped unread.
        {"(var x)", "error (line 1, column 2):\nunexpected section head \"var\"\nkeywords are upper case (\"VAR\"); a section "
                    "of another head word would be skipped unread"},
        {"(VAR x)\n  (Rules f(x) -> x)", "error (line 2, column 4):\nunexpected section head \"Rules\"\nkeywords are upper case "
                                       "(\"RULES\"); a section of another head word would be skipped unread"},
        {"(check-termination)", "error (line 1, column 2):\nunexpected section head \"check-termination\"\nkeywords are upper "
                                "case (\"CHECK-TERMINATION\"); a section of another head word would be skipped unread"},
        // The whole text is read: text between or after the sections is an error at its place.
        {"(VAR x) (RULES f(x) -> x) trailing words", "error (line 1, column 27):\nunexpected 't'\nexpecting \"(\" or end of input"},
        {"(VAR x))\n(RULES a -> a)", "error (line 1, column 8):\nunexpected ')'\nexpecting \"(\" or end of input"},
        {"(VAR x)\n; the rules follow\n(RULES a -> a)", "error (line 2, column 1):\nunexpected ';'\nexpecting \"(\" or end of input"},
        {"(RULES a -> a)\n% end", "error (line 2, column 1):\nunexpected '%'\nexpecting \"(\" or end of input"},
        {"(COMMENT x ) y)(RULES a -> a)", "error (line 1, column 14):\nunexpected 'y'\nexpecting \"(\" or end of input"},
        // A string in a comment ends on its line.
        {"(COMMENT \"a ) b)(RULES a -> a)",
         "error (line 1, column 31):\nunexpected end of input\nexpecting string character or end of string"},
        {"(COMMENT \"a\nb\")(RULES a -> a)", "error (line 1, column 12):\nunexpected \"\\n\"\nexpecting string character or end of string"},
        // A name that begins with "|" but does not end with it, right after a rule, may be meant
        // as the "|" of conditions.
        {"(VAR x)(RULES f(x) -> f(x) |x -> a)",
         "error (line 1, column 28):\nunexpected name \"|x\" after a rule\n\"|x\" may be a name that begins a rule or "
         "\"|\" and a condition that begins with \"x\": put a blank after \"|\" for a condition, or give the rule a "
         "section of its own"},
        {"(RULES f(a) -> b\n  |g(a) -> c)",
         "error (line 2, column 3):\nunexpected name \"|g\" after a rule\n\"|g\" may be a name that begins a rule or "
         "\"|\" and a condition that begins with \"g\": put a blank after \"|\" for a condition, or give the rule a "
         "section of its own"},
    };
    // The whole message is compared, with position, unexpected text and expected list, so a change
    // in wording or in the order of the alternatives shows up here too.
    for (const auto& c : cases) EXPECT_EQ(readShow(c.input), c.expected) << c.input;
}

TEST(TPDBGrammar, DeepTermsDoNotExhaustTheStack) {
    // Builds a rule whose left side is x under the given number of f's. append adds the same
    // number of closing parentheses, so the text is balanced and depth is the one thing that can
    // make it fail.
    auto nested = [](int depth) {
        std::string text = "(RULES ";
        for (int i = 0; i < depth; ++i) text += "f(";
        text += "x";
        text.append(depth, ')');
        return text + " -> x)";
    };
    // Deep terms read; deeper ones give a located error at worst (how deep depends on the frame
    // sizes of the build), never a crash.
    EXPECT_EQ(parseTrs(nested(10000)).index(), 1u);
    // Both outcomes are allowed at this depth, so the index is not asserted. If the parser gives
    // up, it has to say that the nesting is the reason; any other error would mean that it misread
    // a well-formed text.
    auto r = parseTrs(nested(200000));
    if (r.index() == 0) { EXPECT_NE(std::get<0>(r).show().find("input nested too deeply"), std::string::npos); }
}

TEST(TPDBNames, SanitiserMakesSafeNames) {
    // A character that can't stay becomes u and its decimal code: "." is 46, so a.b gives au46b. A
    // name that starts with an ASCII digit gets num in front, but -1 becomes u451, which starts
    // with a letter already. The relation names listed unchanged are exceptions; _->R_ is not
    // among them and is spelled out. "+" and "u43" both give u43, so the result alone does not
    // tell two names apart, and the reader has to separate them itself.
    const Case cases[] = {
        {"f", "f"},       {"plus", "plus"},   {"F1", "F1"},          {"+", "u43"},
        {"x'", "xu39"},   {"a.b", "au46b"},   {"_->R_", "u95u45u62Ru95"},
        {"0", "num0"},    {"1+", "num1u43"},  {"-1", "u451"},        {"true", "ftrue"},
        {"false", "ffalse"}, {"True", "True"}, {"_->*_", "_->*_"},    {"_=E_", "_=E_"},
        {"_->_", "_->_"}, {"_->P_", "_->P_"}, {"_->Q_", "_->Q_"},    {"_=F_", "_=F_"},
        {"_->S_", "_->S_"}, {"\u00E7", "\u00E7"}, {"\u00A1", "u161"}, {"\u00B7", "u183"},
        {"\u00BF", "u191"}, {"u43", "u43"},    {"num1", "num1"},      {"", ""},
        {"\u0661x", "\u0661x"},  // An Arabic-Indic digit is copied and gets no prefix.
    };
    for (const auto& c : cases) EXPECT_EQ(getAlphaNum(c.input), c.expected) << c.input;
}

}  // namespace
