// Terms that share their parts, run through sindralNIA at a limit far beyond what they take: a sum
// let-bound and used twice at each of 30 levels, products by numbers nested 30 deep, Horner forms,
// on the nonlinear route (QF_NIA, a linear logic with a quotient, and every SMT-LIB 1 benchmark)
// and through the readings of quotients for ties, cores and optimisation. Each part is read once,
// so each answers at once; read at every occurrence they took 2^30 steps, and no limit stopped
// them (the runner's guard of a minute does). Only answers are checked, never times, with z3 as
// the oracle for answers, models and optima. Remainders nested 2,000 deep (a tableau of 2,000
// rows of up to 2,000 terms each) answer at a small limit. get-value of a term that shares its
// parts through lets or definitions answers at once, naming the term as written; get-assertions
// of such an assertion answers at once, its shared parts named by lets.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "SindralRun.hpp"
#include "suite/Z3.hpp"

namespace {

using sindralrun::Result;
using sindralrun::sindral;

std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_FALSE(s.str().empty()) << name;
    return s.str();
}

// The lines of out that are no "success".
std::string answers(const std::string& out) {
    std::istringstream lines(out);
    std::string line, kept;
    while (std::getline(lines, line))
        if (line != "success") kept += line + "\n";
    return kept;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

constexpr int levels = 30;

// (let ((a0 (+ x x))) (let ((a1 (+ a0 a0))) ... body)): a_i is 2^(i+1) x; prefix "?" for SMT-LIB 1.
std::string sharedSum(const std::string& body, const std::string& prefix = "", int depth = levels) {
    std::string s, close;
    for (int i = 0; i < depth; ++i) {
        const std::string a = prefix + "a" + std::to_string(i);
        const std::string last = i == 0 ? "x" : prefix + "a" + std::to_string(i - 1);
        s += prefix.empty() ? "(let ((" + a + " (+ " + last + " " + last + "))) " : "(let (" + a + " (+ " + last + " " + last + ")) ";
        close += ")";
    }
    return s + body + close;
}
std::string lastSum(const std::string& prefix = "", int depth = levels) { return prefix + "a" + std::to_string(depth - 1); }

// f applied levels times to x: (f (f ... x)).
std::string nested(const std::function<std::string(const std::string&)>& f) {
    std::string t = "x";
    for (int i = 0; i < levels; ++i) t = f(t);
    return t;
}
std::string timesTwo(const std::string& t) { return "(* 2 " + t + ")"; }
std::string timesOne(const std::string& t) { return "(* 1 " + t + ")"; }
std::string horner(const std::string& t) { return "(* 2 (+ 1 " + t + "))"; }

const std::string product = "(assert (= (* x y) 6))";
std::string head(const std::string& logic) {
    return "(set-option :produce-models true)(set-logic " + logic + ")(declare-fun x () Int)(declare-fun y () Int)";
}

}  // namespace

