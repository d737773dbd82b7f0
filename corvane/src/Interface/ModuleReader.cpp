// The driver's access to the OBJ/Maude module reader, kept apart so that the
// reader can be exchanged without touching the driver.

#include "corvane/Interface/Driver.hpp"
#include "corvane/Parser/Module/ModuleProblem.hpp"

namespace corvane::cli {

ReadResult readModuleText(std::string_view text) {
    bool largerRelation = false;
    auto r = obj::parseOBJ(text, &largerRelation);
    if (auto* e = std::get_if<support::parse::ParseError>(&r)) return std::move(*e);
    return ReadProblem{std::move(std::get<MProblem>(r)), {}, largerRelation};
}

}  // namespace corvane::cli
