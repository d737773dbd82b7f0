// tarvik: fractions, its input written and checked, its answer read, its command line.

#include <algorithm>

#include "constraint/Solver/Tarvik.hpp"
#include "support/Fatal.hpp"

namespace constraint {

namespace {

// Both ends of the 64-bit range are accepted, so INT64_MIN passes. The caller computes in 128 bits
// and narrows only here.
std::optional<std::int64_t> fits(__int128 v) {
    if (v < INT64_MIN || v > INT64_MAX) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

// Brings a fraction to lowest terms with a positive denominator, the form compareFraction relies
// on. For 6/-4 the signs flip to -6/4, Euclid's loop finds 2, and the result is -3/2. Zero over
// anything becomes 0/1. A zero denominator gives nullopt.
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
    // The range check follows the division, so a large intermediate is refused only if its reduced
    // form does not fit: 2^63/2 passes as 2^62.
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
        // Checked after each digit, so a long run of digits cannot overflow the accumulator. The
        // limit is 2^63 itself because "-9223372036854775808" is a valid value; the same digits
        // without the minus are refused by fits.
        if (v > (__int128{1} << 63)) return std::nullopt;
    }
    return fits(negative ? -v : v);
}

// Empty lines inside the text are kept, but a final line feed adds none: "a\n\nb\n" gives "a", ""
// and "b". An empty text gives no lines.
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

// With positive denominators, as reduced leaves them, both products and their sum stay within 128
// bits, so only the reduced result can fail to fit. 1/2 + 1/3 is built as (3 + 2)/6.
std::optional<Fraction> addFraction(const Fraction& a, const Fraction& b) {
    __int128 n = static_cast<__int128>(a.num) * b.den + static_cast<__int128>(b.num) * a.den;
    __int128 d = static_cast<__int128>(a.den) * b.den;
    return reduced(n, d);
}

std::optional<Fraction> mulFraction(const Fraction& a, const Fraction& b) {
    return reduced(static_cast<__int128>(a.num) * b.num, static_cast<__int128>(a.den) * b.den);
}

// Cross-multiplication keeps the order only while both denominators are positive, so raw pairs
// must go through makeFraction first. For -1/2 and 1/3 it compares -3 with 2 and returns -1.
int compareFraction(const Fraction& a, const Fraction& b) {
    __int128 l = static_cast<__int128>(a.num) * b.den, r = static_cast<__int128>(b.num) * a.den;
    return l < r ? -1 : l > r ? 1 : 0;
}

// Reads the entries between the line "+SOLUTION:" and the next line starting with "-", or the end
// of the text. One bad entry rejects the whole answer, with a reason that quotes the line.
// Repeated unknowns are all kept, in the order they were printed.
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

    // The search needs no bound: a line equal to the marker was found above, and erasing control
    // characters cannot change it, since it has none.
    std::size_t i = 0;
    while (lines[i] != "+SOLUTION:") ++i;
    std::vector<std::pair<std::size_t, std::pair<std::int64_t, std::int64_t>>> entries;
    for (++i; i < lines.size() && !lines[i].starts_with('-'); ++i) {
        auto broken = [&](std::string why) {
            return SolutionReading{std::nullopt, "model line " + std::to_string(i + 1) + " \"" + lines[i] + "\": " + why};
        };
        std::string_view line = lines[i];
        if (line.empty()) return broken("empty line");
        // The first character is dropped without a look at what it is. "+v3=5/2" becomes "v3=5/2"
        // and yields unknown 3 with the pair 5 and 2.
        line.remove_prefix(1);
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return broken("no \"=\"");
        std::string_view name = line.substr(0, eq), value = line.substr(eq + 1);
        if (!name.starts_with('v')) return broken("the name is not v and a number");
        std::optional<std::int64_t> k = readInteger(name.substr(1));
        if (!k) return broken("the name is not v and a number");
        if (*k < 0 || static_cast<std::uint64_t>(*k) >= unknowns) return broken("no unknown of that number");
        std::size_t slash = value.find('/');
        // Without a slash, the substring up to npos is the whole value, and the denominator is
        // taken as 1.
        std::optional<std::int64_t> num = readInteger(value.substr(0, slash));
        std::optional<std::int64_t> den = slash == std::string_view::npos ? std::optional<std::int64_t>(1)
                                                                          : readInteger(value.substr(slash + 1));
        if (!num || !den) return broken("the value is not a 64-bit integer or fraction");
        if (*den == 0) return broken("denominator 0");
        // The pair is stored as written, neither reduced nor with its sign moved: "4/-6" stays 4
        // and -6.
        entries.push_back({static_cast<std::size_t>(*k), {*num, *den}});
    }
    return {std::move(entries), ""};
}

