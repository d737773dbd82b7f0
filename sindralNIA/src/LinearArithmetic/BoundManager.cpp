/*
 * Stores the bounds that literals place on variables and on linear terms, and derives further
 * bound literals from those asserted. Each term has a lower and an upper list, sorted by
 * initialize from the weakest bound to the strongest, so a true bound implies those before it.
 * assert_literal records the best bound of a side, and theory_propagate then derives literals from
 * the lists and from the tableau rows, each with an explanation. Assertions and propagations lie
 * on two stacks, and counters for each level let backtrack undo them. Constraints are registered
 * before initialize, because their literals have no reference until then.
 */
#include "sindral/LinearArithmetic/BoundManager.hpp"

#include <algorithm>
#include <iostream>
#include <utility>
#include <vector>

#include "sindral/LinearArithmetic/Basis.hpp"
#include "sindral/LinearArithmetic/Tableau.hpp"
#include "sindral/SATEngine/SATSolver.hpp"

namespace LA {

namespace {
Bound_manager::Reference make_ref(int var, int kind, int pos) {
    Bound_manager::Reference r;
    r.var = var;
    r.kind = kind;
    r.pos = pos;
    return r;
}

Bound_manager::Literal make_literal(const XRational& b, int id) {
    Bound_manager::Literal l;
    l.bound = b;
    l.id = id;
    l.is_true = 0;
    return l;
}
}  // namespace

Bound_manager::Bound_manager(int n, int max_literal, Vec<Sort>& s) : n_vars(n), sorts(s) {
    term_db.grow_to(n);
    for (int i = 0; i < n; ++i) {
        Term_data& t = term_db[i];
        t.asserted[0] = t.asserted[1] = -1;
        // Each starting variable is registered as the term 1*x under its own index, so a
        // constraint on a single variable finds it and needs no new row.
        t.term.insert(Rational(1), i);
        term_index.insert(t.term, i);
    }
    grow_ids(max_literal);
    // The base level has an entry too, so the counters of the current level can be read and
    // changed before any set_bt_point.
    asse_btrck.push(0);
    unat_btrck.push(0);
    prop_btrck.push(0);
}

// Makes every id up to the given one usable as an index. A new id has no position in a list and no
// propagation record.
void Bound_manager::grow_ids(int id) {
    while (references.size() <= id) {
        references.push(WRONG_REFERENCE);
        prop_index.push(-1);
    }
}

// ---- Registration ------------------------------------------------------------------------------

void Bound_manager::insert(const Constraint& c, int lit, int neg_lit, Tableau& tableau, Basis& basis) {
    XRational b(c.constant);
    // A strict bound is kept as the constant minus an infinitesimal, so that < and <= can share
    // one list.
    if (c.relation == LT) b = XRational(c.constant, Rational(-1));
    static Vector<Rational> term;
    term.blocks.clear();
    for (const auto& k : c.coefficients) term.insert(k.value, k.index);
    // The leading coefficient (of the smallest variable, stored last) is made positive: term ≥ b.
    bool flipped = term.last().value.sign() < 0;
    // Negating both sides turns an upper bound into a lower one: -x <= -3 becomes x >= 3. This way
    // a term and its negation share one entry and one row.
    if (flipped) {
        neg_assign(b);
        for (auto& k : term) k.value.negate();
    }
    const int next = term_db.size();
    // Returns the index already held by an equal term, or next when the term is new; only a new
    // term needs a column and a row.
    const int s = term_index.insert(term, next);
    if (s == next) {
        sorts.push(c.takes_integer_values(sorts) ? INT : REAL);
        // A new last row, with s basic in it: −s first, then the term from its last block to its
        // first, so that it reads Σ aᵢxᵢ − s = 0.
        tableau.add_column();
        basis.add_variable();
        basis.add_row(s);
        tableau.add_row();
        tableau.insert_to_last_row(Integer(-1), s);
        // Only numerators enter the row, so the coefficients are expected to be integers.
        for (int i = term.size() - 1; i >= 0; --i) tableau.insert_to_last_row(term[i].value.numerator(), term[i].index);
        term_db.push();
        Term_data& t = term_db.last();
        t.bounds[0].clear();
        t.bounds[1].clear();
        t.asserted[0] = t.asserted[1] = -1;
        t.term = term;
    }
    // The distance from a bound to its negation. For an integer term the negation of x <= 5 is x
    // >= 6; for a real one it is x >= 5 plus an infinitesimal.
    const XRational step = sorts[std::size_t(s)] == INT ? XRational(1) : XRational(Rational(), Rational(1));
    Term_data& t = term_db[s];
    // Each constraint adds one literal to both lists, which therefore keep equal lengths, as ok
    // demands.
    if (!flipped) {
        t.bounds[UPPER].push(make_literal(b, lit));
        t.bounds[LOWER].push(make_literal(b + step, neg_lit));
    } else {
        t.bounds[LOWER].push(make_literal(b, lit));
        t.bounds[UPPER].push(make_literal(b - step, neg_lit));
    }
    grow_ids(std::max(lit, neg_lit));
}

// Adds the pair x <= b and x >= b + 1 to lists that are already sorted, so an integer variable is
// expected. Unlike the constraint form, it sets the references at once and the literals can be
// asserted straight away.
void Bound_manager::insert(int var, const XRational& b, int lit, int neg_lit) {
    grow_ids(std::max(lit, neg_lit));
    Term_data& t = term_db[var];
    for (Kind k : {LOWER, UPPER}) {
        Vec<Literal>& list = t.bounds[k];
        list.push(k == UPPER ? make_literal(b, lit) : make_literal(b + XRational(1), neg_lit));
        // Towards the front past every stronger bound: it lands behind equal ones.
        int p = list.size() - 1;
        // With lower bounds 2, 5, 9 a new 6 passes the 9 and stops at position 2. Each literal
        // that is passed moves back one place, and its reference must follow.
        while (p > 0 && (k == LOWER ? list[p - 1].bound > list[p].bound : list[p - 1].bound < list[p].bound)) {
            std::swap(list[p - 1], list[p]);
            references[list[p].id].pos = p;
            --p;
        }
        references[list[p].id] = make_ref(var, k, p);
        // The caller branches between the true literals, so nothing true moves; were it otherwise,
        // the records of positions would follow.
        if (t.asserted[k] >= p) ++t.asserted[k];
        for (Assertion& a : asse_stack) {
            if (a.ref.var != var || a.ref.kind != k || a.ref.pos < p) continue;
            // The previous best lies at pos - pos_diff. If it is before the new literal and the
            // record is not, the gap widens: a step from 1 to 4 with an insertion at 2 becomes 1
            // to 5, so the difference goes from 3 to 4. This must be tested before pos changes.
            if (!a.was_unset && a.ref.pos - a.pos_diff < p) ++a.pos_diff;
            ++a.ref.pos;
        }
        for (Propagation& q : prop_stack)
            if (q.ref.var == var && q.ref.kind == k && q.ref.pos >= p) ++q.ref.pos;
    }
}

template <Kind K>
void sort_bounds(Vec<Bound_manager::Literal>& list) {
    // A stable merge sort: equal bounds keep their registration order, and tens of thousands of
    // bounds on one term cost n log n comparisons and moves whatever their order. Moving a
    // literal moves its numbers' words; nothing is copied.
    std::stable_sort(list.begin(), list.end(), [](const Bound_manager::Literal& a, const Bound_manager::Literal& b) {
        // Lower bounds ascend and upper bounds descend, which puts the strongest last in both
        // lists.
        return K == LOWER ? a.bound < b.bound : a.bound > b.bound;
    });
}

template void sort_bounds<LOWER>(Vec<Bound_manager::Literal>&);
template void sort_bounds<UPPER>(Vec<Bound_manager::Literal>&);

bool Bound_manager::initialize(const Tableau& tableau, Time_check* check) {
    for (Term_data& t : term_db) {
        if (check) check->step(std::size_t(t.bounds[LOWER].size() + t.bounds[UPPER].size()));
        sort_bounds<LOWER>(t.bounds[LOWER]);
        sort_bounds<UPPER>(t.bounds[UPPER]);
    }
    // References are written after the sorting, since it changes the positions they hold.
    for (int v = 0; v < term_db.size(); ++v)
        for (int k : {0, 1}) {
            const Vec<Literal>& list = term_db[v].bounds[k];
            if (check) check->step(std::size_t(list.size()));
            for (int p = 0; p < list.size(); ++p) references[list[p].id] = make_ref(v, k, p);
        }
    while (rows_to_propagate.range() < 2 * tableau.rows()) rows_to_propagate.add_to_range();
    initialized = true;
    return true;
}

// A problem variable without bound literals is made basic in the shortest row that can take it
// (for an integer variable: coefficient ±1 and integer variables only, so its value stays
// integral), and that row goes idle. Variable 0 is the placeholder.
bool Bound_manager::make_idle(int k, Tableau& tableau, Basis& basis, Int_set& touched) {
    if (k < 1 || k >= n_vars || has_literals(k)) return false;
    bool integer = sorts[std::size_t(k)] == INT;
    // The smallest row wins; on equal sizes the one met first. The rows that may take an integer
    // variable are read in that order, so that the first whose variables are all integers wins
    // and no longer row is read: the column of a variable may hold many long rows.
    int best = -1;
    // Larger than any row, so the first suitable row is accepted.
    int best_size = tableau.columns() + 1;
    std::vector<std::pair<int, int>> candidates;            // (size, row), in column order.
    for (Col_iterator it = tableau.col_iterator(k); !tableau.at_end(it); tableau.next(it)) {
        int r = tableau.row(it);
        int size = tableau.row_size(r);
        if (!integer) {
            if (size < best_size) {
                best = r;
                best_size = size;
            }
            continue;
        }
        const Integer& a = tableau.value(it);
        // Solving such a row for k divides by 1 or -1 only, so the other integer coefficients stay
        // integers.
        if (a.is_one() || (-a).is_one()) candidates.emplace_back(size, r);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const std::pair<int, int>& x, const std::pair<int, int>& y) { return x.first < y.first; });
    for (const auto& [size, r] : candidates) {
        bool all_integer = true;
        for (Row_iterator e = tableau.row_iterator(r); all_integer && !tableau.at_end(e); tableau.next(e))
            all_integer = sorts[std::size_t(tableau.column(e))] == INT;
        if (!all_integer) continue;
        best = r;
        best_size = size;
        break;
    }
    if (best < 0) return false;
    // The leaving variable is read before the pivots, because afterwards the row belongs to k.
    // Basis and tableau must make the same pivot and both mark the result idle.
    int leaving = basis.basic(best);
    tableau.pivot(best, k, touched);
    basis.pivot(leaving, k);
    basis.set_idle(k);
    tableau.set_idle(best);
    return true;
}