// The scripts answer z3's answer, and their values satisfy them for z3.
TEST(SindralSharedParts, SharedPartsAnswerAtOnce) {
    struct Case { std::string name, script; };
    const Case cases[] = {
        {"the reproducer of products by 2", readFixture("nia-nested-products-by-numbers-past-tlimit.smt2")},
        {"the reproducer of a shared sum", readFixture("nia-let-shared-sum-past-tlimit.smt2")},
        {"products by 1", head("QF_NIA") + product + "(assert (<= " + nested(timesOne) + " 1000))(check-sat)"},
        {"a Horner form", head("QF_NIA") + product + "(assert (<= " + nested(horner) + " 1000000000000))(check-sat)"},
        {"a shared sum beside a remainder, QF_LIA",
         head("QF_LIA") + "(assert (= (mod x 7) 3))(assert " + sharedSum("(<= " + lastSum() + " 100000000000)") + ")(check-sat)"},
        {"products by 2 beside a remainder, QF_LIA",
         head("QF_LIA") + "(assert (= (mod x 7) 3))(assert (<= " + nested(timesTwo) + " 1000000000000))(check-sat)"},
        {"a shared sum compared beside two remainders by one number",
         head("QF_LIA") + "(assert (= (mod x 7) 3))(assert (= (mod y 7) 2))(assert " +
             sharedSum("(<= " + lastSum() + " 100000000000)") + ")(check-sat)"},
        {"a shared ground number", head("QF_NIA") + product + "(assert " +
             [] {
                 std::string s = "(let ((c0 (+ 1 1))) ", close = ")";
                 for (int i = 1; i < levels; ++i) {
                     s += "(let ((c" + std::to_string(i) + " (+ c" + std::to_string(i - 1) + " c" + std::to_string(i - 1) + "))) ";
                     close += ")";
                 }
                 return s + "(<= (* c" + std::to_string(levels - 1) + " x) 100)" + close;
             }() + ")(check-sat)"},
    };
    for (const Case& c : cases) {
        Result r = sindral({"-tlimit", "20"}, c.script + "(get-value (x y))\n");
        const std::string out = answers(r.out);
        EXPECT_EQ(firstLine(out), "sat") << c.name;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_EQ(r.code, 1) << c.name;
        std::string oracle = suite::z3Output(c.script);
        if (oracle.empty()) continue;
        EXPECT_EQ(firstLine(oracle), "sat") << c.name;
        std::string cut = c.script.substr(0, c.script.find("(check-sat)"));
        EXPECT_EQ(firstLine(suite::z3Output(cut + suite::valuesAsAssertions(out) + "(check-sat)\n")), "sat")
            << c.name << "\n" << out;
    }
}

// Quotients named for an unsat core and for check-omt read their dividends and divisors once: a
// shared sum 36 levels deep as a dividend (each of its paths took some 60 ns), and a shared number
// as a divisor. 2^36 x mod 7 is x mod 7, so the least x in [-100, 100] with remainder 3 is -95.
TEST(SindralSharedParts, SharedDividendsOfCoresAndOptimisation) {
    const std::string dividend = sharedSum("(= (mod " + lastSum("", 36) + " 7) 3)", "", 36);
    Result cores = sindral({"-tlimit", "20"}, "(set-option :produce-unsat-cores true)(set-logic QF_LIA)(declare-fun x () Int)"
                                              "(assert (! " + dividend + " :named d))(assert (! (<= x 2) :named b))"
                                              "(check-sat)(get-unsat-core)\n");
    EXPECT_EQ(answers(cores.out), "sat\n( error \"Unsat cores only available in unsat mode\" )\n") << cores.out;
    Result refuted = sindral({"-tlimit", "20"}, "(set-option :produce-unsat-cores true)(set-logic QF_LIA)(declare-fun x () Int)"
                                                "(assert (! " + dividend + " :named d))(assert (! (<= x 2) :named b))"
                                                "(assert (! (>= x 0) :named c))(check-sat)(get-unsat-core)\n");
    EXPECT_EQ(firstLine(answers(refuted.out)), "unsat") << refuted.out;
    Result best = sindral({"-tlimit", "20"}, "(set-logic QF_LIA)(declare-fun x () Int)(assert " + dividend +
                                             ")(check-omt x (- 100) 100)\n");
    EXPECT_EQ(answers(best.out), "(optimal -95)\n");
    std::string oracle = suite::z3Output("(set-logic QF_LIA)(declare-fun x () Int)(assert " + dividend +
                                         ")(assert (<= (- 100) x 100))(minimize x)(check-sat)(get-objectives)\n");
    if (!oracle.empty()) {
        EXPECT_EQ(oracle, "sat\n(objectives\n (x (- 95))\n)\n");
    }
    // A divisor shared through lets, c35 = 2^36: (div x c35) = 3 holds from 3 * 2^36 = 206158430208 on.
    std::string divisor = "(let ((c0 (+ 1 1))) ", close = ")";
    for (int i = 1; i < 36; ++i) {
        divisor += "(let ((c" + std::to_string(i) + " (+ c" + std::to_string(i - 1) + " c" + std::to_string(i - 1) + "))) ";
        close += ")";
    }
    const std::string quotient = divisor + "(= (div x c35) 3)" + close;
    Result byShared = sindral({"-tlimit", "20"}, "(set-option :produce-unsat-cores true)(set-logic QF_LIA)(declare-fun x () Int)"
                                                 "(assert (! " + quotient + " :named q))(check-sat)\n");
    EXPECT_EQ(answers(byShared.out), "sat\n");
    Result least = sindral({"-tlimit", "20"}, "(set-logic QF_LIA)(declare-fun x () Int)(assert " + quotient +
                                              ")(check-omt x 0 1000000000000)\n");
    EXPECT_EQ(answers(least.out), "(optimal 206158430208)\n");
    oracle = suite::z3Output("(set-logic QF_LIA)(declare-fun x () Int)(assert " + quotient +
                             ")(minimize x)(check-sat)(get-objectives)\n");
    if (!oracle.empty()) {
        EXPECT_EQ(oracle, "sat\n(objectives\n (x 206158430208)\n)\n");
    }
}

