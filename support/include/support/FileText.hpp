#pragma once
// Reading a whole input, from a file or from standard input. The callers word their own errors,
// so a failure is returned as the errno value of the call that failed, not thrown: a folder
// opens but fails to read (EISDIR), from its name and as standard input alike.

#include <string>

namespace support {

struct FileText {
    std::string text;  // All that was read.
    int error = 0;     // 0, or the errno of the failed open or read.
};

FileText readFileText     (const std::string& path);                     // Binary: the bytes as they are.
FileText readStandardInput();                                            // The same, to the end of standard input.
int      appendFileText   (const std::string& path, std::string& text);  // Appends the file to text; 0 or the errno.
                                                                         // Room for a regular file is made at once.

}  // namespace support
