#pragma once
// Proof<L>: the proof tree. A tree is an open leaf holding a value of the leaf type L (a problem
// still to be solved, or FinalProcessor after a plan's final step) or a node: one proof step
// (And, Single, Success, Refuted, DontKnow, each with the processor's information record and the
// problem it was applied to), a choice between alternatives (Search), or a conjunction of two
// proofs without a step of its own (MAnd, MDone).
//
// Trees are immutable and shared. The children of a node and the alternatives of a Search are
// memoised thunks: a subtree is built the first time the evaluation or the printer reads it, and
// only then run the processors that build it. bind grows a tree at its open leaves this way.

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "framework/Info.hpp"
#include "framework/Solution.hpp"
#include "support/Lazy.hpp"
#include "support/Release.hpp"

namespace framework {

// The value of the open leaves that a plan's final step leaves; it prints nothing and evaluates
// like any open leaf, to MAYBE.
struct FinalProcessor {
    friend bool operator==(const FinalProcessor&, const FinalProcessor&) = default;
    friend auto operator<=>(const FinalProcessor&, const FinalProcessor&) = default;
};

// The leaf type of evaluated proofs, which have no open leaves.
struct Evaluated {
    friend bool operator==(const Evaluated&, const Evaluated&) = default;
    friend auto operator<=>(const Evaluated&, const Evaluated&) = default;
};

// The kinds of a tree's root, in declaration order.
enum class ProofKind { Open, And, Single, Success, Refuted, DontKnow, Search, MAnd, MDone };

template <class L>
class Proof {
public:
    using Leaf = L;
    using Child = support::Lazy<Proof>;
    using Alternatives = Solution<Proof>;

    // The root kinds; field names are those of the proof step records.
    struct Open     { L value; };
    struct And      { SomeInfo procInfo, problem; std::vector<Child> subProblems; };
    struct Single   { SomeInfo procInfo, problem; Child subProblem; };
    struct Success  { SomeInfo procInfo, problem; };
    struct Refuted  { SomeInfo procInfo, problem; };
    struct DontKnow { SomeInfo procInfo, problem; };
    struct Search   { Alternatives alternatives; };
    struct MAnd     { Child left, right; };
    struct MDone    {};
    using Node = std::variant<Open, And, Single, Success, Refuted, DontKnow, Search, MAnd, MDone>;

    // Building (each kind converts to a tree with that root):
    Proof(Open n)     : Proof(Node(std::move(n))) {}
    Proof(And n)      : Proof(Node(std::move(n))) {}
    Proof(Single n)   : Proof(Node(std::move(n))) {}
    Proof(Success n)  : Proof(Node(std::move(n))) {}
    Proof(Refuted n)  : Proof(Node(std::move(n))) {}
    Proof(DontKnow n) : Proof(Node(std::move(n))) {}
    Proof(Search n)   : Proof(Node(std::move(n))) {}
    Proof(MAnd n)     : Proof(Node(std::move(n))) {}
    Proof(MDone n)    : Proof(Node(std::move(n))) {}

    // Reading the root:
    const Node& node() const { return holder_->node; }
    ProofKind   kind() const { return static_cast<ProofKind>(holder_->node.index()); }
    template <class N>
    const N*    as  () const { return std::get_if<N>(&holder_->node); }     // The root if it is of kind N.
    bool        isOpen() const { return kind() == ProofKind::Open; }
    const L&    leaf() const { return std::get<Open>(node()).value; }        // Open leaves only.

    // Fields of the proof steps; asking a root for a field its kind lacks is a programming error.
    const SomeInfo& procInfo() const;
    const SomeInfo& problem() const;
    const std::vector<Child>& subProblems() const { return std::get<And>(node()).subProblems; }
    const Proof& subProblem() const { return std::get<Single>(node()).subProblem.get(); }

    // True when both are the very same shared tree.
    bool sameTree(const Proof& other) const { return holder_ == other.holder_; }

private:
    struct Holder {
        Node node;
        ~Holder();
    };
    explicit Proof(Node n) : holder_(new Holder{std::move(n)}) {}

    std::shared_ptr<const Holder> holder_;
};

// A strategy: from the value of an open leaf to the tree that replaces it. Copies share the one
// function object.
template <class A, class B>
class Strategy {
public:
    using Input = A;
    using Output = B;
    using Function = std::function<Proof<B>(const A&)>;

