#pragma once
// Temporary files and folders in the temporary folder: the one TMPDIR names (an absolute path),
// else "/tmp/". A TempFile is a new file made with a unique name
// (created exclusively, mode 0600, never an existing file reused), owned by one object and
// removed when that object goes, on every path out of its scope. A TempDir is a new folder
// (mode 0700) removed with everything in it: the private folder of one call of an outside
// program, which takes with it whatever that program left beside its files.
//
// Every live one is also noted in a fixed table that removeLiveTemporaries() reads without
// allocating, so a time-limit handler can clear them before the process ends (see
// emergencyCleanup in Process.hpp).

#include <csignal>
#include <string>
#include <string_view>

namespace support {

class TempFile {
public:
    // Creates temporaryFolder() + prefix + a unique part + suffix. Prefix and suffix must not contain '/'
    // (std::invalid_argument); a file that cannot be created is a FatalError.
    explicit TempFile(std::string_view prefix = "tmp", std::string_view suffix = "");
    static TempFile beside(const std::string& target);  // target + "." + a unique part, in target's folder.
    // A file another program is to write at path (beside a temporary of ours, say): nothing is
    // created, but whatever is there is removed like a temporary file of this process, also by
    // removeLiveTemporaries.
    static TempFile expected(const std::string& path);
    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&& other) noexcept;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();                                         // Closes and removes the file.

    const std::string& path   () const { return path_; }
    int                fd     () const { return fd_; }   // The open descriptor (close-on-exec), or -1 once closed.
    void               write  (std::string_view text);   // Appends through the descriptor; a failure is a FatalError.
    void               close  ();                        // Closes the descriptor; the file stays until removal.
    std::string        readAll() const;                  // The whole present content, read by path.
    void               remove ();                        // Removes now; the destructor then does nothing.
    void               renameTo(const std::string& target);  // Closes it and puts it in target's place at once (an
                                                             // existing file or link there is replaced, never written
                                                             // through); it is then no longer owned. FatalError on failure.

private:
    TempFile(std::string pattern, std::size_t suffixLength);  // pattern: the path with "XXXXXX" before the suffix.
    struct Expected {};
    TempFile(Expected, std::string path);                      // Registered only.

    std::string path_;
    int fd_ = -1;
    int slot_ = -1;
};

class TempDir {
public:
    explicit TempDir(std::string_view prefix = "tmp");   // temporaryFolder() + prefix + a unique part.
    TempDir(TempDir&& other) noexcept;
    TempDir& operator=(TempDir&& other) noexcept;
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();                                          // Removes the folder and all it holds.

    const std::string& path  () const { return path_; }
    std::string        file  (std::string_view name) const;  // path() + "/" + name; name must not contain '/'.
    std::string        put   (std::string_view name,         // A new file name in the folder (created exclusively,
                              std::string_view text) const;  // mode 0600) holding text: its path. FatalError on failure.
    std::string        read  (std::string_view name) const;  // The whole content of a file in the folder; FatalError
                                                             // when it cannot be read.
    void               remove();

private:
    std::string path_;
    int slot_ = -1;
};

// The folder of new temporaries, with a final '/': TMPDIR when it is set to an absolute path (of
// reasonable length), else "/tmp/". Read anew at each creation.
std::string temporaryFolder();

// Removes every live temporary file and folder of this process. Async-signal-safe: it only
// reads the fixed table and makes system calls (a folder is emptied down to a few levels).
void removeLiveTemporaries() noexcept;

// Holds back the asynchronous signals a time-limit or interrupt handler may use (alarm,
// interrupt, termination, hangup, CPU limit, user signals) while it lives, so that a handler
// never finds a temporary file or child half registered. Nests; restores the previous mask.
class SignalGuard {
public:
    SignalGuard();
    ~SignalGuard();
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

    const sigset_t& previousMask() const { return previous_; }  // The mask to give a new child.

private:
    sigset_t previous_;
};

}  // namespace support
