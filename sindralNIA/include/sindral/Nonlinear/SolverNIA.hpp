#pragma once
// Linearisation of one nonlinear request. Every product of two or more variable occurrences
// becomes the fresh variable of its monomial; in each monomial one integer variable x is
// case-split: for every value k of x's current window a pair of clauses says that the monomial's
// variable equals k^n times the co-factor (a linear term). Soft bound literals (x <= hi) and
// (x >= lo) keep x inside its window; a model that violates none of them is exact. Between
// searches the windows grow: from the model (stepwise, or by jumping next to the model value) or
// from the bound literals of an unsat core. Sign and monotonicity clauses stay true outside the
// windows and guide the search.
//
// All numbers are exact (GMP). Every walk over a map keyed by terms goes in term id order.

#include "sindral/Terms/TermsDB.hpp"
#include "sindral/Nonlinear/Polynomial.hpp"
#include "support/TimeCheck.hpp"

#include <array>
#include <functional>
#include <optional>
#include <gmpxx.h>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace sindral {
class LinearParts;
}

namespace sindral::nia {

using Integer = mpz_class;
using BoundLiterals = std::vector<WeightedFormula>;        // Atoms (x <= b) or (x >= a), with weights.
using ModelValues = std::map<std::string, mpq_class>;      // Constant name -> value.

// What is known about one variable: the declared range read from the formulas and the window.
struct Domain {
    bool    hasLowerBound = false, hasUpperBound = false;
    Integer lowerBound = 0, upperBound = 0;
    Integer boundSize = -1;                                // Values in the declared range; -1 when open.
    Integer currentLow = 0, currentHigh = 0;               // The window.
    Integer lowestLow = 0, highestHigh = 0;                // Extremes the window ever reached.
    std::map<Integer, int> modelValueCount;                // Value -> number of models that gave it.

    bool getBestInterval(Integer& lo, Integer& hi) const;  // Densest run of model values; false below 2 values.
};

// Thrown by the linearisation once its time check says that the request's time is up.
struct LinearisationOutOfTime {};

// The time check of a linearisation, asked once every 64 steps: a step is short, and a large
// script has millions of them. Without a check nothing is ever stopped.
using TimeCheck = support::TimeCheck<LinearisationOutOfTime, 64>;

// productVar = x^exponent * cofactor, cofactor NOTERM for a pure power of x.
struct CaseSplit {
    Term productVar;
    int  exponent = 1;
    Term cofactor;
};

// One added bound literal: variable <= bound (upper) or variable >= bound (lower).
struct AddedBound {
    Term    variable;
    Integer bound;
    int     weight = 1;
    int     count = 0;                                     // How often the bound moved.
};

// The weights of a variable's two bound literals.
struct BoundWeights {
    int upWeight = 1, upCount = 0, lowWeight = 1, lowCount = 0;
};

class SolverNIA {
public:
    // Tuning parameters:
    static constexpr int INIMiddleValue = 0;               // Centre of every first window.
    static constexpr int INIRADIUS = 1;                    // Radius when the default is asked for.
    static constexpr int MAXINIRADIUS = 2;                 // Largest first radius.
    static constexpr int NEXTRADIUS = 2;                   // Radius of a jumped window.
    static constexpr int maxSIZEDefault = 3;               // Smallest first window.
    static constexpr int INCB = 10;                        // Step of growing all windows.
    static constexpr int INC_INI_CORE = 1;                 // Core growth of a small window.
    static constexpr int INC_NEXT_CORE = 60;               // Core growth of a wide window.
    static constexpr int SIZE_DOMAIN_TO_CHANGE_INC_CORE = 30;
    static constexpr int MAXJUMP = 100;                    // Longest step of growth from a model.
    static constexpr int MAXSIZEBIGDOMAIN = 50;            // Widest big domain of jumping mode.
    static constexpr int MAXSIZEBIGDOMAINTOABSTRACTINDISTRIBUTION = 100;
    static constexpr int MAXWEIGTHBIGDOMAIN = NEXTRADIUS;
    static constexpr int LIMITCLEANNBCONFLICTS = 500;
    static constexpr int CLEANNBCONFLICTS = 50;            // Jumping iterations between big domains.
    static constexpr int CLEANCONFLICTS = 100;             // Iterations between weight reductions.
    static constexpr int WRED = 2;
    static constexpr int RESETCONFLICTS = 200;             // Modulus of a renewed weight.
    static constexpr int INIW = 1;

