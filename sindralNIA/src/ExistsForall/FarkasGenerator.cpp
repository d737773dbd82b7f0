// Farkas tables over rows of linear constraints.

#include "sindral/ExistsForall/FarkasGenerator.hpp"
#include "sindral/Terms/StackGuard.hpp"

#include <set>
#include <string>

namespace sindral {

namespace {
bool bothInt(const TermsDB& db, Term t) {
    return db.sortOfTerm(db.ithChild(t, 0)) == sort::Int && db.sortOfTerm(db.ithChild(t, 1)) == sort::Int;
}
}  // namespace

// Brings an atom under any number of negations to Le, Lt, an equality, true, false, or a literal
// left as it is with at most one negation outside. Ge and Gt atoms are rewritten with their sides
// swapped, so rowOfNegation needs no case for them.
Term GLiteral::normalizeTerm(TermsDB& db, Term t) {
    // Negations are peeled iteratively: each step either ends or goes one level down.
    bool negated = false;
    while (db.codeTopSymbol(t) == sym::Not) {
        // Only the parity of the negations counts: after two of them the atom is handled as if it
        // had none.
        negated = !negated;
        t = db.ithChild(t, 0);
    }
    int c = db.codeTopSymbol(t);
    if (negated) {
        switch (c) {
            case sym::True: return db.addFalse();
            case sym::False: return db.addTrue();
            case sym::Le: c = sym::Gt; break;
            case sym::Lt: c = sym::Ge; break;
            case sym::Ge: c = sym::Lt; break;
            case sym::Gt: c = sym::Le; break;
            // Equalities and all other literals have no opposite relation to switch to, so a
            // single negation goes back around them.
            default: return db.addNot(t);
        }
    }
    // The test needs the codes of the four comparisons to form one unbroken range from Lt to Ge.
    // The default of the switch below then stands for Gt alone.
    if (c < sym::Lt || c > sym::Ge) return t;                   // =, true, false and any other literal.
    Term a = db.ithChild(t, 0), b = db.ithChild(t, 1);
    switch (c) {
        case sym::Le: return db.addLe(a, b);
        case sym::Ge: return db.addLe(b, a);
        // Between integers a strict comparison becomes a non-strict one, which is tighter over the
        // reals: not (x >= 3) turns into x < 3 and then x + 1 <= 3. Both sides must be Int; with a
        // Real side x could lie between 2 and 3.
        case sym::Lt: return bothInt(db, t) ? db.addLe(db.addPlus(a, db.addNum(1)), b) : db.addLt(a, b);
        default:      return bothInt(db, t) ? db.addLe(db.addPlus(b, db.addNum(1)), a) : db.addLt(b, a);
    }
}

// The name joins the table counter and the row index, so row 0 of the table built at counter 2
// gets lam2n0. The counter moves on only when a table is complete, hence each multiplier of one
// table needs an index of its own.
Term FarkasGenerator::multiplier(std::uint32_t row, int sortCode) {
    TermsDB& db = *termsDB;
    std::string name = "lam" + std::to_string(tableCount) + "n" + std::to_string(row);
    // The problem's own symbols keep their meaning: a declared name is never taken as a multiplier.
    if (db.hasSignature(db.string2code(name))) name = db.getFreshFunctionSymbol(name + "_");
    db.declareConstant(name, sortCode);
    return db.addTerm(name);
}

// Each row reads "expression compared with 0". The table asks for multipliers under which the
// variables cancel in the weighted sum and the constant that remains contradicts the relations.
// For -x + 6 <= 0 and x - 5 <= 0 the column of x demands -l0 + l1 = 0 and the constant 6*l0 - 5*l1
// > 0; both multipliers 1 give 1 > 0, so the rows have no common solution.
Term FarkasGenerator::createTable(const std::vector<GLiteral>& rows, std::vector<Term>& multipliers) {
    TermsDB& db = *termsDB;
    Term zero = db.addNum(0);
    std::vector<Term> conditions, strict;
    Columns columns;
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
        const GLiteral& r = rows[i];
        Term lambda = multiplier(i, sort::Real);
        multipliers.push_back(lambda);
        if (r.relation == GLiteral::Less) strict.push_back(lambda);
        for (const auto& [v, c] : r.coefficients) columns.columns[v].push_back(db.addTimes(c, lambda));
        if (r.independentTerm != zero) columns.constants.push_back(db.addTimes(r.independentTerm, lambda));
        // An inequality keeps its direction only under a non-negative multiplier. An equality may
        // be scaled by any sign, so its multiplier stays free.
        if (r.relation != GLiteral::Equal) conditions.push_back(db.addGe(lambda, zero));
    }
    for (const auto& [v, entries] : columns.columns) conditions.push_back(db.addEq(db.addPlus(entries), zero));
    // When all independent terms are zero the sum still has to be a term, so a single 0 stands in.
    if (columns.constants.empty()) columns.constants.push_back(zero);
    Term S = db.addPlus(columns.constants);
    if (strict.empty()) {
        conditions.push_back(db.addGt(S, zero));
    } else {
        std::vector<Term> nonZero;
        for (Term l : strict) nonZero.push_back(db.addNot(db.addEq(l, zero)));
        // The weighted sum of the rows is at most 0, so S > 0 is a contradiction by itself. S = 0
        // is one only when a strict row takes part: x < 0 and -x <= 0 with multipliers 1 and 1 sum
        // to 0 < 0, whereas without a strict row 0 <= 0 would refute nothing.
        conditions.push_back(db.addOr(db.addGt(S, zero), db.addAnd(db.addEq(S, zero), db.addOr(nonZero))));
    }
    ++tableCount;
    return db.addAnd(conditions);
}

}  // namespace sindral

