#pragma once
// The syntax tree of a problem file in the parenthesised TPDB text format, exactly as written:
// names are the texts of the file, lists keep the order of the file. Meaning (variables,
// arities, the problem kind) is given to it by the reader in Parser/TPDB/Parser.hpp.
//
// These types are distinct from the rewrite-system types of the same names in trs::.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "support/Show.hpp"

namespace corvane::tpdb {

// A term: a name applied to arguments (none for a name written alone). A deep term is
// destroyed without recursion.
struct Term {
    std::string name;
    std::vector<Term> args;

    Term() = default;
    Term(std::string n, std::vector<Term> a) : name(std::move(n)), args(std::move(a)) {}
    Term(const Term&) = default;
    Term(Term&&) noexcept = default;
    Term& operator=(const Term&) = default;
    Term& operator=(Term&&) noexcept = default;
    ~Term();

    friend bool operator==(const Term&, const Term&) = default;
};

enum class SimpleRuleKind : std::uint8_t { Arrow, ArrowEq };  // "->" (:->), "->=" (:->=)
struct SimpleRule {
    SimpleRuleKind kind = SimpleRuleKind::Arrow;
    Term left, right;
    friend bool operator==(const SimpleRule&, const SimpleRule&) = default;
};

enum class CondKind : std::uint8_t { Join, Reach };  // "-><-" (:-><-:), "->" (:->:)
struct Cond {
    CondKind kind = CondKind::Reach;
    Term left, right;
    friend bool operator==(const Cond&, const Cond&) = default;
};

struct Rule {
    SimpleRule rule;
    std::vector<Cond> conds;  // Empty without "|".
    friend bool operator==(const Rule&, const Rule&) = default;
};

struct Strategy {
    enum class Kind : std::uint8_t { InnerMost, OuterMost, Context };
    Kind kind = Kind::InnerMost;
    std::vector<std::pair<std::string, std::vector<std::int64_t>>> context;  // Context only.
    friend bool operator==(const Strategy&, const Strategy&) = default;
};

struct Equation {  // Never produced by the grammar.
    Term left, right;
    friend bool operator==(const Equation&, const Equation&) = default;
};
struct TNamed {
    std::string theory;
    std::vector<std::string> symbols;
    friend bool operator==(const TNamed&, const TNamed&) = default;
};
struct Equations {  // Never produced by the grammar.
    std::vector<Equation> equations;
    friend bool operator==(const Equations&, const Equations&) = default;
};
using TheoryDecl = std::variant<TNamed, Equations>;

// The contents of a section with another head word; nothing reads them. A COMMENT section is
// free text in which parentheses balance outside string literals, held as one AnyS of the text
// as written.
struct AnyContent {
    enum class Kind : std::uint8_t { AnyI, AnyS, AnyA };
    Kind kind = Kind::AnyI;
    std::string text;                 // AnyI: the identifier; AnyS: the string's value.
    std::vector<AnyContent> items;    // AnyA: the parenthesised contents.
    friend bool operator==(const AnyContent&, const AnyContent&) = default;
};

enum class CondType : std::uint8_t { SemiEquational, Join, Oriented };  // Never produced.
enum class TermProp : std::uint8_t { TerminationProp, VTerminationProp, OTerminationProp };

// The ten kinds of section, in this order.
struct Var { std::vector<std::string> names; friend bool operator==(const Var&, const Var&) = default; };
struct Theory { std::vector<TheoryDecl> decls; friend bool operator==(const Theory&, const Theory&) = default; };
struct Rules { std::vector<Rule> rules; friend bool operator==(const Rules&, const Rules&) = default; };
struct StrategyDecl { Strategy strategy; friend bool operator==(const StrategyDecl&, const StrategyDecl&) = default; };
struct Any {
    std::optional<std::string> name;  // The head word; always present.
    std::vector<AnyContent> contents;
    friend bool operator==(const Any&, const Any&) = default;
};
struct CType { CondType type; friend bool operator==(const CType&, const CType&) = default; };
struct Pairs { std::vector<Rule> rules; friend bool operator==(const Pairs&, const Pairs&) = default; };
struct QPairs { std::vector<Rule> rules; friend bool operator==(const QPairs&, const QPairs&) = default; };
struct UnhRules { std::vector<Rule> rules; friend bool operator==(const UnhRules&, const UnhRules&) = default; };
struct TerminationProperty {
    TermProp prop = TermProp::TerminationProp;
    friend bool operator==(const TerminationProperty&, const TerminationProperty&) = default;
};

using Decl = std::variant<Var, Theory, Rules, StrategyDecl, Any, CType, Pairs, QPairs, UnhRules, TerminationProperty>;

struct Spec {
    std::vector<Decl> decls;
    friend bool operator==(const Spec&, const Spec&) = default;
};

// The debugging text in constructor form ("Spec [Var [\"x\"],Rules [...]]").
void showsPrec(support::ShowWriter& w, int prec, const Term& t);
void showsPrec(support::ShowWriter& w, int prec, const SimpleRule& r);
void showsPrec(support::ShowWriter& w, int prec, const Cond& c);
void showsPrec(support::ShowWriter& w, int prec, const Rule& r);
void showsPrec(support::ShowWriter& w, int prec, const Strategy& s);
void showsPrec(support::ShowWriter& w, int prec, const TheoryDecl& d);
void showsPrec(support::ShowWriter& w, int prec, const AnyContent& c);
void showsPrec(support::ShowWriter& w, int prec, const Decl& d);
void showsPrec(support::ShowWriter& w, int prec, const Spec& s);

}  // namespace corvane::tpdb