// The elements follow the leading "1" in the order getElemDomain gives them; tarvikArgs then puts
// the input file's name in front of them all.
std::vector<std::string> tarvikDomainArgs(const TypeCoef& domain) {
    std::vector<std::string> args = {"1"};
    for (const CsCoef& c : getElemDomain(domain)) args.push_back(showCsCoef(c));
    return args;
}

// ----- The formula ---------------------------------------------------------------------------------

std::size_t TarvikFormula::truth(bool holds) {
    nodes.push_back({holds ? Kind::True : Kind::False, {}, {}, 0, 0, 0});
    return nodes.size() - 1;
}

// Comparisons are numbered from 1 in the order they are added, while truth and join store 0.
// checkTarvikFormula reports this number, so the order of calls decides what a reported number
// refers to.
std::size_t TarvikFormula::compare(TarvikSum lhs, Kind relation, TarvikSum rhs) {
    nodes.push_back({relation, std::move(lhs), std::move(rhs), 0, 0, ++comparisons});
    return nodes.size() - 1;
}

// Both operands are indices returned by earlier calls. The writer and the checker take the last
// node added as the root, so the outermost connective must be joined last.
std::size_t TarvikFormula::join(Kind connective, std::size_t left, std::size_t right) {
    nodes.push_back({connective, {}, {}, left, right, 0});
    return nodes.size() - 1;
}

namespace {

using Kind = TarvikFormula::Kind;

bool isConnective(Kind k) { return k == Kind::And || k == Kind::Or; }

const char* relationText(Kind k) {
    switch (k) {
    case Kind::Gr: return " > ";
    case Kind::Geq: return " >= ";
    case Kind::Ls: return " < ";
    case Kind::Leq: return " <= ";
    default: return " = ";
    }
}

// Factors are joined by dots and a power is repeated: coefficient 3 with unknowns 0, 0, 2 gives
// "3.v0.v0.v2", or "v0.v0.v2" when the coefficient is not marked as written. A monomial without
// unknowns shows its coefficient regardless, as it would otherwise leave no text.
void writeSum(std::string& out, const TarvikSum& sum) {
    if (sum.empty()) {
        out += '0';
        return;
    }
    for (std::size_t i = 0; i < sum.size(); ++i) {
        const TarvikMonomial& m = sum[i];
        if (i) out += " + ";
        bool coefficient = m.written || m.unknowns.empty();
        if (coefficient) out += m.coefficient;
        for (std::size_t k = 0; k < m.unknowns.size(); ++k) {
            if (coefficient || k) out += '.';
            out += 'v';
            out += std::to_string(m.unknowns[k]);
        }
    }
}

// A sum's value: nothing written into `stop` means it has one.
std::optional<Fraction> sumValue(const TarvikSum& sum, const std::vector<std::optional<Fraction>>& values,
                                 std::size_t comparison, TarvikCheck& stop) {
    Fraction total;
    for (const TarvikMonomial& m : sum) {
        if (!m.value) {
            stop = {TarvikCheck::NoCoefficientValue, comparison, 0, m.coefficient};
            return std::nullopt;
        }
        std::optional<Fraction> v = Fraction{*m.value, 1};
        for (std::size_t u : m.unknowns) {
            if (u >= values.size() || !values[u]) {
                stop = {TarvikCheck::NoValue, comparison, u, ""};
                return std::nullopt;
            }
            // Each partial product must fit 64 bits once reduced. 2^62 times 4 stops as Unchecked
            // even if the next factor is 1/4 and would bring it back into range.
            v = mulFraction(*v, *values[u]);
            if (!v) {
                stop = {TarvikCheck::Unchecked, comparison, 0, ""};
                return std::nullopt;
            }
        }
        std::optional<Fraction> next = addFraction(total, *v);
        if (!next) {
            stop = {TarvikCheck::Unchecked, comparison, 0, ""};
            return std::nullopt;
        }
        total = *next;
    }
    return total;
}

}  // namespace

