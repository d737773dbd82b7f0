// sindralNIA's search pinned through the program: on fixed scripts (random 3-SAT at the threshold
// under QF_LIA, so the theory link is on, and collection problems whose checks run many decisions
// with the simplex solver) the answer and the statistics that (get-info :all-statistics) reports
// for the last check must stay as recorded. Work on the engine's speed must not move them.

#include "support/Process.hpp"
#include "support/TempFile.hpp"
#include "suite/Collection.hpp"
#include "suite/FixedRandom.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Random 3-SAT, the same on every platform.
std::string random3SatScript(uint64_t seed, int vars) {
    suite::FixedRandom rng(seed);
    auto next = [&rng]() { return rng.next(); };
    std::ostringstream out;
    out << "(set-logic QF_LIA)\n";
    for (int v = 1; v <= vars; ++v) out << "(declare-fun p" << v << " () Bool)\n";
    for (int i = 0; i < static_cast<int>(4.26 * vars); ++i) {
        int c[3];
        for (int k = 0; k < 3;) {
            c[k] = static_cast<int>(next() % static_cast<uint64_t>(vars)) + 1;
            bool used = false;
            for (int m = 0; m < k; ++m) used |= c[m] == c[k];
            if (!used) ++k;
        }
        out << "(assert (or";
        for (int v : c) out << ((next() & 1) != 0 ? " p" + std::to_string(v) : " (not p" + std::to_string(v) + ")");
        out << "))\n";
    }
    out << "(check-sat)\n";
    return out.str();
}

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The answer and the counters of the last check, as "answer decisions unitProps restarts cleanups
// conflicts theoryProps conflictsWithTProps theoryInconsistencies".
std::string searchFigures(const std::string& output) {
    std::istringstream in(output);
    std::string answer, word;
    in >> answer;
    std::map<std::string, std::string> stats;
    while (in >> word)
        if (word.size() > 1 && word[0] == ':') in >> stats[word.substr(1)];
    std::string out = answer;
    for (const char* key : {"decisions", "unitProps", "restarts", "cleanups", "conflicts", "theoryProps",
                            "conflictsWithTProps", "theoryInconsistencies"})
        out += " " + (stats.count(key) ? stats[key] : std::string("?"));
    return out;
}

std::string runWithStatistics(support::TempDir& dir, const std::string& name, std::string script) {
    // The statistics request follows the script's last check; an (exit) would end the run first.
    if (auto at = script.rfind("(exit)"); at != std::string::npos) script.erase(at);
    script += "\n(get-info :all-statistics)\n";
    std::string path = dir.file(name + ".smt2");
    std::ofstream(path) << script;
    support::RunOptions o;
    o.timeLimit = std::chrono::milliseconds(120000);
    // No limit of the program's own: the largest search takes seconds of its default 20, and a
    // check cut short on a slow or loaded machine would answer "unknown" with other figures.
    std::vector<std::string> args{"-file", path, "-success", "false", "-tlimit", "0"};
    return searchFigures(support::runProcess(SINDRAL_EXE, args, o).output);
}

TEST(SearchStatistics, SearchesThroughTheProgramAreUnchanged) {
    support::TempDir dir{"sindral-search-pin-"};
    struct Case { std::string name, script, expected; };
    const std::filesystem::path smt = suite::sample() / "smt";
    const Case cases[] = {
        {"3sat-n120", random3SatScript(11, 120), "unsat 1194 32576 7 0 995 0 0 0"},
        {"3sat-n160", random3SatScript(12, 160), "sat 2536 84410 13 0 2045 0 0 0"},
        {"3sat-n200", random3SatScript(13, 200), "sat 6778 260625 29 0 5479 0 0 0"},
        {"3sat-n240", random3SatScript(14, 240), "sat 13768 617167 47 0 11332 0 0 0"},
        {"3sat-n250", random3SatScript(15, 250), "sat 93184 4639400 252 4 79335 0 0 0"},
        {"prp-2-17", fileText(smt / "QF_LIA" / "sfseeds__QF_LIA__unsat__prp-2-17.smt2"), "unsat 977 5630 3 0 305 6408 94 222"},
        {"thiemann38", fileText(smt / "QF_NIA" / "natt__AProVE_07_thiemann38-6bfda9e6c0b8.smt2"), "unsat 1409 7099 3 0 340 4157 73 231"},
        {"listutilities",
         fileText(smt / "QF_NIA" / "natt__Transformed_CSR_04_LISTUTILITIES_nosorts-noand_Z-5092da0d6b44.smt2"),
         "unsat 5537 3887 0 0 99 5353 25 76"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_FALSE(k.script.empty());
        EXPECT_EQ(runWithStatistics(dir, k.name, k.script), k.expected);
    }
}

}  // namespace
