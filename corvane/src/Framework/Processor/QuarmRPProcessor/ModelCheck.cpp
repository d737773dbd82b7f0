/*
 * Checks a model report independently of the tool that wrote it. readReport parses the text into a
 * Model of integer intervals, linear functions and predicates; checkIn reads the property again,
 * evaluates it in that model through Evaluator, and asks valid whether each resulting formula
 * holds on the domains. valid negates the formula, splits it into conjunctions and refutes each by
 * eliminating variables. Variables are plain indexes throughout, so a formula and its list of
 * boxes must use the same numbering. Whatever cannot be parsed, computed or proved throws
 * Rejected, which checkModel turns into a reason, so a doubtful model is refused and not accepted.
 */
#include "corvane/Framework/Processor/QuarmRPProcessor/ModelCheck.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "quarm/Parser/PROP/TRS/Parser.hpp"
#include "support/Graph.hpp"
#include "trs/OSTyping.hpp"
#include "support/Stack.hpp"

namespace corvane::quarmrp {

namespace {

using Int = __int128;

// Thrown where the report leaves the fragment that is checked here, or the check fails.
struct Rejected {
    // The text that checkModel hands back to its caller.
    std::string why;
};
[[noreturn]] void reject(std::string why) { throw Rejected{std::move(why)}; }

// Overflow rejects the model instead of wrapping, since a wrapped coefficient could make a false
// inequality look proved.
Int add(Int a, Int b) {
    Int r;
    if (__builtin_add_overflow(a, b, &r)) reject("arithmetic overflow");
    return r;
}
Int mul(Int a, Int b) {
    Int r;
    if (__builtin_mul_overflow(a, b, &r)) reject("arithmetic overflow");
    return r;
}
Int absolute(Int a) { return a < 0 ? -a : a; }
// gcd(0, b) is the absolute value of b, which lets tightened start its fold from 0.
Int gcd(Int a, Int b) {
    a = absolute(a), b = absolute(b);
    while (b != 0) a = std::exchange(b, a % b);
    return a;
}
Int floorDiv(Int a, Int b) {   // b > 0.
    // C++ division rounds toward zero, so a negative inexact quotient needs one less: for -7 and
    // 2, q is -3 with remainder -1, and the result is -4.
    Int q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// ---------------------------------------------------------------------------------------------
// Linear expressions and formulas of comparisons

struct Lin {
    // Leaving out zeros makes equal expressions compare equal in std::set, and lets an empty map
    // mean that the expression is a constant.
    std::map<int, Int> coef;   // Variable -> coefficient, no zero kept.
    Int c = 0;
    friend auto operator<=>(const Lin&, const Lin&) = default;
};
Lin constant(Int c) { return Lin{{}, c}; }
Lin variable(int i) { return Lin{{{i, 1}}, 0}; }
Lin scaled(Lin a, Int k) {
    for (auto& [v, x] : a.coef) x = mul(x, k);
    a.c = mul(a.c, k);
    // Needed for k = 0, which would otherwise leave every variable behind with coefficient 0.
    std::erase_if(a.coef, [](const auto& e) { return e.second == 0; });
    return a;
}
Lin sum(Lin a, const Lin& b) {
    // a.coef[v] creates a 0 for a variable that a lacks. Terms that cancel are erased below: x - y
    // plus y + 3 leaves x + 3.
    for (const auto& [v, x] : b.coef) a.coef[v] = add(a.coef[v], x);
    a.c = add(a.c, b.c);
    std::erase_if(a.coef, [](const auto& e) { return e.second == 0; });
    return a;
}
Lin difference(const Lin& a, const Lin& b) { return sum(a, scaled(b, -1)); }
// The expression with variable i replaced by args[i].
Lin substituted(const Lin& a, const std::vector<Lin>& args) {
    // All variables are replaced at once, so an index inside args is not replaced again. The body
    // 2*x0 + 1 with args[0] = x3 - 1 gives 2*x3 - 1.
    Lin out = constant(a.c);
    for (const auto& [v, x] : a.coef) {
        // Rejects a body that mentions more arguments than the application supplies.
        if (v < 0 || static_cast<std::size_t>(v) >= args.size()) reject("variable outside the arguments");
        out = sum(out, scaled(args[static_cast<std::size_t>(v)], x));
    }
    return out;
}

// A formula whose atoms are e >= 0.
struct LF {
    // True and False use neither of the other fields, so a default LF is the formula that always
    // holds.
    enum class Kind { True, False, Atom, And, Or, Not } kind = Kind::True;
    // Set for Atom only.
    Lin e;
    // One operand for Not, any number for And and Or; an empty And is true and an empty Or is
    // false.
    std::vector<LF> args;
};
LF atomGeq(Lin e) { return LF{LF::Kind::Atom, std::move(e), {}}; }
LF node(LF::Kind k, std::vector<LF> args) { return LF{k, {}, std::move(args)}; }
LF substituted(const LF& f, const std::vector<Lin>& args) {
    if (f.kind == LF::Kind::Atom) return atomGeq(substituted(f.e, args));
    LF out{f.kind, {}, {}};
    for (const auto& a : f.args) out.args.push_back(substituted(a, args));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Validity over integer boxes

struct Interval {
    // An absent bound means that the interval is unlimited on that side.
    std::optional<Int> lo, hi;
};

// Both the case split and the elimination can grow very fast; passing a limit rejects the model
// and does not yield an answer.
constexpr std::size_t maxClauses = 4096, maxConstraints = 20000;

using Clause = std::vector<Lin>;   // A conjunction of e >= 0.

// The result is a disjunction of clauses: no clause at all means false, and one empty clause means
// true. The flag negated carries a pending negation down to the atoms, so no negated formula has
// to be built.
std::vector<Clause> dnf(const LF& f, bool negated) {
    using K = LF::Kind;
    switch (f.kind) {
    case K::True: return negated ? std::vector<Clause>{} : std::vector<Clause>{Clause{}};
    case K::False: return negated ? std::vector<Clause>{Clause{}} : std::vector<Clause>{};
    // This is exact only because the values are integers: not (x - 3 >= 0) becomes -x + 2 >= 0,
    // that is x <= 2.
    case K::Atom: return {Clause{negated ? sum(scaled(f.e, -1), constant(-1)) : f.e}};   // Not e >= 0 is -e - 1 >= 0.
    case K::Not: return dnf(f.args.at(0), !negated);
    case K::And:
    case K::Or: {
        // De Morgan: under a negation an And is handled as an Or, and the other way round.
        const bool conjunction = (f.kind == K::And) != negated;
        // Starts from the neutral element, true for a conjunction and false for a disjunction,
        // which also settles a node without operands.
        std::vector<Clause> out = conjunction ? std::vector<Clause>{Clause{}} : std::vector<Clause>{};
        for (const auto& a : f.args) {
            std::vector<Clause> part = dnf(a, negated);
            if (!conjunction) {
                out.insert(out.end(), part.begin(), part.end());
            } else {
                std::vector<Clause> next;
                // Distributes over the disjunctions: each clause so far is joined with each clause
                // of the new operand, so 2 clauses and 3 clauses give 6.
                for (const auto& c : out)
                    for (const auto& d : part) {
                        Clause e = c;
                        e.insert(e.end(), d.begin(), d.end());
                        next.push_back(std::move(e));
                        // Tested inside the loop, so that the product is stopped before it uses up
                        // memory.
                        if (next.size() > maxClauses) reject("too many cases");
                    }
                out = std::move(next);
            }
            if (out.size() > maxClauses) reject("too many cases");
        }
        return out;
    }
    }
    return {};
}

// e >= 0 divided by the gcd of its coefficients, the constant rounded down: for integer
// values of the variables the same set of solutions.
Lin tightened(Lin e) {
    Int g = 0;
    for (const auto& [v, x] : e.coef) g = gcd(g, x);
    // A constant expression has g = 0 and stays as it is. For 2x - 3 >= 0, g is 2 and floorDiv(-3,
    // 2) is -2, giving x - 2 >= 0, which is right for integers as x >= 1.5 means x >= 2.
    if (g > 1) {
        for (auto& [v, x] : e.coef) x /= g;
        e.c = floorDiv(e.c, g);
    }
    return e;
}

// Whether the conjunction has no rational solution (hence no integer one).
bool infeasible(const Clause& clause) {
    // Fourier-Motzkin elimination with integer rounding. From 2x - 1 >= 0 and -2x + 1 >= 0,
    // tightening gives x - 1 >= 0 and -x >= 0, whose sum -1 >= 0 is the contradiction. True proves
    // that there is no integer solution; false does not promise that one exists.
    std::set<Lin> cs;
    for (const auto& e : clause) cs.insert(tightened(e));
    while (true) {
        std::set<int> vars;
        for (const auto& e : cs) {
            // A constraint without variables and with a negative constant is a plain
            // contradiction.
            if (e.coef.empty() && e.c < 0) return true;
            for (const auto& [v, x] : e.coef) vars.insert(v);
        }
        // Only constants that are not negative are left, so the elimination found no
        // contradiction.
        if (vars.empty()) return false;
        // The variable with the fewest new constraints.
        int best = *vars.begin();
        std::size_t bestCost = SIZE_MAX;
        for (int v : vars) {
            std::size_t pos = 0, neg = 0;
            for (const auto& e : cs)
                if (auto it = e.coef.find(v); it != e.coef.end()) (it->second > 0 ? pos : neg)++;
            // The cost is the number of combinations the elimination makes. A variable with only
            // one sign costs 0: its constraints are dropped, since a large or small enough value
            // meets them all.
            if (pos * neg < bestCost) bestCost = pos * neg, best = v;
        }
        std::vector<Lin> lower, upper;
        std::set<Lin> next;
        for (const auto& e : cs) {
            auto it = e.coef.find(best);
            if (it == e.coef.end()) next.insert(e);
            else (it->second > 0 ? lower : upper).push_back(e);
        }
        for (const auto& l : lower)
            for (const auto& u : upper) {
                // Both a and b are positive, so scaling keeps the direction of the inequalities,
                // and the coefficients a*b and -b*a of the chosen variable cancel.
                const Int a = l.coef.at(best), b = -u.coef.at(best);
                next.insert(tightened(sum(scaled(l, b), scaled(u, a))));
                if (next.size() > maxConstraints) reject("too many constraints");
            }
        // The chosen variable no longer occurs and no new one appears, so the loop ends after at
        // most one round per variable.
        cs = std::move(next);
    }
}

// Whether f holds for every integer point of the box (variable i in boxes[i]).
bool valid(const LF& f, const std::vector<Interval>& boxes) {
    // f holds on the whole box exactly when its negation together with the bounds has no solution,
    // so a counterexample is what is looked for.
    LF withBox = node(LF::Kind::Not, {f});
    std::vector<LF> parts{withBox};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // Bounds are added only where they exist; a variable with an unlimited domain ranges over
        // all integers.
        if (boxes[i].lo) parts.push_back(atomGeq(sum(variable(static_cast<int>(i)), constant(-*boxes[i].lo))));
        if (boxes[i].hi) parts.push_back(atomGeq(sum(scaled(variable(static_cast<int>(i)), -1), constant(*boxes[i].hi))));
    }
    for (const auto& clause : dnf(node(LF::Kind::And, std::move(parts)), false))
        if (!infeasible(clause)) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading the report

struct Model {
    // Keyed by sort name; a sort that is not listed is rejected when Evaluator::domain looks it
    // up.
    std::map<std::string, Interval> domains;
    // The argument sorts belong to the key because one name may have several declarations, each
    // with its own interpretation.
    std::map<std::pair<std::string, std::vector<std::string>>, Lin> functions;   // (name, argument sorts).
    // Variable i of a formula stands for argument i, as in the functions above.
    std::map<std::pair<std::string, std::vector<std::string>>, LF> predicates;
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Allows spaces between the sign and the digits, so "- 12" is read as -12; a sign alone or an
// empty text is rejected.
Int number(std::string_view s) {
    s = trim(s);
    bool negative = !s.empty() && s.front() == '-';
    if (negative) s = trim(s.substr(1));
    if (s.empty()) reject("a number expected");
    Int v = 0;
    for (char d : s) {
        if (d < '0' || d > '9') reject("a number expected: " + std::string(s));
        // The checked operations reject a number that is too long for Int.
        v = add(mul(v, 10), d - '0');
    }
    return negative ? -v : v;
}

std::vector<Int> numberList(std::string_view s) {   // "{a, b, ...}" or "{a , b , ...}".
    s = trim(s);
    if (s.size() < 2 || s.front() != '{' || s.back() != '}') reject("a set expected");
    s = s.substr(1, s.size() - 2);
    std::vector<Int> out;
    // An empty set is a valid list here; callers that need an element must test for it.
    if (trim(s).empty()) return out;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = s.find(',', start);
        out.push_back(number(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

Interval domainOf(std::string_view d) {
    d = trim(d);
    auto rest = [&d](std::string_view prefix) { return d.substr(prefix.size()); };
    if (d == "|Z") return {};
    if (d == "-|N") return {std::nullopt, 0};
    if (d == "|N") return {0, std::nullopt};
    if (d.starts_with("-|N U ")) return {std::nullopt, numberList(rest("-|N U ")).back()};
    if (d.starts_with("-|N \\ ")) return {std::nullopt, numberList(rest("-|N \\ ")).front() - 1};
    if (d.starts_with("|N \\ ")) return {numberList(rest("|N \\ ")).back() + 1, std::nullopt};
    if (d.starts_with("|N U ")) return {numberList(rest("|N U ")).front(), std::nullopt};
    // A '|' inside the braces marks some other notation than a plain list of numbers, and that
    // falls through to the rejection.
    if (d.starts_with("{") && d.find('|') == std::string_view::npos) {
        auto xs = numberList(d);
        if (xs.empty()) reject("an empty domain");
        return {xs.front(), xs.back()};
    }
    reject("a domain that is not an interval: " + std::string(d));
}

// "x_i_1:S" -> (i - 1, S).
std::pair<int, std::string> argumentVariable(std::string_view s) {
    s = trim(s);
    auto colon = s.find(':');
    if (!s.starts_with("x_") || colon == std::string_view::npos) reject("an argument variable expected");
    std::string_view ids = s.substr(2, colon - 2);
    auto under = ids.find('_');
    // The second number has to be 1, since a variable is represented here by a single integer.
    if (under == std::string_view::npos || ids.substr(under + 1) != "1") reject("a domain of more than one dimension");
    const Int i = number(ids.substr(0, under));
    // The range test comes before the cast to int, so the cast cannot lose digits. "x_3_1:S" gives
    // (2, "S").
    if (i < 1 || i > 1000) reject("an argument index out of range");
    return {static_cast<int>(i) - 1, std::string(s.substr(colon + 1))};
}

// "- 1 + 2.x_1_1:S + x_2_1:S"; the variables by their argument index.
Lin polynomial(std::string_view s) {
    s = trim(s);
    if (s.empty()) return constant(0);
    Lin out;
    bool negative = false;
    // The loop splits at signs with a space on both sides, so a sign at the very start has to be
    // taken off beforehand.
    if (s.starts_with("- ")) negative = true, s.remove_prefix(2);
    while (true) {
        std::size_t plus = s.find(" + "), minus = s.find(" - ");
        // npos is the largest value of its type, so the minimum is the nearest sign present, or
        // npos when the last term is reached.
        std::size_t cut = std::min(plus, minus);
        std::string_view term = s.substr(0, cut);
        Int k = 1;
        Lin value;
        if (term.find("x_") == std::string_view::npos) {
            value = constant(number(term));
        } else {
            auto dot = term.find('.');
            std::string_view var = term;
            // A dot in front of the variable separates its coefficient: "2.x_1_1:S" splits into 2
            // and "x_1_1:S".
            if (dot != std::string_view::npos && term.find("x_") > dot) {
                k = number(term.substr(0, dot));
                var = term.substr(dot + 1);
            }
            // Another dot or a slash would mean a product or a fraction, which Lin cannot hold.
            if (var.find('.') != std::string_view::npos || var.find('/') != std::string_view::npos) reject("a non-linear polynomial");
            value = variable(argumentVariable(var).first);
        }
        // In "- 1 + 2.x_1_1:S" the first term adds -1 and the second adds 2 times variable 0.
        // Repeated variables add up through sum.
        out = sum(out, scaled(value, negative ? -k : k));
        if (cut == std::string_view::npos) break;
        negative = cut == minus;
        s = s.substr(cut + 3);
    }
    return out;
}

// The comparison formulas of the printer: "true", "false", "not(F)", "(F /\ G)", "(F \/ G)",
// "(p >= q)", "(p > q)", "(p = q)".
class FormulaReader {
public:
    // Only a view is kept, so the text has to outlive the reader.
    explicit FormulaReader(std::string_view s) : s_(s) {}
    LF read() {
        LF f = formula();
        // Without this test a valid prefix would be accepted and the rest of the line silently
        // ignored.
        if (pos_ != s_.size()) reject("unread text after a formula");
        return f;
    }

private:
    // Moves the position only on a match, so alternatives can be tried one after another.
    bool take(std::string_view t) {
        if (s_.substr(pos_, t.size()) != t) return false;
        pos_ += t.size();
        return true;
    }
    // Recursive descent with one call for each nested formula. After an opening parenthesis the
    // text ahead decides between a connective of two formulas and a comparison of two polynomials.
    LF formula() {
        if (take("true")) return LF{LF::Kind::True, {}, {}};
        if (take("false")) return LF{LF::Kind::False, {}, {}};
        if (take("not(")) {
            LF a = formula();
            if (!take(")")) reject("')' expected");
            return node(LF::Kind::Not, {std::move(a)});
        }
        if (!take("(")) reject("'(' expected");
        const std::string_view rest = s_.substr(pos_);
        if (rest.starts_with("(") || rest.starts_with("not(") || rest.starts_with("true") || rest.starts_with("false")) {
            LF a = formula();
            LF::Kind k;
            if (take(" /\\ ")) k = LF::Kind::And;
            else if (take(" \\/ ")) k = LF::Kind::Or;
            else reject("a connective expected");
            LF b = formula();
            if (!take(")")) reject("')' expected");
            return node(k, {std::move(a), std::move(b)});
        }
        // A comparison runs to the first ')': polynomials hold no parentheses.
        const std::size_t close = s_.find(')', pos_);
        if (close == std::string_view::npos) reject("')' expected");
        std::string_view text = s_.substr(pos_, close - pos_);
        // Steps over the closing parenthesis too, which leaves the position where the enclosing
        // formula goes on.
        pos_ = close + 1;
        // The order matters: ">=" contains both other operators, so it must be searched for first.
        for (std::string_view op : {">=", ">", "="}) {
            auto at = text.find(op);
            if (at == std::string_view::npos) continue;
            Lin d = difference(polynomial(text.substr(0, at)), polynomial(text.substr(at + op.size())));
            if (op == ">=") return atomGeq(d);
            // Over the integers p > q is the same as p - q - 1 >= 0, so the one atom form is
            // enough.
            if (op == ">") return atomGeq(sum(d, constant(-1)));
            // Equality is two atoms, d >= 0 and -d >= 0.
            return node(LF::Kind::And, {atomGeq(d), atomGeq(scaled(d, -1))});
        }
        reject("a comparison expected");
    }
    std::string_view s_;
    std::size_t pos_ = 0;
};

// Empty lines are dropped, and the views point into s, which must stay alive while they are used.
std::vector<std::string_view> lines(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t end = s.find('\n', start);
        if (end == std::string_view::npos) end = s.size();
        if (end > start) out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The argument sorts of "(x_1_1:S,x_2_1:T)" in order.
std::vector<std::string> argumentSorts(std::string_view list) {
    std::vector<std::string> out;
    if (trim(list).empty()) return out;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = list.find(',', start);
        auto [i, sort] = argumentVariable(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // Index and position must agree because interpretations refer to arguments by index;
        // "x_1_1:S,x_2_1:T" gives {"S", "T"}.
        if (i != static_cast<int>(out.size())) reject("arguments out of order");
        out.push_back(sort);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

Model readReport(std::string_view report) {
    const std::string_view dom = "\n\nDomains:\n", fun = "\n\nFunction Interpretations:\n", pred = "\n\nPredicate Interpretations:\n";
    const auto d = report.find(dom), f = report.find(fun), p = report.find(pred);
    // The three headings must all be present and in this order, or the substring lengths computed
    // below would be meaningless.
    if (d == std::string_view::npos || f == std::string_view::npos || p == std::string_view::npos || !(d < f && f < p))
        reject("a report without its sections");
    Model m;
    for (auto line : lines(report.substr(d + dom.size(), f - d - dom.size()))) {
        if (line == "Empty.") continue;
        auto colon = line.find(": ");
        if (colon == std::string_view::npos) reject("a domain line expected");
        m.domains[std::string(line.substr(0, colon))] = domainOf(line.substr(colon + 2));
    }
    for (auto line : lines(report.substr(f + fun.size(), p - f - fun.size()))) {
        if (line == "Empty.") continue;
        // A function must have one linear expression for its whole domain; any other line form is
        // refused.
        if (!line.starts_with("|[")) reject("an interpretation in pieces");
        auto close = line.find("]| = ");
        if (close == std::string_view::npos) reject("a function interpretation expected");
        // For "|[f(x_1_1:S)]| = 2.x_1_1:S + 1" the head is "f(x_1_1:S)", the name f, the sorts
        // {"S"}, and the text after "]| = " is the polynomial.
        std::string_view head = line.substr(2, close - 2);
        // A head without parentheses is a constant and keeps the empty argument list.
        std::string name(head), args;
        if (auto open = head.find('('); open != std::string_view::npos) {
            if (head.back() != ')') reject("a function head expected");
            name = std::string(head.substr(0, open));
            args = std::string(head.substr(open + 1, head.size() - open - 2));
        }
        // emplace refuses an existing key, so a second line for the same name and sorts is
        // detected and does not replace the first.
        if (!m.functions.emplace(std::pair{name, argumentSorts(args)}, polynomial(line.substr(close + 5))).second)
            reject("a function interpreted twice");
    }
    for (auto line : lines(report.substr(p + pred.size()))) {
        if (line == "Empty.") continue;
        auto iff = line.find(" <=> ");
        if (iff == std::string_view::npos) reject("a predicate interpretation expected");
        std::string_view head = line.substr(0, iff);
        std::string name;
        std::vector<std::string> sorts;
        if (head.starts_with(" ")) {   // " x_1_1:S ->P x_2_1:S"
            head.remove_prefix(1);
            auto first = head.find(' '), last = head.rfind(' ');
            if (first == std::string_view::npos || first == last) reject("an infix predicate expected");
            // Rebuilds the name with its argument places: "->P" becomes "_->P_", the form that
            // Evaluator looks up.
            name = "_" + std::string(head.substr(first + 1, last - first - 1)) + "_";
            // The two sides are joined with a comma so that argumentSorts can apply the same check
            // of index and order as for prefix predicates.
            sorts = argumentSorts(std::string(head.substr(0, first)) + "," + std::string(head.substr(last + 1)));
        } else if (auto open = head.find('('); open != std::string_view::npos && head.back() == ')') {
            name = std::string(head.substr(0, open));
            sorts = argumentSorts(head.substr(open + 1, head.size() - open - 2));
        } else {
            // A head of neither form is taken as a predicate without arguments.
            name = std::string(head);
        }
        if (!m.predicates.emplace(std::pair{name, sorts}, FormulaReader(line.substr(iff + 5)).read()).second)
            reject("a predicate interpreted twice");
    }
    return m;
}

// ---------------------------------------------------------------------------------------------
// The property in the model

using PF = quarm::prop::PropFormula;
using MTerm = trs::MaudeTerm;

class Evaluator {
public:
    // Both arguments are kept by reference and must outlive the evaluator.
    Evaluator(const Model& m, const std::map<trs::MaudeVariable, int>& vars) : m_(m), vars_(vars) {}

    // The value of a term and its sort.
    std::pair<Lin, std::string> term(const MTerm& t) const {
        // The variable becomes the index it has in vars_, which must match its position in the
        // caller's boxes.
        if (t.isV()) return {variable(vars_.at(t.var())), getOutSort(t.var()).tname};
        if (!t.isF()) reject("a number in a term");
        const auto& f = t.symbol();
        std::vector<Lin> args;
        std::vector<std::string> sorts;
        for (const auto& a : t.args()) {
            auto [v, s] = term(a);
            args.push_back(std::move(v));
            sorts.push_back(std::move(s));
        }
        // Arguments are evaluated first, as their sorts select the declaration of f.
        const trs::FSort<>& d = declaration(f, sorts);
        std::vector<std::string> declared;
        for (const auto& s : d.finsorts) declared.push_back(s.tname);
        // Looked up by the declared sorts and not by those of the arguments, since an argument may
        // have another sort whose domain lies inside the declared one.
        auto it = m_.functions.find({getName(f), declared});
        if (it == m_.functions.end()) reject("no interpretation of " + getName(f));
        // Composes the linear body with the argument values, so the result is again linear in the
        // variables of the formula.
        return {substituted(it->second, args), d.foutsort.tname};
    }

    LF formula(const PF& f) const {
        using K = fol::FormulaKind;
        switch (f.kind()) {
        case K::FTrue: return LF{LF::Kind::True, {}, {}};
        case K::FFalse: return LF{LF::Kind::False, {}, {}};
        case K::FNot: return node(LF::Kind::Not, {formula(f.operand())});
        case K::And: return node(LF::Kind::And, {formula(f.left()), formula(f.right())});
        case K::Or: return node(LF::Kind::Or, {formula(f.left()), formula(f.right())});
        // Rewritten as (not left) or right, because LF has no implication.
        case K::Implies: return node(LF::Kind::Or, {node(LF::Kind::Not, {formula(f.left())}), formula(f.right())});
        case K::Rewrite: return relation("_->_", {&f.lterm(), &f.rterm()});
        case K::RewriteStar: return relation("_->*_", {&f.lterm(), &f.rterm()});
        case K::Pred: {
            const MTerm& t = f.term();
            if (!t.isF()) reject("a predicate atom without a symbol");
            std::vector<const MTerm*> args;
            for (const auto& a : t.args()) args.push_back(&a);
            return relation(getName(t.symbol()), args);
        }
        // Anything not listed is refused, so no part of the property is skipped unnoticed.
        default: reject("an atom outside the checked fragment");
        }
    }

    // The declaration of f for arguments of these sorts: the only one, or the one with exactly
    // these argument sorts; an argument of another sort must have its domain inside the
    // declared one.
    const trs::FSort<>& declaration(const trs::MaudeSymbol& f, const std::vector<std::string>& sorts) const {
        const auto& ds = getFSorts(f);
        const trs::FSort<>* chosen = nullptr;
        // A single declaration is taken even if the sorts differ, and the tests below decide
        // whether it fits. With several declarations only an exact match is chosen.
        if (ds.size() == 1) chosen = &ds.front();
        for (const auto& d : ds) {
            bool same = d.finsorts.size() == sorts.size();
            for (std::size_t i = 0; same && i < sorts.size(); ++i) same = d.finsorts[i].tname == sorts[i];
            if (same) chosen = &d;
        }
        // The count is tested before the loop below, which indexes both lists with the same i.
        if (!chosen || chosen->finsorts.size() != sorts.size()) reject("no declaration of " + getName(f) + " fits its arguments");
        for (std::size_t i = 0; i < sorts.size(); ++i)
            if (chosen->finsorts[i].tname != sorts[i] && !inside(sorts[i], chosen->finsorts[i].tname))
                reject("an argument of " + getName(f) + " outside its declared domain");
        return *chosen;
    }

    bool inside(const std::string& sub, const std::string& super) const {
        const Interval& a = domain(sub);
        const Interval& b = domain(super);
        // A limited super needs a limited sub: 0 to 3 lies inside |N because 0 >= 0 and |N has no
        // upper bound, while |Z does not, having no lower bound.
        bool lo = !b.lo || (a.lo && *a.lo >= *b.lo);
        bool hi = !b.hi || (a.hi && *a.hi <= *b.hi);
        return lo && hi;
    }
    const Interval& domain(const std::string& sort) const {
        auto it = m_.domains.find(sort);
        if (it == m_.domains.end()) reject("no domain for " + sort);
        return it->second;
    }

private:
    LF relation(const std::string& name, const std::vector<const MTerm*>& args) const {
        std::vector<Lin> values;
        std::vector<std::string> sorts;
        for (const auto* a : args) {
            auto [v, s] = term(*a);
            values.push_back(std::move(v));
            sorts.push_back(std::move(s));
        }
        // Unlike for functions, the sorts of the arguments must match a predicate's interpretation
        // exactly; no wider declaration is tried.
        auto it = m_.predicates.find({name, sorts});
        if (it == m_.predicates.end()) reject("no interpretation of " + name);
        return substituted(it->second, values);
    }

    const Model& m_;
    const std::map<trs::MaudeVariable, int>& vars_;
};

// Returns normally only if every test passes. Domains are tested for emptiness first, because on
// an empty box any formula would hold and the later tests would prove nothing.
void checkIn(const quarm::Theory& theory, std::string_view property, const Model& m) {
    auto read = quarm::prop::propToFormula(theory, property);
    if (!std::holds_alternative<PF>(read)) reject("the property does not read");
    const PF& whole = std::get<PF>(read);
    // The evaluator built with this empty map serves only to look up declarations and domains;
    // terms need one with real variables.
    const std::map<trs::MaudeVariable, int> none;
    Evaluator top(m, none);

    // Every domain an interval that is not empty.
    for (const auto& [sort, d] : m.domains)
        if (d.lo && d.hi && *d.lo > *d.hi) reject("the empty domain of " + sort);

    // Every function maps its argument domains into its result domain.
    const auto symbols = getTRSSymbols(theory);
    std::map<std::string, const trs::MaudeSymbol*> byName;
    // The pointers lead into symbols, which has to stay alive and unchanged. If two symbols share
    // a name, the first one is kept.
    for (const auto& f : symbols) byName.emplace(getName(f), &f);
    for (const auto& [key, body] : m.functions) {
        auto it = byName.find(key.first);
        if (it == byName.end()) reject("an interpretation of an unknown symbol " + key.first);
        const trs::FSort<>& d = top.declaration(*it->second, key.second);
        std::vector<Interval> boxes;
        for (const auto& s : key.second) boxes.push_back(top.domain(s));
        const Interval& out = top.domain(d.foutsort.tname);
        std::vector<LF> bounds;
        // The two bounds read body - lo >= 0 and hi - body >= 0. A result domain without bounds
        // leaves an empty And, which is true.
        if (out.lo) bounds.push_back(atomGeq(sum(body, constant(-*out.lo))));
        if (out.hi) bounds.push_back(atomGeq(sum(scaled(body, -1), constant(*out.hi))));
        if (!valid(node(LF::Kind::And, std::move(bounds)), boxes)) reject(key.first + " leaves its result domain");
    }

    // Declarations of one name give one value where their argument sorts meet: an application
    // is read through the declaration with exactly its arguments' sorts, and a term whose
    // arguments lie in the common subsorts of two declarations is an instance of both.
    const support::Graph& graph = getOSPrec(theory);
    std::map<std::string, trs::Sort> sortNamed;
    for (const auto& s : getOSSorts(theory)) sortNamed.emplace(s.tname, s);
    auto sortOf = [&](const std::string& name) -> const trs::Sort& {
        auto it = sortNamed.find(name);
        if (it == sortNamed.end()) reject("an unknown sort " + name);
        return it->second;
    };
    auto meet = [&](const std::string& a, const std::string& b) {   // The greatest sorts at or below both.
        std::vector<std::string> below, greatest;
        // Collects every common subsort before the smaller ones are removed.
        for (const auto& [name, s] : sortNamed)
            if (trs::atOrBelow(graph, s, sortOf(a)) && trs::atOrBelow(graph, s, sortOf(b))) below.push_back(name);
        for (const auto& s : below) {
            bool under = false;
            // A sort is dropped only if it is strictly below another; two sorts that are each
            // below the other both stay.
            for (const auto& t : below)
                if (t != s && trs::atOrBelow(graph, sortOf(s), sortOf(t)) && !trs::atOrBelow(graph, sortOf(t), sortOf(s)))
                    under = true;
            if (!under) greatest.push_back(s);
        }
        return greatest;
    };
    // Starting j after i visits each pair of interpretations once, without comparing one with
    // itself.
    for (auto i = m.functions.begin(); i != m.functions.end(); ++i)
        for (auto j = std::next(i); j != m.functions.end(); ++j) {
            const auto& [k1, body1] = *i;
            const auto& [k2, body2] = *j;
            if (k1.first != k2.first || k1.second.size() != k2.second.size()) continue;
            // Builds all combinations of common subsorts, one argument at a time. If some position
            // has no common subsort the list becomes empty, and there is nothing to compare.
            std::vector<std::vector<std::string>> tuples{{}};
            for (std::size_t a = 0; a < k1.second.size(); ++a) {
                std::vector<std::vector<std::string>> next;
                for (const auto& s : meet(k1.second[a], k2.second[a]))
                    for (auto t : tuples) {
                        t.push_back(s);
                        next.push_back(std::move(t));
                    }
                tuples = std::move(next);
                if (tuples.size() > maxClauses) reject("too many cases");
            }
            // The two bodies agree on a box when their difference is 0 there, tested as d >= 0 and
            // -d >= 0. They may still differ outside the common sorts.
            const Lin d = difference(body1, body2);
            for (const auto& t : tuples) {
                std::vector<Interval> boxes;
                for (const auto& s : t) boxes.push_back(top.domain(s));
                if (!valid(node(LF::Kind::And, {atomGeq(d), atomGeq(scaled(d, -1))}), boxes))
                    reject(k1.first + " has two values where its declarations meet");
            }
        }

    // Every conjunct of the property, for all values of its variables.
    for (const auto& conjunct : fol::getAndFormulae(whole)) {
        std::map<trs::MaudeVariable, int> vars;
        std::vector<Interval> boxes;
        for (const auto& x : fol::getFVars(conjunct)) {
            // The current size of boxes is the index of the variable, so each variable's number
            // and its box stay in step.
            vars.emplace(x, static_cast<int>(boxes.size()));
            boxes.push_back(top.domain(getOutSort(x).tname));
        }
        Evaluator e(m, vars);
        // Conjuncts are proved one by one, which keeps each case split small.
        if (!valid(e.formula(conjunct), boxes)) reject("a line of the property fails in the model");
    }

    // Every well-founded predicate: no infinite chain on its domain.
    for (const auto& f : symbols)
        for (const auto& d : getFSorts(f)) {
            if (std::find(d.fprops.begin(), d.fprops.end(), trs::ExtraProperty::WellFounded()) == d.fprops.end()) continue;
            std::vector<std::string> sorts;
            for (const auto& s : d.finsorts) sorts.push_back(s.tname);
            auto it = m.predicates.find({getName(f), sorts});
            if (it == m.predicates.end()) continue;   // Not in the property: nothing rests on it.
            // An infinite chain makes sense only for a binary relation on one sort.
            if (sorts.size() != 2 || sorts[0] != sorts[1]) reject("a well-founded predicate that is no relation");
            const Interval& dom = top.domain(sorts[0]);
            const std::vector<Interval> boxes{dom, dom};
            const LF& r = it->second;
            // Tests r -> e as (not r) or e over all pairs from the domain.
            auto implies = [&](Lin e) { return valid(node(LF::Kind::Or, {node(LF::Kind::Not, {r}), atomGeq(std::move(e))}), boxes); };
            const Lin down = sum(difference(variable(0), variable(1)), constant(-1));   // x >= y + 1.
            const Lin up = sum(difference(variable(1), variable(0)), constant(-1));     // y >= x + 1.
            // A relation that holds for no pair has no chain at all, whatever its domain looks
            // like.
            const bool empty = valid(node(LF::Kind::Not, {r}), boxes);
            // A step must go down by at least 1 towards a lower bound or up by at least 1 towards
            // an upper one. x >= y + 1 passes on |N, but on |Z it is refused, as nothing stops the
            // descent.
            if (!empty && !(dom.lo && implies(down)) && !(dom.hi && implies(up)))
                reject(getName(f) + " is not shown well-founded");
        }
}

}  // namespace

// An empty result means that the model was verified; otherwise the text says why it was refused.
std::optional<std::string> checkModel(const quarm::Theory& theory, std::string_view property, std::string_view report) {
    try {
        std::optional<std::string> out;
        // Terms and formulas are processed by recursion, so the depth grows with the nesting of
        // the input and could exceed an ordinary stack.
        support::runOnLargeStack([&] { checkIn(theory, property, readReport(report)); });
        return out;
    } catch (const Rejected& r) {
        // Only Rejected is turned into a reason; other exceptions are not caught here.
        return r.why;
    }
}

}  // namespace corvane::quarmrp
