// The examples of the documentation, run the way the documentation shows them: each command
// line as written in docs/usage.md (and, for the first of each program, in the README), from the
// root of a source tree, with the built programs in place of build/release/bin. What the
// documentation shows of the output is what the programs print.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <future>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Process.hpp"
#include "support/TempFile.hpp"
#include "suite/Collection.hpp"
#include "suite/RunIn.hpp"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string usage = readFile(suite::sourceDir() / "docs" / "usage.md");
const std::string readme = readFile(suite::sourceDir() / "README.md");

// A block of lines as the documentation indents it: four spaces before each non-empty line.
std::string indented(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out += (line.empty() ? "" : "    ") + line + "\n";
    return out;
}

// The files a tree ships under examples/, as paths from its root ("examples/..."), sorted: those
// git tracks where the tree is a git work tree and git is at hand; elsewhere (an unpacked archive,
// a copy) every file there but those the tree's .gitignore leaves out, such as the .dec and .form
// files that tarvik writes beside its input when the README's command is run in the tree.
std::vector<std::string> shippedExamples(const fs::path& root) {
    std::vector<std::string> files;
    if (fs::exists(root / ".git")) {
        support::RunOptions options;
        options.errorOutput = support::Sink::discard();
        options.tempPrefix = "examples-e2e";
        const std::vector<std::string> args = {"-C", root.string(), "ls-files", "-z", "--", "examples"};
        support::ProcessResult r = support::runProcess("git", args, options);
        if (r.succeeded()) {
            std::istringstream in(r.output);
            for (std::string name; std::getline(in, name, '\0');)
                if (!name.empty()) files.push_back(name);
            std::sort(files.begin(), files.end());
            return files;
        }
    }
    // The ignored files: a pattern with a '/' before its end is matched against the path from the
    // root, one without against the file's name; folder patterns (a final '/') and negations are
    // not needed here.
    std::vector<std::string> ignored;
    std::istringstream lines(readFile(root / ".gitignore"));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#' && line[0] != '!' && line.back() != '/') ignored.push_back(line);
    for (const auto& e : fs::recursive_directory_iterator(root / "examples")) {
        if (!e.is_regular_file()) continue;
        const std::string name = fs::relative(e.path(), root).generic_string();
        const bool skip = std::any_of(ignored.begin(), ignored.end(), [&](const std::string& pattern) {
            if (pattern.find('/') == std::string::npos)
                return ::fnmatch(pattern.c_str(), e.path().filename().c_str(), 0) == 0;
            const std::string anchored = pattern[0] == '/' ? pattern.substr(1) : pattern;
            return ::fnmatch(anchored.c_str(), name.c_str(), FNM_PATHNAME) == 0;
        });
        if (!skip) files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A copy of the shipped examples in a folder of the test's own, for commands that write beside
// their input.
void copyShippedExamples(const fs::path& dir) {
    for (const std::string& name : shippedExamples(suite::sourceDir())) {
        fs::create_directories((dir / name).parent_path());
        fs::copy_file(suite::sourceDir() / name, dir / name);
    }
}

struct Outcome {
    int code = -1;
    std::string out, err;
};

// A program run in folder dir with args, the text input on its standard input.
Outcome runAt(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
              const std::string& input = "") {
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(60);
    options.errorOutput = support::Sink::capture();
    options.tempPrefix = "examples-e2e";
    support::TempFile stdinFile("examples-e2e-in");
    stdinFile.write(input);
    stdinFile.close();
    options.inputFile = stdinFile.path();
    support::ProcessResult r = suite::runIn(dir.string(), program, args, options);
    return {r.exitCode, r.output, r.errorOutput};
}

// The documented command line run in folder dir: its words split at blanks, the program taken
// from the build.
Outcome runDocumented(const std::string& command, const fs::path& dir, const std::string& input = "") {
    std::vector<std::string> words;
    std::istringstream in(command);
    for (std::string w; in >> w;) words.push_back(w);
    const std::string prefix = "build/release/bin/";
    EXPECT_EQ(words.at(0).rfind(prefix, 0), 0u) << command;
    const std::string program = std::string(SUITE_BIN_DIR) + "/" + words[0].substr(prefix.size());
    return runAt(program, std::vector<std::string>(words.begin() + 1, words.end()), dir, input);
}

TEST(Examples, CorvaneProvesTheConnectivesInBothFormats) {
    const std::string shown =
        "YES\n\nProblem 1: \n\n(VAR vu95NonEmpty x y)\n(RULES\nand(x,y) -> not(or(not(x),not(y)))\n";
    EXPECT_NE(usage.find(indented(shown)), std::string::npos) << "docs/usage.md shows another output";
    for (const char* command : {"build/release/bin/corvane -i examples/booleans.trs",
                                "build/release/bin/corvane -i examples/booleans.maude"}) {
        EXPECT_NE(usage.find("    " + std::string(command) + "\n"), std::string::npos) << command;
        Outcome r = runDocumented(command, suite::sourceDir());
        EXPECT_EQ(r.code, 0) << command << r.err;
        EXPECT_EQ(r.err, "") << command;
        EXPECT_TRUE(r.out.starts_with("YES\n\nProblem 1: \n")) << command << r.out;
        EXPECT_TRUE(r.out.ends_with("\nThe problem is finite.\n")) << command << r.out;
        if (std::string(command).ends_with(".trs")) {
            EXPECT_TRUE(r.out.starts_with(shown)) << r.out;
        }
    }
    EXPECT_NE(readme.find("    build/release/bin/corvane -i examples/booleans.trs\n"), std::string::npos);

    // A file name without -i is not read.
    Outcome bare = runDocumented("build/release/bin/corvane examples/arith.trs", suite::sourceDir());
    EXPECT_EQ(bare.code, 1);
    EXPECT_EQ(bare.out, "");
    EXPECT_TRUE(bare.err.starts_with("use -i option to set input\n")) << bare.err;
}

TEST(Examples, SindralAnswersThePartyFromAFileOrStandardInput) {
    const std::string command = "build/release/bin/sindralNIA -file examples/party.smt2";
    const std::string shown = "sat\n(\n( ann true )\n( bob true )\n( cid false )\n)\nunsat\n";
    EXPECT_NE(usage.find("    " + command + "\n"), std::string::npos);
    EXPECT_NE(readme.find("    " + command + "\n"), std::string::npos);
    EXPECT_NE(usage.find(indented(shown)), std::string::npos) << "docs/usage.md shows another output";
    Outcome r = runDocumented(command, suite::sourceDir());
    EXPECT_EQ(r.out, shown);
    EXPECT_EQ(r.code, 1);
    Outcome piped = runDocumented("build/release/bin/sindralNIA", suite::sourceDir(),
                              readFile(suite::sourceDir() / "examples" / "party.smt2"));
    EXPECT_EQ(piped.out, shown);
    EXPECT_EQ(piped.code, 1);
}

// Every logic the README says sindralNIA solves is one it accepts, and the README names no other.
TEST(Examples, SindralAcceptsTheLogicsTheReadmeNames) {
    std::size_t at = readme.find("- `sindralNIA` decides");
    ASSERT_NE(at, std::string::npos);
    const std::string paragraph = readme.substr(at, readme.find("\n- ", at + 1) - at);
    std::vector<std::string> named;
    for (std::size_t p = paragraph.find('`'); p != std::string::npos; p = paragraph.find('`', p + 1)) {
        std::size_t end = paragraph.find('`', p + 1);
        std::string word = paragraph.substr(p + 1, end - p - 1);
        p = end;
        bool logic = word == "ALL" || word.rfind("QF_", 0) == 0 || word.rfind("EA_", 0) == 0;
        if (logic && paragraph.find("error \"Logic " + word) == std::string::npos) named.push_back(word);
    }
    EXPECT_GE(named.size(), 9u) << paragraph;
    for (const std::string& logic : named) {
        Outcome r = runDocumented("build/release/bin/sindralNIA", suite::sourceDir(), "(set-logic " + logic + ")");
        EXPECT_EQ(r.out, "success\n") << logic;
    }
    Outcome nra = runDocumented("build/release/bin/sindralNIA", suite::sourceDir(), "(set-logic QF_NRA)");
    EXPECT_EQ(nra.out, "( error \"Logic QF_NRA not supported\" )\n");
    EXPECT_NE(paragraph.find("error \"Logic QF_NRA not supported\""), std::string::npos) << paragraph;
}

// tarvik in its three modes on one input; the files it writes go into a copy of the tree's
// examples folder, never into the source tree.
TEST(Examples, TarvikSolvesTheProductsInEveryMode) {
    const std::string shown = "+SOLUTION:\n+x=2\n+y=3\n-\n";
    EXPECT_NE(usage.find(indented(shown)), std::string::npos) << "docs/usage.md shows another output";
    EXPECT_NE(usage.find(indented(readFile(suite::sourceDir() / "examples" / "products.txt"))), std::string::npos)
        << "docs/usage.md shows another input";
    EXPECT_NE(readme.find("    build/release/bin/tarvik examples/products.txt 0 0 3\n"), std::string::npos);
    for (const char* command : {"build/release/bin/tarvik examples/products.txt 0 0 3",
                                "build/release/bin/tarvik examples/products.txt 1 0 1 2 3 1/2",
                                "build/release/bin/tarvik examples/products.txt 2 0 6 2"}) {
        EXPECT_NE(usage.find("`" + std::string(command) + "`"), std::string::npos) << command;
        support::TempDir dir("examples-e2e");
        fs::create_directory(dir.file("examples"));
        fs::copy_file(suite::sourceDir() / "examples" / "products.txt", dir.file("examples") + "/products.txt");
        Outcome r = runDocumented(command, dir.path());
        EXPECT_EQ(r.out, shown) << command << r.err;
        EXPECT_EQ(r.code, 1) << command;
    }
    // -h is taken for the input file.
    support::TempDir dir("examples-e2e");
    Outcome help = runDocumented("build/release/bin/tarvik -h", dir.path());
    EXPECT_EQ(help.out, "Error a l'obrir el fitxer d'entrada: -h\n");
    EXPECT_EQ(help.code, 255);
}

// Which "+NO Solution:" tarvik finds before solving (exit code 0) and which its solver finds
// (exit code 1), as the documentation lists them.
TEST(Examples, TarvikNoSolutionExitCodesAsDocumented) {
    EXPECT_NE(usage.find("\"+NO Solution:\" where its solver found none, as for `0 >= 1`, `1 <= 0` or `x >= 5` over 0..3);"),
              std::string::npos);
    EXPECT_NE(usage.find("0: \"+NO Solution:\" found before solving (an empty range, or a constraint `>` or `<` with nothing\n"
                         "left on either side once monomials with the coefficient 0 are dropped, as `0 > 0` or `0.x < 0`)"),
              std::string::npos);
    struct Case {
        const char* constraint;
        int         code;
    };
    const Case cases[] = {{"0 >= 1", 1}, {"1 <= 0", 1}, {"x >= 5", 1}, {"0 > 0", 0}, {"0.x < 0", 0}};
    support::TempDir dir("examples-e2e");
    for (const Case& c : cases) {
        std::ofstream(dir.file("c.txt")) << c.constraint << "\n";
        Outcome r = runDocumented("build/release/bin/tarvik c.txt 0 0 3", dir.path());
        EXPECT_EQ(r.out, "+NO Solution:\n") << c.constraint << r.err;
        EXPECT_EQ(r.code, c.code) << c.constraint;
    }
}

// quarm's example: the report names the module and the property and gives a model (quarm's own
// tests check the models it prints against the property).
TEST(Examples, QuarmFindsAModelOfThePeanoSum) {
    const std::string command =
        "build/release/bin/quarm -i examples/quarm/peano.maude -p examples/quarm/right-zero.prop -s Z3 --nCong -b 8";
    EXPECT_NE(usage.find("    " + command + "\n"), std::string::npos);
    EXPECT_NE(readme.find("    " + command + "\n"), std::string::npos);
    Outcome r = runDocumented(command, suite::sourceDir());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string frame = "\n\n\nModel Results\n\n\nSystem:\n\n" +
                              readFile(suite::sourceDir() / "examples" / "quarm" / "peano.maude") + "\n\nProperty:\n\n" +
                              readFile(suite::sourceDir() / "examples" / "quarm" / "right-zero.prop") +
                              "\n\nResults:\n\n\nDomains:\n\nN: |N\n\nFunction Interpretations:\n\n";
    EXPECT_TRUE(r.out.starts_with(frame)) << r.out;
    EXPECT_NE(r.out.find("\nPredicate Interpretations:\n\n"), std::string::npos) << r.out;
}

// What the documentation says of quarm's solver names: the three words it lists are taken as
// written, and the program's own name is refused with the message it quotes.
TEST(Examples, QuarmTakesTheDocumentedSolverNames) {
    const std::string refusal = "Error (Main): Only Sindral, Z3 and Yices solvers allowed.";
    EXPECT_NE(usage.find("`Sindrals` (sindralNIA, the default), `Z3` or `Yices`"), std::string::npos);
    EXPECT_NE(usage.find("(`sindralNIA`, `z3`, …) is refused with \"Error (Main): Only Sindral, Z3 and Yices solvers\nallowed.\""),
              std::string::npos);
    const std::string command =
        "build/release/bin/quarm -i examples/quarm/peano.maude -p examples/quarm/right-zero.prop --nCong -b 8 -s ";
    for (const char* name : {"Sindrals", "Z3", "Yices"}) {
        Outcome r = runDocumented(command + name, suite::sourceDir());
        EXPECT_EQ(r.code, 0) << name << r.err;
        EXPECT_NE(r.out.find("\nResults:\n"), std::string::npos) << name;
    }
    for (const char* name : {"sindralNIA", "z3"}) {
        Outcome r = runDocumented(command + name, suite::sourceDir());
        EXPECT_EQ(r.code, 1) << name;
        EXPECT_EQ(r.err, refusal + "\n") << name;
    }
}

// What the documentation says of module terms and conditions, on the module it describes: with
// every operator at 50, "s N + M = s (N + M)" is the loop s(N + M) -> s(N + M); the condition
// of "ceq" goes, so a loop found may be one the condition forbids (f(N) -> f(N) if N = s N never
// fires): the module with the ceq gets MAYBE, the same module without it NO.
TEST(Examples, ModulesAreReadAsDocumented) {
    EXPECT_NE(usage.find("`s N + M` reads as `s (N + M)`"), std::string::npos);
    EXPECT_NE(usage.find("`N * M + 0` reads as `(N * M) + 0`"), std::string::npos);
    EXPECT_NE(usage.find("conditional\nequations and rules (`ceq`, `crl`) are dropped"), std::string::npos);
    EXPECT_NE(usage.find("a module with a\nconditional sentence never gets NO"), std::string::npos);
    support::TempDir dir("examples-e2e");
    const std::string head = "fmod M is\n  sort Nat .\n  op 0 : -> Nat .\n  op s_ : Nat -> Nat .\n"
                             "  op _+_ : Nat Nat -> Nat .\n  op _*_ : Nat Nat -> Nat [prec 60] .\n"
                             "  op f : Nat -> Nat .\n  vars N M : Nat .\n  eq s N + M = s (N + M) .\n"
                             "  eq N * M + 0 = 0 .\n";
    std::ofstream(dir.file("m.maude")) << head << "  ceq f(N) = f(N) if N = s N .\nendfm\n";
    std::ofstream(dir.file("plain.maude")) << head << "endfm\n";
    Outcome r = runDocumented("build/release/bin/corvane -i m.maude", dir.path());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "MAYBE\n");
    Outcome plain = runDocumented("build/release/bin/corvane -i plain.maude", dir.path());
    EXPECT_EQ(plain.code, 0) << plain.err;
    EXPECT_TRUE(plain.out.starts_with("NO\n")) << plain.out;
    EXPECT_NE(plain.out.find("(RULES\nsu95(u95u43u95(N,M)) -> su95(u95u43u95(N,M))\n"
                             "u95u43u95(u95u42u95(N,M),num0) -> num0\n)"),
              std::string::npos)
        << plain.out;
    // A crl whose condition forbids the only loop: the rules without it loop, the module does not.
    std::ofstream(dir.file("crl.maude")) << "mod CRL is\n  sort S .\n  ops a b : -> S .\n  op f : S -> S .\n"
                                            "  var X : S .\n  crl f(X) => f(X) if X => a .\n  rl b => a .\nendm\n";
    Outcome crl = runDocumented("build/release/bin/corvane -i crl.maude", dir.path());
    EXPECT_EQ(crl.code, 0) << crl.err;
    EXPECT_EQ(crl.out, "MAYBE\n");
}

// Every file under examples/ is named by a command line of the documentation, and every such
// command runs as shown: the exit code of a normal run (docs/usage.md's table) and nothing on the
// error stream. The commands run in a copy of the examples folder, since tarvik writes beside
// its input.
TEST(Examples, EveryShippedExampleRunsAsDocumented) {
    std::set<std::string> commands;
    for (const std::string* doc : {&usage, &readme}) {
        std::istringstream lines(*doc);
        for (std::string line; std::getline(lines, line);) {
            for (std::size_t at = line.find("build/release/bin/"); at != std::string::npos;
                 at = line.find("build/release/bin/", at + 1)) {
                const bool quoted = at > 0 && line[at - 1] == '`';
                const bool block = line.find_first_not_of(' ') == at && at >= 4;
                if (!quoted && !block) continue;
                std::string command = line.substr(at, quoted ? line.find('`', at) - at : std::string::npos);
                if (command.find(" examples/") != std::string::npos) commands.insert(command);
            }
        }
    }
    const std::map<std::string, int> normalExit = {{"corvane", 0}, {"quarm", 0}, {"sindralNIA", 1}, {"tarvik", 1}};
    std::set<std::string> run;
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        std::istringstream words(command);
        std::string program;
        words >> program;
        program = program.substr(program.rfind('/') + 1);
        ASSERT_TRUE(normalExit.count(program));
        for (std::string w; words >> w;)
            if (w.starts_with("examples/")) run.insert(w);
        support::TempDir dir("examples-e2e");
        copyShippedExamples(dir.path());
        Outcome r = runDocumented(command, dir.path());
        EXPECT_EQ(r.code, normalExit.at(program)) << r.out;
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(r.out.empty());
    }
    const std::vector<std::string> shipped = shippedExamples(suite::sourceDir());
    EXPECT_GE(shipped.size(), 10u);
    for (const std::string& name : shipped)
        EXPECT_TRUE(run.count(name)) << name << " is shipped, but no command of the documentation runs it";
}

