#include "corvane/Framework/Processor/DPProcessor/DPProcessor.hpp"

#include <algorithm>
#include <unordered_set>

#include "trs/Narrowing.hpp"
#include "trs/RootIndex.hpp"

namespace corvane {

namespace {

std::set<OSSym> symbolsOf(const OSPlainTRS& r) {
    std::set<OSSym> out = getTRSDSymbols(r);
    out.insert(getTRSCSymbols(r).begin(), getTRSCSymbols(r).end());
    return out;
}

// Every subterm of t rooted by a defined symbol, t included; iterative for deep terms.
template <class Fn>
void forEachDefinedSubterm(const std::set<OSSym>& defined, const PTerm& t, Fn&& visit) {
    std::vector<const PTerm*> stack{&t};
    while (!stack.empty()) {
        const PTerm* u = stack.back();
        stack.pop_back();
        if (!u->isF()) continue;
        if (defined.contains(u->symbol())) visit(*u);
        for (const auto& a : u->args()) stack.push_back(&a);
    }
}

}  // namespace

// Whether R narrows t: some subterm of t rooted by a defined symbol unifies with the left-hand
// side of a rule renamed apart (fresh variables above every variable of R). The renamed
// left-hand sides are made once and looked up by root (trs::RootIndex).
//
// Under full rewriting two occurrences of one variable can be instantiated by one term and
// then rewritten apart, so t is first made linear (every occurrence a fresh variable, above
// the renamed left-hand sides); kept as it is, f(x,x,x) would never meet f(a,b,y) although
// f(g(a,b),g(a,b),g(a,b)) rewrites to f(a,b,g(a,b)). Under the innermost strategy variables
// stand for normal forms, which stay equal, so that class keeps equal variables equal.
class Narrowability {
public:
    Narrowability(const OSPlainTRS& r, bool linear) : defined_(getTRSDSymbols(r)), linear_(linear) {
        auto top = greatestId(getTRSVariables(r));
        std::int64_t start = top ? *top + 1 : 0;
        for (const auto& rule : getTRSRules(r))
            for (const auto& x : trs::vars(rule.left)) start = std::max(start, getId(x) + 1);
        support::Counter counter(start);
        for (const auto& rule : getTRSRules(r)) {
            PTerm l = trs::fresh(counter, rule.left);
            lefts_.add(l, l);
        }
        next_ = counter.peek();
    }
    bool narrows(const PTerm& term) const {
        std::optional<PTerm> linear;
        if (linear_) {
            support::Counter counter(next_);
            linear = trs::ren(counter, term);
        }
        const PTerm& t = linear ? *linear : term;
        std::vector<const PTerm*> stack{&t};
        while (!stack.empty()) {
            const PTerm* u = stack.back();
            stack.pop_back();
            if (!u->isF()) continue;
            if (defined_.contains(u->symbol()) && lefts_.anyCandidate(*u, [u](const PTerm& l) { return trs::unifies(*u, l); }))
                return true;
            for (const auto& a : u->args()) stack.push_back(&a);
        }
        return false;
    }

private:
    const std::set<OSSym>& defined_;
    bool linear_;
    std::int64_t next_ = 0;
    trs::RootIndex<PTerm, PTerm> lefts_;  // The renamed left-hand sides.
};

std::string_view DPPolicy::heading() const { return "\n\nDependency Pairs Processor:"; }
bool DPPolicy::fires(const PTerm&) const { return true; }
trs::Sort DPPolicy::pairSort(const trs::Sort& m) const {
    support::Counter sortCounter(m.tid + 1);
    return createDPSorts(sortCounter, {trs::Sort{m.tid, "P", m.tprops}}).front();
}
bool DPPolicy::toPairSort(const trs::Sort& s) const { return s.tname != "Bool"; }
bool DPPolicy::keepsSubsorts() const { return false; }

namespace {

// Full rewriting: candidates made linear.
class PlainPolicy : public DPPolicy {
public:
    explicit PlainPolicy(const OSPlainTRS& r) : narrowability_(r, true) {}
    bool startsChain(const PTerm& t) const override { return narrowability_.narrows(t); }
    trs::Sort pairSort(const trs::Sort& m) const override { return trs::Sort{m.tid + 1, "PSharp", m.tprops}; }

private:
    Narrowability narrowability_;
};

// Innermost rewriting: a rule whose arguments hold a redex never fires, and equal variables
// of a candidate stay equal.
class InnermostPolicy : public DPPolicy {
public:
    explicit InnermostPolicy(const OSPlainTRS& r) : finder_(r), narrowability_(r, false) {}
    bool fires(const PTerm& left) const override { return finder_.noRedexAsProperSubterm(left); }
    bool startsChain(const PTerm& t) const override { return narrowability_.narrows(t); }

private:
    RedexFinder<OSPlainTRS> finder_;
    Narrowability narrowability_;
};

// Order-sorted rewriting: candidates narrowed in the order-sorted sense, every sort ("Bool"
// included) sent to the pair sort, the subsort edges kept, a heading of its own.
class OrderSortedPolicy : public DPPolicy {
public:
    explicit OrderSortedPolicy(const OSPlainTRS& r) : r_(r) {}
    std::string_view heading() const override { return "\n\nOrder-Sorted Dependency Pairs Processor:"; }
    bool startsChain(const PTerm& t) const override { return trs::osnarrows(r_, t); }
    bool toPairSort(const trs::Sort&) const override { return true; }
    bool keepsSubsorts() const override { return true; }

private:
    const OSPlainTRS& r_;
};

}  // namespace

std::unique_ptr<const DPPolicy> dpPolicy(const OSPlainTRS& r, DPClass cls) {
    switch (cls) {
    case DPClass::Plain: return std::make_unique<PlainPolicy>(r);
    case DPClass::Innermost: return std::make_unique<InnermostPolicy>(r);
    case DPClass::OrderSorted: return std::make_unique<OrderSortedPolicy>(r);
    }
    support::fatal("DPProcessor", "unknown problem class");
}

PRules rawDependencyPairs(const OSPlainTRS& r, const DPPolicy& policy) {
    const auto& defined = getTRSDSymbols(r);
    PRules raw;
    for (const auto& rule : getTRSRules(r)) {
        if (!rule.left.isF())
            support::fatal("DPProcessor", "The rule " + support::render(pPrint(rule)) + " has a variable left-hand side.");
        if (!policy.fires(rule.left)) continue;
        // Hashed, not ordered: ordering the subterms of a deep side costs time quadratic in
        // its depth, and the raw pairs are ordered as a set anyway.
        std::unordered_set<PTerm> below;
        forEachDefinedSubterm(defined, rule.left, [&](const PTerm& u) {
            if (&u != &rule.left) below.insert(u);
        });
        std::unordered_set<PTerm> tried;
        forEachDefinedSubterm(defined, rule.right, [&](const PTerm& t) {
            if (below.contains(t) || !tried.insert(t).second) return;
            if (policy.startsChain(t)) raw.insert(PRule{rule.left, t});
        });
    }
    return raw;
}

OSPlainTRS dependencyPairSystem(const OSPlainTRS& r, DPClass cls) { return dependencyPairSystem(r, *dpPolicy(r, cls)); }

OSPlainTRS dependencyPairSystem(const OSPlainTRS& r, const DPPolicy& policy) {
    PRules raw = rawDependencyPairs(r, policy);

    // The pair sort follows the greatest sort and takes its properties.
    const auto& sorts = getOSSorts(r);
    trs::Sort pairSort{0, "PSharp", {}};
    if (!sorts.empty()) pairSort = policy.pairSort(*sorts.rbegin());
    SortMap sortMap;
    for (const auto& s : sorts)
        if (policy.toPairSort(s)) sortMap.emplace(s, pairSort);

    // Symbols are numbered after every symbol of R.
    support::Counter counter = symbolCounterAfter(r);

    const std::vector<trs::ExtraProperty> relProps{trs::ExtraProperty::MP(std::nullopt)};
    OSSym relation;
    if (getTRSRels(r).empty()) {
        relation = OSSym{trs::IdFTRS{trs::getInt(counter), "_->P_", 2}, {}};
    } else {
        relation = trs::createRels(counter, *getTRSRels(r).rbegin(), {{"_->P_", relProps}}).front();
    }
    relation = updateFInSort(sortMap, relation);

    std::set<OSSym> toMark;
    for (const auto& p : raw) {
        toMark.insert(p.left.symbol());
        if (p.right.isF()) toMark.insert(p.right.symbol());
    }
    const std::set<OSSym> taken = symbolsOf(r);
    auto marked = createOSDPs(counter, sortMap, taken, toMark, getTRSVariables(r));
    std::map<OSSym, OSSym> marking;
    {
        auto it = marked.begin();
        for (const auto& f : toMark) marking.emplace(f, *it++);
    }
    PRules pairs;
    for (const auto& p : raw) pairs.insert(PRule{applyToHead(marking, p.left), applyToHead(marking, p.right)});

    std::set<trs::Sort> pairSorts = sorts;
    pairSorts.insert(pairSort);
    int vertices = static_cast<int>(pairSorts.size());
    for (const auto& s : pairSorts) vertices = std::max<std::int64_t>(vertices, s.tid + 1);
    std::vector<support::Edge> edges;
    if (policy.keepsSubsorts()) {
        edges = getOSPrec(r).edges();
        vertices = std::max(vertices, getOSPrec(r).vertexCount());
    }
    OSPlainTRS out = r;
    out = trs::setOSSorts(std::move(pairSorts), std::move(out));
    out = trs::setOSPrec(support::Graph(vertices, edges), std::move(out));
    out = trs::setTRSDSymbols(std::set<OSSym>(marked.begin(), marked.end()), out);
    out = trs::setTRSCSymbols(taken, out);
    out = trs::setTRSRels(std::set<OSSym>{relation}, out);
    out = trs::setTRSRules(std::move(pairs), std::move(out));
    out = trs::setTRSLabel(trs::TRSLabel::PAIRS, std::move(out));
    return out;
}

support::Doc pPrintDPStep(const OSPlainTRS& r, const OSPlainTRS& pairs, std::string_view heading) {
    using support::text;
    return text(std::string(heading)) +
           text("\n-> Pairs:\n ") + framework::pPrintSet(getTRSRules(pairs)) + text("\n-> Rules:\n ") +
           framework::pPrintSet(getTRSRules(r));
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(DPProcessor, RewProblem) {
    return corvane::dpStep<corvane::DPProblem>(problem, corvane::DPClass::Plain);
}
