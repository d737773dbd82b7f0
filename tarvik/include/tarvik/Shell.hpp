#pragma once
// The little process handling tarvik needs: quoting for the shell, finding a helper program, and
// running one command line through the shell so that a termination signal sent to tarvik (a
// time limit) also ends everything the command started.

#include <optional>
#include <string>
#include <string_view>

namespace tarvik {

std::string                shellQuote (std::string_view text);  // One shell word that stands for text exactly.
std::optional<std::string> findHelper (const std::string& name);  // Next to our executable, else on PATH (absolute entries only).
int                        runCommand (const std::string& command);  // Exit status of "sh -c command"; -1 when the shell cannot start.

}  // namespace tarvik