// The README's tarvik command, run in a tree (here a copy without git), leaves its benchmark
// files beside the example; they are not taken for shipped examples.
TEST(Examples, FilesTheDocumentedCommandsLeaveAreNotShipped) {
    support::TempDir dir("examples-e2e");
    copyShippedExamples(dir.path());
    fs::copy_file(suite::sourceDir() / ".gitignore", dir.file(".gitignore"));
    Outcome r = runDocumented("build/release/bin/tarvik examples/products.txt 0 0 3", dir.path());
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(fs::exists(dir.path() + "/examples/products.txt.dec"));
    EXPECT_TRUE(fs::exists(dir.path() + "/examples/products.txt.form"));
    EXPECT_EQ(shippedExamples(dir.path()), shippedExamples(suite::sourceDir()));
}

// The errors the documentation quotes, each as the program gives it: the text, the stream it is
// on and the exit code. Each case names the words of docs/usage.md that state it.
TEST(Examples, ErrorsAsDocumented) {
    struct Case {
        std::string command, input, out, err;
        int code;
        std::vector<std::string> documented;
    };
    const Case cases[] = {
        {"build/release/bin/sindralNIA", "(set-logic QF_LIA)(declare-fun x () Int)(assert (> (f x) 0))(check-sat)",
         "success\nsuccess\nProblem with sorts with application of f\nArguments are:\nx(1)  [sort:Int]\n", "", 1,
         {"prints \"Problem with sorts with application of\nNAME\", then \"Arguments are:\" and a line for each argument",
          "`(assert (> (f x) 0))` with `x`\ndeclared and `f` not gives \"x(1)  [sort:Int]\"), and ends the run with exit code 1",
          "1: the run ended normally (whatever the answers), or after \"Problem with sorts\nwith application of …\""}},
        {"build/release/bin/sindralNIA", "(set-logic QF_LIA)\n(foo)\n(check-sat)\n",
         "success\n\nSyntax error:: token 'foo' not expected at line 2!\n", "", 1,
         {"prints an empty line and \"Syntax error:: token 'foo' not\nexpected at line 2!\", and the run ends with exit code 1",
          "Both go to standard output"}},
        {"build/release/bin/tarvik bad.txt 0 0 3", "", "", "Error (tarvik): line 2: bad number \"2x\" in \"2x\"\n", 255,
         {"names the line on the error stream (\"Error\n(tarvik): line 2: bad number \"2x\" in \"2x\"\") and ends the run with code 255",
          "(\"Error (tarvik): …\", such as \"Error (tarvik): line 2: …\")"}},
        // The file is opened before the domain is read.
        {"build/release/bin/tarvik examples/products.txt 0 a b", "", "",
         "Error (tarvik): bad domain value \"a\"\nusage: tarvik FILE 0 LOW HIGH | tarvik FILE 1 VALUE... | tarvik FILE 2 "
         "LOW HIGH DEN\n", 255,
         {"`tarvik examples/products.txt 0 a b`: \"Error (tarvik): bad domain value \"a\"\" and the usage line"}},
        {"build/release/bin/tarvik f 0 a b", "", "Error a l'obrir el fitxer d'entrada: f\n", "", 255,
         {"the input file is opened first, so with no file f `tarvik f 0 a b` gives the open error"}},
        {"build/release/bin/tarvik examples/products.txt 0 0 2147483647", "", "",
         "Error (tarvik): splitting 1 product over 2147483648 values takes 4294967296 clauses; tarvik writes at most "
         "5000000: narrow the domain\n", 255,
         {"`tarvik examples/products.txt 0 0 2147483647` gives \"Error (tarvik): splitting 1 product over\n2147483648 "
          "values takes 4294967296 clauses; tarvik writes at most 5000000: narrow the domain\"",
          "Over 5,000,000 (about 200 MB of benchmark) the run is refused at once, nothing\nwritten, with one line on the "
          "error stream and exit code 255"}},
        {"build/release/bin/quarm -i nonexist.maude -p examples/quarm/right-zero.prop -s Z3", "", "",
         "nonexist.maude: No such file or directory\n", 1,
         {"a\nfile of `-i`, `-p` or `-c` that cannot be opened gets the system's message for it instead, such\n"
          "as \"nonexist.maude: No such file or directory\")",
          "\"FILE: No such file or directory\" for a file that cannot be opened"}},
        // The check over a product of two reals ends the run; the get-value after it is not read.
        {"build/release/bin/sindralNIA",
         "(set-logic QF_NIRA)(declare-fun x () Real)(declare-fun y () Real)(assert (> (* x y) 1))(check-sat)(get-value (x))",
         "success\nsuccess\nsuccess\nsuccess\nunknownReal\n", "", 0,
         {"prints \"unknownReal\" on a line of\nits own and ends the run with exit code 0: the check gives no answer of its own, and the commands\n"
          "after it are not read"}},
        // -c prints plain and innermost systems only: a context-sensitive one and a module are refused,
        // as --cops refuses the module.
        {"build/release/bin/corvane -c -i examples/nats.trs", "", "", "We expect a TRS.\n", 1,
         {"on any other problem (context-sensitive, conditional, outermost, with a `THEORY` or `PAIRS` section, a module) `-c` "
          "prints \"We expect a TRS.\" on the error stream and exits with code 1, as `--cops` does"}},
        {"build/release/bin/corvane -c -i examples/booleans.maude", "", "", "We expect a TRS.\n", 1, {}},
        {"build/release/bin/corvane --cops -i examples/booleans.maude", "", "", "We expect a TRS.\n", 1,
         {"a plain, innermost or context-sensitive system of a TPDB file; any other problem gets \"We expect a TRS.\" on the "
          "error stream and exit code 1"}},
        {"build/release/bin/corvane -t 1.5 -i examples/booleans.trs", "", "", "Error (CLI): Can't parse timeout arg\n\n", 1,
         {"(`-t 1.5`, `-t +1`: \"Error (CLI): Can't parse timeout arg\" and an empty line on the error stream, exit code 1)"}},
        {"build/release/bin/corvane -t +1 -i examples/booleans.trs", "", "", "Error (CLI): Can't parse timeout arg\n\n", 1, {}},
    };
    support::TempDir dir("examples-e2e");
    copyShippedExamples(dir.path());
    std::ofstream(dir.file("bad.txt")) << "x >= 1\n2x >= 1\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " < " + c.input);
        for (const std::string& words : c.documented) EXPECT_NE(usage.find(words), std::string::npos) << words;
        Outcome r = runDocumented(c.command, dir.path(), c.input);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.code, c.code);
    }
    EXPECT_NE(readme.find("A product of two real unknowns gets no answer: at its check\n  `sindralNIA` prints \"unknownReal\" "
                          "and ends the run (exit code 0), so the commands after it are\n  not answered"),
              std::string::npos);

    // tarvik whose solver cannot decide: tarvik and its script copied into a folder of their own,
    // where the script finds beside it a solver that answers "unknown" to everything.
    EXPECT_NE(usage.find("the script answers nothing: `tarvik` prints nothing on standard\noutput, the script's line is on the "
                         "error stream (\"callyices.sh: sindralNIA did not decide the\nbenchmark (unknown)\""),
              std::string::npos);
    EXPECT_NE(usage.find("and the exit code is 1, as after any\nrun of the script"), std::string::npos);
    support::TempDir tools("examples-e2e");
    fs::copy_file(fs::path(SUITE_BIN_DIR) / "tarvik", tools.file("tarvik"));
    fs::copy_file(fs::path(SUITE_BIN_DIR) / "callyices", tools.file("callyices.sh"));
    std::ofstream(tools.file("sindralNIA")) << "#!/bin/sh\necho unknown\n";
    for (const char* name : {"tarvik", "callyices.sh", "sindralNIA"})
        fs::permissions(tools.file(name), fs::perms::owner_all);
    Outcome undecided = runAt(tools.file("tarvik"), {"examples/products.txt", "0", "0", "3"}, dir.path());
    EXPECT_EQ(undecided.out, "");
    EXPECT_EQ(undecided.err, "callyices.sh: sindralNIA did not decide the benchmark (unknown)\n");
    EXPECT_EQ(undecided.code, 1);

    // quarm's own usage text shows two of the three solver names it takes.
    EXPECT_NE(usage.find("`quarm -h` shows the option as `-s Sindrals/Z3`, but `Yices` is taken\ntoo"), std::string::npos);
    Outcome help = runDocumented("build/release/bin/quarm -h", dir.path());
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out, "");
    EXPECT_NE(help.err.find("\n  -s Sindrals/Z3           --solver=Sindrals/Z3 "), std::string::npos) << help.err;
}

