#pragma once
// The difference-logic theory solver: conjunctions of x - y <= k over integer or real variables.
// Asserted constraints are edges of a graph; a potential function pi with pi(b) - pi(a) <= c for
// every edge a - b <= c proves the graph free of negative cycles, and -pi is a model. A new edge
// that breaks the potentials is repaired by lowering potentials along shortest paths; reaching the
// new edge's source closes a negative cycle, whose literals are the conflict. After a consistent
// check, two Dijkstra searches over reduced costs find the variables whose shortest paths now run
// through the new edge, and only atoms between those are scanned for implied literals; an implied
// literal is explained by a shortest path among the edges asserted when it was implied.
//
// The engine hands the solver its assignments through a queue (`pending`): an atom literal, 0 for
// an assignment that needs no edge, 3 for the start of a decision level.

#include "sindral/DifferenceLogic/DifferenceLogicNumbers.hpp"
#include "sindral/SATEngine/SATSolverBasics.hpp"
#include "sindral/SATEngine/SATSolverTheory.hpp"
#include "sindral/Terms/String2IntCodifier.hpp"
#include "sindral/Terms/Term.hpp"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace sindral {

class TermsDB;

namespace dl {

// A normalised difference constraint first - second <= bound, first < second.
template <typename Number>
struct Atom {
    int32_t first = 0;
    int32_t second = 0;
    Number  bound;
};

// The atom table: code +v means variable v is true exactly when the atom holds, -v exactly when
// it does not.
template <typename Number>
class Atom2IntCodifier {
public:
    static constexpr int numBuckets = 16384;

    int  codifyAtom(const Atom<Number>& a, int code);      // The stored code, or code for a new atom.
    void reset();
    const Atom<Number>& atomOf(int v) const { return atoms[static_cast<size_t>(v)]; }
    bool isNegated(int v) const { return negated[static_cast<size_t>(v)] != 0; }
    bool knows(int v) const { return v >= 0 && static_cast<size_t>(v) < atoms.size(); }

private:
    struct Entry { Atom<Number> atom; int32_t code; };
    std::array<std::vector<Entry>, numBuckets> buckets;
    std::vector<Atom<Number>> atoms;
    std::vector<uint8_t>      negated;
};

// One atom literal in a per-variable list: the literal asserts (owner) - node <= bound in a
// `literalsFrom` list, node - (owner) <= bound in a `literalsTo` list.
template <typename Number>
struct edgeNode {
    int32_t node;
    Number  bound;
    Lit     lit;
};

// One asserted edge; `number` is its assertion number (1 for the first edge after reset).
template <typename Number>
struct edgeNodeNumber {
    int32_t node;
    Number  bound;
    Lit     lit;
    int32_t number;
};

// The max-heap of the potential repair, keyed by how much a variable must be lowered.
template <typename Number>
class Heap {
public:
    explicit Heap(int capacity);
    bool   increaseKey  (int node, const Number& key);     // Inserts only keys above 0; true when changed.
    void   removeFromHeap(int node);
    bool   empty        () const { return heap.size() <= 1; }
    int    top          () const { return heap[1].first; }
    const Number& topKey() const { return heap[1].second; }

private:
    int capacity;
    std::vector<std::pair<int, Number>> heap;               // Slot 0 unused.
    std::vector<std::pair<int, Number>> entries;            // (position, key) by variable.
    void insertElement(int node, const Number& key);
    void moveUp  (size_t slot);
    void moveDown(size_t slot);
};

// A distance of the relevance searches: does the shortest path found so far use the new edge?
template <typename Number>
struct RelevanceDistance {
    Number dist = Number::unreached();
    bool   relevant = false;
    bool operator<(const RelevanceDistance& o) const { return dist < o.dist; }
};

// A distance of the explanation search; infinite until reached.
template <typename Number>
struct DefaultDistance {
    Number dist;
    bool   infinite = true;
    bool operator<(const DefaultDistance& o) const {
        if (infinite) return false;
        return o.infinite || dist < o.dist;
    }
};

// A table of distances by variable, cleared in constant time by advancing an epoch.
template <typename D>
class Distances {
public:
    explicit Distances(int n = 0) : entries(static_cast<size_t>(n)), stamps(static_cast<size_t>(n), 0) {}
    D&   operator[](int v);                                 // An out-of-date entry reads as D's default.
    bool upToDate(int v) const { return stamps[static_cast<size_t>(v)] == epoch; }
    void set(int v, const D& d) { entries[static_cast<size_t>(v)] = d; stamps[static_cast<size_t>(v)] = epoch; }
    void newEpoch();

private:
    std::vector<D>       entries;
    std::vector<int32_t> stamps;
    int32_t              epoch = 1;
};

// A min-heap of variables ordered by the entries of one distance table.
template <typename D>
class DijkstraHeap {
public:
    explicit DijkstraHeap(int n = 0) : heap(1, 0), position(static_cast<size_t>(n), 0) {}
    void setDistances(Distances<D>* d) { distances = d; }
    void decreaseKey(int node);                             // Inserts a node not in the heap.
    void remove     (int node);                             // node must be the top.
    void makeEmpty  ();
    bool empty      () const { return heap.size() <= 1; }
    int  top        () const { return heap[1]; }

private:
    std::vector<int32_t> heap;
    std::vector<int32_t> position;
    Distances<D>*        distances = nullptr;
    void insertElement(int node);
    void moveUp(size_t slot);
};

}  // namespace dl

template <typename Number>
class solver_DL : public TheorySolver {
public:
    using Atom = dl::Atom<Number>;

    solver_DL();
    ~solver_DL() override;

