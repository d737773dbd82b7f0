// The TPDB reader's edge cases through the built program: what --cops, -c
// and the proof job print for each text, on which stream, with which exit code. --cops shows the
// rules as read (names sanitised, variables declared), -c the numbering of the symbols (the
// replacement-map section lists them by identifier), and "We expect a TRS." the kinds that
// --cops does not print.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "E2E.hpp"
#include "LoopHunter.hpp"
#include "suite/Collection.hpp"

namespace {

using namespace corvanee2e;

struct Case {
    std::string text;
    std::vector<std::string> options;  // Before "-i FILE".
    std::string out, err;
    int code;
};

void runCases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        support::TempFile f = file(c.text);
        std::vector<std::string> args = c.options;
        args.push_back("-i");
        args.push_back(f.path());
        Result r = corvane(args);
        EXPECT_FALSE(r.timedOut) << c.text;
        EXPECT_EQ(r.code, c.code) << c.text;
        EXPECT_EQ(r.out, c.out) << c.text;
        EXPECT_EQ(r.err, c.err) << c.text;
    }
}

const std::vector<std::string> cops{"--cops"};

const std::string expectTRS = "We expect a TRS.\n";

std::string parseError(const std::string& located) { return "corvane: Error (CLI): " + located + "\n"; }

// The grammar
TEST(CorvaneTPDBReader, Grammar) {
    runCases({
        {"(VAR x)(RULES f(x) -> x)", cops, "(VAR vu95NonEmpty x)\n(RULES\nf(x) -> x\n)\n", "", 0},
        {"(RULES f() -> f)", cops, "(VAR vu95NonEmpty)\n(RULES\nf -> f\n)\n", "", 0},
        {"(VAR x)(RULES f (x) -> f(x,))", cops, "(VAR vu95NonEmpty x)\n(RULES\nf(x) -> f(x)\n)\n", "", 0},
        {"(VAR x)(RULES f(x)->x)", cops, "(VAR vu95NonEmpty x)\n(RULES\nf(x) -> x\n)\n", "", 0},
        {"(VAR x)(RULES x->y)", cops, "",
         parseError("(line 1, column 19):\nunexpected \")\"\nexpecting \"(\", \"->\" or \"->=\""), 1},
        {"(RULES l -> r | )", cops, "(VAR vu95NonEmpty)\n(RULES\nl -> r\n)\n", "", 0},
        {"(RULES a -> b c -> d)", cops, "(VAR vu95NonEmpty)\n(RULES\na -> b\nc -> d\n)\n", "", 0},
        {"(RULES a -> b)(CHECK-TERMINATION)", cops, "(VAR vu95NonEmpty)\n(RULES\na -> b\n)\n", "", 0},
        {"(RULES a -> b)(CHECK-TERMINATION x)", cops, "",
         parseError("(line 1, column 34):\nunexpected \"x\"\nexpecting \")\""), 1},
        {"(COMMENT see the file)(RULES a -> b)", cops, "(VAR vu95NonEmpty)\n(RULES\na -> b\n)\n", "", 0},
        {"(COMMENT a, b (see RULES))(RULES a -> b)", cops, "(VAR vu95NonEmpty)\n(RULES\na -> b\n)\n", "", 0},
        {"(COMMENT a (b)(RULES a -> b)", cops, "",
         parseError("(line 1, column 29):\nunexpected end of input\nexpecting \"(\" or \")\""), 1},
        {"(EQUATIONS x == y)", cops, "", parseError("(line 1, column 11):\nunexpected reserved word \"EQUATIONS\""), 1},
        {"(THEORY (AC plus) ( ))(RULES a -> b)", cops, "",
         parseError("(line 1, column 21):\nunexpected \")\"\nexpecting theory name"), 1},
        // Keywords are case-sensitive: "var" would head a section skipped unread, which would
        // leave x a constant.
        {"(var x)(RULES f(x) -> x)", cops, "",
         parseError("(line 1, column 2):\nunexpected section head \"var\"\nkeywords are upper case (\"VAR\"); a section of "
                    "another head word would be skipped unread"),
         1},
        {"", cops, "", parseError("(line 1, column 1):\nunexpected end of input\nexpecting \"(\""), 1},
        {"no sections", cops, "", parseError("(line 1, column 1):\nunexpected \"n\"\nexpecting \"(\""), 1},
        {"(VAR x) (RULES f(x) -> x) trailing words", cops, "",
         parseError("(line 1, column 27):\nunexpected 't'\nexpecting \"(\" or end of input"), 1},
        {"(VAR x)\n(RULES\n\tf(x) -> x\n\tg(x y) -> x\n)", cops, "",
         parseError("(line 4, column 13):\nunexpected \"y\"\nexpecting \"(\", \",\" or \")\""), 1},
        {"(STRATEGY CONTEXTSENSITIVE (f 99999999999999999999))(RULES f(a) -> a)", cops, "",
         parseError("(line 1, column 51):\nunexpected \")\"\nexpecting digit\nnumber too large: 99999999999999999999"), 1},
        {"(VAR x\xc2\xa0y)(RULES\xe2\x80\x83" "f(x, y) -> x)", cops, "(VAR vu95NonEmpty x y)\n(RULES\nf(x,y) -> x\n)\n", "", 0},
    });
}