// ---- Assertion and levels ----------------------------------------------------------------------

Bound_manager::Assert_result Bound_manager::assert_literal(int id, int& other) {
    // Returns WEAKER without recording anything when the id has no reference or the best asserted
    // bound is at least as strong. On CONFLICT nothing is recorded either, and other receives the
    // id of the opposite bound; otherwise it is left untouched.
    Reference r = reference(id);
    if (r.var < 0) return WEAKER;
    Term_data& t = term_db[r.var];
    Kind k = Kind(r.kind);
    const XRational& b = t.bounds[k][r.pos].bound;
    int best = t.asserted[k], opposite = t.asserted[1 - k];
    if (best >= 0) {
        const XRational& bb = t.bounds[k][best].bound;
        if (k == LOWER ? bb >= b : b >= bb) return WEAKER;
    }
    if (opposite >= 0) {
        const Literal& o = t.bounds[1 - k][opposite];
        // Equal lower and upper bounds do not conflict, as they fix the variable to one value.
        if (k == LOWER ? o.bound < b : b < o.bound) {
            other = o.id;
            return CONFLICT;
        }
    }
    t.bounds[k][r.pos].is_true = 1;
    ++n_assigned;
    t.asserted[k] = r.pos;
    // Keeps what backtrack needs to restore the previous best: either there was none, or it lay
    // pos_diff places before this one.
    Assertion a;
    a.was_unset = best < 0 ? 1 : 0;
    a.pos_diff = best < 0 ? 0 : r.pos - best;
    a.ref = r;
    asse_stack.push(a);
    ++asse_btrck.last();
    return ASSERTED;
}

