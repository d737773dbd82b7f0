/*
 * Turns a theory, its interpretation and a property text into one constraint, has the solver look
 * for a model of it, and renders that model as a report against the same theory and settings.
 */
#include "quarm/Interface/QuarmLibrary.hpp"

#include "constraint/Formula/PreSolver.hpp"
#include "quarm/Constraint/Output/Report.hpp"
#include "quarm/Parser/PROP/TRS/Parser.hpp"
#include "support/Fatal.hpp"

namespace quarm {

std::optional<std::string> executeQuarm(const Theory& theory, const Interpretation& settings, constraint::Solver solver,
                                        std::int64_t seconds, std::string_view propertyText) {
    auto read = prop::propParserTransform(mkMau(theory), settings, propertyText);
    if (auto* e = std::get_if<support::parse::ParseError>(&read)) support::fatal("Interface.QuarmLibrary", e->show());
    const auto& record = std::get<CCodeGenConstraint>(read);
    auto result = constraint::preSolveSMTLIB(settings.iDomain.dMaxBound, seconds, 2, solver, getConstraint(record));
    // An empty result says that no model came back, not why.
    if (!result.model) return std::nullopt;
    return report::inProcessReport(theory, settings, record, report::printedModel(constraint::solverModel(result)));
}

}  // namespace quarm
