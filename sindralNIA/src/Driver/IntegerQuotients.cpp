#include "sindral/Driver/IntegerQuotients.hpp"

#include "sindral/Driver/ArithmeticPreprocessing.hpp"
#include "sindral/Driver/Preprocessing.hpp"
#include "sindral/Terms/LinearParts.hpp"

#include <algorithm>
#include <gmpxx.h>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace sindral {

namespace {

// Ties between quotients by the same number other than 0, at most: they only tell the search what
// the definitions imply, which it cannot find out by branching when the divisor is large.
constexpr std::size_t maxTiesByNumber = 1024;
// The pairs of them looked at for a tie, at most: most pairs of many quotients are compared by
// nothing, and looking at all of them would be quadratic work.
constexpr std::size_t maxPairsByNumber = 65536;

// A dividend read as a sum: coefficient per term that is no sum, difference or product by a
// number (sorted by term id), and a constant.
struct LinearForm {
    std::vector<std::pair<std::uint32_t, mpq_class>> terms;
    mpq_class constant;
    bool integral = true;   // Every term is of sort Int.
};

// Each part of the dividends and comparisons read is worked out once, for all of them: a dividend
// shared through lets (a sum used twice at each level) is read in the size of its term as written.
class LinearReader {
public:
    LinearReader(TermsDB& db, std::function<void(std::size_t)> step)
        : db_(db),
          parts_(
              db,
              [&db](Term t) {
                  const int code = db.codeTopSymbol(t);
                  return isSumSymbol(code) || code == sym::Times || code == sym::Div;
              },
              [&db](Term t) {
                  mpq_class v;
                  if (db.arity(t) == 0 && evaluatesToNum(db, t, &v)) return LinearShape{LinearShape::Number, v, Term()};
                  return LinearShape{LinearShape::Leaf, 0, Term()};
              },
              [&db](Term t, LinearParts& parts) {
                  if (db.codeTopSymbol(t) != sym::Div) return sumOrProduct(db, t, parts, LinearShape::Leaf);
                  // A quotient by a number other than 0: the dividend scaled.
                  const LinearShape* d = db.arity(t) == 2 ? &parts.of(db.ithChild(t, 1)) : nullptr;
                  if (d == nullptr || d->kind != LinearShape::Number || d->value == 0)
                      return LinearShape{LinearShape::Leaf, 0, Term()};
                  const LinearShape& x = parts.of(db.ithChild(t, 0));
                  if (x.kind == LinearShape::Number) return LinearShape{LinearShape::Number, x.value / d->value, Term()};
                  return LinearShape{LinearShape::Scaled, 1 / d->value, db.ithChild(t, 0)};
              },
              std::move(step)) {}

    // Whether t is a number (numbers, and sums, products and quotients of numbers), and its value.
    bool number(Term t, mpq_class& value) {
        const LinearShape& p = parts_.of(t);
        if (p.kind != LinearShape::Number) return false;
        value = p.value;
        return true;
    }

