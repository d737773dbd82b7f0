// From nonlinear formulas to linear ones. Every product of non-constant factors is first named by a
// fresh variable v, with the defining equation v = product. The equations (and any atom that still
// holds an integer quotient) are read as polynomials: sums and numeric factors are taken apart
// exactly, products of sums are multiplied out unless that is cheap to avoid (one compound factor
// beside variables of small declared ranges is named by a fresh variable instead) or would grow
// too large. Each monomial of two or more occurrences becomes the fresh variable of that monomial.

#include "sindral/Nonlinear/SolverNIA.hpp"
#include "sindral/Nonlinear/NLProblem.hpp"
#include "sindral/Terms/LinearParts.hpp"
#include "sindral/Terms/StackGuard.hpp"

#include <algorithm>
#include <map>
#include <optional>

namespace sindral::nia {

namespace {

bool isComparison(int code) {
    return code == sym::Lt || code == sym::Le || code == sym::Gt || code == sym::Ge || code == sym::Eq;
}

bool isConnective(int code) {
    return code == sym::Not || code == sym::And || code == sym::Or || code == sym::Implies || code == sym::Iff ||
           code == sym::Xor || code == sym::IfThenElse;
}

// The exact value of a ground arithmetic term; products and sums of any arity. The values of the
// children come from child(term, value), which the linearisation answers from its memo.
template <typename Child>
bool evaluate(const TermsDB& db, Term t, mpq_class& out, Child&& child) {
    int code = db.codeTopSymbol(t);
    int n = db.arity(t);
    if (n == 0) {
        const std::string& name = db.topSymbol(t);
        if (TermsDB::isNumeral(name)) return out.set_str(name, 10) == 0;
        if (TermsDB::isRational(name)) {
            size_t p = name.find('.');
            std::string digits = name.substr(0, p) + name.substr(p + 1);
            mpz_class den = 1;
            for (size_t i = p + 1; i < name.size(); ++i) den *= 10;
            out = mpq_class(mpz_class(digits.empty() ? "0" : digits, 10), den);
            out.canonicalize();
            return true;
        }
        return false;
    }
    mpq_class a;
    switch (code) {
        case sym::Plus: case sym::Times:
            out = code == sym::Plus ? 0 : 1;
            for (int i = 0; i < n; ++i) {
                if (!child(db.ithChild(t, i), a)) return false;
                if (code == sym::Plus) out += a;
                else out *= a;
            }
            return true;
        case sym::Minus:
            if (!child(db.ithChild(t, 0), out)) return false;
            if (n == 1) { out = -out; return true; }
            for (int i = 1; i < n; ++i) {
                if (!child(db.ithChild(t, i), a)) return false;
                out -= a;
            }
            return true;
        case sym::UMinus:
            if (!child(db.ithChild(t, 0), out)) return false;
            out = -out;
            return true;
        case sym::Div:
            if (!child(db.ithChild(t, 0), out)) return false;
            for (int i = 1; i < n; ++i) {
                if (!child(db.ithChild(t, i), a) || a == 0) return false;
                out /= a;
            }
            return true;
        default:
            return false;
    }
}

// Whether evaluate asks for the values of the children of a term of this top symbol.
bool readsChildValues(int code) {
    return code == sym::Plus || code == sym::Times || code == sym::Minus || code == sym::UMinus || code == sym::Div;
}

}  // namespace

// The passes below walk terms that may share their parts (a let, a remainder's dividend written
// twice): each keeps a memo by term, so a term is worked out once however often it occurs.

bool SolverNIA::numericValue(Term t, mpq_class& out) {
    // Children first, on a stack of its own: a ground term may be nested as deep as the input.
    std::vector<Term> pending{t};
    while (!pending.empty()) {
        Term u = pending.back();
        if (numbers_.count(u) != 0) {
            pending.pop_back();
            continue;
        }
        // The first child whose value evaluate will ask for and that has none yet; the children
        // after one without a value are never asked for.
        Term next;
        if (db.arity(u) > 0 && readsChildValues(db.codeTopSymbol(u)))
            for (int i = 0; i < db.arity(u); ++i) {
                auto it = numbers_.find(db.ithChild(u, i));
                if (it == numbers_.end()) {
                    next = db.ithChild(u, i);
                    break;
                }
                if (!it->second) break;
            }
        if (!next.isNull()) {
            pending.push_back(next);
            continue;
        }
        timeCheck_.step();
        mpq_class v;
        bool known = evaluate(db, u, v, [this](Term c, mpq_class& o) {
            const std::optional<mpq_class>& value = numbers_.at(c);
            if (value) o = *value;
            return value.has_value();
        });
        numbers_.emplace(u, known ? std::optional<mpq_class>(v) : std::nullopt);
        pending.pop_back();
    }
    const std::optional<mpq_class>& value = numbers_.at(t);
    if (value) out = *value;
    return value.has_value();
}

// Some product of two non-constant factors, or an integer quotient (div), inside t. The linear
// logics send checks with such a quotient here too.
// Children in order up to the first that has one, on a stack of its own: each open term with the
// index of its next child and whether one was found.
bool SolverNIA::hasProduct(Term top) {
    if (auto it = products_.find(top); it != products_.end()) return it->second;
    struct Frame { Term t; int next; bool found; };
    std::vector<Frame> stack;
    mpq_class q;
    auto open = [&](Term t) {
        timeCheck_.step();
        bool found = db.codeTopSymbol(t) == sym::IntDiv || db.codeTopSymbol(t) == sym::IntModByZero;
        if (!found && db.codeTopSymbol(t) == sym::Times) {
            int nonConstant = 0;
            for (int i = 0; i < db.arity(t); ++i) nonConstant += numericValue(db.ithChild(t, i), q) ? 0 : 1;
            found = nonConstant >= 2;
        }
        stack.push_back({t, 0, found});
    };
    open(top);
    bool found = false;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next < db.arity(f.t) && !f.found) {
            Term c = db.ithChild(f.t, f.next++);
            if (auto it = products_.find(c); it != products_.end()) f.found = it->second;
            else open(c);
            continue;
        }
        found = f.found;
        products_.emplace(f.t, found);
        stack.pop_back();
        if (!stack.empty()) stack.back().found = found;
    }
    return found;
}