// A new level starts with the counts of the level below. Later steps raise only the last entries,
// so dropping these returns to the earlier counts.
void Bound_manager::set_bt_point() {
    // Copies first: an element of the vector itself must not be pushed into it.
    const int a = asse_btrck.last(), u = unat_btrck.last(), p = prop_btrck.last();
    asse_btrck.push(a);
    unat_btrck.push(u);
    prop_btrck.push(p);
}

// Drops n levels, and n must be smaller than the number of entries so that the base level remains.
void Bound_manager::backtrack(int n) {
    prop_btrck.shrink(prop_btrck.size() - n);
    int m = prop_btrck.last();
    for (int i = prop_stack.size(); i > m; --i) {
        Literal& l = lit_at(prop_stack[i - 1].ref);
        prop_index[l.id] = -1;
        l.is_true = 0;
        --n_assigned;
    }
    prop_stack.shrink(m);
    unat_btrck.shrink(unat_btrck.size() - n);
    asse_btrck.shrink(asse_btrck.size() - n);
    m = asse_btrck.last();
    // Undone newest first, since each difference is relative to the best before it. After steps to
    // positions 2 and then 5, the difference 3 leads back to 2, and the first record leads back to
    // -1.
    for (int i = asse_stack.size(); i > m; --i) {
        const Assertion& a = asse_stack[i - 1];
        lit_at(a.ref).is_true = 0;
        --n_assigned;
        int& best = term_db[a.ref.var].asserted[a.ref.kind];
        best = a.was_unset ? -1 : best - a.pos_diff;
    }
    asse_stack.shrink(m);
}

