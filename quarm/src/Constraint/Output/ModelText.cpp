/*
 * Turns a solved model into text: function interpretations, predicate interpretations and the
 * domain of a sort. Conditions pass through reOrder, which drops conjuncts that are known to hold
 * and moves negative monomials across the comparison. showInterpretations relies on the order of
 * the pieces, because a printed piece applies where no earlier one does. pPrintDomainPair puts the
 * model into a domain, tries to read the result as one integer interval, and otherwise prints it
 * as a set with a condition.
 */
#include "quarm/Constraint/Output/ModelText.hpp"

#include <algorithm>

#include "constraint/Formula/CCodeEncodings.hpp"
#include "constraint/Formula/ModelReport.hpp"
#include "support/Fatal.hpp"

namespace quarm::output {

using constraint::Monomial;
using C = CCode<Poly>;
using Kind = C::Kind;

// ---------------------------------------------------------------------------------------------
// Vectors and symbols (the shared pieces of the constraint layer)

namespace {
const constraint::Printer<UV> uvPrinter = [](const UV& v) { return constraint::pPrint(v); };
const constraint::Printer<Poly> polyPrinter = [](const Poly& p) { return constraint::pPrint(p); };
const constraint::Printer<C> consPrinter = [](const C& c) { return constraint::pPrint(c); };

std::string symbolText(const Symbol& f, const std::vector<std::vector<UV>>& arguments) {
    std::string name = trs::getName(f);
    if (arguments.empty()) return name;
    return support::render(constraint::pPrintUnfix(uvPrinter, name, arguments));
}

std::string polysText(const std::vector<Poly>& ps) { return support::render(constraint::pPrintVector_(polyPrinter, ps)); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Normal form of printed conditions

std::pair<std::vector<Monomial>, std::vector<Monomial>> getPosAndNeg(const Poly& p) {
    // Quotients are refused first, because the split below works on a plain sum of monomials.
    if (p.isQ()) support::fatal("Constraint.CCodePolyGenConstraint", "A quotient " + constraint::render(p) + " cannot be printed as a condition.");
    std::pair<std::vector<Monomial>, std::vector<Monomial>> out;
    // Multiplicity becomes repetition and the sign picks the list: 2x - y gives x, x on the
    // positive side and y on the negative one. A zero polynomial leaves both lists empty.
    for (const auto& [m, count] : p.monomials().items())
        for (std::int64_t i = 0; i < count; ++i) (m.neg ? out.second : out.first).push_back(constraint::abs(m));
    return out;
}

namespace {

// The number a polynomial without variables stands for; none for a quotient or a sum beyond 64 bits.
std::optional<std::int64_t> constantValue(const Poly& p) {
    if (p.isQ()) return std::nullopt;
    std::int64_t v = 0;
    for (const auto& [m, count] : p.monomials().items()) {
        // A monomial without variables is one unit, so count gives its size: count 3 with neg set
        // subtracts 3. A monomial with a variable means there is no number to give.
        if (!m.mvalue.empty()) return std::nullopt;
        if (m.neg ? __builtin_sub_overflow(v, count, &v) : __builtin_add_overflow(v, count, &v)) return std::nullopt;
    }
    return v;
}

// Whether a formula without variables holds, where its comparisons are between numbers.
std::optional<bool> truthOf(const C& c) {
    switch (c.kind()) {
    case Kind::CTrue: return true;
    case Kind::CFalse: return false;
    case Kind::CNot: {
        auto t = truthOf(c.operand());
        return t ? std::optional<bool>(!*t) : std::nullopt;
    }
    case Kind::CAnd:
    case Kind::COr: {
        const bool conjunction = c.is(Kind::CAnd);
        auto a = truthOf(c.left()), b = truthOf(c.right());
        // One side can settle the result while the other is unknown: a false conjunct makes a
        // conjunction false, a true disjunct makes a disjunction true. An empty optional equals
        // neither bool, so an unknown side does not match here.
        if (a == !conjunction || b == !conjunction) return !conjunction;
        if (a && b) return conjunction;
        return std::nullopt;
    }
    case Kind::CGeq:
    case Kind::CGr:
    case Kind::CEq: {
        auto l = constantValue(c.lhs()), r = constantValue(c.rhs());
        if (!l || !r) return std::nullopt;
        if (c.is(Kind::CGeq)) return *l >= *r;
        if (c.is(Kind::CGr)) return *l > *r;
        return *l == *r;
    }
    default: return std::nullopt;
    }
}

}  // namespace

CCode<Poly> reOrder(const CCode<Poly>& c) {
    using C = CCode<Poly>;
    auto hasVars = [](const C& x) { return !constraint::getVars(x).empty(); };
    switch (c.kind()) {
    case Kind::CTrue:
    case Kind::CFalse: return c;
    case Kind::CNot: {
        C r = reOrder(c.operand());
        if (r.is(Kind::CTrue)) return C::CFalse();
        if (r.is(Kind::CFalse)) return C::CTrue();
        if (r.is(Kind::CNot)) return r.operand();
        return C::CNot(r);
    }
    case Kind::CAnd: {
        // A conjunct without variables is left out only when it holds. One that fails, such as
        // the row 0 >= 1 of a predicate in a model, makes the whole conjunction false: printing
        // the other conjuncts alone would show a relation the model does not have.
        bool va = hasVars(c.left()), vb = hasVars(c.right());
        if (!va || !vb) {
            // When neither side has variables, fixed is the right conjunct.
            const C& fixed = vb ? c.left() : c.right();
            const std::optional<bool> holds = truthOf(fixed);
            if (holds == false) return C::CFalse();
            // If the right side holds, the conjunction is worth the same as the left one, whether
            // that holds or not: 0 >= 1 with 1 >= 0 comes back as 0 >= 1. If the right side is
            // unknown, c is returned unchanged.
            if (!va && !vb) return holds == true ? c.left() : c;
            const C& rest = va ? c.left() : c.right();
            if (holds == true) return reOrder(rest);
            // The fixed side could not be evaluated, so it is kept, in the position where it
            // stood.
            return va ? C::CAnd(reOrder(rest), reOrder(fixed)) : C::CAnd(reOrder(fixed), reOrder(rest));
        }
        C a2 = reOrder(c.left()), b2 = reOrder(c.right());
        // Conjuncts that differ in the input can become equal once their terms are moved, as x - y
        // >= 0 and x >= y do; one of them is enough.
        if (a2 == b2) return a2;
        if (a2.is(Kind::CTrue)) return b2;
        if (b2.is(Kind::CTrue)) return a2;
        if (a2.is(Kind::CFalse) || b2.is(Kind::CFalse)) return C::CFalse();
        return C::CAnd(a2, b2);
    }
    case Kind::COr: {
        // Unlike the conjunction, this case does not consult truthOf: literal CTrue and CFalse are
        // simplified, and a comparison between numbers is kept.
        C a2 = reOrder(c.left());
        if (a2.is(Kind::CFalse)) return reOrder(c.right());
        C b2 = reOrder(c.right());
        if (b2.is(Kind::CFalse)) return a2;
        if (a2.is(Kind::CTrue) || b2.is(Kind::CTrue)) return C::CTrue();
        return C::COr(a2, b2);
    }
    case Kind::CForAll: support::fatal("Constraint.CCodePolyGenConstraint", "A quantified constraint cannot be printed as a condition.");
    // Negative monomials change sides, so x - 2 >= y - z turns into x + z >= y + 2. A kind other
    // than CGeq and CGr leaves this branch as an equation, so a new kind needs its own case above.
    default: {
        auto [pp, pn] = getPosAndNeg(c.lhs());
        auto [qp, qn] = getPosAndNeg(c.rhs());
        std::vector<Monomial> left = pp, right = pn;
        left.insert(left.end(), qn.begin(), qn.end());
        right.insert(right.end(), qp.begin(), qp.end());
        Poly l = constraint::toPoly(left), r = constraint::toPoly(right);
        if (c.is(Kind::CGeq)) return C::CGeq(l, r);
        if (c.is(Kind::CGr)) return C::CGr(l, r);
        return C::CEq(l, r);
    }
    }
}

// ---------------------------------------------------------------------------------------------
// Interpretation sections

namespace {
std::string section(const std::vector<std::string>& entries) {
    if (entries.empty()) return "Empty.\n";
    std::string out;
    for (std::size_t i = 0; i < entries.size(); ++i) out += (i ? "\n" : "") + entries[i];
    return out;
}
}  // namespace

namespace {

// A piece's guard is its own condition (every row of every condition of the piece) followed by
// the negations of the earlier pieces' conditions, which the first-match order of the printed
// pieces already says. The own condition is the conjuncts before the negations: the first
// conjunct alone is only the first row where a piece has several rows or conditions, and the
// printed piece would then apply where the model's does not.
C ownCondition(const C& guard) {
    const std::vector<C> conjuncts = constraint::getAndConstraints(guard);
    std::vector<C> own;
    for (const C& c : conjuncts) {
        // The first negation marks where the earlier pieces' conditions begin: a, b, not d gives a
        // and b.
        if (c.is(Kind::CNot)) break;
        own.push_back(c);
    }
    // A guard that begins with a negation has no conjuncts before it, so its first conjunct stands
    // in.
    if (own.empty()) return conjuncts.front();
    C result = own.front();
    for (std::size_t i = 1; i < own.size(); ++i) result = C::CAnd(result, own[i]);
    return result;
}

}  // namespace

std::string showInterpretations(const std::set<Symbol>& functionSymbols, const std::vector<std::pair<Key, FunInterp>>& entries) {
    std::vector<std::string> texts;
    for (const auto& [key, interp] : entries) {
        // Matched by symbol alone, so the typings of an overloaded function are printed together
        // or not at all. showPInterpretations matches the whole key, typing included.
        if (!functionSymbols.count(key.first)) continue;
        const auto& pieces = interp.pinterpretation;
        if (pieces.empty()) support::fatal("Constraint.CCodePolyGenConstraint", "An interpretation without pieces cannot be printed.");
        std::string text = "|[" + symbolText(key.first, interp.arguments) + "]| = ";
        if (pieces.size() == 1) {
            text += polysText(pieces.front().second);
        } else {
            for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
                text += "\n  " + polysText(pieces[i].second) + "  if " + constraint::render(reOrder(ownCondition(pieces[i].first)));
            }
            // The last guard is not printed: this piece covers what the conditions above leave
            // over, so the pieces must stay in the order of the model.
            text += "\n  " + polysText(pieces.back().second) + "  otherwise";
        }
        texts.push_back(std::move(text));
    }
    return section(texts);
}

std::string showPInterpretations(const std::set<Key>& predicates, const std::vector<std::pair<Key, PredInterp>>& entries) {
    const constraint::Printer<Symbol> symbolPrinter = [](const Symbol& f) { return support::text(trs::getName(f)); };
    const std::function<bool(const C&, const C&)> equal = [](const C& a, const C& b) { return a == b; };
    std::vector<std::string> texts;
    for (const auto& [key, interp] : entries) {
        if (!predicates.count(key)) continue;
        std::vector<std::pair<C, C>> pieces;
        // Both halves are normalised before the printer gets them along with equal, so that
        // formulas differing just in the placing of terms can compare as the same.
        for (const auto& [cond, formula] : interp.ppinterpretation) pieces.emplace_back(reOrder(cond), reOrder(formula));
        texts.push_back(support::render(constraint::pPrintPredicatePair(symbolPrinter, consPrinter, uvPrinter, C::CTrue(), equal, key.first,
                                                                          interp.parguments, pieces)));
    }
    return section(texts);
}

// ---------------------------------------------------------------------------------------------
// Domains

namespace {

// A printed entry read as a machine integer: digits with an optional minus (the polynomial
// printer writes "- 2"), blanks and enclosing parentheses allowed around it.
std::optional<std::int64_t> numberOf(const std::string& text) {
    std::string_view s = text;
    auto trim = [&s] {
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    };
    trim();
    // Peels one pair per round, so ((- 2)) comes down to - 2. A text such as (1) + (2) loses its
    // outer parentheses too, but the rest fails the digit test and gives no number.
    while (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        s = s.substr(1, s.size() - 2);
        trim();
    }
    bool negative = !s.empty() && s.front() == '-';
    if (negative) {
        s.remove_prefix(1);
        trim();
    }
    if (s.empty()) return std::nullopt;
    std::int64_t v = 0;
    for (char d : s) {
        if (d < '0' || d > '9') return std::nullopt;
        // Digits of a negative number are subtracted as they come, - 12 going through -1 to -12,
        // because the lowest 64-bit value has no positive counterpart to negate. Overflow gives no
        // number.
        if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, negative ? -(d - '0') : d - '0', &v)) return std::nullopt;
    }
    return v;
}

// C++ division truncates toward zero, so q is lowered when remainder and divisor differ in sign: 7
// / -2 gives -3 with remainder 1, corrected to -4. INT64_MIN / -1 does not fit in 64 bits, hence
// the wider type and the clamp to INT64_MAX. a must not be zero.
std::int64_t floorDiv(std::int64_t c, std::int64_t a) {
    __int128 q = static_cast<__int128>(c) / a, r = static_cast<__int128>(c) % a;
    if (r != 0 && ((r < 0) != (a < 0))) --q;
    return static_cast<std::int64_t>(std::clamp<__int128>(q, INT64_MIN, INT64_MAX));
}
// The mirror of floorDiv: q is raised when remainder and divisor have the same sign, so 7 / 2 goes
// from 3 to 4 while -7 / 2 stays at -3. Here too a must not be zero.
std::int64_t ceilDiv(std::int64_t c, std::int64_t a) {
    __int128 q = static_cast<__int128>(c) / a, r = static_cast<__int128>(c) % a;
    if (r != 0 && ((r < 0) == (a < 0))) ++q;
    return static_cast<std::int64_t>(std::clamp<__int128>(q, INT64_MIN, INT64_MAX));
}

std::string range(std::int64_t from, std::int64_t to, const char* sep) {
    std::string out = "{";
    for (std::int64_t i = from; i <= to; ++i) {
        out += (i > from ? sep : "") + std::to_string(i);
        // Leaves before ++i, which would overflow once i is INT64_MAX.
        if (i == INT64_MAX) break;
    }
    return out + "}";
}

}  // namespace

