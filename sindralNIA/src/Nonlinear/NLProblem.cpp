// Choice of the case-split variables and the size-ordered solving of the monomials.

#include "sindral/Nonlinear/NLProblem.hpp"

#include <algorithm>
#include <unordered_map>

namespace sindral::nia {

// ---- Free helpers ------------------------------------------------------------------------------

void classifyVarBounds(const std::map<Term, Domain>& domains, std::set<Term>& bounded, std::set<Term>& halfBounded) {
    for (const auto& [x, d] : domains) {
        if (d.hasLowerBound && d.hasUpperBound) bounded.insert(x);
        else if (d.hasLowerBound || d.hasUpperBound) halfBounded.insert(x);
    }
}

bool getAllVariables(const mon_nolin& mon, std::map<Term, int>& varExps, std::set<Term>& varsE1,
                     std::set<Term>& allVars) {
    std::map<Term, int> count;
    for (Term t : mon.factors) ++count[t];
    for (const auto& [x, c] : count) {
        if (c == 1) varsE1.insert(x);
        else varExps[x] = c;
        allVars.insert(x);
    }
    return !varExps.empty();
}

std::set<Term> getAllMaximal(const std::map<Term, int>& counts) {
    std::set<Term> best;
    int max = 0;
    for (const auto& [x, c] : counts) {
        if (best.empty() || c > max) {
            best = {x};
            max = c;
        } else if (c == max) {
            best.insert(x);
        }
    }
    return best;
}

void add_vars(std::map<Term, int>& counts, const std::set<Term>& vars) {
    for (Term x : vars) ++counts[x];
}

void add_varOccurr_ifExist(std::map<Term, int>& counts, const std::set<Term>& vars) {
    for (Term x : vars)
        if (auto it = counts.find(x); it != counts.end()) ++it->second;
}

// ---- Construction and the decision of the split variables --------------------------------------

NLProblem::NLProblem(const std::map<Term, Domain>& domains, const std::list<mon_nolin>& monomials, TermsDB* store,
                     int selectMode, CaseSplitMap& result, TimeCheck* timeCheck)
    : db(store), timeCheck_(timeCheck) {
    std::set<Term> bounded, halfBounded;
    classifyVarBounds(domains, bounded, halfBounded);
    std::set<Term> decided = bounded;
    MonomialList list = createMonomials(monomials, decided);
    std::list<std::set<Term>> sets = getVarsNotDecidedYet(list, decided);
    decideVars(sets, decided, halfBounded, selectMode);
    set_Forbidden_Vars(list, decided);
    linearize(list, domains);
    result = show_solution(varslin);
}

Monomial* NLProblem::make(Term name, const std::set<Term>& varsE1, const std::map<Term, int>& varExps,
                          const std::set<Term>& allVars, bool hasForbidden, Term forbiddenVar, bool classify) {
    owned.push_back(std::make_unique<Monomial>(name, varsE1, varExps, allVars, hasForbidden, forbiddenVar, classify));
    return owned.back().get();
}

MonomialList NLProblem::createMonomials(const std::list<mon_nolin>& in, std::set<Term>& decided) {
    MonomialList out;
    for (const mon_nolin& mon : in) {
        step();
        std::map<Term, int> varExps;
        std::set<Term> varsE1, allVars;
        if (getAllVariables(mon, varExps, varsE1, allVars)) hasExp = true;
        // A power can only be linearised by splitting on its own variable.
        for (const auto& [x, k] : varExps) decided.insert(x);
        Term forbidden;
        for (Term x : varsE1)
            if (db->sortOfTerm(x) == sort::Real) {
                forbidden = x;
                break;
            }
        if (forbidden != NOTERM) {
            // A real variable is never split: every other variable of the monomial must be.
            varsE1.erase(forbidden);
            decided.insert(varsE1.begin(), varsE1.end());
        }
        out.push_back(make(mon.monomialVar, varsE1, varExps, allVars, forbidden != NOTERM, forbidden, false));
    }
    return out;
}

std::list<std::set<Term>> NLProblem::getVarsNotDecidedYet(const MonomialList& monomials, const std::set<Term>& decided) {
    std::list<std::set<Term>> sets;
    for (const Monomial* m : monomials) {
        step();
        if (m->hasForbidden) continue;
        std::set<Term> open;
        for (Term x : m->varsE1)
            if (!decided.count(x)) open.insert(x);
        if (open.size() >= 2) sets.push_back(std::move(open));
    }
    return sets;
}

// Greedy hitting of the sets: afterwards each holds at most one undecided variable. Each round
// decides the variable select_var_maxoccurr would choose (in most sets, those with one declared
// bound alone when selectMode asks and there are any, ties to the first by id); the counts are
// kept up to date as the sets lose variables instead of being counted anew every round.
void NLProblem::decideVars(std::list<std::set<Term>>& sets, std::set<Term>& decided, const std::set<Term>& halfBounded,
                           int selectMode) {
    std::vector<std::set<Term>> open(sets.begin(), sets.end());
    std::vector<bool> alive(open.size(), true);
    size_t left = open.size();
    std::unordered_map<Term, std::vector<size_t>> setsOf;
    std::unordered_map<Term, int> count;
    using Ranked = std::set<std::pair<int, Term>>;         // (-count, x): most sets first, then by id.
    Ranked all, bounded;
    for (size_t i = 0; i < open.size(); ++i)
        for (Term x : open[i]) {
            step();
            setsOf[x].push_back(i);
            ++count[x];
        }
    for (const auto& [x, c] : count) {
        all.insert({-c, x});
        if (halfBounded.count(x)) bounded.insert({-c, x});
    }
    auto lessOften = [&](Term x) {
        int& c = count[x];
        all.erase({-c, x});
        bool isBounded = halfBounded.count(x) > 0;
        if (isBounded) bounded.erase({-c, x});
        if (--c == 0) return;
        all.insert({-c, x});
        if (isBounded) bounded.insert({-c, x});
    };
    while (left > 0) {
        step();
        const Ranked& candidates = selectMode != 0 && !bounded.empty() ? bounded : all;
        if (candidates.empty()) break;
        Term v = candidates.begin()->second;
        decided.insert(v);
        for (size_t i : setsOf[v]) {
            step();
            if (!alive[i]) continue;
            open[i].erase(v);
            lessOften(v);
            if (open[i].size() >= 2) continue;
            alive[i] = false;
            --left;
            for (Term x : open[i]) lessOften(x);
        }
    }
    sets.clear();
    for (size_t i = 0; i < open.size(); ++i)
        if (alive[i]) sets.push_back(std::move(open[i]));
}

Term NLProblem::select_var_maxoccurr(const std::list<std::set<Term>>& sets, const std::set<Term>& halfBounded,
                                     int selectMode) {
    std::vector<Term> withBound, without;
    for (const auto& set : sets) {
        step();
        for (Term x : set) (halfBounded.count(x) ? withBound : without).push_back(x);
    }
    std::vector<Term> candidates = withBound;
    if (selectMode == 0 || withBound.empty()) candidates.insert(candidates.end(), without.begin(), without.end());
    std::map<Term, int> count;
    for (Term x : candidates) ++count[x];
    Term best;
    int max = 0;
    for (const auto& [x, c] : count)
        if (c > max) {
            best = x;
            max = c;
        }
    return best;
}

void NLProblem::set_Forbidden_Vars(MonomialList& monomials, const std::set<Term>& decided) {
    for (Monomial* m : monomials) m->modifyIfForbidden(decided);
}

CaseSplitMap NLProblem::show_solution(const std::map<Term, MonomialList>& solution) const {
    CaseSplitMap result;
    for (const auto& [x, list] : solution)
        for (const Monomial* m : list) result[x].push_back({m->nameE, m->exp, m->nameSubE});
    return result;
}

// ---- Size-ordered solving ----------------------------------------------------------------------

void NLProblem::linearize(const MonomialList& monomials, const std::map<Term, Domain>& domains) {
    for (Monomial* m : monomials) {
        step();
        if (m->treatMonomial()) update_varslin(m);
        insert_into_l_size(m->allVars.size(), m);
    }
    if (lMonSize.size() < 3) return;
    lPending.assign(lMonSize.size(), PendingMonomials(hasExp));
    for (Monomial* m : lMonSize[2].list()) {
        step();
        if (m->solved) continue;
        if (m->type == VV) pendingVV.push_front(m);
        else lPending[2].push_back(m);
    }
    for (size_t j = 3; j < lMonSize.size(); ++j)
        for (Monomial* m : lMonSize[j].list()) {
            step();
            lPending[j].push_back(m);
        }
    if (lMonSize.size() == 3 && lPending[2].empty()) {
        maxSize = 1;
    } else {
        maxSize = lMonSize.size() - 1;
        remove_OK();
    }
    treat_pending(domains);
    solve_VV(domains);
}

std::vector<MonomialList> NLProblem::monomialsBySize() const {
    std::vector<MonomialList> out;
    for (const MonomialsOfSize& size : lMonSize) out.push_back(size.list());
    return out;
}

// Monomials that are a variable power times another one are solved through it first.
void NLProblem::remove_OK() {
    if (maxSize < 2) return;
    for (size_t s = maxSize; s >= 2; --s)
        for (Monomial* m : lPending[s].list()) {
            step();
            if (solveThroughSmaller(m, s)) {
                update_varslin(m);
                lPending[s].erase(m);
            }
        }
    while (maxSize > 1 && lPending[maxSize].empty()) --maxSize;
}

void NLProblem::treat_pending(const std::map<Term, Domain>& domains) {
    if (maxSize < 2) return;
    for (size_t s = maxSize; s >= 2; --s) {
        if (hasExp) {
            if (!lPending[s].empty()) treat_pending_M(s, lPending[s], domains);
        } else {
            heuristicsLoop(s, lPending[s], domains);
        }
    }
}

void NLProblem::solve_VV(const std::map<Term, Domain>& domains) {
    if (pendingVV.empty()) return;
    ProductSplitChoice choice(pendingVV, varslin, domains);
    struct Watch {
        NLProblem& p;
        ~Watch() {
            p.productChoice_ = nullptr;
            p.pendingVV.changed = nullptr;
        }
    } watch{*this};
    productChoice_ = &choice;
    pendingVV.changed = [&choice](Term x) { choice.refresh(x); };
    while (!pendingVV.empty()) {
        step();
        Term v = choice.best();
        if (v == NOTERM) break;
        solveVV_using_var(v);
    }
}

// The first monomial of size s that m is a higher power of (with powers only), else the first of
// size s - 1 that m is a variable power times, in the order of their lists.
bool NLProblem::solveThroughSmaller(Monomial* m, size_t s) {
    if (hasExp && lMonSize[s].solveThroughFirst(keysWithOneLowerPower(*m),
                                                [&](const Monomial* d) { return d != m && m->compare_eqM(d); }))
        return true;
    return lMonSize[s - 1].solveThroughFirst(keysWithoutOneVariable(*m), [&](const Monomial* d) {
        return d != m && m->compare_difM(d, hasExp);
    }) != nullptr;
}

void NLProblem::update_varslin(Monomial* m) {
    varslin[m->varName].push_back(m);
    if (choice_) choice_->refresh(m->varName);
    if (productChoice_) productChoice_->refresh(m->varName);
}

void NLProblem::insert_into_l_size(size_t s, Monomial* m) {
    if (lMonSize.size() < s + 1) lMonSize.resize(s + 1);
    lMonSize[s].push_front(m);
}

void NLProblem::treat_newE(size_t s, Monomial* n, PendingMonomials& L) {
    if (n->solved) {
        update_varslin(n);
    } else if (n->type == VV) {
        pendingVV.push_front(n);
    } else {
        if (lMonSize.size() < s + 1) lMonSize.resize(s + 1);
        if (solveThroughSmaller(n, s)) update_varslin(n);
        if (!n->solved) L.push_front(n);
    }
    insert_into_l_size(s, n);
}

void NLProblem::treat_pending_M(size_t s, PendingMonomials& L, const std::map<Term, Domain>& domains) {
    PendingMonomials T(hasExp);
    while (!L.empty()) {
        step();
        Monomial* m = L.front();
        if (treat_pending_vareq(s, m, L)) continue;
        L.erase(m);
        T.push_back(m);
    }
    heuristicsLoop(s, T, domains);
}

// m is the first of L.
bool NLProblem::treat_pending_vareq(size_t s, Monomial* m, PendingMonomials& L) {
    for (Monomial* other : L.withVariablesKey(variablesKeyOf(*m))) {
        step();
        if (other == m) continue;
        // Two monomials of equal exponents give nothing to reduce by: look further.
        Monomial* n = treat_case_eqvars(m, other);
        if (!n) continue;
        for (Monomial* p : L.withKeyWithOneLowerPower(keyOf(*n))) {
            step();
            if (p != n && p->compare_eqM(n)) {
                update_varslin(p);
                L.erase(p);
            }
        }
        treat_newE(s, n, L);
        return true;
    }
    return false;
}

// A monomial between two with the same variables, through which at least one of them is solved.
Monomial* NLProblem::treat_case_eqvars(Monomial* m1, Monomial* m2) {
    auto cut = [&](const Monomial* from, Term v, int k, bool classify) {
        std::set<Term> varsE1 = from->varsE1;
        std::map<Term, int> varExps = from->varExps;
        if (k == 1) {
            varExps.erase(v);
            varsE1.insert(v);
        } else {
            varExps[v] = k;
        }
        Term y = db->addVar("yNIA", from->getSort(*db));
        return make(y, varsE1, varExps, from->allVars, from->hasForbidden, from->forbiddenVar, classify);
    };
    for (const auto& [v, k] : m1->varExps)
        if (m2->varsE1.count(v)) return cut(m1, v, 1, false);
    for (const auto& [v, k] : m2->varExps)
        if (m1->varsE1.count(v)) return cut(m2, v, 1, false);
    if (m1->varExps.empty()) return nullptr;
    auto i = m1->varExps.begin();
    auto j = m2->varExps.begin();
    for (; i != m1->varExps.end() && j != m2->varExps.end(); ++i, ++j) {
        int k1 = i->second, k2 = j->second;
        if (k1 == k2) continue;
        Term v = i->first;
        if (k1 == k2 + 1) return cut(m1, v, 1, true);
        if (k1 > k2 + 1) return cut(m1, v, k2, false);
        if (k2 == k1 + 1) return cut(m2, v, 1, true);
        return cut(m2, v, k1, false);
    }
    return nullptr;
}

// Splits while L has monomials; the variable to split off is kept up to date as L, the pending
// monomials one size smaller and the splits change.
void NLProblem::heuristicsLoop(size_t s, PendingMonomials& L, const std::map<Term, Domain>& domains) {
    if (L.empty()) return;
    PendingMonomials& smaller = lPending[s - 1];
    SplitChoice choice(L, smaller, varslin, domains);
    struct Watch {
        NLProblem& p;
        PendingMonomials &L, &smaller;
        ~Watch() {
            p.choice_ = nullptr;
            L.changed = smaller.changed = nullptr;
        }
    } watch{*this, L, smaller};
    choice_ = &choice;
    L.changed = smaller.changed = [&choice](Term x) { choice.refresh(x); };
    while (!L.empty()) {
        step();
        treat_pending_heuristics(s, L, domains);
    }
}

void NLProblem::treat_pending_heuristics(size_t s, PendingMonomials& L, const std::map<Term, Domain>&) {
    Term v = choice_->best();
    Monomial* n = v == NOTERM ? nullptr : lin_wrt_varlin(L, v);
    if (!n) {
        // Cannot happen: a pending monomial has two variables that may be split. Dropping it
        // leaves its variable unconstrained, which can cost a model but never makes one wrong.
        L.erase(L.front());
        return;
    }
    // What is now a variable power times n, in list order.
    MonomialKey key = keyOf(*n);
    for (Monomial* m : L.withKeyWithoutOneVariable(key)) {
        step();
        if (m != n && m->compare_difM(n, hasExp)) {
            update_varslin(m);
            L.erase(m);
        }
    }
    PendingMonomials& smaller = lPending[s - 1];
    if (hasExp)
        for (Monomial* m : smaller.withKeyWithOneLowerPower(key)) {
            step();
            if (m != n && m->compare_eqM(n)) {
                update_varslin(m);
                smaller.erase(m);
            }
        }
    treat_newE(s - 1, n, smaller);
}

// The first monomial of L with v as a power (with powers only), else the first with v: v is split
// off it, and the rest becomes a new monomial one size smaller.
Monomial* NLProblem::lin_wrt_varlin(PendingMonomials& L, Term v) {
    Monomial* m = nullptr;
    bool power = false;
    if (hasExp) {
        m = L.firstWithPower(v);
        power = m != nullptr;
    }
    if (!power) m = L.firstWithLinear(v);
    if (!m) return nullptr;
    std::set<Term> varsE1 = m->varsE1, allVars = m->allVars;
    std::map<Term, int> varExps = m->varExps;
    int k = power ? varExps[v] : 1;
    if (power) varExps.erase(v);
    else varsE1.erase(v);
    allVars.erase(v);
    Term y = db->addVar("yNIA", m->getSort(*db));
    Monomial* n = make(y, varsE1, varExps, allVars, m->hasForbidden, m->forbiddenVar, true);
    m->varName = v;
    m->exp = k;
    m->nameSubE = y;
    m->solved = true;
    L.erase(m);
    update_varslin(m);
    return n;
}

void NLProblem::solveVV_using_var(Term v) {
    for (Monomial* m : pendingVV.withLinear(v)) {
        step();
        if (m->linVV(v)) {
            update_varslin(m);
            pendingVV.erase(m);
        }
    }
}

}  // namespace sindral::nia
