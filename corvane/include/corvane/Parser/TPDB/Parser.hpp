#pragma once
// The TPDB problem reader and the name services both readers share.
//
// parseTPDB reads the whole text of a problem file in the parenthesised TPDB format: the
// grammar of TRS/Parser.hpp gives the syntax tree, the sections present decide the kind of
// problem (plain, innermost, outermost, context-sensitive, A-or-C, conditional, and the
// dependency-pair problems of each), and the names become numbered symbols and variables over
// the reader's own vocabulary: the sorts S, Bool and SSharp, the relation symbols ("_->_",
// "_->*_", ...), the constant fSNonEmpty and the variable v_NonEmpty (each under a fresh name when
// the file uses its name: the reader's names never take a name of the file). A text that does
// not fit the grammar gives the located parse error as a value; every other input error is a
// fatal error (support::FatalError) raised where it is found.
//
// The shared name services: the symbol-name sanitiser, the sort lookup by name, and the
// replacement of the names in terms, rules and conditions by the symbols and variables that
// carry them. The readers first build terms over names (trs::NameTerm: symbols and variables
// are texts as written) and resolve them here once every symbol and variable is numbered.
//
// Names are compared after getAlphaNum (or the reader's NameTable): a stored identifier carries
// the sanitised name, the terms carry the names as written. When several identifiers carry one
// name, every occurrence denotes the one with the smallest identifier.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "corvane/Framework/Problem/Types.hpp"
#include "corvane/Parser/TPDB/TRS/Grammar.hpp"
#include "framework/Evaluation.hpp"
#include "support/Parse.hpp"
#include "trs/Identifiers.hpp"
#include "trs/Rules.hpp"
#include "trs/Terms.hpp"

namespace corvane::tpdb {

// Names:
std::string getAlphaNum(std::string_view name);        // Letters and digits only, not beginning with an ASCII
                                                       // digit ("num" in front), never "true"/"false";
                                                       // the seven relation names pass unchanged.

// One-to-one naming of the names of one input. getAlphaNum alone may give two source names one
// name ("a_b" and "au95b", "0" and "num0"); a reader keeps a table instead, in which a name keeps
// its sanitised form unless an earlier name (or one the reader made) holds that form already,
// and then gets the form followed by the first number that makes it new.
class NameTable {
public:
    const std::string& source  (const std::string& raw);                  // A name read from the input; the
                                                                          // same name always gets the same.
    static std::string sourceForm(const std::string& raw);                // The form source wants for it.
    const std::string& bind    (const std::string& key, const std::string& wanted);  // A name of the reader's
                                                                          // own under a key of its choice.
    std::string        unusedKey(const std::string& key) const;           // key, or key and a number, that
                                                                          // names nothing yet.
    const std::string* find    (const std::string& key) const;            // What the key got, if anything.

private:
    std::string take(const std::string& wanted);                          // wanted, or a fresh form of it.
    std::unordered_map<std::string, std::string> byKey_;
    std::unordered_set<std::string> taken_;
};

// Sorts:
trs::Sort getSort(const std::vector<trs::Sort>& sorts, std::string_view name);  // The first sort named so; fatal if none.

// Resolving names (each fatal for a name nothing carries):
template <class S, class V>
class IdResolver {
public:
    IdResolver(const std::set<S>& symbols, const std::set<V>& variables,
               const NameTable* names = nullptr);  // Names found in the table go by it, others by getAlphaNum.

