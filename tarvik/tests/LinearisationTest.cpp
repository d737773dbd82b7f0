// Choosing how each product is linearised, and the arithmetic behind it.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>

#include "tarvik/ConstraintLine.hpp"
#include "tarvik/Problem.hpp"

namespace {

using namespace tarvik;

bool holds(const ExpList& l, const ExpNOLIN* e) { return std::find(l.begin(), l.end(), e) != l.end(); }

// Every product variable as its definition: "x1=s_x.s_y" (split on both), "x1=s_x^2*y2" (split
// on s_x), "y2=s_y^2" (a power alone).
std::string linearise(const std::string& lines) {
    Problema p;
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) Polinomi(copia_nBc(line), LineContext{false, 1, false, -1}, p);
    p.linealitza();
    std::string s;
    for (const ExpNOLIN* e : p.compostos) {
        if (!s.empty()) s += " ";
        s += e->nom + "=";
        if (holds(p.llistaVV, e)) {
            s += *e->vars.begin() + "." + *std::next(e->vars.begin());
            continue;
        }
        s += e->varlin + (e->exp > 1 ? "^" + std::to_string(e->exp) : "");
        if (!e->altre.empty()) s += "*" + e->altre;
    }
    return s;
}

TEST(Linearisation, Choices) {
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"x.y+y.z>=1", "x1=s_x.s_y x2=s_y.s_z"},
        {"x.y.z>=1", "x1=s_x*y2 y2=s_y.s_z"},
        {"x.y.z+y.z>=1", "x1=s_x*x2 x2=s_y.s_z"},
        {"x^2.y^2>=1", "x1=s_x^2*y2 y2=s_y^2"},
        {"x^3>=1", "x1=s_x^3"},
        {"x^2.y>=1", "x1=s_x^2*s_y"},
        {"x^3.y^2+x.y^2>=1", "x1=s_x^2*x2 x2=s_y^2*s_x"},
        {"x^2.y^3+x^3.y^2>=1", "x1=s_y*y3 x2=s_x*y3 y3=s_x^2*y4 y4=s_y^2"},
        // The least counted variable is split off (s_w and s_z once, s_x and s_y twice; the
        // first name wins), and the rest serves the other product too.
        {"w.x.y+x.y.z>=1", "x1=s_w*y3 x2=s_z*y3 y3=s_x.s_y"},
    };
    for (const auto& c : cases) EXPECT_EQ(linearise(c.input), c.expected) << c.input;
}

TEST(Linearisation, Comparisons) {
    auto exp = [](const std::string& name, VarSet v, ExpMap m) {
        Int g = static_cast<Int>(v.size());
        for (const auto& [n, e] : m) g += e;
        return ExpNOLIN(name, std::move(v), std::move(m), g);
    };
    ExpNOLIN a = exp("a", {}, {{"v", 3}, {"w", 2}});
    EXPECT_TRUE(a.compara_igM(exp("b", {"v"}, {{"w", 2}})));
    EXPECT_EQ(a.varlin + "^" + std::to_string(a.exp) + "*" + a.altre, "v^2*b");
    ExpNOLIN c = exp("c", {}, {{"v", 5}, {"w", 2}});
    EXPECT_TRUE(c.compara_igM(exp("b", {}, {{"v", 2}, {"w", 2}})));
    EXPECT_EQ(c.exp, 3);
    EXPECT_FALSE(exp("d", {}, {{"v", 5}, {"w", 3}, {"z", 4}}).compara_igM(exp("b", {}, {{"v", 2}, {"w", 2}, {"z", 2}})));
    EXPECT_FALSE(exp("e", {"x"}, {{"a", 2}, {"b", 3}, {"c", 2}}).compara_igM(exp("b", {"a", "c"}, {{"b", 2}, {"x", 2}})));
    EXPECT_FALSE(a.compara_igM(a));

    ExpNOLIN f = exp("f", {"v", "w", "z"}, {});
    EXPECT_TRUE(f.compara_difM(exp("b", {"w", "z"}, {})));
    EXPECT_EQ(f.varlin + "^" + std::to_string(f.exp) + "*" + f.altre, "v^1*b");
    ExpNOLIN g = exp("g", {"w"}, {{"v", 2}});
    EXPECT_TRUE(g.compara_difM(exp("b", {"w"}, {})));
    EXPECT_EQ(g.varlin + "^" + std::to_string(g.exp), "v^2");
    EXPECT_FALSE(exp("h", {"v", "w"}, {}).compara_difM(exp("b", {"z"}, {})));
}

