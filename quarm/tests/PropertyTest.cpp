// The property language: comments, lines, the operator levels, and the resolution of names
// against a theory read from a module, with the exact texts of the misfits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarm/Parser/Module/ModuleTheory.hpp"
#include "quarm/Parser/PROP/TRS/Parser.hpp"
#include "support/Fatal.hpp"

namespace quarm::prop {
namespace {

std::string read(const std::string& text, const InfixOps& ops = {}) {
    auto r = propParser(ops, text);
    if (auto* e = std::get_if<support::parse::ParseError>(&r)) return "error " + e->show();
    return showProperty(std::get<Property>(r));
}

TEST(PropertyReader, PrintedProperties) {
    struct Case {
        std::string text, expected;
    };
    const std::vector<Case> cases = {
        {"a = b(c)", "EQU (FIX \"a\" []) (FIX \"b\" [FIX \"c\" []])"},
        {"x:Nat ->* y:Nat", "REWS (VAR \"x\" \"Nat\") (VAR \"y\" \"Nat\")"},
        // Lines are conjuncts, grouped to the left; comments and blank lines go.
        {"a = b *** note\nc = d", "AND (EQU (FIX \"a\" []) (FIX \"b\" [])) (EQU (FIX \"c\" []) (FIX \"d\" []))"},
        {"a\n\n   \nb\nc\n\n", "AND (AND (FIX \"a\" []) (FIX \"b\" [])) (FIX \"c\" [])"},
        {"--- heading\na", "FIX \"a\" []"},
        // A blank first line and an indented later line are read.
        {"\n  a\n\tb", "AND (FIX \"a\" []) (FIX \"b\" [])"},
        // The joining is textual.
        {"f(a\nb)", "AND (FIX \"f\" [FIX \"a\" []]) (FIX \"b\" [])"},
        {"a*b", "FIX \"a*b\" []"},
        {"x::Nat", "MEM (FIX \"x\" []) (FIX \"Nat\" [])"},
        {"x:Nat::Nat", "MEM (VAR \"x\" \"Nat\") (FIX \"Nat\" [])"},
        {"a + b :: S", "INFIX \"_+_\" (FIX \"a\" []) (MEM (FIX \"b\" []) (FIX \"S\" []))"},
        {"a <=> b", "AND (IMPLIES (FIX \"a\" []) (FIX \"b\" [])) (IMPLIES (FIX \"b\" []) (FIX \"a\" []))"},
        {"~ a = b /\\ c = d", "NOT (AND (EQU (FIX \"a\" []) (FIX \"b\" [])) (EQU (FIX \"c\" []) (FIX \"d\" [])))"},
        {"a -> b = c", "EQU (REW (FIX \"a\" []) (FIX \"b\" [])) (FIX \"c\" [])"},
        {"a => b => c", "IMPLIES (IMPLIES (FIX \"a\" []) (FIX \"b\" [])) (FIX \"c\" [])"},
        {"f()", "FIX \"f\" []"},
        {"x = true", "EQU (FIX \"x\" []) TRUE"},
        {"0x10 = +16", "EQU (FIX \"16\" []) (FIX \"16\" [])"},
        {"a -3", "INFIX \"_-_\" (FIX \"a\" []) (FIX \"3\" [])"},
        {"f(a, b = c) {- nested {- block -} comment -}", "FIX \"f\" [FIX \"a\" [],EQU (FIX \"b\" []) (FIX \"c\" [])]"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.text), c.expected) << c.text;
}

TEST(PropertyReader, TheoryOperatorsAndErrors) {
    EXPECT_EQ(read("a b c", {{"", "__"}}), "INFIX \"__\" (INFIX \"__\" (FIX \"a\" []) (FIX \"b\" [])) (FIX \"c\" [])");
    EXPECT_EQ(read("a and b", {{"", "__"}, {"and", "_and_"}}), "INFIX \"_and_\" (FIX \"a\" []) (FIX \"b\" [])");
    struct Case {
        std::string text, error;
    };
    const std::string operand = "expecting \"(\", \"true\", \"false\", identifier, natural, \"+\" or \"-\"";
    const std::vector<Case> cases = {
        {"a = b *** no line break", "error (line 1, column 24):\nunexpected end of input\nexpecting lf new-line"},
        {"a /\\ ~ b", "error (line 1, column 6):\nunexpected \"~\"\n" + operand},
        {"- 3", "error (line 1, column 2):\nunexpected \" \"\nexpecting natural"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.text), c.error) << c.text;
    // A line holding only a carriage return is a formula line with no expression.
    EXPECT_EQ(read("a\n\r\nb"), "error (line 2, column 2):\nunexpected end of line\n" + operand);
}

// Errors are placed in the property file: its own lines and columns, whatever the comments and
// blank lines before them, and the parentheses and conjunctions that join the lines are never
// what was found (they were: an empty file was "unexpected \")\"" at column 2, and every column
// was one too high).
TEST(PropertyReader, ErrorsArePlacedInTheFile) {
    struct Case {
        std::string text, error;
    };
    const std::string operand = "expecting \"(\", \"true\", \"false\", identifier, natural, \"+\" or \"-\"";
    const std::string arrow = "expecting end of \"->\", \"(\", \"true\", \"false\", identifier, natural, \"+\" or \"-\"";
    const std::string none = "the property holds no formula";
    const std::vector<Case> cases = {
        // Nothing to read: the end of the file is what was found.
        {"", "(line 1, column 1):\nunexpected end of input\n" + operand + "\n" + none},
        {"*** only a comment\n", "(line 2, column 1):\nunexpected end of input\n" + operand + "\n" + none},
        {"\n  \n\t\n", "(line 4, column 1):\nunexpected end of input\n" + operand + "\n" + none},
        // A ")" of the file at its own column.
        {"x:N -> )", "(line 1, column 8):\nunexpected \")\"\n" + operand},
        {"a = b)", "(line 1, column 6):\nunexpected \")\"\nit closes no parenthesis of its line"},
        {"(a = b)) /\\ c = d", "(line 1, column 8):\nunexpected \")\"\nit closes no parenthesis of its line"},
        // A formula that ends early: at the end of its line, of the property or not.
        {"x:N ->", "(line 1, column 7):\nunexpected end of input\n" + arrow},
        {"x:N ->\ny:N = z:N", "(line 1, column 7):\nunexpected end of line\n" + arrow},
        {"x:N = y:N\nx:N ->* (", "(line 2, column 10):\nunexpected end of input\n" + operand},
        // Lines and columns after blank lines, comments, tabs and characters of two bytes.
        {"\n\n  x:N ->\n", "(line 3, column 9):\nunexpected end of input\n" + arrow},
        {"*** first\n--- second\nx:N = )", "(line 3, column 7):\nunexpected \")\"\n" + operand},
        {"x:N -> y:N *** c\n\tx:N ->\n", "(line 2, column 15):\nunexpected end of input\n" + arrow},
        {"\u00e9 = )", "(line 1, column 5):\nunexpected \")\"\n" + operand},
        {"a = b *** c\nx:N -> )", "(line 2, column 8):\nunexpected \")\"\n" + operand},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.text), "error " + c.error) << c.text;
}

const std::string peano =
    "mod PEANO is sorts S T . op 0 : -> S . op s : S -> S . op _+_ : S S -> S . op _&_ : S S -> S . op t : -> T .\n"
    "op p : S -> Bool . vars X Y : S .\n"
    "eq 0 + Y = Y . eq s(X) + Y = s(X + Y) . endm";

Theory theory(const std::string& module) {
    auto r = maude::parseMAUDE(true, module);
    return theoryOf(std::get<MProblem>(r));
}

std::string resolved(const std::string& text) {
    auto th = theory(peano);
    std::string out;
    std::string err = support::fatalMessage([&] {
        auto r = propToFormula(th, text);
        if (auto* e = std::get_if<support::parse::ParseError>(&r))
            out = "error " + e->show();
        else
            out = support::render(pPrint(std::get<PropFormula>(r)));
    });
    return err == "<no error>" ? out : err;
}

TEST(PropertyTranslation, NamesAgainstTheTheory) {
    struct Case {
        std::string text, expected;
    };
    const std::vector<Case> cases = {
        {"x:S + 0 ->* x:S", "_+_(x,0) ->R* x"},
        {"a:S & b:S = 3", "_&_(a,b) = 3"},
        {"p(0)", "p(0)"},
        {"x:Nat::S", "x :: S"},
        {"x:Nat = x", "Error (Parser.PROP.TRS.Parser): Symbol \"x\" does not belong to the signature of the input specification."},
        {"x:S", "Error (Parser.PROP.TRS.Parser): Variable \"x\" not allowed at formula level."},
        {"x:S = true", "Error (Parser.PROP.TRS.Parser): Expression TRUE is not a term."},
        {"0 = (a = b)", "Error (Parser.PROP.TRS.Parser): Expression EQU (FIX \"a\" []) (FIX \"b\" []) is not a term."},
        {"x:S :: s(0)", "Error (Parser.PROP.TRS.Parser): Expression FIX \"s\" [FIX \"0\" []] is not a sort."},
        {"x:S :: Foo", "Error (Parser.PROP.TRS.Parser): Sort Foo does not exists in the signature of the input specification."},
        {"x:Foo = 0", "Error (Parser.PROP.TRS.Parser): Sort Foo does not exists in the signature of the input specification."},
        {"s(0, x:S) = 0", "Error (Parser.PROP.TRS.Parser): Term s(0,x) has a wrong number of arguments."},
        {"x:S = 99999999999999999999", "Error (Parser.PROP.TRS.Parser): Number 99999999999999999999 is out of range."},
        {"x:S = ", "error (line 1, column 7):\nunexpected end of input\nexpecting \"(\", \"true\", \"false\", identifier, natural, \"+\" or \"-\""},
    };
    for (const auto& c : cases) EXPECT_EQ(resolved(c.text), c.expected) << c.text;
}

TEST(PropertyTranslation, NewVariablesFollowTheTheorysOwn) {
    auto th = theory(peano);
    auto f = std::get<PropFormula>(propToFormula(th, "y:S = x:S /\\ x:S = x:Nat"));
    std::int64_t top = trs::getId(*trs::getTRSVariables(th).rbegin());
    std::vector<std::pair<std::string, std::int64_t>> ids;
    for (const auto& v : fol::getFVars(f)) ids.emplace_back(trs::getName(v) + ":" + v.vsort.tname, trs::getId(v));
    // Numbered in the order of (name, sort name): x:Nat, x:S, y:S.
    EXPECT_EQ(ids, (std::vector<std::pair<std::string, std::int64_t>>{{"x:Nat", top + 1}, {"x:S", top + 2}, {"y:S", top + 3}}));
}

}  // namespace
}  // namespace quarm::prop