    LinearForm read(Term t) {
        std::map<std::uint32_t, mpq_class> acc;
        LinearForm form;
        parts_.add(t, mpq_class(1),
                   [&](Term x, const mpq_class& k) {
                       acc[x.id()] += k;
                       if (db_.sortOfTerm(x) != sort::Int) form.integral = false;
                   },
                   form.constant);
        for (auto& [id, k] : acc)
            if (k != 0) form.terms.emplace_back(id, k);
        return form;
    }

private:
    TermsDB& db_;
    LinearParts parts_;
};

// Whether L + c = M + d can hold for some values of the terms.
bool canMeet(const LinearForm& a, const LinearForm& b) {
    // (L - M) = d - c, with L - M over the terms of both.
    mpq_class rhs = b.constant - a.constant;
    bool integral = a.integral && b.integral;
    mpz_class g = 0;
    bool any = false;
    std::size_t i = 0, j = 0;
    auto take = [&](const mpq_class& k) {
        if (k == 0) return;
        any = true;
        if (k.get_den() != 1) integral = false;
        else mpz_gcd(g.get_mpz_t(), g.get_mpz_t(), k.get_num_mpz_t());
    };
    while (i < a.terms.size() || j < b.terms.size()) {
        if (j == b.terms.size() || (i < a.terms.size() && a.terms[i].first < b.terms[j].first)) {
            take(a.terms[i++].second);
        } else if (i == a.terms.size() || b.terms[j].first < a.terms[i].first) {
            take(mpq_class(-b.terms[j++].second));
        } else {
            take(mpq_class(a.terms[i++].second - b.terms[j++].second));
        }
    }
    if (!any) return rhs == 0;
    if (!integral) return true;
    // An integer combination of integers with gcd g reaches the multiples of g only.
    return rhs.get_den() == 1 && mpz_divisible_p(rhs.get_num_mpz_t(), g.get_mpz_t()) != 0;
}

// The terms of a - b, constants aside, scaled to a first coefficient of 1: the same for every
// comparison of the same difference of terms.
using LinearPart = std::vector<std::pair<std::uint32_t, mpq_class>>;

LinearPart normalisedDifference(const LinearForm& a, const LinearForm& b) {
    LinearPart out;
    std::size_t i = 0, j = 0;
    auto take = [&](std::uint32_t id, const mpq_class& k) {
        if (k != 0) out.emplace_back(id, k);
    };
    while (i < a.terms.size() || j < b.terms.size()) {
        if (j == b.terms.size() || (i < a.terms.size() && a.terms[i].first < b.terms[j].first)) {
            take(a.terms[i].first, a.terms[i].second);
            ++i;
        } else if (i == a.terms.size() || b.terms[j].first < a.terms[i].first) {
            take(b.terms[j].first, mpq_class(-b.terms[j].second));
            ++j;
        } else {
            take(a.terms[i].first, mpq_class(a.terms[i].second - b.terms[j].second));
            ++i;
            ++j;
        }
    }
    if (!out.empty()) {
        mpq_class first = out.front().second;
        for (auto& [id, k] : out) k /= first;
    }
    return out;
}

std::string keyOf(const LinearForm& f) {
    std::string key;
    for (const auto& [id, k] : f.terms) key += std::to_string(id) + "*" + k.get_str() + " ";
    return key + "+" + f.constant.get_str();
}

class QuotientNaming {
public:
    QuotientNaming(TermsDB& db, QuotientNames& out, const std::function<bool()>& outOfTime)
        : db_(db), out_(out), outOfTime_(outOfTime), reader_(db, [this](std::size_t n) { tick(n); }) {}

    // t with its quotients replaced by their constants; false on a quotient that cannot be named.
    // Children first, in order, on a stack of its own (t may be nested as deep as the input): each
    // open term with the index of its next child, the rewritten children on one shared stack.
    bool rewrite(Term top, Term& out) {
        if (auto it = rewritten_.find(top.id()); it != rewritten_.end()) {
            out = it->second;
            return true;
        }
        tick();
        std::vector<std::pair<Term, int>> stack{{top, 0}};
        std::vector<Term> built;
        while (!stack.empty()) {
            auto& [t, next] = stack.back();
            if (next < db_.arity(t)) {
                Term c = db_.ithChild(t, next++);
                if (auto it = rewritten_.find(c.id()); it != rewritten_.end()) {
                    built.push_back(it->second);
                } else {
                    tick();
                    stack.emplace_back(c, 0);
                }
                continue;
            }
            const Term done = t;
            stack.pop_back();
            const int code = db_.codeTopSymbol(done);
            const std::size_t first = built.size() - std::size_t(db_.arity(done));
            std::vector<Term> children(built.begin() + std::ptrdiff_t(first), built.end());
            built.resize(first);
            bool changed = false;
            for (int i = 0; i < db_.arity(done); ++i) changed = changed || children[std::size_t(i)] != db_.ithChild(done, i);
            Term r = changed ? db_.addTerm(code, children) : done;
            if ((code == sym::IntDiv || code == sym::IntModByZero) && !name(r, r)) return false;
            rewritten_.emplace(done.id(), r);
            built.push_back(r);
        }
        out = built.back();
        return true;
    }

