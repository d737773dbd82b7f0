#pragma once
// The prover's module dialect: OBJ modules ("obj" ... "endo") and Maude functional and system
// modules ("fmod" ... "endfm", "mod" ... "endm") with sorts, subsorts, "protecting" imports,
// mixfix operators with their attributes, variables, equations and rules, read into the program
// record. Terms are read by the shared mixfix engine with this dialect's choices: entries in
// table order (latest declaration first), every argument in the context of its operator's
// priority, no literals (a variable is a declared name), a declared name read whole wherever the
// text begins with it. Only modules and comments may follow the first module; a declaration or
// sentence after an end keyword is refused where it stands. Conditions of equations and rules are
// read and then dropped. Names are sanitised with getAlphaNum as they are stored, one-to-one
// (ModuleNames). A subsort declaration puts each sort of a list below each sort of the next
// ("subsorts A B < C ." two chains, A < C and B < C). A name declared both as a constant and as a
// variable is refused at the later declaration. A CafeOBJ module ("mod!") is refused. The problem
// a module gives is built in ModuleProblem.hpp.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/Parser/TPDB/Parser.hpp"
#include "modulereader/Mixfix.hpp"
#include "modulereader/Model.hpp"
#include "support/Parse.hpp"
#include "support/Show.hpp"

namespace corvane::obj {

using modulereader::Assoc;
using modulereader::AvCTag;
using modulereader::CeqD;
using modulereader::CondD;
using modulereader::EqD;
using modulereader::OpTable;
using modulereader::Prio;
using modulereader::prio;
using modulereader::Term;
using modulereader::showsPrec;

struct OpD {  // Op name defined profile strategy tag
    std::string name;
    bool defined = false;
    std::vector<std::string> profile;                   // Argument sorts, then the result sort.
    std::optional<std::vector<std::int64_t>> strategy;  // Present with a "strat" attribute.
    AvCTag tag = AvCTag::NoAsCo;
    // The attributes under which an application may equal one of its arguments: idem, and an
    // identity element (id:, or only on the left or on the right: left id:, right id:).
    bool idem = false;
    std::optional<Term> identity;
    bool identityLeft = false, identityRight = false;
    friend bool operator==(const OpD&, const OpD&) = default;
};

enum class Language : std::uint8_t { Obj_L, MaudeFM_L, MaudeRW_L, CafeObj_L };

// What the grammar reads of a module and leaves out of its program: each of these changes what
// rewrites in the module (ModuleProblem.hpp says which answers it denies).
struct ReadAway {
    bool conditions = false;  // A ceq or crl lost its conditions.
    bool identity = false;    // An operator has an identity element (id:, left id:, right id:).
    bool idem = false;        // An operator is idempotent.
    bool special = false;     // An operator is computed by built-in hooks (special).
    bool frozen = false;      // An operator has frozen arguments.
    bool dito = false;        // An operator takes the attributes of an earlier declaration (dito).
    bool imports = false;     // A module is imported (protecting); it is not read.
    friend bool operator==(const ReadAway&, const ReadAway&) = default;
};

struct ReadOBJProgram {  // RObj: the module as the grammar reads it.
    std::string name;
    std::vector<std::string> sorts;
    std::vector<std::vector<std::string>> chains;
    std::vector<OpD> ops;
    std::vector<std::pair<std::string, std::string>> vars;
    std::vector<CeqD> eqs;
    ReadAway readAway;   // Of the attributes and imports; toProgram adds the conditions.
    bool rules = false;  // Some sentence is a rule (rl, crl), not an equation.
    std::vector<bool> isRule;  // Of each sentence of eqs, in order: a rule, not an equation.
    friend bool operator==(const ReadOBJProgram&, const ReadOBJProgram&) = default;
};

struct OBJProgram {  // Obj: the module with its conditions dropped.
    std::string name;
    std::vector<std::string> sorts;
    std::vector<std::vector<std::string>> chains;
    std::vector<OpD> ops;
    std::vector<std::pair<std::string, std::string>> vars;
    std::vector<EqD> eqs;
    ReadAway readAway;   // What the fields above leave out of the module.
    bool rules = false;  // Some sentence is a rule (rl, crl), not an equation.
    std::vector<bool> isRule;  // Of each sentence of eqs, in order: a rule, not an equation.
    friend bool operator==(const OBJProgram&, const OBJProgram&) = default;
};

// The module's names, one-to-one (see tpdb::NameTable): operators and variables in one table,
// sorts in another. A name gets its form where it is declared, so of two that would share a
// sanitised form the later declaration gets a fresh one.
struct ModuleNames {
    tpdb::NameTable terms;
    tpdb::NameTable sorts;
    // The names declared as constants (operators without arguments, one token) and as
    // variables, as written: a name in both is refused, since a term could not tell them apart.
    std::set<std::string> constants;
    std::set<std::string> variables;
};

struct St {
    std::optional<Language> language;
    OpTable table;
    std::shared_ptr<ModuleNames> names = std::make_shared<ModuleNames>();  // Shared by the copies of one read.
};

OBJProgram toProgram(ReadOBJProgram r);                                  // Drops every condition.
St         addEntry(St st, std::vector<std::string> syntax, Prio prio);  // The entry in front of its list.

// Parsers (for tests and the grammar):
support::parse::Parser<Term, St> term(Prio context);                    // A term in that context.
support::parse::Parser<OBJProgram, St> moduleGrammar();                 // Modules; the first one's program.

// The grammar's entry: the first module of the text with the post pass applied (declared variables
// become variables; the operators heading a left side are flagged defined), or the parse error.
support::parse::Result<OBJProgram> objParser(std::string_view text);

// Debugging forms, in constructor notation ("Op \"f\" False [...] Nothing NoAsCo"):
void showsPrec(support::ShowWriter& w, int prec, const OpD& o);
void showsPrec(support::ShowWriter& w, int prec, const OBJProgram& p);

}  // namespace corvane::obj
