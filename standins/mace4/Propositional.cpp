// The propositional decision of one size: grounding to clauses, and the SAT solver.
//
// Literals are 2 * variable + (1 when negated); variable 0 is true, so literal 0 is the
// constant true and literal 1 the constant false.

#include "Propositional.hpp"

#include <algorithm>
#include <map>
#include <vector>

namespace mace4 {
namespace {

using Lit = int;
constexpr Lit litTrue = 0, litFalse = 1;
// A variable's two literals differ only in the lowest bit, so flipping it negates in both
// directions: 6 (variable 3) becomes 7 and 7 becomes 6. It also turns the constant true, 0, into
// the constant false, 1.
constexpr Lit negate(Lit l) { return l ^ 1; }
constexpr int varOf(Lit l) { return l >> 1; }

// Thrown while clauses are being built, from deep inside the recursive encoding, and caught in
// decide, which answers Undecided. The solver's own search reports a spent budget through
// Result::Unknown instead.
struct OutOfBudget {};

// ------------------------------------------------------------------ the SAT solver

// Conflict-driven clause learning: two watched literals, first-UIP learnt clauses, variable
// activities in a heap, saved phases, restarts after a Luby sequence of conflicts.
class Solver {
public:
    // Makes variable 0 and fixes it true at level 0, which gives literals 0 and 1 their constant
    // meaning. It has no reason clause and no backtrack undoes it.
    Solver() { newVar(); assign(litTrue, -1); }

    // Every per-variable array grows by one entry and watches_ by two, one list per literal, so
    // that a literal indexes watches_ directly. The heap insertion comes last because it reads the
    // activity and heap index just added. The starting phase 1 makes a first decision on the
    // variable try true.
    int newVar() {
        const int v = static_cast<int>(value_.size());
        value_.push_back(0);
        level_.push_back(0);
        reason_.push_back(-1);
        activity_.push_back(0);
        phase_.push_back(1);
        seen_.push_back(0);
        heapIndex_.push_back(-1);
        watches_.emplace_back();
        watches_.emplace_back();
        heapInsert(v);
        return v;
    }

    // A clause of the input; false when it makes the formula unsatisfiable at once.
    void add(std::vector<Lit> c) {
        // Clauses must be added before solve makes any decision: the simplification below drops
        // false literals for good, which is right only for values fixed at level 0.
        if (unsat_) return;
        // Sorting puts equal literals side by side and, once duplicates are gone, a literal
        // directly before its negation. For example {6, 3, 6, 2} becomes {2, 3, 6}, where 2 and 3
        // are the two signs of variable 1, so the clause is a tautology and is dropped.
        std::sort(c.begin(), c.end());
        c.erase(std::unique(c.begin(), c.end()), c.end());
        std::size_t kept = 0;
        for (std::size_t i = 0; i < c.size(); ++i) {
            if (i + 1 < c.size() && c[i + 1] == negate(c[i])) return;   // l | -l
            const int v = litValue(c[i]);
            if (v > 0) return;
            if (v == 0) c[kept++] = c[i];
        }
        c.resize(kept);
        if (c.empty()) {
            unsat_ = true;
            return;
        }
        // A unit is assigned and propagated at once instead of being stored. Later clauses are
        // then simplified against its consequences, and each clause that reaches attach has at
        // least two literals, all unassigned, as the watches need.
        if (c.size() == 1) {
            assign(c[0], -1);
            if (propagate() >= 0) unsat_ = true;
            return;
        }
        attach(std::move(c));
    }

    enum class Result { Sat, Unsat, Unknown };

