/*
 * Writes a generated constraint record in two forms. pPrint gives a report in sections, through
 * one template shared by the two record types, and showsPrec gives the record with its field
 * names. The report runs from the system and property through the domains and constraint groups to
 * the combined constraint. Section order and wording are fixed here, so changing either changes
 * the output text.
 */
#include "quarm/Constraint/Output/GenConstraintText.hpp"

namespace quarm {

namespace {

std::string lines(const std::vector<std::string>& items) {
    std::string out;
    // The newline goes before every item but the first, so the text has no trailing newline and an
    // empty list gives an empty string.
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "\n" : "") + items[i];
    return out;
}

// The two leading newlines end the previous section and leave a blank line, which is why lines()
// adds none at its end.
support::Doc heading(const char* words) { return support::text(std::string("\n\n") + words + "\n"); }

// The sections of either record: its groups are read through `.get()` whatever their polynomials.
template <class R, class G>
support::Doc userForm(const R& r) {
    using support::text;
    std::vector<std::string> domains, convex;
    for (const auto& [sort, d] : r.sortDomain)
        domains.push_back(sort.tname + " = (" + std::to_string(d.first) + "," + std::to_string(d.second) + ")");
    // The constraint is the second half of the pair; the first half is not printed.
    for (const auto& [sort, d] : r.convexDomain) convex.push_back(constraint::render(d.second));
    support::Doc out = text("Generated Constraint:\n\nSystem:\n") + pPrint(r.system.ostrsprev);
    out = out + heading("Property:") + pPrint(r.property);
    out = out + heading("Sort Domain:") + text(lines(domains));
    out = out + heading("Convex Domain:") + text(lines(convex));
    // Table order is printing order. The entries are pointers into r, so building the table copies
    // no group. wellFoundedCs has no section here, though showsPrec writes it.
    const std::pair<const char*, const support::Lazy<G>*> groups[] = {
        {"Non-Emptyness:", &r.nonEmptynessCs},     {"Bounded from Below:", &r.boundedfromBelowCs},
        {"Subsort Compatibilities:", &r.subsortCompatibilityCs}, {"Algebraicity:", &r.algebraicityCs},
        {"Reflexibity:", &r.reflexivityCs},        {"Transitivity:", &r.transitivityCs},
        {"Congruence:", &r.congruenceCs},          {"Replacement:", &r.replacementCs},
        {"Goal:", &r.goalCs},
    };
    for (const auto& [words, group] : groups) out = out + heading(words) + constraint::pPrint(group->get());
    return out + heading("Generated Constraint:") + constraint::pPrint(r.genCs.get());
}

}  // namespace

support::Doc pPrint(const CCodeGenConstraint& r) { return userForm<CCodeGenConstraint, PCons>(r); }
support::Doc pPrint(const CCodePolyGenConstraint& r) { return userForm<CCodePolyGenConstraint, PolyCons>(r); }

// Both precedence arguments are ignored, since the report is a run of sections and takes no
// parentheses.
support::Doc pPrintPrec(int, int, const CCodeGenConstraint& r) { return pPrint(r); }

support::Doc pPrintList(int, const std::vector<CCodeGenConstraint>& rs) {
    std::vector<support::Doc> docs;
    for (const auto& r : rs) docs.push_back(pPrint(r));
    return support::brackets(support::fsep(support::punctuate(support::comma(), std::move(docs))));
}

void showsPrec(support::ShowWriter& w, int prec, const CCodeGenConstraint& r) {
    using support::field;
    support::showRecord(w, prec, "CCodeGenConstraint", field("system", r.system), field("property", r.property),
                        field("sortDomain", r.sortDomain), field("convexDomain", r.convexDomain), field("polyIntF", r.polyIntF),
                        field("polyIntP", r.polyIntP), field("nonEmptynessCs", r.nonEmptynessCs.get()),
                        field("boundedfromBelowCs", r.boundedfromBelowCs.get()),
                        field("subsortCompatibilityCs", r.subsortCompatibilityCs.get()), field("algebraicityCs", r.algebraicityCs.get()),
                        field("reflexivityCs", r.reflexivityCs.get()), field("transitivityCs", r.transitivityCs.get()),
                        field("congruenceCs", r.congruenceCs.get()), field("replacementCs", r.replacementCs.get()),
                        field("wellFoundedCs", r.wellFoundedCs.get()), field("goalCs", r.goalCs.get()), field("genCs", r.genCs.get()));
}

}  // namespace quarm
