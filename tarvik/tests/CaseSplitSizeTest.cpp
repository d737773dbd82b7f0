// The size of the case split, counted before any clause is written: the count itself, the count
// against the clauses the writer then writes, and the bound on domains just inside and outside.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/Fatal.hpp"
#include "tarvik/ConstraintLine.hpp"
#include "tarvik/Problem.hpp"
#include "tarvik/Program.hpp"

namespace {

using tarvik::Int;

// The input read and linearised as a run does, over domainArgs.
struct Split {
    tarvik::Domain   domain;
    tarvik::Problema problema;

    Split(const std::string& input, const std::vector<std::string>& domainArgs)
        : domain(tarvik::llegirDomini(domainArgs)) {
        const tarvik::LineContext context{domain.scaling, domain.den, domain.boolean, domain.low};
        std::istringstream in(input);
        for (std::string line; std::getline(in, line);) tarvik::Polinomi(tarvik::copia_nBc(line), context, problema);
        problema.linealitza();
    }
    Int size() const { return problema.caseSplitSize(tarvik::domainSize(domain), tarvik::domainMagnitude(domain)); }
};

TEST(CaseSplitSize, CountsClausesPerValueAndFactorsOfPowers) {
    struct Case {
        const char*              input;
        std::vector<std::string> domain;
        Int                      size;
    };
    const Case cases[] = {
        // A product of two variables: a clause for each of them per value.
        {"x.y = 6\nx + 1 <= y", {"0", "0", "2147483647"}, 2 * 2147483648LL},
        {"x.y = 6", {"2", "0", "2147483647", "1000"}, 2 * 2147483648LL},
        {"x.y >= 1", {"0", "-2147483648", "2147483647"}, 2 * 4294967296LL},
        {"x.y >= 1\nz^2 >= 1", {"0", "0", "3"}, 4 * 3},
        // x·(y·z): the split of x and the product y·z.
        {"x.y.z >= 1", {"0", "-1", "1"}, 3 * 3},
        // 3^25 as 59049·59049·243; beyond 46340 even a square takes a factor of its own.
        {"x^25 >= 1", {"0", "0", "3"}, 4 * 3},
        {"x^1000 >= 1", {"0", "0", "46341"}, 46342LL * 1000},
        {"x^1000 >= 1", {"0", "-46341", "0"}, 46342LL * 1000},
        {"x^1000 >= 1", {"0", "0", "46340"}, 46341LL * 500},
        // Listed values, their magnitude the largest numerator or denominator.
        {"x.y >= 1", {"1", "0", "1/2", "3"}, 3 * 2},
        {"x^20 >= 1", {"1", "1", "2/9"}, 2 * 3},
        // Linear constraints split nothing.
        {"x + y >= 1", {"0", "0", "2147483647"}, 0},
    };
    for (const Case& c : cases) {
        Split s(c.input, c.domain);
        EXPECT_EQ(s.size(), c.size) << c.input << " over " << c.domain[1] << ".." << c.domain.back();
    }
}

TEST(CaseSplitSize, SaturatesInsteadOfWrapping) {
    Split s("x.y >= 1", {"0", "0", "1"});
    EXPECT_EQ(s.problema.caseSplitSize(std::numeric_limits<Int>::max() / 2 + 1, 1), std::numeric_limits<Int>::max());
}

// Where no power needs more than one factor, the count is the number of value clauses written:
// "(or (not (= s_v c)) ...)", one per value of each variable a product is split on. (The value 0
// is counted as the others, though its clause is one per product.)
TEST(CaseSplitSize, EqualsTheValueClausesWritten) {
    const std::vector<std::string> domains[] = {{"0", "1", "3"}, {"0", "-3", "-1"}, {"1", "-1", "1/2", "2"}, {"2", "1", "5", "2"}};
    const char* inputs[] = {"x.y >= 1", "x.y.z + y^2 >= 1", "x^2.y^3 + x^3.y^2 >= 1", "a.b.c.d >= 2\nc^3 <= 5", "x + y >= 1"};
    for (const auto& domain : domains)
        for (const char* input : inputs) {
            std::istringstream in(input);
            std::ostringstream dec, form;
            tarvik::writeBenchmark(in, tarvik::llegirDomini(domain), dec, form);
            Int written = 0;
            std::istringstream lines(form.str());
            for (std::string line; std::getline(lines, line);) written += line.rfind("(or (not (= s_", 0) == 0;
            EXPECT_EQ(Split(input, domain).size(), written) << input << " over " << domain[1] << ".." << domain.back();
        }
}

TEST(CaseSplitSize, DomainsJustInsideTheBoundPassAndJustOutsideAreRefused) {
    static_assert(tarvik::maxCaseSplitSize == 5'000'000);
    struct Case {
        const char*              input;
        std::vector<std::string> domain;
        bool                     refused;
    };
    const Case cases[] = {
        {"x.y >= 1", {"0", "0", "2499999"}, false},   // 5000000 clauses
        {"x.y >= 1", {"0", "0", "2500000"}, true},    // 5000002
        {"x^1000 >= 1", {"0", "0", "9999"}, false},   // 10000 values, 500 factors each
        {"x^1000 >= 1", {"0", "0", "10000"}, true},
        {"x.y >= 1", {"2", "-1250000", "1249999", "7"}, false},
        {"x.y >= 1", {"2", "-1250000", "1250000", "7"}, true},
    };
    for (const Case& c : cases) {
        Split s(c.input, c.domain);
        const std::string what = std::string(c.input) + " over " + c.domain[1] + ".." + c.domain[2];
        if (!c.refused) {
            EXPECT_NO_THROW(tarvik::checkCaseSplitSize(s.problema, s.domain)) << what;
            continue;
        }
        try {
            tarvik::checkCaseSplitSize(s.problema, s.domain);
            ADD_FAILURE() << what << " passed";
        } catch (const support::FatalError& e) {
            EXPECT_THAT(e.what(), ::testing::EndsWith("; tarvik writes at most 5000000: narrow the domain")) << what;
        }
    }
}

}  // namespace