bool SolverNIA::BOUNDED(Term x) const {
    auto it = domains_.find(x);
    return it != domains_.end() && it->second.hasLowerBound && it->second.hasUpperBound;
}

bool SolverNIA::tooBIGToAbstract(Term x) const {
    auto it = domains_.find(x);
    return it == domains_.end() || it->second.boundSize < 0 ||
           it->second.boundSize >= MAXSIZEBIGDOMAINTOABSTRACTINDISTRIBUTION;
}

// 0 for numbers and integer variables of a small declared range, 2 for other variables, the sum
// over the factors of a product, 1 for any other compound term; capped at 2, since a product asks
// only whether the sum over its factors is 1. Each term is counted once (a product nested n deep
// asked at every level would otherwise cost n * n), children first on a stack of its own.
int SolverNIA::countabs(Term t) {
    std::vector<Term> pending{t};
    mpq_class q;
    while (!pending.empty()) {
        Term u = pending.back();
        if (abstractionCounts_.count(u) != 0) {
            pending.pop_back();
            continue;
        }
        timeCheck_.step();
        int count = 1;
        if (numericValue(u, q)) count = 0;
        else if (db.arity(u) == 0) count = db.sortOfTerm(u) == sort::Int && BOUNDED(u) && !tooBIGToAbstract(u) ? 0 : 2;
        else if (db.codeTopSymbol(u) == sym::Times) {
            count = 0;
            bool ready = true;
            for (int i = 0; i < db.arity(u); ++i) {
                auto it = abstractionCounts_.find(db.ithChild(u, i));
                if (it == abstractionCounts_.end()) {
                    pending.push_back(db.ithChild(u, i));
                    ready = false;
                } else {
                    count = std::min(2, count + it->second);
                }
            }
            if (!ready) continue;
        }
        abstractionCounts_.emplace(u, count);
        pending.pop_back();
    }
    return abstractionCounts_.at(t);
}

Term SolverNIA::addmonomial(const Factors& m, std::string_view prefix) {
    auto it = nonLinearAbstractions_.find(m);
    if (it != nonLinearAbstractions_.end()) return it->second;
    int reals = 0;
    for (Term t : m) reals += db.sortOfTerm(t) == sort::Real ? 1 : 0;
    if (reals >= 2) realProduct_ = true;
    Term v = db.addVar(prefix, reals > 0 ? sort::Real : sort::Int);
    nonLinearAbstractions_.emplace(m, v);
    return v;
}

Term SolverNIA::linearTerm(const Polynomial& p) {
    timeCheck_.step(p.size());
    std::vector<Term> summands;
    Term constant;
    for (const auto& [m, c] : p) {
        if (m.empty()) {
            constant = db.addNum(c);
            continue;
        }
        Term v = m.size() == 1 ? m[0] : addmonomial(m, "niavar");
        summands.push_back(c == 1 ? v : db.addTimes(db.addNum(c), v));
    }
    if (constant != NOTERM) summands.push_back(constant);
    if (summands.empty()) return db.addNum(0);
    if (summands.size() == 1) return summands[0];
    return db.addPlus(summands);
}

