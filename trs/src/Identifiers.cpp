/*
 * Prints symbols, variables, sorts and their properties in two forms: pPrint gives the short user
 * form, and showsPrec the debugging form with record and constructor names. The prec argument
 * travels on to the support helpers, which decide about parentheses. One query on sort properties
 * and one error report complete the set.
 */
#include "trs/Identifiers.hpp"

#include "support/Fatal.hpp"

namespace trs {

void emptySortSequenceError() { support::fatal("TRS.Identifiers", "A sort declaration needs a result sort."); }

bool isBoundedFromBelow(const Sort& s) {
    // One matching property is enough, so its place in the list and repeated entries make no
    // difference; an empty list gives false.
    for (const auto& p : s.tprops)
        if (p == ExtraPropertySort::BoundedFromBelow()) return true;
    return false;
}

support::Doc pPrint(const IdFTRS& f) { return support::text(f.fname); }
// getName supplies a name when none is stored: a variable with id 12 and no name prints as x12.
support::Doc pPrint(const IdVTRS& x) { return support::text(getName(x)); }
support::Doc pPrint(const Sort& s) { return support::text(s.tname); }

support::Doc pPrint(AvC a) {
    switch (a) {
    case AvC::A: return support::text("A");
    case AvC::C: return support::text("C");
    case AvC::AC: return support::text("AC");
    // E0 yields the empty document, which vanishes when joined to another with &, so a symbol
    // printed after it gets no leading space.
    case AvC::E0: break;
    }
    return support::empty();
}

void showsPrec(support::ShowWriter& w, int prec, const IdFTRS& f) {
    using support::field;
    support::showRecord(w, prec, "IdFTRS", field("fid", f.fid), field("fname", f.fname), field("arity", f.arity));
}

void showsPrec(support::ShowWriter& w, int prec, const IdVTRS& x) {
    using support::field;
    support::showRecord(w, prec, "IdVTRS", field("vid", x.vid), field("vname", x.vname));
}

void showsPrec(support::ShowWriter& w, int prec, const Sort& s) {
    using support::field;
    support::showRecord(w, prec, "Sort", field("tid", s.tid), field("tname", s.tname), field("tprops", s.tprops));
}

void showsPrec(support::ShowWriter& w, int prec, const ExtraPropertySort& p) {
    switch (p.kind) {
    // The value is optional and prints as such: N holding -3 gives N (Just (-3)), and M without a
    // value gives M Nothing.
    case ExtraPropertySort::Kind::N: support::showConstructor(w, prec, "N", p.value); return;
    case ExtraPropertySort::Kind::M: support::showConstructor(w, prec, "M", p.value); return;
    case ExtraPropertySort::Kind::BoundedFromBelow: w << "BoundedFromBelow"; return;
    }
}

void showsPrec(support::ShowWriter& w, int prec, const ExtraProperty& p) {
    switch (p.kind) {
    case ExtraProperty::Kind::WellFounded: w << "WellFounded"; return;
    case ExtraProperty::Kind::MC: support::showConstructor(w, prec, "MC", p.value); return;
    case ExtraProperty::Kind::MP: support::showConstructor(w, prec, "MP", p.value); return;
    case ExtraProperty::Kind::NF: support::showConstructor(w, prec, "NF", p.value); return;
    }
}

// The precedence is ignored because a constructor without arguments needs no parentheses. E0 is
// spelled out here, unlike in the user form.
void showsPrec(support::ShowWriter& w, int, AvC a) {
    switch (a) {
    case AvC::A: w << "A"; return;
    case AvC::C: w << "C"; return;
    case AvC::AC: w << "AC"; return;
    case AvC::E0: w << "E0"; return;
    }
}

}  // namespace trs
