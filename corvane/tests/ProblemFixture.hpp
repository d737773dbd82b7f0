#pragma once
// A stand-in rule system for the problem tests: a named text whose user form is that text, or
// the empty document when the text is empty, so every combination of empty and non-empty sets
// can be printed; its axiom wrapper prints "E[text]". Ordered, so the records' orders can be
// checked too.

#include <string>

#include "corvane/Framework/Problem/Types.hpp"
#include "corvane/Framework/Problems.hpp"
#include "support/Doc.hpp"
#include "support/Fatal.hpp"
#include "support/Show.hpp"
#include "trs/TRSs.hpp"

namespace problemtest {

struct Sys {
    std::string text;
    friend bool operator==(const Sys&, const Sys&) = default;
    friend auto operator<=>(const Sys&, const Sys&) = default;
};
inline support::Doc pPrint(const Sys& s) { return s.text.empty() ? support::empty() : support::text(s.text); }
inline support::Doc pPrint(const trs::Axioms<Sys>& a) {
    return a.axioms.text.empty() ? support::empty() : support::text("E[" + a.axioms.text + "]");
}
inline void showsPrec(support::ShowWriter& w, int prec, const Sys& s) { support::showConstructor(w, prec, "Sys", s.text); }

using corvane::Minimality;
using corvane::PScheme;
inline constexpr PScheme AA{Minimality::A, Minimality::A};
inline constexpr PScheme MA{Minimality::M, Minimality::A};
inline constexpr PScheme BlackA{Minimality::Black, Minimality::A};
inline constexpr PScheme ABlack{Minimality::A, Minimality::Black};

template <class T>
std::string text(const T& x) {
    return support::render(pPrint(x));
}

// Appends a suffix to a system's text: a mapping function that shows where it was applied.
inline Sys tick(const Sys& s) { return {s.text + "'"}; }

using support::fatalMessage;

}  // namespace problemtest