// The whole text is read as it stands: text outside the sections is an error at its place, with
// no answer, and so is a keyword in lower case, which would head a section skipped unread; a
// string in a comment is one piece of it; the "|" of conditions never takes the
// bar of a name, so a rule does not turn into a condition of the rule before it. Each
// reproducer got YES on a system without the rules that it reads now (or, for the opening
// parenthesis quoted, an error at the end of the file).
TEST(CorvaneTPDBReader, TheWholeTextIsRead) {
    auto refused = [](const std::string& located) { return Case{"", {}, "", parseError(located), 1}; };
    std::vector<Case> cases;
    auto both = [&](const std::string& text, const std::string& located) {
        for (const auto& options : {std::vector<std::string>{}, cops}) {
            Case c = refused(located);
            c.text = text;
            c.options = options;
            cases.push_back(c);
        }
    };
    both(dataFile(DATA_DIR, "tpdb-extra-paren-wrong-yes.trs"),
         "(line 1, column 8):\nunexpected ')'\nexpecting \"(\" or end of input");
    both(dataFile(DATA_DIR, "tpdb-stray-line-between-sections-wrong-yes.trs"),
         "(line 2, column 1):\nunexpected ';'\nexpecting \"(\" or end of input");
    both("(VAR x)\n% the rules\n(RULES f(x) -> f(x))", "(line 2, column 1):\nunexpected '%'\nexpecting \"(\" or end of input");
    both("(VAR x)\nrules\n(RULES f(x) -> f(x))", "(line 2, column 1):\nunexpected 'r'\nexpecting \"(\" or end of input");
    both("(COMMENT x ) y)\n(RULES a -> a)", "(line 1, column 14):\nunexpected 'y'\nexpecting \"(\" or end of input");
    both("(RULES a -> a))", "(line 1, column 15):\nunexpected ')'\nexpecting \"(\" or end of input");
    both("(COMMENT \"a ) b)\n(RULES a -> a)",
         "(line 1, column 17):\nunexpected \"\\n\"\nexpecting string character or end of string");
    both("(VAR x)\n(rules f(x) -> f(s(x)))",
         "(line 2, column 2):\nunexpected section head \"rules\"\nkeywords are upper case (\"RULES\"); a section of another "
         "head word would be skipped unread");
    both("(VAR x)(RULES f(x) -> f(s(x)) |x -> a)",
         "(line 1, column 31):\nunexpected name \"|x\" after a rule\n\"|x\" may be a name that begins a rule or \"|\" "
         "and a condition that begins with \"x\": put a blank after \"|\" for a condition, or give the rule a section of "
         "its own");
    runCases(cases);

    // Read as written; every NO is confirmed by the loop hunter, on the rules with plain names
    // where the hunter does not read the file's own.
    struct ReadAs {
        std::string text, system, hunted;
    };
    const std::string loopOfA = "(VAR vu95NonEmpty)\n(RULES\na -> a\n)\n";
    const std::string barRules = "(VAR vu95NonEmpty)\n(RULES\nf(a) -> b\nu124gu124(a) -> u124gu124(a)\n)\n";
    const std::vector<ReadAs> read = {
        {dataFile(DATA_DIR, "tpdb-comment-quoted-paren-wrong-yes.trs"), loopOfA, "(RULES a -> a)"},
        {dataFile(DATA_DIR, "tpdb-comment-quoted-open-paren-refused.trs"), loopOfA, "(RULES a -> a)"},
        {"(COMMENT \"(\" and \"\\\")\" (nested \")\"))\n(RULES a -> a)", loopOfA, "(RULES a -> a)"},
        {dataFile(DATA_DIR, "tpdb-bar-name-read-as-condition-wrong-yes.trs"), barRules, "(RULES f(a) -> b g(a) -> g(a))"},
        {dataFile(DATA_DIR, "tpdb-bar-name-read-as-condition-other-order-no.trs"), barRules, "(RULES f(a) -> b g(a) -> g(a))"},
        {"(VAR x)(RULES f(x) -> x\n||(x) -> ||(x))", "(VAR vu95NonEmpty x)\n(RULES\nf(x) -> x\nu124u124(x) -> u124u124(x)\n)\n",
         "(VAR x)(RULES f(x) -> x g(x) -> g(x))"},
        {"(VAR x)(RULES f(x) -> x |-|(s(x)) -> |-|(s(x)))\n",
         "(VAR vu95NonEmpty x)\n(RULES\nf(x) -> x\nu124u45u124(s(x)) -> u124u45u124(s(x))\n)\n",
         "(VAR x)(RULES f(x) -> x g(s(x)) -> g(s(x)))"},
    };
    for (const auto& r : read) {
        support::TempFile f = file(r.text);
        Result shown = corvane({"--cops", "-i", f.path()});
        EXPECT_EQ(shown.code, 0) << r.text << "\n" << shown.err;
        EXPECT_EQ(shown.out, r.system) << r.text;
        Result proved = corvane({"-i", f.path()});
        EXPECT_EQ(proved.code, 0) << r.text << "\n" << proved.err;
        EXPECT_EQ(proved.out.substr(0, proved.out.find('\n')), "NO") << r.text;
        auto system = loophunter::readSystem(r.hunted);
        ASSERT_TRUE(system) << r.hunted;
        EXPECT_TRUE(loophunter::huntLoop(*system)) << r.hunted;
    }
}

