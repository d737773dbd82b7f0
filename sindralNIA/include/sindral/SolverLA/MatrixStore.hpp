#pragma once
// Storage the two tableau matrices are written against: a growable array and a set of row
// numbers. Kept apart so that the matrices read the same whichever collection serves them.

#include <vector>

namespace LA::matrix_store {

template <typename T>
using Vec = std::vector<T>;

// Rows touched by a pivot: insertion order, constant-time membership over [0, range).
class Int_set {
public:
    void grow_range(int n) { if (int(positions.size()) < n) positions.resize(std::size_t(n), -1); }
    bool contains(int e) const { return e < int(positions.size()) && positions[std::size_t(e)] != -1; }
    void insert(int e) {
        grow_range(e + 1);
        if (positions[std::size_t(e)] != -1) return;
        positions[std::size_t(e)] = int(members.size());
        members.push_back(e);
    }
    void clear() {
        for (int m : members) positions[std::size_t(m)] = -1;
        members.clear();
    }
    int size() const { return int(members.size()); }
    int operator[](int k) const { return members[std::size_t(k)]; }

private:
    std::vector<int> members, positions;
};

}  // namespace LA::matrix_store
