// The token layer on the language definitions the readers use: a solver-answer scanner (names
// of any script, reserved words and operators, numbers), a module lexer (nested block comments
// that share their opener with line comments) and a problem lexer (operator continuation).

#include <gtest/gtest.h>

#include "support/ParseToken.hpp"

namespace {

using namespace support::parse;

// "ok: <value>|<unread rest>" or the rendered error. A clean failure is marked "clean".
template <class T, class Show>
std::string outcome(const Parser<T>& p, std::string_view input, Show show) {
    // The unread rest is appended so that a row also shows how far p went, trailing white space
    // included.
    Parser<std::string_view> rest = matchedText(skipMany(anyChar()));
    auto whole = combine([show](T v, std::string_view r) { return show(v) + "|" + std::string(r); }, p, rest);
    Result<std::string> r = parse(whole, input);
    // pure(1) can only run if p failed without consuming, so success of this second parse is what
    // "clean" means. A caller may put another alternative behind such a parser without attempt.
    // Mapping p to int gives both sides of the choice one type.
    if (r.index() == 1) return "ok: " + std::get<1>(r);
    // Clean or not: the same parser, with an alternative behind it.
    bool clean = parse(p.map([](T) { return 0; }) | pure(1), input).index() == 1;
    return (clean ? "clean " : "") + std::get<0>(r).show();
}
std::string text(const std::string& s) { return s; }
std::string none(Unit) { return "()"; }

struct Case {
    std::string_view input, expected;
};

// Names may start with any name character, digits included, so "007" is a name. "-", "=", "," and
// parentheses are not name characters and end one. Parentheses are the only operator letters,
// which decides what may directly follow a reserved operator.
LanguageDef answerLanguage() {
    std::u32string extra = U"<>~!\\\u00B7$%&/.:;_{}[]^*\u00E7\u00A1'\u00BF?#@|";
    // extra is captured by value because the returned definition keeps the lambda after this
    // function has ended.
    auto nameChar = satisfy([extra](char32_t c) {
        return isLetter(c) || isMark(c) || isNumber(c) || extra.find(c) != std::u32string::npos;
    });
    LanguageDef def;
    def.identStart = nameChar;
    def.identLetter = nameChar;
    def.opStart = oneOf("()");
    def.opLetter = oneOf("()");
    def.reservedNames = {"sat", "unsat", "unknown"};
    def.reservedOpNames = {"=", "~", "-"};
    return def;
}

TEST(ParseToken, AnswerScannerWordsAndOperators) {
    TokenParser t(answerLanguage());
    // A reserved word must not run on into a name character, so "sat1" is refused. The failure is
    // clean although its column lies one past the offending character, and that lets a choice
    // between reserved words go on to the next one.
    const Case reservedSat[] = {
        {"sat(x)", "ok: ()|(x)"},
        {"sat  \n x", "ok: ()|x"},
        {"sat1", "clean (line 1, column 5):\nunexpected '1'\nexpecting end of \"sat\""},
        {"SAT", "clean (line 1, column 1):\nunexpected \"S\"\nexpecting \"sat\""},
        {"unsat", "clean (line 1, column 1):\nunexpected \"u\"\nexpecting \"sat\""},
    };
    for (const Case& c : reservedSat) EXPECT_EQ(outcome(t.reserved("sat"), c.input, none), c.expected) << c.input;
    EXPECT_EQ(outcome(t.reserved("sat") | t.reserved("unsat"), "unsat", none), "ok: ()|");

    // Only a whole name counts as reserved: "satx" passes and "sat" does not. In the second row
    // the first bar belongs to the name, and the last is the separator added by outcome().
    const Case names[] = {
        {"satx = 1", "ok: satx|= 1"},
        {"x\u0301\u00B7y|2 ", "ok: x\u0301\u00B7y|2|"},
        {"007)", "ok: 007|)"},
        {"a-b", "ok: a|-b"},
        {"sat ", "clean (line 1, column 4):\nunexpected reserved word \"sat\""},
        {"(a)", "clean (line 1, column 1):\nunexpected \"(\"\nexpecting identifier"},
    };
    for (const Case& c : names) EXPECT_EQ(outcome(t.identifier, c.input, text), c.expected) << c.input;

    // "-5" passes because a digit is no operator letter here, while "(" is one and so blocks "-(".
    const Case minus[] = {
        {"-5", "ok: ()|5"},
        {"- 5", "ok: ()|5"},
        {"-(", "clean (line 1, column 3):\nunexpected '('\nexpecting end of \"-\""},
    };
    for (const Case& c : minus) EXPECT_EQ(outcome(t.reservedOp("-"), c.input, none), c.expected) << c.input;
    EXPECT_EQ(outcome(t.operator_, "()", text), "ok: ()|");
    EXPECT_EQ(outcome(t.parens(t.identifier), "( x )y", text), "ok: x|y");
    EXPECT_EQ(outcome(t.commaSep(t.identifier), "a, b ,c", [](auto v) { return std::to_string(v.size()); }),
              "ok: 3|");
}

TEST(ParseToken, NaturalsOfAnySizeInThreeBases) {
    TokenParser t(answerLanguage());
    // Values come back as decimal text, so no machine integer limits them: twenty hex F digits
    // give 2^80 - 1. A leading zero alone does not mean octal, so "017" is 17 and "0o17" is 15.
    // "0xg" is not a clean failure, since "0x" has already been consumed.
    const Case naturals[] = {
        {"0x1F ", "ok: 31|"},
        {"0XfF", "ok: 255|"},
        {"017", "ok: 17|"},
        {"0o17", "ok: 15|"},
        {"08", "ok: 8|"},
        {"0)", "ok: 0|)"},
        {"3/4", "ok: 3|/4"},
        {"123456789012345678901234567890", "ok: 123456789012345678901234567890|"},
        {"0xFFFFFFFFFFFFFFFFFFFF", "ok: 1208925819614629174706175|"},
        {"0xg", "(line 1, column 3):\nunexpected \"g\"\nexpecting hexadecimal digit"},
        {"-1", "clean (line 1, column 1):\nunexpected \"-\"\nexpecting natural"},
    };
    for (const Case& c : naturals) EXPECT_EQ(outcome(t.natural, c.input, text), c.expected) << c.input;
    // Unlike natural, integer takes a sign, and spaces may follow it. Negative zero is shown as
    // plain "0".
    const Case integers[] = {{"-12", "ok: -12|"}, {"+ 7 x", "ok: 7|x"}, {"-0", "ok: 0|"}, {"- x", "(line 1, column 3):\nunexpected \"x\"\nexpecting digit"}};
    for (const Case& c : integers) EXPECT_EQ(outcome(t.integer, c.input, text), c.expected) << c.input;
    EXPECT_EQ(digitsToDecimal("777", 8), "511");
    EXPECT_EQ(digitsToDecimal("0000", 16), "0");
}

TEST(ParseToken, LiteralsDecodeTheirEscapes) {
    TokenParser t(emptyDef());
    // \65, \x42 and \o103 are A, B and C in decimal, hex and octal, and \& stands for nothing.
    // Control names match the longest first, so \SOH is one character and not \SO with an H. A
    // backslash, white space and a backslash form a gap that leaves no trace. 1114112 is one above
    // the largest code point, 1114111, and is rejected after its last digit.
    const Case strings[] = {
        {R"("plain" x)", "ok: plain|x"},
        {R"("a\nb\t\\\"")", "ok: a\nb\t\\\"|"},
        {R"("\65\x42\o103\&1")", "ok: ABC1|"},
        {R"("\SOH\SO\^A\DEL")", "ok: \x01\x0E\x01\x7F|"},
        {R"("\955")", "ok: \u03BB|"},
        {"\"gap\\  \n  \\here\"", "ok: gaphere|"},
        {"\"\u03BB\"", "ok: \u03BB|"},
        {R"("open)", "(line 1, column 6):\nunexpected end of input\nexpecting string character or end of string"},
        {R"("\1114112")", "(line 1, column 10):\nunexpected \"\\\"\"\nexpecting digit\ninvalid escape sequence"},
        {R"(x)", "clean (line 1, column 1):\nunexpected \"x\"\nexpecting literal string"},
    };
    for (const Case& c : strings) EXPECT_EQ(outcome(t.stringLiteral, c.input, text), c.expected) << c.input;
    auto chars = [](char32_t c) { return encodeUtf8(c); };
    EXPECT_EQ(outcome(t.charLiteral, "'x' y", chars), "ok: x|y");
    EXPECT_EQ(outcome(t.charLiteral, R"('\'')", chars), "ok: '|");
    EXPECT_EQ(outcome(t.charLiteral, "'xy'", chars), "(line 1, column 3):\nunexpected \"y\"\nexpecting end of character");
}

