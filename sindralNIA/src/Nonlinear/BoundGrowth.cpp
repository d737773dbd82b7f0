// Growth of the windows between searches: stepwise from the model, from the bound literals of an
// unsat core, all at once, or (jumping mode) by moving a window next to the model value, with big
// domains made from the history of model values now and then.

#include "sindral/Nonlinear/SolverNIA.hpp"

#include <algorithm>
#include <optional>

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

// ---- One side of the windows -------------------------------------------------------------------
//
// Growth works the same way on both sides of a window, mirrored: `outward(a, b)` is how far a lies
// beyond b away from the window (a - b for the upper side, b - a for the lower one), and `s` the
// direction of growth.

Term SolverNIA::boundLiteral(Term x, const Integer& b, bool upper) {
    Term bt = db.addNum(mpq_class(b));
    return upper ? db.addLe(x, bt) : db.addGe(x, bt);
}

// Moves the bound records of one side. `step` gives the new bound of a record that is to grow, or
// nothing for a record that stays. A record whose new bound reaches its declared bound is closed:
// the window ends at the declared bound and needs no bound literal any more.
void SolverNIA::moveBounds(const Side& side, std::vector<AddedBound>& records, BoundLiterals& out,
                           std::vector<Term>& caseOut, bool addCaseAnalysis, bool moveWindow,
                           const std::function<std::optional<Step>(const AddedBound&)>& step) {
    std::vector<AddedBound> kept;
    for (AddedBound r : records) {
        Term x = r.variable;
        std::optional<Step> st = step(r);
        if (!st) {
            out.emplace_back(boundLiteral(x, r.bound, side.upper), r.weight);
            kept.push_back(r);
            continue;
        }
        Domain& d = domainOf(x);
        Integer b = r.bound, n = st->bound;
        if (st->close) {
            n = side.declaredBound(d);
        } else {
            if (st->renew) {
                ++r.count;
                // A bound the models keep leaving costs one more each time it moves: the search
                // then gives up other windows' bounds instead of chasing one variable outwards
                // step by step through the slack just beyond its window.
                r.weight = std::min(r.weight + 1, RESETCONFLICTS - 1);
            }
            r.bound = n;
            out.emplace_back(boundLiteral(x, n, side.upper), r.weight);
            kept.push_back(r);
        }
        if (moveWindow) side.upper ? setWindow(d, d.currentLow, n) : setWindow(d, n, d.currentHigh);
        // The values that newly entered the window: b+1..n above it, n..b-1 below it.
        if (addCaseAnalysis) side.upper ? setCaseAnalysis(caseOut, x, b + 1, n) : setCaseAnalysis(caseOut, x, n, b - 1);
    }
    records = std::move(kept);
}

void SolverNIA::setWindow(Domain& d, const Integer& lo, const Integer& hi) {
    d.currentLow = lo;
    d.currentHigh = hi;
    if (lo < d.lowestLow) d.lowestLow = lo;
    if (hi > d.highestHigh) d.highestHigh = hi;
}

// Each violated bound moves to the model value (times a factor that grows with the number of
// moves), at most MAXJUMP steps at once and never past a declared bound.
void SolverNIA::incrementalGrowth(const ModelValues& model, const BoundLiterals& up, const BoundLiterals& low,
                                  std::vector<Term>& caseOut, BoundLiterals& newUp, BoundLiterals& newLow,
                                  std::vector<Term>& infoOut) {
    for (const Side& side : {Side{true}, Side{false}}) {
        std::set<Term> grows = getVars(db, side.upper ? up : low);
        moveBounds(side, side.upper ? upBoundInfos_ : lowBoundInfos_, side.upper ? newUp : newLow, caseOut, true,
                   false, [&](const AddedBound& r) -> std::optional<Step> {
                       if (!grows.count(r.variable)) return std::nullopt;
                       Integer v = valueOf(model, r.variable), b = r.bound;
                       Integer m = r.count / 30 + 1;
                       Integer n = v * m;
                       // Scaling a negative value would move the bound short of the value it must reach.
                       if (side.outward(v, n) > 0) n = v;
                       if (side.outward(n, b) <= 0) n = b + side.s();
                       if (side.outward(n, b) > MAXJUMP * m) n = b + side.s() * MAXJUMP * m;
                       const Domain& d = domainOf(r.variable);
                       return Step{n, side.declared(d) && side.outward(side.declaredBound(d), n) <= 0, true};
                   });
    }
    computeAdditionalInfo(infoOut);
}

