// The SMT-LIB 2 reader: a scanner and a parser that carries out each command when its closing
// parenthesis is read. Terms, sorts and s-expressions are parsed with explicit stacks.

#include <cctype>
#include <istream>
#include <memory>
#include <ostream>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "sindral/SMTLIB/Lookahead.hpp"
#include "sindral/SMTLIB/Parser.hpp"

namespace sindral {

namespace {

// The order of the enumerators carries meaning: isCommand takes everything from SetLogic on as a
// command, and isSpecConstant takes the run from Numeral to String as literals. A new command
// belongs after SetLogic, with a row in the table `commands`; a new literal belongs inside the
// literal run.
enum class Tok {
    End, LPar, RPar, Numeral, Decimal, Hexadecimal, Binary, String, Symbol, Keyword,
    As, Underscore, Let, Bang, Forall, Exists,
    SetLogic, DeclareSort, DefineSort, DeclareFun, DeclareConst, DefineFun, DefineFunRec, DefineFunsRec,
    Push, Pop, Assert, AssertSoft, CheckSat, CheckSatAssuming, CheckOmt, GetAssertions, GetUnsatCore,
    GetUnsatAssumptions, GetProof, SetOption, GetOption, GetInfo, SetInfo, GetAssignment, GetModel,
    GetValue, Exit, Echo, Reset, ResetAssertions, StopLess,
};

// The keys are in lower case because Scanner::next lowers a word before looking it up, so LET and
// let both give Tok::Let. The map is built at the first call and shared from then on.
const std::unordered_map<std::string, Tok>& reservedWords() {
    static const std::unordered_map<std::string, Tok> words = {
        {"as", Tok::As}, {"_", Tok::Underscore}, {"let", Tok::Let}, {"!", Tok::Bang},
        {"forall", Tok::Forall}, {"exists", Tok::Exists},
        {"set-logic", Tok::SetLogic}, {"declare-sort", Tok::DeclareSort}, {"define-sort", Tok::DefineSort},
        {"declare-fun", Tok::DeclareFun}, {"declare-const", Tok::DeclareConst}, {"define-fun", Tok::DefineFun},
        {"define-fun-rec", Tok::DefineFunRec}, {"define-funs-rec", Tok::DefineFunsRec}, {"push", Tok::Push},
        {"pop", Tok::Pop}, {"assert", Tok::Assert}, {"assert-soft", Tok::AssertSoft},
        {"check-sat", Tok::CheckSat}, {"check-sat-assuming", Tok::CheckSatAssuming},
        {"check-omt", Tok::CheckOmt}, {"get-assertions", Tok::GetAssertions},
        {"get-unsat-core", Tok::GetUnsatCore}, {"get-unsat-assumptions", Tok::GetUnsatAssumptions},
        {"get-proof", Tok::GetProof}, {"set-option", Tok::SetOption}, {"get-option", Tok::GetOption},
        {"get-info", Tok::GetInfo}, {"set-info", Tok::SetInfo}, {"get-assignment", Tok::GetAssignment},
        {"get-model", Tok::GetModel}, {"get-value", Tok::GetValue}, {"exit", Tok::Exit}, {"echo", Tok::Echo},
        {"reset", Tok::Reset}, {"reset-assertions", Tok::ResetAssertions}, {"stop-less", Tok::StopLess},
    };
    return words;
}

bool isCommand(Tok t) { return t >= Tok::SetLogic; }
bool isSpecConstant(Tok t) { return t >= Tok::Numeral && t <= Tok::String; }

// Expects what getChar and peekChar return, a value from 0 to 255, since std::isalnum is undefined
// for other negative values than EOF. A colon is not in the set, so a:b is scanned as the symbol a
// and the keyword :b.
bool isSymbolChar(int c) {
    return std::isalnum(c) || std::string_view("~!$%^&*_-+=<>.?/@").find(char(c)) != std::string_view::npos;
}

// A leading zero is admitted for 0 alone: 0 and 120 are numerals, while 007 and 12a fail and are
// scanned as symbols.
bool isNumeralText(const std::string& s) {
    if (s.empty() || !std::isdigit((unsigned char)s[0])) return false;
    if (s[0] == '0') return s.size() == 1;
    for (char c : s) if (!std::isdigit((unsigned char)c)) return false;
    return true;
}

bool isDecimalText(const std::string& s) {
    std::size_t dot = s.find('.');
    if (dot == std::string::npos || dot + 1 == s.size() || !isNumeralText(s.substr(0, dot))) return false;
    for (std::size_t i = dot + 1; i < s.size(); ++i) if (!std::isdigit((unsigned char)s[i])) return false;
    return true;
}

// Carries a finished message from the scanner up to Parser::run, which reports it. SyntaxStop
// needs no such field because its message is printed before it is thrown.
struct LexicalStop {
    std::string message;
};

struct Token {
    Tok kind = Tok::End;
    std::string text;          // As written (the syntax-error message shows it).
    std::string value;         // Strings and quoted symbols without their quotes; numbers in decimal.
};

// Reads the stream's buffer directly, so the stream's own state flags are not updated. It holds a
// reference to that buffer, which must outlive the scanner.
class Scanner {
public:
    explicit Scanner(std::istream& in) : in_(*in.rdbuf()) {}