// A symbol renamed to a name in bars ("||", "|-|", "|h|") reads as the original wherever it
// stands, at the start of a rule too: the systems of the repository's collection problems come
// out the same but for the name.
TEST(CorvaneTPDBReader, NamesInBarsReadAsTheOriginals) {
    namespace fs = std::filesystem;
    auto isNameChar = [](unsigned char c) {
        return c >= 0x80 || std::isalnum(c) || std::string_view("<>~!\\$%&/.:;-_{}[]^*+'?=#@|").find(static_cast<char>(c)) !=
                                                   std::string_view::npos;
    };
    // The text with every name `from` written as `to`.
    auto rename = [&](const std::string& text, const std::string& from, const std::string& to) {
        std::string out;
        for (std::size_t i = 0; i < text.size();) {
            if (!isNameChar(static_cast<unsigned char>(text[i]))) {
                out += text[i++];
                continue;
            }
            std::size_t j = i;
            while (j < text.size() && isNameChar(static_cast<unsigned char>(text[j]))) ++j;
            std::string name = text.substr(i, j - i);
            out += name == from ? to : name;
            i = j;
        }
        return out;
    };
    auto sortedLines = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    // The symbol at the start of the last rule line that begins with an application: a plain
    // name, so that its printed form is itself.
    auto lastRuleRoot = [&](const std::string& text) -> std::string {
        std::size_t rules = text.find("(RULES");
        if (rules == std::string::npos) return "";
        std::string found;
        std::istringstream in(text.substr(rules + 6));
        for (std::string line; std::getline(in, line);) {
            std::size_t i = line.find_first_not_of(" \t");
            if (i == std::string::npos) continue;
            std::size_t j = i;
            while (j < line.size() && std::isalnum(static_cast<unsigned char>(line[j]))) ++j;
            if (j > i && j < line.size() && line[j] == '(' && std::isalpha(static_cast<unsigned char>(line[i])))
                found = line.substr(i, j - i);
        }
        return found;
    };
    int compared = 0;
    for (const auto& e : fs::recursive_directory_iterator(suite::sample() / "tpdb")) {
        if (!e.is_regular_file() || e.path().extension() != ".trs") continue;
        const std::string text = dataFile(e.path().parent_path().string(), e.path().filename().string());
        support::TempFile original = file(text);
        Result before = corvane({"--cops", "-i", original.path()});
        const std::string root = lastRuleRoot(text);
        if (before.code != 0 || root.empty()) continue;  // A kind --cops does not print.
        for (const auto& [bars, printed] : std::vector<std::pair<std::string, std::string>>{
                 {"||", "u124u124"}, {"|-|", "u124u45u124"}, {"|h|", "u124hu124"}}) {
            support::TempFile renamed = file(rename(text, root, bars));
            Result after = corvane({"--cops", "-i", renamed.path()});
            EXPECT_EQ(after.code, 0) << e.path() << ": " << root << " as " << bars << "\n" << after.err;
            EXPECT_EQ(sortedLines(after.out), sortedLines(rename(before.out, root, printed)))
                << e.path() << ": " << root << " as " << bars;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

// The repository's collection problems in random layouts (seeded): other white space between
// the tokens (tabs, line breaks, CR LF, no-break spaces) and comments between the sections, with
// quoted parentheses, quotes and commas in them, read as the originals, to the byte; a stray
// word, ";", "%" or ")" on a line of its own between or after the sections is an error at the
// line where the test put it.
TEST(CorvaneTPDBReader, RandomLayoutsReadAsTheOriginals) {
    namespace fs = std::filesystem;
    const unsigned seed = 74001;
    std::mt19937 random(seed);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    const std::vector<std::string> blanks = {" ", "  ", "\t", "\n", "\n  ", "\r\n", "\xc2\xa0", " \n\t"};
    const std::vector<std::string> commentPieces = {"see", "a, b", "\"a ) b\"", "\"( x\"", "(nested (parens))",
                                                    "\"say \\\"(\\\"\"", "RULES", "f(x) -> x", "|g| x", ";", "%"};
    // The text with each run of white space replaced by a random one, and the places after the
    // closing parenthesis of each section.
    auto relayout = [&](const std::string& text, std::vector<std::size_t>& ends) {
        std::string out;
        int depth = 0;
        for (std::size_t i = 0; i < text.size();) {
            if (std::isspace(static_cast<unsigned char>(text[i]))) {
                while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
                out += pick(blanks);
                continue;
            }
            out += text[i];
            if (text[i] == '(') ++depth;
            if (text[i] == ')' && --depth == 0) ends.push_back(out.size());
            ++i;
        }
        return out;
    };
    auto comment = [&] {
        std::string c = "(COMMENT";
        for (unsigned k = random() % 5; k-- > 0;) c += pick(blanks) + pick(commentPieces);
        return c + ")";
    };
    int variants = 0, refusals = 0;
    for (const auto& e : fs::recursive_directory_iterator(suite::sample() / "tpdb")) {
        if (!e.is_regular_file() || e.path().extension() != ".trs") continue;
        const std::string text = dataFile(e.path().parent_path().string(), e.path().filename().string());
        support::TempFile original = file(text);
        Result before = corvane({"--cops", "-i", original.path()});
        if (before.code != 0) continue;  // A kind --cops does not print.
        for (int round = 0; round < 4; ++round) {
            std::vector<std::size_t> ends;
            std::string laid = relayout(text, ends);
            // Comments after some sections, from the last, so that the places stay right.
            for (auto it = ends.rbegin(); it != ends.rend(); ++it)
                if (random() % 2 == 0) laid.insert(*it, pick(blanks) + comment());
            if (random() % 2 == 0) laid.insert(0, comment() + pick(blanks));
            support::TempFile variant = file(laid);
            Result after = corvane({"--cops", "-i", variant.path()});
            EXPECT_EQ(after.code, 0) << "seed " << seed << ", " << e.path() << ":\n" << laid << "\n" << after.err;
            EXPECT_EQ(after.out, before.out) << "seed " << seed << ", " << e.path() << ":\n" << laid;
            ++variants;

            // A stray piece of text on a line of its own after a section.
            ends.clear();
            std::string stray = relayout(text, ends);
            const std::size_t at = ends[random() % ends.size()];
            const std::string junk = pick({"x", ";", "%", ")"});
            stray.insert(at, "\n" + junk + "\n");
            const auto line = 2 + std::count(stray.begin(), stray.begin() + static_cast<std::ptrdiff_t>(at), '\n');
            support::TempFile refused = file(stray);
            Result error = corvane({"--cops", "-i", refused.path()});
            EXPECT_EQ(error.code, 1) << "seed " << seed << ", " << e.path() << ":\n" << stray;
            EXPECT_EQ(error.out, "") << "seed " << seed << ", " << e.path() << ":\n" << stray;
            EXPECT_EQ(error.err, parseError("(line " + std::to_string(line) + ", column 1):\nunexpected '" + junk +
                                            "'\nexpecting \"(\" or end of input"))
                << "seed " << seed << ", " << e.path() << ":\n" << stray;
            ++refusals;
        }
    }
    EXPECT_GT(variants, 0);
    EXPECT_EQ(refusals, variants);
}

// The name sanitiser
TEST(CorvaneTPDBReader, Names) {
    runCases({
        {"(VAR x')(RULES +(x', 0) -> x' 1+(true) -> false -1(a.b) -> _->R_ \xc3\xa7(\xc2\xa1) -> \xc2\xbf)", cops,
         "(VAR vu95NonEmpty xu39)\n(RULES\nu43(xu39,num0) -> xu39\nu451(au46b) -> u95u45u62Ru95\nnum1u43(ftrue) -> ffalse\n"
         "\xc3\xa7(u161) -> u191\n)\n",
         "", 0},
        // "+" and "u43" sanitise alike and stay two symbols: the later one gets a fresh name, also
        // beside the reader's own variable.
        {"(VAR x)(RULES +(x) -> x u43(x) -> x)", cops, "(VAR vu95NonEmpty x)\n(RULES\nu43(x) -> x\nu431(x) -> x\n)\n", "", 0},
        {"(VAR x)(RULES f(v_NonEmpty(a)) -> v_NonEmpty(x))", cops,
         "(VAR vu95NonEmpty1 x)\n(RULES\nf(vu95NonEmpty(a)) -> vu95NonEmpty(x)\n)\n", "", 0},
    });
}

// Identifiers, kinds and signatures
TEST(CorvaneTPDBReader, Signature) {
    const std::vector<std::string> canonical{"-c"};
    runCases({
        {"(VAR x y x)(RULES f(x) -> y)", cops, "(VAR vu95NonEmpty x y)\n(RULES\nf(x) -> y\n)\n", "", 0},
        // Numbering: f 2 (defined), then a 3, fSNonEmpty 4, g 5; the map lists them by identifier.
        {"(VAR x)(RULES f(x) -> g(x, a))", canonical,
         "(VAR vu95NonEmpty x)\n(STRATEGY CONTEXTSENSITIVE\n(f)\n(a)\n(fSNonEmpty)\n(g 1 2)\n)\n(RULES\nf(x) -> g(x,a)\n)\n", "",
         0},
        // A name written with two numbers of arguments is an error of the input, whatever is asked.
        {"(VAR x y)(RULES f(x) -> f(x, y))", canonical, "",
         "corvane: Error (Parser): Symbol \"f\" is used with different arities: 1 and 2.\n", 1},
        {"(VAR x)(RULES f(x,x) -> f(x))", {}, "", "corvane: Error (Parser): Symbol \"f\" is used with different arities: 1 and 2.\n",
         1},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> g(a, a(x)))", {}, "",
         "corvane: Error (Parser): Symbol \"a\" is used with different arities: 0 and 1.\n", 1},
        {"(VAR x)(RULES f(x(a)) -> x)", cops, "(VAR vu95NonEmpty x)\n(RULES\nf(x(a)) -> x\n)\n", "", 0},
        {"(VAR x)(RULES f(x) ->= g(x) | x -> a)", cops, "(VAR vu95NonEmpty x)\n(RULES\nf(x) -> g(x)\n)\n", "", 0},
        {"(VAR x)(RULES x -> a)", cops, "",
         "corvane: Error (Parser.TPDB.Parser): a rule of the RULES section has the variable x as its left-hand side\n", 1},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 2) (f 1) (g 1 2 3))(RULES f(x, g(x, x, x)) -> x)", cops,
         "(VAR vu95NonEmpty x)\n(REPLACEMENT-MAP\n(f 2)\n(fSNonEmpty)\n(g 1, 2, 3)\n)\n(RULES\nf(x,g(x,x,x)) -> x\n)\n", "", 0},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (g 1))(RULES f(x) -> g(h(x)))", cops, "",
         "corvane: Error (Parser): Arity of \"f\" cannot be infered.\n", 1},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> g(h(x, x)))", cops,
         "(VAR vu95NonEmpty x)\n(REPLACEMENT-MAP\n(f 1)\n(fSNonEmpty)\n(g 1)\n(h 1, 2)\n)\n(RULES\nf(x) -> g(h(x,x))\n)\n", "", 0},
    });
}