    // Limits against blow-ups:
    static constexpr int MAXCLOSINGJUMP = 100;             // Farthest jump to a declared bound in one step.
    static constexpr int MAXBOUNDPROPAGATIONPASSES = 64;   // Passes of declared-bound propagation.
    static constexpr int MAXEXPANDEDMONOMIALS = 64;        // A product multiplied out beyond this is abstracted.
    static constexpr size_t MAXQUOTIENTTIES = 4096;        // Ties between quotients that may divide by 0.
    static constexpr size_t MAXQUOTIENTTIESBYNUMBER = 1024; // Ties between quotients by the same number.
    static constexpr size_t MAXQUOTIENTPAIRSBYNUMBER = 65536; // Pairs of them looked at for a tie.
    static constexpr size_t MAXCOFACTORSBEYONDWINDOW = 50; // Beyond: no product clauses outside the windows.

    SolverNIA(TermsDB& db, int radius, int selectMode, const Integer& sizeLimit);

    // Linearisation, once per request. outOfTime, when given, is asked now and then; once it says
    // true the linearisation stops with OutOfTime, the outputs half filled.
    enum class Outcome { Linear, Nonlinear, RealProduct, OutOfTime };
    Outcome transFormula(const std::vector<WeightedFormula>& in, std::vector<WeightedFormula>& out,
                         std::vector<Term>& caseClauses, BoundLiterals& up, BoundLiterals& low,
                         std::vector<Term>& additional, const std::function<bool()>& outOfTime = {});
    Term    linearisedAtom(Term atom);                     // Products replaced by monomial variables.

    // Growth between searches. model: values of the last model (empty: grow from the core); up,
    // low: the bound literals the model violates, or those of the core; coreUp, coreLow: the core's
    // bound literals (jumping mode). Outputs are appended to.
    void nextBounds(const ModelValues& model, const BoundLiterals& up, const BoundLiterals& low,
                    const BoundLiterals& coreUp, const BoundLiterals& coreLow, std::vector<Term>& caseOut,
                    BoundLiterals& newUp, BoundLiterals& newLow, std::vector<Term>& infoOut, bool incremental,
                    Term& discarded);
    void nextBoundsAll(std::vector<Term>& caseOut, BoundLiterals& newUp, BoundLiterals& newLow,
                       std::vector<Term>& infoOut, bool incremental);
    Term createDiscarded(const BoundLiterals& coreUp, const BoundLiterals& coreLow);

    // Pieces, public for tests:
    void initialCaseAnalysis(std::vector<Term>& clauses);
    void computeAdditionalInfo(std::vector<Term>& out);
    void generateAddedBounds(BoundLiterals& up, BoundLiterals& low);
    void reduceWeights(int divisor);
    void setCaseAnalysis(std::vector<Term>& clauses, Term x, const Integer& low, const Integer& high);
    void setAllCaseAnalysis(std::vector<Term>& clauses);
    void getBounds(const std::vector<Term>& formulas);     // Declared bounds into domains.
    bool BOUNDED(Term x) const;
    bool tooBIGToAbstract(Term x) const;
    // The clauses of the case analyses for single values: for each variable of values that is
    // case-split, in variable order, each of its monomials for each of its values in ascending order.
    void equalitiesCaseAnalysis(std::vector<Term>& clauses, const std::map<Term, std::set<Integer>>& values);
    // The integers a formula equates Int variables with (x = 3 or 3 = x, under any connective),
    // added to each variable's set; the second does it for every formula.
    void getEqualsToNum(Term f, std::map<Term, std::set<Integer>>& values) const;
    void getAllEqualsToNum(const std::vector<Term>& formulas, std::map<Term, std::set<Integer>>& values) const;
    static int getMaximalWeight(const std::vector<AddedBound>& records);   // 0 for none.

    // The window of a variable (a variable without a domain gets the default one: [0, 0]).
    Integer getCurrentLowerBound(Term x) { return domainOf(x).currentLow; }
    Integer getCurrentUpperBound(Term x) { return domainOf(x).currentHigh; }