// A compound term named by a fresh variable, tied to it by an equation added to the problem.
Term SolverNIA::abstractCompound(Term u) {
    auto it = abstractionOf_.find(u);
    if (it != abstractionOf_.end()) return it->second;
    Term named = u;
    int code = db.codeTopSymbol(u);
    // An integer quotient is named by its own variable, tied to its operands.
    if (code == sym::IntDiv) return integerQuotient(u);
    if (code == sym::IntModByZero) return remainderByZero(u);
    int sortCode = db.sortOfTerm(u) == sort::Real ? sort::Real : sort::Int;
    Term v = db.addVar("niavar", sortCode);
    if (code == sym::Ite) {
        Polynomial a = toPolynomial(db.ithChild(u, 1)), b = toPolynomial(db.ithChild(u, 2));
        named = db.addIteTerm(transFormula1(db.ithChild(u, 0)), linearTerm(a), linearTerm(b));
        // A choice between two integers declares its range: such variables (coefficients chosen
        // by a Boolean, as termination provers write them) are the cheapest to split.
        if (sortCode == sort::Int && isConstant(a) && isConstant(b)) {
            mpq_class ka = a.empty() ? mpq_class(0) : a.begin()->second, kb = b.empty() ? mpq_class(0) : b.begin()->second;
            Domain& d = domains_[v];
            d.hasLowerBound = d.hasUpperBound = true;
            mpz_fdiv_q(d.lowerBound.get_mpz_t(), mpq_class(std::min(ka, kb)).get_num_mpz_t(),
                       mpq_class(std::min(ka, kb)).get_den_mpz_t());
            mpz_cdiv_q(d.upperBound.get_mpz_t(), mpq_class(std::max(ka, kb)).get_num_mpz_t(),
                       mpq_class(std::max(ka, kb)).get_den_mpz_t());
            d.boundSize = d.upperBound - d.lowerBound + 1;
        }
    } else if (code == sym::Plus || code == sym::Minus || code == sym::UMinus || code == sym::Times) {
        named = linearTerm(toPolynomial(u));
    } else if (code == sym::IntDiv) {
        named = linearTerm(toPolynomial(u));
    } else if (code == sym::Div) {
        // A quotient by a non-constant stays a quotient of linear terms, which no solver here reads.
        std::vector<Term> children;
        for (int i = 0; i < db.arity(u); ++i) children.push_back(linearTerm(toPolynomial(db.ithChild(u, i))));
        named = db.addTerm(code, children);
    }
    abstractionOf_[u] = v;
    linearAbstractions_[v] = named;
    return v;
}

Polynomial SolverNIA::toPolynomial(Term t) {
    if (auto it = polynomials_.find(t); it != polynomials_.end()) {
        timeCheck_.step(it->second.size());   // A copy.
        return it->second;
    }
    Polynomial p = toPolynomialOnce(t);
    polynomials_.emplace(t, p);
    return p;
}

// The terms of the formulas held by more than one term (or twice by one, or by a term and the list
// of formulas) are marked: only their polynomials need remembering. A part held once is worked out
// once, by the one term that holds it.
void SolverNIA::countUses(const std::vector<Term>& roots) {
    uses_.assign(db.lastId() + 1, 0);
    std::vector<bool> expanded(db.lastId() + 1, false);
    for (Term r : roots)
        if (uses_[r.id()] < 2) ++uses_[r.id()];
    std::vector<Term> pending(roots);
    while (!pending.empty()) {
        Term u = pending.back();
        pending.pop_back();
        if (expanded[u.id()]) continue;
        expanded[u.id()] = true;
        timeCheck_.step();
        for (int i = 0; i < db.arity(u); ++i) {
            Term c = db.ithChild(u, i);
            if (uses_[c.id()] < 2) ++uses_[c.id()];
            if (!expanded[c.id()]) pending.push_back(c);
        }
    }
}

bool SolverNIA::heldOnce(Term c) const {
    return c.id() < uses_.size() && uses_[c.id()] == 1;
}

// The polynomial of a child of the term being worked out. A child held by no other term is asked
// for once and is not remembered (a sum or product nested n deep would keep n polynomials of 1 to n
// parts), unless working it out named a part by a fresh variable, which must not happen twice.
Polynomial SolverNIA::childPolynomial(Term c) {
    if (!heldOnce(c) || polynomials_.count(c) != 0) return toPolynomial(c);
    std::size_t names = namesMade_;
    Polynomial p = toPolynomialOnce(c);
    if (namesMade_ != names) polynomials_.emplace(c, p);
    return p;
}

namespace {
// sign[0] * parts[0] + sign[1] * parts[1] + ...: added into the largest part, so that a sum
// nested deep copies each monomial once, not once per level above it.
Polynomial sumOf(std::vector<Polynomial>& parts, const std::vector<int>& signs) {
    std::size_t largest = 0;
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (parts[i].size() > parts[largest].size()) largest = i;
    Polynomial p = std::move(parts[largest]);
    if (signs[largest] < 0)
        for (auto& [m, c] : p) c = -c;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (i != largest) addTo(p, parts[i], signs[i]);
    return p;
}
}  // namespace

Polynomial SolverNIA::toPolynomialOnce(Term t) {
    // The naming of compound parts and the polynomials call each other: each level asks for room.
    guardStack();
    mpq_class q;
    if (numericValue(t, q)) return q == 0 ? Polynomial{} : Polynomial{{Factors{}, q}};
    int n = db.arity(t);
    if (n == 0) return Polynomial{{Factors{t}, mpq_class(1)}};
    Polynomial p;
    int code = db.codeTopSymbol(t);
    switch (code) {
        case sym::Plus: case sym::Minus: case sym::UMinus:
            return sumPolynomial(t);
        case sym::IntDiv:
            return Polynomial{{Factors{integerQuotient(t)}, 1}};
        case sym::IntModByZero:
            return Polynomial{{Factors{remainderByZero(t)}, 1}};
        case sym::Div: {
            mpq_class d = 1, a;
            for (int i = 1; i < n; ++i) {
                if (!numericValue(db.ithChild(t, i), a) || a == 0) return Polynomial{{Factors{abstractCompound(t)}, 1}};
                d *= a;
            }
            addTo(p, childPolynomial(db.ithChild(t, 0)), 1 / d);
            return p;
        }
        case sym::Times:
            return productPolynomial(t);
        case sym::Ite:
            return Polynomial{{Factors{abstractCompound(t)}, 1}};
        default:
            // Nothing else is arithmetic the linear solver reads: the term stays a variable of its own.
            return Polynomial{{Factors{abstractCompound(t)}, 1}};
    }
}

