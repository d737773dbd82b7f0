/*
 * Implements exact arithmetic, comparison and printing for polynomials whose coefficients may be
 * integers, fractions, open polynomials or matrices of coefficients. Coef operators dispatch on
 * the two kinds and, for open coefficients, call addLists and multLists, which in turn use the
 * Coef operators on monomials, so the two levels recurse into each other. A polynomial is a plain
 * list of monomials: its order is significant for equality, and null monomials may remain in it,
 * so zero is tested with nullPolynomial rather than by emptiness. Substitution, splitting and
 * printing are built on these operations.
 */
#include "constraint/ReductionPair/RPPolynomials.hpp"

#include <algorithm>

#include "constraint/Lists.hpp"
#include "constraint/Polynomials.hpp"

namespace constraint::rp {

namespace {
// Integer sums and products of coefficients go through these two wrappers, so that overflow is
// detected under this module's own message instead of wrapping silently.
std::int64_t add64(std::int64_t a, std::int64_t b) { return addChecked(a, b, rpPolyError); }
std::int64_t mul64(std::int64_t a, std::int64_t b) { return mulChecked(a, b, rpPolyError); }
// Being noreturn lets the switch cases below end with this call, without a break or a return
// value.
[[noreturn]] void constantAndMatrix() { support::fatalRaw("Cannot add a constant to a matrix"); }
[[noreturn]] void fractionAndOpen() {
    support::fatalRaw(std::string(rpPolyError) + "a fraction and an open coefficient are never combined");
}
using Ms = std::vector<Monomial>;
}  // namespace

MonVariable VM(std::string name, std::optional<std::vector<std::int64_t>> indices, std::optional<IndexPair> position) {
    return MonVariable{std::move(name), std::move(indices), position};
}

// The coefficient sits behind a shared pointer to const, so copying a monomial copies the variable
// list but shares the coefficient.
Monomial M(Coef c, VarList vars) {
    return Monomial{std::make_shared<const Coef>(std::move(c)), std::move(vars)};
}

// Equality is structural, so 1/2 and 2/4 differ, and so do two polynomials holding the same
// monomials in another order. Use nullPolynomial, not a comparison with an empty polynomial, to
// test for zero.
bool operator==(const Monomial& a, const Monomial& b) { return a.vars == b.vars && a.coef() == b.coef(); }

Polynomial P(std::vector<Monomial> ms) { return Polynomial{std::move(ms)}; }

// The kind set by a factory decides which other members carry meaning: a_ for integers, a_ and b_
// for fractions, x_ for open coefficients and m_ for matrices.
Coef Coef::I(std::int64_t n) {
    Coef c;
    c.kind_ = Kind::I;
    c.a_ = n;
    return c;
}

// The fraction is stored as given, neither reduced nor checked for a zero denominator. Callers
// must pass a positive denominator, because posCoef reads the sign from the numerator alone.
Coef Coef::Q(std::int64_t a, std::int64_t b) {
    Coef c;
    c.kind_ = Kind::Q;
    c.a_ = a;
    c.b_ = b;
    return c;
}

// The pointer is what allows Coef to contain a Polynomial whose monomials again contain Coefs. It
// points to const, so copies can share it.
Coef Coef::X(Polynomial p) {
    Coef c;
    c.kind_ = Kind::X;
    c.x_ = std::make_shared<const Polynomial>(std::move(p));
    return c;
}

Coef Coef::Mx(Matrix<Coef> m) {
    Coef c;
    c.kind_ = Kind::Mx;
    c.m_ = std::make_shared<const Matrix<Coef>>(std::move(m));
    return c;
}

bool operator==(const Coef& a, const Coef& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
    case Coef::Kind::I: return a.a_ == b.a_;
    case Coef::Kind::Q: return a.a_ == b.a_ && a.b_ == b.b_;
    case Coef::Kind::X: return *a.x_ == *b.x_;
    case Coef::Kind::Mx: return *a.m_ == *b.m_;
    }
    return false;
}

// Wraps the unknown as the polynomial 1·u, so that later sums and products treat it symbolically
// through the X cases.
Coef openCoef(const MonVariable& u) { return Coef::X(P({M(Coef::I(1), {u})})); }

// ---------------------------------------------------------------------------------------------
// Polynomial sum and product on monomial lists