// ---- Tables over literals ----------------------------------------------------------------------

namespace sindral {

Term FarkasGenerator::booleanConstant(const std::string& name) {
    TermsDB& db = *termsDB;
    auto it = booleanVersions_.find(name);
    // The lookup must come before the name check: on a second request the constant declared the
    // first time would count as a clash, and the same symbol would get two unrelated Booleans.
    if (it != booleanVersions_.end()) return it->second;
    std::string full = "BOOL_" + name;
    if (db.hasSignature(db.string2code(full))) full = db.getFreshFunctionSymbol(full + "_");
    db.declareConstant(full, sort::Bool);
    Term b = db.addTerm(full);
    booleanVersions_.emplace(name, b);
    return b;
}

// The counterpart of the loop in createTable over GLiteral rows, for literals that are equalities
// or non-strict inequalities. There is no strict case, so the relation for the constant is left to
// finish.
void FarkasGenerator::addWithMultiplier(const Literal& l, Term lambda, std::vector<Term>& conditions, Columns& columns) {
    TermsDB& db = *termsDB;
    Term zero = db.addNum(0);
    for (const auto& [v, c] : l.expression.coefficients) columns.columns[v].push_back(db.addTimes(c, lambda));
    if (l.expression.independentTerm != zero)
        columns.constants.push_back(db.addTimes(l.expression.independentTerm, lambda));
    if (!l.isEquality) conditions.push_back(db.addGe(lambda, zero));
}

// The multipliers are appended in row order, so a caller that passes an empty vector finds the
// multiplier of rows[i] at index i.
void FarkasGenerator::addLiteralRows(std::vector<Literal>& rows, int sortCode, std::vector<Term>& multipliers,
                                     std::vector<Term>& conditions, Columns& columns) {
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
        Term lambda = multiplier(i, sortCode);
        multipliers.push_back(lambda);
        addWithMultiplier(rows[i], lambda, conditions, columns);
    }
}

// For a target e + c <= 0 this builds -e plus the given constant, compared with 0. The caller
// picks the constant and thereby the strength of the negation: tableOverSort passes -c,
// createTableRounding passes 1 - c, which is the negation over the integers.
Literal FarkasGenerator::negatedTarget(const Literal& target, Term independentTerm) {
    TermsDB& db = *termsDB;
    Literal n;
    n.expression = target.expression;
    n.expression.termsDB = &db;
    n.expression.independentTerm = independentTerm;
    for (auto& [v, c] : n.expression.coefficients) c = db.addMinus(c);
    n.expression.evaluateCoefficients();
    n.isEquality = false;
    n.parityVariable = NOTERM;
    n.buildAtomTerm();
    n.normalizeLiteral();
    return n;
}

// Closes a table for the rows and the negated target. It needs all columns to be filled already,
// and it advances the counter, so no multiplier of this table may be requested afterwards.
Term FarkasGenerator::finish(std::vector<Term>& conditions, Columns& columns, int constantRelation,
                             std::vector<Literal>& rows, Literal& negated) {
    TermsDB& db = *termsDB;
    Term zero = db.addNum(0);
    if (columns.constants.empty()) columns.constants.push_back(zero);
    Term S = db.addPlus(columns.constants);
    conditions.push_back(constantRelation == sym::Gt ? db.addGt(S, zero) : db.addGe(S, zero));
    for (const auto& [v, entries] : columns.columns) conditions.push_back(db.addEq(db.addPlus(entries), zero));
    ++tableCount;
    Term table = db.addAnd(conditions);
    // The quantified statement the table stands for is kept under the table's own term, so that it
    // can be looked up from the table later.
    if (keepForAllTerms) forAllTerms[table] = createForAllTerm(rows, negated);
    return table;
}

