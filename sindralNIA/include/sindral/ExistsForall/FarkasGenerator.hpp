#pragma once
// Farkas tables. A clause of the universal part holds for all values of the universal variables
// when the system formed by the negations of its arithmetic literals has no real solution; by
// Farkas' lemma (for strict and non-strict inequalities and equalities) that is so exactly when
// multipliers combine the rows into a contradiction. A table is the quantifier-free formula over
// the existential constants and fresh multipliers that states such multipliers exist: the
// multipliers of inequalities are non-negative, every universal variable's column sums to zero,
// and the combined constant is positive, or zero while some strict row has a non-zero
// multiplier. Over integer universal variables a table is sufficient, not necessary.
//
// Multipliers are named "lam", the table number, "n" and the row index (lam5n2: row 2 of table
// 5); a name the problem has declared already is passed over for a fresh one.

#include "sindral/ExistsForall/LinearExpression.hpp"
#include "sindral/ExistsForall/Literal.hpp"
#include "sindral/Terms/TermsDB.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sindral {

// One row: the sum of coefficient times variable, plus the independent term, in the relation to 0.
struct GLiteral {
    enum Relation { LessEqual = 0, Equal = 1, Less = 2 };

    TermsDB*             termsDB = nullptr;
    Term                 independentTerm;
    std::map<Term, Term> coefficients;      // Universal variable -> coefficient over the existentials.
    int                  relation = LessEqual;

    // A comparison or its negation as (<= a b), (= a b), (< a b), true or false; strict comparisons
    // of integers gain 1. Any other literal comes back unchanged.
    static Term normalizeTerm(TermsDB& db, Term t);
};

class FarkasGenerator {
public:
    struct Columns {
        std::map<Term, std::vector<Term>> columns;   // Variable -> its entries, in row order.
        std::vector<Term>                 constants; // The constant column.
    };

    explicit FarkasGenerator(TermsDB& db) : termsDB(&db) {}

    // One table per call (tableCount advances; the multipliers are appended to the list):
    Term createTable(const std::vector<GLiteral>& rows, std::vector<Term>& multipliers);

    // Tables stating that literal rows (each e <= 0 or e = 0) imply a target literal:
    Term createTable        (std::vector<Literal> rows, Literal target, std::vector<Term>& multipliers);  // Real multipliers.
    Term createTableInts    (std::vector<Literal> rows, Literal target, std::vector<Term>& multipliers);  // Int multipliers.
    Term createTableRounding(std::vector<Literal> rows, Literal target, bool extra,                       // Against 1 - e <= 0;
                             std::vector<Term>& multipliers);                                             // extra: N gets a multiplier.
    Term createTableMod2    (std::vector<Literal> rows, Literal target, std::vector<Term>& multipliers);  // The combination modulo 2.
    Term createForAllTerm   (std::vector<Literal> rows, Literal target);      // "¿forall" vars. (not (and atoms)).
    void addLiteralMod2     (Literal& row, Term multiplier, std::vector<Term>& conditions, Columns& columns);
    void addLiteralMod2     (Literal& target, std::vector<Term>& conditions, Columns& columns);
    Term addTermBoolVersion (Term t);                                         // Holds exactly when t is odd.

    TermsDB*             termsDB;
    std::uint32_t        tableCount = 0;
    bool                 keepForAllTerms = false;
    std::map<Term, Term> forAllTerms;         // Table -> its quantified formula (literal tables only).

private:
    std::map<std::string, Term> booleanVersions_;      // "BOOL_" names made here, by the name they extend.

    Term multiplier(std::uint32_t row, int sortCode);     // Declared lam<table>n<row>.
    Term booleanConstant(const std::string& name);     // "BOOL_" + name, declared once; never a user symbol.
    void addLiteralRows(std::vector<Literal>& rows, int sortCode, std::vector<Term>& multipliers,
                        std::vector<Term>& conditions, Columns& columns);
    Literal negatedTarget(const Literal& target, Term independentTerm);
    void    addTargetRow(const Literal& negated, Columns& columns);
    Term    tableOverSort(std::vector<Literal>& rows, const Literal& target, int sortCode,
                          std::vector<Term>& multipliers);
    void    addWithMultiplier(const Literal& l, Term multiplier, std::vector<Term>& conditions, Columns& columns);
    Term    finish(std::vector<Term>& conditions, Columns& columns, int constantRelation,
                   std::vector<Literal>& rows, Literal& negated);
};

}  // namespace sindral
