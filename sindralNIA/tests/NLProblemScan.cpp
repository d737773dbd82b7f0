// The choice of the case-split variables computed by plain scans of the lists, monomial by
// monomial: the result the indexed solving of NLProblem must give exactly (the same split
// variables, co-factors and order, the sub-monomials' variables made in the same order).

#include "NLProblemScan.hpp"

#include <algorithm>

namespace sindral::test {

using namespace sindral::nia;

// ---- Construction and the decision of the split variables --------------------------------------

ScanChoice::ScanChoice(const std::map<Term, Domain>& domains, const std::list<mon_nolin>& monomials, TermsDB* store,
                       int selectMode, CaseSplitMap& result)
    : db(store) {
    std::set<Term> bounded, halfBounded;
    classifyVarBounds(domains, bounded, halfBounded);
    // The bounded variables count as split from the start. createMonomials then adds those its
    // monomials force, so it has to run before the open sets are read off; otherwise decideVars
    // would spend choices on variables that are settled already.
    std::set<Term> decided = bounded;
    MonomialList list = createMonomials(monomials, decided);
    std::list<std::set<Term>> sets = getVarsNotDecidedYet(list, decided);
    decideVars(sets, decided, halfBounded, selectMode);
    // Runs once decided is final and before any solving, since the monomials are adjusted against
    // the whole set.
    set_Forbidden_Vars(list, decided);
    linearize(list, domains);
    result = show_solution(varslin);
}

Monomial* ScanChoice::make(Term name, const std::set<Term>& varsE1, const std::map<Term, int>& varExps,
                          const std::set<Term>& allVars, bool hasForbidden, Term forbiddenVar, bool classify) {
    // The lists hold plain pointers, so owned keeps each monomial alive as long as the ScanChoice.
    // It holds them through unique_ptr, so growing the vector moves no Monomial.
    owned.push_back(std::make_unique<Monomial>(name, varsE1, varExps, allVars, hasForbidden, forbiddenVar, classify));
    return owned.back().get();
}

MonomialList ScanChoice::createMonomials(const std::list<mon_nolin>& in, std::set<Term>& decided) {
    MonomialList out;
    for (const mon_nolin& mon : in) {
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

std::list<std::set<Term>> ScanChoice::getVarsNotDecidedYet(const MonomialList& monomials, const std::set<Term>& decided) {
    std::list<std::set<Term>> sets;
    for (const Monomial* m : monomials) {
        // createMonomials has already decided the other variables of such a monomial, so it has no
        // choice left to offer.
        if (m->hasForbidden) continue;
        std::set<Term> open;
        for (Term x : m->varsE1)
            if (!decided.count(x)) open.insert(x);
        // With x decided, x*y*z leaves {y, z}, which still needs a choice; x*y leaves {y} and is
        // dropped, as one undecided variable is allowed.
        if (open.size() >= 2) sets.push_back(std::move(open));
    }
    return sets;
}

// Greedy hitting of the sets: afterwards each holds at most one undecided variable.
void ScanChoice::decideVars(std::list<std::set<Term>>& sets, std::set<Term>& decided, const std::set<Term>& halfBounded,
                           int selectMode) {
    // Each round takes v out of at least one set, so the loop ends. With {x, y}, {x, z}, {y, z}
    // and no half-bounded variable, all three count 2 and the first in Term order is taken, say x;
    // {y} and {z} are dropped, and a second round settles {y, z}.
    while (!sets.empty()) {
        Term v = select_var_maxoccurr(sets, halfBounded, selectMode);
        if (v == NOTERM) break;
        decided.insert(v);
        for (auto it = sets.begin(); it != sets.end();) {
            it->erase(v);
            it = it->size() < 2 ? sets.erase(it) : std::next(it);
        }
    }
}

Term ScanChoice::select_var_maxoccurr(const std::list<std::set<Term>>& sets, const std::set<Term>& halfBounded,
                                     int selectMode) {
    std::vector<Term> withBound, without;
    for (const auto& set : sets)
        for (Term x : set) (halfBounded.count(x) ? withBound : without).push_back(x);
    std::vector<Term> candidates = withBound;
    // Mode 0 lets all variables compete. In other modes a half-bounded variable beats the rest
    // whatever the counts: with x half-bounded in one set and y without a bound in five, x is
    // chosen, while mode 0 would choose y.
    if (selectMode == 0 || withBound.empty()) candidates.insert(candidates.end(), without.begin(), without.end());
    std::map<Term, int> count;
    for (Term x : candidates) ++count[x];
    Term best;
    int max = 0;
    // The strict comparison below gives ties to the first in Term order, so the choice does not
    // depend on the order of the sets.
    for (const auto& [x, c] : count)
        if (c > max) {
            best = x;
            max = c;
        }
    return best;
}

void ScanChoice::set_Forbidden_Vars(MonomialList& monomials, const std::set<Term>& decided) {
    for (Monomial* m : monomials) m->modifyIfForbidden(decided);
}

CaseSplitMap ScanChoice::show_solution(const std::map<Term, MonomialList>& solution) const {
    CaseSplitMap result;
    for (const auto& [x, list] : solution)
        for (const Monomial* m : list) result[x].push_back({m->nameE, m->exp, m->nameSubE});
    return result;
}

// ---- Size-ordered solving ----------------------------------------------------------------------

void ScanChoice::linearize(const MonomialList& monomials, const std::map<Term, Domain>& domains) {
    for (Monomial* m : monomials) {
        if (m->treatMonomial()) update_varslin(m);
        // Solved monomials are filed by size too, since remove_OK_M may solve others through them.
        insert_into_l_size(m->allVars.size(), m);
    }
    if (lMonSize.size() < 3) return;
    lPending.resize(lMonSize.size());
    // The list is walked newest first, so push_front leaves the oldest product at the front of
    // pendingVV, while push_back keeps lPending[2] newest first.
    for (Monomial* m : lMonSize[2]) {
        if (m->solved) continue;
        if (m->type == VV) pendingVV.push_front(m);
        else lPending[2].push_back(m);
    }
    for (size_t j = 3; j < lMonSize.size(); ++j) lPending[j] = lMonSize[j];
    // With nothing but x*y products left, maxSize 1 makes treat_pending return at once, and only
    // solve_VV has work.
    if (lMonSize.size() == 3 && lPending[2].empty()) {
        maxSize = 1;
    } else {
        maxSize = lMonSize.size() - 1;
        remove_OK();
    }
    treat_pending(domains);
    // Comes last because treat_pending can still add products to pendingVV, and because
    // choose_var_VV weighs how often each variable has been split by then.
    solve_VV(domains);
}

// Monomials that are a variable power times another one are solved through it first.
void ScanChoice::remove_OK() {
    if (maxSize < 2) return;
    for (size_t s = maxSize; s >= 2; --s)
        if (!lPending[s].empty()) remove_OK_M(lPending[s], lMonSize[s], lMonSize[s - 1]);
    while (maxSize > 1 && lPending[maxSize].empty()) --maxSize;
}

void ScanChoice::treat_pending(const std::map<Term, Domain>& domains) {
    if (maxSize < 2) return;
    // Solving a monomial of size s leaves a co-factor of size s - 1, which treat_newE may put in
    // lPending[s - 1], the list the next round empties. Going upwards would leave such co-factors
    // unsolved.
    for (size_t s = maxSize; s >= 2; --s) {
        // The pairing in treat_pending_M works by cutting exponents down, so it is run only when
        // some monomial has a power.
        if (hasExp) {
            if (!lPending[s].empty()) treat_pending_M(s, lPending[s], domains);
        } else {
            while (!lPending[s].empty()) treat_pending_heuristics(s, lPending[s], domains);
        }
    }
}

// The variable is chosen anew each round, because the products just solved have changed the counts
// in varslin.
void ScanChoice::solve_VV(const std::map<Term, Domain>& domains) {
    while (!pendingVV.empty()) solveVV_using_var(choose_var_VV(domains));
}

// The first match wins, so the order of the lists decides the co-factor: partners of the same
// size, tried only with powers about, come before smaller ones. P may share members with same,
// hence the d != m tests. A match leaves m solved with its split variable in varName, which
// update_varslin reads.
void ScanChoice::remove_OK_M(MonomialList& P, const MonomialList& same, const MonomialList& smaller) {
    for (auto it = P.begin(); it != P.end();) {
        Monomial* m = *it;
        bool done = false;
        if (hasExp)
            for (const Monomial* d : same)
                if (d != m && m->compare_eqM(d)) {
                    done = true;
                    break;
                }
        if (!done)
            for (const Monomial* d : smaller)
                if (d != m && m->compare_difM(d, hasExp)) {
                    done = true;
                    break;
                }
        if (done) {
            update_varslin(m);
            it = P.erase(it);
        } else {
            ++it;
        }
    }
}

void ScanChoice::update_varslin(Monomial* m) { varslin[m->varName].push_back(m); }

void ScanChoice::insert_into_l_size(size_t s, Monomial* m) {
    // Sizes index the vector directly, so size s needs s + 1 entries. Growing lMonSize can move
    // its lists, but lPending is sized once in linearize, so the references to its lists that
    // callers hold stay valid.
    if (lMonSize.size() < s + 1) lMonSize.resize(s + 1);
    lMonSize[s].push_front(m);
}

void ScanChoice::treat_newE(size_t s, Monomial* n, MonomialList& L) {
    if (n->solved) {
        update_varslin(n);
    } else if (n->type == VV) {
        pendingVV.push_front(n);
    } else {
        MonomialList one{n};
        if (lMonSize.size() < s + 1) lMonSize.resize(s + 1);
        // On success remove_OK_M has already recorded n in varslin, so only an unsolved n goes on
        // to wait in L. The index s - 1 needs s to be at least 1, which holds as the callers work
        // on sizes from 2 up and go down by one at most.
        remove_OK_M(one, lMonSize[s], lMonSize[s - 1]);
        if (!n->solved) L.push_front(n);
    }
    insert_into_l_size(s, n);
}

void ScanChoice::treat_pending_M(size_t s, MonomialList& L, const std::map<Term, Domain>& domains) {
    MonomialList T;
    while (!L.empty()) {
        Monomial* m = L.front();
        // A successful pairing may solve m, put a new monomial at the front, or both, so the loop
        // looks at the front again. What finds no partner moves to T and is split by the
        // heuristics afterwards.
        if (treat_pending_vareq(s, m, L)) continue;
        L.pop_front();
        T.push_back(m);
    }
    while (!T.empty()) treat_pending_heuristics(s, T, domains);
}

bool ScanChoice::treat_pending_vareq(size_t s, Monomial* m, MonomialList& L) {
    for (auto it = std::next(L.begin()); it != L.end(); ++it) {
        Monomial* other = *it;
        if (other->forbiddenVar != m->forbiddenVar || other->allVars != m->allVars) continue;
        // Two monomials of equal exponents give nothing to reduce by: look further.
        Monomial* n = treat_case_eqvars(m, other);
        if (!n) continue;
        MonomialList one{n};
        // The others are solved through n before n itself may enter L. This can erase the entry
        // that the loop's iterator stands on, so the function has to return here and not search
        // further.
        remove_OK_M(L, one, {});
        treat_newE(s, n, L);
        return true;
    }
    return false;
}

// A monomial between two with the same variables, through which at least one of them is solved.
Monomial* ScanChoice::treat_case_eqvars(Monomial* m1, Monomial* m2) {
    // Copies a monomial with the exponent of v lowered to k. Exponent 1 is held in varsE1 and not
    // in varExps, so v then changes containers; allVars is unchanged, and so is the size.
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
    // For x^3*y^2 and x*y^3 the first is cut to x*y^2. The first is then x^2 times the new
    // monomial and the second y times it, so one new variable serves both.
    for (const auto& [v, k] : m1->varExps)
        if (m2->varsE1.count(v)) return cut(m1, v, 1, false);
    for (const auto& [v, k] : m2->varExps)
        if (m1->varsE1.count(v)) return cut(m2, v, 1, false);
    if (m1->varExps.empty()) return nullptr;
    auto i = m1->varExps.begin();
    auto j = m2->varExps.begin();
    // Walking both maps in step relies on equal keys; the loops above have returned if a power on
    // one side was a plain variable on the other. Exponents 5 and 2 cut m1 to exponent 2, while 3
    // and 2 cut it to exponent 1.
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

void ScanChoice::treat_pending_heuristics(size_t s, MonomialList& L, const std::map<Term, Domain>& domains) {
    // With x*y*z and x*y*w pending, z and w occur once, x and y twice. If z is chosen, the first
    // becomes z times n = x*y, and n then solves the second as w times n. Splitting on x would
    // give y*z, which is no factor of x*y*w.
    Term v = choose_var_heuristics(L, lPending[s - 1], domains);
    Monomial* n = v == NOTERM ? nullptr : lin_wrt_varlin(L, v);
    if (!n) {
        // Cannot happen: a pending monomial has two variables that may be split. Dropping it
        // leaves its variable unconstrained, which can cost a model but never makes one wrong.
        L.pop_front();
        return;
    }
    MonomialList one{n};
    remove_OK_M(L, {}, one);
    remove_OK_M(lPending[s - 1], one, {});
    treat_newE(s - 1, n, lPending[s - 1]);
}

// The variable occurring least among the pending monomials of this size and the next smaller
// one; ties to the one split most often already, then to the smallest declared range.
Term ScanChoice::choose_var_heuristics(const MonomialList& L, const MonomialList& Lsmaller,
                                      const std::map<Term, Domain>& domains) {
    std::map<Term, int> count;
    for (const Monomial* m : L) {
        std::set<Term> vars = m->allVars;
        // A forbidden variable must not be split, so it is kept out of the counts.
        if (m->hasForbidden) vars.erase(m->forbiddenVar);
        add_vars(count, vars);
    }
    for (const Monomial* m : Lsmaller) add_varOccurr_ifExist(count, m->allVars);
    int least = 0;
    bool first = true;
    for (const auto& [x, c] : count)
        if (first || c < least) {
            least = c;
            first = false;
        }
    std::map<Term, int> score;
    for (const auto& [x, c] : count)
        if (c == least) {
            // Looked up with find, as operator[] would leave empty entries in varslin for
            // variables never split.
            auto it = varslin.find(x);
            score[x] = it == varslin.end() ? 0 : static_cast<int>(it->second.size());
        }
    if (score.size() == 1) return score.begin()->first;
    std::set<Term> best = getAllMaximal(score);
    if (best.size() == 1) return *best.begin();
    return sel_minDom(best, domains);
}

Monomial* ScanChoice::lin_wrt_varlin(MonomialList& L, Term v) {
    auto it = L.end();
    bool power = false;
    if (hasExp) {
        // A monomial with a power of v is preferred to one with plain v, and the whole power goes
        // in one step: v = x turns x^3*y*z into y*z with exp 3.
        it = std::find_if(L.begin(), L.end(), [&](const Monomial* m) { return m->varExps.count(v) > 0; });
        power = it != L.end();
    }
    if (!power) it = std::find_if(L.begin(), L.end(), [&](const Monomial* m) { return m->varsE1.count(v) > 0; });
    if (it == L.end()) return nullptr;
    Monomial* m = *it;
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
    // Only the list entry goes: owned keeps the monomial, and lMonSize still points to it for
    // later comparisons.
    L.erase(it);
    update_varslin(m);
    return n;
}

Term ScanChoice::choose_var_VV(const std::map<Term, Domain>& domains) {
    std::map<Term, int> count;
    for (const Monomial* m : pendingVV) add_vars(count, m->varsE1);
    // Here the highest total wins, not the lowest. With x*y and x*z waiting and y split twice
    // already, x scores 2 and y scores 1 + 2 = 3, so y is chosen and a split made anyway is used
    // again.
    for (auto& [x, c] : count)
        if (auto it = varslin.find(x); it != varslin.end()) c += static_cast<int>(it->second.size());
    std::set<Term> best = getAllMaximal(count);
    if (best.size() == 1) return *best.begin();
    return sel_minDom(best, domains);
}

void ScanChoice::solveVV_using_var(Term v) {
    for (auto it = pendingVV.begin(); it != pendingVV.end();) {
        if ((*it)->linVV(v)) {
            update_varslin(*it);
            it = pendingVV.erase(it);
        } else {
            ++it;
        }
    }
}

Term ScanChoice::sel_minDom(const std::set<Term>& S, const std::map<Term, Domain>& domains) const {
    Term result = S.empty() ? Term() : *S.begin();
    bool known = false;
    Integer smallest;
    for (Term x : S) {
        auto it = domains.find(x);
        // A missing domain or a negative boundSize gives nothing to compare. With sizes -1, 5, 5
        // for x, y, z in this order, y is chosen: x is passed over and z is not smaller. If no
        // size is known the first of S stays, and an empty S gives the default Term.
        if (it == domains.end() || it->second.boundSize < 0) continue;
        if (!known || it->second.boundSize < smallest) {
            result = x;
            smallest = it->second.boundSize;
            known = true;
        }
    }
    return result;
}

}  // namespace sindral::test
