#pragma once
// An ordered set whose elements are shared between copies: copying one costs a reference count,
// and the first change to a copy whose elements are shared makes its own elements (copy on
// write). The rule sets, variable sets, symbol sets and sort sets of rewrite systems are kept in
// it, so the problems that hold those systems are cheap to copy into proof steps, components
// and alternatives, as values that never change once built should be.
//
// It reads like the std::set it holds (get(), or the conversion to const std::set&) and takes
// the same changes; a default-constructed one is empty without allocating.

#include <compare>
#include <initializer_list>
#include <memory>
#include <set>
#include <utility>

#include "support/Show.hpp"

namespace trs {

template <class T>
class SharedSet {
public:
    using Set = std::set<T>;
    using value_type = T;
    using key_type = T;
    using size_type = typename Set::size_type;
    using iterator = typename Set::const_iterator;  // Elements never change in place.
    using const_iterator = typename Set::const_iterator;
    using const_reverse_iterator = typename Set::const_reverse_iterator;
    using reverse_iterator = const_reverse_iterator;

    SharedSet() = default;
    SharedSet(Set s) : set_(s.empty() ? nullptr : std::make_shared<Set>(std::move(s))) {}
    SharedSet(std::initializer_list<T> xs) : SharedSet(Set(xs)) {}
    template <class It>
    SharedSet(It first, It last) : SharedSet(Set(first, last)) {}

    const Set& get() const { return set_ ? *set_ : none(); }
    operator const Set&() const { return get(); }

    // Reading.
    const_iterator begin() const { return get().begin(); }
    const_iterator end() const { return get().end(); }
    const_iterator cbegin() const { return get().begin(); }
    const_iterator cend() const { return get().end(); }
    const_reverse_iterator rbegin() const { return get().rbegin(); }
    const_reverse_iterator rend() const { return get().rend(); }
    size_type size() const { return set_ ? set_->size() : 0; }
    bool empty() const { return !set_ || set_->empty(); }
    template <class K> bool contains(const K& k) const { return get().contains(k); }
    template <class K> size_type count(const K& k) const { return get().count(k); }
    template <class K> const_iterator find(const K& k) const { return get().find(k); }
    template <class K> const_iterator lower_bound(const K& k) const { return get().lower_bound(k); }
    template <class K> const_iterator upper_bound(const K& k) const { return get().upper_bound(k); }

    // Changing: on an own copy of the elements.
    Set& edit() {
        if (!set_) set_ = std::make_shared<Set>();
        else if (set_.use_count() > 1) set_ = std::make_shared<Set>(*set_);
        return *set_;
    }
    auto insert(const T& x) { return edit().insert(x); }
    auto insert(T&& x) { return edit().insert(std::move(x)); }
    template <class It> void insert(It first, It last) { edit().insert(first, last); }
    template <class... A> auto emplace(A&&... a) { return edit().emplace(std::forward<A>(a)...); }
    template <class... A> auto emplace_hint(A&&... a) { return edit().emplace_hint(std::forward<A>(a)...); }
    size_type erase(const T& k) { return empty() ? 0 : edit().erase(k); }
    void merge(Set& other) { edit().merge(other); }
    void clear() { set_.reset(); }

    friend bool operator==(const SharedSet& a, const SharedSet& b) { return a.set_ == b.set_ || a.get() == b.get(); }
    friend bool operator==(const SharedSet& a, const Set& b) { return a.get() == b; }
    friend auto operator<=>(const SharedSet& a, const SharedSet& b) { return a.get() <=> b.get(); }

private:
    static const Set& none() {
        static const Set none;
        return none;
    }
    std::shared_ptr<Set> set_;  // Null for an empty set.
};

template <class T>
void showsPrec(support::ShowWriter& w, int prec, const SharedSet<T>& s) {
    support::showsPrec(w, prec, s.get());
}

}  // namespace trs
