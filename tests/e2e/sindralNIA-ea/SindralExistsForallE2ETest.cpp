// sindralNIA on exists-forall scripts: exact responses of the checks that end in "unknown" for a
// reason of their own, the working folder left as it was, and the answers of both routes on
// random problems against z3 on the same quantified problems, every model put back into the
// problem.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "suite/ExistsForallProblems.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the sindralNIA program as a separate process on exists-forall scripts and judges it by its
// standard output, its exit code and the files it leaves behind. Most tests go through sindral(),
// which writes the script to a temporary file, starts the program through a shell and returns a
// Result to compare. The signal test forks and executes the program directly instead, because it
// needs the process number of the program itself. The random test starts its runs concurrently,
// collects them all, and then has z3 judge first the problems and after that the models.
const std::string exe = SINDRAL_EXE;

struct Result {
    int code;
    std::string out;
};

// The shell is there for the optional cd, which changes the folder of the child alone; a chdir in
// the test process would move every concurrent run with it. The script file object stays in scope
// until the run has ended, since the child opens the script by its path.
Result sindral(const std::string& script, std::vector<std::string> args, const std::string& folder = "") {
    support::TempFile in("sindral-ea-e2e", ".smt2");
    in.write(script);
    in.close();
    args.insert(args.begin(), {"-file", in.path()});
    support::RunOptions o;
    o.timeLimit = std::chrono::seconds(60);
    // Standard error is dropped, so a text that a test expects, such as the alternation message,
    // has to arrive on standard output.
    o.errorOutput = support::Sink::discard();
    o.tempPrefix = "sindral-ea-e2e";
    std::string line = support::shellCommand(exe, args);
    if (!folder.empty()) line = "cd " + support::shellQuote(folder) + " && " + line;
    support::ProcessResult r = support::runProcess("/bin/sh", std::vector<std::string>{"-c", line}, o);
    EXPECT_TRUE(r.exited());
    return {r.exitCode, r.output};
}

const std::string header = "(set-option :print-success false)\n(set-logic EA_NIA)\n";

}  // namespace

TEST(SindralExistsForall, ChecksThatDecline) {
    struct Case { const char* name; std::string script, out; };
    const Case cases[] = {
        {"wrong alternation",
         "(declare-fun x () Int)(declare-fun y () Int)(assert (forall ((x Int)) (not (forall ((y Int)) (> y x)))))"
         "(check-sat)(get-info :reason-unknown)",
         "Formula does not have the right exists/forall alternation\nunknown\n(:reason-unknown incomplete)\n"},
        {"a product of universal variables",
         "(declare-fun x () Int)(declare-fun y () Int)(assert (forall ((x Int) (y Int)) (>= (* x y) 0)))"
         "(check-sat)(get-info :reason-unknown)",
         "unknown\n(:reason-unknown incomplete)\n"},
        {"a Boolean universal variable",
         "(declare-fun p () Bool)(assert (forall ((p Bool)) p))(check-sat)(get-info :reason-unknown)",
         "unknown\n(:reason-unknown incomplete)\n"},
        {"a distribution beyond its limit",
         [] {
             std::string body = "(or";
             // Twenty disjuncts of two conjuncts each: distributing the or over the ands picks one
             // literal from every disjunct, which gives 2^20 = 1048576 clauses.
             for (int i = 0; i < 20; ++i) body += " (and (> x " + std::to_string(i) + ") (< x a))";
             return "(declare-fun a () Int)(declare-fun x () Int)(assert (forall ((x Int)) " + body +
                    ")))(check-sat)(get-info :reason-unknown)";
         }(),
         "unknown\n(:reason-unknown incomplete)\n"},
    };
    for (const Case& c : cases) {
        Result r = sindral(header + c.script, {"-tlimit", "10"});
        EXPECT_EQ(r.out, c.out) << c.name;
        // Declining is a regular end of the run: "unknown" comes with exit code 1, the code
        // expected for "sat" as well.
        EXPECT_EQ(r.code, 1) << c.name;
    }
}

