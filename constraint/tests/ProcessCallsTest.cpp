// The process calls against recording fake solvers: each fake logs its arguments, where its
// standard output goes and the input it was given, then prints a canned answer. The tests check
// the command shapes, the mapping of answers (readable or not) and that every file of the call is
// gone afterwards, on success and on every failure path.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>

#include "constraint/Solver/FiniteModels.hpp"
#include "constraint/Solver/SMTLIB.hpp"
#include "constraint/Solver/Solvers.hpp"
#include "support/TempFile.hpp"

namespace constraint {
namespace {

// The text must begin with "#!" so that the system runs the file through sh. The input is the word
// after -file or -f, or else the last argument, which covers solvers that take a bare path. In the
// readlink call $$ is the pid of the script itself, not of the substitution's subshell, so it
// reports where the script's own output goes. The log is written before either sleep, so a run
// that is killed is still logged. The script ends with status 1 even after a good answer, so a Sat
// expected below also shows that the exit status is not taken for a failure.
constexpr std::string_view fakeScript = R"sh(#!/bin/sh
me=$(basename "$0")
d=$(dirname "$0")
log="$d/$me.log"
prev=""; input=""; model=""; last=""
for a in "$@"; do
  case "$prev" in -file|-f) input="$a" ;; -model) model="$a" ;; esac
  prev="$a"; last="$a"
done
[ -z "$input" ] && input="$last"
out=$(readlink /proc/$$/fd/1)
{ printf 'args:'; for a in "$@"; do printf ' %s' "$a"; done; printf '\n'
  printf 'stdout: %s\n' "$out"
  printf 'input:\n'; cat "$input"; printf '\n'; } >> "$log"
[ -f "$d/$me.early" ] && cat "$d/$me.answer" && sleep 30
[ -f "$d/$me.sleep" ] && sleep 30
[ -n "$model" ] && [ -f "$d/$me.model" ] && cat "$d/$me.model" > "$model"
[ -f "$d/$me.answer" ] && cat "$d/$me.answer"
exit 1
)sh";

// The same script is stored under each of these names. It takes its own name from $0, so a fake
// reads its own switch files: z3 looks for z3.answer, z3.model, z3.sleep and z3.early beside
// itself.
const char* const fakes[] = {"sindralNIA", "z3", "yices-smt2", "cvc4", "mace4", "interpformat", "prover9"};

// GoogleTest builds a new fixture for each test, so the folders, logs and switch files start
// empty. The remembered runs are not held here and outlast a fixture, so tests that repeat a call
// with another canned answer must call forgetRememberedRuns themselves.
class FakeSolvers : public ::testing::Test {
protected:
    // The fakes' folder goes in front of the old PATH, so a fake wins over an installed solver of
    // the same name. The old entries must stay behind it, because the script itself needs
    // basename, readlink, cat and sleep.
    void SetUp() override {
        for (const char* name : fakes) {
            std::string path = dir.file(name);
            // The stream is a temporary and closes at the end of this statement. The script is
            // therefore complete, and no longer open for writing, before anything tries to execute
            // it.
            std::ofstream(path) << fakeScript;
            ::chmod(path.c_str(), 0700);
        }
        // The value is copied into a string before setenv, since the pointer from getenv may not
        // survive a change of the variable.
        const char* old = std::getenv("PATH");
        oldPath = old ? old : "";
        ::setenv("PATH", (dir.path() + ":" + oldPath).c_str(), 1);
        // The calls' temporaries go to a folder of this test's own, where nothing else writes.
        const char* oldTmp = std::getenv("TMPDIR");
        // The optional keeps "not set" apart from "set but empty", so that TearDown can remove the
        // variable again instead of leaving an empty one.
        oldTmpdir = oldTmp ? std::optional<std::string>(oldTmp) : std::nullopt;
        ::setenv("TMPDIR", tmp.path().c_str(), 1);
    }
    // This runs before the members are destroyed and also after a failed ASSERT, so PATH and
    // TMPDIR stop naming the two folders while those still exist. The test with the real cvc4 runs
    // in the same process and needs the restored PATH.
    void TearDown() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        if (oldTmpdir) ::setenv("TMPDIR", oldTmpdir->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }

