#pragma once
// A reader of proof texts for the tests, sharing no code with the prover: it reads a proof as
// a person checking it would, and lists the statements that are false as printed.
//
// - A name without arguments in a printed rule or pair is a variable only when a (VAR ...) list
//   above it declares it, and a constant otherwise; so it must be declared, or be a constant of
//   the input system (a name of its rules that its (VAR ...) list lacks), or the marked form of
//   one (its name in upper case, or with "Sharp" and maybe a number after it).
// - A pair listed under "-> Pairs:" has no variable on its right that its left lacks (the
//   problems whose rules have extra variables never get pairs).
// - Every line under "-> Pairs in cycle:" is an instance of a pair listed under "-> Pairs:" in
//   the same step.
//
//   falseStatements   the statements of a proof that are false as printed, one text each

#include <string>
#include <vector>

namespace proofcheck {

std::vector<std::string> falseStatements(const std::string& proof);

}  // namespace proofcheck
