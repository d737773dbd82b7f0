// corvane on files: golden proofs of the dependency-pair steps (standard output, error output
// and exit code compared exactly), and the TPDB collection in shards, every problem under a
// short time limit, whose answers must never contradict the known ones; where the answer is
// YES, the loop hunter must find no loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "LoopHunter.hpp"
#include "support/Process.hpp"
#include "suite/Collection.hpp"
#include "support/TempFile.hpp"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    support::ProcessResult result;
    std::string answer;  // The first line of the standard output.
};

Outcome corvane(const std::string& file, std::optional<std::chrono::milliseconds> limit = std::nullopt) {
    support::RunOptions options;
    options.errorOutput = support::Sink::capture();
    options.timeLimit = limit;
    options.tempPrefix = "corvane-dp-e2e";
    std::vector<std::string> args{"-i", file};
    Outcome o{support::runProcess(CORVANE_EXE, args, options), ""};
    o.answer = o.result.output.substr(0, o.result.output.find('\n'));
    return o;
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// ---------------------------------------------------------------------------------------------

struct Golden {
    const char* name;
    const char* answer;
};

class GoldenProof : public testing::TestWithParam<Golden> {};

TEST_P(GoldenProof, MatchesExactly) {
    const Golden& g = GetParam();
    std::string input = std::string(CASES_DIR) + "/inputs/" + g.name + ".trs";
    Outcome o = corvane(input);
    EXPECT_EQ(o.result.exitCode, 0);
    EXPECT_EQ(o.result.errorOutput, "");
    EXPECT_EQ(o.answer, g.answer);
    EXPECT_EQ(o.result.output, readFile(std::string(CASES_DIR) + "/golden/" + g.name + ".out"));
}

// {f(x) -> g(x), g(a) -> b}: the innermost route, its pairs and an acyclic graph.
// f(x) -> g(x,y): the extra variable y.
// PAIRS F(a) -> G(a), G(x) -> F(x): the loop through the ground term G(a).
INSTANTIATE_TEST_SUITE_P(Runs, GoldenProof,
                         testing::Values(Golden{"innermost-route", "YES"}, Golden{"extra-variables", "NO"},
                                         Golden{"loop-pairs", "NO"}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// Deep sides: f(f(...f(x)...)) -> x, and a pair whose right-hand side holds a deep constructor
// term; both once took close to a minute.
TEST(DeepSides, AreAnswered) {
    constexpr int depth = 16000;
    struct Case {
        std::string rules;
        const char* answer;
    };
    std::string nested = "x", constructors = "x";
    for (int i = 0; i < depth; ++i) {
        nested = "f(" + nested + ")";
        constructors = "s(" + constructors + ")";
    }
    const Case cases[] = {
        {nested + " -> x", "YES"},
        {"f(s(x)) -> g(" + constructors + ")\ng(s(s(x))) -> f(x)", "MAYBE"},
    };
    for (const auto& c : cases) {
        support::TempFile f("corvane-dp-deep-", ".trs");
        f.write("(VAR x)\n(RULES\n" + c.rules + "\n)\n");
        f.close();
        Outcome o = corvane(f.path());
        EXPECT_EQ(o.result.exitCode, 0);
        EXPECT_EQ(o.answer, c.answer);
    }
}

// ---------------------------------------------------------------------------------------------

constexpr int shardCount = 24;
const std::string tpdbDir = (suite::collection() / "tpdb").string();

std::vector<std::string> tpdbFiles() {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(tpdbDir))
        if (e.is_regular_file() && e.path().extension() == ".trs")
            out.push_back(fs::relative(e.path(), tpdbDir).string());
    std::sort(out.begin(), out.end());
    return out;
}

std::map<std::string, std::string> knownAnswers() {
    std::map<std::string, std::string> out;
    std::ifstream f(std::string(tpdbDir) + "/answers.tsv");
    std::string line;
    while (std::getline(f, line))
        if (auto tab = line.find('\t'); tab != std::string::npos) out.emplace(line.substr(0, tab), line.substr(tab + 1));
    return out;
}

class TPDBShard : public testing::TestWithParam<int> {};

TEST_P(TPDBShard, NoAnswerContradictsAKnownOne) {
    SUITE_NEED_COLLECTION();
    static const auto files = tpdbFiles();
    static const auto known = knownAnswers();
    ASSERT_FALSE(files.empty());
    for (std::size_t i = static_cast<std::size_t>(GetParam()); i < files.size(); i += shardCount) {
        const std::string& file = files[i];
        Outcome o = corvane(std::string(tpdbDir) + "/" + file, std::chrono::seconds(SWEEP_SECONDS));
        if (o.result.timedOut) continue;
        EXPECT_EQ(o.result.signal, 0) << file << " ended by a signal";
        EXPECT_TRUE(o.result.exitCode == 0 || o.result.exitCode == 1) << file << ": exit code " << o.result.exitCode;
        if (o.result.exitCode != 0) continue;
        EXPECT_TRUE(o.answer == "YES" || o.answer == "NO" || o.answer == "MAYBE") << file << ": " << o.answer;
        if (o.answer == "YES")
            if (auto system = loophunter::readSystem(readFile(tpdbDir + "/" + file)))
                if (auto loop = loophunter::huntLoop(*system))
                    ADD_FAILURE() << file << " answered YES, but " << loophunter::show(loop->from) << " rewrites to "
                                  << loophunter::show(loop->to);
        auto k = known.find(file);
        if (k == known.end() || o.answer == "MAYBE") continue;
        EXPECT_EQ(o.answer, k->second) << file << " contradicts the known answer";
    }
}

INSTANTIATE_TEST_SUITE_P(Collection, TPDBShard, testing::Range(0, shardCount));

}  // namespace