    Token next();
    int line() const { return line_; }

private:
    std::streambuf& in_;
    // Used as a stack: the last character here is the next one to be read, ahead of anything in
    // the stream.
    std::string pushback_;                      // Characters given back after a failed long match.
    int line_ = 1;

    // Looks without consuming, so line_ stays as it is. Like getChar it gives -1 at the end of the
    // input and otherwise a non-negative value, even for bytes above 127.
    int peekChar() {
        if (!pushback_.empty()) return (unsigned char)pushback_.back();
        int c = in_.sgetc();
        return c == std::char_traits<char>::eof() ? -1 : c;
    }
    int getChar() {
        int c;
        if (!pushback_.empty()) {
            c = (unsigned char)pushback_.back();
            pushback_.pop_back();
        } else {
            c = in_.sbumpc();
            if (c == std::char_traits<char>::eof()) return -1;
        }
        // Lines are counted when the newline is consumed, whether it comes from the stream or from
        // pushback_. That is why giveBack must take the count down again for every newline it
        // returns.
        if (c == '\n') ++line_;
        return c;
    }
    // Gives back the characters read after a failed long match, to be scanned again.
    void giveBack(const std::string& read) {
        // Runs from the last character to the first because pushback_ is read from its back: for
        // "ab" it pushes b and then a, and a comes out first.
        for (std::size_t i = read.size(); i-- > 0;) {
            if (read[i] == '\n') --line_;
            pushback_.push_back(read[i]);
        }
    }
    // A character that starts no token, or a quoted symbol or string left open: the script is
    // malformed, so reading stops with an error response rather than guessing around it.
    [[noreturn]] void lexicalError(int c, const char* what = nullptr, int at = 0) const {
        // Lines are numbered from 1, so the default 0 for `at` can mean the line reached so far.
        // Strings and quoted symbols pass their starting line instead when they are left open.
        std::string text = "Lexical error at line " + std::to_string(at > 0 ? at : line_) + ": ";
        if (what != nullptr) {
            text += what;
        } else {
            text += unexpectedCharacter(c);
        }
        throw LexicalStop{text};
    }
};

// The first character after blanks and comments selects the kind of token, and each branch then
// reads as far as that token goes. The end of the input is an ordinary token with empty text;
// whether it is acceptable there is left to the parser.
Token Scanner::next() {
    for (;;) {
        int c = getChar();
        if (c < 0) return {Tok::End, "", ""};
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c == '(') return {Tok::LPar, "(", ""};
        if (c == ')') return {Tok::RPar, ")", ""};
        if (c == ';') {                                                 // To the line end or the input end.
            int d;
            // The newline is consumed here, and getChar has counted it. If the input ends inside
            // the comment, the next turn of the outer loop meets the end again and returns
            // Tok::End.
            while ((d = getChar()) >= 0 && d != '\n') {}
            continue;
        }
        if (c == '"') {
            // Kept because an unclosed string is noticed only at the end of the input, where line_
            // may be far from the opening quote.
            const int startLine = line_;
            std::string read, value;
            bool closed = false;
            for (;;) {
                int d = getChar();
                // `read` collects the characters as written and `value` what they mean. For the
                // input "a""b" the doubled quote adds two characters to `read` and one to `value`,
                // which ends as a"b.
                if (d < 0) break;
                read += char(d);
                // The zero byte is already in `read` at this point, which is how the error below
                // tells this exit from the end of the input.
                if (d == '\0') break;                                  // No zero byte ever reaches a name.
                if (d == '"') {
                    if (peekChar() == '"') {
                        read += char(getChar());
                        value += '"';
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += char(d);
            }
            if (closed) return {Tok::String, "\"" + read, value};
            // read.empty() is tested first because back() on an empty string is undefined; that
            // case is an opening quote at the very end of the input.
            lexicalError(c, read.empty() || read.back() != '\0' ? "string without its closing quote"
                                                                : "zero byte in a string", startLine);
        }
        if (c == '|') {
            const int startLine = line_;
            std::string read;
            bool closed = false;
            // A quoted symbol may run over several lines. It is returned as Tok::Symbol without a
            // look at the reserved words or the number forms, so |let| and |12| are plain names.
            for (;;) {
                int d = getChar();
                if (d < 0) break;
                read += char(d);
                if (d == '|') { closed = true; break; }
                if (d == '\\' || d == '\0') break;                      // Never inside a quoted symbol.
            }
            // `read` ends with the closing bar, so the value is one character shorter; || gives an
            // empty value.
            if (closed) return {Tok::Symbol, "|" + read, read.substr(0, read.size() - 1)};
            // The last character read tells the two failures apart. An open symbol is reported at
            // the line where it starts, a forbidden character at the line where it stands.
            bool open = read.empty() || (read.back() != '\\' && read.back() != '\0');
            lexicalError(c, open ? "quoted symbol without its closing bar" : "backslash or zero byte in a quoted symbol",
                         open ? startLine : line_);
        }
        if (c == '#') {
            int d = peekChar();
            if (d == 'x' || d == 'X' || d == 'b' || d == 'B') {
                bool hex = d == 'x' || d == 'X';
                std::string read(1, char(getChar())), digits;
                for (;;) {
                    int e = peekChar();
                    // Digits are taken as long as they fit the base: #b102 gives the binary #b10
                    // followed by the numeral 2.
                    if (e < 0 || !(hex ? std::isxdigit(e) : (e == '0' || e == '1'))) break;
                    digits += char(getChar());
                }
                if (!digits.empty()) {
                    // The value is turned into decimal at any length, so #x1F has the value 31 and
                    // #b101 the value 5. Parser::constant builds from that value, which makes #x10
                    // and 16 the same name in the store.
                    mpz_class v(digits, hex ? 16 : 2);
                    return {hex ? Tok::Hexadecimal : Tok::Binary, "#" + read + digits, v.get_str(10)};
                }
                giveBack(read);
            }
            lexicalError(c);
        }
        if (c == ':') {
            // A slash ends a keyword although it may be part of a symbol: :a/b is read as :a and
            // then the symbol /b.
            std::string text = ":";
            while (peekChar() >= 0 && isSymbolChar(peekChar()) && peekChar() != '/') text += char(getChar());
            // The colon stays in the value, so code that compares keywords has to write it, as in
            // ":named". A colon with nothing after it is an error.
            if (text.size() > 1) return {Tok::Keyword, text, text};
            lexicalError(c);
        }
        if (isSymbolChar(c)) {
            std::string text(1, char(c));
            while (peekChar() >= 0 && isSymbolChar(peekChar())) text += char(getChar());
            // The whole word is read before it is classified, so 12abc is one symbol and not a
            // numeral with a symbol behind it. Reserved words are matched in lower case, but the
            // token keeps the spelling of the script. A minus sign makes -5 a symbol, since
            // isNumeralText wants a digit first.
            std::string lower = text;
            for (char& ch : lower) ch = char(std::tolower((unsigned char)ch));
            auto it = reservedWords().find(lower);
            if (it != reservedWords().end()) return {it->second, text, text};
            if (isNumeralText(text)) return {Tok::Numeral, text, text};
            if (isDecimalText(text)) return {Tok::Decimal, text, text};
            return {Tok::Symbol, text, text};
        }
        lexicalError(c);
    }
}

struct SyntaxStop {};

// Lookahead supplies the scanner and one-token peeking. The class hides its take() with one that
// also does the bookkeeping, so tokens of a command must be consumed through the version here.
class Parser : Lookahead<Scanner, Token> {
public:
    Parser(std::istream& in, SMTLIBSolver& s) : Lookahead(in), s_(s) {}

    void run() {
        // Commands run until one returns false, at the end of the input or at exit. Either kind of
        // stop leaves the loop for good: the commands before it keep their effect, and nothing
        // after it is read.
        try {
            while (command()) {}
        } catch (const SyntaxStop&) {
        } catch (const LexicalStop& e) {
            s_.error(e.message);
        }
    }

private:
    SMTLIBSolver& s_;
    // Set by a construct that has no value ("exists", a parametric sort): the rest of the
    // command is read, but nothing of it is built or carried out.
    bool poisoned_ = false;
    // The ":named" written around the whole of the last term read (the outermost one wins).
    std::string outerName_;
    // While a get-value's term is read: its tokens as written, blank-separated. The response
    // echoes that text where the term's expansion is too long to print (lets and definitions
    // that use a shared part twice double it at each level).
    bool recordingText_ = false;
    std::string writtenText_;
    // Parentheses taken and not yet closed in the current command.
    int depth_ = 0;

    // Depth and recorded text follow the tokens taken, not those peeked at. A token that is
    // waiting in the lookahead is therefore counted once, when it is consumed, and command() can
    // rely on depth_ to find the end of a command.
    Token take() {
        Token t = Lookahead::take();
        if (t.kind == Tok::LPar) ++depth_;
        if (t.kind == Tok::RPar) --depth_;
        if (recordingText_) {
            // One blank goes between tokens whatever the script had, so (+ x 1) is recorded as "(
            // + x 1 )".
            if (!writtenText_.empty()) writtenText_ += ' ';
            writtenText_ += t.text;
        }
        return t;
    }
    // A get-value's term and its text as written.
    std::pair<Term, std::string> valueTerm() {
        // Recording covers exactly the tokens that term() takes. The caller may then peek for the
        // closing parenthesis without adding it to the text. The exchange hands the text over and
        // leaves the field empty.
        recordingText_ = true;
        writtenText_.clear();
        Term t = term();
        recordingText_ = false;
        return {t, std::exchange(writtenText_, std::string())};
    }

    [[noreturn]] void syntaxError(const Token& t) {
        // The message is written and flushed before the throw because run() catches SyntaxStop
        // without printing. At the end of the input the quoted token is empty.
        std::ostream& out = s_.standardOutput();
        out << "\nSyntax error:: token '" << t.text << "' not expected at line " << scanner().line() << "!\n";
        out.flush();
        throw SyntaxStop{};
    }
    // Consumes the token even when it is the wrong one, and does not return in that case, so
    // callers can use the result without a check.
    Token expect(Tok kind) {
        Token t = take();
        if (t.kind != kind) syntaxError(t);
        return t;
    }
    // Silent for a poisoned command, which has its "unsupported" response already and must not
    // also be reported as a success.
    void success() { if (!poisoned_) s_.printSuccess(); }
    void poison() { poisoned_ = true; }

    // Takes the digits of a numeral and saturates: 9999999999 gives 2147483647. Testing after each
    // digit keeps v within 31 bits before the next multiplication, so the long long cannot
    // overflow however long the numeral is.
    static int intOf(const std::string& numeral) {
        long long v = 0;
        for (char c : numeral) {
            v = v * 10 + (c - '0');
            if (v > 2147483647LL) return 2147483647;
        }
        return int(v);
    }

    bool command();
    // The commands' handlers (see the table `commands`):
    struct Command { Tok token; bool (Parser::*handler)(Tok name); };
    static const Command commands[];
    bool setLogic(Tok);
    bool setOptionOrInfo(Tok name);
    bool declareSort(Tok);
    [[noreturn]] bool defineSort(Tok);
    bool declareFun(Tok);
    bool declareConst(Tok);
    bool defineFun(Tok name);
    [[noreturn]] bool unsupported(Tok);
    bool stackCommand(Tok name);
    bool assertion(Tok name);
    bool checkSat(Tok);
    bool checkSatAssuming(Tok);
    bool checkOmt(Tok);
    bool getValue(Tok);
    bool withoutArguments(Tok name);
    bool getOptionOrInfo(Tok name);
    bool echo(Tok);
    void indexedIdentifierRest();
    Token asRest();  // "identifier sort )" after "as"; the identifier, whose sort is not used.
    int  sort();
    std::pair<std::string, int> sortedVar();
    TermObject attributeValue();
    AttributeRef attribute(bool annotation = false);
    Term term();
    Term constant(const Token& t);
    // The store's names of the script's symbols (userSymbol): a name that a let or a parameter
    // binds, and a symbol read as a constant, which is the binding where one is open. A binding
    // of a name that the store spells its own operators with (true, +) hides no operator: it goes
    // under a name of its own, which only the script's constants of that name reach.
    std::string bindingName(const std::string& text) const;
    std::string leafName(const std::string& text) const;
};

std::string Parser::bindingName(const std::string& text) const {
    // The lookup matters only where userSymbol left the text as it was, since otherwise the name
    // cannot coincide with an operator's. Let and define-fun keep the string returned here and
    // release the binding under that same string.
    std::string name = userSymbol(text);
    // No operator's name is longer than "false": longer names are never looked up here.
    int code = name == text && text.size() <= 5 ? s_.terms().isCodified(text) : 0;
    return code > sym::None && code <= sym::LastBuiltIn ? hiddenSymbol(text) : name;
}

std::string Parser::leafName(const std::string& text) const {
    std::string name = bindingName(text);
    // If no hidden name was made, there is nothing to choose. Otherwise the hidden name counts
    // only while something is defined under it: in (let ((true p)) true) the last true is the
    // bound p, and outside the let it is the constant again.
    if (name == text || name == userSymbol(text)) return name;
    return s_.terms().isDefined(s_.terms().isCodified(name)) ? name : text;
}

Term Parser::constant(const Token& t) {
    // While the command is poisoned, NOTERM stands in for each term, so the parser can go on
    // checking the syntax without adding to the store.
    if (poisoned_) return NOTERM;
    if (t.kind == Tok::Symbol) return s_.addTerm(leafName(t.value));
    if (t.kind == Tok::String) {
        // A string is no number and no symbol: read as a name, "x" would be the constant x.
        s_.printUnsupportedLine();
        poison();
        return NOTERM;
    }
    return s_.addTerm(t.value);
}

// After "(" "_": SYMBOL index+ ")". Indexed identifiers have no meaning here.
Token Parser::asRest() {
    // The word "as" has been taken already. An indexed identifier is read through, but it does not
    // pass the test below, because id still holds its opening parenthesis.
    Token id = take();
    if (id.kind == Tok::LPar) {
        expect(Tok::Underscore);
        indexedIdentifierRest();
    }
    if (id.kind != Tok::Symbol) syntaxError(id);
    // The sort is read for its syntax and can still poison the command if it is parametric.
    sort();
    expect(Tok::RPar);
    return id;
}

void Parser::indexedIdentifierRest() {
    // One index is required and more may follow: in (_ bv5 32) the symbol is bv5 and the index 32,
    // while (_ x) is a syntax error. The message comes after the closing parenthesis, when the
    // identifier is complete.
    expect(Tok::Symbol);
    Token t = take();
    if (t.kind != Tok::Numeral && t.kind != Tok::Symbol) syntaxError(t);
    for (;;) {
        Token u = take();
        if (u.kind == Tok::RPar) break;
        if (u.kind != Tok::Numeral && u.kind != Tok::Symbol) syntaxError(u);
    }
    s_.error("Indexed identifiers are not supported");
}

// Returns the store's number for a plain sort and 0 for a parametric one. In (Array Int (Set Int))
// the inner sort closes first and then counts as the second argument of Array, which closes in the
// same inner loop.
int Parser::sort() {
    std::vector<int> open;                      // Sorts read so far in each open parametric sort.
    for (;;) {
        Token t = take();
        int value = 0;
        if (t.kind == Tok::Symbol) {
            // A poisoned command creates no more sorts; the rest is read for its syntax alone.
            value = poisoned_ ? 0 : s_.createSort(t.value);
        } else if (t.kind == Tok::LPar) {
            Token u = take();
            if (u.kind == Tok::Underscore) indexedIdentifierRest();
            if (u.kind == Tok::LPar) {
                expect(Tok::Underscore);
                indexedIdentifierRest();
            }
            if (u.kind != Tok::Symbol) syntaxError(u);
            // After the name of a parametric sort the loop expects another sort, so (Array) with
            // no argument is a syntax error.
            open.push_back(0);
            continue;
        } else {
            syntaxError(t);
        }
        for (;;) {
            if (open.empty()) return value;
            ++open.back();
            if (peek().kind != Tok::RPar) break;
            take();
            open.pop_back();
            // Answered at the closing parenthesis, once the arguments are read. Poisoning then
            // keeps the caller from declaring or defining anything with the value 0.
            s_.printUnsupportedLine();
            poison();
            value = 0;
        }
    }
}

// The name is returned as the script has it. The callers encode it differently: a forall uses
// userSymbol and define-fun uses bindingName.
std::pair<std::string, int> Parser::sortedVar() {
    expect(Tok::LPar);
    std::string name = expect(Tok::Symbol).value;
    int s = sort();
    expect(Tok::RPar);
    return {name, s};
}

TermObject Parser::attributeValue() {
    // The caller has checked that a value starts here. Lists are built on an explicit stack.
    std::vector<TermObject> open;
    for (;;) {
        Token t = take();
        TermObject leaf;
        // A keyword is a value only inside a list. At the top level it would be the next
        // attribute, which the caller has to see.
        if (isSpecConstant(t.kind) || t.kind == Tok::Symbol || (t.kind == Tok::Keyword && !open.empty())) {
            leaf.text = t.value;
        } else if (t.kind == Tok::LPar) {
            // The empty list is settled here by peeking, so a list that is opened below has at
            // least one element to come. For (a (b) ()) the outer list ends with three children: a
            // leaf, a list of one and an empty leaf.
            if (peek().kind == Tok::RPar) {
                take();                                                 // "()" is the empty leaf.
            } else {
                open.emplace_back();
                continue;
            }
        } else if (t.kind == Tok::RPar && !open.empty() && !open.back().children.empty()) {
            // The finished list is moved out before the pop destroys its place, and is then handed
            // to the enclosing list like any leaf.
            leaf = std::move(open.back());
            open.pop_back();
        } else {
            syntaxError(t);
        }
        if (open.empty()) return leaf;
        open.back().children.push_back(std::move(leaf));
    }
}

AttributeRef Parser::attribute(bool annotation) {
    Token k = expect(Tok::Keyword);
    auto a = std::make_shared<Attribute>();
    a->keyword = k.value;
    // The next token decides whether there is a value. Before a closing parenthesis or another
    // keyword a->value stays unset, so users of an attribute must test it first, as term() does.
    Tok next = peek().kind;
    // A name is a symbol: a numeral there would take over the number wherever it is written.
    if (annotation && a->keyword == ":named" && isSpecConstant(next)) s_.error(":named only admits a symbol");
    if (isSpecConstant(next) || next == Tok::Symbol || next == Tok::LPar) a->value = attributeValue();
    return a;
}

// Works in two alternating steps: one reads the start of a term, giving a value or an open frame,
// and the other hands values to the frames and closes them. For (+ x 1) a frame with head + is
// pushed, x and 1 become its arguments, and the closing parenthesis turns it into a value. With
// the stack empty that value is the result, so deep nesting costs heap and not call stack.
Term Parser::term() {
    enum class Kind { App, Let, Forall, Exists, Annotation };
    struct Frame {
        Kind kind;
        std::string head;                                       // App: the function name.
        std::vector<Term> args;                                 // App: arguments; Forall: -.
        std::vector<std::pair<std::string, Term>> bindings;     // Let.
        std::string pendingName;                                // Let: the binding being read.
        bool inBody = false;                                    // Let, Forall, Exists.
        // Separate from poisoned_ because the body can poison the command after the names were
        // bound, and they must be released even then.
        bool defined = false;                                   // Let: the names were defined.
        std::vector<std::pair<Term, int>> variables;            // Forall.
    };
    std::vector<Frame> stack;
    // Cleared per term, so a name found in an earlier term cannot end up on this assertion.
    outerName_.clear();
    for (;;) {
        // Read the start of a term; either a whole value, or a new open frame.
        Term value;
        bool haveValue = false;
        Token t = take();
        if (isSpecConstant(t.kind) || t.kind == Tok::Symbol) {
            value = constant(t);
            haveValue = true;
        } else if (t.kind == Tok::LPar) {
            Token u = take();
            switch (u.kind) {
            case Tok::Let: {
                // Two parentheses open the list and its first binding, so a let needs at least
                // one. The bound term is then read by the main loop and comes back to this frame
                // as a value.
                expect(Tok::LPar);
                expect(Tok::LPar);
                Frame f{Kind::Let, "", {}, {}, bindingName(expect(Tok::Symbol).value)};
                stack.push_back(std::move(f));
                break;
            }
            case Tok::Forall: case Tok::Exists: {
                Frame f{u.kind == Tok::Forall ? Kind::Forall : Kind::Exists, "", {}, {}, ""};
                expect(Tok::LPar);
                do {
                    auto [name, s] = sortedVar();
                    // The variables are the store's constants of these names. No local binding is
                    // made, so the end of a forall has nothing to release.
                    if (u.kind == Tok::Forall && !poisoned_) f.variables.push_back({s_.addTerm(userSymbol(name)), s});
                } while (peek().kind == Tok::LPar);
                expect(Tok::RPar);
                f.inBody = true;
                // Poisoned before the body is read, so that none of it is built. The response
                // waits for the closing parenthesis.
                if (f.kind == Kind::Exists) poison();
                stack.push_back(std::move(f));
                break;
            }
            case Tok::Bang:
                stack.push_back(Frame{Kind::Annotation, "", {}, {}, ""});
                break;
            case Tok::As:
                value = constant(asRest());
                haveValue = true;
                break;
            case Tok::Underscore: indexedIdentifierRest(); break;
            case Tok::Symbol:
                // The head is encoded with userSymbol and not with leafName, so a local binding of
                // + does not change what (+ a b) applies. The frame then waits for a term, which
                // makes (f) without arguments a syntax error.
                stack.push_back(Frame{Kind::App, userSymbol(u.value), {}, {}, ""});
                break;
            case Tok::LPar: {
                Token v = take();
                if (v.kind == Tok::Underscore) indexedIdentifierRest();
                if (v.kind != Tok::As) syntaxError(v);
                // The form ((as f S) x): the head is f, and the frame is the same as for (f x).
                stack.push_back(Frame{Kind::App, userSymbol(asRest().value), {}, {}, ""});
                break;
            }
            default: syntaxError(u);
            }
        } else {
            syntaxError(t);
        }
        // Hand finished values to the open frames, closing those that end here.
        while (haveValue) {
            if (stack.empty()) return value;
            // A reference into the stack, invalid after pop_back. Each case finishes with f before
            // it pops, and nothing is pushed inside this loop.
            Frame& f = stack.back();
            haveValue = false;
            switch (f.kind) {
            case Kind::App:
                f.args.push_back(value);
                // Peeking decides between closing the application and going back to the outer loop
                // for another argument.
                if (peek().kind == Tok::RPar) {
                    take();
                    value = poisoned_ ? NOTERM : s_.addTerm(f.head, f.args);
                    stack.pop_back();
                    haveValue = true;
                }
                break;
            case Kind::Let:
                if (!f.inBody) {
                    // In (let ((a 1) (b a)) b) the values 1 and a arrive here in turn. The a bound
                    // to b is the one from outside the let, since the new a does not exist yet.
                    f.bindings.push_back({f.pendingName, value});
                    expect(Tok::RPar);
                    if (peek().kind == Tok::LPar) {
                        take();
                        f.pendingName = bindingName(expect(Tok::Symbol).value);
                    } else {
                        expect(Tok::RPar);
                        // Every bound term is built before any of the new names exists.
                        if (!poisoned_) {
                            for (const auto& [name, bound] : f.bindings) s_.terms().bindLocalName(name, bound);
                            f.defined = true;
                        }
                        f.inBody = true;
                    }
                } else {
                    expect(Tok::RPar);
                    // The value of the body stays in `value` and passes on as the value of the
                    // let. The names are released in the reverse order of their binding.
                    if (f.defined)
                        for (auto b = f.bindings.rbegin(); b != f.bindings.rend(); ++b) s_.terms().releaseLocalName(b->first);
                    stack.pop_back();
                    haveValue = true;
                }
                break;
            case Kind::Forall:
                expect(Tok::RPar);
                if (!poisoned_) value = s_.addForAll(f.variables, value);
                stack.pop_back();
                haveValue = true;
                break;
            case Kind::Exists:
                expect(Tok::RPar);
                s_.printUnsupportedLine();
                poison();
                value = NOTERM;
                stack.pop_back();
                haveValue = true;
                break;
            case Kind::Annotation: {
                std::vector<AttributeRef> attributes;
                do attributes.push_back(attribute(true));
                while (peek().kind == Tok::Keyword);
                expect(Tok::RPar);
                // Only annotations around it, or lets of which it is the body: the value of a let is
                // its body's, so a name written there names the whole term as well.
                bool outermost = true;
                // The bound leaves out the annotation's own frame, which is the last one. In (and
                // (! a :named p) b) the frame below is an application, so p does not become the
                // outer name.
                for (std::size_t i = 0; i + 1 < stack.size(); ++i)
                    outermost &= stack[i].kind == Kind::Annotation || (stack[i].kind == Kind::Let && stack[i].inBody);
                for (const auto& a : attributes)
                    if (outermost && a->keyword == ":named" && a->value && a->value->children.empty())
                        outerName_ = TermsDB::string2SMTLIB2(userSymbol(a->value->text));
                // The attributes go onto the term wherever the annotation stands, nested or not.
                // An assert-soft later finds its weight there.
                if (!poisoned_) for (auto& a : attributes) s_.addAttributeToTerm(a, value);
                stack.pop_back();
                haveValue = true;
                break;
            }
            }
        }
    }
}

// The commands, one handler each: it reads the command's arguments and its closing parenthesis
// and carries the command out. A handler returns false when nothing more is read ("exit").
const Parser::Command Parser::commands[] = {
    {Tok::SetLogic, &Parser::setLogic},           {Tok::SetOption, &Parser::setOptionOrInfo},
    {Tok::SetInfo, &Parser::setOptionOrInfo},     {Tok::DeclareSort, &Parser::declareSort},
    {Tok::DefineSort, &Parser::defineSort},       {Tok::DeclareFun, &Parser::declareFun},
    {Tok::DeclareConst, &Parser::declareConst},   {Tok::DefineFun, &Parser::defineFun},
    {Tok::DefineFunRec, &Parser::defineFun},      {Tok::DefineFunsRec, &Parser::unsupported},
    {Tok::Push, &Parser::stackCommand},           {Tok::Pop, &Parser::stackCommand},
    {Tok::StopLess, &Parser::stackCommand},       {Tok::Assert, &Parser::assertion},
    {Tok::AssertSoft, &Parser::assertion},        {Tok::CheckSat, &Parser::checkSat},
    {Tok::CheckSatAssuming, &Parser::checkSatAssuming}, {Tok::CheckOmt, &Parser::checkOmt},
    {Tok::GetValue, &Parser::getValue},           {Tok::GetAssertions, &Parser::withoutArguments},
    {Tok::GetProof, &Parser::withoutArguments},   {Tok::GetUnsatCore, &Parser::withoutArguments},
    {Tok::GetUnsatAssumptions, &Parser::withoutArguments}, {Tok::GetAssignment, &Parser::withoutArguments},
    {Tok::GetModel, &Parser::withoutArguments},   {Tok::Reset, &Parser::withoutArguments},
    {Tok::ResetAssertions, &Parser::withoutArguments}, {Tok::Exit, &Parser::withoutArguments},
    {Tok::GetOption, &Parser::getOptionOrInfo},   {Tok::GetInfo, &Parser::getOptionOrInfo},
    {Tok::Echo, &Parser::echo},
};

bool Parser::command() {
    // Both are per command: a construct that poisoned one command has no bearing on the next.
    poisoned_ = false;
    depth_ = 0;
    Token open = take();
    // The end of the input is a normal finish between commands. Inside a command it fits no rule
    // of the grammar and becomes a syntax error.
    if (open.kind == Tok::End) return false;
    if (open.kind != Tok::LPar) syntaxError(open);
    Token name = take();
    if (!isCommand(name.kind)) syntaxError(name);
    for (const Command& c : commands) {
        if (c.token != name.kind) continue;
        try {
            return (this->*c.handler)(name.kind);
        } catch (const CommandUnsupported&) {
            // The response is out and the command has no effect: its rest is read unbuilt.
            while (depth_ > 0) {
                Token t = take();
                if (t.kind == Tok::End) syntaxError(t);
            }
            return true;
        }
    }
    syntaxError(name);
}

bool Parser::setLogic(Tok) {
    // As in the other handlers that act on the solver's state, the closing parenthesis is demanded
    // before anything is carried out, so a malformed command changes nothing.
    std::string logicName = expect(Tok::Symbol).value;
    expect(Tok::RPar);
    s_.setLogic(logicName);
    success();
    return true;
}

bool Parser::setOptionOrInfo(Tok name) {
    // No success() follows here; the response is left to the solver's setOption and setInfo.
    AttributeRef a = attribute();
    expect(Tok::RPar);
    if (name == Tok::SetOption) s_.setOption(*a);
    else s_.setInfo(*a);
    return true;
}

bool Parser::declareSort(Tok) {
    std::string sortName = expect(Tok::Symbol).value;
    expect(Tok::Numeral);
    expect(Tok::RPar);
    s_.declareSort(s_.createSort(sortName));
    success();
    return true;
}

bool Parser::defineSort(Tok) {
    expect(Tok::Symbol);
    expect(Tok::LPar);
    while (peek().kind == Tok::Symbol) take();
    expect(Tok::RPar);
    sort();
    expect(Tok::RPar);
    // The command has been read to its end by now, so command() finds depth 0 and continues with
    // the next one.
    s_.unsupported();
}

bool Parser::declareFun(Tok) {
    std::string f = userSymbol(expect(Tok::Symbol).value);
    expect(Tok::LPar);
    std::vector<int> args;
    while (peek().kind != Tok::RPar) args.push_back(sort());
    take();
    int result = sort();
    expect(Tok::RPar);
    // An argument or result sort may have poisoned the command; the function then stays
    // undeclared, and success() prints nothing.
    if (!poisoned_) s_.declareFunction(f, args, result);
    success();
    return true;
}

bool Parser::declareConst(Tok) {
    std::string c = userSymbol(expect(Tok::Symbol).value);
    int result = sort();
    expect(Tok::RPar);
    // A constant is declared as a function with an empty argument list.
    if (!poisoned_) s_.declareFunction(c, {}, result);
    success();
    return true;
}

bool Parser::defineFun(Tok name) {
    std::string f = userSymbol(expect(Tok::Symbol).value);
    expect(Tok::LPar);
    std::vector<std::string> params;
    while (peek().kind == Tok::LPar) params.push_back(bindingName(sortedVar().first));
    expect(Tok::RPar);
    bool defined = false;
    // The parameters become local names for placeholder terms numbered by position. For
    // (define-fun f ((x Int) (y Int)) Int (+ x y)) the body is a sum of placeholders 0 and 1,
    // stored with the count 2. The parameters' sorts are dropped, so the type check is off while
    // such a body is built.
    if (name == Tok::DefineFun && !params.empty() && !poisoned_) {
        s_.setTypeCheckOff();
        for (std::size_t j = 0; j < params.size(); ++j)
            s_.terms().bindLocalName(params[j], s_.terms().addTerm(placeholderName(int(j))));
        defined = true;
    }
    sort();
    // Refused before the body is read. No parameter was bound for this command, so leaving here
    // has nothing to undo.
    if (name == Tok::DefineFunRec) s_.unsupported();
    Term body = term();
    expect(Tok::RPar);
    // Depends on `defined` and not on poisoned_: a body that poisons the command has still been
    // read with the parameters bound.
    if (defined)
        for (auto p = params.rbegin(); p != params.rend(); ++p) s_.terms().releaseLocalName(*p);
    if (!poisoned_) s_.defineFunction(f, int(params.size()), body);
    // Comes after defineFunction, so the definition is stored with the check still off, whether or
    // not the command was poisoned in between.
    if (defined) s_.setTypeCheckOn();
    success();
    return true;
}

// Reads no arguments; command() skips them up to the closing parenthesis.
bool Parser::unsupported(Tok) { s_.unsupported(); }

bool Parser::stackCommand(Tok name) {
    // A count too large for int arrives as 2147483647.
    int n = intOf(expect(Tok::Numeral).value);
    expect(Tok::RPar);
    if (name == Tok::Push) { s_.push(n); success(); }
    else if (name == Tok::Pop) { s_.pop(n); success(); }
    else s_.setStopLess(n);
    return true;
}

bool Parser::assertion(Tok name) {
    Term t = term();
    expect(Tok::RPar);
    if (poisoned_) {
        // The script asserted something that is not built: later checks must know of it.
        s_.addLostAssertion();
        return true;
    }
    if (name == Tok::Assert) {
        // outerName_ still belongs to t, because no other term has been read since.
        s_.addAssert(t, outerName_);
        success();
    } else {
        // The weight is taken from the attributes that term() put on t when the annotation closed.
        int w = SMTLIBSolver::getWeightAttributeFromTerm(s_.terms(), t);
        if (w < 0) s_.error("assert-soft should come with a strictly positive :weight");
        s_.addAssertSoft(t, w);
    }
    return true;
}

bool Parser::checkSat(Tok) {
    expect(Tok::RPar);
    s_.checkSat();
    return true;
}

bool Parser::checkSatAssuming(Tok) {
    expect(Tok::LPar);
    std::vector<Term> literals;
    while (peek().kind != Tok::RPar) literals.push_back(term());
    take();
    expect(Tok::RPar);
    // With an assumption that could not be built, the answer says so instead of giving a result
    // for a different question. An empty list is the same as a plain check-sat.
    if (poisoned_) s_.answerIncomplete();
    else if (literals.empty()) s_.checkSat();
    else s_.checkSatAssuming(literals);
    return true;
}

bool Parser::checkOmt(Tok) {
    // The three initialisers run from left to right, each finished before the next begins, so the
    // terms are taken in the order of the script.
    Term objective = term(), lower = term(), upper = term();
    expect(Tok::RPar);
    if (poisoned_) s_.answerIncomplete();
    else s_.solveOMT(objective, lower, upper);
    return true;
}

bool Parser::getValue(Tok) {
    expect(Tok::LPar);
    // Opens the solver's record of the terms to print. Each term is followed by endValueTerm with
    // its text, and the command finishes with getValue or, if poisoned, with dropValueTerms.
    s_.startValueTerms();
    std::vector<Term> ts;
    do {
        auto [t, text] = valueTerm();
        ts.push_back(t);
        s_.endValueTerm(std::move(text));
    } while (peek().kind != Tok::RPar);
    take();
    expect(Tok::RPar);
    if (!poisoned_) s_.getValue(ts);
    else s_.dropValueTerms();
    return true;
}

bool Parser::withoutArguments(Tok name) {
    expect(Tok::RPar);
    switch (name) {
    case Tok::GetAssertions: s_.getAssertions(); break;
    // No break is needed: s_.unsupported() does not return, and command() takes over.
    case Tok::GetProof: s_.unsupported();
    case Tok::GetUnsatCore: s_.getUnsatCore(); break;
    case Tok::GetUnsatAssumptions: s_.getUnsatAssumptions(); break;
    case Tok::GetAssignment: s_.getAssignment(); break;
    case Tok::GetModel: s_.getModel(); break;
    case Tok::Reset: s_.reset(); success(); break;
    case Tok::ResetAssertions: s_.resetAssertions(); success(); break;
    // By the table, exit is the one command that gets here. The false it returns ends the loop in
    // run().
    default: success(); return false;                                   // exit: nothing more is read.
    }
    return true;
}

bool Parser::getOptionOrInfo(Tok name) {
    std::string k = expect(Tok::Keyword).value;
    expect(Tok::RPar);
    if (name == Tok::GetOption) s_.getOption(k);
    else s_.getInfo(k);
    return true;
}

bool Parser::echo(Tok) {
    // The value has no surrounding quotes and has each doubled quote reduced to one; what is
    // printed around it is up to the solver.
    std::string text = expect(Tok::String).value;
    expect(Tok::RPar);
    s_.echo(text);
    return true;
}

}  // namespace

void smtlib2_parse(std::istream& in, SMTLIBSolver& solver) {
    // The parser lives for this call alone, so a further call counts lines from 1 again. Malformed
    // input ends the call normally, after its message.
    Parser(in, solver).run();
}

}  // namespace sindral
