// Growth of the windows between searches: stepwise from the model, from the bound literals of an
// unsat core, all at once, or (jumping mode) by moving a window next to the model value, with big
// domains made from the history of model values now and then.

#include "sindral/Nonlinear/SolverNIA.hpp"

#include <algorithm>

namespace sindral::nia {

namespace {
void renewWeight(int& w) {
    w %= SolverNIA::RESETCONFLICTS;
    if (w == 0) w = 1;
}
}  // namespace

Integer SolverNIA::valueOf(const ModelValues& model, Term x) const {
    auto it = model.find(db.topSymbol(x));
    if (it == model.end()) return 0;
    // Integer variables have integral values; the floor keeps a fraction inside the same window side.
    mpz_class r;
    mpz_fdiv_q(r.get_mpz_t(), it->second.get_num_mpz_t(), it->second.get_den_mpz_t());
    return r;
}

void SolverNIA::tickIterationCounter() {
    if (++iterationCounter_ >= CLEANCONFLICTS) {
        reduceWeights(WRED);
        iterationCounter_ = 0;
    }
}

void SolverNIA::nextBounds(const ModelValues& model, const BoundLiterals& up, const BoundLiterals& low,
                           const BoundLiterals& coreUp, const BoundLiterals& coreLow, std::vector<Term>& caseOut,
                           BoundLiterals& newUp, BoundLiterals& newLow, std::vector<Term>& infoOut, bool incremental,
                           Term& discarded) {
    if (!model.empty()) saveModelValues(model);
    tickIterationCounter();
    if (model.empty()) nextBoundsEmptyModel(up, low, caseOut, newUp, newLow, infoOut);
    else if (incremental) incrementalGrowth(model, up, low, caseOut, newUp, newLow, infoOut);
    else windowGrowth(model, up, low, coreUp, coreLow, caseOut, newUp, newLow, infoOut, discarded);
}

// Each violated bound moves to the model value (times a factor that grows with the number of
// moves), at most MAXJUMP steps at once and never past a declared bound.
void SolverNIA::incrementalGrowth(const ModelValues& model, const BoundLiterals& up, const BoundLiterals& low,
                                  std::vector<Term>& caseOut, BoundLiterals& newUp, BoundLiterals& newLow,
                                  std::vector<Term>& infoOut) {
    std::set<Term> U = getVars(db, up), L = getVars(db, low);
    std::vector<AddedBound> keptUp, keptLow;
    for (AddedBound r : upBoundInfos_) {
        Term x = r.variable;
        if (!U.count(x)) {
            newUp.emplace_back(db.addLe(x, db.addNum(mpq_class(r.bound))), r.weight);
            keptUp.push_back(r);
            continue;
        }
        Integer v = valueOf(model, x), b = r.bound;
        Integer m = r.count / 30 + 1;
        Integer n = v * m;
        // Scaling a negative value would move the bound below the value it must reach.
        if (n < v) n = v;
        if (n <= b) n = b + 1;
        if (n - b > MAXJUMP * m) n = b + MAXJUMP * m;
        const Domain& d = domainOf(x);
        if (d.hasUpperBound && !(d.upperBound > n)) {
            n = d.upperBound;   // Closed: the window reaches the declared bound.
        } else {
            ++r.count;
            renewWeight(r.weight);
            r.bound = n;
            newUp.emplace_back(db.addLe(x, db.addNum(mpq_class(n))), r.weight);
            keptUp.push_back(r);
        }
        setCaseAnalysis(caseOut, x, b + 1, n);
    }
    for (AddedBound r : lowBoundInfos_) {
        Term x = r.variable;
        if (!L.count(x)) {
            newLow.emplace_back(db.addGe(x, db.addNum(mpq_class(r.bound))), r.weight);
            keptLow.push_back(r);
            continue;
        }
        Integer v = valueOf(model, x), b = r.bound;
        Integer m = r.count / 30 + 1;
        Integer n = v * m;
        if (n > v) n = v;
        if (n >= b) n = b - 1;
        if (b - n > MAXJUMP * m) n = b - MAXJUMP * m;
        const Domain& d = domainOf(x);
        if (d.hasLowerBound && !(n > d.lowerBound)) {
            n = d.lowerBound;
        } else {
            ++r.count;
            renewWeight(r.weight);
            r.bound = n;
            newLow.emplace_back(db.addGe(x, db.addNum(mpq_class(n))), r.weight);
            keptLow.push_back(r);
        }
        setCaseAnalysis(caseOut, x, n, b - 1);
    }
    upBoundInfos_ = std::move(keptUp);
    lowBoundInfos_ = std::move(keptLow);
    computeAdditionalInfo(infoOut);
}

// Growth of the bounds in an unsat core: by one value while the window is small, by many once it
// is wide, closing at a declared bound that is near.
void SolverNIA::nextBoundsEmptyModel(const BoundLiterals& coreUp, const BoundLiterals& coreLow,
                                     std::vector<Term>& caseOut, BoundLiterals& newUp, BoundLiterals& newLow,
                                     std::vector<Term>& infoOut) {
    std::set<Term> U = getVars(db, coreUp), L = getVars(db, coreLow);
    std::map<Term, Integer> width;
    for (Term x : U) width[x] = domainOf(x).currentHigh - domainOf(x).currentLow + 1;
    for (Term x : L) width[x] = domainOf(x).currentHigh - domainOf(x).currentLow + 1;
    std::vector<AddedBound> keptUp, keptLow;
    for (AddedBound r : upBoundInfos_) {
        Term x = r.variable;
        if (!U.count(x)) {
            newUp.emplace_back(db.addLe(x, db.addNum(mpq_class(r.bound))), r.weight);
            keptUp.push_back(r);
            continue;
        }
        bool large = width[x] > SIZE_DOMAIN_TO_CHANGE_INC_CORE;
        Integer b = r.bound, n = b + (large ? INC_NEXT_CORE : INC_INI_CORE);
        Domain& d = domainOf(x);
        // A wide window jumps to a declared bound within reach; a far one is approached step by step.
        if (d.hasUpperBound && (!(d.upperBound > n) || (large && d.upperBound - b <= MAXCLOSINGJUMP))) {
            n = d.upperBound;
        } else {
            ++r.count;
            renewWeight(r.weight);
            r.bound = n;
            newUp.emplace_back(db.addLe(x, db.addNum(mpq_class(n))), r.weight);
            keptUp.push_back(r);
        }
        d.currentHigh = n;
        if (n > d.highestHigh) d.highestHigh = n;
        setCaseAnalysis(caseOut, x, b + 1, n);
    }
    for (AddedBound r : lowBoundInfos_) {
        Term x = r.variable;
        if (!L.count(x)) {
            newLow.emplace_back(db.addGe(x, db.addNum(mpq_class(r.bound))), r.weight);
            keptLow.push_back(r);
            continue;
        }
        bool large = width[x] > SIZE_DOMAIN_TO_CHANGE_INC_CORE;
        Integer b = r.bound, n = b - (large ? INC_NEXT_CORE : INC_INI_CORE);
        Domain& d = domainOf(x);
        if (d.hasLowerBound && (!(n > d.lowerBound) || (large && b - d.lowerBound <= MAXCLOSINGJUMP))) {
            n = d.lowerBound;
        } else {
            ++r.count;
            renewWeight(r.weight);
            r.bound = n;
            newLow.emplace_back(db.addGe(x, db.addNum(mpq_class(n))), r.weight);
            keptLow.push_back(r);
        }
        d.currentLow = n;
        if (n < d.lowestLow) d.lowestLow = n;
        setCaseAnalysis(caseOut, x, n, b - 1);
    }
    upBoundInfos_ = std::move(keptUp);
    lowBoundInfos_ = std::move(keptLow);
    computeAdditionalInfo(infoOut);
}

// Grows the bounds of the greatest weight by INCB + 1.
void SolverNIA::nextBoundsAll(std::vector<Term>& caseOut, BoundLiterals& newUp, BoundLiterals& newLow,
                              std::vector<Term>& infoOut, bool incremental) {
    tickIterationCounter();
    int W = 0;
    for (const AddedBound& r : upBoundInfos_) W = std::max(W, r.weight);
    for (const AddedBound& r : lowBoundInfos_) W = std::max(W, r.weight);
    std::vector<AddedBound> keptUp, keptLow;
    for (AddedBound r : upBoundInfos_) {
        Term x = r.variable;
        if (r.weight != W) {
            newUp.emplace_back(db.addLe(x, db.addNum(mpq_class(r.bound))), r.weight);
            keptUp.push_back(r);
            continue;
        }
        Integer b = r.bound, n = b + 1 + INCB;
        Domain& d = domainOf(x);
        if (!d.hasUpperBound || d.upperBound > n) {
            r.bound = n;
            newUp.emplace_back(db.addLe(x, db.addNum(mpq_class(n))), r.weight);
            keptUp.push_back(r);
        } else {
            n = d.upperBound;
        }
        d.currentHigh = n;
        if (n > d.highestHigh) d.highestHigh = n;
        if (incremental) setCaseAnalysis(caseOut, x, b + 1, n);
    }
    for (AddedBound r : lowBoundInfos_) {
        Term x = r.variable;
        if (r.weight != W) {
            newLow.emplace_back(db.addGe(x, db.addNum(mpq_class(r.bound))), r.weight);
            keptLow.push_back(r);
            continue;
        }
        Integer b = r.bound, n = b - 1 - INCB;
        Domain& d = domainOf(x);
        if (!d.hasLowerBound || n > d.lowerBound) {
            r.bound = n;
            newLow.emplace_back(db.addGe(x, db.addNum(mpq_class(n))), r.weight);
            keptLow.push_back(r);
        } else {
            n = d.lowerBound;
        }
        d.currentLow = n;
        if (n < d.lowestLow) d.lowestLow = n;
        if (incremental) setCaseAnalysis(caseOut, x, n, b - 1);
    }
    upBoundInfos_ = std::move(keptUp);
    lowBoundInfos_ = std::move(keptLow);
    computeAdditionalInfo(infoOut);
    if (!incremental) setAllCaseAnalysis(caseOut);
    removeVarsWithRealBounds();
}

void SolverNIA::removeVarsWithRealBounds() {
    for (auto it = boundWeights_.begin(); it != boundWeights_.end();) {
        const Domain& d = domainOf(it->first);
        bool whole = d.hasLowerBound && d.hasUpperBound && d.currentLow == d.lowerBound && d.currentHigh == d.upperBound;
        it = whole ? boundWeights_.erase(it) : std::next(it);
    }
}

Term SolverNIA::createDiscarded(const BoundLiterals& coreUp, const BoundLiterals& coreLow) {
    std::vector<Term> atoms;
    for (const auto& [t, w] : coreUp) atoms.push_back(db.addGt(db.ithChild(t, 0), db.ithChild(t, 1)));
    for (const auto& [t, w] : coreLow) atoms.push_back(db.addLt(db.ithChild(t, 0), db.ithChild(t, 1)));
    if (atoms.empty()) return db.addFalse();
    if (atoms.size() == 1) return atoms[0];
    return db.addOr(atoms);
}

// ---- Jumping mode ------------------------------------------------------------------------------

void SolverNIA::saveModelValues(const ModelValues& model) {
    for (const auto& [x, w] : boundWeights_) ++domainOf(x).modelValueCount[valueOf(model, x)];
}

bool Domain::getBestInterval(Integer& lo, Integer& hi) const {
    if (modelValueCount.size() < 2) return false;
    std::vector<std::pair<Integer, int>> values(modelValueCount.begin(), modelValueCount.end());
    long best = -1;
    for (size_t i = 0; i < values.size(); ++i) {
        long weight = 0;
        size_t j = i;
        for (; j < values.size() && values[j].first - values[i].first + 1 <= SolverNIA::MAXSIZEBIGDOMAIN; ++j)
            weight += values[j].second;
        if (weight >= best) {
            best = weight;
            lo = values[i].first;
            hi = values[j - 1].first;
        }
    }
    return true;
}

void SolverNIA::setBigDomains(const std::set<Term>* U, const std::set<Term>* L) {
    for (const auto& [x, w] : boundWeights_) {
        Domain& d = domainOf(x);
        Integer a, b;
        if (!d.getBestInterval(a, b)) continue;
        // Outside the sets the window may reach the declared bound, when it is near.
        if (U && !U->count(x) && d.hasUpperBound && d.upperBound >= b && d.upperBound - a < MAXSIZEBIGDOMAIN) b = d.upperBound;
        if (L && !L->count(x) && d.hasLowerBound && d.lowerBound <= a && b - d.lowerBound < MAXSIZEBIGDOMAIN) a = d.lowerBound;
        d.currentLow = a;
        d.currentHigh = b;
        if (a < d.lowestLow) d.lowestLow = a;
        if (b > d.highestHigh) d.highestHigh = b;
    }
}

void SolverNIA::setBigDomainsWeightNext(const std::set<Term>& U, const std::set<Term>& L) {
    std::set<Term> noted;
    for (auto& [x, w] : boundWeights_) {
        const Domain& d = domainOf(x);
        Integer size = d.currentHigh - d.currentLow + 1;
        if (size > 2 * radius_ + 1) {
            int s = size > MAXWEIGTHBIGDOMAIN ? MAXWEIGTHBIGDOMAIN : static_cast<int>(size.get_si());
            w.upWeight = w.lowWeight = s;
            noted.insert(x);
        }
    }
    for (Term x : U) {
        BoundWeights& w = boundWeights_[x];
        if (!noted.count(x)) renewWeight(w.upWeight);
        ++w.upCount;
    }
    for (Term x : L) {
        BoundWeights& w = boundWeights_[x];
        if (!noted.count(x)) renewWeight(w.lowWeight);
        ++w.lowCount;
    }
}

// Wide windows of variables that took no part in the last iteration shrink to the model value and
// its neighbours, inside the declared range; the model value satisfies the declared bounds, so the
// window is never empty.
void SolverNIA::resizeDomainsNonConflictVariables(const ModelValues& model, const std::set<Term>& U,
                                                  const std::set<Term>& L) {
    for (const auto& [x, w] : boundWeights_) {
        if (U.count(x) || L.count(x)) continue;
        Domain& d = domainOf(x);
        if (!(d.currentHigh - d.currentLow > 2 * NEXTRADIUS)) continue;
        Integer v = valueOf(model, x), lo = v - NEXTRADIUS, hi = v + NEXTRADIUS;
        if (d.hasLowerBound && lo < d.lowerBound) lo = d.lowerBound;
        if (d.hasUpperBound && hi > d.upperBound) hi = d.upperBound;
        if (lo > hi) lo = hi = v;
        d.currentLow = lo;
        d.currentHigh = hi;
        if (lo < d.lowestLow) d.lowestLow = lo;
        if (hi > d.highestHigh) d.highestHigh = hi;
    }
}

void SolverNIA::windowGrowth(const ModelValues& model, const BoundLiterals& up, const BoundLiterals& low,
                             const BoundLiterals& coreUp, const BoundLiterals& coreLow, std::vector<Term>& caseOut,
                             BoundLiterals& newUp, BoundLiterals& newLow, std::vector<Term>& infoOut, Term& discarded) {
    std::set<Term> U = getVars(db, up), L = getVars(db, low);
    discarded = createDiscarded(coreUp, coreLow);
    ++bigDomainCounter_;
    ++jumpIterationCounter_;
    if (jumpIterationCounter_ == LIMITCLEANNBCONFLICTS) {
        std::set<Term> openUp, openLow;
        for (Term x : U)
            if (!domainOf(x).hasUpperBound) openUp.insert(x);
        for (Term x : L)
            if (!domainOf(x).hasLowerBound) openLow.insert(x);
        U = openUp;
        L = openLow;
        resizePending_ = true;
        setBigDomains(&U, &L);
    } else if (bigDomainCounter_ == CLEANNBCONFLICTS) {
        resizePending_ = true;
        setBigDomains(nullptr, nullptr);
    } else {
        for (Term x : U) {
            Domain& d = domainOf(x);
            Integer v = valueOf(model, x);
            Integer lo = v - NEXTRADIUS, hi = v + NEXTRADIUS;
            if (!(lo > d.currentHigh)) {
                Integer shift = d.currentHigh - lo + 1;
                lo += shift;
                hi += shift;
            }
            if (d.hasUpperBound && hi > d.upperBound) {
                lo = std::max(Integer(lo - (hi - d.upperBound)), Integer(d.currentHigh + 1));
                hi = d.upperBound;
            }
            if (lo > hi) continue;   // Nothing left above the window.
            d.currentLow = lo;
            d.currentHigh = hi;
            if (lo < d.lowestLow) d.lowestLow = lo;
            if (hi > d.highestHigh) d.highestHigh = hi;
            if (!(d.hasUpperBound && d.upperBound == hi)) {
                BoundWeights& w = boundWeights_[x];
                renewWeight(w.upWeight);
                ++w.upCount;
            }
        }
        for (Term x : L) {
            Domain& d = domainOf(x);
            Integer v = valueOf(model, x);
            Integer lo = v - NEXTRADIUS, hi = v + NEXTRADIUS;
            if (!(hi < d.currentLow)) {
                Integer shift = hi - d.currentLow + 1;
                lo -= shift;
                hi -= shift;
            }
            if (d.hasLowerBound && d.lowerBound > lo) {
                hi = std::min(Integer(hi + (d.lowerBound - lo)), Integer(d.currentLow - 1));
                lo = d.lowerBound;
            }
            if (lo > hi) continue;
            d.currentLow = lo;
            d.currentHigh = hi;
            if (lo < d.lowestLow) d.lowestLow = lo;
            if (hi > d.highestHigh) d.highestHigh = hi;
            if (!(d.hasLowerBound && d.lowerBound == lo)) {
                BoundWeights& w = boundWeights_[x];
                renewWeight(w.lowWeight);
                ++w.lowCount;
            }
        }
        if (resizePending_) {
            resizeDomainsNonConflictVariables(model, U, L);
            resizePending_ = false;
        }
    }
    generateAddedBounds(newUp, newLow);
    computeAdditionalInfo(infoOut);
    setAllCaseAnalysis(caseOut);
    if (bigDomainCounter_ == CLEANNBCONFLICTS) {
        bigDomainCounter_ = 0;
        setBigDomainsWeightNext(U, L);
    }
}

}  // namespace sindral::nia