// A sum, with the sums nested in it that no other term holds, worked out on a stack of its own
// (sums may be nested as deep as the input). Each frame gathers the parts of one sum in order, as
// the sum itself would, one frame for each nested sum that childPolynomial would work out anew;
// a nested sum's polynomial is remembered where childPolynomial would remember it.
Polynomial SolverNIA::sumPolynomial(Term top) {
    struct Frame {
        Term                    t;
        int                     next = 0;
        std::size_t             names = 0;     // namesMade_ when the frame began.
        std::vector<Polynomial> parts;
        std::vector<int>        signs;
    };
    auto isSum = [](int code) { return code == sym::Plus || code == sym::Minus || code == sym::UMinus; };
    std::vector<Frame> frames;
    frames.push_back({top, 0, namesMade_, {}, {}});
    mpq_class q;
    while (true) {
        timeCheck_.step();
        Frame& f = frames.back();
        const int code = db.codeTopSymbol(f.t), n = db.arity(f.t);
        if (f.next < n) {
            Term c = db.ithChild(f.t, f.next);
            f.signs.push_back(code == sym::Plus || (code == sym::Minus && f.next == 0 && n > 1) ? 1 : -1);
            ++f.next;
            if (db.arity(c) > 0 && isSum(db.codeTopSymbol(c)) && heldOnce(c) && polynomials_.count(c) == 0 &&
                !numericValue(c, q)) {
                frames.push_back({c, 0, namesMade_, {}, {}});
                continue;
            }
            f.parts.push_back(childPolynomial(c));
            continue;
        }
        for (const Polynomial& part : f.parts) timeCheck_.step(part.size());
        Polynomial p = sumOf(f.parts, f.signs);
        if (frames.size() == 1) return p;
        if (namesMade_ != f.names) polynomials_.emplace(f.t, p);
        frames.pop_back();
        frames.back().parts.push_back(std::move(p));
    }
}

namespace {
// A monomial as its coefficient and the number of occurrences of each variable.
struct CountedMonomial {
    mpq_class                    coefficient;
    std::map<Term, std::size_t>  occurrences;
};

CountedMonomial counted(const Polynomial& p) {
    CountedMonomial m{p.begin()->second, {}};
    for (Term x : p.begin()->first) ++m.occurrences[x];
    return m;
}

Polynomial written(const CountedMonomial& m) {
    Factors f;
    for (const auto& [x, k] : m.occurrences) f.insert(f.end(), k, x);
    return Polynomial{{std::move(f), m.coefficient}};
}

// A factor of a product: a polynomial, or the monomial of a nested product kept counted.
struct ProductFactor {
    Polynomial                     polynomial;
    std::optional<CountedMonomial> monomial;
};
}  // namespace

// A product, with the products nested in it that no other term holds, worked out on a stack of its
// own (products may be nested as deep as the input). Each frame works out the factors of one
// product in order, as the product itself would, one frame for each nested product. Where a nested
// product is a single monomial it reaches the product around it counted (each variable with its
// number of occurrences); while every factor is a single monomial, nothing is named and the product
// is that monomial, so a product nested n deep costs about n steps instead of polynomials of 1 to n
// occurrences at every level.
Polynomial SolverNIA::productPolynomial(Term top) {
    struct Frame {
        Term                       t;
        int                        next = 0;
        int                        count = 0;      // countabs summed over the factors.
        std::size_t                names = 0;      // namesMade_ when the frame began.
        std::vector<ProductFactor> factors;
    };
    auto open = [this](Term t) {
        Frame f{t};
        for (int i = 0; i < db.arity(t); ++i) f.count += countabs(db.ithChild(t, i));
        f.names = namesMade_;
        return f;
    };
    std::vector<Frame> frames;
    frames.push_back(open(top));
    mpq_class q;
    while (true) {
        timeCheck_.step();
        Frame& f = frames.back();
        if (f.next < db.arity(f.t)) {
            Term c = db.ithChild(f.t, f.next);
            int code = db.codeTopSymbol(c);
            // One compound factor beside numbers and small-range variables: named, not multiplied out.
            if (f.count == 1 && db.arity(c) > 0 && code != sym::Times && !numericValue(c, q)) {
                f.factors.push_back({Polynomial{{Factors{abstractCompound(c)}, 1}}, std::nullopt});
            } else if (code == sym::Times && heldOnce(c) && polynomials_.count(c) == 0 && !numericValue(c, q)) {
                frames.push_back(open(c));
                continue;
            } else {
                f.factors.push_back({childPolynomial(c), std::nullopt});
            }
            ++f.next;
            continue;
        }
        // Every factor worked out: the product of this frame.
        bool nested = false, monomials = true;
        for (const ProductFactor& x : f.factors) {
            nested = nested || x.monomial.has_value();
            monomials = monomials && (x.monomial || x.polynomial.size() == 1);
        }
        ProductFactor result;
        if (nested && monomials) {
            std::size_t largest = 0;
            for (std::size_t i = 0; i < f.factors.size(); ++i)
                if (f.factors[i].monomial && (!f.factors[largest].monomial ||
                                              f.factors[i].monomial->occurrences.size() >
                                                  f.factors[largest].monomial->occurrences.size()))
                    largest = i;
            CountedMonomial m = std::move(*f.factors[largest].monomial);
            for (std::size_t i = 0; i < f.factors.size(); ++i) {
                if (i == largest) continue;
                const ProductFactor& x = f.factors[i];
                if (x.monomial) {
                    m.coefficient *= x.monomial->coefficient;
                    for (const auto& [v, k] : x.monomial->occurrences) m.occurrences[v] += k;
                } else {
                    m.coefficient *= x.polynomial.begin()->second;
                    for (Term v : x.polynomial.begin()->first) ++m.occurrences[v];
                }
            }
            result.monomial = std::move(m);
        } else {
            std::vector<Polynomial> factors;
            std::vector<Term> children;
            for (ProductFactor& x : f.factors) factors.push_back(x.monomial ? written(*x.monomial) : std::move(x.polynomial));
            for (int i = 0; i < db.arity(f.t); ++i) children.push_back(db.ithChild(f.t, i));
            result.polynomial = multiply(factors, children);
        }
        if (frames.size() == 1) return result.monomial ? written(*result.monomial) : std::move(result.polynomial);
        // A nested product that named a part is remembered, as childPolynomial does.
        if (namesMade_ != f.names)
            polynomials_.emplace(f.t, result.monomial ? written(*result.monomial) : result.polynomial);
        if (!result.monomial && result.polynomial.size() == 1) result.monomial = counted(result.polynomial);
        frames.pop_back();
        frames.back().factors.push_back(std::move(result));
        ++frames.back().next;
    }
}

