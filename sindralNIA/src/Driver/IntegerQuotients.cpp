#include "sindral/Driver/IntegerQuotients.hpp"

#include "sindral/Driver/ArithmeticPreprocessing.hpp"

#include <gmpxx.h>
#include <unordered_map>
#include <unordered_set>

namespace sindral {

namespace {

// Quotients by 0 are tied pairwise: beyond this many of a kind the pairs would outgrow the problem.
constexpr std::size_t maxQuotientsByZero = 256;

class QuotientNaming {
public:
    explicit QuotientNaming(TermsDB& db) : db_(db) {}

    // t with its quotients replaced by their constants; false on a quotient that cannot be named.
    // The recursion follows the depth of t: the requests run on a large stack.
    bool rewrite(Term t, Term& out) {
        if (auto it = rewritten_.find(t.id()); it != rewritten_.end()) {
            out = it->second;
            return true;
        }
        int code = db_.codeTopSymbol(t);
        std::vector<Term> children;
        bool changed = false;
        for (int i = 0; i < db_.arity(t); ++i) {
            Term c;
            if (!rewrite(db_.ithChild(t, i), c)) return false;
            changed = changed || c != db_.ithChild(t, i);
            children.push_back(c);
        }
        out = changed ? db_.addTerm(code, children) : t;
        if ((code == sym::IntDiv || code == sym::IntModByZero) && !name(out, out)) return false;
        rewritten_.emplace(t.id(), out);
        return true;
    }

    bool namedSome() const { return !namings_.empty(); }

    // What ties the constants that t (rewritten) holds to their operands, and so on for the
    // constants inside those ties.
    std::vector<Term> tiesOf(Term t) {
        std::vector<Term> parts, stack{t};
        std::unordered_set<std::uint32_t> seen;
        while (!stack.empty()) {
            Term u = stack.back();
            stack.pop_back();
            if (!seen.insert(u.id()).second) continue;
            if (auto it = namings_.find(u.id()); it != namings_.end()) {
                const Naming& n = it->second;
                std::vector<Term> own;
                if (n.tie != NOTERM) own.push_back(n.tie);
                // The same function of the dividend as every other quotient (remainder) by 0.
                if (n.byZero >= 0)
                    for (const auto& [x, other] : byZero_[n.byZero])
                        if (other != u) own.push_back(db_.addOr(db_.addNot(db_.addEq(n.dividend, x)), db_.addEq(u, other)));
                for (Term p : own) {
                    parts.push_back(p);
                    stack.push_back(p);
                }
                continue;
            }
            for (int i = 0; i < db_.arity(u); ++i) stack.push_back(db_.ithChild(u, i));
        }
        return parts;
    }

private:
    struct Naming {
        Term tie;             // 0 <= x - d*q < |d|, or none for a quotient by 0.
        Term dividend;
        int byZero = -1;      // 0: a quotient by 0, 1: a remainder by 0.
    };
    TermsDB& db_;
    std::unordered_map<std::uint32_t, Term> rewritten_;   // By term id: its rewritten form.
    std::unordered_map<std::uint32_t, Term> nameOf_;      // By quotient term id: its constant.
    std::unordered_map<std::uint32_t, Naming> namings_;   // By constant id.
    std::vector<std::pair<Term, Term>> byZero_[2];        // (dividend, constant), by kind.

    bool name(Term quotient, Term& q) {
        if (auto it = nameOf_.find(quotient.id()); it != nameOf_.end()) {
            q = it->second;
            return true;
        }
        Term x = db_.ithChild(quotient, 0);
        Naming n{NOTERM, x, -1};
        mpq_class d;
        if (db_.codeTopSymbol(quotient) == sym::IntModByZero) {
            n.byZero = 1;
        } else {
            if (!evaluatesToNum(db_, db_.ithChild(quotient, 1), &d) || d.get_den() != 1) return false;
            if (d == 0) n.byZero = 0;
        }
        if (n.byZero >= 0 && byZero_[n.byZero].size() >= maxQuotientsByZero) return false;
        Term c = db_.addVar("quot", sort::Int);
        if (n.byZero < 0) {
            Term r = db_.addMinus(x, db_.addTimes(db_.addNum(d), c));
            mpq_class size = abs(d);
            Term below = db_.sortOfTerm(x) == sort::Real ? db_.addLt(r, db_.addNum(size))
                                                          : db_.addLe(r, db_.addNum(mpq_class(size - 1)));
            n.tie = db_.addAnd(db_.addGe(r, db_.addNum(0)), below);
        } else {
            byZero_[n.byZero].push_back({x, c});
        }
        nameOf_.emplace(quotient.id(), c);
        namings_.emplace(c.id(), n);
        q = c;
        return true;
    }
};

}  // namespace

bool nameIntegerQuotients(TermsDB& db, std::vector<Term>& formulas) {
    QuotientNaming naming(db);
    std::vector<Term> rewritten(formulas.size());
    for (std::size_t i = 0; i < formulas.size(); ++i)
        if (!naming.rewrite(formulas[i], rewritten[i])) return false;
    if (!naming.namedSome()) return true;
    // The ties once every quotient has its constant: a quotient by 0 is tied to all the others.
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        std::vector<Term> parts{rewritten[i]};
        for (Term t : naming.tiesOf(rewritten[i])) parts.push_back(t);
        formulas[i] = db.addAnd(parts);
    }
    return true;
}

}  // namespace sindral
