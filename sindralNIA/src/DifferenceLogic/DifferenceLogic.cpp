/*
 * Decides sets of difference constraints x - y <= k by keeping each one as an edge from x to y
 * with weight k, where a cycle of negative weight is a conflict. Atoms are first turned into
 * literals, then initializeAfterParsing sizes the graph, and after that literals can be queued
 * with setTrue. checkConsistency turns queued literals into edges and repairs a potential per
 * variable; theoryPropagate then looks around new edges for implied literals, and explain finds
 * the path behind one. The potentials show consistency, keep the Dijkstra costs non-negative and
 * yield the model. backtrack unwinds all this from trails.
 */
#include "sindral/DifferenceLogic/DifferenceLogic.hpp"
#include "sindral/Terms/StackGuard.hpp"

#include "sindral/Terms/TermsDB.hpp"

#include <iostream>
#include <sstream>
#include <stdexcept>

namespace sindral {

namespace dl {

// ---- Atom table --------------------------------------------------------------------------------

template <typename Number>
int Atom2IntCodifier<Number>::codifyAtom(const Atom<Number>& a, int code) {
    // The sum is taken in unsigned arithmetic, where overflow wraps instead of being undefined.
    // Read back as a signed value, the remainder can be negative, so its sign is dropped before it
    // picks a bucket.
    uint32_t h = static_cast<uint32_t>(a.first) + static_cast<uint32_t>(a.second) + static_cast<uint32_t>(a.bound.hashPart());
    int32_t r = static_cast<int32_t>(h) % numBuckets;
    std::vector<Entry>& bucket = buckets[static_cast<size_t>(r < 0 ? -r : r)];
    // A known atom keeps its first code, sign included, and the code passed in is dropped. Callers
    // must go on with the returned value: an atom stored under 7 and asked for again with 9 gives
    // 7.
    for (const Entry& e : bucket)
        if (e.atom.first == a.first && e.atom.second == a.second && e.atom.bound == a.bound) return e.code;
    bucket.push_back({a, code});
    // Both tables are indexed by the absolute value of the code; the sign survives only in
    // negated. Code -7 fills slot 7 with negated set to 1, meaning the stored inequality holds
    // when variable 7 is false.
    size_t index = static_cast<size_t>(code < 0 ? -code : code);
    if (atoms.size() <= index) {
        atoms.resize(index + 1);
        negated.resize(index + 1, 0);
    }
    atoms[index] = a;
    negated[index] = code < 0 ? 1 : 0;
    return code;
}

template <typename Number>
void Atom2IntCodifier<Number>::reset() {
    for (auto& b : buckets) b.clear();
    atoms.clear();
    negated.clear();
}

// ---- Repair heap -------------------------------------------------------------------------------

template <typename Number>
Heap<Number>::Heap(int capacity_) : capacity(capacity_), heap(1), entries(static_cast<size_t>(capacity_) + 1, {0, Number()}) {}

// A max-heap filled from slot 1, so the parent of a slot is slot / 2. Each swap also rewrites the
// slot number that entries keeps for the displaced node; the climbing node gets its own once it
// has stopped.
template <typename Number>
void Heap<Number>::moveUp(size_t slot) {
    while (slot > 1 && heap[slot / 2].second < heap[slot].second) {
        std::swap(heap[slot / 2], heap[slot]);
        entries[static_cast<size_t>(heap[slot].first)].first = static_cast<int>(slot);
        slot /= 2;
    }
    entries[static_cast<size_t>(heap[slot].first)].first = static_cast<int>(slot);
}

template <typename Number>
void Heap<Number>::moveDown(size_t slot) {
    for (;;) {
        size_t left = 2 * slot, right = left + 1, best = left;
        if (left >= heap.size()) break;
        if (right < heap.size() && heap[left].second < heap[right].second) best = right;
        if (!(heap[slot].second < heap[best].second)) break;
        std::swap(heap[slot], heap[best]);
        entries[static_cast<size_t>(heap[slot].first)].first = static_cast<int>(slot);
        slot = best;
    }
    entries[static_cast<size_t>(heap[slot].first)].first = static_cast<int>(slot);
}

template <typename Number>
void Heap<Number>::insertElement(int node, const Number& key) {
    heap.emplace_back(node, key);
    entries[static_cast<size_t>(node)] = {static_cast<int>(heap.size() - 1), key};
    moveUp(heap.size() - 1);
}

// Slot number 0 in entries means the node is not in the heap. An absent node enters only with a
// key above zero, a present one changes only for a larger key. addLiteral relies on the result:
// true means this edge now asks for the largest decrease of the node and becomes its predecessor.
template <typename Number>
bool Heap<Number>::increaseKey(int node, const Number& key) {
    auto& e = entries[static_cast<size_t>(node)];
    if (e.first == 0) {
        if (!(Number() < key)) return false;
        insertElement(node, key);
        return true;
    }
    if (!(e.second < key)) return false;
    e.second = key;
    heap[static_cast<size_t>(e.first)].second = key;
    moveUp(static_cast<size_t>(e.first));
    return true;
}

// Takes out a node from any slot, but the node must be in the heap. The last entry fills the gap;
// coming from another branch it can be larger than its new parent, so it may have to move up
// rather than down.
template <typename Number>
void Heap<Number>::removeFromHeap(int node) {
    size_t slot = static_cast<size_t>(entries[static_cast<size_t>(node)].first);
    entries[static_cast<size_t>(node)].first = 0;
    size_t last = heap.size() - 1;
    if (slot != last) {
        heap[slot] = heap[last];
        heap.pop_back();
        entries[static_cast<size_t>(heap[slot].first)].first = static_cast<int>(slot);
        if (slot > 1 && heap[slot / 2].second < heap[slot].second) moveUp(slot);
        else moveDown(slot);
    } else {
        heap.pop_back();
    }
}

// ---- Distances and the Dijkstra heap -----------------------------------------------------------

template <typename D>
D& Distances<D>::operator[](int v) {
    // An entry without the current stamp is left over from an earlier search and is put back to
    // the default before it is handed out. The stamp is not changed, so reading alone does not
    // make an entry current.
    size_t i = static_cast<size_t>(v);
    if (stamps[i] != epoch) entries[i] = D();
    return entries[i];
}

// Raising the epoch makes the whole table stale without touching it. When the counter has reached
// 100000 the stamps go to 0 and the epoch to 1, so no old stamp can match a reused epoch number.
template <typename D>
void Distances<D>::newEpoch() {
    if (epoch == 100000) {
        epoch = 1;
        std::fill(stamps.begin(), stamps.end(), 0);
    } else {
        ++epoch;
    }
}

// A min-heap of bare nodes whose keys are read from the distance table of the running search. A
// distance must therefore be stored before decreaseKey is called for its node, or the node would
// be placed by its old key.
template <typename D>
void DijkstraHeap<D>::moveUp(size_t slot) {
    Distances<D>& d = *distances;
    while (slot > 1 && d[heap[slot]] < d[heap[slot / 2]]) {
        std::swap(heap[slot / 2], heap[slot]);
        position[static_cast<size_t>(heap[slot])] = static_cast<int32_t>(slot);
        slot /= 2;
    }
    position[static_cast<size_t>(heap[slot])] = static_cast<int32_t>(slot);
}

template <typename D>
void DijkstraHeap<D>::insertElement(int node) {
    heap.push_back(node);
    moveUp(heap.size() - 1);
}

// Position 0 means not queued, so one call serves both a node reached for the first time and a
// queued node whose distance became smaller.
template <typename D>
void DijkstraHeap<D>::decreaseKey(int node) {
    size_t p = static_cast<size_t>(position[static_cast<size_t>(node)]);
    if (p == 0) insertElement(node);
    else moveUp(p);
}

// The gap is refilled at slot 1 whatever the argument is, so the node passed must be the one at
// the top. If it was the only one queued, just the unused slot 0 remains after the pop and there
// is nothing to sift.
template <typename D>
void DijkstraHeap<D>::remove(int node) {
    Distances<D>& d = *distances;
    position[static_cast<size_t>(node)] = 0;
    int last = heap.back();
    heap.pop_back();
    if (heap.size() <= 1) return;
    size_t slot = 1;
    heap[1] = last;
    for (;;) {
        size_t left = 2 * slot, right = left + 1, best = left;
        if (left >= heap.size()) break;
        if (right < heap.size() && d[heap[right]] < d[heap[left]]) best = right;
        if (!(d[heap[best]] < d[heap[slot]])) break;
        std::swap(heap[slot], heap[best]);
        position[static_cast<size_t>(heap[slot])] = static_cast<int32_t>(slot);
        slot = best;
    }
    position[static_cast<size_t>(heap[slot])] = static_cast<int32_t>(slot);
}

// A search can stop with nodes still queued. Only their positions need clearing, so the cost
// depends on what is left over and not on the number of variables.
template <typename D>
void DijkstraHeap<D>::makeEmpty() {
    for (size_t i = 1; i < heap.size(); ++i) position[static_cast<size_t>(heap[i])] = 0;
    heap.resize(1);
}

}  // namespace dl

// ---- Atoms -------------------------------------------------------------------------------------

template <typename Number>
solver_DL<Number>::solver_DL() { reset(); }

template <typename Number>
solver_DL<Number>::~solver_DL() = default;

// Gives the bound of the opposite inequality: x - y <= c fails exactly when y - x < -c. Over the
// integers that is y - x <= -c - 1, so 5 gives -6, and -6 gives 5 again. Otherwise the strictness
// is carried by delta, one step below -c.
template <typename Number>
Number solver_DL<Number>::complementBound(const Number& c) const {
    if (isInteger) return Number(-c).minusValue(1);
    Number r = -c;
    r.delta -= 1;
    return r;
}

// Atoms and edges know only <=, so a strict x - y < k needs a lower bound: over the integers 5
// becomes 4, otherwise delta marks a value just under k.
template <typename Number>
Number solver_DL<Number>::nonStrict(const Number& k) const {
    if (isInteger) return k.minusValue(isInteger);
    Number r = k;
    r.delta -= 1;
    return r;
}

namespace {

// Evaluates a constant term recursively as an exact rational, so (/ (- 7) 2) gives -7/2. A term
// that is neither a handled operator nor a numeral throws std::invalid_argument, which readAtom
// and abstractLiteral let through to their caller.
mpq_class constantValue(TermsDB& db, Term t) {
    guardStack();
    const std::string& name = db.topSymbol(t);
    int code = db.codeTopSymbol(t);
    if (code == sym::UMinus && db.arity(t) == 1) return -constantValue(db, db.ithChild(t, 0));
    if (code == sym::Plus && db.arity(t) >= 2) return constantValue(db, db.ithChild(t, 0)) + constantValue(db, db.ithChild(t, 1));
    if (code == sym::Div && db.arity(t) >= 2) {
        mpq_class d = constantValue(db, db.ithChild(t, 1));
        // Division by zero has no value; the atom cannot be read.
        if (d == 0) throw std::invalid_argument("division by zero");
        return constantValue(db, db.ithChild(t, 0)) / d;
    }
    mpz_class z;
    if (db.arity(t) != 0 || !TermsDB::isNumeral(name) || z.set_str(name, 10) != 0) throw std::invalid_argument("mpz_set_str");
    return mpq_class(z);
}

// The rational constant of an atom: the value of B divided by n.
struct ReadAtom {
    int x = 0, y = 0;
    mpq_class k;
};

// Rounds towards minus infinity, also below zero: -5/2 becomes -3. Truncation would give -2 and
// turn x - y <= -5/2 into a weaker constraint.
mpq_class floorOf(const mpq_class& q) {
    mpz_class f;
    mpz_fdiv_q(f.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    return mpq_class(f);
}

mpq_class ceilOf(const mpq_class& q) {
    mpz_class f;
    mpz_cdiv_q(f.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    return mpq_class(f);
}

}  // namespace

template <typename Number>
Number solver_DL<Number>::extractNumber(TermsDB& db, Term t) {
    mpq_class q = constantValue(db, t);
    if (!Number::fits(q)) {
        std::cout << "Error in NumberDL(mpq_class& rat)" << std::endl;
        throw std::invalid_argument("constant outside the range of the difference-logic numbers");
    }
    return Number::fromRational(q, 0);
}

// Codes the variables as it meets them and raises maxVar, which later sizes the graph. An
// unsuitable shape gives false, an unreadable constant an exception.
template <typename Number>
bool solver_DL<Number>::readAtom(TermsDB& db, Term atom, int& x, int& y, mpq_class& k) {
    if (db.arity(atom) != 2) return false;
    Term A = db.ithChild(atom, 0), B = db.ithChild(atom, 1);
    if (db.arity(A) == 0) {
        // (< x y) reads as x - y < 0.
        x = varCodifier.codify(db.topSymbol(A));
        y = varCodifier.codify(db.topSymbol(B));
        k = 0;
    } else if (db.arity(A) >= 2) {
        // The operator of A is not looked at: (<= (- x y) 5) and (<= (- (+ x x) (+ y y)) 10) both
        // read x, y and 5.
        Term A0 = db.ithChild(A, 0), A1 = db.ithChild(A, 1);
        int n = 1;
        if (db.arity(A0) == 0) {
            x = varCodifier.codify(db.topSymbol(A0));
            y = varCodifier.codify(db.topSymbol(A1));
        } else {
            // A nested operand counts as one variable repeated, and its number of children is the
            // common factor by which the constant is divided below.
            n = db.arity(A0);
            x = varCodifier.codify(db.topSymbol(db.ithChild(A0, 0)));
            y = varCodifier.codify(db.topSymbol(db.arity(A1) > 0 ? db.ithChild(A1, 0) : A1));
        }
        k = constantValue(db, B) / n;
    } else {
        return false;
    }
    if (x > maxVar) maxVar = x;
    if (y > maxVar) maxVar = y;
    return true;
}

template <typename Number>
void solver_DL<Number>::computeTerms(TermsDB& db, Term atom, int& x, Number& k, int& y) {
    mpq_class q;
    if (!readAtom(db, atom, x, y, q)) throw std::invalid_argument("not a difference atom: " + db.term2string(atom));
    if (!Number::fits(q)) {
        std::cout << "Error in NumberDL(mpq_class& rat)" << std::endl;
        throw std::invalid_argument("constant outside the range of the difference-logic numbers");
    }
    k = Number::fromRational(q, 0);
}

template <typename Number>
Lit solver_DL<Number>::abstractLiteral(TermsDB& db, Term atom, int v) {
    int code = db.codeTopSymbol(atom);
    int x = 0, y = 0;
    mpq_class k;
    bool comparison = code == sym::Lt || code == sym::Le || code == sym::Gt || code == sym::Ge;
    // The names are coded whatever the operator; an atom of another kind is refused after.
    if (!readAtom(db, atom, x, y, k) || !comparison) {
        std::cout << "Error abstracting " << db.term2string(atom) << std::endl;
        return 0;
    }
    if (isInteger && k.get_den() != 1) {
        // Over the integers x - y < 5/2 is x - y <= 2 and x - y > 5/2 is x - y >= 3.
        bool upper = code == sym::Lt || code == sym::Le;
        code = upper ? sym::Le : sym::Ge;
        k = upper ? floorOf(k) : ceilOf(k);
    }
    // The range is tested after rounding, on the bound that will really be stored. Literal 0 tells
    // the caller that the atom was refused.
    if (!Number::fits(k)) {
        std::cout << "Error in NumberDL(mpq_class& rat)" << std::endl;
        return 0;
    }
    Number bound = Number::fromRational(k, 0);
    Lit l = 0;
    switch (code) {
        case sym::Lt: l = codifyLess(x, y, bound, v); break;
        case sym::Le: l = codifyLessEqual(x, y, bound, v); break;
        case sym::Gt: l = codifyGreater(x, y, bound, v); break;
        default:      l = codifyGreaterEqual(x, y, bound, v); break;
    }
    // The variable is taken from the returned literal, not from v: a repeated atom answers with
    // its earlier variable, and an atom with x equal to y with variable 1.
    if (static_cast<int>(litVar(l)) > maxAtomVar) maxAtomVar = static_cast<int>(litVar(l));
    return l;
}

// Registers first - second <= bound and returns the literal that states it: 2v + 1 if the atom
// holds when v is true, 2v if it holds when v is false. With v = 7 that is 15 or, for positive
// false, 14.
template <typename Number>
Lit solver_DL<Number>::codify(int first, int second, const Number& bound, bool positive, int v) {
    int c = atomCodifier.codifyAtom(Atom{first, second, bound}, positive ? v : -v);
    Lit atomLit = c >= 0 ? 2 * c + 1 : -2 * c;
    addToLiterals(first, second, bound, atomLit);
    return atomLit;
}

// Atoms are stored with the smaller variable code first, so with x > y the opposite, y - x <= -k,
// is stored instead and its literal negated. For x = 2, y = 1, k = 5, v = 7 the table gets (1, 2,
// -5) under code -7, codify returns 14 and the caller gets 15. With x equal to y the atom is a
// constant: literal 3 stands for true and 2 for false.
template <typename Number>
Lit solver_DL<Number>::codifyLess(int x, int y, Number& k, int v) {
    if (x == y) return Number() < k ? 3 : 2;
    if (x < y) return codify(x, y, nonStrict(k), true, v);
    return negLit(codify(y, x, -k, false, v));
}

template <typename Number>
Lit solver_DL<Number>::codifyLessEqual(int x, int y, Number& k, int v) {
    if (x == y) return k < Number() ? 2 : 3;
    if (x < y) return codify(x, y, k, true, v);
    return negLit(codify(y, x, complementBound(k), false, v));
}

template <typename Number>
Lit solver_DL<Number>::codifyGreater(int x, int y, Number& k, int v) {
    if (x == y) return k < Number() ? 3 : 2;
    if (x < y) return negLit(codify(x, y, k, false, v));
    return codify(y, x, complementBound(k), true, v);
}

// The fixed variable order lets mirrored atoms share one entry: for codes 1 and 2, 2 - 1 >= -5 is
// stored as (1, 2, 5), just as 1 - 2 <= 5 is. Without it the two would get unrelated SAT
// variables.
template <typename Number>
Lit solver_DL<Number>::codifyGreaterEqual(int x, int y, Number& k, int v) {
    if (x == y) return Number() < k ? 2 : 3;
    if (x < y) return negLit(codify(x, y, nonStrict(k), false, v));
    return codify(y, x, -k, true, v);
}

// Files both polarities of an atom under both of their end points, as a - b <= c and as b - a <=
// n. computeConsequences can then list the literals that start or end at a node, whichever side it
// chooses to scan.
template <typename Number>
void solver_DL<Number>::addToLiterals(int a, int b, const Number& c, Lit lit) {
    size_t need = static_cast<size_t>(std::max(a, b)) + 1;
    if (literalsFrom.size() < need) {
        literalsFrom.resize(need);
        literalsTo.resize(need);
    }
    Number n = complementBound(c);
    literalsFrom[static_cast<size_t>(a)].push_back({b, c, lit});
    literalsTo[static_cast<size_t>(b)].push_back({a, c, lit});
    literalsFrom[static_cast<size_t>(b)].push_back({a, n, negLit(lit)});
    literalsTo[static_cast<size_t>(a)].push_back({b, n, negLit(lit)});
}

// The stored inequality applies when the sign of the literal agrees with the sign of the code;
// otherwise its complement does. For (1, 2, -5) under code -7, literal 14 gives 1 - 2 <= -5 and,
// over the integers, literal 15 gives 2 - 1 <= 4.
template <typename Number>
void solver_DL<Number>::decodifyLiteral(Lit l, int& first, int& second, Number& bound) const {
    int v = static_cast<int>(litVar(l));
    const Atom& A = atomCodifier.atomOf(v);
    if (litSign(l) != atomCodifier.isNegated(v)) {
        first = A.first;
        second = A.second;
        bound = A.bound;
    } else {
        first = A.second;
        second = A.first;
        bound = complementBound(A.bound);
    }
}

// ---- Life cycle --------------------------------------------------------------------------------

template <typename Number>
void solver_DL<Number>::initializeAfterParsing() {
    // Must run after the last atom has been abstracted, since maxVar and maxAtomVar fix the array
    // sizes here. Index 0 of the per-variable arrays is spare, because code 0 stands for no
    // variable.
    int n = maxVar;
    relaxHeap = std::make_unique<dl::Heap<Number>>(n + 1);
    relevanceHeap = std::make_unique<dl::DijkstraHeap<dl::RelevanceDistance<Number>>>(n + 2);
    explainHeap = std::make_unique<dl::DijkstraHeap<dl::DefaultDistance<Number>>>(n + 2);
    distFrom = std::make_unique<dl::Distances<dl::RelevanceDistance<Number>>>(n + 2);
    distTo = std::make_unique<dl::Distances<dl::RelevanceDistance<Number>>>(n + 2);
    distExplain = std::make_unique<dl::Distances<dl::DefaultDistance<Number>>>(n + 2);
    edgesFrom.assign(static_cast<size_t>(n) + 1, {});
    edgesTo.assign(static_cast<size_t>(n) + 1, {});
    predecessor.assign(static_cast<size_t>(n) + 1, {0, 0});
    // With no edges, zero for every variable is a valid start. From then on pi(y) <= pi(x) + k
    // must hold for each accepted edge from x to y with bound k.
    potential.assign(static_cast<size_t>(n) + 1, {0, Number()});
    // Every variable has its two literal lists, also one that only an atom of no list named.
    if (literalsFrom.size() < static_cast<size_t>(n) + 1) {
        literalsFrom.resize(static_cast<size_t>(n) + 1);
        literalsTo.resize(static_cast<size_t>(n) + 1);
    }
    atomState.assign(static_cast<size_t>(maxAtomVar) + 1, -2);
    atomPolarity.assign(static_cast<size_t>(maxAtomVar) + 1, 0);
}

template <typename Number>
void solver_DL<Number>::reset() {
    varCodifier = String2IntCodifier();
    atomCodifier.reset();
    maxVar = numAsserted = maxAtomVar = 0;
    literalsFrom.clear();
    literalsTo.clear();
    edgesFrom.clear();
    edgesTo.clear();
    relaxHeap.reset();
    relevanceHeap.reset();
    explainHeap.reset();
    distFrom.reset();
    distTo.reset();
    distExplain.reset();
    predecessor.clear();
    potential.clear();
    potentialEpoch = 0;
    potentialUndo.clear();
    conflictLits.clear();
    // The result lists hold a dummy 0 at index 0, so their literals start at index 1 and size - 1
    // is their number.
    conflictLits.push(0);
    propagatedLits.clear();
    propagatedLits.push(0);
    explanationLits.clear();
    explanationLits.push(0);
    pending.clear();
    lastPropagated = lastChecked = -1;
    relevantFromNodes.clear();
    relevantToNodes.clear();
    relevantFromCost = relevantToCost = 0;
    atomState.clear();
    atomPolarity.clear();
    checkTrail.clear();
    edgeTrail.clear();
    impliedTrail.clear();
    // The bottom -1 ends the unwinding of the first propagation round in backtrack.
    impliedTrail.push(-1);
}

// ---- Queue protocol and consistency ------------------------------------------------------------

template <typename Number>
void solver_DL<Number>::setTrue(Lit l) {
    // States of an atom: -2 is unassigned, -3 is queued but not yet propagated, -1 is propagated
    // or found redundant, and a value from 1 up means implied by the first that many edges.
    size_t v = litVar(l);
    uint8_t polarity = litSign(l) ? 1 : 0;
    // A literal that is already set or implied with this polarity needs no edge, but a 0 still
    // takes its place, so the queue keeps one entry per call for backtrack to remove.
    if (atomState[v] == -2 || atomPolarity[v] != polarity) pending.push(l);
    else pending.push(0);
    if (atomState[v] == -2) {
        atomState[v] = -3;
        atomPolarity[v] = polarity;
    }
}

// Adds the edge and repairs the potentials, largest violation first. It returns false if the
// repair comes back to x with a violation still open, which means the new edge closes a negative
// cycle. The edge then stays in the lists and the changed potentials in potentialUndo;
// checkConsistency restores the potentials and backtrack removes the edge.
template <typename Number>
bool solver_DL<Number>::addLiteral(Lit lit) {
    int x, y;
    Number k;
    decodifyLiteral(lit, x, y, k);
    int n = ++numAsserted;
    // Before the counter is reused the old marks are cleared, or nodes settled long ago would look
    // settled in this repair and be skipped.
    if (potentialEpoch > 99999) {
        potentialEpoch = 1;
        for (auto& p : potential) p.first = 0;
    } else {
        ++potentialEpoch;
    }
    // Edges are appended with rising numbers, so each list is sorted by number. The searches
    // depend on this when they stop at the first edge numbered above f.
    edgesTo[static_cast<size_t>(y)].push_back({x, k, lit, n});
    edgeTrail.push(y);
    edgesFrom[static_cast<size_t>(x)].push_back({y, k, lit, n});
    edgeTrail.push(x);

    // The key is the amount by which the edge is violated. With both potentials 0 and k = -2 it is
    // 2, so pi(y) drops to -2 and the edge just holds; a key of zero or less needs no repair.
    if (relaxHeap->increaseKey(y, pi(y) - k - pi(x))) predecessor[static_cast<size_t>(y)] = {x, lit};
    bool ok = true;
    while (!relaxHeap->empty() && Number() < relaxHeap->topKey() && ok) {
        int u = relaxHeap->top();
        Number gamma = relaxHeap->topKey();
        relaxHeap->removeFromHeap(u);
        auto& pu = potential[static_cast<size_t>(u)];
        potentialUndo.emplace_back(u, pu.second);
        pu.second = pu.second - gamma;
        pu.first = potentialEpoch;
        ok = true;
        for (const auto& e : edgesFrom[static_cast<size_t>(u)]) {
            // A node already lowered in this repair is final, because nodes leave the heap in
            // order of the largest decrease.
            if (potential[static_cast<size_t>(e.node)].first == potentialEpoch) continue;
            Number gw = pi(e.node) - e.bound - pu.second;
            if (e.node == x && Number() < gw) ok = false;
            if (relaxHeap->increaseKey(e.node, gw)) predecessor[static_cast<size_t>(e.node)] = {u, e.lit};
        }
    }
    return ok;
}

template <typename Number>
int solver_DL<Number>::checkConsistency(bool) {
    if (lastChecked + 1 >= pending.size) return 0;
    for (int32_t i = lastChecked + 1; i < pending.size; ++i) {
        Lit e = pending[i];
        // Entry 3 marks the start of a decision level and is noted as 3 on checkTrail, where
        // backtrack counts it.
        if (e == 3) {
            ++lastChecked;
            checkTrail.push(3);
            continue;
        }
        // The trail entry comes before the edge is added, so backtrack also removes an edge that
        // led to a conflict.
        checkTrail.push(1);
        ++lastChecked;
        if (e == 0) continue;
        if (addLiteral(e)) {
            potentialUndo.clear();
            continue;
        }
        // The old potentials satisfied every earlier edge, so putting them back keeps the solver
        // usable after the conflict. The relaxation heap must be emptied too, since the next
        // repair expects to start with none queued.
        for (size_t j = potentialUndo.size(); j-- > 0;)
            potential[static_cast<size_t>(potentialUndo[j].first)].second = potentialUndo[j].second;
        potentialUndo.clear();
        while (!relaxHeap->empty()) relaxHeap->removeFromHeap(relaxHeap->top());
        conflictLits.clear();
        conflictLits.push(0);
        // Whichever way the new edge points, the first variable of its atom is one of its ends and
        // so lies on the cycle.
        int s = atomCodifier.atomOf(static_cast<int>(litVar(e))).first;
        // The predecessors from s run backwards along the negative cycle the new edge closed.
        int node = s;
        int steps = 0;
        do {
            const auto& p = predecessor[static_cast<size_t>(node)];
            conflictLits.push(p.second);
            node = p.first;
            if (++steps > maxVar + 1) throw std::logic_error("difference logic: conflict walk does not close");
        } while (node != s);
        // A negative result is a conflict, and its size is the number of literals on the cycle; 0
        // means consistent.
        return -(conflictLits.size - 1);
    }
    return 0;
}

// Undoes work until the given number of level marks has been removed: first the queue entries not
// yet checked, which left no edges, then checkTrail from its top. The edges leave in exactly the
// reverse order of their insertion, which is what makes the pop_back calls hit the right ones.
template <typename Number>
void solver_DL<Number>::backtrack(int levels) {
    if (levels <= 0) return;
    // A literal queued against the current polarity never owned the state, so removing it must not
    // unassign the atom.
    auto release = [&](Lit e) {
        size_t v = litVar(e);
        if (atomPolarity[v] == (litSign(e) ? 1 : 0)) atomState[v] = -2;
    };
    while (pending.size - 1 > lastChecked) {
        Lit e = pending.last();
        pending.pop();
        if (e == 3) {
            if (--levels == 0) return;
        } else if (e != 0) {
            release(e);
        }
    }
    while (checkTrail.size > 0) {
        int t = checkTrail.last();
        checkTrail.pop();
        if (t == 1) {
            Lit e = pending.last();
            pending.pop();
            --lastChecked;
            if (e == 0) continue;
            release(e);
            // addLiteral pushed y and then x, so they come back as x and then y.
            int x = edgeTrail.last();
            edgeTrail.pop();
            int y = edgeTrail.last();
            edgeTrail.pop();
            edgesFrom[static_cast<size_t>(x)].pop_back();
            edgesTo[static_cast<size_t>(y)].pop_back();
            --numAsserted;
        } else if (t == 2) {
            // A propagation round lies on the trail as 0, the propagated variables, the previous
            // lastPropagated and 2, so it is read in the opposite order. Its variables are still
            // asserted at this point and go back to -3; the literals it implied become unassigned,
            // down to the -1 that closed the round before.
            lastPropagated = checkTrail.last();
            checkTrail.pop();
            while (checkTrail.last() != 0) {
                atomState[static_cast<size_t>(checkTrail.last())] = -3;
                checkTrail.pop();
            }
            checkTrail.pop();
            impliedTrail.pop();
            while (impliedTrail.last() != -1) {
                atomState[static_cast<size_t>(impliedTrail.last())] = -2;
                impliedTrail.pop();
            }
        } else {
            pending.pop();
            --lastChecked;
            if (--levels == 0) return;
        }
    }
}

// ---- Propagation -------------------------------------------------------------------------------

template <typename Number>
int solver_DL<Number>::theoryPropagate(int) {
    propagatedLits.clear();
    propagatedLits.push(0);
    // f becomes the number of edges that earlier rounds have handled and then grows by one per
    // edge. With 10 edges asserted and 3 of them new it starts at 7, and the new ones are treated
    // at 8, 9 and 10. The count is right only once checkConsistency has taken in the whole queue.
    int f = numAsserted;
    for (int32_t i = lastPropagated + 1; i < pending.size; ++i)
        if (isEdgeEntry(pending[i])) --f;
    checkTrail.push(0);
    int old = lastPropagated;
    for (int32_t i = lastPropagated + 1; i < pending.size; ++i) {
        lastPropagated = i;
        Lit e = pending[i];
        if (!isEdgeEntry(e)) continue;
        ++f;
        size_t v = litVar(e);
        // An atom that an earlier edge of this round has implied is no longer at -3; its edge adds
        // no shorter path, so no search is made.
        if (atomState[v] != -3) continue;
        int x, y;
        Number k;
        decodifyLiteral(e, x, y, k);
        relevantFromCost = relevantToCost = 0;
        computeRelevantFrom(x, y, k, f);
        computeRelevantTo(x, y, k, f);
        computeConsequences(x, y, k, f);
        checkTrail.push(static_cast<int32_t>(v));
        atomPolarity[v] = litSign(e) ? 1 : 0;
        atomState[v] = -1;
    }
    checkTrail.push(old);
    checkTrail.push(2);
    impliedTrail.push(-1);
    return propagatedLits.size - 1;
}

// Runs Dijkstra from x over the first f edges and collects the relevant nodes, those whose
// shortest path begins with the step to y. Costs are e.bound + pi(from) - pi(to), which the
// potentials keep non-negative.
template <typename Number>
void solver_DL<Number>::computeRelevantFrom(int x, int y, Number&, int f) {
    using RD = dl::RelevanceDistance<Number>;
    auto& dist = *distFrom;
    dist.newEpoch();
    relevanceHeap->setDistances(&dist);
    relevanceHeap->makeEmpty();
    relevantFromNodes.clear();
    for (const auto& e : edgesFrom[static_cast<size_t>(x)]) {
        if (e.number > f) break;
        RD cand{e.bound + pi(x) - pi(e.node), e.node == y};
        if (cand < dist[e.node]) {
            dist.set(e.node, cand);
            relevanceHeap->decreaseKey(e.node);
        }
    }
    // Counts the queued relevant nodes, at first just y. At zero no further node can become
    // relevant and the search ends early; the updates below adjust the count whenever a shorter
    // path changes a node's flag.
    int count = 1;
    while (!relevanceHeap->empty() && count > 0) {
        int u = relevanceHeap->top();
        relevanceHeap->remove(u);
        RD du = dist[u];
        if (du.relevant) {
            --count;
            relevantFromCost += static_cast<int32_t>(literalsFrom[static_cast<size_t>(u)].size());
            relevantFromNodes.push_back(u);
        }
        for (const auto& e : edgesFrom[static_cast<size_t>(u)]) {
            if (e.number > f) break;
            if (e.node == x) continue;
            RD cand{du.dist + e.bound + pi(u) - pi(e.node), du.relevant};
            RD& dw = dist[e.node];
            if (cand < dw) {
                bool wRelevant = dist.upToDate(e.node) && dw.relevant;
                if (du.relevant && !wRelevant) ++count;
                else if (!du.relevant && wRelevant) --count;
                dist.set(e.node, cand);
                relevanceHeap->decreaseKey(e.node);
            }
        }
    }
}

// The mirror image of computeRelevantFrom: it runs backwards from y and collects nodes whose
// shortest path to y ends with the step from x. It has its own distance table because
// computeConsequences reads both.
template <typename Number>
void solver_DL<Number>::computeRelevantTo(int x, int y, Number&, int f) {
    using RD = dl::RelevanceDistance<Number>;
    auto& dist = *distTo;
    dist.newEpoch();
    relevanceHeap->setDistances(&dist);
    relevanceHeap->makeEmpty();
    relevantToNodes.clear();
    for (const auto& e : edgesTo[static_cast<size_t>(y)]) {
        if (e.number > f) break;
        RD cand{e.bound + pi(e.node) - pi(y), e.node == x};
        if (cand < dist[e.node]) {
            dist.set(e.node, cand);
            relevanceHeap->decreaseKey(e.node);
        }
    }
    int count = 1;
    while (!relevanceHeap->empty() && count > 0) {
        int v = relevanceHeap->top();
        relevanceHeap->remove(v);
        RD dv = dist[v];
        if (dv.relevant) {
            --count;
            relevantToCost += static_cast<int32_t>(literalsTo[static_cast<size_t>(v)].size());
            relevantToNodes.push_back(v);
        }
        for (const auto& e : edgesTo[static_cast<size_t>(v)]) {
            if (e.number > f) break;
            if (e.node == y) continue;
            RD cand{dv.dist + e.bound + pi(e.node) - pi(v), dv.relevant};
            RD& du = dist[e.node];
            if (cand < du) {
                bool uRelevant = dist.upToDate(e.node) && du.relevant;
                if (dv.relevant && !uRelevant) ++count;
                else if (!dv.relevant && uRelevant) --count;
                dist.set(e.node, cand);
                relevanceHeap->decreaseKey(e.node);
            }
        }
    }
}

// An unassigned atom is recorded with f, so that explain can later restrict itself to the edges
// present now, and is reported to the engine. One that is queued but not yet propagated is only
// marked as redundant.
template <typename Number>
void solver_DL<Number>::implied(Lit lit, int f) {
    size_t v = litVar(lit);
    if (atomState[v] == -2) {
        atomState[v] = f;
        atomPolarity[v] = litSign(lit) ? 1 : 0;
        impliedTrail.push(static_cast<int32_t>(v));
        propagatedLits.push(lit);
    } else if (atomState[v] == -3) {
        atomState[v] = -1;
        atomPolarity[v] = litSign(lit) ? 1 : 0;
    }
}

template <typename Number>
void solver_DL<Number>::computeConsequences(int x, int y, Number& k, int f) {
    // A path over the new edge is pieced together from both searches, which each count that edge,
    // so base subtracts k once and undoes the shift by potentials. With potentials 0 and edges v
    // to x of 2, x to y of 3 and y to u of 1, the distances are 5 and 4 and B = 4 - 3 + 5 = 6: v -
    // u <= 6 is implied, v - u <= 5 is not.
    Number base = pi(y) - pi(x) - k;
    auto skipState = [&](Lit lit) { return atomState[litVar(lit)] >= -1; };
    // Either end can drive the scan, so the side with fewer literals in its lists is taken.
    if (relevantFromCost < relevantToCost) {
        auto& to = *distTo;
        for (int u : relevantFromNodes) {
            Number A = (*distFrom)[u].dist + pi(u) + base;
            for (const auto& e : literalsTo[static_cast<size_t>(u)]) {
                if (skipState(e.lit)) continue;
                if (!to.upToDate(e.node)) { to[e.node]; continue; }
                const auto& da = to[e.node];
                if (!da.relevant) continue;
                Number B = A + da.dist - pi(e.node);
                if (e.bound < B) continue;
                implied(e.lit, f);
            }
        }
    } else {
        auto& from = *distFrom;
        for (int v : relevantToNodes) {
            Number A = (*distTo)[v].dist - pi(v) + base;
            for (const auto& e : literalsFrom[static_cast<size_t>(v)]) {
                if (skipState(e.lit)) continue;
                if (!from.upToDate(e.node)) { from[e.node]; continue; }
                const auto& db = from[e.node];
                if (!db.relevant) continue;
                Number B = A + db.dist + pi(e.node);
                if (e.bound < B) continue;
                implied(e.lit, f);
            }
        }
    }
}

template <typename Number>
int solver_DL<Number>::explain(Lit lit) {
    using DD = dl::DefaultDistance<Number>;
    // Only a literal that this solver implied has a state of 1 or more, and that state is the edge
    // count for the search.
    size_t var = litVar(lit);
    if (var >= atomState.size() || atomState[var] < 1 || atomPolarity[var] != (litSign(lit) ? 1 : 0))
        throw std::logic_error("difference logic: explanation asked for a literal the solver has not implied");
    explanationLits.clear();
    explanationLits.push(0);
    int x, y;
    Number k;
    decodifyLiteral(lit, x, y, k);
    // Edges numbered above f came after the implication; using one could explain the literal by
    // something asserted later. The current potentials satisfy the older edges as well, so
    // Dijkstra's costs stay non-negative.
    int f = atomState[var];
    auto& dist = *distExplain;
    dist.newEpoch();
    explainHeap->setDistances(&dist);
    explainHeap->makeEmpty();
    dist.set(x, DD{Number(), false});
    explainHeap->decreaseKey(x);
    for (;;) {
        if (explainHeap->empty())
            throw std::logic_error("difference logic: no path explains an implied literal");
        int u = explainHeap->top();
        explainHeap->remove(u);
        if (u == y) break;
        Number du = dist[u].dist;
        for (const auto& e : edgesFrom[static_cast<size_t>(u)]) {
            if (e.number > f) break;
            DD cand{du + e.bound + pi(u) - pi(e.node), false};
            bool better = !dist.upToDate(e.node) || dist[e.node].infinite || cand < dist[e.node];
            if (!better) continue;
            predecessor[static_cast<size_t>(e.node)] = {u, e.lit};
            dist.set(e.node, cand);
            explainHeap->decreaseKey(e.node);
        }
    }
    // The predecessors lead from y back to x, and the literals of these edges together imply the
    // one asked about.
    for (int node = y; node != x;) {
        const auto& p = predecessor[static_cast<size_t>(node)];
        explanationLits.push(p.second);
        node = p.first;
    }
    return explanationLits.size - 1;
}

// ---- Models ------------------------------------------------------------------------------------

template <typename Number>
Number solver_DL<Number>::valueOf(const std::string& name) const {
    // The negated potentials satisfy every edge, since pi(y) - pi(x) <= k is x - y <= k for values
    // -pi. Adding pi(z) shifts them all equally, which keeps the differences and gives the zero
    // variable the value 0. An unknown name gets the default number.
    int v = varCodifier.isCodified(name);
    if (v == 0 || static_cast<size_t>(v) >= potential.size()) return Number();
    Number r = -pi(v);
    int z = artificialZero.empty() ? 0 : varCodifier.isCodified(artificialZero);
    if (z != 0 && static_cast<size_t>(z) < potential.size()) r = r + pi(z);
    return r;
}

template <typename Number>
Number solver_DL<Number>::value(const std::string& name, TermsDB&) { return valueOf(name); }

template <typename Number>
std::string solver_DL<Number>::value(const std::string& name) {
    std::ostringstream out;
    out << valueOf(name);
    return out.str();
}

// The member definitions are in this source file, so each number type the solver is used with
// needs an instantiation here.
template class solver_DL<NumberDL>;
template class solver_DL<NumberDLPrec>;

}  // namespace sindral
