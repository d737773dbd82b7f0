#pragma once
// Terms over a symbol type and a variable type, substitutions, and the operations on them:
// symbols and variables of a term, positions and subterms, unification and matching (match,
// whose bindings chain, and matchRigid, which never binds the subject's variables),
// replacement maps and argument filterings, substitution application and renaming, and the
// least sort of order-sorted terms.
//
// A term is an immutable, shared node: copying a Term copies a pointer, and every operation
// returns a new term that shares the parts it did not change. Each node caches a hash built
// from its children, so unequal terms are usually told apart in one step.
//
// Deep terms are safe: every traversal here keeps its own explicit stack, and a node chain of
// any length is destroyed without recursion.
//
// A symbol or variable type supplies ==, <=> (a total order agreeing with ==), identityHash
// (agreeing with ==), userText and pPrint (its user form) and showsPrec (its debugging form);
// every identifier type of Identifiers.hpp does. The operations that read replacement maps,
// arities or names ask for HasMu, HasArity or HasName as well.
//
// The operations are defined in TermsImpl.hpp and instantiated in the library for the
// combinations of identifiers the readers build (see the extern declarations at the end);
// code that uses another combination includes TermsImpl.hpp.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "support/Counter.hpp"
#include "support/Graph.hpp"
#include "trs/Identifiers.hpp"

namespace trs {

// A path of 1-based argument indices from the root; empty for the root. std::vector's
// ordering puts a proper prefix before its extensions, as sets of positions need.
using Position = std::vector<std::int64_t>;

enum class TermKind : std::uint8_t { F, V, IN };  // The order of kinds is the first key of the term ordering.

template <class Sym, class Var>
class Term {
public:
    using Symbol = Sym;
    using Variable = Var;

    // Construction:
    static Term F (Sym f, std::vector<Term> args);   // An application; a constant has no arguments.
    static Term V (Var x);                           // A variable term.
    static Term IN(std::int64_t n);                  // A number term.

    // Inspection (the accessor of another kind than kind() is a logic error):
    TermKind                 kind    () const { return node_->kind; }
    bool                     isF     () const { return kind() == TermKind::F; }
    bool                     isV     () const { return kind() == TermKind::V; }
    bool                     isIN    () const { return kind() == TermKind::IN; }
    const Sym&               symbol  () const { return std::get<App>(node_->data).f; }
    const std::vector<Term>& args    () const { return std::get<App>(node_->data).args; }
    const Var&               var     () const { return std::get<Var>(node_->data); }
    std::int64_t             number  () const { return std::get<std::int64_t>(node_->data); }
    std::size_t              hash    () const { return node_->hash; }           // Agrees with ==.
    bool                     sameNode(const Term& o) const { return node_ == o.node_; }

    // Structural equality, and the ordering: applications before variables before numbers;
    // applications by symbol, then by arguments lexicographically (a proper prefix first).
    friend bool operator==(const Term& a, const Term& b) { return equal(a.node_.get(), b.node_.get(), 0); }
    friend std::weak_ordering operator<=>(const Term& a, const Term& b) {
        return compare(a.node_.get(), b.node_.get(), 0);
    }

private:
    struct App {
        Sym f;
        std::vector<Term> args;
    };
    struct Node {
        TermKind kind;
        std::size_t hash;
        std::variant<App, Var, std::int64_t> data;
        Node(TermKind k, std::size_t h, std::variant<App, Var, std::int64_t> d)
            : kind(k), hash(h), data(std::move(d)) {}
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;
        ~Node();
    };
    explicit Term(std::shared_ptr<const Node> n) : node_(std::move(n)) {}

    static bool equal(const Node* x, const Node* y, int depth);
    static bool equalDeep(const Node* x, const Node* y);
    static std::weak_ordering compareHead(const Node* x, const Node* y);
    static std::weak_ordering compare(const Node* x, const Node* y, int depth);
    static std::weak_ordering compareDeep(const Node* x, const Node* y);