    template <class F>
        requires(!std::same_as<std::decay_t<F>, Strategy> && std::is_invocable_r_v<Proof<B>, const F&, const A&>)
    Strategy(F f) : fn_(std::make_shared<const Function>(std::move(f))) {}

    Proof<B> operator()(const A& x) const { return (*fn_)(x); }

private:
    std::shared_ptr<const Function> fn_;
};

// ---------------------------------------------------------------------------------------------
// Step constructors. The two records are packed as SomeInfo values.

template <class L>
Proof<L> openLeaf(L value) { return typename Proof<L>::Open{std::move(value)}; }     // An open leaf.

template <class L, Packable I, Packable P>
Proof<L> success(I procInfo, P problem) {                                             // Proved finite.
    return typename Proof<L>::Success{someInfo(std::move(procInfo)), someInfo(std::move(problem))};
}
template <class L, Packable I, Packable P>
Proof<L> refuted(I procInfo, P problem) {                                             // Proved infinite.
    return typename Proof<L>::Refuted{someInfo(std::move(procInfo)), someInfo(std::move(problem))};
}
template <class L, Packable I, Packable P>
Proof<L> dontKnow(I procInfo, P problem) {                                            // Nothing achieved.
    return typename Proof<L>::DontKnow{someInfo(std::move(procInfo)), someInfo(std::move(problem))};
}
template <Packable I, Packable P, class L>
Proof<L> singleP(I procInfo, P problem, L newProblem) {                               // One new problem.
    return typename Proof<L>::Single{someInfo(std::move(procInfo)), someInfo(std::move(problem)),
                                     support::Lazy<Proof<L>>::ready(openLeaf(std::move(newProblem)))};
}
// Several new problems, one open leaf each in list order; no new problem is a Success.
template <Packable I, Packable P, class L>
Proof<L> andP(I procInfo, P problem, std::vector<L> newProblems) {
    if (newProblems.empty()) return success<L>(std::move(procInfo), std::move(problem));
    std::vector<typename Proof<L>::Child> kids;
    kids.reserve(newProblems.size());
    for (auto& p : newProblems) kids.push_back(support::Lazy<Proof<L>>::ready(openLeaf(std::move(p))));
    return typename Proof<L>::And{someInfo(std::move(procInfo)), someInfo(std::move(problem)), std::move(kids)};
}

// A conjunction of two proofs, and of a list of them (right-nested; no proof is MDone).
template <class L>
Proof<L> mand(Proof<L> left, Proof<L> right) {
    return typename Proof<L>::MAnd{support::Lazy<Proof<L>>::ready(std::move(left)),
                                   support::Lazy<Proof<L>>::ready(std::move(right))};
}
template <class L>
Proof<L> mprod(std::vector<Proof<L>> proofs) {
    Proof<L> acc = typename Proof<L>::MDone{};
    for (auto it = proofs.rbegin(); it != proofs.rend(); ++it)
        acc = acc.kind() == ProofKind::MDone ? *it : mand(*it, acc);
    return acc;
}

// ---------------------------------------------------------------------------------------------
// Alternatives.

template <class L>
Proof<L> emptySearch() { return typename Proof<L>::Search{Solution<Proof<L>>::MAYBE()}; }

// p <|> q: a Search whose alternatives are those of p's one-element container and then q's.
template <class L>
Proof<L> operator|(Proof<L> p, Proof<L> q) {
    return typename Proof<L>::Search{splus(singleton(std::move(p)), singleton(std::move(q)))};
}

// ---------------------------------------------------------------------------------------------
// Growing at the open leaves.

// Maps f over the child positions of the root, one level deep, lazily: every element of
// subProblems, the subProblem, every alternative of a Search (keeping their number and order),
// both sides of MAnd. Closed kinds keep their records; an open leaf is handed to f itself.
template <class B, class L, class F>
    requires std::is_invocable_r_v<Proof<B>, const F&, const Proof<L>&>
Proof<B> mapChildren(const Proof<L>& p, F f) {
    using PB = Proof<B>;
    auto shared = std::make_shared<const F>(std::move(f));
    auto child = [&shared](const support::Lazy<Proof<L>>& c) {
        support::Released held = c;
        return support::Lazy<PB>([held, shared] { return (*shared)(held->get()); });
    };
    return std::visit(
        [&](const auto& n) -> PB {
            using N = std::decay_t<decltype(n)>;
            using PL = Proof<L>;
            if constexpr (std::is_same_v<N, typename PL::Open>) {
                return (*shared)(p);
            } else if constexpr (std::is_same_v<N, typename PL::And>) {
                std::vector<support::Lazy<PB>> kids;
                kids.reserve(n.subProblems.size());
                for (const auto& c : n.subProblems) kids.push_back(child(c));
                return typename PB::And{n.procInfo, n.problem, std::move(kids)};
            } else if constexpr (std::is_same_v<N, typename PL::Single>) {
                return typename PB::Single{n.procInfo, n.problem, child(n.subProblem)};
            } else if constexpr (std::is_same_v<N, typename PL::Success>) {
                return typename PB::Success{n.procInfo, n.problem};
            } else if constexpr (std::is_same_v<N, typename PL::Refuted>) {
                return typename PB::Refuted{n.procInfo, n.problem};
            } else if constexpr (std::is_same_v<N, typename PL::DontKnow>) {
                return typename PB::DontKnow{n.procInfo, n.problem};
            } else if constexpr (std::is_same_v<N, typename PL::Search>) {
                return typename PB::Search{mapSolution(n.alternatives, [shared](const PL& a) { return (*shared)(a); })};
            } else if constexpr (std::is_same_v<N, typename PL::MAnd>) {
                return typename PB::MAnd{child(n.left), child(n.right)};
            } else {
                return typename PB::MDone{};
            }
        },
        p.node());
}

// Replaces every open leaf holding x by f(x): an open leaf gives f(x) itself; a node is rebuilt
// with each child bound in its turn, when that child is first read.
template <class A, class B>
Proof<B> bind(const Proof<A>& p, const Strategy<A, B>& f) {
    if (p.isOpen()) return f(p.leaf());
    return mapChildren<B>(p, [f](const Proof<A>& c) { return bind(c, f); });
}

// The children of the root in order, each read: the subProblems, the subProblem, the
// alternatives of a Search, the left then the right side of an MAnd; none for the other kinds.
template <class L>
std::vector<Proof<L>> children(const Proof<L>& p) {
    using PL = Proof<L>;
    std::vector<PL> out;
    if (const auto* n = p.template as<typename PL::And>())
        for (const auto& c : n->subProblems) out.push_back(c.get());
    if (const auto* n = p.template as<typename PL::Single>()) out.push_back(n->subProblem.get());
    if (const auto* n = p.template as<typename PL::MAnd>()) {
        out.push_back(n->left.get());
        out.push_back(n->right.get());
    }
    if (const auto* n = p.template as<typename PL::Search>()) {
        for (auto s = n->alternatives; !s.isMaybe();) {
            out.push_back(s.proof());
            if (s.isNo()) break;
            s = Solution<PL>(s.further());
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Generic evaluation over complete variants. The prover evaluates with runProofSol
// (Evaluation.hpp); these read the whole tree and so run every processor in it.

// True when the tree has a complete variant: a choice of alternatives that leaves no open leaf
// and no DontKnow node (a refutation counts as complete).
template <class L>
bool isSuccess(const Proof<L>& p);

// Every complete variant of the tree, in alternative order; an And varies its first child slowest.
template <class L>
std::vector<Proof<L>> runProof(const Proof<L>& p);

// The tree trimmed for display: every And keeps its children up to and including the first one
// that is not a success; an MAnd whose left side is not a success becomes a Search over that
// side alone.
template <class L>
Proof<L> sliceProof(const Proof<L>& p);

// ---------------------------------------------------------------------------------------------
// Implementation.

template <class L>
const SomeInfo& Proof<L>::procInfo() const {
    return std::visit(
        [](const auto& n) -> const SomeInfo& {
            if constexpr (requires { n.procInfo; }) return n.procInfo;
            else throw std::logic_error("proof node without procInfo");
        },
        node());
}

template <class L>
const SomeInfo& Proof<L>::problem() const {
    return std::visit(
        [](const auto& n) -> const SomeInfo& {
            if constexpr (requires { n.problem; }) return n.problem;
            else throw std::logic_error("proof node without problem");
        },
        node());
}

template <class L>
Proof<L>::Holder::~Holder() {
    std::visit(
        [](auto& n) {
            using N = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<N, And>) {
                for (auto& c : n.subProblems) support::releaseDeferred(c);
            } else if constexpr (std::is_same_v<N, Single>) {
                support::releaseDeferred(n.subProblem);
            } else if constexpr (std::is_same_v<N, Search>) {
                support::releaseDeferred(n.alternatives);
            } else if constexpr (std::is_same_v<N, MAnd>) {
                support::releaseDeferred(n.left);
                support::releaseDeferred(n.right);
            }
        },
        node);
}

template <class L>
bool isSuccess(const Proof<L>& p) {
    using PL = Proof<L>;
    switch (p.kind()) {
    case ProofKind::Open:
    case ProofKind::DontKnow: return false;
    case ProofKind::Success:
    case ProofKind::Refuted:
    case ProofKind::MDone: return true;
    case ProofKind::Single: return isSuccess(p.subProblem());
    case ProofKind::And:
        for (const auto& c : p.subProblems())
            if (!isSuccess(c.get())) return false;
        return true;
    case ProofKind::MAnd: {
        const auto& n = *p.template as<typename PL::MAnd>();
        return isSuccess(n.left.get()) && isSuccess(n.right.get());
    }
    case ProofKind::Search:
        for (auto s = p.template as<typename PL::Search>()->alternatives; !s.isMaybe();) {
            if (isSuccess(s.proof())) return true;
            if (s.isNo()) break;
            s = Solution<PL>(s.further());
        }
        return false;
    }
    return false;
}

template <class L>
std::vector<Proof<L>> runProof(const Proof<L>& p) {
    using PL = Proof<L>;
    using Child = typename PL::Child;
    std::vector<PL> out;
    std::visit(
        [&](const auto& n) {
            using N = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<N, typename PL::Success> || std::is_same_v<N, typename PL::Refuted> ||
                          std::is_same_v<N, typename PL::MDone>) {
                out.push_back(p);
            } else if constexpr (std::is_same_v<N, typename PL::Single>) {
                for (auto& v : runProof(n.subProblem.get()))
                    out.push_back(typename PL::Single{n.procInfo, n.problem, Child::ready(std::move(v))});
            } else if constexpr (std::is_same_v<N, typename PL::And>) {
                if (n.subProblems.empty()) {
                    out.push_back(typename PL::Success{n.procInfo, n.problem});
                    return;
                }
                std::vector<std::vector<PL>> variants;
                for (const auto& c : n.subProblems) {
                    variants.push_back(runProof(c.get()));
                    if (variants.back().empty()) return;
                }
                // Odometer over the children's variants, the last child varying fastest.
                std::vector<std::size_t> at(variants.size(), 0);
                while (true) {
                    std::vector<Child> kids;
                    for (std::size_t i = 0; i < variants.size(); ++i) kids.push_back(Child::ready(variants[i][at[i]]));
                    out.push_back(typename PL::And{n.procInfo, n.problem, std::move(kids)});
                    std::size_t i = variants.size();
                    while (i > 0 && ++at[i - 1] == variants[i - 1].size()) at[--i] = 0;
                    if (i == 0) break;
                }
            } else if constexpr (std::is_same_v<N, typename PL::MAnd>) {
                auto lefts = runProof(n.left.get());
                if (lefts.empty()) return;
                auto rights = runProof(n.right.get());
                for (auto& l : lefts)
                    for (auto& r : rights) out.push_back(mand(l, r));
            } else if constexpr (std::is_same_v<N, typename PL::Search>) {
                for (auto s = n.alternatives; !s.isMaybe();) {
                    for (auto& v : runProof(s.proof())) out.push_back(std::move(v));
                    if (s.isNo()) break;
                    s = Solution<PL>(s.further());
                }
            }
        },
        p.node());
    return out;
}

template <class L>
Proof<L> sliceProof(const Proof<L>& p) {
    using PL = Proof<L>;
    if (p.isOpen()) return p;
    if (const auto* n = p.template as<typename PL::And>()) {
        std::vector<typename PL::Child> kids;
        for (const auto& c : n->subProblems) {
            kids.push_back(typename PL::Child([held = support::Released(c)] { return sliceProof(held->get()); }));
            if (!isSuccess(c.get())) break;
        }
        return typename PL::And{n->procInfo, n->problem, std::move(kids)};
    }
    if (const auto* n = p.template as<typename PL::MAnd>()) {
        if (!isSuccess(n->left.get()))
            return typename PL::Search{singleton(sliceProof(n->left.get()))};
    }
    return mapChildren<L>(p, [](const PL& c) { return sliceProof(c); });
}

}  // namespace framework
