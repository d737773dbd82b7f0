// Exists-forall normal form. The walks recurse on the formula's depth; the exists-forall check
// runs them on a large stack, and each level asks for the room left (StackGuard.hpp). Walks over shared subterms keep a memo per call, so a formula
// built with sharing (lets) is walked in its own size.

#include "sindral/ExistsForall/EAPreprocessing.hpp"
#include "sindral/Terms/StackGuard.hpp"

#include "sindral/Driver/Preprocessing.hpp"

#include <iostream>
#include <unordered_map>

namespace sindral::EA {

namespace {

bool is(const TermsDB& db, Term t, int code) { return db.codeTopSymbol(t) == code; }

std::vector<Term> childrenOf(const TermsDB& db, Term t) {
    std::vector<Term> out;
    out.reserve(static_cast<std::size_t>(db.arity(t)));
    for (int i = 0; i < db.arity(t); ++i) out.push_back(db.ithChild(t, i));
    return out;
}

// A quantifier holds its bound variables first and its body as the last child, which is why loops
// over the variables alone run while i + 1 < arity.
Term bodyOf(const TermsDB& db, Term q) { return db.ithChild(q, db.arity(q) - 1); }

// A fresh declared constant named after prefix.
Term freshConstant(TermsDB& db, const std::string& prefix, int sortCode) {
    // The symbol has to be declared with its sort before addTerm can build a term from the name.
    std::string name = db.getFreshFunctionSymbol(prefix);
    db.declareConstant(name, sortCode);
    return db.addTerm(name);
}

// Checked product of clause counts against the limit.
std::size_t timesWithinLimit(std::size_t a, std::size_t b) {
    // The builtin catches a product that wraps round, which could otherwise come out small and
    // pass the comparison. Callers also pass b = 1 to hold a plain sum against the limit.
    std::size_t r;
    if (__builtin_mul_overflow(a, b, &r) || r > maxDistributedClauses) throw DistributionLimitExceeded();
    return r;
}

// Once negations are pushed down, a quantifier keeps its meaning under its name only where it
// stands in positive position: below "and", "or" and other quantifiers' bodies alone.
void requirePositiveQuantifiers(const TermsDB& db, Term t) {
    // An explicit stack keeps this walk off the call stack. A term can be met in both kinds of
    // position, so the marks are kept per flag and a shared term is expanded at most twice.
    std::vector<std::pair<Term, bool>> stack{{t, true}};   // Term, reached through and/or only.
    std::vector<bool> seen[2];
    while (!stack.empty()) {
        auto [x, positive] = stack.back();
        stack.pop_back();
        std::vector<bool>& s = seen[positive ? 1 : 0];
        if (x.id() >= s.size()) s.resize(x.id() + 1, false);
        if (s[x.id()]) continue;
        s[x.id()] = true;
        int c = db.codeTopSymbol(x);
        if (c == sym::ForAll && !positive)
            throw UnsupportedQuantifier("a universal quantifier stands in a position it cannot be named in");
        // The flag is lost for good below any other symbol. In or(p, not(forall x. q)) the "not"
        // is still reached with true, but it hands false to its child, and the quantifier then
        // throws at the check above.
        bool passes = positive && (c == sym::And || c == sym::Or || c == sym::ForAll);
        for (int i = 0; i < db.arity(x); ++i) stack.push_back({db.ithChild(x, i), passes});
    }
}

}  // namespace

// ---- The normal form ----------------------------------------------------------------------------

std::vector<WeightedFormula> preprocessExistsForAll(TermsDB& db, const std::vector<WeightedFormula>& formulas) {
    std::vector<WeightedFormula> out;
    out.reserve(formulas.size());
    for (const auto& [t, w] : formulas) out.emplace_back(preprocessExistsForAll(db, t), w);
    return out;
}

Term preprocessExistsForAll(TermsDB& db, Term t) {
    // A formula without a quantifier comes back untouched and thus not necessarily in clause form;
    // a caller can't count on a ForAll at the top of the result.
    if (!someForAll(db, t)) return t;
    // The order matters: pushNegation has no case for an implication, so the connectives are
    // rewritten first, and the position check makes sense only once the negations have been pushed
    // down.
    Term t1 = onlyAndOrNot(db, t);
    Term t2 = pushNotDown(db, t1, true);
    requirePositiveQuantifiers(db, t2);
    QuantifierMap names;
    // From here t3 is free of quantifiers. Each name p stands for the quantified formula stored in
    // names, and the loop below adds the clauses that tie the two together.
    Term t3 = replaceForAll(db, t2, names);
    Term t4 = removeItes(db, db.buildCopyWithoutHash(t3));
    flatten(db, t4);
    if (!isCNF(db, t4)) t4 = db.buildCopyWithoutHash(t4);
    Term t5 = toCNF(db, t4);
    ClauseList clauses;
    addCNFToVector(db, t5, clauses);

    VariableList universals;
    // Only "p implies its formula" is added, not the converse. That is enough because the names
    // stand in positive positions alone, where making p true can only help the formula.
    for (const auto& [p, q] : names) {
        // All the bound variables end up in one common prefix, so two quantifiers that both bind x
        // must get different constants before they are merged.
        Term q1 = renameForAll(db, q);
        VariableList bound;
        Term body = removeForAll(db, q1, bound);
        // Nested quantifiers collapse into one here: forall x. (a or forall y. b) becomes forall
        // x, y. (a or b), so that bodyOf below yields a body without quantifiers.
        if (!bound.empty()) q1 = db.addForAll(bound, body);
        for (int i = 0; i + 1 < db.arity(q1); ++i) {
            Term v = db.ithChild(q1, i);
            universals.emplace_back(v, db.sortOfTerm(v));
        }
        ClauseList bodyClauses;
        convertNaiveToCNF(db, bodyOf(db, q1), bodyClauses);
        // Each body can stay within the limit by itself while the sum over many names does not,
        // hence the check on the running total.
        if (clauses.size() + bodyClauses.size() > maxDistributedClauses) throw DistributionLimitExceeded();
        // Adding not p to a clause makes it hold trivially when p is false. If p names forall x.
        // (a and b), the result is the two clauses {a, not p} and {b, not p}.
        Term guard = db.addNot(p);
        for (Clause& c : bodyClauses) {
            c.push_back(guard);
            clauses.push_back(std::move(c));
        }
    }
    std::vector<Term> conjuncts;
    conjuncts.reserve(clauses.size());
    for (const Clause& c : clauses) conjuncts.push_back(db.addOr(c));
    return db.constructDAG(db.addForAll(universals, db.addAnd(conjuncts)));
}

// ---- Its steps ---------------------------------------------------------------------------------

bool someForAll(TermsDB& db, Term t) {
    return someSubterm(db, t, [&](Term x) { return db.arity(x) > 0 && is(db, x, sym::ForAll); });
}

namespace {
// Works bottom-up: the children are rewritten first and the new connective is built from the
// results. The memo makes a shared subterm cost one visit.
Term onlyAndOrNot(TermsDB& db, Term t, std::unordered_map<Term, Term>& memo) {
    guardStack();
    if (db.arity(t) == 0) return t;
    if (auto it = memo.find(t); it != memo.end()) return it->second;
    std::vector<Term> c;
    for (int i = 0; i < db.arity(t); ++i) c.push_back(onlyAndOrNot(db, db.ithChild(t, i), memo));
    Term r;
    switch (db.codeTopSymbol(t)) {
        case sym::Implies: r = db.addOr(db.addNot(c[0]), c[1]); break;
        case sym::Iff:
            // Both sides occur plain and negated. A quantifier below an equivalence therefore
            // turns up in both polarities, and pushNotDown can make constants of the negated
            // occurrence while the plain one stays universal.
            r = db.addOr(db.addAnd(c[0], c[1]), db.addAnd(db.addNot(c[0]), db.addNot(c[1])));
            break;
        case sym::Xor:
            r = db.addOr(db.addAnd(c[0], db.addNot(c[1])), db.addAnd(db.addNot(c[0]), c[1]));
            break;
        // Reads as "the condition implies the second child, and its negation implies the third",
        // which is already a conjunction of two clauses over the children.
        case sym::IfThenElse: r = db.addAnd(db.addOr(db.addNot(c[0]), c[1]), db.addOr(c[0], c[2])); break;
        default: r = db.addTerm(db.codeTopSymbol(t), c); break;
    }
    memo.emplace(t, r);
    return r;
}

// The same term can have two results: outside a quantifier a negated ForAll is replaced by
// constants, inside one it is kept. A single table would hand one context the answer of the other.
struct PushMemo {
    std::unordered_map<Term, Term> outside, inside;   // By the flag outsideForAll.
};

Term pushNotDown(TermsDB& db, Term t, bool outside, PushMemo& memo);

// Returns the pushed-down form of "not u" for the bare u. The negated children go back through
// pushNotDown as terms with an explicit "not", so they are found in the memo under that form.
Term pushNegation(TermsDB& db, Term u, bool outside, PushMemo& memo) {
    auto negated = [&](Term x) { return pushNotDown(db, db.addNot(x), outside, memo); };
    auto plain = [&](Term x) { return pushNotDown(db, x, outside, memo); };
    switch (db.codeTopSymbol(u)) {
        case sym::And: case sym::Or: {
            std::vector<Term> c;
            for (int i = 0; i < db.arity(u); ++i) c.push_back(negated(db.ithChild(u, i)));
            return is(db, u, sym::And) ? db.addOr(c) : db.addAnd(c);
        }
        case sym::Not: return plain(db.ithChild(u, 0));
        // Negating an equivalence just swaps it with exclusive or, so the children are walked
        // without a negation. A formula that went through onlyAndOrNot no longer has these
        // connectives; the cases serve direct calls of pushNotDown.
        case sym::Iff: return db.addXor(plain(db.ithChild(u, 0)), plain(db.ithChild(u, 1)));
        case sym::Xor: return db.addIff(plain(db.ithChild(u, 0)), plain(db.ithChild(u, 1)));
        case sym::IfThenElse:
            return db.addIteBool(plain(db.ithChild(u, 0)), negated(db.ithChild(u, 1)), negated(db.ithChild(u, 2)));
        case sym::ForAll: {
            // Inside another quantifier the witness would depend on the outer variables, so a
            // constant can't stand for it. The negated quantifier is kept, and
            // requirePositiveQuantifiers later rejects it in preprocessExistsForAll.
            if (!outside) {
                std::cout << "Formula does not have the right exists/forall alternation" << std::endl;
                return db.addNot(u);
            }
            // not forall x. q says that some x makes q false, and a fresh constant of the same
            // sort names that x. For example, not forall x. x > y becomes not (x1 > y), with x1
            // standing for the new constant.
            std::map<Term, Term> skolem;
            for (int i = 0; i + 1 < db.arity(u); ++i) {
                Term x = db.ithChild(u, i);
                skolem[x] = freshConstant(db, db.topSymbol(x), db.sortOfTerm(x));
            }
            Term body = db.applyTermSubstitution(bodyOf(db, u), skolem);
            // The quantifier is gone, so the body is still outside any universal one and the flag
            // stays true. This is how not forall x. not forall y. q ends as forall y. q with a
            // constant for x.
            return pushNotDown(db, db.addNot(body), true, memo);
        }
        default: return db.addNot(u);
    }
}

Term pushNotDown(TermsDB& db, Term t, bool outside, PushMemo& memo) {
    guardStack();
    auto& table = outside ? memo.outside : memo.inside;
    if (auto it = table.find(t); it != table.end()) return it->second;
    Term r;
    if (is(db, t, sym::Not)) {
        r = pushNegation(db, db.ithChild(t, 0), outside, memo);
    } else if (db.arity(t) == 0) {
        r = t;
    } else {
        // Once a quantifier has been entered the flag stays false for everything below it, which
        // stops pushNegation from choosing constants there.
        bool inner = is(db, t, sym::ForAll) ? false : outside;
        std::vector<Term> c;
        for (int i = 0; i < db.arity(t); ++i) c.push_back(pushNotDown(db, db.ithChild(t, i), inner, memo));
        r = db.addTerm(db.codeTopSymbol(t), c);
    }
    (outside ? memo.outside : memo.inside).emplace(t, r);
    return r;
}
}  // namespace

Term onlyAndOrNot(TermsDB& db, Term t) {
    std::unordered_map<Term, Term> memo;
    return onlyAndOrNot(db, t, memo);
}

Term pushNotDown(TermsDB& db, Term t, bool outsideForAll) {
    PushMemo memo;
    return pushNotDown(db, t, outsideForAll, memo);
}

namespace {
// The loop stops at the first child that holds a quantifier. The answer is kept for each compound
// term, so repeated questions from replaceForAll don't walk a shared part again.
bool containsForAll(const TermsDB& db, Term t, std::unordered_map<Term, bool>& memo) {
    guardStack();
    if (db.arity(t) == 0) return false;
    if (auto it = memo.find(t); it != memo.end()) return it->second;
    bool r = is(db, t, sym::ForAll);
    for (int i = 0; i < db.arity(t) && !r; ++i) r = containsForAll(db, db.ithChild(t, i), memo);
    memo.emplace(t, r);
    return r;
}

// Every occurrence of a quantifier gets a name of its own; subterms without one are kept as they
// are, so shared quantifier-free parts are walked once.
Term replaceForAll(TermsDB& db, Term t, QuantifierMap& names, std::unordered_map<Term, bool>& hasForAll) {
    guardStack();
    if (db.arity(t) == 0) return t;
    // The walk stops at the outermost quantifier. Quantifiers nested in its body travel along in
    // the stored term and are merged later by removeForAll.
    if (is(db, t, sym::ForAll)) {
        // Parts that hold a quantifier are walked again for each occurrence, so heavy sharing
        // could multiply the names. The limit ends such a run early.
        if (names.size() >= maxDistributedClauses) throw DistributionLimitExceeded();
        Term p = freshConstant(db, "p_", db.booleanSort());
        names.emplace(p, t);
        return p;
    }
    if (!containsForAll(db, t, hasForAll)) return t;
    std::vector<Term> c;
    for (int i = 0; i < db.arity(t); ++i) c.push_back(replaceForAll(db, db.ithChild(t, i), names, hasForAll));
    return db.addTerm(db.codeTopSymbol(t), c);
}
}  // namespace

Term replaceForAll(TermsDB& db, Term t, QuantifierMap& names) {
    std::unordered_map<Term, bool> hasForAll;
    return replaceForAll(db, t, names, hasForAll);
}

namespace {
Term renameForAll(TermsDB& db, Term t, std::unordered_map<Term, Term>& memo) {
    guardStack();
    if (db.arity(t) == 0) return t;
    if (auto it = memo.find(t); it != memo.end()) return it->second;
    std::vector<Term> c;
    // Inner quantifiers get their new variables before the outer substitution runs over the body.
    // The bound variables are leaves and come back unchanged, so c[i] is still the old variable
    // below.
    for (int i = 0; i < db.arity(t); ++i) c.push_back(renameForAll(db, db.ithChild(t, i), memo));
    Term r;
    if (is(db, t, sym::ForAll)) {
        std::map<Term, Term> fresh;
        VariableList variables;
        for (std::size_t i = 0; i + 1 < c.size(); ++i) {
            Term k = freshConstant(db, db.topSymbol(c[i]), db.sortOfTerm(c[i]));
            fresh[c[i]] = k;
            variables.emplace_back(k, db.sortOfTerm(c[i]));
        }
        r = db.addForAll(variables, db.applyTermSubstitution(c.back(), fresh));
    } else {
        r = db.addTerm(db.codeTopSymbol(t), c);
    }
    memo.emplace(t, r);
    return r;
}

// The outer variables are appended before those of the body. Thanks to the memo a quantifier
// shared by two places adds its variables only once.
Term removeForAll(TermsDB& db, Term t, VariableList& variables, std::unordered_map<Term, Term>& memo) {
    guardStack();
    if (db.arity(t) == 0) return t;
    if (auto it = memo.find(t); it != memo.end()) return it->second;
    Term r;
    if (is(db, t, sym::ForAll)) {
        for (int i = 0; i + 1 < db.arity(t); ++i) {
            Term v = db.ithChild(t, i);
            variables.emplace_back(v, db.sortOfTerm(v));
        }
        r = removeForAll(db, bodyOf(db, t), variables, memo);
    } else {
        std::vector<Term> c;
        for (int i = 0; i < db.arity(t); ++i) c.push_back(removeForAll(db, db.ithChild(t, i), variables, memo));
        r = db.addTerm(db.codeTopSymbol(t), c);
    }
    memo.emplace(t, r);
    return r;
}
}  // namespace

Term renameForAll(TermsDB& db, Term t) {
    std::unordered_map<Term, Term> memo;
    return renameForAll(db, t, memo);
}

Term removeForAll(TermsDB& db, Term t, VariableList& variables) {
    std::unordered_map<Term, Term> memo;
    return removeForAll(db, t, variables, memo);
}

// ---- Clause lists ------------------------------------------------------------------------------

void addCNFToVector(TermsDB& db, Term t, ClauseList& clauses) {
    auto clauseOf = [&](Term c) { return is(db, c, sym::Or) ? childrenOf(db, c) : Clause{c}; };
    if (is(db, t, sym::And)) {
        for (int i = 0; i < db.arity(t); ++i) clauses.push_back(clauseOf(db.ithChild(t, i)));
    } else {
        clauses.push_back(clauseOf(t));
    }
}

void convertNaiveToCNF(TermsDB& db, Term t, ClauseList& clauses) {
    guardStack();
    if (db.isLiteral(t)) {
        clauses.push_back({t});
        return;
    }
    // Nested conjunctions and disjunctions are taken as one: the same clauses in the same order,
    // without copying the clauses of a long chain once per level.
    std::vector<Term> children;
    if (is(db, t, sym::And) || is(db, t, sym::Or)) {
        VisitedSet met(db);
        for (int i = 0; i < db.arity(t); ++i)
            collectChildrenForFlattening(db, db.ithChild(t, i), db.codeTopSymbol(t), children, met);
    } else {
        children = childrenOf(db, t);
    }
    // The clauses of a conjunction are those of its children one after another. The limit is
    // tested after each child, so a long conjunction stops soon after passing it.
    if (is(db, t, sym::And)) {
        for (Term c : children) {
            convertNaiveToCNF(db, c, clauses);
            if (clauses.size() > maxDistributedClauses) throw DistributionLimitExceeded();
        }
        return;
    }
    // What is neither a literal nor a conjunction is treated as a disjunction. (a and b) or (c and
    // d) gives bounds 2 and 2, product 4, and the clauses {a, c}, {a, d}, {b, c}, {b, d}.
    int m = static_cast<int>(children.size());
    std::vector<ClauseList> parts(static_cast<std::size_t>(m));
    std::vector<int> bounds;
    std::size_t product = 1;
    for (int i = 0; i < m; ++i) {
        convertNaiveToCNF(db, children[static_cast<std::size_t>(i)], parts[static_cast<std::size_t>(i)]);
        bounds.push_back(static_cast<int>(parts[static_cast<std::size_t>(i)].size()));
        product = timesWithinLimit(product, parts[static_cast<std::size_t>(i)].size());
    }
    // The clause count is known before any tuple exists, so an oversized distribution throws
    // without first filling memory with index tuples.
    timesWithinLimit(clauses.size() + product, 1);
    IndexTuples tuples;
    generateIndices(tuples, bounds, m);
    for (const std::vector<int>& tuple : tuples) {
        Clause c;
        for (int i = 0; i < m; ++i) {
            const Clause& piece = parts[static_cast<std::size_t>(i)][static_cast<std::size_t>(tuple[static_cast<std::size_t>(i)])];
            c.insert(c.end(), piece.begin(), piece.end());
        }
        clauses.push_back(std::move(c));
    }
}

// Replaces a = b by its two halves a <= b and a >= b. Both must hold, so a clause with m
// equalities turns into 2^m clauses. Negated equalities have "not" on top and stay.
void splitEqualitiesInCNF(TermsDB& db, ClauseList& clauses) {
    for (std::size_t k = 0; k < clauses.size(); ++k) {
        if (clauses[k].empty()) continue;
        std::vector<std::size_t> positions;
        for (std::size_t i = 0; i < clauses[k].size(); ++i)
            if (is(db, clauses[k][i], sym::Eq)) positions.push_back(i);
        if (positions.empty()) continue;
        std::size_t m = positions.size();
        // Keeps the shift in the next line within the width of the type; that many equalities
        // would be far too many clauses anyway.
        if (m >= 63) throw DistributionLimitExceeded();
        timesWithinLimit(clauses.size() + (std::size_t{1} << m), 1);
        IndexTuples tuples;
        generateIndices(tuples, std::vector<int>(m, 2), static_cast<int>(m));
        // A copy is needed: the first variant overwrites clauses[k], and push_back may move the
        // whole list while the other variants are still being built.
        Clause original = clauses[k];
        for (std::size_t v = 0; v < tuples.size(); ++v) {
            Clause variant = original;
            for (std::size_t j = 0; j < m; ++j) {
                Term eq = original[positions[j]];
                Term a = db.ithChild(eq, 0), b = db.ithChild(eq, 1);
                variant[positions[j]] = tuples[v][j] == 0 ? db.addLe(a, b) : db.addGe(a, b);
            }
            // The first variant takes the place of the original and the others go to the end. The
            // outer loop reaches those too, but finds no equality left in them.
            if (v == 0) clauses[k] = std::move(variant);
            else clauses.push_back(std::move(variant));
        }
    }
}

void generateIndices(IndexTuples& out, const std::vector<int>& bounds, int length) {
    std::vector<int> prefix;
    generateIndices(out, bounds, length, prefix);
}

void generateIndices(IndexTuples& out, const std::vector<int>& bounds, int length, std::vector<int>& prefix) {
    // A position without choices means no tuples at all. Without this test the odometer would
    // start at 0, step to 1 and never meet the bound.
    for (int k = static_cast<int>(prefix.size()); k < length; ++k)
        if (bounds[static_cast<std::size_t>(k)] < 1) return;
    // A full prefix is its own single completion. With length 0 this gives one empty tuple, so a
    // disjunction of no parts becomes the empty clause.
    if (static_cast<int>(prefix.size()) >= length) {
        out.push_back(prefix);
        return;
    }
    // Odometer over the positions after the prefix, the first of them changing slowest.
    std::size_t start = prefix.size();
    std::vector<int> tuple = prefix;
    tuple.resize(static_cast<std::size_t>(length), 0);
    for (;;) {
        out.push_back(tuple);
        int k = length - 1;
        // With bounds 2 and 3, the tuple (0, 2) steps its last position to 3, resets it to 0 and
        // carries, giving (1, 0). After (1, 2) the carry runs past the first position and the loop
        // ends.
        while (k >= static_cast<int>(start) && ++tuple[static_cast<std::size_t>(k)] == bounds[static_cast<std::size_t>(k)]) {
            tuple[static_cast<std::size_t>(k)] = 0;
            --k;
        }
        if (k < static_cast<int>(start)) return;
    }
}

// ---- Further operations ------------------------------------------------------------------------

bool isNNF(TermsDB& db, Term t) {
    guardStack();
    if (db.sortOfTerm(t) != db.booleanSort()) return false;
    switch (db.codeTopSymbol(t)) {
        case sym::Implies: case sym::Iff: case sym::Xor: case sym::IfThenElse: return false;
        case sym::Not: return db.isAtom(db.ithChild(t, 0));
        case sym::And: case sym::Or:
            for (int i = 0; i < db.arity(t); ++i)
                if (!isNNF(db, db.ithChild(t, i))) return false;
            return true;
        default: return true;
    }
}

Term negationOfLit(TermsDB& db, Term t) { return is(db, t, sym::Not) ? db.ithChild(t, 0) : db.addNot(t); }

// Expects an "or" of "and"s of literals, or a simpler case of it, and returns clause form:
// or(and(a, not b), c) becomes and(or(not a, b), not c). Double negations don't arise because
// negationOfLit strips an existing one.
Term computeNegationOfDNF(TermsDB& db, Term t) {
    if (is(db, t, sym::Or)) {
        std::vector<Term> conjuncts;
        for (int i = 0; i < db.arity(t); ++i) {
            Term c = db.ithChild(t, i);
            if (is(db, c, sym::And)) {
                std::vector<Term> disjuncts;
                for (int j = 0; j < db.arity(c); ++j) disjuncts.push_back(negationOfLit(db, db.ithChild(c, j)));
                conjuncts.push_back(db.addOr(disjuncts));
            } else {
                conjuncts.push_back(negationOfLit(db, c));
            }
        }
        return db.addAnd(conjuncts);
    }
    if (is(db, t, sym::And)) {
        std::vector<Term> disjuncts;
        for (int i = 0; i < db.arity(t); ++i) disjuncts.push_back(negationOfLit(db, db.ithChild(t, i)));
        return db.addOr(disjuncts);
    }
    return negationOfLit(db, t);
}

Term moveForAllUpwards(TermsDB& db, Term t) {
    VariableList variables;
    Term stripped = removeForAll(db, t, variables);
    // Returns the given term itself when nothing was stripped, so no quantifier with an empty
    // variable list is built.
    return variables.empty() ? t : db.addForAll(variables, stripped);
}

}  // namespace sindral::EA