    trs::Term<S, V>                 term(const trs::NameTerm& t);             // setTIds
    trs::Rule<trs::Term<S, V>>      rule(const trs::Rule<trs::NameTerm>& r);  // setRIds
    trs::Cond<trs::Term<S, V>>      cond(const trs::Cond<trs::NameTerm>& c);  // setCIds: only ->* and ->*<-.
    trs::CRule<trs::Term<S, V>>     crule(const trs::CRule<trs::NameTerm>& r);

private:
    const std::string& sanitised(const std::string& name);
    std::map<std::string, S> symbols_;     // Sanitised name -> the symbol with the smallest identifier.
    std::map<std::string, V> variables_;
    const NameTable* table_;
    std::unordered_map<std::string, std::string> names_;  // Memo of getAlphaNum.
};

template <class S, class V>
trs::Term<S, V> setTIds(const std::set<S>& fs, const std::set<V>& vs, const trs::NameTerm& t) {
    return IdResolver<S, V>(fs, vs).term(t);
}
template <class S, class V>
trs::Rule<trs::Term<S, V>> setRIds(const std::set<S>& fs, const std::set<V>& vs, const trs::Rule<trs::NameTerm>& r) {
    return IdResolver<S, V>(fs, vs).rule(r);
}
template <class S, class V>
std::set<trs::Rule<trs::Term<S, V>>> setRsIds(const std::set<S>& fs, const std::set<V>& vs,
                                             const std::vector<trs::Rule<trs::NameTerm>>& rs) {
    IdResolver<S, V> resolve(fs, vs);
    std::set<trs::Rule<trs::Term<S, V>>> out;
    for (const auto& r : rs) out.insert(resolve.rule(r));
    return out;
}
template <class S, class V>
trs::Cond<trs::Term<S, V>> setCIds(const std::set<S>& fs, const std::set<V>& vs, const trs::Cond<trs::NameTerm>& c) {
    return IdResolver<S, V>(fs, vs).cond(c);
}

// The fatal errors of the resolution.
[[noreturn]] void idNotFound(const std::string& name);
[[noreturn]] void numberTermNotAllowed(std::int64_t n);
[[noreturn]] void conditionKindNotAllowed(trs::CondKind k);

// ---------------------------------------------------------------------------------------------

template <class S, class V>
IdResolver<S, V>::IdResolver(const std::set<S>& symbols, const std::set<V>& variables, const NameTable* names)
    : table_(names) {
    for (const auto& f : symbols) symbols_.emplace(trs::getName(f), f);  // Ascending ids: the first stays.
    for (const auto& x : variables) variables_.emplace(trs::getName(x), x);
}

template <class S, class V>
const std::string& IdResolver<S, V>::sanitised(const std::string& name) {
    if (table_)
        if (const std::string* n = table_->find(name)) return *n;
    auto it = names_.find(name);
    if (it == names_.end()) it = names_.emplace(name, getAlphaNum(name)).first;
    return it->second;
}

template <class S, class V>
trs::Term<S, V> IdResolver<S, V>::term(const trs::NameTerm& t) {
    using T = trs::Term<S, V>;
    return trs::detail::foldTerm<T>(
        t,
        [&](const trs::NameTerm& leaf) -> T {
            if (leaf.isIN()) numberTermNotAllowed(leaf.number());
            auto it = variables_.find(sanitised(leaf.var()));
            if (it == variables_.end()) idNotFound(leaf.var());
            return T::V(it->second);
        },
        [&](const trs::NameTerm& app, std::vector<T>&& args) {
            auto it = symbols_.find(sanitised(app.symbol()));
            if (it == symbols_.end()) idNotFound(app.symbol());
            return T::F(it->second, std::move(args));
        });
}

template <class S, class V>
trs::Rule<trs::Term<S, V>> IdResolver<S, V>::rule(const trs::Rule<trs::NameTerm>& r) {
    return {term(r.left), term(r.right)};
}

template <class S, class V>
trs::Cond<trs::Term<S, V>> IdResolver<S, V>::cond(const trs::Cond<trs::NameTerm>& c) {
    if (c.kind != trs::CondKind::Reach && c.kind != trs::CondKind::Join) conditionKindNotAllowed(c.kind);
    return {c.kind, term(c.left), term(c.right)};
}

template <class S, class V>
trs::CRule<trs::Term<S, V>> IdResolver<S, V>::crule(const trs::CRule<trs::NameTerm>& r) {
    trs::CRule<trs::Term<S, V>> out{rule(r.rule), {}};
    for (const auto& c : r.conds) out.conds.push_back(cond(c));
    return out;
}

// ---------------------------------------------------------------------------------------------
// The reader

// The replacement positions the reader could not give: a symbol that is
// neither listed in a CONTEXTSENSITIVE strategy nor met below a left root or in a right side,
// and every relation symbol, carries the fatal error "Error (Parser): Arity of "f" cannot be
// infered.", raised when and only when its positions are asked for. The symbol itself holds
// an empty replacement map (the identifier type has no room for a deferred error); whoever
// asks for its positions asks here first.
class DeferredPositions {
public:
    void add(std::int64_t fid, std::string message) { errors_.emplace(fid, std::move(message)); }
    bool empty() const { return errors_.empty(); }
    bool has(std::int64_t fid) const { return errors_.contains(fid); }
    void require(std::int64_t fid) const;                        // Raises the symbol's error, if it has one.
    template <class Symbols>
    void requireAll(const Symbols& fs) const {                   // The same for each, in the order given.
        for (const auto& f : fs) require(trs::getId(f));
    }
    const std::map<std::int64_t, std::string>& errors() const { return errors_; }

private:
    std::map<std::int64_t, std::string> errors_;
};

struct TPDBProblem {
    MProblem problem;
    DeferredPositions deferred;  // Empty but for the context-sensitive kinds.
    // The problem has more steps than the input, so a loop in it proves nothing of the input:
    // the module reader drops the conditions of ceq and crl, the strategies of a module whose
    // operators also have equational attributes, and attributes and imports that forbid steps
    // (see ModuleProblem.hpp); the TPDB reader drops a file's strategy or conditions where the
    // kind it reads has no place for them (a THEORY, conditional rules under INNERMOST or
    // OUTERMOST, conditions in a context-sensitive file, OUTERMOST with pairs or with INNERMOST,
    // the conditions of weak rules), and reads one of two replacement maps that a file gives a
    // symbol.
    bool largerRelation = false;
    // The input has steps that the problem lacks, so a proof that the problem terminates proves
    // nothing of the input: the module reader leaves out attributes and imports that add steps
    // (id:, idem, built-in hooks; see ModuleProblem.hpp); the TPDB reader reads conditions as
    // ORIENTED under another CONDITIONTYPE, keeps one theory of a symbol that the file lists
    // under two, and reads one of two replacement maps of a symbol. Dropped conditions count
    // here too where the input is read for operational termination (modules, and TPDB files
    // without CHECK-TERMINATION): there the evaluation of a condition is part of a computation,
    // and one that starts itself again (a -> b | a -> c) does not end, though no rewrite step
    // of the rules without their conditions loops.
    bool smallerRelation = false;
    // A file whose pairs (PAIRS, QPAIRS) or unhiding rules (UNHRULES) the kind read leaves out
    // (a THEORY; QPAIRS without PAIRS, or in a context-sensitive file; UNHRULES outside a
    // context-sensitive file with pairs): the answer would speak of another problem.
    bool pairsLeftOut = false;
    // Rules written "->=", the weak rules of a relative problem, are read as ordinary rules. A
    // proof that all rules together terminate still holds for the strict ones relative to the
    // weak ones; a loop does not, as its steps may all be weak ones but finitely many.
    bool weakRules = false;
    // A module with equations that the problem rewrites at every position, where the module
    // evaluates an equation's redex only once its arguments are normal forms (the module reader's
    // LeftOut, ModuleProblem.hpp): a NO of the problem stands only as the NO of a loop of the
    // module's evaluation (evaluationLoop, when set), and where the problem gets no YES, the
    // module read innermost (innermost, when set) gives the answer.
    std::function<std::optional<framework::Solution<framework::EvaluatedProof>>()> evaluationLoop;
    std::optional<MProblem> innermost;
};

// The reader: the problem, or the located parse error of the grammar. Both run the
// grammar from line 1, column 1, with an empty source name.
support::parse::Result<MProblem> parseTPDB(std::string_view text);
support::parse::Result<TPDBProblem> readTPDB(std::string_view text);   // With the deferred positions.
TPDBProblem buildProblem(const Spec& spec);                             // From a syntax tree.

// ---------------------------------------------------------------------------------------------
// Building steps of the signature, exposed for the tests

using Profile = std::vector<std::string>;                               // Argument sorts, then the result sort.
using SymbolEntry = std::pair<std::string, std::vector<Profile>>;       // Ordered by name, then profiles.
using ArityEntry = std::pair<std::string, std::int64_t>;                // Name and number of arguments.

struct SymbolEntries {                                                  // Of one rule, pair or list of them.
    std::set<SymbolEntry> defined, other;
};
struct ArityEntries {
    std::set<ArityEntry> defined, other;
};

// Step 1 and 2: a syntax term or rule over the declared variable names given.
trs::NameTerm convertTerm(const std::set<std::string>& variables, const Term& t);
trs::CRule<trs::NameTerm> convertRule(const std::set<std::string>& variables, const Rule& r);

// Step 3 (section names the section in the error for a variable left side):
SymbolEntries extractSRArity(const trs::CRule<trs::NameTerm>& r, std::string_view section);   // A rule.
SymbolEntries extractSPArity(const trs::CRule<trs::NameTerm>& r, std::string_view section);   // A pair.
SymbolEntries extractCSRArity(const trs::CRule<trs::NameTerm>& r, std::string_view section);  // With its conditions.
SymbolEntries extractCSPArity(const trs::CRule<trs::NameTerm>& r, std::string_view section);
void extractSCondArity(std::set<SymbolEntry>& other, const trs::Cond<trs::NameTerm>& c);
// Arity entries (outermost kind and replacement positions):
std::set<ArityEntry> extractTArity(const trs::NameTerm& t);
ArityEntries extractRArity(const trs::Rule<trs::NameTerm>& r, std::string_view section);
ArityEntries extractRsArity(const std::vector<trs::Rule<trs::NameTerm>>& rs, std::string_view section);

// The text of the deferred error of step 8 for a raw name.
std::string arityNotInferedMessage(std::string_view rawName);

// The input error for a name written with more than one number of arguments, the arities in
// ascending order: Error (Parser): Symbol "f" is used with different arities: 1 and 2.
std::string arityClashMessage(std::string_view rawName, const std::set<std::int64_t>& arities);

}  // namespace corvane::tpdb