    // Debug printers, standard output unless told otherwise.
    void showVarDomain(std::ostream& out) const;           // Declared bounds of every variable.
    void writeAbstractions(std::ostream& out) const;       // Each fresh variable and what it names.
    void writeMonomials(std::ostream& out) const;          // The factors of each monomial variable.
    void showAddedBounds(std::ostream& out) const;         // The bound literals and the windows.
    void showVarDomain() const { showVarDomain(std::cout); }
    void writeAbstractions() const { writeAbstractions(std::cout); }
    void writeMonomials() const { writeMonomials(std::cout); }
    void showAddedBounds() const { showAddedBounds(std::cout); }

    // State, read by tests and the driver:
    const Integer& radius() const { return radius_; }
    const Integer& initialSize() const { return initialSize_; }
    std::map<Term, Domain>& domains() { return domains_; }
    std::map<Term, std::vector<CaseSplit>>& caseAnalyses() { return caseAnalyses_; }
    std::vector<AddedBound>& upBoundInfos() { return upBoundInfos_; }
    std::vector<AddedBound>& lowBoundInfos() { return lowBoundInfos_; }
    std::map<Term, BoundWeights>& boundWeights() { return boundWeights_; }
    const std::map<Factors, Term>& nonLinearAbstractions() const { return nonLinearAbstractions_; }
    const std::vector<std::array<Term, 3>>& quotients() const { return quotients_; }
    const std::vector<std::array<Term, 2>>& remaindersByZero() const { return remaindersByZero_; }

private:
    TermsDB& db;
    Integer  radius_, initialSize_, sizeLimit_;
    int      selectMode_;
    int      iterationCounter_ = 0, bigDomainCounter_ = 0, jumpIterationCounter_ = 0;
    bool     resizePending_ = false;
    TimeCheck timeCheck_;                                   // Of the linearisation under way; none outside it.
    std::map<Term, Term>                   abstractionOf_;          // Product or compound factor -> its variable.
    std::map<Term, Term>                   initialAbstractions_;    // Variable -> the product it names.
    std::map<Term, Term>                   linearAbstractions_;     // Variable -> linear term it names.
    std::map<Factors, Term>                nonLinearAbstractions_;  // Monomial -> its variable.
    std::map<Term, Domain>                 domains_;
    std::map<Term, std::vector<CaseSplit>> caseAnalyses_;
    std::vector<AddedBound>                upBoundInfos_, lowBoundInfos_;
    std::map<Term, BoundWeights>           boundWeights_;
    bool                                   realProduct_ = false;
    std::vector<Term>                      sideConditions_;         // Hard formulas of integer quotients.
    std::vector<std::array<Term, 3>>       quotients_;              // (dividend, divisor, quotient).
    std::vector<std::array<Term, 2>>       remaindersByZero_;       // (dividend, remainder by 0).
    // The quotients whose divisor may be 0 (0 itself, or no number) and the remainders by 0, with
    // their dividends as polynomials: equal operands, equal values, tied pairwise where the
    // dividends can be equal.
    struct MaybeByZero {
        Polynomial dividend;
        Term       x, y, value;   // y is NOTERM for a remainder by 0.
        bool       byZero;        // The divisor is the number 0.
    };
    std::vector<MaybeByZero>               maybeByZero_[2];         // Quotients, remainders.
    size_t                                 quotientTies_ = 0;
    void tieMaybeByZero(int kind, MaybeByZero entry);
    // The quotients by each number other than 0. A quotient is the only one its operands allow,
    // but the integer phase cannot find that out by branching when the divisor is large: two of
    // them are tied where the formulas compare their dividends (an atom over their difference,
    // whose row the simplex has anyway), up to a budget. Ties between dividends that no atom
    // compares would only grow the tableau.
    struct ByNumber {
        Polynomial dividend;
        Term       x, value;
    };
    std::map<mpq_class, std::vector<ByNumber>> byNumber_;
    void tieComparedQuotients(const std::vector<WeightedFormula>& formulas);
    bool readSum(LinearParts& parts, Term t, const mpq_class& k, Polynomial& into);

