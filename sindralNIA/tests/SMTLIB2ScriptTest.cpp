// Scripts run through the SMT-LIB 2 reader and the interpreter, with the exact responses and the
// exit code. None of these scripts depends on what a solver answers.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "sindral/SMTLIB/Parser.hpp"
#include "support/Fatal.hpp"
#include "support/TempFile.hpp"

using namespace sindral;

namespace {

// What one script leaves behind: its regular output, its diagnostic output and its exit code.
struct Transcript {
    std::string out, err;
    int code;
};

// Runs one script in a solver of its own, so no declaration, option or assertion passes from one
// run to the next. The optional setup stands for what the command line would fix before the script
// is read.
Transcript run(const std::string& script, const std::function<void(SMTLIBSolver&)>& setup = {}) {
    std::ostringstream out, err;
    std::istringstream in(script);
    SMTLIBSolver solver(out, err);
    // Calling an empty std::function throws, so the default argument has to be tested first. The
    // setup comes after construction and before the first command, which lets its settings hold
    // for the whole script.
    if (setup) setup(solver);
    // The value kept when the reader returns without a RunEnd. A RunEnd may carry 1 as well, so an
    // expected code of 1 does not tell the two apart; error responses give 10.
    int code = 1;
    try {
        smtlib2_parse(in, solver);
    } catch (const support::RunEnd& e) {
        code = e.exitCode;
    }
    // The streams are read after the catch, so the responses given before a RunEnd are part of the
    // transcript.
    return {out.str(), err.str(), code};
}

// One row of a table: the name is shown on failure, and the output is the complete expected text,
// so a missing or an extra response fails the row.
struct Case {
    const char* name;
    std::string script, out;
    int code;
};

// The usual start of a script. It holds four commands, and liaOk holds the four answers to them; a
// declaration added here needs another success there.
const std::string lia = "(set-logic QF_LIA)(declare-fun x () Int)(declare-fun y () Int)(declare-fun z () Int)";
const std::string liaOk = "success\nsuccess\nsuccess\nsuccess\n";

// Builds the response to an error. The message is printed as an SMT-LIB string, which is why
// quotes inside it are expected doubled, as in \"\"x\"\".
std::string error(const std::string& message) { return "( error \"" + message + "\" )\n"; }

// Runs the rows independently with EXPECT checks, so a failing row does not hide the ones after
// it. The diagnostic output is not compared.
void check(const std::vector<Case>& cases, const std::function<void(SMTLIBSolver&)>& setup = {}) {
    for (const auto& c : cases) {
        Transcript r = run(c.script, setup);
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
    }
}

}  // namespace

// get-assertions shows the terms as they were built, with definitions and lets already expanded,
// so these rows pin the construction of terms without asking for an answer. Rows that end in 10
// stop at the first error response, so their last command is the one refused.
TEST(SMTLIB2Script, DeclarationsDefinitionsAndTermConstruction) {
    // Operators differ in how they take several operands. (=> a b c) nests to the right and xor to
    // the left; (- x y z) becomes the sum of x, -1 * y and -1 * z; (* 2 3 x) becomes ( 2 * 3 ) *
    // x. (distinct x y x) gives the three pairs x-y, x-x and y-x, none dropped although x repeats.
    // #x1F is 1 * 16 + 15 = 31, and the prefix may be written #X. In (> (g x) y) the parameter y
    // of g becomes x, while the y outside stays the constant.
    check({
        {"define-fun expands", lia + "(define-fun f ((a Int)) Int (+ a 1))(assert (> (f x) 0))(get-assertions)",
         liaOk + "success\nsuccess\n(\n ( > ( + x 1 ) 0 )\n)\n", 1},
        {"let", lia + "(assert (= x (let ((a 1)) (+ a a))))(get-assertions)",
         liaOk + "success\n(\n ( = x ( + 1 1 ) )\n)\n", 1},
        {"let hides a declared name", lia + "(assert (let ((x 1)) (> x 0)))(get-assertions)",
         liaOk + "success\n(\n ( > 1 0 )\n)\n", 1},
        {"parameter hides a declared name", lia + "(define-fun g ((y Int)) Int (+ y 1))(assert (> (g x) y))(get-assertions)",
         liaOk + "success\nsuccess\n(\n ( > ( + x 1 ) y )\n)\n", 1},
        {"implication chains", "(set-logic QF_LIA)(declare-const a Bool)(declare-const b Bool)(declare-const c Bool)"
                               "(assert (=> a b c))(assert (= a b))(assert (xor a b c))(get-assertions)",
         liaOk + "success\nsuccess\nsuccess\n(\n ( => a ( => b c ) )\n ( = a b )\n ( xor ( xor a b ) c )\n)\n", 1},
        {"n-ary products and differences",
         lia + "(assert (> (- x y z) (* 2 3 x)))(assert (distinct x y x))(assert (distinct x y))(get-assertions)",
         liaOk + "success\nsuccess\nsuccess\n(\n ( > ( + x ( * ( - 1 ) y ) ( * ( - 1 ) z ) ) ( * ( * 2 3 ) x ) )\n"
                 " ( and ( not ( = x y ) ) ( not ( = x x ) ) ( not ( = y x ) ) )\n ( not ( = x y ) )\n)\n", 1},
        {"binarised in mixed logics too",
         "(set-logic QF_NIRA)(declare-fun x () Int)(declare-fun y () Int)(assert (< (* x y x) (- x y 1) x))(get-assertions)",
         "success\nsuccess\nsuccess\nsuccess\n(\n ( and ( < ( * ( * x y ) x ) ( + x ( * ( - 1 ) y ) ( * ( - 1 ) 1 ) ) )"
         " ( < ( + x ( * ( - 1 ) y ) ( * ( - 1 ) 1 ) ) x ) )\n)\n", 1},
        {"decimals", "(set-logic QF_LRA)(declare-fun r () Real)(assert (< r 1.5))(get-assertions)",
         "success\nsuccess\nsuccess\n(\n ( < r 1.5 )\n)\n", 1},
        {"hexadecimal and binary", lia + "(assert (= x #x1F #b0 #X0))(get-assertions)",
         liaOk + "success\n(\n ( and ( = x 31 ) ( = 31 0 ) ( = 0 0 ) )\n)\n", 1},
        {"unary minus prints as -", lia + "(assert (> (- x) (- 5)))(get-assertions)",
         liaOk + "success\n(\n ( > ( - x ) ( - 5 ) )\n)\n", 1},
        {"as is ignored", lia + "(assert (> (as x Int) 0))(get-assertions)", liaOk + "success\n(\n ( > x 0 )\n)\n", 1},
        {"as is ignored at the head", lia + "(assert ((as > Bool) x 0))(get-assertions)",
         liaOk + "success\n(\n ( > x 0 )\n)\n", 1},
        {"names of reserved operators are ordinary",
         "(set-logic QF_LIA)(declare-fun X () Int)(declare-fun U () Bool)(declare-fun |W| () Int)"
         "(assert (and U (> X W)))(get-assertions)",
         "success\nsuccess\nsuccess\nsuccess\nsuccess\n(\n ( and U ( > X W ) )\n)\n", 1},
        {"quoted names print between bars", "(set-logic QF_LIA)(declare-fun |a b| () Int)(assert (> |a b| 0))(get-assertions)",
         "success\nsuccess\nsuccess\n(\n ( > |a b| 0 )\n)\n", 1},
        {"declared twice", lia + "(declare-fun x () Int)", liaOk + error("Problem when declaring \"\"x\"\" "), 10},
        {"undeclared sort", "(set-logic QF_LIA)(declare-fun s () S)", "success\n" + error("Problem when declaring \"\"s\"\" "), 10},
        {"declared sort", "(set-logic QF_LIA)(declare-sort S 0)(declare-sort T 7)(declare-fun f (S T) Int)",
         "success\nsuccess\nsuccess\nsuccess\n", 1},
        {"declaration in start mode", "(declare-fun x () Int)", error("Cannot declare a constant/function in start mode"), 10},
        {"indexed identifier", lia + "(assert ((_ extract 1 0) x))", liaOk + error("Indexed identifiers are not supported"), 10},
        {"assertions are formulas", lia + "(assert (+ x 1))", liaOk + error("assert only admits formulas"), 10},
    });
}

