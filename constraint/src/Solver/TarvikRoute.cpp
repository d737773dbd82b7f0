// The tarvik route: its answer, its command line and its run.

#include <algorithm>
#include <mutex>
#include <numeric>
#include <unordered_map>

#include "constraint/Solver/TarvikRoute.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace constraint {

namespace {

std::optional<std::int64_t> fits(__int128 v) {
    if (v < INT64_MIN || v > INT64_MAX) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

std::optional<Fraction> reduced(__int128 num, __int128 den) {
    if (den == 0) return std::nullopt;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 a = num < 0 ? -num : num, b = den;
    while (b != 0) {
        __int128 t = a % b;
        a = b;
        b = t;
    }
    if (a > 1) {
        num /= a;
        den /= a;
    }
    std::optional<std::int64_t> n = fits(num), d = fits(den);
    if (!n || !d) return std::nullopt;
    return Fraction{*n, *d};
}

// An optionally negative run of decimal digits that fits 64 bits; a plus sign is not allowed.
std::optional<std::int64_t> readInteger(std::string_view text) {
    bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    __int128 v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        v = v * 10 + (ch - '0');
        if (v > (__int128{1} << 63)) return std::nullopt;
    }
    return fits(negative ? -v : v);
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool isControl(unsigned char c) { return c < 32 || (c >= 127 && c <= 159); }

}  // namespace

std::optional<Fraction> makeFraction(std::int64_t num, std::int64_t den) { return reduced(num, den); }

std::optional<Fraction> addFraction(const Fraction& a, const Fraction& b) {
    __int128 n = static_cast<__int128>(a.num) * b.den + static_cast<__int128>(b.num) * a.den;
    __int128 d = static_cast<__int128>(a.den) * b.den;
    return reduced(n, d);
}

std::optional<Fraction> mulFraction(const Fraction& a, const Fraction& b) {
    return reduced(static_cast<__int128>(a.num) * b.num, static_cast<__int128>(a.den) * b.den);
}

int compareFraction(const Fraction& a, const Fraction& b) {
    __int128 l = static_cast<__int128>(a.num) * b.den, r = static_cast<__int128>(b.num) * a.den;
    return l < r ? -1 : l > r ? 1 : 0;
}

SolutionReading readSolutionSMT(std::string_view answer, std::size_t unknowns) {
    std::string text;
    for (char c : answer)
        if (c != ' ') text += c;
    std::vector<std::string> lines = splitLines(text);
    bool marked = false;
    for (const std::string& line : lines) marked = marked || line == "+SOLUTION:";
    if (!marked) return {std::nullopt, "no line \"+SOLUTION:\""};
    for (std::string& line : lines)
        std::erase_if(line, [](char c) { return isControl(static_cast<unsigned char>(c)); });

    std::size_t i = 0;
    while (lines[i] != "+SOLUTION:") ++i;
    std::vector<std::pair<std::size_t, std::pair<std::int64_t, std::int64_t>>> entries;
    for (++i; i < lines.size() && !lines[i].starts_with('-'); ++i) {
        auto broken = [&](std::string why) {
            return SolutionReading{std::nullopt, "model line " + std::to_string(i + 1) + " \"" + lines[i] + "\": " + why};
        };
        std::string_view line = lines[i];
        if (line.empty()) return broken("empty line");
        line.remove_prefix(1);
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return broken("no \"=\"");
        std::string_view name = line.substr(0, eq), value = line.substr(eq + 1);
        if (!name.starts_with('v')) return broken("the name is not v and a number");
        std::optional<std::int64_t> k = readInteger(name.substr(1));
        if (!k) return broken("the name is not v and a number");
        if (*k < 0 || static_cast<std::uint64_t>(*k) >= unknowns) return broken("no unknown of that number");
        std::size_t slash = value.find('/');
        std::optional<std::int64_t> num = readInteger(value.substr(0, slash));
        std::optional<std::int64_t> den = slash == std::string_view::npos ? std::optional<std::int64_t>(1)
                                                                          : readInteger(value.substr(slash + 1));
        if (!num || !den) return broken("the value is not a 64-bit integer or fraction");
        if (*den == 0) return broken("denominator 0");
        entries.push_back({static_cast<std::size_t>(*k), {*num, *den}});
    }
    return {std::move(entries), ""};
}

std::vector<std::string> tarvikDomainArgs(const TypeCoef& domain) {
    std::vector<std::string> args = {"1"};
    for (const CsCoef& c : getElemDomain(domain)) args.push_back(showCsCoef(c));
    return args;
}

namespace {

// The answers of tarvik calls that ran to their end, by command line and input. The plans try a
// technique again on a problem they did not change, and each call starts tarvik, its solver
// script and the solver: an identical call is answered from the first one's output. Held to a
// bounded size; calls past it run again. A call cut short, failed or undecided is not kept.
class RememberedAnswers {
public:
    std::optional<std::string> find(const std::string& key) {
        std::lock_guard lock(mutex_);
        auto it = answers_.find(key);
        if (it == answers_.end()) return std::nullopt;
        return it->second;
    }
    void add(std::string key, const std::string& output) {
        std::lock_guard lock(mutex_);
        std::size_t size = key.size() + output.size();
        if (bytes_ + size > capacity) return;
        if (answers_.emplace(std::move(key), output).second) bytes_ += size;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        answers_.clear();
        bytes_ = 0;
    }

private:
    static constexpr std::size_t capacity = std::size_t{64} << 20;
    std::mutex mutex_;
    std::unordered_map<std::string, std::string> answers_;
    std::size_t bytes_ = 0;
};

RememberedAnswers& rememberedAnswers() {
    static RememberedAnswers answers;
    return answers;
}

}  // namespace

void forgetTarvikAnswers() { rememberedAnswers().clear(); }

std::string runTarvik(std::string_view inputText, const TypeCoef& domain, std::int64_t seconds) {
    if (domain.kind == TypeCoef::DInt) support::fatal("Solver.CORVANESolverSMTExt", "integer coefficients have no domain for tarvik");
    std::vector<std::string> args = tarvikDomainArgs(domain);
    std::string key;
    for (const std::string& a : args) key.append(a).push_back('\0');
    key.append(inputText);
    if (std::optional<std::string> known = rememberedAnswers().find(key)) return std::move(*known);

    // A folder of this call alone: tarvik writes its ".dec" and ".form" files (and their
    // temporaries) beside its input, and the folder goes whole with everything in it, also when
    // tarvik was killed midway or a signal or the time limit ends this run.
    support::TempDir folder("Corvane");
    args.insert(args.begin(), folder.put("problem.in", inputText));
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(std::clamp<std::int64_t>(seconds, 0, 1'000'000'000));
    options.output = support::Sink::toFile(folder.file("answer.out"));
    support::ProcessResult run = support::runProcess("tarvik", args, options);
    std::string output = folder.read("answer.out");
    // tarvik ends with 1 once its solver ran, 0 when it had nothing to solve, 255 on an error;
    // only a decided answer of a run that ended by itself is taken again.
    bool decided = output.starts_with("+SOLUTION:") || output.starts_with("+NO Solution:");
    if (run.exited() && (run.exitCode == 0 || run.exitCode == 1) && decided)
        rememberedAnswers().add(std::move(key), output);
    return output;
}

}  // namespace constraint