// The block opener begins with the line-comment marker, so "***(" has to be recognised as a block
// before "***" can be taken as a line comment. With a space between, as in "*** (", it is a line
// comment.
LanguageDef moduleLanguage() {
    LanguageDef def = emptyDef();
    def.commentStart = "***(";
    def.commentEnd = ")";
    def.commentLine = "***";
    def.nestedComments = true;
    return def;
}

TEST(ParseToken, CommentsNestAndShareTheirOpener) {
    TokenParser t(moduleLanguage());
    auto p = t.whiteSpace >> t.symbol("op");
    auto shown = [](std::string_view v) { return std::string(v); };
    // Only the full opener nests. A plain "(" inside a comment does not, so in "***( f(x) ) op"
    // the comment ends after "x" and the second ")" is left over at column 11. In the unclosed row
    // the single ")" closes the inner comment and the outer one runs to the end.
    const Case cases[] = {
        {"***( one ***( two ) still comment ) op", "ok: op|"},
        {"*** a note\n op x", "ok: op|x"},
        {"*** ( line\nop", "ok: op|"},
        {"***( f(x) ) op", "(line 1, column 11):\nunexpected \")\"\nexpecting \"op\""},
        {"  ***( open ***( inner ) op", "(line 1, column 28):\nunexpected end of input\nexpecting end of comment"},
        {"** op", "clean (line 1, column 1):\nunexpected \"*\"\nexpecting \"op\""},
        {"*** last line", "(line 1, column 14):\nunexpected end of input\nexpecting \"op\""},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(p, c.input, shown), c.expected) << c.input;

    LanguageDef flat = moduleLanguage();
    flat.nestedComments = false;
    TokenParser f(flat);
    // Without nesting the inner opener is ordinary text and the first ")" ends the comment.
    EXPECT_EQ(outcome(f.whiteSpace >> f.symbol("x"), "***( a ***( b ) x", shown), "ok: x|");
}

