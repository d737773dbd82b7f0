#pragma once
// The processor interface. A processor is a tag value (whose type names the technique and whose
// fields are its parameters) with an implementation for one input problem type: a specialisation
// of Processor<Tag, Problem>. The pair of types chooses the implementation when the program is
// built. An implementation names its output problem type and provides apply, applySearch or both:
//
//   template <> struct framework::Processor<SCCProcessor, TProblem> {
//       using Output = TProblem;
//       static Proof<TProblem> apply(const SCCProcessor&, const TProblem&);
//   };
//
// A processor never changes the problem it is given, and one that achieves nothing answers with a
// DontKnow node, never with an error.

#include <concepts>
#include <vector>

#include "framework/Proof.hpp"
#include "support/Stop.hpp"

namespace framework {

template <class Tag, class Problem>
struct Processor;  // Specialised once per (tag type, input problem type).

template <class Tag, class Problem>
using ProcessorOutput = typename Processor<Tag, Problem>::Output;

template <class Tag, class Problem>
concept HasApply = requires(const Tag& t, const Problem& p) {
    { Processor<Tag, Problem>::apply(t, p) } -> std::convertible_to<Proof<ProcessorOutput<Tag, Problem>>>;
};

template <class Tag, class Problem>
concept HasApplySearch = requires(const Tag& t, const Problem& p) {
    { Processor<Tag, Problem>::applySearch(t, p) } -> std::convertible_to<std::vector<Proof<ProcessorOutput<Tag, Problem>>>>;
};

// A tag with an implementation for the problem type.
template <class Tag, class Problem>
concept ProcessorFor = requires { typename ProcessorOutput<Tag, Problem>; } &&
                       (HasApply<Tag, Problem> || HasApplySearch<Tag, Problem>);

// The proof tree of one application. Without an apply of its own, the alternatives of
// applySearch p1, p2, ... pn as p1 | (p2 | (... (pn | empty))). Work asked to stop
// (support/Stop.hpp) runs no further step.
template <class Tag, class Problem>
    requires ProcessorFor<Tag, Problem>
Proof<ProcessorOutput<Tag, Problem>> apply(const Tag& tag, const Problem& problem) {
    using Out = ProcessorOutput<Tag, Problem>;
    support::throwIfStopped();
    if constexpr (HasApply<Tag, Problem>) {
        return Processor<Tag, Problem>::apply(tag, problem);
    } else {
        std::vector<Proof<Out>> proofs = Processor<Tag, Problem>::applySearch(tag, problem);
        Proof<Out> acc = emptySearch<Out>();
        for (auto it = proofs.rbegin(); it != proofs.rend(); ++it) acc = *it | acc;
        return acc;
    }
}

// The alternative proof trees of one application; without an applySearch of its own, the one
// tree of apply.
template <class Tag, class Problem>
    requires ProcessorFor<Tag, Problem>
std::vector<Proof<ProcessorOutput<Tag, Problem>>> applySearch(const Tag& tag, const Problem& problem) {
    support::throwIfStopped();
    if constexpr (HasApplySearch<Tag, Problem>) {
        return Processor<Tag, Problem>::applySearch(tag, problem);
    } else {
        return {Processor<Tag, Problem>::apply(tag, problem)};
    }
}

}  // namespace framework
