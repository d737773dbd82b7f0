#pragma once
// What every technique header is made of besides its information records: the tag (a tag's type
// names a technique and its fields are the technique's settings) and the declaration of the
// technique's processor for each problem class it serves.
//
//   CORVANE_NULLARY_TAG(Name)              a tag without settings
//   CORVANE_TAG_APPLIES(Name)              inside a tag: applied to a problem, the tag is its step
//   CORVANE_PROCESSOR(Tag, In, Out)        declares the processor of Tag on In, producing Out
//   CORVANE_PROCESSOR_APPLY(Tag, In)       the head of its definition, written in the technique's .cpp
//
// Every tag compares by value and has a debugging form. A processor is declared in the header and
// defined once in a .cpp of its folder, so a change to a step rebuilds that object alone.
//
// A ready value such as sccProc is a tag object that is also a strategy: sccProc(p) is the tree
// of apply(sccProc, p) on every problem class the tag has a processor for, while a plan may still
// name it as the tag (step<P>(sccProc)). The call is a member template, so it costs a header
// nothing until it is used.

#include <string_view>

#include "framework/Processor.hpp"
#include "support/Show.hpp"

// Inside the definition of the tag Name: tag(problem) is apply(tag, problem), for every problem
// class with a processor of the tag; other classes do not take the call.
#define CORVANE_TAG_APPLIES(Name)                                                                \
    template <class Problem>                                                                     \
        requires framework::ProcessorFor<Name, Problem>                                          \
    framework::Proof<framework::ProcessorOutput<Name, Problem>> operator()(const Problem& problem) const { \
        return framework::apply(*this, problem);                                                 \
    }

// A tag without settings.
#define CORVANE_NULLARY_TAG(Name)                                                                \
    struct Name {                                                                                \
        static constexpr std::string_view name = #Name;                                          \
        friend bool operator==(const Name&, const Name&) = default;                              \
        friend auto operator<=>(const Name&, const Name&) = default;                             \
        CORVANE_TAG_APPLIES(Name)                                                                \
    };                                                                                           \
    inline void showsPrec(support::ShowWriter& w, int, const Name&) { w << #Name; }

// The processor of the tag on problems of class In (both in namespace corvane); its apply is
// defined in the technique's .cpp with CORVANE_PROCESSOR_APPLY. Used at global scope.
#define CORVANE_PROCESSOR(Tag, In, Out)                                                          \
    template <>                                                                                  \
    struct framework::Processor<corvane::Tag, corvane::In> {                                     \
        using Output = corvane::Out;                                                             \
        static framework::Proof<Output> apply(const corvane::Tag& tag, const corvane::In& problem); \
    };

// The head of the definition of that apply; the body names the tag `tag` and the problem
// `problem`:
//   CORVANE_PROCESSOR_APPLY(SCCProcessor, DPProblem) { return corvane::sccStep(problem, ...); }
#define CORVANE_PROCESSOR_APPLY(Tag, In)                                                         \
    framework::Proof<framework::Processor<corvane::Tag, corvane::In>::Output>                    \
    framework::Processor<corvane::Tag, corvane::In>::apply([[maybe_unused]] const corvane::Tag& tag, \
                                                           [[maybe_unused]] const corvane::In& problem)