TEST(SMTLIB2Script, SortErrorListsTheArguments) {
    Transcript r = run("(set-logic QF_LIA)(declare-fun p () Bool)(assert (> p 1))");
    // A sort problem ends with code 1 and a plain message, unlike the error responses, which end
    // with 10.
    EXPECT_EQ(r.code, 1);
    // Compared in pieces, because the text inside the parentheses after each argument is left
    // open. What is fixed is the order: the operator, then p with its sort Bool, then the numeral
    // 1.
    EXPECT_NE(r.out.find("Problem with sorts with application of >\nArguments are:\np("), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" [sort:Bool]\n1("), std::string::npos) << r.out;
}

// Too few operands are caught when the application is built. The successes of the declarations
// come first, which shows that the commands before the faulty one were carried out.
TEST(SMTLIB2Script, ArityErrors) {
    // ite is given two operands and the others one. distinct is built from equalities, so its
    // message names = and not distinct.
    check({
        {"ite", lia + "(assert (> (ite (> x 0) 1) 0))", liaOk + error("Error in arity of ite"), 10},
        {"=>", "(set-logic QF_LIA)(declare-const a Bool)(assert (=> a))", "success\nsuccess\n" + error("Error in arity of =>"), 10},
        {"=", lia + "(assert (= x))", liaOk + error("Error in arity of ="), 10},
        {"distinct names =", lia + "(assert (distinct x))", liaOk + error("Error in arity of ="), 10},
        {"<", lia + "(assert (< x))", liaOk + error("Error in arity of <"), 10},
        {"/", lia + "(assert (> (/ x) 0))", liaOk + error("Error in arity of /"), 10},
        {"div", lia + "(assert (> (div x) 0))", liaOk + error("Error in arity of div"), 10},
    });
}

// Names and declarations belong to the assertion level at which they were given, and three
// commands release them differently. pop drops those of the levels it closes, unless global
// declarations are on. reset-assertions returns to level 0 and frees the names of formulas. reset
// goes back to start mode, which is why a new set-logic must follow it before anything can be
// declared.
TEST(SMTLIB2Script, NamedTermsAndTheAssertionStack) {
    // After (push 2) there are two levels to close, so (pop 3) is refused with both numbers in the
    // message. In the global row the second declaration of w fails because the first outlives its
    // level. The literal with the marker is split before BT, since B is a hexadecimal digit and
    // would otherwise be read as part of the escape \xbf. That name is declared at level 0, so it
    // must survive the pop, and declaring it again must fail.
    check({
        {"named twice", lia + "(assert (! (> x 0) :named a))(assert (! (> y 0) :named a))",
         liaOk + "success\n" + error("a is already used to name a formula"), 10},
        {"name free again after pop", lia + "(push 1)(assert (! (> x 0) :named a))(pop 1)(assert (! (> y 0) :named a))",
         liaOk + "success\nsuccess\nsuccess\nsuccess\n", 1},
        {"named needs a constant", lia + "(assert (! (> x 0) :named (a b)))", liaOk + error(":named only admits constant names"), 10},
        {"pop too far", "(set-logic QF_LIA)(push 2)(pop 3)",
         "success\nsuccess\n" + error("Called pop(3) but we only have 2 assertion levels"), 10},
        {"push in start mode", "(push 1)", error("Push not allowed in start mode"), 10},
        {"pop in start mode", "(pop 1)", error("Pop not allowed in start mode"), 10},
        {"declarations vanish with their level",
         lia + "(push 1)(declare-fun w () Int)(assert (> w 0))(get-assertions)(pop 1)(declare-fun w () Int)(get-assertions)"
               "(get-info :assertion-stack-levels)",
         liaOk + "success\nsuccess\nsuccess\n(\n ( > w 0 )\n)\nsuccess\nsuccess\n(\n)\n(:assertion-stack-levels 0)\n", 1},
        {"a name seen before the level is declared anew after it",
         lia + "(assert (let ((t 1)) (> x t)))(declare-fun u () Int)(push 1)(declare-fun t () Int)(pop 1)(declare-fun t () Int)",
         liaOk + "success\nsuccess\nsuccess\nsuccess\nsuccess\nsuccess\n", 1},
        {"global declarations survive pop",
         "(set-option :global-declarations true)(set-logic QF_LIA)(push 1)(declare-fun w () Int)(pop 1)(declare-fun w () Int)",
         "success\nsuccess\nsuccess\nsuccess\nsuccess\n" + error("Problem when declaring \"\"w\"\" "), 10},
        {"a user name equal to the level marker",
         "(set-logic QF_LIA)(declare-fun |\xc2\xbf" "BT| () Int)(push 1)(declare-fun y () Int)(pop 1)(declare-fun y () Int)"
         "(declare-fun |\xc2\xbf" "BT| () Int)",
         "success\nsuccess\nsuccess\nsuccess\nsuccess\nsuccess\n" + error("Problem when declaring \"\"\xc2\xbf" "BT\"\" "), 10},
        {"reset-assertions", lia + "(push 2)(assert (> x 0))(reset-assertions)(get-assertions)(get-info :assertion-stack-levels)",
         liaOk + "success\nsuccess\nsuccess\n(\n)\n(:assertion-stack-levels 0)\n", 1},
        // reset-assertions frees the names of the named formulas, whatever the levels open: the
        // name may name another formula, or be declared, and no longer stands for its formula.
        {"a name named again after reset-assertions at level 1",
         lia + "(assert (! (> x 0) :named lo))(push 1)(reset-assertions)(assert (! (< x 0) :named lo))(check-sat)",
         liaOk + "success\nsuccess\nsuccess\nsuccess\nsat\n", 1},
        {"names of level 0 and of an open level declared after reset-assertions",
         lia + "(assert (! (> x 0) :named lo))(push 3)(assert (! (> x 1) :named hi))(reset-assertions)"
               "(declare-fun lo () Int)(declare-fun hi () Bool)(assert (and hi (< lo x)))(check-sat)",
         liaOk + "success\nsuccess\nsuccess\nsuccess\nsuccess\nsuccess\nsuccess\nsat\n", 1},
        {"a name no longer stands for its formula after reset-assertions at level 1",
         lia + "(assert (! (> x 0) :named lo))(push 1)(reset-assertions)(assert (not lo))",
         liaOk + "success\nsuccess\nsuccess\nProblem with sorts with application of lo\nArguments are:\n", 1},
        {"a name of an inner level named again after reset-assertions",
         lia + "(push 1)(assert (! (> x 0) :named lo))(push 1)(reset-assertions)(assert (! (< x 0) :named lo))(check-sat)",
         liaOk + "success\nsuccess\nsuccess\nsuccess\nsuccess\nsat\n", 1},
        // After a reset every name is free again, whatever gave it its meaning.
        {"reset frees a declared name", lia + "(reset)(set-logic QF_LIA)(declare-fun x () Int)",
         liaOk + "success\nsuccess\nsuccess\n", 1},
        {"reset frees a defined name",
         "(set-logic QF_LIA)(define-fun x () Int 3)(define-fun f ((a Int)) Int (+ a 1))(reset)(set-logic QF_LIA)"
         "(declare-const x Int)(declare-fun f () Bool)(assert (and f (= x 4)))(get-assertions)",
         "success\nsuccess\nsuccess\nsuccess\nsuccess\nsuccess\nsuccess\nsuccess\n(\n ( and f ( = x 4 ) )\n)\n", 1},
        {"reset frees names declared at levels and named formulas",
         lia + "(push 2)(declare-fun w () Int)(assert (! (> w 0) :named a))(reset)(set-logic QF_LIA)"
               "(declare-fun w () Bool)(declare-fun a () Int)(get-info :assertion-stack-levels)",
         liaOk + "success\nsuccess\nsuccess\nsuccess\nsuccess\nsuccess\nsuccess\n(:assertion-stack-levels 0)\n", 1},
        {"reset frees global declarations",
         "(set-option :global-declarations true)(set-logic QF_LIA)(push 1)(declare-fun w () Int)(pop 1)(reset)"
         "(set-logic QF_LIA)(declare-fun w () Int)(get-option :global-declarations)",
         "success\nsuccess\nsuccess\nsuccess\nsuccess\nsuccess\nsuccess\nsuccess\nfalse\n", 1},
        {"reset frees declared sorts",
         "(set-logic QF_LIA)(declare-sort U 0)(declare-fun g (U) Int)(reset)(set-logic QF_LIA)(declare-sort U 0)"
         "(declare-fun g (U) Int)(reset)(set-logic QF_LIA)(declare-fun g (U) Int)",
         "success\nsuccess\nsuccess\nsuccess\nsuccess\nsuccess\nsuccess\nsuccess\nsuccess\n" +
             error("Problem when declaring \"\"g\"\" "), 10},
        {"a name declared twice after a reset is still refused",
         lia + "(reset)(set-logic QF_LIA)(declare-fun x () Int)(declare-fun x () Int)",
         liaOk + "success\nsuccess\nsuccess\n" + error("Problem when declaring \"\"x\"\" "), 10},
        {"assert in start mode", "(assert true)", error("assert not available in start mode"), 10},
    });
}