// The negated target's coefficients and constant as the last row, with the multiplier 1.
void FarkasGenerator::addTargetRow(const Literal& negated, Columns& columns) {
    for (const auto& [v, c] : negated.expression.coefficients) columns.columns[v].push_back(c);
    if (negated.expression.independentTerm != termsDB->addNum(0))
        columns.constants.push_back(negated.expression.independentTerm);
}

// The table states that the target follows from the rows: if the weighted rows minus (e + c) leave
// a constant S >= 0 and no variable, then e + c is at most the weighted rows, hence at most 0. The
// target takes part with the fixed weight 1, so only the multipliers of the rows are unknown.
Term FarkasGenerator::tableOverSort(std::vector<Literal>& rows, const Literal& target, int sortCode,
                                    std::vector<Term>& multipliers) {
    TermsDB& db = *termsDB;
    std::vector<Term> conditions;
    Columns columns;
    addLiteralRows(rows, sortCode, multipliers, conditions, columns);
    Literal n = negatedTarget(target, db.addMinus(target.expression.independentTerm));
    addTargetRow(n, columns);
    return finish(conditions, columns, sym::Ge, rows, n);
}

Term FarkasGenerator::createTable(std::vector<Literal> rows, Literal target, std::vector<Term>& multipliers) {
    return tableOverSort(rows, target, sort::Real, multipliers);
}

// Integer multipliers are a stronger demand than real ones: 2x <= 0 gives x <= 0 only with the
// multiplier 1/2, which this table cannot use and createTable can.
Term FarkasGenerator::createTableInts(std::vector<Literal> rows, Literal target, std::vector<Term>& multipliers) {
    return tableOverSort(rows, target, sort::Int, multipliers);
}

// Uses that e + c is an integer: from e + c < 1 it follows that e + c <= 0, so the constant starts
// from 1 - c and must be positive. For the row 2x - 1 <= 0 and the target x <= 0, the multiplier
// 1/2 cancels x and leaves -1/2 + 1 > 0; the table without rounding would need -1/2 >= 0.
Term FarkasGenerator::createTableRounding(std::vector<Literal> rows, Literal target, bool extra,
                                          std::vector<Term>& multipliers) {
    TermsDB& db = *termsDB;
    std::vector<Term> conditions;
    Columns columns;
    addLiteralRows(rows, sort::Real, multipliers, conditions, columns);
    Literal n = negatedTarget(target, db.addMinus(db.addNum(1), target.expression.independentTerm));
    if (extra) {
        // With a multiplier of its own the negated target may also get the weight 0, so rows that
        // contradict each other fulfil the table whatever the target is. The index rows.size() is
        // the first one that no row has used.
        Term mu = multiplier(static_cast<std::uint32_t>(rows.size()), sort::Real);
        multipliers.push_back(mu);
        addWithMultiplier(n, mu, conditions, columns);
    } else {
        addTargetRow(n, columns);
    }
    return finish(conditions, columns, sym::Gt, rows, n);
}

// Works modulo 2: the multipliers choose a subset of the rows, and the chosen rows plus the target
// must have an even sum in each column. For the rows x + y and y + 1 and the target x + 1,
// choosing both rows makes the columns of x, y and the constant 2 each. The conditions are
// Boolean, with true for odd.
Term FarkasGenerator::createTableMod2(std::vector<Literal> rows, Literal target, std::vector<Term>& multipliers) {
    TermsDB& db = *termsDB;
    std::vector<Term> conditions;
    Columns columns;
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
        Term lambda = multiplier(i, sort::Real);
        multipliers.push_back(lambda);
        addLiteralMod2(rows[i], lambda, conditions, columns);
    }
    addLiteralMod2(target, conditions, columns);
    // Each column's sum is even: the exclusive or of its odd entries, newest first, is false.
    auto even = [&](const std::vector<Term>& entries) {
        Term fold = entries[0];
        for (std::size_t i = 1; i < entries.size(); ++i) fold = db.addXor(entries[i], fold);
        conditions.push_back(db.addIff(fold, db.addFalse()));
    };
    if (columns.constants.empty()) columns.constants.push_back(db.addFalse());
    even(columns.constants);
    for (const auto& [v, entries] : columns.columns) even(entries);
    ++tableCount;
    return db.addAnd(conditions);
}

