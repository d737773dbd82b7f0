#pragma once
// The removal techniques try their candidates one solver or model-finder run at a time: an
// attempt pairs the run with the candidate it would remove, and the search keeps the first run
// that yields a model.
//
//   Attempt<C, M>  one run (a model, a text by default, or nothing) and its candidate
//   getSolution    runs the attempts in order up to the first model; later runs never start
//   pPrintModelPair the proof text of a pair removed by a model, for either model source

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "corvane/Framework/Problems.hpp"
#include "framework/Pretty.hpp"
#include "support/Doc.hpp"

namespace corvane {

template <class C, class M = std::string>
struct Attempt {
    std::function<std::optional<M>()> run;
    C candidate;
};

// The candidate of the first attempt whose run yields a model, with that model; nothing when no
// run does (or there is no attempt).
template <class C, class M>
std::optional<std::pair<C, M>> getSolution(const std::vector<Attempt<C, M>>& attempts) {
    for (const auto& a : attempts)
        if (std::optional<M> model = a.run()) return std::pair<C, M>{a.candidate, std::move(*model)};
    return std::nullopt;
}

// "Reduction Pair Processor:" with the problem's pairs and rules, the rules the theory was built
// from, and the text of the model's source under "->" source " Output:".
template <class P, class Rules>
support::Doc pPrintModelPair(const P& p, const Rules& usable, std::string_view source, const std::string& output) {
    using support::text;
    return text("\n\nReduction Pair Processor:") + text("\n-> Pairs:\n ") + framework::pPrintSet(getTRSRules(p.P)) +
           text("\n-> Rules:\n ") + framework::pPrintSet(getTRSRules(p.R)) + text("\n-> Usable rules:\n ") +
           framework::pPrintSet(usable) + text("\n->" + std::string(source) + " Output:\n ") + text(output);
}

}  // namespace corvane
