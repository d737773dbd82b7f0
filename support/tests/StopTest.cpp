// Stopping work: the tokens a thread runs under, and the outside programs of stopped work.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stop_token>
#include <thread>

#include "support/Process.hpp"
#include "support/Stop.hpp"
#include "support/TempFile.hpp"

namespace {

using Args = std::vector<std::string>;

bool isAlive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

// A scope installs its token for the thread and puts the one before back; a linked stop follows
// every parent, also one that stopped before it was made.
TEST(Stop, ScopesNestAndLinkedStopsFollowEveryParent) {
    EXPECT_FALSE(support::currentStopToken().stop_possible());
    std::stop_source outer, inner;
    {
        support::StopScope a(outer.get_token());
        {
            support::StopScope b(inner.get_token());
            inner.request_stop();
            EXPECT_THROW(support::throwIfStopped(), support::Stopped);
        }
        EXPECT_FALSE(support::stopRequested());
    }
    EXPECT_FALSE(support::currentStopToken().stop_possible());

    std::stop_source first, second, early;
    support::LinkedStop linked({first.get_token(), second.get_token()});
    EXPECT_FALSE(linked.stopRequested());
    second.request_stop();
    EXPECT_TRUE(linked.stopRequested());
    early.request_stop();
    support::LinkedStop late({early.get_token()});
    EXPECT_TRUE(late.stopRequested());
}

// Stopped work starts no program; a program of work asked to stop while it runs is killed with
// everything it started, and the call ends with Stopped.
TEST(Stop, ProgramsOfStoppedWork) {
    support::TempDir folder("stoptest");
    {
        std::stop_source stopped;
        stopped.request_stop();
        support::StopScope scope(stopped.get_token());
        EXPECT_THROW(support::runProcess("sh", Args{"-c", "echo > \"$1\"", "sh", folder.file("ran")}), support::Stopped);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("ran")));

    const std::string fifo = folder.file("pids");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::stop_source source;
    bool ended = false;
    std::thread worker([&] {
        support::StopScope scope(source.get_token());
        try {
            support::runProcess("sh", Args{"-c", "sleep 600 & echo $$ $! > \"$1\"; wait", "sh", fifo});
        } catch (const support::Stopped&) {
            ended = true;
        }
    });
    pid_t shell = 0, sleeper = 0;
    std::ifstream(fifo) >> shell >> sleeper;   // Both run once the shell has written.
    source.request_stop();
    worker.join();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(isAlive(shell));
    // The killed group's last member may still be leaving the kernel.
    for (int i = 0; i < 2000 && isAlive(sleeper); ++i) ::usleep(1000);
    EXPECT_FALSE(isAlive(sleeper));
}

}  // namespace
