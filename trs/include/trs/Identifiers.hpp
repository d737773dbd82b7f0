#pragma once
// Identifiers of function symbols, variables, sorts and sort declarations, and the six small
// interfaces through which the rest of the system reads and changes them.
//
// Plain identifiers (IdFTRS, IdVTRS, Sort) answer from their own fields and are identified by
// their id alone. Wrappers (IdFCS, IdFAvC, IdFOS, IdVOS) hold another identifier and one field
// of their own; they answer the interface of that field and pass every other question, and
// every change, to the identifier they wrap. Equality, ordering and user form of a wrapper are
// those of the identifier it wraps, so ordered sets keyed by wrappers hold one entry per
// wrapped identifier.
//
// Every setter takes the new value first and returns a changed copy.

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/Counter.hpp"
#include "support/Doc.hpp"
#include "support/Show.hpp"
#include "trs/FreshNumbers.hpp"

namespace trs {

using Name = std::optional<std::string>;

// The greater of two values, the second when they compare equal; the lesser, the first when
// they compare equal. (std::max keeps the first on a tie, which differs from these.)
template <class T> const T& max(const T& a, const T& b) { return a <= b ? b : a; }
template <class T> const T& min(const T& a, const T& b) { return a <= b ? a : b; }

// ---------------------------------------------------------------------------------------------
// Sort properties, sorts and equational attributes

// A property of a sort. Equality only; no ordering.
struct ExtraPropertySort {
    enum class Kind : std::uint8_t { N, M, BoundedFromBelow };
    Kind kind;
    std::optional<std::int64_t> value;  // Absent for BoundedFromBelow.

    static ExtraPropertySort N(std::optional<std::int64_t> v) { return {Kind::N, v}; }
    static ExtraPropertySort M(std::optional<std::int64_t> v) { return {Kind::M, v}; }
    static ExtraPropertySort BoundedFromBelow() { return {Kind::BoundedFromBelow, std::nullopt}; }

    friend bool operator==(const ExtraPropertySort&, const ExtraPropertySort&) = default;
};

// A property of a sort declaration, ordered by constructor, then by its optional integer
// (an absent integer before every present one).
struct ExtraProperty {
    enum class Kind : std::uint8_t { WellFounded, MC, MP, NF };
    Kind kind;
    std::optional<std::int64_t> value;  // Absent for WellFounded.

    static ExtraProperty WellFounded() { return {Kind::WellFounded, std::nullopt}; }
    static ExtraProperty MC(std::optional<std::int64_t> v) { return {Kind::MC, v}; }
    static ExtraProperty MP(std::optional<std::int64_t> v) { return {Kind::MP, v}; }
    static ExtraProperty NF(std::optional<std::int64_t> v) { return {Kind::NF, v}; }

    friend bool operator==(const ExtraProperty&, const ExtraProperty&) = default;
    friend std::strong_ordering operator<=>(const ExtraProperty& a, const ExtraProperty& b) {
        if (auto c = a.kind <=> b.kind; c != 0) return c;
        return a.value <=> b.value;  // nullopt orders before every value.
    }
};

// A sort: identified and ordered by tid alone.
struct Sort {
    std::int64_t tid = 0;
    std::string tname;
    std::vector<ExtraPropertySort> tprops;

    friend bool operator==(const Sort& a, const Sort& b) { return a.tid == b.tid; }
    friend std::weak_ordering operator<=>(const Sort& a, const Sort& b) { return a.tid <=> b.tid; }
};

bool isBoundedFromBelow(const Sort& s);  // Some property is BoundedFromBelow.

// The equational attribute of a symbol. Equality only.
enum class AvC : std::uint8_t { A, C, AC, E0 };

// ---------------------------------------------------------------------------------------------
// Plain identifiers

// A function symbol: identified and ordered by fid alone.
struct IdFTRS {
    std::int64_t fid = 0;
    std::string fname;
    std::int64_t arity = 0;