// Both routes on problems whose answers and asked values are fixed; a refutation by Farkas
// tables over integer universal variables proves nothing and is "unknown".
TEST(SindralExistsForall, RoutesAnswerExactly) {
    // The least positive integer, x = 1, gives a + 1 >= 1, so a may be anything from 0 to 4. The
    // script asks for (>= a 0) and not for a, because only the former is the same in every model.
    const std::string shift = "(declare-fun a () Int)(declare-fun x () Int)"
                              "(assert (forall ((x Int)) (=> (> x 0) (>= (+ a x) 1))))(assert (< a 5))"
                              "(check-sat)(get-value ((>= a 0)))";
    // The first assertion forces a = 3: x = 1 gives a >= 3 and x = -1 gives a <= 3. The second
    // then needs 3 >= bound at x = 0 and b >= 0 for large x. So bound 3 is satisfiable with any b
    // >= 0, which is why only its sign is asked, and bound 7 has no solution.
    auto scale = [](const char* sort, int bound) {
        return std::string("(declare-fun a () Int)(declare-fun b () Int)(declare-fun x () ") + sort + ")" +
               "(assert (forall ((x " + sort + ")) (>= (* a x) (* 3 x))))(assert (forall ((x " + sort +
               ")) (=> (>= x 0) (>= (+ (* b x) a) " + std::to_string(bound) + "))))(check-sat)(get-value (a (>= b 0)))";
    };
    const std::string noSat = "( error \"get-value only available in sat mode\" )\n";
    struct Case { const char* name; std::string script; const char* route; std::string out; };
    const Case cases[] = {
        {"shift, tables", shift, "true", "sat\n(\n( ( >= a 0 ) true )\n)\n"},
        {"shift, equations", shift, "false", "sat\n(\n( ( >= a 0 ) true )\n)\n"},
        {"scale, tables", scale("Int", 3), "true", "sat\n(\n( a 3 )\n( ( >= b 0 ) true )\n)\n"},
        {"scale, equations", scale("Int", 3), "false", "sat\n(\n( a 3 )\n( ( >= b 0 ) true )\n)\n"},
        {"scale too far over the reals, tables", scale("Real", 7), "true", "unsat\n" + noSat},
        {"scale too far over the integers, tables", scale("Int", 7), "true", "unknown\n" + noSat},
        {"scale too far over the integers, equations", scale("Int", 7), "false", "unsat\n" + noSat},
    };
    for (const Case& c : cases) {
        Result r = sindral(header + c.script, {"-tlimit", "20", "-eaFarkas", c.route});
        EXPECT_EQ(r.out, c.out) << c.name;
        // A get-value without a model makes the run end with code 10 instead of 1, so the expected
        // code follows from the expected text.
        EXPECT_EQ(r.code, c.out.find("error") == std::string::npos ? 1 : 10) << c.name;
    }
    // forall x: x >= a or x >= b has no integer a = b; the candidates go on until the time is up.
    Result u = sindral(header + "(declare-fun a () Int)(declare-fun b () Int)(declare-fun x () Int)"
                                "(assert (forall ((x Int)) (or (>= x a) (>= x b))))(assert (= a b))(check-sat)",
                       {"-tlimit", "2", "-eaFarkas", "false"});
    // Either answer passes, depending on where the time limit falls; "sat" is ruled out, since
    // with a = b the value x = a - 1 lies below both.
    EXPECT_TRUE(u.out == "unsat\n" || u.out == "unknown\n") << u.out;
}

