// Nesting as deep as the input likes: parsed on the large stack, and stopped with a located
// error where even that would run out.

#include <gtest/gtest.h>

#include "support/Stack.hpp"
#include "support/Fatal.hpp"
#include "support/Parse.hpp"

namespace {

using namespace support::parse;

struct Nesting {
    Forward<int> nested;
    Parser<int> whole;
    Nesting() {
        nested.define((char_(U'(') >> nested.parser() << char_(U')')).map([](int d) { return d + 1; }) | pure(0));
        whole = nested.parser() << eof();
    }
};

TEST(ParseDepth, HundredThousandLevelsParse) {
    Nesting g;
    std::string input = std::string(100'000, '(') + std::string(100'000, ')');
    Result<int> r = parse(g.whole, input);
    ASSERT_EQ(r.index(), 1u) << std::get<0>(r).show();
    EXPECT_EQ(std::get<1>(r), 100'000);

    std::string unclosed = std::string(100'000, '(') + std::string(99'999, ')');
    Result<int> bad = parse(g.whole, unclosed);
    ASSERT_EQ(bad.index(), 0u);
    EXPECT_EQ(std::get<0>(bad).show(), "(line 1, column 200000):\nunexpected end of input\nexpecting \")\"");
    EXPECT_FALSE(std::get<0>(bad).nestedTooDeeply());
}

// Runs work on a thread whose stack is far smaller than the input's nesting needs. Kept under
// 64 MiB: the address sanitizer cannot clean up after an exception on a larger stack.
void onModestStack(const std::function<void()>& work) { support::runOnThreadWithStack(std::size_t{48} << 20, work); }

TEST(ParseDepth, AbsurdNestingIsALocatedErrorNotACrash) {
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer cannot clean up after an exception thrown this deep in a stack of
    // more than 64 MiB and reports a false overflow; the plain builds run the case.
    GTEST_SKIP() << "not under the address sanitizer";
#endif
    Nesting g;
    std::string input(2'000'000, '(');
    std::string shown;
    bool nested = false;
    onModestStack([&] {
        Result<int> r = parse(g.whole, input);
        if (r.index() == 0) shown = std::get<0>(r).show(), nested = std::get<0>(r).nestedTooDeeply();
    });
    ASSERT_TRUE(shown.starts_with("(line 1, column ")) << shown;
    EXPECT_TRUE(shown.ends_with("):\ninput nested too deeply")) << shown;
    EXPECT_TRUE(nested);
}

TEST(ParseDepth, FailuresOfTheGrammarItselfReachTheCaller) {
    Parser<int> checked = char_(U'x').map([](char32_t) -> int { support::fatal("Reader", "no x here"); });
    EXPECT_THROW(parse(checked, "x"), support::FatalError);
}

}  // namespace