    // x = y -> q = r for two quotients (remainders) by 0 whose dividends can be equal. Those with
    // the same sum of terms differ by their constant (or share their constant): never compared.
    // Up to budget ties, then those of alsoTie.
    void tieQuotientsByZero(std::size_t budget, const std::vector<QuotientPair>& alsoTie) {
        std::size_t made = 0;
        for (int kind = 0; kind < 2 && out_.complete; ++kind) {
            const std::vector<Group>& groups = groups_[kind];
            for (std::size_t g = 0; g < groups.size() && out_.complete; ++g)
                for (std::size_t h = g + 1; h < groups.size() && out_.complete; ++h)
                    for (std::size_t a : groups[g].members) {
                        for (std::size_t b : groups[h].members) {
                            tick(1 + dividends_[a].form.terms.size() + dividends_[b].form.terms.size());
                            if (!canMeet(dividends_[a].form, dividends_[b].form)) continue;
                            if (made == budget) {
                                out_.complete = false;
                                break;
                            }
                            tie(a, b);
                            ++made;
                        }
                        if (!out_.complete) break;
                    }
        }
        if (out_.complete) return;
        for (const auto& [a, b] : alsoTie)
            if (a < dividends_.size() && b < dividends_.size() && dividends_[a].kind == dividends_[b].kind) tie(a, b);
    }

    // x = y -> q = r for two quotients by the same number other than 0 whose dividends can be
    // equal and differ by what some comparison of the formulas compares (or by a number alone), up
    // to maxTiesByNumber: a tie between dividends that nothing compares only grows the problem.
    void tieComparedQuotients(const std::vector<Term>& formulas) {
        bool pairs = false;
        for (const auto& [d, members] : byNumber_) pairs = pairs || members.size() > 1;
        if (!pairs) return;
        std::set<LinearPart> compared;
        std::unordered_set<std::uint32_t> seen;
        std::vector<Term> stack(formulas.begin(), formulas.end());
        while (!stack.empty()) {
            Term t = stack.back();
            stack.pop_back();
            if (db_.arity(t) == 0 || !seen.insert(t.id()).second) continue;
            tick();
            for (int i = 0; i < db_.arity(t); ++i) stack.push_back(db_.ithChild(t, i));
            int code = db_.codeTopSymbol(t);
            bool comparison = code == sym::Eq || code == sym::Lt || code == sym::Le || code == sym::Gt || code == sym::Ge;
            if (!comparison || db_.sortOfTerm(db_.ithChild(t, 0)) == sort::Bool) continue;
            for (int i = 0; i + 1 < db_.arity(t); ++i)
                compared.insert(normalisedDifference(reader_.read(db_.ithChild(t, i)), reader_.read(db_.ithChild(t, i + 1))));
        }
        std::size_t made = 0, looked = 0;
        for (const auto& [d, members] : byNumber_)
            for (std::size_t a = 0; a < members.size(); ++a)
                for (std::size_t b = a + 1; b < members.size(); ++b) {
                    if (made == maxTiesByNumber || ++looked > maxPairsByNumber) return;
                    const Dividend& x = members[a];
                    const Dividend& y = members[b];
                    tick(1 + x.form.terms.size() + y.form.terms.size());
                    LinearPart difference = normalisedDifference(x.form, y.form);
                    if (!difference.empty() && compared.count(difference) == 0) continue;
                    if (!canMeet(x.form, y.form)) continue;
                    out_.definitions.push_back(db_.addOr(db_.addNot(db_.addEq(x.term, y.term)),
                                                         db_.addEq(x.constant, y.constant)));
                    ++made;
                }
    }

private:
    struct Dividend {
        Term term, constant;
        LinearForm form;
        int kind;
    };
    struct Group {
        std::vector<std::size_t> members;   // Into dividends_: one per constant part.
    };
    TermsDB& db_;
    QuotientNames& out_;
    const std::function<bool()>& outOfTime_;
    LinearReader reader_;
    std::size_t steps_ = 0;
    std::unordered_map<std::uint32_t, Term> rewritten_;   // By term id: its rewritten form.
    std::unordered_map<std::uint32_t, Term> nameOf_;      // By quotient term id: its constant.
    std::vector<Dividend> dividends_;                     // Of the quotients by 0 with a constant of their own.
    // By kind (div, mod), by the dividend's terms: the group; by its whole form: the constant.
    std::map<std::string, std::size_t> groupOf_[2];
    std::vector<Group> groups_[2];
    std::map<std::string, Term> byForm_[2];
    std::map<mpq_class, std::vector<Dividend>> byNumber_;   // The quotients by each number other than 0.