// SMT-LIB 1 benchmarks take the nonlinear route, in the linear logics too.
TEST(SindralSharedParts, SmtLib1SharedPartsAnswerAtOnce) {
    struct Case { const char* name; std::string logic, formula, z3Script; };
    const std::string bound = "(<= " + lastSum("?") + " 100000000000)";
    const std::string products = "(<= " + nested(timesTwo) + " 1000000000000)";
    const Case cases[] = {
        {"a shared sum, QF_NIA", "QF_NIA", "(and (= (* x y) 6) " + sharedSum(bound, "?") + ")",
         head("QF_NIA") + product + "(assert " + sharedSum("(<= " + lastSum() + " 100000000000)") + ")(check-sat)"},
        {"a shared sum, QF_LIA", "QF_LIA", sharedSum(bound, "?"),
         head("QF_LIA") + "(assert " + sharedSum("(<= " + lastSum() + " 100000000000)") + ")(check-sat)"},
        {"products by 2, QF_NIA", "QF_NIA", "(and (= (* x y) 6) " + products + ")",
         head("QF_NIA") + product + "(assert " + products + ")(check-sat)"},
        {"products by 2, QF_LIA", "QF_LIA", products, head("QF_LIA") + "(assert " + products + ")(check-sat)"},
    };
    for (const Case& c : cases) {
        Result r = sindral({"-smtlib", "1", "-tlimit", "20"},
                           "(benchmark b :logic " + c.logic + " :extrafuns ((x Int) (y Int)) :formula " + c.formula + ")\n", ".smt");
        EXPECT_EQ(r.out, "sat\n") << c.name;
        EXPECT_EQ(r.code, 1) << c.name;
        std::string oracle = suite::z3Output(c.z3Script);
        if (!oracle.empty()) {
            EXPECT_EQ(firstLine(oracle), "sat") << c.name;
        }
    }
}

