#pragma once
// Where tests find their data.
//
// What the unit and end-to-end tests need lives in the repository: each folder's fixtures beside
// its tests, and under tests/data a small selection of collection problems with their known
// answers (sample()). The full problem collections (tpdb/ with answers.tsv, smt/ with
// MANIFEST.tsv) live outside it, in the folder that the environment variable SUITE_COLLECTION
// names at run time (a relative value is taken from the root of the source tree), by default
// ../shared/data beside the source tree.
//
// A test that reads the full collections has "Collection" in its name, which gives it the CTest
// label "collection", and begins with SUITE_NEED_COLLECTION(): without the collection it is
// skipped ("skipped: collection not found"), unless SUITE_COLLECTION_REQUIRED is set to a
// non-empty value, where a missing collection fails it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace suite {

inline std::filesystem::path sourceDir() { return SUITE_SOURCE_DIR; }

// The selection of collection problems kept in the repository (tpdb/, smt/).
inline std::filesystem::path sample() { return sourceDir() / "tests" / "data"; }

// Where the full collections are looked for; the folder may not exist.
inline std::filesystem::path collection() {
    const char* set = std::getenv("SUITE_COLLECTION");
    std::filesystem::path place = set && *set ? std::filesystem::path(set) : std::filesystem::path("../shared/data");
    return (place.is_absolute() ? place : sourceDir() / place).lexically_normal();
}

inline bool collectionFound() {
    std::error_code ec;
    return std::filesystem::is_directory(collection(), ec);
}

inline bool collectionRequired() {
    const char* set = std::getenv("SUITE_COLLECTION_REQUIRED");
    return set && *set;
}

// Why the running test may not read the collection; empty when it may.
inline std::string collectionRefusal() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "";
    if (name.find("Collection") == std::string::npos)
        return "a test that reads the collection needs \"Collection\" in its name, or CI will not run it with "
               "the collection: " + name;
    return "";
}

}  // namespace suite

// At the start of a test that reads the full collections.
#define SUITE_NEED_COLLECTION()                                                                        \
    do {                                                                                               \
        if (std::string refusal = ::suite::collectionRefusal(); !refusal.empty()) FAIL() << refusal;   \
        if (!::suite::collectionFound()) {                                                             \
            if (::suite::collectionRequired())                                                         \
                FAIL() << "collection not found at " << ::suite::collection().string()                 \
                       << " (SUITE_COLLECTION_REQUIRED is set)";                                       \
            GTEST_SKIP() << "skipped: collection not found at " << ::suite::collection().string();     \
        }                                                                                              \
    } while (false)