void Bound_manager::tighten(const Reference& ref, const XRational& b) {
    Vec<Literal>& list = term_db[ref.var].bounds[ref.kind];
    list[ref.pos].bound = b;
    // Later bounds must not be weaker than b, or the list would lose its order: lower bounds 2, 5,
    // 9 with the first tightened to 6 become 6, 6, 9. Positions do not change, so references stay
    // valid.
    for (int p = ref.pos + 1; p < list.size(); ++p)
        if (ref.kind == LOWER ? list[p].bound < b : list[p].bound > b) list[p].bound = b;
}

// ---- Propagation -------------------------------------------------------------------------------

const Vec<int>* Bound_manager::explanation(int id) const {
    // Null means that the literal was not propagated. The result points into the propagation stack
    // and should not be kept across further propagation or backtracking.
    if (id < 0 || id >= prop_index.size() || prop_index[id] < 0) return nullptr;
    return &prop_stack[prop_index[id]].explanation;
}

void Bound_manager::propagate(const Reference& r, const Vec<int>& e) {
    Literal& l = lit_at(r);
    l.is_true = 1;
    ++n_assigned;
    // Taken before the push, so it is the index of the record about to be added.
    prop_index[l.id] = prop_stack.size();
    // The slot of an undone record keeps its explanation's storage.
    prop_stack.push();
    prop_stack.last().ref = r;
    prop_stack.last().explanation = e;
    ++prop_btrck.last();
}

