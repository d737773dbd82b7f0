#include "support/TempFile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "support/Fatal.hpp"
#include "support/FileText.hpp"

namespace support {

namespace {

constexpr std::size_t maxPathLength = 1024;
constexpr int slotCount = 64;

// The table of live temporaries. Only the owning code writes a slot, with the signals of
// SignalGuard held back; a reader (a handler, or a watchdog thread) copies a slot between two
// reads of its sequence number and uses the copy only when the number was even and unchanged.
enum SlotKind : int { Free = 0, File = 1, Folder = 2, Claimed = 3 };

struct Slot {
    std::atomic<unsigned> sequence{0};
    std::atomic<int> kind{Free};
    char path[maxPathLength] = {};
};

Slot slots[slotCount];

int claimSlot(const std::string& path, SlotKind kind) {
    for (int i = 0; i < slotCount; ++i) {
        Slot& s = slots[i];
        int expected = Free;
        if (!s.kind.compare_exchange_strong(expected, Claimed, std::memory_order_acq_rel)) continue;
        s.sequence.fetch_add(1, std::memory_order_acq_rel);  // Odd: being written.
        std::memcpy(s.path, path.c_str(), path.size() + 1);
        s.kind.store(kind, std::memory_order_relaxed);
        s.sequence.fetch_add(1, std::memory_order_release);
        return i;
    }
    return -1;
}

void releaseSlot(int i) {
    if (i < 0) return;
    Slot& s = slots[i];
    s.sequence.fetch_add(1, std::memory_order_acq_rel);
    s.kind.store(Claimed, std::memory_order_relaxed);
    s.sequence.fetch_add(1, std::memory_order_release);
    s.kind.store(Free, std::memory_order_release);
}

void checkNamePart(std::string_view part, const char* what) {
    if (part.find('/') != std::string_view::npos || part.find('\0') != std::string_view::npos)
        throw std::invalid_argument(std::string("temporary name ") + what + " must not contain '/' or NUL: " +
                                    std::string(part));
    if (part.size() > maxPathLength / 2)
        throw std::invalid_argument(std::string("temporary name ") + what + " is too long");
}

[[noreturn]] void creationFailed(const std::string& what, const std::string& folder, int error) {
    fatal("TempFile", "cannot create " + what + " in " + folder + ": " + std::strerror(error));
}

// Empties and removes the folder at dirFd/name with system calls only; depth bounds the
// nesting it follows, which is plenty for the few files a solver leaves beside its input.
bool removeFolderAt(int dirFd, const char* name, int depth) noexcept {
    int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    alignas(8) char buffer[2048];
    // Removing entries while reading the folder may hide some from this pass; read again from
    // the start until a pass removes nothing.
    for (int pass = 0; pass < 64; ++pass) {
        bool removed = false;
        ::lseek(fd, 0, SEEK_SET);
        for (;;) {
            long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (long off = 0; off < n;) {
                struct Entry { unsigned long long ino; long long off; unsigned short reclen; unsigned char type; char name[1]; };
                auto* e = reinterpret_cast<Entry*>(buffer + off);
                off += e->reclen;
                const char* entry = e->name;
                if (std::strcmp(entry, ".") == 0 || std::strcmp(entry, "..") == 0) continue;
                bool folder = e->type == DT_DIR;
                if (!folder && ::unlinkat(fd, entry, 0) == 0)
                    removed = true;
                else if ((folder || errno == EISDIR) && depth > 0 && removeFolderAt(fd, entry, depth - 1))
                    removed = true;
            }
        }
        if (!removed) break;
    }
    ::close(fd);
    return ::unlinkat(dirFd, name, AT_REMOVEDIR) == 0;
}

// A folder is removed while a program killed a moment ago may still make a file in it: one
// killed by a watcher only once its caller has ended (a grandchild), or one finishing the
// system call it was in. Once the folder is gone nothing can appear in it, so its removal is
// tried again while new entries keep it from going, for a second at most.
constexpr int removalAttempts = 1000;

void napOneMillisecond() noexcept {
    timespec ms{0, 1'000'000};
    ::nanosleep(&ms, nullptr);
}

void removeFolderPath(const char* path) noexcept {
    for (int attempt = 0; attempt < removalAttempts; ++attempt) {
        if (removeFolderAt(AT_FDCWD, path, 4) || (errno != ENOTEMPTY && errno != EEXIST)) return;
        napOneMillisecond();
    }
}

}  // namespace

std::string temporaryFolder() {
    // A relative TMPDIR would name another folder after a chdir, and a long one would leave no
    // room for the names in the fixed table: both are passed over, as an empty one is.
    const char* set = std::getenv("TMPDIR");
    std::string folder = set && set[0] == '/' && std::strlen(set) < maxPathLength / 4 ? set : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

void removeLiveTemporaries() noexcept {
    char path[maxPathLength];
    for (Slot& s : slots) {
        unsigned before = s.sequence.load(std::memory_order_acquire);
        if (before % 2 != 0) continue;
        int kind = s.kind.load(std::memory_order_relaxed);
        if (kind != File && kind != Folder) continue;
        std::memcpy(path, s.path, maxPathLength);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (s.sequence.load(std::memory_order_relaxed) != before) continue;
        path[maxPathLength - 1] = '\0';
        if (kind == File)
            ::unlink(path);
        else
            removeFolderPath(path);
    }
}

SignalGuard::SignalGuard() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGALRM, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2})
        sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalGuard::~SignalGuard() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