// A universal part nested deep is read, normalised and answered: a hundred thousand disjunctions
// for the route of equations, twenty thousand for the tables (one table of as many rows).
TEST(SindralExistsForall, DeepUniversalPart) {
    for (auto [route, depth] : {std::pair{"true", 20000}, std::pair{"false", 100000}}) {
        std::string body;
        // The offsets run through 0 to 6 and none is negative, so x = a makes every disjunct
        // false, the innermost (> x a) included. No value of a satisfies the script, hence "sat"
        // is not among the accepted answers.
        for (int i = 0; i < depth; ++i) body += "(or (> x (+ a " + std::to_string(i % 7) + ")) ";
        body += "(> x a)" + std::string(std::size_t(depth), ')');
        std::string script = header + "(declare-fun a () Int)(declare-fun x () Int)(assert (forall ((x Int)) " + body +
                             "))(check-sat)";
        Result r = sindral(script, {"-tlimit", "2", "-eaFarkas", route});
        EXPECT_EQ(r.code, 1) << route;
        EXPECT_TRUE(r.out == "unsat\n" || r.out == "unknown\n") << route << ": " << r.out;
    }
}

// Four runs share one current folder at the same time, so a fixed file name used there would show
// up as a leftover or as a clash between runs. The formula reduces to a >= 0 and is satisfiable;
// "unknown" is let through for a run that reaches its limit.
TEST(SindralExistsForall, WorkingFolderUntouched) {
    support::TempDir folder("sindral-ea-cwd");
    std::string script = header + "(declare-fun a () Int)(declare-fun x () Int)"
                                  "(assert (forall ((x Int)) (>= (+ (* 2 x) a) (* 2 x))))(check-sat)";
    std::vector<std::future<Result>> runs;
    for (int i = 0; i < 4; ++i)
        runs.push_back(std::async(std::launch::async, [&] { return sindral(script, {"-tlimit", "5"}, folder.path()); }));
    for (auto& f : runs) {
        Result r = f.get();
        EXPECT_TRUE(r.out == "sat\n" || r.out == "unknown\n") << r.out;
    }
    // This has to come after every get() above: a run still going could create or remove a file
    // during the look.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// The script of a Farkas-route check lives in a folder of its own, named with the process number,
// while the check runs; a signal that ends the run removes it.
TEST(SindralExistsForall, SignalsRemoveTheScriptFolder) {
    // Eleven integers in 1..10, pairwise distinct: a search that outlasts the test.
    std::string script = header;
    // Eleven values out of ten cannot differ, so there is no early model to end the search before
    // the signal arrives.
    const int n = 11;
    for (int i = 0; i < n; ++i) {
        std::string v = "v" + std::to_string(i);
        script += "(declare-fun " + v + " () Int)(assert (and (<= 1 " + v + ") (<= " + v + " 10)))";
    }
    script += "(assert (distinct";
    for (int i = 0; i < n; ++i) script += " v" + std::to_string(i);
    script += "))(check-sat)\n";
    support::TempFile in("sindral-ea-e2e", ".smt2");
    in.write(script);
    in.close();
    // The run's temporaries go to a folder of this test's own; the test waits for the script
    // file itself, not for a time, and looks nowhere else.
    support::TempDir own("sindral-ea-signals");
    // The own TMPDIR goes in first and an inherited one is skipped, so the child sees exactly one
    // definition of it.
    std::vector<std::string> environment = {"TMPDIR=" + own.path()};
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("TMPDIR=")) environment.push_back(*e);
    // The pointers are taken only once the vector of strings is complete, because a later
    // push_back could move the strings and leave them dangling. The closing null is what execve
    // needs to find the end.
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (int sig : {SIGTERM, SIGINT}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const char* argv[] = {exe.c_str(), "-file", in.path().c_str(), "-tlimit", "100", nullptr};
            execve(exe.c_str(), const_cast<char* const*>(argv), envp.data());
            // Reached only when execve fails. _exit skips the exit handlers and stream buffers
            // copied from the test process, and the parent then sees the child as ended.
            _exit(127);
        }
        const std::string prefix = "sindralNIA-ea-" + std::to_string(pid) + "-";
        std::string folder;
        bool ended = false;
        // Waiting for output.smt2 and not just for the folder matters, since the folder exists
        // before the script is in it. The loop also stops when the child ends early, so a failed
        // start cannot make it spin forever.
        while (folder.empty() && !ended) {
            for (const auto& entry : std::filesystem::directory_iterator(own.path()))
                if (entry.path().filename().string().starts_with(prefix) &&
                    std::filesystem::exists(entry.path() / "output.smt2"))
                    folder = entry.path().string();
            int status = 0;
            // The child is polled only while no folder has been found. Once one is found its
            // status stays uncollected, so the waitpid after the signal can still read it.
            ended = folder.empty() && waitpid(pid, &status, WNOHANG) == pid;
            if (folder.empty() && !ended) usleep(10000);
        }
        // An ended child has already been reaped by the loop, and its process number may belong to
        // another process; stopping here keeps kill from reaching that one.
        ASSERT_FALSE(ended) << "the run ended before its script folder held the script";
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The program must die of the signal itself. Cleaning up and then leaving with an ordinary
        // exit code would not pass.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
        EXPECT_TRUE(std::filesystem::is_empty(own.path()));
    }
}

