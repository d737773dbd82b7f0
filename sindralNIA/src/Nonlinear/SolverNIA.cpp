// Solver state, case analyses, first windows, bound literals and the clauses that hold outside
// the windows.

#include "sindral/Nonlinear/SolverNIA.hpp"

#include <algorithm>

namespace sindral::nia {

// By squaring: a product nested n deep has the exponent n, and n multiplications of a growing
// number cost n * n.
Integer power(const Integer& b, int n) {
    // Exponents of 1 or less return b itself, so the conversion to unsigned long below only sees
    // values of 2 or more.
    if (n <= 1) return b;
    Integer r;
    mpz_pow_ui(r.get_mpz_t(), b.get_mpz_t(), static_cast<unsigned long>(n));
    return r;
}

// Takes the first argument of each literal as its variable and skips terms without arguments. A
// variable with both an upper and a lower literal appears once.
std::set<Term> getVars(const TermsDB& db, const BoundLiterals& literals) {
    std::set<Term> vars;
    for (const auto& [t, w] : literals)
        if (db.arity(t) >= 1) vars.insert(db.ithChild(t, 0));
    return vars;
}

SolverNIA::SolverNIA(TermsDB& store, int r, int selectMode, const Integer& sizeLimit)
    : db(store), sizeLimit_(sizeLimit), selectMode_(selectMode) {
    if (r == 0) {
        radius_ = INIRADIUS;
        initialSize_ = maxSIZEDefault;
    } else {
        radius_ = r;
        // The number of integers in a window of radius r: 5 gives 11. When the radius is capped
        // below, the size is computed again to match, and it never falls under maxSIZEDefault.
        Integer size = 2 * r + 1;
        if (radius_ > MAXINIRADIUS) {
            radius_ = MAXINIRADIUS;
            size = 2 * MAXINIRADIUS + 1;
        }
        initialSize_ = size < maxSIZEDefault ? Integer(maxSIZEDefault) : size;
    }
}

// ---- Case analysis -----------------------------------------------------------------------------

void SolverNIA::setCaseAnalysis(std::vector<Term>& clauses, Term x, const Integer& low, const Integer& high) {
    // Without an entry for x nothing is written. Otherwise both ends count: two splits over the
    // window 1..3 give 2 * 3 single analyses, or 12 clauses. If low exceeds high there are none.
    auto it = caseAnalyses_.find(x);
    if (it == caseAnalyses_.end()) return;
    for (const CaseSplit& e : it->second)
        for (Integer k = low; k <= high; ++k) writeSingleCaseAnalysis(clauses, x, e, k);
}

void SolverNIA::writeSingleCaseAnalysis(std::vector<Term>& clauses, Term x, const CaseSplit& e, const Integer& k) {
    timeCheck_.step();
    Integer p = power(k, e.exponent);
    // A split without a co-factor is a pure power and its value is a plain number. For x = 3 and
    // exponent 2 the value is 9, or 9*y with the co-factor y, so the product stays linear once x
    // is fixed.
    Term value = e.cofactor == NOTERM ? db.addNum(mpq_class(p)) : db.addTimes(db.addNum(mpq_class(p)), e.cofactor);
    Term kt = db.addNum(mpq_class(k));
    // x = k implies productVar = value, with x = k written as two strict comparisons.
    Term outside1 = db.addLt(x, kt), outside2 = db.addGt(x, kt);
    // The equality is split into <= and >=, each its own clause, so both are needed to fix the
    // product.
    clauses.push_back(db.addOr(outside1, outside2, db.addLe(e.productVar, value)));
    clauses.push_back(db.addOr(outside1, outside2, db.addGe(e.productVar, value)));
}

// Covers single chosen values instead of a whole window; variables without case analyses are
// passed over.
void SolverNIA::equalitiesCaseAnalysis(std::vector<Term>& clauses, const std::map<Term, std::set<Integer>>& values) {
    for (const auto& [x, ks] : values) {
        auto it = caseAnalyses_.find(x);
        if (it == caseAnalyses_.end()) continue;
        for (const CaseSplit& e : it->second)
            for (const Integer& k : ks) writeSingleCaseAnalysis(clauses, x, e, k);
    }
}

// Writes the clauses for the full current windows, so currentLow and currentHigh must be set
// first, as initialCaseAnalysis does.
void SolverNIA::setAllCaseAnalysis(std::vector<Term>& clauses) {
    for (const auto& [x, entries] : caseAnalyses_) {
        Domain& d = domainOf(x);
        setCaseAnalysis(clauses, x, d.currentLow, d.currentHigh);
    }
}

// ---- First windows -----------------------------------------------------------------------------

void SolverNIA::initialCaseAnalysis(std::vector<Term>& clauses) {
    const Integer c = INIMiddleValue, r = radius_, s = initialSize_;
    for (const auto& [x, entries] : caseAnalyses_) {
        Domain& d = domainOf(x);
        Integer lo = c - r, hi = c + r;
        bool addLow = true, addUp = true;
        // Without declared bounds the window around c stays, and both ends become added bounds.
        if (!d.hasLowerBound && !d.hasUpperBound) {
        } else if (!d.hasLowerBound) {
            // A declared upper bound beyond the window leaves it in place. Otherwise the window
            // slides down to end there, keeping its width: with c = 0, r = 5 and upper bound 3 it
            // becomes -7..3. That end needs no added bound because the declared one already holds.
            if (!(d.upperBound > c + r)) {
                lo = d.upperBound - 2 * r;
                hi = d.upperBound;
                addUp = false;
            }
        } else if (!d.hasUpperBound) {
            // The mirror case: with c = 0, r = 5 and lower bound 2 the window becomes 2..12 and
            // only its upper end is added.
            if (!(c - r > d.lowerBound)) {
                lo = d.lowerBound;
                hi = d.lowerBound + 2 * r;
                addLow = false;
            }
        } else if (d.boundSize <= s) {
            // The whole range is small enough to enumerate, so the clauses cover every allowed
            // value and no bound is added.
            lo = d.lowerBound;
            hi = d.upperBound;
            addLow = addUp = false;
        } else if (d.lowerBound > c || d.upperBound < c) {
            // A large range that does not contain c is entered from its lower bound: 100..500 with
            // r = 5 starts with 100..110.
            lo = d.lowerBound;
            hi = d.lowerBound + 2 * r;
        } else {
            // A large range around c: the window is cut to it, and an end is added only where it
            // lies strictly inside. With c = 0 and r = 5, the range -2..100 gives -2..5 and just
            // an upper added bound.
            lo = std::max(d.lowerBound, Integer(c - r));
            hi = std::min(d.upperBound, Integer(c + r));
            addLow = c - r > d.lowerBound;
            addUp = d.upperBound > c + r;
        }
        if (addUp) upBoundInfos_.push_back({x, hi, INIW, 0});
        if (addLow) lowBoundInfos_.push_back({x, lo, INIW, 0});
        d.currentLow = d.lowestLow = lo;
        d.currentHigh = d.highestHigh = hi;
        setCaseAnalysis(clauses, x, lo, hi);
        // Only variables whose window can still grow get weights, and generateAddedBounds walks
        // exactly these.
        if (!(d.hasLowerBound && d.hasUpperBound && lo == d.lowerBound && hi == d.upperBound))
            boundWeights_[x] = BoundWeights{};
    }
}

// The last two parts go through the recorded bounds, so upBoundInfos_ and lowBoundInfos_ must be
// filled before this runs.
void SolverNIA::computeAdditionalInfo(std::vector<Term>& out) {
    Term zero = db.addNum(0);
    // Signs of every product with a co-factor.
    for (const auto& [x, entries] : caseAnalyses_)
        for (const CaseSplit& e : entries) {
            timeCheck_.step();
            if (e.cofactor == NOTERM) continue;
            Term y = e.cofactor, z = e.productVar;
            bool odd = e.exponent % 2 == 1;
            // Each clause reads as an implication, here x > 0 and y < 0 give z <= 0. For negative
            // x the parity decides: x = -2 and y = 5 give -40 for x^3*y but 20 for x^2*y.
            out.push_back(db.addOr(db.addLe(x, zero), db.addGe(y, zero), db.addLe(z, zero)));
            out.push_back(db.addOr(db.addLe(x, zero), db.addLe(y, zero), db.addGe(z, zero)));
            out.push_back(db.addOr(db.addGe(x, zero), db.addLe(y, zero), odd ? db.addLe(z, zero) : db.addGe(z, zero)));
            out.push_back(db.addOr(db.addGe(x, zero), db.addGe(y, zero), odd ? db.addGe(z, zero) : db.addLe(z, zero)));
        }
    // Just above each window the products keep growing with x. A clause with a co-factor compares
    // the product with a multiple of it: a new row of the simplex tableau per product. A split
    // variable with very many co-factors (Farkas-style problems give hundreds to one variable)
    // gets such clauses for its powers only: their rows made every search several times slower
    // and found no model the searches without them missed.
    for (const AddedBound& r : upBoundInfos_) {
        auto it = caseAnalyses_.find(r.variable);
        if (it == caseAnalyses_.end()) continue;
        bool manyCofactors = it->second.size() > MAXCOFACTORSBEYONDWINDOW;
        Term x = r.variable;
        // The first value past the window. With an upper end of 5 and exponent 2 the clause says x
        // < 6 or product >= 36.
        Integer u = r.bound + 1;
        Term ut = db.addNum(mpq_class(u));
        for (const CaseSplit& e : it->second) {
            timeCheck_.step();
            bool odd = e.exponent % 2 == 1;
            // An even power still falls towards 0 from a negative u, so the estimate would not
            // hold: u = -3 would demand at least 9, yet x = 0 gives 0.
            if (!odd && u < 0) continue;
            if (manyCofactors && e.cofactor != NOTERM) continue;
            Term p = db.addNum(mpq_class(power(u, e.exponent)));
            if (e.cofactor == NOTERM) {
                out.push_back(db.addOr(db.addLt(x, ut), db.addGe(e.productVar, p)));
            } else {
                // Multiplying by a negative co-factor turns the comparison round, hence one clause
                // for each sign. With p = 36 and co-factor -1 the product is at most -36.
                Term py = db.addTimes(p, e.cofactor);
                out.push_back(db.addOr(db.addLt(x, ut), db.addLt(e.cofactor, zero), db.addGe(e.productVar, py)));
                out.push_back(db.addOr(db.addLt(x, ut), db.addGt(e.cofactor, zero), db.addLe(e.productVar, py)));
            }
        }
    }
    // Just below each window: odd powers keep falling, even ones grow again below 0 (co-factors as
    // above).
    for (const AddedBound& r : lowBoundInfos_) {
        auto it = caseAnalyses_.find(r.variable);
        if (it == caseAnalyses_.end()) continue;
        bool manyCofactors = it->second.size() > MAXCOFACTORSBEYONDWINDOW;
        Term x = r.variable;
        Integer u = r.bound - 1;
        Term ut = db.addNum(mpq_class(u));
        for (const CaseSplit& e : it->second) {
            timeCheck_.step();
            bool odd = e.exponent % 2 == 1;
            // The mirror of the test above: below a positive u an even power can shrink, as 0
            // squared is less than 3 squared.
            if (!odd && u > 0) continue;
            if (manyCofactors && e.cofactor != NOTERM) continue;
            Term p = db.addNum(mpq_class(power(u, e.exponent)));
            if (e.cofactor == NOTERM) {
                out.push_back(db.addOr(db.addGt(x, ut), odd ? db.addLe(e.productVar, p) : db.addGe(e.productVar, p)));
            } else {
                Term py = db.addTimes(p, e.cofactor);
                // At u = -6 the cube is at most -216 and the square at least 36. A co-factor of 0
                // or more keeps that direction, a negative one reverses it.
                Term whenPositive = odd ? db.addLe(e.productVar, py) : db.addGe(e.productVar, py);
                Term whenNegative = odd ? db.addGe(e.productVar, py) : db.addLe(e.productVar, py);
                out.push_back(db.addOr(db.addGt(x, ut), db.addLt(e.cofactor, zero), whenPositive));
                out.push_back(db.addOr(db.addGt(x, ut), db.addGt(e.cofactor, zero), whenNegative));
            }
        }
    }
}

// Rebuilds the records from the current windows, while the literals are appended to what up and
// low already hold. Each literal gets one record, pushed in the same order.
void SolverNIA::generateAddedBounds(BoundLiterals& up, BoundLiterals& low) {
    upBoundInfos_.clear();
    lowBoundInfos_.clear();
    for (const auto& [x, w] : boundWeights_) {
        Domain& d = domainOf(x);
        if (d.hasLowerBound && d.hasUpperBound && d.currentLow == d.lowerBound && d.currentHigh == d.upperBound) continue;
        // An end that already sits on its declared bound needs no extra literal: declared 0..100
        // with window 0..20 adds x <= 20 alone.
        if (!(d.hasUpperBound && d.upperBound == d.currentHigh)) {
            up.emplace_back(db.addLe(x, db.addNum(mpq_class(d.currentHigh))), w.upWeight);
            upBoundInfos_.push_back({x, d.currentHigh, w.upWeight, w.upCount});
        }
        if (!(d.hasLowerBound && d.lowerBound == d.currentLow)) {
            low.emplace_back(db.addGe(x, db.addNum(mpq_class(d.currentLow))), w.lowWeight);
            lowBoundInfos_.push_back({x, d.currentLow, w.lowWeight, w.lowCount});
        }
    }
}

// An empty list gives 0.
int SolverNIA::getMaximalWeight(const std::vector<AddedBound>& records) {
    int most = 0;
    for (const AddedBound& r : records) most = std::max(most, r.weight);
    return most;
}

// Integer division with a floor of 1, so no bound loses its weight: divisor 4 turns 9 into 2 and 3
// into 1. The divisor must not be 0.
void SolverNIA::reduceWeights(int divisor) {
    auto reduce = [divisor](int& w) {
        w /= divisor;
        if (w == 0) w = 1;
    };
    for (auto& [x, w] : boundWeights_) {
        reduce(w.upWeight);
        reduce(w.lowWeight);
    }
    // The records carry their own copies of the weights, so they are reduced too and stay in step
    // with boundWeights_.
    for (AddedBound& r : upBoundInfos_) reduce(r.weight);
    for (AddedBound& r : lowBoundInfos_) reduce(r.weight);
}

}  // namespace sindral::nia
