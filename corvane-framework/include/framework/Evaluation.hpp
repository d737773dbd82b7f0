#pragma once
// runProofSol: the evaluation of a proof tree to the answer YES, NO or MAYBE, with the evaluated
// proof of each answer (a tree without open leaves and without Search nodes).
//
// Which parts of the tree are read is behaviour, because reading a part runs the processors that
// build it: the alternatives of a Search are evaluated in order and the first whose answer is
// not MAYBE decides, so later ones never run; the children of an And are evaluated in order and
// the first refuted child decides at once; an And with a child that has no answer is MAYBE as soon
// as its last child is evaluated. Further answers are computed only when read, which the prover
// never does.
//
// The first answer is computed with an explicit stack, so a tree grown by thousands of repeated
// steps evaluates without deep recursion.

#include <cstddef>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "framework/Proof.hpp"
#include "framework/Solution.hpp"

namespace framework {

using EvaluatedProof = Proof<Evaluated>;

template <class L>
Solution<EvaluatedProof> runProofSol(const Proof<L>& proof);

namespace detail {

template <class L>
class SolutionEvaluator {
public:
    using PL = Proof<L>;
    using EP = EvaluatedProof;
    using Sol = Solution<EP>;

    static Sol run(const PL& root) {
        std::vector<Frame> stack;
        stack.push_back(Frame{root});
        std::optional<Sol> answer;  // The answer of the frame that finished last, for its parent.
        while (true) {
            std::optional<PL> descend;
            std::optional<Sol> done = step(stack.back(), std::move(answer), descend);
            answer.reset();
            if (done) {
                stack.pop_back();
                if (stack.empty()) return std::move(*done);
                answer = std::move(done);
            } else {
                stack.push_back(Frame{std::move(*descend)});
            }
        }
    }

private:
    struct Frame {
        explicit Frame(PL p) : proof(std::move(p)) {}
        PL proof;
        std::size_t next = 0;              // And: the child evaluated last; MAnd: 0 left, 1 right.
        std::vector<Sol> answers;          // And: the children's answers so far; MAnd: the left one.
        bool anyMaybe = false;             // And: some child had no answer.
        std::optional<Solution<PL>> rest;  // Search: the alternatives from the current one on.
    };

    static support::Lazy<EP> ready(EP p) { return support::Lazy<EP>::ready(std::move(p)); }

    // One step of a frame. `answer` is the answer of the child the frame descended into last.
    // Returns the frame's answer, or sets `descend` to the next child to evaluate.
    static std::optional<Sol> step(Frame& f, std::optional<Sol> answer, std::optional<PL>& descend) {
        return std::visit(
            [&](const auto& n) -> std::optional<Sol> {
                using N = std::decay_t<decltype(n)>;
                if constexpr (std::is_same_v<N, typename PL::Open> || std::is_same_v<N, typename PL::DontKnow>) {
                    return Sol::MAYBE();
                } else if constexpr (std::is_same_v<N, typename PL::Success>) {
                    return Sol::YES(EP(typename EP::Success{n.procInfo, n.problem}));
                } else if constexpr (std::is_same_v<N, typename PL::Refuted>) {
                    return Sol::NO(EP(typename EP::Refuted{n.procInfo, n.problem}));
                } else if constexpr (std::is_same_v<N, typename PL::MDone>) {
                    return Sol::YES(EP(typename EP::MDone{}));
                } else if constexpr (std::is_same_v<N, typename PL::Single>) {
                    if (!answer) {
                        descend = n.subProblem.get();
                        return std::nullopt;
                    }
                    return single(n.procInfo, n.problem, *answer);
                } else if constexpr (std::is_same_v<N, typename PL::And>) {
                    return andStep(f, n, std::move(answer), descend);
                } else if constexpr (std::is_same_v<N, typename PL::Search>) {
                    return searchStep(f, n, std::move(answer), descend);
                } else {
                    return mandStep(f, n, std::move(answer), descend);
                }
            },
            f.proof.node());
    }

    // The child's answer with its proofs under a Single node of this step.
    static Sol single(const SomeInfo& procInfo, const SomeInfo& problem, const Sol& child) {
        auto wrap = [procInfo, problem](const support::Lazy<EP>& q) {
            return EP(typename EP::Single{procInfo, problem, q});
        };
        if (child.isMaybe()) return Sol::MAYBE();
        if (child.isNo()) return Sol::NO(ready(wrap(child.lazyProof())));
        support::Released tail = child.lazyFurther();
        return Sol::YES(ready(wrap(child.lazyProof())), support::Lazy<Sol>([tail, wrap] {
                            return mapSolution(tail->get(), [wrap](const EP& q) { return wrap(ready(q)); });
                        }));
    }

