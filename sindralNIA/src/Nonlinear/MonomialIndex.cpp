// Keys of monomials, the monomials of one size, the pending lists and the choice of the variable to
// split off.

#include "sindral/Nonlinear/MonomialIndex.hpp"

#include <algorithm>

namespace sindral::nia {

// ---- Keys --------------------------------------------------------------------------------------

std::size_t MonomialKeyHash::operator()(const MonomialKey& k) const noexcept {
    // Starting from the length and multiplying before each next word enters makes the hash depend
    // on order as well as content, so keys holding the same words in another order normally get
    // different hashes.
    std::size_t h = k.size();
    for (std::uint32_t x : k) h = (h ^ x) * 0x100000001b3ULL + (h >> 29);
    return h;
}

namespace {

// The variables of m with their exponents, in id order (varsE1 and varExps never share one).
std::vector<std::pair<Term, int>> powersOf(const Monomial& m) {
    // A merge of two sorted containers: varsE1 {a, d} and varExps {b: 3} give (a,1), (b,3), (d,1).
    // The fixed order matters because keys are compared word by word, so one monomial must have
    // one spelling.
    std::vector<std::pair<Term, int>> out;
    out.reserve(m.varsE1.size() + m.varExps.size());
    auto i = m.varsE1.begin();
    auto j = m.varExps.begin();
    while (i != m.varsE1.end() || j != m.varExps.end()) {
        if (j == m.varExps.end() || (i != m.varsE1.end() && *i < j->first)) out.emplace_back(*i++, 1);
        else out.push_back(*j++);
    }
    return out;
}

// Layout: the id of the forbidden variable, then an id and exponent for each power. The power at
// index leftOut gets exponentThere instead of its own exponent, and 0 drops it. For x^2*y with
// leftOut 0, exponentThere 1 spells x*y and exponentThere 0 spells y.
MonomialKey keyOfPowers(Term forbidden, const std::vector<std::pair<Term, int>>& powers, std::size_t leftOut,
                        int exponentThere) {
    MonomialKey k;
    k.reserve(1 + 2 * powers.size());
    k.push_back(forbidden.id());
    for (std::size_t i = 0; i < powers.size(); ++i) {
        int e = i == leftOut ? exponentThere : powers[i].second;
        if (e == 0) continue;
        k.push_back(powers[i].first.id());
        k.push_back(static_cast<std::uint32_t>(e));
    }
    return k;
}

}  // namespace

// No index equals SIZE_MAX, so every power keeps its own exponent.
MonomialKey keyOf(const Monomial& m) { return keyOfPowers(m.forbiddenVar, powersOf(m), SIZE_MAX, 0); }

// Exponents are left out on purpose: x^2*y and x*y^3 share this key, which is how
// treat_pending_vareq finds monomials that differ in exponents alone.
MonomialKey variablesKeyOf(const Monomial& m) {
    MonomialKey k;
    k.reserve(1 + m.allVars.size());
    k.push_back(m.forbiddenVar.id());
    for (Term x : m.allVars) k.push_back(x.id());
    return k;
}

// Each key drops a variable with its whole power: x^2*y gives the keys of y and of x^2. A monomial
// whose keyOf is among them is one that m may be a variable power times.
std::vector<MonomialKey> keysWithoutOneVariable(const Monomial& m) {
    std::vector<std::pair<Term, int>> powers = powersOf(m);
    std::vector<MonomialKey> out;
    for (std::size_t i = 0; i < powers.size(); ++i) out.push_back(keyOfPowers(m.forbiddenVar, powers, i, 0));
    return out;
}

// Each key lowers one exponent to a value from 1 up to one below its own: x^3*y gives x*y and
// x^2*y. Variables with exponent 1 add nothing, so a monomial without powers yields an empty list.
std::vector<MonomialKey> keysWithOneLowerPower(const Monomial& m) {
    std::vector<std::pair<Term, int>> powers = powersOf(m);
    std::vector<MonomialKey> out;
    for (std::size_t i = 0; i < powers.size(); ++i)
        for (int e = 1; e < powers[i].second; ++e) out.push_back(keyOfPowers(m.forbiddenVar, powers, i, e));
    return out;
}

// ---- The monomials of one size -----------------------------------------------------------------

void MonomialsOfSize::push_front(Monomial* m) {
    list_.push_front(m);
    // The growing stamp mirrors the list order, a larger one being nearer the front. The key is
    // taken once here, so the variables, exponents and forbidden variable of m must stay as they
    // are afterwards, or lookups miss it.
    byKey_[keyOf(*m)].emplace_back(pushed_++, m);
}

// Collects the monomials stored under any of the keys and offers them to solve until one is
// accepted. The keys only narrow the search; solve makes the decision. The result is null when
// nothing is found or accepted.
Monomial* MonomialsOfSize::solveThroughFirst(const std::vector<MonomialKey>& keys,
                                             const std::function<bool(const Monomial*)>& solve) const {
    // Newest first, as the list holds them.
    std::vector<std::pair<std::size_t, Monomial*>> candidates;
    for (const MonomialKey& k : keys)
        if (auto it = byKey_.find(k); it != byKey_.end())
            candidates.insert(candidates.end(), it->second.begin(), it->second.end());
    // The candidates come from several buckets, each oldest first. Sorting by stamp across the
    // buckets makes the first hit the one a walk through the whole list would reach first.
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [pushed, d] : candidates)
        if (solve(d)) return d;
    return nullptr;
}