    // Sat and Unsat are definite answers; Unknown means that the conflict budget or the deadline
    // ran out. Both limits are tested only after a conflict, so a run that meets no conflict can
    // answer Sat even with a budget of zero.
    Result solve(std::uint64_t conflictBudget, std::chrono::steady_clock::time_point deadline) {
        if (unsat_) return Result::Unsat;
        std::uint64_t conflicts = 0;
        for (int restart = 0;; ++restart) {
            const std::uint64_t limit = 100 * luby(restart);
            std::uint64_t here = 0;
            while (true) {
                const int conflict = propagate();
                if (conflict >= 0) {
                    ++conflicts;
                    ++here;
                    // With no decision left to undo, the conflict follows from the clauses alone.
                    if (decisionLevel() == 0) return Result::Unsat;
                    int backLevel = 0;
                    std::vector<Lit> learnt = analyze(conflict, backLevel);
                    // The backtrack must come before the assignment: it frees the variable of
                    // learnt[0] while the other learnt literals stay false, so the learnt clause
                    // is unit and forces learnt[0] at the lower level.
                    backtrack(backLevel);
                    if (learnt.size() == 1) {
                        assign(learnt[0], -1);
                    } else {
                        const int c = attach(learnt);
                        assign(learnt[0], c);
                    }
                    decay();
                    if (conflicts >= conflictBudget) return Result::Unknown;
                    // The clock is read once per 256 conflicts to keep its cost out of the main
                    // loop.
                    if (conflicts % 256 == 0 && std::chrono::steady_clock::now() > deadline) return Result::Unknown;
                    continue;
                }
                // A restart drops the decisions but keeps learnt clauses, activities and phases,
                // so the search resumes with what it has found. It waits for a propagation without
                // conflict, so a pending conflict is never lost.
                if (here >= limit) {
                    backtrack(0);
                    break;
                }
                const int v = pickBranch();
                if (v < 0) return Result::Sat;
                // The new level opens before the assignment, because assign stamps the variable
                // with the current decision level. The stored trail size is where backtrack later
                // cuts.
                trailLimits_.push_back(static_cast<int>(trail_.size()));
                assign(2 * v + (phase_[v] ? 0 : 1), -1);
            }
        }
    }

private:
    // Gives 1, 1, 2, 1, 1, 2, 4 for i = 0 to 6, hence restart limits of 100, 100, 200 and so on.
    // The first loop finds the smallest block of length 2^k - 1 containing i; the second descends
    // into half blocks until i is the last position of one. For i = 3 the size goes 7, 3, 1 and
    // the result is 1.
    static std::uint64_t luby(int i) {
        std::uint64_t size = 1;
        int seq = 0;
        while (size < static_cast<std::uint64_t>(i) + 1) {
            ++seq;
            size = 2 * size + 1;
        }
        std::uint64_t x = static_cast<std::uint64_t>(i);
        while (size - 1 != x) {
            size = (size - 1) >> 1;
            --seq;
            x %= size;
        }
        return std::uint64_t{1} << seq;
    }

    // 1 true, -1 false, 0 unassigned.
    int litValue(Lit l) const {
        const int v = value_[varOf(l)];
        return (l & 1) ? -v : v;
    }

    int decisionLevel() const { return static_cast<int>(trailLimits_.size()); }

    void assign(Lit l, int reason) {
        const int v = varOf(l);
        value_[v] = (l & 1) ? -1 : 1;
        level_[v] = decisionLevel();
        reason_[v] = reason;
        trail_.push_back(l);
    }

    // Needs at least two literals, and watches the first two. Each watch is filed under the
    // negation of its literal, the event that makes it false: clause {4, 7} goes into list 5 with
    // blocker 7 and into list 6 with blocker 4.
    int attach(std::vector<Lit> c) {
        const int index = static_cast<int>(clauses_.size());
        watches_[negate(c[0])].push_back({index, c[1]});
        watches_[negate(c[1])].push_back({index, c[0]});
        clauses_.push_back(std::move(c));
        return index;
    }

