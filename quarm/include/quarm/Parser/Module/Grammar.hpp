#pragma once
// The model generator's module reader: OBJ modules ("obj" ... "endo"), Maude modules ("mod" ...
// "endm") and the brace form ("mod! Name { ... }") read into the program record Obj.
//
// Contents:
//   Program model        SortD, OpD, Language, OBJProgram (terms and sentences: the shared
//                        model of modulereader/Model.hpp)
//   Operator table       St; builtinOps, splitOpWord, opNameTokens, mkOpEntry, addOp (the
//                        table itself: modulereader/Mixfix.hpp)
//   Terms                termParser, topTerm (grammar pieces, for tests and the sentences)
//   Term utilities       inlineVars, sentenceInlineVars, stripSorts, resolveVars, def
//   Entry                objParser
//
// Terms are mixfix and read by the shared mixfix engine against the operator table in the parser
// state, which every declaration extends as it is read, with this dialect's choices: prefix
// entries ordered so that a name is tried before the names it contains, the last argument of a
// form in the context of the operator's level and the others in the context of the whole form,
// integer literals, and undeclared identifiers as variables; a name (a keyword of the table, an
// identifier, a numeral) read whole wherever the text begins with it. An operator's name ends at
// any white space before its ":", and a comment in it names nothing. Only modules and comments may
// follow the first module. Equations and rules are stored
// alike. Comments, frames and attributes differ from the prover's dialect, so the grammars of
// modules and declarations are each dialect's own. The theory a module gives is built in
// ModuleTheory.hpp.
//
// Of the attributes read in the ignored group, idem, the identities (id:, left id:, right id:,
// their elements read as terms), dito and special are kept for the theory, which must hold or
// refuse them; the others change no equation and add no step. A rule's rewrite condition t => u
// is told from an equality t = u (Crew, Ceg).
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

#include "modulereader/Mixfix.hpp"
#include "modulereader/Model.hpp"
#include "support/Parse.hpp"

namespace quarm::maude {

// ---------------------------------------------------------------------------------------------
// Program model

using modulereader::Assoc;
using modulereader::AvCTag;
using modulereader::CeqD;
using modulereader::CondD;
using modulereader::EqD;
using modulereader::OpEntry;
using modulereader::OpTable;
using modulereader::orderPrefixOps;
using modulereader::Prio;
using modulereader::prio;
using modulereader::Term;

struct SortD {  // So name n m boundedFromBelow.
    std::string sortName;
    std::optional<std::int64_t> sortN, sortM;
    bool sortBoundedFromBelow = false;
    friend bool operator==(const SortD&, const SortD&) = default;
};

struct OpD {  // Op: one operator form of a declaration.
    std::string opName;                              // Tokens joined, placeholders kept ("_+_").
    bool opDefined = false;                          // Heads a left side (set after reading).
    std::vector<std::string> opSorts;                // Argument sorts, then the result sort.
    std::optional<std::vector<std::int64_t>> opStrat;
    AvCTag opAvC = AvCTag::NoAsCo;
    bool opWellFounded = false;
    std::optional<std::int64_t> opM, opCM, opN;
    // Attributes that add equations or built-in steps: the theory must hold them or refuse.
    bool opIdem = false;                             // "idem"
    std::optional<Term> opLeftId, opRightId;         // "left id:", "right id:"; "id:" sets both.
    bool opDito = false;                             // "dito": the attributes of the name's previous declaration.
    bool opSpecial = false;                          // "special": built-in hooks.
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