    // Atoms (before initializeAfterParsing):
    Lit  abstractLiteral(TermsDB& db, Term atom, int v) override;   // 0: not a comparison.
    void computeTerms   (TermsDB& db, Term atom, int& x, Number& k, int& y);
    Number extractNumber(TermsDB& db, Term t);
    Lit  codifyLess        (int x, int y, Number& k, int v);
    Lit  codifyLessEqual   (int x, int y, Number& k, int v);
    Lit  codifyGreater     (int x, int y, Number& k, int v);
    Lit  codifyGreaterEqual(int x, int y, Number& k, int v);
    void addToLiterals  (int a, int b, const Number& c, Lit lit);
    void decodifyLiteral(Lit l, int& first, int& second, Number& bound) const;

    // Life cycle and modes:
    void initializeAfterParsing() override;
    void reset();
    void setInteger(bool integer) { isInteger = integer ? 1 : 0; }
    void setArtificialZero(const std::string& name) { artificialZero = name; }

    // Queue protocol and levels (the engine's side of the link):
    void setTrue   (Lit l) override;
    void setBTPoint() override { pending.push(3); }
    void backtrack (int levels) override;

    // Consistency: -n for a conflict of n literals (ithInconsist 1..n), else 0:
    int  checkConsistency(bool atLeaf) override;
    bool addLiteral      (Lit l);
    Lit  ithInconsist    (int i) override { return conflictLits[i]; }

    // Propagation and explanation:
    int  theoryPropagate(int k) override;
    Lit  ithConseq      (int i) override { return propagatedLits[i]; }
    int  explain        (Lit l) override;                  // A logic_error for a literal not implied.
    Lit  ithExplain     (int i) override { return explanationLits[i]; }
    void computeRelevantFrom(int x, int y, Number& k, int f);
    void computeRelevantTo  (int x, int y, Number& k, int f);
    void computeConsequences(int x, int y, Number& k, int f);

    // Models:
    Number      value(const std::string& name, TermsDB& db);
    std::string value(const std::string& name) override;   // Printed with operator<<.

    // Read-only views for tests and the engine:
    int  numberAsserted() const { return numAsserted; }
    int  largestVariable() const { return maxVar; }
    int  largestAtomVariable() const { return maxAtomVar; }
    int  stateOf(unsigned v) const { return atomState[static_cast<size_t>(v)]; }
    size_t literalsFromSize(int x) const { return static_cast<size_t>(x) < literalsFrom.size() ? literalsFrom[static_cast<size_t>(x)].size() : 0; }
    size_t literalsToSize  (int x) const { return static_cast<size_t>(x) < literalsTo.size() ? literalsTo[static_cast<size_t>(x)].size() : 0; }
    const Number& potentialOf(int x) const { return potential[static_cast<size_t>(x)].second; }
    int  codeOf(const std::string& name) const { return varCodifier.isCodified(name); }
    int  repairNumber() const { return potentialEpoch; }

private:
    template <typename T> using list = std::vector<T>;

    String2IntCodifier            varCodifier;
    dl::Atom2IntCodifier<Number>  atomCodifier;
    int32_t                       isInteger = 1;
    int32_t                       maxVar = 0;
    int32_t                       numAsserted = 0;
    int32_t                       maxAtomVar = 0;
    std::vector<list<dl::edgeNode<Number>>> literalsFrom, literalsTo;
    std::vector<list<dl::edgeNodeNumber<Number>>> edgesFrom, edgesTo;
    std::unique_ptr<dl::Heap<Number>> relaxHeap;
    std::vector<std::pair<int32_t, Lit>>     predecessor;
    std::vector<std::pair<int32_t, Number>>  potential;
    int32_t                       potentialEpoch = 0;
    std::vector<std::pair<int32_t, Number>>  potentialUndo;
    vec<Lit>                      conflictLits, propagatedLits, explanationLits;
    vec<Lit>                      pending;
    int32_t                       lastPropagated = -1;
    int32_t                       lastChecked = -1;
    std::vector<int32_t>          relevantFromNodes, relevantToNodes;
    int32_t                       relevantFromCost = 0, relevantToCost = 0;
    std::unique_ptr<dl::Distances<dl::RelevanceDistance<Number>>> distFrom, distTo;
    std::unique_ptr<dl::Distances<dl::DefaultDistance<Number>>>   distExplain;
    std::unique_ptr<dl::DijkstraHeap<dl::RelevanceDistance<Number>>> relevanceHeap;
    std::unique_ptr<dl::DijkstraHeap<dl::DefaultDistance<Number>>>   explainHeap;
    std::vector<int32_t>          atomState;
    std::vector<uint8_t>          atomPolarity;
    vec<int32_t>                  checkTrail, edgeTrail, impliedTrail;
    std::string                   artificialZero;

    // Reads (op A B) as x, y and the exact constant; false for a shape the solver cannot read.
    bool   readAtom(TermsDB& db, Term atom, int& x, int& y, mpq_class& k);
    Number valueOf(const std::string& name) const;
    Number complementBound(const Number& c) const;         // n(c): not (a - b <= c) is b - a <= n(c).
    Number nonStrict(const Number& k) const;               // s(k): "< k" as "<= s(k)".
    Lit    codify(int x, int y, const Number& bound, bool positive, int v);
    Number pi(int v) const { return potential[static_cast<size_t>(v)].second; }
    bool   isEdgeEntry(Lit e) const { return e != 0 && e != 3; }
    int    boolVarsCovered() const { return static_cast<int>(atomState.size()); }
    void   implied(Lit lit, int f);
};

extern template class solver_DL<NumberDL>;
extern template class solver_DL<NumberDLPrec>;

}  // namespace sindral