// A product is the other times exactly one more factor, wherever that factor stands in name
// order; the factor found is "" when there is none.
TEST(Linearisation, OneMoreFactorAtEveryPlace) {
    auto exp = [](VarSet v, ExpMap m) {
        Int g = static_cast<Int>(v.size());
        for (const auto& [n, e] : m) g += e;
        return ExpNOLIN("p", std::move(v), std::move(m), g);
    };
    struct Case { VarSet mine, other; std::string factor; };
    const Case plain[] = {
        {{"a", "m", "z"}, {"m", "z"}, "a"}, {{"a", "m", "z"}, {"a", "z"}, "m"}, {{"a", "m", "z"}, {"a", "m"}, "z"},
        {{"a"}, {}, "a"},                   {{"a", "m"}, {"a", "m"}, ""},       {{"a", "m", "z"}, {"m"}, ""},
        {{"a", "m"}, {"a", "z"}, ""},       {{"m"}, {"a"}, ""},                 {{}, {}, ""},
    };
    for (std::size_t i = 0; i < std::size(plain); ++i) {
        ExpNOLIN e = exp(plain[i].mine, {});
        bool found = e.compara_difM_NOEXP(exp(plain[i].other, {}));
        EXPECT_EQ(found ? e.varlin : "", plain[i].factor) << "row " << i;
    }
    struct PowerCase { ExpMap mine, other; std::string factor; };
    const PowerCase powers[] = {
        {{{"a", 2}, {"m", 3}}, {{"m", 3}}, "a^2"}, {{{"a", 2}, {"m", 3}}, {{"a", 2}}, "m^3"},
        {{{"a", 2}, {"m", 3}}, {{"a", 2}, {"m", 2}}, ""}, {{{"a", 2}, {"m", 3}}, {{"m", 2}}, ""},
        {{{"a", 2}}, {{"m", 2}}, ""},
    };
    for (std::size_t i = 0; i < std::size(powers); ++i) {
        ExpNOLIN e = exp({"x"}, powers[i].mine);
        bool found = e.compara_difM(exp({"x"}, powers[i].other));
        EXPECT_EQ(found ? e.varlin + "^" + std::to_string(e.exp) : "", powers[i].factor) << "row " << i;
    }
}

TEST(Linearisation, PowersAsFactors) {
    EXPECT_EQ(get_values_basexp(10, 3), (std::vector<Int>{1000}));
    EXPECT_EQ(get_values_basexp(3, 25), (std::vector<Int>{59049, 59049, 243}));
    EXPECT_EQ(get_values_basexp(1, 7), (std::vector<Int>{1}));
    EXPECT_EQ(get_values_basexp(5, 0), (std::vector<Int>{1}));
    EXPECT_EQ(get_values_basexp(8, 20), (std::vector<Int>{1073741824, 1073741824}));
    EXPECT_EQ(get_values_basexp(0, 4), (std::vector<Int>{0}));
    // Beyond 46340 a square leaves the int range: one factor per power.
    EXPECT_EQ(get_values_basexp(50000, 3), (std::vector<Int>{50000, 50000, 50000}));
    EXPECT_EQ(separate_exp(23, 10), (std::vector<Int>{10, 10, 3}));
    EXPECT_EQ(separate_exp(10, 10), (std::vector<Int>{10}));
}

// Every product variable must end in exactly one of the lists, or it would be declared without
// clauses that define it; the record checks that itself and reports an internal error.
TEST(Linearisation, EveryProductIsDefinedOnRandomInputs) {
    std::mt19937 rng(12345);
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    for (int round = 0; round < 400; ++round) {
        std::string input;
        int lines = 1 + static_cast<int>(rng() % 3);
        for (int l = 0; l < lines; ++l) {
            int monomials = 1 + static_cast<int>(rng() % 4);
            for (int m = 0; m < monomials; ++m) {
                if (m) input += "+";
                int factors = 1 + static_cast<int>(rng() % 5);
                for (int f = 0; f < factors; ++f) {
                    if (f) input += ".";
                    input += names[rng() % 6];
                    if (rng() % 3 == 0) input += "^" + std::to_string(2 + rng() % 3);
                }
            }
            input += ">=1\n";
        }
        EXPECT_NO_THROW(linearise(input)) << input;
    }
}

}  // namespace
