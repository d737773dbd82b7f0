// Clause conversion and the CNF abstraction of one solve request. The passes recurse on the
// formula's depth; the driver runs them on a large stack.

#include "sindral/Driver/Preprocessing.hpp"

#include "sindral/Theories/TheorySolvers.hpp"

#include <algorithm>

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
    if (visited.testAndSet(t)) return;
    if (is(db, t, sym::Not)) { flattenNot(db, t, visited); return; }
    if (is(db, t, sym::And) || is(db, t, sym::Or)) { flattenAndOr(db, t, visited); return; }
    for (int i = 0; i < db.arity(t); ++i) flatten(db, db.ithChild(t, i), visited);
}

void flattenNot(TermsDB& db, Term t, VisitedSet& visited) {
    Term x = t;
    int k = 0;
    while (is(db, x, sym::Not)) {
        ++k;
        x = db.ithChild(x, 0);
    }
    flatten(db, x, visited);
    if (k == 1) return;
    if (k % 2 == 0) {
        db.copyContentsOfTerm(x, t);
    } else {
        db.replaceTopSymbol(t, sym::Not);
        db.replaceChildren(t, x);
    }
}

void collectChildrenForFlattening(TermsDB& db, Term t, int code, std::vector<Term>& out) {
    // Iterative, children in order: deep chains of one connective are common in generated input.
    std::vector<std::pair<Term, int>> stack{{t, 0}};
    if (db.codeTopSymbol(t) != code) { out.push_back(t); return; }
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next == db.arity(node)) { stack.pop_back(); continue; }
        Term c = db.ithChild(node, next++);
        if (db.codeTopSymbol(c) == code) stack.emplace_back(c, 0);
        else out.push_back(c);
    }
}

void flattenAndOr(TermsDB& db, Term t, VisitedSet& visited) {
    int code = db.codeTopSymbol(t);
    std::vector<Term> items;
    for (int i = 0; i < db.arity(t); ++i) collectChildrenForFlattening(db, db.ithChild(t, i), code, items);
    for (Term item : items) flatten(db, item, visited);
    // Collect again: items may have turned into this connective (a doubly negated "and").
    items.clear();
    for (int i = 0; i < db.arity(t); ++i) collectChildrenForFlattening(db, db.ithChild(t, i), code, items);
    db.replaceChildren(t, items);
}

// ---- Equalities and if-then-else ---------------------------------------------------------------

void removeEqualities(TermsDB& db, Term t) {
    VisitedSet visited(db);
    removeEqualities(db, t, visited);
}

void removeEqualities(TermsDB& db, Term t, VisitedSet& visited) {
    if (visited.testAndSet(t)) return;
    if (is(db, t, sym::Eq) && db.arity(t) >= 2) {
        int s = db.sortOfTerm(db.ithChild(t, 0));
        bool numeric = s == db.intSort() || s == db.realSort();
        bool boolean = s == db.booleanSort();
        if (numeric || boolean) {
            // A chain (= a b c) holds pairwise; Boolean equalities are equivalences.
            std::vector<Term> parts;
            for (int i = 0; i + 1 < db.arity(t); ++i) {
                Term a = db.ithChild(t, i), b = db.ithChild(t, i + 1);
                if (numeric) {
                    parts.push_back(db.addLe(a, b));
                    parts.push_back(db.addGe(a, b));
                } else {
                    parts.push_back(db.addIff(a, b));
                }
            }
            if (boolean) {
                for (Term p : parts)
                    for (int i = 0; i < 2; ++i) removeEqualities(db, db.ithChild(p, i), visited);
            }
            db.replaceTopSymbol(t, sym::And);
            db.replaceChildren(t, parts);
            return;
        }
    }
    for (int i = 0; i < db.arity(t); ++i) removeEqualities(db, db.ithChild(t, i), visited);
}

void removeItes(TermsDB& db, Term t, std::vector<IteRecord>& records, VisitedSet& visited) {
    if (visited.testAndSet(t)) return;
    for (int i = 0; i < db.arity(t); ++i) removeItes(db, db.ithChild(t, i), records, visited);
    if (!is(db, t, sym::Ite)) return;
    std::string name = freshConstant(db, "newCnt", db.sortOfTerm(t));
    records.push_back({db.ithChild(t, 0), db.addTerm(name), db.ithChild(t, 1), db.ithChild(t, 2)});
    db.replaceTopSymbol(t, name);
    db.removeChildren(t);
}

