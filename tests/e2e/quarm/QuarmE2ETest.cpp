// quarm end to end. The models it prints are read back from the report and checked by brute
// force over a box of integer points: every domain is non-empty, every symbol maps its argument
// domains into its result domain, subsorts lie inside their supersorts, every rule is a step of
// the printed "->" relation and the property holds. A property without a model gives the
// "Unable to find a model." form; option and input errors give their exact texts. A run that
// reaches the heap cap ends with its one line, and one whose solver overruns -t with the time-out
// report, leaving no process and no temporary behind.

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "suite/Children.hpp"
#include "suite/ModuleLayouts.hpp"
#include "suite/Z3.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace {

const std::string exe = QUARM_EXE;
const std::string examples = EXAMPLES_DIR;
const std::string data = QUARM_DATA_DIR;
const std::string work = QUARM_WORK_DIR;

struct Outcome {
    int code = -1;
    std::string out, err;
};

// The runs with z3 give it -t 200: its limit is wall-clock time, and on a loaded machine its
// searches here took up to 16 s of the 60 they were once given. Far below the guard of 240 s.
Outcome quarm(const std::vector<std::string>& args, const std::string& program = exe) {
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(240);
    options.errorOutput = support::Sink::capture();
    options.tempPrefix = "quarm-e2e";
    auto r = support::runProcess(program, args, options);
    return {r.exitCode, r.output, r.errorOutput};
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---------------------------------------------------------------------------------------------
// The printed model, read back

using Int = long long;

// A linear polynomial over the argument variables x_i_1:S, as the report prints it.
struct Linear {
    Int constant = 0;
    std::map<int, Int> coefficients;  // Argument position (from 1) to coefficient.
    Int at(const std::vector<Int>& args) const {
        Int v = constant;
        for (const auto& [i, c] : coefficients) v += c * args.at(static_cast<std::size_t>(i - 1));
        return v;
    }
};

Linear readLinear(const std::string& text) {
    Linear l;
    std::istringstream in(text);
    std::string token;
    Int sign = 1;
    static const std::regex monomial(R"(^(?:(\d+)\.)?x_(\d+)_1:\w+$)");
    while (in >> token) {
        if (token == "+") sign = 1;
        else if (token == "-") sign = -1;
        else {
            std::smatch m;
            if (std::regex_match(token, m, monomial)) {
                Int k = m[1].matched ? std::stoll(m[1]) : 1;
                l.coefficients[std::stoi(m[2])] += sign * k;
            } else {
                l.constant += sign * std::stoll(token);
            }
            sign = 1;
        }
    }
    return l;
}

struct Domain {
    std::optional<Int> lower, upper;
    bool empty = false;
    bool contains(Int v) const { return !empty && (!lower || v >= *lower) && (!upper || v <= *upper); }
};

// "|N", "|Z", "-|N", "|N \ {0, 1}", "|N U {-2, -1}", "-|N U {1, 2}", "-|N \ {-1, 0}", "{1 , 2}", "{}".
Domain readDomain(const std::string& text) {
    std::vector<Int> listed;
    static const std::regex number(R"(-?\d+)");
    auto brace = text.find('{');
    if (brace != std::string::npos) {
        std::string set = text.substr(brace);
        for (auto it = std::sregex_iterator(set.begin(), set.end(), number); it != std::sregex_iterator(); ++it) listed.push_back(std::stoll(it->str()));
    }
    Domain d;
    if (text.rfind("{", 0) == 0) {
        if (listed.empty()) d.empty = true;
        else d.lower = listed.front(), d.upper = listed.back();
    } else if (text.rfind("-|N", 0) == 0) {
        d.upper = 0;
        if (text.find(" U ") != std::string::npos) d.upper = listed.back();
        if (text.find(" \\ ") != std::string::npos) d.upper = listed.front() - 1;
    } else if (text.rfind("|N", 0) == 0) {
        d.lower = 0;
        if (text.find(" U ") != std::string::npos) d.lower = listed.front();
        if (text.find(" \\ ") != std::string::npos) d.lower = listed.back() + 1;
    } else if (text != "|Z") {
        ADD_FAILURE() << "not a domain of one variable: " << text;
    }
    return d;
}

// A comparison between two linear polynomials: ">=", ">" or "=".
struct Comparison {
    Linear left, right;
    std::string op;
    bool holds(const std::vector<Int>& args) const {
        Int l = left.at(args), r = right.at(args);
        return op == ">=" ? l >= r : op == ">" ? l > r : l == r;
    }
};

struct Model {
    std::map<std::string, Domain> domains;
    std::map<std::string, Linear> functions;       // "s(_)/N", "_+_/N,N", "0/".
    std::map<std::string, Comparison> predicates;  // "_->_/N,N".
};

// The symbol text with its variables replaced by "_", and the sorts of the variables.
std::string keyOf(const std::string& symbolText) {
    static const std::regex variable(R"(x_\d+_1:(\w+))");
    std::string sorts, name;
    std::string rest = symbolText;
    std::smatch m;
    while (std::regex_search(rest, m, variable)) {
        name += m.prefix().str() + "_";
        sorts += (sorts.empty() ? "" : ",") + m[1].str();
        rest = m.suffix().str();
    }
    name += rest;
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name + "/" + sorts;
}

Model readModel(const std::string& out) {
    Model model;
    std::istringstream in(out);
    std::string line, section;
    static const std::regex function(R"(^\|\[(.*)\]\| = (.*)$)");
    static const std::regex predicate(R"(^(.*) <=> \((.*) (>=|>|=) (.*)\)$)");
    while (std::getline(in, line)) {
        if (line == "Domains:" || line == "Function Interpretations:" || line == "Predicate Interpretations:") {
            section = line;
            continue;
        }
        if (line.empty() || line == "Empty.") continue;
        std::smatch m;
        if (section == "Domains:") {
            auto colon = line.find(": ");
            model.domains[line.substr(0, colon)] = readDomain(line.substr(colon + 2));
        } else if (section == "Function Interpretations:" && std::regex_match(line, m, function)) {
            model.functions[keyOf(m[1])] = readLinear(m[2]);
        } else if (section == "Predicate Interpretations:" && std::regex_match(line, m, predicate)) {
            model.predicates[keyOf(m[1])] = Comparison{readLinear(m[2]), readLinear(m[4]), m[3]};
        } else if (!section.empty()) {
            ADD_FAILURE() << "unread report line: " << line;
        }
    }
    return model;
}

// The points of a domain inside the box [-8, 8].
std::vector<Int> points(const Domain& d) {
    std::vector<Int> out;
    for (Int v = -8; v <= 8; ++v)
        if (d.contains(v)) out.push_back(v);
    return out;
}

const std::string header = "\n\n\nModel Results\n\n\nSystem:\n\n";

// ---------------------------------------------------------------------------------------------

// The model of right-zero.prop for peano.maude, checked by brute force; the same with the sort
// N renamed.
void expectPeanoRightZero(const Outcome& r, const std::string& sort = "N", const std::string& module = readFile(examples + "/peano.maude"),
                          const std::string& property = readFile(examples + "/right-zero.prop")) {
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string frame = header + module + "\n\nProperty:\n\n" + property + "\n\nResults:\n\n\nDomains:\n\n";
    ASSERT_EQ(r.out.substr(0, frame.size()), frame);
    Model m = readModel(r.out);
    const auto D = points(m.domains.at(sort));
    ASSERT_FALSE(D.empty());
    auto in = [&](Int v) { return m.domains.at(sort).contains(v); };
    const auto& zero = m.functions.at("0/");
    const auto& s = m.functions.at("s(_)/" + sort);
    const auto& plus = m.functions.at("_++_/" + sort + "," + sort);
    const auto& step = m.predicates.at("_->_/" + sort + "," + sort);
    const auto& steps = m.predicates.at("_->*_/" + sort + "," + sort);
    auto S = [&](Int x) { return s.at({x}); };
    auto P = [&](Int x, Int y) { return plus.at({x, y}); };
    Int z = zero.at({});
    EXPECT_TRUE(in(z));
    for (Int x : D) {
        EXPECT_TRUE(in(S(x))) << x;
        EXPECT_TRUE(steps.holds({P(x, z), x})) << "property at " << x;  // x ++ 0 ->* x
        EXPECT_TRUE(step.holds({P(z, x), x})) << "0 + Y -> Y at " << x;
        for (Int y : D) {
            EXPECT_TRUE(in(P(x, y))) << x << " " << y;
            EXPECT_TRUE(step.holds({P(S(x), y), S(P(x, y))})) << "s(X) + Y -> s(X + Y) at " << x << " " << y;
        }
    }
}

TEST(QuarmModels, PeanoAdditionHasRightZero) {
    const std::string peano = examples + "/peano.maude", prop = examples + "/right-zero.prop";
    {
        SCOPED_TRACE("z3");
        expectPeanoRightZero(quarm({"-i", peano, "-p", prop, "-s", "Z3", "-t", "200", "--nCong", "-b", "8"}));
    }
    {
        // sindralNIA's own nonlinear solving, congruence included.
        SCOPED_TRACE("sindralNIA");
        expectPeanoRightZero(quarm({"-i", peano, "-p", prop, "-s", "Sindrals", "-t", "60", "-b", "8"}));
    }
    {
        // The default solver without a bound on the coefficients: its windows must not chase one
        // coefficient outwards while the others stay put.
        SCOPED_TRACE("default solver, no bound");
        expectPeanoRightZero(quarm({"-i", peano, "-p", prop, "-t", "120"}));
    }
}

// A sort of the module named like a sort of the predefined modules is never taken for that one:
// with the predefined modules the clash is an error that names it; without them the module's
// own Nat gets its own model, with its relations over Nat.
TEST(QuarmModels, ASortNamedLikeAPredefinedOne) {
    std::string module = readFile(examples + "/peano.maude"), property = readFile(examples + "/right-zero.prop");
    module = std::regex_replace(module, std::regex(R"(\bN\b)"), "Nat");
    property = std::regex_replace(property, std::regex(R"(:N\b)"), ":Nat");
    support::TempFile moduleFile("quarm-e2e-", ".maude"), propertyFile("quarm-e2e-", ".prop");
    moduleFile.write(module);
    moduleFile.close();
    propertyFile.write(property);
    propertyFile.close();
    const std::vector<std::string> args = {"-i", moduleFile.path(), "-p", propertyFile.path(), "-s", "Z3", "-t", "200", "--nCong", "-b", "8"};
    Outcome clash = quarm(args);
    EXPECT_EQ(clash.code, 1);
    EXPECT_EQ(clash.out, "\n\n");
    EXPECT_EQ(clash.err, "Error (Parser): The module declares the sort Nat, which the predefined modules declare: rename it, or leave "
                         "the predefined modules out with --remPredMods.\n");
    std::vector<std::string> without = args;
    without.push_back("--remPredMods");
    Outcome own = quarm(without);
    expectPeanoRightZero(own, "Nat", module, property);
    EXPECT_EQ(own.out.find(":Int"), std::string::npos) << own.out;
}

// Without the predefined modules a module's own Nat or Int has a domain of its own, not the
// predefined |N or |Z: a property that no two elements are a step apart needs a domain of one
// point, which the run finds whatever the sort is named (it answered "unsatisfiable" for Nat and
// Int, where the same module with the sort named N has the model).
class QuarmOwnNumberSort : public ::testing::TestWithParam<std::string> {};

TEST_P(QuarmOwnNumberSort, HasADomainOfItsOwn) {
    const std::string sort = GetParam();
    const std::string module = "mod M is\n  sort " + sort + " .\n  op 0 : -> " + sort + " .\n  op s : " + sort + " -> " + sort +
                               " .\nendm\n";
    const std::string property = "~ (x:" + sort + " -> y:" + sort + ")\n";
    support::TempFile moduleFile("quarm-e2e-", ".maude"), propertyFile("quarm-e2e-", ".prop");
    moduleFile.write(module);
    moduleFile.close();
    propertyFile.write(property);
    propertyFile.close();
    Outcome r = quarm({"-i", moduleFile.path(), "-p", propertyFile.path(), "-s", "Z3", "-t", "200", "-b", "2", "--remPredMods"});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.out.find("Unable to find a model."), std::string::npos) << r.out;
    Model m = readModel(r.out);
    const Domain& d = m.domains.at(sort);
    const auto D = points(d);
    ASSERT_FALSE(D.empty()) << r.out;
    const auto& step = m.predicates.at("_->_/" + sort + "," + sort);
    const auto& s = m.functions.at("s(_)/" + sort);
    EXPECT_TRUE(d.contains(m.functions.at("0/").at({})));
    for (Int x : D) {
        EXPECT_TRUE(d.contains(s.at({x}))) << x;
        for (Int y : D) EXPECT_FALSE(step.holds({x, y})) << "property at " << x << " " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Sorts, QuarmOwnNumberSort, ::testing::Values("N", "Nat", "Int"));

TEST(QuarmModels, ReversedListsWithASubsort) {
    Outcome r = quarm({"-i", examples + "/lists.maude", "-p", examples + "/lists.prop", "-s", "Z3", "-t", "200", "--nCong"});
    ASSERT_EQ(r.code, 0) << r.err;
    Model m = readModel(r.out);
    const Domain& elem = m.domains.at("Elem");
    const Domain& list = m.domains.at("List");
    ASSERT_FALSE(points(elem).empty());
    for (Int e : points(elem)) EXPECT_TRUE(list.contains(e)) << "Elem below List at " << e;
    const auto& rev = m.functions.at("rev(_)/List");
    const auto& cat = m.functions.at("_;_/List,List");
    const auto& step = m.predicates.at("_->_/List,List");
    const auto& steps = m.predicates.at("_->*_/List,List");
    Int nil = m.functions.at("nil/").at({}), a = m.functions.at("a/").at({});
    EXPECT_TRUE(list.contains(nil));
    EXPECT_TRUE(elem.contains(a));
    EXPECT_TRUE(step.holds({rev.at({nil}), nil}));
    for (Int l : points(list)) {
        EXPECT_TRUE(list.contains(rev.at({l})));
        EXPECT_TRUE(steps.holds({rev.at({l}), l}));
        for (Int k : points(list)) {
            Int lk = cat.at({l, k});
            EXPECT_TRUE(list.contains(lk));
            EXPECT_TRUE(step.holds({rev.at({lk}), cat.at({rev.at({k}), rev.at({l})})}));
            EXPECT_TRUE(steps.holds({rev.at({lk}), cat.at({rev.at({k}), rev.at({l})})}));
        }
    }
}

TEST(QuarmModels, ConditionalEquationsOfAnObjModule) {
    Outcome r = quarm({"-i", examples + "/even.obj", "-p", examples + "/even.prop", "-s", "Z3", "-t", "200", "--nCong", "-b", "8",
                       "--remPredMods"});
    ASSERT_EQ(r.code, 0) << r.err;
    Model m = readModel(r.out);
    const Domain& nat = m.domains.at("Nat");
    const Domain& truth = m.domains.at("Truth");
    ASSERT_FALSE(points(nat).empty());
    ASSERT_FALSE(points(truth).empty());
    const auto& even = m.functions.at("even(_)/Nat");
    const auto& s = m.functions.at("s(_)/Nat");
    Int zero = m.functions.at("0/").at({}), tt = m.functions.at("tt/").at({}), ff = m.functions.at("ff/").at({});
    const auto& step = m.predicates.at("_->_/Truth,Truth");
    const auto& steps = m.predicates.at("_->*_/Truth,Truth");
    EXPECT_TRUE(nat.contains(zero));
    EXPECT_TRUE(truth.contains(tt));
    EXPECT_TRUE(truth.contains(ff));
    EXPECT_TRUE(step.holds({even.at({zero}), tt}));  // even(0) -> tt
    for (Int x : points(nat)) {
        EXPECT_TRUE(nat.contains(s.at({x})));
        EXPECT_TRUE(truth.contains(even.at({x})));
        EXPECT_TRUE(steps.holds({even.at({x}), tt})) << "property at " << x;
        // even(s(s(X))) -> tt if even(X) ->* tt
        if (steps.holds({even.at({x}), tt})) {
            EXPECT_TRUE(step.holds({even.at({s.at({s.at({x})})}), tt})) << x;
        }
    }
}

TEST(QuarmReports, NoModelAndGeneratedInterpretations) {
    Outcome r = quarm({"-i", examples + "/peano.maude", "-p", examples + "/irreflexive-step.prop", "-s", "Z3", "-t", "200"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, header + readFile(examples + "/peano.maude") + "\n\nProperty:\n\n" + readFile(examples + "/irreflexive-step.prop") +
                         "\n\nResults:\n\n\nUnable to find a model. Reason: the problem is unsatisfiable in the domain of |N.\n");
    // With --conf the sections come whatever the answer, without the frame.
    Outcome c = quarm({"-i", examples + "/peano.maude", "-p", examples + "/irreflexive-step.prop", "-s", "Z3", "--conf", "--nRefl",
                   "--nTran", "--nCong"});
    EXPECT_EQ(c.code, 0) << c.err;
    EXPECT_EQ(c.out.find("Model Results"), std::string::npos);
    EXPECT_EQ(c.out.substr(0, 13), "\n\n\nDomains:\n\n");
    EXPECT_NE(c.out.find("\nFunction Interpretations:\n\n|["), std::string::npos) << c.out;
    // The open coefficients stay in the texts; the property's one relation is the only predicate.
    EXPECT_NE(c.out.find("\n|[0]| = f"), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("\nPredicate Interpretations:\n\n x_1_1:N -> x_2_1:N <=> (x_1_1:N >= delta_0 + x_2_1:N)\n"), std::string::npos) << c.out;
}

TEST(QuarmReports, PresetsEchoAndFailures) {
    support::TempFile presets("quarm-e2e-", ".conf");
    presets.write("set [ns_s=2] and [nf_f=-1]\n");
    presets.close();
    support::TempFile bad("quarm-e2e-", ".prop");
    bad.write("x:N + ");
    bad.close();
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out, err;
    };
    const std::string peano = examples + "/peano.maude", prop = examples + "/right-zero.prop";
    const std::vector<Case> cases = {
        {{"-i", peano, "-p", prop, "-s", "sindrals"}, 1, "\n\n", "Error (Main): Only Sindral, Z3 and Yices solvers allowed.\n"},
        {{"-i", peano, "-p", bad.path(), "-s", "Sindral"}, 1, "\n\n", "Error (Main): Only Sindral, Z3 and Yices solvers allowed.\n"},
        {{"-i", peano, "-p", bad.path()}, 1, "\n\n", "Error (Main): (line 1, column 7):\nunexpected end of input\nexpecting \"(\", \"true\", \"false\", identifier, natural, \"+\" or \"-\"\n"},
        {{"-i", peano, "-p", prop, "-x", "gre"}, 1, "\n\n", "Error (Main): Arrows can only be interpreted as GRE, GR, EQU or AUTO.\n"},
        {{"-i", peano, "-p", prop, "-c", presets.path(), "-s", "none"}, 1, "set [ns_s=2] and [nf_f=-1]\n\n(\"ns_s\", 2)(\"nf_f\", -1)\n",
         "Error (Main): Only Sindral, Z3 and Yices solvers allowed.\n"},
        {{"-i", examples + "/right-zero.prop", "-p", prop}, 1, "\n\n", "Error (CLI): File Extension not supported\n"},
        {{"-p", prop}, 1, "", "use -i option to set input\n\n"},
        {{"-i", peano}, 1, "", "use -p option to set property\n\n"},
    };
    for (const auto& c : cases) {
        Outcome r = quarm(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[1];
        EXPECT_EQ(r.out, c.out) << c.args[1];
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args[1];
    }
}

// A solver that fails, is killed or answers what cannot be read leaves the question open: the
// run ends with an error that says so (exit code 1), never with "Unable to find a model.". The
// solvers here are small scripts in the place of the real ones, first on PATH.
TEST(QuarmReports, SolverFailuresAreErrorsOfTheRun) {
    support::TempDir bin("quarm-e2e-bin");
    auto solver = [&](const std::string& name, const std::string& body) {
        std::ofstream(bin.file(name)) << "#!/bin/sh\n" << body << "\n";
        chmod(bin.file(name).c_str(), 0700);
    };
    struct Case {
        std::string solver, body, option, err;
    };
    const std::string call = "Error (SolverSMTExt callToSindralNIA'): ";
    const std::vector<Case> cases = {
        // Out of memory after acknowledging the declarations.
        {"sindralNIA", "echo success; echo success; echo 'out of memory' >&2; exit 2", "Sindrals",
         "out of memory\n" + call + "sindralNIA failed with exit code 2 before it answered\n"},
        {"sindralNIA", "echo success; kill -9 $$", "Sindrals", call + "sindralNIA was ended by signal 9 before it answered\n"},
        {"sindralNIA", "exit 1", "Sindrals", call + "sindralNIA gave no answer\n"},
        {"sindralNIA", "echo success; echo maybe", "Sindrals",
         call + "(line 1, column 1):\nunexpected \"m\"\nexpecting \"sat\", \"unsat\" or \"unknown\"\n"},
        // A solver whose memory ran out says so, and gives no answer to read.
        {"z3", "echo '(error \"out of memory\")' >&2; exit 101", "Z3", "Error (SolverSMTExt callToZ3NIA'): z3 ran out of memory\n"},
        {"yices-smt2", "echo 'yices-smt2: out of memory' >&2; exit 1", "Yices",
         "Error (SolverSMTExt callToYices'): yices-smt2 ran out of memory\n"},
        {"sindralNIA", "echo success; echo 'out of dynamic memory while reading the script' >&2; exit 2", "Sindrals",
         call + "sindralNIA ran out of memory\n"},
        {"z3", "echo 'segmentation fault' >&2; kill -11 $$", "Z3",
         "segmentation fault\nError (SolverSMTExt callToZ3NIA'): (line 1, column 1):\nunexpected end of input\n"
         "expecting \"sat\", \"unsat\", \"unknown\" or \"timeout\"\n"},
    };
    const std::string peano = examples + "/peano.maude", prop = examples + "/right-zero.prop";
    for (const auto& c : cases) {
        solver(c.solver, c.body);
        Outcome r = quarm({"-c", "PATH=\"$1:$PATH\" exec \"$2\" -i \"$3\" -p \"$4\" -s \"$5\" -t 5", "sh", bin.path(), exe,
                           peano, prop, c.option},
                          "/bin/sh");
        EXPECT_EQ(r.code, 1) << c.body;
        EXPECT_EQ(r.out, "\n\n") << c.body;
        EXPECT_EQ(r.err, c.err) << c.body;
    }
}

// The real solvers under a cap on address space that quarm's own phases keep below, but that the
// solver's search for peano.maude reaches: the run ends with a line that says the solver's memory
// ran out (or, should quarm's own run out first, with quarm's line), never with a reading of an
// answer the solver never gave.
TEST(QuarmReports, ASolverThatRunsOutOfMemorySaysSo) {
    const std::string peano = examples + "/peano.maude", prop = examples + "/right-zero.prop";
    const std::vector<std::pair<std::string, std::string>> solvers = {{"Z3", "callToZ3NIA'): z3"}, {"Yices", "callToYices'): yices-smt2"}};
    for (const auto& [solver, call] : solvers) {
        if (solver == "Z3" && !support::findProgram("z3")) continue;
        Outcome r = quarm({"-c", "ulimit -v 100000 && exec \"$1\" -i \"$2\" -p \"$3\" -s \"$4\" --nCong -b 8", "sh", exe, peano, prop, solver},
                          "/bin/sh");
        EXPECT_EQ(r.code, 1) << solver << r.err;
        EXPECT_EQ(r.out, "\n\n") << solver;
        const bool own = r.err.starts_with("quarm: out of memory (") && std::count(r.err.begin(), r.err.end(), '\n') == 1;
        EXPECT_TRUE(r.err == "Error (SolverSMTExt " + call + " ran out of memory\n" || own) << solver << ": " << r.err;
    }
}

// The printed formula of a predicate over its argument values: "true", "false" or a conjunction
// of comparisons between linear polynomials.
bool formulaHolds(const std::string& text, const std::vector<Int>& args) {
    if (text == "true") return true;
    if (text == "false") return false;
    EXPECT_EQ(text.find("\\/"), std::string::npos) << "a disjunction is not read here: " << text;
    static const std::regex comparison(R"(\(([^()]*) (>=|>|=) ([^()]*)\))");
    bool all = true, any = false;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), comparison); it != std::sregex_iterator(); ++it) {
        any = true;
        all = all && Comparison{readLinear((*it)[1]), readLinear((*it)[3]), (*it)[2]}.holds(args);
    }
    EXPECT_TRUE(any) << "no comparison in " << text;
    return all;
}

