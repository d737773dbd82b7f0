// The driver's interactive nonlinear mode (exact models one by one, each cheaper, the last one
// optimal by brute force), and its replay log (what is recorded comes back in order) and dumps
// (in a folder of the driver, never the working folder).

#include "ExistsForallSupport.hpp"

#include "sindral/Driver/ArithmeticSolver.hpp"
#include "sindral/Driver/ReplayLog.hpp"
#include "support/Fatal.hpp"
#include "support/TempFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace sindral;
using namespace eatest;

namespace {

// Checks the driver's interactive nonlinear mode and its replay log through the solver's public
// calls. Problem supplies a small weighted nonlinear problem and its least cost by enumeration,
// against which the last model found is compared. An interactive session is opened by the call for
// the first solution, advanced by the call for the next one and closed by the end call, which must
// come before another opening. The log tests record a run, hand its text to a second solver and
// repeat the same kinds of call in the same order. Refused uses surface as a RunEnd exception that
// carries the exit code, after a message on standard output.
struct Problem {
    Script s{"(declare-fun z () Int)"};
    std::vector<WeightedFormula> formulas;
    Problem() {
        // Weight 0 marks the formula that must hold; a positive weight is what the cost grows by
        // when its formula is false.
        auto f = [&](const std::string& text, int w) { formulas.emplace_back(s.term(text), w); };
        f("(and (<= 0 x) (<= x 9) (<= 0 y) (<= y 9) (>= (* x y) 12))", 0);
        f("(<= x 2)", 3);
        f("(<= y 2)", 5);
        f("(<= (+ x y) 7)", 1);
    }
    // The least cost over the box, by enumeration.
    static int64_t bestCost() {
        // No real cost is negative, so -1 can mean that no point was found yet. The least cost is
        // 4, at x = 6 and y = 2: 3 for x > 2, nothing for y, and 1 because the sum is 8.
        int64_t best = -1;
        for (int x = 0; x <= 9; ++x)
            for (int y = 0; y <= 9; ++y) {
                if (x * y < 12) continue;
                int64_t c = (x > 2 ? 3 : 0) + (y > 2 ? 5 : 0) + (x + y > 7 ? 1 : 0);
                if (best < 0 || c < best) best = c;
            }
        return best;
    }
};

}  // namespace

