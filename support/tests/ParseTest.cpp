// Behaviour of the parser combinators beyond the reference table: results, positions, the
// failure discipline of the loops and choices, user state, expressions and permutations.

#include <gtest/gtest.h>

#include "support/Parse.hpp"
#include "support/ParseExpr.hpp"

namespace {

using namespace support::parse;

// The rendered error of a run that must fail, or "ok: <result>".
template <class T, class Show>
std::string outcome(const Parser<T>& p, std::string_view input, Show show) {
    // A Result holds the error at index 0 and the value at index 1.
    Result<T> r = parse(p, input);
    if (r.index() == 0) return std::get<0>(r).show();
    return "ok: " + show(std::get<1>(r));
}
std::string outcome(const Parser<std::string>& p, std::string_view input) {
    return outcome(p, input, [](const std::string& s) { return s; });
}

// matchedText gives a view of the characters consumed, copied here so that the result owns its
// text. At least one character is needed: word(digit()) takes "12" from "12a" and fails on "a".
Parser<std::string> word(const Parser<char32_t>& c) {
    return matchedText(skipMany1(c)).map([](std::string_view v) { return std::string(v); });
}
// Turns the character back into UTF-8 text so that it can stand beside word() in choices and lists
// of strings.
Parser<std::string> ch(char32_t c) {
    return char_(c).map([](char32_t x) { return encodeUtf8(x); });
}
// An empty list gives an empty string, so its outcome is "ok: " with nothing after it.
std::string joined(const std::vector<std::string>& xs) {
    std::string out;
    for (const auto& x : xs) out += (out.empty() ? "" : "|") + x;
    return out;
}

struct Case {
    std::string_view input, expected;
};

TEST(Parse, ErrorsRenderTheirItemsByKind) {
    using K = MessageKind;
    struct Row {
        std::string source;
        std::vector<ErrorMessage> items;
        std::string_view expected;
    };
    // The rows fix the rules of rendering. Items are grouped by kind, whatever their order. A
    // SysUnexpect shows only where no Unexpect exists, the first one wins, and an empty one reads
    // "end of input". Empty expectations and repeated ones vanish, as does a message that equals a
    // line already shown. The offset, 9 here, is not printed.
    const Row rows[] = {
        {"", {}, "(line 2, column 7):unknown parse error"},
        {"in.trs", {{K::Message, "m"}}, "\"in.trs\" (line 2, column 7):\nm"},
        {"", {{K::SysUnexpect, "\"a\""}, {K::SysUnexpect, ""}, {K::Expect, "x"}}, "(line 2, column 7):\nunexpected \"a\"\nexpecting x"},
        {"", {{K::SysUnexpect, ""}, {K::Expect, ""}, {K::Expect, "x"}, {K::Expect, "y"}, {K::Expect, "x"}},
         "(line 2, column 7):\nunexpected end of input\nexpecting x or y"},
        {"", {{K::Expect, "a"}, {K::SysUnexpect, "\"q\""}, {K::Unexpect, "u"}, {K::Expect, "b"}, {K::Expect, "c"}},
         "(line 2, column 7):\nunexpected u\nexpecting a, b or c"},
        {"", {{K::Unexpect, "x"}, {K::Message, "unexpected x"}}, "(line 2, column 7):\nunexpected x"},
        {"", {{K::Message, "m"}, {K::Message, "n"}, {K::Message, "m"}}, "(line 2, column 7):\nm or n"},
    };
    for (const Row& r : rows)
        EXPECT_EQ((ParseError{r.source, Position{9, 2, 7}, r.items}.show()), r.expected);
}

// Everything made after mark is either reachable from live or garbage. retain() must keep the
// first, drop the second and hand back a reference to use in place of live. older was made before
// the mark, so it has to survive without being counted among the kept nodes.
TEST(Parse, ErrorStoreKeepsWhatALoopStillNeeds) {
    ErrorStore st;
    ErrorStore::Ref older = st.expect("older");
    ErrorStore::Mark mark = st.mark();
    st.unexpect("dropped one", false);
    ErrorStore::Ref found = st.unexpect("kept 'x'", false);
    st.message("dropped two", false);
    // Relabelling stands the second error in for the expectations of the first, yet "inner" still
    // counts as a node that live reaches.
    ErrorStore::Ref labelled = st.relabel(st.join(st.sysUnexpectChar(U'y'), st.expect("inner")), st.expect("outer"));
    st.join(found, found);
    // Garbage in bulk, lying between the kept nodes and the last two joins, so that keeping live
    // means closing a wide gap.
    for (int i = 0; i < 2000; ++i) st.message("filler", false);
    ErrorStore::Ref live = st.join(st.join(older, found), labelled);
    // Flattened before retain() runs, to compare with what the returned reference yields
    // afterwards.
    std::vector<ErrorMessage> before = st.flatten(live);
    ErrorStore::Ref kept = st.retain(mark, live);
    EXPECT_EQ(st.flatten(kept), before);
    EXPECT_EQ(st.mark().nodes, mark.nodes + 8);  // found, y, inner, their join, outer, the relabelling, two joins.
    // A node made after the clean-up must read back its own text, which shows that the store can
    // still be added to.
    EXPECT_EQ(st.flatten(st.unexpect("after", false)).front().text, "after");
    // When the live error is older than the mark, its reference comes back unchanged and the store
    // shrinks to exactly its size at the mark.
    EXPECT_EQ(st.retain(mark, older), older);
    EXPECT_EQ(st.mark().nodes, mark.nodes);
}

// Merged errors share their parts: an error joined with itself sixty times unfolds into 2^60
// items, and reading one module with many failing alternatives took half a minute to word its
// error. Each shared part is read once; the message is the same.
TEST(Parse, SharedPartsOfAnErrorAreReadOnce) {
    ErrorStore st;
    // "hidden" is relabelled away and must not turn up in the message, while the "u" that replaces
    // it must.
    ErrorStore::Ref r = st.join(st.expect("a"), st.relabel(st.expect("hidden"), st.unexpect("u", true)));
    // Each round uses r twice, so the unfolded size doubles, but it adds only three nodes: one "b"
    // and two joins. Sixty rounds therefore leave 60 "b" items and a handful of others, well
    // inside the bound of 100 below.
    for (int i = 0; i < 60; ++i) r = st.join(st.join(r, st.expect("b")), r);
    std::vector<ErrorMessage> items = st.flatten(st.join(r, st.relabel(r, st.expect("label"))));
    EXPECT_EQ((ParseError{"", Position{0, 1, 1}, items}.show()), "(line 1, column 1):\nunexpected u\nexpecting a, b or label");
    EXPECT_LT(items.size(), 100u);  // At most one item per node made.
}

// Lines and columns start at 1, the offset at 0, and the offset counts bytes. A tab moves to the
// next column that is one more than a multiple of 8: after "1234567" it goes from column 8 to 9,
// after "12345678" from 9 to 17. In the last row 2 + 3 + 1 bytes make offset 6, while three
// characters lead to column 4.
TEST(Parse, PositionsCountCodePointsTabsAndLines) {
    auto p = skipMany(noneOf("!")) >> getPosition();
    auto show = [](Position q) {
        return std::to_string(q.line) + ":" + std::to_string(q.column) + "@" + std::to_string(q.offset);
    };
    const Case cases[] = {
        {"", "ok: 1:1@0"},
        {"abc", "ok: 1:4@3"},
        {"\t", "ok: 1:9@1"},
        {"1234567\t", "ok: 1:9@8"},
        {"12345678\t", "ok: 1:17@9"},
        {"ab\ncd", "ok: 2:3@5"},
        {"\xCE\xBB\xE2\x86\x92x", "ok: 1:4@6"},  // Two multi-byte characters, one column each.
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(p, c.input, show), c.expected) << c.input;
}

TEST(Parse, UnicodeClassesAndShownCharacters) {
    // U+01C5 is a titlecase letter and counts as upper case.
    EXPECT_TRUE(isLetter(U'\u03BB') && isLetter(U'\u00E7') && isUpper(U'\u01C5') && isLower(U'\u00DF'));
    EXPECT_TRUE(isSpace(U'\u00A0') && isSpace(U'\u3000') && isSpace(U'\v'));
    // Next line, line separator and zero-width space do not count as space, though some other
    // definitions of white space include the first two.
    EXPECT_FALSE(isSpace(U'\u0085') || isSpace(U'\u2028') || isSpace(U'\u200B'));
    // An Arabic-Indic digit is alphanumeric without being a digit() character, and a Roman numeral
    // sign is a number. Widening isDigit would let such characters into numerals.
    EXPECT_TRUE(isAlphaNum(U'\u0664') && isNumber(U'\u2167') && !isDigit(U'\u0664'));
    EXPECT_TRUE(isMark(U'\u0301') && !isLetter(U'\u0301'));

    // The \& separates an escape from text that would otherwise extend it: \SO before H would read
    // as \SOH, and \955 before 1 as \9551. Strings escape the double quote and character literals
    // the single one. The C++ literal "\xCE\xBB" "1" is split because 1 is a hex digit and would
    // join the escape before it.
    const std::pair<std::string, std::string> shown[] = {
        {showStringLiteral("a\"b\\"), "\"a\\\"b\\\\\""},
        {showStringLiteral("\x01\x0E" "H\x7F"), "\"\\SOH\\SO\\&H\\DEL\""},
        {showStringLiteral("\xCE\xBB" "1"), "\"\\955\\&1\""},
        {showCharLiteral(U'\''), "'\\''"},
        {showCharLiteral(U'"'), "'\"'"},
        {showCharLiteral(U'\n'), "'\\n'"},
    };
    for (const auto& [got, want] : shown) EXPECT_EQ(got, want);

    // A character outside ASCII is reported by its code point.
    EXPECT_EQ(outcome(word(letter()) >> ch(U';'), "ab\xE2\x86\x92"),
              "(line 1, column 3):\nunexpected \"\\8594\"\nexpecting letter or \";\"");
}

// sepBy wants an item after each separator, sepEndBy accepts a trailing separator, and endBy
// demands one. Where eof() meets a leftover character the message puts it in single quotes; where
// only characters or classes fail it is in double quotes.
TEST(Parse, ListsSeparatorsAndChains) {
    auto num = word(digit());
    auto list = [](auto p) { return p.map(joined); };
    struct Row {
        Parser<std::string> p;
        std::string_view input, expected;
    };
    // The parentheses make the grouping visible, so chainl1 and chainr1 give different texts for
    // the same input.
    auto minus = char_(U'-') >> pure(std::function<std::string(std::string, std::string)>(
                                       [](std::string a, std::string b) { return "(" + a + "-" + b + ")"; }));
    // Three rows near the end turn on consumption. attempt gives back the "a" it read, so the
    // second alternative can take it. Without attempt, a failure after "a" is final and "c" is not
    // even mentioned. Two alternatives that fail at the same place have their messages merged. In
    // the manyTill row the end must be tried before the item, as "end" is itself a word of
    // letters.
    const Row rows[] = {
        {list(sepBy(num, ch(U','))) << eof(), "", "ok: "},
        {list(sepBy(num, ch(U','))) << eof(), "1,2,3", "ok: 1|2|3"},
        {list(sepBy(num, ch(U','))) << eof(), "1,2,", "(line 1, column 5):\nunexpected end of input\nexpecting digit"},
        {list(sepEndBy(num, ch(U';'))) << eof(), "1;2;", "ok: 1|2"},
        {list(sepEndBy(num, ch(U';'))) << eof(), "1;2", "ok: 1|2"},
        {list(sepEndBy(num, ch(U';'))) << eof(), "1;;",
         "(line 1, column 3):\nunexpected ';'\nexpecting digit or end of input"},
        {list(endBy(num, ch(U';'))) << eof(), "1;2;", "ok: 1|2"},
        {list(endBy1(num, ch(U';'))) << eof(), "1;2", "(line 1, column 4):\nunexpected end of input\nexpecting digit or \";\""},
        {chainl1(num, minus) << eof(), "1-2-3", "ok: ((1-2)-3)"},
        {chainr1(num, minus) << eof(), "1-2-3", "ok: (1-(2-3))"},
        {chainl1(num, minus) << eof(), "1-2-", "(line 1, column 5):\nunexpected end of input\nexpecting digit"},
        {chainl(num, minus, std::string("none")) << eof(), "", "ok: none"},
        {chainl1(num, minus) << eof(), "1-2x", "(line 1, column 4):\nunexpected 'x'\nexpecting digit, \"-\" or end of input"},
        {list(count(2, num << optional(ch(U' ')))), "12 3", "ok: 12|3"},
        {list(manyTill(word(letter()) << optional(ch(U' ')), string("end"))), "ab cd end", "ok: ab|cd"},
        {option(std::string("-"), num) << eof(), "", "ok: -"},
        {optionMaybe(num).map([](std::optional<std::string> o) { return o ? *o : "none"; }) << eof(), "x",
         "(line 1, column 1):\nunexpected 'x'\nexpecting digit or end of input"},
        {choice({ch(U'a'), ch(U'b'), num}), "?",
         "(line 1, column 1):\nunexpected \"?\"\nexpecting \"a\", \"b\" or digit"},
        {lookAhead(num) >> word(anyChar()), "12ab", "ok: 12ab"},
        {attempt(ch(U'a') >> ch(U'b')) | ch(U'a'), "ac", "ok: a"},
        {ch(U'a') >> fail<std::string>("no b") | ch(U'c'), "ab", "(line 1, column 2):\nno b"},
        {unexpected<std::string>("thing") | fail<std::string>("note"), "", "(line 1, column 1):\nunexpected thing\nnote"},
    };
    for (const Row& r : rows) EXPECT_EQ(outcome(r.p, r.input), r.expected) << r.input;
}

// The lists are long enough that a stack frame per item would be likely to exhaust an ordinary
// stack. The second input is 100,000 times "1," and a final "1", hence 100,001 items.
TEST(Parse, LongListsLoopWithoutRecursion) {
    std::string input(1'000'000, 'a');
    auto p = many(char_(U'a')).map([](const std::vector<char32_t>& v) { return std::to_string(v.size()); }) << eof();
    EXPECT_EQ(outcome(p, input), "ok: 1000000");
    std::string listed;
    for (int i = 0; i < 100'000; ++i) listed += "1,";
    listed += "1";
    auto q = sepBy1(digit(), char_(U',')).map([](const std::vector<char32_t>& v) { return std::to_string(v.size()); });
    EXPECT_EQ(outcome(q, listed), "ok: 100001");
}

// The inner parser succeeds on "b" without moving, so a plain loop would never end. The loop
// throws std::logic_error out of parse() rather than returning an error in the Result, because the
// grammar is at fault and not the input.
TEST(Parse, RepeatingAParserThatConsumesNothingIsAGrammarError) {
    EXPECT_THROW(parse(many(optional(char_(U'a'))), "b"), std::logic_error);
    EXPECT_THROW(parse(skipMany(spaces()), "b"), std::logic_error);
}

TEST(Parse, UserStateIsRestoredWhereTheParseBacktracks) {
    auto bump = modifyState<int>([](int n) { return n + 1; });
    auto show = [](int n) { return std::to_string(n); };
    // Runs begin with state 0, so the number shown is the count of bumps that were kept.
    auto run = [&](const Parser<int, int>& p, std::string_view input) {
        Result<int> r = runParser(p, 0, input);
        return r.index() == 0 ? std::get<0>(r).show() : show(std::get<1>(r));
    };
    Parser<int, int> state = getState<int>();
    EXPECT_EQ(run(bump >> bump >> state, ""), "2");
    // An alternative that changed the state and then failed without consuming leaves no trace.
    EXPECT_EQ(run((bump >> char_(U'x') >> state) | state, "y"), "0");
    // attempt puts the state back together with the position.
    EXPECT_EQ(run(attempt(bump >> char_(U'a') >> char_(U'b') >> state) | (char_(U'a') >> state), "ac"), "0");
    // The state of the branch taken stays.
    EXPECT_EQ(run(((bump >> char_(U'x')) | (bump >> bump >> char_(U'y'))) >> state, "y"), "2");
    // A fourth round bumps the state to 4 and then finds no "a". It consumed nothing, so its bump
    // is undone and 3 remains.
    EXPECT_EQ(run(many(bump >> char_(U'a')) >> state, "aaa"), "3");
}

TEST(Parse, EveryCombinatorCarriesUserState) {
    // Each operator read counts one; alternatives that fail without consuming count nothing.
    auto bump = modifyState<int>([](int n) { return n + 1; });
    using Join = std::function<int(int, int)>;
    // Declared without user state on purpose: the rows below use it inside parsers that carry an
    // int, by conversion or directly in an operator.
    Parser<int> digitValue = digit().map([](char32_t c) { return static_cast<int>(c - U'0'); });
    Parser<Join, int> plus = char_(U'+') >> bump >> pure(Join([](int a, int b) { return a + b; }));
    Parser<Join, int> minus = char_(U'-') >> bump >> pure(Join([](int a, int b) { return a - b; }));
    auto sum = [](const std::vector<int>& v) { int t = 0; for (int x : v) t += x; return t; };
    Parser<int, int> state = getState<int>();
    // Earlier rows bind tighter, so "*" is applied before "+".
    OperatorTable<int, int> table = {{infix<int>(char_(U'*') >> bump, [](int a, int b) { return a * b; }, Assoc::Left)},
                                     {infix<int>(char_(U'+') >> bump, [](int a, int b) { return a + b; }, Assoc::Right)}};
    struct Row {
        Parser<int, int> p;
        std::string_view input;
        std::string expected;  // Result and final state.
    };
    // Packs both numbers into one: the result times 100 plus the final state. "9-2+1" grouped to
    // the left is 8 with two operators counted, so 802; grouped to the right it is 6, so 602. This
    // stays readable while the state is below 100.
    auto withState = [&](Parser<int, int> p) {
        return combine([](int v, int n) { return v * 100 + n; }, p << eof(), state);
    };
    // Loops and optional parts try once more than they succeed, and the bump of that last try must
    // not count: "123" under skipMany gives 303, not 304. lookAhead and notFollowedBy put the
    // state back too, hence 700 for "7".
    const Row rows[] = {
        {withState(chainl1(Parser<int, int>(digitValue), plus | minus)), "9-2+1", "802"},
        {withState(chainr1(Parser<int, int>(digitValue), plus | minus)), "9-2+1", "602"},
        {withState(sepBy(digitValue << bump, char_(U',')).map(sum)), "1,2,3", "603"},
        {withState(sepEndBy(digitValue << bump, char_(U';')).map(sum)), "1;2;", "302"},
        {withState(manyTill(digitValue << bump, char_(U'.')).map(sum)), "12.", "302"},
        {withState(count(2, digitValue << bump).map(sum)), "45", "902"},
        {withState(option(0, attempt(bump >> digitValue >> char_(U'x') >> pure(1)))), "", "0"},
        {withState(many1(digitValue << bump).map(sum) << optional(bump >> char_(U'!'))), "12", "302"},
        {withState(between(bump >> char_(U'('), char_(U')'), digitValue) << skipMany1(bump >> char_(U' '))), "(5) ", "502"},
        {withState(lookAhead(bump >> digitValue) >> notFollowedBy(bump >> letter()) >> digitValue), "7", "700"},
        {withState(matchedText(skipMany(bump >> digit())).map([](std::string_view v) { return static_cast<int>(v.size()); })),
         "123", "303"},
        {withState(choice(std::vector<Parser<int, int>>{bump >> char_(U'a') >> pure(1), bump >> pure(2)})), "", "201"},
        {withState(buildExpressionParser(table, Parser<int, int>(digitValue))), "2*3+4*5", "2603"},
        {withState(permute([](int a, int b) { return a * 10 + b; }, required(char_(U'a') >> bump >> pure(1)),
                           optionalItem(char_(U'b') >> bump >> pure(2), 0))),
         "ba", "1202"},
    };
    for (const Row& r : rows) {
        Result<int> out = runParser(r.p, 0, r.input);
        EXPECT_EQ(out.index() == 0 ? std::get<0>(out).show() : std::to_string(std::get<1>(out)), r.expected) << r.input;
    }
}

// Every operator wraps its result in parentheses, so the expected texts show the tree that was
// built.
TEST(Parse, ExpressionsFollowPrecedenceAndAssociativity) {
    using E = std::string;
    auto num = word(digit());
    auto bin = [](std::string op) { return [op](E a, E b) { return "(" + a + op + b + ")"; }; };
    auto un = [](std::string op) { return [op](E a) { return "(" + op + a + ")"; }; };
    // Rows run from the tightest operators to the loosest. "+" and "~" share a row with opposite
    // associativity only to provoke the ambiguity errors.
    OperatorTable<E> table = {
        {prefix<E>(char_(U'-'), un("-")), postfix<E>(char_(U'!'), un("!"))},
        {infix<E>(char_(U'^'), bin("^"), Assoc::Right)},
        {infix<E>(char_(U'*'), bin("*"), Assoc::Left), infix<E>(char_(U'/'), bin("/"), Assoc::Left)},
        {infix<E>(char_(U'+'), bin("+"), Assoc::Left), infix<E>(char_(U'~'), bin("~"), Assoc::Right)},
        {infix<E>(char_(U'='), bin("="), Assoc::None)},
    };
    // The term needs the expression parser inside its parentheses before that parser exists.
    // Forward breaks the circle, and define() has to run before anything is parsed.
    Forward<E> expr;
    auto term = num | between(char_(U'('), char_(U')'), expr.parser());
    expr.define(buildExpressionParser(table, term));
    auto p = expr.parser() << eof();
    // In "-1!" the prefix is applied before the postfix. A term takes a single prefix operator, so
    // "--1" fails at the second minus. The ambiguity errors stand at column 5, just after the
    // second operator has been read, and a leftover "x" lists all operators under the one name
    // "operator".
    const Case cases[] = {
        {"1+2*3", "ok: (1+(2*3))"},
        {"1*2+3", "ok: ((1*2)+3)"},
        {"1+2+3", "ok: ((1+2)+3)"},
        {"2^3^4", "ok: (2^(3^4))"},
        {"-1!*2", "ok: ((!(-1))*2)"},
        {"(1+2)*3", "ok: ((1+2)*3)"},
        {"1=2", "ok: (1=2)"},
        {"1+", "(line 1, column 3):\nunexpected end of input\nexpecting digit or \"(\""},
        {"1x", "(line 1, column 2):\nunexpected 'x'\nexpecting digit, operator or end of input"},
        {"1+2~3", "(line 1, column 5):\nambiguous use of a right associative operator"},
        {"1~2+3", "(line 1, column 5):\nambiguous use of a left associative operator"},
        {"1=2=3", "(line 1, column 5):\nambiguous use of a non associative operator"},
        {"--1", "(line 1, column 2):\nunexpected \"-\"\nexpecting digit or \"(\""},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(p, c.input), c.expected) << c.input;
}

TEST(Parse, PermutationsReadItemsInAnyOrder) {
    auto letterOf = [](char32_t c) { return char_(c); };
    // The function receives the values in the order declared here, not the order read, so "cba"
    // still gives "abc". A missing optional item supplies its default: "ca" gives "a-c".
    auto p = permute([](char32_t a, char32_t b, char32_t c) { return encodeUtf8(a) + encodeUtf8(b) + encodeUtf8(c); },
                     required(letterOf(U'a')), optionalItem(letterOf(U'b'), U'-'), required(letterOf(U'c'))) << eof();
    // An error names only the items not yet read: after "a" a second "a" is unexpected, and "c" or
    // "b" may still follow.
    const Case cases[] = {
        {"abc", "ok: abc"},
        {"cba", "ok: abc"},
        {"ca", "ok: a-c"},
        {"ac", "ok: a-c"},
        {"x", "(line 1, column 1):\nunexpected \"x\"\nexpecting \"c\", \"b\" or \"a\""},
        {"ab", "(line 1, column 3):\nunexpected end of input\nexpecting \"c\""},
        {"aa", "(line 1, column 2):\nunexpected \"a\"\nexpecting \"c\" or \"b\""},
        {"acb", "ok: abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(p, c.input), c.expected) << c.input;

    // With nothing required, empty input succeeds on the defaults alone, and "end of input" joins
    // the expectations once eof() follows.
    auto allOptional = permute([](char32_t a, char32_t b) { return encodeUtf8(a) + encodeUtf8(b); },
                               optionalItem(letterOf(U'a'), U'_'), optionalItem(letterOf(U'b'), U'_'));
    EXPECT_EQ(outcome(allOptional << eof(), ""), "ok: __");
    EXPECT_EQ(outcome(allOptional << eof(), "x"),
              "(line 1, column 1):\nunexpected 'x'\nexpecting \"b\", \"a\" or end of input");
}

}  // namespace
