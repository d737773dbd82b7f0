// Every reader on input nested or chained a hundred thousand deep: a term inside a hundred
// thousand applications or parentheses, a hundred thousand conditions or lets in a row. Each
// gives the right answer or a clear error; none may overflow the stack. The programs are run
// whole (reading, solving, printing); the readers without a program of their own are called.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "constraint/Solver/AnswerReaders.hpp"
#include "quarm/Parser/Configuration/Parser.hpp"
#include "quarm/Parser/Module/ModuleTheory.hpp"
#include "quarm/Parser/PROP/TRS/Parser.hpp"
#include "support/Fatal.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"
#include "tarvik/Program.hpp"

namespace {

constexpr int depth = 100000;

std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// open^n inner close^n
std::string nest(const std::string& open, const std::string& inner, const std::string& close, int n = depth) {
    return repeat(open, n) + inner + repeat(close, n);
}

// "(let ((b0 p)) (let ((b1 (not b0))) ... body))": b_i is p for even i and (not p) for odd i.
std::string letChain(const std::string& body) {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += i == 0 ? "(let ((b0 p)) " : "(let ((b" + std::to_string(i) + " (not b" + std::to_string(i - 1) + "))) ";
    return s + body + repeat(")", depth);
}

// The same chain in SMT-LIB 1, with flet.
std::string fletChain(const std::string& body) {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += i == 0 ? "(flet ($b0 p) " : "(flet ($b" + std::to_string(i) + " (not $b" + std::to_string(i - 1) + ")) ";
    return s + body + repeat(")", depth);
}

const std::string last = std::to_string(depth - 1);  // b_last is (not p): the chain has even length.

struct Outcome {
    int code = -1;
    std::string out, err;
};

Outcome runOn(const std::string& program, std::vector<std::string> args, const std::string& text, const std::string& ending) {
    support::TempFile input("deep-input-", ending);
    input.write(text);
    input.close();
    for (auto& a : args)
        if (a == "FILE") a = input.path();
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(120);
    options.errorOutput = support::Sink::capture();
    options.tempPrefix = "deep-input";
    support::ProcessResult r = support::runProcess(program, args, options);
    return {r.exitCode, r.output, r.errorOutput};
}

std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

struct ProgramCase {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    std::string ending, text;
    std::vector<std::string> answers;  // The first line of the standard output is one of these.
};

TEST(DeepInput, ProgramsAnswerRight) {
    const std::string corvane = CORVANE_EXE, sindral = SINDRAL_EXE;
    const std::string smt2 = "(set-logic QF_LIA)\n(declare-fun p () Bool)\n(assert ";
    const std::string smt1 = "(benchmark b :logic QF_LIA :extrapreds ((p)) :formula ";
    const std::string module = "fmod M is\n sort S .\n op f : S -> S .\n op a : -> S .\n";
    const std::vector<ProgramCase> cases = {
        {"TPDB: a left side nested deep terminates", corvane, {"-i", "FILE"}, ".trs",
         "(VAR x)\n(RULES\n  " + nest("f(", "x", ")") + " -> x\n)\n", {"YES"}},
        {"TPDB: a right side nested deep loops", corvane, {"-i", "FILE"}, ".trs",
         "(VAR x)\n(RULES\n  f(x) -> " + nest("g(", "f(x)", ")") + "\n)\n", {"NO"}},
        {"TPDB: a hundred thousand conditions", corvane, {"-i", "FILE"}, ".trs",
         "(CONDITIONTYPE JOIN)\n(VAR x)\n(RULES\n  f(x) -> x | x -><- x" + repeat(", x -><- x", depth - 1) + "\n)\n", {"YES", "MAYBE"}},
        {"module: a side nested deep", corvane, {"-i", "FILE"}, ".maude",
         module + " eq " + nest("f(", "a", ")") + " = a .\nendfm\n", {"YES"}},
        {"module: a constant in deep parentheses loops", corvane, {"-i", "FILE"}, ".maude",
         module + " eq " + nest("(", "a", ")") + " = a .\nendfm\n", {"NO"}},
        // Read to the end: the conditions are dropped, which withholds YES and NO.
        {"module: a hundred thousand conditions", corvane, {"-i", "FILE"}, ".maude",
         module + " ceq f(a) = a if a = a" + repeat(" /\\ a = a", depth - 1) + " .\nendfm\n", {"MAYBE"}},
        {"SMT-LIB 2: nested negations", sindral, {"-file", "FILE", "-success", "false"}, ".smt2",
         smt2 + nest("(not ", "true", ")") + ")\n(check-sat)\n", {"sat"}},
        {"SMT-LIB 2: a let chain, satisfiable", sindral, {"-file", "FILE", "-success", "false"}, ".smt2",
         smt2 + letChain("b" + last) + ")\n(check-sat)\n", {"sat"}},
        {"SMT-LIB 2: a let chain, unsatisfiable", sindral, {"-file", "FILE", "-success", "false"}, ".smt2",
         smt2 + letChain("(and b" + last + " p)") + ")\n(check-sat)\n", {"unsat"}},
        {"SMT-LIB 1: nested negations", sindral, {"-file", "FILE", "-smtlib", "1"}, ".smt",
         smt1 + nest("(not ", "(and p (not p))", ")", depth + 1) + ")\n", {"sat"}},
        {"SMT-LIB 1: an flet chain, satisfiable", sindral, {"-file", "FILE", "-smtlib", "1"}, ".smt",
         smt1 + fletChain("$b" + last) + ")\n", {"sat"}},
        {"SMT-LIB 1: an flet chain, unsatisfiable", sindral, {"-file", "FILE", "-smtlib", "1"}, ".smt",
         smt1 + fletChain("(and $b" + last + " p)") + ")\n", {"unsat"}},
    };
    for (const auto& c : cases) {
        Outcome r = runOn(c.program, c.args, c.text, c.ending);
        EXPECT_THAT(c.answers, ::testing::Contains(firstLine(r.out))) << c.name << "\n" << r.err.substr(0, 500);
    }
}

// What a reader without a program of its own made of the input: "answer", "error" (a located
// parse error), "fatal: <the start of the message>", or a short description of the answer. A
// case expects the start of it.
using Reader = std::function<std::string(const std::string&)>;

template <class T>
std::string outcome(const std::variant<support::parse::ParseError, T>& r) {
    return std::holds_alternative<support::parse::ParseError>(r) ? "error" : "answer";
}

std::string guarded(const Reader& read, const std::string& text) {
    try {
        return read(text);
    } catch (const support::FatalError& e) {
        return std::string("fatal: ") + std::string(e.what()).substr(0, 300);
    }
}

struct ReaderCase {
    const char* name;
    Reader read;
    std::string text, expected;
};

TEST(DeepInput, ReadersAnswerOrRefuse) {
    using quarm::prop::Property;
    auto module = [](const std::string& t) { return outcome(quarm::maude::parseMAUDE(false, t)); };
    auto property = [](const std::string& t) -> std::string {
        auto r = quarm::prop::propParser({{"+", "_+_"}}, t);
        if (const auto* e = std::get_if<support::parse::ParseError>(&r)) {
            std::string shown = e->show();
            return "error: " + shown.substr(shown.rfind('\n') + 1);
        }
        // The spine of the answer, walked without recursion: its kinds from the root down the
        // first argument, runs of one kind shown once with their length.
        const Property* p = &std::get<Property>(r);
        std::string spine;
        Property::Kind kind = p->kind;
        int run = 0;
        auto flush = [&] { spine += quarm::prop::showProperty(Property::leaf(kind)).substr(0, 3) + "x" + std::to_string(run) + " "; };
        for (;; p = &p->args.front()) {
            if (p->kind != kind) flush(), kind = p->kind, run = 0;
            ++run;
            if (p->args.empty()) break;
        }
        flush();
        return spine + p->name;
    };
    auto presets = [](const std::string& t) {
        auto r = quarm::conf::confParser(t);
        return r.empty() ? "none" : r.back().first + "=" + std::to_string(r.back().second);
    };
    auto answer = [](auto reader) {
        return [reader](const std::string& t) -> std::string {
            auto r = reader(t);
            if (std::holds_alternative<support::parse::ParseError>(r)) return "error";
            const auto& decls = std::get<constraint::Spec>(r).decls;
            return "answer with " + std::to_string(decls.size()) + " items";
        };
    };
    auto tarvik = [](const std::string& t) -> std::string {
        std::istringstream in(t);
        std::ostringstream dec, form;
        auto o = tarvik::writeBenchmark(in, tarvik::llegirDomini({"0", "0", "1"}), dec, form);
        return o == tarvik::Outcome::Written ? "written" : "no solution";
    };
    const std::string decls = "mod M is\n sort S .\n op f : S -> S .\n op a : -> S .\n";
    const std::vector<ReaderCase> cases = {
        {"quarm module: a side nested deep", module, decls + " eq " + nest("f(", "a", ")") + " = a .\nendm\n", "answer"},
        {"quarm module: deep parentheses", module, decls + " eq " + nest("(", "a", ")") + " = a .\nendm\n", "answer"},
        {"quarm module: a hundred thousand conditions", module,
         decls + " ceq f(a) = a if a = a" + repeat(" /\\ a = a", depth - 1) + " .\nendm\n", "answer"},
        {"quarm module: unclosed nesting", module, decls + " eq " + repeat("f(", depth) + "a = a .\nendm\n", "error"},
        {"property: negations", property, nest("~ (", "a = b", ")"), "error: input nested too deeply"},
        {"property: parentheses", property, nest("(", "a = b", ")"), "error: input nested too deeply"},
        {"property: applications", property, nest("f(", "a", ")") + " = b", "error: input nested too deeply"},
        // Within the limit of depth: read in linear time (each level once copied made it quadratic).
        {"property: negations within the limit", property, nest("~ (", "a = b", ")", 30000), "NOTx30000 EQUx1 FIXx1 a"},
        {"property: applications within the limit", property, nest("f(", "a", ")", 30000) + " = b", "EQUx1 FIXx30001 a"},
        {"property: an infix chain", property, "a" + repeat(" + a", depth), "INFx100000 FIXx1 a"},
        {"property: unclosed parentheses", property, repeat("(", depth) + "a", "error: input nested too deeply"},
        {"presets: a hundred thousand items", presets, repeat("[ab=1] ", depth - 1) + "[cd=2]", "cd=2"},
        {"z3 answer: nested minus", answer(constraint::z3OParser),
         "sat\n((define-fun a () Int " + nest("(- ", "1", ")") + "))\n", "error"},
        {"z3 answer: a hundred thousand values", answer(constraint::z3OParser),
         "sat\n(" + repeat("(define-fun a () Int 1)\n", depth) + ")\n", "answer with 100001 items"},
        {"yices answer: nested parentheses", answer(constraint::yicesOParser), "sat\n(= a " + nest("(", "1", ")") + ")\n", "error"},
        {"yices answer: a hundred thousand values", answer(constraint::yicesOParser),
         "sat\n" + repeat("(= a 1)\n", depth), "answer with 100001 items"},
        {"sindralNIA answer: nested parentheses", answer(constraint::sindralOParser), "sat" + nest("(", "a 1", ")"), "error"},
        {"sindralNIA answer: a hundred thousand values", answer(constraint::sindralOParser),
         "sat" + repeat("(a 1)", depth), "answer with 100001 items"},
        {"tarvik answer: a hundred thousand values", answer(constraint::tarvikOParser),
         "+SOLUTION:\n" + repeat("+x = 1\n", depth) + "-\n", "answer with 100001 items"},
        {"tarvik constraints: a hundred thousand monomials", tarvik, "x" + repeat("+x.y", depth) + ">=1\n", "written"},
        // The message quotes the ends of the monomial, not all 200,000 characters of it.
        {"tarvik constraints: a product of a hundred thousand factors", tarvik, "x" + repeat(".y", depth) + ">=1\n",
         "fatal: Error (tarvik): line 1: degree above the limit of 1000 in \"x" + repeat(".y", 17) + ". ... " +
             repeat(".y", 18) + "\" (200001 characters)"},
        // Each factor once: a message text built per factor made this quadratic.
        {"tarvik constraints: a product of a hundred thousand numbers", tarvik, repeat("1.", depth) + "x>=1\n", "written"},
        {"tarvik constraints: a hundred thousand lines", tarvik, repeat("x.y>=0\n", depth), "written"},
    };
    for (const auto& c : cases) {
        std::string got = guarded(c.read, c.text);
        EXPECT_TRUE(got.starts_with(c.expected)) << c.name << "\n" << got << "\nexpected: " << c.expected;
    }
}

}  // namespace