// A soft assertion needs a weight above zero; a missing weight, 0 and -3 all give the same
// message. The weight belongs to the entry on the assertion stack and not to the term, which may
// be shared with hard assertions.
TEST(SMTLIB2Script, SoftAssertions) {
    // A weight of 2.9 is cut to 2, not rounded to 3. In the level row (> x 0) is asserted hard,
    // then soft with 3 inside a level, then soft with 5 after the pop: the list shows the hard
    // entry without a weight and the soft one with 5, and nothing of the 3. stop-less gives no
    // success line, even though print-success is on.
    check({
        {"no weight", lia + "(assert-soft (> x 0))", liaOk + error("assert-soft should come with a strictly positive :weight"), 10},
        {"weight 0", lia + "(assert-soft (! (> x 0) :weight 0))",
         liaOk + error("assert-soft should come with a strictly positive :weight"), 10},
        {"negative weight", lia + "(assert-soft (! (> x 0) :weight -3))",
         liaOk + error("assert-soft should come with a strictly positive :weight"), 10},
        {"weight read as an int", lia + "(assert-soft (! (> x 0) :weight 2.9))(get-assertions)",
         liaOk + "success\n(\n ( > x 0 ) :weight 2\n)\n", 1},
        {"start mode", "(assert-soft (! true :weight 1))", error("assert-soft not available in start mode"), 10},
        {"with cores", "(set-option :produce-unsat-cores true)(set-logic QF_LIA)(assert-soft (! true :weight 1))",
         "success\nsuccess\n" + error("assert-soft not possible when produce-unsat-cores is on"), 10},
        {"a weight given inside a level goes with it",
         lia + "(assert (> x 0))(push 1)(assert-soft (! (> x 0) :weight 3))(pop 1)(assert-soft (! (> x 0) :weight 5))(get-assertions)",
         liaOk + "success\nsuccess\nsuccess\nsuccess\nsuccess\n(\n ( > x 0 )\n ( > x 0 ) :weight 5\n)\n", 1},
        {"stop-less prints nothing", lia + "(stop-less 5)(get-info :assertion-stack-levels)",
         liaOk + "(:assertion-stack-levels 0)\n", 1},
        {"assuming with soft assertions", lia + "(declare-fun p () Bool)(assert-soft (! (> x 0) :weight 1))(check-sat-assuming (p))",
         liaOk + "success\nsuccess\n" + error("check-sat-assuming not available when the assertion stack contains soft-asserts"), 10},
    });
}