// Remainders nested 2,000 deep, directly, through lets and of sums: each remainder's row holds the
// quotients of all the remainders below it. At a limit of 1 second the answer is z3's or
// "unknown", and the run ends (the guard is a minute).
TEST(SindralSharedParts, NestedRemaindersAnswerAtASmallLimit) {
    // 12 + 1 is 6 mod 7, and each level adds 1: the last of 2000 is 1998 mod 7 = 3.
    std::string sums = "x";
    for (int i = 0; i < 2000; ++i) sums = "(mod (+ " + sums + " 1) 7)";
    std::string lets = "(set-option :produce-models true)(set-logic QF_LIA)(declare-fun x () Int)(assert (= x 12))(assert "
                       "(let ((m0 (mod x 7))) ";
    for (int i = 1; i < 2000; ++i) lets += "(let ((m" + std::to_string(i) + " (mod m" + std::to_string(i - 1) + " 7))) ";
    lets += "(= m1999 5)" + std::string(2000, ')') + ")(check-sat)\n";
    struct Case { const char* name; std::string script; };
    const Case cases[] = {
        {"the reproducer", readFixture("lia-nested-mod-past-tlimit.smt2")},
        {"through lets", lets},
        {"of sums", "(set-option :produce-models true)(set-logic QF_LIA)(declare-fun x () Int)(assert (= x 12))(assert (= " +
                        sums + " 3))(check-sat)\n"},
    };
    for (const Case& c : cases) {
        Result r = sindral({"-tlimit", "1"}, c.script);
        const std::string out = answers(r.out);
        EXPECT_TRUE(out == "unknown\n" || out == "sat\n") << c.name << ": " << out;
        EXPECT_EQ(r.code, 1) << c.name;
        std::string oracle = suite::z3Output(c.script);
        if (!oracle.empty()) {
            EXPECT_EQ(firstLine(oracle), "sat") << c.name;
        }
    }
}

namespace {

// A term's tokens separated by single blanks: "(+ x x)" is "( + x x )".
std::string blankSeparated(const std::string& term) {
    std::string spaced, out;
    for (char c : term) spaced += c == '(' ? std::string("( ") : c == ')' ? std::string(" )") : std::string(1, c);
    std::istringstream words(spaced);
    for (std::string w; words >> w;) out += (out.empty() ? "" : " ") + w;
    return out;
}

// (define-fun a0 () Int (+ x x)) (define-fun a1 () Int (+ a0 a0)) ... through `depth` levels.
std::string sharedDefinitions(int depth = levels) {
    std::string s;
    for (int i = 0; i < depth; ++i) {
        const std::string last = i == 0 ? "x" : "a" + std::to_string(i - 1);
        s += "(define-fun a" + std::to_string(i) + " () Int (+ " + last + " " + last + "))";
    }
    return s;
}

}  // namespace

// get-value of a term that shares its parts through lets or definitions, 30 levels of a sum used
// twice: expanded, its text doubles at each level (2^30 copies of x, and neither the text nor its
// making asked the clock), so the response names the term as written, its tokens separated by
// blanks; its value is worked out with each part once. A term whose expansion is short prints
// expanded as before. Each response is exact, and z3 holds every value with the script.
TEST(SindralSharedParts, GetValueOfSharedTermsAnswersAtOnce) {
    const std::string x = "(assert (= x 3))";
    const std::string let30 = sharedSum(lastSum()), formula30 = sharedSum("(<= " + lastSum() + " 100000000000)");
    const std::string value30 = "3221225472";                            // 2^30 * 3.
    struct Case { std::string name, script, term, printed, value; };
    const Case cases[] = {
        {"a sum let-bound at 30 levels", head("QF_LIA") + x, let30, blankSeparated(let30), value30},
        {"a comparison of it", head("QF_LIA") + x, formula30, blankSeparated(formula30), "true"},
        {"inside a product, QF_NIA", head("QF_NIA") + x + "(assert (= y 2))", "(* y " + let30 + ")",
         blankSeparated("(* y " + let30 + ")"), "6442450944"},
        {"a definition of 30 levels", head("QF_LIA") + sharedDefinitions() + x, lastSum(), lastSum(), value30},
        {"a let of a definition", head("QF_LIA") + sharedDefinitions() + x, "(let ((b a29)) (+ b b))",
         "( let ( ( b a29 ) ) ( + b b ) )", "6442450944"},
        {"a let of 3 levels, short", head("QF_LIA") + x, sharedSum(lastSum("", 3), "", 3),
         "( + ( + ( + x x ) ( + x x ) ) ( + ( + x x ) ( + x x ) ) )", "24"},
        {"a definition of 2 levels, short", head("QF_LIA") + sharedDefinitions(2) + x, "a1", "( + ( + x x ) ( + x x ) )", "12"},
    };
    for (const Case& c : cases) {
        Result r = sindral({"-tlimit", "20", "-success", "false"}, c.script + "(check-sat)(get-value (x " + c.term + "))\n");
        EXPECT_EQ(r.out, "sat\n(\n( x 3 )\n( " + c.printed + " " + c.value + " )\n)\n") << c.name;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_EQ(r.code, 1) << c.name;
        if (!support::findProgram("z3")) continue;
        EXPECT_EQ(firstLine(suite::z3Output(c.script + suite::valuesAsAssertions(r.out) + "(check-sat)\n")), "sat")
            << c.name << "\n" << r.out;
    }
}