TEST(DriverInteractive, ModelsGetCheaperUntilOptimal) {
    Problem p;
    ArithmeticSolver solver;
    // Taken once Problem has built its terms, so the comparison after the end call shows that the
    // session left no new terms in the database.
    std::uint32_t before = p.s.db().lastId();
    Answer a = solver.solveNonLinearGetFirstSolution(p.s.db(), p.formulas, 30, 0);
    ASSERT_TRUE(a.isSat());
    int64_t last = a.cost();
    // The box allows only the costs 9, 8, 6 and 4, and each new model must be strictly cheaper, so
    // a correct run needs far fewer than twenty rounds; the bound just keeps a wrong one from
    // looping forever.
    for (int round = 0; round < 20; ++round) {
        // Every model reported holds the hard formula and costs what the answer says.
        int x = std::stoi(solver.evaluateNumericTerm(p.s.constant("x")));
        int y = std::stoi(solver.evaluateNumericTerm(p.s.constant("y")));
        EXPECT_TRUE(0 <= x && x <= 9 && 0 <= y && y <= 9 && x * y >= 12) << x << " " << y;
        EXPECT_EQ((x > 2 ? 3 : 0) + (y > 2 ? 5 : 0) + (x + y > 7 ? 1 : 0), last);
        // The search can finish in two ways: the model at hand is already known to be optimal, or
        // the next call answers unsat because nothing cheaper exists. In both cases last keeps the
        // cost of the final model.
        if (a.optimumFound()) break;
        a = solver.solveNonLinearGetNextSolution(30);
        if (a.isUnsat()) break;
        ASSERT_TRUE(a.isSat());
        EXPECT_LT(a.cost(), last);
        last = a.cost();
    }
    EXPECT_EQ(last, Problem::bestCost());
    solver.solveNonLinearEndInteractiveMode();
    EXPECT_EQ(p.s.db().lastId(), before);
    // Opened again after the end: fine.
    EXPECT_TRUE(solver.solveNonLinearGetFirstSolution(p.s.db(), p.formulas, 30, 0).isSat());
    // Opened again without the end: the process ends.
    testing::internal::CaptureStdout();
    // The session opened just above is still open, which is what makes this call a refusal. The
    // capture has to start before it, since the message is printed before the exception arrives
    // here.
    try {
        solver.solveNonLinearGetFirstSolution(p.s.db(), p.formulas, 30, 0);
        ADD_FAILURE() << "a second open problem was accepted";
    } catch (const support::RunEnd& e) {
        EXPECT_EQ(e.exitCode, 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "PROBLEM: last interactive was not not finished with a call to solveNonLinearEndInteractiveMode\n");
    // The dump of the open problem lands in the driver's folder.
    auto [smt1, smt2] = solver.writeFormulaSentToLinearSolverToFile("dump");
    std::string folder = std::filesystem::path(smt1).parent_path();
    EXPECT_NE(folder, std::filesystem::current_path().string());
    std::ifstream one(smt1), two(smt2);
    std::string first1, first2;
    std::getline(one, first1);
    std::getline(two, first2);
    EXPECT_EQ(first1, "(benchmark prova");
    EXPECT_EQ(first2, "(set-logic EA_NIA)");
    // The refused opening did not close the earlier session, so one end call is still due. After
    // it, asking for a next solution reports that none was found instead of ending the run.
    solver.solveNonLinearEndInteractiveMode();
    EXPECT_TRUE(solver.solveNonLinearGetNextSolution(5).noSolutionFound());
}

TEST(DriverReplayLog, RecordedCallsReplayInOrder) {
    Problem p;
    // These three outlive the recorder's block, while the recorder itself does not, so the replay
    // has only the log text to draw on.
    std::string logText;
    std::vector<std::string> texts;
    std::vector<Answer> answers;
    {
        ArithmeticSolver recorder;
        std::string path = recorder.writeLog("calls.log");
        answers.push_back(recorder.solveNonLinear(p.s.db(), p.formulas, 30));
        texts.push_back(recorder.evaluateFormula(p.formulas[1].first));
        texts.push_back(recorder.evaluateNumericTerm(p.s.constant("x")));
        answers.push_back(recorder.solveLinear(p.s.db(), {{p.s.term("(> z 3)"), 0}, {p.s.term("(< z 2)"), 0}}, 10, 0));
        answers.push_back(recorder.solveLinearWithCores(p.s.db(), {{p.s.term("(> z 3)"), "a"}, {p.s.term("(< z 2)"), "b"}}, 10));
        // The call before was unsatisfiable, so no particular value is expected for z; the replay
        // merely has to return the same text.
        texts.push_back(recorder.evaluateNumericTerm(p.s.constant("z")));
        // The file is read while the recorder still exists, so each record must have reached the
        // disk by the time its call returns, not only when the recorder is destroyed.
        std::ifstream in(path);
        logText.assign(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(std::filesystem::path(path).parent_path(), std::filesystem::current_path());
    }
    support::TempFile file("sindral-log-test", ".log");
    file.write(logText);
    file.close();
    ArithmeticSolver replayer;
    replayer.readLog(file.path());
    // The field seconds is left out of the comparison; the cost, the flags and the core have to
    // agree exactly.
    auto same = [](const Answer& a, const Answer& b) {
        return a.status == b.status && a.solutionCost == b.solutionCost && a.timeLimitReached == b.timeLimitReached &&
               a.contributesToCost == b.contributesToCost && a.assertionsInCore == b.assertionsInCore;
    };
    // The arguments differ from the recorded ones on purpose of the check: formula lists are empty
    // and y is asked for where x or z was. Matching answers therefore show that only the order of
    // the calls matters.
    EXPECT_TRUE(same(replayer.solveNonLinear(p.s.db(), {}, 1), answers[0]));
    EXPECT_EQ(replayer.evaluateFormula(p.s.constant("y")), texts[0]);
    EXPECT_EQ(replayer.evaluateNumericTerm(p.s.constant("y")), texts[1]);
    EXPECT_TRUE(same(replayer.solveLinear(p.s.db(), {}, 1, 0), answers[1]));
    EXPECT_TRUE(same(replayer.solveLinearWithCores(p.s.db(), {}, 1), answers[2]));
    EXPECT_EQ(replayer.evaluateNumericTerm(p.s.constant("y")), texts[2]);
    EXPECT_TRUE(answers[2].isUnsat());
    // Either bound on z can be met alone, so the core needs both assertions.
    EXPECT_EQ(answers[2].numAssertionsInCore(), 2);
    // Past the end of the log.
    EXPECT_EQ(replayer.evaluateNumericTerm(p.s.constant("y")), "unknown");
    EXPECT_TRUE(replayer.solveLinear(p.s.db(), {}, 1, 0).noSolutionFound());
}

TEST(DriverReplayLog, AnswersAndRefusals) {
    // Seventy flags come back as seventy flags.
    Answer many;
    many.status = Answer::SomeSolutionFound;
    many.solutionCost = 12;
    many.seconds = 0.25;
    // Seventy flags do not fit in one 64-bit word, so packing them into a single integer would
    // lose the tail.
    for (int i = 0; i < 70; ++i) many.contributesToCost.push_back(i % 3 == 0);
    std::ostringstream out;
    // writeAnswer emits the answer alone, so the lines that precede it in a record are written by
    // hand here.
    out << 4 << "\n0 \n";
    Log::writeAnswer(out, many);
    std::istringstream in(out.str());
    Log log;
    log.readLog(in);
    Answer back = log.solveLinear();
    EXPECT_EQ(back.contributesToCost, many.contributesToCost);
    EXPECT_EQ(back.solutionCost, 12);
    EXPECT_EQ(back.status, Answer::SomeSolutionFound);

    struct Refusal { const char* name; std::function<void()> run; std::string message; };
    const Refusal refusals[] = {
        {"an unknown kind", [] { std::istringstream bad("6\n"); Log l; l.readLog(bad); },
         "Problem reading Log. CallId 6 not correct.\n"},
        {"a blank in a core name", [] {
             Answer a;
             a.assertionsInCore = {"a b"};
             std::ostringstream o;
             Log::writeAnswer(o, a);
         }, "String in log files should not contain spaces, but we have found 'a b' with a blank space\n"},
        // A log replays solve calls in order, and an all-solutions request has no record of its own.
        {"all solutions while recording", [] {
             Problem p;
             ArithmeticSolver recorder;
             recorder.writeLog("calls.log");
             recorder.solveLinearAllSAT(p.s.db(), {p.s.term("(> z 3)")}, 10);
         }, "Writing log does not allow solveLinearAllSAT to be called\n"},
    };
    // Each round must also fetch its captured text, as it does below whether or not the call
    // threw, because GoogleTest allows only one standard output capture at a time.
    for (const Refusal& r : refusals) {
        testing::internal::CaptureStdout();
        try {
            r.run();
            ADD_FAILURE() << r.name;
        } catch (const support::RunEnd& e) {
            EXPECT_EQ(e.exitCode, 1) << r.name;
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.message) << r.name;
    }
}
