// Debug printers of the linearisation: domains, abstractions, bound literals, monomials and the
// choice of the case-split variables. Nothing in a run calls them.

#include "sindral/Nonlinear/NLProblem.hpp"
#include "sindral/Nonlinear/SolverNIA.hpp"

#include <ostream>

namespace sindral::nia {

namespace {

// A number as the term store writes it: a negative one as a unary minus.
std::string numberText(const Integer& n) {
    // Zero and positive numbers are written as plain digits; -5 becomes "( ~ 5 )".
    if (n >= 0) return n.get_str();
    // In gmpxx a negation is an unevaluated expression, so it is stored as a number before its
    // digits are asked for.
    Integer magnitude = -n;
    return "( ~ " + magnitude.get_str() + " )";
}

}  // namespace

// ---- The linearisation's state -----------------------------------------------------------------

void SolverNIA::showVarDomain(std::ostream& out) const {
    // An entry does not imply a bound: linearise adds an empty domain for a case-split variable
    // that had none, and it prints as "NO min" and "NO max".
    for (const auto& [x, d] : domains_) {
        out << "=== Var: " << db.term2string(x) << "\n";
        if (d.hasLowerBound) out << "min: " << numberText(d.lowerBound) << "\n";
        else out << "NO min\n";
        // No line end here: the two written after the branch close this line and leave the blank
        // one between variables.
        if (d.hasUpperBound) out << "max: " << numberText(d.upperBound);
        else out << "NO max";
        out << "\n\n";
    }
}

// The three maps follow the order of the work. genLinFormula names whole products first; their
// defining equations are then read as polynomials, which can name compound parts and finally
// single monomials. A variable on the right of one section may therefore be defined in a later
// one.
void SolverNIA::writeAbstractions(std::ostream& out) const {
    out << "\nABSTRACTIONS\n";
    out << "Initial Abstractions -------------------- \n";
    for (const auto& [x, product] : initialAbstractions_) out << db.term2string(x) << " = " << db.term2string(product) << "\n";
    out << "Linear Abstractions -------------------- \n";
    for (const auto& [x, linear] : linearAbstractions_) out << db.term2string(x) << " = " << db.term2string(linear) << "\n";
    out << "Non-Linear Abstractions ---------------- \n";
    // Keyed the other way round from the two maps above, by factors, so that addmonomial finds the
    // name a monomial already has. A power is a repeated factor: x squared times y prints as "v =
    // x * x * y".
    for (const auto& [factors, x] : nonLinearAbstractions_) {
        out << db.term2string(x) << " = ";
        for (size_t i = 0; i < factors.size(); ++i) out << (i ? " * " : "") << db.term2string(factors[i]);
        out << "\n";
    }
}

void SolverNIA::writeMonomials(std::ostream& out) const {
    // linearise tests the same map to answer Outcome::Linear, so this word means that no monomial
    // of two or more occurrences was named.
    if (nonLinearAbstractions_.empty()) {
        out << "LINEAR\n";
        return;
    }
    out << "NEW VARIABLES: \n";
    for (const auto& [factors, x] : nonLinearAbstractions_) {
        for (Term f : factors) out << db.term2string(f) << " , ";
        out << " => " << db.term2string(x) << "\n";
    }
}

// The first two lists are the records linearise turns into bound literals; their weights are not
// printed.
void SolverNIA::showAddedBounds(std::ostream& out) const {
    out << "AddedBoundsUp===============================================\n";
    for (const AddedBound& r : upBoundInfos_) out << db.term2string(r.variable) << "<=" << numberText(r.bound) << "\n";
    out << "AddedBoundsLow================================================\n";
    for (const AddedBound& r : lowBoundInfos_) out << db.term2string(r.variable) << ">=" << numberText(r.bound) << "\n";
    out << "AddedBoundsUpLow================================================\n";
    // Used for a weighted variable without a domain. This const method cannot insert one, and the
    // default must outlive the reference taken in the loop.
    const Domain none;
    for (const auto& [x, w] : boundWeights_) {
        auto it = domains_.find(x);
        const Domain& d = it == domains_.end() ? none : it->second;
        // These are the current limits, held apart from the declared bounds that showVarDomain
        // prints.
        out << numberText(d.currentLow) << "<=" << db.term2string(x) << "<=" << numberText(d.currentHigh) << "\n";
    }
    out << std::string(66, '=') << "\n";
}

// ---- Monomials and the choice of the case-split variables --------------------------------------

void Monomial::show(const TermsDB& db, std::ostream& out) const {
    out << "nameE: " << db.term2string(nameE) << "\n";
    out << "varsE1: ";
    for (Term v : varsE1) out << db.term2string(v) << " ";
    out << "\nvarExps: ";
    for (const auto& [v, e] : varExps) out << db.term2string(v) << "^" << e << " ";
    out << "\nhasForbidden: " << (hasForbidden ? 1 : 0) << "\n";
    // Read only under its flag, as getForbidden leaves its output untouched when it finds nothing.
    if (hasForbidden) out << "forbiddenVar: " << db.term2string(forbiddenVar) << "\n";
    out << "allVars: ";
    for (Term v : allVars) out << db.term2string(v) << " ";
    out << "\ntype: " << type << "\n";
    out << "solved: " << (solved ? 1 : 0) << "\n";
    if (solved) {
        out << "varName: " << db.term2string(varName) << "\n";
        out << "exp: " << exp << "\n";
        if (nameSubE != NOTERM) out << "nameSubE " << db.term2string(nameSubE) << "\n";
    }
    out << "\n\n";
}

// Stops at the first real variable in the order of the set; an empty set gives false.
bool NLProblem::getForbidden(const std::set<Term>& vars, Term& forbidden) const {
    for (Term v : vars)
        if (db->sortOfTerm(v) == sort::Real) {
            forbidden = v;
            return true;
        }
    return false;
}

void NLProblem::showMonomials(const MonomialList& monomials, std::ostream& out) const {
    out << "\n======================= Monomials: ==============================\n";
    for (const Monomial* m : monomials) m->show(*db, out);
    out << "\n";
}

void NLProblem::showlMonSize(const std::vector<MonomialList>& bySize, std::ostream& out) const {
    out << "\n======================= vector de llista de monomis per mida ==============================\n";
    // The index is itself the size, so a size without monomials still gets its line, with a count
    // of 0.
    for (size_t j = 0; j < bySize.size(); ++j) {
        out << "Num mon of size " << j << ":" << bySize[j].size() << "\n";
        for (const Monomial* m : bySize[j]) m->show(*db, out);
    }
}

void NLProblem::showSolution(std::ostream& out) const {
    out << "========================================Solution:==============================================\n";
    for (const auto& [v, monomials] : varslin) {
        out << "\nVarlin: " << db->term2string(v) << "\n";
        showMonomials(monomials, out);
        out << "end-varlin: " << db->term2string(v) << "\n";
    }
}

void NLProblem::showSet(const std::string& label, const std::set<Term>& vars, std::ostream& out) const {
    out << label << ":\n";
    for (Term v : vars) out << db->term2string(v) << " \n";
}

void NLProblem::showFinalSolution(const CaseSplitMap& result, std::ostream& out) const {
    // Counts the split variables, not the products listed under them.
    out << result.size() << "\n";
    for (const auto& [v, entries] : result) {
        out << "varname: " << db->term2string(v) << " ===================================\n";
        for (const CaseSplit& e : entries) {
            // With exponent 2 and cofactor y, a product p split on x prints as "p=x^2*y"; a NOTERM
            // cofactor leaves "p=x^2".
            out << db->term2string(e.productVar) << "=" << db->term2string(v) << "^" << e.exponent;
            if (e.cofactor != NOTERM) out << "*" << db->term2string(e.cofactor);
            out << "\n";
        }
    }
}

}  // namespace sindral::nia
