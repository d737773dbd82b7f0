#pragma once
// Lookups among the monomials of the size-ordered solving (NLProblem). Each answers in the order of
// the list it stands for, so that the solving takes the monomials exactly as a scan of the list
// would, at the cost of a few tree and hash lookups instead of the scan.
//
// A monomial m is solved through another one d (m = v^e * d) in two ways: compare_difM, where d is
// m without one of its variables (its whole power), and compare_eqM, where d has m's variables and
// one of them to a lower power. Both are told apart by keys: the forbidden variable, then each
// variable with its exponent, in id order. The keys "without one variable" of m are those of every
// d that compare_difM may solve m through; its keys "with one lower power" those of every d for
// compare_eqM. The comparisons themselves still decide: the keys only find the candidates.

#include "sindral/Nonlinear/Monomial.hpp"
#include "sindral/Nonlinear/SolverNIA.hpp"

#include <cstdint>
#include <functional>
#include <list>
#include <set>
#include <unordered_map>
#include <vector>

namespace sindral::nia {

using MonomialList = std::list<Monomial*>;
using MonomialKey = std::vector<std::uint32_t>;
struct MonomialKeyHash {
    std::size_t operator()(const MonomialKey& k) const noexcept;
};

// Keys:
MonomialKey              keyOf                 (const Monomial& m);   // Forbidden, then (variable, exponent)s.
MonomialKey              variablesKeyOf        (const Monomial& m);   // Forbidden, then allVars.
std::vector<MonomialKey> keysWithoutOneVariable(const Monomial& m);   // One per variable of m.
std::vector<MonomialKey> keysWithOneLowerPower (const Monomial& m);   // One per power and lower exponent.

// The monomials of one size, newest first as their list holds them; the list only grows, at its
// front.
class MonomialsOfSize {
public:
    void                push_front(Monomial* m);
    const MonomialList& list      () const { return list_; }
    // The first monomial d of the list under one of keys for which solve(d) holds, solve being
    // asked in list order and not again once it held; null when it never does.
    Monomial* solveThroughFirst(const std::vector<MonomialKey>& keys,
                                const std::function<bool(const Monomial*)>& solve) const;

private:
    MonomialList list_;
    std::unordered_map<MonomialKey, std::vector<std::pair<std::size_t, Monomial*>>, MonomialKeyHash> byKey_;  // Oldest first.
    std::size_t pushed_ = 0;
};

// A list of pending monomials, each at most once, with the lookups of the solving and the
// occurrences of each variable among its members.
class PendingMonomials {
public:
    explicit PendingMonomials(bool powers = false);        // powers: with the lookups of compare_eqM.

    // The list:
    void         push_front(Monomial* m);
    void         push_back (Monomial* m);
    void         erase     (Monomial* m);                  // m must be a member.
    Monomial*    front     () const;
    bool         empty     () const { return order_.empty(); }
    std::size_t  size      () const { return order_.size(); }
    MonomialList list      () const;                       // The members in order.

    // Lookups, the members in list order:
    std::vector<Monomial*> withKeyWithoutOneVariable(const MonomialKey& k) const;  // compare_difM(d) may hold for d of key k.
    std::vector<Monomial*> withKeyWithOneLowerPower (const MonomialKey& k) const;  // compare_eqM(d) may; needs powers.
    std::vector<Monomial*> withVariablesKey         (const MonomialKey& k) const;  // Of this variablesKeyOf.
    Monomial*              firstWithPower (Term v) const;  // v in varExps; null when none.
    Monomial*              firstWithLinear(Term v) const;  // v in varsE1; null when none.
    std::vector<Monomial*> withLinear     (Term v) const;  // v in varsE1.

    // Occurrences among the members:
    int  splittable (Term x) const;                        // x in allVars and not the forbidden variable.
    int  occurrences(Term x) const;                        // x in allVars.
    std::vector<Term> splittableVariables() const;         // Those with splittable(x) > 0, in no order.
    std::function<void(Term)> changed;                     // Told each variable of a monomial added or erased.

private:
    using Ordered = std::set<std::pair<long, Monomial*>>;
    void add(Monomial* m, long position);
    template <class Each> void eachEntry(const Monomial& m, Each&& each);

    bool                                                 powers_;
    long                                                 first_ = 0, last_ = 0;   // Positions to come at each end.
    std::unordered_map<const Monomial*, long>            position_;
    Ordered                                              order_;
    std::unordered_map<MonomialKey, Ordered, MonomialKeyHash> withoutOne_, lowerPower_, variables_;
    std::unordered_map<Term, Ordered>                    power_, linear_;
    std::unordered_map<Term, int>                        splittable_, occurrences_;
};

// The variable to split off among the pending monomials of one size L: the one occurring least in
// L (its forbidden variables left out) and in the pending monomials one size smaller, counted only
// for the variables of L; ties to the one split most often already, then to the smallest declared
// range, then to the first by id. Kept up to date through refresh, for every variable whose
// occurrences or splits changed.
class SplitChoice {
public:
    SplitChoice(const PendingMonomials& L, const PendingMonomials& smaller, const std::map<Term, MonomialList>& splits,
                const std::map<Term, Domain>& domains);
    void refresh(Term x);
    Term best   () const;                                  // NOTERM when L has no variable to split.

private:
    struct Entry {
        int            count, splits;
        const Integer* range;                              // Null when the declared range is open.
        Term           x;
    };
    struct Before {
        bool operator()(const Entry& a, const Entry& b) const;
    };
    const PendingMonomials&             L_;
    const PendingMonomials&             smaller_;
    const std::map<Term, MonomialList>& splits_;
    const std::map<Term, Domain>&       domains_;
    std::set<Entry, Before>             entries_;
    std::unordered_map<Term, Entry>     current_;
};

// The variable to split the pending products of two variables on: the one in most of them, its
// splits so far counted too; ties to the smallest declared range, then to the first by id. Kept up
// to date through refresh, as SplitChoice.
class ProductSplitChoice {
public:
    ProductSplitChoice(const PendingMonomials& products, const std::map<Term, MonomialList>& splits,
                       const std::map<Term, Domain>& domains);
    void refresh(Term x);
    Term best   () const;                                  // NOTERM when there is no product.

private:
    struct Entry {
        int            count;
        const Integer* range;                              // Null when the declared range is open.
        Term           x;
    };
    struct Before {
        bool operator()(const Entry& a, const Entry& b) const;
    };
    const PendingMonomials&             products_;
    const std::map<Term, MonomialList>& splits_;
    const std::map<Term, Domain>&       domains_;
    std::set<Entry, Before>             entries_;
    std::unordered_map<Term, Entry>     current_;
};

}  // namespace sindral::nia