    void tie(std::size_t a, std::size_t b) {
        const Dividend& x = dividends_[a];
        const Dividend& y = dividends_[b];
        out_.definitions.push_back(db_.addOr(db_.addNot(db_.addEq(x.term, y.term)), db_.addEq(x.constant, y.constant)));
    }

    // The clock is read once every 256 steps: a step is short.
    void tick(std::size_t n = 1) {
        if (!outOfTime_) return;
        const std::size_t before = steps_;
        steps_ += n;
        if (steps_ / 256 != before / 256 && outOfTime_()) throw PreprocessingOutOfTime{};
    }

    bool name(Term quotient, Term& q) {
        if (auto it = nameOf_.find(quotient.id()); it != nameOf_.end()) {
            q = it->second;
            return true;
        }
        Term x = db_.ithChild(quotient, 0);
        int byZero = -1;   // 0: a quotient by 0, 1: a remainder by 0.
        mpq_class d;
        if (db_.codeTopSymbol(quotient) == sym::IntModByZero) {
            byZero = 1;
        } else {
            if (!reader_.number(db_.ithChild(quotient, 1), d) || d.get_den() != 1) return false;
            if (d == 0) byZero = 0;
        }
        if (byZero < 0) {
            Term c = db_.addVar("quot", sort::Int);
            Term r = db_.addMinus(x, db_.addTimes(db_.addNum(d), c));
            mpq_class size = abs(d);
            Term below = db_.sortOfTerm(x) == sort::Real ? db_.addLt(r, db_.addNum(size))
                                                          : db_.addLe(r, db_.addNum(mpq_class(size - 1)));
            out_.definitions.push_back(db_.addAnd(db_.addGe(r, db_.addNum(0)), below));
            out_.constants.push_back(c);
            byNumber_[d].push_back({x, c, reader_.read(x), -1});
            nameOf_.emplace(quotient.id(), c);
            q = c;
            return true;
        }
        LinearForm form = reader_.read(x);
        std::string whole = keyOf(form);
        if (auto it = byForm_[byZero].find(whole); it != byForm_[byZero].end()) {
            // The same dividend written otherwise: the same value.
            nameOf_.emplace(quotient.id(), it->second);
            q = it->second;
            return true;
        }
        Term c = db_.addVar("quot", sort::Int);
        LinearForm terms = form;
        terms.constant = 0;
        auto [g, fresh] = groupOf_[byZero].emplace(keyOf(terms), groups_[byZero].size());
        if (fresh) groups_[byZero].emplace_back();
        groups_[byZero][g->second].members.push_back(dividends_.size());
        dividends_.push_back({x, c, std::move(form), byZero});
        byForm_[byZero].emplace(std::move(whole), c);
        out_.byZero.push_back({x, c, byZero == 1});
        out_.constants.push_back(c);
        nameOf_.emplace(quotient.id(), c);
        q = c;
        return true;
    }
};

}  // namespace

bool nameIntegerQuotients(TermsDB& db, std::vector<Term>& formulas, QuotientNames& names,
                          const std::function<bool()>& outOfTime, std::size_t tieBudget,
                          const std::vector<QuotientPair>& alsoTie) {
    QuotientNames made;
    QuotientNaming naming(db, made, outOfTime);
    std::vector<Term> rewritten(formulas.size());
    for (std::size_t i = 0; i < formulas.size(); ++i)
        if (!naming.rewrite(formulas[i], rewritten[i])) return false;
    naming.tieQuotientsByZero(tieBudget, alsoTie);
    naming.tieComparedQuotients(rewritten);
    formulas = std::move(rewritten);
    names = std::move(made);
    return true;
}

}  // namespace sindral