// Problem kinds
TEST(CorvaneTPDBReader, Kinds) {
    const std::string plain = "(VAR vu95NonEmpty x)\n(RULES\nf(x) -> x\n)\n";
    runCases({
        {"(VAR x)(RULES f(x) -> x)(STRATEGY INNERMOST)", cops, plain, "", 0},
        {"(VAR x)(RULES f(x) -> x)(STRATEGY OUTERMOST)", cops, "", expectTRS, 1},
        {"(VAR x)(RULES f(x) -> x)(STRATEGY OUTERMOST)", {}, "", "corvane: Problem not supported\n", 1},
        {"(VAR x)(RULES f(x) -> x)(STRATEGY OUTERMOST)(STRATEGY INNERMOST)", cops, plain, "", 0},
        {"(VAR x)(RULES f(x) -> x)(PAIRS F(x) -> G(x))", cops, "", expectTRS, 1},
        {"(VAR x)(RULES f(x) -> x | x -> a)", cops, "", expectTRS, 1},
        {"(VAR x)(RULES f(x) -> x)(QPAIRS F(x) -> G(x))", cops, plain, "", 0},
        {"(VAR x)(RULES f(x) -> x)(PAIRS)", cops, plain, "", 0},
        {"(VAR x)(THEORY (AC plus))(RULES f(x) -> x)", cops, "", expectTRS, 1},
        {"(VAR x)(THEORY (ACU plus))(RULES f(x) -> x)", cops, "", "corvane: Problem not supported\n", 1},
        {"(VAR x)(THEORY (AC))(RULES f(x) -> x)", cops, plain, "", 0},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE)(RULES f(x) -> x)", cops, plain, "", 0},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> x)", cops,
         "(VAR vu95NonEmpty x)\n(REPLACEMENT-MAP\n(f 1)\n(fSNonEmpty)\n)\n(RULES\nf(x) -> x\n)\n", "", 0},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(STRATEGY INNERMOST)(RULES f(x) -> x)", cops, "", expectTRS, 1},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> x)", {"-c"}, "", expectTRS, 1},
    });
}

