#pragma once
// Reading a whole input file. The callers word their own errors, so a failure is returned as the
// errno value of the call that failed, not thrown.

#include <string>

namespace support {

struct FileText {
    std::string text;  // All that was read.
    int error = 0;     // 0, or the errno of the failed open or read (a folder fails to read: EISDIR).
};

FileText readFileText(const std::string& path);  // Binary: the bytes as they are.

}  // namespace support