    // Linearisation steps, each with its memo by term (one linearisation per object):
    Outcome linearise(const std::vector<WeightedFormula>& in, std::vector<WeightedFormula>& out,
                      std::vector<Term>& caseClauses, BoundLiterals& up, BoundLiterals& low,
                      std::vector<Term>& additional);   // The whole of transFormula under its time check.
    Term genLinFormula(Term t);
    Term transFormula1(Term t);
    template <class Known, class Leaf, class Node>
    Term rebuildDeep(Term t, Known&& known, Leaf&& leaf, Node&& node);
    Polynomial toPolynomial(Term t);
    Polynomial toPolynomialOnce(Term t);
    Polynomial childPolynomial(Term c);                    // Remembered only where c is held more than once.
    Polynomial productPolynomial(Term t);                  // A product and the products nested in it.
    Polynomial sumPolynomial(Term t);                      // A sum and the sums nested in it.
    void countUses(const std::vector<Term>& roots);        // Marks the terms held more than once.
    bool heldOnce(Term c) const;
    bool numericValue(Term t, mpq_class& out);             // The value of a ground arithmetic term.
    bool hasProduct(Term t);                               // A nonlinear product or an integer quotient inside.
    std::unordered_map<Term, Term>                      linearised_, translated_;
    std::unordered_map<Term, Polynomial>                polynomials_;
    std::unordered_map<Term, std::optional<mpq_class>>  numbers_;
    std::unordered_map<Term, bool>                      products_;
    std::unordered_map<Term, int>                       abstractionCounts_;  // countabs, by term.
    std::vector<std::uint8_t>                           uses_;               // By term id: 0, 1, or 2 for more.
    std::size_t                                         namesMade_ = 0;      // Parts named by multiply so far.
    Polynomial multiply(const std::vector<Polynomial>& factors, const std::vector<Term>& terms);
    Term abstractCompound(Term u);
    Term integerQuotient(Term t);
    Term remainderByZero(Term t);
    Term addmonomial(const Factors& m, std::string_view prefix);
    Term linearTerm(const Polynomial& p);
    int  countabs(Term t);

    // Growth steps. Both sides of a window grow alike, mirrored.
    struct Side {
        bool upper;
        int  s() const { return upper ? 1 : -1; }                       // Direction of growth.
        Integer outward(const Integer& a, const Integer& b) const { return upper ? Integer(a - b) : Integer(b - a); }
        bool declared(const Domain& d) const { return upper ? d.hasUpperBound : d.hasLowerBound; }
        const Integer& declaredBound(const Domain& d) const { return upper ? d.upperBound : d.lowerBound; }
    };
    struct Step {
        Integer bound;       // The new bound.
        bool    close;       // It reaches the declared bound: the window ends there.
        bool    renew;       // The move counts (count and weight renewed).
    };
    Term boundLiteral(Term x, const Integer& b, bool upper);
    void moveBounds(const Side& side, std::vector<AddedBound>& records, BoundLiterals& out, std::vector<Term>& caseOut,
                    bool addCaseAnalysis, bool moveWindow,
                    const std::function<std::optional<Step>(const AddedBound&)>& step);
    void jumpWindow(const Side& side, Term x, const Integer& v);
    void setWindow(Domain& d, const Integer& lo, const Integer& hi);
    void incrementalGrowth(const ModelValues& model, const BoundLiterals& up, const BoundLiterals& low,
                           std::vector<Term>& caseOut, BoundLiterals& newUp, BoundLiterals& newLow,
                           std::vector<Term>& infoOut);
    void nextBoundsEmptyModel(const BoundLiterals& coreUp, const BoundLiterals& coreLow, std::vector<Term>& caseOut,
                              BoundLiterals& newUp, BoundLiterals& newLow, std::vector<Term>& infoOut);
    void windowGrowth(const ModelValues& model, const BoundLiterals& up, const BoundLiterals& low,
                      const BoundLiterals& coreUp, const BoundLiterals& coreLow, std::vector<Term>& caseOut,
                      BoundLiterals& newUp, BoundLiterals& newLow, std::vector<Term>& infoOut, Term& discarded);
    void saveModelValues(const ModelValues& model);
    void setBigDomains(const std::set<Term>* U, const std::set<Term>* L);
    void setBigDomainsWeightNext(const std::set<Term>& U, const std::set<Term>& L);
    void resizeDomainsNonConflictVariables(const ModelValues& model, const std::set<Term>& U, const std::set<Term>& L);
    void removeVarsWithRealBounds();
    void tickIterationCounter();
    Domain& domainOf(Term x) { return domains_[x]; }
    void writeSingleCaseAnalysis(std::vector<Term>& clauses, Term x, const CaseSplit& e, const Integer& k);
    Integer valueOf(const ModelValues& model, Term x) const;
};

// The variables of a list of bound literals (the first argument of each).
std::set<Term> getVars(const TermsDB& db, const BoundLiterals& literals);
// b^n for n >= 1.
Integer power(const Integer& b, int n);

}  // namespace sindral::nia
