/*
 * Gives the interpretation settings their texts and looks up how a relation is to be interpreted.
 * Constructor names come from arrays indexed by enum value, and a second set of texts serves the
 * places where users see another notation. The showsPrec and pPrint overloads are thin layers over
 * these tables and domainText, so a changed entry shows up in both kinds of output that use it.
 */
#include "quarm/Constraint/Interpretations/Settings.hpp"

#include <array>
#include <functional>

#include "support/Fatal.hpp"

namespace quarm {

namespace {
// Indexed by the numeric value of the enumerator without a range check, as are the arrays below.
// The order must follow the enum, and a new enumerator needs its entry at the same position.
constexpr std::array<std::string_view, 4> relationTypeNames{"GRE", "GR", "EQU", "AUTO"};
constexpr std::array<std::string_view, 23> relationNames{
    "Arrow", "NArrow", "ArrowStar", "ArrowPlus", "Subterm", "StrictSubterm", "Join", "SemiEquational",
    "SemiEquationalStar", "CSArrow", "CSArrowStar", "CSArrowPlus", "CSJoin", "CSSemiEquational",
    "CSSemiEquationalStar", "DPArrow", "QArrow", "GTRSIM", "SUCCEQ", "SQSUPSET", "SQSUPSETStar", "ArrowEq",
    "CSArrowEq"};
constexpr std::array<std::string_view, 4> interpTypeNames{"Linear", "Simple", "SimpleMixed", "Arbitrary"};
// The display text differs from the constructor name for the last two.
constexpr std::array<std::string_view, 4> interpTypeTexts{"Linear", "Simple", "Simple mixed", "Quadratic"};

// Used by pPrint and in error messages, while showsPrec prints the constructor name: ArrowStar
// reads "->R*" here and "ArrowStar" there.
std::string_view relationUserText(Relation r) {
    switch (r) {
    case Relation::Arrow: return "->R";
    case Relation::NArrow: return "->N";
    case Relation::ArrowStar: return "->R*";
    case Relation::ArrowPlus: return "->R+";
    case Relation::Subterm: return "|>=R";
    case Relation::DPArrow: return "->P";
    case Relation::QArrow: return "->Q";
    case Relation::GTRSIM: return "_gtrsim_";
    case Relation::SUCCEQ: return "_succeq_";
    case Relation::SQSUPSET: return "_sqsupset_";
    case Relation::SQSUPSETStar: return "_sqsupset+_";
    default: return constructorName(r);  // No notation of its own.
    }
}
}  // namespace

std::string_view constructorName(RelationType t) { return relationTypeNames[static_cast<std::size_t>(t)]; }
std::string_view constructorName(Relation r) { return relationNames[static_cast<std::size_t>(r)]; }
std::string_view constructorName(InterpType t) { return interpTypeNames[static_cast<std::size_t>(t)]; }

// The first pair for r wins if it is listed twice. With Arrow as GR and ArrowStar as GRE, asking
// for Subterm gives nullopt.
std::optional<RelationType> relationTypeOf(const Interpretation& settings, Relation r) {
    for (const auto& [rel, type] : settings.iRelations)
        if (rel == r) return type;
    return std::nullopt;
}

// The lookup happens at once but a missing relation is fatal only when the value is asked for, so
// a relation that is never needed may be absent. The lambda holds copies and does not depend on
// settings staying alive.
support::Lazy<RelationType> lazyRelationType(const Interpretation& settings, Relation r) {
    auto found = relationTypeOf(settings, r);
    return support::Lazy<RelationType>(std::function<RelationType()>([found, r] {
        if (!found) support::fatal("Solver.Solve", "Relation (" + std::string(relationUserText(r)) + ") not found.");
        return *found;
    }));
}

// Only ns and ms show up in the text. With ns = 2, ms = 1 gives "Integer Numbers (n_s = 2)", while
// ms = 3 gives the polytopic form with both numbers.
std::string domainText(const InterpDomain& d) {
    if (d.ms == 1) return "Integer Numbers (n_s = " + std::to_string(d.ns) + ")";
    return "Convex Polytopic Domain (n_s = " + std::to_string(d.ns) + ", m_s = " + std::to_string(d.ms) + ") over |Z";
}

void showsPrec(support::ShowWriter& w, int, RelationType t) { w << constructorName(t); }
void showsPrec(support::ShowWriter& w, int, Relation r) { w << constructorName(r); }
// Prints the display text, so Arbitrary appears as "Quadratic"; constructorName still gives
// "Arbitrary".
void showsPrec(support::ShowWriter& w, int, InterpType t) { w << interpTypeTexts[static_cast<std::size_t>(t)]; }
void showsPrec(support::ShowWriter& w, int, const InterpDomain& d) { w << domainText(d); }

void showsPrec(support::ShowWriter& w, int prec, const Interpretation& s) {
    using support::field;
    support::showRecord(w, prec, "Interpretation", field("iRelations", s.iRelations), field("iType", s.iType),
                        field("iDomain", s.iDomain), field("reflRules", s.reflRules),
                        field("tranRules", s.tranRules), field("congRules", s.congRules),
                        field("replRules", s.replRules), field("predSymbols", s.predSymbols),
                        field("inputConf", s.inputConf));
}

support::Doc pPrint(RelationType t) {
    switch (t) {
    case RelationType::GRE: return support::text(">=");
    case RelationType::GR: return support::text(">");
    case RelationType::EQU: return support::text("=");
    // Leaves the switch for the return below it. Without a default, a compiler that checks
    // switches can report an enumerator that has no case.
    case RelationType::AUTO: break;
    }
    return support::text("AUTO");
}
support::Doc pPrint(Relation r) { return support::text(relationUserText(r)); }
support::Doc pPrint(InterpType t) { return support::text(interpTypeTexts[static_cast<std::size_t>(t)]); }
support::Doc pPrint(const InterpDomain& d) { return support::text(domainText(d)); }

}  // namespace quarm