TEST(SindralExistsForall, RandomProblemsAgainstZ3) {
    // The fixed seed gives the same 60 problems in each run of the test, and the two routes make
    // 120 runs of them.
    suite::ea::Generator generator(77);
    std::vector<suite::ea::Problem> problems;
    for (int i = 0; i < 60; ++i) problems.push_back(generator.next());
    struct Run { std::size_t problem; std::string route, out; };
    std::vector<std::future<Run>> futures;
    for (std::size_t i = 0; i < problems.size(); ++i) {
        for (const char* route : {"true", "false"}) {
            // i and route are captured by value because the loops change them while the task runs;
            // problems is complete by now, so the reference to it stays valid.
            futures.push_back(std::async(std::launch::async, [&, i, route] {
                std::string script = "(set-option :print-success false)\n" + problems[i].script() +
                                     "(check-sat)\n(get-value (a b u v))\n";
                return Run{i, route, sindral(script, {"-tlimit", "1", "-eaFarkas", route}).out};
            }));
            // A brake on the number of processes: after 6 starts it waits for run 0, after 12 for
            // run 6, and so on. Starting all 120 at once could use up their one-second limits
            // waiting for a processor.
            if (futures.size() % 6 == 0) futures[futures.size() - 6].wait();
        }
    }
    std::vector<Run> runs;
    for (auto& f : futures) runs.push_back(f.get());
    std::vector<std::string> originals;
    for (const auto& p : problems) originals.push_back(p.script("ALL") + "(check-sat)\n");
    std::vector<std::string> z3 = suite::ea::runZ3(originals, 3000);

    std::vector<std::string> fixed;
    std::vector<std::string> why;
    for (const Run& run : runs) {
        std::string answer = suite::ea::answerOf(run.out);
        std::string truth = suite::ea::answerOf(z3[run.problem]);
        std::string context = "route eaFarkas " + run.route + ", sindralNIA said:\n" + run.out + "on\n" +
                              problems[run.problem].script();
        // Only a contradiction fails: "unsat" against z3's "sat" here, and the reverse below. An
        // "unknown" from either side passes.
        if (answer == "unsat") {
            EXPECT_NE(truth, "sat") << context;
        }
        if (answer != "sat") continue;
        EXPECT_NE(truth, "unsat") << context;
        std::string check = problems[run.problem].script("ALL");
        for (const char* n : {"a", "b", "u", "v"}) {
            std::string value = suite::ea::valueOf(run.out, n);
            // A value that is missing or "unknown" is not asserted, so z3 is free to choose it;
            // the check then says that the given values can be completed to a model.
            if (!value.empty() && value != "unknown") check += std::string("(assert (= ") + n + " " + value + "))\n";
        }
        fixed.push_back(check + "(check-sat)\n");
        why.push_back(context);
    }
    std::vector<std::string> answers = suite::ea::runZ3(fixed, 10000);
    // Here "unknown" from z3 fails too, unlike above. fixed, why and answers run in parallel, so
    // index k names the same run in all three.
    for (std::size_t k = 0; k < fixed.size(); ++k)
        EXPECT_EQ(suite::ea::answerOf(answers[k]), "sat") << "model violates the problem: " << why[k];
}
