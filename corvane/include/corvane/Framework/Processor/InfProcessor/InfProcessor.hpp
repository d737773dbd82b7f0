#pragma once
// The loop search through several pairs: from a ground right-hand side, pairs that match one
// after the other, each used once, until the path closes; and with one step of a ground rule
// put in front. Paths are produced one at a time, depth first, and the search stops at the
// first cycle. This module owns the tag and the path operations; its information record is that
// of every loop check (Shared/LoopChecks.hpp).

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "corvane/Framework/Processor/Shared/LoopChecks.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Processor.hpp"
#include "trs/Terms.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(InfProcessor)
inline constexpr InfProcessor infProc2{};   // The ready value (infProc is BasicProcessor's).

// A path: instantiated pairs in the order they follow each other.
template <class R>
using Path = std::vector<R>;

// The maximal paths from a term through a list of pairs, as a generator: for each pair in list
// order whose left-hand side matches the term, that pair instantiated, followed by every path
// from its instantiated right-hand side through the pairs not equal to it; a term no pair
// matches ends a path (so a term nothing matches gives one empty path). Iterative: the depth is
// bounded by the number of pairs, the stack lives on the heap.
template <class R>
class PathGenerator {
public:
    using T = std::decay_t<decltype(std::declval<R>().left)>;

    PathGenerator(T start, std::vector<R> pairs) : pairs_(std::move(pairs)), used_(pairs_.size(), false) {
        frames_.push_back(Frame{std::move(start), 0, false});
    }

    // The next path, or none when every path was produced.
    std::optional<Path<R>> next() {
        while (!frames_.empty()) {
            Frame& f = frames_.back();
            bool descended = false;
            while (f.next < pairs_.size()) {
                std::size_t i = f.next++;
                if (used_[i]) continue;
                auto sigma = trs::matchRigid(pairs_[i].left, f.term);
                if (!sigma) continue;
                f.matched = true;
                R step{trs::applySigma(*sigma, pairs_[i].left), trs::applySigma(*sigma, pairs_[i].right)};
                std::vector<std::size_t> marked;
                for (std::size_t j = 0; j < pairs_.size(); ++j)
                    if (!used_[j] && pairs_[j] == pairs_[i]) {
                        used_[j] = true;
                        marked.push_back(j);
                    }
                path_.push_back(step);
                marks_.push_back(std::move(marked));
                frames_.push_back(Frame{step.right, 0, false});
                descended = true;
                break;
            }
            if (descended) continue;
            // Every pair tried: a frame that matched nothing ends a maximal path.
            bool emit = !f.matched;
            std::optional<Path<R>> out;
            if (emit) out = path_;
            frames_.pop_back();
            if (!path_.empty() && !frames_.empty()) {
                path_.pop_back();
                for (std::size_t j : marks_.back()) used_[j] = false;
                marks_.pop_back();
            }
            if (out) return out;
        }
        return std::nullopt;
    }

private:
    struct Frame {
        T term;
        std::size_t next;
        bool matched;
    };
    std::vector<R> pairs_;
    std::vector<bool> used_;
    std::vector<Frame> frames_;
    Path<R> path_;
    std::vector<std::vector<std::size_t>> marks_;
};

// Every maximal path, in order (all of them: use the generator to stop early).
template <class T, class R>
std::vector<Path<R>> mountCycle(const T& t, const std::vector<R>& pairs) {
    PathGenerator<R> g(t, pairs);
    std::vector<Path<R>> out;
    while (auto p = g.next()) out.push_back(std::move(*p));
    return out;
}

// True when the path closes: each right-hand side is the next left-hand side, and the last
// right-hand side the first left-hand side. The empty path closes.
template <class R>
bool isInCycle(const Path<R>& path) {
    if (path.empty()) return true;
    if (!(path.back().right == path.front().left)) return false;
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        if (!(path[i].right == path[i + 1].left)) return false;
    return true;
}

// The first closing non-empty path from t through the pairs, if any.
template <class T, class R>
std::optional<Path<R>> firstCycle(const T& t, const std::vector<R>& pairs) {
    PathGenerator<R> g(t, pairs);
    while (auto p = g.next())
        if (!p->empty() && isInCycle(*p)) return p;
    return std::nullopt;
}

// A loop: the instances of pairs it goes through, and the step of a ground rule it takes, if
// any.
struct FoundLoop {
    PRules pairs;
    std::vector<RuleStepInLoop<PRule>> ruleSteps;
};

// The loop of the plain class: through ground right-hand sides, then with one
// step of a ground rule in front. None when the scheme's second component is not A.
std::optional<FoundLoop> findLoop(const DPProblem& p);

}  // namespace corvane

CORVANE_PROCESSOR(InfProcessor, DPProblem, DPProblem)

// ---------------------------------------------------------------------------------------------

// Innermost problems: a loop of the full relation need not be innermost, so the check answers
// don't know without looking at the problem.

CORVANE_PROCESSOR(InfProcessor, IDPProblem, IDPProblem)
