#pragma once
// The Maude layering of order-sorted systems and the Maude-like theory text.
//
// The model generator works on systems whose symbols are order-sorted over an attributed
// (E0) over a context-sensitive symbol, and whose rules are conditional: toMaude converts an
// order-sorted system into that layering (all positions replacing for plain symbols; a
// context-sensitive symbol keeps its map), and pPrintMaudeTheory writes a converted system as
// the module text of the model report:
//
//   mod InTheory is
//   sort Nat [boundedfrombelow] .       one line per sort, ascending id
//                                       two empty lines
//   op s : Nat -> Nat [wellfounded] .   one line per declaration of each symbol
//                                       one empty line
//   rl s(x) => x .                      one statement per rule ("crl ... if l -> r /\ ..." with conditions)
//   endm
//
// Names are written raw: a name that would change what the text says is a fatal error.

#include <string>
#include <vector>

#include "support/Doc.hpp"
#include "trs/TRSs.hpp"

namespace trs {

using MaudeSymbol = IdFOS<IdFAvC<IdFCS<IdFTRS>>>;
using MaudeVariable = IdVOS<IdVTRS>;
using MaudeTerm = Term<MaudeSymbol, MaudeVariable>;
using MaudeSystem = OSTRS<CTRS<MaudeSymbol, MaudeVariable>>;

// Symbols, variables, terms, conditions and rules:
MaudeSymbol   toMaudeSymbol  (const IdFOS<IdFTRS>& f);                 // Positions 1..arity, attribute E0.
MaudeSymbol   toMaudeSymbol  (const IdFOS<IdFCS<IdFTRS>>& f);          // The replacement map kept, attribute E0.
MaudeVariable toMaudeVariable(const MaudeVariable& x);                 // Unchanged.

template <class F>
MaudeTerm toMaudeTerm(const Term<IdFOS<F>, MaudeVariable>& t) {
    return fmapIdFs([](const IdFOS<F>& f) { return toMaudeSymbol(f); }, t);
}

[[noreturn]] void noMaudeConditionError(CondKind k);

// Only the kinds ->*, ->+, ->*<-, <-->* and <--> have a Maude form.
template <class F>
Cond<MaudeTerm> toMaudeCond(const Cond<Term<IdFOS<F>, MaudeVariable>>& c) {
    switch (c.kind) {
    case CondKind::Reach:
    case CondKind::ReachPlus:
    case CondKind::Join:
    case CondKind::Conv:
    case CondKind::ConvStep: return {c.kind, toMaudeTerm(c.left), toMaudeTerm(c.right)};
    default: noMaudeConditionError(c.kind);
    }
}
template <class F>
CRule<MaudeTerm> toMaudeCRule(const Rule<Term<IdFOS<F>, MaudeVariable>>& r) {
    return {{toMaudeTerm(r.left), toMaudeTerm(r.right)}, {}};
}
template <class F>
CRule<MaudeTerm> toMaudeCRule(const CRule<Term<IdFOS<F>, MaudeVariable>>& r) {
    CRule<MaudeTerm> out{{toMaudeTerm(r.rule.left), toMaudeTerm(r.rule.right)}, {}};
    for (const auto& c : r.conds) out.conds.push_back(toMaudeCond(c));
    return out;
}

// Whole systems: the signature converted symbol by symbol, the rules as conditional rules;
// variables, label, sorts and subsort graph kept.
template <class F>
MaudeSystem toMaude(const OSTRS<CTRS<IdFOS<F>, MaudeVariable>>& s) {
    const auto& c = s.ostrsprev;
    CTRS<MaudeSymbol, MaudeVariable> out{
        rulesdetail::mapSignature<MaudeSymbol>(c.ctrsSignature, [](const IdFOS<F>& f) { return toMaudeSymbol(f); }),
        c.ctrsVariables, {}, c.ctrsLabel};
    for (const auto& r : c.ctrsRules) out.ctrsRules.insert(toMaudeCRule(r));
    return {std::move(out), s.ossignature};
}
template <class F>
MaudeSystem toMaude(const OSTRS<TRS<IdFOS<F>, MaudeVariable>>& s) {
    const auto& t = s.ostrsprev;
    CTRS<MaudeSymbol, MaudeVariable> out{
        rulesdetail::mapSignature<MaudeSymbol>(t.trsSignature, [](const IdFOS<F>& f) { return toMaudeSymbol(f); }),
        t.trsVariables, {}, t.trsLabel};
    for (const auto& r : t.trsRules) out.ctrsRules.insert(toMaudeCRule(r));
    return {std::move(out), s.ossignature};
}

// The theory text of a converted system.
support::Doc pPrintMaudeTheory(const MaudeSystem& s);

}  // namespace trs
