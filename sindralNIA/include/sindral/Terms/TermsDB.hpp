#pragma once
// The hash-consed term store of one sindralNIA run. Every term is a node of this store; building
// a symbol over children that exist already returns the existing node, so equal terms are equal
// handles. Besides the nodes the store keeps the vocabulary (symbol and sort codes, signatures,
// definitions, declared sorts), the logic, the sort and the attributes of every term, and nested
// backtracking points for the assertion stack and for every solve call.
//
// Internal symbols (the quantifier, the reserved temporal operators, the parameter placeholders
// of definitions) are named with a leading zero byte, which no reader ever passes through, so a
// user symbol never takes an internal code whatever its name. A script's symbol that the store
// would read as its own (a number, or an operator that the store spells so) is kept under its
// text followed by a zero byte (userSymbol), and prints as written.

#include <cstdint>
#include <functional>
#include <gmpxx.h>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sindral/Terms/HashTerms.hpp"
#include "sindral/Terms/Logics.hpp"
#include "sindral/Terms/String2IntCodifier.hpp"
#include "sindral/Terms/Term.hpp"
#include "sindral/Terms/TermObject.hpp"
#include "sindral/Numbers/Integer.hpp"
#include "sindral/Numbers/Rational.hpp"

namespace sindral {

// Built-in symbol codes, entered by the constructor in this order.
namespace sym {
constexpr int None = 0, True = 1, False = 2, Not = 3, And = 4, Or = 5, Implies = 6, Iff = 7, Xor = 8,
              IfThenElse = 9, Ite = 10, Eq = 11, Plus = 12, UMinus = 13, Minus = 14, Times = 15,
              Lt = 16, Le = 17, Gt = 18, Ge = 19, Div = 20,
              Until = 21, WeakUntil = 22, Release = 23, Always = 24, Eventually = 25, Next = 26,
              FunctionCall = 27, ForAll = 28, IntDiv = 29, IntModByZero = 30, LastBuiltIn = 30;
}

// Built-in sort codes.
namespace sort {
constexpr int None = 0, Bool = 1, Int = 2, Real = 3, U = 4;
}

// Name of an internal symbol: out of reach of every reader.
std::string internalName(std::string_view name);
// Name of the parameter placeholder j of a definition body.
std::string placeholderName(int j);
// The store's name of a symbol that a script writes: its text, or where the store reads that text
// as its own (a numeral, a decimal, "implies", "iff", "if_then_else", "~"), the text followed by a
// zero byte. So |3| is no number and a definition of ~ is no unary minus.
std::string userSymbol(std::string_view text);
// The text followed by a zero byte, whatever it is: the name under which a let or a parameter
// binds a name that the store spells its own operators with (true, +, and).
std::string hiddenSymbol(std::string_view text);
// The text a script wrote for a store name (userSymbol and hiddenSymbol undone).
std::string_view writtenSymbol(std::string_view name);

using WeightedFormula = std::pair<Term, int>;

class TermsDB {
public:
    TermsDB();
    ~TermsDB();
    TermsDB(const TermsDB&) = delete;
    TermsDB& operator=(const TermsDB&) = delete;

    // Logic and diagnostics:
    int  getLogic() const { return logic_; }
    void setLogic(int code) { logic_ = code; }
    void setMessageStream(std::ostream& out) { messages_ = &out; }     // Where sort errors go (standard output).

