// Clause conversion and the CNF abstraction of one solve request. The passes keep stacks of their
// own: a formula, and an atom's terms, may be nested as deep as the input. Flattening alone
// recurses, through the nesting of negations, conjunctions and disjunctions, and asks at each
// level for the room left (StackGuard.hpp); the driver runs it on a large stack.

#include "sindral/Driver/Preprocessing.hpp"

#include "sindral/Terms/StackGuard.hpp"
#include "sindral/Theories/TheorySolvers.hpp"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <span>

namespace sindral {

namespace {
bool is(const TermsDB& db, Term t, int code) { return db.codeTopSymbol(t) == code; }

std::vector<Term> childrenOf(const TermsDB& db, Term t) {
    std::vector<Term> out;
    out.reserve(static_cast<size_t>(db.arity(t)));
    for (int i = 0; i < db.arity(t); ++i) out.push_back(db.ithChild(t, i));
    return out;
}

// A fresh declared constant of the given sort.
std::string freshConstant(TermsDB& db, std::string_view prefix, int sortCode) {
    std::string name = db.getFreshFunctionSymbol(prefix);
    db.declareFunction(name, {}, sortCode);
    return name;
}
}  // namespace

// ---- Flattening --------------------------------------------------------------------------------

void flatten(TermsDB& db, Term t) {
    VisitedSet visited(db);
    flatten(db, t, visited);
}

void flatten(TermsDB& db, Term t, VisitedSet& visited) {
    // Other nodes are walked through on a stack of this call, in the order of a recursion (the
    // first child on top): an atom's terms may be nested as deep as the input. Each negation,
    // conjunction and disjunction met is one level deeper.
    guardStack();
    std::vector<Term> stack{t};
    while (!stack.empty()) {
        Term u = stack.back();
        stack.pop_back();
        if (visited.testAndSet(u)) continue;
        if (is(db, u, sym::Not)) flattenNot(db, u, visited);
        else if (is(db, u, sym::And) || is(db, u, sym::Or)) flattenAndOr(db, u, visited);
        else
            for (int i = db.arity(u) - 1; i >= 0; --i) stack.push_back(db.ithChild(u, i));
    }
}

void flattenNot(TermsDB& db, Term t, VisitedSet& visited) {
    // The negations are counted through conjunctions and disjunctions of one item as well. Those
    // are what flattening leaves of a node whose items are all one part ((and a a) is (and a)),
    // and a copy builds such a node as its item: (not (and (not p) (not p))) would be copied as
    // (not (not p)), a negation of a negation that the clause form takes for an atom of its own.
    Term x = t;
    int k = 0;
    for (;;) {
        while (is(db, x, sym::Not)) {
            ++k;
            x = db.ithChild(x, 0);
        }
        flatten(db, x, visited);
        if (!(is(db, x, sym::And) || is(db, x, sym::Or)) || db.arity(x) != 1) break;
        x = db.ithChild(x, 0);
    }
    if (k == 1 && db.ithChild(t, 0) == x) return;
    if (k % 2 == 0) {
        db.copyContentsOfTerm(x, t);
    } else {
        db.replaceTopSymbol(t, sym::Not);
        db.replaceChildren(t, x);
    }
}

void collectChildrenForFlattening(TermsDB& db, Term t, int code, std::vector<Term>& out) {
    VisitedSet met(db);
    collectChildrenForFlattening(db, t, code, out, met);
}

void collectChildrenForFlattening(TermsDB& db, Term t, int code, std::vector<Term>& out, VisitedSet& met) {
    // Iterative, children in order: deep chains of one connective are common in generated input.
    // Each term is taken where it is met first only, a node of the connective expanded and any
    // other term an item: a and a is a, as a or a is a. A formula that shares its parts (a let-bound
    // name used twice, or two nodes alike once a double negation is gone) made twice the items at
    // each level of sharing, 2^n from an input of size n.
    if (met.testAndSet(t)) return;
    if (db.codeTopSymbol(t) != code) { out.push_back(t); return; }
    std::vector<std::pair<Term, int>> stack{{t, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next == db.arity(node)) { stack.pop_back(); continue; }
        Term c = db.ithChild(node, next++);
        if (met.testAndSet(c)) continue;
        if (db.codeTopSymbol(c) == code) stack.emplace_back(c, 0);
        else out.push_back(c);
    }
}

void flattenAndOr(TermsDB& db, Term t, VisitedSet& visited) {
    int code = db.codeTopSymbol(t);
    std::vector<Term> items;
    {
        VisitedSet met(db);
        for (int i = 0; i < db.arity(t); ++i) collectChildrenForFlattening(db, db.ithChild(t, i), code, items, met);
    }
    for (Term item : items) flatten(db, item, visited);
    // Collect again: items may have turned into this connective (a doubly negated "and").
    items.clear();
    VisitedSet met(db);
    for (int i = 0; i < db.arity(t); ++i) collectChildrenForFlattening(db, db.ithChild(t, i), code, items, met);
    db.replaceChildren(t, items);
}

// ---- Equalities and if-then-else ---------------------------------------------------------------

void removeEqualities(TermsDB& db, Term t) {
    VisitedSet visited(db);
    removeEqualities(db, t, visited);
}

void removeEqualities(TermsDB& db, Term t, VisitedSet& visited) {
    // Terms still to visit, the next on top, in the order of a recursion: a node is rewritten as it
    // is visited and only its own node changes, so the terms waiting stay as they were.
    std::vector<Term> stack{t};
    while (!stack.empty()) {
        Term u = stack.back();
        stack.pop_back();
        if (visited.testAndSet(u)) continue;
        if (is(db, u, sym::Eq) && db.arity(u) >= 2) {
            int s = db.sortOfTerm(db.ithChild(u, 0));
            bool numeric = s == db.intSort() || s == db.realSort();
            bool boolean = s == db.booleanSort();
            if (numeric || boolean) {
                // A chain (= a b c) holds pairwise; Boolean equalities are equivalences.
                std::vector<Term> parts;
                for (int i = 0; i + 1 < db.arity(u); ++i) {
                    Term a = db.ithChild(u, i), b = db.ithChild(u, i + 1);
                    if (numeric) {
                        parts.push_back(db.addLe(a, b));
                        parts.push_back(db.addGe(a, b));
                    } else {
                        parts.push_back(db.addIff(a, b));
                    }
                }
                // The operands of the equivalences are visited, each part's two in turn.
                if (boolean)
                    for (std::size_t j = parts.size(); j-- > 0;)
                        for (int i = 1; i >= 0; --i) stack.push_back(db.ithChild(parts[j], i));
                db.replaceTopSymbol(u, sym::And);
                db.replaceChildren(u, parts);
                continue;
            }
        }
        for (int i = db.arity(u) - 1; i >= 0; --i) stack.push_back(db.ithChild(u, i));
    }
}

void removeItes(TermsDB& db, Term t, std::vector<IteRecord>& records, VisitedSet& visited) {
    // Children first, on a stack of its own: each open node with the index of its next child.
    if (visited.testAndSet(t)) return;
    std::vector<std::pair<Term, int>> stack{{t, 0}};
    while (!stack.empty()) {
        auto& [u, next] = stack.back();
        if (next < db.arity(u)) {
            Term c = db.ithChild(u, next++);
            if (!visited.testAndSet(c)) stack.emplace_back(c, 0);
            continue;
        }
        Term done = u;
        stack.pop_back();
        if (!is(db, done, sym::Ite)) continue;
        std::string name = freshConstant(db, "newCnt", db.sortOfTerm(done));
        records.push_back({db.ithChild(done, 0), db.addTerm(name), db.ithChild(done, 1), db.ithChild(done, 2)});
        db.replaceTopSymbol(done, name);
        db.removeChildren(done);
    }
}

Term removeItes(TermsDB& db, Term t) {
    TimeCheck never;
    return removeItes(db, t, never);
}

Term removeItes(TermsDB& db, Term t, TimeCheck& check) {
    std::vector<IteRecord> records;
    VisitedSet visited(db, &check);
    removeItes(db, t, records, visited);
    std::vector<Term> parts{t};
    for (const IteRecord& r : records) {
        Term c = r[0], k = r[1], a = r[2], b = r[3];
        parts.push_back(db.addOr(db.addNot(c), db.addAnd(db.addLe(k, a), db.addGe(k, a))));
        parts.push_back(db.addOr(c, db.addAnd(db.addLe(k, b), db.addGe(k, b))));
    }
    return db.addAnd(parts);
}

// ---- Definitions -------------------------------------------------------------------------------

Term negateTerm(TermsDB& db, Term t) { return is(db, t, sym::Not) ? db.ithChild(t, 0) : db.addNot(t); }

namespace {
// Names every compound subformula of t below and at its top by a fresh Boolean constant and hands
// each defining clause, as its literals, to emit. The nodes are renamed in place, so a shared
// subformula is defined once: at its next occurrence it is a literal already.
template <class Emit>
void defineSubformula(TermsDB& db, Term t, Emit& emit, TimeCheck& check);

// Children first, on a stack of its own (each open node with the index of its next child); a
// child is looked at when its turn comes, when the children before it are defined.
template <class Emit>
void defineSubformulas(TermsDB& db, Term t, Emit& emit, TimeCheck& check) {
    check.step();
    if (db.isLiteral(t)) return;
    std::vector<std::pair<Term, int>> stack{{t, 0}};
    while (!stack.empty()) {
        auto& [u, next] = stack.back();
        if (next < db.arity(u)) {
            Term c = db.ithChild(u, next++);
            check.step();
            if (!db.isLiteral(c)) stack.emplace_back(c, 0);
            continue;
        }
        Term done = u;
        stack.pop_back();
        defineSubformula(db, done, emit, check);
    }
}

// The definition of one compound subformula whose children are literals now.
template <class Emit>
void defineSubformula(TermsDB& db, Term t, Emit& emit, TimeCheck& check) {
    if (is(db, t, sym::Not)) return;
    std::string n = freshConstant(db, "cnf", db.booleanSort());
    std::vector<Term> c = childrenOf(db, t);
    Term nt = negateTerm(db, t);
    // A negation and a clause are steps too: a conjunction of millions of clauses is one node
    // with a definition of millions of clauses.
    auto neg = [&db, &check](Term x) {
        check.step();
        return negateTerm(db, x);
    };
    auto clause = [&emit, &check](std::initializer_list<Term> literals) {
        check.step();
        emit(std::span<const Term>(literals));
    };
    switch (db.codeTopSymbol(t)) {
        case sym::And: {
            std::vector<Term> first;
            first.reserve(c.size() + 1);
            for (Term x : c) first.push_back(neg(x));
            first.push_back(t);
            emit(std::span<const Term>(first));
            for (Term x : c) clause({nt, x});
            break;
        }
        case sym::Or: {
            std::vector<Term> first = c;
            first.push_back(nt);
            emit(std::span<const Term>(first));
            for (Term x : c) clause({t, neg(x)});
            break;
        }
        case sym::Implies: {
            Term a = c[0], b = c[1];
            clause({nt, neg(a), b});
            clause({t, a});
            clause({t, neg(b)});
            break;
        }
        case sym::Iff: {
            Term a = c[0], b = c[1];
            clause({nt, neg(a), b});
            clause({nt, a, neg(b)});
            clause({t, a, b});
            clause({t, neg(a), neg(b)});
            break;
        }
        case sym::Xor: {
            Term a = c[0], b = c[1];
            clause({nt, a, b});
            clause({nt, neg(a), neg(b)});
            clause({t, a, neg(b)});
            clause({t, neg(a), b});
            break;
        }
        case sym::IfThenElse: {
            Term cond = c[0], x = c[1], y = c[2];
            clause({nt, neg(cond), x});
            clause({nt, cond, y});
            clause({t, cond, neg(y)});
            clause({t, neg(cond), neg(x)});
            break;
        }
        default:
            break;
    }
    db.replaceTopSymbol(t, n);
    db.removeChildren(t);
}
}  // namespace

void addCNFDefinitions(TermsDB& db, Term t, std::vector<Term>& D) {
    TimeCheck never;
    auto asTerm = [&](std::span<const Term> literals) {
        D.push_back(db.addOr(std::vector<Term>(literals.begin(), literals.end())));
    };
    defineSubformulas(db, t, asTerm, never);
}

void addCNFDefinitions(TermsDB& db, Term t, ClauseList& D, TimeCheck& check) {
    auto listed = [&](std::span<const Term> literals) {
        D.insert(D.end(), literals.begin(), literals.end());
        D.push_back(NOTERM);
    };
    defineSubformulas(db, t, listed, check);
}

void appendClauses(const TermsDB& db, Term cnf, ClauseList& clauses) {
    // Read as convertToPropositional reads a CNF formula: an "or" is its literals, anything else
    // one literal.
    auto clause = [&](Term c) {
        if (is(db, c, sym::Or))
            for (int i = 0; i < db.arity(c); ++i) clauses.push_back(db.ithChild(c, i));
        else
            clauses.push_back(c);
        clauses.push_back(NOTERM);
    };
    if (is(db, cnf, sym::And))
        for (int i = 0; i < db.arity(cnf); ++i) clause(db.ithChild(cnf, i));
    else
        clause(cnf);
}

Term toCNF(TermsDB& db, Term t) {
    if (db.sortOfTerm(t) == db.booleanSort() && isCNF(db, t)) return t;
    std::vector<Term> D;
    addCNFDefinitions(db, t, D);
    D.push_back(t);
    return db.addAnd(D);
}

// ---- Shapes and sorts --------------------------------------------------------------------------

namespace {
bool allChildren(const TermsDB& db, Term t, bool (*test)(const TermsDB&, Term)) {
    for (int i = 0; i < db.arity(t); ++i)
        if (!test(db, db.ithChild(t, i))) return false;
    return true;
}
bool isLit(const TermsDB& db, Term t) { return db.isLiteral(t); }
}  // namespace

bool isClause(const TermsDB& db, Term t) { return db.isLiteral(t) || (is(db, t, sym::Or) && allChildren(db, t, isLit)); }
bool isCube(const TermsDB& db, Term t) { return db.isLiteral(t) || (is(db, t, sym::And) && allChildren(db, t, isLit)); }

bool isCNF(const TermsDB& db, Term t) {
    if (db.sortOfTerm(t) != db.booleanSort()) return false;
    return isClause(db, t) || (is(db, t, sym::And) && allChildren(db, t, isClause));
}

bool isDNF(const TermsDB& db, Term t) {
    if (db.sortOfTerm(t) != db.booleanSort()) return false;
    return isCube(db, t) || (is(db, t, sym::Or) && allChildren(db, t, isCube));
}

namespace {
bool hasLeafOfSort(const TermsDB& db, Term t, int sortCode) {
    return someSubterm(db, t, [&](Term x) {
        if (db.arity(x) != 0) return false;
        const std::string& name = db.topSymbol(x);
        return !TermsDB::isNumeral(name) && !TermsDB::isRational(name) && db.sortOfTerm(x) == sortCode;
    });
}
}  // namespace

bool hasSomeRealVariable(const TermsDB& db, Term t) { return hasLeafOfSort(db, t, db.realSort()); }
bool hasSomeIntVariable(const TermsDB& db, Term t) { return hasLeafOfSort(db, t, db.intSort()); }
bool hasSomeRealVariable(const TermsDB& db, const std::vector<Term>& ts) {
    return std::any_of(ts.begin(), ts.end(), [&db](Term t) { return hasSomeRealVariable(db, t); });
}
bool hasSomeIntVariable(const TermsDB& db, const std::vector<Term>& ts) {
    return std::any_of(ts.begin(), ts.end(), [&db](Term t) { return hasSomeIntVariable(db, t); });
}

// ---- CNF abstraction ---------------------------------------------------------------------------

void collectTheoryAtoms(TermsDB& db, Term t, std::vector<Term>& atoms, VisitedSet& visited) {
    // Terms still to visit, the next on top: the atoms come in the order of a recursion.
    std::vector<Term> stack{t};
    while (!stack.empty()) {
        Term u = stack.back();
        stack.pop_back();
        if (visited.testAndSet(u)) continue;
        if (db.isAtom(u) && db.arity(u) > 0) {
            atoms.push_back(u);
            continue;
        }
        for (int i = db.arity(u) - 1; i >= 0; --i) stack.push_back(db.ithChild(u, i));
    }
}

void collectTheoryAtoms(TermsDB& db, Term t, std::vector<Term>& atoms) {
    VisitedSet visited(db);
    collectTheoryAtoms(db, t, atoms, visited);
}

void collectTheoryAtoms(TermsDB& db, const std::vector<Term>& formulas, std::vector<Term>& atoms) {
    VisitedSet visited(db);
    for (Term f : formulas) collectTheoryAtoms(db, f, atoms, visited);
}

void collectTheoryAtoms(TermsDB& db, const ClauseList& clauses, std::vector<Term>& atoms, VisitedSet& visited) {
    for (Term l : clauses)
        if (!l.isNull()) collectTheoryAtoms(db, l, atoms, visited);
}

namespace {
// Steps of the time check: a term visited or a literal converted is one.
constexpr std::size_t stepsOfACopyCall = 4096;   // A copy calls back every few thousand nodes.
constexpr std::size_t stepsOfAnAtom = 16;        // The theory solver reads and indexes an atom.

void setLit(std::vector<Lit>& litOfTerm, Term t, Lit l) {
    if (t.id() >= litOfTerm.size()) litOfTerm.resize(t.id() + 1, 0);
    litOfTerm[t.id()] = l;
}
}  // namespace

bool abstractTheoryAtoms(TermsDB& db, SATSolver& sat, const std::vector<Term>& atoms, std::vector<Term>& atomOfVar,
                         std::vector<Lit>& litOfTerm, bool /*canonise*/, const std::string& /*zeroName*/) {
    if (atomOfVar.empty()) {
        atomOfVar.push_back(NOTERM);
        atomOfVar.push_back(db.addTrue());
    }
    if (litOfTerm.empty()) setLit(litOfTerm, db.addTrue(), 3);
    int next = static_cast<int>(atomOfVar.size());
    bool all = true;
    for (Term a : atoms) {
        Lit c = sat.abstractLiteral(db, a, next);
        if (c == 0) {
            all = false;
            continue;
        }
        if (static_cast<int>(litVar(c)) == next) {
            atomOfVar.push_back(litSign(c) ? a : db.addNot(a));
            ++next;
        }
        setLit(litOfTerm, a, c);
    }
    return all;
}

Lit convertAtomToProp(TermsDB& db, Term a, std::vector<Term>& atomOfVar, std::vector<Lit>& litOfTerm,
                      std::map<std::string, int>& varOfName) {
    if (a.id() < litOfTerm.size() && litOfTerm[a.id()] != 0) return litOfTerm[a.id()];
    if (is(db, a, sym::True)) return 3;
    if (is(db, a, sym::False)) return 2;
    int& v = varOfName[db.topSymbol(a)];
    if (v == 0) {
        v = static_cast<int>(atomOfVar.size());
        atomOfVar.push_back(a);
    }
    Lit l = mkLit(static_cast<unsigned>(v), true);
    setLit(litOfTerm, a, l);
    return l;
}

Lit convertLitToProp(TermsDB& db, Term t, std::vector<Term>& atomOfVar, std::vector<Lit>& litOfTerm,
                     std::map<std::string, int>& varOfName) {
    if (is(db, t, sym::Not)) return negLit(convertAtomToProp(db, db.ithChild(t, 0), atomOfVar, litOfTerm, varOfName));
    return convertAtomToProp(db, t, atomOfVar, litOfTerm, varOfName);
}

std::vector<Lit> convertToPropositional(TermsDB& db, Term q, Lit extra, unsigned& largestVar,
                                        std::vector<Term>& atomOfVar, std::vector<Lit>& litOfTerm,
                                        std::map<std::string, int>& varOfName) {
    largestVar = std::max(largestVar, litVar(extra));
    std::vector<Lit> out;
    auto literal = [&](Term x) {
        Lit l = convertLitToProp(db, x, atomOfVar, litOfTerm, varOfName);
        largestVar = std::max(largestVar, litVar(l));
        out.push_back(l);
    };
    auto endClause = [&]() {
        if (extra != 0) out.push_back(extra);
        out.push_back(0);
    };
    auto clause = [&](Term c) {
        if (is(db, c, sym::Or))
            for (int i = 0; i < db.arity(c); ++i) literal(db.ithChild(c, i));
        else
            literal(c);
        endClause();
    };
    if (is(db, q, sym::And))
        for (int i = 0; i < db.arity(q); ++i) clause(db.ithChild(q, i));
    else
        clause(q);
    return out;
}

std::vector<Lit> convertToPropositional(TermsDB& db, const ClauseList& clauses, Lit extra, unsigned& largestVar,
                                        std::vector<Term>& atomOfVar, std::vector<Lit>& litOfTerm,
                                        std::map<std::string, int>& varOfName, TimeCheck& check) {
    largestVar = std::max(largestVar, litVar(extra));
    std::vector<Lit> out;
    out.reserve(clauses.size() + (extra != 0 ? clauses.size() / 2 : 0));
    for (Term x : clauses) {
        check.step();
        if (x.isNull()) {
            if (extra != 0) out.push_back(extra);
            out.push_back(0);
            continue;
        }
        Lit l = convertLitToProp(db, x, atomOfVar, litOfTerm, varOfName);
        largestVar = std::max(largestVar, litVar(l));
        out.push_back(l);
    }
    return out;
}

void selectTheorySolver(const TermsDB& db, SATSolver& sat) {
    if (!sat.hasTheoryFactory()) sat.setTheoryFactory(makeTheorySolver);
    sat.selectSolver(logic::of(db.getLogic()).theory);
}

bool constructCNFAbstraction(TermsDB& db, SATSolver& sat, const std::vector<WeightedFormula>& formulas,
                             unsigned& largestVar, std::vector<Term>& atomOfVar, std::vector<Lit>& litOfTerm,
                             std::map<std::string, int>& varOfName, std::vector<FormulaEntry>& entries,
                             const std::function<bool()>& outOfTime) {
    // Every pass counts its steps on one time check: a single formula may have millions of terms.
    TimeCheck check(outOfTime);
    const std::function<void()> copying = [&check] { check.step(stepsOfACopyCall); };
    largestVar = 0;
    // Each formula in clause form. The clauses are kept as lists of literals, not as terms: the
    // store would keep a term for every defining clause until the request ends.
    std::vector<ClauseList> forms;
    forms.reserve(formulas.size());
    for (const WeightedFormula& wf : formulas) {
        check.step();
        Term p = removeItes(db, db.buildCopyWithoutHash(wf.first, copying), check);
        {
            VisitedSet visited(db, &check);
            removeEqualities(db, p, visited);
        }
        {
            VisitedSet visited(db, &check);
            flatten(db, p, visited);
        }
        ClauseList& clauses = forms.emplace_back();
        if (isCNF(db, p)) {
            appendClauses(db, p, clauses);
        } else {
            // Definitions rename nodes in place: the copy takes the converted formula out of the
            // hash-consed store, so no other term changes with it.
            Term copy = db.buildCopyWithoutHash(p, copying);
            addCNFDefinitions(db, copy, clauses, check);
            clauses.push_back(copy);
            clauses.push_back(NOTERM);
        }
    }
    std::vector<Term> atoms;
    {
        VisitedSet visited(db, &check);
        for (const ClauseList& clauses : forms) collectTheoryAtoms(db, clauses, atoms, visited);
    }
    selectTheorySolver(db, sat);
    bool all = true;
    if (!outOfTime) {
        all = abstractTheoryAtoms(db, sat, atoms, atomOfVar, litOfTerm, false, "");
    } else {
        // In the same order, a few at a time between two steps: an atom is read by the theory
        // solver, which takes far longer than a term visited.
        constexpr std::size_t chunk = 64;
        for (std::size_t i = 0; i < atoms.size() || i == 0; i += chunk) {
            check.step(chunk * stepsOfAnAtom);
            std::vector<Term> part(atoms.begin() + std::ptrdiff_t(std::min(i, atoms.size())),
                                   atoms.begin() + std::ptrdiff_t(std::min(i + chunk, atoms.size())));
            all = abstractTheoryAtoms(db, sat, part, atomOfVar, litOfTerm, false, "") && all;
        }
    }
    for (size_t j = 0; j < forms.size(); ++j) {
        check.step();
        Lit L = 0;
        if (formulas[j].second != 0) {
            std::string name = freshConstant(db, "formulaWeight", db.booleanSort());
            L = convertAtomToProp(db, db.addTerm(name), atomOfVar, litOfTerm, varOfName);
            sat.setFormulaWeight(static_cast<int>(litVar(L)), formulas[j].second);
        }
        entries.emplace_back(litVar(L),
                             convertToPropositional(db, forms[j], L, largestVar, atomOfVar, litOfTerm, varOfName, check));
        ClauseList().swap(forms[j]);   // Converted: its memory goes back before the engine fills.
    }
    return all;
}

}  // namespace sindral
