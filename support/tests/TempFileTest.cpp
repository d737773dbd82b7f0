#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "support/Fatal.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace {

namespace fs = std::filesystem;
using support::TempDir;
using support::TempFile;

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

TEST(TempFile, UniquePrivateFileUnderTmpWithPrefixAndSuffix) {
    TempFile a("Corvane", ".in"), b("Corvane", ".in");
    EXPECT_NE(a.path(), b.path());
    const std::string folder = support::temporaryFolder();
    for (const auto* t : {&a, &b}) {
        EXPECT_TRUE(t->path().starts_with(folder + "Corvane")) << t->path();
        EXPECT_TRUE(t->path().ends_with(".in")) << t->path();
        EXPECT_EQ(t->path().size(), (folder + "Corvane.in").size() + 6);
        EXPECT_EQ(modeOf(t->path()), 0600u);
    }
    a.write("(assert ");
    a.write("true)\n");
    EXPECT_EQ(a.readAll(), "(assert true)\n");
    a.close();
    EXPECT_EQ(a.fd(), -1);
    EXPECT_EQ(a.readAll(), "(assert true)\n");
    EXPECT_THROW(a.write("more"), support::FatalError);
}

TEST(TempFile, RemovedOnEveryPathOutOfScope) {
    std::string path;
    try {
        TempFile t("thrown");
        path = t.path();
        ASSERT_TRUE(exists(path));
        throw std::runtime_error("solver failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(exists(path));

    {
        TempFile t("removed");
        path = t.path();
        t.remove();
        EXPECT_FALSE(exists(path));
        EXPECT_TRUE(t.path().empty());
    }  // A second removal by the destructor is harmless.
}

TEST(TempFile, MovingHandsOverTheOneFile) {
    TempFile a("moved");
    std::string first = a.path();
    TempFile b(std::move(a));
    EXPECT_EQ(b.path(), first);
    EXPECT_TRUE(a.path().empty());
    {
        TempFile c("other");
        std::string second = c.path();
        c = std::move(b);  // The file c held goes; c now owns the first one.
        EXPECT_FALSE(exists(second));
        EXPECT_TRUE(exists(first));
    }
    EXPECT_FALSE(exists(first));
}

TEST(TempFile, NamePartsCannotLeaveTmp) {
    const char* bad[] = {"../etc/x", "a/b", "/"};
    for (const char* part : bad) {
        EXPECT_THROW(TempFile{part}, std::invalid_argument) << part;
        EXPECT_THROW(TempFile("ok", part), std::invalid_argument) << part;
        EXPECT_THROW(TempDir{part}, std::invalid_argument) << part;
    }
    EXPECT_THROW(TempDir("ok").file("../x"), std::invalid_argument);
}

// A file made beside its final place replaces what stands there only when renamed, and then
// as a whole: an existing file or link is replaced, a link's target never written.
TEST(TempFile, BesideItsPlaceAndRenamedIntoIt) {
    TempDir d("beside");
    const std::string target = d.file("in.dec"), elsewhere = d.file("elsewhere");
    std::ofstream(target) << "old";
    {
        TempFile t = TempFile::beside(target);
        EXPECT_TRUE(t.path().starts_with(target + ".")) << t.path();
        EXPECT_EQ(modeOf(t.path()), 0600u);
        t.write("new");
    }  // Never renamed: gone, the old file untouched.
    EXPECT_EQ(readText(target), "old");
    fs::remove(target);
    fs::create_symlink(elsewhere, target);
    TempFile t = TempFile::beside(target);
    std::string path = t.path();
    t.write("new");
    t.renameTo(target);
    EXPECT_TRUE(t.path().empty());
    EXPECT_FALSE(exists(path));
    EXPECT_FALSE(exists(elsewhere));
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(readText(target), "new");
    EXPECT_THROW(TempFile::beside(d.path() + "/"), std::invalid_argument);
    EXPECT_THROW(TempFile::beside(d.file("missing-folder") + "/x"), support::FatalError);
}

TEST(TempDir, RemovedWithEverythingInIt) {
    std::string path;
    {
        TempDir d("tarvikrun");
        path = d.path();
        EXPECT_TRUE(path.starts_with(support::temporaryFolder() + "tarvikrun"));
        EXPECT_EQ(modeOf(path), 0700u);
        std::ofstream(d.file("in.dec")) << "(benchmark";
        fs::create_directories(path + "/sub/deeper");
        std::ofstream(path + "/sub/deeper/x") << "x";
        EXPECT_EQ(d.file("in.form"), path + "/in.form");
    }
    EXPECT_FALSE(exists(path));
}

// What a time-limit handler relies on: the live temporaries can be cleared from the fixed
// table, without the objects, and the objects' own removal afterwards is harmless.
TEST(TempFile, LiveTemporariesClearedWithoutTheirOwners) {
    TempFile f("live", ".smt2");
    TempDir d("livedir");
    std::ofstream(d.file("a")) << "a";
    fs::create_directories(d.path() + "/sub");
    std::ofstream(d.path() + "/sub/b") << "b";
    std::string filePath = f.path(), dirPath = d.path();
    TempFile gone("gone");
    std::string gonePath = gone.path();
    gone.remove();
    TempFile later("later");  // May take the slot the removed file left.
    // Files another program writes beside a temporary of ours.
    TempFile written = TempFile::expected(f.path() + ".dec"), unwritten = TempFile::expected(f.path() + ".form");
    std::ofstream(written.path()) << "written";

    support::removeLiveTemporaries();
    EXPECT_FALSE(exists(filePath));
    EXPECT_FALSE(exists(dirPath));
    EXPECT_FALSE(exists(later.path()));
    EXPECT_FALSE(exists(written.path()));
}

TEST(TempFile, ExpectedFilesGoWithTheirOwner) {
    std::string path;
    {
        TempFile input("expected", ".in");
        TempFile beside = TempFile::expected(input.path() + ".dec");
        path = beside.path();
        EXPECT_FALSE(exists(path));  // Nothing is created.
        std::ofstream(path) << "written by another program";
    }
    EXPECT_FALSE(exists(path));
    { TempFile never = TempFile::expected(path); }  // Nothing there: nothing to remove, no error.
    EXPECT_THROW(TempFile::expected(""), std::invalid_argument);
}

// The temporary folder is the one TMPDIR names, so that a caller (a test among them) can give
// a run a folder of its own; a relative, empty or unset TMPDIR means /tmp. The capture files
// of a process call go there too.
TEST(TempFile, TemporariesGoWhereTmpdirSays) {
    const char* saved = std::getenv("TMPDIR");
    const std::string old = saved ? saved : "";
    TempDir own("tmpdir-test");
    struct Case {
        std::optional<std::string> tmpdir;  // None: unset.
        std::string                folder;
    };
    const Case cases[] = {
        {own.path(), own.path() + "/"}, {own.path() + "/", own.path() + "/"},
        {"relative", "/tmp/"}, {"", "/tmp/"}, {std::nullopt, "/tmp/"},
    };
    for (const Case& c : cases) {
        if (c.tmpdir) ::setenv("TMPDIR", c.tmpdir->c_str(), 1);
        else ::unsetenv("TMPDIR");
        EXPECT_EQ(support::temporaryFolder(), c.folder) << c.tmpdir.value_or("unset");
        TempFile f("honoured", ".x");
        TempDir d("honoured");
        EXPECT_EQ(f.path().substr(0, f.path().rfind('/') + 1), c.folder);
        EXPECT_EQ(d.path().substr(0, d.path().rfind('/') + 1), c.folder);
    }
    ::setenv("TMPDIR", own.path().c_str(), 1);
    support::RunOptions options;
    options.tempPrefix = "honoured";
    options.errorOutput = support::Sink::capture();
    auto run = support::runProcess("sh", std::vector<std::string>{"-c", "ls \"$TMPDIR\"; echo x >&2"}, options);
    // While it ran, the child saw its two capture files in the folder; none is left.
    std::set<std::string> seen;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        seen.insert(line.starts_with("honoured") ? line.substr(line.size() - 4) : line);
    EXPECT_EQ(seen, (std::set<std::string>{".err", ".out"})) << run.output;
    EXPECT_EQ(run.errorOutput, "x\n");
    EXPECT_TRUE(fs::is_empty(own.path()));
    ::setenv("TMPDIR", "/nonexistent-folder", 1);
    try {
        TempFile never("never");
        ADD_FAILURE() << never.path();
    } catch (const support::FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/"), std::string::npos) << e.what();
    }
    if (saved) ::setenv("TMPDIR", old.c_str(), 1);
    else ::unsetenv("TMPDIR");
}


// A program killed a moment ago may still make files in the folder being removed (a grandchild
// whose group goes only after its caller). A writer that makes files for a moment, until the
// folder is gone, does not keep it: removal tries again while new entries appear, both by the
// owner and by a time-limit handler.
TEST(TempDir, RemovedWhileAProgramStillMakesFilesInIt) {
    const struct {
        const char* how;
        void (*remove)(TempDir&);
    } ways[] = {
        {"by its owner", [](TempDir& d) { d.remove(); }},
        {"by a time-limit handler", [](TempDir&) { support::removeLiveTemporaries(); }},
    };
    for (const auto& way : ways) {
        TempDir d("stillwritten");
        const std::string path = d.path();
        pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // Files for 50 ms at most, or until the folder has gone.
            auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
            for (int n = 0; std::chrono::steady_clock::now() < end; ++n) {
                int fd = ::open((path + "/f" + std::to_string(n)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                if (fd < 0) ::_exit(errno == ENOENT ? 0 : 1);
                ::close(fd);
            }
            ::_exit(0);
        }
        for (auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             fs::is_empty(path) && std::chrono::steady_clock::now() < giveUp;) {
        }
        ASSERT_FALSE(fs::is_empty(path)) << "the writer made no file";
        way.remove(d);
        EXPECT_FALSE(exists(path)) << way.how;
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << way.how;
    }
}

}  // namespace