// The text after " <=> " of the predicate line that begins with the given symbol text.
std::string predicateFormula(const std::string& out, const std::string& symbol) {
    std::istringstream in(out.substr(out.find("\nPredicate Interpretations:\n")));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(symbol + " <=> ", 0) == 0) return line.substr(symbol.size() + 5);
    ADD_FAILURE() << "no line for " << symbol << " in\n" << out;
    return "false";
}

// A model may leave a predicate empty through a row whose coefficients are all 0 and whose
// constant is negative: p(x, y) <=> 0.x + 0.y - 1 >= 0 /\ x >= 0. The report printed the other
// row alone, a relation that holds on the whole domain, so the property p => ~p failed in the
// printed model. The solver here is a script first on PATH that answers such a model, which z3
// confirms for the script it was given; then the real sindralNIA and z3 on the same property.
// Every printed p must hold nowhere on the printed domain of N.
TEST(QuarmModels, AnEmptyPredicateIsPrintedEmpty) {
    const std::string module = data + "/empty-predicate/module.maude", property = data + "/empty-predicate/property.prop";
    auto expectEmpty = [&](const Outcome& r) {
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_EQ(r.out.find("Unable to find a model"), std::string::npos) << r.out;
        const std::string domain = r.out.substr(r.out.find("\nN: ") + 4, r.out.find('\n', r.out.find("\nN: ") + 1) - r.out.find("\nN: ") - 4);
        const auto N = points(readDomain(domain));
        ASSERT_FALSE(N.empty()) << domain;
        const std::string p = predicateFormula(r.out, "p(x_1_1:N,x_2_1:N)");
        for (Int x : N)
            for (Int y : N) EXPECT_FALSE(formulaHolds(p, {x, y})) << "p => ~p fails at " << x << " " << y << " in\n" << r.out;
    };
    {
        SCOPED_TRACE("a solver that answers a model with a constant row");
        support::TempDir bin("quarm-e2e-bin");
        // sindralNIA's command line: -file SCRIPT -tlimit N -model FILE.
        std::ofstream(bin.file("sindralNIA")) << "#!/bin/sh\ncp \"$2\" \"$(dirname \"$0\")/script.smt2\"\ncp \""
                                              << data << "/empty-predicate/solver-model.txt\" \"$6\"\necho sat\nexit 1\n";
        chmod(bin.file("sindralNIA").c_str(), 0700);
        Outcome r = quarm({"-c", "PATH=\"$1:$PATH\" exec \"$2\" -i \"$3\" -p \"$4\" --mP=2 --nCong -t 60", "sh", bin.path(), exe,
                           module, property},
                          "/bin/sh");
        const std::string script = readFile(bin.file("script.smt2")), model = readFile(data + "/empty-predicate/solver-model.txt");
        ASSERT_NE(script, "");
        if (support::findProgram("z3")) {
            std::string checked = script;
            checked.insert(checked.rfind("(check-sat)"), suite::valuesAsAssertions(model));
            ASSERT_EQ(suite::z3Output(checked).substr(0, 4), "sat\n") << "the recorded model no longer fits the script";
        }
        expectEmpty(r);
        EXPECT_NE(r.out.find("\np(x_1_1:N,x_2_1:N) <=> false\n"), std::string::npos) << r.out;
    }
    for (const char* rows : {"2", "3"}) {
        SCOPED_TRACE(std::string("sindralNIA, rows ") + rows);
        expectEmpty(quarm({"-i", module, "-p", property, "--mP=" + std::string(rows), "--nCong", "-t", "60"}));
    }
    for (const char* rows : {"2", "3"}) {
        SCOPED_TRACE(std::string("z3, rows ") + rows);
        expectEmpty(quarm({"-i", module, "-p", property, "--mP=" + std::string(rows), "--nCong", "-s", "Z3", "-t", "200"}));
    }
}

