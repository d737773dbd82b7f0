#pragma once
// The settings that name a polynomial interpretation in a tag: the form of each symbol's
// polynomial and the values its coefficients may take. Every polynomial ordering's tag carries
// them (the reduction-pair processors, the non-replacing projections).

#include "support/Show.hpp"

namespace corvane {

enum class InterpretationShape { Linear, Simple, SimpleMixed, Arbitrary };   // The form of each symbol's polynomial.
enum class Coefficients { NoRational, Integer, Rational };                  // The values of the coefficients.
void showsPrec(support::ShowWriter& w, int prec, InterpretationShape x);
void showsPrec(support::ShowWriter& w, int prec, Coefficients x);

}  // namespace corvane