// Integer division (div of the integer logics, read as "/"): the quotient q of x by y is the
// integer with x = y*q + r and 0 <= r < |y|; nothing is said for y = 0.
Term SolverNIA::integerQuotient(Term t) {
    auto it = abstractionOf_.find(t);
    if (it != abstractionOf_.end()) return it->second;
    Term q = db.addVar("niavar", sort::Int);
    abstractionOf_[t] = q;
    Polynomial x = toPolynomial(db.ithChild(t, 0)), y = toPolynomial(db.ithChild(t, 1));
    for (int i = 2; i < db.arity(t); ++i) y = multiplyPolynomials(y, toPolynomial(db.ithChild(t, i)));
    // Its remainder's row holds every term of the dividend: a remainder of a remainder nested n
    // deep writes rows of 1 to n terms (n * n / 2 in all), as the tableau will hold them.
    timeCheck_.step(x.size() * y.size());
    Polynomial r = x;
    addTo(r, multiplyPolynomials(y, Polynomial{{Factors{q}, 1}}), -1);
    Term zero = db.addNum(0), rt = linearTerm(r);
    Term xt = linearTerm(x), yt = linearTerm(y);
    quotients_.push_back({xt, yt, q});
    // Division is a function also where it says nothing (by 0): equal operands, equal quotients.
    // By a number other than 0 the quotient is the only one its operands allow: tied once every
    // atom is read, where the formulas compare the dividends.
    mpq_class d = isConstant(y) && !y.empty() ? y.begin()->second : mpq_class(0);
    if (!isConstant(y) || d == 0) tieMaybeByZero(0, {x, xt, yt, q, isConstant(y)});
    if (isConstant(y)) {
        if (d == 0) return q;
        byNumber_[d].push_back({x, xt, q});
        // The remainder of a real dividend (to_int) lies below |d| without being an integer.
        Term below = db.sortOfTerm(db.ithChild(t, 0)) == sort::Real ? db.addLt(rt, db.addNum(mpq_class(abs(d))))
                                                                     : db.addLe(rt, db.addNum(mpq_class(abs(d) - 1)));
        sideConditions_.push_back(db.addAnd(db.addGe(rt, zero), below));
        return q;
    }
    Term one = db.addNum(1);
    sideConditions_.push_back(db.addOr(
        db.addEq(yt, zero),
        db.addAnd({db.addGe(rt, zero), db.addOr(db.addLe(yt, zero), db.addLe(rt, db.addMinus(yt, one))),
                   db.addOr(db.addGe(yt, zero), db.addLe(rt, db.addMinus(db.addMinus(yt), one)))})));
    return q;
}

// The remainder by 0 named by its own variable: a function of the dividend, tied to nothing else.
Term SolverNIA::remainderByZero(Term t) {
    auto it = abstractionOf_.find(t);
    if (it != abstractionOf_.end()) return it->second;
    Term r = db.addVar("niavar", sort::Int);
    abstractionOf_[t] = r;
    Polynomial x = toPolynomial(db.ithChild(t, 0));
    timeCheck_.step(x.size());
    Term xt = linearTerm(x);
    remaindersByZero_.push_back({xt, r});
    tieMaybeByZero(1, {x, xt, NOTERM, r, true});
    return r;
}

namespace {
// Whether two dividends can take the same value: not where they differ by a number other than 0,
// nor where the integer combination of integer terms that they differ by cannot reach that number.
bool canBeEqual(const TermsDB& db, const Polynomial& a, const Polynomial& b) {
    Polynomial difference = a;
    addTo(difference, b, -1);
    mpq_class constant = 0;
    mpz_class g = 0;
    bool integral = true;
    for (const auto& [m, k] : difference) {
        if (m.empty()) {
            constant = k;
            continue;
        }
        if (k.get_den() != 1) integral = false;
        for (Term v : m)
            if (db.sortOfTerm(v) != sort::Int) integral = false;
        mpz_gcd(g.get_mpz_t(), g.get_mpz_t(), k.get_num_mpz_t());
    }
    if (g == 0) return constant == 0;   // No term left: equal exactly when they are the same.
    if (!integral) return true;
    return constant.get_den() == 1 && mpz_divisible_p(constant.get_num_mpz_t(), g.get_mpz_t()) != 0;
}
}  // namespace

