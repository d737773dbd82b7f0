// corvane and sindralNIA on the problems of the collections kept in the repository: each
// problem read and answered within its limit, and no answer contradicting a known one. The same
// checks run over the full collections where those are found (the "Collection" sweeps); these
// run on every clone.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/Process.hpp"
#include "suite/Collection.hpp"

namespace {

namespace fs = std::filesystem;

support::ProcessResult run(const char* program, const std::vector<std::string>& args) {
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(60);
    options.errorOutput = support::Sink::capture();
    options.tempPrefix = "sample-e2e";
    return support::runProcess(program, args, options);
}

// The rows of a tab-separated file, header included.
std::vector<std::vector<std::string>> rows(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::vector<std::string>> out;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, '\t');) fields.push_back(f);
        out.push_back(fields);
    }
    return out;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

const fs::path tpdb = suite::sample() / "tpdb";
const fs::path smt = suite::sample() / "smt";

std::vector<std::string> tpdbProblems() {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(tpdb))
        if (e.is_regular_file() && e.path().extension() == ".trs") files.push_back(fs::relative(e.path(), tpdb).string());
    std::sort(files.begin(), files.end());
    return files;
}

// Every category of the collection is in the selection, and every problem reads: --cops prints
// the system, or says that its kind is not one it prints.
TEST(SampleTPDB, EveryCategoryIsThereAndEveryProblemReads) {
    const std::vector<std::string> files = tpdbProblems();
    for (const char* category : {"TRS_Standard", "TRS_Innermost", "TRS_Contextsensitive", "TRS_Conditional",
                                 "TRS_Equational", "TRS_Outermost"})
        EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const auto& f) { return f.starts_with(category); }))
            << category;
    for (const std::string& file : files) {
        support::ProcessResult r = run(CORVANE_EXE, {"--cops", "-i", (tpdb / file).string()});
        ASSERT_TRUE(r.exited()) << file;
        if (r.exitCode == 1 && r.output.empty() && r.errorOutput == "We expect a TRS.\n") continue;
        EXPECT_EQ(r.exitCode, 0) << file << ": " << r.errorOutput;
        EXPECT_TRUE(r.output.starts_with("(VAR")) << file << ": " << r.output;
    }
}

// corvane's answer under a time limit: YES, NO or MAYBE, never against the known answer; a
// problem of a kind it does not take yet is refused on the error stream without an answer.
TEST(SampleTPDB, NoAnswerContradictsAKnownOne) {
    std::map<std::string, std::string> known;
    for (const auto& row : rows(tpdb / "answers.tsv"))
        if (row.size() == 2) known[row[0]] = row[1];
    ASSERT_FALSE(known.empty());
    for (const std::string& file : tpdbProblems()) {
        support::ProcessResult r = run(CORVANE_EXE, {"-t", "5", "-i", (tpdb / file).string()});
        ASSERT_TRUE(r.exited()) << file;
        if (r.exitCode == 1) {
            EXPECT_EQ(r.output, "") << file;
            EXPECT_NE(r.errorOutput, "") << file;
            continue;
        }
        const std::string answer = firstLine(r.output);
        if (r.exitCode == 2) {
            EXPECT_EQ(r.output, "MAYBE\n") << file;
            continue;
        }
        EXPECT_EQ(r.exitCode, 0) << file << ": " << r.errorOutput;
        EXPECT_TRUE(answer == "YES" || answer == "NO" || answer == "MAYBE") << file << ": " << r.output;
        if (auto k = known.find(file); k != known.end() && answer != "MAYBE") {
            EXPECT_EQ(answer, k->second) << file << " contradicts the known answer";
        }
    }
}

// sindralNIA reads every script without a lexical or syntax error and never answers against the
// expected status (an error response for what it does not support yet aside).
TEST(SampleSMT, EveryScriptReadAndNeverContradicted) {
    const auto manifest = rows(smt / "MANIFEST.tsv");
    ASSERT_GT(manifest.size(), 1u);
    std::map<std::string, int> logics;
    for (std::size_t i = 1; i < manifest.size(); ++i) {
        const auto& row = manifest[i];
        ASSERT_EQ(row.size(), 6u) << i;
        logics[row[0]]++;
        const std::string path = (smt / row[0] / row[1]).string(), expected = row[5];
        support::ProcessResult r = run(SINDRAL_EXE, {"-tlimit", "1", "-file", path});
        ASSERT_TRUE(r.exited()) << path;
        EXPECT_EQ(r.errorOutput.find("Lexical error"), std::string::npos) << path << ": " << r.errorOutput;
        EXPECT_EQ(r.output.find("Syntax error"), std::string::npos) << path << ": " << r.output;
        // A command it does not support yet ends the run with an error response and code 10.
        if (r.exitCode == 10 && r.output.find("( error \"") != std::string::npos) continue;
        EXPECT_EQ(r.exitCode, 1) << path << ": " << r.output << r.errorOutput;
        // Each script checks once; other responses ("success") may come before the answer.
        std::string answer;
        std::istringstream lines(r.output);
        for (std::string line; answer.empty() && std::getline(lines, line);)
            if (line == "sat" || line == "unsat" || line == "unknown") answer = line;
        EXPECT_NE(answer, "") << path << ": " << r.output;
        if (answer == "sat" || answer == "unsat") {
            EXPECT_TRUE(expected.starts_with(answer + "(") || expected == answer) << path;
        }
    }
    EXPECT_EQ(logics.size(), 3u);
}

}  // namespace