    // Vocabulary:
    int   string2code (std::string_view name);                          // A new name gets the next code.
    int   isCodified  (std::string_view name) const;                    // 0 when the name has no code.
    const std::string& codeToName(int code) const { return symbols_.name(code); }
    int   createSort  (std::string_view name);                          // Code of a sort name; not declared.
    void  declareSort (int sortCode);
    bool  isSortDeclared(int sortCode) const;
    const std::string& sortName(int sortCode) const { return sorts_.name(sortCode); }
    int   booleanSort () const { return sort::Bool; }
    int   intSort     () const { return sort::Int; }
    int   realSort    () const { return sort::Real; }
    bool  isNumericSortInTheLogic   (int sortCode) const;
    bool  isFunctionSymbolPredefined(int code) const;
    static bool isNumeral (std::string_view name);                      // "0" or 1-9 followed by digits.
    static bool isRational(std::string_view name);                      // A numeral, ".", digits (maybe none).
    bool  isNumeral (int code) const { return isNumeral(codeToName(code)); }
    bool  isRational(int code) const { return isRational(codeToName(code)); }
    const std::string& topSymbol(Term t) const { return codeToName(t.node()->code); }
    bool  hasSignature(int code) const;
    const std::vector<int>& signature(int code) const;                  // Argument sorts, then the result sort.
    int   returnSortOfDeclaredFunction(int code) const;
    int   returnSortOfDeclaredFunction(std::string_view name);
    bool  declareFunction(std::string_view name, const std::vector<int>& argSorts, int resultSort);
    bool  declareConstant(std::string_view name, int sortCode) { return declareFunction(name, {}, sortCode); }
    // False when the name is declared or defined already, is a built-in symbol, or when the body
    // names it: a definition that names itself would expand without end.
    bool  defineFunction  (std::string_view name, int arity, Term body);
    bool  undefineFunction(std::string_view name);
    // Names bound by a let or a definition's parameter list: a binding hides any earlier meaning of
    // the name (a declaration, a definition, an outer binding) until it is released, innermost first.
    void  bindLocalName   (std::string_view name, Term body);
    void  releaseLocalName(std::string_view name);
    bool  isDefined(int code) const;
    std::string getFreshFunctionSymbol(std::string_view prefix);        // Neither declared nor defined.
    std::string getFreshSortSymbol();
    Term  addVar(std::string_view prefix, int sortCode);                // A fresh declared constant.

    // Building terms; every builder reduces to addTerm(code, children):
    Term addTerm(int code, const std::vector<Term>& children);
    Term addTerm(std::string_view name, const std::vector<Term>& children);
    Term addTerm(std::string_view name);
    Term addTerm(int code);
    Term addTerm(int code, Term a);
    Term addTerm(int code, Term a, Term b);
    Term addTerm(std::string_view name, Term a, Term b);
    Term addTerm(int code, Term a, Term b, Term c);
    Term addTrue ();
    Term addFalse();
    Term addNot    (Term a)                 { return addTerm(sym::Not, a); }
    Term addAnd    (Term a, Term b)         { return addTerm(sym::And, a, b); }
    Term addAnd    (const std::vector<Term>& ts) { return addTerm(sym::And, ts); }
    Term addOr     (Term a, Term b)         { return addTerm(sym::Or, a, b); }
    Term addOr     (Term a, Term b, Term c) { return addTerm(sym::Or, a, b, c); }
    Term addOr     (const std::vector<Term>& ts) { return addTerm(sym::Or, ts); }
    Term addImplies(Term a, Term b)         { return addTerm(sym::Implies, a, b); }
    Term addIff    (Term a, Term b)         { return addTerm(sym::Iff, a, b); }
    Term addXor    (Term a, Term b)         { return addTerm(sym::Xor, a, b); }
    Term addIteBool(Term c, Term a, Term b) { return addTerm(sym::IfThenElse, c, a, b); }
    Term addIteTerm(Term c, Term a, Term b) { return addTerm(sym::Ite, c, a, b); }
    Term addEq     (Term a, Term b)         { return addTerm(sym::Eq, a, b); }
    Term addPlus   (Term a, Term b)         { return addTerm(sym::Plus, a, b); }
    Term addPlus   (const std::vector<Term>& ts) { return addTerm(sym::Plus, ts); }
    Term addTimes  (Term a, Term b)         { return addTerm(sym::Times, a, b); }
    Term addDiv    (Term a, Term b)         { return addTerm(sym::Div, a, b); }
    // The integer quotient of div (printed "div"): the q of a = b*q + r with 0 <= r < |b|. "/" is
    // always rational division, also where rational values are written as (/ n d).
    Term addIntDiv (Term a, Term b)         { return addTerm(sym::IntDiv, a, b); }
    // The remainder of a by 0 (printed as mod by 0): a function of the dividend, apart from the
    // quotient by 0, as both are in SMT-LIB.
    Term addIntModByZero(Term a)            { return addTerm(sym::IntModByZero, a, addNum(0)); }
    Term addMinus  (Term a)                 { return addTerm(sym::UMinus, a); }
    Term addMinus  (Term a, Term b)         { return addTerm(sym::Minus, a, b); }
    Term addLt     (Term a, Term b)         { return addTerm(sym::Lt, a, b); }
    Term addLe     (Term a, Term b)         { return addTerm(sym::Le, a, b); }
    Term addGt     (Term a, Term b)         { return addTerm(sym::Gt, a, b); }
    Term addGe     (Term a, Term b)         { return addTerm(sym::Ge, a, b); }
    Term addNum(int n);
    Term addNum(std::string_view text);                                 // "~5" and "-5" are (~ 5).
    Term addNum(const LA::Integer& n);
    Term addNum(const LA::Rational& q);
    Term addNum(const mpq_class& q);
    Term addForAll(const std::vector<std::pair<Term, int>>& variables, Term body);

