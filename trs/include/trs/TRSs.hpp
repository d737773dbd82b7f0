#pragma once
// Rewrite systems: the signature, the unconditional system TRS, the conditional system CTRS,
// the order-sorted wrapper OSTRS, the label of a rule set and the axiom wrapper; the access
// interfaces through which every processor reads and rebuilds a system; reversal, empty
// systems and conversions; the canonical replacement map; and the texts of systems (the proof
// text, the competition text of the "cops" option and the debugging form).
//
// Systems are immutable records; every setter takes the new value first and returns a new
// system sharing the untouched fields. Their sets are SharedSets, so a copy of a system shares
// its rules, variables, symbols and sorts with the original. An OSTRS answers every question but those about its
// sorts by asking the system it wraps.
//
// The texts of systems are built from horizontal pieces only, so rendering adds no line break
// of its own: every line break is a newline written here.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/Counter.hpp"
#include "support/Doc.hpp"
#include "support/Graph.hpp"
#include "support/Show.hpp"
#include "trs/Rules.hpp"
#include "trs/SharedSet.hpp"

namespace trs {

// ---------------------------------------------------------------------------------------------
// Records

// What a rule set holds. FAXIOMS, EAXIOMS and SRULES are given only by the A-or-C
// dependency-pair step.
enum class TRSLabel : std::uint8_t { RULES, PAIRS, QPAIRS, UNHRULES, FAXIOMS, EAXIOMS, SRULES };

std::string_view labelName(TRSLabel l);

template <class Sym>
struct Signature {
    SharedSet<Sym> defined;       // Roots of left sides, as the readers fill it.
    SharedSet<Sym> constructors;
    SharedSet<Sym> relations;     // Symbols naming the rewrite relations ("_->R_", ...).
    friend bool operator==(const Signature&, const Signature&) = default;
};

template <class Sym, class Var>
struct TRS {
    using Symbol = Sym;
    using Variable = Var;
    using TermT = Term<Sym, Var>;
    Signature<Sym> trsSignature;
    SharedSet<Var> trsVariables;
    SharedSet<Rule<TermT>> trsRules;
    TRSLabel trsLabel = TRSLabel::RULES;
    friend bool operator==(const TRS&, const TRS&) = default;
};

template <class Sym, class Var>
struct CTRS {
    using Symbol = Sym;
    using Variable = Var;
    using TermT = Term<Sym, Var>;
    Signature<Sym> ctrsSignature;
    SharedSet<Var> ctrsVariables;
    SharedSet<CRule<TermT>> ctrsRules;   // An unconditional rule has no conditions.
    TRSLabel ctrsLabel = TRSLabel::RULES;
    friend bool operator==(const CTRS&, const CTRS&) = default;
};

// The sorts and the subsort graph (an edge from each sort id to each immediate subsort id).
struct OSSignature {
    SharedSet<Sort> ossorts;
    support::Graph osprec;
};

// Equal when the wrapped systems are, whatever their sorts.
template <class Sys>
struct OSTRS {
    using Symbol = typename Sys::Symbol;
    using Variable = typename Sys::Variable;
    using TermT = typename Sys::TermT;
    Sys ostrsprev;
    OSSignature ossignature;
    friend bool operator==(const OSTRS& a, const OSTRS& b) { return a.ostrsprev == b.ostrsprev; }
};

// A system whose rules are axioms; compared as the system it wraps.
template <class X>
struct Axioms {
    X axioms;
    friend bool operator==(const Axioms& a, const Axioms& b) { return a.axioms == b.axioms; }
    friend auto operator<=>(const Axioms& a, const Axioms& b)
        requires std::three_way_comparable<X>
    {
        return a.axioms <=> b.axioms;
    }
};

// Applies f to the wrapped system.
template <class X, class Fn>
auto fmap(Fn&& f, const Axioms<X>& a) -> Axioms<std::decay_t<std::invoke_result_t<Fn&, const X&>>> {
    return {f(a.axioms)};
}

// ---------------------------------------------------------------------------------------------
// HasSignature, HasRules, HasCRules

template <class S, class V> const Signature<S>& getTRSSignature(const TRS<S, V>& s) { return s.trsSignature; }
template <class S, class V> const Signature<S>& getTRSSignature(const CTRS<S, V>& s) { return s.ctrsSignature; }
template <class X> const auto& getTRSSignature(const OSTRS<X>& s) { return getTRSSignature(s.ostrsprev); }
template <class S, class V> const std::set<V>& getTRSVariables(const TRS<S, V>& s) { return s.trsVariables.get(); }
template <class S, class V> const std::set<V>& getTRSVariables(const CTRS<S, V>& s) { return s.ctrsVariables.get(); }
template <class X> const auto& getTRSVariables(const OSTRS<X>& s) { return getTRSVariables(s.ostrsprev); }
template <class S, class V> TRSLabel getTRSLabel(const TRS<S, V>& s) { return s.trsLabel; }
template <class S, class V> TRSLabel getTRSLabel(const CTRS<S, V>& s) { return s.ctrsLabel; }
template <class X> TRSLabel getTRSLabel(const OSTRS<X>& s) { return getTRSLabel(s.ostrsprev); }

template <class Sys> const auto& getTRSDSymbols(const Sys& s) { return getTRSSignature(s).defined.get(); }
template <class Sys> const auto& getTRSCSymbols(const Sys& s) { return getTRSSignature(s).constructors.get(); }
template <class Sys> const auto& getTRSRels(const Sys& s) { return getTRSSignature(s).relations.get(); }
// The defined symbols and the constructors; a symbol in both is kept as defined.
template <class Sys> auto getTRSSymbols(const Sys& s) {
    auto out = getTRSDSymbols(s);
    out.insert(getTRSCSymbols(s).begin(), getTRSCSymbols(s).end());
    return out;
}

template <class S, class V> TRS<S, V> setTRSSignature(Signature<S> n, TRS<S, V> s) { s.trsSignature = std::move(n); return s; }
template <class S, class V> CTRS<S, V> setTRSSignature(Signature<S> n, CTRS<S, V> s) { s.ctrsSignature = std::move(n); return s; }
template <class S, class V> TRS<S, V> setTRSVariables(std::set<V> n, TRS<S, V> s) { s.trsVariables = std::move(n); return s; }
template <class S, class V> CTRS<S, V> setTRSVariables(std::set<V> n, CTRS<S, V> s) { s.ctrsVariables = std::move(n); return s; }
template <class S, class V> TRS<S, V> setTRSLabel(TRSLabel l, TRS<S, V> s) { s.trsLabel = l; return s; }
template <class S, class V> CTRS<S, V> setTRSLabel(TRSLabel l, CTRS<S, V> s) { s.ctrsLabel = l; return s; }
template <class X, class N> OSTRS<X> setTRSSignature(N n, OSTRS<X> s) {
    s.ostrsprev = setTRSSignature(std::move(n), std::move(s.ostrsprev));
    return s;
}
template <class X, class N> OSTRS<X> setTRSVariables(N n, OSTRS<X> s) {
    s.ostrsprev = setTRSVariables(std::move(n), std::move(s.ostrsprev));
    return s;
}
template <class X> OSTRS<X> setTRSLabel(TRSLabel l, OSTRS<X> s) {
    s.ostrsprev = setTRSLabel(l, std::move(s.ostrsprev));
    return s;
}
template <class Sys, class N> Sys setTRSDSymbols(N n, const Sys& s) {
    auto sig = getTRSSignature(s);
    sig.defined = std::move(n);
    return setTRSSignature(std::move(sig), s);
}
template <class Sys, class N> Sys setTRSCSymbols(N n, const Sys& s) {
    auto sig = getTRSSignature(s);
    sig.constructors = std::move(n);
    return setTRSSignature(std::move(sig), s);
}
template <class Sys, class N> Sys setTRSRels(N n, const Sys& s) {
    auto sig = getTRSSignature(s);
    sig.relations = std::move(n);
    return setTRSSignature(std::move(sig), s);
}

template <class S, class V> const auto& getTRSRules(const TRS<S, V>& s) { return s.trsRules.get(); }
template <class X> auto getTRSRules(const OSTRS<X>& s) -> decltype(getTRSRules(s.ostrsprev)) { return getTRSRules(s.ostrsprev); }
template <class S, class V> TRS<S, V> setTRSRules(std::set<Rule<Term<S, V>>> n, TRS<S, V> s) {
    s.trsRules = std::move(n);
    return s;
}
template <class X, class N>
    requires requires(N n, X x) { setTRSRules(std::move(n), std::move(x)); }
OSTRS<X> setTRSRules(N n, OSTRS<X> s) {
    s.ostrsprev = setTRSRules(std::move(n), std::move(s.ostrsprev));
    return s;
}

template <class S, class V> const auto& getCTRSRules(const CTRS<S, V>& s) { return s.ctrsRules.get(); }
template <class X> auto getCTRSRules(const OSTRS<X>& s) -> decltype(getCTRSRules(s.ostrsprev)) { return getCTRSRules(s.ostrsprev); }
template <class S, class V> CTRS<S, V> setCTRSRules(std::set<CRule<Term<S, V>>> n, CTRS<S, V> s) {
    s.ctrsRules = std::move(n);
    return s;
}
template <class X, class N>
    requires requires(N n, X x) { setCTRSRules(std::move(n), std::move(x)); }
OSTRS<X> setCTRSRules(N n, OSTRS<X> s) {
    s.ostrsprev = setCTRSRules(std::move(n), std::move(s.ostrsprev));
    return s;
}

template <class Sys>
concept HasSignature = requires(const Sys& s) {
    getTRSSignature(s);
    getTRSVariables(s);
    getTRSLabel(s);
};
template <class Sys>
concept HasRules = requires(const Sys& s) { getTRSRules(s); };
template <class Sys>
concept HasCRules = requires(const Sys& s) { getCTRSRules(s); };

// ---------------------------------------------------------------------------------------------
// HasOSSignature

// The sorts whose id is no vertex of the graph or whose vertex has no incoming edge (a loop
// counts as incoming).
std::set<Sort> getTopSorts(const std::set<Sort>& sorts, const support::Graph& g);

template <class X> const OSSignature& getOSSignature(const OSTRS<X>& s) { return s.ossignature; }
template <class X> const std::set<Sort>& getOSSorts(const OSTRS<X>& s) { return s.ossignature.ossorts.get(); }
template <class X> const support::Graph& getOSPrec(const OSTRS<X>& s) { return s.ossignature.osprec; }
template <class X> std::set<Sort> getOSTopSorts(const OSTRS<X>& s) { return getTopSorts(getOSSorts(s), getOSPrec(s)); }
template <class X> OSTRS<X> setOSSorts(std::set<Sort> n, OSTRS<X> s) { s.ossignature.ossorts = std::move(n); return s; }
template <class X> OSTRS<X> setOSPrec(support::Graph n, OSTRS<X> s) { s.ossignature.osprec = std::move(n); return s; }

template <class Sys>
concept HasOSSignature = requires(const Sys& s) {
    getOSSorts(s);
    getOSPrec(s);
};

// ---------------------------------------------------------------------------------------------
// Construction and conversion

// The roots of the left sides, in rule order (absent for a variable or number left side),
// followed by the tail.
template <class S, class V>
std::vector<std::optional<S>> lhsRoots(const std::set<Rule<Term<S, V>>>& rules, std::vector<std::optional<S>> tail) {
    std::vector<std::optional<S>> out;
    for (const auto& r : rules) out.push_back(root(r.left));
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Every rule turned around; the roots of the new left sides become the defined symbols, the
// other old symbols constructors.
template <class Sys>
    requires HasSignature<Sys> && HasRules<Sys>
Sys reverseTRS(const Sys& s) {
    using Rules = std::decay_t<decltype(getTRSRules(s))>;
    using SymSet = std::decay_t<decltype(getTRSDSymbols(s))>;
    Rules reversed;
    for (const auto& r : getTRSRules(s)) reversed.insert(reverseR(r));
    SymSet defined;
    for (const auto& f : lhsRoots(reversed, {}))
        if (f) defined.insert(*f);
    SymSet constructors;
    for (const auto& f : getTRSSymbols(s))
        if (!defined.contains(f)) constructors.insert(f);
    return setTRSRules(std::move(reversed), setTRSDSymbols(std::move(defined), setTRSCSymbols(std::move(constructors), s)));
}

// The relation symbols of a rule set with the label, made from a template symbol with ids
// following the template's: "_->R_" and "_->R*_" for RULES, "_->P_" for PAIRS, "_->Q_" for
// QPAIRS, none for the other labels.
template <class F>
std::set<F> relationSymbols(const F& templ, TRSLabel label) {
    std::vector<std::pair<std::string, std::vector<ExtraProperty>>> specs;
    const std::vector<ExtraProperty> mp2{ExtraProperty::MP(2)};
    switch (label) {
    case TRSLabel::RULES: specs = {{"_->R_", mp2}, {"_->R*_", mp2}}; break;
    case TRSLabel::PAIRS: specs = {{"_->P_", mp2}}; break;
    case TRSLabel::QPAIRS: specs = {{"_->Q_", mp2}}; break;
    default: break;
    }
    std::int64_t start = 0;
    if (__builtin_add_overflow(getId(templ), std::int64_t{1}, &start)) support::fatal("Counter", "Fresh numbers exhausted");
    support::Counter counter(start);
    auto rels = createRels(counter, templ, specs);
    return std::set<F>(rels.begin(), rels.end());
}
// A system without rules whose only symbols are the relation symbols of the label. The TRS
// is always labelled RULES (the label only chooses the relations); the CTRS keeps the label.
template <class V, class F>
TRS<F, V> emptyTRS(const F& templ, TRSLabel label) {
    return TRS<F, V>{{{}, {}, relationSymbols(templ, label)}, {}, {}, TRSLabel::RULES};
}
template <class V, class F>
CTRS<F, V> emptyCTRS(const F& templ, TRSLabel label) {
    return CTRS<F, V>{{{}, {}, relationSymbols(templ, label)}, {}, {}, label};
}

// The unconditional system with the given rules and everything else of the conditional one.
template <class S, class V>
TRS<S, V> toTRS(std::set<Rule<Term<S, V>>> rules, const CTRS<S, V>& s) {
    return {s.ctrsSignature, s.ctrsVariables, std::move(rules), s.ctrsLabel};
}
template <class S, class V>
OSTRS<TRS<S, V>> toTRS(std::set<Rule<Term<S, V>>> rules, const OSTRS<CTRS<S, V>>& s) {
    return {toTRS(std::move(rules), s.ostrsprev), s.ossignature};
}

namespace rulesdetail {
template <class G, class S, class Fn> std::set<G> mapSet(const SharedSet<S>& xs, Fn&& f) {
    std::set<G> out;
    for (const auto& x : xs) out.insert(f(x));
    return out;
}
template <class G, class S, class Fn> Signature<G> mapSignature(const Signature<S>& s, Fn&& f) {
    return {mapSet<G>(s.defined, f), mapSet<G>(s.constructors, f), mapSet<G>(s.relations, f)};
}
}  // namespace rulesdetail

// Every order-sorted symbol wraps a context-sensitive symbol with all positions replacing.
template <class F, class S, class V>
CTRS<IdFOS<IdFCS<F>, S>, V> toCSTRS(const CTRS<IdFOS<F, S>, V>& s) {
    using G = IdFOS<IdFCS<F>, S>;
    auto conv = [](const IdFOS<F, S>& f) {
        std::vector<std::int64_t> mu;
        for (std::int64_t i = 1; i <= getFArity(f.osfprev); ++i) mu.push_back(i);
        return G{IdFCS<F>{f.osfprev, std::move(mu)}, f.osfsorts};
    };
    CTRS<G, V> out{rulesdetail::mapSignature<G>(s.ctrsSignature, conv), s.ctrsVariables, {}, s.ctrsLabel};
    for (const auto& r : s.ctrsRules)
        out.ctrsRules.insert(fmap([&](const Term<IdFOS<F, S>, V>& t) { return fmapIdFs(conv, t); }, r));
    return out;
}
template <class F, class S, class V>
OSTRS<CTRS<IdFOS<IdFCS<F>, S>, V>> toCSTRS(const OSTRS<CTRS<IdFOS<F, S>, V>>& s) {
    return {toCSTRS(s.ostrsprev), s.ossignature};
}

// ---------------------------------------------------------------------------------------------
// Canonical replacement map: for each symbol of the left sides, the positions (up to its
// arity) at which some left side has a non-variable argument below it.

template <class Sym>
using PositionMap = std::map<Sym, std::set<std::int64_t>>;

template <class S, class V>
void extractComp(PositionMap<S>& m, const Term<S, V>& t) {
    std::vector<const Term<S, V>*> stack{&t};
    while (!stack.empty()) {
        const Term<S, V>* u = stack.back();
        stack.pop_back();
        if (!u->isF()) continue;
        const auto& args = u->args();
        std::set<std::int64_t> p;
        const std::int64_t n = getFArity(u->symbol());
        for (std::int64_t i = 1; i <= n && i <= static_cast<std::int64_t>(args.size()); ++i)
            if (!args[static_cast<std::size_t>(i - 1)].isV()) p.insert(i);
        m[u->symbol()].merge(p);
        for (const auto& a : args) stack.push_back(&a);
    }
}
template <class S, class V> void extractCompRule(PositionMap<S>& m, const Rule<Term<S, V>>& r) { extractComp(m, r.left); }
template <class Sys> void extractCompTRS(auto& m, const Sys& s) {
    for (const auto& r : getTRSRules(s)) extractCompRule(m, r);
}
// The canonical map of a system, each set as its ascending sequence.
template <class Sys> auto canonicalReplacementMap(const Sys& s) {
    using S = typename Sys::Symbol;
    PositionMap<S> m;
    extractCompTRS(m, s);
    std::map<S, std::vector<std::int64_t>> out;
    for (const auto& [f, ps] : m) out.emplace(f, std::vector<std::int64_t>(ps.begin(), ps.end()));
    return out;
}

// Every symbol gets the map's positions, or all its positions when the map has none for it.
template <class S, class V>
TRS<IdFCS<S>, V> addRepMapTRS(const std::map<S, std::vector<std::int64_t>>& mu, const TRS<S, V>& s) {
    auto conv = [&mu](const S& f) {
        if (auto it = mu.find(f); it != mu.end()) return IdFCS<S>{f, it->second};
        std::vector<std::int64_t> all;
        for (std::int64_t i = 1; i <= getFArity(f); ++i) all.push_back(i);
        return IdFCS<S>{f, std::move(all)};
    };
    TRS<IdFCS<S>, V> out{rulesdetail::mapSignature<IdFCS<S>>(s.trsSignature, conv), s.trsVariables, {}, s.trsLabel};
    for (const auto& r : s.trsRules) out.trsRules.insert({addRepMapTerm(mu, r.left), addRepMapTerm(mu, r.right)});
    return out;
}
template <class S, class V>
OSTRS<TRS<IdFCS<S>, V>> addRepMapOSTRS(const std::map<S, std::vector<std::int64_t>>& mu, const OSTRS<TRS<S, V>>& s) {
    return {addRepMapTRS(mu, s.ostrsprev), s.ossignature};
}

// ---------------------------------------------------------------------------------------------
// Proof text. A system reads:
//   (VAR x y)                 only when there are variables
//   <signature sections>      context-sensitive or theory sections, by symbol kind
//   (RULES                    the label, then one line per rule
//   f(x,y) -> x
//   )
// without a newline after the last ")". Labels print as their names (also the three A-or-C
// labels, so that A-or-C proofs can be written).

support::Doc pPrint(TRSLabel l);

namespace rulesdetail {
template <class Vars>
support::Doc variablePart(const Vars& vs) {
    if (vs.empty()) return support::empty();
    std::vector<support::Doc> ds;
    for (const auto& v : vs) ds.push_back(pPrint(v));
    return support::text("(VAR ") + support::hsep(std::move(ds)) + support::text(")\n");
}
template <class Rules, class Line>
support::Doc rulePart(TRSLabel label, const Rules& rules, Line&& line) {
    support::Doc d = support::text("(") + pPrint(label) + support::text("\n");
    for (const auto& r : rules) d = d + line(r) + support::text("\n");
    return d + support::text(")");
}
template <class Sym>
std::set<Sym> listedSymbols(const Signature<Sym>& s) {
    auto out = s.constructors;  // A symbol in both sets is listed in its constructor form.
    out.insert(s.defined.begin(), s.defined.end());
    return out;
}
template <class G, class Sym>
Signature<G> unwrap(const Signature<Sym>& s) {
    return mapSignature<G>(s, [](const Sym& f) -> G {
        if constexpr (requires { f.csfprev; }) return f.csfprev;
        else if constexpr (requires { f.avcfprev; }) return f.avcfprev;
        else return f.osfprev;
    });
}
template <class Sym>
support::Doc theorySection(const Signature<Sym>& s) {
    std::vector<support::Doc> groups;
    for (auto [attr, name] : {std::pair{AvC::AC, "AC"}, std::pair{AvC::A, "A"}, std::pair{AvC::C, "C"}}) {
        std::vector<support::Doc> ds{support::text(name)};
        for (const auto& f : listedSymbols(s))
            if (f.avc == attr) ds.push_back(pPrint(f.avcfprev));
        if (ds.size() > 1) groups.push_back(support::text("\n(") + support::hsep(std::move(ds)) + support::text(")"));
    }
    if (groups.empty()) return support::empty();
    return support::text("(THEORY ") + support::hcat(std::move(groups)) + support::text(")\n");
}
}  // namespace rulesdetail

inline support::Doc pPrint(const Signature<IdFTRS>&) { return support::empty(); }
template <class F, class S> support::Doc pPrint(const Signature<IdFOS<F, S>>& s);
template <class F> support::Doc pPrint(const Signature<IdFCS<F>>& s);
template <class F> support::Doc pPrint(const Signature<IdFAvC<F>>& s);

template <class F, class S> support::Doc pPrint(const Signature<IdFOS<F, S>>& s) {
    return pPrint(rulesdetail::unwrap<F>(s));
}
template <class F> support::Doc pPrint(const Signature<IdFCS<F>>& s) {
    support::Doc lines;
    for (const auto& f : rulesdetail::listedSymbols(s)) {
        std::vector<support::Doc> ds{pPrint(f.csfprev)};
        for (auto i : f.mu) ds.push_back(support::integer(i));
        lines = lines + support::text("(") + support::hsep(std::move(ds)) + support::text(")\n");
    }
    return support::text("(STRATEGY CONTEXTSENSITIVE\n") + lines + support::text(")") + support::text("\n") +
           pPrint(rulesdetail::unwrap<F>(s));
}
template <class F> support::Doc pPrint(const Signature<IdFAvC<F>>& s) {
    return rulesdetail::theorySection(s) + pPrint(rulesdetail::unwrap<F>(s));
}

template <class S, class V> support::Doc pPrint(const TRS<S, V>& s) {
    return rulesdetail::variablePart(s.trsVariables) + pPrint(s.trsSignature) +
           rulesdetail::rulePart(s.trsLabel, s.trsRules, [](const auto& r) { return pPrint(r); });
}
template <class S, class V> support::Doc pPrint(const CTRS<S, V>& s) {
    return rulesdetail::variablePart(s.ctrsVariables) + pPrint(s.ctrsSignature) +
           rulesdetail::rulePart(s.ctrsLabel, s.ctrsRules, [](const auto& r) { return pPrint(r); });
}
template <class X> support::Doc pPrint(const OSTRS<X>& s) { return pPrint(s.ostrsprev); }
template <class S, class V> support::Doc pPrint(const Axioms<TRS<S, V>>& a) {
    const auto& s = a.axioms;
    return rulesdetail::variablePart(s.trsVariables) + pPrint(s.trsSignature) +
           rulesdetail::rulePart(s.trsLabel, s.trsRules, [](const auto& r) { return pPrint(fromRuleToEq(r)); });
}
template <class X> support::Doc pPrint(const Axioms<OSTRS<X>>& a) { return pPrint(Axioms<X>{a.axioms.ostrsprev}); }

// ---------------------------------------------------------------------------------------------
// Competition (COPS) text: the proof text with the signature sections of that format, a
// "REPLACEMENT-MAP" section (positions separated by commas) for context-sensitive symbols.
// Names are written raw: a name that would change what the text says is a fatal error.

void checkCopsName(const std::string& name);

namespace rulesdetail {
template <class T> void checkCopsTerm(const T& t) {
    std::vector<const T*> stack{&t};
    while (!stack.empty()) {
        const T* u = stack.back();
        stack.pop_back();
        if (u->isV()) checkCopsName(userText(u->var()));
        if (!u->isF()) continue;
        checkCopsName(userText(u->symbol()));
        for (const auto& a : u->args()) stack.push_back(&a);
    }
}
template <class Sys> void checkCopsNames(const Sys& s, const auto& rules) {
    for (const auto& v : getTRSVariables(s)) checkCopsName(userText(v));
    for (const auto& f : getTRSSymbols(s)) checkCopsName(userText(f));
    for (const auto& r : rules)
        for (const auto& t : toList(r)) checkCopsTerm(t);
}
}  // namespace rulesdetail

inline support::Doc pPrintCOPS(const Signature<IdFTRS>&) { return support::empty(); }
template <class F, class S> support::Doc pPrintCOPS(const Signature<IdFOS<F, S>>& s);
template <class F> support::Doc pPrintCOPS(const Signature<IdFCS<F>>& s);
template <class F> support::Doc pPrintCOPS(const Signature<IdFAvC<F>>& s);

template <class F, class S> support::Doc pPrintCOPS(const Signature<IdFOS<F, S>>& s) {
    return pPrintCOPS(rulesdetail::unwrap<F>(s));
}
template <class F> support::Doc pPrintCOPS(const Signature<IdFCS<F>>& s) {
    support::Doc lines;
    for (const auto& f : rulesdetail::listedSymbols(s)) {
        std::vector<support::Doc> ps;
        for (auto i : f.mu) ps.push_back(support::integer(i));
        lines = lines + support::text("(") +
                (pPrint(f.csfprev) & support::hsep(support::punctuate(support::comma(), std::move(ps)))) +
                support::text(")\n");
    }
    return support::text("(REPLACEMENT-MAP\n") + lines + support::text(")") + support::text("\n") +
           pPrint(rulesdetail::unwrap<F>(s));
}
template <class F> support::Doc pPrintCOPS(const Signature<IdFAvC<F>>& s) { return pPrint(s); }

template <class S, class V> support::Doc pPrintCOPS(const TRS<S, V>& s) {
    rulesdetail::checkCopsNames(s, s.trsRules);
    return rulesdetail::variablePart(s.trsVariables) + pPrintCOPS(s.trsSignature) +
           rulesdetail::rulePart(s.trsLabel, s.trsRules, [](const auto& r) { return pPrint(r); });
}
template <class S, class V> support::Doc pPrintCOPS(const CTRS<S, V>& s) {
    rulesdetail::checkCopsNames(s, s.ctrsRules);
    return rulesdetail::variablePart(s.ctrsVariables) + pPrintCOPS(s.ctrsSignature) +
           rulesdetail::rulePart(s.ctrsLabel, s.ctrsRules, [](const auto& r) { return pPrint(r); });
}
template <class X> support::Doc pPrintCOPS(const OSTRS<X>& s) { return pPrintCOPS(s.ostrsprev); }

// ---------------------------------------------------------------------------------------------
// Debugging form

void showsPrec(support::ShowWriter& w, int prec, TRSLabel l);
void showsPrec(support::ShowWriter& w, int prec, const OSSignature& s);  // Its sorts only, never parenthesised.

template <class S> void showsPrec(support::ShowWriter& w, int prec, const Signature<S>& s) {
    using support::field;
    support::showRecord(w, prec, "Signature", field("defined", s.defined), field("constructors", s.constructors),
                        field("relations", s.relations));
}
template <class S, class V> void showsPrec(support::ShowWriter& w, int prec, const TRS<S, V>& s) {
    using support::field;
    support::showRecord(w, prec, "TRS", field("trsSignature", s.trsSignature), field("trsVariables", s.trsVariables),
                        field("trsRules", s.trsRules), field("trsLabel", s.trsLabel));
}
template <class S, class V> void showsPrec(support::ShowWriter& w, int prec, const CTRS<S, V>& s) {
    using support::field;
    support::showRecord(w, prec, "CTRS", field("ctrsSignature", s.ctrsSignature),
                        field("ctrsVariables", s.ctrsVariables), field("ctrsRules", s.ctrsRules),
                        field("ctrsLabel", s.ctrsLabel));
}
template <class X> void showsPrec(support::ShowWriter& w, int prec, const OSTRS<X>& s) {
    using support::field;
    support::showRecord(w, prec, "OSTRS", field("ostrsprev", s.ostrsprev), field("ossignature", s.ossignature));
}
template <class X> void showsPrec(support::ShowWriter& w, int prec, const Axioms<X>& a) {
    support::showConstructor(w, prec, "Axioms", a.axioms);
}

}  // namespace trs