// ---- Pending lists -----------------------------------------------------------------------------

PendingMonomials::PendingMonomials(bool powers) : powers_(powers) {}

// The one place that knows which index sets a monomial belongs to. Both add and erase go through
// it, so they touch the same sets as long as m's variables and exponents do not change in between.
// With powers on, x^2*y is filed without one variable under y and x^2, with a lower power under
// x*y, under its variables key, in power_ for x and in linear_ for y.
template <class Each>
void PendingMonomials::eachEntry(const Monomial& m, Each&& each) {
    for (const MonomialKey& k : keysWithoutOneVariable(m)) each(withoutOne_[k]);
    if (powers_)
        for (const MonomialKey& k : keysWithOneLowerPower(m)) each(lowerPower_[k]);
    each(variables_[variablesKeyOf(m)]);
    for (const auto& [x, e] : m.varExps) each(power_[x]);
    for (Term x : m.varsE1) each(linear_[x]);
}

// Positions give the list order, and the entry pairs sort by them in order_ and in every index
// set. The position is also stored by monomial because erase has to rebuild exactly this pair.
void PendingMonomials::add(Monomial* m, long position) {
    position_[m] = position;
    std::pair<long, Monomial*> entry{position, m};
    order_.insert(entry);
    eachEntry(*m, [&](Ordered& set) { set.insert(entry); });
    for (Term x : m->allVars) {
        ++occurrences_[x];
        // The forbidden variable counts as occurring but not as splittable: f*x with f forbidden
        // raises occurrences_ for both and splittable_ for x alone.
        if (!(m->hasForbidden && x == m->forbiddenVar)) ++splittable_[x];
    }
    // Called last, since the listener reads the counts again through splittable and occurrences
    // and must see them complete for every variable of m.
    if (changed)
        for (Term x : m->allVars) changed(x);
}

// Front positions run -1, -2 and so on, back positions 0, 1 and so on, so the two ends never
// collide. push_back restarts both counters when the list is empty.
void PendingMonomials::push_front(Monomial* m) { add(m, --first_); }

void PendingMonomials::push_back(Monomial* m) {
    if (order_.empty()) first_ = last_ = 0;
    add(m, last_++);
}

// m must be in the list, as its stored position is used without a test. Emptied sets and counts of
// 0 stay in the maps, which is why the lookups below treat an empty set or a zero count like a
// missing entry.
void PendingMonomials::erase(Monomial* m) {
    auto at = position_.find(m);
    std::pair<long, Monomial*> entry{at->second, m};
    position_.erase(at);
    order_.erase(entry);
    eachEntry(*m, [&](Ordered& set) { set.erase(entry); });
    for (Term x : m->allVars) {
        --occurrences_[x];
        if (!(m->hasForbidden && x == m->forbiddenVar)) --splittable_[x];
    }
    if (changed)
        for (Term x : m->allVars) changed(x);
}

// Needs a non-empty list; callers test empty() first.
Monomial* PendingMonomials::front() const { return order_.begin()->second; }

// A copy, so a caller such as remove_OK can erase monomials while walking it.
MonomialList PendingMonomials::list() const {
    MonomialList out;
    for (const auto& [position, m] : order_) out.push_back(m);
    return out;
}

namespace {

// Copies the members in list order, because callers erase from the pending list, and so from this
// very set, while they go through the result.
template <class Map, class Key>
std::vector<Monomial*> membersUnder(const Map& map, const Key& k) {
    std::vector<Monomial*> out;
    if (auto it = map.find(k); it != map.end())
        for (const auto& [position, m] : it->second) out.push_back(m);
    return out;
}

template <class Map>
Monomial* firstUnder(const Map& map, Term v) {
    auto it = map.find(v);
    return it == map.end() || it->second.empty() ? nullptr : it->second.begin()->second;
}

int countOf(const std::unordered_map<Term, int>& counts, Term x) {
    auto it = counts.find(x);
    return it == counts.end() ? 0 : it->second;
}

}  // namespace