    // The index of a clause all of whose literals are false, or -1.
    int propagate() {
        // The trail doubles as the propagation queue: entries before head_ have had their watch
        // lists processed, and assign adds work at the end.
        while (head_ < trail_.size()) {
            const Lit p = trail_[head_++];   // True now: the clauses watching -p lose a watch.
            const Lit falseLit = negate(p);
            std::vector<Watch>& list = watches_[p];
            // The list is compacted in place while it is read: kept watches are written back at
            // keep, which never passes i.
            std::size_t keep = 0;
            for (std::size_t i = 0; i < list.size(); ++i) {
                const Watch w = list[i];
                if (litValue(w.blocker) > 0) {   // Satisfied: the clause itself is not read.
                    list[keep++] = w;
                    continue;
                }
                const int ci = w.clause;
                std::vector<Lit>& c = clauses_[ci];
                // Moves the false watch to position 1, leaving the other watched literal at
                // position 0. If the clause turns out to be unit, its implied literal is then
                // first, which is where analyze expects it.
                if (c[0] == falseLit) std::swap(c[0], c[1]);
                if (litValue(c[0]) > 0) {
                    list[keep++] = {ci, c[0]};
                    continue;
                }
                bool moved = false;
                for (std::size_t k = 2; k < c.size(); ++k) {
                    // Any literal that is not false can take over the watch. Its list differs from
                    // the one being compacted, since c[1] is now not false while falseLit is, so
                    // the push cannot invalidate the reference held in list.
                    if (litValue(c[k]) >= 0) {
                        std::swap(c[1], c[k]);
                        watches_[negate(c[1])].push_back({ci, c[0]});
                        moved = true;
                        break;
                    }
                }
                if (moved) continue;
                // No replacement exists, so the clause stays here and is either a conflict or a
                // unit that forces c[0].
                list[keep++] = {ci, c[0]};
                if (litValue(c[0]) < 0) {
                    // On a conflict the unread watches must still be copied down, or their clauses
                    // would lose a watch. The rest of the queue is dropped; backtrack sets head_
                    // again.
                    for (std::size_t j = i + 1; j < list.size(); ++j) list[keep++] = list[j];
                    list.resize(keep);
                    head_ = trail_.size();
                    return ci;
                }
                assign(c[0], ci);
            }
            list.resize(keep);
        }
        return -1;
    }

    // Resolves the conflict clause backwards along the trail until one literal of the current
    // level remains, the first unique implication point. The result has that literal's negation
    // first and a literal of the highest remaining level second; backLevel receives that level, or
    // 0 for a unit. The current level must be above 0.
    std::vector<Lit> analyze(int conflict, int& backLevel) {
        std::vector<Lit> learnt(1, litTrue);
        // Counts the marked variables of the current level that have not yet been resolved away.
        int pending = 0;
        Lit p = -1;
        std::size_t index = trail_.size();
        int ci = conflict;
        while (true) {
            const std::vector<Lit>& c = clauses_[ci];
            // The conflict clause is read whole; a reason clause is read from position 1, since
            // position 0 holds the literal p it implied, which is being resolved out.
            for (std::size_t k = p < 0 ? 0 : 1; k < c.size(); ++k) {
                const Lit q = c[k];
                const int v = varOf(q);
                // Variables fixed at level 0 are left out: their literals are false in every later
                // state and would add nothing to the learnt clause.
                if (seen_[v] || level_[v] == 0) continue;
                seen_[v] = 1;
                bump(v);
                if (level_[v] >= decisionLevel()) ++pending;
                else learnt.push_back(q);
            }
            // Going backwards guarantees that a variable is resolved only after everything it
            // helped to imply. Marked variables of lower levels are not met, because the loop ends
            // within the current level.
            do p = trail_[--index];
            while (!seen_[varOf(p)]);
            seen_[varOf(p)] = 0;
            if (--pending == 0) break;
            ci = reason_[varOf(p)];
        }
        learnt[0] = negate(p);
        backLevel = 0;
        std::size_t highest = 1;
        for (std::size_t k = 1; k < learnt.size(); ++k) {
            // Clears the marks left on lower-level variables, so seen_ is all zero again for the
            // next conflict.
            seen_[varOf(learnt[k])] = 0;
            if (level_[varOf(learnt[k])] > backLevel) {
                backLevel = level_[varOf(learnt[k])];
                highest = k;
            }
        }
        // The second watch must be the literal that a backtrack frees first among the rest. With
        // remaining levels 2, 5 and 3, backLevel is 5 and the level-5 literal moves to position 1;
        // watching the level-2 one could leave a false watch unnoticed after a later backtrack.
        if (learnt.size() > 1) std::swap(learnt[1], learnt[highest]);
        return learnt;
    }

    void backtrack(int level) {
        if (decisionLevel() <= level) return;
        // The trail length just before the decision that opened level + 1, so that decision and
        // everything after it are undone.
        const std::size_t to = static_cast<std::size_t>(trailLimits_[level]);
        for (std::size_t i = trail_.size(); i-- > to;) {
            const int v = varOf(trail_[i]);
            // Remembers the last value, which solve tries first when it branches on this variable
            // again.
            phase_[v] = value_[v] > 0;
            value_[v] = 0;
            reason_[v] = -1;
            if (heapIndex_[v] < 0) heapInsert(v);
        }
        trail_.resize(to);
        trailLimits_.resize(static_cast<std::size_t>(level));
        // Everything before this point was fully propagated before the undone decision was made,
        // so nothing there needs another visit.
        head_ = to;
    }

