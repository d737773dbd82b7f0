#pragma once
// The preset-values file: every item [name=value] found in the text, in text order (duplicates
// kept), by the POSIX extended expression \[[a-z][a-z,0-9,_,#]+=(-?)[0-9]+\] under the
// leftmost-longest rule, matches not overlapping. Other text is skipped silently; a value that
// does not fit 64 bits ends the run.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarm::conf {

using Preset = std::pair<std::string, std::int64_t>;

std::vector<Preset> confParser(std::string_view text);
Preset getTuples(std::string_view item);  // One item as the pattern found it.

}  // namespace quarm::conf