TEST(QuarmReports, DigramStatisticsComeFirst) {
    Outcome r = quarm({"-i", examples + "/peano.maude", "-p", examples + "/irreflexive-step.prop", "-s", "Z3", "--experimental"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("\nModel Results")),
              "\n\nTRSTerms: [_++_(0,Y), Y, _++_(s(X),Y), s(_++_(X,Y))]\n\nExpansion: ([_++_(0,Y), Y, _++_(s(X),Y), s(_++_(X,Y))], [])\n\n");
}

// -t holds on runs whose script is large, whatever the solver does with its own limit, and such
// a run leaves no process and no file in its TMPDIR. lists.maude at --ns=2 --Nf=2 makes 2.8 MB
// of constraints, whose linearisation in sindralNIA never looked at the clock (the run took 14 s
// at -t 2): it ends with no model, for whatever reason, or on a far faster machine a model.
// peano.maude at --ns=2 --Nf=2 -b 3000 makes a script of 177 MB (every bound is a sum of ones),
// which sindralNIA reads for some 15 s of processor time without counting it against its limit:
// quarm stops it on the wall clock a second past its own -t, so the run ends with the time-out
// report. Each run is held by the processor time the shell grants quarm and, apart, its solver,
// which a solver that ran past the limit exceeds (and is ended by a signal, an error of the run).
TEST(QuarmReports, TimeLimitHoldsOnALargeScript) {
    struct Case {
        std::string name, module, property;
        std::vector<std::string> settings;
        int cpuSeconds;                         // ulimit -t of quarm and of its solver.
        std::vector<std::string> endings;       // The report ends with one of them...
        bool model;                             // ...or holds a model.
    };
    const std::string results = "\n\nResults:\n\n";
    const std::string timeout = results + "\nUnable to find a model. Reason: timeout.\n";
    const std::vector<Case> cases = {
        {"lists", "lists.maude", "lists.prop", {"--ns=2", "--Nf=2", "-t", "2"}, 12,
         {results + "\nUnable to find a model.\n", timeout}, true},
        {"peano", "peano.maude", "right-zero.prop", {"--ns=2", "--Nf=2", "-b", "3000", "-t", "1"}, 5, {timeout}, false},
    };
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // Orphans of the run come to this process.
    for (const Case& c : cases) {
        const std::filesystem::path tmp = work + "/large-" + c.name + "-" + std::to_string(::getpid());
        std::filesystem::remove_all(tmp);
        std::filesystem::create_directories(tmp);
        std::vector<std::string> args = {"-c", "ulimit -t \"$1\" && shift && exec \"$@\"", "sh", std::to_string(c.cpuSeconds),
                                         exe, "-i", examples + "/" + c.module, "-p", examples + "/" + c.property};
        args.insert(args.end(), c.settings.begin(), c.settings.end());
        support::RunOptions options;
        options.timeLimit = std::chrono::seconds(240);
        options.errorOutput = support::Sink::capture();
        options.tempPrefix = "quarm-e2e";
        options.temporaryFolder = tmp.string();
        const support::ProcessResult r = support::runProcess("/bin/sh", args, options);

        EXPECT_TRUE(r.exited()) << c.name << ": signal " << r.signal;
        EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.errorOutput;
        EXPECT_EQ(r.errorOutput, "") << c.name;
        bool ends = std::any_of(c.endings.begin(), c.endings.end(), [&](const std::string& e) { return r.output.ends_with(e); });
        EXPECT_TRUE(ends || (c.model && r.output.find("\nDomains:\n") != std::string::npos))
            << c.name << ": " << r.output.substr(r.output.size() > 200 ? r.output.size() - 200 : 0);
        EXPECT_EQ(suite::livingChildren(), std::vector<pid_t>{}) << c.name << ": a process of the run outlived it";
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(tmp)) left.push_back(e.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{}) << c.name << ": a temporary of the run outlived it";
        std::filesystem::remove_all(tmp);
    }
}