    // Propagated variables are left in the heap and skipped here when popped. Discarding them
    // loses nothing, because backtrack reinserts a variable that it unassigns. A result of -1
    // means that every variable has a value.
    int pickBranch() {
        while (!heap_.empty()) {
            const int v = heapPop();
            if (value_[v] == 0) return v;
        }
        return -1;
    }

    void bump(int v) {
        activity_[v] += increment_;
        // Scaling all activities and the increment together avoids overflow and keeps their
        // relative order, so the heap needs no rebuilding.
        if (activity_[v] > 1e100) {
            for (double& a : activity_) a *= 1e-100;
            increment_ *= 1e-100;
        }
        if (heapIndex_[v] >= 0) heapUp(heapIndex_[v]);
    }

    // Raising the increment has the effect of shrinking all older activities by 0.95, without
    // touching them.
    void decay() { increment_ /= 0.95; }

    void heapInsert(int v) {
        heapIndex_[v] = static_cast<int>(heap_.size());
        heap_.push_back(v);
        heapUp(heapIndex_[v]);
    }

    int heapPop() {
        const int top = heap_[0];
        heapIndex_[top] = -1;
        const int last = heap_.back();
        heap_.pop_back();
        // When the popped variable was the only entry, last equals top and must not be written
        // back, or its index would no longer be -1.
        if (!heap_.empty()) {
            heap_[0] = last;
            heapIndex_[last] = 0;
            heapDown(0);
        }
        return top;
    }

    void heapUp(int i) {
        const int v = heap_[i];
        while (i > 0) {
            const int parent = (i - 1) / 2;
            if (activity_[heap_[parent]] >= activity_[v]) break;
            heap_[i] = heap_[parent];
            heapIndex_[heap_[i]] = i;
            i = parent;
        }
        heap_[i] = v;
        heapIndex_[v] = i;
    }

    void heapDown(int i) {
        const int v = heap_[i];
        const int n = static_cast<int>(heap_.size());
        while (true) {
            int child = 2 * i + 1;
            if (child >= n) break;
            if (child + 1 < n && activity_[heap_[child + 1]] > activity_[heap_[child]]) ++child;
            if (activity_[heap_[child]] <= activity_[v]) break;
            heap_[i] = heap_[child];
            heapIndex_[heap_[i]] = i;
            i = child;
        }
        heap_[i] = v;
        heapIndex_[v] = i;
    }

    // value_ holds 1, -1 or 0 for unassigned. level_ and reason_ have meaning only for assigned
    // variables; reason_ is a clause index, or -1 for decisions and facts.
    std::vector<int> value_, level_, reason_;
    std::vector<double> activity_;
    std::vector<char> phase_, seen_;
    // heap_ is a binary max-heap of variables by activity, and heapIndex_ gives each variable's
    // position in it, or -1 when it is out. The two must change together.
    std::vector<int> heapIndex_, heap_;
    // A clause watching a literal, with another of its literals: while that one is true the
    // clause is satisfied and need not be visited.
    struct Watch {
        int clause;
        Lit blocker;
    };
    std::vector<std::vector<Watch>> watches_;   // By literal: the clauses to visit when it becomes true.
    std::vector<std::vector<Lit>> clauses_;
    std::vector<Lit> trail_;
    std::vector<int> trailLimits_;
    std::size_t head_ = 0;
    double increment_ = 1;
    bool unsat_ = false;
};

// ------------------------------------------------------------------ grounding to clauses

// A ground term is an element (ids 0 .. size-1) or an application with its own id; its value
// is given by one literal per element, exactly one of them true.
class Encoder {
public:
    Encoder(Solver& solver, const Theory& theory, std::int64_t size, const Budget& budget)
        : s_(solver), theory_(theory), n_(static_cast<int>(size)), budget_(budget.literals), deadline_(budget.deadline) {
        for (const Symbol& f : theory.functions) {
            const std::uint64_t tuples = count(f.arity);
            // Holds because the solver starts with variable 0 alone and this encoder creates all
            // others. Cell k of a function takes n_ consecutive variables from the base, one per
            // value: with size 3, f(1, 2) is cell 1 * 3 + 2 = 5, and "f(1, 2) = e" is variable
            // base + 15 + e.
            functionBase_.push_back(static_cast<int>(vars_) + 1);   // The next fresh variable.
            for (std::uint64_t k = 0; k < tuples; ++k) {
                std::vector<Lit> some;
                for (int e = 0; e < n_; ++e) some.push_back(2 * fresh());
                // This clause gives the cell at least one value and the pairs below at most one.
                // The encoding of nested terms relies on exactly one being true.
                clause(some);
                for (int a = 0; a < n_; ++a)
                    for (int b = a + 1; b < n_; ++b) clause({negate(some[a]), negate(some[b])});
            }
        }
        for (const Symbol& p : theory.predicates) {
            const std::uint64_t tuples = count(p.arity);
            predicateBase_.push_back(static_cast<int>(vars_) + 1);
            for (std::uint64_t k = 0; k < tuples; ++k) fresh();
        }
        // These must be the first entries of values_, so that an element's id is its own index.
        // Each has a constant true at its own position and false elsewhere, which lets later steps
        // simplify without new variables.
        for (int e = 0; e < n_; ++e) {
            std::vector<Lit> value(static_cast<std::size_t>(n_), litFalse);
            value[static_cast<std::size_t>(e)] = litTrue;
            values_.push_back(std::move(value));
        }
    }

