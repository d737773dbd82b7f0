#pragma once
// The model generator's module reader: OBJ modules ("obj" ... "endo"), Maude modules ("mod" ...
// "endm") and the brace form ("mod! Name { ... }") read into the program record Obj.
//
// Contents:
//   Program model        Term, EqD, CondD, CeqD, SortD, OpD, AvCTag, Language, OBJProgram
//   Operator table       Prio, Assoc, OpEntry, OpTable, St; builtinOps, splitOpWord,
//                        opNameTokens, mkOpEntry, addOp, prio, orderPrefixOps
//   Terms                termParser, topTerm (grammar pieces, for tests and the sentences)
//   Term utilities       inlineVars, sentenceInlineVars, stripSorts, resolveVars, def
//   Entry                objParser
//
// Terms are mixfix and read against the operator table in the parser state, which every
// declaration extends as it is read; a larger precedence level binds more tightly, and of the
// prefix entries the first that reads wins (no longest match). Equations and rules are stored
// alike. This grammar is not the prover's module grammar: comments, frames, attributes and
// precedences differ, so the two readers share only the parser facility.
//
// Two repairs on the plain grammar: the infix "=" (always loaded) never takes the "=" that ends
// the left side of an equation or the first term of an equality condition; and the sides of an
// equation in the brace form are read as identifiers with their arguments, so such an equation
// can be completed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "support/Parse.hpp"

namespace quarm::maude {

// ---------------------------------------------------------------------------------------------
// Program model

// A term as read: a variable or an operator application (constants and integer literals are
// applications without arguments). A deep term is destroyed without recursion.
struct Term {
    enum class Kind : std::uint8_t { Var, Call };
    Kind kind = Kind::Call;
    std::string name;
    std::vector<Term> args;

    Term() = default;
    Term(Kind k, std::string n, std::vector<Term> a) : kind(k), name(std::move(n)), args(std::move(a)) {}
    Term(const Term&) = default;
    Term(Term&&) noexcept = default;
    Term& operator=(const Term&) = default;
    Term& operator=(Term&&) noexcept = default;
    ~Term();

