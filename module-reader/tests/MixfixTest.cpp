// The mixfix engine under the two dialects' choices: which prefix entry is tried first, the
// context of inner argument places, literals and undeclared identifiers, and the guard that
// leaves a sentence's "=" unread. Text in, the term read (debugging form) and where reading
// stopped, or the parse error, out.

#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "modulereader/Mixfix.hpp"
#include "support/ParseImpl.hpp"
#include "support/Show.hpp"
#include "support/Stop.hpp"

namespace {

namespace sp = support::parse;
using modulereader::OpEntry;
using modulereader::OpTable;
using modulereader::Prio;
using modulereader::TermGrammar;

struct S {
    OpTable table;
};

const sp::TokenParser& lexer() {
    static const sp::TokenParser tokens(sp::emptyDef());
    return tokens;
}

// The entries added in this order, each node named by its tokens joined and cut before "(".
OpTable tableOf(const std::vector<OpEntry>& entries) {
    OpTable t;
    for (const auto& e : entries) {
        std::string name;
        for (const auto& tok : e.tokens) name += tok;
        t = t.add(e, name.substr(0, name.find('(')), lexer());
    }
    return t;
}

std::string read(const TermGrammar& g, const OpTable& table, std::string_view text, bool noEq = false) {
    sp::Parser<std::string, S> p([&g, noEq](sp::UserState<S>& s) -> sp::Reply<std::string> {
        sp::Reply<modulereader::Term> r = modulereader::readTerm(s, s.user.table, g, Prio::min(), noEq);
        if (!r.ok()) return sp::detail::failure<std::string>(r.consumed, r.error);
        return sp::detail::succeed(support::show(*r.value) + " @" + std::to_string(s.pos.offset), r.consumed, r.error);
    });
    auto r = sp::runParser(p, S{table}, text);
    return r.index() == 0 ? std::get<0>(r).show() : std::get<1>(r);
}

const TermGrammar prover{&lexer()};
const TermGrammar generator{&lexer(), TermGrammar::PrefixOrder::Containment, TermGrammar::Arguments::LastAtEntryLevel,
                            TermGrammar::Errors::Joined, true};

const std::vector<std::string> f2 = {"f", "(", "_", ",", "_", ")"};

TEST(Mixfix, TheTwoDialectsChoices) {
    const OpTable callLast = tableOf({{{"a", "(", "_", ")"}, Prio::at(50)}, {{"a"}, Prio::none()}, {{"b"}, Prio::none()}});
    const OpTable sums = tableOf({{{"a"}, Prio::none()}, {{"b"}, Prio::none()}, {{"c"}, Prio::none()},
                                  {f2, Prio::at(50)}, {{"_", "+", "_"}, Prio::at(33)}});
    const OpTable equals = tableOf({{{"a"}, Prio::none()}, {{"b"}, Prio::none()}, {{"_", "=", "_"}, Prio::at(50)}});
    struct Case {
        const TermGrammar& grammar;
        const OpTable& table;
        std::string text;
        bool noEq;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // The latest entry first, or a name before the names it contains.
        {prover, callLast, "a(b)", false, R"(Call "a" [] @1)"},
        {generator, callLast, "a(b)", false, R"(Call "a" [Call "b" []] @4)"},
        // An inner argument place reads at the operator's level, or in the context of the form.
        {prover, sums, "f(a + b, c)", false,
         "(line 1, column 5):\nunexpected \"+\"\nexpecting \",\""},
        {generator, sums, "f(a + b, c)", false, R"(Call "f" [Call "_+_" [Call "a" [],Call "b" []],Call "c" []] @11)"},
        {prover, sums, "f(a, b + c)", false, "(line 1, column 8):\nunexpected \"+\"\nexpecting \")\""},
        {prover, sums, "f(a, (b + c))", false,
         R"(Call "f" [Call "a" [],Call "_+_" [Call "b" [],Call "c" []]] @13)"},
        // Literals and undeclared identifiers (the entries tried are expected latest first).
        {prover, sums, "x", false, "(line 1, column 1):\nunexpected \"x\"\nexpecting \"(\", \"f\", \"c\", \"b\" or \"a\""},
        {generator, sums, "x+42", false, R"(Call "_+_" [Var "x",Call "42" []] @4)"},
        {generator, sums, "X:Nat", false, R"(Var "X:Nat" @5)"},
        // The guard leaves the "=" of a sentence to the sentence.
        {generator, equals, "a = b", false, R"(Call "_=_" [Call "a" [],Call "b" []] @5)"},
        {generator, equals, "a = b", true, R"(Call "a" [] @2)"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.grammar, c.table, c.text, c.noEq), c.expected) << c.text;
}

// A keyword is read whole: where the text begins with a longer keyword of the table, a shorter
// one does not read there, in either dialect and whatever the order of the entries. Each table
// is tried with its entries in both orders.
TEST(Mixfix, ADeclaredNameIsReadWhole) {
    const OpEntry a{{"a"}, Prio::none()}, b{{"b"}, Prio::none()}, ab{{"ab"}, Prio::none()};
    const OpEntry k{{"K"}, Prio::none()}, kPrimed{{"K'"}, Prio::none()}, one{{"1"}, Prio::none()};
    const OpEntry juxtaposition{{"_", "_"}, Prio::at(50)}, plus{{"_", "+", "_"}, Prio::at(50)},
        plusPlus{{"_", "++", "_"}, Prio::at(50)}, prefixPlus{{"+", "_"}, Prio::at(50)}, abPrefix{{"ab", "_"}, Prio::at(50)};
    struct Case {
        std::string name;
        std::vector<OpEntry> entries;
        std::string text, prover, generator;  // What each dialect reads.
    };
    const std::vector<Case> cases = {
        {"a name beside its parts", {ab, a, b, juxtaposition}, "ab", R"(Call "ab" [] @2)", R"(Call "ab" [] @2)"},
        {"its parts apart", {ab, a, b, juxtaposition}, "a b", R"(Call "__" [Call "a" [],Call "b" []] @3)",
         R"(Call "__" [Call "a" [],Call "b" []] @3)"},
        {"the name and a part", {ab, a, b, juxtaposition}, "ab a", R"(Call "__" [Call "ab" [],Call "a" []] @4)",
         R"(Call "__" [Call "ab" [],Call "a" []] @4)"},
        {"a primed name", {kPrimed, k, juxtaposition}, "K' K", R"(Call "__" [Call "K'" [],Call "K" []] @4)",
         R"(Call "__" [Call "K'" [],Call "K" []] @4)"},
        {"an infix keyword", {a, b, prefixPlus, plusPlus, plus}, "a ++ b", R"(Call "_++_" [Call "a" [],Call "b" []] @6)",
         R"(Call "_++_" [Call "a" [],Call "b" []] @6)"},
        // Where identifiers and literals are terms, they are names of the longest match too; the
        // prover reads juxtaposed declared names without a blank.
        {"an identifier beside a declared name", {a, b, juxtaposition}, "ab", R"(Call "__" [Call "a" [],Call "b" []] @2)",
         R"(Var "ab" @2)"},
        {"a numeral beside a declared constant", {one, juxtaposition}, "10", R"(Call "1" [] @1)",
         R"(Call "10" [] @2)"},
        // The longer keyword's entry wants an argument: the prover has no other reading, the
        // generator reads an undeclared identifier.
        {"a part of a longer keyword", {a, b, abPrefix, juxtaposition}, "ab", "(line 1, column 3):\nunexpected end of input",
         R"(Var "ab" @2)"},
    };
    for (const auto& c : cases) {
        const std::vector<OpEntry> reversed(c.entries.rbegin(), c.entries.rend());
        for (const auto* entries : {&c.entries, &reversed}) {
            std::string got = read(prover, tableOf(*entries), c.text);
            EXPECT_EQ(got.substr(0, got.find("\nexpecting")), c.prover) << c.name;
            EXPECT_EQ(read(generator, tableOf(*entries), c.text), c.generator) << c.name;
        }
    }
}

// A name of two arities whose argument places read in different contexts, an argument list left
// open over a juxtaposition: every entry and round that reaches a place reads the same terms
// there, and each place is read once however many reach it. The reply is the one of reading
// them all anew: the same error, merged from the same alternatives.
TEST(Mixfix, AnArgumentLeftOpenIsReadOncePerPlace) {
    const OpTable table = tableOf({{{"a"}, Prio::none()}, {{"_", "_"}, Prio::at(50)}, {f2, Prio::at(50)},
                                   {{"f", "(", "_", ")"}, Prio::at(10)}});
    auto open = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "f(a a ";
        return text;
    };
    struct Case {
        const TermGrammar& grammar;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {prover, open(1) + "a", "(line 1, column 8):\nunexpected end of input\nexpecting \"(\", \"f\", \"a\", \")\" or \",\""},
        {prover, open(1) + "a, a)", R"(Call "f" [Call "__" [Call "a" [],Call "__" [Call "a" [],Call "a" []]],Call "a" []] @11)"},
        {prover, open(2) + "a ) ) a", "(line 1, column 15):\nunexpected \")\"\nexpecting \"(\", \"f\", \"a\" or \",\""},
        {generator, open(2) + "a ) ) a",
         R"(Call "__" [Call "f" [Call "__" [Call "a" [],Call "__" [Call "a" [],Call "__" [Var "f",Call "__" [Call "a" [],)"
         R"(Call "__" [Call "a" [],Call "a" []]]]]]],Call "a" []] @19)"},
        // Read anew at every place, these would take longer than anyone waits.
        {prover, open(40) + "a", "(line 1, column 242):\nunexpected end of input\nexpecting \"(\", \"f\", \"a\" or \",\""},
        {prover, open(40) + "a ) ) a", "(line 1, column 243):\nunexpected \")\"\nexpecting \"(\", \"f\", \"a\" or \",\""},
        {generator, open(40) + "a ) ) a", R"(Var "f" @1)"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.grammar, table, c.text), c.expected) << c.text;
}

// Every term read tries the entries of the table, so a module of thousands of operators and
// rules is seconds of reading: work that is asked to stop (a caller's limit) ends at the next
// term with support::Stopped, in both dialects; unasked, the same text reads.
TEST(Mixfix, ReadingAskedToStopEndsWithStopped) {
    const OpTable table = tableOf({{{"a"}, Prio::none()}, {f2, Prio::at(50)}});
    std::stop_source asked;
    asked.request_stop();
    for (const TermGrammar* g : {&prover, &generator}) {
        {
            support::StopScope stopped(asked.get_token());
            EXPECT_THROW(read(*g, table, "f(a, a)"), support::Stopped);
        }
        EXPECT_EQ(read(*g, table, "f(a, a)"), R"(Call "f" [Call "a" [],Call "a" []] @7)");
    }
}

TEST(Mixfix, TablesShareTheirTailsAndListLatestFirst) {
    const OpTable one = tableOf({{{"a"}, Prio::none()}, {{"_", "+", "_"}, Prio::at(33)}});
    const OpTable two = one.add({{"b"}, Prio::none()}, "b", lexer());
    EXPECT_EQ(one.prefixOps(), (std::vector<OpEntry>{{{"a"}, Prio::none()}}));
    EXPECT_EQ(two.prefixOps(), (std::vector<OpEntry>{{{"b"}, Prio::none()}, {{"a"}, Prio::none()}}));
    EXPECT_EQ(two.infixOps(), (std::vector<OpEntry>{{{"_", "+", "_"}, Prio::at(33)}}));
    // A long list goes without a deep recursion.
    OpTable big;
    for (int i = 0; i < 200000; ++i) big = big.add({{"c"}, Prio::none()}, "c", lexer());
}

}  // namespace