    std::shared_ptr<const Node> node_;
};

template <class Sym, class Var>
Term<Sym, Var> toFTerm(Sym f, std::vector<Term<Sym, Var>> args) { return Term<Sym, Var>::F(std::move(f), std::move(args)); }
template <class Sym, class Var>
Term<Sym, Var> toVTerm(Var x) { return Term<Sym, Var>::V(std::move(x)); }
template <class Sym, class Var>
std::optional<Sym> root(const Term<Sym, Var>& t) { return t.isF() ? std::optional<Sym>(t.symbol()) : std::nullopt; }
template <class Sym, class Var>
bool isVTerm(const Term<Sym, Var>& t) { return t.isV(); }

// A substitution: bindings from variables to terms, in ascending variable order.
template <class Sym, class Var>
struct Substitution {
    std::map<Var, Term<Sym, Var>> unSubst;
};

template <class Sym, class Var>
Substitution<Sym, Var> Subst(std::map<Var, Term<Sym, Var>> m) { return {std::move(m)}; }
template <class Sym, class Var>
Substitution<Sym, Var> emptySubstitution() { return {}; }
// The union of two substitutions; on a variable both bind, s's binding is kept.
template <class Sym, class Var>
Substitution<Sym, Var> combineSubstitutions(Substitution<Sym, Var> s, const Substitution<Sym, Var>& t) {
    for (const auto& [x, u] : t.unSubst) s.unSubst.emplace(x, u);
    return s;
}
// Combines a sequence from the left: the first substitution that binds a variable decides.
template <class Sym, class Var>
Substitution<Sym, Var> combineSubstitutions(const std::vector<Substitution<Sym, Var>>& ss) {
    Substitution<Sym, Var> out;
    for (const auto& s : ss) out = combineSubstitutions(std::move(out), s);
    return out;
}
template <class Sym, class Var, class Fn>
Substitution<Sym, Var> liftSubst(Fn&& f, const Substitution<Sym, Var>& s) { return {std::invoke(f, s.unSubst)}; }

// The state of a matching or unification run: the current substitution and whether the run
// has failed. A failed run ignores every later step, and its substitution means nothing.
template <class Sym, class Var>
class SubstState {
public:
    using TermT = Term<Sym, Var>;
    using SubstitutionT = Substitution<Sym, Var>;

    SubstState() = default;
    explicit SubstState(SubstitutionT start) : subst_(std::move(start)) {}

    void                 varBind (const Var& x, TermT t);       // Binds x to t, replacing an earlier binding.
    const SubstitutionT& getSubst() const { return subst_; }
    void                 putSubst(SubstitutionT s) { subst_ = std::move(s); }
    const TermT*         lookup  (const Var& x) const;          // The binding of x, or null.
    bool                 failed  () const { return failed_; }
    void                 fail    () { failed_ = true; }          // "Structure mismatch": the run has no result.

private:
    SubstitutionT subst_;
    bool failed_ = false;
};

// Runs steps(state) from the start substitution: the final substitution when the steps return
// true, none when they fail.
template <class Sym, class Var, class Steps>
std::optional<Substitution<Sym, Var>> runSubst(Substitution<Sym, Var> start, Steps&& steps) {
    SubstState<Sym, Var> st(std::move(start));
    if (!std::invoke(steps, st) || st.failed()) return std::nullopt;
    return st.getSubst();
}

// The operations, grouped; the free functions below forward to them.
template <class Sym, class Var>
struct TermOps {
    using T = Term<Sym, Var>;
    using Subst = Substitution<Sym, Var>;
    using State = SubstState<Sym, Var>;
    using Terms = std::vector<T>;
    using TermSet = std::set<T>;
    using PosSet = std::set<std::pair<T, Position>>;

