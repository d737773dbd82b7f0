#include "support/FileText.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace support {

namespace {

// Appends what fd holds from here to its end; 0 or the errno of the read that failed. The text
// is read straight into the string: room for a regular file is made at once (a text grown by
// doubling needs half as much again while it is copied, and the inputs read here may be large),
// and each read fills the room there is, or a chunk of a stream where there is none.
int appendAll(int fd, std::string& text) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        text.reserve(text.size() + static_cast<std::size_t>(st.st_size) + 1);
    constexpr std::size_t chunk = 65536;
    for (;;) {
        const std::size_t at = text.size();
        const std::size_t room = text.capacity() > at ? text.capacity() - at : chunk;
        text.resize(at + room);
        ssize_t n;
        while ((n = ::read(fd, text.data() + at, room)) < 0 && errno == EINTR) {}
        if (n < 0) {
            const int error = errno;
            text.resize(at);
            return error;
        }
        text.resize(at + static_cast<std::size_t>(n));
        if (n == 0) return 0;
    }
}

}  // namespace

int appendFileText(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error;
    try {
        error = appendAll(fd, text);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return error;
}

FileText readFileText(const std::string& path) {
    FileText out;
    out.error = appendFileText(path, out.text);
    return out;
}

FileText readStandardInput() {
    FileText out;
    out.error = appendAll(0, out.text);
    return out;
}

}  // namespace support
