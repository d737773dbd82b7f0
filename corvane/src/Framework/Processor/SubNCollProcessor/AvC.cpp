/*
 * Applies the subterm criterion to pairs whose symbols may be associative or commutative, by
 * projecting each root symbol to a list of argument positions. getValidAvCPrjsP searches depth
 * first for a projection under which every pair is at least weakly decreasing and one or more are
 * strict. compareProjected judges each choice on the collections of projected arguments. The
 * processor then removes the strict pairs from P and leaves the rest of the problem as it was.
 */
#include "corvane/Framework/Processor/SubNCollProcessor/AvC.hpp"

#include <algorithm>

namespace corvane {

namespace {

using trs::AvC;

// The position lists a symbol may take under the map.
std::vector<std::vector<std::int64_t>> candidates(const ExtProjection& map, const OSAvCSym& f) {
    // A symbol placed by an earlier pair keeps its list, so one projection serves all pairs.
    if (auto it = map.find(f); it != map.end()) return {it->second};
    const std::int64_t n = getFArity(f);
    std::vector<std::vector<std::int64_t>> out;
    switch (getFTheory(f)) {
    case AvC::C: {
        std::vector<std::int64_t> all;
        // A commutative symbol has a single candidate with all its positions, such as {1,2} for
        // two arguments, so that swapping arguments does not change the collection.
        for (std::int64_t i = 1; i <= n; ++i) all.push_back(i);
        out.push_back(std::move(all));
        break;
    }
    case AvC::E0:
        // A free symbol is projected to one argument at a time: arity 3 gives {1}, {2} and {3},
        // and a constant gives no candidate, which makes the search fail.
        for (std::int64_t i = 1; i <= n; ++i) out.push_back({i});
        break;
    // No list is offered for these theories, so without an entry in the map a pair rooted by such
    // a symbol cannot be placed.
    case AvC::A:
    case AvC::AC: break;
    }
    return out;
}

std::vector<const ATerm*> argumentsAt(const ATerm& t, const std::vector<std::int64_t>& ps) {
    std::vector<const ATerm*> out;
    // Positions count from 1 and the argument vector from 0; positions outside the term are
    // skipped.
    for (auto i : ps)
        if (i >= 1 && static_cast<std::size_t>(i) <= t.args().size()) out.push_back(&t.args()[static_cast<std::size_t>(i - 1)]);
    return out;
}

// Every element of the right must meet an element of the left (and the other way round); the
// comparison is strict when some left element lies strictly above a right one.
Relationship coverage(const std::vector<const ATerm*>& s, const std::vector<const ATerm*>& t) {
    // acc[i] holds the best relation of the left element i to any right element, while best below
    // does the same for one right element.
    std::vector<Relationship> acc(s.size(), Relationship::NoRelation);
    for (const auto* tj : t) {
        Relationship best = Relationship::NoRelation;
        for (std::size_t i = 0; i < s.size(); ++i) {
            Relationship r = piRelation(*s[i], *tj);
            best = std::max(best, r);
            acc[i] = std::max(acc[i], r);
        }
        if (best == Relationship::NoRelation) return Relationship::NoRelation;
    }
    // Two empty lists pass both tests and give NonStrict. If only one list is empty the result is
    // NoRelation, from the loop above or from this test.
    if (std::find(acc.begin(), acc.end(), Relationship::NoRelation) != acc.end()) return Relationship::NoRelation;
    if (std::find(acc.begin(), acc.end(), Relationship::Strict) != acc.end()) return Relationship::Strict;
    return Relationship::NonStrict;
}

// The comparison of the two collections: equal elements cancel one for one; what is left on
// the right must lie strictly below what is left on the left. Without this, {s(x), x} would
// seem above {x, s(x)}: s(x) is above x, and each side meets the other.
Relationship collections(std::vector<const ATerm*> s, std::vector<const ATerm*> t) {
    // The vectors are copies, so cancelling leaves the caller's lists intact. Comparing {s(x), x}
    // with {x, x} cancels one x on each side and leaves s(x) against x, which is Strict.
    for (auto it = t.begin(); it != t.end();) {
        auto same = std::find_if(s.begin(), s.end(), [&](const ATerm* a) { return *a == **it; });
        if (same == s.end()) {
            ++it;
            continue;
        }
        s.erase(same);
        it = t.erase(it);
    }
    // Leftovers on the left alone make the comparison strict; if nothing is left on either side,
    // the collections were equal.
    if (t.empty()) return s.empty() ? Relationship::NonStrict : Relationship::Strict;
    for (const auto* tj : t)
        if (std::none_of(s.begin(), s.end(), [&](const ATerm* a) { return piRelation(*a, *tj) == Relationship::Strict; }))
            return Relationship::NoRelation;
    return Relationship::Strict;
}

}  // namespace

Relationship compareProjected(const ATerm& u, const std::vector<std::int64_t>& ps, const ATerm& v,
                              const std::vector<std::int64_t>& qs) {
    const auto s = argumentsAt(u, ps), t = argumentsAt(v, qs);
    // The weaker verdict counts, which relies on the order NoRelation, NonStrict, Strict of the
    // enumerators. For {s(x), x} against {x, s(x)}, coverage says Strict but collections says
    // NonStrict, so the pair is not counted as strict.
    return std::min(coverage(s, t), collections(s, t));
}

std::optional<std::pair<ExtProjection, std::vector<ARule>>> getValidAvCPrjsP(ExtProjection map, std::vector<ARule> strict,
                                                                             const std::vector<ARule>& pairs) {
    struct Search {
        const std::vector<ARule>& pairs;
        std::optional<std::pair<ExtProjection, std::vector<ARule>>> from(std::size_t k, ExtProjection& map,
                                                                         std::vector<ARule>& strict) {
            if (k == pairs.size()) {
                // A projection that leaves every pair merely weakly decreasing would remove
                // nothing, so the search backtracks and tries other choices.
                if (strict.empty()) return std::nullopt;
                return std::make_pair(map, strict);
            }
            const ARule& pair = pairs[k];
            // A variable at the root has no symbol to project, so no choice can place this pair.
            if (!pair.left.isF() || !pair.right.isF()) return std::nullopt;
            const OSAvCSym& f = pair.left.symbol();
            const OSAvCSym& g = pair.right.symbol();
            const bool same = f == g;
            for (const auto& pf : candidates(map, f))
                for (const auto& qg : same ? std::vector<std::vector<std::int64_t>>{pf} : candidates(map, g)) {
                    Relationship r = compareProjected(pair.left, pf, pair.right, qg);
                    if (r == Relationship::NoRelation) continue;
                    if (auto found = mountAvCProjection(k, map, strict, f, pf, g, qg, r == Relationship::Strict)) return found;
                }
            return std::nullopt;
        }
        // Records the choices for the pair at k and goes on with the pairs after it.
        std::optional<std::pair<ExtProjection, std::vector<ARule>>> mountAvCProjection(
            std::size_t k, ExtProjection& map, std::vector<ARule>& strict, const OSAvCSym& f,
            const std::vector<std::int64_t>& pf, const OSAvCSym& g, const std::vector<std::int64_t>& qg, bool isStrict) {
            // The choices go into a copy, so a failed branch leaves the caller's map untouched for
            // the next candidate.
            ExtProjection next = map;
            next[f] = pf;
            next[g] = qg;
            if (isStrict) strict.push_back(pairs[k]);
            auto found = from(k + 1, next, strict);
            // The strict list is shared by all branches, so the push is undone on return. A
            // successful result already holds its own copy, made when the last pair was placed.
            if (isStrict) strict.pop_back();
            return found;
        }
    };
    return Search{pairs}.from(0, map, strict);
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(SubNCollProcessor, AvCDPProblem) {
    using namespace corvane;
    const AvCDPProblem& p = problem;
    using support::text;
    using Info = std::variant<ExtSubNCollProcInfo<AvCDPProblem>, ExtSubNCollDontKnow<AvCDPProblem>,
                              ExtSubNCollMinimalDontKnow<AvCDPProblem>>;
    auto pack = [](Info i) {
        return framework::SomeInfo(std::move(i), [](const Info& info) {
            if (std::holds_alternative<ExtSubNCollMinimalDontKnow<AvCDPProblem>>(info))
                return text("\n\nSubterm Processor Failed. Problem is not minimal.");
            const auto* done = std::get_if<ExtSubNCollProcInfo<AvCDPProblem>>(&info);
            if (!done) return text("\n\nSubterm Processor Failed");
            std::string entries;
            for (const auto& [f, ps] : done->eprj) {
                if (!entries.empty()) entries += "\n";
                entries += " pi(" + support::render(pPrint(f)) + ") = [";
                // A comma goes before every position except the first, giving for example [1,2].
                for (std::size_t k = 0; k < ps.size(); ++k) entries += (k ? "," : "") + std::to_string(ps[k]);
                entries += "]";
            }
            return text("\n\nSubterm Processor:") + pPrintAvCSystems(done->einProblem) + text("\n->Projection:\n") +
                   text(entries);
        });
    };
    if (getPSchemeFromProblem(p).first != Minimality::M)
        return framework::dontKnow<AvCDPProblem>(pack(ExtSubNCollMinimalDontKnow<AvCDPProblem>{p}), p);
    const std::vector<ARule> pairs(getTRSRules(p.P).begin(), getTRSRules(p.P).end());
    auto found = getValidAvCPrjsP({}, {}, pairs);
    if (!found) return framework::dontKnow<AvCDPProblem>(pack(ExtSubNCollDontKnow<AvCDPProblem>{p}), p);
    // A successful search returns at least one strict pair, so P becomes smaller each time this
    // step succeeds.
    ARules kept = getTRSRules(p.P);
    for (const auto& pair : found->second) kept.erase(pair);
    AvCDPProblem q = p;
    q.P = trs::setTRSRules(std::move(kept), std::move(q.P));
    return framework::singleP(pack(ExtSubNCollProcInfo<AvCDPProblem>{p, std::move(found->first)}), p, std::move(q));
}
