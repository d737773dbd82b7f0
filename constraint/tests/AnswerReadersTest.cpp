// The four solver-answer readers over real solver output, edge cases of the shared scanner and
// malformed answers. A case expects the debugging form of the answer, or "error" and the start
// of the located report.

#include <gtest/gtest.h>

#include "constraint/Solver/AnswerReaders.hpp"

namespace constraint {
namespace {

using Reader = support::parse::Result<Spec> (*)(std::string_view);

// The fields are views and own nothing, which works because the tables are filled from string
// literals. The name appears only in the failure message.
struct Case {
    std::string_view name, input, expected;
};

// Turns both outcomes into one string so that a table can list them side by side. A successful
// reading is shown starting with "Spec", so it cannot be mistaken for a text starting with
// "error".
std::string readWith(Reader reader, std::string_view input) {
    support::parse::Result<Spec> r = reader(input);
    if (const auto* e = std::get_if<support::parse::ParseError>(&r)) return "error " + e->show();
    return support::show(std::get<Spec>(r));
}

// Runs one reader over its whole table. The EXPECT macros do not stop the test, so a failing case
// does not hide the ones after it.
void check(Reader reader, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        std::string got = readWith(reader, c.input);
        // An expected error is compared as a prefix and a successful reading in full. A bare
        // "error" thus accepts a failure at any position with any message, while a longer one also
        // pins the line, the column or the message.
        if (c.expected.starts_with("error"))
            EXPECT_TRUE(got.starts_with(c.expected)) << c.name << "\n" << got;
        else
            EXPECT_EQ(got, c.expected) << c.name;
    }
}

// The result for Sat without equations, shared by the tables below.
constexpr std::string_view satOnly = "Spec [Answer Sat]";

TEST(AnswerReaders, SindralNIA) {
    // The cases fix where reading stops and where an error is located. After unsat the rest is
    // ignored, and after the last complete item other text is ignored too. An unknown value is
    // read as 0, and a leading zero does not mean octal: 017 is 17. Error columns point behind
    // what was consumed: in "sat(a 9223372036854775808)" the 19 digits fill columns 7 to 25, so
    // the range error is reported at 26, and a reserved name in columns 5 to 7 is reported at 8. A
    // cut answer is an error, not a shorter model.
    check(sindralOParser, {
        // What the driver hands over: the last output line, then the model file as sindralNIA writes it.
        {"real answer", "sat( v0 3 )\n( v1 -12 )\n( v2 0 )\n",
         R"(Spec [Answer Sat,Equation ("v0" ::= I 3),Equation ("v1" ::= I (-12)),Equation ("v2" ::= I 0)])"},
        {"sat alone", "sat", satOnly},
        {"sat and white space", "  \n\tsat \r\n", satOnly},
        {"unsat ignores what follows", "unsat( v0 3 )", "Spec [Answer Unsat]"},
        {"unknown", "unknown\n", "Spec [Answer Unknown]"},
        {"free variable", "sat( v0 unknown )( v1 2 )",
         R"(Spec [Answer Sat,Equation ("v0" ::= I 0),Equation ("v1" ::= I 2)])"},
        {"minus and blank", "sat(x - 5)", R"(Spec [Answer Sat,Equation ("x" ::= I (-5))])"},
        {"no blanks: the name ends at the minus", "sat(x-3)", R"(Spec [Answer Sat,Equation ("x" ::= I (-3))])"},
        {"hexadecimal and leading zeros", "sat(a 0x1F)(b 017)",
         R"(Spec [Answer Sat,Equation ("a" ::= I 31),Equation ("b" ::= I 17)])"},
        {"smallest 64-bit value", "sat(a -9223372036854775808)",
         R"(Spec [Answer Sat,Equation ("a" ::= I (-9223372036854775808))])"},
        {"repeated name stays twice", "sat(a 1)(a 2)",
         R"(Spec [Answer Sat,Equation ("a" ::= I 1),Equation ("a" ::= I 2)])"},
        {"trailing text not read", "sat(a 1) done (", R"(Spec [Answer Sat,Equation ("a" ::= I 1)])"},
        {"empty answer", "", "error (line 1, column 1):\nunexpected end of input"},
        {"error response", "(error \"x\")", "error (line 1, column 1):"},
        {"upper case", "SAT", "error (line 1, column 1):"},
        {"run-together word", "satisfiable", "error"},
        {"timeout is no word of sindralNIA", "timeout", "error (line 1, column 1):"},
        {"2^63 is refused, not wrapped", "sat(a 9223372036854775808)", "error (line 1, column 26):\nunexpected \")\"\nexpecting digit\na number outside the 64-bit range"},
        {"fraction", "sat(a 7/2)", "error (line 1, column 8):\nunexpected \"/\""},
        {"reserved name", "sat(sat 1)", "error (line 1, column 8):\nunexpected reserved word \"sat\""},
        {"plus sign", "sat(a +1)", "error (line 1, column 7):\nunexpected \"+\""},
        {"cut short", "sat( v0 3 )\n( v1", "error (line 2, column 5)"},
        {"minus before a parenthesis", "sat(a -(1))", "error"},
    });
}

// z3 4.8 as Debian ships it prints the model without the word "model"; older versions and
// other solvers print it.
TEST(AnswerReaders, Z3) {
    check(z3OParser, {
        {"real answer", "sat\n(\n  (define-fun v0 () Int\n    (- 11))\n  (define-fun v1 () Int\n    7)\n)\n",
         R"(Spec [Answer Sat,Equation ("v0" ::= I (-11)),Equation ("v1" ::= I 7)])"},
        {"with the word model", "sat\n(model\n  (define-fun x3 () Int ( - 7 ))\n)",
         R"(Spec [Answer Sat,Equation ("x3" ::= I (-7))])"},
        {"cvc5's layout", "sat\n(\n(define-fun v0 () Int (- 4))\n)\n", R"(Spec [Answer Sat,Equation ("v0" ::= I (-4))])"},
        {"empty model", "sat\n(model )", satOnly},
        {"other sort and parameters", "sat ((define-fun a (x y) Real 2))", R"(Spec [Answer Sat,Equation ("a" ::= I 2)])"},
        {"second model ignored", "sat (model) (model (define-fun a () Int 1))", satOnly},
        {"unsat then an error", "unsat\n(error \"model is not available\")", "Spec [Answer Unsat]"},
        {"timeout", "timeout", "Spec [Answer Timeout]"},
        {"unknown", "  unknown", "Spec [Answer Unknown]"},
        {"sat without a model", "sat\n", "error (line 2, column 1)"},
        {"negative without parentheses", "sat ((define-fun a () Int -7))", "error"},
        {"rational value", "sat ((define-fun a () Real (/ 1 2)))", "error"},
        {"decimal value", "sat ((define-fun a () Real 1.5))", "error"},
        {"boolean value", "sat ((define-fun a () Bool true))", "error"},
        {"parameter with its sort", "sat ((define-fun a ((x Int)) Int 1))", "error"},
        {"keyword before a parenthesis", "sat ((define-fun(a () Int 1))", "error"},
        {"capital keyword", "sat (Model)", "error"},
        {"missing parenthesis", "sat ((define-fun a () Int 1)", "error"},
        {"empty answer", "", "error (line 1, column 1)"},
        {"out of range", "sat ((define-fun a () Int 18446744073709551616))", "error"},
        {"quoted names", "sat\n(\n  (define-fun |a b| () Int\n    8)\n  (define-fun |v1| () Int\n    (- 2))\n)\n",
         R"(Spec [Answer Sat,Equation ("a b" ::= I 8),Equation ("v1" ::= I (-2))])"},
    });
}

TEST(AnswerReaders, Yices) {
    check(yicesOParser, {
        {"stand-in's answer", "sat\n(= v0 (- 11))\n(= v1 7)\n",
         R"(Spec [Answer Sat,Equation ("v0" ::= I (-11)),Equation ("v1" ::= I 7)])"},
        {"no blanks", "sat(= x2 (-4))", R"(Spec [Answer Sat,Equation ("x2" ::= I (-4))])"},
        {"sat alone", "sat", satOnly},
        {"items then other text", "sat (= a 1) done (= b 2)", R"(Spec [Answer Sat,Equation ("a" ::= I 1)])"},
        {"names timeout and model", "sat (= timeout 1)(= model 2)",
         R"(Spec [Answer Sat,Equation ("timeout" ::= I 1),Equation ("model" ::= I 2)])"},
        {"unsat", "unsat\nanything", "Spec [Answer Unsat]"},
        {"timeout", "timeout", "Spec [Answer Timeout]"},
        {"z3's form", "sat\n(\n (define-fun a () Int 1))", "error"},
        {"equals before a parenthesis", "sat (=(a 1))", "error"},
        {"reserved name", "sat (= unknown 1)", "error"},
        {"capitals", "UNSAT", "error"},
        {"missing parenthesis", "sat (= a 1", "error"},
        {"empty answer", " \n", "error (line 2, column 1)"},
    });
}

// A quoted symbol is the name between its bars, whatever it holds; text that is no quoted
// symbol reads as it did, bars and all.
TEST(AnswerReaders, YicesQuotedNames) {
    // Quoting lifts the limits on names: answer words, digits, operators, line breaks and even
    // nothing at all are accepted between bars. The bars themselves are not part of the name, so
    // |v0| and v0 are the same unknown. The last three cases are the counterpart: with no closing
    // bar, with bars inside a name, or with a name character right after the closing bar, the bars
    // stay in the name as ordinary characters.
    check(yicesOParser, {
        {"blank", "sat\n(= |a b| 8)\n", R"(Spec [Answer Sat,Equation ("a b" ::= I 8)])"},
        {"a plain name quoted is that name", "sat (= |v0| (- 3))(= v1 4)",
         R"(Spec [Answer Sat,Equation ("v0" ::= I (-3)),Equation ("v1" ::= I 4)])"},
        {"operators and parentheses", "sat (= |x-y+z=(1)| 2)", R"x(Spec [Answer Sat,Equation ("x-y+z=(1)" ::= I 2)])x"},
        {"answer words", "sat (= |sat| 1)(= |unknown| 2)",
         R"(Spec [Answer Sat,Equation ("sat" ::= I 1),Equation ("unknown" ::= I 2)])"},
        {"a number", "sat (= |123| 4)", R"(Spec [Answer Sat,Equation ("123" ::= I 4)])"},
        {"a keyword", "sat (= |:named| 5)", R"(Spec [Answer Sat,Equation (":named" ::= I 5)])"},
        {"empty", "sat (= || 6)", R"(Spec [Answer Sat,Equation ("" ::= I 6)])"},
        {"across lines", "sat (= |a\n b| 7)", R"(Spec [Answer Sat,Equation ("a\n b" ::= I 7)])"},
        {"no blank before the value", "sat (= |a b|(- 1))", R"(Spec [Answer Sat,Equation ("a b" ::= I (-1))])"},
        {"no closing bar", "sat (= |a 1)", R"(Spec [Answer Sat,Equation ("|a" ::= I 1)])"},
        {"bars inside a name", "sat (= a|b| 1)", R"(Spec [Answer Sat,Equation ("a|b|" ::= I 1)])"},
        {"a name right after the bars", "sat (= |a|b 1)", R"(Spec [Answer Sat,Equation ("|a|b" ::= I 1)])"},
    });
}

TEST(AnswerReaders, TarvikRoute) {
    // Text without a proper leading marker reads as Unknown and not as an error; this covers empty
    // output, a blank before the marker and a marker with a letter run on. Once the marker is
    // accepted, a malformed line or a missing closing dash is an error. Text after the dash is
    // ignored. In the fraction cases a written denominator of 1 gives an integer, so 3/1 is I 3,
    // while other fractions are reduced but stay rational: 4/2 is R (2 % 1) and 0/5 is R (0 % 1).
    check(tarvikOParser, {
        {"empty model", "+SOLUTION:\n-\n", satOnly},
        {"values", "+SOLUTION:\n+x = 3\n+y = -1/2\n+z=0x1F\n-\n",
         R"(Spec [Answer Sat,Equation ("x" ::= I 3),Equation ("y" ::= R ((-1) % 2)),Equation ("z" ::= I 31)])"},
        {"one line", "+SOLUTION: +x = 3 +y = -1/2 -", R"(Spec [Answer Sat,Equation ("x" ::= I 3),Equation ("y" ::= R ((-1) % 2))])"},
        {"fractions as written", "+SOLUTION:\n+a=4/2\n+b=3/1\n+c=-3/1\n+d=0/5\n+e=-0\n+f=2 / 3\n-----\nrest",
         R"(Spec [Answer Sat,Equation ("a" ::= R (2 % 1)),Equation ("b" ::= I 3),Equation ("c" ::= I (-3)),)"
         R"(Equation ("d" ::= R (0 % 1)),Equation ("e" ::= I 0),Equation ("f" ::= R (2 % 3))])"},
        {"no solution", "+NO Solution:\n", "Spec [Answer Unknown]"},
        {"empty", "", "Spec [Answer Unknown]"},
        {"blank before the word", " +SOLUTION:\n-", "Spec [Answer Unknown]"},
        {"word run on", "+SOLUTION:x\n-", "Spec [Answer Unknown]"},
        {"plus sign", "+SOLUTION:\n+x = +3\n-", "error"},
        {"reserved name", "+SOLUTION:\n+sat = 1\n-", "error"},
        {"no closing dash", "+SOLUTION:\n+x = 3\n", "error"},
        {"denominator 0", "+SOLUTION:\n+x = 3/0\n-", "error"},
    });
}

// answerOf splits a Spec into the answer and an optional model. The table separates a missing
// model from an empty one: Sat without equations has a model of size 0, while Unsat and Timeout
// have none.
TEST(AnswerReaders, AnswerPairs) {
    struct PairCase {
        Spec spec;
        std::string expected;
    };
    // The same equation is listed twice in one case to show that the model keeps repeats, giving
    // size 2.
    Equation a{"v0", Value::I(2)};
    const PairCase cases[] = {
        {Spec{{Answer::Unsat}}, "Unsat none"},
        {Spec{{Answer::Sat}}, "Sat 0"},
        {Spec{{Answer::Sat, a, a}}, "Sat 2"},
        {Spec{{Answer::Timeout}}, "Timeout none"},
    };
    for (const PairCase& c : cases) {
        SolverAnswer p = answerOf(c.spec);
        // The model must be tested before its size is read, since it is absent for answers other
        // than Sat in this table.
        std::string got = support::show(p.answer) + " " + (p.model ? std::to_string(p.model->size()) : "none");
        EXPECT_EQ(got, c.expected);
    }
}

}  // namespace
}  // namespace constraint
