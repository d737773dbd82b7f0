// Declared bounds: the integer bounds that the asserted conjunctions of linear atoms fix on a
// variable, propagated along the atoms that relate two variables. Every bound read here is implied
// by the hard formulas, so a window may stop at it without losing models.

#include "sindral/Nonlinear/SolverNIA.hpp"
#include "sindral/Terms/LinearParts.hpp"

#include <cstdint>
#include <unordered_set>

namespace sindral::nia {

namespace {

// a*x >= c*y + k (lower relation of x) or a*x <= c*y + k (upper relation of x), a and c positive:
// the bound of x follows the same bound of y.
struct Relation {
    mpq_class a, c;
    Term      y;
    mpq_class k;
};

// A linear term over integer variables: false for anything else (reals, products of variables).
// Numbers are numerals and the sums and products of numbers. A factor of a product is read once,
// both to see whether it is a number and as the part it is; a part shared through lets once too.
class LinearReading {
public:
    LinearReading(const TermsDB& db, TimeCheck& time)
        : parts_(
              db, [&db](Term t) { return isSumSymbol(db.codeTopSymbol(t)) || db.codeTopSymbol(t) == sym::Times; },
              [&db](Term t) {
                  LinearShape p;
                  const std::string& name = db.topSymbol(t);
                  if (db.arity(t) > 0) return p;
                  if (TermsDB::isNumeral(name)) p = {LinearShape::Number, mpq_class(mpz_class(name, 10)), Term()};
                  else if (!TermsDB::isRational(name) && db.sortOfTerm(t) == sort::Int) p.kind = LinearShape::Leaf;
                  return p;
              },
              [&db](Term t, LinearParts& parts) { return sumOrProduct(db, t, parts, LinearShape::Fails); },
              [&time](std::size_t n) { time.step(n); }) {}

    // coefficients and constant += factor * t; false where t is no linear term over integer
    // variables (the outputs are then left half filled).
    bool add(Term t, const mpq_class& factor, std::map<Term, mpq_class>& coefficients, mpq_class& constant) {
        return parts_.add(t, factor, [&](Term x, const mpq_class& c) { coefficients[x] += c; }, constant);
    }

private:
    LinearParts parts_;
};

mpz_class floorOf(const mpq_class& q) {
    mpz_class r;
    mpz_fdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    return r;
}

mpz_class ceilOf(const mpq_class& q) {
    mpz_class r;
    mpz_cdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    return r;
}

struct BoundTables {
    std::map<Term, Integer> lower, upper;
    std::map<Term, std::vector<Relation>> lowerRel, upperRel;

