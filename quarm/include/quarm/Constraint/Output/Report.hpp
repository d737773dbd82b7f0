#pragma once
// The model report: what a model must show for a theory and a property (the report sets), the
// printed model (the solver's model without the variables whose printed name begins with "v" or
// "x"), the three model sections (domains, function and predicate interpretations), and the
// in-process report text.
//
// The sets follow the program and the library entry alike: report sorts are the theory's sorts
// and those the property uses, less "Bool", "Int" and "Nat", plus the sorts of the property's
// variables; function symbols are the theory's own symbols (built-in names out, rule symbols in)
// that are no predicates, plus those of the property; predicates are the property's predicate
// declarations, every declaration of the own truth-valued symbols, and the relation entries of
// "_->*_" (with reflexivity, transitivity or congruence) and "_->_" (with reflexivity or
// transitivity) at every top sort that is not built in.

#include <optional>
#include <set>
#include <string>

#include "constraint/Polynomials.hpp"
#include "quarm/Constraint/CCodeGenConstraint.hpp"
#include "quarm/Constraint/Output/ModelText.hpp"
#include "quarm/Framework/Problem/Types.hpp"

namespace quarm::report {

struct Sets {
    std::set<trs::Sort> sorts;
    std::set<output::Symbol> functions;
    std::set<output::Key> predicates;
};

// Fatal "Error (Main): sort Bool cannot be found in the list of top sorts." when a relation entry
// is needed and no top sort is named Bool.
Sets reportSets(const Theory& theory, const GenFormula& property, bool refl, bool tran, bool cong, bool predefined);

constraint::SolverModel printedModel(const constraint::SolverModel& model);

std::string domainText(bool keepUnassigned, const constraint::SolverModel& model, const Sets& sets, const CCodeGenConstraint& record);
std::string functionText(const Theory& theory, const Interpretation& settings, bool keepUnassigned,
                         const constraint::SolverModel& model, const Sets& sets);
std::string predicateText(const Theory& theory, const Interpretation& settings, bool keepUnassigned,
                          const constraint::SolverModel& model, const Sets& sets);

// The in-process report: header, the theory as a module, the property's conjuncts, and the
// three sections; it begins with a line feed and ends with the predicate section.
std::string inProcessReport(const Theory& theory, const Interpretation& settings, const CCodeGenConstraint& record,
                            const constraint::SolverModel& printed);

}  // namespace quarm::report
