// Farkas tables over rows of linear constraints.

#include "sindral/ExistsForall/FarkasGenerator.hpp"

#include <string>

namespace sindral {

namespace {
bool bothInt(const TermsDB& db, Term t) {
    return db.sortOfTerm(db.ithChild(t, 0)) == sort::Int && db.sortOfTerm(db.ithChild(t, 1)) == sort::Int;
}
}  // namespace

Term GLiteral::normalizeTerm(TermsDB& db, Term t) {
    // Negations are peeled iteratively: each step either ends or goes one level down.
    bool negated = false;
    while (db.codeTopSymbol(t) == sym::Not) {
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
            default: return db.addNot(t);
        }
    }
    if (c < sym::Lt || c > sym::Ge) return t;                   // =, true, false and any other literal.
    Term a = db.ithChild(t, 0), b = db.ithChild(t, 1);
    switch (c) {
        case sym::Le: return db.addLe(a, b);
        case sym::Ge: return db.addLe(b, a);
        case sym::Lt: return bothInt(db, t) ? db.addLe(db.addPlus(a, db.addNum(1)), b) : db.addLt(a, b);
        default:      return bothInt(db, t) ? db.addLe(db.addPlus(b, db.addNum(1)), a) : db.addLt(b, a);
    }
}

Term FarkasGenerator::multiplier(std::uint32_t row, int sortCode) {
    TermsDB& db = *termsDB;
    std::string name = "lam" + std::to_string(tableCount) + "n" + std::to_string(row);
    // The problem's own symbols keep their meaning: a declared name is never taken as a multiplier.
    if (db.hasSignature(db.string2code(name))) name = db.getFreshFunctionSymbol(name + "_");
    db.declareConstant(name, sortCode);
    return db.addTerm(name);
}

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
        if (r.relation != GLiteral::Equal) conditions.push_back(db.addGe(lambda, zero));
    }
    for (const auto& [v, entries] : columns.columns) conditions.push_back(db.addEq(db.addPlus(entries), zero));
    if (columns.constants.empty()) columns.constants.push_back(zero);
    Term S = db.addPlus(columns.constants);
    if (strict.empty()) {
        conditions.push_back(db.addGt(S, zero));
    } else {
        std::vector<Term> nonZero;
        for (Term l : strict) nonZero.push_back(db.addNot(db.addEq(l, zero)));
        conditions.push_back(db.addOr(db.addGt(S, zero), db.addAnd(db.addEq(S, zero), db.addOr(nonZero))));
    }
    ++tableCount;
    return db.addAnd(conditions);
}

}  // namespace sindral