    // Reading terms (constant time):
    std::uint32_t id(Term t) const { return t.id(); }
    std::uint32_t lastId() const { return std::uint32_t(sortOfId_.size() - 1); }
    Term  termOfId(std::uint32_t i) const { return termOfId_[i]; }
    int   arity(Term t) const { return t.node()->arity; }
    Term  ithChild(Term t, int i) const { return t.node()->children[i]; }
    int   codeTopSymbol(Term t) const { return t.node()->code; }
    int   sortOfTerm(Term t) const { return sortOfId_[t.id()]; }
    bool  isAtom(Term t) const;
    bool  isLiteral(Term t) const;

    // Attributes (annotations recorded on a term and seen at every occurrence of it):
    void  addAttributeToTerm(AttributeRef attribute, Term t);
    int   numberAttributes(Term t) const;
    const AttributeRef& ithAttribute(Term t, int i) const { return attributes_[t.id()][i]; }

    // Copies and substitution (linear in the number of distinct subterms; no recursion):
    Term buildCopyOfTerm(Term t);                                       // Through addTerm; definitions expanded.
    Term constructDAG(Term t) { return buildCopyOfTerm(t); }
    Term buildCopyWithoutHash(Term t);                                  // New nodes from the secondary table.
    // The same; everyFewNodes is called after every few thousand nodes and may throw, which
    // abandons the copy (its nodes stay in the store until the store backtracks).
    Term buildCopyWithoutHash(Term t, const std::function<void()>& everyFewNodes);
    Term applyTermSubstitution(Term t, const std::map<Term, Term>& map); // Replaces constants only.

    // In-place edits (for the copies of buildCopyWithoutHash; id and sort are kept):
    void copyContentsOfTerm(Term source, Term target);
    void replaceTopSymbol(Term t, std::string_view name) { replaceTopSymbol(t, string2code(name)); }
    void replaceTopSymbol(Term t, int code) { t.node()->code = code; }
    void removeChildren(Term t) { t.node()->arity = 0; }
    void replaceChildren(Term t, Term a) { replaceChildren(t, std::vector<Term>{a}); }
    void replaceChildren(Term t, Term a, Term b) { replaceChildren(t, std::vector<Term>{a, b}); }
    void replaceChildren(Term t, const std::vector<Term>& children);

    // Type checking and backtracking:
    void setTypeCheckOff() { typeCheck_ = false; }
    void setTypeCheckOn () { typeCheck_ = true; }
    bool typeChecking() const { return typeCheck_; }

