/*
 * Computes with polynomials held as multisets of signed monomials, either plain or as a quotient
 * of two such multisets. Arithmetic comes down to the union and the product of multisets, with
 * quotients handled by cross-multiplication and counts checked for overflow. Opposite monomials
 * stay side by side until cancelOpposites nets them, which simplify does, so comparisons see the
 * polynomials as they are written. Substitutions and models rewrite monomial by monomial, while
 * the extract functions distribute a side over a row laid out by an ordered set of variable
 * groups. A fatal error ends unsupported forms, such as a quotient where a row or SMT-LIB text is
 * wanted.
 */
#include "constraint/Formula/ZPolynomials.hpp"

#include <algorithm>

#include "support/Fatal.hpp"

namespace constraint {

namespace {

[[noreturn]] void zfail(const std::string& message) { support::fatalRaw(std::string(zpolyError) + message); }

// A multiset from items in any order, equal elements merged (counts added).
template <class T>
MultiSet<T> fromUnsorted(std::vector<typename MultiSet<T>::Item> items) {
    // Sorting brings equal elements together, so comparing with the last one kept is enough to
    // merge them: (x, 2), (y, 1), (x, 3) becomes (x, 5), (y, 1).
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<typename MultiSet<T>::Item> out;
    out.reserve(items.size());
    for (auto& it : items) {
        if (!out.empty() && out.back().first == it.first)
            out.back().second = addChecked(out.back().second, it.second, zpolyError);
        else
            out.push_back(std::move(it));
    }
    return MultiSet<T>::fromSorted(std::move(out));
}

// Every distinct monomial replaced by f(monomial) with its count; equal images merge.
template <class F>
Monomials mapMonomials(const Monomials& m, F f) {
    // f can change the order and send two monomials to one image, as abs does with x and -x, so
    // the images are sorted and merged anew.
    std::vector<Monomials::Item> items;
    items.reserve(m.distinct());
    for (const auto& [u, c] : m.items()) items.emplace_back(f(u), c);
    return fromUnsorted<Monomial>(std::move(items));
}

// The product of two monomial multisets: the count of u·w is the product of the counts, summed
// over all pairs giving the same monomial.
Monomials product(const Monomials& a, const Monomials& b) {
    if (a.empty() || b.empty()) return {};
    // All pairs are listed before any are merged: (x + 1) times (x + 1) gives x^2, x, x and 1,
    // which become x^2 + 2.x + 1.
    std::vector<Monomials::Item> items;
    items.reserve(a.distinct() * b.distinct());
    for (const auto& [u, cu] : a.items())
        for (const auto& [w, cw] : b.items()) items.emplace_back(u * w, mulChecked(cu, cw, zpolyError));
    return fromUnsorted<Monomial>(std::move(items));
}

Monomials sum(const Monomials& a, const Monomials& b) { return unite(a, b, zpolyError); }

const Monomials& oneMonomials() {
    // The constant 1 is a single positive monomial without variables, whereas the empty multiset
    // is 0.
    static const Monomials one = Monomials::single(Monomial::Pos({}), 1);
    return one;
}

// r + t added c times. When t is plain this is one union with t's counts scaled (the same
// multiset as c single additions); a quotient t is added c times over, each addition
// cross-multiplying as a single one does.
Poly addTimes(Poly r, const Poly& t, std::int64_t c) {
    if (!t.isQ()) {
        const Monomials tc = scale(t.numerator(), c, zpolyError);
        if (!r.isQ()) return Poly::P(sum(r.numerator(), tc));
        // t is brought over r's denominator: p/q + t is (t * q + p)/q, so the denominator does not
        // grow.
        return Poly::Q(sum(product(tc, r.qmonomials()), r.pmonomials()), r.qmonomials());
    }
    for (std::int64_t k = 0; k < c; ++k) r = r + t;
    return r;
}

[[noreturn]] void divisionByZero(const Poly& p) { zfail("Division by zero in " + render(p)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Monomials

Monomial operator*(const Monomial& a, const Monomial& b) {
    // Two minus signs cancel and exponents add up, so -x^2 times -x gives x^3.
    return Monomial{a.neg != b.neg, unite(a.mvalue, b.mvalue, zpolyError)};
}

Monomial negate(const Monomial& m) { return Monomial{!m.neg, m.mvalue}; }
Monomial abs(const Monomial& m) { return Monomial::Pos(m.mvalue); }
// Keeps the sign and drops the variables, which leaves 1 or -1 as a monomial.
Monomial signum(const Monomial& m) { return Monomial{m.neg, {}}; }
void addMonomials() { support::fatalRaw("Adition of single monomials undefined"); }
void monomialFromInteger() { support::fatalRaw("fromInteger of abstract monomials undefined"); }

void showsPrec(support::ShowWriter& w, int prec, const Monomial& m) {
    support::showRecord(w, prec, m.neg ? "Neg" : "Pos", support::field("mvalue", m.mvalue));
}

namespace {
std::string msText(const MultiSet<UV>& vars) {
    if (vars.empty()) return "1";
    std::string s;
    bool first = true;
    for (const auto& [x, e] : vars.items()) {
        if (!first) s += '.';
        first = false;
        s += render(x);
        if (e > 1) s += "^" + std::to_string(e);
    }
    return s;
}
}  // namespace

support::Doc pPrintMs(const MultiSet<UV>& vars) { return support::text(msText(vars)); }

support::Doc pPrint(const Monomial& m) {
    return support::text(m.neg ? " - " : " + ") + pPrintMs(m.mvalue);
}

// ---------------------------------------------------------------------------------------------
// Construction and arithmetic

const Monomials& Poly::monomials() const {
    // p_ holds either the monomials of a plain polynomial or the numerator of a quotient, so the
    // accessors check the form first; code that wants p_ whatever the form uses numerator.
    if (quotient_) zfail("monomials of a quotient " + render(*this));
    return p_;
}

const Monomials& Poly::pmonomials() const {
    if (!quotient_) zfail("pmonomials of a polynomial that is not a quotient " + render(*this));
    return p_;
}

const Monomials& Poly::qmonomials() const {
    if (!quotient_) zfail("qmonomials of a polynomial that is not a quotient " + render(*this));
    return q_;
}

Poly var(const UV& x) { return Poly::P(Monomials::single(Monomial::Pos(MultiSet<UV>::single(x)))); }

// The sign sits in the monomial and the count stays positive: -3 is three copies of the negative
// empty monomial, and 0 is the empty multiset. The smallest 64-bit number is refused, as its count
// would not fit.
Poly nat(std::int64_t n) {
    if (n > 0) return Poly::P(Monomials::single(Monomial::Pos({}), n));
    if (n == 0) return Poly();
    return Poly::P(Monomials::single(Monomial::Neg({}), negChecked(n, zpolyError)));
}

Poly fromInteger(std::int64_t n) { return nat(n); }

Poly toPoly(const std::vector<Monomial>& ms) { return Poly::P(Monomials::fromList(ms)); }

Poly negate(const Poly& p) {
    // Only the numerator changes sign; flipping the denominator as well would give the old value
    // back.
    Monomials flipped = mapMonomials(p.numerator(), [](const Monomial& u) { return negate(u); });
    return p.isQ() ? Poly::Q(std::move(flipped), p.qmonomials()) : Poly::P(std::move(flipped));
}

Poly operator+(const Poly& a, const Poly& b) {
    if (!a.isQ() && !b.isQ()) return Poly::P(sum(a.numerator(), b.numerator()));
    if (!a.isQ()) return Poly::Q(sum(product(a.numerator(), b.qmonomials()), b.pmonomials()), b.qmonomials());
    // With one plain operand the sum is handed over with the operands swapped, so only the case
    // above has to treat that mix.
    if (!b.isQ()) return b + a;
    // p/q + r/s becomes (p * s + r * q)/(q * s) without looking for a common denominator, even
    // when q and s are equal. So 1/x + 1/x is 2.x/x^2 until simplify turns it into 2/x.
    return Poly::Q(sum(product(a.pmonomials(), b.qmonomials()), product(b.pmonomials(), a.qmonomials())),
                   product(a.qmonomials(), b.qmonomials()));
}

Poly operator-(const Poly& a, const Poly& b) { return a + negate(b); }

Poly operator*(const Poly& a, const Poly& b) {
    if (!a.isQ() && !b.isQ()) return Poly::P(product(a.numerator(), b.numerator()));
    if (!a.isQ()) return Poly::Q(product(a.numerator(), b.pmonomials()), b.qmonomials());
    if (!b.isQ()) return b * a;
    return Poly::Q(product(a.pmonomials(), b.pmonomials()), product(a.qmonomials(), b.qmonomials()));
}

// Removes the sign of each monomial as written, so x - y becomes x + y. It is not the absolute
// value of the polynomial's value.
Poly abs(const Poly& p) {
    auto pos = [](const Monomial& u) { return abs(u); };
    if (!p.isQ()) return Poly::P(mapMonomials(p.numerator(), pos));
    return Poly::Q(mapMonomials(p.pmonomials(), pos), mapMonomials(p.qmonomials(), pos));
}

void signum(const Poly&) { support::fatalRaw("signum of polynomials undefined"); }

// The result is a quotient even when the division would come out even; simplify is what may turn
// it back into a plain polynomial. Only a denominator without monomials is refused here, so one
// such as x - x passes and becomes fatal in simplify.
Poly div(const Poly& p, const Poly& q) {
    Poly r;
    if (!p.isQ() && !q.isQ()) r = Poly::Q(p.numerator(), q.numerator());
    else if (!p.isQ()) r = Poly::Q(product(p.numerator(), q.qmonomials()), q.pmonomials());
    else if (!q.isQ()) r = Poly::Q(p.pmonomials(), product(p.qmonomials(), q.numerator()));
    else r = Poly::Q(product(p.pmonomials(), q.qmonomials()), product(p.qmonomials(), q.pmonomials()));
    // A quotient over the empty multiset divides by zero: refused here, where it would be built.
    if (r.qmonomials().empty()) zfail("Division by zero: " + render(p) + " divided by " + render(q));
    return r;
}

// ---------------------------------------------------------------------------------------------
// Normalisation

Monomials cancelOpposites(const Monomials& m) {
    // All copies of Pos v stand directly before all copies of Neg v, so the stack of the
    // occurrence-by-occurrence walk only ever pairs those two neighbours: net their counts.
    std::vector<Monomials::Item> out;
    const auto& xs = m.items();
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (!xs[i].first.neg && i + 1 < xs.size() && xs[i + 1].first.neg && xs[i + 1].first.mvalue == xs[i].first.mvalue) {
            const std::int64_t p = xs[i].second, q = xs[i + 1].second;
            // The larger count wins by the difference: 5 of x against 2 of -x leave 3 of x, and
            // equal counts leave nothing.
            if (p > q) out.emplace_back(xs[i].first, p - q);
            else if (q > p) out.emplace_back(xs[i + 1].first, q - p);
            // The negative partner is already accounted for, so the loop steps over it.
            ++i;
        } else {
            out.push_back(xs[i]);
        }
    }
    // Items are dropped or get a smaller count but are never moved, so the list is still sorted.
    return Monomials::fromSorted(std::move(out));
}

namespace {

// The variable-by-variable minimum of two variable multisets (variables in both only).
MultiSet<UV> commonFactor(const MultiSet<UV>& a, const MultiSet<UV>& b) {
    std::vector<MultiSet<UV>::Item> out;
    const auto& xs = a.items();
    const auto& ys = b.items();
    std::size_t i = 0, j = 0;
    // Both lists are sorted by variable, so the smaller head cannot occur further on in the other
    // list and is skipped.
    while (i < xs.size() && j < ys.size()) {
        auto c = xs[i].first <=> ys[j].first;
        if (c < 0) ++i;
        else if (c > 0) ++j;
        else {
            // x^3 and x^2.y have x^2 in common.
            out.emplace_back(xs[i].first, std::min(xs[i].second, ys[j].second));
            ++i, ++j;
        }
    }
    return MultiSet<UV>::fromSorted(std::move(out));
}

// a with the exponents of the factor c (a sub-multiset of a) taken out.
MultiSet<UV> divideOut(const MultiSet<UV>& a, const MultiSet<UV>& c) {
    std::vector<MultiSet<UV>::Item> out;
    for (const auto& [x, e] : a.items()) {
        const std::int64_t left = e - c.count(x);
        // A variable whose exponent falls to zero is left out, so that x divided by x is the empty
        // multiset and can be recognised as 1.
        if (left > 0) out.emplace_back(x, left);
    }
    return MultiSet<UV>::fromSorted(std::move(out));
}

}  // namespace

// Nets opposite monomials on both levels, then tries the reductions in turn from the cheapest. The
// result is reduced but not a unique form: a factor common to numerator and denominator is taken
// out only when the denominator is a single monomial.
Poly simplify(const Poly& p) {
    if (!p.isQ()) return Poly::P(cancelOpposites(p.numerator()));
    const Monomials a = cancelOpposites(p.pmonomials());
    const Monomials b = cancelOpposites(p.qmonomials());
    // A denominator that cancels to nothing divides by zero; no value stands for that quotient.
    if (b.empty()) divisionByZero(p);
    // The denominator is known not to be empty at this point, so equal sides do stand for 1 and
    // not for zero over zero.
    if (a == b) return fromInteger(1);
    if (b == oneMonomials()) return Poly::P(a);
    if (a.empty()) return Poly::P(a);
    // A sum in the denominator, or a count other than one, is left as it is: 2.x/2 remains a
    // quotient.
    if (b.distinct() != 1 || b.items().front().second != 1) return Poly::Q(a, b);
    const Monomial& d = b.items().front().first;
    MultiSet<UV> c = d.mvalue;
    // The factor has to divide the denominator and every monomial of the numerator, so it shrinks
    // with each step. For (x^2.y + x.z)/x.w it ends as x, and the result is (x.y + z)/w.
    for (const auto& [u, k] : a.items()) c = commonFactor(c, u.mvalue);
    if (c.empty()) return Poly::Q(a, b);
    // Dividing touches the exponents only; each monomial keeps its own sign.
    auto divide = [&c](const Monomial& u) { return Monomial{u.neg, divideOut(u.mvalue, c)}; };
    Monomials a2 = mapMonomials(a, divide);
    Monomials b2 = mapMonomials(b, divide);
    // Only a positive 1 disappears as a denominator: x.y over -x becomes y over -1, which remains
    // a quotient.
    if (b2 == oneMonomials()) return Poly::P(std::move(a2));
    return Poly::Q(std::move(a2), std::move(b2));
}

// ---------------------------------------------------------------------------------------------
// Equality and order

bool operator==(const Poly& a, const Poly& b) {
    // Multisets are compared as written, without netting, so x - x is not equal to 0 here.
    if (!a.isQ() && !b.isQ()) return a.numerator() == b.numerator();
    if (!a.isQ()) return product(a.numerator(), b.qmonomials()) == b.pmonomials();
    if (!b.isQ()) return a.pmonomials() == product(b.numerator(), a.qmonomials());
    // p/q equals r/s when p * s and r * q are the same multiset, so x/x^2 equals 1/x although
    // neither was simplified.
    return product(a.pmonomials(), b.qmonomials()) == product(b.pmonomials(), a.qmonomials());
}

// Follows the order of the monomial multisets after cross-multiplication; it says nothing about
// which polynomial has the greater value.
bool operator<=(const Poly& a, const Poly& b) {
    if (!a.isQ() && !b.isQ()) return a.numerator() <= b.numerator();
    if (!a.isQ()) return product(a.numerator(), b.qmonomials()) <= b.pmonomials();
    if (!b.isQ()) return a.pmonomials() <= product(b.numerator(), a.qmonomials());
    return product(a.pmonomials(), b.qmonomials()) <= product(b.pmonomials(), a.qmonomials());
}

std::weak_ordering operator<=>(const Poly& a, const Poly& b) {
    // Equality is tested first because <= also holds for equal operands. The order is weak, since
    // quotients written differently, such as 1/x and x/x^2, are equivalent.
    if (a == b) return std::weak_ordering::equivalent;
    return a <= b ? std::weak_ordering::less : std::weak_ordering::greater;
}

// ---------------------------------------------------------------------------------------------
// Variables, groups, substitution, model application

std::set<UV> getVars(const Poly& p) {
    // Variables are taken from the polynomial as written, the denominator included, so one that
    // simplify would cancel is still reported.
    std::set<UV> vs;
    auto collect = [&vs](const Monomials& m) {
        for (const auto& [u, c] : m.items())
            for (const auto& [x, e] : u.mvalue.items()) vs.insert(x);
    };
    collect(p.numerator());
    if (p.isQ()) collect(p.qmonomials());
    return vs;
}

namespace {
// The quantified part of a monomial's variables, and the rest.
std::pair<MultiSet<UV>, MultiSet<UV>> splitVars(const std::set<UV>& quantified, const MultiSet<UV>& vars) {
    std::vector<MultiSet<UV>::Item> in, out;
    // Each item goes to one of two lists in the order met, so both stay sorted as fromSorted needs
    // them.
    for (const auto& item : vars.items()) (quantified.contains(item.first) ? in : out).push_back(item);
    return {MultiSet<UV>::fromSorted(std::move(in)), MultiSet<UV>::fromSorted(std::move(out))};
}
}  // namespace

// Contributes the quantified part of each monomial. With x quantified, a.x + b gives the group of
// x and the empty group; the zero polynomial has no monomials and gives no group.
GroupSet getGroupOfVars(const std::set<UV>& quantified, const Poly& p) {
    GroupSet gs;
    auto collect = [&](const Monomials& m) {
        for (const auto& [u, c] : m.items()) gs.insert(splitVars(quantified, u.mvalue).first);
    };
    collect(p.numerator());
    if (p.isQ()) collect(p.qmonomials());
    return gs;
}

namespace {
// Rebuilds a polynomial as a sum of rewritten monomials, each added as often as its count says.
// Numerator and denominator are rebuilt on their own and then divided, which also works when a
// rewritten monomial is itself a quotient.
template <class RewriteMonomial>
Poly rewriteEach(const Poly& p, RewriteMonomial rewrite) {
    auto sumOf = [&](const Monomials& m) {
        Poly r = nat(0);
        for (const auto& [u, c] : m.items()) r = addTimes(std::move(r), rewrite(u), c);
        return r;
    };
    if (!p.isQ()) return sumOf(p.numerator());
    // If every monomial of the denominator is rewritten to 0, the sum is empty and div ends with
    // its division by zero error.
    return div(sumOf(p.pmonomials()), sumOf(p.qmonomials()));
}
}  // namespace

Poly applySubstitution(const Substitution<Poly>& s, const Poly& p) {
    // With nothing to replace, the polynomial is returned as it stands and the rebuilding is
    // skipped.
    if (s.empty()) return p;
    return rewriteEach(p, [&s](const Monomial& u) { return applySubstitutionMon<Poly>(s, u); });
}

Poly applySolution(bool keep, const SolverModel& m, const Poly& p) {
    return rewriteEach(p, [&](const Monomial& u) { return applySolutionMon<Poly>(keep, m, u); });
}

// ---------------------------------------------------------------------------------------------
// Farkas rows

namespace {

// Splits each monomial into its quantified group and the remaining variables, and adds the
// remainder to the entry of that group. With x quantified, the left side a.x + 3 adds a to the
// entry of x and -3 to the entry of the empty group; on the right both signs are the other way
// round.
std::vector<Poly> extractRow(bool left, const std::set<UV>& quantified, const GroupSet& groups,
                             std::vector<Poly> row, const Poly& side) {
    if (side.isQ())
        zfail(std::string(left ? "extractvbmARowPolL" : "extractvbmARowPolR") + ": a quotient side " + render(side) +
              " has no row");
    for (const auto& [u, c] : side.numerator().items()) {
        auto [group, rest] = splitVars(quantified, u.mvalue);
        // The set must already hold the groups of this side, so it has to be collected from both
        // sides before either is extracted.
        auto it = groups.find(group);
        if (it == groups.end()) {
            const std::string set = support::render(pPrintGroupSet(groups));
            if (group.empty()) zfail("Empty multiset not in set " + set);
            zfail("Variables " + support::render(pPrintGroup(group)) + " not in set " + set);
        }
        // The position in the ordered set is the index in the row, so the row must have been laid
        // out for this same set.
        const auto k = static_cast<std::size_t>(std::distance(groups.begin(), it));
        if (k >= row.size()) zfail("the row has no entry for the group " + support::render(pPrintGroup(group)));
        // t carries the sign but not the count of the monomial; the count comes in through
        // addTimes below.
        const Poly t = Poly::P(Monomials::single(Monomial{u.neg, std::move(rest)}));
        // The entry of b (empty group) takes the constant part with the opposite sign of A's.
        const bool positive = group.empty() ? !left : left;
        row[k] = addTimes(std::move(row[k]), positive ? t : negate(t), c);
    }
    return row;
}

}  // namespace

std::vector<Poly> extractvbmARowPolL(const std::set<UV>& quantified, const GroupSet& groups, std::vector<Poly> row,
                                     const Poly& side) {
    return extractRow(true, quantified, groups, std::move(row), side);
}

// Given the row that the left side returned, this completes it with the right side; the entries
// add up, so neither call overwrites the other's work.
std::vector<Poly> extractvbmARowPolR(const std::set<UV>& quantified, const GroupSet& groups, std::vector<Poly> row,
                                     const Poly& side) {
    return extractRow(false, quantified, groups, std::move(row), side);
}

// ---------------------------------------------------------------------------------------------
// Printing

namespace {

// Writes a sum for people to read: counts go in front with a dot, a count of 1 is left out, and an
// empty sum reads 0.
std::string userForm(const Monomials& m) {
    if (m.empty()) return "0";
    std::string s;
    bool first = true;
    for (const auto& [u, k] : m.items()) {
        std::string term;
        // For a constant the count is the number itself, so it is written even when it is 1.
        if (u.mvalue.empty()) term = std::to_string(k);
        else term = (k != 1 ? std::to_string(k) + "." : std::string()) + msText(u.mvalue);
        if (first) s += (u.neg ? "- " : "") + term;
        else s += (u.neg ? " - " : " + ") + term;
        first = false;
    }
    return s;
}

}  // namespace

std::string render(const Poly& p) {
    if (!p.isQ()) return userForm(p.numerator());
    return userForm(p.pmonomials()) + "/" + userForm(p.qmonomials());
}

support::Doc pPrint(const Poly& p) { return support::text(render(p)); }

void showsPrec(support::ShowWriter& w, int prec, const Poly& p) {
    if (!p.isQ()) support::showRecord(w, prec, "P", support::field("monomials", p.numerator()));
    else support::showRecord(w, prec, "Q", support::field("pmonomials", p.pmonomials()),
                             support::field("qmonomials", p.qmonomials()));
}

namespace {

// The name comes from the variable's position in the declared list, so texts that are meant to go
// together must use the same numbering. An undeclared variable is fatal.
std::string variableName(const UV& x, const VarNumbering& vars) {
    auto i = vars.find(x);
    if (!i) zfail("Variable " + render(x) + " is not among the declared variables");
    return "v" + std::to_string(*i);
}

// The text of one monomial: a right-nested product of its variables, each repeated by its exponent.
std::string monomialText(const Monomial& u, const VarNumbering& vars) {
    std::vector<std::string> names;
    for (const auto& [x, e] : u.mvalue.items()) {
        const std::string n = variableName(x, vars);
        // Checked before the names are repeated, so that a huge exponent cannot fill memory first.
        if (e > maxSmtOccurrences) zfail("exponent " + std::to_string(e) + " too large to write as SMT-LIB text");
        for (std::int64_t k = 0; k < e; ++k) names.push_back(n);
    }
    std::string s;
    if (names.empty()) s = "1";
    else {
        for (std::size_t i = 0; i + 1 < names.size(); ++i) s += "(* " + names[i] + " ";
        s += names.back();
        // Each name but the last opened a parenthesis: v1 cubed is written (* v1 (* v1 v1)). The
        // list is not empty in this branch, so the subtraction cannot wrap.
        s.append(names.size() - 1, ')');
    }
    // A negative monomial is written as a product with (- 1), so the sums around it need addition
    // only.
    return u.neg ? "(* (- 1) " + s + ")" : s;
}

}  // namespace

void showMonomialsSMT1(std::string& out, const std::vector<Monomial>& ms, const VarNumbering& vars) {
    // An empty list writes nothing, not even a 0, and leaving here keeps ms.size() - 1 from
    // wrapping below.
    if (ms.empty()) return;
    for (std::size_t i = 0; i + 1 < ms.size(); ++i) out += "(+ " + monomialText(ms[i], vars) + " ";
    out += monomialText(ms.back(), vars);
    out.append(ms.size() - 1, ')');
}

// Writes a count as repeated summands and not as a factor: 3.x with x named v1 becomes (+ v1 (+ v1
// v1)).
void showPSMT1(std::string& out, const Poly& p, const VarNumbering& vars) {
    if (p.isQ()) zfail("a quotient has no SMT-LIB text: " + render(p));
    const Monomials& m = p.numerator();
    if (m.empty()) {
        out += '0';
        return;
    }
    // The length of the text grows with the total number of occurrences, not of distinct
    // monomials, so that total is what the limit applies to. It also tells the loop which summand
    // is the last.
    const std::int64_t n = m.occurrences(zpolyError);
    if (n > maxSmtOccurrences)
        zfail("polynomial with " + std::to_string(n) + " monomial occurrences too large to write as SMT-LIB text");
    // The sum is a right-nested chain over the occurrences; written without recursion.
    std::int64_t written = 0;
    for (const auto& [u, c] : m.items()) {
        const std::string t = monomialText(u, vars);
        for (std::int64_t k = 0; k < c; ++k, ++written) {
            // Every summand but the last opens a further (+, which leaves n - 1 parentheses to
            // close at the end.
            if (written + 1 < n) out += "(+ " + t + " ";
            else out += t;
        }
    }
    // The zero polynomial has returned above, so n is at least 1 here.
    out.append(static_cast<std::size_t>(n - 1), ')');
}

// Numbers the variables anew on each call; to write several polynomials over one list, the
// overload above can reuse a single VarNumbering.
std::string showPSMT1(const Poly& p, const std::vector<UV>& vars) {
    std::string out;
    showPSMT1(out, p, VarNumbering(vars));
    return out;
}

}  // namespace constraint
