#pragma once
// Small random exists-forall problems in SMT-LIB 2 and z3 as their judge. A problem has the
// existential constants a and b (Int) and the universal variables u and v (all Int or all Real),
// linear in u and v with coefficients that may be a and b; quantifiers stand at the top, under a
// disjunction, or negated (to be Skolemised). z3 decides such problems and, with a and b fixed,
// whether the universal part holds.

#include "support/Process.hpp"
#include "support/TempFile.hpp"

#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace suite::ea {

struct Problem {
    std::string declarations;        // set-logic not included.
    std::vector<std::string> assertions;
    bool realUniversals = false;

    std::string script(const std::string& logic = "EA_NIA") const {
        std::string s = "(set-logic " + logic + ")\n" + declarations;
        for (const auto& a : assertions) s += "(assert " + a + ")\n";
        return s;
    }
};

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    Problem next() {
        Problem p;
        p.realUniversals = pick(2) == 1;
        sort_ = p.realUniversals ? "Real" : "Int";
        p.declarations = "(declare-fun a () Int)\n(declare-fun b () Int)\n(declare-fun u () " + sort_ +
                         ")\n(declare-fun v () " + sort_ + ")\n";
        int n = 1 + pick(2);
        for (int i = 0; i < n; ++i) {
            switch (pick(4)) {
                case 0: p.assertions.push_back("(or " + existentialAtom() + " " + quantified() + ")"); break;
                case 1: p.assertions.push_back("(not (forall ((u " + sort_ + ")) " + body(1) + "))"); break;
                default: p.assertions.push_back(quantified()); break;
            }
        }
        if (pick(2)) p.assertions.push_back("(and (<= (- 4) a) (<= a 4) (<= (- 4) b) (<= b 4))");
        return p;
    }

private:
    std::mt19937 rng_;
    std::string sort_;

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    template <std::size_t N> const char* oneOf(const char* const (&xs)[N]) { return xs[pick(int(N))]; }

    std::string coefficient() {
        static const char* const cs[] = {"1", "2", "(- 1)", "3", "a", "b", "(* 2 a)", "(- b)", "0"};
        return oneOf(cs);
    }
    std::string constant() {
        static const char* const ks[] = {"0", "1", "(- 1)", "3", "a", "b", "(+ a b)", "(- 2)"};
        return oneOf(ks);
    }
    std::string linear() {
        std::vector<std::string> parts;
        if (pick(3)) parts.push_back("(* " + coefficient() + " u)");
        if (pick(2)) parts.push_back("(* " + coefficient() + " v)");
        if (pick(2) || parts.empty()) parts.push_back(constant());
        if (parts.size() == 1) return parts[0];
        std::string s = "(+";
        for (const auto& q : parts) s += " " + q;
        return s + ")";
    }
    std::string atom() {
        static const char* const ops[] = {"<=", "<", ">=", ">", "=", "distinct"};
        return std::string("(") + oneOf(ops) + " " + linear() + " " + (pick(2) ? constant() : linear()) + ")";
    }
    std::string existentialAtom() {
        static const char* const xs[] = {"(> a 0)", "(<= (+ a b) 1)", "(= b 2)", "(< a b)"};
        return oneOf(xs);
    }
    std::string body(int depth) {
        if (depth == 0 || pick(3) == 0) return atom();
        switch (pick(4)) {
            case 0: return "(or " + body(depth - 1) + " " + body(depth - 1) + ")";
            case 1: return "(and " + body(depth - 1) + " " + body(depth - 1) + ")";
            case 2: return "(=> " + body(depth - 1) + " " + body(depth - 1) + ")";
            default: return "(not " + body(depth - 1) + ")";
        }
    }
    std::string quantified() {
        std::string vars = pick(2) ? "((u " + sort_ + ") (v " + sort_ + "))" : "((u " + sort_ + "))";
        return "(forall " + vars + " " + body(2) + ")";
    }
};

// One z3 run over many scripts, each made a fresh start by (reset): per script the text z3
// printed for it. A script that needs longer than the limit answers "unknown".
inline std::vector<std::string> runZ3(const std::vector<std::string>& scripts, int millisecondsEach = 5000) {
    std::string text;
    for (const auto& s : scripts)
        text += "(reset)\n(set-option :produce-models true)\n(set-option :timeout " + std::to_string(millisecondsEach) +
                ")\n" + s + "\n(echo \"@@end\")\n";
    support::TempFile file("ea-z3-", ".smt2");
    file.write(text);
    file.close();
    support::RunOptions o;
    o.timeLimit = std::chrono::milliseconds(600000);
    o.errorOutput = support::Sink::discard();
    support::ProcessResult r = support::runProcess("z3", std::vector<std::string>{"-smt2", file.path()}, o);
    std::vector<std::string> out;
    std::istringstream in(r.output);
    std::string line, current;
    while (std::getline(in, line)) {
        if (line == "@@end") {
            out.push_back(current);
            current.clear();
        } else {
            current += line + "\n";
        }
    }
    out.resize(scripts.size());
    return out;
}

// The first word of a z3 answer: "sat", "unsat" or "unknown" (anything else counts as unknown).
inline std::string answerOf(const std::string& text) {
    std::istringstream in(text);
    std::string w;
    in >> w;
    return w == "sat" || w == "unsat" ? w : "unknown";
}

// The value z3 or sindralNIA gave a constant in a get-value answer: "(a 3)", "(a (- 3))" or
// "( a -3 )", returned as an SMT-LIB term; empty when the constant has no value there.
inline std::string valueOf(const std::string& text, const std::string& name) {
    std::string compact;
    for (char c : text) {
        if ((c == ' ' || c == '\n') && (!compact.empty() && (compact.back() == ' ' || compact.back() == '('))) continue;
        compact += c == '\n' ? ' ' : c;
    }
    std::size_t p = compact.find("(" + name + " ");
    if (p == std::string::npos) return "";
    p += name.size() + 2;
    if (compact[p] == '(') {
        // A compound value, taken up to its balancing parenthesis.
        int depth = 0;
        std::size_t e = p;
        for (; e < compact.size(); ++e) {
            if (compact[e] == '(') ++depth;
            if (compact[e] == ')' && --depth == 0) break;
        }
        return compact.substr(p, e - p + 1);
    }
    std::size_t e = compact.find_first_of(" )", p);
    std::string v = compact.substr(p, e - p);
    if (!v.empty() && v[0] == '-') return "(- " + v.substr(1) + ")";
    return v;
}

}  // namespace suite::ea
