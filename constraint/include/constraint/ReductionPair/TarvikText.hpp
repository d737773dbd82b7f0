#pragma once
// The reduction-pair coefficient constraints on tarvik's route: each written as tarvik's formula
// (unknowns numbered by first occurrence, monomials in the text's order, null ones dropped), and
// the values tarvik answers checked on the constraint as tarvik's formula.

#include <optional>
#include <string>
#include <vector>

#include "constraint/ReductionPair/RPConstraints.hpp"
#include "constraint/ReductionPair/RPInterpretations.hpp"
#include "constraint/ReductionPair/RPPolynomials.hpp"
#include "constraint/Solver/Tarvik.hpp"

namespace constraint::rp {

std::vector<MonVariable> unknownList(const Constraint& c);           // Each unknown once, first occurrence first.
Constraint               removeEmptyC(const Constraint& c);          // EmptyC operands dropped (looked at unsimplified).
// The text of tarvik's formula; a null polynomial is "0". Fatal "showCSSMT: FailC not allowed".
std::string showCSSMT(const Constraint& c, const std::vector<MonVariable>& l);

// The values checked exactly (an unknown without one is 0); nothing when the check leaves 64
// bits. A coefficient other than an integer has no value here (fatal).
std::optional<bool> checkSolution(const Assignment<MonVariable>& s, const Constraint& c);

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

// The route of the polynomial interpretations: natural coefficients over 0..bound, rational ones
// over the fractions of 0..bound; integer coefficients have no tarvik domain (fatal). tarvik runs
// with the route's fixed limit of 15 seconds.
TypeCoef tarvikDomain(Coefficients kind, std::int64_t bound);
std::optional<SolutionList<MonVariable>> preSolve(Coefficients kind, std::int64_t bound, const Constraint& c);

}  // namespace constraint::rp