// ---- TempFile ----

namespace {

std::string tmpPattern(std::string_view prefix, std::string_view suffix) {
    checkNamePart(prefix, "prefix");
    checkNamePart(suffix, "suffix");
    return temporaryFolder().append(prefix).append("XXXXXX").append(suffix);
}

}  // namespace

TempFile::TempFile(std::string_view prefix, std::string_view suffix)
    : TempFile(tmpPattern(prefix, suffix), suffix.size()) {}

TempFile TempFile::beside(const std::string& target) {
    if (target.empty() || target.back() == '/' || target.find('\0') != std::string::npos)
        throw std::invalid_argument("no file to put a temporary file beside: " + target);
    if (target.size() > maxPathLength - 16) throw std::invalid_argument("path too long: " + target);
    return TempFile(target + ".XXXXXX", 0);
}

TempFile TempFile::expected(const std::string& path) {
    if (path.empty() || path.back() == '/' || path.find('\0') != std::string::npos)
        throw std::invalid_argument("no file to expect: " + path);
    if (path.size() >= maxPathLength) throw std::invalid_argument("path too long: " + path);
    return TempFile(Expected{}, path);
}

TempFile::TempFile(Expected, std::string path) {
    SignalGuard guard;
    slot_ = claimSlot(path, File);
    if (slot_ < 0) fatal("TempFile", "too many temporary files alive at once");
    path_ = std::move(path);
}

TempFile::TempFile(std::string name, std::size_t suffixLength) {
    SignalGuard guard;
    int fd = ::mkostemps(name.data(), static_cast<int>(suffixLength), O_CLOEXEC);
    if (fd < 0) {
        std::string folder = name.substr(0, name.rfind('/') + 1);
        fatal("TempFile", "cannot create a temporary file in " + (folder.empty() ? std::string("./") : folder) + ": " +
                              std::strerror(errno));
    }
    int slot = claimSlot(name, File);
    if (slot < 0) {
        ::close(fd);
        ::unlink(name.c_str());
        fatal("TempFile", "too many temporary files alive at once");
    }
    path_ = std::move(name);
    fd_ = fd;
    slot_ = slot;
}