    static Term Var(std::string n) { return Term(Kind::Var, std::move(n), {}); }
    static Term Call(std::string n, std::vector<Term> a = {}) { return Term(Kind::Call, std::move(n), std::move(a)); }
    friend bool operator==(const Term&, const Term&) = default;
};

struct EqD {  // Eq left right.
    Term left, right;
    friend bool operator==(const EqD&, const EqD&) = default;
};

struct CondD {  // Ceg t u (t = u, t => u); Cmatch t u (t := u); Csort t S (t : S).
    enum class Kind : std::uint8_t { Ceg, Cmatch, Csort };
    Kind kind = Kind::Ceg;
    Term left, right;  // right is unused by Csort.
    std::string sort;  // Csort only.
    static CondD Ceg(Term l, Term r) { return {Kind::Ceg, std::move(l), std::move(r), {}}; }
    static CondD Cmatch(Term l, Term r) { return {Kind::Cmatch, std::move(l), std::move(r), {}}; }
    static CondD Csort(Term t, std::string s) { return {Kind::Csort, std::move(t), {}, std::move(s)}; }
    friend bool operator==(const CondD&, const CondD&) = default;
};

struct CeqD {  // Ceq equation conditions; an unconditional sentence has none.
    EqD eq;
    std::vector<CondD> conds;
    friend bool operator==(const CeqD&, const CeqD&) = default;
};

struct SortD {  // So name n m boundedFromBelow.
    std::string sortName;
    std::optional<std::int64_t> sortN, sortM;
    bool sortBoundedFromBelow = false;
    friend bool operator==(const SortD&, const SortD&) = default;
};

enum class AvCTag : std::uint8_t { As, Co, AsCo, NoAsCo };

struct OpD {  // Op: one operator form of a declaration.
    std::string opName;                              // Tokens joined, placeholders kept ("_+_").
    bool opDefined = false;                          // Heads a left side (set after reading).
    std::vector<std::string> opSorts;                // Argument sorts, then the result sort.
    std::optional<std::vector<std::int64_t>> opStrat;
    AvCTag opAvC = AvCTag::NoAsCo;
    bool opWellFounded = false;
    std::optional<std::int64_t> opM, opCM, opN;
    friend bool operator==(const OpD&, const OpD&) = default;
};

enum class Language : std::uint8_t { Obj_L, Maude_L, CafeObj_L };

using VarDecl = std::pair<std::string, std::string>;  // (variable name, sort name)

struct OBJProgram {  // Obj; ReadOBJProgram has the same fields and needs no type of its own.
    std::string objName;
    std::vector<SortD> objSorts;
    std::vector<std::vector<std::string>> objSubsorts;  // Tokens of each declaration, "<" kept.
    std::vector<OpD> objOps;
    std::vector<VarDecl> objVars;
    std::vector<CeqD> objEqs;
    friend bool operator==(const OBJProgram&, const OBJProgram&) = default;
};

// ---------------------------------------------------------------------------------------------
// Operator table and parser state

enum class Assoc : std::uint8_t { NoAs, LeftAs, RightAs, TotalAs };

struct Prio {
    enum class Kind : std::uint8_t { None, Min, Prio };
    Kind kind = Kind::None;
    std::int64_t level = 0;             // Prio only.
    std::optional<Assoc> assoc;         // Prio only.
    static Prio none() { return {Kind::None, 0, std::nullopt}; }
    static Prio min() { return {Kind::Min, 0, std::nullopt}; }
    static Prio at(std::int64_t level, std::optional<Assoc> a = std::nullopt) { return {Kind::Prio, level, a}; }
    friend bool operator==(const Prio&, const Prio&) = default;
};

struct OpEntry {
    std::vector<std::string> tokens;    // "_" is a placeholder.
    Prio prio;
    friend bool operator==(const OpEntry&, const OpEntry&) = default;
};

// Both lists most recent first. The table is immutable and shared: adding an entry makes a new
// table whose lists share their tails with the old ones, so copies of the parser state are cheap.
class OpTable {
public:
    struct Node;
    OpTable();
    OpTable add(OpEntry e) const;                                // addOp on the table.
    std::vector<OpEntry> prefixOps() const;
    std::vector<OpEntry> infixOps() const;
    const std::vector<const Node*>& orderedPrefix() const;       // orderPrefixOps, kept per table.
    const std::vector<const Node*>& infixList() const;           // infixOps, kept per table.
private:
    std::shared_ptr<const Node> prefix_, infix_;
    std::shared_ptr<struct OpTableCache> cache_;
};

struct St {
    std::optional<Language> stLanguage;
    OpTable stOpTable;
};

// The twelve built-in entries in the order they are added (the last two are the forms of "=").
std::vector<OpEntry> builtinOps();

std::vector<std::string> splitOpWord(std::string_view word);
std::vector<std::vector<std::string>> opNameTokens(std::string_view text);
extern const std::string placeholderCountError;  // "The number of placeholder is incompatible with the declared arity"
std::variant<std::string, OpEntry> mkOpEntry(const std::vector<std::string>& form, std::int64_t arity,
                                             std::optional<std::int64_t> level, std::optional<Assoc> assoc);
St addOp(St st, OpEntry e);
bool prio(const Prio& context, const Prio& op);
std::vector<OpEntry> orderPrefixOps(std::vector<OpEntry> entries);

// ---------------------------------------------------------------------------------------------
// Terms

using support::parse::Parser;
Parser<Term, St> termParser(Prio context);
Parser<Term, St> topTerm();

// ---------------------------------------------------------------------------------------------
// Term utilities

std::vector<VarDecl> inlineVars(const Term& t);
std::vector<VarDecl> sentenceInlineVars(const std::vector<CeqD>& sentences);
Term stripSorts(const Term& t);
Term resolveVars(const std::vector<std::string>& names, const Term& t);
std::optional<std::string> def(const CeqD& sentence);

// ---------------------------------------------------------------------------------------------
// Entry

// The first module of the text with its variables settled and its defined operators flagged, or
// the located parse error (the undefined-sorts error sits at line 0, column 0).
std::variant<support::parse::ParseError, OBJProgram> objParser(bool withPredefined, std::string_view text);

}  // namespace quarm::maude