// x = x2 (and y = y2) -> q = q2 with every earlier quotient (remainder) of the kind that may meet
// this one: two quotients by the number 0 only where their dividends can be equal. Beyond a budget
// of ties the rest stay untied; the check of the model against the formulas still catches a model
// that gives one dividend two values.
void SolverNIA::tieMaybeByZero(int kind, MaybeByZero e) {
    for (const MaybeByZero& o : maybeByZero_[kind]) {
        if (quotientTies_ >= MAXQUOTIENTTIES) break;
        timeCheck_.step(e.byZero && o.byZero ? e.dividend.size() + o.dividend.size() : 1);
        if (e.byZero && o.byZero && !canBeEqual(db, e.dividend, o.dividend)) continue;
        std::vector<Term> tie{db.addNot(db.addEq(e.x, o.x))};
        if (kind == 0 && !(e.byZero && o.byZero)) tie.push_back(db.addNot(db.addEq(e.y, o.y)));
        tie.push_back(db.addEq(e.value, o.value));
        sideConditions_.push_back(db.addOr(tie));
        ++quotientTies_;
    }
    maybeByZero_[kind].push_back(std::move(e));
}

namespace {
// The linear part of p scaled to a first coefficient of 1: the same for every atom over the same
// difference of terms.
Polynomial normalisedLinearPart(Polynomial p) {
    p.erase(Factors{});
    if (p.empty()) return p;
    mpq_class first = p.begin()->second;
    for (auto& [m, k] : p) k /= first;
    return p;
}
}  // namespace

// k*t added to into, where t is a sum of numbers and of terms of no arity (their own variables);
// false for anything else, which is then left half read. parts remembers what each term is, for
// all the atoms read: an atom over a sum shared through lets reads each part once.
bool SolverNIA::readSum(LinearParts& parts, Term t, const mpq_class& k, Polynomial& into) {
    mpq_class constant = 0;
    bool linear = parts.add(t, k, [&](Term x, const mpq_class& c) { addTo(into, Polynomial{{Factors{x}, 1}}, c); }, constant);
    addTo(into, Polynomial{{Factors{}, constant}}, 1);
    return linear;
}

// x = x2 -> q = q2 for two quotients by the same number whose dividends can be equal and differ by
// what some atom of the formulas compares (or by nothing but a number).
void SolverNIA::tieComparedQuotients(const std::vector<WeightedFormula>& formulas) {
    bool pairs = false;
    for (const auto& [d, entries] : byNumber_) pairs = pairs || entries.size() > 1;
    if (!pairs) return;
    std::set<Polynomial> compared;
    std::set<Term> seen;
    mpq_class v;
    LinearParts parts(
        db, [this](Term t) { return isSumSymbol(db.codeTopSymbol(t)) || db.codeTopSymbol(t) == sym::Times; },
        [this, &v](Term t) {
            if (numericValue(t, v)) return LinearShape{LinearShape::Number, v, Term()};
            return LinearShape{db.arity(t) == 0 ? LinearShape::Leaf : LinearShape::Fails, 0, Term()};
        },
        [this, &v](Term t, LinearParts& known) {
            if (numericValue(t, v)) return LinearShape{LinearShape::Number, v, Term()};
            return sumOrProduct(db, t, known, LinearShape::Fails);
        },
        [this](std::size_t n) { timeCheck_.step(n); });
    std::vector<Term> stack;
    for (const auto& [f, w] : formulas) stack.push_back(f);
    while (!stack.empty()) {
        Term t = stack.back();
        stack.pop_back();
        if (db.arity(t) == 0 || !seen.insert(t).second) continue;
        timeCheck_.step();
        for (int i = 0; i < db.arity(t); ++i) stack.push_back(db.ithChild(t, i));
        if (!isComparison(db.codeTopSymbol(t)) || db.sortOfTerm(db.ithChild(t, 0)) == sort::Bool) continue;
        for (int i = 0; i + 1 < db.arity(t); ++i) {
            Polynomial difference;
            if (readSum(parts, db.ithChild(t, i), 1, difference) && readSum(parts, db.ithChild(t, i + 1), -1, difference))
                compared.insert(normalisedLinearPart(std::move(difference)));
        }
    }
    // Most pairs of many quotients are compared by nothing: the pairs looked at are bounded as the
    // ties are, so that thousands of quotients cost no quadratic work.
    size_t ties = 0, looked = 0;
    for (const auto& [d, entries] : byNumber_)
        for (size_t a = 0; a < entries.size(); ++a)
            for (size_t b = a + 1; b < entries.size(); ++b) {
                if (ties >= MAXQUOTIENTTIESBYNUMBER || ++looked > MAXQUOTIENTPAIRSBYNUMBER) return;
                timeCheck_.step(entries[a].dividend.size() + entries[b].dividend.size());
                Polynomial difference = entries[a].dividend;
                addTo(difference, entries[b].dividend, -1);
                difference = normalisedLinearPart(std::move(difference));
                if (!difference.empty() && compared.count(difference) == 0) continue;
                if (!canBeEqual(db, entries[a].dividend, entries[b].dividend)) continue;
                sideConditions_.push_back(db.addOr(db.addNot(db.addEq(entries[a].x, entries[b].x)),
                                                   db.addEq(entries[a].value, entries[b].value)));
                ++ties;
            }
}

