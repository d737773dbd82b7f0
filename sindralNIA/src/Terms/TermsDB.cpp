/*
 * Keeps formulas as shared nodes and hands out Term handles to them. Terms are made through build,
 * which simplifies, expands definitions, checks sorts and asks a hash table for the node; a new
 * node's id indexes sortOfId_ and termOfId_, which must therefore grow in step with nextId_.
 * rebuild copies a term by sending its parts through build again, which is how definitions,
 * substitutions and unshared copies work. setBTPoint and backtrack move the vocabulary, both
 * tables and these vectors together. The last part evaluates arithmetic terms without variables as
 * exact fractions.
 */
#include "sindral/Terms/TermsDB.hpp"
#include "support/Fatal.hpp"

#include <cctype>
#include <iostream>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>


namespace sindral {

// The leading zero byte keeps the operator div apart from a script's symbol div. The bucket hash
// stops at a zero byte, so these names all share one bucket and are told apart by full comparison.
std::string internalName(std::string_view name) {
    std::string s(1, '\0');
    s += name;
    return s;
}

std::string placeholderName(int j) { return internalName("#" + std::to_string(j)); }

std::string hiddenSymbol(std::string_view text) {
    // The zero byte goes last: the bucket of a name is hashed up to its first zero byte, so these
    // names spread over the buckets as their texts do.
    std::string s(text);
    s += '\0';
    return s;
}

// These texts already mean something to the store. With a zero byte added, a symbol that a script
// writes as |12| gets another code than the number 12, and writtenSymbol gives the text back.
std::string userSymbol(std::string_view text) {
    bool storeSpelling = TermsDB::isNumeral(text) || TermsDB::isRational(text) || text == "implies" ||
                         text == "iff" || text == "if_then_else" || text == "~";
    return storeSpelling ? hiddenSymbol(text) : std::string(text);
}

std::string_view writtenSymbol(std::string_view name) {
    if (!name.empty() && name.back() == '\0') name.remove_suffix(1);
    return name;
}

namespace {

bool isPlaceholder(const std::string& name) {
    return name.size() >= 3 && name[0] == '\0' && name[1] == '#' && std::isdigit((unsigned char)name[2]);
}

}  // namespace

using logic::isIntegerLogic;
using logic::isRealLogic;
using logic::isMixedLogic;

TermsDB::TermsDB() : messages_(&std::cout) {
    static const char* const builtIns[] = {"true", "false", "not", "and", "or", "implies", "iff", "xor",
                                           "if_then_else", "ite", "=", "+", "~", "-", "*", "<", "<=",
                                           ">", ">=", "/"};
    // Codes are handed out in the order of these calls, from true as 1 to mod as 30, and the sym
    // constants and the range tests on them rely on that order. A new built-in must go in at the
    // place its constant says.
    for (const char* n : builtIns) symbols_.codify(n);
    for (const char* n : {"U", "W", "R", "[]", "<>", "X", "functionCall", "forall", "div", "mod"}) symbols_.codify(internalName(n));
    for (const char* s : {"Bool", "Int", "Real", "U"}) sorts_.codify(s);
    printNames_.assign(std::size_t(symbols_.lastCode()) + 1, "");
    printNames_[sym::Implies] = "=>";
    printNames_[sym::Iff] = "=";
    printNames_[sym::IfThenElse] = "ite";
    printNames_[sym::UMinus] = "-";
    printNames_[sym::IntDiv] = "div";
    printNames_[sym::IntModByZero] = "mod";
    // Slot 0 is a filler, so ids start at 1 and the destructor can skip it.
    sortOfId_.push_back(0);
    termOfId_.push_back(NOTERM);
}

TermsDB::~TermsDB() {
    // termOfId_ lists the nodes of both tables, each once, since build records a node when it is
    // new.
    for (std::size_t i = 1; i < termOfId_.size(); ++i) HashTerms::freeNode(termOfId_[i].node());
}

// ---- vocabulary ----

int TermsDB::string2code(std::string_view name) { return symbols_.codify(name); }
int TermsDB::isCodified(std::string_view name) const { return symbols_.isCodified(name); }
int TermsDB::createSort(std::string_view name) { return sorts_.codify(name); }

void TermsDB::declareSort(int sortCode) {
    if (std::size_t(sortCode) >= declaredSorts_.size()) declaredSorts_.resize(std::size_t(sortCode) + 1, false);
    // The old value is logged before the change, and only while a backtracking point is open; with
    // none there is nothing to return to.
    if (!btStack_.empty()) undoLog_.push_back({UndoEntry::SortFlag, sortCode, {}, {}, declaredSorts_[sortCode]});
    declaredSorts_[sortCode] = true;
}

bool TermsDB::isSortDeclared(int sortCode) const {
    return sortCode > 0 && std::size_t(sortCode) < declaredSorts_.size() && declaredSorts_[sortCode];
}

bool TermsDB::isNumericSortInTheLogic(int s) const {
    if (isIntegerLogic(logic_)) return s == sort::Int;
    if (isRealLogic(logic_)) return s == sort::Real;
    return s == sort::Int || s == sort::Real;
}

bool TermsDB::isFunctionSymbolPredefined(int code) const {
    if (code >= sym::True && code <= sym::Eq) return true;
    if (!logic::hasNumbers(logic_)) return false;
    if ((code >= sym::Plus && code <= sym::Div) || code == sym::IntDiv || code == sym::IntModByZero) return true;
    // Numbers are recognised by their spelling. In an integer logic 1.5 is not predefined, so it
    // is free to be declared.
    const std::string& name = codeToName(code);
    if (isNumeral(name)) return true;
    return !isIntegerLogic(logic_) && isRational(name);
}

bool TermsDB::isNumeral(std::string_view name) {
    if (name.empty() || !std::isdigit((unsigned char)name[0])) return false;
    // Leading zeros are refused, so each natural number has one spelling and one code: 0 passes,
    // 007 does not.
    if (name[0] == '0') return name.size() == 1;
    for (char c : name) if (!std::isdigit((unsigned char)c)) return false;
    return true;
}

// Digits after the point may be absent, those before it may not: 1.5 and 5. pass, .5 and 1.2.3 do
// not.
bool TermsDB::isRational(std::string_view name) {
    std::size_t dot = name.find('.');
    if (dot == std::string_view::npos || !isNumeral(name.substr(0, dot))) return false;
    for (char c : name.substr(dot + 1)) if (!std::isdigit((unsigned char)c)) return false;
    return true;
}

// The result sort is stored last, so a declared constant has one entry and an empty vector means
// undeclared.
bool TermsDB::hasSignature(int code) const {
    return std::size_t(code) < signatures_.size() && !signatures_[code].empty();
}

const std::vector<int>& TermsDB::signature(int code) const {
    static const std::vector<int> none;
    return hasSignature(code) ? signatures_[code] : none;
}

int TermsDB::returnSortOfDeclaredFunction(int code) const {
    return hasSignature(code) ? signatures_[code].back() : sort::None;
}

int TermsDB::returnSortOfDeclaredFunction(std::string_view name) {
    return returnSortOfDeclaredFunction(string2code(name));
}

bool TermsDB::declareFunction(std::string_view name, const std::vector<int>& argSorts, int resultSort) {
    int existing = isCodified(name);
    if (existing != 0 && isFunctionSymbolPredefined(existing)) return false;
    // An unseen name is tested by its spelling here, because giving it a code first would leave
    // the code behind after a refusal.
    if (existing == 0 && (isNumeral(name) || isRational(name)) && logic::hasNumbers(logic_) &&
        (isNumeral(name) || !isIntegerLogic(logic_)))
        return false;                                                    // A number of the logic.
    for (int s : argSorts) if (!isSortDeclared(s)) return false;
    if (!isSortDeclared(resultSort)) return false;
    if (argSorts.empty() && resultSort != sort::Bool && !isNumericSortInTheLogic(resultSort)) return false;
    int code = string2code(name);
    // A symbol is declared at most once at a time; the signature logged below is therefore empty,
    // and undoing it makes the symbol undeclared.
    if (hasSignature(code)) return false;
    if (std::size_t(code) >= signatures_.size()) signatures_.resize(std::size_t(code) + 1);
    if (!btStack_.empty()) undoLog_.push_back({UndoEntry::Signature, code, signatures_[code], {}, false});
    signatures_[code] = argSorts;
    signatures_[code].push_back(resultSort);
    return true;
}

bool TermsDB::mentionsSymbol(Term t, int code) const {
    std::vector<Term> open{t};
    std::unordered_set<std::uint32_t> seen;
    while (!open.empty()) {
        Term u = open.back();
        open.pop_back();
        if (!seen.insert(u.id()).second) continue;
        const TermNode* n = u.node();
        if (n->code == code) return true;
        for (int i = 0; i < n->arity; ++i) open.push_back(n->children[i]);
    }
    return false;
}

void TermsDB::bindLocalName(std::string_view name, Term body) {
    int code = string2code(name);
    if (std::size_t(code) >= definitions_.size()) definitions_.resize(std::size_t(code) + 1);
    // Bindings nest like a stack: the meaning the name had is saved here and put back by
    // releaseLocalName, so an inner let can hide an outer one. The undo log is not told, so the
    // release has to happen on every path.
    hiddenByLocalNames_.push_back({code, definitions_[code]});
    definitions_[code] = {0, body, typeCheck_};
}

void TermsDB::releaseLocalName(std::string_view name) {
    int code = string2code(name);
    if (hiddenByLocalNames_.empty() || hiddenByLocalNames_.back().first != code)
        throw std::logic_error("local names released out of order");
    definitions_[code] = hiddenByLocalNames_.back().second;
    hiddenByLocalNames_.pop_back();
}

bool TermsDB::defineFunction(std::string_view name, int arity, Term body) {
    int code = string2code(name);
    // A built-in symbol keeps its meaning: a definition would take over every term the store
    // builds with it, also those no script wrote.
    if (code <= sym::LastBuiltIn || hasSignature(code) || isDefined(code)) return false;
    // A body that mentions the symbol itself would expand without end. codeOnTop_ saves the walk:
    // a code that has not headed a node made by build cannot be in the body. Backtracking leaves
    // its flags set, which costs a needless walk at most.
    bool everOnTop = std::size_t(code) < codeOnTop_.size() && codeOnTop_[std::size_t(code)];
    if (!body.isNull() && everOnTop && mentionsSymbol(body, code)) return false;
    if (std::size_t(code) >= definitions_.size()) definitions_.resize(std::size_t(code) + 1);
    if (!btStack_.empty()) undoLog_.push_back({UndoEntry::Definition, code, {}, definitions_[code], false});
    definitions_[code] = {arity, body, typeCheck_};
    return true;
}

bool TermsDB::undefineFunction(std::string_view name) {
    int code = string2code(name);
    if (std::size_t(code) >= definitions_.size()) return false;
    if (!btStack_.empty()) undoLog_.push_back({UndoEntry::Definition, code, {}, definitions_[code], false});
    definitions_[code] = {};
    return true;
}

bool TermsDB::isDefined(int code) const {
    return std::size_t(code) < definitions_.size() && !definitions_[code].body.isNull();
}

std::string TermsDB::getFreshFunctionSymbol(std::string_view prefix) {
    for (;;) {
        // The number goes up until a name is free: with f1 declared and the counter at 0, prefix f
        // gives f2. The counter is shared by all prefixes and put back by backtrack.
        std::string name = std::string(prefix) + std::to_string(++freshFunctionCounter_);
        int code = string2code(name);
        if (!hasSignature(code) && !isDefined(code)) return name;       // A script's definition or name.
    }
}

std::string TermsDB::getFreshSortSymbol() {
    for (;;) {
        std::string name = "sort_" + std::to_string(++freshSortCounter_);
        if (sorts_.isCodified(name) == 0) {
            sorts_.codify(name);
            return name;
        }
    }
}

Term TermsDB::addVar(std::string_view prefix, int sortCode) {
    std::string name = getFreshFunctionSymbol(prefix);
    // The result is not looked at, so sortCode must be one declareFunction takes for a constant:
    // declared, and Bool or a number sort of the logic.
    declareFunction(name, {}, sortCode);
    return addTerm(name);
}

// ---- building ----

Term TermsDB::build(int code, const Term* children, int n) {
    // Empty and one-argument forms are settled before the table sees them: and() is true, or() is
    // false, +() is 0, and(x) is x, and a minus with one argument becomes UMinus.
    switch (code) {
    case sym::And:
        if (n == 1) return children[0];
        if (n == 0) return addTrue();
        break;
    case sym::Or:
        if (n == 1) return children[0];
        if (n == 0) return addFalse();
        break;
    case sym::Plus:
        if (n == 1) return children[0];
        if (n == 0) return addTerm("0");
        break;
    case sym::Times:
        if (n == 0) return addTerm("1");
        break;
    case sym::Minus:
        if (n == 1) return build(sym::UMinus, children, 1);
        break;
    // A definition's body is built before its parameters have sorts; once a Boolean argument
    // takes a parameter's place, an equality becomes an equivalence and a term choice a formula
    // choice, as the reader builds them from Boolean operands.
    case sym::Eq:
        if (expandingDefinitions_ > 0 && n == 2 && sortOfId_[children[0].id()] == sort::Bool)
            return build(sym::Iff, children, 2);
        break;
    case sym::Ite:
        if (expandingDefinitions_ > 0 && n == 3 && sortOfId_[children[1].id()] == sort::Bool)
            return build(sym::IfThenElse, children, 3);
        break;
    default: break;
    }
    // Built with type checking off, a deferred operator stays an ordinary node under its reserved
    // code; once it is rebuilt with checking on, its arguments have sorts and deferredBuilder_
    // makes the real term.
    if (typeCheck_ && std::size_t(code) < deferredNames_.size() && !deferredNames_[std::size_t(code)].empty())
        return deferredBuilder_(deferredNames_[std::size_t(code)], std::vector<Term>(children, children + n));
    // Looked up before the sort check, because a defined name normally has no signature and would
    // fail it.
    if (isDefined(code)) return expandDefinition(code, children, n);
    if (typeCheck_ && !checkSort(code, children, n)) sortError(code, children, n);
    HashTerms& table = useSecondary_ ? secondaryTable_ : mainTable_;
    Term t = table.codify(code, children, n, nextId_);
    // Only a new node carries the id that was offered; one found in the table has an earlier id
    // and is already recorded. The sort is worked out once, here, from children whose ids are all
    // smaller.
    if (t.id() == nextId_) {
        if (std::size_t(code) >= codeOnTop_.size()) codeOnTop_.resize(std::size_t(code) + 1, false);
        codeOnTop_[std::size_t(code)] = true;
        sortOfId_.push_back(inferReturnSort(code, children, n));
        termOfId_.push_back(t);
        ++nextId_;
    }
    return t;
}

Term TermsDB::addDeferred(std::string_view name, const std::vector<Term>& args) {
    // Not the operator's own internal name: the integer quotient has one ("div").
    int code = string2code(internalName("deferred " + std::string(name)));
    if (deferredNames_.size() <= std::size_t(code)) deferredNames_.resize(std::size_t(code) + 1);
    deferredNames_[std::size_t(code)] = std::string(name);
    return build(code, args.data(), int(args.size()));
}

Term TermsDB::addTerm(int code, const std::vector<Term>& children) {
    return build(code, children.data(), int(children.size()));
}
Term TermsDB::addTerm(std::string_view name, const std::vector<Term>& children) {
    return addTerm(string2code(name), children);
}
Term TermsDB::addTerm(std::string_view name) { return build(string2code(name), nullptr, 0); }
Term TermsDB::addTerm(int code) { return build(code, nullptr, 0); }
Term TermsDB::addTerm(int code, Term a) { return build(code, &a, 1); }
Term TermsDB::addTerm(int code, Term a, Term b) {
    Term ch[2] = {a, b};
    return build(code, ch, 2);
}
Term TermsDB::addTerm(std::string_view name, Term a, Term b) { return addTerm(string2code(name), a, b); }
Term TermsDB::addTerm(int code, Term a, Term b, Term c) {
    Term ch[3] = {a, b, c};
    return build(code, ch, 3);
}
Term TermsDB::addTrue() { return build(sym::True, nullptr, 0); }
Term TermsDB::addFalse() { return build(sym::False, nullptr, 0); }

Term TermsDB::addNum(int n) {
    // Negative numbers are UMinus applied to a positive numeral, so -5 becomes ~(5). Widening to
    // 64 bits first keeps the negation of the smallest int from overflowing.
    if (n < 0) return addTerm(sym::UMinus, addTerm(std::to_string(-std::int64_t(n))));
    return addTerm(std::to_string(n));
}

Term TermsDB::addNum(std::string_view text) {
    if (!text.empty() && (text[0] == '~' || text[0] == '-')) return addTerm(sym::UMinus, addNum(text.substr(1)));
    return addTerm(text);
}

Term TermsDB::addNum(const LA::Integer& n) {
    if (n.sign() < 0) return addTerm(sym::UMinus, addTerm(LA::abs(n).to_string()));
    return addTerm(n.to_string());
}

Term TermsDB::addNum(const LA::Rational& q) {
    if (q.is_integer()) return addNum(q.numerator());
    return addTerm(sym::Div, addNum(q.numerator()), addNum(q.denominator()));
}

Term TermsDB::addNum(const mpq_class& q) {
    mpq_class c(q);
    // Brings the copy to lowest terms with a positive denominator, so 6/-8 becomes -3/4 and is
    // built as /(~(3), 4), and 4/2 is built as the integer 2.
    c.canonicalize();
    LA::Integer n{mpz_class(c.get_num())}, d{mpz_class(c.get_den())};
    if (d.is_one()) return addNum(n);
    return addTerm(sym::Div, addNum(n), addNum(d));
}

Term TermsDB::addForAll(const std::vector<std::pair<Term, int>>& variables, Term body) {
    std::vector<Term> children;
    children.reserve(variables.size() + 1);
    for (const auto& v : variables) children.push_back(v.first);
    children.push_back(body);
    return addTerm(sym::ForAll, children);
}

bool TermsDB::checkSort(int code, const Term* ch, int n) const {
    auto sortOf = [&](int i) { return sortOfId_[ch[i].id()]; };
    auto allNumeric = [&] {
        for (int i = 0; i < n; ++i) if (!isNumericSortInTheLogic(sortOf(i))) return false;
        return true;
    };
    switch (code) {
    case sym::True: case sym::False: return n == 0;
    case sym::Not: return n == 1 && sortOf(0) == sort::Bool;
    case sym::And: case sym::Or:
        if (n < 2) return false;
        for (int i = 0; i < n; ++i) if (sortOf(i) != sort::Bool) return false;
        return true;
    case sym::Implies: case sym::Iff: case sym::Xor:
        return n == 2 && sortOf(0) == sort::Bool && sortOf(1) == sortOf(0);
    case sym::IfThenElse:
        return n == 3 && sortOf(0) == sort::Bool && sortOf(1) == sort::Bool && sortOf(2) == sort::Bool;
    // The branches are not compared, since inferReturnSort allows an integer beside a real.
    case sym::Ite: return n == 3 && sortOf(0) == sort::Bool;
    case sym::Eq: return n == 2 && allNumeric();
    case sym::ForAll: return n >= 1;                              // No variables: Skolemised.
    // The floor of a real (to_int) is its integer quotient by 1.
    case sym::IntDiv: return n == 2 && (sortOf(0) == sort::Int || sortOf(0) == sort::Real) && sortOf(1) == sort::Int;
    case sym::IntModByZero: return n == 2 && sortOf(0) == sort::Int && sortOf(1) == sort::Int;
    case sym::FunctionCall: return n == 1;
    default: break;
    }
    if (isFunctionSymbolPredefined(code)) {
        if (code == sym::Plus) return n >= 2 && allNumeric();
        if (code == sym::UMinus) return n == 1 && allNumeric();
        // The code range takes in -, *, the four comparisons and /. In a mixed logic integers and
        // reals may meet in one application.
        if (code >= sym::Minus && code <= sym::Div) return n == 2 && allNumeric();
        return n == 0;                                               // A number.
    }
    if (!hasSignature(code)) return false;
    const std::vector<int>& sig = signatures_[code];
    if (std::size_t(n) != sig.size() - 1) return false;
    for (int i = 0; i < n; ++i) if (sortOf(i) != sig[i]) return false;
    return true;
}

// Finds a sort without judging the arguments, so it also serves terms built with checking off;
// sort::None stands for not known yet.
int TermsDB::inferReturnSort(int code, const Term* ch, int n) const {
    if (code == sym::FunctionCall) return n == 0 ? sort::None : sortOfId_[ch[0].id()];
    if (code == sym::ForAll) return sort::Bool;
    if (code == sym::IntDiv || code == sym::IntModByZero) return sort::Int;
    // Ite lies inside the range True to Eq tested below, so it has to be handled first or a choice
    // between numbers would come out Boolean.
    if (code == sym::Ite) {
        if (n < 2) return sort::None;
        // A choice between an integer and a real term is real, whichever branch is the integer.
        int s = sortOfId_[ch[1].id()];
        if (n == 3 && s == sort::Int && sortOfId_[ch[2].id()] == sort::Real) return sort::Real;
        return s;
    }
    if ((code >= sym::True && code <= sym::Eq) || (code >= sym::Until && code <= sym::Next)) return sort::Bool;
    const std::string& name = codeToName(code);
    // A placeholder has no sort until an argument takes its place; the sorts above it are inferred
    // again when expandDefinition rebuilds the body.
    if (isPlaceholder(name)) return sort::None;
    bool arithmetic = code >= sym::Plus && code <= sym::Times;
    bool comparison = code >= sym::Lt && code <= sym::Ge;
    if (isIntegerLogic(logic_)) {
        if (isNumeral(name) || arithmetic || code == sym::Div) return sort::Int;
        if (comparison) return sort::Bool;
    } else if (isRealLogic(logic_)) {
        if (isNumeral(name) || isRational(name) || arithmetic || code == sym::Div) return sort::Real;
        if (comparison) return sort::Bool;
    } else if (isMixedLogic(logic_)) {
        if (isNumeral(name)) return sort::Int;
        if (isRational(name) || code == sym::Div) return sort::Real;
        if (arithmetic) {
            // One real argument makes the result real: 1 + 2.5 is Real, 1 + 2 is Int.
            for (int i = 0; i < n; ++i) if (sortOfId_[ch[i].id()] == sort::Real) return sort::Real;
            return sort::Int;
        }
        if (comparison) return sort::Bool;
    }
    return returnSortOfDeclaredFunction(code);
}

void TermsDB::sortError(int code, const Term* children, int n) const {
    std::ostream& out = *messages_;
    std::string name(writtenSymbol(codeToName(code)));
    if (!name.empty() && name[0] == '\0') name.erase(0, 1);              // Internal names print bare.
    out << "Problem with sorts with application of " << name << "\n";
    out << "Arguments are:\n";
    for (int i = 0; i < n; ++i) {
        Term c = children[i];
        out << term2string(c) << "(" << c.id() << ") " << " [sort:" << sortName(sortOfId_[c.id()]) << "]\n";
    }
    out.flush();
    throw support::RunEnd{1};
}

Term TermsDB::expandDefinition(int code, const Term* children, int n) {
    const auto [arity, body, closed] = definitions_[code];
    // A body built with type checking on names only declared symbols, whose terms were expanded
    // when it was built: its copy is the body itself. Not so in the unshared table, whose copies
    // must consist of their own nodes.
    if (arity == 0 && closed && !useSecondary_) return body;
    // A name bound while a definition's body is read (a parameter, a let) holds a term whose
    // leaves were resolved where it was bound. Resolved again here, a leaf named like a binding
    // made since (a later binding of the same let, an inner let) would take that binding's term.
    if (arity == 0 && !useSecondary_) return rebuild(body, [](Term leaf) { return leaf; });
    if (arity == 0) return buildCopyOfTerm(body);
    // The placeholders of the body are replaced all at once: those inside the arguments stay.
    std::unordered_map<int, Term> byCode;
    for (int j = 0; j < arity && j < n; ++j) byCode[string2code(placeholderName(j))] = children[j];
    ++expandingDefinitions_;
    // The count goes down in a destructor because rebuild can leave by a throw from sortError;
    // left above zero, it would keep turning equalities into equivalences in later calls to build.
    struct Leave { int& depth; ~Leave() { --depth; } } leave{expandingDefinitions_};
    // Other leaves of the body mean what they meant where the body was written: a let or a
    // parameter of the same name around the call must not capture them.
    const bool keepLeaves = !useSecondary_;
    // For a definition f with body g(#0, x), the call f(5) gives g(5, x): #0 is swapped for its
    // argument and x stays the same leaf. NOTERM, returned for the unshared table, makes rebuild
    // create the leaf anew there.
    return rebuild(body, [&](Term leaf) {
        auto it = byCode.find(leaf.node()->code);
        return it != byCode.end() ? it->second : keepLeaves ? leaf : NOTERM;
    });
}

bool TermsDB::isAtom(Term t) const {
    if (sortOfTerm(t) != sort::Bool) return false;
    int c = t.node()->code;
    // Taken out are the connectives Not to IfThenElse and the operators Until to Next. What is
    // left counts as an atom if it is Boolean: true and false, Boolean choices, comparisons,
    // declared symbols and forall.
    return c < sym::Not || (c >= sym::Ite && c <= sym::Div) || c > sym::Next;
}

bool TermsDB::isLiteral(Term t) const {
    if (isAtom(t)) return true;
    return t.node()->code == sym::Not && t.node()->arity == 1 && isAtom(t.node()->children[0]);
}

// ---- attributes ----

void TermsDB::addAttributeToTerm(AttributeRef attribute, Term t) {
    if (t.id() >= attributes_.size()) attributes_.resize(std::size_t(t.id()) + 1);
    if (!btStack_.empty()) undoLog_.push_back({UndoEntry::AttributeAdded, int(t.id()), {}, {}, false});
    attributes_[t.id()].push_back(std::move(attribute));
}

int TermsDB::numberAttributes(Term t) const {
    return t.id() < attributes_.size() ? int(attributes_[t.id()].size()) : 0;
}

// ---- copies ----

Term TermsDB::rebuild(Term t, const std::function<Term(Term)>& leaf, const std::function<void()>* everyFewNodes) {
    // Post-order with explicit stacks; each subterm present at the start is rebuilt once. The
    // rebuilt children of the open nodes wait on one shared stack.
    // The memo is kept between calls and told apart by a stamp, so a rebuild costs its own size
    // only (let-bound names are rebuilt at every occurrence). A nested rebuild takes a new stamp;
    // the outer one then recomputes the entries it lost, with the same results.
    if (memoTerm_.size() < termOfId_.size()) {
        memoTerm_.resize(termOfId_.size());
        memoStamp_.resize(termOfId_.size(), 0);
    }
    const std::uint32_t stamp = ++memoStampCounter_;
    const std::size_t limit = termOfId_.size();
    auto memoGet = [&](Term u) { std::uint32_t i = u.id(); return i < limit && memoStamp_[i] == stamp ? memoTerm_[i] : NOTERM; };
    struct Frame { Term t; int next; };
    std::vector<Frame> stack{{t, 0}};
    std::vector<Term> built;
    constexpr std::size_t nodesBetweenCalls = 4096;
    std::size_t untilCall = nodesBetweenCalls;
    while (!stack.empty()) {
        // The callback can end a long rebuild by throwing, so it is called again after every 4096
        // steps.
        if (everyFewNodes && --untilCall == 0) {
            untilCall = nodesBetweenCalls;
            (*everyFewNodes)();
        }
        Frame& f = stack.back();
        TermNode* n = f.t.node();
        if (f.next < n->arity) {
            Term c = n->children[f.next++];
            Term known = memoGet(c);
            if (!known.isNull()) built.push_back(known);
            else stack.push_back({c, 0});
            continue;
        }
        Term r;
        if (n->arity == 0) {
            // With no leaf function, or NOTERM from it, the leaf goes through build, where a
            // definition of its name applies. A term returned is taken as it is and not searched
            // for further leaves.
            Term replaced = leaf ? leaf(f.t) : NOTERM;
            r = replaced.isNull() ? build(n->code, nullptr, 0) : replaced;
        } else {
            // The node's arguments are the last arity entries of built, in order. build may run a
            // nested rebuild, but that has its own stack, so the pointer into built stays good
            // until the resize.
            std::size_t first = built.size() - std::size_t(n->arity);
            r = build(n->code, built.data() + first, n->arity);
            built.resize(first);
        }
        if (f.t.id() < limit && f.t.id() < memoTerm_.size()) {
            memoTerm_[f.t.id()] = r;
            memoStamp_[f.t.id()] = stamp;
        }
        stack.pop_back();
        built.push_back(r);
    }
    return built.back();
}

Term TermsDB::buildCopyOfTerm(Term t) { return rebuild(t, nullptr); }

Term TermsDB::buildCopyWithoutHash(Term t) { return buildCopyWithoutHash(t, {}); }

Term TermsDB::buildCopyWithoutHash(Term t, const std::function<void()>& everyFewNodes) {
    // The table in use is restored also when everyFewNodes abandons the copy.
    struct Restore {
        bool& flag;
        bool saved;
        ~Restore() { flag = saved; }
    } restore{useSecondary_, useSecondary_};
    // From here build takes nodes from secondaryTable_, so the copy has none in common with the
    // main table and can be edited in place without changing terms there.
    useSecondary_ = true;
    return rebuild(t, nullptr, everyFewNodes ? &everyFewNodes : nullptr);
}

Term TermsDB::applyTermSubstitution(Term t, const std::map<Term, Term>& map) {
    // All leaves are replaced at once and replacements are not looked into, so mapping x to y and
    // y to x swaps them: f(x, y) gives f(y, x). Keys that are not leaves have no effect.
    return rebuild(t, [&](Term leaf) {
        auto it = map.find(leaf);
        return it == map.end() ? NOTERM : it->second;
    });
}

void TermsDB::copyContentsOfTerm(Term source, Term target) {
    TermNode* s = source.node();
    // Copied out first, because replacing the target's children can overwrite or free the array
    // that source reads from when both are one node.
    std::vector<Term> children(s->children, s->children + s->arity);
    target.node()->code = s->code;
    replaceChildren(target, children);
}

void TermsDB::replaceChildren(Term t, const std::vector<Term>& children) {
    // The node keeps its id, stored hash and sort entry, so every term above it sees the change
    // and the new contents should have the old sort. A later request for the new shape is hashed
    // afresh and may get another node.
    HashTerms::setChildren(t.node(), children.data(), int(children.size()));
}

// ---- backtracking ----

void TermsDB::setBTPoint() {
    btStack_.push_back(undoLog_.size());
    btStack_.push_back(nextId_);
    btStack_.push_back(freshFunctionCounter_);
    btStack_.push_back(freshSortCounter_);
    btStack_.push_back(declaredSorts_.size());
    btStack_.push_back(attributes_.size());
    btStack_.push_back(termOfId_.size());
    btStack_.push_back(sortOfId_.size());
    btStack_.push_back(definitions_.size());
    btStack_.push_back(signatures_.size());
    sorts_.setBTPoint();
    symbols_.setBTPoint();
    mainTable_.setBTPoint();
    secondaryTable_.setBTPoint();
}

void TermsDB::backtrack() {
    if (btStack_.size() < 10) throw std::logic_error("TermsDB::backtrack without a backtracking point");
    auto pop = [&] { std::uint64_t v = btStack_.back(); btStack_.pop_back(); return v; };
    // Declarators are initialised left to right, so the names must stand in the reverse of the
    // order pushed by setBTPoint.
    std::size_t signatures = pop(), definitions = pop(), sortOfId = pop(), termOfId = pop(),
                attributes = pop(), declaredSorts = pop();
    std::uint32_t freshSort = std::uint32_t(pop()), freshFunction = std::uint32_t(pop()),
                  nextId = std::uint32_t(pop());
    std::size_t undoSize = pop();
    // Declarations and definitions made since the point are undone, also for names that had a
    // code before it: a declaration inside a level never outlives the level.
    while (undoLog_.size() > undoSize) {
        UndoEntry& u = undoLog_.back();
        switch (u.kind) {
        case UndoEntry::Signature: signatures_[u.code] = std::move(u.signature); break;
        case UndoEntry::Definition: definitions_[u.code] = u.definition; break;
        case UndoEntry::SortFlag: declaredSorts_[u.code] = u.flag; break;
        case UndoEntry::AttributeAdded: attributes_[u.code].pop_back(); break;
        }
        undoLog_.pop_back();
    }
    symbols_.backtrack();
    sorts_.backtrack();
    signatures_.resize(signatures);
    definitions_.resize(definitions);
    sortOfId_.resize(sortOfId);
    // Only the record of the nodes goes here; the tables free the nodes below. A Term made since
    // the point is dead after this.
    termOfId_.resize(termOfId);
    attributes_.resize(attributes);
    declaredSorts_.resize(declaredSorts, false);
    freshSortCounter_ = freshSort;
    // Ids are handed out again from here. Stale entries in memoTerm_ do no harm, as each rebuild
    // has a new stamp.
    nextId_ = nextId;
    freshFunctionCounter_ = freshFunction;
    mainTable_.backtrack();
    secondaryTable_.backtrack();
    ++backtracks_;
}

}  // namespace sindral

