#pragma once
// The tarvik program: the command line and its domain, the order of one run, the benchmark
// writing as a whole, and the call of the solver script.
//
//   tarvik FILE 0 LOW HIGH        integers LOW..HIGH
//   tarvik FILE 1 VALUE...        the listed values (integers or fractions n/d)
//   tarvik FILE 2 LOW HIGH DEN    the fractions LOW/DEN .. HIGH/DEN
//
// A run writes FILE.dec and FILE.form (each written beside its place and renamed into it when
// complete, replacing the files of an earlier run; the caller removes them with FILE) and runs
// callyices.sh, or callyicesDen.sh in mode 2, which prints the answer, with a private folder of
// tarvik's as its TMPDIR (removed at the end, also after a termination signal; one that cannot be
// made is an error, and no files are left). Runs on the same FILE take turns from the renaming to
// the end of the script.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "tarvik/Numbers.hpp"
#include "tarvik/Problem.hpp"

namespace tarvik {

struct Domain {
    enum Status { Ok, Empty, Error };  // Error: a zero denominator ("Domain Error").
    Status                status = Ok;
    int                   mode = INT;
    Int                   low = 0, high = 0;  // Bounds (numerators in RACasINT); low is the least numerator in LIST.
    Int                   den = 1;            // RACasINT only.
    std::vector<Int>      ints;               // LIST: integer values, in order of first appearance.
    std::vector<Fraction> fracs;              // LIST: the other values, in lowest terms.
    Fraction              smallest;           // LIST: the least value.
    bool                  boolean = false;    // Exactly {0, 1}.
    bool                  real = false;       // A fraction among the values: the benchmark is over the reals.
    bool                  scaling = false;    // RACasINT.
};

// Domain:
Domain llegirDomini(const std::vector<std::string>& args);  // args from the mode on; throws FatalError on a malformed command line.
int    normalitza  (Int& n, Int& d);                         // n/d to lowest terms with d > 0; -1 when d is 0.
int    obtenir_llista_valors(const std::vector<std::string>& texts, std::vector<Int>& ints,
                             std::vector<Fraction>& fracs, Int& pn, Int& pd);  // 1: a fraction seen; 0: none; -1: zero denominator.
Int    domainSize     (const Domain& domain);  // The number of values (numerators in RACasINT) of a non-empty domain.
Int    domainMagnitude(const Domain& domain);  // The greatest magnitude of a numerator, or of a listed fraction's denominator.

// One run:
enum class Outcome { Written, NoSolution };
void    checkCaseSplitSize(const Problema& problema, const Domain& domain);                           // FatalError past maxCaseSplitSize.
Outcome writeBenchmark(std::istream& in, const Domain& domain, std::ostream& dec, std::ostream& form);  // Throws FatalError on a bad line or a case split past maxCaseSplitSize.
int     run           (const std::vector<std::string>& args, std::ostream& out, std::ostream& err);      // The exit code.

}  // namespace tarvik
