/*
 * Chooses variables to split on so that nonlinear monomials become linear, each as a split
 * variable's power times a co-factor. The constructor does the whole job: it builds the monomials,
 * settles which variables may be split, solves from the largest size down and writes the outcome
 * to result. The public steps share the lists by size, pendingVV and varslin, so they depend on
 * the constructor's order and are not independent calls. Solving also adds variables to the
 * TermsDB.
 */
#pragma once
// The choice of the case-split variables by plain scans of the lists (NLProblemScan.cpp).

#include "sindral/Nonlinear/NLProblem.hpp"

namespace sindral::test {

using namespace sindral::nia;

class ScanChoice {
public:
    ScanChoice(const std::map<Term, Domain>& domains, const std::list<mon_nolin>& monomials, TermsDB* db,
               int selectMode, CaseSplitMap& result);

    // Steps of the constructor:
    MonomialList         createMonomials(const std::list<mon_nolin>& in, std::set<Term>& decided);
    std::list<std::set<Term>> getVarsNotDecidedYet(const MonomialList& monomials, const std::set<Term>& decided);
    void decideVars(std::list<std::set<Term>>& sets, std::set<Term>& decided, const std::set<Term>& halfBounded,
                    int selectMode);
    Term select_var_maxoccurr(const std::list<std::set<Term>>& sets, const std::set<Term>& halfBounded, int selectMode);
    void set_Forbidden_Vars(MonomialList& monomials, const std::set<Term>& decided);
    CaseSplitMap show_solution(const std::map<Term, MonomialList>& varslin) const;

    // Size-ordered solving (linearize is the whole pass; the others are its steps):
    void linearize(const MonomialList& monomials, const std::map<Term, Domain>& domains);
    void remove_OK();
    void treat_pending(const std::map<Term, Domain>& domains);
    void solve_VV(const std::map<Term, Domain>& domains);
    // Erases from P what it solves and records it in varslin; the other two lists are only read.
    void remove_OK_M(MonomialList& P, const MonomialList& same, const MonomialList& smaller);
    void update_varslin(Monomial* m);
    void insert_into_l_size(size_t s, Monomial* m);
    void treat_newE(size_t s, Monomial* n, MonomialList& L);
    void treat_pending_M(size_t s, MonomialList& L, const std::map<Term, Domain>& domains);
    bool treat_pending_vareq(size_t s, Monomial* m, MonomialList& L);
    // Returns null when no exponent differs, and otherwise a new monomial held by owned.
    Monomial* treat_case_eqvars(Monomial* m1, Monomial* m2);
    void treat_pending_heuristics(size_t s, MonomialList& L, const std::map<Term, Domain>& domains);
    Term choose_var_heuristics(const MonomialList& L, const MonomialList& Lsmaller, const std::map<Term, Domain>& domains);
    Monomial* lin_wrt_varlin(MonomialList& L, Term v);
    Term choose_var_VV(const std::map<Term, Domain>& domains);
    void solveVV_using_var(Term v);
    Term sel_minDom(const std::set<Term>& S, const std::map<Term, Domain>& domains) const;


    // State:
    bool hasExp = false;
    const std::map<Term, MonomialList>& varslinOf() const { return varslin; }

private:
    // Not owned; it gains a new variable for each co-factor made.
    TermsDB*                  db;
    std::vector<MonomialList> lMonSize;                    // Every monomial by size, newest first.
    std::vector<MonomialList> lPending;                    // The unsolved ones by size.
    // The largest size with pending monomials once remove_OK is done; below 2, treat_pending has
    // nothing to do.
    size_t                    maxSize = 0;
    MonomialList              pendingVV;                   // Unsolved x*y, newest first.
    std::map<Term, MonomialList> varslin;                  // Case-split variable -> monomials, in solving order.
    // Owns what the lists above point to, so the pointers seen through varslinOf() last only as
    // long as this object.
    std::vector<std::unique_ptr<Monomial>> owned;

    Monomial* make(Term name, const std::set<Term>& varsE1, const std::map<Term, int>& varExps,
                   const std::set<Term>& allVars, bool hasForbidden, Term forbiddenVar, bool classify);
};

}  // namespace sindral::test