    // Operators whose meaning hangs on the sorts of their arguments (mod, div, to_int, ...) cannot
    // be built in a definition's body, whose parameters have no sort yet (type checking is off
    // there). The body keeps such an application under an internal name of the operator, and
    // every build with type checking on (the expansion of a call) hands it to the builder, which
    // reads it as the reader would have read it over arguments of those sorts.
    using DeferredBuilder = std::function<Term(const std::string& name, const std::vector<Term>& args)>;
    void setDeferredBuilder(DeferredBuilder builder) { deferredBuilder_ = std::move(builder); }
    Term addDeferred(std::string_view name, const std::vector<Term>& args);
    void setBTPoint();
    void backtrack();                                                   // Matches an earlier setBTPoint.
    std::size_t numberOfBTPoints() const { return btStack_.size() / 10; }
    std::uint64_t backtracks() const { return backtracks_; }            // Made so far: only a backtrack gives an
                                                                        // id to a second term.

    // Printing (SMT-LIB prefix form):
    static bool        isSimpleSymbol(std::string_view name);
    static std::string string2SMTLIB2(std::string_view name);           // Between bars unless simple or a number.
    static bool        isSMTLIBIdentifier(std::string_view name);
    static std::string int2string(int n) { return std::to_string(n); }
    std::string term2string(Term t) const;
    std::string term2string(Term t, const std::vector<std::string>& names) const;
    std::string term2SMTLIB2string(Term t) const { return term2string(t, printNames_); }
    // The text term2SMTLIB2string gives the term of a number q: its digits, negated, over its
    // denominator ("( / ( - 1 ) 3 )"), with no term made. The digits of a term are the name of a
    // symbol, and names stay in the store for good.
    std::string number2SMTLIB2string(const mpq_class& q) const;
    // A term that the script wrote as an application the store keeps in another form (a
    // remainder is kept as the dividend minus the divisor times the quotient): the name and the
    // arguments it was written with, by the id of the term kept.
    struct WrittenApplication {
        std::string name;
        std::vector<Term> args;
    };
    using WrittenForms = std::unordered_map<std::uint32_t, WrittenApplication>;
    // As term2SMTLIB2string, with every term of `written` printed as it was written.
    std::string term2SMTLIB2string(Term t, const WrittenForms& written) const;
    // The same text where it has at most `limit` characters, else nothing. The printing stops
    // once the text is longer, so it takes time in proportion to the limit at most: a term of
    // shared parts prints each part at every one of its occurrences.
    std::optional<std::string> term2SMTLIB2stringUpTo(Term t, const WrittenForms& written, std::size_t limit) const;
    // As term2SMTLIB2string, with every part that the term refers to more than once and that is
    // no symbol or number named once by a let, innermost first: "( let ( ( ?v1 ( + x x ) ) )
    // ( let ( ( ?v2 ( + ?v1 ?v1 ) ) ) ( <= ( + ?v2 ?v2 ) 100 ) ) )". Its length
    // is in proportion to the distinct parts of the term. The names are "?v" and a count, with as
    // many more "v" as keep them apart from every name the term prints. Parts under a forall that
    // hold its variables are written out in place.
    std::string term2SMTLIB2stringWithLets(Term t) const;
    const std::vector<std::string>& printNames() const { return printNames_; }

