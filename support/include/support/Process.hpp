#pragma once
// Running outside programs. One command runs as "/bin/sh -c LINE", where LINE is the program
// and its arguments, every one of them shell-quoted by shellQuote: no text from a file, a
// problem or a user can change what the shell does. The child runs in a process group of its
// own, under an optional wall-clock limit; when the limit expires the whole group gets SIGTERM
// and, after a grace period, SIGKILL. Whatever is left of the group when the command ends is
// killed too, so no process outlives its call (nor, with endWithCaller, its caller).
//
// Work asked to stop (Stop.hpp) starts no child, and a child of such work is killed at once with
// its group; runProcess then throws Stopped, its capture files removed.
//
// Live children and temporary files are noted in fixed tables; emergencyCleanup() kills the
// one and removes the other from a signal handler (a time limit that ends the whole process).

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// Quoting and lookup:
std::string                shellQuote   (std::string_view word);                 // 'word', each ' as '\''; NUL is std::invalid_argument.
std::string                shellCommand (std::string_view program,               // Every part quoted, joined by blanks.
                                         std::span<const std::string> args);
std::optional<std::string> findProgram  (std::string_view name);                 // On PATH, then beside our own executable;
                                                                                 // a name with '/' is taken as given when executable.
std::optional<std::string> findProgramIn(std::string_view name,                  // The same with the two places given:
                                         std::string_view searchPath,            // a PATH-like list; relative entries
                                         std::string_view ownFolder);            // (the working directory) are skipped.
std::string                ownFolder    ();                                      // Folder of /proc/self/exe.

// Where a standard stream of the child goes.
struct Sink {
    enum Kind { Inherit, Capture, Discard, ToFile, ToOutput };
    Kind        kind = Inherit;
    std::string path;                                    // For ToFile: created or truncated, mode 0600 when new.

    static Sink inherit ()                 { return {Inherit, ""}; }
    static Sink capture ()                 { return {Capture, ""}; }   // Into a temporary file, read back.
    static Sink discard ()                 { return {Discard, ""}; }
    static Sink toFile  (std::string path) { return {ToFile, std::move(path)}; }
    static Sink toOutput()                 { return {ToOutput, ""}; }  // Error stream only: joins standard output.
};

struct RunOptions {
    std::optional<std::chrono::milliseconds> timeLimit;  // Wall clock; none waits as long as it takes.
    std::chrono::milliseconds killGrace{500};             // From SIGTERM to SIGKILL once the limit expired.
    Sink                      output      = Sink::capture();
    Sink                      errorOutput = Sink::inherit();
    std::optional<std::string> inputFile;                 // Standard input read from this file; else inherited.
    std::string               tempPrefix  = "process";   // Name stem of the capture files (temporaries).
    // false: the child stays in the caller's process group instead of one of its own, so a signal
    // to the caller's group reaches it and all it started. For a program that is itself run in a
    // group of its own by another of ours (tarvik under corvane): a caller killed without warning
    // then leaves nothing running.
    bool                      ownGroup    = true;
    // With ownGroup: the child's group also ends when this process ends without a chance to
    // end it (killed by SIGKILL, say). A watcher in the group waits on a pipe whose writing end
    // only this process holds, and kills the group once that end closes.
    bool                      endWithCaller = false;
    // The child's TMPDIR (the rest of its environment is this process's): a folder of the
    // caller's own that the caller removes on every way out, so that the temporaries of a child
    // killed before it could remove them go with the caller's. None: the child inherits TMPDIR.
    std::optional<std::string> temporaryFolder;
};

struct ProcessResult {
    bool        timedOut = false;  // The limit expired and the group was killed.
    int         exitCode = -1;     // The shell's exit status, when it exited.
    int         signal   = 0;      // The signal that ended the shell, when one did.
    std::string output;            // Captured standard output.
    std::string errorOutput;       // Captured error output.

    bool exited   () const { return !timedOut && signal == 0; }
    bool succeeded() const { return exited() && exitCode == 0; }
};

// Runs program with args and waits for it. A program name without '/' is looked up with
// findProgram; one that is not found runs nothing and gives exit code 127 with the message
// "<name>: not found" on the error stream (as a shell would). Failing to start the shell is a
// FatalError. The capture files are removed before this returns or throws.
ProcessResult runProcess(std::string_view program, std::span<const std::string> args, const RunOptions& options = {});

// Kills the process group of every live child with SIGKILL, then removes every live
// temporary file and folder. Async-signal-safe: meant for a time-limit handler just before
// it ends the process with _exit.
void emergencyCleanup() noexcept;

// Children run in process groups of their own, so an interrupt from the terminal reaches only
// this process. This makes SIGINT, SIGTERM, SIGHUP and SIGQUIT run emergencyCleanup and then
// end the process by the same signal; a signal whose handling the program has already set is
// left alone. Programs that start children call it once at start.
void installTerminationCleanup();

}  // namespace support
