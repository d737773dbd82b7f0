// Coefficient domains.

#include "constraint/Solver/Domains.hpp"

namespace constraint {

namespace {

// 0, 1, then 2 and each square of the one before, while it fits 64 bits.
constexpr std::int64_t squaringChain[] = {0, 1, 2, 4, 16, 256, 65536, 4294967296};

// 0 .. n; the loop stops at n itself, so the largest bound does not overflow the counter.
void naturals(std::vector<CsCoef>& out, std::int64_t n) {
    // The condition tests n, not k: a negative bound adds nothing, and bound 0 adds just 0.
    for (std::int64_t k = 0; n >= 0; ++k) {
        out.push_back(CsCoef::ci(k));
        if (k == n) break;
    }
}

}  // namespace

// Lists the candidate values of a domain in a fixed order, integers before fractions except for a
// ListCoef, which is returned as given. A negative bound leaves out the integers, but the fixed
// fractions still come.
std::vector<CsCoef> getElemDomain(const TypeCoef& t) {
    std::vector<CsCoef> out;
    const std::int64_t n = t.bound;
    switch (t.kind) {
    case TypeCoef::DNat:
        naturals(out, n);
        break;
    case TypeCoef::DNatPow2:
    case TypeCoef::DRatPow2:
        for (std::int64_t x : squaringChain)
            if (x <= n) out.push_back(CsCoef::ci(x));
        if (t.kind == TypeCoef::DRatPow2) {
            // Counted before the fractions are appended, so the loop below reads integers only
            // while out grows. The value 2 is skipped because 1/2 is already in: bound 16 gives 0
            // 1 2 4 16 1/2 1/4 1/16.
            std::size_t integers = out.size();
            out.push_back(CsCoef::cq(1, 2));
            for (std::size_t i = 0; i < integers; ++i)
                if (out[i].num > 2) out.push_back(CsCoef::cq(1, out[i].num));
        }
        break;
    case TypeCoef::DInt:
        // Stops short of 0, which naturals adds: bound 2 gives -2 -1 0 1 2 and then the three
        // fractions. Only a positive n is negated, as the most negative value has no 64-bit
        // counterpart.
        for (std::int64_t k = n > 0 ? -n : 0; k < 0; ++k) out.push_back(CsCoef::ci(k));
        naturals(out, n);
        out.push_back(CsCoef::cq(1, 2));
        out.push_back(CsCoef::cq(2, 3));
        out.push_back(CsCoef::cq(3, 4));
        break;
    case TypeCoef::DRat:
        naturals(out, n);
        // The pair loops need n of at least 2: bound 1 would yield no fraction, and a smaller one
        // would never meet the breaks.
        if (n < 2) {
            out.push_back(CsCoef::cq(1, 2));
            break;
        }
        for (std::int64_t i = 1;; ++i) {
            for (std::int64_t j = 1;; ++j) {
                // Bound 3 adds 1/2 1/3 2/1 2/3 3/1 3/2. Equal values are not filtered out, so
                // bound 4 adds both 1/2 and 2/4.
                if (j != i) out.push_back(CsCoef::cq(i, j));
                if (j == n) break;
            }
            if (i == n) break;
        }
        break;
    case TypeCoef::ListCoef:
        out = t.list;
        break;
    }
    return out;
}

std::string showCsCoef(const CsCoef& c) {
    if (c.kind == CsCoef::CI) return std::to_string(c.num);
    if (c.num == 0) return "0";
    if (c.den == 1) return std::to_string(c.num);
    return std::to_string(c.num) + "/" + std::to_string(c.den);
}

std::string showTypeCoef(const TypeCoef& t) {
    std::string out;
    for (const CsCoef& c : getElemDomain(t)) {
        if (!out.empty()) out += ' ';
        out += showCsCoef(c);
    }
    return out;
}

std::string showCsCoefs(const std::vector<CsCoef>& cs) {
    std::string out = "[";
    for (std::size_t i = 0; i < cs.size(); ++i) out += (i ? "," : "") + showCsCoef(cs[i]);
    return out + "]";
}

std::string showTypeCoefs(const std::vector<TypeCoef>& ts) {
    std::string out = "[";
    for (std::size_t i = 0; i < ts.size(); ++i) out += (i ? "," : "") + showTypeCoef(ts[i]);
    return out + "]";
}

}  // namespace constraint
