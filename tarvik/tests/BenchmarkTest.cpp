// The benchmark text, character for character, on the examples the formats are defined by.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Fatal.hpp"
#include "tarvik/Program.hpp"

namespace {

using tarvik::Domain;
using tarvik::Outcome;
using ::testing::HasSubstr;
using ::testing::Not;

struct Bench {
    Outcome     outcome;
    std::string dec, form;
};

Bench bench(const std::string& input, const std::vector<std::string>& domainArgs) {
    Domain d = tarvik::llegirDomini(domainArgs);
    std::istringstream in(input);
    std::ostringstream dec, form;
    Outcome o = tarvik::writeBenchmark(in, d, dec, form);
    return {o, dec.str(), form.str()};
}

// A golden file of this folder, read from the source tree, so the cases pass from whatever folder
// the test binary runs in.
std::string slurp(const std::string& path) {
    std::ifstream f(std::string(SUITE_SOURCE_DIR) + "/tarvik/tests/" + path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Benchmark, ProductOfTwoVariablesOverARange) {
    Bench b = bench("x.y>=1\n", {"0", "0", "3"});
    EXPECT_EQ(b.dec, slurp("golden/xy-int-0-3.dec"));
    EXPECT_EQ(b.form, slurp("golden/xy-int-0-3.form"));
}

// Partial products share the counter of the input's products, are declared after them, and the
// clauses follow the order of the lists the linearisation fills.
TEST(Benchmark, PartialProductsOfPowers) {
    Bench b = bench("x^2.y^3+x^3.y^2>=1\n", {"0", "0", "2"});
    EXPECT_EQ(b.dec, slurp("golden/powers-int-0-2.dec"));
    EXPECT_EQ(b.form, slurp("golden/powers-int-0-2.form"));
}

struct LineCase {
    const char*              input;
    std::vector<std::string> domain;
    const char*              expectedLine;  // One whole line of the formula or declarations file.
    bool                     inDec = false;
};

TEST(Benchmark, LinesOfTheFormats) {
    const LineCase cases[] = {
        {"2.x^2.y+-1/2.z>=3", {"0", "-2", "2"}, "(>= (+ (* 2 x1) (~ (* (/ 1 2) s_z) ) (~ 3 ) ) 0)"},
        {"x.y>=0", {"0", "-1", "1"}, "(>= x1  0)"},
        {"x^3>=1", {"0", "0", "2"}, "(or (not (= s_x 2)) (= x1 8) )"},
        {"x^2.y>=1", {"1", "-1", "2"}, "(or (not (= s_x (~ 1))) (= x1 (* s_y 1 )) )"},
        {"x^2.y>=1", {"1", "-1", "2"}, "(or (not (= s_x 2)) (= x1 (* s_y 4 )) )"},
        {"x^3.y>=1", {"1", "-1", "2"}, "(or (not (= s_x (~ 1))) (= x1 (* s_y (~ 1 ))) )"},
        {"x^3>=1", {"1", "-2", "2/3"}, "(or (not (= s_x (/ 2 3))) (= x1 (/ 8 27)) )"},
        {"x^3>=1", {"1", "-2/3", "1"}, "(or (not (= s_x (/ (~ 2) 3))) (= x1 (/ (~ 8) 27)) )"},
        {"x^2.y>=1", {"1", "-2/3", "1"}, "(or (not (= s_x (/ (~ 2) 3))) (= x1 (* s_y (/ 4 9))) )"},
        {"x.y>=1", {"1", "-2/3", "1"}, "(or (not (= s_x (/ (~ 2) 3))) (= x1 (* s_y (/ (~ 2) 3))) )"},
        {"x.y>=1", {"1", "0", "1/2"}, "(or (not (= s_y (/ 1 2))) (= x1 (* s_x (/ 1 2))) )"},
        {"x^25>=1", {"0", "0", "3"}, "(or (not (= s_x 3)) (= x1 (* 59049 59049 243 )) )"},
        {"x.y>=1", {"0", "-2", "2"}, "(or (not (= s_x (~ 2))) (= x1 (* (~ 2) s_y)) )"},
        // Mode 2 carries the powers of the denominator in the coefficients.
        {"x.y>=3", {"2", "0", "20", "10"}, "(>= (+ (* (/ 1 100) x1) (~ 3 ) ) 0)"},
        {"3.x>=1", {"2", "0", "20", "10"}, "(>= (+ (* (/ 3 10) s_x) (~ 1 ) ) 0)"},
        {"1/3.x.y>=1", {"2", "0", "20", "10"}, "(>= (+ (* (/ 1 (* 3 100)) x1) (~ 1 ) ) 0)"},
        // Declarations and domain conditions.
        {"x.y>=1", {"1", "0", "1", "2", "1/2"}, "(or (= s_x 0) (= s_x 1) (= s_x 2) (= s_x (/ 1 2) ) )", true},
        {"x.y>=1", {"1", "0", "1", "2", "1/2"}, "(>= x1 0)", true},
        {"x.y>=1", {"1", "0", "1", "2", "1/2"}, ":extrafuns ((s_x Real))", true},
        {"x.y>=1", {"1", "-1", "1/2"}, "(or (= s_x (~ 1)) (= s_x (/ 1 2)) )", true},
        {"x.y.z>=1", {"0", "-2", "1"}, "(>= x1 (~ 8))", true},
        {"x.y.z>=1", {"0", "-2", "1"}, "(<= x1 8)", true},
        {"x^7>=1", {"0", "0", "30"}, "(<= x1 (* 24300000 900))", true},
        {"x^11>=1", {"0", "-8", "1"}, "(>= x1 (~ (* 1073741824 8)))", true},
        {"x>=1", {"0", "-3", "-1"}, "(<= s_x (~ 1))", true},
    };
    for (const auto& c : cases) {
        Bench b = bench(c.input, c.domain);
        const std::string& text = c.inDec ? b.dec : b.form;
        EXPECT_NE(("\n" + text).find(std::string("\n") + c.expectedLine + "\n"), std::string::npos)
            << c.input << " needs the whole line " << c.expectedLine << " in\n" << text;
    }
}

TEST(Benchmark, DeclarationOrderFollowsOccurrences) {
    Bench b = bench("a+b.b+b>=1\n", {"0", "-1", "1"});
    EXPECT_THAT(b.dec, HasSubstr(":extrafuns ((s_b Int))\n:extrafuns ((s_a Int))\n"));
}

TEST(Benchmark, LinearProblemsDeclareNoProducts) {
    Bench b = bench("x+2.y>=1\nx<=2\n", {"0", "0", "3"});
    EXPECT_EQ(b.dec,
              "(benchmark fileSMT\n:logic QF_LIA\n:extrafuns ((s_x Int))\n:extrafuns ((s_y Int))\n:formula\n(and\n"
              "(>= s_x 0)\n(>= s_y 0)\n(<= s_x 3)\n(<= s_y 3)\n");
    EXPECT_EQ(b.form, "(>= (+ s_x (* 2 s_y) (~ 1 ) ) 0)\n(<= (+ s_x (~ 2 ) ) 0)\n)\n)");
}

TEST(Benchmark, BooleanDomainWritesTwoClausesPerProduct) {
    for (const auto& domain : {std::vector<std::string>{"0", "0", "1"}, std::vector<std::string>{"1", "1", "0"}}) {
        Bench b = bench("x^3.y>=1\n", domain);
        EXPECT_EQ(b.dec,
                  "(benchmark fileSMT\n:logic QF_LIA\n:extrafuns ((x1 Int))\n:extrafuns ((s_x Int))\n"
                  ":extrafuns ((s_y Int))\n:formula\n(and\n(or (= s_x 0) (= s_x 1))\n(or (= s_y 0) (= s_y 1))\n"
                  "(or (= x1 0) (= x1 1))\n");
        EXPECT_EQ(b.form,
                  "(>= (+ x1 (~ 1 ) ) 0)\n(iff (= x1 0) (or (= s_x 0) (= s_y 0)))\n"
                  "(iff (= x1 1) (and (= s_x 1) (= s_y 1)))\n)\n)");
    }
}

TEST(Benchmark, ZeroInAValueListGivesOnlyTheZeroClause) {
    Bench b = bench("x.y>=1\n", {"1", "0", "1", "2"});
    EXPECT_THAT(b.form, HasSubstr("(iff (= x1 0) (or (= s_x 0) (= s_y 0)))\n"));
    EXPECT_THAT(b.form, Not(HasSubstr("(= s_x 0)) ")));
    EXPECT_THAT(b.form, HasSubstr("(or (not (= s_x 2)) (= x1 (* 2 s_y)) )\n"));
}

// The clause "product 1 means every factor 1" is false once negative values are in the domain:
// (-1)·(-1) is 1.
// "Product 1 means every factor 1" fails with negative values (-1 times -1); there the value 1
// still gets its own clause, x = 1 making the product the other factor, also when 1 is the
// largest value.
TEST(Benchmark, ValueOneClauseOnlyWithoutNegativeValues) {
    for (std::vector<std::string> domain : {std::vector<std::string>{"0", "-1", "1"}, {"2", "-3", "1", "2"}}) {
        const std::string form = bench("x.y>=1\nz^2>=1\n", domain).form;
        EXPECT_THAT(form, HasSubstr("(or (not (= s_x 1)) (= x1 (* 1 s_y)) )\n")) << domain[1];
        EXPECT_THAT(form, HasSubstr("(or (not (= s_y 1)) (= x1 (* 1 s_x)) )\n")) << domain[1];
        EXPECT_THAT(form, HasSubstr("(or (not (= s_z 1)) (= x2 1) )\n")) << domain[1];
    }
    EXPECT_THAT(bench("x.y>=1\n", {"0", "0", "2"}).form, HasSubstr("(or (not (= x1 1)) (and"));
    EXPECT_THAT(bench("x.y>=1\n", {"1", "0", "1", "2"}).form, HasSubstr("(or (not (= x1 1)) (and"));
    EXPECT_THAT(bench("x.y>=1\n", {"0", "-2", "2"}).form, Not(HasSubstr("(or (not (= x1 1)) (and")));
    EXPECT_THAT(bench("x.y>=1\n", {"1", "-1", "0", "1"}).form, Not(HasSubstr("(or (not (= x1 1)) (and")));
}

// A smallest value below 1 does not bound products from below: (1/2)·(1/2) = 1/4.
TEST(Benchmark, ProductLowerBoundBelowOneIsZero) {
    EXPECT_THAT(bench("x.y>=1\n", {"1", "1/2"}).dec, HasSubstr("(>= x1 0)\n"));
    EXPECT_THAT(bench("x.y>=1\n", {"1", "3/2", "2"}).dec, HasSubstr("(>= x1 (/ 3 2))\n"));
    EXPECT_THAT(bench("x.y>=1\n", {"1", "2", "3"}).dec, HasSubstr("(>= x1 2)\n"));
}

TEST(Benchmark, ImpossibleConstraintEndsTheRun) {
    EXPECT_EQ(bench("x>=0\n0>0\nx>=1\n", {"0", "0", "3"}).outcome, Outcome::NoSolution);
    EXPECT_EQ(bench("x+-x>1\n", {"0", "0", "3"}).outcome, Outcome::Written);  // Left to the solver.
}

TEST(Benchmark, EmptyInputsGiveAnEmptyConjunction) {
    for (const char* input : {"", "\n  \t\n", "0>=0\n"}) {
        Bench b = bench(input, {"0", "0", "3"});
        EXPECT_EQ(b.outcome, Outcome::Written);
        EXPECT_EQ(b.dec, "(benchmark fileSMT\n:logic QF_LIA\n:formula\n(and\n") << input;
        EXPECT_EQ(b.form, ")\n)") << input;
    }
}

// Trivially true constraints and zero monomials leave no trace: nothing written, nothing
// declared, so a variable that only they name has no value line (any value serves for it).
TEST(Benchmark, TrivialConstraintsAndZeroMonomialsLeaveNoTrace) {
    Bench b = bench("0>=0\nx.y+3.z>=0\n", {"0", "0", "3"});
    EXPECT_EQ(b.dec, "(benchmark fileSMT\n:logic QF_LIA\n:formula\n(and\n");
    EXPECT_EQ(b.form, ")\n)");
    b = bench("w>=1\nw+0.v>=1\nw+u>=1\nv.u+w>=0\n", {"0", "0", "3"});
    EXPECT_THAT(b.dec, HasSubstr(":extrafuns ((s_w Int))\n:extrafuns ((s_u Int))\n:formula"));
    EXPECT_THAT(b.dec + b.form, Not(HasSubstr("s_v")));
}

TEST(Benchmark, BadLinesNameTheirLineNumber) {
    try {
        bench("x>=1\nx+y\n", {"0", "0", "3"});
        FAIL() << "no error";
    } catch (const support::FatalError& e) {
        EXPECT_THAT(e.what(), HasSubstr("line 2: no relation"));
    }
}

}  // namespace
