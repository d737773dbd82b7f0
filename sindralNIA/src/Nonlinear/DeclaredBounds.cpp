// Declared bounds: the integer bounds that the asserted conjunctions of linear atoms fix on a
// variable, propagated along the atoms that relate two variables. Every bound read here is implied
// by the hard formulas, so a window may stop at it without losing models.

#include "sindral/Nonlinear/SolverNIA.hpp"

#include <cstdint>
#include <unordered_map>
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
// Terms share their parts (a let-bound sum used twice at each level, a factor that is tested for a
// number and then read as the part): each part is looked at once however often it occurs, so the
// reading of an atom costs the size of its terms as written, not the number of their paths.
class LinearReading {
public:
    LinearReading(const TermsDB& db, TimeCheck& time) : db_(db), time_(time) {}

    // coefficients and constant += factorOfTop * top; false where top is no linear term over
    // integer variables (the outputs are then left half filled).
    bool add(Term top, const mpq_class& factorOfTop, std::map<Term, mpq_class>& coefficients, mpq_class& constant) {
        const Shape& s = shapeOf(top);
        if (s.kind == Fails) return false;
        if (s.kind == Number) {
            constant += factorOfTop * s.value;
            return true;
        }
        // The parts that are no number, each before the parts it holds (the reverse of an order
        // that puts each after them); each takes the sum of what its holders give it.
        std::vector<Term> order = partsAbove(top);
        std::unordered_map<std::uint32_t, mpq_class> factor{{top.id(), factorOfTop}};
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            time_.step();
            const Term t = *it;
            const mpq_class k = std::move(factor[t.id()]);
            const Shape& u = shapeOf(t);
            if (u.kind == Variable) {
                coefficients[t] += k;
                continue;
            }
            if (u.kind == Scaled) {
                factor[u.rest.id()] += k * u.value;
                continue;
            }
            forEachSummand(t, [&](Term c, int sign) {
                const Shape& v = shapeOf(c);
                if (v.kind == Number) constant += sign * k * v.value;
                else factor[c.id()] += sign * k;
            });
        }
        return true;
    }

private:
    // A number (value), an integer variable, a sum or difference holding some variable, a product
    // of numbers (value) and one part that is no number (rest); anything else fails, and so does
    // every term that holds it.
    enum Kind : std::uint8_t { Fails, Number, Variable, Sum, Scaled };
    struct Shape {
        Kind      kind = Fails;
        mpq_class value;
        Term      rest;
    };
    const TermsDB& db_;
    TimeCheck&     time_;
    std::unordered_map<std::uint32_t, Shape> shapes_;   // By term id, for every atom of the formulas.

    // The summands of a sum or difference with their signs.
    template <class F>
    void forEachSummand(Term t, F&& f) const {
        const int n = db_.arity(t), code = db_.codeTopSymbol(t);
        for (int i = 0; i < n; ++i) f(db_.ithChild(t, i), code == sym::Plus || (code == sym::Minus && i == 0 && n > 1) ? 1 : -1);
    }

    static bool isSum(int code) { return code == sym::Plus || code == sym::Minus || code == sym::UMinus; }

    // The shape of t from those of its children, which are known.
    Shape shapeFromChildren(Term t) const {
        Shape s;
        const int n = db_.arity(t), code = db_.codeTopSymbol(t);
        if (isSum(code)) {
            s.kind = Number;
            s.value = 0;
            bool failed = false;
            forEachSummand(t, [&](Term c, int sign) {
                const Shape& v = shapes_.at(c.id());
                if (v.kind == Fails) failed = true;
                else if (v.kind != Number) s.kind = Sum;
                else if (s.kind == Number) s.value += sign * v.value;
            });
            if (failed) return Shape{};
            if (s.kind == Sum) s.value = 0;
            return s;
        }
        if (code != sym::Times) return s;
        // Numbers times at most one part that is no number.
        s.value = 1;
        for (int i = 0; i < n; ++i) {
            Term c = db_.ithChild(t, i);
            const Shape& v = shapes_.at(c.id());
            if (v.kind == Fails) return Shape{};
            if (v.kind == Number) s.value *= v.value;
            else if (s.rest.isNull()) s.rest = c;
            else return Shape{};
        }
        s.kind = s.rest.isNull() ? Number : Scaled;
        return s;
    }

    Shape leafShape(Term t) const {
        Shape s;
        const std::string& name = db_.topSymbol(t);
        if (TermsDB::isNumeral(name)) {
            s.kind = Number;
            s.value = mpq_class(mpz_class(name, 10));
        } else if (!TermsDB::isRational(name) && db_.sortOfTerm(t) == sort::Int) {
            s.kind = Variable;
        }
        return s;
    }

    // The shape of t, worked out children first on a stack of its own (terms may be nested as
    // deep as the input), each term once.
    const Shape& shapeOf(Term top) {
        if (auto it = shapes_.find(top.id()); it != shapes_.end()) return it->second;
        std::vector<std::pair<Term, int>> open{{top, 0}};
        while (!open.empty()) {
            auto& [t, next] = open.back();
            const int n = db_.arity(t);
            const bool entered = n > 0 && (isSum(db_.codeTopSymbol(t)) || db_.codeTopSymbol(t) == sym::Times);
            if (entered && next < n) {
                Term c = db_.ithChild(t, next++);
                if (shapes_.count(c.id()) == 0) open.emplace_back(c, 0);
                continue;
            }
            time_.step();
            const Term done = t;
            open.pop_back();
            if (shapes_.count(done.id()) != 0) continue;   // Met twice on the stack.
            shapes_.emplace(done.id(), n == 0 ? leafShape(done) : entered ? shapeFromChildren(done) : Shape{});
        }
        return shapes_.at(top.id());
    }

    // The parts of top that are no number, top among them, each after every part it holds.
    std::vector<Term> partsAbove(Term top) {
        std::vector<Term> order;
        std::unordered_set<std::uint32_t> seen{top.id()};
        std::vector<std::pair<Term, int>> open{{top, 0}};
        while (!open.empty()) {
            auto& [t, next] = open.back();
            const Shape& s = shapeOf(t);
            // The parts held: a sum's summands, a scaled product's one part.
            Term c;
            if (s.kind == Sum) {
                while (next < db_.arity(t) && c.isNull()) {
                    Term d = db_.ithChild(t, next++);
                    if (shapeOf(d).kind != Number && seen.insert(d.id()).second) c = d;
                }
            } else if (s.kind == Scaled && next++ == 0 && seen.insert(s.rest.id()).second) {
                c = s.rest;
            }
            if (!c.isNull()) {
                time_.step();
                open.emplace_back(c, 0);
                continue;
            }
            order.push_back(t);
            open.pop_back();
        }
        return order;
    }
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