void Bound_manager::theory_propagate(Tableau& tableau, const Basis& basis, std::vector<int>& changed,
                                     std::vector<char>& changed_mark, int& first, int& last) {
    // The new propagations are the stack entries from first up to, but not including, last.
    first = prop_stack.size();
    // Cut rows come and go after initialisation; their pairs join the range when first needed.
    while (rows_to_propagate.range() < 2 * tableau.rows()) rows_to_propagate.add_to_range();
    unate_propagate_and_compute_rows(tableau);
    while (free_entry.size() < 2 * tableau.rows()) free_entry.push(Row_iterator{-1, -1});
    for (auto it = changed.rbegin(); it != changed.rend(); ++it) {
        int r = *it;
        changed_mark[std::size_t(r)] = 0;
        // A row listed as changed may have been removed since then, and an idle row is not
        // propagated here.
        if (r >= tableau.rows() || basis.is_idle_row(r)) continue;
        for (Sense s : {PLNU, PUNL}) {
            row_propagate(tableau, r, s);
            // Both senses of this row are now done, so a pair queued by the new bounds need not
            // run again below.
            if (rows_to_propagate.contains(2 * r + s)) rows_to_propagate.remove(2 * r + s);
        }
    }
    changed.clear();
    for (int i = rows_to_propagate.size() - 1; i >= 0; --i) {
        int e = rows_to_propagate.members[i];
        if (e / 2 < tableau.rows()) row_propagate(tableau, e / 2, Sense(e % 2));
    }
    rows_to_propagate.clear();
    last = prop_stack.size();
}

void Bound_manager::unate_propagate_and_compute_rows(Tableau& tableau) {
    // The counter is a cursor into the assertion stack: entries before it were handled by earlier
    // calls.
    while (unat_btrck.last() < asse_stack.size()) {
        Reference r = asse_stack[unat_btrck.last()++].ref;
        // A stronger bound of the same kind comes later on the stack and covers this one.
        if (r.pos != term_db[r.var].asserted[r.kind]) continue;   // Superseded.
        Kind kind = Kind(r.kind);
        process_unate_propagation(r.var, kind, r.pos);
        for (Col_iterator it = tableau.col_iterator(r.var); !tableau.at_end(it); tableau.next(it)) {
            int row = tableau.row(it);
            // New bounds do not queue rows of more than 12 entries; such a row is still propagated
            // when it is listed as changed.
            if (tableau.row_size(row) > 12) continue;
            // The sense in which the new bound is the one the variable needs.
            rows_to_propagate.insert(2 * row + ((tableau.value(it).sign() > 0) == (kind == UPPER) ? 1 : 0));
        }
    }
}

void Bound_manager::process_unate_propagation(int var, Kind kind, int pos) {
    Vec<Literal>& list = term_db[var].bounds[kind];
    why.clear();
    why.push(list[pos].id);
    // The single asserted bound explains all weaker ones: x >= 5 makes x >= 3 true.
    for (int j = 0; j < pos; ++j)
        if (!list[j].is_true) propagate(make_ref(var, kind, j), why);
}

namespace {
// The kind of bound an entry needs in a sense: the one that limits a·x on that side.
Kind needed(const Integer& a, Sense s) { return (a.sign() > 0) == (s == PUNL) ? UPPER : LOWER; }
}  // namespace

// A row states that its sum is 0. If every entry has the bound it needs, each variable can get a
// derived bound; if just one entry lacks it, only that variable can; with two or more lacking,
// nothing follows.
void Bound_manager::row_propagate(Tableau& tableau, int r, Sense s) {
    bool has_free = false;
    for (Row_iterator it = tableau.row_iterator(r); !tableau.at_end(it); tableau.next(it)) {
        int y = tableau.column(it);
        if (y >= term_db.size()) return;                       // A cut: nothing to derive.
        if (term_db[y].asserted[needed(tableau.value(it), s)] >= 0) continue;
        if (has_free) return;
        has_free = true;
        free_entry[2 * r + s] = it;
    }
    if (has_free) row_propagate_1_free(tableau, r, s);
    else row_propagate_0_free(tableau, r, s);
}

