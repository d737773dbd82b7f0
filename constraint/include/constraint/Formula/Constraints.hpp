#pragma once
// The Constraint interface: the operations that build a constraint formula, write it as SMT-LIB
// text, write a solver model into it and split it into its conjuncts. An implementation is a
// specialisation ConstraintOps<C> with static members; generic code (builders of
// interpretations and constraint groups, negation push-down, the drivers) takes the constraint
// type as a template parameter and calls ConstraintOps<C>::and_(a, b) and so on.
//
// Slots, in order (the tree CCode has them all; the clause form only true_ to gr):
//   using Poly                                   the polynomial type (PolynomialOps<Poly> is slot 2)
//   C true_(), C false_()                        the constants
//   C not_(C), C and_(C, C), C or_(C, C)         connectives, first operand first
//   C forall(std::set<UV>, C)                    universal quantification
//   C cond(C, C)                                 the first implies the second
//   C equ(P, P), C geq(P, P), C gr(P, P)         p = q, p >= q, p > q
//   std::string showCSMT1(C, std::vector<UV>)    SMT-LIB text; variable i written "v" i
//   C applyCSol(bool, SolverModel, C)            the model's values written in
//   std::vector<C> getAndConstraints(C)          the top-level conjuncts
// The equality of variables (slot 1) is UV's own; the tarvik text of a constraint is not offered.

#include <concepts>
#include <set>
#include <string>
#include <vector>

#include "constraint/Polynomials.hpp"

namespace constraint {

template <class C> struct ConstraintOps;

// What every implementation offers: the building slots.
template <class C>
concept ConstraintBuilder = requires(const C& c, const typename ConstraintOps<C>::Poly& p) {
    { ConstraintOps<C>::true_() } -> std::same_as<C>;
    { ConstraintOps<C>::false_() } -> std::same_as<C>;
    { ConstraintOps<C>::not_(c) } -> std::same_as<C>;
    { ConstraintOps<C>::and_(c, c) } -> std::same_as<C>;
    { ConstraintOps<C>::or_(c, c) } -> std::same_as<C>;
    { ConstraintOps<C>::equ(p, p) } -> std::same_as<C>;
    { ConstraintOps<C>::geq(p, p) } -> std::same_as<C>;
    { ConstraintOps<C>::gr(p, p) } -> std::same_as<C>;
};

// What the full implementations (the tree) offer besides.
template <class C>
concept Constraint = ConstraintBuilder<C> && requires(const C& c, const std::vector<UV>& vs, const SolverModel& m) {
    { ConstraintOps<C>::forall(std::set<UV>{}, c) } -> std::same_as<C>;
    { ConstraintOps<C>::cond(c, c) } -> std::same_as<C>;
    { ConstraintOps<C>::showCSMT1(c, vs) } -> std::same_as<std::string>;
    { ConstraintOps<C>::applyCSol(true, m, c) } -> std::same_as<C>;
    { ConstraintOps<C>::getAndConstraints(c) } -> std::same_as<std::vector<C>>;
};

}  // namespace constraint
