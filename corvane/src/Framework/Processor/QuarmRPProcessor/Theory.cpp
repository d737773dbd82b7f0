#include "corvane/Framework/Processor/QuarmRPProcessor/Theory.hpp"

#include <array>
#include <map>

#include "corvane/Framework/Processor/Shared/PropertyTheory.hpp"
#include "quarm/Interface/QuarmLibrary.hpp"
#include "support/Fatal.hpp"

namespace corvane::quarmrp {

quarm::Theory makeTheory(const TheoryParts& parts) {
    // The systems of a problem may carry their own copies of one relation symbol ("_->*_" of
    // the rules and of the pairs): the theory keeps the first of each name.
    std::set<std::string> seen;
    std::set<OSSym> relations, kept = parts.constructors;
    for (const auto& f : parts.relations) {
        if (seen.insert(getName(f)).second) relations.insert(f);
        else kept.erase(f);
    }
    trs::TRS<OSSym, OSVar> base{{parts.defined, kept, relations}, parts.variables, {}, trs::TRSLabel::RULES};
    quarm::Theory theory = trs::toMaude(OSPlainTRS{std::move(base), trs::OSSignature{parts.sorts, parts.subsorts}});
    std::set<trs::MaudeSymbol> constructors = getTRSCSymbols(theory);
    constructors.insert(getTRSRels(theory).begin(), getTRSRels(theory).end());
    return trs::setTRSCSymbols(std::move(constructors), theory);
}

bool readableTheory(const quarm::Theory& theory) {
    // The relation names the writers use; any other name between underscores would become an
    // operator of the property reader.
    static constexpr std::array<std::string_view, 5> operators{"_->_", "_->*_", "_->P_", "_->Q_", "_->N_"};
    std::set<std::string> names;
    for (const auto& f : getTRSSymbols(theory)) {
        const std::string n = getName(f);
        if (!property::readableName(n) && std::find(operators.begin(), operators.end(), n) == operators.end()) return false;
        // The reader takes the first symbol of a name: two symbols with one name would be one.
        if (!names.insert(n).second) return false;
    }
    for (const auto& s : getOSSorts(theory))
        if (!property::readableName(s.tname)) return false;
    return true;
}

std::optional<std::int64_t> greatestSymbolId(std::initializer_list<const std::set<OSSym>*> sets) {
    std::optional<std::int64_t> top;
    for (const auto* s : sets)
        if (!s->empty()) top = std::max(top.value_or(getId(*s->rbegin())), getId(*s->rbegin()));
    return top;
}

std::optional<OSVar> greatestVariable(std::initializer_list<const std::set<OSVar>*> sets) {
    std::optional<OSVar> top;
    for (const auto* s : sets)
        if (!s->empty() && (!top || *top < *s->rbegin())) top = *s->rbegin();
    return top;
}

std::optional<std::string> ModelRun::operator()(const std::string& property) {
    if (failed_) return std::nullopt;
    std::optional<std::string> report;
    try {
        // The library hands the settings' upper bound (dMaxBound, the b of the coefficient
        // range [-b, b]) to the solver; the settings of the plans leave both bounds absent.
        report = quarm::executeQuarm(theory_, tag_.quarmInterpretation, tag_.quarmSolver, tag_.quarmTimeout, property);
    } catch (const support::FatalError&) {
        // A parse error, a theory the generator refuses or a failing solver: this step knows
        // nothing, the run goes on.
        failed_ = true;
        return std::nullopt;
    }
    if (!report) return std::nullopt;
    if (checkModel(theory_, property, *report)) {
        failed_ = true;   // A model that does not check out removes nothing.
        return std::nullopt;
    }
    return report;
}

std::set<trs::Sort> rootSorts(const PTerm& t) {
    if (t.isV()) return {getOutSort(t.var())};
    std::set<trs::Sort> out;
    if (t.isF())
        for (const auto& d : getFSorts(t.symbol())) out.insert(d.foutsort);
    return out;
}

}  // namespace corvane::quarmrp
