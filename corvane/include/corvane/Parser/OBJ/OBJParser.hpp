#pragma once
// The module reader's grammar and program model: OBJ modules ("obj" ... "endo") and Maude
// functional and system modules ("fmod" ... "endfm", "mod" ... "endm") with sorts, subsorts,
// "protecting" imports, mixfix operators with their attributes, variables, equations and rules.
// Terms are parsed against the operator table that the declarations build, by precedence: a
// higher number binds more tightly, and the first entry that reads (latest declaration first)
// wins. Conditions of equations and rules are read and then dropped. Names are sanitised with
// getAlphaNum as they are stored, one-to-one (ModuleNames). A CafeOBJ module ("mod!") is refused.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/Framework/Problem/Types.hpp"
#include "corvane/Parser/TPDB/Parser.hpp"
#include "support/Parse.hpp"
#include "support/Show.hpp"

namespace corvane::obj {

// A term as read: an operator application (a constant has no arguments) or, after the post pass
// of objParser, a variable. A deep term is destroyed without recursion.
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

struct EqD {  // Eq left right: an equation or rule, oriented left to right.
    Term left, right;
    friend bool operator==(const EqD&, const EqD&) = default;
};

struct CondD {  // Ceg t u (t = u, t => u), Cmatch t u (t := u), Csort t S (t : S).
    enum class Kind : std::uint8_t { Ceg, Cmatch, Csort };
    Kind kind = Kind::Ceg;
    Term left, right;  // right unused for Csort.
    std::string sort;  // Csort only, as written.
    friend bool operator==(const CondD&, const CondD&) = default;
};

struct CeqD {
    EqD eq;
    std::vector<CondD> conds;
    friend bool operator==(const CeqD&, const CeqD&) = default;
};

enum class AvCTag : std::uint8_t { As, Co, AsCo, NoAsCo };
enum class Assoc : std::uint8_t { NoAs, LeftAs, RightAs, TotalAs };

struct Prio {
    enum class Kind : std::uint8_t { None, Min, Prio };
    Kind kind = Kind::None;
    std::int64_t prec = 0;          // Prio only.
    std::optional<Assoc> assoc;     // Prio only.
    friend bool operator==(const Prio&, const Prio&) = default;
};

struct OpD {  // Op name defined profile strategy tag
    std::string name;
    bool defined = false;
    std::vector<std::string> profile;                   // Argument sorts, then the result sort.
    std::optional<std::vector<std::int64_t>> strategy;  // Present with a "strat" attribute.
    AvCTag tag = AvCTag::NoAsCo;
    friend bool operator==(const OpD&, const OpD&) = default;
};

enum class Language : std::uint8_t { Obj_L, MaudeFM_L, MaudeRW_L, CafeObj_L };

struct ReadOBJProgram {  // RObj: the module as the grammar reads it.
    std::string name;
    std::vector<std::string> sorts;
    std::vector<std::vector<std::string>> chains;
    std::vector<OpD> ops;
    std::vector<std::pair<std::string, std::string>> vars;
    std::vector<CeqD> eqs;
    friend bool operator==(const ReadOBJProgram&, const ReadOBJProgram&) = default;
};

struct OBJProgram {  // Obj: the module with its conditions dropped.
    std::string name;
    std::vector<std::string> sorts;
    std::vector<std::vector<std::string>> chains;
    std::vector<OpD> ops;
    std::vector<std::pair<std::string, std::string>> vars;
    std::vector<EqD> eqs;
    friend bool operator==(const OBJProgram&, const OBJProgram&) = default;
};

// The operator table: one entry per syntax, in two lists, each from the latest entry to the
// earliest. Lists are shared and never changed, so the parser state is cheap to save at every
// choice point.
struct TableEntry {
    std::vector<std::string> syntax;  // Tokens; "_" is a placeholder.
    Prio prio;
    std::string name;                  // Leading-token entries: the node's name; leading-placeholder
                                       // entries: the name of the infix node.
    std::vector<support::parse::Parser<std::string_view>> keywords;  // One per token ("_": unused).
};
struct EntryList {
    TableEntry entry;
    std::shared_ptr<const EntryList> next;
    ~EntryList();  // Long lists are released without recursion.
};
struct OpTable {
    std::shared_ptr<const EntryList> leading;      // First token is not "_".
    std::shared_ptr<const EntryList> placeholder;  // First token is "_".
};

// The module's names, one-to-one (see tpdb::NameTable): operators and variables in one table,
// sorts in another. A name gets its form where it is declared, so of two that would share a
// sanitised form the later declaration gets a fresh one.
struct ModuleNames {
    tpdb::NameTable terms;
    tpdb::NameTable sorts;
};

struct St {
    std::optional<Language> language;
    OpTable table;
    std::shared_ptr<ModuleNames> names = std::make_shared<ModuleNames>();  // Shared by the copies of one read.
};

OBJProgram toProgram(ReadOBJProgram r);                                  // Drops every condition.
St         addEntry(St st, std::vector<std::string> syntax, Prio prio);  // The entry in front of its list.
bool       prio(const Prio& context, const Prio& entry);                 // May the entry begin a term there?

// Parsers (for tests and the grammar):
support::parse::Parser<Term, St> term(Prio context);                    // A term in that context.
support::parse::Parser<OBJProgram, St> moduleGrammar();                 // Modules; the first one's program.

// The reader's entry: the problem of the first module of the text (order-sorted, innermost
// context-sensitive when an operator has a "strat" attribute, A-or-C when one is "assoc" or
// "comm"), or the parse error. Every error found after parsing (an undeclared operator in an
// equation, a variable left side, an unknown sort, a strategy position beyond the arity, input
// that is not UTF-8) is fatal.
support::parse::Result<MProblem> parseOBJ(std::string_view text);

// The grammar's entry: the first module of the text with the post pass applied (declared variables
// become variables; the operators heading a left side are flagged defined), or the parse error.
support::parse::Result<OBJProgram> objParser(std::string_view text);

// Debugging forms, in constructor notation ("Call \"f\" [Var \"X\"]", "Prio 50 (Just TotalAs)"):
void showsPrec(support::ShowWriter& w, int prec, const Term& t);
void showsPrec(support::ShowWriter& w, int prec, const EqD& e);
void showsPrec(support::ShowWriter& w, int prec, AvCTag t);
void showsPrec(support::ShowWriter& w, int prec, Assoc a);
void showsPrec(support::ShowWriter& w, int prec, const Prio& p);
void showsPrec(support::ShowWriter& w, int prec, const OpD& o);
void showsPrec(support::ShowWriter& w, int prec, const OBJProgram& p);

}  // namespace corvane::obj