// Many queries depend on the mode left by the last check. A script that has only asserted is in
// assert mode, where models, values, cores, statistics and reasons are refused with an error.
TEST(SMTLIB2Script, ChecksThatNeedNoSolver) {
    // Before set-logic a check answers unknown, and the reason given is timeout. (pop 0) closes no
    // level but still leaves the mode of the last answer, so asking for the reason after it is an
    // error. In the last row a first check answers unsat, then reset and a new logic follow;
    // check-sat-assuming must answer unknown there and not repeat the old unsat. An assumption has
    // to be a propositional literal, so (> x 0) is refused.
    check({
        {"before set-logic", "(check-sat)(get-info :reason-unknown)", "unknown\n(:reason-unknown timeout)\n", 1},
        {"compound assumption", lia + "(check-sat-assuming ((> x 0)))",
         liaOk + error("check-sat-assuming only admits a lits of propositional literals"), 10},
        {"queries outside sat mode", lia + "(get-model)", liaOk + error("get-model only available in sat mode"), 10},
        {"get-value outside sat mode", lia + "(get-value (x))", liaOk + error("get-value only available in sat mode"), 10},
        {"get-assignment outside sat mode", lia + "(get-assignment)", liaOk + error("get-assignment only available in sat mode"), 10},
        {"unsat core outside unsat mode", lia + "(get-unsat-core)", liaOk + error("Unsat cores only available in unsat mode"), 10},
        {"unsat assumptions outside unsat mode", lia + "(get-unsat-assumptions)",
         liaOk + error("Unsat assumptions only available in unsat mode"), 10},
        {"statistics in assert mode", lia + "(get-info :all-statistics)",
         liaOk + error("Statistics only available in sat, unsat or unknown mode"), 10},
        {"reason outside unknown mode", lia + "(get-info :reason-unknown)",
         liaOk + error("Reason unknown only available in sat mode after an unknown answer"), 10},
        {"pop 0 after a check returns to assert mode",
         "(set-logic EA_NIA)(declare-fun p () Bool)(assert (forall ((p Bool)) p))(check-sat)(pop 0)(get-info :reason-unknown)",
         "success\nsuccess\nsuccess\nunknown\nsuccess\n" + error("Reason unknown only available in sat mode after an unknown answer"), 10},
        {"assuming without a solve repeats no earlier answer",
         "(set-logic QF_LIA)(declare-fun p () Bool)(assert false)(check-sat)(reset)(set-logic EA_NIA)"
         "(declare-fun p () Bool)(check-sat-assuming (p))(get-info :reason-unknown)",
         "success\nsuccess\nsuccess\nunsat\nsuccess\nsuccess\nsuccess\nunknown\n(:reason-unknown timeout)\n", 1},
    });
}

// An error ends the script, so a row can hold one error at most, and as its last command. Options
// that must be set in start mode come before set-logic. That is also why cores or assumptions
// asked for in a nonlinear logic are refused only at set-logic, after the option itself was
// accepted.
TEST(SMTLIB2Script, LogicOptionsAndInformation) {
    // The option that turns print-success off prints nothing itself, so that row shows only false.
    // 007 and 1.5 are not numerals. Definitions answered with unsupported are read to their
    // closing parenthesis and bind nothing, so f or V can be declared afterwards. In the row cut
    // short, unsupported comes before the syntax error, so it is printed before the rest of the
    // command has been read. After reset print-success is on again, hence its two success lines.
    // The assertion with exists is left out, and only (> x 0) is listed.
    check({
        {"unsupported logic", "(set-logic QF_BV)", error("Logic QF_BV not supported"), 10},
        {"logic names are exact", "(set-logic qf_lia)", error("Logic qf_lia not supported"), 10},
        {"logic twice", "(set-logic QF_LIA)(set-logic QF_LIA)", "success\n" + error("set-logic only available in start mode"), 10},
        {"ALL is QF_NIRA", "(set-logic ALL)(declare-fun x () Int)(declare-fun r () Real)(assert (> (+ x r) 0))",
         "success\nsuccess\nsuccess\nsuccess\n", 1},
        {"cores in a nonlinear logic", "(set-option :produce-unsat-cores true)(set-logic QF_NIA)",
         "success\n" + error("Cores not available in non-linear logic"), 10},
        {"assumptions in a nonlinear logic", "(set-option :produce-unsat-assumptions true)(set-logic EA_NIA)",
         "success\n" + error("Assumptions not available in non-linear logic"), 10},
        {"print-success off", "(set-option :print-success false)(set-logic QF_LIA)(assert true)(get-option :print-success)",
         "false\n", 1},
        {"print-success value", "(set-option :print-success yes)", error(":print-success only admits true/false as arguments"), 10},
        {"random seed decimal", "(set-option :random-seed 1.5)", error(":random-seed only admits a numeral as its unique argument"), 10},
        {"random seed 007", "(set-option :random-seed 007)", error(":random-seed only admits a numeral as its unique argument"), 10},
        {"random seed after set-logic", "(set-logic QF_LIA)(set-option :random-seed 3)",
         "success\n" + error("random seed can only be set in start mode"), 10},
        {"random seed", "(set-option :random-seed 42)(get-option :random-seed)", "success\n42\n", 1},
        {"global declarations value", "(set-option :global-declarations 1)",
         error(":global-declarations only admits true/false as arguments"), 10},
        {"global declarations after set-logic", "(set-logic QF_LIA)(set-option :global-declarations true)",
         "success\n" + error("global-declarations only available in start mode"), 10},
        {"cores after set-logic", "(set-logic QF_LIA)(set-option :produce-unsat-cores true)",
         "success\n" + error("produce-unsat-cores only available in start mode"), 10},
        {"assumptions value", "(set-option :produce-unsat-assumptions 0)",
         error(":produce-unsat-assumptions only admits true/false as arguments"), 10},
        {"interactive mode", "(set-option :interactive-mode true)", error("Deprecated. Should use -produce-assertions instead."), 10},
        {"verbosity", "(set-option :verbosity 3)(get-option :verbosity)(set-option :verbosity x)",
         "success\n3\n" + error(":verbosity only admits a numeral as its unique argument"), 10},
        {"resource limit", "(set-option :reproducible-resource-limit 7)(get-option :reproducible-resource-limit)"
                           "(set-option :reproducible-resource-limit (7))",
         "success\n7\n" + error(":reproducible-resource-limit only admits a numeral as its unique argument"), 10},
        {"accepted and ignored", "(set-option :produce-models true)(set-option :produce-assertions 1)(set-option :produce-assignments x)",
         "success\nsuccess\nsuccess\n", 1},
        // "unsupported" skips its command: the run goes on with the next one.
        {"produce-proofs", "(set-option :produce-proofs true)(get-option :produce-proofs)", "unsupported\nfalse\n", 1},
        {"unknown option", "(set-option :foo 1)(echo \"on\")", "unsupported\n\"on\"\n", 1},
        {"option values",
         "(get-option :diagnostic-output-channel)(get-option :regular-output-channel)(get-option :global-declarations)"
         "(get-option :interactive-mode)(get-option :produce-assertions)(get-option :produce-assignments)"
         "(get-option :produce-models)(get-option :produce-proofs)(get-option :produce-unsat-assumptions)"
         "(get-option :produce-unsat-cores)(get-option :random-seed)(get-option :reproducible-resource-limit)"
         "(get-option :verbosity)(get-option :print-success)",
         "\"stderr\"\n\"stdout\"\nfalse\nfalse\ntrue\ntrue\ntrue\nfalse\nfalse\nfalse\n0\n0\n0\ntrue\n", 1},
        {"unknown option query", "(get-option :foo)(echo \"on\")", "unsupported\n\"on\"\n", 1},
        {"status", "(set-info :status sat)(set-info :source |a b|)(set-info :smt-lib-version 2.6)(set-info :x)",
         "success\nsuccess\nsuccess\nsuccess\n", 1},
        {"bad status", "(set-info :status maybe)", error("Valid :status are sat, unsat, unknown"), 10},
        {"status without value", "(set-info :status)", error("Valid :status are sat, unsat, unknown"), 10},
        {"information",
         "(get-info :version)(get-info :name)(get-info :error-behavior)(get-info :assertion-stack-levels)",
         "\"1.0\"\n(:name \"Sindral-NIRA\")\n(:error-behavior immediate-exit)\n(:assertion-stack-levels 0)\n", 1},
        {"unknown information", "(get-info :foo)(echo \"on\")", "unsupported\n\"on\"\n", 1},
        {"echo doubles quotes", "(echo \"say \"\"hi\"\"\")", "\"say \"\"hi\"\"\"\n", 1},
        {"unsupported commands are skipped", "(set-logic QF_LIA)(define-sort S () Int)(declare-fun x () Int)"
                                             "(assert (> x 1))(check-sat)",
         "success\nunsupported\nsuccess\nsuccess\nsat\n", 1},
        {"define-sort with parameters", "(set-logic QF_LIA)(define-sort V (X) X)(declare-fun V () Int)(get-info :name)",
         "success\nunsupported\nsuccess\n(:name \"Sindral-NIRA\")\n", 1},
        {"define-fun-rec defines nothing", "(set-logic QF_LIA)(define-fun-rec f ((a Int)) Int (+ (f a) 1))(define-fun f () Int 3)",
         "success\nunsupported\nsuccess\n", 1},
        {"define-funs-rec read to its end", "(set-logic QF_LIA)(define-funs-rec ((f ((a Int)) Int) (g () Bool)) ((+ a (f a)) (g)))"
                                            "(declare-fun f () Int)(echo \"on\")",
         "success\nunsupported\nsuccess\n\"on\"\n", 1},
        {"define-funs-rec cut short", "(set-logic QF_LIA)(define-funs-rec",
         "success\nunsupported\n\nSyntax error:: token '' not expected at line 1!\n", 1},
        {"get-proof", "(get-proof)(echo \"on\")", "unsupported\n\"on\"\n", 1},
        {"reset", "(set-option :print-success false)(set-logic QF_LIA)(reset)(set-logic QF_LRA)", "success\nsuccess\n", 1},
        {"exists goes on without the command", lia + "(assert (exists ((w Int)) (> w 0)))(assert (> x 0))(get-assertions)",
         liaOk + "unsupported\nsuccess\n(\n ( > x 0 )\n)\n", 1},
        {"parametric sorts go on without the command", lia + "(declare-fun a () (Array Int Int))(get-info :name)",
         liaOk + "unsupported\n(:name \"Sindral-NIRA\")\n", 1},
        {"forall over declared constants", "(set-logic EA_NIA)(declare-fun x () Int)(assert (forall ((x Int)) (> x 0)))(get-assertions)",
         "success\nsuccess\nsuccess\n(\n ( forall ( (x Int) ) ( > x 0 ) )\n)\n", 1},
    });
}