    // Symbols and variables of a term (sets in ascending order):
    static std::set<Sym>    symbols    (const T& t);                                    // Every symbol.
    static std::set<Sym>    hSymbols   (const T& t) requires HasMu<Sym>;                // Those at or below a non-replacing argument.
    static std::set<Sym>    muSymbols  (const T& t) requires HasMu<Sym>;                // Those at replacing positions, the root's included.
    static std::set<Var>    vars       (const T& t);                                    // Every variable.
    static std::set<Var>    noRepVars  (const T& t) requires HasMu<Sym>;                // Those with an occurrence below a non-replacing argument.
    static std::set<Var>    muVars     (const T& t) requires HasMu<Sym>;                // Those with an occurrence at a replacing position.
    static bool             isInmediate(const T& s, const T& t)
        requires HasMu<Sym> && HasArity<Sym>;                                           // Variable s occurs in a non-replacing argument of t's root.
    static std::vector<Var> dupVars    (const T& t);                                    // Every occurrence, left to right.
    static bool             isLinear   (const T& t);                                    // No variable occurs twice.

    // Positions and subterms (fatal for an index naming no argument, except in replace):
    static T        replace        (const T& s, const Position& p, const T& t);        // t with s at p; an index naming no argument changes nothing.
    static T        subTerm        (const T& t, const Position& p);                    // The subterm at p.
    static T        argument       (std::int64_t i, const T& t) requires HasArity<Sym>; // Argument i of an application; a variable or number itself.
    static Terms    argumentList   (const std::vector<std::int64_t>& is, const T& t)
        requires HasArity<Sym>;                                                          // The arguments at is, in that order.
    static std::vector<Position> posMuSubterm(const T& s, const Position& p, const T& t); // Where s occurs in t, after prefix p, in pre-order.
    static TermSet  subterms       (const T& t);                                        // Every subterm, t included.
    static TermSet  fSubterms      (const T& t);                                        // Every application.
    static TermSet  dSubterms      (const std::set<Sym>& d, const T& t);                // Every application of a symbol in d.
    static TermSet  muSubterms     (const T& t) requires HasMu<Sym>;                    // Every subterm at a replacing position.
    static TermSet  dmuSubterms    (const std::set<Sym>& d, const T& t) requires HasMu<Sym>; // Those of them applying a symbol in d.
    static TermSet  hSubterms      (const T& t) requires HasMu<Sym>;                    // Every application at or below a non-replacing argument.
    static TermSet  hdSubterms     (const std::set<Sym>& d, const T& t) requires HasMu<Sym>; // Those of them applying a symbol in d.
    static TermSet  hMaxSubterms   (const T& t) requires HasMu<Sym>;                    // The maximal subterms at non-replacing arguments.
    static PosSet   posVSubterms   (const T& t, const Position& p) requires HasArity<Sym>; // Variables and numbers with their positions.
    static PosSet   posNVSubterms  (const T& t, const Position& p) requires HasArity<Sym>; // Applications with their positions.
    static PosSet   posMuNVSubterms(const T& t, const Position& p)
        requires HasMu<Sym> && HasArity<Sym>;                                           // Applications at replacing positions, with positions.
    static Terms    arguments      (const T& t);                                        // The arguments of an application; none otherwise.

    // Matching and unification, as steps of a run over a SubstState ("Structure mismatch" is a
    // false result and a failed run, never an error):
    static std::optional<T> lookupSubstM(const State& st, const Var& x);                // The binding of x, not followed.
    static T    findT   (State& st, const T& t);                                        // t with a leading chain of bindings resolved.
    static T    flattenT(State& st, const T& t);                                        // t with the substitution applied throughout.
    static bool match   (State& st, const T& p, const T& s);                            // Binds variables of pattern p so that p becomes s.
    static bool unify   (State& st, const T& a, const T& b);                            // Syntactic unification with occurs check.
    static void flatSubst(State& st);                                                   // Every binding flattened against the substitution.
    static bool matches (const T& p, const T& s);                                       // match from the empty substitution succeeds.
    static std::optional<Subst> matchSubstitution(const T& p, const T& s);              // The matcher as built, not flattened.
    static std::optional<Subst> matchRigid(const T& p, const T& s);                     // Matching with s's variables held rigid (below).
    static bool unifies (const T& a, const T& b);                                       // unify from the empty substitution succeeds.
    static std::optional<Subst> mgu(const T& a, const T& b);                            // The flattened, idempotent most general unifier.
    static T    flatten (const Subst& s, const T& t);                                   // Same as applySigma.

