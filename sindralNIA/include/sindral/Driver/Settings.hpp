#pragma once
// The settings of one run, as the command line gave them: one record, filled once by the program
// and handed to the interpreter and the driver, which read the fields that concern them.

#include <climits>
#include <optional>
#include <string>
#include <string_view>

#include "support/Integers.hpp"

namespace sindral {

// A number of the command line (and of an SMT-LIB 1 weight) as atoi reads one: blanks, a sign,
// the leading digits, saturated to the int range; 0 without digits. No text is refused.
inline constexpr support::IntegerForm leadingIntForm{
    .plusSign = true, .prefixOnly = true, .saturates = true, .least = INT_MIN, .most = INT_MAX};

inline int leadingInt(std::string_view text) { return static_cast<int>(*support::readInteger(text, leadingIntForm)); }

// How a nonlinear problem is searched: incremental maxSMT over the violated bounds (the default),
// maxSMT from scratch after each widening, unsat cores of the bound literals, or optimisation.
enum class NonlinearMethod { MaxSMT, MaxSMTJumping, Cores, OMT };

struct Settings {
    std::optional<std::string> file;              // The input; standard input without.
    int                        smtlib = 2;        // The input language: 1 or 2.
    int                        timeLimit = 20;    // Seconds; 0: none.
    std::optional<std::string> model;             // Where the model of a "sat" is written.
    bool                       success = true;    // False: no "success" after commands, for good.
    bool                       farkas = true;     // EA_NIA: Farkas tables; false: the route of equations.
    NonlinearMethod            nonlinear = NonlinearMethod::MaxSMT;
    int                        nonlinearMethodsGiven = 0;   // More than one is refused.
};

}  // namespace sindral
