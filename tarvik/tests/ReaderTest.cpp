// Reading constraint lines and the domain of the command line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/Fatal.hpp"
#include "tarvik/Program.hpp"
#include "tarvik/ConstraintLine.hpp"

namespace {

using namespace tarvik;
using ::testing::HasSubstr;

Polinomi read(const std::string& line, Problema& p, Int low = 0, bool boolean = false) {
    return Polinomi(copia_nBc(line), LineContext{false, 1, boolean, low}, p);
}

// Each monomial as sign, numerator, denominator factors and name.
std::string describe(const Polinomi& pol) {
    std::string s;
    for (const MonomiPOL& m : pol.monomis) {
        s += m.signe + std::to_string(m.num) + "/";
        for (std::size_t i = 0; i < m.dens.size(); ++i) s += (i ? "*" : "") + std::to_string(m.dens[i]);
        s += ":" + m.nom + " ";
    }
    return s;
}

// A product's factors: those of exponent 1, then the others with their exponents.
using Factors = std::pair<VarSet, ExpMap>;
Factors factors(const ExpNOLIN& e) { return {e.vars, e.varexps}; }

TEST(Reader, CopyDropsSpacesAndEndsWithSemicolon) {
    EXPECT_EQ(copia_nBc(" x . y >= 1 "), "x.y>=1;");
    EXPECT_EQ(copia_nBc("x>=1;"), "x>=1;");
    EXPECT_EQ(copia_nBc("x\t>=1"), "x\t>=1;");
}

TEST(Reader, Classification) {
    struct Case {
        const char* line;
        Int         low;
        bool        trivial;
        const char* relacio;
    };
    const Case cases[] = {
        {"0>=0", 0, true, ">="},         {"0.x>=0", -1, true, ">="},       {"0>0", 0, false, "false"},
        {"0<0", 5, false, "false"},       {"x.y+3.z>=0", 0, true, ">="},    {"x.y+-3.z>=0", 0, false, ">="},
        {"x.y>0", 0, false, ">"},         {"x.y>0", 1, true, ">"},          {"x.y>=5", 1, false, ">="},
        {"x.y>=0", -1, false, ">="},      {"1>2", 0, false, ">"},           {"x<=y", 0, false, "<="},
        {"x=y", 1, false, "="},
        // A negative denominator is a sign: -x/2 >= 0 is no sum of positive monomials.
        {"1/-2.x>=0", 0, false, ">="},
    };
    for (const auto& c : cases) {
        Problema p;
        Polinomi pol = read(c.line, p, c.low);
        EXPECT_EQ(pol.trivial, c.trivial) << c.line << " low " << c.low;
        EXPECT_EQ(pol.relacio, c.relacio) << c.line << " low " << c.low;
    }
}

TEST(Reader, Monomials) {
    struct Case {
        const char* line;
        const char* monomials;
    };
    const Case cases[] = {
        {"x.y>=0", "+1/1:x1 "},
        {"1>2", "+1/1: -2/1: "},
        {"2/4.x>=1", "+2/4:s_x -1/1: "},
        {"2.x^2.y+-1/2.z>=3", "+2/1:x1 -1/2:s_z -3/1: "},
        {"x.y+x.y>=0", "+1/1:x1 +1/1:x1 "},
        {"x.y+y.x>=0", "+1/1:x1 +1/1:x1 "},
        {"1/-2.x>=0", "-1/2:s_x "},
        {"x-y>=1", "+1/1:s_x-y -1/1: "},
        // The least int is one number with its sign, on either side.
        {"x>=-2147483648", "+1/1:s_x +2147483648/1: "},
        {"-2147483648.x>=1", "-2147483648/1:s_x -1/1: "},
        {"-2147483648/3.x>=-2147483647", "-2147483648/3:s_x +2147483647/1: "},
    };
    for (const auto& c : cases) {
        Problema p;
        EXPECT_EQ(describe(read(c.line, p, -1)), c.monomials) << c.line;
    }
}

TEST(Reader, DistinctProductsAreNumberedByTheirLastOccurrence) {
    Problema p;
    Polinomi pol = read("x.y+y.z+x.y>=0", p, -1);
    EXPECT_EQ(describe(pol), "+1/1:x2 +1/1:x1 +1/1:x2 ");
    Polinomi again = read("z.y>=1", p, -1);
    EXPECT_EQ(describe(again), "+1/1:x1 -1/1: ");
    EXPECT_EQ(p.compostos.size(), 2u);
    EXPECT_EQ(factors(*p.compostos.front()), (Factors{{"s_y", "s_z"}, {}}));
}

// A name may hold "-" and "s_", so the names of two different products can read alike once
// joined: each product keeps a variable of its own, and only equal products share one.
TEST(Reader, ProductsOfDifferentNamesNeverShareAVariable) {
    struct Case {
        const char* first;
        const char* second;
        bool        shared;
    };
    const Case cases[] = {
        {"a.b-s_c>=1", "a-s_b.c>=1", false},      // s_a, s_b-s_c and s_a-s_b, s_c
        {"a.b^2>=1", "a-s_b^2>=1", false},        // s_a, s_b squared and s_a-s_b squared
        {"a.b-s_c^2>=1", "a-s_b.c^2>=1", false},
        {"a.b.c>=1", "a-s_b.c>=1", false},        // of different degrees
        {"a-s_b.c.d>=1", "a.b-s_c.d>=1", false},
        {"x.y-z>=1", "y-z.x>=1", true},           // one product in either order
        {"a-s_b^2.c>=1", "c.a-s_b.a-s_b>=1", true},
    };
    for (const Case& c : cases) {
        Problema p;
        Polinomi one = read(c.first, p, -1), two = read(c.second, p, -1);
        ASSERT_EQ(one.monomis.size(), 2u) << c.first;
        ASSERT_EQ(two.monomis.size(), 2u) << c.second;
        EXPECT_EQ(one.monomis[0].nom == two.monomis[0].nom, c.shared) << c.first << " and " << c.second;
        EXPECT_EQ(p.compostos.size(), c.shared ? 1u : 2u) << c.first << " and " << c.second;
    }
}

TEST(Reader, PowersAndOccurrences) {
    Problema p;
    Polinomi pol = read("x^2.x>=1", p, -1);
    ASSERT_EQ(p.compostos.size(), 1u);
    EXPECT_EQ(factors(*p.compostos[0]), (Factors{{}, {{"s_x", 3}}}));
    EXPECT_EQ(p.compostos[0]->grau, 3);
    EXPECT_EQ(pol.ocurr.at("s_x"), 2);
    EXPECT_TRUE(p.hihaEXPS);

    Problema b;
    read("x^2.x>=1", b, 0, true);
    EXPECT_EQ(factors(*b.compostos[0]), (Factors{{}, {{"s_x", 2}}}));  // x^k is x on {0, 1}; x.x still counts twice.

    Problema k;
    read("x.y^3>=1", k, -1);
    EXPECT_EQ(factors(*k.compostos[0]), (Factors{{"s_x"}, {{"s_y", 3}}}));
}

TEST(Reader, FractionScalingCarriesPowersOfTheDenominator) {
    Problema p;
    Polinomi pol(copia_nBc("x.y+3.x+2/3.x.y>=3"), LineContext{true, 10, false, 0}, p);
    EXPECT_EQ(describe(pol), "+1/100:x1 +3/10:s_x +2/3*100:x1 -3/1: ");
}

TEST(Reader, MalformedLinesAreRejected) {
    const char* bad[] = {
        "x+y",                          // no relation
        ">=1",                          // no left side
        "x>=",                          // no right side
        "x++y>=1",                      // empty monomial
        "x..y>=1",                      // empty factor
        "x==1",                         // no such relation
        "x>=1;y>=2",                    // a second constraint on the line
        "x^0>=1",                       // exponent below 1
        "x^>=1",                        // exponent missing
        "1/0.x>=1",                     // zero denominator
        "x>=2/",                        // denominator missing
        "x(>=1",                        // name the benchmark cannot hold
        "x>=y)",                        //
        "x>=1>=2",                      // a relation on the right side
        "99999999999.x>=1",             // number out of int range
        "x>=-2147483649",               //
        "-2147483649.x>=1",             //
        "100000.100000.100000.100000>=1",  // coefficient overflow
        "2x<=1",                        // a number is the whole factor: not 2 and x dropped
        "x^2y>=1",                      // nor is an exponent
        "2/3x>=1",                      //
        "x^1001>=1",                    // exponent above the limit
        "x^2147483647>=1",              //
        "x^500.y^500.x>=1",             // degree above the limit
    };
    for (const char* line : bad) {
        Problema p;
        EXPECT_THROW(read(line, p, -1), support::FatalError) << line;
    }
}

TEST(Domain, Normalisation) {
    struct Case {
        Int n, d, en, ed;
    };
    const Case cases[] = {{-6, 4, -3, 2}, {3, -6, -1, 2}, {0, 5, 0, 1}, {0, -5, 0, 1},
                          {1, 7, 1, 7},   {-1, -7, 1, 7}, {14, 7, 2, 1}, {12, 18, 2, 3}};
    for (const auto& c : cases) {
        Int n = c.n, d = c.d;
        EXPECT_EQ(normalitza(n, d), 0);
        EXPECT_EQ(n, c.en) << c.n << "/" << c.d;
        EXPECT_EQ(d, c.ed) << c.n << "/" << c.d;
    }
    Int n = 1, d = 0;
    EXPECT_EQ(normalitza(n, d), -1);
}

TEST(Domain, ValueLists) {
    Domain d = llegirDomini({"1", "2/4", "1/2", "3"});
    EXPECT_EQ(d.ints, (std::vector<Int>{3}));
    EXPECT_EQ(d.fracs, (std::vector<Fraction>{{1, 2}}));
    EXPECT_EQ(d.smallest, (Fraction{1, 2}));
    EXPECT_TRUE(d.real);
    EXPECT_FALSE(d.boolean);

    EXPECT_TRUE(llegirDomini({"1", "1", "0"}).boolean);
    EXPECT_TRUE(llegirDomini({"1", "0", "1", "1"}).boolean);
    EXPECT_FALSE(llegirDomini({"1", "0", "1", "2"}).boolean);
    EXPECT_TRUE(llegirDomini({"0", "0", "1"}).boolean);
    EXPECT_FALSE(llegirDomini({"2", "0", "1", "2"}).boolean);

    Domain neg = llegirDomini({"1", "2", "-6/4", "3/-6", "0/5"});
    EXPECT_EQ(neg.ints, (std::vector<Int>{2, 0}));
    EXPECT_EQ(neg.fracs, (std::vector<Fraction>{{-3, 2}, {-1, 2}}));
    EXPECT_EQ(neg.smallest, (Fraction{-3, 2}));
    EXPECT_EQ(neg.low, -3);

    EXPECT_EQ(llegirDomini({"1", "2", "1/0"}).status, Domain::Error);
    EXPECT_EQ(llegirDomini({"2", "0", "4", "0"}).status, Domain::Error);
    EXPECT_EQ(llegirDomini({"0", "3", "2"}).status, Domain::Empty);
    EXPECT_EQ(llegirDomini({"2", "3", "2", "4"}).status, Domain::Empty);
}

TEST(Domain, NegativeDenominatorFlipsTheRange) {
    Domain d = llegirDomini({"2", "1", "3", "-4"});  // 1/-4 .. 3/-4 = -3/4 .. -1/4
    EXPECT_EQ(d.den, 4);
    EXPECT_EQ(d.low, -3);
    EXPECT_EQ(d.high, -1);
}

TEST(Domain, MalformedCommandLines) {
    const std::vector<std::vector<std::string>> bad = {{}, {"3", "0", "1"}, {"0", "1"}, {"1"}, {"2", "0", "1"},
                                                       {"0", "0", "99999999999"}};
    for (const auto& args : bad) EXPECT_THROW(llegirDomini(args), support::FatalError) << args.size();
}

}  // namespace
