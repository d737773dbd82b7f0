// The conditional dependency graph: the two-dimensional pairs of a conditional system, then
// the graph step on each problem they give (the horizontal problem and the vertical one with
// its Q pairs). Measured on the largest conditional problems of the collection (by file size;
// skipped when the collection is not found) and on generated systems of n rules
// f_i(s(x)) -> f_{i+1}(x) | g_i(x) ->* s(y), g_i(s(x)) -> s(g_{i+1}(x)), whose pairs chain
// through every symbol, so P and Q each hold about n pairs.
//
//   build/bench/bin/bench_conditional_graph

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corvane/Framework/Processor/DPProcessor/Conditional.hpp"
#include "corvane/Framework/Processor/SCCProcessor/Conditional.hpp"
#include "corvane/Parser/TPDB/Parser.hpp"
#include "suite/Collection.hpp"

namespace {

using namespace corvane;

std::optional<CRewProblem> conditional(const std::string& text) {
    auto r = tpdb::parseTPDB(text);
    if (const auto* m = std::get_if<MProblem>(&r))
        if (const auto* c = std::get_if<MCRewriting>(m)) return c->problem;
    return std::nullopt;
}

// The pairs and the graph of every produced problem; the number of components, so that the
// work is not optimised away.
std::size_t pairsAndGraphs(const CRewProblem& p) {
    std::size_t components = 0;
    const auto problems = conditionalProblems(p);
    for (const auto& q : *problems)
        components += ConditionalGraph(q.R, q.P, q.Q).pairGraph().cyclicComponents().size();
    return components;
}

std::string generated(int n) {
    std::string rules;
    for (int i = 0; i < n; ++i) {
        std::string f = "f" + std::to_string(i), g = "g" + std::to_string(i);
        std::string f1 = "f" + std::to_string((i + 1) % n), g1 = "g" + std::to_string((i + 1) % n);
        rules += f + "(s(x)) -> " + f1 + "(x) | " + g + "(x) -> s(y)\n";
        rules += g + "(s(x)) -> s(" + g1 + "(x))\n";
    }
    return "(VAR x y)\n(RULES\n" + rules + ")\n";
}

void Generated(benchmark::State& state) {
    auto p = conditional(generated(static_cast<int>(state.range(0))));
    if (!p) {
        state.SkipWithError("the generated system does not read as a conditional problem");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(pairsAndGraphs(*p));
}
BENCHMARK(Generated)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void Collection(benchmark::State& state, std::string file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    auto p = conditional(text.str());
    if (!p) {
        state.SkipWithError("not a conditional problem");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(pairsAndGraphs(*p));
}

// The largest conditional problems of the collection.
void registerCollection() {
    namespace fs = std::filesystem;
    const fs::path dir = suite::collection() / "tpdb" / "TRS_Conditional";
    if (!fs::is_directory(dir)) return;
    std::vector<std::pair<std::uintmax_t, fs::path>> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".trs") files.emplace_back(e.file_size(), e.path());
    std::sort(files.rbegin(), files.rend());
    files.resize(std::min<std::size_t>(files.size(), 5));
    for (const auto& [size, path] : files)
        benchmark::RegisterBenchmark(("Collection/" + fs::relative(path, dir).string()).c_str(), Collection, path.string())
            ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    registerCollection();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
