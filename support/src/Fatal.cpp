/*
 * Throws FatalError carrying either "Error (module): message" or the message unchanged; neither
 * function returns normally.
 */
#include "support/Fatal.hpp"

namespace support {

void fatal(std::string_view module, std::string_view message) {
    std::string text = "Error (";
    text.append(module).append("): ").append(message);
    throw FatalError(text);
}

void fatalRaw(std::string_view message) { throw FatalError(std::string(message)); }

}  // namespace support
