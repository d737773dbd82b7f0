#pragma once
// The choice of the case-split variables of one nonlinear problem. Variables with a declared range
// may always be split; of the others, as few as possible are chosen (those occurring in most
// monomials first) so that every monomial keeps at most one variable that is never split (its
// forbidden variable). Then the monomials are solved from the largest down: a monomial that is a
// variable power times another monomial reuses it as co-factor; otherwise the variable occurring
// least is split off and the rest becomes a sub-monomial with a fresh "yNIA" variable, solved with
// the monomials one size smaller. Products of two splittable variables come last: the variable in
// most of them (its splits so far counted too) is split first.
//
// The whole computation runs in the constructor; the result maps each case-split variable to the
// monomials split on it, and every sub-monomial used as a co-factor is itself an entry. A time
// check, when given, is stepped through every loop: it ends the computation with
// LinearisationOutOfTime.
//
// The lists are those of a scan, monomial by monomial, and give its result exactly; what a scan
// would look for in them is found through indexes (MonomialIndex.hpp), so that the solving takes
// time about linear in the number of monomials.

#include "sindral/Nonlinear/Monomial.hpp"
#include "sindral/Nonlinear/MonomialIndex.hpp"
#include "sindral/Nonlinear/SolverNIA.hpp"

#include <list>
#include <memory>

namespace sindral::nia {

using CaseSplitMap = std::map<Term, std::vector<CaseSplit>>;

class NLProblem {
public:
    NLProblem(const std::map<Term, Domain>& domains, const std::list<mon_nolin>& monomials, TermsDB* db,
              int selectMode, CaseSplitMap& result, TimeCheck* timeCheck = nullptr);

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
    bool solveThroughSmaller(Monomial* m, size_t s);      // Through a monomial of size s or s - 1.
    void update_varslin(Monomial* m);
    void insert_into_l_size(size_t s, Monomial* m);
    void treat_newE(size_t s, Monomial* n, PendingMonomials& L);
    void treat_pending_M(size_t s, PendingMonomials& L, const std::map<Term, Domain>& domains);
    bool treat_pending_vareq(size_t s, Monomial* m, PendingMonomials& L);
    Monomial* treat_case_eqvars(Monomial* m1, Monomial* m2);
    void treat_pending_heuristics(size_t s, PendingMonomials& L, const std::map<Term, Domain>& domains);
    void heuristicsLoop(size_t s, PendingMonomials& L, const std::map<Term, Domain>& domains);  // Until L is empty.
    Monomial* lin_wrt_varlin(PendingMonomials& L, Term v);
    void solveVV_using_var(Term v);

    // The first Real variable of vars (in id order) into forbidden; false when there is none.
    bool getForbidden(const std::set<Term>& vars, Term& forbidden) const;

    // Debug printers, standard output unless told otherwise.
    void showMonomials(const MonomialList& monomials, std::ostream& out = std::cout) const;
    void showlMonSize(const std::vector<MonomialList>& bySize, std::ostream& out = std::cout) const;
    void showSolution(std::ostream& out = std::cout) const;   // The monomials of each case-split variable.
    void showSet(const std::string& label, const std::set<Term>& vars, std::ostream& out = std::cout) const;
    void showFinalSolution(const CaseSplitMap& result, std::ostream& out = std::cout) const;
    std::vector<MonomialList> monomialsBySize() const;

    // State, read by tests:
    bool hasExp = false;
    const std::map<Term, MonomialList>& varslinOf() const { return varslin; }

private:
    TermsDB*                  db;
    TimeCheck*                timeCheck_;
    void step() { if (timeCheck_) timeCheck_->step(); }
    std::vector<MonomialsOfSize>  lMonSize;                // Every monomial by size, newest first.
    std::vector<PendingMonomials> lPending;                // The unsolved ones by size.
    SplitChoice*              choice_ = nullptr;           // Of the heuristics loop under way.
    size_t                    maxSize = 0;
    PendingMonomials          pendingVV;                   // Unsolved x*y, newest first.
    ProductSplitChoice*       productChoice_ = nullptr;    // Of the solving of the products under way.
    std::map<Term, MonomialList> varslin;                  // Case-split variable -> monomials, in solving order.
    std::vector<std::unique_ptr<Monomial>> owned;

    Monomial* make(Term name, const std::set<Term>& varsE1, const std::map<Term, int>& varExps,
                   const std::set<Term>& allVars, bool hasForbidden, Term forbiddenVar, bool classify);
};

// Free helpers of the choice:
void classifyVarBounds(const std::map<Term, Domain>& domains, std::set<Term>& bounded, std::set<Term>& halfBounded);
bool getAllVariables(const mon_nolin& mon, std::map<Term, int>& varExps, std::set<Term>& varsE1,
                     std::set<Term>& allVars);                     // True when some exponent is >= 2.
std::set<Term> getAllMaximal(const std::map<Term, int>& counts);   // Keys of the greatest value.
void add_vars(std::map<Term, int>& counts, const std::set<Term>& vars);
void add_varOccurr_ifExist(std::map<Term, int>& counts, const std::set<Term>& vars);

}  // namespace sindral::nia