    // Every instance of the clause, its free variables running through the domain.
    template <class Use>
    void instances(const Clause& c, Use use) {
        env_.assign(static_cast<std::size_t>(c.slotCount), 0);
        std::vector<int> at(static_cast<std::size_t>(c.freeCount), 0);
        while (true) {
            // Free variables occupy the first slots; the remaining ones belong to quantifiers and
            // are filled in by formula.
            for (int v = 0; v < c.freeCount; ++v) env_[v] = at[v];
            use(formula(c.formula));
            // Counts like an odometer with the last variable fastest: (0, 0), (0, 1), (1, 0), (1,
            // 1) for two variables and size 2. A clause without free variables is used once.
            int v = c.freeCount - 1;
            while (v >= 0 && ++at[v] == n_) at[v--] = 0;
            if (v < 0) return;
        }
    }

    void clause(std::vector<Lit> c) {
        // The budget is charged for the literals as handed in, before the solver simplifies or
        // drops the clause.
        spent_ += c.size();
        if (spent_ > budget_) throw OutOfBudget{};
        if (++clauses_ % 4096 == 0 && std::chrono::steady_clock::now() > deadline_) throw OutOfBudget{};
        s_.add(std::move(c));
    }

private:
    std::uint64_t count(int arity) const {
        std::uint64_t k = 1;
        for (int i = 0; i < arity; ++i) {
            k *= static_cast<std::uint64_t>(n_);
            // Checked after each factor, so an oversized table is refused before any of its
            // variables is created.
            if (k > budget_) throw OutOfBudget{};
        }
        return k;
    }

    int fresh() {
        ++vars_;
        if (vars_ > budget_) throw OutOfBudget{};
        return s_.newVar();
    }

    // The tuples of elements the arguments may take, each with the literals that select it (the
    // literals not constantly true); the call gets the tuple's index in mixed radix.
    template <class Each>
    void tuples(const std::vector<int>& args, Each each) {
        std::vector<Lit> select;
        // With size 3 and arguments (element 2, term t), the walk visits indices 6, 7 and 8, each
        // selected by t's literal for 0, 1 or 2. Element 2 adds no selecting literal.
        walk(args, 0, 0, select, each);
    }

    template <class Each>
    void walk(const std::vector<int>& args, std::size_t i, std::uint64_t index, std::vector<Lit>& select, Each& each) {
        if (i == args.size()) {
            each(index, select);
            return;
        }
        const std::vector<Lit>& value = values_[static_cast<std::size_t>(args[i])];
        for (int e = 0; e < n_; ++e) {
            const Lit l = value[static_cast<std::size_t>(e)];
            if (l == litFalse) continue;
            if (l != litTrue) select.push_back(l);
            walk(args, i + 1, index * static_cast<std::uint64_t>(n_) + static_cast<std::uint64_t>(e), select, each);
            if (l != litTrue) select.pop_back();
        }
    }