// A module of 5,000 binary operators and 5,000 rules (the reproducer's shape) takes quarm many
// seconds to read and more to turn into constraints: before, -t 1 ran 15 s without starting a
// solver and then reached the heap cap. quarm's own phases keep the run's limit now: the run ends
// with the report of a solver that ran out, with nothing on the error stream, no solver started
// and no temporary left. Only the answer is checked: the reading alone is far beyond the limit.
// Layouts of a module (seeded): white space of any kind, comments, and with shuffle the order of
// the names in "ops" and "vars". `run` runs quarm on a file of the text; each layout gets the
// outcome of the module, or a parse error located in the layout.
void expectLayoutsRead(const std::string& module, bool shuffle, const std::function<Outcome(const std::string&)>& run) {
    auto runOn = [&](const std::string& text) {
        support::TempFile f("quarm-layout-", text.starts_with("obj") ? ".obj" : ".maude");
        f.write(text);
        f.close();
        return run(f.path());
    };
    const Outcome expected = runOn(module);
    ASSERT_EQ(expected.code, 0) << expected.err;
    const suite::Layouts layouts[] = {{false, false, false}, {false, false, true}, {false, shuffle, false}, {false, shuffle, true}};
    suite::FixedRandom random(75);
    const std::string located = "Error (CLI): (line ";
    int read = 0, refused = 0;
    for (int i = 0; i < 16; ++i) {
        const std::string layout = layouts[i % 4].of(module, random);
        Outcome o = runOn(layout);
        if (o.code == 1 && o.err.starts_with(located)) {
            const long line = std::stol(o.err.substr(located.size()));
            EXPECT_TRUE(line >= 1 && line <= std::count(layout.begin(), layout.end(), '\n')) << o.err << layout;
            ++refused;
            continue;
        }
        ++read;
        EXPECT_EQ(o.code, 0) << layout << o.err;
        EXPECT_EQ(o.out, expected.out) << layout;
    }
    std::cout << read << " layouts read as their module, " << refused << " refused with a located error\n";
}

// An operator's name ends at white space of any kind before its ":", and a rule after "endm" is
// refused where it stands. The reproducers: the tab made f's name swallow "rl a => b ." and the
// model broke the rule; the rule after "endm" was dropped and the model broke it.
TEST(QuarmReports, NamesEndAtAnyWhiteSpaceAndNothingFollowsAModule) {
    const std::string folder = data + "/layout/";
    const std::vector<std::string> options = {"-s", "Z3", "-t", "200", "--nCong", "-b", "4"};
    auto run = [&](const std::string& module, const std::string& property) {
        std::vector<std::string> args = {"-i", module, "-p", property};
        args.insert(args.end(), options.begin(), options.end());
        return quarm(args);
    };
    const std::string tab = folder + "quarm-tab-before-colon-model-wrong";
    Outcome r = run(tab + ".maude", tab + ".prop");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, header + readFile(tab + ".maude") + "\n\nProperty:\n\n" + readFile(tab + ".prop") +
                         "\n\nResults:\n\n\nUnable to find a model. Reason: the problem is unsatisfiable in the domain of |N.\n");
    const std::string after = folder + "quarm-sentence-after-end-model-wrong";
    r = run(after + ".maude", after + ".prop");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "\n\n");
    EXPECT_EQ(r.err, "Error (CLI): (line 5, column 3):\nunexpected \"r\"\nexpecting \"mod\", \"obj\" or end of input\n"
                     "Only modules and comments may follow a module\n");

    // Seeded random layouts of the module (line breaks, tabs, comments, the order of the names in
    // "ops"): each gets the report of the module after its echo.
    auto results = [](const std::string& out) { return out.substr(std::min(out.size(), out.find("\n\nProperty:"))); };
    expectLayoutsRead(suite::withoutComments(readFile(tab + ".maude"), false), true, [&](const std::string& module) {
        Outcome o = run(module, tab + ".prop");
        o.out = results(o.out);
        return o;
    });
}

// Seeded random layouts of the examples (line breaks, tabs, comments) give the interpretations
// generated for the example, or a located parse error.
TEST(QuarmReports, RandomLayoutsOfTheExamplesGiveTheirInterpretations) {
    const std::vector<std::vector<std::string>> runs = {
        {"peano.maude", "right-zero.prop"}, {"lists.maude", "lists.prop"}, {"even.obj", "even.prop", "--remPredMods"}};
    for (const auto& r : runs)
        expectLayoutsRead(suite::withoutComments(readFile(examples + "/" + r[0]), false), false, [&](const std::string& module) {
            std::vector<std::string> args = {"-i", module, "-p", examples + "/" + r[1], "--conf"};
            args.insert(args.end(), r.begin() + 2, r.end());
            return quarm(args);
        });
}

TEST(QuarmReports, TimeLimitHoldsBeforeTheSolver) {
    const std::filesystem::path tmp = work + "/before-solver-" + std::to_string(::getpid());
    std::filesystem::remove_all(tmp);
    std::filesystem::create_directories(tmp);
    std::string module = "mod BIG is\n  sort N .\n  op 0 : -> N .\n  op s : N -> N .\n";
    constexpr int symbols = 5000;
    for (int i = 0; i < symbols; ++i) module += "  op f" + std::to_string(i) + " : N N -> N .\n";
    module += "  vars X Y : N .\n";
    for (int i = 0; i < symbols; ++i)
        module += "  rl f" + std::to_string(i) + "(s(X), Y) => f" + std::to_string((i * 7 + 3) % symbols) + "(X, s(Y)) .\n";
    module += "endm\n";
    const std::string property = "x:N -> x:N\n";
    const std::string modulePath = (tmp / "big.maude").string(), propertyPath = (tmp / "reflexive.prop").string();
    std::ofstream(modulePath) << module;
    std::ofstream(propertyPath) << property;
    const std::filesystem::path solverTmp = tmp / "tmp";
    std::filesystem::create_directories(solverTmp);

    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // Orphans of the run come to this process.
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(240);
    options.errorOutput = support::Sink::capture();
    options.tempPrefix = "quarm-e2e";
    options.temporaryFolder = solverTmp.string();
    const std::vector<std::string> args = {"-i", modulePath, "-p", propertyPath, "-s", "Z3", "-t", "1"};
    const support::ProcessResult r = support::runProcess(exe, args, options);
    EXPECT_TRUE(r.exited()) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
    EXPECT_EQ(r.errorOutput, "");
    const std::string report = header + module + "\n\nProperty:\n\n" + property + "\n\nResults:\n\n\nUnable to find a model. Reason: timeout.\n";
    EXPECT_TRUE(r.output == report) << "the output ends " << r.output.substr(r.output.size() > 200 ? r.output.size() - 200 : 0);
    EXPECT_EQ(suite::livingChildren(), std::vector<pid_t>{}) << "a process of the run outlived it";
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(solverTmp)) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{}) << "a temporary of the run outlived it";
    std::filesystem::remove_all(tmp);
}

// ---------------------------------------------------------------------------------------------
// The parts of a module that add equations or change when a condition holds

// The equations of the attributes, checked in the printed model on every point of the box that
// lies in the domain: the model must be one of the module with its attributes.
struct Binary {
    const Linear& f;
    Int operator()(Int x, Int y) const { return f.at({x, y}); }
};

void expectCommutes(const Model& m, const std::string& op, const std::string& sort) {
    Binary f{m.functions.at(op + "/" + sort + "," + sort)};
    for (Int x : points(m.domains.at(sort)))
        for (Int y : points(m.domains.at(sort))) EXPECT_EQ(f(x, y), f(y, x)) << op << " comm at " << x << " " << y;
}

void expectAssociates(const Model& m, const std::string& op, const std::string& sort) {
    Binary f{m.functions.at(op + "/" + sort + "," + sort)};
    for (Int x : points(m.domains.at(sort)))
        for (Int y : points(m.domains.at(sort)))
            for (Int z : points(m.domains.at(sort))) EXPECT_EQ(f(f(x, y), z), f(x, f(y, z))) << op << " assoc at " << x << " " << y << " " << z;
}

void expectIdentity(const Model& m, const std::string& op, const std::string& sort, const std::string& element, bool left, bool right) {
    Binary f{m.functions.at(op + "/" + sort + "," + sort)};
    Int e = m.functions.at(element + "/").at({});
    for (Int x : points(m.domains.at(sort))) {
        if (left) {
            EXPECT_EQ(f(e, x), x) << op << " left identity " << element << " at " << x;
        }
        if (right) {
            EXPECT_EQ(f(x, e), x) << op << " right identity " << element << " at " << x;
        }
    }
}

void expectIdempotent(const Model& m, const std::string& op, const std::string& sort) {
    Binary f{m.functions.at(op + "/" + sort + "," + sort)};
    for (Int x : points(m.domains.at(sort))) EXPECT_EQ(f(x, x), x) << op << " idem at " << x;
}

// quarm on a module and a property written to files of their own, the settings after them.
Outcome quarmOn(const std::string& module, const std::string& property, const std::vector<std::string>& settings) {
    support::TempFile moduleFile("quarm-e2e-", ".maude"), propertyFile("quarm-e2e-", ".prop");
    moduleFile.write(module);
    moduleFile.close();
    propertyFile.write(property);
    propertyFile.close();
    std::vector<std::string> args = {"-i", moduleFile.path(), "-p", propertyFile.path()};
    args.insert(args.end(), settings.begin(), settings.end());
    return quarm(args);
}

// The report of a run expected to end with "no model", "model" (whose whole output onModel
// checks) or the error line given.
void expectReport(const Outcome& r, const std::string& module, const std::string& property, const std::string& expected,
                  const std::function<void(const std::string&)>& onModel) {
    const std::string frame = header + module + "\n\nProperty:\n\n" + property + "\n\nResults:\n\n";
    if (expected == "no model") {
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, frame + "\nUnable to find a model. Reason: the problem is unsatisfiable in the domain of |N.\n");
    } else if (expected == "model") {
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_EQ(r.out.substr(0, frame.size() + 10), frame + "\nDomains:\n") << r.out;
        onModel(r.out);
    } else {
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "\n\n");
        EXPECT_EQ(r.err, expected + "\n");
    }
}

struct ModulePartCase {
    std::string name, module, property;
    std::vector<std::string> settings;
    std::string expected;                     // "no model", "model" (then check), or the error line.
    std::function<void(const Model&)> check;  // The model's own checks: attributes, rules, property.
};

void PrintTo(const ModulePartCase& c, std::ostream* out) { *out << c.name; }

class QuarmModuleParts : public testing::TestWithParam<ModulePartCase> {};

// Each module has a part that the reader read and dropped (attributes) or read as something
// else (conditions), and quarm printed a model that is no model of the module: for [id: e] and
// rl a => b the model of ~ (a + e ->* b) had e = -2 and + as addition, in which a + e is not a.
// Where the module has no model, none is printed; where it has one, the printed model holds the
// attributes; a part no equation states ends the run with a message that says so. The bound -b 2
// keeps each search far inside its limit.
TEST_P(QuarmModuleParts, ModelsAreModelsOfTheModule) {
    const ModulePartCase& c = GetParam();
    std::vector<std::string> settings = {"-s", "Z3", "-t", "200"};
    settings.insert(settings.end(), c.settings.begin(), c.settings.end());
    expectReport(quarmOn(c.module, c.property, settings), c.module, c.property, c.expected,
                 [&](const std::string& out) { c.check(readModel(out)); });
}

