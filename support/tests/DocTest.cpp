// Worked cases, each computed by hand from the layout algorithm (line length 100, ribbon 67):
// where a fill breaks, where continuation lines start, how nesting and overlap combine. Then the
// guarantees that matter for long proofs: no stack overflow and no blow-up on long or deep
// documents.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/Doc.hpp"
#include "support/Stack.hpp"

namespace {

using namespace support;

std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Ten-character words "aaaaaaaaaa", "bbbbbbbbbb", ...
std::vector<Doc> words(int n) {
    std::vector<Doc> ds;
    for (int i = 0; i < n; ++i) ds.push_back(text(std::string(10, static_cast<char>('a' + i))));
    return ds;
}
std::string word(int i) { return std::string(10, static_cast<char>('a' + i)); }

struct Case {
    const char* name;
    Doc doc;
    std::string expected;
};

TEST(Doc, WorkedLayouts) {
    const std::string p40(40, 'p'), p50(50, 'p'), x30(30, 'x'), y30(30, 'y'), z30(30, 'z'), x70(70, 'x'),
        x40(40, 'x'), y40(40, 'y');
    const Case cases[] = {
        // Six words take 65 columns; the seventh would end at 76 > 67, so it starts line 2.
        {"fill breaks at the ribbon", fsep(words(7)),
         word(0) + " " + word(1) + " " + word(2) + " " + word(3) + " " + word(4) + " " + word(5) + "\n" + word(6)},
        // After a 41-column prefix only 26 columns of the ribbon are left: two words. Continuation
        // lines start at column 41, where the fill began; there the line end (100) is tighter than
        // the ribbon: 59 columns, five words (54).
        {"fill after a prefix", text(p40) & fsep(words(12)),
         p40 + " " + word(0) + " " + word(1) + "\n" + std::string(41, ' ') + word(2) + " " + word(3) + " " + word(4) +
             " " + word(5) + " " + word(6) + "\n" + std::string(41, ' ') + word(7) + " " + word(8) + " " + word(9) +
             " " + word(10) + " " + word(11)},
        // fcat: 30 + 30 = 60 fits, the third item would end at 90.
        {"fcat without blanks", fcat({text(x30), text(y30), text(z30)}), x30 + y30 + "\n" + z30},
        // Nesting has no effect inside the one-line layout of a fill.
        {"fill ignores nesting on a line", fsep({text("a"), nest(3, text("b"))}), "a b"},
        {"cat ignores nesting on a line", cat({text("a"), nest(3, text("b"))}), "ab"},
        // An item whose one-line form does not fit starts a new line at the fill's column, and then
        // lays itself out vertically.
        {"fill with a multi-line item", fsep({text("f"), sep({text(x40), text(y40)})}), "f\n" + x40 + "\n" + y40},
        // sep after a 51-column prefix: "a b" would end at 72 > 67, so b goes below a, at column 51.
        {"sep after a prefix", text(p50) & sep({text(word(0)), text(word(1))}),
         p50 + " " + word(0) + "\n" + std::string(51, ' ') + word(1)},
        // hang with a label shorter than the indentation: the vertical layout puts the body at
        // column 4, which is right of the label's end, so it overlaps onto the label's line.
        {"hang overlaps a short label", hang(text("ab"), 4, text(x70)), "ab  " + x70},
        {"hang with a label as wide as the indentation", hang(text("abcd"), 4, text(x70)), "abcd\n    " + x70},
        // The classic vcat is a fold ending in `empty`; its last item meets what follows with `$$`,
        // so overlap happens even across `$+$`.
        {"vcat then aboveNoOverlap", aboveNoOverlap(vcat({text("hi")}), nest(5, text("there"))), "hi   there"},
        {"text then aboveNoOverlap", aboveNoOverlap(text("hi"), nest(5, text("there"))), "hi\n     there"},
        {"nest of vcat then aboveNoOverlap", aboveNoOverlap(nest(0, vcat({text("hi")})), nest(5, text("there"))),
         "hi\n     there"},
        // An empty text is a line of width 0, indented like any other.
        {"empty text makes a blank line", nest(2, vcat({text("a"), text(""), text("b")})), "  a\n  \n  b"},
        {"empty documents make no line", vcat({text("a"), empty(), text("b")}), "a\nb"},
        // Width is counted in characters (code points), not bytes: 33 + 1 + 33 = 67 fits.
        {"width counts code points", sep({text(repeat("\xC3\xA9", 33)), text(std::string(33, 'y'))}),
         repeat("\xC3\xA9", 33) + " " + std::string(33, 'y')},
        {"sized text", sep({sizedText(60, "<b>"), text(std::string(10, 'y'))}), "<b>\n" + std::string(10, 'y')},
        {"empty is a unit", (text("a") & empty()) & text("b"), "a b"},
        {"nest of empty is empty", nest(4, empty()) + text("a"), "a"},
        {"list form", list({text("a"), text("b"), text("c")}), "[a, b, c]"},
        {"empty list form", list({}), "[]"},
        {"list form of a range", list(std::vector<int>{1, 2}, [](int i) { return integer(i); }), "[1, 2]"},
        {"maybeParens", maybeParens(true, text("a")) + maybeParens(false, text("b")), "(a)b"},
        {"integer", integer(-42), "-42"},
        {"+= appends", [] { Doc d = text("a"); d += text("b"); return d; }(), "ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(render(c.doc), c.expected) << c.name;
}

TEST(Doc, Emptiness) {
    EXPECT_TRUE(empty().isEmpty());
    EXPECT_TRUE(hcat({empty(), empty()}).isEmpty());
    EXPECT_TRUE(sep({empty()}).isEmpty());
    EXPECT_TRUE(nest(3, empty()).isEmpty());
    EXPECT_TRUE((empty() + empty()).isEmpty());
    EXPECT_FALSE(text("").isEmpty());
    EXPECT_EQ(render(empty()), "");
}

TEST(Doc, OtherModes) {
    const Doc d = nest(4, vcat({text("a"), text("b")}));
    EXPECT_EQ(render(d, Style{Mode::Left, 100, 1.5}), "a\nb");
    EXPECT_EQ(render(d, Style{Mode::OneLine, 100, 1.5}), "a b");
    EXPECT_EQ(render(fsep(words(12)), Style{Mode::OneLine, 100, 1.5}).size(), 12u * 11 - 1);
    EXPECT_EQ(render(sep({text("a"), text("b")}), Style{Mode::Page, 2, 1.0}), "a\nb");
}

// Long and deep documents: each must render quickly and without exhausting the stack.

TEST(Doc, VcatOfManyLines) {
    std::vector<Doc> lines;
    std::string expected;
    for (int i = 0; i < 100000; ++i) {
        lines.push_back(text("line " + std::to_string(i)));
        if (i > 0) expected += '\n';
        expected += "line " + std::to_string(i);
    }
    EXPECT_EQ(render(vcat(std::move(lines))), expected);
}

TEST(Doc, LongChainsOfBeside) {
    Doc same, mixed = text("s");
    std::string expectedMixed = "s";
    for (int i = 0; i < 100000; ++i) {
        same += text("x");
        if (i % 2 == 0) {
            mixed = mixed + text("a");
            expectedMixed += "a";
        } else {
            mixed = mixed & text("b");
            expectedMixed += " b";
        }
    }
    EXPECT_EQ(render(same), std::string(100000, 'x'));
    EXPECT_EQ(render(mixed), expectedMixed);
}

TEST(Doc, LongChainOfAbove) {
    Doc d;
    for (int i = 0; i < 100000; ++i) d = above(d, text("l"));
    std::string expected = "l";
    for (int i = 1; i < 100000; ++i) expected += "\nl";
    EXPECT_EQ(render(d), expected);
}

TEST(Doc, DeeplyNestedParens) {
    Doc d = text("x");
    for (int i = 0; i < 100000; ++i) d = parens(d);
    EXPECT_EQ(render(d), std::string(100000, '(') + "x" + std::string(100000, ')'));
}

TEST(Doc, DeepDocumentOnASmallStack) {
    // A deep document is rendered on the large stack whatever the caller's stack is.
    Doc d = text("x");
    for (int i = 0; i < 100000; ++i) d = text("f") + parens(fsep({d}) & text("y"));
    std::string out;
    support::runOnThreadWithStack(std::size_t{256} << 10, [&] { out = render(d); });
    EXPECT_EQ(out, repeat("f(", 100000) + "x" + repeat(" y)", 100000));
}

TEST(Doc, DeeplyNestedSep) {
    // d(i) = sep [f, d(i-1)] is "f f ... f x" (2i+1 columns) while that fits, i <= 33; deeper
    // levels are vertical, the inner one at column 0.
    const int levels = 20000;
    Doc d = text("x");
    for (int i = 0; i < levels; ++i) d = sep({text("f"), d});
    EXPECT_EQ(render(d), repeat("f\n", levels - 33) + repeat("f ", 33) + "x");
}

TEST(Doc, LongFilledList) {
    std::vector<Doc> items;
    std::string flat = "[";
    for (int i = 1; i <= 100000; ++i) {
        items.push_back(integer(i));
        if (i > 1) flat += ", ";
        flat += std::to_string(i);
    }
    flat += "]";
    const std::string out = render(list(std::move(items)));
    // Every line but the first starts at column 1 (under the first item) and holds at most 67
    // characters after that; each break replaces one blank; each line is filled greedily.
    std::string joined;
    std::size_t start = 0;
    std::size_t previousLength = 0;
    bool first = true;
    while (start <= out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(start, end - start);
        if (!first) {
            ASSERT_EQ(line.substr(0, 1), " ");
            line = line.substr(1);
            std::size_t nextItem = line.find(',');
            ASSERT_GT(previousLength + 1 + (nextItem == std::string::npos ? line.size() : nextItem + 1), 67u);
            joined += " ";
        } else {
            line = line.substr(1);
            joined += "[";
        }
        ASSERT_LE(line.size(), 67u);
        previousLength = line.size();
        joined += line;
        first = false;
        start = end + 1;
    }
    EXPECT_EQ(joined, flat);
}

TEST(Doc, SharedStructureIsRenderedOnce) {
    Doc d = text("ab");
    for (int i = 0; i < 16; ++i) d = d + d;
    EXPECT_EQ(render(d), repeat("ab", 1 << 16));
}

TEST(Doc, RendersConcurrently) {
    const Doc d = fsep(words(26));
    const std::string expected = render(d);
    std::vector<std::thread> threads;
    std::vector<std::string> results(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) results[t] = render(d);
        });
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, expected);
}

