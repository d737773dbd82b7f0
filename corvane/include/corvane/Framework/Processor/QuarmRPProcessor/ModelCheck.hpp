#pragma once
// The check of a model before a pair is removed with it. The report of the model generator is
// read back (domains, function and predicate interpretations) and the property that was asked
// for is evaluated in that model, formula by formula, by this code alone:
//
//   - every domain is a non-empty interval of the integers (one dimension);
//   - every function interpretation is one linear polynomial with integer coefficients that
//     maps the product of its argument domains into its result domain;
//   - two interpretations of one name agree on the domains of the greatest common subsorts of
//     their argument sorts, where a term can be read through either;
//   - every predicate interpretation is a single piece: a formula of linear comparisons;
//   - every conjunct of the property holds for all values of its variables in their domains:
//     its negation, with the domain bounds, is put in disjunctive normal form and each clause is
//     shown to have no rational solution by Fourier-Motzkin elimination (a comparison e > 0 of
//     integers is e - 1 >= 0, so no rational solution means no integer one);
//   - every predicate declared well-founded decreases (or increases) by at least one along the
//     relation on a domain bounded below (above), or holds nowhere: no infinite chain, no cycle.
//
// The property holds the rules' steps (replacement), their closure under contexts
// (congruence), inclusions, compatibilities and the pairs, so the check covers all of them. A
// report outside this fragment (polytopes, several dimensions, pieces, quotients, a symbol the
// report lacks, arithmetic beyond 128 bits, too many cases) is not checked and counts as failed.

#include <optional>
#include <string>
#include <string_view>

#include "quarm/Framework/Problem/Types.hpp"

namespace corvane::quarmrp {

// Nothing when the model checks out, else why it does not (for tests and debugging).
std::optional<std::string> checkModel(const quarm::Theory& theory, std::string_view property, std::string_view report);

}  // namespace corvane::quarmrp