const std::string sortN = "mod C is\n  sort N .\n";
const std::string sortS = "mod C is\n  sort S .\n";

std::vector<ModulePartCase> modulePartCases() {
    const std::vector<std::string> bound = {"-b", "2"}, noCongruence = {"-b", "2", "--nCong"};
    return {
        // The reproducer, as it was run: a + e is a, which steps to b.
        {"IdentityReproducer", readFile(data + "/attributes/quarm-id-attribute-model-wrong.maude"),
         readFile(data + "/attributes/quarm-id-attribute-model-wrong.prop"), {}, "no model", {}},
        {"RightIdentity", sortN + "  ops a b e : -> N .\n  op _&_ : N N -> N [right id: e] .\n  rl a => b .\nendm\n", "~ (a & e ->* b)\n",
         bound, "no model", {}},
        // A left identity alone says nothing of a & e: a model, whose & has e on the left only.
        {"LeftIdentity", sortN + "  ops a b e : -> N .\n  op _&_ : N N -> N [left id: e] .\n  rl a => b .\nendm\n", "~ (a & e ->* b)\n",
         bound, "model",
         [](const Model& m) {
             expectIdentity(m, "_&_", "N", "e", true, false);
             const auto& steps = m.predicates.at("_->*_/N,N");
             Int a = m.functions.at("a/").at({}), b = m.functions.at("b/").at({}), e = m.functions.at("e/").at({});
             EXPECT_TRUE(m.predicates.at("_->_/N,N").holds({a, b}));
             EXPECT_FALSE(steps.holds({Binary{m.functions.at("_&_/N,N")}(a, e), b}));
         }},
        {"Commutative", sortN + "  ops a b c : -> N .\n  op _&_ : N N -> N [comm] .\n  rl a & b => c .\nendm\n", "~ (b & a ->* c)\n", bound,
         "no model", {}},
        {"CommutativeModel", sortN + "  ops a b c : -> N .\n  op _&_ : N N -> N [comm] .\n  rl a & b => c .\nendm\n",
         "~ (c ->* a & b)\nb & a ->* c\n", bound, "model",
         [](const Model& m) {
             expectCommutes(m, "_&_", "N");
             Binary f{m.functions.at("_&_/N,N")};
             Int a = m.functions.at("a/").at({}), b = m.functions.at("b/").at({}), c = m.functions.at("c/").at({});
             EXPECT_TRUE(m.predicates.at("_->_/N,N").holds({f(a, b), c}));
             EXPECT_FALSE(m.predicates.at("_->*_/N,N").holds({c, f(a, b)}));
             EXPECT_TRUE(m.predicates.at("_->*_/N,N").holds({f(b, a), c}));
         }},
        {"Associative", sortN + "  ops a b c d : -> N .\n  op _;_ : N N -> N [assoc] .\n  rl (a ; b) ; c => d .\nendm\n",
         "~ (a ; (b ; c) ->* d)\n", bound, "no model", {}},
        {"AssociativeWithIdentity",
         "mod C is\n  sort L .\n  ops a nil : -> L .\n  op _;_ : L L -> L [assoc id: nil] .\n  op rev : L -> L .\n  vars X Y : L .\n"
         "  rl rev(X ; Y) => rev(Y) ; rev(X) .\nendm\n",
         "x:L ; nil ->* x:L\n~ (a ; a ->* a)\n", bound, "model",
         [](const Model& m) {
             expectAssociates(m, "_;_", "L");
             expectIdentity(m, "_;_", "L", "nil", true, true);
             Binary cat{m.functions.at("_;_/L,L")};
             const auto& rev = m.functions.at("rev(_)/L");
             Int a = m.functions.at("a/").at({});
             EXPECT_FALSE(m.predicates.at("_->*_/L,L").holds({cat(a, a), a}));
             for (Int x : points(m.domains.at("L")))
                 for (Int y : points(m.domains.at("L")))
                     EXPECT_TRUE(m.predicates.at("_->_/L,L").holds({rev.at({cat(x, y)}), cat(rev.at({y}), rev.at({x}))})) << x << " " << y;
         }},
        // Idempotence and strict monotonicity in both arguments have no model of two points a
        // step apart: these two runs leave congruence out.
        {"Idempotent", sortN + "  ops a b : -> N .\n  op _&_ : N N -> N [idem] .\n  rl a => b .\nendm\n", "~ (a & a ->* b)\n",
         noCongruence, "no model", {}},
        {"IdempotentModel", sortN + "  ops a b : -> N .\n  op _&_ : N N -> N [idem] .\n  rl a => b .\nendm\n", "~ (b & b ->* a)\n",
         noCongruence, "model",
         [](const Model& m) {
             expectIdempotent(m, "_&_", "N");
             Int a = m.functions.at("a/").at({}), b = m.functions.at("b/").at({});
             EXPECT_TRUE(m.predicates.at("_->_/N,N").holds({a, b}));
             EXPECT_FALSE(m.predicates.at("_->*_/N,N").holds({Binary{m.functions.at("_&_/N,N")}(b, b), a}));
         }},
        // A declaration with dito has the attributes of the one before it: a & e is a at M too.
        {"Dito",
         "mod C is\n  sorts M N .\n  subsort M < N .\n  ops a b e : -> M .\n  op _&_ : N N -> N [id: e] .\n  op _&_ : M M -> M [dito] .\n"
         "  rl a => b .\nendm\n",
         "~ (a & e ->* b)\n", bound, "no model", {}},
        // Conditions: an equality holds where its sides reach a common term; a match P := u where
        // u reaches an instance of P. Both rules fire in the module, so a reaches b.
        {"EqualityConditionOfAnEquation", sortS + "  ops a b c d e : -> S .\n  ceq a = b if c = d .\n  eq c = e .\n  eq d = e .\nendm\n",
         "~ (a ->* b)\n", bound, "no model", {}},
        {"EqualityConditionOfARule", sortS + "  ops a b c d e : -> S .\n  crl a => b if c = d .\n  rl c => e .\n  rl d => e .\nendm\n",
         "~ (a ->* b)\n", bound, "no model", {}},
        {"MatchingCondition", sortS + "  ops a b c d : -> S .\n  crl a => b if c := d .\n  rl d => c .\nendm\n", "~ (a ->* b)\n", bound,
         "no model", {}},
        {"MatchingConditionBindsAVariable",
         sortS + "  ops a b c : -> S .\n  op f : S -> S .\n  var X : S .\n  crl a => X if f(X) := c .\n  rl c => f(b) .\nendm\n", "~ (a ->* b)\n",
         bound, "no model", {}},
        {"RewriteCondition", sortS + "  ops a b c d : -> S .\n  crl a => b if c => d .\n  rl c => d .\nendm\n", "~ (a ->* b)\n", bound,
         "no model", {}},
        // The module's own _+_ is read as the built-in addition: then N must be closed under it,
        // and "->" closed under _-_ (it was neither: N = {1} with a + a = 2, and 0 - a ->* 0 - b
        // false for a -> b).
        {"OwnAdditionStaysInItsSort", sortN + "  ops a : -> N .\n  op _+_ : N N -> N .\nendm\n", "~ ((a + a) :: N)\n", bound, "no model", {}},
        {"StepsUnderSubtraction", "mod C is\n  ops a b : -> Int .\n  rl a => b .\nendm\n", "~ ((0 - a) ->* (0 - b))\n", {}, "no model", {}},
        // Parts no equation of the theory states.
        {"Special", sortS + "  ops a b : -> S .\n  op f : S -> S [special (id-hook Foo)] .\nendm\n", "a ->* b\n", {},
         "Error (Parser): The operator f : S -> S has the attribute special: its built-in operation is no equation of the theory, so no "
         "model of the module can be promised.",
         {}},
        {"UndeclaredIdentity", sortS + "  ops a b : -> S .\n  op _&_ : S S -> S [id: z] .\nendm\n", "a ->* b\n", {},
         "Error (Parser): The attribute id: of _&_ : S S -> S cannot be held in a model: its element uses z, which the module does not "
         "declare.",
         {}},
        {"IdentityWithAVariable", sortS + "  ops a b : -> S .\n  var X : S .\n  op _&_ : S S -> S [id: X] .\nendm\n", "a ->* b\n", {},
         "Error (Parser): The attribute id: of _&_ : S S -> S cannot be held in a model: its element holds the variable X.", {}},
        {"CommutativePredicate", sortS + "  op a : -> S .\n  op p : S -> Bool .\n  op _and_ : Bool Bool -> Bool [comm] .\nendm\n", "p(a)\n",
         {}, "Error (Parser): The attribute comm of _and_ : Bool Bool -> Bool cannot be held in a model: an operator into Bool is a "
             "predicate, which no equation relates.",
         {}},
        {"CommutativeOfOneArgument", sortS + "  ops a b : -> S .\n  op f : S -> S [comm] .\nendm\n", "a ->* b\n", {},
         "Error (Parser): The attribute comm of f : S -> S cannot be held in a model: the operator does not take two arguments.", {}},
    };
}