std::string showTarvikFormula(const TarvikFormula& f) {
    if (f.nodes.empty()) return "";
    // Iterative: conjunctions of many comparisons nest deeply on one side. A work item is a node
    // to write or a separator.
    struct Item {
        std::size_t node;
        const char* separator;
    };
    std::string out;
    std::vector<Item> work = {{f.nodes.size() - 1, nullptr}};
    while (!work.empty()) {
        Item item = work.back();
        work.pop_back();
        if (item.separator) {
            out += item.separator;
            continue;
        }
        const TarvikFormula::Node& n = f.nodes[item.node];
        switch (n.kind) {
        case Kind::True: break;
        case Kind::False: support::fatal("SolverSMTExt", "tarvik's input holds no false comparison");
        case Kind::And:
        case Kind::Or: {
            bool trueA = f.nodes[n.left].kind == Kind::True, trueB = f.nodes[n.right].kind == Kind::True;
            // A conjunction of two true nodes still needs some text, so a comparison that holds
            // trivially stands for it. With one true operand, only the other is written, without a
            // separator.
            if (n.kind == Kind::And && trueA && trueB) out += "0>=0";
            else if (trueA) work.push_back({n.right, nullptr});
            else if (trueB) work.push_back({n.left, nullptr});
            else {
                // The stack hands back the last item first, so the right operand goes in before
                // the separator and the left one: c1 and c2 come out as "c1;\nc2".
                work.push_back({n.right, nullptr});
                work.push_back({0, n.kind == Kind::And ? ";\n" : ",\n"});
                work.push_back({n.left, nullptr});
            }
            break;
        }
        default:
            writeSum(out, n.lhs);
            out += relationText(n.kind);
            writeSum(out, n.rhs);
        }
    }
    return out;
}

// Evaluation is from left to right and skips an operand once the first one decides its connective,
// so a missing value in a skipped part is not reported. An empty formula gets the same default
// result as one that holds.
TarvikCheck checkTarvikFormula(const TarvikFormula& f, const std::vector<std::optional<Fraction>>& values) {
    if (f.nodes.empty()) return {};
    // Iterative, as the writer: the connectives on the stack wait for their first operand's
    // value. A connective that the first operand does not decide has the second one's value.
    std::vector<std::size_t> waiting;
    std::size_t node = f.nodes.size() - 1;
    std::size_t lastFalse = 0;
    for (;;) {
        while (isConnective(f.nodes[node].kind)) {
            waiting.push_back(node);
            node = f.nodes[node].left;
        }
        const TarvikFormula::Node& n = f.nodes[node];
        bool value = n.kind == Kind::True;
        if (n.kind != Kind::True && n.kind != Kind::False) {
            TarvikCheck stop;
            std::optional<Fraction> p = sumValue(n.lhs, values, n.number, stop);
            if (!p) return stop;
            std::optional<Fraction> q = sumValue(n.rhs, values, n.number, stop);
            if (!q) return stop;
            int r = compareFraction(*p, *q);
            switch (n.kind) {
            case Kind::Gr: value = r > 0; break;
            case Kind::Geq: value = r >= 0; break;
            case Kind::Ls: value = r < 0; break;
            case Kind::Leq: value = r <= 0; break;
            default: value = r == 0;
            }
            // Later false comparisons overwrite earlier ones. For c1 and (c2 or c3) with only c1
            // true, the reported number is 3.
            if (!value) lastFalse = n.number;
        }
        bool second = false;
        while (!waiting.empty() && !second) {
            const TarvikFormula::Node& c = f.nodes[waiting.back()];
            waiting.pop_back();
            // A true operand leaves "and" open and a false one leaves "or" open; only then is the
            // right side evaluated. Otherwise the value passes unchanged to the next waiting
            // connective. The connective is popped either way, because an open one simply takes
            // its right side's value.
            if (value != (c.kind == Kind::Or)) {               // Not decided by its first operand.
                node = c.right;
                second = true;
            }
        }
        if (second) continue;
        return value ? TarvikCheck{} : TarvikCheck{TarvikCheck::Fails, lastFalse, 0, ""};
    }
}

}  // namespace constraint
