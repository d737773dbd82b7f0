#pragma once
// The linearising route over the reduction-pair coefficient constraints: the input text tarvik reads
// (unknowns "v" and their position by first occurrence, one comparison a line, ";" after a
// conjunct and "," after a disjunct) and the check of the values it answers.

#include <optional>
#include <string>
#include <vector>

#include "constraint/RPConstraints.hpp"
#include "constraint/RPInterpretations.hpp"
#include "constraint/RPPolynomials.hpp"
#include "constraint/Solver/TarvikRoute.hpp"

namespace constraint::rp {

std::vector<MonVariable> getVarsInConstraint(const Constraint& c);   // Per polynomial first occurrence, repeats across.
std::vector<MonVariable> unknownList(const Constraint& c);           // Each unknown once, first occurrence first.
Constraint               removeEmptyC(const Constraint& c);          // EmptyC operands dropped (looked at unsimplified).
std::string showCSSMT(const Constraint& c, const std::vector<MonVariable>& l);   // Fatal "showCSSMT: FailC not allowed".
std::string showPSSMT(const Polynomial& p, const std::vector<MonVariable>& l);   // "0" for a null polynomial.
std::string showMSSMT(const Coef& c, const std::vector<MonVariable>& factors, const std::vector<MonVariable>& l);

// The values checked exactly; nothing when the check leaves 64 bits. A coefficient other than an
// integer has no value here (fatal).
std::optional<bool>     checkSolution    (const Assignment<MonVariable>& s, const Constraint& c);
std::optional<Fraction> checkSolutionPoly(const Assignment<MonVariable>& s, const Polynomial& p);

struct TarvikOps {
    using Unknown = MonVariable;
    bool existFailC(const Constraint& c) const { return rp::existFailC(c); }
    std::vector<MonVariable> unknowns(const Constraint& c) const { return unknownList(c); }
    Constraint removeEmptyC(const Constraint& c) const { return rp::removeEmptyC(c); }
    std::string showCSSMT(const Constraint& c, const std::vector<MonVariable>& l) const { return rp::showCSSMT(c, l); }
    std::optional<bool> checkSolution(const Assignment<MonVariable>& s, const Constraint& c) const {
        return rp::checkSolution(s, c);
    }
};

// The route of the polynomial reduction-pair processors: natural coefficients over 0..bound,
// rational ones over the fractions of 0..bound; integer coefficients have no tarvik domain
// (fatal). tarvik runs with the fixed limit of 15 seconds.
TypeCoef tarvikDomain(Coefficients kind, std::int64_t bound);
std::optional<SolutionList<MonVariable>> preSolve(Coefficients kind, std::int64_t bound, const Constraint& c);

}  // namespace constraint::rp