// The product of the factors, multiplied out while the result stays small; a factor (or the
// product so far) that would make it too large is named by a fresh variable first.
Polynomial SolverNIA::multiply(const std::vector<Polynomial>& factors, const std::vector<Term>&) {
    Polynomial r{{Factors{}, 1}};
    auto name = [&](const Polynomial& p) {
        Term v;
        // The sort is Real when a real variable or a fraction occurs.
        bool real = false;
        for (const auto& [m, c] : p) {
            if (c.get_den() != 1) real = true;
            for (Term x : m) real = real || db.sortOfTerm(x) == sort::Real;
        }
        v = db.addVar("niavar", real ? sort::Real : sort::Int);
        ++namesMade_;
        linearAbstractions_[v] = linearTerm(p);
        return Polynomial{{Factors{v}, 1}};
    };
    for (Polynomial f : factors) {
        if (f.empty()) return Polynomial{};
        if (r.size() * f.size() > static_cast<size_t>(MAXEXPANDEDMONOMIALS)) {
            if (f.size() > 1) f = name(f);
            if (r.size() * f.size() > static_cast<size_t>(MAXEXPANDEDMONOMIALS)) r = name(r);
        }
        timeCheck_.step(r.size() * f.size());
        r = multiplyPolynomials(r, f);
    }
    return r;
}

Term SolverNIA::linearisedAtom(Term atom) {
    int code = db.codeTopSymbol(atom);
    if (code == sym::Eq && db.arity(atom) > 2) {
        std::vector<Term> parts;
        for (int i = 0; i + 1 < db.arity(atom); ++i)
            parts.push_back(linearisedAtom(db.addEq(db.ithChild(atom, i), db.ithChild(atom, i + 1))));
        return db.addAnd(parts);
    }
    Polynomial p = toPolynomial(db.ithChild(atom, 0));
    addTo(p, toPolynomial(db.ithChild(atom, 1)), -1);
    mpq_class k = 0;
    if (auto it = p.find(Factors{}); it != p.end()) {
        k = -it->second;
        p.erase(it);
    }
    if (p.empty()) {
        bool holds = code == sym::Lt ? 0 < k : code == sym::Le ? 0 <= k : code == sym::Gt ? 0 > k
                   : code == sym::Ge ? 0 >= k : k == 0;
        return holds ? db.addTrue() : db.addFalse();
    }
    return db.addTerm(code, linearTerm(p), db.addNum(k));
}

// A term rebuilt children first, on a stack of its own: each open term with the index of its next
// child, the rebuilt children waiting on one shared stack. known gives a term's result without
// entering it (a leaf, one remembered); leaf one that is not entered either (false: entered);
// node the result of an entered term from its rebuilt children.
template <class Known, class Leaf, class Node>
Term SolverNIA::rebuildDeep(Term top, Known&& known, Leaf&& leaf, Node&& node) {
    Term r;
    if (known(top, r)) return r;
    std::vector<std::pair<Term, int>> stack;
    std::vector<Term> built;
    auto enter = [&](Term t) {
        Term done;
        if (leaf(t, done)) built.push_back(done);
        else stack.emplace_back(t, 0);
    };
    enter(top);
    while (!stack.empty()) {
        auto& [t, next] = stack.back();
        if (next < db.arity(t)) {
            Term c = db.ithChild(t, next++), k;
            if (known(c, k)) built.push_back(k);
            else enter(c);
            continue;
        }
        const Term done = t;
        stack.pop_back();
        const std::size_t first = built.size() - std::size_t(db.arity(done));
        std::vector<Term> children(built.begin() + std::ptrdiff_t(first), built.end());
        built.resize(first);
        built.push_back(node(done, std::move(children)));
    }
    return built.back();
}

// The formula with every product of two or more non-numeric factors replaced by a fresh variable
// (the same product, the same variable); the product itself is not entered.
Term SolverNIA::genLinFormula(Term top) {
    auto known = [this](Term t, Term& r) {
        if (db.arity(t) == 0) return r = t, true;
        auto it = linearised_.find(t);
        return it != linearised_.end() ? (r = it->second, true) : false;
    };
    auto product = [this](Term t, Term& r) {
        timeCheck_.step();
        if (db.codeTopSymbol(t) != sym::Times) return false;
        int nonNumeric = 0;
        mpq_class q;
        for (int i = 0; i < db.arity(t); ++i) nonNumeric += numericValue(db.ithChild(t, i), q) ? 0 : 1;
        if (nonNumeric < 2) return false;
        if (auto it = abstractionOf_.find(t); it != abstractionOf_.end()) {
            r = it->second;
        } else {
            r = db.addVar("niavar", db.sortOfTerm(t) == sort::Real ? sort::Real : sort::Int);
            abstractionOf_[t] = r;
            initialAbstractions_[r] = t;
        }
        linearised_.emplace(t, r);
        return true;
    };
    auto node = [this](Term t, std::vector<Term> children) {
        bool changed = false;
        for (int i = 0; i < db.arity(t); ++i) changed = changed || children[std::size_t(i)] != db.ithChild(t, i);
        Term r = changed ? db.addTerm(db.codeTopSymbol(t), children) : t;
        linearised_.emplace(t, r);
        return r;
    };
    return rebuildDeep(top, known, product, node);
}

