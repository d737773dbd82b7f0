#pragma once
// The model generator's one kind of problem: an order-sorted, possibly conditional rewrite
// theory, as read from a module or built in memory by a caller. The wrapper is never printed;
// the reports print the theory itself.

#include <utility>

namespace quarm {

struct MaudeProblem {  // The kind tag; its only value.
    friend bool operator==(const MaudeProblem&, const MaudeProblem&) = default;
};

// Mau theory: a problem of kind MaudeProblem over a rule system.
template <class Sys>
struct Mau {
    Sys system;
};

template <class Sys> Mau<Sys> mkMau(Sys s) { return Mau<Sys>{std::move(s)}; }
template <class Sys> const Sys& getSystem(const Mau<Sys>& p) { return p.system; }

}  // namespace quarm
