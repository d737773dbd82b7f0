/*
 * Names the labels of rule sets, prints order-sorted signatures, finds the topmost sorts of a sort
 * graph and checks names before they go into COPS text. labelName is the single source for both
 * printed forms of a label.
 */
#include "trs/TRSs.hpp"

#include "support/Fatal.hpp"

namespace trs {

std::string_view labelName(TRSLabel l) {
    switch (l) {
    case TRSLabel::RULES: return "RULES";
    case TRSLabel::PAIRS: return "PAIRS";
    case TRSLabel::QPAIRS: return "QPAIRS";
    case TRSLabel::UNHRULES: return "UNHRULES";
    case TRSLabel::FAXIOMS: return "FAXIOMS";
    case TRSLabel::EAXIOMS: return "EAXIOMS";
    case TRSLabel::SRULES: return "SRULES";
    }
    return "RULES";
}

support::Doc pPrint(TRSLabel l) { return support::text(labelName(l)); }

void showsPrec(support::ShowWriter& w, int, TRSLabel l) { w << labelName(l); }

void showsPrec(support::ShowWriter& w, int, const OSSignature& s) {
    w << "fromList ";
    support::showList(w, s.ossorts);
}

std::set<Sort> getTopSorts(const std::set<Sort>& sorts, const support::Graph& g) {
    std::set<Sort> out;
    for (const auto& s : sorts) {
        const int v = detail::sortVertex(s.tid);
        // A sort counts as top when no edge enters its vertex, or when the graph has no such
        // vertex at all. The isVertex test comes first so that hasIncoming is asked only about
        // vertices that exist. The input set is already ordered, so inserting at the end needs no
        // search.
        if (!g.isVertex(v) || !g.hasIncoming(v)) out.insert(out.end(), s);
    }
    return out;
}

// The competition text is read back by token: a name must be one token and must not read as
// the text's own punctuation.
void checkCopsName(const std::string& name) {
    static constexpr std::string_view kReserved[] = {"->", "->*", "->+", "->=", "->*<-", "<-->", "<-->*", "|", "=", "=="};
    bool bad = name.empty();
    for (unsigned char c : name)
        if (c <= ' ' || c == 0x7f || c == '(' || c == ')' || c == ',' || c == '"') bad = true;
    // A reserved text is refused only as a whole name. Square brackets and braces are accepted
    // here, unlike in the Maude check.
    for (auto r : kReserved)
        if (name == r) bad = true;
    if (bad) support::fatal("TRS.TRS", "The name \"" + name + "\" cannot be written in COPS text.");
}

}  // namespace trs
