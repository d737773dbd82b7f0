#pragma once
// Coefficient values and the finite domains of values a solver searches.

#include <cstdint>
#include <string>
#include <vector>

namespace constraint {

struct CsCoef {                                            // CI n, or CQ a b kept as built (never reduced).
    enum Kind : std::uint8_t { CI, CQ };
    Kind         kind = CI;
    std::int64_t num  = 0;
    std::int64_t den  = 1;
    static CsCoef ci(std::int64_t n)                 { return {CI, n, 1}; }
    static CsCoef cq(std::int64_t a, std::int64_t b) { return {CQ, a, b}; }
};

struct TypeCoef {                                          // A finite domain of coefficient values.
    enum Kind : std::uint8_t { DNat, DNatPow2, DRatPow2, DInt, DRat, ListCoef };
    Kind                kind  = DNat;
    std::int64_t        bound = 0;                         // Every kind but ListCoef.
    std::vector<CsCoef> list;                              // ListCoef.
};

std::vector<CsCoef> getElemDomain(const TypeCoef& t);      // The values, in the domain's fixed order.
std::string         showCsCoef   (const CsCoef& c);        // "3", "0" (CQ 0 b), "7" (CQ 7 1), "3/4", "5/0".
std::string         showTypeCoef (const TypeCoef& t);      // The values' texts joined by single blanks.
std::string         showCsCoefs  (const std::vector<CsCoef>& cs);     // "[0,1/2]".
std::string         showTypeCoefs(const std::vector<TypeCoef>& ts);   // "[0 1,0 1 1/2]".

}  // namespace constraint