// Streamed piece by piece, a text is the one the whole horizontal composition renders to,
// wherever a choice's first line runs into the next pieces, a piece nests or stacks, or the
// pieces hold line breaks in their texts.
TEST(Doc, StreamedPiecesRenderAsTheirComposition) {
    const std::string longWord(70, 'w');
    struct Case {
        const char* name;
        std::vector<Doc> pieces;
    };
    const std::vector<Case> cases = {
        {"none", {}},
        {"empty pieces only", {empty(), empty()}},
        {"texts with line breaks", {text("YES\n"), text("\nProblem 1: "), text("\n\nrules\n"), empty(), text("Done")}},
        {"a choice that fits only without what follows", {sep(words(3)), text(longWord), sep(words(4))}},
        {"a fill whose last line runs into short pieces", {fsep(words(30)), text("a"), text("b"), fsep(words(12)), text(longWord)}},
        {"nested and stacked pieces", {text("xx"), nest(4, vcat({text("a"), text("b")})), nest(2, text("c")), above(text("d"), sep(words(5)))}},
        {"a choice after a long line", {text(std::string(120, 'z')), sep(words(4)), text("\n"), fsep(words(20))}},
        {"hanging lists", {text("[proof] "), hang(text("head"), 3, fsep(words(25))), text(" tail"), list(words(15))}},
    };
    for (const Case& c : cases) {
        std::size_t at = 0;
        std::string streamed;
        renderPieces([&]() -> std::optional<Doc> {
                         if (at == c.pieces.size()) return std::nullopt;
                         return c.pieces[at++];
                     },
                     [&](std::string_view t) { streamed += t; });
        EXPECT_EQ(streamed, render(hcat(c.pieces))) << c.name;
        EXPECT_EQ(at, c.pieces.size()) << c.name;
    }
}

}  // namespace