// ---- numbers of terms ----

namespace LA {

namespace {

// The exact value of a numeral or decimal name ("12", "1.5", "5.").
bool readNumberName(const std::string& name, Rational& out) {
    std::size_t dot = name.find('.');
    if (dot == std::string::npos) {
        if (name.size() <= 9) out = Rational(std::stoi(name));
        else out = Rational(Integer(std::string_view(name)));
        return true;
    }
    // 1.5 gives the digits 15 over 10 to the power 3 - 1 - 1 = 1, and 5. gives 5 over 1.
    std::string digits = name.substr(0, dot) + name.substr(dot + 1);
    mpz_class num(digits, 10), den;
    mpz_ui_pow_ui(den.get_mpz_t(), 10, (unsigned long)(name.size() - dot - 1));
    out = Rational(mpq_class(num, den));
    return true;
}

}  // namespace

bool parse_number(const sindral::TermsDB& db, sindral::Term t, Rational& out) {
    NumberValues values(db);
    const Rational* v = values.value(t);
    // Copied out because v points into values, which ends with this function. Without a value, out
    // is left alone.
    if (v) out = *v;
    return v != nullptr;
}

const Rational* NumberValues::value(sindral::Term t) {
    using namespace sindral;
    const TermsDB& db = db_;
    // Iterative post-order over the DAG, each subterm evaluated once; a subterm without a value
    // makes every term above it one without a value.
    std::vector<std::pair<Term, bool>> stack{{t, false}};
    while (!stack.empty()) {
        auto [u, expanded] = stack.back();
        stack.pop_back();
        // A part can be on the stack twice, pushed by two parents before it was evaluated.
        if (memo_.count(u)) continue;
        int code = db.codeTopSymbol(u);
        int arity = db.arity(u);
        if (arity == 0) {
            const std::string& name = db.codeToName(code);
            // An entry without a number means evaluated and found to have no value; no entry means
            // not reached yet.
            std::optional<Rational>& slot = memo_[u];
            if (TermsDB::isNumeral(name) || TermsDB::isRational(name)) {
                Rational r;
                readNumberName(name, r);
                slot = std::move(r);
            }
            continue;
        }
        bool known = code == sym::Plus || (code >= sym::UMinus && code <= sym::Times) || code == sym::Div;
        if (!known || (code == sym::UMinus && arity < 1) ||
            ((code == sym::Minus || code == sym::Times || code == sym::Div) && arity < 2)) {
            memo_[u];
            continue;
        }
        int used = code == sym::Plus ? arity : (code == sym::UMinus ? 1 : 2);
        // First visit: the term goes back marked as expanded, with its open children above it, so
        // they are finished when it comes up again. For 1 + 2 / 4 the quotient is stored as 1/2
        // before the sum gives 3/2.
        if (!expanded) {
            stack.push_back({u, true});
            for (int i = used - 1; i >= 0; --i)
                if (!memo_.count(db.ithChild(u, i))) stack.push_back({db.ithChild(u, i), false});
            continue;
        }
        bool all = true;
        for (int i = 0; i < used && all; ++i) all = memo_.at(db.ithChild(u, i)).has_value();
        if (!all) {
            memo_[u];
            continue;
        }
        Rational r;
        auto child = [&](int i) -> const Rational& { return *memo_.at(db.ithChild(u, i)); };
        switch (code) {
        case sym::Plus:
            for (int i = 0; i < arity; ++i) r += child(i);
            break;
        case sym::UMinus: r = child(0); r.negate(); break;
        case sym::Minus: r = child(0); r -= child(1); break;
        case sym::Times: r = child(0); r *= child(1); break;
        case sym::Div:
            if (child(1).is_zero()) {                                    // x/0 has no value of its own.
                memo_[u];
                continue;
            }
            r = child(0);
            r /= child(1);
            break;
        }
        memo_.emplace(u, std::move(r));
    }
    // The pointer leads into memo_, so it must not outlive this object.
    std::optional<Rational>& v = memo_.at(t);
    return v ? &*v : nullptr;
}

}  // namespace LA