void FarkasGenerator::addLiteralMod2(Literal& row, Term lambda, std::vector<Term>& conditions, Columns& columns) {
    TermsDB& db = *termsDB;
    Term b = booleanConstant(db.topSymbol(lambda));
    // The two clauses tie b to the multiplier: b forces 1, not b forces 0. The real-valued
    // multiplier is thereby limited to these two values and needs no sign condition.
    conditions.push_back(db.addOr(db.addNot(b), db.addEq(lambda, db.addNum(1))));
    conditions.push_back(db.addOr(b, db.addEq(lambda, db.addNum(0))));
    auto enter = [&](std::vector<Term>& column, Term coefficient) {
        Term q = addTermBoolVersion(coefficient);
        if (q == db.addFalse()) return;
        // A product is odd only when both factors are, so the entry counts when the coefficient is
        // odd and the row is chosen; for a coefficient known to be odd, b alone decides.
        column.push_back(q == db.addTrue() ? b : db.addAnd(q, b));
    };
    for (const auto& [v, c] : row.expression.coefficients) enter(columns.columns[v], c);
    if (row.expression.independentTerm != db.addNum(0)) enter(columns.constants, row.expression.independentTerm);
}

// The target is always part of the sum, so its parities enter the columns without a Boolean that
// could switch them off.
void FarkasGenerator::addLiteralMod2(Literal& target, std::vector<Term>&, Columns& columns) {
    TermsDB& db = *termsDB;
    auto enter = [&](std::vector<Term>& column, Term coefficient) {
        Term q = addTermBoolVersion(coefficient);
        if (q != db.addFalse()) column.push_back(q);
    };
    for (const auto& [v, c] : target.expression.coefficients) enter(columns.columns[v], c);
    if (target.expression.independentTerm != db.addNum(0)) enter(columns.constants, target.expression.independentTerm);
}

// Translates an integer term into a Boolean that is true when the term is odd: sums become
// exclusive or, products become conjunction. The sum k + 3 gives true xor the Boolean of k, which
// is its negation. A 0-ary symbol gets its Boolean by name, so its occurrences share one parity.
Term FarkasGenerator::addTermBoolVersion(Term t) {
    guardStack();
    TermsDB& db = *termsDB;
    LA::Rational value;
    if (LA::parse_number(db, t, value)) {
        mpz_class n = value.numerator().get_mpz();
        return mpz_odd_p(n.get_mpz_t()) ? db.addTrue() : db.addFalse();
    }
    int n = db.arity(t);
    switch (db.codeTopSymbol(t)) {
        case sym::Plus: {
            Term fold = addTermBoolVersion(db.ithChild(t, 0));
            for (int i = 1; i < n; ++i) fold = db.addXor(addTermBoolVersion(db.ithChild(t, i)), fold);
            return fold;
        }
        case sym::Minus:
            // Modulo 2 a difference is the same as a sum, and below a sign change has no effect.
            if (n == 2) return db.addXor(addTermBoolVersion(db.ithChild(t, 0)), addTermBoolVersion(db.ithChild(t, 1)));
            break;
        case sym::UMinus: return addTermBoolVersion(db.ithChild(t, 0));
        case sym::Times: {
            std::vector<Term> parts;
            for (int i = 0; i < n; ++i) parts.push_back(addTermBoolVersion(db.ithChild(t, i)));
            return db.addAnd(parts);
        }
        default: break;
    }
    return booleanConstant(db.topSymbol(t));
}

// Builds "for all variables, not (rows and target)". As finish passes the target already negated,
// this says that the rows imply the original target. The arguments are copies, so adding the
// target and building atoms leaves the caller's literals alone.
Term FarkasGenerator::createForAllTerm(std::vector<Literal> rows, Literal target) {
    TermsDB& db = *termsDB;
    rows.push_back(std::move(target));
    std::set<Term> variables;
    std::vector<Term> atoms;
    for (Literal& l : rows) {
        // A parity variable is not bound here and stays free in the formula.
        for (const auto& [v, c] : l.expression.coefficients)
            if (v != l.parityVariable) variables.insert(v);
        atoms.push_back(l.atomTermValid ? l.atomTerm : l.buildAtomTerm());
    }
    std::vector<std::pair<Term, int>> bound;
    for (Term v : variables) bound.emplace_back(v, sort::Int);
    return db.addForAll(bound, db.addNot(db.addAnd(atoms)));
}

}  // namespace sindral