TEST(ParseToken, ReservedWordsAndOperatorsOfAProblemLexer) {
    LanguageDef def = emptyDef();
    def.opLetter = oneOf(")(\",><=");
    def.reservedNames = {"RULES", "VAR"};
    def.reservedOpNames = {"->", "->=", "-><-", "|"};
    TokenParser t(def);
    // "->" comes first and still does not swallow the longer arrows: "=" and "<" are operator
    // letters, so it fails cleanly before them and the next alternative is tried.
    auto arrow = (t.reservedOp("->") >> pure(std::string("->"))) | (t.reservedOp("->=") >> pure(std::string("->="))) |
                 (t.reservedOp("-><-") >> pure(std::string("-><-")));
    const Case arrows[] = {
        {"-> x", "ok: ->|x"},
        {"->= x", "ok: ->=|x"},
        {"-><- x", "ok: -><-|x"},
        {"->> x", "clean (line 1, column 4):\nunexpected '>'\nexpecting end of \"->\""},
    };
    for (const Case& c : arrows) EXPECT_EQ(outcome(arrow, c.input, text), c.expected) << c.input;
    EXPECT_EQ(outcome(t.reserved("VAR"), "VARS", none), "clean (line 1, column 5):\nunexpected 'S'\nexpecting end of \"VAR\"");
    // operator_ refuses a reserved operator just as identifier refuses a reserved word.
    EXPECT_EQ(outcome(t.operator_, "|", text), "clean (line 1, column 2):\nunexpected reserved operator \"|\"");

    LanguageDef anyCase = def;
    // Ignoring case works both ways: reserved("rules") accepts "RuLeS", and "Var" is no longer
    // free as a name. The message quotes the word as it was typed.
    anyCase.caseSensitive = false;
    TokenParser u(anyCase);
    EXPECT_EQ(outcome(u.reserved("rules"), "RuLeS x", none), "ok: ()|x");
    EXPECT_EQ(outcome(u.identifier, "Var", text), "clean (line 1, column 4):\nunexpected reserved word \"Var\"\nexpecting letter or digit");
}

}  // namespace
