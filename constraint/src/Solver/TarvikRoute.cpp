// The tarvik route: its answer, its command line and its run.

#include <algorithm>
#include <numeric>

#include "constraint/Solver/CORVANESolverSMTExt.hpp"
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

std::string runTarvik(std::string_view inputText, const TypeCoef& domain, std::int64_t seconds) {
    if (domain.kind == TypeCoef::DInt) support::fatal("Solver.CORVANESolverSMTExt", "integer coefficients have no domain for tarvik");
    std::vector<std::string> args = tarvikDomainArgs(domain);
    support::TempFile input("Corvane", ".in");
    // The files tarvik writes beside its input go with it, also when tarvik was killed or a
    // signal ends this run.
    support::TempFile dec = support::TempFile::expected(input.path() + ".dec");
    support::TempFile form = support::TempFile::expected(input.path() + ".form");
    input.write(inputText);
    input.close();
    support::TempFile output("Corvane", ".out");
    output.close();

    args.insert(args.begin(), input.path());
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(std::clamp<std::int64_t>(seconds, 0, 1'000'000'000));
    options.output = support::Sink::toFile(output.path());
    support::runProcess("tarvik", args, options);
    return output.readAll();
}

}  // namespace constraint
