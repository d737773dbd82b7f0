#include "corvane/Framework/Processor/Shared/Polynomials.hpp"

#include "constraint/ReductionPair/TarvikText.hpp"

namespace corvane {

void showsPrec(support::ShowWriter& w, int, InterpretationShape x) {
    static constexpr const char* names[] = {"Linear", "Simple", "SimpleMixed", "Arbitrary"};
    w << names[static_cast<int>(x)];
}
void showsPrec(support::ShowWriter& w, int, Coefficients x) {
    static constexpr const char* names[] = {"NoRational", "Integer", "Rational"};
    w << names[static_cast<int>(x)];
}

std::optional<RPModel> solve(rp::Coefficients coefficients, std::int64_t bound, const rp::Constraint& c) {
    // The constraints of these processors are conjunctions only; tarvik reads no disjunction,
    // and the route checks every answer against the constraint, so none could slip through.
    auto solution = rp::preSolve(coefficients, bound, c);
    if (!solution) return std::nullopt;
    RPModel model;
    model.reserve(solution->size());
    for (const auto& [u, value] : *solution) model.emplace_back(u, value.first, value.second);
    return model;
}

}  // namespace corvane