    // Opening truncates, so a second put replaces the earlier answer. An empty text still creates
    // the file, which is enough for the .sleep and .early switches, as the script tests those for
    // existence.
    void put(const std::string& name, std::string_view text) { std::ofstream(dir.file(name)) << text; }
    // A program that never ran has no log; the stream then fails to open and the result is the
    // empty string. Runs append to the log, so a test that wants the shape of one run removes the
    // file first.
    std::string log(const std::string& program) {
        std::ifstream in(dir.file(program + ".log"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The log with the folders of the calls written as "$TMPDIR/", their stem and "*", after
    // checking that none of them exists any more.
    std::string shapeOf(const std::string& program) {
        std::string text = log(program);
        const std::regex temp("(" + tmp.path() + "/([a-zA-Z0-9-]+?)[A-Za-z0-9]{6})/([a-z]+\\.[a-z]+)");
        // The iterator refers to text and temp without owning them, so both must be named objects
        // that outlive the loop. The check sits here so that a caller may ignore the returned
        // shape and call shapeOf just to prove that the folders are gone.
        for (std::sregex_iterator it(text.begin(), text.end(), temp), end; it != end; ++it)
            EXPECT_FALSE(std::filesystem::exists(it->str(1))) << it->str(1) << " left behind";
        // In the replacement format "$$" stands for one dollar sign, while $2 and $3 are the
        // groups.
        return std::regex_replace(text, temp, "$$TMPDIR/$2*/$3");
    }

    support::TempDir dir{"fakesolvers"};
    // Kept apart from the fakes' folder so that a test can demand that it is empty at the end; the
    // scripts, logs and switch files would spoil that check.
    support::TempDir tmp{"fakesolvers-tmp"};
    std::string oldPath;
    std::optional<std::string> oldTmpdir;
};

// A present but empty model still shows, as in "Sat []", whereas an absent one adds nothing.
// Trouble follows a bar, so "Timeout | Error ..." has no model.
std::string summary(const SolverAnswer& a) {
    std::string out = support::show(a.answer);
    if (a.model) out += " " + support::show(*a.model);
    if (!a.trouble.empty()) out += " | " + a.trouble;
    return out;
}

TEST_F(FakeSolvers, SindralNIACommandAndAnswers) {
    const std::string script = "(set-logic QF_NIA)\n(assert true\n)\n(check-sat)\n";
    struct Case {
        std::string_view name;
        int version;
        std::string answer, model, expected;
    };
    // The verdict is on the last line, so the success lines before it do not matter and a missing
    // final line feed does no harm. With "sat\n\n" the last line is empty, and the complaint about
    // "(" concerns the first character of the model file. In the cut-short model the second line
    // is "( v1", four characters long, so the error at column 5 is the point where the text ends.
    const Case cases[] = {
        {"sat with model", 2, "success\nsuccess\nsat\n", "( v0 3 )\n( v1 -2 )\n",
         R"(Sat ["v0" ::= I 3,"v1" ::= I (-2)])"},
        {"last line without line feed", 2, "success\nsat", "", "Sat []"},
        {"unsat ignores the model file", 2, "unsat\n", "( v0 3 )\n", "Unsat"},
        {"unknown", 2, "unknown\n", "", "Unknown"},
        {"version 1", 1, "sat\n", "( v0 unknown )\n", R"(Sat ["v0" ::= I 0])"},
        {"nothing printed", 2, "", "", "Unknown | Error (SolverSMTExt callToSindralNIA'): sindralNIA gave no answer"},
        {"empty last line", 2, "sat\n\n", "( v0 1 )\n",
         "Unknown | Error (SolverSMTExt callToSindralNIA'): (line 1, column 1):\nunexpected \"(\"\nexpecting"},
        {"cut-short model", 2, "sat\n", "( v0 1 )\n( v1", "Unknown | Error (SolverSMTExt callToSindralNIA'): (line 2, column 5)"},
    };
    for (const Case& c : cases) {
        // The log grows with each run, so without this the shape would also contain the runs of
        // the earlier cases.
        std::filesystem::remove(dir.file("sindralNIA.log"));
        put("sindralNIA.answer", c.answer);
        put("sindralNIA.model", c.model);
        // Most cases share script, version and limit. Without forgetting, the second case would be
        // answered from the first one's remembered Sat and its canned answer would never be read.
        forgetRememberedRuns();
        SolverAnswer a = run(Solver::Sindrals, {script, c.version}, 7).answer;
        // A prefix is compared because the parser's messages run on after the part that is pinned
        // here.
        EXPECT_TRUE(summary(a).starts_with(c.expected)) << c.name << "\n" << summary(a);
        // Version 2 adds no option; version 1 puts its option between the input file and the
        // limit.
        std::string smtlib = c.version == 1 ? " -smtlib 1" : "";
        // The line feed after the script is the one the fake prints behind the input, not part of
        // what the solver was given.
        EXPECT_EQ(shapeOf("sindralNIA"), "args: -file $TMPDIR/sindral*/problem.in" + smtlib +
                                             " -tlimit 7 -model $TMPDIR/sindral*/model.out\nstdout: $TMPDIR/sindral*/answer.out\ninput:\n" +
                                             script + "\n")
            << c.name;
    }
}

TEST_F(FakeSolvers, IdenticalSindralNIARunsAreAnsweredFromTheFirst) {
    // Each run logs one "args:" line, so counting that word counts the runs. This holds as long as
    // no script contains the word itself.
    auto runs = [&] {
        std::string text = log("sindralNIA");
        std::size_t n = 0;
        for (std::size_t at = text.find("args:"); at != std::string::npos; at = text.find("args:", at + 1)) ++n;
        return n;
    };
    const std::string script = "(set-logic QF_NIA)\n(assert true\n)\n(check-sat)\n";
    forgetRememberedRuns();
    put("sindralNIA.answer", "success\nsat\n");
    put("sindralNIA.model", "( v0 3 )\n");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(summary(run(Solver::Sindrals, {script, 2}, 7).answer), R"(Sat ["v0" ::= I 3])");
    EXPECT_EQ(runs(), 1u) << "the model is remembered with the answer";
    // The script and limit are those of the first run; the changed version alone makes this a
    // second run.
    EXPECT_EQ(summary(run(Solver::Sindrals, {script, 1}, 7).answer), R"(Sat ["v0" ::= I 3])");
    EXPECT_EQ(runs(), 2u) << "another version is another command line";
    put("sindralNIA.answer", "unknown\n");
    // The Sat remembered under limit 7 does not serve limit 8: the first of these calls runs and
    // sees the new canned answer, and the second is answered from it. The count goes from 2 to 3.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(summary(run(Solver::Sindrals, {script, 2}, 8).answer), "Unknown");
    EXPECT_EQ(runs(), 3u) << "unknown within its own limit is taken again at that limit";
    EXPECT_EQ(summary(run(Solver::Sindrals, {script, 2}, 9).answer), "Unknown");
    EXPECT_EQ(runs(), 4u) << "a larger limit runs again";
    for (std::string_view broken : {"", "sat\n\n"}) {
        put("sindralNIA.answer", broken);
        // The added blank makes a script that has no remembered answer. With the plain script,
        // limit 7 would still return the Sat from the start of the test. Two broken texts with two
        // calls each give four runs, from 4 to 8.
        for (int i = 0; i < 2; ++i) EXPECT_EQ(run(Solver::Sindrals, {script + " ", 2}, 7).answer.answer, Answer::Unknown);
    }
    EXPECT_EQ(runs(), 8u) << "an answer that does not read is not remembered";
    for (const auto& e : std::filesystem::directory_iterator(tmp.path())) ADD_FAILURE() << e.path() << " left behind";
    // Clears the answers so that a later test in the same process cannot be served from this one.
    forgetRememberedRuns();
}

TEST_F(FakeSolvers, OutsideSolverCommandsAndAnswers) {
    const std::string script = "(check-sat)\n";
    struct Case {
        std::string_view name;
        Solver solver;
        std::string program, answer, expected, shape;
    };
    // None of these command lines carries the limit of 9, unlike sindralNIA with its -tlimit. The
    // yices model keeps the order in which the solver printed it, v1 before v0. A silent z3 yields
    // the same parse error at the first column as a garbled one, where sindralNIA has a message of
    // its own for no output.
    const Case cases[] = {
        {"z3", Solver::Z3, "z3", "sat\n(\n  (define-fun v0 () Int\n    (- 11))\n)\n", R"(Sat ["v0" ::= I (-11)])",
         "args: -smt2 $TMPDIR/z3*/problem.in\nstdout: $TMPDIR/z3*/answer.out\n"},
        {"z3 unsat", Solver::Z3, "z3", "unsat\n", "Unsat", "args: -smt2 $TMPDIR/z3*/problem.in\nstdout: $TMPDIR/z3*/answer.out\n"},
        {"z3 garbage", Solver::Z3, "z3", "(error \"line 1\")\n",
         "Unknown | Error (SolverSMTExt callToZ3NIA'): (line 1, column 1)", "args: -smt2 $TMPDIR/z3*/problem.in\nstdout: $TMPDIR/z3*/answer.out\n"},
        {"z3 silent", Solver::Z3, "z3", "", "Unknown | Error (SolverSMTExt callToZ3NIA'): (line 1, column 1)",
         "args: -smt2 $TMPDIR/z3*/problem.in\nstdout: $TMPDIR/z3*/answer.out\n"},
        {"yices", Solver::Yices, "yices-smt2", "sat\n(= v1 2)\n(= v0 (- 1))\n",
         R"(Sat ["v1" ::= I 2,"v0" ::= I (-1)])", "args: $TMPDIR/yices*/problem.in\nstdout: $TMPDIR/yices*/answer.out\n"},
        {"yices timeout word", Solver::Yices, "yices-smt2", "timeout\n", "Timeout",
         "args: $TMPDIR/yices*/problem.in\nstdout: $TMPDIR/yices*/answer.out\n"},
        {"cvc4", Solver::CVC4, "cvc4", "sat\n(\n(define-fun v0 () Int 4)\n)\n", R"(Sat ["v0" ::= I 4])",
         "args: -m --produce-model --lang smt2 $TMPDIR/cvc4*/problem.in\nstdout: $TMPDIR/cvc4*/answer.out\n"},
    };
    // The four z3 cases use one script and one limit but expect different answers, and nothing is
    // forgotten between them. The loop thus relies on z3 runs not being remembered.
    for (const Case& c : cases) {
        std::filesystem::remove(dir.file(c.program + ".log"));
        put(c.program + ".answer", c.answer);
        SolverAnswer a = run(c.solver, {script, 2}, 9).answer;
        EXPECT_TRUE(summary(a).starts_with(c.expected)) << c.name << "\n" << summary(a);
        EXPECT_EQ(shapeOf(c.program), c.shape + "input:\n" + script + "\n") << c.name;
    }
}

TEST_F(FakeSolvers, SolverKilledByItsLimitIsATimeout) {
    put("z3.answer", "sat\n");
    // The fake now sleeps 30 s before printing, so with a limit of 1 s it is stopped while its
    // output is still empty, and the canned sat is never seen.
    put("z3.sleep", "");
    SolverAnswer a = run(Solver::Z3, {"(check-sat)\n", 2}, 1).answer;
    EXPECT_EQ(summary(a), "Timeout | Error (SolverSMTExt callToZ3NIA'): z3 ran out of time");
    // Called for its check alone: the folder must be gone after a kill as well.
    shapeOf("z3");
}

// A caller whose limit covers its whole run gives the run a deadline on the wall clock: a solver
// still running then is stopped there, however long its own limit (60 s here, which sindralNIA
// keeps only in its checks, not in its reading of the script), and the run is a Timeout. A
// sindralNIA stopped after its answer line and before its model file is no model either: the
// file may be cut short at any entry (empty here).
TEST_F(FakeSolvers, ADeadlineStopsTheSolverWhateverItsOwnLimit) {
    struct Case {
        std::string_view name;
        Solver solver;
        // The field hold is the ending of the switch file: "sleep" stops the fake before it prints
        // anything, "early" after its answer but before it writes the model.
        std::string program, answer, hold, expected;
    };
    const Case cases[] = {
        {"sindralNIA reading", Solver::Sindrals, "sindralNIA", "sat\n", "sleep",
         "Timeout | Error (SolverSMTExt callToSindralNIA'): sindralNIA overran its time limit and was stopped"},
        {"sindralNIA between answer and model", Solver::Sindrals, "sindralNIA", "sat\n", "early",
         "Timeout | Error (SolverSMTExt callToSindralNIA'): sindralNIA overran its time limit and was stopped"},
        {"z3", Solver::Z3, "z3", "sat\n", "sleep", "Timeout | Error (SolverSMTExt callToZ3NIA'): z3 ran out of time"},
    };
    for (const Case& c : cases) {
        put(c.program + ".answer", c.answer);
        put(c.program + ".model", "( v0 3 )\n");
        put(c.program + "." + c.hold, "");
        forgetRememberedRuns();
        // The deadline is taken afresh in each pass, one second ahead. The fake sleeps 30 s, less
        // than its own limit of 60, so without the deadline it would wake up and answer; a Timeout
        // can come from the deadline alone.
        SolverInput in{"(check-sat)\n", 2, nullptr, std::chrono::steady_clock::now() + std::chrono::seconds(1)};
        EXPECT_EQ(summary(run(c.solver, in, 60).answer), c.expected) << c.name;
        // The switch outlasts the pass and the next case may use the same program, so it is
        // removed to let that case be held by its own switch.
        std::filesystem::remove(dir.file(c.program + "." + c.hold));
        shapeOf(c.program);
    }
    // A deadline already past stops the solver at once.
    put("sindralNIA.sleep", "");
    // The deadline is taken before the call starts, so it has passed by the time the solver could
    // be launched.
    EXPECT_EQ(run(Solver::Sindrals, {"(check-sat)\n", 2, nullptr, std::chrono::steady_clock::now()}, 60).answer.answer,
              Answer::Timeout);
    for (const auto& e : std::filesystem::directory_iterator(tmp.path())) ADD_FAILURE() << e.path() << " left behind";
    forgetRememberedRuns();
}

TEST_F(FakeSolvers, MissingSolverIsNoAnswerAndLeavesNothing) {
    // Both steps are needed: this removes the fake, and the narrowed PATH below hides a real z3
    // that may be installed. TearDown puts PATH back.
    std::filesystem::remove(dir.file("z3"));
    ::setenv("PATH", dir.path().c_str(), 1);  // No z3 on PATH, none beside the test program.
    SolverAnswer a = run(Solver::Z3, {"(check-sat)\n", 2}, 5).answer;
    EXPECT_EQ(a.answer, Answer::Unknown);
    EXPECT_FALSE(a.model);
    EXPECT_FALSE(a.trouble.empty());
    // A failed launch must clean up like a finished run, so the folder for temporaries has to be
    // empty.
    for (const auto& e : std::filesystem::directory_iterator(tmp.path())) ADD_FAILURE() << e.path() << " left behind";
}

TEST_F(FakeSolvers, FiniteModelFinder) {
    forgetRememberedRuns();
    // The command line holds just -c and the file, so limit and bounds can reach mace4 through its
    // input alone. The expected text is built by mace4Input from the same arguments as the call.
    const std::string theory = std::string(mace4Input(20, {}, {}, "p(x).\n", "q.\n"));
    put("mace4.answer", "search\nExiting with 1 model.\n\nend\n\n");
    put("interpformat.answer", "p(0).\n");
    std::optional<std::string> found = solveMACE4(20, {}, {}, "p(x).\n", "q.\n");
    ASSERT_TRUE(found);
    // The result is the finder's output, a heading set off by blank lines, and then the
    // formatter's output.
    EXPECT_EQ(*found, "search\nExiting with 1 model.\n\nend\n\n\n\nMace4 cooked interpretation:\n\np(0).\n");
    EXPECT_EQ(shapeOf("mace4"), "args: -c -f $TMPDIR/mace4*/problem.in\nstdout: $TMPDIR/mace4*/answer.out\ninput:\n" + theory + "\n");
    // The formatter reads the finder's answer.out from the same folder and writes model.out beside
    // it, so that folder must live until both programs have ended.
    EXPECT_EQ(shapeOf("interpformat"),
              "args: cooked -f $TMPDIR/mace4*/answer.out\nstdout: $TMPDIR/mace4*/model.out\ninput:\nsearch\nExiting with 1 model.\n\nend\n\n\n");

    // No model, and a finder that prints nothing: no result and no formatter run.
    for (std::string_view answer : {"search\nExiting with 0 models.\n\nend\n\n", ""}) {
        std::filesystem::remove(dir.file("mace4.log"));
        // Must go as well, since the empty log checked below is the proof that the formatter did
        // not run.
        std::filesystem::remove(dir.file("interpformat.log"));
        put("mace4.answer", answer);
        // Both passes make the same call, and "0 models" is an answer that is remembered. Without
        // this the second pass would not start mace4 and its log would be missing.
        forgetRememberedRuns();
        EXPECT_FALSE(solveMACE4({}, 2, 3, "p.\n", ""));
        EXPECT_TRUE(shapeOf("mace4").starts_with("args: -c -f $TMPDIR/mace4*/problem.in\n"));
        EXPECT_EQ(log("interpformat"), "");
    }
}

TEST_F(FakeSolvers, IdenticalFinderRunsAreAnsweredFromTheFirst) {
    auto runs = [&](const std::string& program) {
        std::string text = log(program);
        std::size_t n = 0;
        for (std::size_t at = text.find("args:"); at != std::string::npos; at = text.find("args:", at + 1)) ++n;
        return n;
    };
    const std::string model = "search\nExiting with 1 model.\n\nend\n\n\n\nMace4 cooked interpretation:\n\np(0).\n";
    forgetRememberedRuns();
    put("mace4.answer", "search\nExiting with 1 model.\n\nend\n\n");
    put("interpformat.answer", "p(0).\n");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(solveMACE4(20, {}, {}, "p(x).\n", "q.\n"), model);
    EXPECT_EQ(runs("mace4"), 1u);
    EXPECT_EQ(runs("interpformat"), 1u);
    EXPECT_EQ(solveMACE4(21, {}, {}, "p(x).\n", "q.\n"), model);
    EXPECT_EQ(runs("mace4"), 2u) << "another limit is another run";
    EXPECT_EQ(runs("interpformat"), 2u) << "the formatter's limit is the finder's";
    EXPECT_EQ(solveMACE4(20, {}, {}, "p(y).\n", "q.\n"), model);
    EXPECT_EQ(runs("mace4"), 3u) << "another theory is another run";

    put("mace4.answer", "search\nExiting with 0 models.\n\nend\n\n");
    // The theory and bounds are new, so the first call runs and takes the count from 3 to 4. The
    // second is answered from the remembered "no model".
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(solveMACE4(20, 2, 3, "p.\n", ""));
    EXPECT_EQ(runs("mace4"), 4u) << "no model is an answer as well";
    put("mace4.answer", "search\n");
    // The output lacks its "Exiting with" line, so both calls run, from 4 to 6. The bound 4
    // instead of 3 keeps the remembered answer above from serving them.
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(solveMACE4(20, 2, 4, "p.\n", ""));
    EXPECT_EQ(runs("mace4"), 6u) << "an output without its count is not remembered";
    put("prover9.answer", "proof\nExiting with 1 proof.\n\nend\n");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(solveProver9({}, {}, {}, "p.\n", "p.\n"), "proof\nExiting with 1 proof.\n\nend\n");
    EXPECT_EQ(runs("prover9"), 1u);
    put("mace4.answer", "search\nExiting with 0 models.\n\nend\n\n");
    // The arguments are exactly those of the prover calls just made. If both programs shared their
    // remembered runs, the proof text would come back here instead of nothing.
    EXPECT_EQ(solveMACE4({}, {}, {}, "p.\n", "p.\n"), std::nullopt) << "the finder's runs are not the prover's";
    EXPECT_EQ(runs("mace4"), 7u);
    for (const auto& e : std::filesystem::directory_iterator(tmp.path())) ADD_FAILURE() << e.path() << " left behind";
    forgetRememberedRuns();
}

TEST_F(FakeSolvers, Prover9) {
    forgetRememberedRuns();
    put("prover9.answer", "proof\nExiting with 1 proof.\n\nend\n");
    std::optional<std::string> found = solveProver9({}, {}, {}, "p.\n", "p.\n");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "proof\nExiting with 1 proof.\n\nend\n");
    EXPECT_TRUE(shapeOf("prover9").starts_with("args: -f $TMPDIR/prover9*/problem.in\nstdout: $TMPDIR/prover9*/answer.out\n"));
    put("prover9.answer", "Exiting with 0 proofs.\n");
    // The last argument differs from the first call's, so the remembered proof cannot answer and
    // the new canned output is read.
    EXPECT_FALSE(solveProver9({}, {}, {}, "p.\n", "q.\n"));
}

// A constraint of the test: atoms over named variables, written as SMT-LIB with v-numbers.
struct AtomOps {
    using Var = std::string;
    using C = std::vector<std::pair<std::string, std::string>>;  // (variable, "> 0" and the like)
    // The set removes duplicates and sorts, so the position does not depend on the order of the
    // atoms: for y > 0 and x > 1 the result is x, y.
    std::vector<Var> vars(const C& c) const {
        std::set<Var> s;
        for (const auto& [x, rel] : c) s.insert(x);
        return {s.begin(), s.end()};
    }
    C top() const { return {}; }
    // Plain concatenation: order and duplicates are kept, and top is the neutral element.
    C conj(const C& a, const C& b) const {
        C out = a;
        out.insert(out.end(), b.begin(), b.end());
        return out;
    }
    // The value b is the size of a negative bound: 4 gives ">= (- 4)", that is x >= -4. atMost
    // takes its bound as it stands.
    C atLeast(const Var& x, std::int64_t b) const { return {{x, ">= (- " + std::to_string(b) + ")"}}; }
    C atMost(const Var& x, std::int64_t b) const { return {{x, "<= " + std::to_string(b)}}; }
    // Each variable of c must occur in vs, since its position there becomes its v-number.
    std::string smt(const C& c, const std::vector<Var>& vs) const {
        std::string out = "(and";
        for (const auto& [x, rel] : c) {
            // Splits at the first blank only, so a bound with blanks of its own stays whole: ">=
            // (- 4)" on x becomes "(>= v0 (- 4))".
            std::size_t blank = rel.find(' ');
            out += " (" + rel.substr(0, blank) + " v" + std::to_string(std::find(vs.begin(), vs.end(), x) - vs.begin()) +
                   rel.substr(blank) + ")";
        }
        return out + ")";
    }
};

// The whole road through a fake: the script each solver is given, and the model mapped back to
// the variables by number (v1 is the second variable, wherever the solver prints it).
TEST_F(FakeSolvers, ScriptsAndModelMapping) {
    AtomOps ops;
    // Here y comes first but sorts second, so x is v0 and y is v1. A mapping by order of mention
    // would swap the two values.
    AtomOps::C c = {{"y", "> 0"}, {"x", "> 1"}};
    const std::string declarations = "(set-logic QF_NIA)\n\n(declare-fun v0 () Int)\n(declare-fun v1 () Int)\n(assert ";
    // The bound 4 gives the lower bounds of all variables, then the upper ones, then the
    // constraint with its atoms in their own order.
    const std::string bounded =
        "(and (>= v0 (- 4)) (>= v1 (- 4)) (<= v0 4) (<= v1 4) (> v1 0) (> v0 1))\n)\n(check-sat)\n";
    struct Case {
        Solver solver;
        std::string program, answer, model, script;
    };
    // sindralNIA delivers its model in a file, so its script has no (get-model); the other two
    // must be asked to print theirs. The value 7 for v1 lies above the bound 4 and is still
    // expected back: the mapping does not check a model against the script.
    const Case cases[] = {
        {Solver::Sindrals, "sindralNIA", "sat\n", "( v1 7 )\n( v0 2 )\n", declarations + bounded},
        {Solver::Z3, "z3", "sat\n(\n  (define-fun v1 () Int\n    7)\n  (define-fun v0 () Int\n    2)\n)\n", "",
         declarations + bounded + "(get-model)\n"},
        {Solver::Yices, "yices-smt2", "sat\n(= v1 7)\n(= v0 2)\n", "", declarations + bounded + "(get-model)\n"},
    };
    for (const Case& k : cases) {
        std::filesystem::remove(dir.file(k.program + ".log"));
        put(k.program + ".answer", k.answer);
        put(k.program + ".model", k.model);
        SolveResult<AtomOps> r = solveSMTLIB(ops, 4, 9, k.solver, 2, c);
        EXPECT_EQ(r.answer, Answer::Sat) << r.trouble;
        ASSERT_TRUE(r.model);
        EXPECT_EQ(support::show(*r.model), R"([("y",(I 7,1)),("x",(I 2,1))])") << k.program;
        std::string shape = shapeOf(k.program);
        EXPECT_TRUE(shape.ends_with("input:\n" + k.script + "\n")) << shape;
    }
    // A model naming a variable the script did not declare is no answer, not a model.
    put("z3.answer", "sat\n(\n  (define-fun v2 () Int\n    7)\n)\n");
    // The constraint has two variables, declared as v0 and v1, so v2 is the first number without
    // one.
    SolveResult<AtomOps> wrong = solveSMTLIB(ops, std::nullopt, 9, Solver::Z3, 2, c);
    EXPECT_EQ(wrong.answer, Answer::Unknown);
    EXPECT_FALSE(wrong.model);
    EXPECT_EQ(wrong.trouble, "Z3 named a variable the script did not declare");
    shapeOf("z3");
}

// cvc4 itself, as the suite installs it: its answer and model read back, the model checked
// against the script's assertion.
TEST(RealSolvers, CVC4AnswersWithItsModel) {
    // The script has many models, for example v0 = 1 and v1 = 4 with 1 + 12 > 12, so the values
    // are checked against the assertion and not compared with a fixed text.
    const std::string script = "(set-logic QF_LIA)\n(declare-fun v0 () Int)\n(declare-fun v1 () Int)\n"
                               "(assert (and (> (+ v0 (* 3 v1)) 12) (> v1 2) (< v0 v1)))\n(check-sat)\n(get-model)\n";
    SolverAnswer a = run(Solver::CVC4, {script, 2}, 60).answer;
    ASSERT_EQ(a.answer, Answer::Sat) << summary(a);
    ASSERT_TRUE(a.model) << summary(a);
    const std::string shown = support::show(*a.model);
    std::smatch v0, v1;
    // Negative values are shown in brackets, as in I (-2), hence the optional bracket before the
    // sign.
    ASSERT_TRUE(std::regex_search(shown, v0, std::regex("\"v0\" ::= I \\(?(-?\\d+)"))) << shown;
    ASSERT_TRUE(std::regex_search(shown, v1, std::regex("\"v1\" ::= I \\(?(-?\\d+)"))) << shown;
    const long x = std::stol(v0[1]), y = std::stol(v1[1]);
    EXPECT_TRUE(x + 3 * y > 12 && y > 2 && x < y) << shown;
    // No integer lies strictly between 1 and 2, so this is Unsat only when v0 is read as an
    // integer; 1.5 would satisfy it.
    EXPECT_EQ(run(Solver::CVC4, {"(set-logic QF_LIA)\n(declare-fun v0 () Int)\n(assert (and (> v0 1) (< v0 2)))\n(check-sat)\n", 2}, 60).answer.answer,
              Answer::Unsat);
}

}  // namespace
}  // namespace constraint