// Settings made from outside take precedence over the script: its set-option is accepted but
// changes nothing.
TEST(SMTLIB2Script, CommandLineSettings) {
    // No success line appears, not even for the option that asks for them. reset brings options
    // back to their defaults, but must leave this one off.
    check({{"success fixed off", "(set-option :print-success true)(set-logic QF_LIA)(get-option :print-success)", "false\n", 1},
           {"reset keeps it off", "(set-logic QF_LIA)(reset)(set-logic QF_LIA)(get-option :print-success)", "false\n", 1}},
          [](SMTLIBSolver& s) { s.setHardNoSuccess(); });
    // The script is answered with success for its 5, yet the limit read back is the fixed 20.
    check({{"time limit fixed", "(set-option :reproducible-resource-limit 5)(get-option :reproducible-resource-limit)",
            "success\n20\n", 1}},
          [](SMTLIBSolver& s) { s.setHardTimeLimit(20); });
    // A script may give only a numeral for this limit, but one fixed from outside may be a
    // fraction and must be printed as such, not cut to 1.
    check({{"fractional limit", "(get-option :reproducible-resource-limit)", "1.5\n", 1}},
          [](SMTLIBSolver& s) { s.setHardTimeLimit(1.5); });
}

// Syntax errors are plain messages with a line and no column. They start with an empty line and
// leave code 1, unlike the error responses, which give 10.
TEST(SMTLIB2Script, ReaderEdges) {
    check({
        {"commands in any case", "(SET-LOGIC QF_LIA)(Get-Info :name)", "success\n(:name \"Sindral-NIRA\")\n", 1},
        {"quoted command name is a symbol", "(|get-info| :name)", "\nSyntax error:: token '|get-info|' not expected at line 1!\n", 1},
        {"push without numeral", "(set-logic QF_LIA)\n(push)", "success\n\nSyntax error:: token ')' not expected at line 2!\n", 1},
        {"end of input inside a command", "(set-logic QF_LIA", "\nSyntax error:: token '' not expected at line 1!\n", 1},
        {"string lines count", "(echo \"a\nb\")\n(push)", "\"a\nb\"\n\nSyntax error:: token ')' not expected at line 3!\n", 1},
        {"comments and blanks only", "; nothing\n  \t\n; more\n", "", 1},
        {"nothing after exit", "(exit)(set-logic QF_LIA)(", "success\n", 1},
        {"empty assumptions is check-sat", "(check-sat-assuming ())", "unknown\n", 1},
        {"keyword stops at slash", "(set-info :a/b)(set-option :a/b)(echo \"on\")", "success\nunsupported\n\"on\"\n", 1},
        {"symbols may start with digits", "(set-logic QF_LIA)(declare-fun 1a () Int)(assert (> 1a 00))",
         "success\nsuccess\nProblem with sorts with application of 00\nArguments are:\n", 1},
        {"reserved word prefix", "(assert-softx)", "\nSyntax error:: token 'assert-softx' not expected at line 1!\n", 1},
    });
}

// Malformed input is an error response that ends the run, before any answer; carriage returns
// and a comment that runs into the end of the input are blanks.
TEST(SMTLIB2Script, LexicalErrorsAreErrorResponses) {
    const std::string name = "(:name \"Sindral-NIRA\")\n";
    // Turns success lines off, so a row that expects only the error also shows that no check-sat
    // was answered.
    const std::string boolCheck = "(set-option :print-success false)(set-logic QF_LIA)";
    check({
        {"carriage returns", "(get-info :name)\r\n(get-info :name)\r\n", name + name, 1},
        {"comment without a line end", "(get-info :name) ; no end", name, 1},
        {"byte 0xFF in a symbol", boolCheck + "\n(declare-const p\xff Bool)(assert p)(check-sat)",
         error("Lexical error at line 2: unexpected byte 0xFF"), 10},
        {"zero byte", boolCheck + std::string("(declare-const p Bool)\0(assert p)(check-sat)", 44),
         error("Lexical error at line 1: unexpected byte 0x00"), 10},
        {"open quoted symbol", boolCheck + "(declare-const |p Bool)\n(check-sat)\n",
         error("Lexical error at line 1: quoted symbol without its closing bar"), 10},
        {"backslash in a quoted symbol", boolCheck + "(declare-const |p\\q| Bool)",
         error("Lexical error at line 1: backslash or zero byte in a quoted symbol"), 10},
        {"open string", boolCheck + "\n(echo \"abc)(check-sat)",
         error("Lexical error at line 2: string without its closing quote"), 10},
        {"lone hash", "(get-info :name)\n#x(get-info :name)", name + error("Lexical error at line 2: unexpected character '#'"), 10},
        {"lone colon", "(get-info : name)", error("Lexical error at line 1: unexpected character ':'"), 10},
    });
}

