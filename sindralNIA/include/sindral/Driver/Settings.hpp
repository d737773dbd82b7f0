#pragma once
// The settings of one run, as the command line gave them: one record, filled once by the program
// and handed to the interpreter and the driver, which read the fields that concern them.

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace sindral {

// A number of the command line (and of an SMT-LIB 1 weight) as atoi reads one: blanks, a sign,
// the leading digits, saturated to the int range; 0 without digits.
inline int leadingInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace((unsigned char)text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && std::isdigit((unsigned char)text[i]); ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > 2147483648LL) v = 2147483648LL;
    }
    v = negative ? -v : v;
    if (v > 2147483647LL) v = 2147483647LL;
    return int(v);
}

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
