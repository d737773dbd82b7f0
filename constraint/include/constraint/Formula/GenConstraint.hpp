#pragma once
// The interfaces of constraint-set generators and model printers over the formula family. The
// generator records and their implementations live with the library's user; this header fixes
// what an implementation offers, as a specialisation of GenConstraintOps<G> or
// OutputConstraintOps<G> with static members:
//
// GenConstraintOps<G> (slots in order):
//   Poly1, Poly2, C1, C2                         the two polynomial and constraint types
//   getSystem(G), getProperty(G)                 the system, the properties' conjunction
//   getConvexDomain(G)                           every sort's domain variables and constraint (C1)
//   initConstraint(system, properties, settings, dimensions, domains, polyIntF, polyIntP) -> G
//   getConstraint(G) -> C2                       the final constraint handed to the solver
// OutputConstraintOps<G>:
//   showPInterpretations(signature, predicates) -> std::string
//   showInterpretations(symbols, functions) -> std::string
//   showDomain(keep, model, signature, domains) -> std::string
//
// getProperty is the conjunction of the given properties nested to the left, one property being
// itself: conjoinProperties builds it.

#include <vector>

#include "support/Fatal.hpp"

namespace constraint {

template <class G> struct GenConstraintOps;
template <class G> struct OutputConstraintOps;

// (p1 :/\ p2) :/\ p3 ...; F is a formula type with a static And(l, r). No properties is a fatal
// error: there is no conjunction of nothing to give.
template <class F>
F conjoinProperties(const std::vector<F>& properties) {
    if (properties.empty()) support::fatalRaw("Error (Constraint.GenConstraint): a constraint set needs a property");
    F f = properties.front();
    for (std::size_t i = 1; i < properties.size(); ++i) f = F::And(f, properties[i]);
    return f;
}

}  // namespace constraint