// Scripts from the differential runs that were crashed on, refused or misread.
TEST(SMTLIB2Script, DefinitionsLetsAndNames) {
    // Declares p and q without printing anything, so the expected texts hold only answers, values
    // and errors.
    const std::string boolLogic = "(set-option :print-success false)(set-logic QF_LIA)(declare-const p Bool)(declare-const q Bool)";
    // g may name h before h exists; the cycle is refused when h is defined. In the parallel let p
    // stands for q and q for p, so the body means q and not p, and the model must be p false, q
    // true. In the row with a let around a call, (f true) compares true with the declared p, which
    // is asserted, hence unsat; taking the let's p, which is false, would give sat. The level
    // limit counts the sum: 60000 + 40001 = 100001 is one too many, while 100000 is allowed.
    check({
        {"definition naming itself", boolLogic + "(define-fun f ((a Bool)) Bool (f a))(assert (f p))(check-sat)",
         error("Problem when defining f"), 10},
        {"definition naming itself through another",
         boolLogic + "(define-fun g ((a Bool)) Bool (h a))(define-fun h ((a Bool)) Bool (g a))",
         error("Problem when defining h"), 10},
        {"Boolean parameters under =, distinct and ite",
         boolLogic + "(define-fun e ((a Bool) (b Bool)) Bool (= a b))(define-fun d ((a Bool) (b Bool)) Bool (distinct a b))"
                     "(define-fun c ((a Bool) (b Bool)) Bool (ite q a b))(assert (e p q))(assert (d p (not q)))(assert (c p q))"
                     "(get-assertions)(check-sat)(get-value (p q))",
         "(\n ( = p q )\n ( not ( = p ( not q ) ) )\n ( ite q p q )\n)\nsat\n(\n( p true )\n( q true )\n)\n", 1},
        {"Boolean parameters make the answer", boolLogic + "(define-fun e ((a Bool) (b Bool)) Bool (= a b))"
                                                 "(assert (e p (not p)))(check-sat)",
         "unsat\n", 1},
        {"let hides an outer let", boolLogic + "(assert (let ((x p)) (let ((x (not x))) x)))(assert q)(check-sat)(get-value (p))",
         "sat\n(\n( p false )\n)\n", 1},
        {"let hides a declared constant", boolLogic + "(assert (let ((p (not p))) p))(check-sat)(get-value (p))",
         "sat\n(\n( p false )\n)\n", 1},
        {"parallel let sees the outer names", boolLogic + "(assert (let ((p q) (q p)) (and p (not q))))(check-sat)(get-value (p q))",
         "sat\n(\n( p false )\n( q true )\n)\n", 1},
        {"a let around a call does not capture the body's names",
         boolLogic + "(define-fun f ((a Bool)) Bool (distinct a p))(assert p)(assert (let ((p false)) (f true)))(check-sat)",
         "unsat\n", 1},
        // Inside a definition with parameters, a let's bound term keeps the names it was read with:
        // neither a later binding of the same let nor an inner let of a declared name takes them.
        {"parallel let in a definition sees the outer names",
         boolLogic + "(define-fun f ((a Bool)) Bool (let ((p a) (q p)) (and p (not q))))(assert (f true))(check-sat)(get-value (p))",
         "sat\n(\n( p false )\n)\n", 1},
        {"an inner let in a definition does not capture a bound term's names",
         boolLogic + "(define-fun f ((a Bool)) Bool (let ((r p)) (let ((p a)) (and r (not p)))))(assert p)(assert (f false))"
                     "(check-sat)(get-value ((f false) (f true)))",
         "sat\n(\n( ( and p ( not false ) ) true )\n( ( and p ( not true ) ) false )\n)\n", 1},
        {"a let in a definition binds a declared name to itself (once resolved for ever)",
         boolLogic + "(define-fun f ((a Bool)) Bool (let ((p p)) (and p a)))(assert (f true))(check-sat)(get-value (p))",
         "sat\n(\n( p true )\n)\n", 1},
        {"named formula used later", boolLogic + "(assert (! (and p q) :named both))(assert (not both))(check-sat)",
         "unsat\n", 1},
        {"name clashing with a declaration", boolLogic + "(assert (! p :named q))", error("q is already used as a name"), 10},
        {"names go with their level", boolLogic + "(push 1)(assert (! p :named a))(pop 1)(assert (! q :named a))(assert a)(check-sat)",
         "sat\n", 1},
        {"push within the level limit", boolLogic + "(push 100000)(pop 100000)(check-sat)", "sat\n", 1},
        {"push beyond the level limit", boolLogic + "(push 2000000000)",
         error("Called push(2000000000) but at most 100000 assertion levels are allowed"), 10},
        {"push adding up beyond the limit", boolLogic + "(push 60000)(push 40001)",
         error("Called push(40001) but at most 100000 assertion levels are allowed"), 10},
    });
}