TempFile::TempFile(TempFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), slot_(other.slot_) {
    other.path_.clear();
    other.fd_ = -1;
    other.slot_ = -1;
}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::move(other.path_);
        fd_ = other.fd_;
        slot_ = other.slot_;
        other.path_.clear();
        other.fd_ = -1;
        other.slot_ = -1;
    }
    return *this;
}

TempFile::~TempFile() { remove(); }

void TempFile::write(std::string_view text) {
    if (fd_ < 0) fatal("TempFile", "write to a closed temporary file " + path_);
    while (!text.empty()) {
        ssize_t n = ::write(fd_, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fatal("TempFile", "cannot write " + path_ + ": " + std::strerror(errno));
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void TempFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string TempFile::readAll() const {
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fatal("TempFile", "cannot read " + path_ + ": " + std::strerror(errno));
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            fatal("TempFile", "cannot read " + path_ + ": " + std::strerror(error));
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

void TempFile::remove() {
    close();
    if (path_.empty()) return;
    SignalGuard guard;
    ::unlink(path_.c_str());
    releaseSlot(slot_);
    slot_ = -1;
    path_.clear();
}

void TempFile::renameTo(const std::string& target) {
    if (path_.empty()) fatal("TempFile", "rename of a removed temporary file to " + target);
    close();
    SignalGuard guard;
    if (::rename(path_.c_str(), target.c_str()) != 0)
        fatal("TempFile", "cannot replace " + target + ": " + std::strerror(errno));
    releaseSlot(slot_);
    slot_ = -1;
    path_.clear();
}

// ---- TempDir ----

TempDir::TempDir(std::string_view prefix) {
    checkNamePart(prefix, "prefix");
    const std::string folder = temporaryFolder();
    std::string name = std::string(folder).append(prefix).append("XXXXXX");
    SignalGuard guard;
    if (::mkdtemp(name.data()) == nullptr) creationFailed("a temporary folder", folder, errno);
    int slot = claimSlot(name, Folder);
    if (slot < 0) {
        ::rmdir(name.c_str());
        fatal("TempFile", "too many temporary files alive at once");
    }
    path_ = std::move(name);
    slot_ = slot;
}

TempDir::TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)), slot_(other.slot_) {
    other.path_.clear();
    other.slot_ = -1;
}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::move(other.path_);
        slot_ = other.slot_;
        other.path_.clear();
        other.slot_ = -1;
    }
    return *this;
}

TempDir::~TempDir() { remove(); }

std::string TempDir::file(std::string_view name) const {
    checkNamePart(name, "file name");
    return path_ + "/" + std::string(name);
}

std::string TempDir::put(std::string_view name, std::string_view text) const {
    std::string path = file(name);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) fatal("TempFile", "cannot create " + path + ": " + std::strerror(errno));
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            fatal("TempFile", "cannot write " + path + ": " + std::strerror(error));
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
    return path;
}

std::string TempDir::read(std::string_view name) const {
    std::string path = file(name);
    FileText got = readFileText(path);
    if (got.error != 0) fatal("TempFile", "cannot read " + path + ": " + std::strerror(got.error));
    return std::move(got.text);
}

void TempDir::remove() {
    if (path_.empty()) return;
    SignalGuard guard;
    bool removed = false;
    try {
        for (int attempt = 0; attempt < removalAttempts; ++attempt) {
            std::error_code failed;
            std::filesystem::remove_all(path_, failed);
            if (!failed) {
                removed = true;
                break;
            }
            if (failed != std::errc::directory_not_empty) break;
            napOneMillisecond();
        }
    } catch (const std::bad_alloc&) {
    }
    // The walk asks for memory, which a run close to its cap may not have: its names fail with
    // std::bad_alloc, its folder streams (malloc) with an error code (ENOMEM). The removal by
    // system calls alone needs none (and follows the few levels a solver leaves).
    if (!removed) removeFolderPath(path_.c_str());
    releaseSlot(slot_);
    slot_ = -1;
    path_.clear();
}

}  // namespace support