    // A literal that holds exactly when the selected tuple's own literal does.
    template <class Own>
    Lit lookup(const std::vector<int>& args, Own own) {
        bool ground = true;
        std::uint64_t index = 0;
        for (int a : args) {
            if (a >= n_) ground = false;
            else index = index * static_cast<std::uint64_t>(n_) + static_cast<std::uint64_t>(a);
        }
        if (ground) return own(index);
        const Lit r = 2 * fresh();
        tuples(args, [&](std::uint64_t k, const std::vector<Lit>& select) {
            const Lit o = own(k);
            std::vector<Lit> c;
            for (Lit l : select) c.push_back(negate(l));
            c.push_back(negate(o));
            c.push_back(r);
            clause(c);
            // Reuses the same selecting literals for the other direction: the first clause says
            // own implies r, this one r implies own.
            c[c.size() - 2] = o;
            c.back() = negate(r);
            clause(c);
        });
        return r;
    }

    // Returns an element id for a variable, or the id of an application. Keys are built from
    // argument ids, not from variables, so the same ground term met in another instance or clause
    // reuses its literals.
    int term(const Term& t) {
        if (t.slot >= 0) return env_[t.slot];
        std::vector<int> key;
        key.reserve(t.args.size() + 1);
        key.push_back(t.symbol);
        for (const Term& a : t.args) key.push_back(term(a));
        auto found = terms_.find(key);
        if (found != terms_.end()) return found->second;
        const std::vector<int> args(key.begin() + 1, key.end());
        const int base = functionBase_[static_cast<std::size_t>(t.symbol)];
        std::vector<Lit> value;
        for (int e = 0; e < n_; ++e)
            value.push_back(lookup(args, [&](std::uint64_t k) {
                return 2 * (base + static_cast<int>(k) * n_ + e);
            }));
        const int id = static_cast<int>(values_.size());
        values_.push_back(std::move(value));
        terms_.emplace(std::move(key), id);
        return id;
    }

    Lit conjunction(std::vector<Lit> parts) {
        std::vector<Lit> kept;
        for (Lit l : parts) {
            if (l == litFalse) return litFalse;
            if (l != litTrue) kept.push_back(l);
        }
        // The sorted, duplicate-free form makes the gate lookup independent of the order of the
        // parts, and puts opposite literals next to each other for the test below.
        std::sort(kept.begin(), kept.end());
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        for (std::size_t i = 0; i + 1 < kept.size(); ++i)
            if (kept[i + 1] == negate(kept[i])) return litFalse;
        if (kept.empty()) return litTrue;
        if (kept.size() == 1) return kept[0];
        auto found = gates_.find(kept);
        if (found != gates_.end()) return found->second;
        // The gate is equivalent to the conjunction in both directions, so it can be used under
        // negation too. For kept {4, 6} the clauses are -g | 4, -g | 6 and g | 5 | 7.
        const Lit g = 2 * fresh();
        std::vector<Lit> back{g};
        for (Lit l : kept) {
            clause({negate(g), l});
            back.push_back(negate(l));
        }
        clause(back);
        gates_.emplace(std::move(kept), g);
        return g;
    }

    // Goes through the negated conjunction, so both connectives share the same simplifications and
    // the same gates.
    Lit disjunction(std::vector<Lit> parts) {
        for (Lit& l : parts) l = negate(l);
        return negate(conjunction(std::move(parts)));
    }

    Lit equivalence(Lit a, Lit b) {
        if (a == b) return litTrue;
        if (a == negate(b)) return litFalse;
        if (a == litTrue) return b;
        if (a == litFalse) return negate(b);
        if (b == litTrue) return a;
        if (b == litFalse) return negate(a);
        // The first two clauses make g imply that a and b agree; the last two make g true whenever
        // they do.
        const Lit g = 2 * fresh();
        clause({negate(g), negate(a), b});
        clause({negate(g), a, negate(b)});
        clause({g, a, b});
        clause({g, negate(a), negate(b)});
        return g;
    }

