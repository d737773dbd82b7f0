/*
 * Computes which rules of R must be oriented for a context-sensitive problem, trying the smallest
 * selection first. usableRules tests whether the basic rules may be used, then the extended basic
 * ones, and falls back to the general ones, which need no condition. Each selection starts from
 * symbols of the pairs, closes them under the rules of R with a worklist, and keeps the rules
 * whose left root was reached. The public functions expose the three closures and the plain and
 * innermost forms of the selection.
 */
#include "corvane/Framework/Processor/RPProcessor/ContextSensitiveUsableRules.hpp"

#include <algorithm>

#include "trs/OSTyping.hpp"

namespace corvane {

namespace {

enum class Closure { Basic, ExtBasic, General };

void addAll(CSSymbols& to, const CSSymbols& from) { to.insert(from.begin(), from.end()); }

// What the closure adds for one rule.
CSSymbols added(Closure c, const CSRule& rule) {
    // General follows all symbols of the right-hand side, the other two only its muSymbols.
    // ExtBasic and General also follow the hSymbols of the left-hand side.
    CSSymbols out = c == Closure::General ? trs::symbols(rule.right) : trs::muSymbols(rule.right);
    if (c != Closure::Basic) addAll(out, trs::hSymbols(rule.left));
    return out;
}

// Expands each new symbol once through the rules it roots. From {f} with f(x) -> g(x) and g(x) ->
// a, General gives {f, g, a}. Symbols already in accumulated count as expanded, so one that is in
// both arguments is not followed again.
CSSymbols closure(Closure c, const OSCSTRS& r, CSSymbols accumulated, CSSymbols fresh) {
    const auto rules = trs::indexByLeftRoot(getTRSRules(r));
    std::vector<OSCSSym> work;
    for (const auto& f : fresh)
        if (accumulated.insert(f).second) work.push_back(f);
    while (!work.empty()) {
        OSCSSym f = work.back();
        work.pop_back();
        rules.forEachWithRoot(f, [&](const CSRule& rule) {
            // insert reports whether the symbol is new, so each symbol enters the worklist at most
            // once and recursive rules cannot make the loop run forever.
            for (const auto& g : added(c, rule))
                if (accumulated.insert(g).second) work.push_back(g);
        });
    }
    return accumulated;
}

// The rules of R whose left-hand side root is in c, in rule order; innermost, only those whose
// left-hand side has no redex at a replacing position below the root.
std::vector<CSRule> selection(const OSCSTRS& r, const CSSymbols& c, const MuRedexFinder<OSCSTRS>* innermost) {
    std::vector<CSRule> out;
    for (const auto& rule : getTRSRules(r))
        if (rule.left.isF() && c.contains(rule.left.symbol()) &&
            (!innermost || innermost->noRedexAsProperMuSubterm(rule.left)))
            out.push_back(rule);
    return out;
}

template <class Pred>
bool all(const std::vector<CSRule>& rs, Pred pred) { return std::all_of(rs.begin(), rs.end(), pred); }

std::vector<CSRule> usableRules(const OSCSTRS& pairsSys, const OSCSTRS& r, const OSCSTRS& unhidingSys, bool innermost) {
    const std::vector<CSRule> pairs(getTRSRules(pairsSys).begin(), getTRSRules(pairsSys).end());
    const std::vector<CSRule> unhiding(getTRSRules(unhidingSys).begin(), getTRSRules(unhidingSys).end());
    std::optional<MuRedexFinder<OSCSTRS>> finder;
    if (innermost) finder.emplace(r);
    const MuRedexFinder<OSCSTRS>* innermostFinder = finder ? &*finder : nullptr;
    // The innermost case asks only for conservative rules, the other for strongly conservative
    // ones. The test applies to the pairs and then again to the selected basic rules.
    auto conservativeEnough = [innermost](const CSRule& x) {
        return innermost ? trs::isConservative(x) : trs::isStronglyConservative(x);
    };
    CSSymbols mP, hP, yP;
    for (const auto& pair : pairs) {
        addAll(mP, trs::muSymbols(pair.right));
        addAll(hP, trs::hSymbols(pair.left));
        addAll(yP, trs::symbols(pair.right));
    }

    // The basic rules.
    if (all(pairs, conservativeEnough)) {
        auto basic = selection(r, fwdBasicMuDependency(r, {}, mP), innermostFinder);
        if (all(basic, conservativeEnough)) return basic;
    }

    // The extended basic rules, when the pairs and these rules are linear and conservative.
    if (trs::isLeftLinear(pairsSys)) {
        // The unhiding rules contribute start symbols here, which they do not in the basic case.
        CSSymbols start = hP;
        addAll(start, mP);
        for (const auto& s : unhiding) {
            addAll(start, trs::hSymbols(s.left));
            addAll(start, trs::muSymbols(s.right));
        }
        // No finder is passed, so the innermost filter on left-hand sides does not apply to this
        // selection, in either mode.
        auto extended = selection(r, fwdExtBasicMuDependency(r, {}, std::move(start)), nullptr);
        const bool collapsing = std::any_of(pairs.begin(), pairs.end(), [](const CSRule& x) { return trs::isCollapsingP(x); });
        // The unhiding rules are checked only when some pair is collapsing. This runs last in the
        // condition below, after the cheaper tests on the rules and pairs.
        auto friendly = [&] {
            if (!collapsing) return true;
            std::vector<CSRule> rs = pairs;
            rs.insert(rs.end(), getTRSRules(r).begin(), getTRSRules(r).end());
            return all(unhiding, [&](const CSRule& s) { return isConservativeFriendly(rs, s); });
        };
        if (all(extended, [](const CSRule& x) { return trs::isLinear(x.left); }) &&
            all(extended, [](const CSRule& x) { return trs::isConservative(x); }) &&
            all(pairs, [](const CSRule& x) { return trs::isCollapsingP(x) || trs::isConservative(x); }) && friendly())
            return extended;
    }

    // The general rules.
    CSSymbols start = hP;
    addAll(start, yP);
    // Every rule of R contributes the hSymbols of its right-hand side, whether or not it has been
    // reached, so this start set depends on the whole of R.
    for (const auto& rule : getTRSRules(r)) addAll(start, trs::hSymbols(rule.right));
    return selection(r, fwdMuDependency(r, {}, std::move(start)), innermostFinder);
}

}  // namespace

CSSymbols fwdBasicMuDependency(const OSCSTRS& r, CSSymbols accumulated, CSSymbols fresh) {
    return closure(Closure::Basic, r, std::move(accumulated), std::move(fresh));
}
CSSymbols fwdExtBasicMuDependency(const OSCSTRS& r, CSSymbols accumulated, CSSymbols fresh) {
    return closure(Closure::ExtBasic, r, std::move(accumulated), std::move(fresh));
}
CSSymbols fwdMuDependency(const OSCSTRS& r, CSSymbols accumulated, CSSymbols fresh) {
    return closure(Closure::General, r, std::move(accumulated), std::move(fresh));
}

// Each of the hSubterms that unifies with the left-hand side of s must be that term up to
// renaming. For f(x), the subterm f(y) passes, g(0) does not unify and is skipped, and f(0)
// unifies but matches in one direction only, so the answer is false.
bool isConservativeFriendly(const std::vector<CSRule>& rs, const CSRule& s) {
    const CSTerm& a = s.left;
    for (const auto& x : rs)
        for (const auto& t : trs::hSubterms(x.right)) {
            if (!trs::unifies(a, t)) continue;
            // Equal up to a renaming: each matches the other, the subject's variables held rigid.
            if (!trs::matchRigid(t, a) || !trs::matchRigid(a, t)) return false;
        }
    return true;
}

std::vector<CSRule> getCSUsableRules(const OSCSTRS& pairs, const OSCSTRS& r, const OSCSTRS& unhiding) {
    return usableRules(pairs, r, unhiding, false);
}
std::vector<CSRule> getICSUsableRules(const OSCSTRS& pairs, const OSCSTRS& r, const OSCSTRS& unhiding) {
    return usableRules(pairs, r, unhiding, true);
}

}  // namespace corvane