    // SMT-LIB 2 file writer:
    void collectFunsPreds(Term t, std::vector<int>& codes, std::vector<bool>& seen) const;
    void translateSortsToSMTLIB(std::vector<std::string>& names, const std::vector<int>& sorts);
    void translateFunctionsToSMTLIB(std::vector<std::string>& names, const std::vector<int>& codes);
    void writeExtraSortsFunsPreds(Term t, std::ostream& out, std::vector<std::string>& names);
    void writeWeightedFormulaToSMTLIB2File(const std::vector<WeightedFormula>& formulas,
                                           const std::string& fileName, const std::string& name,
                                           const std::string& source, const std::string& status);
    // One formula with the declarations it needs: version 1 writes an SMT-LIB 1 benchmark,
    // version 2 an SMT-LIB 2 script.
    void writeFormulaToSMTLIBFile(int version, Term formula, const std::string& fileName, const std::string& name,
                                  const std::string& source, const std::string& status);

private:
    int logic_ = logic::None;
    std::ostream* messages_;
    String2IntCodifier symbols_, sorts_;
    HashTerms mainTable_, secondaryTable_;
    std::vector<std::vector<int>> signatures_;                          // By code; empty = not declared.
    struct Definition {
        int  arity = 0;
        Term body;                                                      // Null: not defined.
        bool closed = false;                                            // Built with type checking on.
    };
    std::vector<Definition> definitions_;                               // By code.
    std::vector<std::pair<int, Definition>> hiddenByLocalNames_;        // What each open binding hides.
    int expandingDefinitions_ = 0;                                      // Open expansions of bodies.
    bool mentionsSymbol(Term t, int code) const;
    // By code: some term with the symbol on top was built (it may be gone since). Where none was,
    // no term mentions the symbol, and a definition need not look through its body for it.
    std::vector<bool> codeOnTop_;
    std::string term2string(Term t, const std::vector<std::string>& names, const WrittenForms* written) const;
    std::string term2stringWithLets(Term t, const std::vector<std::string>& names) const;
    // The longest text of a formula that the file writer writes out without lets.
    static constexpr std::size_t fileExpansionLimit = 1000000;
    // False, with `out` cut, where the text grows beyond `limit` characters.
    // A term of `bindings` below t prints as its name there.
    bool printTerm(Term t, const std::vector<std::string>& names, const WrittenForms* written, std::size_t limit,
                   std::string& out, const std::unordered_map<std::uint32_t, std::string>* bindings = nullptr) const;
    std::vector<int>  sortOfId_;                                        // By id; entry 0 is 0.
    std::vector<Term> termOfId_;                                        // By id; entry 0 is null.
    std::vector<std::vector<AttributeRef>> attributes_;                 // By id.
    std::vector<bool> declaredSorts_;                                   // By sort code.
    std::vector<std::string> printNames_;                               // By code; empty = own name.
    bool typeCheck_ = true;
    DeferredBuilder deferredBuilder_;
    std::vector<std::string> deferredNames_;                            // By code: the operator, or "".
    bool useSecondary_ = false;
    std::uint32_t nextId_ = 1;
    std::uint32_t freshSortCounter_ = 0, freshFunctionCounter_ = 0;
    std::vector<std::uint64_t> btStack_;
    std::uint64_t backtracks_ = 0;
    struct UndoEntry {
        enum Kind { Signature, Definition, SortFlag, AttributeAdded } kind;
        int code;
        std::vector<int> signature;
        TermsDB::Definition definition;
        bool flag;
    };
    std::vector<UndoEntry> undoLog_;                                    // Table entries changed under open points.
    std::vector<Term> memoTerm_;                                        // Memo of rebuild, by id.
    std::vector<std::uint32_t> memoStamp_;
    std::uint32_t memoStampCounter_ = 0;

    Term build(int code, const Term* children, int n);                  // The core of every addTerm.
    bool checkSort(int code, const Term* children, int n) const;
    int  inferReturnSort(int code, const Term* children, int n) const;
    Term expandDefinition(int code, const Term* children, int n);
    [[noreturn]] void sortError(int code, const Term* children, int n) const;
    // Rebuilds t bottom-up through addTerm, each distinct subterm once; leaf(t) may replace a
    // constant (null: keep it).
    Term rebuild(Term t, const std::function<Term(Term)>& leaf, const std::function<void()>* everyFewNodes = nullptr);
};

}  // namespace sindral

namespace LA {
// The exact value of a ground numeric term built from numerals, decimals, "+", "-", "*", "/"
// and "~"; false for any other term.
bool parse_number(const sindral::TermsDB& db, sindral::Term t, Rational& out);

// The same values, each distinct subterm evaluated once over the object's life: a walk that asks
// for the value of every node of a deep term stays linear in its size.
class NumberValues {
public:
    explicit NumberValues(const sindral::TermsDB& db) : db_(db) {}
    const Rational* value(sindral::Term t);                              // Null: no ground numeric term.

private:
    const sindral::TermsDB& db_;
    std::unordered_map<sindral::Term, std::optional<Rational>> memo_;
};
}