// A kind holds one strategy at most and its rules with or without conditions; what a file states
// beyond that is read away: a THEORY makes the problem rewriting modulo the theory whatever else
// the file holds, conditional rules under INNERMOST or OUTERMOST are read as conditional rewriting
// everywhere, conditions in a context-sensitive file are dropped, and so are QPAIRS without PAIRS.
// With more steps than the file states, a loop proves nothing: the answer is MAYBE for a NO. With
// pairs read away, the problem proved is not the file's: MAYBE for every answer. Each file below
// got the wrong answer that its comment gives.
TEST(CorvaneTPDBReader, PartsTheKindLeavesOut) {
    runCases({
        // Innermost, f(g(x)) is no redex while g(x) is one: NO.
        {"(VAR x)(THEORY (AC h))(STRATEGY INNERMOST)(RULES f(g(x)) -> f(g(x)) g(x) -> x h(x,x) -> x)", {}, "MAYBE\n",
         "", 0},
        // g freezes its argument, so f(x) is rewritten once: NO.
        {"(VAR x)(THEORY (AC h))(STRATEGY CONTEXTSENSITIVE (f 1) (g) (h 1 2))(RULES f(x) -> g(f(x)) h(x,x) -> x)", {},
         "MAYBE\n", "", 0},
        // a ->* b never holds, so no rule fires: NO.
        {"(VAR x)(THEORY (AC h))(RULES f(x) -> f(x) | a -> b h(x,x) -> x)", {}, "MAYBE\n", "", 0},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> f(x) | a -> b)", {}, "MAYBE\n", "", 0},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> f(x) | a -> b)(PAIRS F(x) -> F(x) | a -> b)", {},
         "MAYBE\n", "", 0},
        // Innermost as above: NO.
        {"(VAR x)(STRATEGY INNERMOST)(RULES f(g(x)) -> f(g(x)) | x -> x g(x) -> x)", {}, "MAYBE\n", "", 0},
        // Outermost, f(a) is rewritten to b before its a: NO.
        {"(VAR x)(STRATEGY OUTERMOST)(RULES a -> f(a) f(x) -> b | x -> x)", {}, "MAYBE\n", "", 0},
        // The chain F(x) -> F(x) is infinite: YES.
        {"(VAR x)(THEORY (AC h))(RULES f(x) -> x)(PAIRS F(x) -> F(x))", {}, "MAYBE\n", "", 0},
        // No rule makes an s, so every chain of F(s(x)) -> F(x) ends: NO.
        {"(VAR x)(THEORY (AC h))(RULES f(x) -> f(x))(PAIRS F(s(x)) -> F(x))", {}, "MAYBE\n", "", 0},
        // Without PAIRS there is no chain at all: NO.
        {"(VAR x)(RULES f(x) -> f(x))(QPAIRS F(x) -> G(x))", {}, "MAYBE\n", "", 0},
    });
    // What the kind holds keeps its answers.
    const std::vector<std::pair<std::string, std::string>> kept = {
        {"(VAR x)(THEORY (AC h))(RULES f(x) -> f(x) h(x,x) -> x)", "NO"},
        {"(VAR x)(THEORY (AC h))(STRATEGY INNERMOST)(RULES f(s(x)) -> f(x) h(x,x) -> x)", "YES"},
        {"(VAR x)(STRATEGY INNERMOST)(RULES f(s(x)) -> f(x) | x -> x)", "YES"},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> f(x))", "NO"},
        {"(VAR x)(RULES f(x) -> f(x) | x -> a)", "NO"},
        {"(VAR x)(RULES f(x) -> x)(PAIRS F(x) -> F(x))", "NO"},
    };
    for (const auto& [text, answer] : kept) {
        support::TempFile f = file(text);
        Result r = corvane({"-i", f.path()});
        EXPECT_EQ(r.code, 0) << text << "\n" << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), answer) << text;
    }
}

