#pragma once
// The removal techniques try their candidates one solver or model-finder run at a time: an
// attempt pairs the run with the candidate it would remove, and the search keeps the first run
// that yields a model.
//
//   Attempt<C, M>  one run (a model, a text by default, or nothing) and its candidate
//   getSolution    runs the attempts in order up to the first model; later runs never start

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

}  // namespace corvane
