/*
 * Sorts a product of variables by its shape, finds whether one product is another times a power of
 * one variable, and prints the clauses that tie a product's variable to its factors. The
 * comparisons record a split in varlin, exp and altre, and the SC writers turn that split into one
 * clause per value; so a kind with a power, a successful comparison or a split set from outside
 * must come before them. The VV writers need no split and take both names from vars. Below the
 * methods, the free functions each print one clause, and those for negative values take the
 * magnitude and write the sign themselves.
 */
#include "tarvik/NonlinearExpression.hpp"

#include <iterator>
#include <utility>

namespace tarvik {

namespace {

// Walks two ordered ranges from the given positions to their ends and tells whether they hold
// the same elements.
template <class ItA, class ItB>
bool restEqual(ItA a, ItA aEnd, ItB b, ItB bEnd) {
    for (; a != aEnd && b != bEnd; ++a, ++b)
        if (!(*a == *b)) return false;
    // Both must have ended, or a range that is only the beginning of the other would pass as
    // equal.
    return a == aEnd && b == bEnd;
}

// When the ordered range a holds the elements of the ordered range b and exactly one more, the
// position of that one in a; aEnd otherwise. Elements are compared whole, and ordered by key.
template <class ItA, class ItB, class Key>
ItA oneMore(ItA a, ItA aEnd, ItB b, ItB bEnd, Key key) {
    // With a = {p, q, r} and b = {p, r}, p matches p, then q sorts before r and is the candidate,
    // and the rest {r} equals {r}, so q is returned.
    for (;;) {
        // With b used up, the extra element can only be the last of a. Equal ranges leave nothing
        // over and give aEnd.
        if (b == bEnd) return a != aEnd && std::next(a) == aEnd ? a : aEnd;
        if (a == aEnd) return aEnd;
        if (*a == *b) {
            ++a;
            ++b;
            continue;
        }
        // Either b holds a name that a lacks, or both hold the same name with different exponents.
        // Neither is a plain extra element.
        if (!(key(*a) < key(*b))) return aEnd;
        return restEqual(std::next(a), aEnd, b, bEnd) ? a : aEnd;
    }
}

// The two overloads let oneMore order map entries and plain names with the same key. They return
// references, so no name is copied for a comparison.
const std::string& nameOf(const std::pair<const std::string, Int>& varexp) { return varexp.first; }
const std::string& nameOf(const std::string& var) { return var; }
constexpr auto byName = [](const auto& x) -> const std::string& { return nameOf(x); };

}  // namespace

// The degree is taken as given and not checked against the exponents.
ExpNOLIN::ExpNOLIN(std::string name, VarSet v, ExpMap ve, Int degree)
    : vars(std::move(v)), varexps(std::move(ve)), nom(std::move(name)), grau(degree) {
    totesVars = vars;
    for (const auto& [name2, e] : varexps) totesVars.insert(name2);
    computeKind();
}

// The caller must pass as all exactly the names in v and ve together, because the comparisons and
// the clauses for 0 and 1 rely on it.
ExpNOLIN::ExpNOLIN(std::string name, VarSet v, ExpMap ve, VarSet all, Int degree)
    : vars(std::move(v)), varexps(std::move(ve)), totesVars(std::move(all)), nom(std::move(name)), grau(degree) {
    computeKind();
}

// The kind is stored as given, whatever shape the sets have, and computeKind is not run. A product
// made as NOB therefore has no split until a comparison or a caller sets one.
ExpNOLIN::ExpNOLIN(std::string name, VarSet v, ExpMap ve, VarSet all, int kind, Int degree)
    : vars(std::move(v)), varexps(std::move(ve)), totesVars(std::move(all)), nom(std::move(name)), tipus(kind),
      grau(degree) {}

// x·y is VV; x·y^3 is EV, split as y^3 times x; y^3 alone is E; x·y·z and x^2·y^2 are NOB and wait
// for a split by way of another product.
void ExpNOLIN::computeKind() {
    if (varexps.empty() && vars.size() == 2) {
        tipus = VV;
    } else if (varexps.size() == 1 && vars.size() == 1) {
        tipus = EV;
        varlin = varexps.begin()->first;
        exp = varexps.begin()->second;
        altre = *vars.begin();
    } else if (varexps.size() == 1 && vars.empty()) {
        tipus = E;
        varlin = varexps.begin()->first;
        exp = varexps.begin()->second;
        // An empty altre is the mark by which the split writers know a pure power without a second
        // factor.
        altre.clear();
    } else {
        tipus = NOB;
    }
}

// Looks for this = other · v^k over the same variables. As in compara_difM, success means that
// this has the higher degree, so a chain of products linked through altre cannot lead back to its
// start.
bool ExpNOLIN::compara_igM(const ExpNOLIN& other) {
    std::string v;
    Int k = 0;
    auto a = varexps.cbegin(), aEnd = varexps.cend();
    auto b = other.varexps.begin(), bEnd = other.varexps.end();
    if (vars == other.vars && totesVars == other.totesVars) {
        // Same names in both maps: exactly one exponent may differ, and be the larger in this.
        bool found = false;
        for (; a != aEnd && b != bEnd; ++a, ++b) {
            if (a->first != b->first) return false;
            if (a->second == b->second) continue;
            // A second difference, or a smaller exponent here, cannot be made up by a power of one
            // variable. x^5·y^2 against x^3·y^2 passes with v = x and k = 2.
            if (found || a->second < b->second) return false;
            found = true;
            v = a->first;
            k = a->second - b->second;
        }
        // Without a difference the products are equal. That must fail, since the list searched may
        // hold this very product, which would then be defined by itself.
        if (!found || a != aEnd || b != bEnd) return false;
    } else if (totesVars == other.totesVars && varexps.size() == other.varexps.size() + 1) {
        // One variable has exponent e >= 2 here and exponent 1 in other.
        auto extra = oneMore(a, aEnd, b, bEnd, byName);
        if (extra == aEnd) return false;
        v = extra->first;
        // The other product already holds the variable once: x^3·y against x·y leaves x^2 to split
        // off.
        k = extra->second - 1;
    } else {
        return false;
    }
    // The fields are written only on success, so a failed comparison leaves an earlier split as it
    // was.
    varlin = v;
    exp = k;
    altre = other.nom;
    return true;
}

// Looks for a variable that other lacks altogether. With equal vars it must be one with a power,
// as in x·y^3 against x, which gives y with exponent 3; otherwise it must be a simple one.
bool ExpNOLIN::compara_difM(const ExpNOLIN& other) {
    if (vars == other.vars) {
        auto extra = oneMore(varexps.cbegin(), varexps.cend(), other.varexps.begin(), other.varexps.end(), byName);
        if (extra == varexps.cend()) return false;
        varlin = extra->first;
        exp = extra->second;
        altre = other.nom;
        return true;
    }
    // This has to come first, because the next test does not look at the powers.
    if (varexps != other.varexps) return false;
    return compara_difM_NOEXP(other);
}

// Compares the simple variables alone, so the caller must know that varexps agree or that there
// are no powers. {x, y, z} against {x, z} gives y with exponent 1.
bool ExpNOLIN::compara_difM_NOEXP(const ExpNOLIN& other) {
    auto extra = oneMore(vars.cbegin(), vars.cend(), other.vars.begin(), other.vars.end(), byName);
    if (extra == vars.cend()) return false;
    varlin = *extra;
    exp = 1;
    altre = other.nom;
    return true;
}

// ---- Clause writers ----

void ExpNOLIN::escriulin0(std::ostream& out) const {
    // The exponents play no part here, since a power is 0 exactly when its variable is.
    out << "(iff (= " << nom << " 0) (or";
    for (const auto& u : totesVars) out << " (= " << u << " 0)";
    out << "))\n";
}

void ExpNOLIN::escriulin1(std::ostream& out) const {
    out << "(or (not (= " << nom << " 1)) (and";
    for (const auto& u : totesVars) out << " (= " << u << " 1)";
    out << "))\n";
}

// Over variables that are 0 or 1, this and escriulin0 together fix the product completely, with no
// clauses per value.
void ExpNOLIN::escriulin1iff(std::ostream& out) const {
    out << "(iff (= " << nom << " 1) (and";
    for (const auto& u : totesVars) out << " (= " << u << " 1)";
    out << "))\n";
}

// Needs exactly two names in vars. The product is split on x and then on y, so a value of either
// one makes it linear. Both ends of the range are included, and a > b writes nothing.
void ExpNOLIN::escriulinVV(std::ostream& out, Int a, Int b) const {
    const std::string& x = *vars.begin();
    const std::string& y = *std::next(vars.begin());
    for (Int c = a; c <= b; ++c) gen_conds_i(out, nom, x, y, c);
    for (Int c = a; c <= b; ++c) gen_conds_i(out, nom, y, x, c);
}

// The whole range must lie below zero, because each value is negated without a test: -3 reaches
// the writer as 3.
void ExpNOLIN::escriulinVVneg(std::ostream& out, Int a, Int b) const {
    const std::string& x = *vars.begin();
    const std::string& y = *std::next(vars.begin());
    for (Int c = a; c <= b; ++c) gen_conds_i_neg(out, nom, x, y, -c);
    for (Int c = a; c <= b; ++c) gen_conds_i_neg(out, nom, y, x, -c);
}

// Negative values go on as magnitudes because exp_max would take a negative base for a small one
// and put up to ten of it into a single factor. When neg is false, the caller vouches that c is
// not negative.
void ExpNOLIN::splitIntValue(std::ostream& out, Int c, bool neg) const {
    if (neg && c < 0) {
        if (!altre.empty())
            gen_conds_ies_neg(out, nom, varlin, exp, altre, -c);
        else
            gen_conds_ie_neg(out, nom, varlin, exp, -c);
    } else {
        if (!altre.empty())
            gen_conds_ies(out, nom, varlin, exp, altre, c);
        else
            gen_conds_ie(out, nom, varlin, exp, c);
    }
}

void ExpNOLIN::splitFracValue(std::ostream& out, const Fraction& f, bool neg) const {
    // Only the numerator is tested, so a negative fraction must carry its sign there.
    if (neg && f.num < 0) {
        if (!altre.empty())
            gen_conds_res_neg(out, nom, varlin, exp, altre, -f.num, f.den);
        else
            gen_conds_re_neg(out, nom, varlin, exp, -f.num, f.den);
    } else {
        if (!altre.empty())
            gen_conds_res(out, nom, varlin, exp, altre, f.num, f.den);
        else
            gen_conds_re(out, nom, varlin, exp, f.num, f.den);
    }
}

void ExpNOLIN::escriulinSC(std::ostream& out, Int a, Int b) const {
    for (Int c = a; c <= b; ++c) splitIntValue(out, c, false);
}

// Unlike in escriulinVVneg, the range may reach zero or beyond, since the sign of each value is
// tested.
void ExpNOLIN::escriulinSCneg(std::ostream& out, Int a, Int b) const {
    for (Int c = a; c <= b; ++c) splitIntValue(out, c, true);
}

// A list of integers is a list of values without fractions.
void ExpNOLIN::escriulinLVV(std::ostream& out, const std::vector<Int>& ints, bool neg) const {
    escriulinLracVV(out, ints, {}, neg);
}

void ExpNOLIN::escriulinLSC(std::ostream& out, const std::vector<Int>& ints, bool neg) const {
    escriulinLracSC(out, ints, {}, neg);
}

// Needs exactly two names in vars. Values of both signs may be mixed in the lists as long as neg
// is true.
void ExpNOLIN::escriulinLracVV(std::ostream& out, const std::vector<Int>& ints, const std::vector<Fraction>& fracs,
                               bool neg) const {
    const std::string& x = *vars.begin();
    const std::string& y = *std::next(vars.begin());
    auto side = [&](const std::string& s, const std::string& t) {
        for (Int c : ints) {
            if (neg && c < 0)
                gen_conds_i_neg(out, nom, s, t, -c);
            else
                gen_conds_i(out, nom, s, t, c);
        }
    };
    auto fracSide = [&](const std::string& s, const std::string& t) {
        for (const Fraction& f : fracs) {
            if (neg && f.num < 0)
                gen_conds_r_neg(out, nom, s, t, -f.num, f.den);
            else
                gen_conds_r(out, nom, s, t, f.num, f.den);
        }
    };
    side(x, y);
    fracSide(x, y);
    side(y, x);
    fracSide(y, x);
}

// Reads varlin, exp and altre, so the product must already have its split.
void ExpNOLIN::escriulinLracSC(std::ostream& out, const std::vector<Int>& ints, const std::vector<Fraction>& fracs,
                               bool neg) const {
    for (Int c : ints) splitIntValue(out, c, neg);
    for (const Fraction& f : fracs) splitFracValue(out, f, neg);
}

// ---- The clause family ----

void escriu_list_int(std::ostream& out, const std::vector<Int>& factors) {
    for (Int f : factors) out << f << " ";
}

// A power too large for one factor stays a product of numerals: 10^9 is printed as (* 10000000 100
// ). A single factor stands bare, so no multiplication with one operand is written.
void escriu_prod_list_int(std::ostream& out, const std::vector<Int>& factors) {
    if (factors.size() == 1) {
        out << factors.front();
        return;
    }
    out << "(* ";
    escriu_list_int(out, factors);
    out << ")";
}

// Once x is fixed at n, the product x·y becomes the linear n·y. For any other value of x the
// clause holds by its first part and says nothing about m.
void gen_conds_i(std::ostream& out, const std::string& m, const std::string& x, const std::string& y, Int n) {
    out << "(or (not (= " << x << " " << n << ")) (= " << m << " (* " << n << " " << y << ")) )\n";
}

// n is the magnitude; the minus is written as the operator ~ in front of a plain numeral.
void gen_conds_i_neg(std::ostream& out, const std::string& m, const std::string& x, const std::string& y, Int n) {
    out << "(or (not (= " << x << " (~ " << n << "))) (= " << m << " (* (~ " << n << ") " << y << ")) )\n";
}

void gen_conds_r(std::ostream& out, const std::string& m, const std::string& x, const std::string& y, Int n, Int d) {
    out << "(or (not (= " << x << " (/ " << n << " " << d << "))) (= " << m << " (* " << y << " (/ " << n << " " << d
        << "))) )\n";
}

void gen_conds_r_neg(std::ostream& out, const std::string& m, const std::string& x, const std::string& y, Int n,
                     Int d) {
    out << "(or (not (= " << x << " (/ (~ " << n << ") " << d << "))) (= " << m << " (* " << y << " (/ (~ " << n
        << ") " << d << "))) )\n";
}

// For x = 2 and k = 12 the power is split as 2^10 and 2^2, which gives (* 1024 4 ).
void gen_conds_ie(std::ostream& out, const std::string& m, const std::string& x, Int k, Int n) {
    out << "(or (not (= " << x << " " << n << ")) (= " << m << " ";
    escriu_prod_list_int(out, get_values_basexp(n, k));
    out << ") )\n";
}

void gen_conds_ie_neg(std::ostream& out, const std::string& m, const std::string& x, Int k, Int n) {
    out << "(or (not (= " << x << " (~ " << n << "))) (= " << m << " ";
    // The sign survives only an odd power: x = -2 gives (~ 8) for k = 3 and 16 for k = 4.
    const bool odd = k % 2 != 0;
    if (odd) out << "(~ ";
    escriu_prod_list_int(out, get_values_basexp(n, k));
    if (odd) out << ")";
    out << ") )\n";
}

void gen_conds_ies(std::ostream& out, const std::string& m, const std::string& x, Int k, const std::string& y, Int n) {
    out << "(or (not (= " << x << " " << n << ")) (= " << m << " (* " << y << " ";
    // The factors go straight into the multiplication that y has opened, so they need no product
    // of their own.
    escriu_list_int(out, get_values_basexp(n, k));
    out << ")) )\n";
}

void gen_conds_ies_neg(std::ostream& out, const std::string& m, const std::string& x, Int k, const std::string& y,
                       Int n) {
    out << "(or (not (= " << x << " (~ " << n << "))) (= " << m << " (* " << y << " ";
    const bool odd = k % 2 != 0;
    if (odd) out << "(~ ";
    escriu_list_int(out, get_values_basexp(n, k));
    if (odd) out << ")";
    out << ")) )\n";
}

// Numerator and denominator are raised separately, which keeps the value exact: 2/3 squared is (/
// 4 9).
void gen_conds_re(std::ostream& out, const std::string& m, const std::string& x, Int k, Int n, Int d) {
    out << "(or (not (= " << x << " (/ " << n << " " << d << "))) (= " << m << " (/ ";
    escriu_prod_list_int(out, get_values_basexp(n, k));
    out << " ";
    escriu_prod_list_int(out, get_values_basexp(d, k));
    out << ")) )\n";
}

namespace {

// "(~ N) D" for an odd exponent, "N D" for an even one: the quotient of a negative value's power.
void negQuotient(std::ostream& out, Int k, Int n, Int d) {
    // For -2/3 this writes (~ 8) 27 with k = 3 and 4 9 with k = 2. Each power is printed as one
    // term, so ~ and / get the right number of operands even when it has several factors.
    if (k % 2 != 0) {
        out << "(~ ";
        escriu_prod_list_int(out, get_values_basexp(n, k));
        out << ") ";
    } else {
        escriu_prod_list_int(out, get_values_basexp(n, k));
        out << " ";
    }
    escriu_prod_list_int(out, get_values_basexp(d, k));
}

}  // namespace

void gen_conds_re_neg(std::ostream& out, const std::string& m, const std::string& x, Int k, Int n, Int d) {
    out << "(or (not (= " << x << " (/ (~ " << n << ") " << d << "))) (= " << m << " (/ ";
    negQuotient(out, k, n, d);
    out << ")) )\n";
}

void gen_conds_res(std::ostream& out, const std::string& m, const std::string& x, Int k, const std::string& y, Int n,
                   Int d) {
    out << "(or (not (= " << x << " (/ " << n << " " << d << "))) (= " << m << " (* " << y << " (/ ";
    escriu_prod_list_int(out, get_values_basexp(n, k));
    out << " ";
    escriu_prod_list_int(out, get_values_basexp(d, k));
    out << "))) )\n";
}

// With x = -1/2 and k = 3, m is set to (* y (/ (~ 1) 8)).
void gen_conds_res_neg(std::ostream& out, const std::string& m, const std::string& x, Int k, const std::string& y,
                       Int n, Int d) {
    out << "(or (not (= " << x << " (/ (~ " << n << ") " << d << "))) (= " << m << " (* " << y << " (/ ";
    negQuotient(out, k, n, d);
    out << "))) )\n";
}

}  // namespace tarvik