std::vector<Monomial*> PendingMonomials::withKeyWithoutOneVariable(const MonomialKey& k) const {
    return membersUnder(withoutOne_, k);
}
// Given keyOf(n), this returns the pending monomials that become n when one exponent is lowered,
// so the ones n may solve.
std::vector<Monomial*> PendingMonomials::withKeyWithOneLowerPower(const MonomialKey& k) const {
    return membersUnder(lowerPower_, k);
}
std::vector<Monomial*> PendingMonomials::withVariablesKey(const MonomialKey& k) const { return membersUnder(variables_, k); }
Monomial* PendingMonomials::firstWithPower(Term v) const { return firstUnder(power_, v); }
Monomial* PendingMonomials::firstWithLinear(Term v) const { return firstUnder(linear_, v); }
std::vector<Monomial*> PendingMonomials::withLinear(Term v) const { return membersUnder(linear_, v); }
int PendingMonomials::splittable(Term x) const { return countOf(splittable_, x); }
int PendingMonomials::occurrences(Term x) const { return countOf(occurrences_, x); }

// The order is that of the hash map and carries no meaning; the choices below sort the variables
// themselves.
std::vector<Term> PendingMonomials::splittableVariables() const {
    std::vector<Term> out;
    for (const auto& [x, c] : splittable_)
        if (c > 0) out.push_back(x);
    return out;
}

// ---- The choices of the variable to split off --------------------------------------------------

namespace {

// Null stands for a range that is not declared, either because x has no domain or because its
// boundSize is negative. The pointer leads into domains, so that map must outlive the entries and
// keep its sizes.
const Integer* declaredRange(const std::map<Term, Domain>& domains, Term x) {
    auto it = domains.find(x);
    return it == domains.end() || it->second.boundSize < 0 ? nullptr : &it->second.boundSize;
}

int splitCount(const std::map<Term, MonomialList>& splits, Term x) {
    auto it = splits.find(x);
    return it == splits.end() ? 0 : static_cast<int>(it->second.size());
}

// Declared ranges before open ones, the smaller first.
int compareRanges(const Integer* a, const Integer* b) {
    if ((a == nullptr) != (b == nullptr)) return a != nullptr ? -1 : 1;
    if (a && *a != *b) return *a < *b ? -1 : 1;
    return 0;
}

}  // namespace

// The lowest count wins, then the most splits already made, then the smaller range. The id settles
// the rest, so entries of different variables never compare equal and the set loses none. Count 2
// without splits comes before count 3 with five splits.
bool SplitChoice::Before::operator()(const Entry& a, const Entry& b) const {
    if (a.count != b.count) return a.count < b.count;
    if (a.splits != b.splits) return a.splits > b.splits;
    if (int c = compareRanges(a.range, b.range); c != 0) return c < 0;
    return a.x < b.x;
}

SplitChoice::SplitChoice(const PendingMonomials& L, const PendingMonomials& smaller,
                         const std::map<Term, MonomialList>& splits, const std::map<Term, Domain>& domains)
    : L_(L), smaller_(smaller), splits_(splits), domains_(domains) {
    for (Term x : L.splittableVariables()) refresh(x);
}

void SplitChoice::refresh(Term x) {
    // The old entry is removed through its saved copy: the counts have already moved, so an entry
    // built from today's values would not find it in the set.
    if (auto it = current_.find(x); it != current_.end()) {
        entries_.erase(it->second);
        current_.erase(it);
    }
    int count = L_.splittable(x);
    // Tested before the smaller monomials are added. A variable found only there would otherwise
    // be offered, nothing in L could be split by it, and treat_pending_heuristics would drop the
    // front monomial.
    if (count == 0) return;
    count += smaller_.occurrences(x);
    Entry e{count, splitCount(splits_, x), declaredRange(domains_, x), x};
    entries_.insert(e);
    current_.emplace(x, e);
}

Term SplitChoice::best() const { return entries_.empty() ? NOTERM : entries_.begin()->x; }

// The reverse of SplitChoice: the highest count comes first, so one variable settles as many
// products as possible.
bool ProductSplitChoice::Before::operator()(const Entry& a, const Entry& b) const {
    if (a.count != b.count) return a.count > b.count;
    if (int c = compareRanges(a.range, b.range); c != 0) return c < 0;
    return a.x < b.x;
}

ProductSplitChoice::ProductSplitChoice(const PendingMonomials& products, const std::map<Term, MonomialList>& splits,
                                       const std::map<Term, Domain>& domains)
    : products_(products), splits_(splits), domains_(domains) {
    for (Term x : products.splittableVariables()) refresh(x);
}

void ProductSplitChoice::refresh(Term x) {
    if (auto it = current_.find(x); it != current_.end()) {
        entries_.erase(it->second);
        current_.erase(it);
    }
    int count = products_.occurrences(x);
    // Splits alone do not keep a variable in the choice. If they did, solve_VV could pick one that
    // no pending product contains and loop without progress. Two products and one earlier split
    // give the count 3.
    if (count == 0) return;
    Entry e{count + splitCount(splits_, x), declaredRange(domains_, x), x};
    entries_.insert(e);
    current_.emplace(x, e);
}

Term ProductSplitChoice::best() const { return entries_.empty() ? NOTERM : entries_.begin()->x; }

}  // namespace sindral::nia