// What the documentation says of time limits of 0 and of the module openings each reader takes.
TEST(Examples, LimitsOfZeroAndModuleOpeningsAsDocumented) {
    EXPECT_NE(usage.find("`-t 0` sets no limit"), std::string::npos);
    EXPECT_NE(usage.find("`-tlimit 0` sets no limit"), std::string::npos);
    EXPECT_NE(usage.find("a negative value answers every check \"unknown\" at once"), std::string::npos);
    Outcome corvane = runDocumented("build/release/bin/corvane -t 0 -i examples/booleans.trs", suite::sourceDir());
    EXPECT_EQ(corvane.code, 0) << corvane.err;
    EXPECT_TRUE(corvane.out.starts_with("YES\n")) << corvane.out;
    const std::string party = readFile(suite::sourceDir() / "examples" / "party.smt2");
    Outcome unlimited = runDocumented("build/release/bin/sindralNIA -tlimit 0", suite::sourceDir(), party);
    EXPECT_EQ(unlimited.out, "sat\n(\n( ann true )\n( bob true )\n( cid false )\n)\nunsat\n");
    // The script's own limit counts only without another -tlimit.
    const std::string limited = "(set-option :reproducible-resource-limit 7)(get-option :reproducible-resource-limit)";
    EXPECT_EQ(runDocumented("build/release/bin/sindralNIA -tlimit 0", suite::sourceDir(), limited).out, "success\n7\n");
    EXPECT_EQ(runDocumented("build/release/bin/sindralNIA -tlimit 5", suite::sourceDir(), limited).out, "success\n5\n");
    // corvane's -t counts by its low 32 bits: -1 and 2^32 set no limit the run could reach.
    EXPECT_NE(usage.find("Its low 32 bits count, as an unsigned number of seconds: `-t 0` sets no limit: the run takes as long "
                         "as it needs; a negative value from -1 to -2147483648 comes to 68 years or more, so it sets no limit "
                         "in practice; 4294967296 is 0 again, and 4294967297 one second"),
              std::string::npos);
    for (const char* limit : {"-1", "4294967296", "0x100"}) {
        Outcome r = runDocumented("build/release/bin/corvane -t " + std::string(limit) + " -i examples/booleans.trs",
                                  suite::sourceDir());
        EXPECT_EQ(r.code, 0) << limit << r.err;
        EXPECT_TRUE(r.out.starts_with("YES\n")) << limit << r.out;
    }
    Outcome negative = runDocumented("build/release/bin/sindralNIA -tlimit -1", suite::sourceDir(),
                                     "(set-logic QF_LIA)(declare-const x Int)(assert (> x 0))(check-sat)");
    EXPECT_EQ(negative.out, "success\nsuccess\nsuccess\nunknown\n");

    // Without -tlimit the default of 20 overrides the script's limit as well.
    EXPECT_NE(usage.find("The script's limit counts only with `-tlimit 0`: any other `-tlimit`, and the default of 20 when "
                         "there is no `-tlimit` at all, overrides it;"),
              std::string::npos);
    EXPECT_EQ(runDocumented("build/release/bin/sindralNIA", suite::sourceDir(), limited).out, "success\n20\n");

    EXPECT_NE(usage.find("opened by `fmod` or `th` is refused"), std::string::npos);
    // quarm takes "***(" for a comment to the end of its line: the second line of the block
    // comment that opens booleans.maude is read as module text.
    EXPECT_NE(usage.find("quarm reads `***(` as a comment to the\nend of its line only, so a block comment over two "
                         "lines is module text from its second line on,\nrefused there: for examples/booleans.maude, "
                         "\"Error (CLI): (line 2, column 6):\" and \"unexpected\n\"d\"\" on the next line"),
              std::string::npos);
    Outcome comment = runDocumented("build/release/bin/quarm -i examples/booleans.maude -p examples/quarm/right-zero.prop -s Z3",
                                    suite::sourceDir());
    EXPECT_EQ(comment.code, 1);
    EXPECT_TRUE(comment.err.starts_with("Error (CLI): (line 2, column 6):\nunexpected \"d\"\n")) << comment.err;
    Outcome corvaneReads = runDocumented("build/release/bin/corvane -i examples/booleans.maude", suite::sourceDir());
    EXPECT_EQ(corvaneReads.code, 0) << corvaneReads.err;
    EXPECT_TRUE(corvaneReads.out.starts_with("YES\n")) << corvaneReads.out;
    EXPECT_NE(usage.find("opened by `fmod`, `mod` or `obj`"), std::string::npos);
    support::TempDir dir("examples-e2e");
    std::ofstream(dir.file("p.prop")) << "a -> a\n";
    for (const char* opening : {"fmod M is\n  sort S .\n  op a : -> S .\nendfm\n", "th M is\n  sort S .\n  op a : -> S .\nendth\n"}) {
        std::ofstream(dir.file("m.maude")) << opening;
        Outcome quarm = runDocumented("build/release/bin/quarm -i m.maude -p p.prop -s Z3", dir.path());
        EXPECT_EQ(quarm.code, 1) << opening;
        EXPECT_NE(quarm.err.find("expecting white space, \"obj\" or \"mod\""), std::string::npos) << quarm.err;
    }
    for (const char* opening : {"fmod M is\n  sort S .\n  op a : -> S .\nendfm\n", "obj M is\n  sort S .\n  op a : -> S .\nendo\n",
                                "mod M is\n  sort S .\n  op a : -> S .\nendm\n"}) {
        std::ofstream(dir.file("m.maude")) << opening;
        Outcome read = runDocumented("build/release/bin/corvane -i m.maude", dir.path());
        EXPECT_EQ(read.code, 0) << opening << read.err;
        EXPECT_TRUE(read.out.starts_with("YES\n")) << opening << read.out;
    }
}

