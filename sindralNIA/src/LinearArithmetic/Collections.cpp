/*
 * Provides an integer set with removal in constant time, a family of disjoint linked lists, and
 * the printing of linear terms. The set pairs a dense member list with a table from element to
 * index, and both must change together. The lists share two arrays of links in which header nodes
 * come first and element nodes follow, so a list is a ring through its header. Terms are printed
 * in plain or SMT-LIB form, depending on a global switch.
 */
#include "sindral/LinearArithmetic/Collections.hpp"

#include <iostream>
#include <ostream>

namespace LA {

// The element must be a member, since its position is used as an index unchecked. Removing 7 from
// [7, 3, 9] moves 9 to index 0 and gives [9, 3].
void Int_set::remove(int e) {
    int i = positions[e];
    int last = members.last();
    positions[last] = i;
    members.pop();
    if (i != members.size()) members[i] = last;
    // Comes last so that it also wins when e is the last member, whose position was just rewritten
    // above.
    positions[e] = WRONG_INDEX;
}

// Resets only the members' positions, so the cost follows the set's size, not the range of
// elements. The list is needed for this and is emptied afterwards.
void Int_set::clear() {
    for (int m : members) positions[m] = WRONG_INDEX;
    members.clear();
}

bool Int_set::ok() const {
    int listed = 0;
    for (int e = 0; e < positions.size(); ++e)
        if (positions[e] != WRONG_INDEX) ++listed;
    if (listed != members.size()) {
        std::cout << "Int_set: " << listed << " positions set for " << members.size() << " members" << std::endl;
        return false;
    }
    // With the counts equal, a member that maps back to its own index rules out duplicates and
    // stray positions.
    for (int i = 0; i < members.size(); ++i) {
        int m = members[i];
        if (m < 0 || m >= positions.size()) {
            std::cout << "Int_set: member " << m << " outside [0, " << positions.size() << ")" << std::endl;
            return false;
        }
        if (positions[m] != i) {
            std::cout << "Int_set: member " << m << " at " << i << " has position " << positions[m] << std::endl;
            return false;
        }
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const Int_set& s) {
    out << "{ ";
    for (int i = s.members.size() - 1; i >= 0; --i) out << s.members[i] << " ";
    return out << "}";
}

void Disjoint_subsets::reset(int elements, int subsets) {
    // Each list grows on its own, so that one whose growth failed grows at the next reset.
    if (elements + subsets > next.size()) next.grow_to(elements + subsets);
    if (elements + subsets > prev.size()) prev.grow_to(elements + subsets);
    // Only headers from the old k on become empty rings; the earlier ones keep their links. Going
    // from 2 to 5 subsets sets nodes 2, 3 and 4, which may have served as elements before.
    for (int j = k; j < subsets; ++j) next[j] = prev[j] = j;
    n = elements;
    k = subsets;
}

bool Disjoint_subsets::ok() const {
    for (int j = 0; j < k; ++j) {
        // A list longer than all nodes has a cycle that misses its header.
        int steps = 0;
        for (int x = next[j]; x != j; x = next[x]) {
            if (x < k || x >= k + n || ++steps > n) {
                std::cout << "Disjoint_subsets: subset " << j << " does not close by next (node " << x << ")" << std::endl;
                return false;
            }
            // A node has one next and one prev, so one that is reached from two lists fails here.
            if (next[prev[x]] != x || prev[next[x]] != x) {
                std::cout << "Disjoint_subsets: node " << x << " of subset " << j << " has broken links" << std::endl;
                return false;
            }
        }
        steps = 0;
        for (int x = prev[j]; x != j; x = prev[x]) {
            if (x < k || x >= k + n || ++steps > n) {
                std::cout << "Disjoint_subsets: subset " << j << " does not close by prev (node " << x << ")" << std::endl;
                return false;
            }
        }
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const Disjoint_subsets& d) {
    for (int j = 0; j < d.k; ++j) {
        out << "SUBSET " << j << " : ";
        // Element nodes start after the headers: with 3 subsets, node 5 is printed as element 2.
        for (int x = d.next[j]; x != j; x = d.next[x]) out << x - d.k << " ";
        out << "\n";
    }
    return out << "\n";
}

// Indices beyond the name table get a generated name: with 4 names, index 6 prints as s2, and with
// no table as s6.
void print_name(std::ostream& out, Variable x) {
    int names = Variable::var_names == nullptr ? 0 : Variable::var_names->size();
    if (x.index < names) out << (*Variable::var_names)[x.index];
    else out << "s" << x.index - names;
}

namespace {

// A number in a term: plain "(-3)" for a negative one, "(~ 3)" in SMT-LIB form.
void print_number(std::ostream& out, const Integer& n) {
    if (n.sign() >= 0) out << n;
    else if (output_format) out << "(~ " << abs(n) << ")";
    else out << "(" << n << ")";
}

// For -3/2 and x, the plain form after sep is "(-3) / 2 * x" and the SMT-LIB form "(* (/ (~ 3) 2)
// x)". A factor of 1 is left out, and a plain -1 puts its minus in place of sep.
void print_term(std::ostream& out, Variable x, const Integer& num, const Integer& den, const std::string& sep) {
    if (den.is_one() && num.is_one()) {
        out << sep;
        print_name(out, x);
    } else if (den.is_one() && num == Integer(-1)) {
        out << (output_format ? "(~ " : " - ");
        print_name(out, x);
        if (output_format) out << ")";
    } else if (output_format) {
        out << sep << "(* ";
        if (den.is_one()) print_number(out, num);
        else {
            out << "(/ ";
            print_number(out, num);
            out << " " << den << ")";
        }
        out << " ";
        print_name(out, x);
        out << ")";
    } else {
        out << sep;
        print_number(out, num);
        if (!den.is_one()) out << " / " << den;
        out << " * ";
        print_name(out, x);
    }
}

}  // namespace

void print_term(std::ostream& out, Variable x, const Rational& c, const std::string& sep) {
    print_term(out, x, c.numerator(), c.denominator(), sep);
}

void print_term(std::ostream& out, Variable x, const Integer& c, const std::string& sep) {
    print_term(out, x, c, Integer(1), sep);
}

}  // namespace LA