INSTANTIATE_TEST_SUITE_P(Parts, QuarmModuleParts, testing::ValuesIn(modulePartCases()),
                         [](const testing::TestParamInfo<ModulePartCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Overloaded operators

// Declarations of one name agree where their argument sorts meet: f : S -> S and f : T -> T with
// S below T give f(a) one value for a of sort S, whichever declaration reads it. quarm gave each
// declaration its own interpretation, so a model of ~ (f(a) -> a) was printed for a module where
// f(X:T) => X makes f(a) -> a. The module's own _+_ is added coordinate by coordinate, and its
// sort stays closed under it; under -y EQU a module that no rule makes rewrite Bool keeps its
// model; an equation of an operator into Bool is refused with a line that says why. The bound
// -b 2 keeps the searches for no model far inside their limits (without it the reproducer's runs
// end at the limit, with no model either).
struct ReproducerCase {
    std::string name, module, property;
    std::vector<std::string> settings;
    std::string expected;                     // "no model", "model" (then check), or the error line.
    std::function<void(const std::string&)> check;  // Of the whole output, where a model is expected.
};

void PrintTo(const ReproducerCase& c, std::ostream* out) { *out << c.name; }

class QuarmOverloading : public testing::TestWithParam<ReproducerCase> {};

TEST_P(QuarmOverloading, ModelsHoldTheModule) {
    const ReproducerCase& c = GetParam();
    expectReport(quarmOn(c.module, c.property, c.settings), c.module, c.property, c.expected, c.check);
}

// The text after "prefix" up to the end of its line.
std::string lineAfter(const std::string& out, const std::string& prefix) {
    const std::size_t at = out.find(prefix);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no " << prefix << " in " << out;
        return "";
    }
    std::string line = out.substr(at + prefix.size());
    return line.substr(0, line.find('\n'));
}

// The one-point model of a ->* a: a in the sort, and ->* reflexive on it.
void expectReflexiveModelIn(const std::string& out, const std::string& sort) {
    const Domain s = readDomain(lineAfter(out, "\n" + sort + ": "));
    ASSERT_FALSE(points(s).empty()) << out;
    const Int value = readLinear(lineAfter(out, "\n|[a]| = ")).at({});
    EXPECT_TRUE(s.contains(value)) << out;
    const std::string steps = predicateFormula(out, " x_1_1:" + sort + " ->* x_2_1:" + sort);
    EXPECT_TRUE(formulaHolds(steps, {value, value})) << out;
}
void expectReflexiveModel(const std::string& out) { expectReflexiveModelIn(out, "S"); }

// The model of b ->* y:A and ~ (a ->* b) with the module's own _+_ on A, which nothing uses: the
// domain of A is closed under addition, b reaches every point and a does not reach b.
std::function<void(const std::string&)> expectOwnAdditionClosed() {
    return [](const std::string& out) {
        const Domain d = readDomain(lineAfter(out, "\nA: "));
        ASSERT_FALSE(points(d).empty()) << out;
        for (Int x : points(d))
            for (Int y : points(d)) {
                EXPECT_TRUE(d.contains(x + y)) << x << " + " << y << " leaves A:\n" << out;
            }
        const Int a = readLinear(lineAfter(out, "\n|[a]| = ")).at({}), b = readLinear(lineAfter(out, "\n|[b]| = ")).at({});
        const std::string star = predicateFormula(out, " x_1_1:A ->* x_2_1:A");
        for (Int y : points(d)) EXPECT_TRUE(formulaHolds(star, {b, y})) << out;
        EXPECT_FALSE(formulaHolds(star, {a, b})) << out;
    };
}

// The model of f(b) ->* f(b) for b declared in A and in B (A below B) and f : A -> A: b is one
// value, in A, and f(b) reaches itself.
void expectConstantInTwoSorts(const std::string& out) {
    const Domain a = readDomain(lineAfter(out, "\nA: ")), b = readDomain(lineAfter(out, "\nB: "));
    const std::string first = lineAfter(out, "\n|[b]| = ");
    EXPECT_EQ(lineAfter(out, "\n|[b]| = " + first + "\n|[b]| = "), first) << out;
    const Int value = readLinear(first).at({});
    EXPECT_TRUE(a.contains(value) && b.contains(value)) << out;
    const Int fb = readLinear(lineAfter(out, "\n|[f(x_1_1:A)]| = ")).at({value});
    EXPECT_TRUE(a.contains(fb)) << out;
    EXPECT_TRUE(formulaHolds(predicateFormula(out, " x_1_1:B ->* x_2_1:B"), {fb, fb})) << out;
}

// A piecewise unary interpretation as the report prints it: "|[f(x_1_1:A)]| = " and then one
// line a piece, "  VALUE  if CONDITION" or, last, "  VALUE  otherwise".
struct Pieces {
    std::vector<std::pair<Linear, std::string>> pieces;  // (value, condition), "true" for otherwise.
    Int at(Int x) const {
        for (const auto& [value, condition] : pieces)
            if (formulaHolds(condition, {x})) return value.at({x});
        ADD_FAILURE() << "no piece holds at " << x;
        return 0;
    }
};

Pieces readPieces(const std::string& out, const std::string& symbol) {
    Pieces p;
    std::istringstream in(out.substr(out.find("\n|[" + symbol + "]| = \n") + symbol.size() + 9));
    static const std::regex piece(R"(^  (.*)  (if (.*)|otherwise)$)");
    std::string line;
    std::smatch m;
    while (std::getline(in, line) && std::regex_match(line, m, piece))
        p.pieces.emplace_back(readLinear(m[1]), m[2] == "otherwise" ? std::string("true") : m[3].str());
    EXPECT_FALSE(p.pieces.empty()) << out;
    return p;
}

// The model of a module of one constant a and one unary f on A with f in pieces: f maps A into
// A, "->" is closed under it and the property ~ (l -> r), for l and r given as the numbers of f
// applied to a, holds.
std::function<void(const std::string&)> expectPiecewiseModel(int left, int right) {
    return [left, right](const std::string& out) {
        const Domain d = readDomain(lineAfter(out, "\nA: "));
        const Pieces f = readPieces(out, "f(x_1_1:A)");
        const std::string step = predicateFormula(out, " x_1_1:A -> x_2_1:A");
        for (Int x : points(d)) {
            EXPECT_TRUE(d.contains(f.at(x))) << out;
            for (Int y : points(d))
                if (formulaHolds(step, {x, y})) EXPECT_TRUE(formulaHolds(step, {f.at(x), f.at(y)})) << x << " " << y << out;
        }
        auto applied = [&](int n) {
            Int v = readLinear(lineAfter(out, "\n|[a]| = ")).at({});
            for (int i = 0; i < n; ++i) v = f.at(v);
            return v;
        };
        EXPECT_TRUE(d.contains(applied(0))) << out;
        EXPECT_FALSE(formulaHolds(step, {applied(left), applied(right)})) << out;
    };
}

std::vector<ReproducerCase> overloadingCases() {
    const std::string dir = data + "/overloading/";
    const std::string overload = readFile(dir + "quarm-overload-model-wrong.maude"), overloadProp = readFile(dir + "quarm-overload-model-wrong.prop");
    const std::string plus = readFile(dir + "quarm-own-plus-two-dimensions-model-wrong.maude"),
                      plusProp = readFile(dir + "quarm-own-plus-two-dimensions-model-wrong.prop");
    const std::string trivial = readFile(dir + "quarm-equ-trivial-wrong-unsat.maude"), trivialProp = readFile(dir + "quarm-equ-trivial-wrong-unsat.prop");
    const std::string ownPlus = readFile(dir + "quarm-own-plus-unused-not-closed.maude"),
                      ownPlusProp = readFile(dir + "quarm-own-plus-unused-not-closed.prop");
    const std::string ownMinus = std::regex_replace(ownPlus, std::regex("_\\+_"), "_-_");
    const std::string twoSorts = readFile(dir + "quarm-constant-two-sorts-order.maude"),
                      twoSortsProp = readFile(dir + "quarm-constant-two-sorts-order.prop");
    const std::string swapped = std::regex_replace(
        std::regex_replace(std::regex_replace(twoSorts, std::regex("op b : -> B"), "op b : -> X"), std::regex("op b : -> A"), "op b : -> B"),
        std::regex("op b : -> X"), "op b : -> A");
    const std::string ncong = readFile(dir + "quarm-equ-ncong-wrong-unsat.maude"), ncongProp = readFile(dir + "quarm-equ-ncong-wrong-unsat.prop");
    const std::string nrepl = "mod M is\n  sort A .\n  op a : -> A .\n  op n : A -> Nat .\n  op z : -> Nat .\n  rl n(a) => z .\nendm\n";
    const std::string nf2 = readFile(dir + "quarm-nf2-small-module-out-of-memory.maude"),
                      nf2Prop = readFile(dir + "quarm-nf2-small-module-out-of-memory.prop");
    const std::string predicate = "Error (Parser): The sentence with the left-hand side ";
    const std::string why = " cannot be held in a model: the operator p into Bool is a predicate, which no equation defines.";
    const std::string predSort = "mod T is\n  sort S .\n  op p : S -> Bool .\n  ops a b : -> S .\n  op f : S -> S .\n  var X : S .\n";
    return {
        {"OverloadZ3", overload, overloadProp, {"-s", "Z3", "-t", "200", "-b", "2"}, "no model", {}},
        {"OverloadSindrals", overload, overloadProp, {"-s", "Sindrals", "-t", "60", "-b", "2"}, "no model", {}},
        // The rule through the lower declaration, the property through the upper one.
        {"OverloadTheOtherWay",
         "mod OV is\n  sorts S T .\n  subsort S < T .\n  op a : -> S .\n  op b : -> T .\n  op f : S -> S .\n  op f : T -> T .\n"
         "  op h : T -> T .\n  var Y : S .\n  rl f(Y) => Y .\n  rl h(b) => a .\nendm\n",
         "~ (f(h(b)) -> f(a))\n", {"-s", "Z3", "-t", "200", "-b", "2"}, "no model", {}},
        // Two constants of one name in two sorts, one below the other, are one value.
        {"ConstantInTwoSorts",
         "mod OV is\n  sorts S T .\n  subsort S < T .\n  op a : -> S .\n  op a : -> T .\n  op b : -> T .\n  rl a => b .\nendm\n",
         "~ (a -> b)\n", {"-s", "Z3", "-t", "200", "-b", "2"}, "no model", {}},
        // Declarations that meet in a common subsort only (a diamond) agree there. (f(a) itself has
        // no least sort, and is refused.)
        {"Diamond",
         "mod OV is\n  sorts S T U .\n  subsorts S < T .\n  subsort S < U .\n  op a : -> S .\n  op f : T -> T .\n  op f : U -> U .\n"
         "  var X : T .\n  rl f(X) => X .\nendm\n",
         "~ (f(y:U) -> y:U)\n", {"-s", "Z3", "-t", "200", "-b", "2"}, "no model", {}},
        {"OwnAdditionInTwoDimensions", plus, plusProp, {"-s", "Z3", "-t", "200", "--ns=2"}, "model",
         [](const std::string& out) {
             EXPECT_NE(out.find("\n|[ [x_1_1:N ; x_1_2:N] + [x_2_1:N ; x_2_2:N]]| = [x_1_1:N + x_2_1:N ; x_1_2:N + x_2_2:N]\n"),
                       std::string::npos)
                 << out;
         }},
        {"OwnAdditionOfTwoDimensionsIntoOne", "mod P is\n  sort N [n = 2] .\n  sort M .\n  op a : -> N .\n  op _+_ : N N -> M .\nendm\n",
         "a ->* a\n", {"-s", "Z3", "-t", "200"}, "Error (Constraint.Interpretations): The declaration _+_ : N N -> M cannot be held in a "
         "model: _+_ is read as the built-in operation, coordinate by coordinate, and its sorts have different dimensions.", {}},
        {"EquOfStarZ3", trivial, trivialProp, {"-s", "Z3", "-t", "200", "-y", "EQU"}, "model", expectReflexiveModel},
        {"EquOfStarSindrals", trivial, trivialProp, {"-s", "Sindrals", "-t", "60", "-y", "EQU"}, "model", expectReflexiveModel},
        {"EquOfStarWithoutPredefinedModules", trivial, trivialProp, {"-s", "Z3", "-t", "200", "-y", "EQU", "--remPredMods"}, "model",
         expectReflexiveModel},
        // A rule that steps stays unsatisfiable under EQU: a -> b with a ->* b read as a = b.
        {"EquOfStarWithAStep", "mod T is\n  sort S .\n  ops a b : -> S .\n  rl a => b .\nendm\n", "a ->* a\n",
         {"-s", "Z3", "-t", "200", "-y", "EQU", "-b", "2"}, "no model", {}},
        // The module's own _+_, which no sentence uses, still keeps its sort closed.
        {"OwnAdditionUnusedSindrals", ownPlus, ownPlusProp, {"-s", "Sindrals", "-t", "60"}, "model", expectOwnAdditionClosed()},
        {"OwnAdditionUnusedZ3", ownPlus, ownPlusProp, {"-s", "Z3", "-t", "200", "-b", "2"}, "model", expectOwnAdditionClosed()},
        // A domain closed under subtraction is {0} or the whole of |Z, which has no greatest b.
        {"OwnSubtractionUnused", ownMinus, ownPlusProp, {"-s", "Z3", "-t", "200", "-b", "2"}, "no model", {}},
        // A constant in two sorts has the least of them, in either order of declaration.
        {"ConstantLowerSortSecond", twoSorts, twoSortsProp, {"-s", "Z3", "-t", "200", "-b", "2"}, "model", expectConstantInTwoSorts},
        {"ConstantLowerSortFirst", swapped, twoSortsProp, {"-s", "Z3", "-t", "200", "-b", "2"}, "model", expectConstantInTwoSorts},
        // Without congruence nothing carries the step of A into Nat, and without replacement no
        // rule relates Nat: Nat's fixed relations need no closure under -y EQU then.
        {"EquWithoutCongruence", ncong, ncongProp, {"-s", "Sindrals", "-t", "60", "-y", "EQU", "--nCong"}, "model",
         [](const std::string& out) { expectReflexiveModelIn(out, "A"); }},
        {"EquWithoutCongruenceZ3", ncong, ncongProp, {"-s", "Z3", "-t", "200", "-y", "EQU", "--nCong"}, "model",
         [](const std::string& out) { expectReflexiveModelIn(out, "A"); }},
        {"EquWithCongruence", ncong, ncongProp, {"-s", "Z3", "-t", "200", "-y", "EQU", "-b", "2"}, "no model", {}},
        {"EquWithoutReplacement", nrepl, ncongProp, {"-s", "Z3", "-t", "200", "-y", "EQU", "--nCong", "--nRepl"}, "model",
         [](const std::string& out) { expectReflexiveModelIn(out, "A"); }},
        {"EquWithReplacement", nrepl, ncongProp, {"-s", "Z3", "-t", "200", "-y", "EQU", "--nCong", "-b", "2"}, "no model", {}},
        // A ground property of nested pieces goes to the solver as it stands; the clause form it
        // needs with a variable is refused at once.
        {"PiecesOfAGroundProperty", nf2, nf2Prop, {"--Nf=2", "-t", "60"}, "model", expectPiecewiseModel(2, 1)},
        {"PiecesOfADeeperGroundProperty", nf2, "~ (f(f(f(a))) -> f(a))\n", {"--Nf=2", "-t", "60"}, "model", expectPiecewiseModel(3, 1)},
        {"PiecesOfAPropertyWithAVariable", nf2, "~ (f(f(x:A)) -> f(x:A))\n", {"--Nf=2", "-t", "60"},
         "Error (CCodeConstraints): clause form too large: more than 100000 clauses or literals", {}},
        {"PredicateEquation", readFile(dir + "quarm-predicate-equation.maude"), readFile(dir + "quarm-predicate-equation.prop"), {"-b", "2"},
         predicate + "p(a)" + why, {}},
        {"PredicateConditionalEquation", predSort + "  ceq p(X) = true if f(X) = a .\nendm\n", "a ->* a\n", {"-b", "2"},
         predicate + "p(X)" + why, {}},
        {"PredicateInACondition", predSort + "  ceq f(X) = a if p(X) = true .\nendm\n", "a ->* a\n", {"-b", "2"}, predicate + "f(X)" + why, {}},
        {"PredicateOnTheRight", predSort + "  op g : Bool -> S .\n  eq f(X) = g(p(X)) .\nendm\n", "a ->* a\n", {"-b", "2"},
         predicate + "f(X)" + why, {}},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, QuarmOverloading, testing::ValuesIn(overloadingCases()),
                         [](const testing::TestParamInfo<ReproducerCase>& info) { return info.param.name; });

// Random modules with overloaded operators: sorts S below T (and, in some, below a third top
// sort U too), f declared on each, constants (in some, a in both S and T), other operators and
// rules that raise and lower sorts, and a ground property. Each runs through every solver quarm offers that is here, and
// every model it prints is checked against the whole module by an evaluator of this test's own
// on the points of a box: domains, subsorts, every declaration into its result domain, the
// agreement of the declarations of f on the common subsort, the rules as steps, the closure of
// "->" under every declaration and of "->*" over "->", and the property.
struct RandomModule {
    std::string text, property;
    bool third = false;                                                         // The sort U.
    std::vector<std::tuple<std::string, std::vector<std::string>, std::string>> ops;  // (name, arguments, result).
    std::vector<std::pair<std::string, std::string>> rules;
    std::map<std::string, std::string> variables;                              // Name to sort.
};

struct ModTerm {
    std::string name;
    std::vector<ModTerm> args;
};

ModTerm parseModTerm(const std::string& s, std::size_t& at) {
    ModTerm t;
    while (at < s.size() && std::isalpha(static_cast<unsigned char>(s[at]))) t.name += s[at++];
    if (at < s.size() && s[at] == '(') {
        ++at;
        while (true) {
            t.args.push_back(parseModTerm(s, at));
            if (s[at++] == ')') break;
        }
    }
    return t;
}
ModTerm parseModTerm(const std::string& s) {
    std::size_t at = 0;
    return parseModTerm(s, at);
}

// twoSorts 1 or 2 declares the constant a in T too, after its declaration in S or before it.
RandomModule randomModule(std::mt19937& rng, int twoSorts = 0) {
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng)); };
    auto coin = [&] { return pick(2) == 0; };
    RandomModule m;
    m.third = coin();
    m.ops = {{"a", {}, "S"}, {"f", {"S"}, "S"}, {"f", {"T"}, "T"}};
    if (twoSorts) m.ops.insert(m.ops.begin() + (twoSorts == 1 ? 1 : 0), {"a", {}, "T"});
    if (m.third) m.ops.push_back({"f", {"U"}, "U"});
    const bool c = coin(), g = coin(), h = coin();
    if (c) m.ops.push_back({"c", {}, "T"});
    if (g) m.ops.push_back({"g", {"T"}, "T"});
    if (h) m.ops.push_back({"h", {"S"}, "T"});
    m.variables = {{"X", "T"}, {"Y", "S"}};
    if (m.third) m.variables["Z"] = "U";
    std::vector<std::pair<std::string, std::string>> rules = {{"f(X)", "X"}, {"f(Y)", "a"}, {"f(f(X))", "f(X)"}, {"f(Y)", "f(f(Y))"}};
    if (c) rules.insert(rules.end(), {{"f(a)", "c"}, {"c", "f(c)"}, {"f(c)", "a"}});
    if (g) rules.insert(rules.end(), {{"g(X)", "f(X)"}, {"f(Y)", "g(Y)"}, {"g(f(Y))", "Y"}});
    if (h) rules.insert(rules.end(), {{"h(Y)", "f(Y)"}, {"f(h(Y))", "h(f(Y))"}});
    if (m.third) rules.insert(rules.end(), {{"f(Z)", "Z"}, {"f(f(Z))", "f(Z)"}});
    const std::size_t count = 1 + pick(2);
    for (std::size_t i = 0; i < count; ++i) {
        auto r = rules[pick(rules.size())];
        if (std::find(m.rules.begin(), m.rules.end(), r) == m.rules.end()) m.rules.push_back(r);
    }
    std::vector<std::string> terms = {"a", "f(a)", "f(f(a))"};
    if (c) terms.insert(terms.end(), {"c", "f(c)"});
    if (g) terms.insert(terms.end(), {"g(a)", "f(g(a))"});
    if (h) terms.insert(terms.end(), {"h(a)", "f(h(a))"});
    const std::string l = terms[pick(terms.size())], r = terms[pick(terms.size())];
    const std::vector<std::string> forms = {"~ (" + l + " -> " + r + ")", "~ (" + l + " ->* " + r + ")", l + " ->* " + r};
    m.property = forms[pick(forms.size())] + "\n";
    m.text = "mod R is\n  sorts S T" + std::string(m.third ? " U" : "") + " .\n  subsort S < T .\n";
    if (m.third) m.text += "  subsort S < U .\n";
    for (const auto& [name, args, result] : m.ops) {
        m.text += "  op " + name + " :";
        for (const auto& a : args) m.text += " " + a;
        m.text += " -> " + result + " .\n";
    }
    for (const auto& [v, s] : m.variables) m.text += "  var " + v + " : " + s + " .\n";
    for (const auto& [left, right] : m.rules) m.text += "  rl " + left + " => " + right + " .\n";
    m.text += "endm\n";
    return m;
}