    static std::optional<Sol> andStep(Frame& f, const typename PL::And& n, std::optional<Sol> answer,
                                      std::optional<PL>& descend) {
        if (n.subProblems.empty()) return Sol::YES(EP(typename EP::Success{n.procInfo, n.problem}));
        if (answer) {
            // The first refuted child decides; the children after it never run.
            if (answer->isNo())
                return Sol::NO(ready(EP(typename EP::Single{n.procInfo, n.problem, answer->lazyProof()})));
            f.anyMaybe = f.anyMaybe || answer->isMaybe();
            f.answers.push_back(std::move(*answer));
            ++f.next;
        }
        if (f.next < n.subProblems.size()) {
            descend = n.subProblems[f.next].get();
            return std::nullopt;
        }
        // A child without answer leaves every combination without answer; looking through the
        // further answers of the earlier children could not change that.
        if (f.anyMaybe) return Sol::MAYBE();
        std::vector<support::Lazy<EP>> firsts;
        for (const auto& a : f.answers) firsts.push_back(a.lazyProof());
        auto procInfo = n.procInfo;
        auto problem = n.problem;
        auto answers = std::move(f.answers);
        return Sol::YES(ready(EP(typename EP::And{procInfo, problem, std::move(firsts)})),
                        support::Lazy<Sol>([answers, procInfo, problem] {
                            auto all = flatMapSolution(combineSolutions(answers), [procInfo, problem](const std::vector<EP>& qs) {
                                std::vector<support::Lazy<EP>> kids;
                                for (const auto& q : qs) kids.push_back(ready(q));
                                return singleton(EP(typename EP::And{procInfo, problem, std::move(kids)}));
                            });
                            return all.further();
                        }));
    }

    static std::optional<Sol> searchStep(Frame& f, const typename PL::Search& n, std::optional<Sol> answer,
                                         std::optional<PL>& descend) {
        if (!f.rest) f.rest = n.alternatives;
        if (answer) {
            if (f.rest->isNo()) return answer->isMaybe() ? Sol::MAYBE() : Sol::NO(answer->lazyProof());
            if (answer->isNo()) return Sol::NO(answer->lazyProof());
            if (answer->isYes()) {
                // The first decided alternative leads; behind it come the answers of the later
                // alternatives, then its own further answers.
                support::Released later = f.rest->lazyFurther();
                support::Released ys = answer->lazyFurther();
                return Sol::YES(answer->lazyProof(), support::Lazy<Sol>([later, ys] {
                                    return splus(sconcat(mapSolution(later->get(), [](const PL& a) { return runProofSol(a); })), *ys);
                                }));
            }
            f.rest = Solution<PL>(f.rest->further());
        }
        if (f.rest->isMaybe()) return Sol::MAYBE();
        descend = f.rest->proof();
        return std::nullopt;
    }

    static std::optional<Sol> mandStep(Frame& f, const typename PL::MAnd& n, std::optional<Sol> answer,
                                       std::optional<PL>& descend) {
        if (!answer) {
            descend = n.left.get();
            return std::nullopt;
        }
        if (f.next == 0) {
            if (answer->isMaybe()) return Sol::MAYBE();
            f.answers.push_back(std::move(*answer));
            f.next = 1;
            descend = n.right.get();
            return std::nullopt;
        }
        const Sol& left = f.answers.front();
        const Sol& right = *answer;
        if (right.isMaybe()) return Sol::MAYBE();
        EP both = EP(typename EP::MAnd{left.lazyProof(), right.lazyProof()});
        if (left.isNo() || right.isNo()) return Sol::NO(ready(std::move(both)));
        Sol l = left, r = right;
        return Sol::YES(ready(std::move(both)), support::Lazy<Sol>([l, r] {
                            auto all = flatMapSolution(l, [r](const EP& x) {
                                return mapSolution(r, [x](const EP& y) { return mand(x, y); });
                            });
                            return all.further();
                        }));
    }
};

}  // namespace detail

// The answer of a proof tree: an open leaf is MAYBE (nobody solved it); a node combines the
// answers of its children as described above.
template <class L>
Solution<EvaluatedProof> runProofSol(const Proof<L>& proof) {
    return detail::SolutionEvaluator<L>::run(proof);
}

}  // namespace framework
