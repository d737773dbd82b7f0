/*
 * Lays out information records as a list, each through its own pretty method.
 */
#include "framework/Info.hpp"

namespace framework {

support::Doc pPrint(const std::vector<SomeInfo>& infos) {
    return support::list(infos, [](const SomeInfo& i) { return i.pretty(); });
}

}  // namespace framework