class ModuleEvaluator {
public:
    ModuleEvaluator(const RandomModule& mod, const Model& model) : mod_(mod), m_(model) {}

    bool below(const std::string& a, const std::string& b) const { return a == b || (a == "S" && (b == "T" || b == "U")); }
    std::vector<std::string> tops(const std::string& s) const {
        if (s == "S") return mod_.third ? std::vector<std::string>{"T", "U"} : std::vector<std::string>{"T"};
        return {s};
    }
    std::vector<Int> pointsOf(const std::string& sort) const { return points(m_.domains.at(sort)); }
    const Linear& interpretation(const std::string& name, const std::vector<std::string>& args) const {
        std::string key = name;
        if (!args.empty()) {
            key += "(_";
            for (std::size_t i = 1; i < args.size(); ++i) key += ",_";
            key += ")";
        }
        key += "/";
        for (std::size_t i = 0; i < args.size(); ++i) key += (i ? "," : "") + args[i];
        return m_.functions.at(key);
    }
    // The least sort of a term and its value: each application through the declaration with the
    // least argument sorts its arguments fit.
    std::pair<std::string, Int> eval(const ModTerm& t, const std::map<std::string, Int>& env) const {
        if (auto v = mod_.variables.find(t.name); v != mod_.variables.end()) return {v->second, env.at(t.name)};
        std::vector<std::string> sorts;
        std::vector<Int> values;
        for (const auto& a : t.args) {
            auto [s, v] = eval(a, env);
            sorts.push_back(s);
            values.push_back(v);
        }
        const std::tuple<std::string, std::vector<std::string>, std::string>* best = nullptr;
        for (const auto& op : mod_.ops) {
            const auto& [name, args, result] = op;
            if (name != t.name || args.size() != sorts.size()) continue;
            bool fits = true;
            for (std::size_t i = 0; i < args.size(); ++i) fits = fits && below(sorts[i], args[i]);
            if (!fits) continue;
            bool lower = !best;
            if (best)
                for (std::size_t i = 0; i < args.size(); ++i) lower = lower || (below(args[i], std::get<1>(*best)[i]) && args[i] != std::get<1>(*best)[i]);
            // Of declarations with the same argument sorts (a constant in two sorts), the lesser result.
            if (best && args == std::get<1>(*best)) lower = below(result, std::get<2>(*best)) && result != std::get<2>(*best);
            if (lower) best = &op;
        }
        if (!best) ADD_FAILURE() << "no declaration of " << t.name;
        return {std::get<2>(*best), interpretation(t.name, std::get<1>(*best)).at(values)};
    }
    bool relation(const std::string& name, const std::string& top, Int x, Int y) const {
        return m_.predicates.at(name + "/" + top + "," + top).holds({x, y});
    }
    // Every assignment of the variables to points of their domains.
    std::vector<std::map<std::string, Int>> environments() const {
        std::vector<std::map<std::string, Int>> out{{}};
        for (const auto& [v, s] : mod_.variables) {
            std::vector<std::map<std::string, Int>> next;
            for (const auto& e : out)
                for (Int x : pointsOf(s)) {
                    auto f = e;
                    f[v] = x;
                    next.push_back(std::move(f));
                }
            out = std::move(next);
        }
        return out;
    }
    std::vector<std::string> commonTops(const std::string& a, const std::string& b) const {
        std::vector<std::string> out;
        for (const auto& t : tops(a))
            if (below(b, t)) out.push_back(t);
        return out;
    }

