#pragma once
// Mixfix terms read against an operator table. Every declared operator brings its own syntax, a
// list of tokens in which "_" is an argument place ("_+_", "if_then_else_fi", "s_", and the
// functional form "f" "(" "_" "," "_" ")"); declarations extend the table as they are read, and
// terms are read against the table of the moment. No longest match: of the entries a context
// allows, the first that reads wins. A keyword is read whole, though: where the text begins with
// a longer keyword of the table, a shorter one is not read there, so a declared name is never
// read as a shorter name and the rest ("ab" is "ab" when "ab" is declared, beside "a" and "b"),
// whatever the order of the declarations.
//
// The two dialects share the engine and differ in a few choices, a TermGrammar each: the order
// in which entries that begin with a keyword are tried, the context of the argument places, how
// the errors of the entries tried are combined, and whether integer literals and undeclared
// identifiers (variables, possibly with an inline sort "X:Nat") are terms.
//
// Contents:
//   Operator table   OpEntry, OpTable, orderPrefixOps
//   Terms            TermGrammar, readTerm
//   Tokens           identifier, sortIdentifier, operatorWord, integer (the readers both
//                    dialects' declarations use as well)

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modulereader/Model.hpp"
#include "support/Parse.hpp"
#include "support/ParseToken.hpp"

namespace modulereader {

// ---------------------------------------------------------------------------------------------
// Operator table

struct OpEntry {
    std::vector<std::string> tokens;  // "_" is a placeholder.
    Prio prio;
    friend bool operator==(const OpEntry&, const OpEntry&) = default;
};

// Two lists of entries, each from the latest entry to the earliest: prefix entries (the first
// token is not "_": constants, variables, prefix, mixfix and functional forms) and infix entries
// (the first token is "_"). The table is immutable and shared: adding an entry makes a new table
// whose lists share their tails with the old ones, so the parser state is cheap to save at every
// choice point. Long lists are released without recursion.
class OpTable {
public:
    struct Node;
    OpTable();
    // The table with the entry in front of its list. `name` is the name of the nodes the entry
    // reads (for an infix entry, of the node that takes the term before it); `lexer` reads its
    // keywords.
    OpTable add(OpEntry e, std::string name, const support::parse::TokenParser& lexer) const;
    std::vector<OpEntry> prefixOps() const;
    std::vector<OpEntry> infixOps() const;

    const Node* prefixHead() const { return prefix_.get(); }
    const Node* infixHead() const { return infix_.get(); }
    const std::vector<const Node*>& prefixByContainment() const;  // orderPrefixOps, kept per table.
    // The length of the longest keyword of the table's entries that the text begins with, 0 for
    // none: one walk of a tree of keywords, which the tables of one line of declarations share,
    // each adding its own entries' keywords to the one of the table it was made from.
    std::size_t longestKeywordAt(std::string_view text) const;

private:
    std::shared_ptr<const Node> prefix_, infix_;
    std::size_t entries_ = 0;  // Of both lists; an entry's number is the count once it was added.
    std::shared_ptr<struct OpTableCache> cache_;
};

// An entry whose joined tokens occur, in order, within the joined tokens of a later entry of the
// list goes behind that entry, so that a longer name is tried before the names it contains.
std::vector<OpEntry> orderPrefixOps(std::vector<OpEntry> entries);

// ---------------------------------------------------------------------------------------------
// Terms

struct TermGrammar {
    const support::parse::TokenParser* lexer;  // Keywords, "(" and ")", the white space after a term.

    enum class PrefixOrder : std::uint8_t {
        Table,        // Latest declaration first.
        Containment,  // orderPrefixOps of the table's list.
    } prefixOrder = PrefixOrder::Table;

    enum class Arguments : std::uint8_t {
        AtEntryLevel,      // Every placeholder reads in the context of the entry's own priority.
        LastAtEntryLevel,  // The last one does; the others read in the context of the whole form.
    } arguments = Arguments::AtEntryLevel;

    enum class Errors : std::uint8_t {
        Merged,  // The errors of the entries that failed in one round are merged on their own;
                 // an entry that reads forgets them.
        Joined,  // Each failure joins the term's error as it comes.
    } errors = Errors::Merged;

    // After the prefix entries, an integer literal (its decimal numeral as a constant), then an
    // identifier no entry took as a variable, with an inline sort when ":" and a sort name follow
    // at once. A term that begins with a declared symbol then also expects what would have
    // continued a variable ("\"x\" is a declared symbol"). Identifiers and numerals then count
    // as names in the longest match too: a keyword is not read where a longer identifier or
    // numeral begins ("XY:S" is the variable XY beside a declared X, "10" the literal beside a
    // constant 1).
    bool literalsAndVariables = false;
};

// A term at the position of `s`, in the context `context`. With `noEq` the infix "_=_" is never
// tried at the top of the term nor in an argument place that no keyword closes, so that the "="
// of a sentence ends its left side. Reading a term never changes the user state.
support::parse::Reply<Term> readTerm(support::parse::StateBase& s, const OpTable& table, const TermGrammar& g,
                                     const Prio& context, bool noEq = false);

// ---------------------------------------------------------------------------------------------
// Tokens

const support::parse::Parser<std::string>& identifier();      // A letter, then letters, digits, "_", "-", "'".
const support::parse::Parser<std::string>& sortIdentifier();  // The same, beginning with an upper-case letter.
const support::parse::Parser<std::string>& operatorWord();    // Anything but blanks and "[](){},_:".
// A numeral with an optional sign; outside 64 bits a located error "number out of range".
const support::parse::Parser<std::int64_t>& integer();

}  // namespace modulereader