// Parts the reader reads and drops, or reads as something else, change what rewrites: those
// that add steps (a condition type other than ORIENTED, an axiom of a theory listed away, the
// evaluation of conditions dropped where the file asks for operational termination) deny YES,
// those that forbid steps deny NO (as above), and what makes another problem denies both. The
// answer they deny is MAYBE. Each file below got the wrong answer that its comment gives.
TEST(CorvaneTPDBReader, PartsReadAwayWithholdTheAnswersTheyDeny) {
    const std::string join = dataFile(DATA_DIR, "conditiontype-join-wrong-yes.trs");
    const std::string csConditions = dataFile(DATA_DIR, "cs-conditions-dropped-wrong-yes.trs");
    runCases({
        // c and d both reach e, so under JOIN the condition holds and f(x) -> f(x) fires for ever: YES.
        {join, {}, "MAYBE\n", "", 0},
        {join + "(CHECK-TERMINATION)", {}, "MAYBE\n", "", 0},
        // c and d are convertible through e: YES.
        {"(CONDITIONTYPE SEMI-EQUATIONAL)(VAR x)(RULES e -> c e -> d f(x) -> f(x) | c -> d)", {}, "MAYBE\n", "", 0},
        // A condition type the reader does not know says nothing either way: NO.
        {"(CONDITIONTYPE FAIR)(VAR x)(RULES f(x) -> f(x) | x -> x)", {}, "MAYBE\n", "", 0},
        // Rewriting a needs a ->* c, which needs a rewritten again: the evaluation does not end.
        // Without its condition a -> b terminates: YES.
        {csConditions, {}, "MAYBE\n", "", 0},
        {"(VAR x)(THEORY (AC h))(RULES a -> b | a -> c h(x,x) -> x)", {}, "MAYBE\n", "", 0},
        // A weak rule drops its conditions in every kind: YES.
        {"(VAR x)(RULES f(x) -> x a ->= b | a -> c)", {}, "MAYBE\n", "", 0},
        // h is associative and commutative; read with its last listing only, C, and A: YES,
        // though modulo associativity the two sides are equal, and modulo commutativity too.
        {"(VAR x)(THEORY (A h) (C h))(RULES h(h(a,b),c) -> h(a,h(b,c)))", {}, "MAYBE\n", "", 0},
        {"(VAR x)(THEORY (AC h))(THEORY (A h))(RULES f(h(a, b)) -> f(h(b, a)))", {}, "MAYBE\n", "", 0},
        // QPAIRS without PAIRS in a conditional file: YES, the proof saying "QPairs: Empty".
        {"(VAR x)(RULES f(x) -> x | x -> a)(QPAIRS F(x) -> F(x))", {}, "MAYBE\n", "", 0},
        // Unhiding rules, which only a context-sensitive problem with pairs holds: YES, and NO.
        {"(VAR x)(RULES f(x) -> x)(UNHRULES f(x) -> f(x))", {}, "MAYBE\n", "", 0},
        {"(VAR x)(RULES f(x) -> f(x))(UNHRULES f(x) -> f(x))", {}, "MAYBE\n", "", 0},
        // Under INNERMOST and OUTERMOST both, g(f(a)) has no redex that is innermost and outermost:
        // NO, the innermost loop.
        {"(VAR x y)(STRATEGY INNERMOST)(STRATEGY OUTERMOST)(RULES f(x) -> g(f(y)) g(x) -> c)", {}, "MAYBE\n", "", 0},
        // Two maps of g, the first read: YES with g frozen, NO with g replacing.
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (g) (g 1) (f 1))(RULES f(x) -> g(f(x)))", {}, "MAYBE\n", "", 0},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (g 1) (g) (f 1))(RULES f(x) -> g(f(x)))", {}, "MAYBE\n", "", 0},
    });
    // Files without these parts, and parts that deny nothing here, keep their answers. A NO kept
    // is confirmed by the loop hunter on the rules as read, whose loop is one of the file too: a
    // reachable condition is joinable, and a step of the rules is one modulo any theory.
    struct Kept {
        std::string text, answer;
        std::string hunted;  // For a NO: the part the hunter reads.
    };
    const std::vector<Kept> kept = {
        {"(CONDITIONTYPE ORIENTED)(VAR x)(RULES c -> e d -> e f(x) -> f(x) | c -> d)", "YES", ""},
        {"(CONDITIONTYPE JOIN)(VAR x)(RULES f(x) -> f(x) | x -> x)", "NO", "(VAR x)(RULES f(x) -> f(x) | x -> x)"},
        {"(CONDITIONTYPE JOIN)(VAR x)(RULES f(x) -> f(x))", "NO", "(VAR x)(RULES f(x) -> f(x))"},
        {"(COMMENT a loop)(VAR x)(RULES f(x) -> f(x) | x -> x)", "NO", "(VAR x)(RULES f(x) -> f(x) | x -> x)"},
        // Termination of the rewrite relation: the relation with the conditions has fewer steps.
        {csConditions + "(CHECK-TERMINATION)", "YES", ""},
        {"(VAR x)(THEORY (AC h))(RULES a -> b | a -> c h(x,x) -> x)(CHECK-TERMINATION)", "YES", ""},
        {"(VAR x)(THEORY (A h) (C h))(RULES f(x) -> f(x))", "NO", "(VAR x)(RULES f(x) -> f(x))"},
        {"(VAR x)(THEORY (C h) (AC h))(RULES f(h(x,a)) -> x)", "YES", ""},
        {"(VAR x)(THEORY (C h) (C h))(RULES f(h(x,a)) -> x)", "YES", ""},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1) (f 1))(RULES f(x) -> f(x))", "NO",
         "(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> f(x))"},
        {"(VAR x)(RULES f(x) -> x)(UNHRULES)", "YES", ""},
        {"(VAR x)(RULES f(s(x)) -> f(x) a ->= b)", "YES", ""},
    };
    for (const auto& k : kept) {
        support::TempFile f = file(k.text);
        Result r = corvane({"-i", f.path()});
        EXPECT_EQ(r.code, 0) << k.text << "\n" << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), k.answer) << k.text;
        if (k.hunted.empty()) continue;
        auto system = loophunter::readConditionalSystem(k.hunted);
        ASSERT_TRUE(system) << k.hunted;
        EXPECT_TRUE(loophunter::huntLoop(*system)) << k.hunted;
    }
}

}  // namespace