void Bound_manager::row_propagate_0_free(Tableau& tableau, int r, Sense s) {
    // Static so that repeated calls can reuse the storage of the numbers; the function must not be
    // entered again while it runs.
    static XRational sum, tmp;
    sum = XRational();
    Vec<int>& e = expl;
    e.clear();
    for (Row_iterator it = tableau.row_iterator(r); !tableau.at_end(it); tableau.next(it)) {
        const Literal& b = best(tableau.column(it), needed(tableau.value(it), s));
        tmp = b.bound;
        tmp *= Rational(tableau.value(it));
        sum += tmp;
        e.push(b.id);
    }
    int k = 0;
    for (Row_iterator it = tableau.row_iterator(r); !tableau.at_end(it); tableau.next(it), ++k) {
        const Integer& a = tableau.value(it);
        const int y = tableau.column(it);
        Kind need = needed(a, s);
        // d = −(S − a·b) / a.
        tmp = sum;
        tmp *= Rational(Integer(-1), a);
        tmp += best(y, need).bound;
        // The explanation without this entry's own bound: the last element takes its place.
        int own = e[k], moved = e.last();
        e[k] = moved;
        e.pop();
        if (need == UPPER) process_row_propagation<LOWER>(y, tmp, e);
        else process_row_propagation<UPPER>(y, tmp, e);
        // Puts the explanation back in row order, because the next entry finds its own id at its
        // index k. With ids 1, 2, 3 and k = 0, the call saw 3, 2 and the list is 1, 2, 3 again.
        e.push(moved);
        e[k] = own;
    }
}

void Bound_manager::row_propagate_1_free(Tableau& tableau, int r, Sense s) {
    static XRational sum, tmp;
    const Row_iterator f = free_entry[2 * r + s];
    const Integer& af = tableau.value(f);
    const int x = tableau.column(f);
    // The missing bound is the one x would need, so the row limits x on the other side.
    Kind K = needed(af, s) == LOWER ? UPPER : LOWER;
    const Vec<Literal>& list = term_db[x].bounds[K];
    // Without literals on that side, or with the strongest one already true, the sum need not be
    // computed.
    if (list.empty() || list.last().is_true) return;
    sum = XRational();
    Vec<int>& e = expl;
    e.clear();
    for (Row_iterator it = tableau.row_iterator(r); !tableau.at_end(it); tableau.next(it)) {
        if (it.current == f.current) continue;
        const Literal& b = best(tableau.column(it), needed(tableau.value(it), s));
        tmp = b.bound;
        tmp *= Rational(tableau.value(it));
        sum += tmp;
        e.push(b.id);
    }
    // In x + y - s = 0 with x free, y <= 4 and s >= 5, the sum is 4 - 5 = -1; divided by -1 it
    // gives x >= 1.
    sum *= Rational(Integer(-1), af);
    if (K == LOWER) process_row_propagation<LOWER>(x, sum, e);
    else process_row_propagation<UPPER>(x, sum, e);
}

template <Kind K>
bool Bound_manager::process_row_propagation(int var, const XRational& d, const Vec<int>& e) {
    Vec<Literal>& list = term_db[var].bounds[K];
    bool any = false;
    for (int p = 0; p < list.size(); ++p) {
        const Literal& l = list[p];
        // Stops at the first bound that d does not imply, since the rest are at least as strong. A
        // derived x >= 6 on the list 2, 5, 9 reaches the first two.
        if (K == LOWER ? !(d >= l.bound) : !(l.bound >= d)) break;
        if (l.is_true) continue;
        propagate(make_ref(var, K, p), e);
        any = true;
    }
    return any;
}