    void check(const std::string& label) const {
        for (const auto& s : {"S", "T", "U"}) {
            if (!mod_.third && std::string(s) == "U") continue;
            ASSERT_FALSE(pointsOf(s).empty()) << label << ": the domain of " << s;
        }
        for (Int x : pointsOf("S")) {
            EXPECT_TRUE(m_.domains.at("T").contains(x)) << label << ": S below T at " << x;
            if (mod_.third) {
                EXPECT_TRUE(m_.domains.at("U").contains(x)) << label << ": S below U at " << x;
            }
        }
        for (const auto& [name, args, result] : mod_.ops) {
            const Linear& f = interpretation(name, args);
            if (args.empty()) {
                EXPECT_TRUE(m_.domains.at(result).contains(f.at({}))) << label << ": " << name;
                continue;
            }
            for (Int x : pointsOf(args[0])) {
                EXPECT_TRUE(m_.domains.at(result).contains(f.at({x}))) << label << ": " << name << "(" << args[0] << ") at " << x;
                for (const auto& t : tops(args[0]))
                    for (Int y : pointsOf(args[0]))
                        if (relation("_->_", t, x, y)) {
                            for (const auto& u : tops(result)) {
                                EXPECT_TRUE(relation("_->_", u, f.at({x}), f.at({y})))
                                    << label << ": congruence of " << name << "(" << args[0] << ") at " << x << " " << y;
                            }
                        }
            }
        }
        // Two declarations of one name agree on the domain of S, the common subsort of every pair
        // of sorts (constants: on their one value).
        for (const auto& [name1, args1, result1] : mod_.ops)
            for (const auto& [name2, args2, result2] : mod_.ops) {
                if (name1 != name2 || args1.size() != args2.size() || (args1 == args2 && result1 == result2)) continue;
                if (args1.empty()) {
                    EXPECT_EQ(interpretation(name1, args1).at({}), interpretation(name2, args2).at({}))
                        << label << ": " << name1 << " in " << result1 << " and in " << result2;
                    continue;
                }
                for (Int x : pointsOf("S")) {
                    EXPECT_EQ(interpretation(name1, args1).at({x}), interpretation(name2, args2).at({x}))
                        << label << ": " << name1 << " on " << args1[0] << " and on " << args2[0] << " at " << x;
                }
            }
        for (const auto& [left, right] : mod_.rules) {
            const ModTerm l = parseModTerm(left), r = parseModTerm(right);
            for (const auto& env : environments()) {
                auto [ls, lv] = eval(l, env);
                auto [rs, rv] = eval(r, env);
                for (const auto& t : commonTops(ls, rs)) EXPECT_TRUE(relation("_->_", t, lv, rv)) << label << ": rule " << left << " => " << right;
            }
        }
        for (const std::string t : {"T", "U"}) {
            if (t == "U" && !mod_.third) continue;
            for (Int x : pointsOf(t)) {
                EXPECT_TRUE(relation("_->*_", t, x, x)) << label << ": ->* reflexive at " << x;
                for (Int y : pointsOf(t))
                    if (relation("_->_", t, x, y))
                        for (Int z : pointsOf(t))
                            if (relation("_->*_", t, y, z)) {
                                EXPECT_TRUE(relation("_->*_", t, x, z)) << label << ": ->* transitive";
                            }
            }
        }
        // The property: "~ (l R r)" or "l ->* r", at every common top sort.
        std::string p = mod_.property.substr(0, mod_.property.size() - 1);
        const bool negated = p.rfind("~ (", 0) == 0;
        if (negated) p = p.substr(3, p.size() - 4);
        const bool star = p.find(" ->* ") != std::string::npos;
        const std::string op = star ? " ->* " : " -> ";
        const std::size_t at = p.find(op);
        auto [ls, lv] = eval(parseModTerm(p.substr(0, at)), {});
        auto [rs, rv] = eval(parseModTerm(p.substr(at + op.size())), {});
        bool holds = true;
        for (const auto& t : commonTops(ls, rs)) holds = holds && relation(star ? "_->*_" : "_->_", t, lv, rv);
        EXPECT_EQ(holds, !negated) << label << ": the property";
    }

private:
    const RandomModule& mod_;
    const Model& m_;
};

TEST(QuarmOverloadingRandom, EveryPrintedModelHoldsTheModule) {
    std::vector<std::vector<std::string>> solvers = {{"-s", "Sindrals", "-t", "60"}, {"-s", "Yices", "-t", "60"}};
    if (support::findProgram("z3")) solvers.push_back({"-s", "Z3", "-t", "200"});
    std::mt19937 rng(20261229);
    int models = 0, runs = 0;
    // After the first ten, modules whose constant a is declared in S and in T, in either order.
    for (int i = 0; i < 16; ++i) {
        const RandomModule mod = randomModule(rng, i < 10 ? 0 : 1 + i % 2);
        support::TempFile moduleFile("quarm-e2e-", ".maude"), propertyFile("quarm-e2e-", ".prop");
        moduleFile.write(mod.text);
        moduleFile.close();
        propertyFile.write(mod.property);
        propertyFile.close();
        for (const auto& solver : solvers) {
            std::vector<std::string> args = {"-i", moduleFile.path(), "-p", propertyFile.path(), "-b", "2"};
            args.insert(args.end(), solver.begin(), solver.end());
            const std::string label = "module " + std::to_string(i) + " with " + solver[1] + ":\n" + mod.text + mod.property;
            Outcome r = quarm(args);
            ASSERT_EQ(r.code, 0) << label << r.err;
            ++runs;
            if (r.out.find("\nUnable to find a model.") != std::string::npos) continue;
            ++models;
            const Model m = readModel(r.out);
            ModuleEvaluator(mod, m).check(label + r.out.substr(r.out.find("\nResults:")));
        }
    }
    EXPECT_GT(models, 0) << runs << " runs";
}

// ---------------------------------------------------------------------------------------------
// Runs that reach the heap cap

// The lists example with settings whose constraint outgrows the cap quarm sets itself (1000 MB),
// first as the program sets it, then under lower caps set from outside (quarm keeps a lower one),
// which the run reaches in other places. Every run ends with the one line, which names the cap that
// held, and exit code 1, and leaves no process and no file in its TMPDIR.
struct MemoryCase {
    std::string name;
    std::vector<std::string> settings;
    int capMB = 0;  // 0: the cap quarm sets itself.
};

void PrintTo(const MemoryCase& c, std::ostream* out) { *out << c.name; }

class QuarmOutOfMemory : public testing::TestWithParam<MemoryCase> {};

TEST_P(QuarmOutOfMemory, EndsWithOneLineAndLeavesNothing) {
    const MemoryCase& c = GetParam();
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // Orphans of the run come to this process.
    const std::filesystem::path tmp = work + "/" + c.name + "-" + std::to_string(::getpid());
    std::filesystem::remove_all(tmp);
    std::filesystem::create_directories(tmp);

    std::vector<std::string> args = {"-c", c.capMB ? "ulimit -d \"$1\" && shift && exec \"$@\"" : "shift && exec \"$@\"", "sh",
                                     std::to_string(c.capMB * 1024), exe, "-i", examples + "/lists.maude", "-p",
                                     examples + "/lists.prop"};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    support::RunOptions options;
    options.errorOutput = support::Sink::capture();
    options.tempPrefix = "quarm-e2e";
    options.temporaryFolder = tmp.string();
    const support::ProcessResult r = support::runProcess("/bin/sh", args, options);

    EXPECT_TRUE(r.exited()) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 1);
    // The cap that held: quarm's own, or the lower one set from outside.
    EXPECT_EQ(r.errorOutput, "quarm: out of memory (the heap is capped at " + std::to_string(c.capMB ? c.capMB : 1000) + " MB)\n");
    EXPECT_EQ(r.output, "");  // Nothing of the report, not even the preset echo and line made before the constraint.
    EXPECT_EQ(suite::livingChildren(), std::vector<pid_t>{}) << "a process of the run outlived it";
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(tmp)) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{}) << "a temporary of the run outlived it";
    std::filesystem::remove_all(tmp);
}

const std::vector<std::string> ns4nf3 = {"--ns=4", "--Nf=3", "-b", "50", "-t", "5"};

// The lists example at --ns=4 --Nf=4 makes a clause form of more literals than the rest of the
// work could hold in the heap: it is refused at once with the guard's line, where it ran out of
// memory, as the settings of the table above do.
TEST(QuarmOutOfMemoryGuard, ATooLargeClauseFormIsRefusedAtOnce) {
    Outcome r = quarm({"-i", examples + "/lists.maude", "-p", examples + "/lists.prop", "--ns=4", "--Nf=4", "-b", "50", "-t", "5"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "\n\n");
    EXPECT_EQ(r.err, "Error (CCodeConstraints): clause form too large: more than 100000 clauses or literals\n");
}

INSTANTIATE_TEST_SUITE_P(
    Lists, QuarmOutOfMemory,
    testing::Values(MemoryCase{"Ns4Nf3", ns4nf3},
                    MemoryCase{"Ns4Nf3Z3", {"--ns=4", "--Nf=3", "-b", "50", "-t", "5", "-s", "Z3"}},
                    MemoryCase{"Ns5Nf3", {"--ns=5", "--Nf=3", "-b", "50", "-t", "5"}},
                    MemoryCase{"Ns4Nf3Cap100MB", ns4nf3, 100},
                    MemoryCase{"Ns4Nf3Z3Cap120MB", {"--ns=4", "--Nf=3", "-b", "50", "-t", "5", "-s", "Z3"}, 120},
                    MemoryCase{"Ns5Nf3Cap250MB", {"--ns=5", "--Nf=3", "-b", "50", "-t", "5"}, 250},
                    MemoryCase{"Ns3Nf3YicesCap300MB", {"--ns=3", "--Nf=3", "-b", "50", "-t", "5", "-s", "Yices"}, 300}),
    [](const testing::TestParamInfo<MemoryCase>& info) { return info.param.name; });

}  // namespace
