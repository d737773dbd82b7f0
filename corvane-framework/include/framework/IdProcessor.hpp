#pragma once
// The identity processor: accepts a problem of any kind and returns it unchanged as its only new
// problem. A plan that opens with it has the input problem printed at the head of the proof.

#include <utility>
#include <vector>

#include "framework/Info.hpp"
#include "framework/Processor.hpp"
#include "framework/Proof.hpp"
#include "support/Doc.hpp"

namespace framework {

struct IdProcessor {
    friend bool operator==(const IdProcessor&, const IdProcessor&) = default;
    friend auto operator<=>(const IdProcessor&, const IdProcessor&) = default;
};

// The information record of an identity step: the problem it was applied to.
template <class P>
struct IdProcInfo {
    P inProblem;
};

// "\n\n" followed by the user form of the problem.
template <UserPrintable P>
support::Doc pPrint(const IdProcInfo<P>& info) {
    return support::text("\n\n") + pPrint(info.inProblem);
}

// A list of identity records in the list form.
template <UserPrintable P>
support::Doc pPrint(const std::vector<IdProcInfo<P>>& infos) {
    return support::list(infos, [](const IdProcInfo<P>& i) { return pPrint(i); });
}

// A Single node with IdProcInfo(p) and p, whose only child is an open leaf holding p.
template <UserPrintable P>
struct Processor<IdProcessor, P> {
    using Output = P;
    static Proof<P> apply(const IdProcessor&, const P& p) { return singleP(IdProcInfo<P>{p}, p, p); }
};

// The identity step as a strategy of its own.
template <UserPrintable P>
Proof<P> idProc(const P& p) {
    return framework::apply(IdProcessor{}, p);
}

}  // namespace framework
