/*
 * Builds the text report of a solved model: system, property, domains, and the interpretations of
 * functions and predicates. inProcessReport calls reportSets once and hands the result to
 * domainText, functionText and predicateText, so the three sections work from the same sorts and
 * symbols. The interpretations come from solve and solveP, with the model applied through
 * ReportLang, and are then filtered by those sets. inProcessReport does not call printedModel
 * itself, so a caller who wants entries left out applies it first.
 */
#include "quarm/Constraint/Output/Report.hpp"

#include "quarm/FOL/PropertySymbols.hpp"
#include "quarm/Solver/Solve.hpp"
#include "support/Fatal.hpp"

namespace quarm::report {

namespace {

// Bool is always the built-in one; Int and Nat only when the predefined modules are read (else
// they are sorts of the module like any other).
bool builtinSort(const trs::Sort& s, bool predefined) {
    return s.tname == "Bool" || (predefined && (s.tname == "Int" || s.tname == "Nat"));
}

bool builtinName(const std::string& n) {
    static const std::set<std::string> names = {"_+_", "_-_", "true", "false", "_>_", "_>=_", "_=_", "_->_", "_->*_"};
    return names.count(n) > 0;
}

// One typing with result Bool is enough, so an overloaded symbol counts as truth valued as a
// whole.
bool truthValued(const output::Symbol& f) {
    for (const auto& d : trs::getFSorts(f))
        if (d.foutsort.tname == "Bool") return true;
    return false;
}

// The language of the model's interpretations, with the model application the builders need.
struct ReportLang : PolyLang {
    static constraint::Poly applyPSol(bool keep, const constraint::SolverModel& m, const constraint::Poly& p) {
        return constraint::applySolution(keep, m, p);
    }
    static constraint::CCode<constraint::Poly> applyCSol(bool keep, const constraint::SolverModel& m, const constraint::CCode<constraint::Poly>& c) {
        return constraint::applyCSol(keep, m, c);
    }
};

// Copies the table in its iteration order. The const is taken off the key type so that the pairs
// can be assigned and moved.
template <class Table>
auto entriesOf(const Table& t) {
    using K = std::remove_const_t<typename Table::key_type>;
    std::vector<std::pair<K, typename Table::mapped_type>> out(t.begin(), t.end());
    return out;
}

}  // namespace

Sets reportSets(const Theory& theory, const GenFormula& property, bool refl, bool tran, bool cong, bool predefined) {
    auto [r1, r2, r3] = fol_utils::extractVSortsSymbolsAndPreds(theory, property);
    Sets out;
    for (const auto& s : r1)
        if (!builtinSort(s, predefined)) out.sorts.insert(s);
    for (const auto& s : trs::getOSSorts(theory))
        if (!builtinSort(s, predefined)) out.sorts.insert(s);
    // These sorts skip the builtinSort test, so a built-in sort is listed when a variable of the
    // property has it.
    for (const auto& x : fol::getFVars(property)) out.sorts.insert(x.vsort);

    std::set<output::Symbol> own;
    for (const auto& f : trs::getTRSSymbols(theory))
        if (!builtinName(trs::getName(f))) own.insert(f);
    // Rule symbols join after the builtinName filter and do not pass through it.
    for (const auto& r : trs::getCTRSRules(theory)) own.merge(trs::cruleSymbols(r));
    std::set<output::Symbol> truth, inPredicates;
    for (const auto& f : own)
        if (truthValued(f)) truth.insert(f);
    for (const auto& [p, d] : r3) inPredicates.insert(p);
    for (const auto& f : own)
        if (!truth.count(f) && !inPredicates.count(f)) out.functions.insert(f);
    // Added without the two tests above, so a function found by the extraction is listed in any
    // case.
    out.functions.insert(r2.begin(), r2.end());

    out.predicates = r3;
    // Each typing of a truth-valued symbol becomes its own entry, because predicates are keyed by
    // symbol and typing together.
    for (const auto& f : truth)
        for (const auto& d : trs::getFSorts(f)) out.predicates.emplace(f, d);
    std::vector<trs::Sort> tops;
    const trs::Sort* boolSort = nullptr;
    for (const auto& s : trs::getOSTopSorts(theory)) {
        if (!builtinSort(s, predefined)) tops.push_back(s);
    }
    // Held in a variable because boolSort points into it and is read later by relation; a
    // temporary would be gone by then.
    auto topSorts = trs::getOSTopSorts(theory);
    for (const auto& s : topSorts)
        if (s.tname == "Bool") {
            boolSort = &s;
            break;
        }
    // Adds the typing s s -> Bool for each top sort s in tops and stops at the first symbol with
    // the name. Without such a symbol nothing is added, and a missing Bool is fatal only when
    // there is a sort to type.
    auto relation = [&](const std::string& name) {
        for (const auto& f : trs::getTRSSymbols(theory)) {
            if (trs::getName(f) != name) continue;
            for (const auto& s : tops) {
                if (!boolSort) support::fatal("Main", "sort Bool cannot be found in the list of top sorts.");
                out.predicates.emplace(f, trs::FSort<trs::Sort>{{s, s}, *boolSort, {trs::ExtraProperty::MP(2)}});
            }
            return;
        }
    };
    // Congruence alone brings in _->*_ but not _->_.
    if (tran || cong || refl) relation("_->*_");
    if (refl || tran) relation("_->_");
    return out;
}

constraint::SolverModel printedModel(const constraint::SolverModel& model) {
    std::vector<constraint::ModelEntry> kept;
    for (const auto& e : model.entries()) {
        std::string name = support::render(constraint::pPrint(e.first));
        // Leaves out entries such as v1 or x2. Names from coefName and sortCoefName begin with f
        // and s and stay, so a new kind of coefficient that should be printed must not start with
        // v or x.
        if (!name.empty() && (name.front() == 'v' || name.front() == 'x')) continue;
        kept.push_back(e);
    }
    return constraint::SolverModel(std::move(kept));
}

std::string domainText(bool keepUnassigned, const constraint::SolverModel& model, const Sets& sets, const CCodeGenConstraint& record) {
    std::function<PolyCons(const PCons&)> printable = [](const PCons& c) { return toPrintableConstraint(c); };
    output::ConvexDomains<PCons> domains;
    for (const auto& [sort, domain] : record.convexDomain) domains.emplace(sort, std::make_pair(domain.first, domain.second));
    return output::showDomain(keepUnassigned, model, sets.sorts, sets.functions, sets.predicates, domains, printable);
}

std::string functionText(const Theory& theory, const Interpretation& settings, bool keepUnassigned,
                         const constraint::SolverModel& model, const Sets& sets) {
    return output::showInterpretations(sets.functions, entriesOf(solve<ReportLang>(theory, settings, keepUnassigned, model)));
}

std::string predicateText(const Theory& theory, const Interpretation& settings, bool keepUnassigned,
                          const constraint::SolverModel& model, const Sets& sets) {
    return output::showPInterpretations(sets.predicates, entriesOf(solveP<ReportLang>(theory, settings, keepUnassigned, model)));
}

std::string inProcessReport(const Theory& theory, const Interpretation& settings, const CCodeGenConstraint& record,
                            const constraint::SolverModel& printed) {
    std::vector<support::Doc> conjuncts;
    for (const auto& f : fol::getAndFormulae(record.property)) {
        // The separator goes in before a conjunct when another is already there, so the property
        // starts without a newline.
        if (!conjuncts.empty()) conjuncts.push_back(support::text("\n"));
        conjuncts.push_back(pPrint(f));
    }
    std::string out = "\nModel Results\n\nSystem:\n" + support::render(trs::pPrintMaudeTheory(theory)) + "\n\nProperty:\n" +
                      support::render(support::hcat(std::move(conjuncts))) + "\n\nResults:\n";
    // The flags come from the same settings that solve and solveP receive below, which keeps the
    // sets in step with the interpretations they filter.
    Sets sets = reportSets(theory, record.property, settings.reflRules, settings.tranRules, settings.congRules, settings.predSymbols);
    out += "\n\nDomains:\n" + domainText(false, printed, sets, record);
    out += "\n\nFunction Interpretations:\n" + functionText(theory, settings, false, printed, sets);
    out += "\n\nPredicate Interpretations:\n" + predicateText(theory, settings, false, printed, sets);
    return out;
}

}  // namespace quarm::report
