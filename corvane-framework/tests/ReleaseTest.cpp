// Proof trees and answer sequences of any length are freed on a small stack without asking for
// memory: a run out of memory frees them while it unwinds. The allocation counts come from this
// binary's own operator new.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "Fakes.hpp"
#include "framework/Proof.hpp"
#include "framework/Solution.hpp"
#include "suite/CountedAllocations.hpp"
#include "support/Stack.hpp"

namespace {

using fakes::Info;
using fakes::Prob;
using P = framework::Proof<Prob>;
using Sol = framework::Solution<int>;

// The shapes: a tree grown by repetition (a Search over a Single, again and again), the same tree
// with every level evaluated, and a long sequence of answers.
enum class Grown { Repetition, EvaluatedRepetition, Sequence };

const char* grownName(Grown g) {
    switch (g) {
    case Grown::Repetition: return "Repetition";
    case Grown::EvaluatedRepetition: return "EvaluatedRepetition";
    case Grown::Sequence: return "Sequence";
    }
    return "?";
}

// Shown by its name, as the listings of the tests and of CTest print it, not as its bytes.
void PrintTo(Grown g, std::ostream* out) { *out << grownName(g); }

class FreedTrees : public testing::TestWithParam<Grown> {};

TEST_P(FreedTrees, WithoutAllocatingOrRecursing) {
    constexpr int n = 20000;
    support::runOnThreadWithStack(256 << 10, [] {
        const long before = suite::liveAllocations.load();
        std::optional<P> tree;
        std::optional<Sol> sequence;
        switch (GetParam()) {
        case Grown::Repetition:
        case Grown::EvaluatedRepetition: {
            P t = framework::success<Prob>(Info{"end"}, Prob{"x", 0});
            // Each child is a thunk holding the tree below it, as a plan's repetition builds it.
            for (int i = 1; i <= n; ++i) {
                P step = typename P::Single{framework::someInfo(Info{"d"}), framework::someInfo(Prob{"x", i}),
                                            typename P::Child([below = std::move(t)] { return below; })};
                t = typename P::Search{framework::singleton(std::move(step))};
            }
            if (GetParam() == Grown::EvaluatedRepetition)
                for (const P* p = &t; p->kind() != framework::ProofKind::Success;)
                    p = &p->template as<typename P::Search>()->alternatives.proof().subProblem();
            tree = std::move(t);
            break;
        }
        case Grown::Sequence: {
            Sol s = Sol::MAYBE();
            for (int i = 0; i < n; ++i) s = Sol::YES(support::Lazy<int>::ready(i), support::Lazy<Sol>::ready(std::move(s)));
            sequence = std::move(s);
            break;
        }
        }
        EXPECT_EQ(suite::allocationsDuring([&] {
                      tree.reset();
                      sequence.reset();
                  }),
                  0);
        EXPECT_EQ(suite::liveAllocations.load(), before);
    });
}

INSTANTIATE_TEST_SUITE_P(Shapes, FreedTrees,
                         testing::Values(Grown::Repetition, Grown::EvaluatedRepetition, Grown::Sequence),
                         [](const testing::TestParamInfo<Grown>& info) { return std::string(grownName(info.param)); });

}  // namespace
