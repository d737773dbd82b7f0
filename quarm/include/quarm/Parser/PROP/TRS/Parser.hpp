#pragma once
// The property language: a property file is a conjunction of formula lines over the symbols and
// sorts of a theory, its rewrite relations (->, ->*), orders (>, >=), equality, sort membership
// (::) and the connectives (~, /\, \/, =>, <=>).
//
// Contents:
//   Property         the tree the reader yields (formulas and terms share it); printed form
//   propParser       comments removed, blank lines skipped, lines conjoined, one expression read
//   propToFormula    names resolved against a theory: the property as one formula, or the
//                    located parse error; misfits end the run with their fatal message
//   propParserTransform  the whole model search set up for a theory and a property: sort
//                    domains, convex domains, interpretations and the generator record
//
// Reading runs in three steps, each over the whole result of the one before: comments ("***"
// or "---" to the end of their line, with the white space after them) are cut out; the lines
// that hold more than blanks and tabs become formula lines, used unchanged; the lines are joined
// as "(L1) /\ (L2) ..." and read as one expression. A blank first line and formula lines that
// begin with blanks are accepted.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "fol/FOL.hpp"
#include "quarm/Constraint/CCodeGenConstraint.hpp"
#include "quarm/Framework/Problem/Types.hpp"
#include "support/Parse.hpp"
#include "trs/Instances.hpp"

namespace quarm::prop {

struct Property {
    enum class Kind : std::uint8_t { TRUE, FALSE, NOT, AND, OR, IMPLIES, REWS, REW, GREQ, GR, EQU, MEM, INFIX, FIX, VAR };
    Kind kind = Kind::TRUE;
    std::string name;                 // INFIX symbol, FIX name, VAR name.
    std::string sort;                 // VAR sort.
    std::vector<Property> args;       // Operands in field order; FIX arguments.

    Property() = default;
    Property(Kind k, std::string n, std::string s, std::vector<Property> a)
        : kind(k), name(std::move(n)), sort(std::move(s)), args(std::move(a)) {}
    Property(const Property&) = default;
    Property(Property&&) noexcept = default;
    Property& operator=(const Property&) = default;
    Property& operator=(Property&&) noexcept = default;
    ~Property();  // Without recursion, however deep.

    static Property leaf(Kind k) { return Property(k, {}, {}, {}); }
    static Property unary(Kind k, Property a);
    static Property binary(Kind k, Property l, Property r);
    static Property infix(std::string sym, Property l, Property r);
    static Property fix(std::string n, std::vector<Property> as) { return Property(Kind::FIX, std::move(n), {}, std::move(as)); }
    static Property var(std::string n, std::string s) { return Property(Kind::VAR, std::move(n), std::move(s), {}); }
    friend bool operator==(const Property&, const Property&) = default;
};

// EQU (FIX "a" []) (FIX "b" [FIX "c" []]).
std::string showProperty(const Property& p);

// The infix operators of a theory: (token text, symbol name), tried in this order, except that
// the pair with the empty token (the symbol "__") is tried last.
using InfixOps = std::vector<std::pair<std::string, std::string>>;

std::variant<support::parse::ParseError, Property> propParser(const InfixOps& ops, std::string_view text);

// The infix operator list of a theory: every symbol "_w_" of the defined symbols and
// constructors, in identifier order, but "_+_", "_->*_", "_->_", "_-_", "_=_", "_>=_", "_>_".
InfixOps theoryInfixOps(const trs::MaudeSystem& theory);

using PropFormula = fol::Formula<trs::MaudeSymbol, trs::MaudeVariable, trs::Sort>;

// The property of a text against a theory: parsed, checked and resolved (new variables numbered
// after the theory's). A parse error comes back; a property that does not fit the theory ends
// the run ("Error (Parser.PROP.TRS.Parser): ...").
std::variant<support::parse::ParseError, PropFormula> propToFormula(const trs::MaudeSystem& theory, std::string_view text);

// The generator record of a model search for the theory and the property text, or the parse
// error of the text. The interpretation types of "_->_" and "_->*_" are read from the settings
// only when a predicate needs them ("Error (Solver.Solve): Relation (->R) not found." otherwise).
// The axioms, the equations of the module's attributes, must hold in the model too.
std::variant<support::parse::ParseError, CCodeGenConstraint> propParserTransform(const Mau<Theory>& problem,
                                                                                const Interpretation& settings,
                                                                                std::string_view text,
                                                                                const std::vector<Axiom>& axioms = {});

}  // namespace quarm::prop