    friend bool operator==(const IdFTRS& a, const IdFTRS& b) { return a.fid == b.fid; }
    friend std::weak_ordering operator<=>(const IdFTRS& a, const IdFTRS& b) { return a.fid <=> b.fid; }
};

// A variable: identified and ordered by vid alone; a variable without a stored name is called
// "x" followed by its vid.
struct IdVTRS {
    std::int64_t vid = 0;
    Name vname;

    friend bool operator==(const IdVTRS& a, const IdVTRS& b) { return a.vid == b.vid; }
    friend std::weak_ordering operator<=>(const IdVTRS& a, const IdVTRS& b) { return a.vid <=> b.vid; }
};

// ---------------------------------------------------------------------------------------------
// Sort declarations

// The sort declaration of a symbol; compared field by field.
template <class S = Sort>
struct FSort {
    std::vector<S> finsorts;
    S foutsort;
    std::vector<ExtraProperty> fprops;

    friend bool operator==(const FSort& a, const FSort& b) {
        return a.finsorts == b.finsorts && a.foutsort == b.foutsort && a.fprops == b.fprops;
    }
    friend std::weak_ordering operator<=>(const FSort& a, const FSort& b) {
        if (auto c = compareSequences(a.finsorts, b.finsorts); c != 0) return c;
        if (auto c = std::weak_ordering(a.foutsort <=> b.foutsort); c != 0) return c;
        return compareSequences(a.fprops, b.fprops);
    }

private:
    template <class T>
    static std::weak_ordering compareSequences(const std::vector<T>& a, const std::vector<T>& b) {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (auto c = std::weak_ordering(a[i] <=> b[i]); c != 0) return c;
        return a.size() <=> b.size();
    }
};

// ---------------------------------------------------------------------------------------------
// Wrappers

// A context-sensitive symbol: a symbol with its replacing argument positions (1-based).
template <class F>
struct IdFCS {
    F csfprev;
    std::vector<std::int64_t> mu;

    friend bool operator==(const IdFCS& a, const IdFCS& b) { return a.csfprev == b.csfprev; }
    friend std::weak_ordering operator<=>(const IdFCS& a, const IdFCS& b) {
        return std::weak_ordering(a.csfprev <=> b.csfprev);
    }
};

// A symbol with an equational attribute.
template <class F>
struct IdFAvC {
    F avcfprev;
    AvC avc = AvC::E0;

    friend bool operator==(const IdFAvC& a, const IdFAvC& b) { return a.avcfprev == b.avcfprev; }
    friend std::weak_ordering operator<=>(const IdFAvC& a, const IdFAvC& b) {
        return std::weak_ordering(a.avcfprev <=> b.avcfprev);
    }
};

// The sort declarations of an order-sorted symbol: an immutable list shared by every copy of the
// symbol. Symbols are copied with every set, term and rewrite system that holds them, so a deep
// copy of the declarations each time dominated whole runs. Reads as a const std::vector.
template <class S>
class SortDecls {
public:
    using List = std::vector<FSort<S>>;
    using value_type = FSort<S>;
    using const_iterator = typename List::const_iterator;

    SortDecls() = default;
    SortDecls(List l) : list_(l.empty() ? nullptr : std::make_shared<const List>(std::move(l))) {}  // NOLINT: a list reads as declarations
    SortDecls(std::initializer_list<FSort<S>> l) : SortDecls(List(l)) {}

    const List& list() const { return list_ ? *list_ : none(); }
    operator const List&() const { return list(); }  // NOLINT: reads wherever a list is wanted

    const_iterator   begin() const                 { return list().begin(); }
    const_iterator   end  () const                 { return list().end(); }
    std::size_t      size () const                 { return list().size(); }
    bool             empty() const                 { return list().empty(); }
    const FSort<S>&  front() const                 { return list().front(); }
    const FSort<S>&  back () const                 { return list().back(); }
    const FSort<S>&  operator[](std::size_t i) const { return list()[i]; }