// A script's symbol means what the script binds it to, whatever its spelling: a quoted numeral or
// decimal, ~, implies, iff and if_then_else are ordinary names, and the numbers and the SMT-LIB
// operators keep their meaning beside them.
TEST(SMTLIB2Script, SymbolsSpeltLikeTheStoresOwn) {
    // Keeps success lines out of the expected texts. The three prefixes below add a logic and the
    // constants that the rows use.
    const std::string quiet = "(set-option :print-success false)";
    const std::string ints = quiet + "(set-logic QF_LIA)(declare-const x Int)";
    const std::string reals = quiet + "(set-logic QF_LRA)(declare-const r Real)";
    const std::string bools = quiet + "(set-logic QF_LIA)(declare-const p Bool)(declare-const q Bool)";
    // What a symbol means depends on where it stands. With + bound to 3, (+ + 1) becomes ( + 3 1
    // ): the head is still the operator and the operand is the bound value. With |3| defined as 4,
    // (> 4 3) keeps the number 3 while (= x |3|) gives ( = x 4 ). abs is reserved only where there
    // are integers, and expands to an ite on (>= t 0). In the last row x and y are above 1 and
    // their product is 49, so 7 and 7 is the only model and its values can be compared exactly.
    check({
        {"a quoted numeral defined", ints + "(define-fun |3| () Int 4)(assert (> 4 3))(assert (= x |3|))(get-assertions)(check-sat)",
         "(\n ( > 4 3 )\n ( = x 4 )\n)\nsat\n", 1},
        {"a quoted numeral as a parameter", ints + "(define-fun f ((|1| Int)) Int (+ |1| 1))(assert (= x (f 5)))(get-assertions)",
         "(\n ( = x ( + 5 1 ) )\n)\n", 1},
        {"a quoted numeral bound by a let", ints + "(assert (let ((|2| 9)) (= x 2 |2|)))(get-assertions)",
         "(\n ( and ( = x 2 ) ( = 2 9 ) )\n)\n", 1},
        {"a quoted decimal defined", reals + "(define-fun |0.5| () Real 2.0)(assert (= r 0.5 |0.5|))(get-assertions)",
         "(\n ( and ( = r 0.5 ) ( = 0.5 2.0 ) )\n)\n", 1},
        {"quoted numbers declared print between bars",
         reals + "(declare-const |5| Real)(declare-const |1.5| Real)(declare-const |5.| Real)(assert (= |5| (+ 5 |1.5| |5.|)))"
                 "(get-assertions)",
         "(\n ( = |5| ( + 5 |1.5| |5.| ) )\n)\n", 1},
        {"~ defined", ints + "(define-fun ~ ((a Int)) Int a)(assert (= x (- 5)))(assert (= x (~ 5)))(get-assertions)(check-sat)",
         "(\n ( = x ( - 5 ) )\n ( = x 5 )\n)\nunsat\n", 1},
        {"~ bound by a let", ints + "(assert (let ((~ 7)) (= x (- 5) ~)))(get-assertions)",
         "(\n ( and ( = x ( - 5 ) ) ( = ( - 5 ) 7 ) )\n)\n", 1},
        {"implies defined", bools + "(define-fun implies ((a Bool) (b Bool)) Bool (and a b))(assert (=> p q))(assert (implies p q))"
                                    "(get-assertions)",
         "(\n ( => p q )\n ( and p q )\n)\n", 1},
        {"iff defined", bools + "(define-fun iff ((a Bool) (b Bool)) Bool false)(assert (= p q))(assert (iff p q))(get-assertions)",
         "(\n ( = p q )\n false\n)\n", 1},
        {"if_then_else defined", bools + "(define-fun if_then_else ((a Bool)) Bool a)(assert (ite p q p))(assert (if_then_else q))"
                                         "(get-assertions)",
         "(\n ( ite p q p )\n q\n)\n", 1},
        {"the store's spellings declared",
         quiet + "(set-logic QF_LIA)(declare-fun ~ () Int)(declare-fun implies () Bool)(declare-fun iff () Bool)"
                 "(declare-fun if_then_else (Int) Int)(assert (and implies iff (= ~ (if_then_else 3) (- 1))))(get-assertions)",
         "(\n ( and implies iff ( and ( = ~ ( if_then_else 3 ) ) ( = ( if_then_else 3 ) ( - 1 ) ) ) )\n)\n", 1},
        {"operators bound by lets keep their meaning",
         ints + "(declare-const p Bool)(assert (let ((true false) (+ 3)) (and (= p true) (= x (+ + 1)))))(get-assertions)",
         "(\n ( and ( = p false ) ( = x ( + 3 1 ) ) )\n)\n", 1},
        {"an operator as a parameter", ints + "(define-fun f ((+ Int)) Int (+ + 1))(assert (= x (f 3)))(get-assertions)",
         "(\n ( = x ( + 3 1 ) )\n)\n", 1},
        {"an operator cannot be defined", ints + "(define-fun + ((a Int) (b Int)) Int 0)", error("Problem when defining +"), 10},
        {"true cannot be defined", ints + "(define-fun true () Bool false)", error("Problem when defining true"), 10},
        {"an operator cannot name a formula", bools + "(assert (! p :named and))", error("and is already used as a name"), 10},
        // The operators that the interpreter reads by name go the same way.
        {"distinct cannot be defined", ints + "(define-fun distinct ((a Int) (b Int)) Bool false)",
         error("Problem when defining distinct"), 10},
        {"=> cannot be defined", bools + "(define-fun => ((a Bool) (b Bool)) Bool false)", error("Problem when defining =>"), 10},
        {"abs cannot be declared where there are integers", ints + "(declare-fun abs (Int) Int)",
         error("Problem when declaring \"\"abs\"\" "), 10},
        {"mod cannot be defined where there are integers", ints + "(define-fun mod ((a Int) (b Int)) Int 0)",
         error("Problem when defining mod"), 10},
        {"to_int cannot be declared in a mixed logic", quiet + "(set-logic QF_LIRA)(declare-fun to_int (Real) Int)",
         error("Problem when declaring \"\"to_int\"\" "), 10},
        {"abs is an ordinary name over the reals", reals + "(declare-fun abs (Real) Real)(assert (= r (abs 2.0)))(get-assertions)",
         "(\n ( = r ( abs 2.0 ) )\n)\n", 1},
        {"a let may bind the name of an operator the interpreter reads",
         ints + "(assert (let ((abs 3) (distinct 4)) (= x abs (abs (- 2)) distinct)))(get-assertions)",
         "(\n ( and ( = x 3 ) ( = 3 ( ite ( >= ( - 2 ) 0 ) ( - 2 ) ( - ( - 2 ) ) ) ) ( = ( ite ( >= ( - 2 ) 0 ) ( - 2 ) ( - ( - 2 ) ) ) 4 ) )\n)\n", 1},
        {"a numeral cannot name a term", ints + "(assert (> (! (+ x 1) :named 5) 0))", error(":named only admits a symbol"), 10},
        {"a decimal cannot name a term", ints + "(assert (> (! (+ x 1) :named 1.5) 0))", error(":named only admits a symbol"), 10},
        {"a string cannot name a term", ints + "(assert (> (! (+ x 1) :named \"y\") 0))", error(":named only admits a symbol"), 10},
        {"a hexadecimal cannot name a term", ints + "(assert (> (! (+ x 1) :named #x5) 0))", error(":named only admits a symbol"), 10},
        {"a quoted numeral names a formula",
         ints + "(assert (! (> x 0) :named |3|))(assert (= x 3))(assert (or |3| (> 3 x)))(get-assertions)",
         "(\n ( > x 0 )\n ( = x 3 )\n ( or ( > x 0 ) ( > 3 x ) )\n)\n", 1},
        {"names of formulas print as symbols in assignments",
         quiet + "(set-option :produce-assignments true)(set-logic QF_LIA)(declare-const x Int)"
                 "(assert (! (> x 0) :named |3|))(assert (! (> x 2) :named |a b|))(check-sat)(get-assignment)",
         "sat\n(\n ( |3| true )\n ( |a b| true )\n)\n", 1},
        {"names of formulas print as symbols in cores",
         quiet + "(set-option :produce-unsat-cores true)(set-logic QF_LIA)(declare-const x Int)"
                 "(assert (! (> x 3) :named |3|))(assert (! (< x 3) :named |a b|))(check-sat)(get-unsat-core)",
         "unsat\n(\n |3|\n |a b|\n)\n", 1},
        {"a string is no name", ints + "(assert (= x \"x\"))(check-sat)", "unsupported\nunknown\n", 1},
        {"the solver's own constants are not the script's definitions",
         quiet + "(set-logic QF_NIA)(declare-const x Int)(declare-const y Int)(define-fun niavar1 () Int 5)"
                 "(define-fun niavar2 () Int 5)(define-fun yNIA1 () Int 5)(assert (! (> x 1) :named niavar3))"
                 "(assert (= (* x y) 49))(assert (> y 1))(check-sat)(get-value (x y))",
         "sat\n(\n( x 7 )\n( y 7 )\n)\n", 1},
    });
}

