// The linear reading of terms that share their parts, against a reading of the test's own: the
// linear form of every term worked out from those of its children (a map per term), on random
// terms built from a pool of earlier ones, so that most parts are shared and held more than once.
// A product of two parts that are no numbers (a part with a variable in it is none, whatever its
// coefficient comes to) fails the reading, or is a leaf of its own.

#include "TermStore.hpp"
#include "sindral/Terms/LinearParts.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

using namespace sindral;

namespace {

struct Store : test::TermStore {
    Store() : TermStore(logic::QF_LIRA, {sort::Bool, sort::Int, sort::Real}, sort::Int) {}
};

// A form: coefficient per leaf (by id, no zeros) and a constant. A term with a leaf in it is no
// number, even where the leaf's coefficient comes to 0 ((* 0 y), or y - y).
struct Form {
    std::map<std::uint32_t, mpq_class> coefficients;
    mpq_class constant = 0;
    bool leaves = false;
    void add(const Form& f, const mpq_class& k) {
        leaves = leaves || f.leaves;
        for (const auto& [x, c] : f.coefficients) {
            mpq_class& s = coefficients[x];
            s += k * c;
            if (s == 0) coefficients.erase(x);
        }
        constant += k * f.constant;
    }
    bool number() const { return !leaves; }
};

// The form of every term, children first, each term once by its id.
class Oracle {
public:
    Oracle(const TermsDB& db, bool productsAreLeaves) : db_(db), leaves_(productsAreLeaves) {}

    std::optional<Form> of(Term t) {
        if (auto it = memo_.find(t.id()); it != memo_.end()) return it->second;
        std::optional<Form> f = compute(t);
        memo_.emplace(t.id(), f);
        return f;
    }

private:
    const TermsDB& db_;
    bool leaves_;
    std::unordered_map<std::uint32_t, std::optional<Form>> memo_;

    Form leaf(Term t) const {
        Form f;
        f.coefficients[t.id()] = 1;
        f.leaves = true;
        return f;
    }

    std::optional<Form> compute(Term t) {
        const int n = db_.arity(t), code = db_.codeTopSymbol(t);
        if (n == 0) {
            const std::string& name = db_.topSymbol(t);
            if (TermsDB::isNumeral(name)) {
                Form f;
                f.constant = mpq_class(mpz_class(name, 10));
                return f;
            }
            if (db_.sortOfTerm(t) != sort::Int) return std::nullopt;
            return leaf(t);
        }
        std::vector<Form> children;
        for (int i = 0; i < n; ++i) {
            std::optional<Form> c = of(db_.ithChild(t, i));
            if (!c) return std::nullopt;
            children.push_back(*c);
        }
        Form f;
        if (code == sym::Plus) {
            for (const Form& c : children) f.add(c, 1);
        } else if (code == sym::Minus && n > 1) {
            f.add(children[0], 1);
            for (int i = 1; i < n; ++i) f.add(children[std::size_t(i)], -1);
        } else if (code == sym::Minus || code == sym::UMinus) {
            f.add(children[0], -1);
        } else if (code == sym::Times) {
            mpq_class k = 1;
            const Form* rest = nullptr;
            for (const Form& c : children) {
                if (c.number()) {
                    k *= c.constant;
                } else if (rest == nullptr) {
                    rest = &c;
                } else {
                    if (leaves_) return leaf(t);
                    return std::nullopt;
                }
            }
            if (rest == nullptr) f.constant = k;
            else f.add(*rest, k);
        } else {
            return std::nullopt;
        }
        return f;
    }
};

// A random term over x, y, z (integers), r (a real) and the numbers 0 to 5, every new part made
// of parts of the pool.
Term randomTerm(Store& s, std::mt19937& random, int steps) {
    TermsDB& db = s.db;
    std::vector<Term> pool{db.addTerm("x"), db.addTerm("y"), db.addTerm("z"), db.addNum(0), db.addNum(2), db.addNum(5)};
    if (random() % 4 == 0) pool.push_back(db.addTerm("r"));
    auto any = [&] { return pool[random() % pool.size()]; };
    // Later parts are drawn more often, so that the last is a tall term of shared parts.
    auto recent = [&] { return pool[pool.size() - 1 - random() % std::min<std::size_t>(pool.size(), 4)]; };
    for (int i = 0; i < steps; ++i) {
        switch (random() % 8) {
            case 0: case 1: pool.push_back(db.addPlus(recent(), any())); break;
            case 2: pool.push_back(db.addPlus(std::vector<Term>{recent(), any(), recent()})); break;
            case 3: pool.push_back(db.addMinus(recent(), any())); break;
            case 4: pool.push_back(db.addMinus(recent())); break;
            case 5: pool.push_back(db.addTimes(db.addNum(mpq_class(int(random() % 7) - 3)), recent())); break;
            case 6: pool.push_back(db.addTimes(recent(), any())); break;
            default: pool.push_back(db.addTimes(any(), recent())); break;
        }
    }
    return pool.back();
}

}  // namespace

TEST(LinearParts, RandomSharedTermsReadAsTheirFormsFromTheChildren) {
    for (bool productsAreLeaves : {false, true}) {
        int linearCases = 0;
        for (unsigned seed = 1; seed <= 300; ++seed) {
            Store s;
            for (const char* v : {"x", "y", "z"}) s.var(v);
            s.var("r", sort::Real);
            std::mt19937 random(seed);
            Term t = randomTerm(s, random, 6 + int(seed % 40));
            Oracle oracle(s.db, productsAreLeaves);
            std::optional<Form> expected = oracle.of(t);
            const TermsDB& db = s.db;
            std::size_t steps = 0;
            LinearParts parts(
                db, [&db](Term u) { return isSumSymbol(db.codeTopSymbol(u)) || db.codeTopSymbol(u) == sym::Times; },
                [&db](Term u) {
                    LinearShape p;
                    const std::string& name = db.topSymbol(u);
                    if (db.arity(u) > 0) return p;
                    if (TermsDB::isNumeral(name)) p = {LinearShape::Number, mpq_class(mpz_class(name, 10)), Term()};
                    else if (db.sortOfTerm(u) == sort::Int) p.kind = LinearShape::Leaf;
                    return p;
                },
                [&db, productsAreLeaves](Term u, LinearParts& known) {
                    return sumOrProduct(db, u, known, productsAreLeaves ? LinearShape::Leaf : LinearShape::Fails);
                },
                [&steps](std::size_t n) { steps += n; });
            Form got;
            const bool linear = parts.add(t, 3, [&](Term x, const mpq_class& c) {
                mpq_class& k = got.coefficients[x.id()];
                k += c;
                if (k == 0) got.coefficients.erase(x.id());
            }, got.constant);
            const std::string name = std::string(productsAreLeaves ? "leaves" : "fails") + ", seed " + std::to_string(seed) +
                                     ": " + s.compact(t);
            ASSERT_EQ(linear, expected.has_value()) << name;
            if (!linear) continue;
            ++linearCases;
            Form three;
            three.add(*expected, 3);
            EXPECT_EQ(got.coefficients, three.coefficients) << name;
            EXPECT_EQ(got.constant, three.constant) << name;
            EXPECT_LT(steps, std::size_t(20) * (db.lastId() + 1)) << "each part a few steps: " << name;
        }
        EXPECT_GT(linearCases, 60) << (productsAreLeaves ? "leaves" : "fails") << ": a fair share of the terms read are linear";
    }
}