    void raiseLower(Term x, const Integer& b) {
        auto [it, fresh] = lower.try_emplace(x, b);
        if (!fresh && b > it->second) it->second = b;
    }
    void lowerUpper(Term x, const Integer& b) {
        auto [it, fresh] = upper.try_emplace(x, b);
        if (!fresh && b < it->second) it->second = b;
    }
};

// sum of coefficients * variables + constant >= 0 over integers, coefficients integral.
void recordGreaterOrEqual(const std::map<Term, mpq_class>& coefficients, const mpq_class& constant, BoundTables& tables) {
    if (coefficients.size() == 1) {
        auto [x, a] = *coefficients.begin();
        mpq_class t = -constant / a;
        if (a > 0) tables.raiseLower(x, ceilOf(t));
        else tables.lowerUpper(x, floorOf(t));
        return;
    }
    auto it = coefficients.begin();
    Term x1 = it->first, x2 = std::next(it)->first;
    mpq_class a1 = it->second, a2 = std::next(it)->second;
    // Only relations between variables of opposite signs carry a bound from one to the other.
    if (a1 * a2 >= 0) return;
    if (a1 < 0) {
        std::swap(x1, x2);
        std::swap(a1, a2);
    }
    mpq_class b = -a2;
    // a1*x1 >= b*x2 - constant and b*x2 <= a1*x1 + constant.
    tables.lowerRel[x1].push_back({a1, b, x2, -constant});
    tables.upperRel[x2].push_back({b, a1, x1, constant});
}

void getLinInequation(LinearReading& reading, const TermsDB& db, Term f, BoundTables& tables);

// The atoms of the conjunctions, in the order of a recursion: the formulas still to look at wait on
// a stack of their own, the next on top (conjunctions may be nested as deep as the input). read:
// the ids of the conjunctions and atoms read so far. A formula that shares its parts (a let-bound
// name used twice at each level) meets one conjunction again and again, and its atoms hold once
// read: walked at every occurrence, n levels cost 2^n.
void getLinInequations(LinearReading& reading, const TermsDB& db, Term top, BoundTables& tables,
                       std::unordered_set<std::uint32_t>& read, TimeCheck& time) {
    std::vector<Term> stack{top};
    while (!stack.empty()) {
        Term f = stack.back();
        stack.pop_back();
        time.step();
        if (!read.insert(f.id()).second) continue;
        if (db.codeTopSymbol(f) != sym::And) {
            getLinInequation(reading, db, f, tables);
            continue;
        }
        for (int i = db.arity(f) - 1; i >= 0; --i) stack.push_back(db.ithChild(f, i));
    }
}

// The bounds one atom sets.
void getLinInequation(LinearReading& reading, const TermsDB& db, Term f, BoundTables& tables) {
    int code = db.codeTopSymbol(f);
    if (!(code == sym::Le || code == sym::Lt || code == sym::Ge || code == sym::Gt || code == sym::Eq) || db.arity(f) != 2)
        return;
    if (db.sortOfTerm(db.ithChild(f, 0)) == sort::Bool) return;
    std::map<Term, mpq_class> coefficients;
    mpq_class constant = 0;
    if (!reading.add(db.ithChild(f, 0), 1, coefficients, constant) ||
        !reading.add(db.ithChild(f, 1), -1, coefficients, constant))
        return;
    for (auto it = coefficients.begin(); it != coefficients.end();) it = it->second == 0 ? coefficients.erase(it) : std::next(it);
    if (coefficients.empty() || coefficients.size() > 2) return;
    // Integral coefficients, so that a strict comparison is the non-strict one moved by 1.
    mpz_class scale = constant.get_den();
    for (const auto& [x, a] : coefficients) mpz_lcm(scale.get_mpz_t(), scale.get_mpz_t(), a.get_den_mpz_t());
    for (auto& [x, a] : coefficients) a *= scale;
    constant *= scale;
    auto negated = [&]() {
        std::map<Term, mpq_class> n;
        for (const auto& [x, a] : coefficients) n[x] = -a;
        return n;
    };
    switch (code) {
        case sym::Ge: recordGreaterOrEqual(coefficients, constant, tables); break;
        case sym::Gt: recordGreaterOrEqual(coefficients, constant - 1, tables); break;
        case sym::Le: recordGreaterOrEqual(negated(), -constant, tables); break;
        case sym::Lt: recordGreaterOrEqual(negated(), -constant - 1, tables); break;
        default:
            recordGreaterOrEqual(coefficients, constant, tables);
            recordGreaterOrEqual(negated(), -constant, tables);
            break;
    }
}

// Propagation to a fixpoint, or until the pass limit: cyclic relations (x >= y + 1, y >= x + 1)
// raise each other without end, and every bound reached before stopping is sound.
void expandBounds(BoundTables& tables, int maxPasses, TimeCheck& time) {
    for (int pass = 0; pass < maxPasses; ++pass) {
        bool changed = false;
        for (const auto& [x, relations] : tables.lowerRel)
            for (const Relation& r : relations) {
                time.step();
                auto y = tables.lower.find(r.y);
                if (y == tables.lower.end()) continue;
                Integer q = ceilOf((r.c * mpq_class(y->second) + r.k) / r.a);
                auto [it, fresh] = tables.lower.try_emplace(x, q);
                if (fresh || q > it->second) {
                    it->second = q;
                    changed = true;
                }
            }
        for (const auto& [x, relations] : tables.upperRel)
            for (const Relation& r : relations) {
                time.step();
                auto y = tables.upper.find(r.y);
                if (y == tables.upper.end()) continue;
                Integer q = floorOf((r.c * mpq_class(y->second) + r.k) / r.a);
                auto [it, fresh] = tables.upper.try_emplace(x, q);
                if (fresh || q < it->second) {
                    it->second = q;
                    changed = true;
                }
            }
        if (!changed) return;
    }
}

}  // namespace

void SolverNIA::getEqualsToNum(Term f, std::map<Term, std::set<Integer>>& values) const {
    // An explicit stack: formulas may nest deeply. Each part is read once: a formula that shares
    // its parts (a let-bound name used twice at each level) met them 2^n times over n levels.
    std::vector<Term> open{f};
    std::unordered_set<std::uint32_t> seen;
    while (!open.empty()) {
        Term t = open.back();
        open.pop_back();
        if (!seen.insert(t.id()).second) continue;
        if (db.sortOfTerm(t) != sort::Bool) continue;
        const int code = db.codeTopSymbol(t);
        if (code == sym::Not || code == sym::Or || code == sym::And || code == sym::Implies || code == sym::Iff ||
            code == sym::Xor || code == sym::IfThenElse || code == sym::ForAll) {
            for (int i = db.arity(t) - 1; i >= 0; --i) open.push_back(db.ithChild(t, i));
            continue;
        }
        if (code != sym::Eq || db.arity(t) != 2) continue;
        Term a = db.ithChild(t, 0), b = db.ithChild(t, 1);
        if (db.sortOfTerm(a) != sort::Int || db.sortOfTerm(b) != sort::Int) continue;
        LA::Rational n, unused;
        auto isVariable = [&](Term u) { return db.arity(u) == 0 && !LA::parse_number(db, u, unused); };
        Term x = NOTERM;
        if (isVariable(a) && LA::parse_number(db, b, n)) x = a;
        else if (isVariable(b) && LA::parse_number(db, a, n)) x = b;
        if (x == NOTERM) continue;
        values[x].insert(Integer(n.numerator_text()) / Integer(n.denominator_text()));
    }
}

void SolverNIA::getAllEqualsToNum(const std::vector<Term>& formulas, std::map<Term, std::set<Integer>>& values) const {
    for (Term f : formulas) getEqualsToNum(f, values);
}

void SolverNIA::getBounds(const std::vector<Term>& formulas) {
    BoundTables tables;
    std::unordered_set<std::uint32_t> read;
    LinearReading reading(db, timeCheck_);
    for (Term f : formulas) getLinInequations(reading, db, f, tables, read, timeCheck_);
    expandBounds(tables, MAXBOUNDPROPAGATIONPASSES, timeCheck_);
    for (const auto& [x, l] : tables.lower) {
        Domain& d = domains_[x];
        d.hasLowerBound = true;
        d.lowerBound = l;
    }
    for (const auto& [x, u] : tables.upper) {
        Domain& d = domains_[x];
        d.hasUpperBound = true;
        d.upperBound = u;
    }
    for (auto& [x, d] : domains_) {
        d.boundSize = d.hasLowerBound && d.hasUpperBound ? Integer(d.upperBound - d.lowerBound + 1) : Integer(-1);
        // An empty declared range: the formulas are unsatisfiable, and the linear search shows it.
        if (d.boundSize < 0) d.boundSize = d.hasLowerBound && d.hasUpperBound ? Integer(0) : Integer(-1);
    }
}

}  // namespace sindral::nia