// The loops corvane looks for and the remark of a relative problem, on the systems the
// documentation names: each of them loops, so a NO is right wherever one is given; the MAYBEs are
// the loops it does not look for, and the NOs it withholds where a rule is weak.
TEST(Examples, LoopsAndWeakRulesAsDocumented) {
    const std::string withheld = "MAYBE\n\nThe rules, the weak ones (->=) read as ordinary rules, do not terminate.\n"
                                 "Relative termination is neither proved nor refuted.\n";
    struct Case {
        std::string rules, answer;  // The answer: "NO" (the proof's first line), or the whole output.
        std::string strategy;
    };
    const Case cases[] = {
        {"f(x) -> f(s(x))", "NO"},            // One pair on its own.
        {"f(a) -> g(a)\ng(a) -> f(a)", "NO"},  // A ground cycle through two pairs.
        {"f(a) -> g(a)\ng(a) ->= f(a)", withheld},
        {"f(x) -> g(y)", "NO"},               // A variable the left side lacks.
        {"f(x) ->= g(y)", withheld},
        {"f(x) -> g(x)\ng(x) -> f(x)", "MAYBE\n"},  // Two pairs with variables: not looked for.
        {"f(x) -> g(x)\ng(x) ->= f(x)", "MAYBE\n"},
        {"f(x) -> f(x)", "MAYBE\n", "(STRATEGY INNERMOST)\n"},  // Innermost: no loop looked for.
    };
    for (const char* words :
         {"`f(x) -> g(x)` with `g(x) ->= f(x)` gets a bare MAYBE", "Where the prover has shown that all the rules\ntogether do not terminate",
          "(`f(x) -> f(s(x))` gives the pair `F(x) -> F(s(x))`)", "until the term it started from comes back (`f(a) -> g(a)`,\n  `g(a) -> f(a)`)",
          "lacks (`f(x) -> g(y)`)", "the rules\n`f(x) -> g(x)` and `g(x) -> f(x)` loop through two pairs with variables",
          "innermost ones (`STRATEGY INNERMOST`) not at all"})
        EXPECT_NE(usage.find(words), std::string::npos) << words;
    EXPECT_NE(usage.find("`corvane` prints\n\n" + indented(withheld)), std::string::npos) << "docs/usage.md shows another remark";
    support::TempDir dir("examples-e2e");
    std::vector<std::future<Outcome>> runs;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "p" + std::to_string(i) + ".trs";
        std::ofstream(dir.file(name)) << "(VAR x y)\n(RULES\n" << cases[i].rules << "\n)\n" << cases[i].strategy;
        runs.push_back(std::async(std::launch::async, [&dir, name] {
            return runDocumented("build/release/bin/corvane -i " + name, dir.path());
        }));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Outcome r = runs[i].get();
        EXPECT_EQ(r.code, 0) << c.rules << r.err;
        EXPECT_EQ(r.err, "") << c.rules;
        if (c.answer == "NO") {
            EXPECT_TRUE(r.out.starts_with("NO\n\nProblem 1: ")) << c.rules << r.out;
            EXPECT_TRUE(r.out.ends_with("\nThe problem is infinite.\n")) << c.rules << r.out;
        } else {
            EXPECT_EQ(r.out, c.answer) << c.rules;
        }
    }
}

