#pragma once
// The pieces the model report's printers share: the bounds of a one-dimensional sort domain, the
// printing of vectors, of a symbol applied to argument vectors (filling the "_" placeholders of
// a mixfix name), of piecewise interpretations, and of a predicate's interpretation. All are
// pure functions building documents; the callers render them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/Doc.hpp"
#include "support/Fatal.hpp"

namespace constraint {

using Bound  = std::optional<std::int64_t>;                            // Absent: unbounded on that side.
using Bounds = std::pair<Bound, Bound>;                                // (lower, upper); (1, 0) is empty.

// The bounds of x from rows a·x >= g (each row exactly one coefficient), starting from lower and
// upper; absent when the rows are malformed. A row 0 >= g with g > 0 gives (1, 0) at once.
std::optional<Bounds> getBound(Bound lower, Bound upper, const std::vector<std::vector<Bound>>& rows,
                               const std::vector<Bound>& entries);

template <class T> using Printer = std::function<support::Doc(const T&)>;

template <class T> support::Doc pPrintVector_(const Printer<T>& p, const std::vector<T>& xs);  // a, or [a ; b].
template <class T> support::Doc pPrintUnfix  (const Printer<T>& p, std::string_view name,
                                              const std::vector<std::vector<T>>& args);   // « x > y», «p(x,y)».
template <class C> support::Doc pPrintCondInterp(const C& trueC, const Printer<C>& formula,
                                                 const std::function<bool(const C&, const C&)>& equal,
                                                 const std::vector<std::pair<C, C>>& pieces);  // Fatal when empty.
template <class S, class T, class C>
support::Doc pPrintPredicatePair(const Printer<S>& symbol, const Printer<C>& formula, const Printer<T>& value,
                                 const C& trueC, const std::function<bool(const C&, const C&)>& equal,
                                 const S& predicate, const std::vector<std::vector<T>>& parguments,
                                 const std::vector<std::pair<C, C>>& ppinterpretation);  // head <=> body.

// ---------------------------------------------------------------------------------------------

template <class T> support::Doc pPrintVector_(const Printer<T>& p, const std::vector<T>& xs) {
    std::vector<support::Doc> ds;
    for (const auto& x : xs) ds.push_back(p(x));
    if (ds.size() == 1) return ds.front();
    if (ds.empty()) return support::empty();
    return support::text("[") + support::hsep(support::punctuate(support::text(" ;"), std::move(ds))) + support::text("]");
}

template <class T>
support::Doc pPrintUnfix(const Printer<T>& p, std::string_view name, const std::vector<std::vector<T>>& args) {
    // Walked from the end of the name backwards; each step needs how many arguments the
    // placeholders before it have taken.
    std::vector<std::size_t> usedBefore(name.size() + 1, 0);
    for (std::size_t i = 0; i < name.size(); ++i)
        usedBefore[i + 1] = usedBefore[i] + (name[i] == '_' && usedBefore[i] < args.size() ? 1 : 0);
    const std::size_t used = usedBefore[name.size()];
    support::Doc rest;
    if (used < args.size()) {
        std::vector<support::Doc> ds;
        for (std::size_t k = used; k < args.size(); ++k) ds.push_back(pPrintVector_(p, args[k]));
        rest = support::text("(") + support::hcat(support::punctuate(support::text(","), std::move(ds))) + support::text(")");
    }
    for (std::size_t i = name.size(); i-- > 0;) {
        if (name[i] == '_' && usedBefore[i] < args.size())
            rest = (support::text(" ") + pPrintVector_(p, args[usedBefore[i]])) & rest;
        else
            rest = support::text(std::string(1, name[i])) + rest;
    }
    return rest;
}

template <class C>
support::Doc pPrintCondInterp(const C& trueC, const Printer<C>& formula,
                              const std::function<bool(const C&, const C&)>& equal,
                              const std::vector<std::pair<C, C>>& pieces) {
    if (pieces.empty()) support::fatalRaw("Error (Constraint.CCodeConstraints): an interpretation without pieces");
    const auto& [c, f] = pieces.back();
    support::Doc d = equal(c, trueC) ? formula(f)
                                     : support::text("\n  ") + formula(f) + support::text("  if ") + formula(c);
    for (std::size_t i = pieces.size() - 1; i-- > 0;)
        d = support::text("\n  ") + formula(pieces[i].second) + support::text("  if ") + formula(pieces[i].first) + d;
    return d;
}

template <class S, class T, class C>
support::Doc pPrintPredicatePair(const Printer<S>& symbol, const Printer<C>& formula, const Printer<T>& value,
                                 const C& trueC, const std::function<bool(const C&, const C&)>& equal,
                                 const S& predicate, const std::vector<std::vector<T>>& parguments,
                                 const std::vector<std::pair<C, C>>& ppinterpretation) {
    const support::Doc head =
        parguments.empty() ? symbol(predicate) : pPrintUnfix(value, support::render(symbol(predicate)), parguments);
    return head + support::text(" <=> ") + pPrintCondInterp(trueC, formula, equal, ppinterpretation);
}

}  // namespace constraint
