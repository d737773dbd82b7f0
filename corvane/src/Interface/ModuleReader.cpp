// The driver's access to the OBJ/Maude module reader, kept apart so that the
// reader can be exchanged without touching the driver.

#include "corvane/Interface/Driver.hpp"
#include "corvane/Parser/Module/ModuleProblem.hpp"

namespace corvane::cli {

ReadResult readModuleText(std::string_view text) {
    obj::LeftOut leftOut;
    auto r = obj::parseOBJ(text, &leftOut);
    if (auto* e = std::get_if<support::parse::ParseError>(&r)) return std::move(*e);
    ReadProblem p{std::move(std::get<MProblem>(r)), {}};
    p.largerRelation = leftOut.largerRelation;
    p.smallerRelation = leftOut.smallerRelation;
    p.evaluationLoop = std::move(leftOut.evaluationLoop);
    p.innermost = std::move(leftOut.innermost);
    return p;
}

}  // namespace corvane::cli