namespace {

// Searches from the given index on; addLists uses it to see whether a partner for a monomial is
// still to come.
bool isMonomialIn(const VarList& vs, const Ms& ys, std::size_t from) {
    for (std::size_t k = from; k < ys.size(); ++k)
        if (ys[k].vars == vs) return true;
    return false;
}

// Merges ys[j..] into xs[i..], adding the coefficients of equal variable lists. For 2x + 3y and y
// + 4x, x has a partner later in the second list, so y is set aside; 2x and 4x give 6x, the rest
// gives 3y, and y is then added back, which yields 6x + 4y. When one side runs out, the other's
// tail is returned unchanged, null monomials and repeats included.
Ms addLists(const Ms& xs, std::size_t i, const Ms& ys, std::size_t j) {
    if (i == xs.size()) return Ms(ys.begin() + static_cast<std::ptrdiff_t>(j), ys.end());
    if (j == ys.size()) return Ms(xs.begin() + static_cast<std::ptrdiff_t>(i), xs.end());
    const Monomial& m = xs[i];
    const Monomial& n = ys[j];
    if (m.vars == n.vars) {
        Coef s = m.coef() + n.coef();
        Ms rest = addLists(xs, i + 1, ys, j + 1);
        // A sum that cancels is dropped here. Otherwise it is added to the rest rather than just
        // prepended, so that a further monomial with the same variables in the rest is merged too.
        if (nullCoef(s)) return rest;
        return addLists(Ms{M(std::move(s), m.vars)}, 0, rest, 0);
    }
    // The partner of m lies further on in ys, so n is skipped for now and added back afterwards.
    // Adding instead of prepending matters, since xs may also hold a monomial with n's variables.
    if (isMonomialIn(m.vars, ys, j + 1)) {
        Ms inner = addLists(xs, i, ys, j + 1);
        return addLists(Ms{n}, 0, inner, 0);
    }
    // Without a partner left in ys, m goes to the front as it is. Nothing is merged here, so a
    // repeat of m within xs itself survives.
    Ms r = addLists(xs, i + 1, ys, j);
    r.insert(r.begin(), m);
    return r;
}

Ms addLists(const Ms& xs, const Ms& ys) { return addLists(xs, 0, ys, 0); }

// An empty factor on either side gives the empty list. Products with a zero coefficient are kept:
// 0 times x + y gives two null monomials, not an empty list.
Ms multLists(const Ms& xs, const Ms& ys) {
    if (xs.empty()) return {};
    // ([x0] ⊗ ys) ⊕ (([x1] ⊗ ys) ⊕ ...), the last product innermost.
    auto times = [&ys](const Monomial& m) {
        Ms out;
        out.reserve(ys.size());
        for (const auto& n : ys) out.push_back(m * n);
        return out;
    };
    // Starting from the last row means a single-monomial xs returns its row without any merging.
    Ms acc = times(xs.back());
    for (std::size_t k = xs.size() - 1; k-- > 0;) acc = addLists(times(xs[k]), acc);
    return acc;
}

Ms constantList(const Coef& c) { return Ms{M(c)}; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Coefficients

Coef operator+(const Coef& a, const Coef& b) {
    using K = Coef::Kind;
    const Coef zero = Coef::I(0);
    auto addC = [](const Coef& x, const Coef& y) { return x + y; };
    switch (a.kind()) {
    case K::I:
        switch (b.kind()) {
        case K::I: return Coef::I(add64(a.value(), b.value()));
        // An integer is brought over the fraction's denominator: 2 + 1/3 becomes (2·3 + 1)/3 =
        // 7/3.
        case K::Q: return Coef::Q(add64(mul64(a.value(), b.den()), b.value()), b.den());
        case K::X: return Coef::X(P(addLists(constantList(a), b.poly().monomials)));
        case K::Mx: constantAndMatrix();
        }
        break;
    case K::Q:
        switch (b.kind()) {
        case K::I: return Coef::Q(add64(a.value(), mul64(b.value(), a.den())), a.den());
        case K::Q:
            // The denominators are multiplied without reducing, so 1/2 + 1/2 is stored as 4/4.
            // Long sums therefore grow their denominators, and the checked product guards that
            // growth.
            return Coef::Q(add64(mul64(a.value(), b.den()), mul64(b.value(), a.den())), mul64(a.den(), b.den()));
        case K::X: fractionAndOpen();
        case K::Mx: constantAndMatrix();
        }
        break;
    case K::X:
        switch (b.kind()) {
        case K::I: return Coef::X(P(addLists(a.poly().monomials, constantList(b))));
        case K::Q: fractionAndOpen();
        case K::X: return Coef::X(P(addLists(a.poly().monomials, b.poly().monomials)));
        // The matrix enters the open polynomial as a constant monomial, so it can later merge with
        // another constant matrix there. A plain integer constant meeting it would end in the
        // fatal error above.
        case K::Mx: return Coef::X(P(addLists(a.poly().monomials, constantList(b))));
        }
        break;
    case K::Mx:
        switch (b.kind()) {
        case K::I:
        case K::Q: constantAndMatrix();
        case K::X: return Coef::X(P(addLists(constantList(a), b.poly().monomials)));
        case K::Mx: return Coef::Mx(addMatrix(addC, zero, a.matrix(), b.matrix()));
        }
        break;
    }
    return zero;
}

Coef operator*(const Coef& a, const Coef& b) {
    using K = Coef::Kind;
    const Coef zero = Coef::I(0);
    // Multiplies each entry by the scalar. A fraction as scalar is fatal as soon as an entry is
    // open, because the entry product goes through this same operator.
    auto scaled = [](const Coef& s, const Matrix<Coef>& m) { return Coef::Mx(m.map([&s](const Coef& e) { return s * e; })); };
    switch (a.kind()) {
    case K::I:
        switch (b.kind()) {
        case K::I: return Coef::I(mul64(a.value(), b.value()));
        case K::Q: return Coef::Q(mul64(a.value(), b.value()), b.den());
        case K::X: return Coef::X(P(multLists(constantList(a), b.poly().monomials)));
        case K::Mx: return scaled(a, b.matrix());
        }
        break;
    case K::Q:
        switch (b.kind()) {
        case K::I: return Coef::Q(mul64(a.value(), b.value()), a.den());
        case K::Q: return Coef::Q(mul64(a.value(), b.value()), mul64(a.den(), b.den()));
        case K::X: fractionAndOpen();
        case K::Mx: return scaled(a, b.matrix());
        }
        break;
    case K::X:
        switch (b.kind()) {
        case K::I: return Coef::X(P(multLists(a.poly().monomials, constantList(b))));
        case K::Q: fractionAndOpen();
        // In all open cases a stays on the left, since coefficients may be matrices, whose product
        // depends on the order.
        case K::X: return Coef::X(P(multLists(a.poly().monomials, b.poly().monomials)));
        case K::Mx: return Coef::X(P(multLists(a.poly().monomials, constantList(b))));
        }
        break;
    case K::Mx:
        switch (b.kind()) {
        case K::I:
        case K::Q: return scaled(b, a.matrix());
        case K::X: return Coef::X(P(multLists(constantList(a), b.poly().monomials)));
        case K::Mx:
            return Coef::Mx(multMatrix([](const Coef& x, const Coef& y) { return x + y; },
                                       [](const Coef& x, const Coef& y) { return x * y; }, zero, a.matrix(),
                                       b.matrix()));
        }
        break;
    }
    return zero;
}

Coef negate(const Coef& c) {
    switch (c.kind()) {
    case Coef::Kind::I: return Coef::I(negChecked(c.value(), rpPolyError));
    // Only the numerator changes sign, which keeps a positive denominator positive.
    case Coef::Kind::Q: return Coef::Q(negChecked(c.value(), rpPolyError), c.den());
    case Coef::Kind::X: return Coef::X(negate(c.poly()));
    case Coef::Kind::Mx: return Coef::Mx(c.matrix().map([](const Coef& e) { return negate(e); }));
    }
    return c;
}

Monomial operator*(const Monomial& a, const Monomial& b) {
    // With one side constant the joined list is the other side's, kept when already sorted.
    if (b.vars.empty() && std::is_sorted(a.vars.begin(), a.vars.end())) return M(a.coef() * b.coef(), a.vars);
    if (a.vars.empty() && std::is_sorted(b.vars.begin(), b.vars.end())) return M(a.coef() * b.coef(), b.vars);
    std::vector<MonVariable> vs = a.vars;
    vs.insert(vs.end(), b.vars.begin(), b.vars.end());
    // The joined variables are brought into order so that x·y and y·x get the same list, which
    // addLists needs in order to merge them. A power is a repeated variable, so x squared has the
    // list [x, x].
    return M(a.coef() * b.coef(), ordering(vs));
}

Monomial negate(const Monomial& m) { return M(negate(m.coef()), m.vars); }

Polynomial operator+(const Polynomial& a, const Polynomial& b) { return P(addLists(a.monomials, b.monomials)); }
Polynomial operator*(const Polynomial& a, const Polynomial& b) { return P(multLists(a.monomials, b.monomials)); }

Polynomial negate(const Polynomial& p) {
    Ms out;
    out.reserve(p.monomials.size());
    for (const auto& m : p.monomials) out.push_back(negate(m));
    return P(std::move(out));
}

// Folds from the right. The grouping influences the order in which addLists leaves the monomials,
// and equality sees that order. No polynomials give the empty one.
Polynomial sumPolys(const std::vector<Polynomial>& ps) {
    if (ps.empty()) return P({});
    Polynomial acc = ps.back();
    for (std::size_t k = ps.size() - 1; k-- > 0;) acc = ps[k] + acc;
    return acc;
}

// The empty product is the constant 1. Factors are grouped from the right and keep their sequence.
Polynomial multPolys(const std::vector<Polynomial>& ps) {
    if (ps.empty()) return cPolInt(1);
    Polynomial acc = ps.back();
    for (std::size_t k = ps.size() - 1; k-- > 0;) acc = ps[k] * acc;
    return acc;
}

// For n = 0 this holds one null monomial, so it is not equal to the empty polynomial although both
// count as null.
Polynomial cPolInt(std::int64_t n) { return P({M(Coef::I(n))}); }

// ---------------------------------------------------------------------------------------------
// Tests and orders

bool nullCoef(const Coef& c) {
    switch (c.kind()) {
    case Coef::Kind::I:
    case Coef::Kind::Q: return c.value() == 0;
    case Coef::Kind::X: return nullPolynomial(c.poly());
    case Coef::Kind::Mx:
        return std::all_of(c.matrix().entries().begin(), c.matrix().entries().end(), [](const Coef& e) { return nullCoef(e); });
    }
    return false;
}

bool unitCoef(const Coef& c) {
    switch (c.kind()) {
    case Coef::Kind::I: return c.value() == 1;
    // Fractions are not reduced, so 4/4 must be recognised as one by comparing numerator and
    // denominator.
    case Coef::Kind::Q: return c.value() == c.den();
    case Coef::Kind::X: return nullPolynomial(c.poly());
    case Coef::Kind::Mx: return false;
    }
    return false;
}

bool posCoef(const Coef& c) {
    switch (c.kind()) {
    case Coef::Kind::I:
    case Coef::Kind::Q: return c.value() > 0;
    // The sign of an open coefficient is unknown; answering true makes show join it with a plus
    // sign.
    case Coef::Kind::X: return true;
    case Coef::Kind::Mx:
        return std::any_of(c.matrix().entries().begin(), c.matrix().entries().end(), [](const Coef& e) { return !nullCoef(e); });
    }
    return false;
}

bool undefCoef(const Coef& c) {
    switch (c.kind()) {
    case Coef::Kind::I:
    case Coef::Kind::Q: return false;
    case Coef::Kind::X: return true;
    case Coef::Kind::Mx:
        return std::all_of(c.matrix().entries().begin(), c.matrix().entries().end(), [](const Coef& e) { return undefCoef(e); });
    }
    return false;
}

// The empty polynomial counts as null, as does one whose monomials all have null coefficients.
bool nullPolynomial(const Polynomial& p) {
    return std::all_of(p.monomials.begin(), p.monomials.end(), [](const Monomial& m) { return nullCoef(m.coef()); });
}

// Asks for at least as many variables and a list that compares no greater. The lists [x] and [x,
// y] satisfy this in neither direction.
bool monomialLeq(const Monomial& a, const Monomial& b) {
    return a.vars.size() >= b.vars.size() && a.vars <= b.vars;
}

// Coefficients matter only for equivalence. With equal variables but different coefficients, as in
// 2x and 3x, the answer is less in both directions, so callers must not assume an antisymmetric
// order.
std::weak_ordering monomialCompare(const Monomial& a, const Monomial& b) {
    if (a == b) return std::weak_ordering::equivalent;
    return monomialLeq(a, b) ? std::weak_ordering::less : std::weak_ordering::greater;
}

// ---------------------------------------------------------------------------------------------
// Text forms

std::string show(const MonVariable& v) {
    std::string s;
    if (v.indices) {
        s = "i";
        for (auto k : *v.indices) s += "_" + std::to_string(k);
        s += "_c_" + v.name;
    } else {
        s = v.name;
    }
    if (v.position) s = "m_" + std::to_string(v.position->first) + "_" + std::to_string(v.position->second) + "_" + s;
    return s;
}

std::string show(const Coef& c) {
    switch (c.kind()) {
    case Coef::Kind::I: return std::to_string(c.value());
    case Coef::Kind::Q:
        // A zero numerator prints as 0 and denominator 1 is left out; other fractions print
        // unreduced, such as 2/4.
        if (c.value() == 0) return "0";
        if (c.den() == 1) return std::to_string(c.value());
        return std::to_string(c.value()) + "/" + std::to_string(c.den());
    case Coef::Kind::X: return "(" + show(c.poly()) + ")";
    case Coef::Kind::Mx: return showMatrix([](const Coef& e) { return show(e); }, c.matrix());
    }
    return "";
}

std::string show(const Monomial& m) {
    // A constant prints its coefficient even when it is 1; the shortcut for unit coefficients
    // applies only when variables follow.
    if (m.vars.empty()) return show(m.coef());
    std::string vars;
    for (std::size_t k = 0; k < m.vars.size(); ++k) vars += (k ? "." : "") + show(m.vars[k]);
    if (unitCoef(m.coef())) return vars;
    return show(m.coef()) + "." + vars;
}

std::string show(const Polynomial& p) {
    const auto& ms = p.monomials;
    // Only the leading null monomials are cut before sorting. Others can still end up in front
    // after the sort, which is why the loop skips nulls until it has printed something.
    auto firstNonNull = std::find_if(ms.begin(), ms.end(), [](const Monomial& m) { return !nullCoef(m.coef()); });
    if (firstNonNull == ms.end()) return "0";
    const Ms sorted = orderingBy([](const Monomial& a, const Monomial& b) { return monomialLeq(a, b); }, Ms(firstNonNull, ms.end()));
    std::string s;
    bool first = true;
    for (const auto& m : sorted) {
        if (first) {
            if (nullCoef(m.coef())) continue;
            s = show(m);
            first = false;
        } else if (posCoef(m.coef())) {
            s += " + " + show(m);
        } else if (!nullCoef(m.coef())) {
            // A negative coefficient brings its own minus sign, so only a space is added: 2x
            // followed by -3y prints as 2.x -3.y.
            s += " " + show(m);
        }
    }
    return s;
}

std::string showList(const std::vector<Polynomial>& ps) {
    std::string s = "[";
    for (std::size_t k = 0; k < ps.size(); ++k) s += (k ? "," : "") + show(ps[k]);
    return s + "]";
}

void showsPrec(support::ShowWriter& w, int, const Polynomial& p) { w << show(p); }

// ---------------------------------------------------------------------------------------------
// Variables, substitution, homogenisation, splitting

std::vector<MonVariable> getVarsInPoly(const Polynomial& p) {
    std::vector<MonVariable> out;
    std::set<MonVariable> seen;
    for (const auto& m : p.monomials)
        for (const auto& v : m.vars)
            if (seen.insert(v).second) out.push_back(v);
    return out;
}

VarMap varMapFromPairs(const std::vector<std::pair<MonVariable, Polynomial>>& pairs) {
    VarMap m;
    // If a variable occurs in several pairs, the last one wins.
    for (const auto& [k, v] : pairs) m.insert_or_assign(k, v);
    return m;
}

// Each occurrence of a variable contributes its image, so x·x multiplies the image by itself.
// There is no identity default: a variable without an image is fatal.
Polynomial substMonVars(const VarMap& sigma, const Monomial& m) {
    std::vector<const Polynomial*> images;
    for (const auto& v : m.vars) {
        auto it = sigma.find(v);
        if (it == sigma.end()) support::fatalRaw("Polynomials: Variable not in mapping");
        images.push_back(&it->second);
    }
    const Polynomial c = P({M(m.coef())});
    if (images.empty()) return c;
    Polynomial acc = *images.back();
    for (std::size_t k = images.size() - 1; k-- > 0;) acc = *images[k] * acc;
    return c * acc;
}

// Replaces xs[k] by the sum of t(k+1) to t(n). With three variables the images are t1 + t2 + t3,
// t2 + t3 and t3, so for non-negative t the originals are non-negative and descend in the order of
// xs. Each variable of ms must be in xs, or substMonVars fails.
Polynomial substPolyVars(const std::vector<Monomial>& ms, const std::vector<MonVariable>& xs) {
    const std::size_t n = xs.size();
    std::vector<std::pair<MonVariable, Polynomial>> pairs;
    for (std::size_t k = 0; k < n; ++k) {
        Polynomial image = P({M(Coef::I(1), {VM("t" + std::to_string(n))})});
        for (std::size_t j = n - 1; j > k; --j) image = P({M(Coef::I(1), {VM("t" + std::to_string(j))})}) + image;
        pairs.emplace_back(xs[k], std::move(image));
    }
    const VarMap sigma = varMapFromPairs(pairs);
    if (ms.empty()) return P({});
    Polynomial acc = substMonVars(sigma, ms.back());
    for (std::size_t k = ms.size() - 1; k-- > 0;) acc = substMonVars(sigma, ms[k]) + acc;
    return acc;
}

// Pads each monomial with z0 up to the highest degree, the length of the longest variable list:
// x·y + x + 3 becomes x·y + x·z0 + 3·z0·z0. Coefficients are shared, not copied.
Polynomial homogenization(const Polynomial& p) {
    std::size_t d = 0;
    for (const auto& m : p.monomials) d = std::max(d, m.vars.size());
    Ms out;
    out.reserve(p.monomials.size());
    for (const auto& m : p.monomials) {
        std::vector<MonVariable> vs = m.vars;
        if (vs.size() == d) {
            out.push_back(m);
            continue;
        }
        vs.resize(d, VM("z0"));
        out.push_back(Monomial{m.coefPtr, std::move(vs)});
    }
    return P(std::move(out));
}

namespace {
using Order = std::vector<MonVariable>;

// Here d holds the elements before ys[from], latest first. For each order of d, the current
// element is inserted at every place except the last, and the untouched tail follows. Putting it
// last would repeat an order that is produced elsewhere.
std::vector<Order> restOrderings(const Order& ys, std::size_t from, const Order& d) {
    std::vector<Order> out;
    if (from == ys.size()) return out;
    const MonVariable& y = ys[from];
    for (const Order& q : orderings(d))
        for (std::size_t k = 0; k < q.size(); ++k) {
            Order o(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(k));
            o.push_back(y);
            o.insert(o.end(), q.begin() + static_cast<std::ptrdiff_t>(k), q.end());
            o.insert(o.end(), ys.begin() + static_cast<std::ptrdiff_t>(from) + 1, ys.end());
            out.push_back(std::move(o));
        }
    Order d2{y};
    d2.insert(d2.end(), d.begin(), d.end());
    std::vector<Order> more = restOrderings(ys, from + 1, d2);
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    return out;
}
}  // namespace

// Lists the permutations, the given order first: [1, 2, 3] is followed by [2, 1, 3], [3, 2, 1],
// [2, 3, 1], [3, 1, 2] and [1, 3, 2]. The mutual recursion ends because d is always shorter than
// xs. An empty list has one order, the empty one.
std::vector<std::vector<MonVariable>> orderings(const std::vector<MonVariable>& xs) {
    std::vector<Order> out{xs};
    std::vector<Order> more = restOrderings(xs, 0, {});
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    return out;
}

std::optional<std::vector<Polynomial>> splitQuantitities(const Polynomial& p) {
    std::set<MonVariable> vs;
    for (const auto& m : p.monomials) vs.insert(m.vars.begin(), m.vars.end());
    // There is one result per order, so n variables give n! polynomials; the limit stops this
    // before any is built. A constant polynomial still yields one result.
    if (vs.size() > maxSplitVariables) return std::nullopt;
    std::vector<Polynomial> out;
    for (const auto& o : orderings({vs.begin(), vs.end()})) out.push_back(substPolyVars(p.monomials, o));
    return out;
}

}  // namespace constraint::rp