// A signal ends every program by that same signal (a shell's 130 and 143), with nothing printed.
// Each run is caught at work: it reads its input from a pipe that nothing is written to, and the
// signal is sent once it has opened that pipe. The runs get the signals' default handling, as a
// program started from a terminal does, whatever this test inherited.
TEST(Examples, SignalsEndEveryProgramAsDocumented) {
    EXPECT_NE(usage.find("SIGINT, SIGTERM, SIGHUP and SIGQUIT end each of the four programs by that same\nsignal"),
              std::string::npos);
    EXPECT_NE(usage.find("130 after SIGINT (Ctrl-C), 143 after SIGTERM. Nothing is printed then"), std::string::npos);
    support::TempDir dir("examples-e2e");
    const std::string pipe = dir.file("input");
    const std::string ex = (suite::sourceDir() / "examples").string();
    const std::map<std::string, std::vector<std::string>> runs = {
        {"corvane", {"-i", pipe}},
        {"sindralNIA", {"-file", pipe}},
        {"tarvik", {pipe, "0", "0", "3"}},
        {"quarm", {"-i", pipe, "-p", ex + "/quarm/right-zero.prop", "-s", "Z3"}},
    };
    const std::string tmpdir = "TMPDIR=" + dir.path();
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.push_back(*e);
    env.push_back(const_cast<char*>(tmpdir.c_str()));
    env.push_back(nullptr);
    for (const auto& [name, args] : runs) {
        for (int sig : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(name + " sent " + strsignal(sig));
            ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
            const std::string program = std::string(SUITE_BIN_DIR) + "/" + name;
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            posix_spawn_file_actions_t files;
            posix_spawn_file_actions_init(&files);
            posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
            const std::string out = dir.file("out"), err = dir.file("err");
            posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawnattr_t attr;
            posix_spawnattr_init(&attr);
            sigset_t none, defaults;
            sigemptyset(&none);
            sigemptyset(&defaults);
            for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, s);
            posix_spawnattr_setsigmask(&attr, &none);
            posix_spawnattr_setsigdefault(&attr, &defaults);
            posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
            pid_t pid = -1;
            const int spawned = ::posix_spawn(&pid, program.c_str(), &files, &attr, argv.data(), env.data());
            posix_spawn_file_actions_destroy(&files);
            posix_spawnattr_destroy(&attr);
            ASSERT_EQ(spawned, 0) << std::strerror(spawned);
            // The writing end opens once the program has opened the reading one.
            int writer = -1, status = 0;
            bool ended = false;
            for (int tries = 0; tries < 60000 && writer < 0 && !ended; ++tries) {
                writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer < 0) {
                    ended = ::waitpid(pid, &status, WNOHANG) == pid;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            if (!ended) {
                EXPECT_GE(writer, 0) << "the program did not open its input";
                ::kill(pid, sig);
                ::waitpid(pid, &status, 0);
            }
            if (writer >= 0) ::close(writer);
            ::unlink(pipe.c_str());
            const bool bySignal = WIFSIGNALED(status) && WTERMSIG(status) == sig;
            EXPECT_TRUE(bySignal) << "ended by " << (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                                                       : "signal " + std::to_string(WTERMSIG(status)));
            EXPECT_EQ(readFile(out), "");
            EXPECT_EQ(readFile(err), "");
        }
    }
    // Nothing of the runs is left in their TMPDIR.
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"err", "out"}));
}

// make demo and make test take the number of jobs from JOBS, as the README says.
TEST(Examples, MakeTakesTheJobsTheReadmeNames) {
    EXPECT_NE(readme.find("give the number with\n`JOBS`, on the command line (`make demo JOBS=4`, `make test JOBS=4`) or in the environment"),
              std::string::npos);
    support::RunOptions options;
    options.errorOutput = support::Sink::capture();
    options.tempPrefix = "examples-e2e";
    for (const char* target : {"demo", "test"}) {
        const std::vector<std::string> args = {"-n", "-C", suite::sourceDir().string(), target, "JOBS=3"};
        support::ProcessResult r = support::runProcess("make", args, options);
        ASSERT_TRUE(r.succeeded()) << target << r.errorOutput;
        EXPECT_NE(r.output.find("cmake --build --preset release -j 3"), std::string::npos) << target << r.output;
        if (std::string(target) == "test") {
            EXPECT_NE(r.output.find("ctest --preset release -j 3"), std::string::npos) << r.output;
        }
    }
}

}  // namespace
