#pragma once
// The proof text: the answer word and, after YES or NO, the proof as a sequence of numbered
// problems, one per proof step, each with the information record of the step. Also the user form
// of sets and maps that information records use.
//
// Every composition here is horizontal juxtaposition without separator; the line breaks of the
// text are newline characters inside the texts (the two-part conjunction MAnd alone stacks its
// sides vertically). The problem field of a node is never printed; a problem appears only where
// an information record prints it.

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/Evaluation.hpp"
#include "framework/Info.hpp"
#include "framework/Proof.hpp"
#include "framework/Solution.hpp"
#include "support/Doc.hpp"

namespace framework {

// A problem's place in the proof: the root is 1; the children of an And extend the path by their
// position, the child of a Single keeps it, the sides of an MAnd extend it by 1 and 2.
using NumberPath = std::vector<int>;

support::Doc pPrintPath(const NumberPath& path);                       // "1.2.1"
support::Doc problemHeader(const NumberPath& path);                   // "\nProblem 1.2.1: "

// The proof text of a tree at the given path, and at the root path 1. Open leaves print nothing,
// nor do Search nodes, which evaluated proofs do not contain.
template <class L>
support::Doc proofTextAt(const Proof<L>& proof, const NumberPath& path);
template <class L>
support::Doc pPrint(const Proof<L>& proof) { return proofTextAt(proof, NumberPath{1}); }

// The proof text as a function of the root's path.
template <class L>
std::function<support::Doc(const NumberPath&)> runpPrintProof(const Proof<L>& proof) {
    return [proof](const NumberPath& path) { return proofTextAt(proof, path); };
}

// The answer: "YES\n" or "NO\n" followed by the text of its proof (further answers are not
// printed), or "MAYBE\n" alone.
template <UserPrintable E>
support::Doc pPrint(const Solution<E>& s) {
    if (s.isMaybe()) return support::text("MAYBE\n");
    return support::text(s.isYes() ? "YES\n" : "NO\n") + pPrint(s.proof());
}
template <UserPrintable E>
support::Doc pPrint(const std::vector<Solution<E>>& ss) {                // The list form.
    return support::list(ss, [](const Solution<E>& s) { return pPrint(s); });
}

// A set: "Empty" when empty; otherwise the elements in ascending order, each followed by a
// newline but the last, separated by one blank each.
template <class T, class C, class ToDoc>
support::Doc pPrintSet(const std::set<T, C>& set, ToDoc toDoc) {
    if (set.empty()) return support::text("Empty");
    std::vector<support::Doc> items;
    items.reserve(set.size());
    std::size_t left = set.size();
    for (const auto& x : set) items.push_back(--left > 0 ? toDoc(x) + support::text("\n") : toDoc(x));
    return support::hsep(std::move(items));
}
template <UserPrintable T, class C>
support::Doc pPrintSet(const std::set<T, C>& set) {
    return pPrintSet(set, [](const T& x) { return pPrint(x); });
}

// A map: the list form of its (key, value) pairs in ascending key order.
template <UserPrintable K, UserPrintable V, class C>
support::Doc pPrintMap(const std::map<K, V, C>& map) {
    return support::list(map, [](const auto& kv) {
        return support::parens(support::fsep(support::punctuate(support::comma(), {pPrint(kv.first), pPrint(kv.second)})));
    });
}

// ---------------------------------------------------------------------------------------------

namespace detail {

support::Doc decompositionLine(std::size_t n);                        // "\n\nThe problem is decomposed in n subproblems.\n"
NumberPath   extendPath(const NumberPath& path, int i);

}  // namespace detail

// The pieces of the proof text of a tree, one proof step's at a time, walking the tree as they
// are asked for: their horizontal composition is the proof text, so a long proof is printed
// without its documents all held at once.
template <class L>
class ProofPieces {
public:
    ProofPieces(const Proof<L>& proof, const NumberPath& path) {
        work_.push_back(Item{proof, std::make_shared<const NumberPath>(path)});
    }
    std::optional<support::Doc> next();                                 // Nothing once the walk is done.

private:
    struct Item {
        Proof<L> proof;
        std::shared_ptr<const NumberPath> path;
    };
    std::vector<Item> work_;
    std::vector<support::Doc> ready_;  // The pieces of the last step, last first.
};

template <class L>
std::optional<support::Doc> ProofPieces<L>::next() {
    using support::text;
    // Pre-order walk with an explicit stack: a chain of thousands of steps prints without deep
    // recursion, and as every piece is joined horizontally, one flat list of pieces is the text.
    while (ready_.empty() && !work_.empty()) {
        Item item = std::move(work_.back());
        work_.pop_back();
        const NumberPath& here = *item.path;
        std::vector<support::Doc> pieces;
        auto step = [&](const SomeInfo& info) {
            pieces.push_back(problemHeader(here));
            pieces.push_back(info.pretty());
        };
        switch (item.proof.kind()) {
        case ProofKind::Open:
        case ProofKind::Search: break;
        case ProofKind::MDone: pieces.push_back(text("Done")); break;
        case ProofKind::Success:
            step(item.proof.procInfo());
            pieces.push_back(text("\n\nThe problem is finite.\n"));
            break;
        case ProofKind::Refuted:
            step(item.proof.procInfo());
            pieces.push_back(text("\n\nThe problem is infinite.\n"));
            break;
        case ProofKind::DontKnow:
            step(item.proof.procInfo());
            pieces.push_back(text("\n\nDon't know.\n"));
            break;
        case ProofKind::Single:
            step(item.proof.procInfo());
            pieces.push_back(text("\n"));
            work_.push_back(Item{item.proof.subProblem(), item.path});
            break;
        case ProofKind::And: {
            step(item.proof.procInfo());
            const auto& kids = item.proof.subProblems();
            if (kids.size() >= 2) {
                pieces.push_back(text("\n"));
                pieces.push_back(detail::decompositionLine(kids.size()));
            }
            for (std::size_t i = kids.size(); i-- > 0;)
                work_.push_back(Item{kids[i].get(), std::make_shared<const NumberPath>(detail::extendPath(here, int(i) + 1))});
            break;
        }
        case ProofKind::MAnd: {
            const auto& n = *item.proof.template as<typename Proof<L>::MAnd>();
            pieces.push_back(detail::decompositionLine(2));
            pieces.push_back(support::above(proofTextAt(n.left.get(), detail::extendPath(here, 1)) + text("\n"),
                                            proofTextAt(n.right.get(), detail::extendPath(here, 2))));
            break;
        }
        }
        ready_.assign(std::make_move_iterator(pieces.rbegin()), std::make_move_iterator(pieces.rend()));
    }
    if (ready_.empty()) return std::nullopt;
    support::Doc piece = std::move(ready_.back());
    ready_.pop_back();
    return piece;
}

template <class L>
support::Doc proofTextAt(const Proof<L>& proof, const NumberPath& path) {
    std::vector<support::Doc> pieces;
    ProofPieces<L> walk(proof, path);
    while (std::optional<support::Doc> piece = walk.next()) pieces.push_back(std::move(*piece));
    return support::hcat(std::move(pieces));
}

// Writes the text of the answer, render(pPrint(s)), through write as it is laid out, one proof
// step at a time.
template <class L>
void writeAnswerText(const Solution<Proof<L>>& s, const std::function<void(std::string_view)>& write) {
    if (s.isMaybe()) {
        write(support::render(pPrint(s)));
        return;
    }
    std::optional<ProofPieces<L>> walk;
    bool first = true;
    support::renderPieces(
        [&]() -> std::optional<support::Doc> {
            if (first) {
                first = false;
                walk.emplace(s.proof(), NumberPath{1});
                return support::text(s.isYes() ? "YES\n" : "NO\n");
            }
            return walk->next();
        },
        write);
}

extern template support::Doc proofTextAt<Evaluated>(const Proof<Evaluated>&, const NumberPath&);

}  // namespace framework