    friend bool operator==(const SortDecls& a, const SortDecls& b) { return a.list() == b.list(); }
    friend bool operator==(const SortDecls& a, const List& b) { return a.list() == b; }

private:
    static const List& none() {
        static const List empty;
        return empty;
    }
    std::shared_ptr<const List> list_;
};

template <class S>
void showsPrec(support::ShowWriter& w, int prec, const SortDecls<S>& d) {
    showsPrec(w, prec, d.list());
}

// An order-sorted symbol: a symbol with its sort declarations, in the order given.
template <class F, class S = Sort>
struct IdFOS {
    F osfprev;
    SortDecls<S> osfsorts;

    friend bool operator==(const IdFOS& a, const IdFOS& b) { return a.osfprev == b.osfprev; }
    friend std::weak_ordering operator<=>(const IdFOS& a, const IdFOS& b) {
        return std::weak_ordering(a.osfprev <=> b.osfprev);
    }
};

// A sorted variable. Over a variable given as text (the property reader's variables) it is
// identified by name and sort; over every other variable type by the wrapped variable alone.
template <class V, class S = Sort>
struct IdVOS {
    V osvprev;
    S vsort;

    friend bool operator==(const IdVOS& a, const IdVOS& b) {
        if constexpr (std::is_same_v<V, std::string>)
            return a.osvprev == b.osvprev && a.vsort == b.vsort;
        else
            return a.osvprev == b.osvprev;
    }
    friend std::weak_ordering operator<=>(const IdVOS& a, const IdVOS& b) {
        if constexpr (std::is_same_v<V, std::string>) {
            if (auto c = a.osvprev <=> b.osvprev; c != 0) return std::weak_ordering(c);
            if (a.vsort == b.vsort) return std::weak_ordering::equivalent;
            return a.vsort <= b.vsort ? std::weak_ordering::less : std::weak_ordering::greater;
        } else {
            return std::weak_ordering(a.osvprev <=> b.osvprev);
        }
    }
};

// Replace the wrapped identifier by its image under f (or by a given value); the wrapper's
// own field is kept. The result may wrap another identifier type.
template <class F, class Fn> auto mapWrapped(Fn&& f, const IdFCS<F>& s) {
    using G = std::decay_t<std::invoke_result_t<Fn, const F&>>;
    return IdFCS<G>{std::invoke(f, s.csfprev), s.mu};
}
template <class F, class Fn> auto mapWrapped(Fn&& f, const IdFAvC<F>& s) {
    using G = std::decay_t<std::invoke_result_t<Fn, const F&>>;
    return IdFAvC<G>{std::invoke(f, s.avcfprev), s.avc};
}
template <class F, class S, class Fn> auto mapWrapped(Fn&& f, const IdFOS<F, S>& s) {
    using G = std::decay_t<std::invoke_result_t<Fn, const F&>>;
    return IdFOS<G, S>{std::invoke(f, s.osfprev), s.osfsorts};
}
template <class V, class S, class Fn> auto mapWrapped(Fn&& f, const IdVOS<V, S>& x) {
    using W = std::decay_t<std::invoke_result_t<Fn, const V&>>;
    return IdVOS<W, S>{std::invoke(f, x.osvprev), x.vsort};
}
template <class G, class F> IdFCS<G> setWrapped(G g, const IdFCS<F>& s) { return {std::move(g), s.mu}; }
template <class G, class F> IdFAvC<G> setWrapped(G g, const IdFAvC<F>& s) { return {std::move(g), s.avc}; }
template <class G, class F, class S> IdFOS<G, S> setWrapped(G g, const IdFOS<F, S>& s) {
    return {std::move(g), s.osfsorts};
}
template <class W, class V, class S> IdVOS<W, S> setWrapped(W w, const IdVOS<V, S>& x) {
    return {std::move(w), x.vsort};
}

// ---------------------------------------------------------------------------------------------
// The identifier interfaces, as free functions. Own fields:

inline std::int64_t getId(const IdFTRS& f) { return f.fid; }
inline std::string getName(const IdFTRS& f) { return f.fname; }
inline IdFTRS setId(std::int64_t id, IdFTRS f) { f.fid = id; return f; }
// A symbol's name cannot be removed: an absent name keeps the stored one.
inline IdFTRS setName(const Name& n, IdFTRS f) { if (n) f.fname = *n; return f; }
inline std::int64_t getFArity(const IdFTRS& f) { return f.arity; }
inline IdFTRS setFArity(std::int64_t a, IdFTRS f) { f.arity = a; return f; }

inline std::int64_t getId(const IdVTRS& x) { return x.vid; }
inline std::string getName(const IdVTRS& x) { return x.vname ? *x.vname : "x" + std::to_string(x.vid); }
inline IdVTRS setId(std::int64_t id, IdVTRS x) { x.vid = id; return x; }
inline IdVTRS setName(const Name& n, IdVTRS x) { x.vname = n; return x; }

inline std::int64_t getId(const Sort& s) { return s.tid; }
inline std::string getName(const Sort& s) { return s.tname; }
inline Sort setId(std::int64_t id, Sort s) { s.tid = id; return s; }
// A sort's name cannot be removed: an absent name keeps the stored one.
inline Sort setName(const Name& n, Sort s) { if (n) s.tname = *n; return s; }

template <class S> std::vector<S> getInSorts(const FSort<S>& d) { return d.finsorts; }
template <class S> S getOutSort(const FSort<S>& d) { return d.foutsort; }
template <class S> FSort<S> setInSorts(std::vector<S> v, FSort<S> d) { d.finsorts = std::move(v); return d; }
template <class S> FSort<S> setOutSort(S s, FSort<S> d) { d.foutsort = std::move(s); return d; }
template <class S> std::vector<ExtraProperty> getFProps(const FSort<S>& d) { return d.fprops; }
template <class S> FSort<S> setFProps(std::vector<ExtraProperty> p, FSort<S> d) { d.fprops = std::move(p); return d; }

template <class F> std::vector<std::int64_t> getFMu(const IdFCS<F>& s) { return s.mu; }
template <class F> IdFCS<F> setFMu(std::vector<std::int64_t> mu, IdFCS<F> s) { s.mu = std::move(mu); return s; }

template <class F> AvC getFTheory(const IdFAvC<F>& s) { return s.avc; }
template <class F> IdFAvC<F> setFTheory(AvC a, IdFAvC<F> s) { s.avc = a; return s; }

// By reference: sorts are looked up for every node whenever a least sort is computed.
template <class F, class S> const std::vector<FSort<S>>& getFSorts(const IdFOS<F, S>& s) { return s.osfsorts.list(); }
template <class F, class S> IdFOS<F, S> setFSorts(std::vector<FSort<S>> d, IdFOS<F, S> s) {
    s.osfsorts = std::move(d);
    return s;
}

template <class V, class S> std::vector<S> getInSorts(const IdVOS<V, S>& x) { return {x.vsort}; }
template <class V, class S> S getOutSort(const IdVOS<V, S>& x) { return x.vsort; }
template <class V, class S> IdVOS<V, S> setInSorts(const std::vector<S>&, IdVOS<V, S> x) { return x; }
template <class V, class S> IdVOS<V, S> setOutSort(S s, IdVOS<V, S> x) { x.vsort = std::move(s); return x; }
template <class V, class S> std::vector<ExtraProperty> getFProps(const IdVOS<V, S>&) { return {}; }
template <class V, class S> IdVOS<V, S> setFProps(const std::vector<ExtraProperty>&, IdVOS<V, S> x) { return x; }

// The interfaces as concepts. A wrapper implements a passed-on interface exactly when the
// identifier it wraps does.

template <class A>
concept HasName = requires(const A& a, std::int64_t n, const Name& s) {
    { getId(a) } -> std::same_as<std::int64_t>;
    { getName(a) } -> std::same_as<std::string>;
    { setId(n, a) } -> std::same_as<A>;
    { setName(s, a) } -> std::same_as<A>;
};

template <class A>
concept HasArity = requires(const A& a, std::int64_t n) {
    { getFArity(a) } -> std::same_as<std::int64_t>;
    { setFArity(n, a) } -> std::same_as<A>;
};

template <class A>
concept HasMu = requires(const A& a, std::vector<std::int64_t> mu) {
    { getFMu(a) } -> std::same_as<std::vector<std::int64_t>>;
    { setFMu(mu, a) } -> std::same_as<A>;
};

template <class A>
concept HasTheory = requires(const A& a, AvC t) {
    { getFTheory(a) } -> std::same_as<AvC>;
    { setFTheory(t, a) } -> std::same_as<A>;
};

template <class A>
concept HasSort = requires(const A& a) {
    getInSorts(a);
    getOutSort(a);
    { setInSorts(getInSorts(a), a) } -> std::same_as<A>;
    { setOutSort(getOutSort(a), a) } -> std::same_as<A>;
    { getFProps(a) } -> std::same_as<std::vector<ExtraProperty>>;
    { setFProps(getFProps(a), a) } -> std::same_as<A>;
};

template <class A>
concept HasFSort = requires(const A& a) {
    getFSorts(a);
    { setFSorts(getFSorts(a), a) } -> std::same_as<A>;
};

// Passed operations: a getter asks the wrapped identifier, a setter rebuilds the wrapper
// around the changed wrapped identifier with its own field unchanged.

// HasName
template <HasName F> std::int64_t getId(const IdFCS<F>& s) { return getId(s.csfprev); }
template <HasName F> std::string getName(const IdFCS<F>& s) { return getName(s.csfprev); }
template <HasName F> IdFCS<F> setId(std::int64_t n, IdFCS<F> s) { s.csfprev = setId(n, s.csfprev); return s; }
template <HasName F> IdFCS<F> setName(const Name& n, IdFCS<F> s) { s.csfprev = setName(n, s.csfprev); return s; }
template <HasName F> std::int64_t getId(const IdFAvC<F>& s) { return getId(s.avcfprev); }
template <HasName F> std::string getName(const IdFAvC<F>& s) { return getName(s.avcfprev); }
template <HasName F> IdFAvC<F> setId(std::int64_t n, IdFAvC<F> s) { s.avcfprev = setId(n, s.avcfprev); return s; }
template <HasName F> IdFAvC<F> setName(const Name& n, IdFAvC<F> s) { s.avcfprev = setName(n, s.avcfprev); return s; }
template <HasName F, class S> std::int64_t getId(const IdFOS<F, S>& s) { return getId(s.osfprev); }
template <HasName F, class S> std::string getName(const IdFOS<F, S>& s) { return getName(s.osfprev); }
template <HasName F, class S> IdFOS<F, S> setId(std::int64_t n, IdFOS<F, S> s) { s.osfprev = setId(n, s.osfprev); return s; }
template <HasName F, class S> IdFOS<F, S> setName(const Name& n, IdFOS<F, S> s) { s.osfprev = setName(n, s.osfprev); return s; }
template <HasName V, class S> std::int64_t getId(const IdVOS<V, S>& x) { return getId(x.osvprev); }
template <HasName V, class S> std::string getName(const IdVOS<V, S>& x) { return getName(x.osvprev); }
template <HasName V, class S> IdVOS<V, S> setId(std::int64_t n, IdVOS<V, S> x) { x.osvprev = setId(n, x.osvprev); return x; }
template <HasName V, class S> IdVOS<V, S> setName(const Name& n, IdVOS<V, S> x) { x.osvprev = setName(n, x.osvprev); return x; }

// HasArity
template <HasArity F> std::int64_t getFArity(const IdFCS<F>& s) { return getFArity(s.csfprev); }
template <HasArity F> IdFCS<F> setFArity(std::int64_t a, IdFCS<F> s) { s.csfprev = setFArity(a, s.csfprev); return s; }
template <HasArity F> std::int64_t getFArity(const IdFAvC<F>& s) { return getFArity(s.avcfprev); }
template <HasArity F> IdFAvC<F> setFArity(std::int64_t a, IdFAvC<F> s) { s.avcfprev = setFArity(a, s.avcfprev); return s; }
template <HasArity F, class S> std::int64_t getFArity(const IdFOS<F, S>& s) { return getFArity(s.osfprev); }
template <HasArity F, class S> IdFOS<F, S> setFArity(std::int64_t a, IdFOS<F, S> s) { s.osfprev = setFArity(a, s.osfprev); return s; }

// HasMu
template <HasMu F> std::vector<std::int64_t> getFMu(const IdFAvC<F>& s) { return getFMu(s.avcfprev); }
template <HasMu F> IdFAvC<F> setFMu(std::vector<std::int64_t> mu, IdFAvC<F> s) { s.avcfprev = setFMu(std::move(mu), s.avcfprev); return s; }
template <HasMu F, class S> std::vector<std::int64_t> getFMu(const IdFOS<F, S>& s) { return getFMu(s.osfprev); }
template <HasMu F, class S> IdFOS<F, S> setFMu(std::vector<std::int64_t> mu, IdFOS<F, S> s) { s.osfprev = setFMu(std::move(mu), s.osfprev); return s; }

// HasTheory
template <HasTheory F> AvC getFTheory(const IdFCS<F>& s) { return getFTheory(s.csfprev); }
template <HasTheory F> IdFCS<F> setFTheory(AvC a, IdFCS<F> s) { s.csfprev = setFTheory(a, s.csfprev); return s; }
template <HasTheory F, class S> AvC getFTheory(const IdFOS<F, S>& s) { return getFTheory(s.osfprev); }
template <HasTheory F, class S> IdFOS<F, S> setFTheory(AvC a, IdFOS<F, S> s) { s.osfprev = setFTheory(a, s.osfprev); return s; }

// HasFSort
template <HasFSort F> decltype(auto) getFSorts(const IdFCS<F>& s) { return getFSorts(s.csfprev); }
template <HasFSort F> IdFCS<F> setFSorts(std::decay_t<decltype(getFSorts(std::declval<const F&>()))> d, IdFCS<F> s) {
    s.csfprev = setFSorts(std::move(d), s.csfprev);
    return s;
}
template <HasFSort F> decltype(auto) getFSorts(const IdFAvC<F>& s) { return getFSorts(s.avcfprev); }
template <HasFSort F> IdFAvC<F> setFSorts(std::decay_t<decltype(getFSorts(std::declval<const F&>()))> d, IdFAvC<F> s) {
    s.avcfprev = setFSorts(std::move(d), s.avcfprev);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Hashing consistent with equality (terms cache a hash built from these).

inline std::size_t identityHash(std::int64_t n) { return std::hash<std::int64_t>{}(n); }
inline std::size_t identityHash(const std::string& s) { return std::hash<std::string>{}(s); }
inline std::size_t identityHash(const IdFTRS& f) { return identityHash(f.fid); }
inline std::size_t identityHash(const IdVTRS& x) { return identityHash(x.vid); }
inline std::size_t identityHash(const Sort& s) { return identityHash(s.tid); }
template <class F> std::size_t identityHash(const IdFCS<F>& s) { return identityHash(s.csfprev); }
template <class F> std::size_t identityHash(const IdFAvC<F>& s) { return identityHash(s.avcfprev); }
template <class F, class S> std::size_t identityHash(const IdFOS<F, S>& s) { return identityHash(s.osfprev); }
template <class V, class S> std::size_t identityHash(const IdVOS<V, S>& x) {
    if constexpr (std::is_same_v<V, std::string>)
        return identityHash(x.osvprev) * 31 + identityHash(x.vsort);
    else
        return identityHash(x.osvprev);
}

// ---------------------------------------------------------------------------------------------
// The user form of an identifier as plain text: its name exactly as stored. A wrapper prints
// as the identifier it wraps.

inline const std::string& userText(const std::string& s) { return s; }
inline const std::string& userText(const IdFTRS& f) { return f.fname; }
inline std::string userText(const IdVTRS& x) { return getName(x); }
inline const std::string& userText(const Sort& s) { return s.tname; }
template <class F> decltype(auto) userText(const IdFCS<F>& s) { return userText(s.csfprev); }
template <class F> decltype(auto) userText(const IdFAvC<F>& s) { return userText(s.avcfprev); }
template <class F, class S> decltype(auto) userText(const IdFOS<F, S>& s) { return userText(s.osfprev); }
template <class V, class S> decltype(auto) userText(const IdVOS<V, S>& x) { return userText(x.osvprev); }

// ---------------------------------------------------------------------------------------------
// Conversions

inline IdFTRS toFTRS(std::int64_t id, std::string name, std::int64_t arity) { return {id, std::move(name), arity}; }
template <class F> IdFCS<F> toFTCS(F f, std::vector<std::int64_t> mu) { return {std::move(f), std::move(mu)}; }
template <class F> IdFAvC<F> toFTAvC(F f, AvC a) { return {std::move(f), a}; }
inline Sort toSort(std::int64_t id, std::string name, std::vector<ExtraPropertySort> props) {
    return {id, std::move(name), std::move(props)};
}
// The last sort is the result sort, the others the argument sorts. The sequence must not be
// empty: a declaration without a result sort is a fatal error.
template <class S> FSort<S> toFSort(std::vector<S> sorts, std::vector<ExtraProperty> props);
template <class F, class S> IdFOS<F, S> toFTOS(F f, std::vector<FSort<S>> d) { return {std::move(f), std::move(d)}; }
inline IdVTRS toVTRS(std::int64_t id, Name name) { return {id, std::move(name)}; }
template <class V, class S> IdVOS<V, S> toVOS(V x, S s) { return {std::move(x), std::move(s)}; }
template <class F> F remStrat(const IdFCS<F>& s) { return s.csfprev; }

[[noreturn]] void emptySortSequenceError();

template <class S> FSort<S> toFSort(std::vector<S> sorts, std::vector<ExtraProperty> props) {
    if (sorts.empty()) emptySortSequenceError();
    S out = std::move(sorts.back());
    sorts.pop_back();
    return {std::move(sorts), std::move(out), std::move(props)};
}

// ---------------------------------------------------------------------------------------------
// Fresh identifiers: one number drawn per identifier made, in the order of the input.

template <class F>
    requires HasName<F> && HasArity<F>
std::vector<F> freshSymbols(support::Counter& counter, const F& templ,
                            const std::vector<std::pair<std::string, std::int64_t>>& specs) {
    std::vector<F> out;
    out.reserve(specs.size());
    for (const auto& [name, arity] : specs) {
        std::int64_t n = getInt(counter);
        out.push_back(setFArity(arity, setName(name, setId(n, templ))));
    }
    return out;
}

// The arity comes from the first declaration; a pair without declarations keeps the
// template's arity.
template <class F, class D>
    requires HasName<F> && HasArity<F> && HasFSort<F>
std::vector<F> freshSortedSymbols(support::Counter& counter, const F& templ,
                                  const std::vector<std::pair<std::string, D>>& specs) {
    std::vector<F> out;
    out.reserve(specs.size());
    for (const auto& [name, decls] : specs) {
        std::int64_t n = getInt(counter);
        F f = setName(name, setId(n, templ));
        if (!decls.empty()) f = setFArity(static_cast<std::int64_t>(decls.front().finsorts.size()), f);
        out.push_back(setFSorts(decls, f));
    }
    return out;
}

template <HasName V>
std::vector<V> freshVars(support::Counter& counter, const V& templ, std::int64_t count) {
    std::vector<V> out;
    for (std::int64_t i = 0; i < count; ++i) out.push_back(setName(std::nullopt, setId(getInt(counter), templ)));
    return out;
}

template <class F>
    requires HasName<F> && HasArity<F> && HasFSort<F>
std::vector<F> createRels(support::Counter& counter, const F& templ,
                          const std::vector<std::pair<std::string, std::vector<ExtraProperty>>>& specs) {
    const auto decls = getFSorts(templ);
    std::vector<F> out;
    out.reserve(specs.size());
    for (const auto& [name, props] : specs) {
        std::int64_t n = getInt(counter);
        auto own = decls;
        for (auto& d : own) d.fprops = props;
        out.push_back(setFSorts(std::move(own), setFArity(2, setName(name, setId(n, templ)))));
    }
    return out;
}

template <class S>
FSort<S> setRelSort(const S& s, std::vector<ExtraProperty> props, const FSort<S>& d) {
    return {std::vector<S>(d.finsorts.size(), s), s, std::move(props)};
}

// ---------------------------------------------------------------------------------------------
// Printing. The user form (pPrint) is the document proofs and reports show: an identifier's
// name exactly as stored, a wrapper's that of the identifier it wraps. pPrintPrec ignores the
// detail level and precedence; pPrintList gives the default list form. The debugging form
// (showsPrec, through support::show) writes the constructor and its named fields.

support::Doc pPrint(const IdFTRS& f);
support::Doc pPrint(const IdVTRS& x);
support::Doc pPrint(const Sort& s);
support::Doc pPrint(AvC a);                                    // E0 is the empty document.
inline support::Doc pPrint(const std::string& s) { return support::text(s); }
template <class S> support::Doc pPrint(const FSort<S>& d);     // "A -> B -> R"; " -> R" without arguments.
template <class F> support::Doc pPrint(const IdFCS<F>& s) { return pPrint(s.csfprev); }
template <class F> support::Doc pPrint(const IdFAvC<F>& s) { return pPrint(s.avcfprev); }
template <class F, class S> support::Doc pPrint(const IdFOS<F, S>& s) { return pPrint(s.osfprev); }
template <class V, class S> support::Doc pPrint(const IdVOS<V, S>& x) { return pPrint(x.osvprev); }

template <class A> support::Doc pPrintPrec(int /*level*/, int /*prec*/, const A& a) { return pPrint(a); }
template <class A> support::Doc pPrintList(int /*level*/, const std::vector<A>& as) {
    return support::list(as, [](const A& a) { return pPrint(a); });
}

template <class S> support::Doc pPrint(const FSort<S>& d) {
    std::vector<support::Doc> ins;
    for (const auto& s : d.finsorts) ins.push_back(pPrint(s));
    return support::fcat(support::punctuate(support::text(" -> "), std::move(ins))) + support::text(" -> ") +
           pPrint(d.foutsort);
}

void showsPrec(support::ShowWriter& w, int prec, const IdFTRS& f);
void showsPrec(support::ShowWriter& w, int prec, const IdVTRS& x);
void showsPrec(support::ShowWriter& w, int prec, const Sort& s);
void showsPrec(support::ShowWriter& w, int prec, const ExtraPropertySort& p);
void showsPrec(support::ShowWriter& w, int prec, const ExtraProperty& p);
void showsPrec(support::ShowWriter& w, int prec, AvC a);

template <class S> void showsPrec(support::ShowWriter& w, int prec, const FSort<S>& d) {
    using support::field;
    support::showRecord(w, prec, "FSort", field("finsorts", d.finsorts), field("foutsort", d.foutsort),
                        field("fprops", d.fprops));
}
template <class F> void showsPrec(support::ShowWriter& w, int prec, const IdFCS<F>& s) {
    support::showRecord(w, prec, "IdFCS", support::field("csfprev", s.csfprev), support::field("mu", s.mu));
}
template <class F> void showsPrec(support::ShowWriter& w, int prec, const IdFAvC<F>& s) {
    support::showRecord(w, prec, "IdFAvC", support::field("avcfprev", s.avcfprev), support::field("avc", s.avc));
}
template <class F, class S> void showsPrec(support::ShowWriter& w, int prec, const IdFOS<F, S>& s) {
    support::showRecord(w, prec, "IdFOS", support::field("osfprev", s.osfprev), support::field("osfsorts", s.osfsorts));
}
template <class V, class S> void showsPrec(support::ShowWriter& w, int prec, const IdVOS<V, S>& x) {
    support::showRecord(w, prec, "IdVOS", support::field("osvprev", x.osvprev), support::field("vsort", x.vsort));
}

}  // namespace trs