Term removeItes(TermsDB& db, Term t) {
    std::vector<IteRecord> records;
    VisitedSet visited(db);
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

void addCNFDefinitions(TermsDB& db, Term t, std::vector<Term>& D) {
    if (db.isLiteral(t)) return;
    for (int i = 0; i < db.arity(t); ++i) addCNFDefinitions(db, db.ithChild(t, i), D);
    if (is(db, t, sym::Not)) return;
    std::string n = freshConstant(db, "cnf", db.booleanSort());
    std::vector<Term> c = childrenOf(db, t);
    Term nt = negateTerm(db, t);
    auto neg = [&db](Term x) { return negateTerm(db, x); };
    switch (db.codeTopSymbol(t)) {
        case sym::And: {
            std::vector<Term> first;
            for (Term x : c) first.push_back(neg(x));
            first.push_back(t);
            D.push_back(db.addOr(first));
            for (Term x : c) D.push_back(db.addOr(nt, x));
            break;
        }
        case sym::Or: {
            std::vector<Term> first = c;
            first.push_back(nt);
            D.push_back(db.addOr(first));
            for (Term x : c) D.push_back(db.addOr(t, neg(x)));
            break;
        }
        case sym::Implies: {
            Term a = c[0], b = c[1];
            D.push_back(db.addOr(nt, neg(a), b));
            D.push_back(db.addOr(t, a));
            D.push_back(db.addOr(t, neg(b)));
            break;
        }
        case sym::Iff: {
            Term a = c[0], b = c[1];
            D.push_back(db.addOr(nt, neg(a), b));
            D.push_back(db.addOr(nt, a, neg(b)));
            D.push_back(db.addOr(t, a, b));
            D.push_back(db.addOr(t, neg(a), neg(b)));
            break;
        }
        case sym::Xor: {
            Term a = c[0], b = c[1];
            D.push_back(db.addOr(nt, a, b));
            D.push_back(db.addOr(nt, neg(a), neg(b)));
            D.push_back(db.addOr(t, a, neg(b)));
            D.push_back(db.addOr(t, neg(a), b));
            break;
        }
        case sym::IfThenElse: {
            Term cond = c[0], x = c[1], y = c[2];
            D.push_back(db.addOr(nt, neg(cond), x));
            D.push_back(db.addOr(nt, cond, y));
            D.push_back(db.addOr(t, cond, neg(y)));
            D.push_back(db.addOr(t, neg(cond), neg(x)));
            break;
        }
        default:
            break;
    }
    db.replaceTopSymbol(t, n);
    db.removeChildren(t);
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
    if (visited.testAndSet(t)) return;
    if (db.isAtom(t) && db.arity(t) > 0) {
        atoms.push_back(t);
        return;
    }
    for (int i = 0; i < db.arity(t); ++i) collectTheoryAtoms(db, db.ithChild(t, i), atoms, visited);
}

void collectTheoryAtoms(TermsDB& db, Term t, std::vector<Term>& atoms) {
    VisitedSet visited(db);
    collectTheoryAtoms(db, t, atoms, visited);
}

void collectTheoryAtoms(TermsDB& db, const std::vector<Term>& formulas, std::vector<Term>& atoms) {
    VisitedSet visited(db);
    for (Term f : formulas) collectTheoryAtoms(db, f, atoms, visited);
}

namespace {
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

void selectTheorySolver(const TermsDB& db, SATSolver& sat) {
    if (!sat.hasTheoryFactory()) sat.setTheoryFactory(makeTheorySolver);
    sat.selectSolver(logic::of(db.getLogic()).theory);
}

bool constructCNFAbstraction(TermsDB& db, SATSolver& sat, const std::vector<WeightedFormula>& formulas,
                             unsigned& largestVar, std::vector<Term>& atomOfVar, std::vector<Lit>& litOfTerm,
                             std::map<std::string, int>& varOfName, std::vector<FormulaEntry>& entries,
                             const std::function<bool()>& outOfTime) {
    // The clock is read once every 64 steps (formulas or atoms): a step is short, and a script
    // may have millions of them.
    std::size_t steps = 0, nextLook = 0;
    auto checkTime = [&](std::size_t count) {
        steps += count;
        if (!outOfTime || steps < nextLook) return;
        nextLook = steps + 64;
        if (outOfTime()) throw PreprocessingOutOfTime{};
    };
    largestVar = 0;
    std::vector<Term> forms;
    for (const WeightedFormula& wf : formulas) {
        checkTime(1);
        Term p = removeItes(db, db.buildCopyWithoutHash(wf.first));
        {
            VisitedSet visited(db);
            removeEqualities(db, p, visited);
        }
        {
            VisitedSet visited(db);
            flatten(db, p, visited);
        }
        if (isCNF(db, p)) {
            forms.push_back(p);
        } else {
            Term copy = db.buildCopyWithoutHash(p);
            std::vector<Term> D;
            addCNFDefinitions(db, copy, D);
            D.push_back(copy);
            forms.push_back(db.addAnd(D));
        }
    }
    std::vector<Term> atoms;
    collectTheoryAtoms(db, forms, atoms);
    selectTheorySolver(db, sat);
    bool all = true;
    if (!outOfTime) {
        all = abstractTheoryAtoms(db, sat, atoms, atomOfVar, litOfTerm, false, "");
    } else {
        // In the same order, a few at a time between two looks at the clock.
        constexpr std::size_t chunk = 64;
        for (std::size_t i = 0; i < atoms.size() || i == 0; i += chunk) {
            checkTime(chunk);
            std::vector<Term> part(atoms.begin() + std::ptrdiff_t(std::min(i, atoms.size())),
                                   atoms.begin() + std::ptrdiff_t(std::min(i + chunk, atoms.size())));
            all = abstractTheoryAtoms(db, sat, part, atomOfVar, litOfTerm, false, "") && all;
        }
    }
    for (size_t j = 0; j < forms.size(); ++j) {
        checkTime(1);
        Lit L = 0;
        if (formulas[j].second != 0) {
            std::string name = freshConstant(db, "formulaWeight", db.booleanSort());
            L = convertAtomToProp(db, db.addTerm(name), atomOfVar, litOfTerm, varOfName);
            sat.setFormulaWeight(static_cast<int>(litVar(L)), formulas[j].second);
        }
        entries.emplace_back(litVar(L), convertToPropositional(db, forms[j], L, largestVar, atomOfVar, litOfTerm, varOfName));
    }
    return all;
}

}  // namespace sindral
