#pragma once
// An oracle of the polynomial processors' proofs: the printed interpretation ("\n[f](X1,X2) =
// 2.X1 + X2 + 1" lines after "->Interpretation:") read back and evaluated with exact fractions,
// on terms whose variables take given values, and random ground terms to give them.

#include <cctype>
#include <cstdint>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace oracle {

using Int = __int128;
struct Q {
    Int n = 0, d = 1;
};
inline Int gcd_(Int a, Int b) {
    if (a < 0) a = -a;
    while (b != 0) {
        Int t = a % b;
        a = b;
        b = t;
    }
    return a == 0 ? 1 : a;
}
inline Q norm(Int n, Int d) {
    if (d < 0) n = -n, d = -d;
    Int g = gcd_(n, d);
    return {n / g, d / g};
}
inline Q operator+(Q a, Q b) { return norm(a.n * b.d + b.n * a.d, a.d * b.d); }
inline Q operator*(Q a, Q b) { return norm(a.n * b.n, a.d * b.d); }
inline int cmp(Q a, Q b) {
    Int l = a.n * b.d, r = b.n * a.d;
    return l < r ? -1 : (l > r ? 1 : 0);
}
inline Q number(const std::string& s) {
    auto slash = s.find('/');
    if (slash == std::string::npos) return {static_cast<Int>(std::stoll(s)), 1};
    return norm(std::stoll(s.substr(0, slash)), std::stoll(s.substr(slash + 1)));
}

// One printed symbol: its argument names and its monomials (coefficient, variable names).
struct PrintedPoly {
    std::vector<std::string> args;
    std::vector<std::pair<Q, std::vector<std::string>>> monomials;
    Q at(const std::map<std::string, Q>& values) const {
        Q sum{0, 1};
        for (const auto& [c, vs] : monomials) {
            Q m = c;
            for (const auto& v : vs) m = m * values.at(v);
            sum = sum + m;
        }
        return sum;
    }
};
using Printed = std::map<std::string, PrintedPoly>;   // By symbol name.

inline Printed readInterpretation(const std::string& text) {
    Printed out;
    std::istringstream in(text.substr(text.find("->Interpretation:\n")));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '[') continue;
        auto close = line.find(']');
        PrintedPoly p;
        std::size_t at = close + 1;
        if (line[at] == '(') {
            auto end = line.find(')', at);
            std::stringstream ls(line.substr(at + 1, end - at - 1));
            std::string a;
            while (std::getline(ls, a, ',')) p.args.push_back(a);
            at = end + 1;
        }
        std::istringstream ps(line.substr(line.find(" = ", at) + 3));
        std::string tok;
        while (ps >> tok) {
            if (tok == "+") continue;
            bool negative = tok[0] == '-';
            if (negative) tok = tok.substr(1);
            std::stringstream ts(tok);
            std::string part;
            Q c{1, 1};
            std::vector<std::string> vs;
            while (std::getline(ts, part, '.')) {
                if (std::isdigit(static_cast<unsigned char>(part[0]))) c = c * number(part);
                else vs.push_back(part);
            }
            if (negative) c = c * Q{-1, 1};
            p.monomials.emplace_back(c, vs);
        }
        out[line.substr(1, close - 1)] = p;
    }
    return out;
}

// The value of t, its variables valued by env (a map from variables to values).
template <class T, class Env>
Q evaluate(const Printed& interp, const T& t, const Env& env) {
    if (t.isV()) return env.at(t.var());
    const auto& p = interp.at(getName(t.symbol()));
    std::map<std::string, Q> values;
    for (std::size_t i = 0; i < p.args.size() && i < t.args().size(); ++i) values[p.args[i]] = evaluate(interp, t.args()[i], env);
    return p.at(values);
}

// A random ground term of depth at most depth over the symbols.
template <class T, class S>
T randomTerm(std::mt19937& g, const std::vector<S>& symbols, const std::vector<S>& constants, int depth) {
    if (depth == 0 || g() % 3 == 0) return T::F(constants[g() % constants.size()], {});
    const S& f = symbols[g() % symbols.size()];
    std::vector<T> args;
    for (std::int64_t i = 0; i < getFArity(f); ++i) args.push_back(randomTerm<T>(g, symbols, constants, depth - 1));
    return T::F(f, std::move(args));
}

}  // namespace oracle
