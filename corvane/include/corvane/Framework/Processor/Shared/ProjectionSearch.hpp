#pragma once
// The search for a simple projection (one argument of every symbol at the root of a pair) under
// which every pair decreases weakly and some strictly by the subterm relation: the comparison
// (piRelation), the candidate positions (getValidPrjsP), the lazy enumeration of projections
// (ProjectionSearch), the test of one projection (applyPrj) and its text. Generic over the term
// type, so the subterm processors of every class share them. No solver is asked.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/Doc.hpp"
#include "support/Show.hpp"
#include "trs/Rules.hpp"
#include "trs/Terms.hpp"

namespace corvane {

enum class Relationship { NoRelation, NonStrict, Strict };            // In this order.
support::Doc pPrint(Relationship r);                                  // Its name.
void showsPrec(support::ShowWriter& w, int prec, Relationship r);

template <class Sym> using Projection   = std::map<Sym, std::int64_t>;             // Symbol -> position from 1.
template <class Sym> using CandidateMap = std::map<Sym, std::set<std::int64_t>>;   // Symbol -> positions still possible.

// NonStrict when s and t are equal, Strict when t is a proper subterm of s, else NoRelation.
template <class S, class V>
Relationship piRelation(const trs::Term<S, V>& s, const trs::Term<S, V>& t) {
    if (s == t) return Relationship::NonStrict;
    std::vector<const trs::Term<S, V>*> stack{&s};
    while (!stack.empty()) {
        const auto* u = stack.back();
        stack.pop_back();
        if (*u == t) return Relationship::Strict;
        if (u->isF())
            for (const auto& a : u->args()) stack.push_back(&a);
    }
    return Relationship::NoRelation;
}

namespace subterm {

template <class S>
std::set<std::int64_t> positionsOf(const CandidateMap<S>& m, const S& f) {
    if (auto it = m.find(f); it != m.end()) return it->second;
    std::set<std::int64_t> all;
    for (std::int64_t i = 1; i <= getFArity(f); ++i) all.insert(i);
    return all;
}

// The argument i (from 1) of t, if t has it.
template <class S, class V>
const trs::Term<S, V>* argAt(const trs::Term<S, V>& t, std::int64_t i) {
    if (i < 1 || static_cast<std::size_t>(i) > t.args().size()) return nullptr;
    return &t.args()[static_cast<std::size_t>(i - 1)];
}

}  // namespace subterm

// piRelation as a function object, the comparison of the plain criteria.
struct PiRelation {
    template <class S, class V>
    Relationship operator()(const trs::Term<S, V>& s, const trs::Term<S, V>& t) const { return piRelation(s, t); }
};

// The candidate positions left after every pair in order, starting from start; nothing when some
// pair admits no projection. rel compares two terms (piRelation unless a variant says otherwise).
template <class S, class V, class Rel = PiRelation>
std::optional<CandidateMap<S>> getValidPrjsP(CandidateMap<S> start, const std::vector<trs::Rule<trs::Term<S, V>>>& pairs,
                                             Rel rel = {}) {
    using subterm::argAt;
    using subterm::positionsOf;
    for (const auto& pair : pairs) {
        const auto& u = pair.left;
        const auto& v = pair.right;
        if (!u.isF() || u.args().empty()) return std::nullopt;
        const S& f = u.symbol();
        if (v.isV()) {
            std::set<std::int64_t> keep;
            for (std::int64_t i : positionsOf(start, f))
                if (const auto* si = argAt(u, i); si && rel(*si, v) != Relationship::NoRelation) keep.insert(i);
            if (keep.empty()) return std::nullopt;
            start[f] = std::move(keep);
        } else if (v.isF()) {
            if (v.args().empty()) return std::nullopt;
            const S& g = v.symbol();
            if (g == f) {
                std::set<std::int64_t> keep;
                for (std::int64_t i : positionsOf(start, f)) {
                    const auto* si = argAt(u, i);
                    const auto* ti = argAt(v, i);
                    if (si && ti && rel(*si, *ti) != Relationship::NoRelation) keep.insert(i);
                }
                if (keep.empty()) return std::nullopt;
                start[f] = std::move(keep);
            } else {
                std::set<std::int64_t> fs, gs;
                std::set<std::int64_t> cg = positionsOf(start, g);
                for (std::int64_t i : positionsOf(start, f))
                    for (std::int64_t j : cg) {
                        const auto* si = argAt(u, i);
                        const auto* tj = argAt(v, j);
                        if (si && tj && rel(*si, *tj) != Relationship::NoRelation) {
                            fs.insert(i);
                            gs.insert(j);
                        }
                    }
                if (fs.empty()) return std::nullopt;
                start[f] = std::move(fs);
                start[g] = std::move(gs);
            }
        } else {
            return std::nullopt;                                   // A number term.
        }
    }
    return start;
}

// The projections of a candidate map one at a time, in lexicographic order: the smallest symbol
// varies slowest, each set ascending. Nothing is built beyond the projection asked for.
template <class S>
class ProjectionSearch {
public:
    explicit ProjectionSearch(const CandidateMap<S>& candidates) {
        for (const auto& [f, ps] : candidates) {
            symbols_.push_back(f);
            choices_.emplace_back(ps.begin(), ps.end());
            if (ps.empty()) done_ = true;
        }
        at_.assign(symbols_.size(), 0);
    }
    std::optional<Projection<S>> next() {                      // The next projection, or nothing.
        if (done_) return std::nullopt;
        Projection<S> p;
        for (std::size_t k = 0; k < symbols_.size(); ++k) p.emplace(symbols_[k], choices_[k][at_[k]]);
        std::size_t k = symbols_.size();
        while (true) {
            if (k == 0) {
                done_ = true;
                break;
            }
            --k;
            if (++at_[k] < choices_[k].size()) break;
            at_[k] = 0;
        }
        return p;
    }

private:
    std::vector<S> symbols_;
    std::vector<std::vector<std::int64_t>> choices_;
    std::vector<std::size_t> at_;
    bool done_ = false;
};

// The projection with the pairs it makes strictly smaller, when every pair is at least weakly
// smaller and one strictly; otherwise nothing.
template <class S, class V, class Rel = PiRelation>
std::optional<std::pair<Projection<S>, std::set<trs::Rule<trs::Term<S, V>>>>> applyPrj(
    const Projection<S>& pi, const std::vector<trs::Rule<trs::Term<S, V>>>& pairs, Rel rel = {}) {
    std::set<trs::Rule<trs::Term<S, V>>> strict;
    for (const auto& pair : pairs) {
        Relationship r = rel(trs::applyAF(pi, pair.left), trs::applyAF(pi, pair.right));
        if (r == Relationship::NoRelation) return std::nullopt;
        if (r == Relationship::Strict) strict.insert(pair);
    }
    if (strict.empty()) return std::nullopt;
    return std::make_pair(pi, std::move(strict));
}

// The first projection of the enumeration that applyPrj accepts.
template <class S, class V>
std::optional<std::pair<Projection<S>, std::set<trs::Rule<trs::Term<S, V>>>>> findProjection(
    const std::vector<trs::Rule<trs::Term<S, V>>>& pairs) {
    auto candidates = getValidPrjsP<S, V>({}, pairs);
    if (!candidates) return std::nullopt;
    ProjectionSearch<S> search(*candidates);
    while (auto pi = search.next())
        if (auto found = applyPrj<S, V>(*pi, pairs)) return found;
    return std::nullopt;
}

// " pi(f) = 1" lines in ascending symbol order, separated by line breaks.
template <class S>
support::Doc pPrintProjection(const Projection<S>& pi) {
    std::string out;
    bool first = true;
    for (const auto& [f, i] : pi) {
        if (!first) out += "\n";
        first = false;
        out += " pi(" + support::render(pPrint(f)) + ") = " + std::to_string(i);
    }
    return support::text(out);
}

}  // namespace corvane