// Optimisation requests: the least value of the objective between its bounds, the model that
// reaches it, and the store left as it was for the next request.
TEST(SMTLIB2Script, OptimisationRequests) {
    // Leaves x and y unbounded, so the optimum comes only from the assertions of a row and the two
    // bounds in its request.
    const std::string ints = "(set-option :print-success false)(set-logic QF_LIA)(declare-const x Int)(declare-const y Int)";
    // check-omt takes the objective, then the lower and the upper bound, both included. In the row
    // with two requests, x + 2y is (x + y) + y, at least 7 + 2 = 9, reached at x = 5, y = 2. The
    // second request minimises -x and stops at its lower bound -10, which needs x = 10; a bound
    // left over from the first request would spoil it or the plain check after it. An empty range
    // and a range that no model meets both answer unsat.
    check({
        {"least value", ints + "(assert (>= x 3))(check-omt x 0 100)(get-value (x))", "(optimal 3)\n(\n( x 3 )\n)\n", 1},
        {"bounds that no model meets", ints + "(assert (>= x 3))(check-omt x 0 2)", "unsat\n", 1},
        {"lower above upper", ints + "(check-omt x 5 4)", "unsat\n", 1},
        {"negative optimum below zero", ints + "(assert (>= x (- 7)))(check-omt x (- 50) 50)", "(optimal -7)\n", 1},
        {"objective at its lower bound", ints + "(check-omt (+ x y) (- 3) 3)", "(optimal -3)\n", 1},
        {"two requests in a row, then a plain check",
         ints + "(assert (>= (+ x y) 7))(assert (>= y 2))(assert (>= x 3))(check-omt (+ x (* 2 y)) 0 100)"
                "(check-omt (- x) (- 10) 10)(check-sat)",
         "(optimal 9)\n(optimal -10)\nsat\n", 1},
    });
}

// A core lists the names written on assertions, also inside the lets whose body the assertion is;
// a shared formula named inside another assertion, or bound by a let, lends its name to nobody.
TEST(SMTLIB2Script, UnsatCoreNamesAreAssertionNames) {
    // Cores have to be switched on before set-logic, as the option is accepted only in start mode.
    const std::string cores = "(set-option :print-success false)(set-option :produce-unsat-cores true)(set-logic QF_LIA)"
                              "(declare-const p Bool)(declare-const q Bool)";
    // In the sub-formula row the conflict is between p, asserted without a name, and its negation
    // B. p is also named inner within another assertion, but the store shares the term, so looking
    // the name up by term would wrongly list inner. Of two names around one assertion the outer
    // one counts. A name on the body of nested lets counts as the name of the assertion, while a
    // name on a bound term does not.
    check({
        {"named assertions", cores + "(assert (! p :named A))(assert (! (not p) :named B))(assert q)(check-sat)(get-unsat-core)",
         "unsat\n(\n A\n B\n)\n", 1},
        {"name of a sub-formula", cores + "(assert (or q (! p :named inner)))(assert (! (not p) :named B))(assert (not q))"
                                          "(assert p)(check-sat)(get-unsat-core)",
         "unsat\n(\n B\n)\n", 1},
        {"outermost of nested names", cores + "(assert (! (! p :named in) :named out))(assert (! (not p) :named B))(check-sat)(get-unsat-core)",
         "unsat\n(\n out\n B\n)\n", 1},
        {"name of the body of lets", cores + "(assert (let ((r p)) (let ((s q)) (! (and r s) :named A))))(assert (! (not p) :named B))"
                                             "(check-sat)(get-unsat-core)",
         "unsat\n(\n A\n B\n)\n", 1},
        {"name of a bound term", cores + "(assert (let ((r (! p :named inner))) (and r q)))(assert (! (not p) :named B))"
                                         "(check-sat)(get-unsat-core)",
         "unsat\n(\n B\n)\n", 1},
    });
}

// Reads deep terms, deep annotation values and long chains of lets. Handling them with one stack
// frame per level could exhaust the stack.
TEST(SMTLIB2Script, DeepNestingIsRead) {
    const int depth = 100000;
    std::string deep = lia + "(assert ";
    for (int i = 0; i < depth; ++i) deep += "(not ";
    deep += "(> x 0)";
    deep += std::string(depth, ')');
    // The value of an unknown attribute is skipped or stored as a nested list, so its depth
    // matters as well as that of terms.
    deep += ")(set-info :deep ";
    deep += std::string(depth, '(') + "a" + std::string(depth, ')') + ")";
    // Puts 100000 sums inside a let, so replacing the bound name must cope with the depth too.
    deep += "(assert (let ((a 1)) (> ";
    for (int i = 0; i < depth; ++i) deep += "(+ a ";
    deep += "x" + std::string(depth, ')') + " 0)))";
    // Nested lets, each name used twice by the next: the shared term is built once per name.
    deep += "(assert (let ((e0 x)) ";
    // Each name is the sum of the previous one with itself. Written out in full, e1 holds 2 copies
    // of x, e2 holds 4 and e19999 holds 2^19999, so the term can be built only if equal parts are
    // shared and visited once.
    for (int i = 1; i < 20000; ++i) deep += "(let ((e" + std::to_string(i) + " (+ e" + std::to_string(i - 1) + " e" + std::to_string(i - 1) + "))) ";
    // The 19999 parentheses close the lets of the loop; the last two close the let of e0 and the
    // assertion.
    deep += "(> e19999 0)" + std::string(19999, ')') + "))";
    // A last query shows that the reader is still in step after the deep commands: one parenthesis
    // too few or too many would keep it from being answered.
    Transcript r = run(deep + "(get-info :name)");
    // Four successes follow the usual four: three assertions and the set-info. On failure only the
    // first 300 characters are shown.
    EXPECT_EQ(r.out, liaOk + "success\nsuccess\nsuccess\nsuccess\n(:name \"Sindral-NIRA\")\n") << r.out.substr(0, 300);
    EXPECT_EQ(r.code, 1);
}

TEST(SMTLIB2Script, OutputChannelAppendsToAFile) {
    support::TempDir dir("sindral-channel");
    // The file starts with a line of its own, so a channel that overwrote the file instead of
    // appending would be noticed.
    const std::string path = dir.put("channel", "before\n");
    // Switches to the file, back to stdout, and then to a path that can't be opened. Here stdout
    // means the output stream given to the solver, which is how the later responses reach the
    // transcript.
    Transcript r = run("(set-option :regular-output-channel \"" + path + "\")(get-info :name)"
                "(set-option :regular-output-channel \"stdout\")(get-info :version)"
                "(set-option :regular-output-channel \"/nonexistent/dir/file\")");
    // The success of the first option is already in the file, so the channel changes before its
    // own command is answered.
    EXPECT_EQ(dir.read("channel"), "before\nsuccess\n(:name \"Sindral-NIRA\")\n");
    // Likewise the success of the switch back appears here. The failed switch leaves the channel
    // as it was, so its error comes out on stdout and ends the run with 10.
    EXPECT_EQ(r.out, "success\n\"1.0\"\n" + error("Cannot open file: /nonexistent/dir/file"));
    EXPECT_EQ(r.code, 10);
}
