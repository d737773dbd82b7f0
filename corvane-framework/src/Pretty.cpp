/*
 * Builds the path numbers, problem headings and decomposition line of the proof text, and
 * instantiates proofTextAt for evaluated proofs.
 */
#include "framework/Pretty.hpp"

#include <string>

namespace framework {

support::Doc pPrintPath(const NumberPath& path) {
    std::string s;
    // Path 1, 2 gives "1.2"; an empty path gives no text.
    for (int n : path) s += (s.empty() ? "" : ".") + std::to_string(n);
    return support::text(s);
}

support::Doc problemHeader(const NumberPath& path) {
    return support::text("\nProblem ") + pPrintPath(path) + support::text(": ");
}

namespace detail {

support::Doc decompositionLine(std::size_t n) {
    return support::text("\n\nThe problem is decomposed in " + std::to_string(n) + " subproblems.\n");
}

// Works on a copy, so siblings can extend one parent path.
NumberPath extendPath(const NumberPath& path, int i) {
    NumberPath p = path;
    p.push_back(i);
    return p;
}

}  // namespace detail

template support::Doc proofTextAt<Evaluated>(const Proof<Evaluated>&, const NumberPath&);

}  // namespace framework