void Bound_manager::set_bounded_xvars(Int_set& set) const {
    set.clear();
    // Covers only the assertions that unate propagation has already handled. Each is coded as
    // twice the variable plus the kind.
    for (int k = 0; k < unat_btrck.last(); ++k) {
        const Reference& r = asse_stack[k].ref;
        set.insert(2 * r.var + r.kind);
    }
}

// ---- Self-check and printing -------------------------------------------------------------------

bool Bound_manager::ok() const {
    if (asse_btrck.empty() || asse_btrck.size() != unat_btrck.size() || asse_btrck.size() != prop_btrck.size()) {
        std::cout << "bound manager: the level vectors differ in length\n";
        return false;
    }
    if (asse_btrck.last() != asse_stack.size() || prop_btrck.last() != prop_stack.size()) {
        std::cout << "bound manager: a level vector disagrees with its stack\n";
        return false;
    }
    // The cursor of unate propagation may lag behind the assertions of a level but must not pass
    // them, or it would count records that backtrack has removed.
    for (int i = 0; i < asse_btrck.size(); ++i)
        if (unat_btrck[i] > asse_btrck[i]) {
            std::cout << "bound manager: unate propagation ahead of the assertions at level " << i << "\n";
            return false;
        }
    for (const Assertion& a : asse_stack)
        if (!lit_at(a.ref).is_true) {
            std::cout << "bound manager: an asserted literal is not true\n";
            return false;
        }
    for (int k = 0; k < prop_stack.size(); ++k) {
        const Literal& l = lit_at(prop_stack[k].ref);
        // The record and prop_index must point at each other, otherwise explanation would return
        // the reasons of another literal.
        if (!l.is_true || prop_index[l.id] != k || prop_stack[k].explanation.empty()) {
            std::cout << "bound manager: propagation record " << k << " is broken\n";
            return false;
        }
    }
    for (int v = 0; v < term_db.size(); ++v) {
        const Term_data& t = term_db[v];
        if (t.bounds[0].size() != t.bounds[1].size()) {
            std::cout << "bound manager: variable " << v << " has unequal lists\n";
            return false;
        }
        // Before initialize the lists are unsorted and the references unset, so the checks below
        // would fail.
        if (!initialized) continue;
        for (int k : {0, 1})
            for (int p = 0; p < t.bounds[k].size(); ++p) {
                const Literal& l = t.bounds[k][p];
                if (!(reference(l.id) == make_ref(v, k, p))) {
                    std::cout << "bound manager: the reference of literal " << l.id << " is wrong\n";
                    return false;
                }
                if (p > 0 && (k == LOWER ? t.bounds[k][p - 1].bound > l.bound : t.bounds[k][p - 1].bound < l.bound)) {
                    std::cout << "bound manager: the list of kind " << k << " of variable " << v << " is not sorted\n";
                    return false;
                }
            }
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const Bound_manager::Literal& l) {
    return out << l.bound << "            \t[ id " << l.id << "]\t" << (l.is_true ? "true" : "false");
}

// Prints each variable with its term, then both lists in stored order, each followed by its best
// asserted bound if there is one.
std::ostream& operator<<(std::ostream& out, const Bound_manager& b) {
    out << "Term database\n";
    for (int v = 0; v < b.term_db.size(); ++v) {
        const Bound_manager::Term_data& t = b.term_db[v];
        out << v << ":";
        for (const auto& k : t.term) out << " " << k.value << "*x" << k.index;
        out << "  x" << v << "\n";
        for (int k : {0, 1}) {
            out << (k == LOWER ? " >=\n" : " <=\n");
            for (const Bound_manager::Literal& l : t.bounds[k]) out << "  " << l << "\n";
            if (t.asserted[k] < 0) out << " No asserted bound\n";
            else out << " Best: " << t.bounds[k][t.asserted[k]] << "\n";
        }
    }
    return out;
}

}  // namespace LA
