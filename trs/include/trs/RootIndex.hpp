#pragma once
// Values (rules, left-hand sides, positions of pairs) indexed by the root symbol of a key term,
// so that a search for the keys that may match or unify with a term asks only those that can.
//
// A key and a term can meet at the root (by matching or unification) only when one of them is
// a variable or a number, or both apply the same symbol. So the candidates of a term are:
//   - for an application f(...): the values keyed by an application of f and those keyed by a
//     variable or a number;
//   - for a variable or a number: every value.
// Candidates always come in the order their values were added. Build the index once per system
// and ask it many terms; adding is logarithmic in the number of symbols, a search linear in the
// number of its candidates.

#include <cstddef>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

namespace trs {

template <class T, class Value>
class RootIndex {
public:
    using Symbol = typename T::Symbol;

    RootIndex() = default;

    // Adds value under the root of key (it becomes the last value).
    void add(const T& key, Value value) {
        const std::size_t at = values_.size();
        values_.push_back(std::move(value));
        if (key.isF()) byRoot_[key.symbol()].push_back(at);
        else unrooted_.push_back(at);
    }

    std::size_t  size () const { return values_.size(); }
    bool         empty() const { return values_.empty(); }
    const Value& at   (std::size_t i) const { return values_[i]; }   // The i-th value added.

    // Whether t has a candidate.
    bool mayMeet(const T& t) const {
        if (!t.isF()) return !values_.empty();
        return !unrooted_.empty() || byRoot_.contains(t.symbol());
    }

    // Calls visit(value) for each candidate of t, in the order added, until visit returns true;
    // true when some call did.
    template <class Visit>
    bool anyCandidate(const T& t, Visit&& visit) const {
        if (!t.isF()) {
            for (const auto& v : values_)
                if (visit(v)) return true;
            return false;
        }
        static const std::vector<std::size_t> none;
        auto it = byRoot_.find(t.symbol());
        const std::vector<std::size_t>& rooted = it == byRoot_.end() ? none : it->second;
        // Merge the two ascending position lists.
        std::size_t i = 0, j = 0;
        while (i < rooted.size() || j < unrooted_.size()) {
            const bool takeRooted = j == unrooted_.size() || (i < rooted.size() && rooted[i] < unrooted_[j]);
            const std::size_t at = takeRooted ? rooted[i++] : unrooted_[j++];
            if (visit(values_[at])) return true;
        }
        return false;
    }

    // Calls visit(value) for each value keyed by an application of f, in the order added (not
    // those keyed by a variable or number): the rules defining f, for an index of rules.
    template <class Visit>
    void forEachWithRoot(const Symbol& f, Visit&& visit) const {
        if (auto it = byRoot_.find(f); it != byRoot_.end())
            for (std::size_t at : it->second) visit(values_[at]);
    }

    // Calls visit(value) for every candidate of t, in the order added.
    template <class Visit>
    void forEachCandidate(const T& t, Visit&& visit) const {
        anyCandidate(t, [&](const Value& v) {
            visit(v);
            return false;
        });
    }

private:
    std::vector<Value> values_;                              // In the order added.
    std::map<Symbol, std::vector<std::size_t>> byRoot_;      // Positions of values keyed by an application, ascending.
    std::vector<std::size_t> unrooted_;                      // Positions of values keyed by a variable or number.
};

// The rules of a sequence indexed by the roots of their left-hand sides.
template <class Rules>
auto indexByLeftRoot(const Rules& rules) {
    using Rule = typename Rules::value_type;
    RootIndex<std::decay_t<decltype(std::declval<const Rule&>().left)>, Rule> index;
    for (const auto& rule : rules) index.add(rule.left, rule);
    return index;
}

}  // namespace trs
