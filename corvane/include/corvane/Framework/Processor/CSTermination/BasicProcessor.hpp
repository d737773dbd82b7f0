#pragma once
// The basic (loop) checks of dependency-pair problems: the tag and the information record of
// its steps. Each problem class gives its own check and its own printing of the record (the
// plain, innermost and order-sorted ones are in the Termination, ITermination and
// OSTermination InfProcessor modules).

#include <variant>

#include "corvane/Framework/Processor/Tag.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(BasicProcessor)

// The information record, three alternatives in this order:
template <class P>
struct BasicProcInfo {                 // The problem is finite.
    P inProblem;
};
template <class P, class Rules>
struct BasicRefutedProcInfo {          // The problem is infinite: the pairs of the loop found.
    P inProblem;
    Rules inCycles;
};
template <class P>
struct BasicDontKnow {                 // Nothing found.
    P inProblem;
};
template <class P, class Rules>
using BasicInfo = std::variant<BasicProcInfo<P>, BasicRefutedProcInfo<P, Rules>, BasicDontKnow<P>>;

}  // namespace corvane