// Growth of the bounds in an unsat core: by one value while the window is small, by many once it
// is wide, closing at a declared bound that is near.
void SolverNIA::nextBoundsEmptyModel(const BoundLiterals& coreUp, const BoundLiterals& coreLow,
                                     std::vector<Term>& caseOut, BoundLiterals& newUp, BoundLiterals& newLow,
                                     std::vector<Term>& infoOut) {
    std::set<Term> U = getVars(db, coreUp), L = getVars(db, coreLow);
    // Widths before any side moves.
    std::map<Term, bool> large;
    for (const std::set<Term>* vars : {&U, &L})
        for (Term x : *vars) large[x] = domainOf(x).currentHigh - domainOf(x).currentLow + 1 > SIZE_DOMAIN_TO_CHANGE_INC_CORE;
    for (const Side& side : {Side{true}, Side{false}}) {
        const std::set<Term>& grows = side.upper ? U : L;
        moveBounds(side, side.upper ? upBoundInfos_ : lowBoundInfos_, side.upper ? newUp : newLow, caseOut, true,
                   true, [&](const AddedBound& r) -> std::optional<Step> {
                       if (!grows.count(r.variable)) return std::nullopt;
                       bool wide = large[r.variable];
                       Integer b = r.bound, n = b + side.s() * (wide ? INC_NEXT_CORE : INC_INI_CORE);
                       const Domain& d = domainOf(r.variable);
                       // A wide window jumps to a declared bound within reach; a far one is approached step by step.
                       bool close = side.declared(d) && (side.outward(side.declaredBound(d), n) <= 0 ||
                                                         (wide && side.outward(side.declaredBound(d), b) <= MAXCLOSINGJUMP));
                       return Step{n, close, true};
                   });
    }
    computeAdditionalInfo(infoOut);
}

// Grows the bounds of the greatest weight by INCB + 1.
void SolverNIA::nextBoundsAll(std::vector<Term>& caseOut, BoundLiterals& newUp, BoundLiterals& newLow,
                              std::vector<Term>& infoOut, bool incremental) {
    tickIterationCounter();
    int W = 0;
    for (const AddedBound& r : upBoundInfos_) W = std::max(W, r.weight);
    for (const AddedBound& r : lowBoundInfos_) W = std::max(W, r.weight);
    for (const Side& side : {Side{true}, Side{false}})
        moveBounds(side, side.upper ? upBoundInfos_ : lowBoundInfos_, side.upper ? newUp : newLow, caseOut,
                   incremental, true, [&](const AddedBound& r) -> std::optional<Step> {
                       if (r.weight != W) return std::nullopt;
                       Integer n = r.bound + side.s() * (1 + INCB);
                       const Domain& d = domainOf(r.variable);
                       return Step{n, side.declared(d) && side.outward(side.declaredBound(d), n) <= 0, false};
                   });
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
        setWindow(d, a, b);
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
        setWindow(d, lo, hi);
    }
}

// Moves the window of x to the model value and its neighbours, beyond the current window on the
// given side and inside the declared range. A window with nothing left on that side stays.
void SolverNIA::jumpWindow(const Side& side, Term x, const Integer& v) {
    Domain& d = domainOf(x);
    const Integer& edge = side.upper ? d.currentHigh : d.currentLow;
    Integer near = v - side.s() * NEXTRADIUS, far = v + side.s() * NEXTRADIUS;
    if (side.outward(near, edge) <= 0) {
        Integer shift = side.outward(edge, near) + 1;
        near += side.s() * shift;
        far += side.s() * shift;
    }
    if (side.declared(d) && side.outward(far, side.declaredBound(d)) > 0) {
        Integer pulled = near - side.s() * side.outward(far, side.declaredBound(d)), limit = edge + side.s();
        near = side.outward(pulled, limit) >= 0 ? pulled : limit;
        far = side.declaredBound(d);
    }
    if (side.outward(near, far) > 0) return;
    side.upper ? setWindow(d, near, far) : setWindow(d, far, near);
    if (!(side.declared(d) && side.declaredBound(d) == far)) {
        BoundWeights& w = boundWeights_[x];
        renewWeight(side.upper ? w.upWeight : w.lowWeight);
        ++(side.upper ? w.upCount : w.lowCount);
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
        for (const Side& side : {Side{true}, Side{false}})
            for (Term x : side.upper ? U : L) jumpWindow(side, x, valueOf(model, x));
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