// The formula with each atom that holds a product linearised. The connectives are rebuilt; an
// atom is a leaf of this walk, though linearising it may ask for the formula of a choice inside.
Term SolverNIA::transFormula1(Term top) {
    auto known = [this](Term t, Term& r) {
        if (db.arity(t) == 0) return r = t, true;
        auto it = translated_.find(t);
        return it != translated_.end() ? (r = it->second, true) : false;
    };
    auto atom = [this](Term t, Term& r) {
        timeCheck_.step();
        int code = db.codeTopSymbol(t);
        bool booleanEq = code == sym::Eq && db.sortOfTerm(db.ithChild(t, 0)) == sort::Bool;
        if (isConnective(code) || booleanEq) return false;
        r = isComparison(code) && hasProduct(t) ? linearisedAtom(t) : t;
        translated_.emplace(t, r);
        return true;
    };
    auto node = [this](Term t, std::vector<Term> children) {
        Term r = db.addTerm(db.codeTopSymbol(t), children);
        translated_.emplace(t, r);
        return r;
    };
    return rebuildDeep(top, known, atom, node);
}

SolverNIA::Outcome SolverNIA::transFormula(const std::vector<WeightedFormula>& in, std::vector<WeightedFormula>& out,
                                           std::vector<Term>& caseClauses, BoundLiterals& up, BoundLiterals& low,
                                           std::vector<Term>& additional, const std::function<bool()>& outOfTime) {
    // The memos and the time check serve this linearisation only: they go at its end. Where the
    // time ran out they are left to go with the object: freeing what a long linearisation built
    // takes a good part of the time it took to build, and the answer is due now.
    struct Forget {
        SolverNIA& s;
        bool keep = false;
        ~Forget() {
            s.timeCheck_ = {};
            if (keep) return;
            s.linearised_ = {};
            s.translated_ = {};
            s.polynomials_ = {};
            s.numbers_ = {};
            s.products_ = {};
            s.abstractionCounts_ = {};
            s.uses_ = {};
        }
    } forget{*this};
    timeCheck_ = TimeCheck(outOfTime);
    try {
        return linearise(in, out, caseClauses, up, low, additional);
    } catch (const LinearisationOutOfTime&) {
        forget.keep = true;
        return Outcome::OutOfTime;
    }
}

SolverNIA::Outcome SolverNIA::linearise(const std::vector<WeightedFormula>& in, std::vector<WeightedFormula>& out,
                                        std::vector<Term>& caseClauses, BoundLiterals& up, BoundLiterals& low,
                                        std::vector<Term>& additional) {
    // Every product of two or more non-numeric factors is named first; the declared bounds are
    // read from the hard formulas so named (a bound on a product is a bound on its name), before
    // the defining equations are linearised: the bounds decide which products are multiplied out.
    std::vector<Term> hard;
    std::vector<WeightedFormula> soft;
    for (const auto& [t, w] : in) {
        Term f = genLinFormula(t);
        if (w != 0) soft.emplace_back(f, w);
        else hard.push_back(f);
    }
    getBounds(hard);
    std::vector<Term> roots = hard;
    for (const auto& [f, w] : soft) roots.push_back(f);
    for (const auto& [v, p] : initialAbstractions_) roots.push_back(p);
    countUses(roots);

    for (const auto& [f, w] : soft) out.emplace_back(transFormula1(f), w);
    for (Term f : hard) out.emplace_back(transFormula1(f), 0);
    for (const auto& [v, p] : initialAbstractions_) out.emplace_back(transFormula1(db.addEq(v, p)), 0);
    // Naming may name further terms: the map grows while it is walked in creation order.
    for (auto it = linearAbstractions_.begin(); it != linearAbstractions_.end(); ++it) {
        timeCheck_.step();
        out.emplace_back(db.addEq(it->first, it->second), 0);
    }
    tieComparedQuotients(out);
    for (Term c : sideConditions_) out.emplace_back(c, 0);
    if (realProduct_) return Outcome::RealProduct;
    if (nonLinearAbstractions_.empty()) return Outcome::Linear;

    std::list<mon_nolin> monomials;
    for (const auto& [m, v] : nonLinearAbstractions_) monomials.push_back({v, m});
    NLProblem choice(domains_, monomials, &db, selectMode_, caseAnalyses_, &timeCheck_);
    if (realProduct_) return Outcome::RealProduct;
    for (const auto& [x, entries] : caseAnalyses_) domains_.try_emplace(x);

    initialCaseAnalysis(caseClauses);
    for (const AddedBound& r : upBoundInfos_) up.emplace_back(db.addLe(r.variable, db.addNum(mpq_class(r.bound))), r.weight);
    for (const AddedBound& r : lowBoundInfos_) low.emplace_back(db.addGe(r.variable, db.addNum(mpq_class(r.bound))), r.weight);
    computeAdditionalInfo(additional);
    return Outcome::Nonlinear;
}

}  // namespace sindral::nia
