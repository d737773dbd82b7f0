#pragma once
// What the techniques for systems with associative or commutative symbols share: their terms
// and rules, the argument-order variants of a term under its commutative symbols, equality up
// to those orders, and the five systems of a problem as every proof step prints them.
//
//   commPossibilities   the argument-order variants of a term, or none past commVariantsLimit
//   equalUpToCommutation  whether a term is one of the variants of another (no enumeration)
//   pPrintEquations     a rule set written as equations "l = r"
//   pPrintAvCSystems    the blocks FAxioms, Pairs, EAxioms, Rules and SRules of a problem

#include <cstddef>
#include <optional>
#include <set>
#include <vector>

#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "framework/Pretty.hpp"
#include "support/Doc.hpp"

namespace corvane {

using ATerm  = OSAvCTRS::TermT;
using ARule  = trs::Rule<ATerm>;
using ARules = std::set<ARule>;

// The most variants of one term the graph enumerates: each commutative symbol doubles them,
// so nested ones grow exponentially; past the limit the graph gives up instead.
inline constexpr std::size_t commVariantsLimit = 4096;

// The variants of t obtained by swapping the two arguments of symbols that are commutative
// only (not associative-commutative), in the order: for f(a, b), every f(a', b') then f(b', a')
// with a' slowest; other symbols combine their arguments' variants, the first argument slowest.
// Duplicates stay. Nothing when the list would grow beyond limit.
std::optional<std::vector<ATerm>> commPossibilities(const ATerm& t, std::size_t limit = commVariantsLimit);

// Whether u is among commPossibilities(t), decided without listing them.
bool equalUpToCommutation(const ATerm& t, const ATerm& u);

// The rules as a set of equations, "l = r" one per line ("Empty" without any).
support::Doc pPrintEquations(const OSAvCTRS& s);

// "\n-> FAxioms:\n " F, "\n-> Pairs:\n " P, "\n-> EAxioms:\n " E, "\n-> Rules:\n " R and
// "\n-> SRules:\n " S' of the problem, the axioms written as equations.
support::Doc pPrintAvCSystems(const AvCDPProblem& p);

}  // namespace corvane
