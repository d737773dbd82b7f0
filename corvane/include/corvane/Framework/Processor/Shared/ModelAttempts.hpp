#pragma once
// The model-based techniques try their candidates one model-finder run at a time: an attempt
// pairs the run with the candidate it would remove, and the search keeps the first run that
// yields a model.
//
//   Attempt<C>     one run (a model text, or nothing) and its candidate
//   getSolution    runs the attempts in order up to the first model; later runs never start

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

template <class C>
struct Attempt {
    std::function<std::optional<std::string>()> run;
    C candidate;
};

// The candidate of the first attempt whose run yields a text, with that text; nothing when no
// run does (or there is no attempt).
template <class C>
std::optional<std::pair<C, std::string>> getSolution(const std::vector<Attempt<C>>& attempts) {
    for (const auto& a : attempts)
        if (std::optional<std::string> text = a.run()) return std::pair<C, std::string>{a.candidate, std::move(*text)};
    return std::nullopt;
}

}  // namespace corvane