    Lit formula(const Formula& f) {
        switch (f.kind) {
        case Kind::True: return litTrue;
        case Kind::False: return litFalse;
        case Kind::Pred: {
            std::vector<int> args;
            for (const Term& a : f.args) args.push_back(term(a));
            const int base = predicateBase_[static_cast<std::size_t>(f.symbol)];
            return lookup(args, [&](std::uint64_t k) { return 2 * (base + static_cast<int>(k)); });
        }
        case Kind::Eq: {
            const int left = term(f.args[0]), right = term(f.args[1]);
            if (left == right) return litTrue;
            // Two different elements are never equal, since the domain's elements are distinct by
            // definition.
            if (left < n_ && right < n_) return litFalse;
            // Each side has exactly one value, so they are equal when some element is the value of
            // both. Against an element the constants collapse this: with size 3, t = 2 reduces to
            // t's own literal for 2, with no gate.
            std::vector<Lit> same;
            for (int e = 0; e < n_; ++e)
                same.push_back(conjunction({values_[static_cast<std::size_t>(left)][static_cast<std::size_t>(e)],
                                            values_[static_cast<std::size_t>(right)][static_cast<std::size_t>(e)]}));
            return disjunction(same);
        }
        case Kind::Not: return negate(formula(f.sub[0]));
        case Kind::And: {
            const Lit a = formula(f.sub[0]);
            return conjunction({a, formula(f.sub[1])});
        }
        case Kind::Or: {
            const Lit a = formula(f.sub[0]);
            return disjunction({a, formula(f.sub[1])});
        }
        case Kind::Imp: {
            const Lit a = formula(f.sub[0]);
            return disjunction({negate(a), formula(f.sub[1])});
        }
        case Kind::Iff: {
            const Lit a = formula(f.sub[0]);
            return equivalence(a, formula(f.sub[1]));
        }
        case Kind::All:
        case Kind::Exists: {
            std::vector<Lit> parts;
            // A quantifier expands into one copy of its body per element. The slot is restored
            // afterwards so that the surrounding formula sees its own binding again.
            const int saved = env_[f.slot];
            for (int e = 0; e < n_; ++e) {
                env_[f.slot] = e;
                parts.push_back(formula(f.sub[0]));
            }
            env_[f.slot] = saved;
            return f.kind == Kind::All ? conjunction(std::move(parts)) : disjunction(std::move(parts));
        }
        }
        return litFalse;
    }

    Solver& s_;
    const Theory& theory_;
    const int n_;
    const std::uint64_t budget_;
    const std::chrono::steady_clock::time_point deadline_;
    std::uint64_t spent_ = 0, vars_ = 0, clauses_ = 0;
    std::vector<int> functionBase_, predicateBase_;
    std::vector<std::vector<Lit>> values_;          // By ground term id.
    std::map<std::vector<int>, int> terms_;         // Symbol and argument ids to the term's id.
    std::map<std::vector<Lit>, Lit> gates_;         // The literals of a conjunction to its gate.
    // The element currently bound to each variable slot, shared by instances and the quantifiers
    // in formula.
    std::vector<int> env_;
};

}  // namespace

// Looks for a structure of exactly this size that satisfies every assumption and falsifies every
// goal. Model and NoModel are given only when the search finishes; any limit reached on the way
// gives Undecided.
Decision decide(const Theory& theory, std::int64_t size, const Budget& budget) {
    // The elements' own values take size * size literals.
    if (size < 1 || size > 100'000 || static_cast<std::uint64_t>(size * size) > budget.literals) return Decision::Undecided;
    try {
        Solver solver;
        Encoder encoder(solver, theory, size, budget);
        // Each instance is asserted as a unit. An instance that simplifies to true is dropped by
        // the solver, and one that simplifies to false makes the formula unsatisfiable at once.
        for (const Clause& c : theory.assumptions) encoder.instances(c, [&](Lit l) { encoder.clause({l}); });
        for (const Clause& c : theory.goals) {
            // One clause per goal. If all instances simplify to true, every literal here is the
            // constant false and the result is NoModel.
            std::vector<Lit> failing;   // Some instance of the goal is false.
            encoder.instances(c, [&](Lit l) { failing.push_back(negate(l)); });
            encoder.clause(failing);
        }
        switch (solver.solve(budget.conflicts, budget.deadline)) {
        case Solver::Result::Unsat: return Decision::NoModel;
        case Solver::Result::Sat: return Decision::Model;
        case Solver::Result::Unknown: return Decision::Undecided;
        }
    } catch (const OutOfBudget&) {
    }
    return Decision::Undecided;
}

}  // namespace mace4