    // Substitution application and renaming (fatal on a cyclic substitution and on numbers):
    static T     applySigma  (const Subst& s, const T& t);                              // t instantiated, chains of bindings followed.
    static T     renVariables(const std::map<Var, Var>& m, const T& t);                 // Every variable through m; fatal for one m lacks.
    static T     fresh       (support::Counter& c, const T& t) requires HasName<Var>;   // Distinct variables to fresh ones, ascending.
    static Terms freshList   (support::Counter& c, const Terms& ts) requires HasName<Var>; // fresh of each term, with its own renaming.
    static T     ren         (support::Counter& c, const T& t) requires HasName<Var>;   // Every occurrence to a fresh variable, left to right.
    static T     renmu       (support::Counter& c, const T& t)
        requires HasName<Var> && HasMu<Sym> && HasArity<Sym>;                           // The same at replacing positions only.
};

// Free forms of the operations.
#define TRS_FORWARD(Result, name)                                                               \
    template <class Sym, class Var>                                                              \
    auto name(const Term<Sym, Var>& t) -> decltype(TermOps<Sym, Var>::name(t)) {                 \
        return TermOps<Sym, Var>::name(t);                                                       \
    }
TRS_FORWARD(std::set<Sym>, symbols)
TRS_FORWARD(std::set<Sym>, hSymbols)
TRS_FORWARD(std::set<Sym>, muSymbols)
TRS_FORWARD(std::set<Var>, vars)
TRS_FORWARD(std::set<Var>, noRepVars)
TRS_FORWARD(std::set<Var>, muVars)
TRS_FORWARD(std::vector<Var>, dupVars)
TRS_FORWARD(bool, isLinear)
TRS_FORWARD(TermSet, subterms)
TRS_FORWARD(TermSet, fSubterms)
TRS_FORWARD(TermSet, muSubterms)
TRS_FORWARD(TermSet, hSubterms)
TRS_FORWARD(TermSet, hMaxSubterms)
TRS_FORWARD(Terms, arguments)
#undef TRS_FORWARD

template <class Sym, class Var>
bool isInmediate(const Term<Sym, Var>& s, const Term<Sym, Var>& t) { return TermOps<Sym, Var>::isInmediate(s, t); }
template <class Sym, class Var>
Term<Sym, Var> subTerm(const Term<Sym, Var>& t, const Position& p) { return TermOps<Sym, Var>::subTerm(t, p); }
template <class Sym, class Var>
auto posVSubterms(const Term<Sym, Var>& t, const Position& p) { return TermOps<Sym, Var>::posVSubterms(t, p); }
template <class Sym, class Var>
auto posNVSubterms(const Term<Sym, Var>& t, const Position& p) { return TermOps<Sym, Var>::posNVSubterms(t, p); }
template <class Sym, class Var>
auto posMuNVSubterms(const Term<Sym, Var>& t, const Position& p) { return TermOps<Sym, Var>::posMuNVSubterms(t, p); }
template <class Sym, class Var>
Term<Sym, Var> replace(const Term<Sym, Var>& s, const Position& p, const Term<Sym, Var>& t) { return TermOps<Sym, Var>::replace(s, p, t); }
template <class Sym, class Var>
Term<Sym, Var> argument(std::int64_t i, const Term<Sym, Var>& t) { return TermOps<Sym, Var>::argument(i, t); }
template <class Sym, class Var>
std::vector<Term<Sym, Var>> argumentList(const std::vector<std::int64_t>& is, const Term<Sym, Var>& t) { return TermOps<Sym, Var>::argumentList(is, t); }
template <class Sym, class Var>
std::vector<Position> posMuSubterm(const Term<Sym, Var>& s, const Position& p, const Term<Sym, Var>& t) { return TermOps<Sym, Var>::posMuSubterm(s, p, t); }
template <class Sym, class Var>
std::set<Term<Sym, Var>> dSubterms(const std::set<Sym>& d, const Term<Sym, Var>& t) { return TermOps<Sym, Var>::dSubterms(d, t); }
template <class Sym, class Var>
std::set<Term<Sym, Var>> dmuSubterms(const std::set<Sym>& d, const Term<Sym, Var>& t) { return TermOps<Sym, Var>::dmuSubterms(d, t); }
template <class Sym, class Var>
std::set<Term<Sym, Var>> hdSubterms(const std::set<Sym>& d, const Term<Sym, Var>& t) { return TermOps<Sym, Var>::hdSubterms(d, t); }

template <class Sym, class Var>
std::optional<Term<Sym, Var>> lookupSubstM(const SubstState<Sym, Var>& st, const Var& x) { return TermOps<Sym, Var>::lookupSubstM(st, x); }
template <class Sym, class Var>
Term<Sym, Var> findT(SubstState<Sym, Var>& st, const Term<Sym, Var>& t) { return TermOps<Sym, Var>::findT(st, t); }
template <class Sym, class Var>
Term<Sym, Var> flattenT(SubstState<Sym, Var>& st, const Term<Sym, Var>& t) { return TermOps<Sym, Var>::flattenT(st, t); }
template <class Sym, class Var>
bool match(SubstState<Sym, Var>& st, const Term<Sym, Var>& p, const Term<Sym, Var>& s) { return TermOps<Sym, Var>::match(st, p, s); }
template <class Sym, class Var>
bool unify(SubstState<Sym, Var>& st, const Term<Sym, Var>& a, const Term<Sym, Var>& b) { return TermOps<Sym, Var>::unify(st, a, b); }
template <class Sym, class Var>
void flatSubst(SubstState<Sym, Var>& st) { TermOps<Sym, Var>::flatSubst(st); }
template <class Sym, class Var>
bool matches(const Term<Sym, Var>& p, const Term<Sym, Var>& s) { return TermOps<Sym, Var>::matches(p, s); }
template <class Sym, class Var>
std::optional<Substitution<Sym, Var>> matchSubstitution(const Term<Sym, Var>& p, const Term<Sym, Var>& s) { return TermOps<Sym, Var>::matchSubstitution(p, s); }
// Matching with the subject held rigid: the substitution sigma with sigma(p) == s, each
// variable of p replaced once, or none. Unlike match, which reads a binding's variables as
// bindable in turn (so it expects p and s to share no variable, and matchSubstitution's result
// is meant for applySigma, which follows chains of bindings), the variables of s are never
// bound nor looked up: they stand for themselves, whatever their names. So f(x,x) does not
// match f(g(y),g(a)), where match binds x to g(y) and then y to a. Also unlike match, an
// application needs as many arguments as the pattern's, and a number matches an equal number.
// Iterative, so deep terms are safe.
template <class Sym, class Var>
std::optional<Substitution<Sym, Var>> matchRigid(const Term<Sym, Var>& p, const Term<Sym, Var>& s) { return TermOps<Sym, Var>::matchRigid(p, s); }
template <class Sym, class Var>
bool unifies(const Term<Sym, Var>& a, const Term<Sym, Var>& b) { return TermOps<Sym, Var>::unifies(a, b); }
template <class Sym, class Var>
std::optional<Substitution<Sym, Var>> mgu(const Term<Sym, Var>& a, const Term<Sym, Var>& b) { return TermOps<Sym, Var>::mgu(a, b); }
template <class Sym, class Var>
Term<Sym, Var> flatten(const Substitution<Sym, Var>& s, const Term<Sym, Var>& t) { return TermOps<Sym, Var>::flatten(s, t); }

template <class Sym, class Var>
Term<Sym, Var> applySigma(const Substitution<Sym, Var>& s, const Term<Sym, Var>& t) { return TermOps<Sym, Var>::applySigma(s, t); }
template <class Sym, class Var>
Term<Sym, Var> renVariables(const std::map<Var, Var>& m, const Term<Sym, Var>& t) { return TermOps<Sym, Var>::renVariables(m, t); }
template <class Sym, class Var>
Term<Sym, Var> fresh(support::Counter& c, const Term<Sym, Var>& t) { return TermOps<Sym, Var>::fresh(c, t); }
template <class Sym, class Var>
std::vector<Term<Sym, Var>> freshList(support::Counter& c, const std::vector<Term<Sym, Var>>& ts) { return TermOps<Sym, Var>::freshList(c, ts); }
template <class Sym, class Var>
Term<Sym, Var> ren(support::Counter& c, const Term<Sym, Var>& t) { return TermOps<Sym, Var>::ren(c, t); }
template <class Sym, class Var>
Term<Sym, Var> renmu(support::Counter& c, const Term<Sym, Var>& t) { return TermOps<Sym, Var>::renmu(c, t); }

// Projections by argument filterings; only the root is looked at.
template <class Sym, class Var>
Term<Sym, Var> applyAF(const std::map<Sym, std::int64_t>& pi, const Term<Sym, Var>& t);   // Fatal for an index outside the arguments.
template <class Sym, class Var>
std::vector<Term<Sym, Var>> applyAFList(const std::map<Sym, std::vector<std::int64_t>>& pi, const Term<Sym, Var>& t);

// Mapping the symbols of a term to another symbol type. Fatal on a number term.
template <class Sym, class Var, class Fn>
auto fmapIdFs(Fn&& g, const Term<Sym, Var>& t) -> Term<std::decay_t<std::invoke_result_t<Fn, const Sym&>>, Var>;

// Every symbol f becomes IdFCS{f, the map's positions for f, or 1..arity}. Fatal on a number
// term, and for a position outside 1..arity.
template <class Sym, class Var>
Term<IdFCS<Sym>, Var> addRepMapTerm(const std::map<Sym, std::vector<std::int64_t>>& mu, const Term<Sym, Var>& t);
// Every IdFCS symbol becomes the symbol it wraps. Fatal on a number term.
template <class Sym, class Var>
Term<Sym, Var> remTermStrat(const Term<IdFCS<Sym>, Var>& t);

// The least sort of an order-sorted term under the subsort graph (edges from a sort to its
// subsorts). Fatal when some application has no least sort, and on a number term.
template <class Sym, class Var>
Sort leastSort(const support::Graph& g, const Term<Sym, Var>& t);
// As leastSort; a number term has the sort neg when below zero, else nonNeg.
template <class Sym, class Var>
Sort intNatleastSort(const support::Graph& g, const Sort& neg, const Sort& nonNeg, const Term<Sym, Var>& t);
// The sorts of the variables of a term and the symbols of its applications.
template <class Sym, class Var>
std::pair<std::set<Sort>, std::set<Sym>> extractVSortsSymbolsInTerm(const Term<Sym, Var>& t);

}  // namespace trs

template <class Sym, class Var>
struct std::hash<trs::Term<Sym, Var>> {
    std::size_t operator()(const trs::Term<Sym, Var>& t) const noexcept { return t.hash(); }
};

#include "trs/detail/TermCore.hpp"
#include "trs/detail/TermInstances.hpp"