// get-assertions of an assertion that shares its parts through lets at 30 levels: expanded, its
// text would double at each level, so the response names each shared part once by a let, and
// answers at once. z3 finds the printed assertion equivalent to the one asserted, and sindralNIA
// reads it back and prints it the same. A short assertion prints expanded as before, a weight
// after it.
TEST(SindralSharedParts, GetAssertionsOfSharedTermsAnswersAtOnce) {
    const std::string formula30 = sharedSum("(<= " + lastSum() + " 100)");
    const std::string decl = "(set-logic QF_LIA)(declare-fun x () Int)";
    struct Case { std::string name, assertion, asserted; };
    const Case cases[] = {
        {"a comparison of a sum let-bound at 30 levels", "(assert " + formula30 + ")", formula30},
        {"a weighted one", "(assert-soft (! " + formula30 + " :weight 2))", formula30},
    };
    for (const Case& c : cases) {
        Result r = sindral({"-tlimit", "20", "-success", "false"}, decl + c.assertion + "(get-assertions)\n");
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_EQ(r.code, 1) << c.name;
        const std::string weight = c.assertion.rfind("(assert-soft", 0) == 0 ? " :weight 2" : "";
        const std::string open = "(\n ", close = weight + "\n)\n";
        ASSERT_GT(r.out.size(), open.size() + close.size()) << c.name << ": " << r.out;
        ASSERT_EQ(r.out.substr(0, open.size()), open) << c.name;
        ASSERT_EQ(r.out.substr(r.out.size() - close.size()), close) << c.name;
        const std::string printed = r.out.substr(open.size(), r.out.size() - open.size() - close.size());
        EXPECT_LT(printed.size(), 5000u) << c.name;
        EXPECT_EQ(printed.rfind("( let ( ( ?v1 ( + x x ) ) ) ( let ( ( ?v2 ( + ?v1 ?v1 ) ) ) ", 0), 0u) << printed;
        Result again = sindral({"-tlimit", "20", "-success", "false"}, decl + "(assert " + printed + ")(get-assertions)\n");
        EXPECT_EQ(again.out, "(\n " + printed + "\n)\n") << c.name;
        if (!support::findProgram("z3")) continue;
        EXPECT_EQ(firstLine(suite::z3Output(decl + "(assert (distinct " + c.asserted + " " + printed + "))(check-sat)\n")),
                  "unsat")
            << c.name << "\n" << printed;
    }
    Result shortOne = sindral({"-tlimit", "20", "-success", "false"},
                              decl + "(assert " + sharedSum("(<= " + lastSum("", 3) + " 100)", "", 3) +
                                  ")(assert-soft (! (> x 0) :weight 2))(get-assertions)\n");
    EXPECT_EQ(shortOne.out, "(\n ( <= ( + ( + ( + x x ) ( + x x ) ) ( + ( + x x ) ( + x x ) ) ) 100 )\n ( > x 0 ) :weight 2\n)\n");
    EXPECT_EQ(shortOne.code, 1);
}
