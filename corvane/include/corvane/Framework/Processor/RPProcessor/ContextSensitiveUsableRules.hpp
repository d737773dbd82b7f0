#pragma once
// The rules a reduction triple must orient weakly for a context-sensitive problem (pairs P,
// rules R, unhiding rules S): the basic usable rules (reached through replacing symbols of
// right-hand sides) when pairs and rules are strongly conservative, else the extended basic
// ones (which also follow the symbols hidden in left-hand sides) when the systems are linear and
// conservative enough, else the general ones, which follow every symbol of a right-hand side.
//
//   fwdBasicMuDependency, fwdExtBasicMuDependency, fwdMuDependency   the three symbol closures
//   isConservativeFriendly   no hidden subterm of a right-hand side unifies with an unhiding rule's
//                            left-hand side except a renaming of it
//   getCSUsableRules, getICSUsableRules   the rules of the full and the innermost class

#include <set>
#include <vector>

#include "corvane/Framework/Processor/Shared/ContextSensitive.hpp"

namespace corvane {

using CSSymbols = std::set<OSCSSym>;

// The least symbol set holding accumulated and fresh, closed under: f in the set and
// f(...) = l -> r a rule of R give every symbol that the closure adds for the rule.
CSSymbols fwdBasicMuDependency(const OSCSTRS& r, CSSymbols accumulated, CSSymbols fresh);     // muSymbols(r)
CSSymbols fwdExtBasicMuDependency(const OSCSTRS& r, CSSymbols accumulated, CSSymbols fresh);  // hSymbols(l), muSymbols(r)
CSSymbols fwdMuDependency(const OSCSTRS& r, CSSymbols accumulated, CSSymbols fresh);          // hSymbols(l), symbols(r)

// Whether every hidden subterm of a right-hand side of rs that unifies with the left-hand side
// of s is that left-hand side up to a renaming of variables.
bool isConservativeFriendly(const std::vector<CSRule>& rs, const CSRule& s);

// The usable rules, in rule order.
std::vector<CSRule> getCSUsableRules(const OSCSTRS& pairs, const OSCSTRS& r, const OSCSTRS& unhiding);
// The innermost ones: conservative in place of strongly conservative, and a rule whose
// left-hand side has a redex at a replacing position below the root is left out where the
// basic or the general closure selects.
std::vector<CSRule> getICSUsableRules(const OSCSTRS& pairs, const OSCSTRS& r, const OSCSTRS& unhiding);

}  // namespace corvane
