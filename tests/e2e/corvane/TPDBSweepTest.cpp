// Every problem of the shared TPDB collection read by the built corvane, one case per category,
// the problems of a category run in parallel. Each must give a problem (its system printed by
// --cops, or "We expect a TRS." for the kinds that --cops does not print) or a located parse
// error; none may crash, hang or end with another error. Each system printed is read back: the
// second text must hold the same rules (the reader's own variable comes back once more). A
// context-sensitive system whose replacement map gives a symbol two positions or more is
// printed as "(f 1, 2)", which the TPDB grammar refuses inside a section it does not know; those
// are counted, and the error must be exactly that one.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "E2E.hpp"
#include "suite/Collection.hpp"

namespace {

using namespace corvanee2e;
namespace fs = std::filesystem;

const fs::path collection = suite::collection() / "tpdb";

std::set<std::string> rulesSection(const std::string& text) {
    auto start = text.find("(RULES\n");
    if (start == std::string::npos) return {"<no rules>"};
    auto end = text.find("\n)", start);
    std::set<std::string> lines;
    std::istringstream in(text.substr(start + 7, end == std::string::npos ? std::string::npos : end - start - 7));
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
}

bool isLocatedParseError(const std::string& err) {
    return err.rfind("corvane: Error (CLI): (line ", 0) == 0 && err.find("):\nunexpected ") != std::string::npos;
}

struct Tally {
    std::mutex lock;
    int printed = 0, otherKind = 0, parseErrors = 0, roundTrips = 0, commaMaps = 0;
    std::vector<std::string> failures, parseErrorFiles;
};

void readOne(const fs::path& path, Tally& t) {
    const std::string name = fs::relative(path, collection).string();
    Result r = corvane({"--cops", "-i", path.string()}, std::chrono::seconds(60));
    auto fail = [&](const std::string& why) {
        std::lock_guard g(t.lock);
        t.failures.push_back(name + ": " + why);
    };
    if (r.timedOut || r.signal != 0) return fail("no end (timed out or signal " + std::to_string(r.signal) + ")");
    if (r.code == 1 && r.out.empty() && r.err == "We expect a TRS.\n") {
        std::lock_guard g(t.lock);
        ++t.otherKind;
        return;
    }
    if (r.code == 1 && r.out.empty() && isLocatedParseError(r.err)) {
        std::lock_guard g(t.lock);
        ++t.parseErrors;
        t.parseErrorFiles.push_back(name + ": " + r.err);
        return;
    }
    if (r.code != 0 || !r.err.empty()) return fail("exit " + std::to_string(r.code) + ": " + r.err);

    // Read the printed system back.
    support::TempFile again = file(r.out);
    Result back = corvane({"--cops", "-i", again.path()}, std::chrono::seconds(60));
    const bool hasMap = r.out.find("(REPLACEMENT-MAP\n") != std::string::npos;
    if (back.code == 1 && hasMap && back.err.find("):\nunexpected \",\"\nexpecting identifier, literal string, \"(\" or \")\"\n") != std::string::npos &&
        isLocatedParseError(back.err)) {
        std::lock_guard g(t.lock);
        ++t.printed;
        ++t.commaMaps;
        return;
    }
    if (back.code != 0) return fail("read back: exit " + std::to_string(back.code) + ": " + back.err);
    if (rulesSection(back.out) != rulesSection(r.out)) return fail("read back: other rules\n" + r.out + "\n" + back.out);
    if (back.out.rfind("(VAR vu95NonEmpty1 vu95NonEmpty", 0) != 0) return fail("read back: variables\n" + back.out);
    std::lock_guard g(t.lock);
    ++t.printed;
    ++t.roundTrips;
}

class TPDBSweep : public ::testing::TestWithParam<std::string> {};

TEST_P(TPDBSweep, EveryProblemReads) {
    SUITE_NEED_COLLECTION();
    const fs::path folder = collection / GetParam();
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() == ".trs") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    Tally tally;
    std::atomic<std::size_t> next{0};
    const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 4, 2u, 8u);
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < workers; ++i)
        pool.emplace_back([&] {
            for (std::size_t k; (k = next++) < files.size();) readOne(files[k], tally);
        });
    for (auto& th : pool) th.join();

    std::cout << "[ sweep ] " << GetParam() << ": " << files.size() << " problems, "
              << (tally.printed + tally.otherKind) << " read (" << tally.printed << " printed by --cops, "
              << tally.otherKind << " of kinds --cops does not print), " << tally.parseErrors
              << " located parse errors; read back: " << tally.roundTrips << " same rules, " << tally.commaMaps
              << " refused for the commas of their replacement maps\n";
    for (const auto& e : tally.parseErrorFiles) std::cout << "[ parse error ] " << e;
    for (const auto& f : tally.failures) ADD_FAILURE() << f;
    EXPECT_EQ(tally.printed + tally.otherKind + tally.parseErrors, static_cast<int>(files.size()));
}

INSTANTIATE_TEST_SUITE_P(Collection, TPDBSweep,
                         ::testing::Values("TRS_Standard", "TRS_Innermost", "TRS_Contextsensitive", "TRS_Conditional",
                                           "TRS_Equational", "TRS_Outermost"),
                         [](const auto& info) { return info.param; });

}  // namespace
