// Relative problems: the prover reads a weak rule (written "->=") as an ordinary one, so its YES
// for all the rules holds for the strict rules relative to the weak ones, but its NO does not: a
// loop may take all but finitely many of its steps with weak rules. Such a NO is printed as MAYBE
// with a remark, and every other answer is exactly that of the same file with "->" for "->=".
//
// The inputs loop by their weak rules alone, and their strict rules terminate relative to them
// (the collection's answers say so for the files taken from it), so a NO would be wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../corvane/E2E.hpp"
#include "suite/Collection.hpp"

namespace {

using namespace corvanee2e;
namespace fs = std::filesystem;

const std::string withheld = "MAYBE\n\nThe rules, the weak ones (->=) read as ordinary rules, do not terminate.\n"
                             "Relative termination is neither proved nor refuted.\n";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The same system with every weak rule an ordinary one.
std::string ordinary(std::string text) {
    for (std::size_t at; (at = text.find("->=")) != std::string::npos;) text.replace(at, 3, "->");
    return text;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

struct Case {
    const char* file;
    const char* ordinaryAnswer;  // The answer for the rules all read as ordinary ones.
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.file; }

class RelativeProblem : public ::testing::TestWithParam<Case> {};

TEST_P(RelativeProblem, NeverAnsweredNo) {
    const Case& c = GetParam();
    const std::string text = readFile(fs::path(INPUTS_DIR) / c.file);
    ASSERT_NE(text.find("->="), std::string::npos) << c.file << " has no weak rule";
    support::TempFile relative = file(text), plain = file(ordinary(text));
    Result r = corvane({"-i", relative.path()});
    Result o = corvane({"-i", plain.path()});
    ASSERT_EQ(o.code, 0) << o.err;
    ASSERT_EQ(firstLine(o.out), c.ordinaryAnswer) << o.out;
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, firstLine(o.out) == "NO" ? withheld : o.out);
}

constexpr Case cases[] = {
    {"relative-weak-loop-wrong-no.trs", "NO"},  // f(s(x)) -> f(x), g(x) ->= g(s(x))
    {"weak-self-loop.trs", "NO"},
    {"weak-growing-argument.trs", "NO"},  // The weak rule wraps its argument; no strict redex is copied.
    {"weak-loop-innermost.trs", "MAYBE"},
    {"weak-terminating-yes.trs", "YES"},  // The proof stays as it is.
    {"tpdb-Relative_05-rt1-1.trs", "NO"},
    {"tpdb-Relative_05-rt3-9.trs", "NO"},
    {"tpdb-INVY_15-ex2.trs", "NO"},
    {"tpdb-INVY_15-quicktest.trs", "NO"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, RelativeProblem, ::testing::ValuesIn(cases), [](const auto& info) {
    std::string name = info.param.file;
    name = name.substr(0, name.find('.'));
    std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
});

// The collection's relative category at the limit users give it: never NO; a YES with its proof
// and known to be right; a MAYBE alone or with the remark.
TEST(RelativeCollection, NeverAnsweredNo) {
    SUITE_NEED_COLLECTION();
    const fs::path tpdb = suite::collection() / "tpdb";
    std::map<std::string, std::string> known;
    {
        std::ifstream answers(tpdb / "answers.tsv");
        for (std::string line; std::getline(answers, line);)
            if (auto tab = line.find('\t'); tab != std::string::npos) known.emplace(line.substr(0, tab), line.substr(tab + 1));
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(tpdb / "TRS_Relative"))
        if (e.is_regular_file() && e.path().extension() == ".trs") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    std::mutex lock;
    std::map<std::string, int> tally;
    std::vector<std::string> failures;
    std::atomic<std::size_t> next{0};
    auto runOne = [&](const fs::path& path) {
        const std::string name = fs::relative(path, tpdb).string();
        Result r = corvane({"-t", "10", "-i", path.string()}, std::chrono::seconds(120));
        std::string why;
        const std::string answer = firstLine(r.out);
        if (r.timedOut || r.signal != 0) why = "no end";
        else if (answer == "NO") why = "answered NO";
        else if (answer == "YES" && r.out.rfind("YES\n\nProblem 1: ", 0) != 0) why = "YES without its proof";
        else if (answer == "YES" && known.contains(name) && known.at(name) != "YES") why = "YES, known " + known.at(name);
        else if (answer == "MAYBE" && r.out != "MAYBE\n" && r.out != withheld) why = "MAYBE with another text";
        else if (answer != "YES" && answer != "MAYBE") why = "exit " + std::to_string(r.code) + ": " + r.err;
        std::lock_guard g(lock);
        ++tally[r.out == withheld ? "MAYBE (NO withheld)" : answer];
        if (!why.empty()) failures.push_back(name + ": " + why + "\n" + r.out);
    };
    std::vector<std::thread> pool;
    const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 4, 2u, 8u);
    for (unsigned i = 0; i < workers; ++i)
        pool.emplace_back([&] {
            for (std::size_t k; (k = next++) < files.size();) runOne(files[k]);
        });
    for (auto& t : pool) t.join();
    std::cout << "[ relative ] " << files.size() << " problems:";
    for (const auto& [answer, n] : tally) std::cout << " " << answer << " " << n << ";";
    std::cout << "\n";
    for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