std::string pPrintDomainPair(bool keepUnassigned, const constraint::SolverModel& model, const std::string& sortName,
                             const std::vector<UV>& variables, const CCode<Poly>& domain) {
    std::set<UV> vars(variables.begin(), variables.end());
    constraint::GroupSet groups{constraint::Group()};
    for (const auto& v : variables) groups.insert(constraint::Group::single(v));
    struct Row {
        std::vector<std::optional<std::int64_t>> a;
        std::optional<std::int64_t> b;
    };
    // A value is read back from its printed form, after the model has been applied. A symbol left
    // in that text makes numberOf fail, and the domain then gets no interval.
    auto number = [&](const Poly& p) { return numberOf(constraint::render(constraint::applySolution(keepUnassigned, model, p))); };

    // The interval, or none.
    std::optional<std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>>> interval;
    {
        std::optional<std::int64_t> lower, upper;
        bool ok = true, empty = false;
        for (const auto& conjunct : constraint::getAndConstraints(domain)) {
            auto row = constraint::extractvbmARow(vars, groups, conjunct);
            if (row.empty()) support::fatalRaw("Error (Interpretations2) : Vector b and matrix A are empty");
            // Two entries mean one variable: row[0] is c and row[1] is a in a*x >= c. Longer rows
            // have no interval form and lead to the set notation below.
            if (row.size() != 2) {
                ok = false;
                break;
            }
            auto a = number(row[1]), c = number(row[0]);
            if (!a || !c) {
                ok = false;
                break;
            }
            // Dividing by a negative coefficient turns the comparison round: -2x >= -7 gives x <=
            // 3, rounded down to an integer. The smallest upper bound is kept.
            if (*a < 0) {
                std::int64_t h = floorDiv(*c, *a);
                upper = upper ? std::min(*upper, h) : h;
            } else if (*a > 0) {
                // 2x >= 3 gives x >= 2, rounded up, and the largest lower bound is kept.
                std::int64_t l = ceilDiv(*c, *a);
                lower = lower ? std::max(*lower, l) : l;
            } else if (*c > 0) {
                // The row reads 0 >= c with c positive, which no x meets. With c zero or negative
                // it holds for every x and adds no bound.
                empty = true;
                break;
            }
        }
        if (empty)
            interval = std::make_pair(std::optional<std::int64_t>(1), std::optional<std::int64_t>(0));
        else if (ok)
            interval = std::make_pair(lower, upper);
    }

    std::string out = sortName;
    if (!interval) {
        std::string list;
        for (std::size_t i = 0; i < variables.size(); ++i) list += (i ? ", " : "") + constraint::render(variables[i]);
        return out + ": {" + support::render(constraint::pPrintVector_(uvPrinter, variables)) + " | " + list + " in |Z /\\ " +
               constraint::render(reOrder(constraint::applyCSol(keepUnassigned, model, domain))) + "}";
    }
    // A missing l or h means no bound on that side. The tests build on the ones before them, so
    // their order matters; the pair 1, 0 that marks an empty domain passes them all and ends in
    // {}.
    auto [l, h] = *interval;
    if (!l && !h) return out + ": |Z";
    if (!l && *h == 0) return out + ": -|N";
    if (!l && *h > 0) return out + ": -|N U " + range(1, *h, ", ");
    // h is negative here, so h + 1 cannot overflow: h = -2 takes {-1, 0} out of the non-positive
    // numbers.
    if (!l) return out + ": -|N \\ " + range(*h + 1, 0, ", ");
    if (!h && *l == 0) return out + ": |N";
    if (!h && *l > 0) return out + ": |N \\ " + range(0, *l - 1, ", ");
    // l is negative here: l = -2 adds {-2, -1} to the natural numbers.
    if (!h) return out + ": |N U " + range(*l, -1, ", ");
    if (*l <= *h) return out + ": " + range(*l, *h, " , ");
    return out + ": {}";
}

std::set<trs::Sort> sortsInUse(const std::set<trs::Sort>& sorts, const std::set<Symbol>& functionSymbols, const std::set<Key>& predicates) {
    std::set<trs::Sort> used = sorts;
    for (const auto& f : functionSymbols)
        for (const auto& d : trs::getFSorts(f)) {
            used.insert(d.foutsort);
            used.insert(d.finsorts.begin(), d.finsorts.end());
        }
    for (const auto& [p, decl] : predicates) {
        std::string n = trs::getName(p);
        // The two rewrite relations add no sorts. Other predicates add their argument sorts but
        // not their result sort, whereas functions add both.
        if (n == "_->_" || n == "_->*_") continue;
        for (const auto& d : trs::getFSorts(p)) used.insert(d.finsorts.begin(), d.finsorts.end());
    }
    return used;
}

}  // namespace quarm::output
