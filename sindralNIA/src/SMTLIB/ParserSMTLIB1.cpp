// The SMT-LIB 1 reader: one benchmark read whole into the term store. Formulas and terms are
// parsed with an explicit stack.

#include <cctype>
#include <climits>
#include <istream>
#include <ostream>
#include <string_view>

#include "sindral/SMTLIB/Lookahead.hpp"
#include "sindral/Terms/String2IntCodifier.hpp"
#include "sindral/SMTLIB/Parser.hpp"
#include "support/Fatal.hpp"
#include "support/Integers.hpp"

namespace sindral {

namespace {

// The last rows are told apart by the shape of the text; the words above them come from the two
// tables below. Being listed here does not mean a kind is accepted: benchmark() has no case for
// Sorts, Funs, Theory or Axioms, for instance, so those attributes end in a syntax error.
enum class T1 {
    End, LPar, RPar, Colon, Question, Dollar,
    Distinct, Ite, True, False, Not, Implies, IfThenElse, And, Or, Xor, Iff, Exists, Forall, Let, Flet,
    Sorts, Funs, Preds, Definition, Axioms, Notes, Theory, Languages, Extensions, Logic, Assumption,
    Formula, Status, ExtraSorts, ExtraFuns, ExtraPreds,
    Sat, Unsat, Unknown, Benchmark,
    Indexed, Ident, UserValue, Numeral, Rational, Arith, String,
};

struct Word { const char* text; T1 kind; };

// Looked up only once a whole word has been read, so "notx" stays an identifier and does not split
// into "not" and "x".
const Word keywords[] = {
    {"distinct", T1::Distinct}, {"ite", T1::Ite}, {"true", T1::True}, {"false", T1::False}, {"not", T1::Not},
    {"implies", T1::Implies}, {"if_then_else", T1::IfThenElse}, {"and", T1::And}, {"or", T1::Or},
    {"xor", T1::Xor}, {"iff", T1::Iff}, {"exists", T1::Exists}, {"forall", T1::Forall}, {"let", T1::Let},
    {"flet", T1::Flet}, {"sat", T1::Sat}, {"unsat", T1::Unsat}, {"unknown", T1::Unknown},
    {"benchmark", T1::Benchmark},
};

// The texts include the colon because the scanner puts one in front of the word before it
// compares.
const Word attributeKeywords[] = {
    {":sorts", T1::Sorts}, {":funs", T1::Funs}, {":preds", T1::Preds}, {":definition", T1::Definition},
    {":axioms", T1::Axioms}, {":notes", T1::Notes}, {":theory", T1::Theory}, {":languages", T1::Languages},
    {":extensions", T1::Extensions}, {":logic", T1::Logic}, {":assumption", T1::Assumption},
    {":formula", T1::Formula}, {":status", T1::Status}, {":extrasorts", T1::ExtraSorts},
    {":extrafuns", T1::ExtraFuns}, {":extrapreds", T1::ExtraPreds},
};

// The size test comes first, so b[i] is in range for every i. The casts matter because
// std::tolower is undefined for negative char values.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

// Takes an int so that the -1 of peekChar() at the end of input can be passed in. It is no word
// character, which ends the loops that gather a word.
bool isIdentChar(int c) { return std::isalnum(c) || c == '.' || c == '\'' || c == '_'; }
bool isArithChar(int c) { return c >= 0 && std::string_view("=<>&#+-*/%|~@").find(char(c)) != std::string_view::npos; }

// Line counts from 1 and column from 0, and both give the position of the token's last character:
// in "(and" the bracket has column 0 and the word has column 3.
struct Token1 {
    T1 kind = T1::End;
    std::string text;
    int line = 1, column = -1;
};

// Carries the finished message up to Parser1::run(), which prints it and returns 2.
struct LexicalStop1 {
    std::string message;
};

class Scanner1 {
public:
    // Reads from the stream's buffer directly, so reaching the end sets no flag on the stream. The
    // stream must outlive the scanner.
    explicit Scanner1(std::istream& in) : in_(*in.rdbuf()) {}
    Token1 next();

private:
    std::streambuf& in_;
    // Characters read ahead, in reverse: the next one to be read is at the back, so taking it is a
    // plain pop_back().
    std::string pushback_;
    // Position of the last character accounted for; -1 means that none of the current line has
    // been.
    int line_ = 1, column_ = -1;

    // Returns the character that lies "ahead" places after the next one, or -1 if the input ends
    // before it, and consumes nothing. New characters go in at the front to keep the reverse
    // order. With ".5" waiting, peekChar(1) leaves "5." in pushback_ and returns index 2 - 1 - 1 =
    // 0, the '5'.
    int peekChar(std::size_t ahead = 0) {
        while (pushback_.size() <= ahead) {
            int c = in_.sbumpc();
            if (c == std::char_traits<char>::eof()) return -1;
            pushback_.insert(pushback_.begin(), char(c));
        }
        return (unsigned char)pushback_[pushback_.size() - 1 - ahead];
    }
    // Leaves line_ and column_ alone; the caller moves them once it knows what the character
    // belongs to.
    int getChar() {
        int c = peekChar();
        if (c >= 0) pushback_.pop_back();
        return c;
    }
    // Pushes from the last character to the first, so that read[0] ends at the back and is read
    // next.
    void giveBack(const std::string& read) {
        for (std::size_t i = read.size(); i-- > 0;) pushback_.push_back(read[i]);
    }
    // Characters of a string or user value: a line end starts a new line.
    void advanceThrough(const std::string& text) {
        for (char c : text) {
            if (c == '\n') { ++line_; column_ = -1; }
            else ++column_;
        }
    }
    // A character that starts no token: the benchmark is malformed and is not answered.
    [[noreturn]] void lexicalError(int c) const {
        // The offending character has been taken but not counted, so its own column is column_ +
        // 1.
        throw LexicalStop1{"Lexical error at line " + std::to_string(line_) + ", column " + std::to_string(column_ + 1) +
                           ": " + unexpectedCharacter(c)};
    }
    // A number written with a leading zero or run into a word: the whole word is named.
    [[noreturn]] void malformedNumber(std::string text) {
        while (isIdentChar(peekChar())) text += char(getChar());
        // The digits are not counted yet either, so the position is where the number starts:
        // "(007" reports column 1 and names '007'.
        throw LexicalStop1{"Lexical error at line " + std::to_string(line_) + ", column " + std::to_string(column_ + 1) +
                           ": malformed number '" + text + "'"};
    }
    // Moves the column past the text before the token is built, which is why tokens carry their
    // end position. It suits only text without a line end; strings and user values go through
    // advanceThrough().
    Token1 token(T1 kind, std::string text) {
        column_ += int(text.size());
        return {kind, std::move(text), line_, column_};
    }
};

// Takes one character, which picks the token class, and then peeks to find how far the token
// reaches. Every path ends in a token, in another round for white space, or in a LexicalStop1.
Token1 Scanner1::next() {
    for (;;) {
        int c = getChar();
        if (c < 0) return {T1::End, "", line_, column_};
        if (c == '\n') { ++line_; column_ = -1; continue; }
        if (c == ' ' || c == '\t' || c == '\r') { ++column_; continue; }
        switch (c) {
        case '(': return token(T1::LPar, "(");
        case ')': return token(T1::RPar, ")");
        case '?': return token(T1::Question, "?");
        case '$': return token(T1::Dollar, "$");
        default: break;
        }
        if (c == ':') {
            // A fixed attribute word is the whole word after the colon: ":formulas" is the
            // annotation formulas, not ":formula" and the formula s.
            std::string run;
            // The word is only peeked at, character by character. If it is no fixed attribute it
            // must still be there for the next call, which then returns it as an identifier after
            // the bare colon.
            if (std::isalpha(peekChar()))
                while (isIdentChar(peekChar(run.size()))) run += char(peekChar(run.size()));
            std::string text = ":" + run;
            const Word* best = nullptr;
            for (const Word& w : attributeKeywords)
                if (equalsIgnoringCase(w.text, text)) best = &w;
            if (!best) return token(T1::Colon, ":");
            // The match covers the whole word, so n is also the length of text. The colon is
            // already consumed, hence the start at 1: for ":formula" n is 8 and seven more
            // characters are taken.
            std::size_t n = std::string_view(best->text).size();
            for (std::size_t i = 1; i < n; ++i) getChar();
            return token(best->kind, text.substr(0, n));
        }
        if (std::isalpha(c)) {
            std::string text(1, char(c));
            while (isIdentChar(peekChar())) text += char(getChar());
            // An indexed identifier: "[" digits (":" digits)* "]".
            if (peekChar() == '[') {
                // i counts from the '[' at 0, and nothing is consumed until the ']' is seen. For
                // "[32]" it stops at 3 and the loop below takes the four characters 0 to 3. If the
                // shape does not fit, the word is returned alone and the '[' raises a lexical
                // error on the next call.
                std::size_t i = 1;
                bool ok = std::isdigit(peekChar(i));
                while (ok && std::isdigit(peekChar(i))) ++i;
                while (ok && peekChar(i) == ':') {
                    ++i;
                    ok = std::isdigit(peekChar(i));
                    while (ok && std::isdigit(peekChar(i))) ++i;
                }
                if (ok && peekChar(i) == ']') {
                    for (std::size_t k = 0; k <= i; ++k) text += char(getChar());
                    return token(T1::Indexed, text);
                }
            }
            // The kind ignores case, but the token keeps the spelling of the input.
            for (const Word& w : keywords)
                if (equalsIgnoringCase(w.text, text)) return token(w.kind, text);
            return token(T1::Ident, text);
        }
        // A sign is never part of a number: "-5" gives the operator "-" and then the numeral "5".
        if (std::isdigit(c)) {
            std::string text(1, char(c));
            while (std::isdigit(peekChar())) text += char(getChar());
            T1 kind = T1::Numeral;
            // The second character of lookahead makes sure that a digit follows the point. In "3."
            // none does, so the point stays unread and the word test below rejects the number, as
            // '.' is a word character.
            if (peekChar() == '.' && std::isdigit(peekChar(1))) {
                text += char(getChar());
                while (std::isdigit(peekChar())) text += char(getChar());
                kind = T1::Rational;
            }
            // A number ends where a word may not go on: "007" read as 0, 0 and 7, or "3x" as 3
            // and x, would be other numbers than the one written.
            if (text[0] == '0' && text.size() > 1 && std::isdigit((unsigned char)text[1])) malformedNumber(text);
            // This also stops "1.2.3": after "1.2" the next character is a point.
            if (isIdentChar(peekChar())) malformedNumber(text);
            return token(kind, text);
        }
        // Takes the longest run of operator characters, so "<=" is one token. Two operators
        // written without a space between them would also become one.
        if (isArithChar(c)) {
            std::string text(1, char(c));
            while (isArithChar(peekChar())) text += char(getChar());
            return token(T1::Arith, text);
        }
        if (c == '{' || c == '"') {
            char close = c == '{' ? '}' : '"';
            // Collects everything after the opening character, including the closing one and any
            // backslashes, so the token text is exactly what the input holds.
            std::string read;
            bool closed = false;
            for (;;) {
                int d = getChar();
                if (d < 0) break;
                read += char(d);
                // In a string a backslash takes the next character with it, whatever it is, so an
                // escaped quote does not close the string. In a user value that holds only for
                // "\}"; any other character goes back and is examined on its own in the next
                // round.
                if (d == '\\') {
                    int e = getChar();
                    if (e < 0) break;
                    read += char(e);
                    if (c == '{' && e != '}') {                          // Only "\}" is one character.
                        giveBack(std::string(1, char(e)));
                        read.pop_back();
                    }
                    continue;
                }
                // User values do not nest: a second '{' ends the search with closed still false,
                // which leads to the lexical error.
                if (c == '{' && d == '{') break;
                if (d == close) { closed = true; break; }
            }
            if (closed) {
                int startLine = line_;
                // Counts the opening character, which is not in read. The token keeps both
                // delimiters, so callers that want the content cut off one character at each end.
                ++column_;
                advanceThrough(read);
                (void)startLine;
                return {c == '{' ? T1::UserValue : T1::String, std::string(1, char(c)) + read, line_, column_};
            }
            giveBack(read);
        }
        // Reached for an unknown character and also for a string or user value that is never
        // closed. No position has moved in that case, so the error points at the opening character
        // and not at the end of the input.
        lexicalError(c);
    }
}

// Empty because syntaxError() has already printed its message when it throws this.
struct SyntaxStop1 {};

class Parser1 : Lookahead<Scanner1, Token1> {
public:
    // Everything but the weights is held by reference and must outlive the parser. A null weights
    // pointer means the caller does not want them; formulas are appended to whatever the vector
    // already holds.
    Parser1(std::istream& in, std::ostream& out, TermsDB& db, std::vector<Term>& formulas,
            InfoSMTLIB& info, std::vector<int>* weights = nullptr)
        : Lookahead(in), out_(out), db_(db), formulas_(formulas), weights_(weights), info_(info) {}

    // Turns the two stops into return codes: 0 for a complete read, 1 for a syntax error, 2 for a
    // lexical error. Formulas read before a stop remain in formulas_, so incomplete tells the
    // caller that they are not the whole benchmark. A support::RunEnd is not caught here and
    // passes through.
    int run() {
        try {
            benchmark();
            return 0;
        } catch (const SyntaxStop1&) {
            info_.incomplete = true;
            return 1;
        } catch (const LexicalStop1& e) {
            out_ << "( error \"" << e.message << "\" )\n";
            out_.flush();
            info_.incomplete = true;
            return 2;
        }
    }

private:
    std::ostream& out_;
    TermsDB& db_;
    std::vector<Term>& formulas_;
    std::vector<int>* weights_;                                   // The weight of each formula.
    InfoSMTLIB& info_;
    // Names are stored with their '?' or '$', so a term variable and a formula variable of the
    // same name get different codes.
    String2IntCodifier variables_;
    std::vector<Term> bindings_;                                  // By variable code.
    // A count and not a flag, since quantifiers nest. While it is above zero the input is still
    // checked for syntax, but each value is NOTERM and no term is added to the store.
    int skipping_ = 0;                                            // Open quantifiers.

    [[noreturn]] void syntaxError(const Token1& t) {
        out_ << "\nSyntax error:: token '" << t.text << "' not expected at line " << t.line << ", column "
             << t.column << " !\n";
        out_.flush();
        throw SyntaxStop1{};
    }
    Token1 expect(T1 kind) {
        Token1 t = take();
        if (t.kind != kind) syntaxError(t);
        return t;
    }
    static bool isIdentifier(T1 k) { return k == T1::Ident || k == T1::Indexed; }

    // Also makes the code a valid index of bindings_, which formula() relies on when it saves and
    // sets the binding.
    int  variableCode(const std::string& name) {
        int code = variables_.codify(name);
        if (std::size_t(code) >= bindings_.size()) bindings_.resize(std::size_t(code) + 1);
        return code;
    }
    Term binding(const Token1& at, const std::string& name) {
        // This must come before the lookup: the variables of a quantifier are never entered in
        // bindings_, so looking one up would be reported as a syntax error.
        if (skipping_) return NOTERM;                                 // Inside a quantifier nothing is built.
        int code = variables_.isCodified(name);
        if (code == 0 || bindings_[code].isNull()) syntaxError(at);  // An unbound variable has no term.
        return bindings_[code];
    }

    // annotations ::= annotation+; the weight is that of the last "weight" annotation (0 without).
    int annotations(std::vector<std::pair<std::string, std::string>>* collected = nullptr) {
        // The caller must have seen a colon, since the loop reads one annotation before it tests
        // for more.
        int weight = 0;
        do {
            expect(T1::Colon);
            std::string name = expect(T1::Ident).text;
            std::string value;
            if (peek().kind == T1::UserValue) value = take().text;
            // The value still has its braces: "{5}" has size 3, and one character from index 1
            // leaves "5". Without a value the size is 0 and the weight becomes 0, even if an
            // earlier annotation had set one.
            if (name == "weight") weight = value.size() >= 2 ? leadingInt(value.substr(1, value.size() - 2)) : 0;
            if (collected) collected->push_back({name, value});
        } while (peek().kind == T1::Colon);
        return weight;
    }
    // A weight or a difficulty reads as a number of the command line does, except that the
    // magnitude saturates before the sign is applied: the least value is -INT_MAX.
    static int leadingInt(std::string_view text) {
        constexpr support::IntegerForm form{
            .plusSign = true, .prefixOnly = true, .saturates = true, .least = -INT_MAX, .most = INT_MAX};
        return static_cast<int>(*support::readInteger(text, form));
    }

    void benchmark();
    void benchmarkAnnotation(const std::string& name, const std::string& value);
    std::vector<int> sortList(bool atLeastOne);
    Term applyArithmetic(const std::string& name, const std::vector<Term>& args);
    std::pair<Term, int> formula();
};

void Parser1::benchmark() {
    expect(T1::LPar);
    expect(T1::Benchmark);
    Token1 name = take();
    if (!isIdentifier(name.kind)) syntaxError(name);
    info_.name = name.text;
    // At least one attribute is required: a ")" directly after the name falls into the switch and
    // is a syntax error.
    bool any = false;
    for (;;) {
        Token1 t = peek();
        if (t.kind == T1::RPar && any) break;
        take();
        any = true;
        switch (t.kind) {
        case T1::Logic: {
            Token1 l = take();
            if (!isIdentifier(l.kind)) syntaxError(l);
            const logic::Logic* row = logic::named(l.text);
            if (!row || !row->benchmark) {
                out_ << "Logic " << l.text << " not supported" << std::endl;
                // Ends more than this parse: run() does not catch it, so neither a return code nor
                // info_.incomplete is set.
                throw support::RunEnd{1};
            }
            // Every accepted logic is read as QF_NIRA: both numeric sorts, every operator.
            db_.setLogic(logic::QF_NIRA);
            db_.declareSort(sort::Bool);
            db_.declareSort(sort::Int);
            db_.declareSort(sort::Real);
            break;
        }
        case T1::Assumption: case T1::Formula: {
            auto [f, weight] = formula();
            // Only an assumption keeps its weight; one written on a :formula is read and dropped.
            if (t.kind != T1::Assumption) weight = 0;
            formulas_.push_back(f);
            // A zero is stored too, so that weights and formulas stay the same length and index i
            // means the same formula in both.
            if (weights_) weights_->push_back(weight);
            if (weight != 0) {
                auto a = std::make_shared<Attribute>();
                a->keyword = ":weight";
                a->value = TermObject(std::to_string(weight));
                db_.addAttributeToTerm(a, f);
            }
            break;
        }
        case T1::Status: {
            Token1 s = take();
            if (s.kind == T1::Sat) info_.status = 1;
            else if (s.kind == T1::Unsat) info_.status = 0;
            else if (s.kind == T1::Unknown) info_.status = -1;
            else syntaxError(s);
            break;
        }
        case T1::ExtraSorts: {
            expect(T1::LPar);
            // The sorts are created while they are read but declared only after the closing
            // bracket has been found.
            std::vector<int> sorts = sortList(true);
            expect(T1::RPar);
            for (int s : sorts) db_.declareSort(s);
            break;
        }
        case T1::ExtraFuns: case T1::ExtraPreds: {
            bool preds = t.kind == T1::ExtraPreds;
            expect(T1::LPar);
            do {
                expect(T1::LPar);
                Token1 f = take();
                // A number may be declared as a function, so that it can be given a sort, but not
                // as a predicate.
                bool number = !preds && (f.kind == T1::Numeral || f.kind == T1::Rational);
                // "distinct" is scanned as a keyword and has to be let in by name. Other keywords,
                // such as "and", cannot be declared.
                bool symbol = isIdentifier(f.kind) || f.kind == T1::Arith || (preds && f.kind == T1::Distinct);
                if (!number && !symbol) syntaxError(f);
                // A function needs at least its result sort, whereas a predicate may have none and
                // is then a propositional constant.
                std::vector<int> sorts = sortList(!preds);
                // A number takes no arguments, so its single sort is the result. The error names
                // the token after the sort list.
                if (number && sorts.size() != 1) syntaxError(peek());
                if (peek().kind == T1::Colon) annotations();
                expect(T1::RPar);
                if (preds) {
                    db_.declareFunction(f.text, sorts, sort::Bool);
                } else {
                    // The last sort is the result: "(f Int Int Real)" declares two Int arguments
                    // and a Real result. The list cannot be empty here, because sortList() was
                    // told to require one.
                    int result = sorts.back();
                    sorts.pop_back();
                    // A refused declaration is reported and reading goes on; for a number the
                    // refusal is ignored silently. The name is recorded below in either case.
                    if (!db_.declareFunction(f.text, sorts, result) && !number)
                        out_ << "Wrong declaration of function " << f.text << std::endl;
                }
                info_.declaredNames.push_back(f.text);
            } while (peek().kind == T1::LPar);
            expect(T1::RPar);
            break;
        }
        case T1::Notes:
            // The text is stored with its quotes, as the scanner leaves them on.
            info_.attributes.push_back({"notes", expect(T1::String).text});
            break;
        case T1::Colon: {
            std::string name = expect(T1::Ident).text;
            std::string value;
            if (peek().kind == T1::UserValue) value = take().text;
            benchmarkAnnotation(name, value);
            break;
        }
        default: syntaxError(t);
        }
    }
    expect(T1::RPar);
    // Nothing may follow the benchmark, so a second one in the same input is a syntax error.
    if (peek().kind != T1::End) syntaxError(peek());
}

void Parser1::benchmarkAnnotation(const std::string& name, const std::string& value) {
    if (name == "difficulty") {
        info_.difficulty = value.size() >= 2 ? leadingInt(value.substr(1, value.size() - 2)) : 0;
    } else if (name == "category") {
        // The tests look for a substring and the first hit wins, so a value that contains both
        // "check" and "industrial" gets 4.
        if (value.find("check") != std::string::npos) info_.category = 4;
        else if (value.find("industrial") != std::string::npos) info_.category = 1;
        else if (value.find("crafted") != std::string::npos) info_.category = 2;
        else if (value.find("random") != std::string::npos) info_.category = 3;
        else info_.category = 5;
    } else if (name == "source") {
        info_.source = value;
    } else {
        info_.attributes.push_back({name, value});
    }
}

// Stops before the first token that is no identifier and leaves it unread, so the caller can look
// for a ")" or an annotation.
std::vector<int> Parser1::sortList(bool atLeastOne) {
    std::vector<int> sorts;
    while (isIdentifier(peek().kind)) sorts.push_back(db_.createSort(take().text));
    if (atLeastOne && sorts.empty()) syntaxError(peek());
    return sorts;
}

Term Parser1::applyArithmetic(const std::string& name, const std::vector<Term>& a) {
    // Operators with more operands than the store's two become left-nested chains, comparisons
    // conjunctions of neighbours: no consumer ever reads beyond two operands.
    std::size_t n = a.size();
    // The nesting must go to the left for "-" and "/": (- 10 3 2) becomes (10 - 3) - 2 = 5, while
    // nesting to the right would give 9.
    if (n > 2 && (name == "-" || name == "*" || name == "/")) {
        Term r = a[0];
        for (std::size_t i = 1; i < n; ++i) r = db_.addTerm(name, r, a[i]);
        return r;
    }
    // (< a b c) becomes a < b and b < c, which is enough because these relations are transitive.
    // "distinct" is not, so it is absent here and reaches the store with all its operands.
    if (n > 2 && (name == "<" || name == "<=" || name == ">" || name == ">=" || name == "=")) {
        std::vector<Term> parts;
        for (std::size_t i = 0; i + 1 < n; ++i) parts.push_back(db_.addTerm(name, a[i], a[i + 1]));
        return db_.addAnd(parts);
    }
    return db_.addTerm(name, a);
}

// Each round of the outer loop reads the start of one formula or term. That either pushes a frame,
// when operands must follow, or yields a value, which the inner loop hands to the frame on top.
// The result is the formula and the weight annotated on it, 0 if there is none.
std::pair<Term, int> Parser1::formula() {
    enum class Kind { Connective, Predicate, Function, Ite, Quantifier, Let, Flet };
    // One construct whose closing bracket has not been read yet. args gathers the operands
    // finished so far, and "at" is kept so that an error found at the end can point to the
    // operator.
    struct Frame {
        Kind kind;
        T1 op = T1::End;
        std::string name;
        std::vector<Term> args;
        int variable = 0;            // Let, Flet: the bound variable's code.
        Term previous;               // Let, Flet: its binding outside.
        bool inBody = false;
        Token1 at;
    };
    std::vector<Frame> stack;
    // Chooses between the two grammars for the next token. A frame must set it before it asks for
    // another operand, because the operand just finished may have changed it.
    bool wantFormula = true;
    for (;;) {
        Term value;
        int weight = 0;
        bool haveValue = false;
        Token1 t = take();
        if (wantFormula) {
            if (t.kind == T1::True) { value = skipping_ ? NOTERM : db_.addTrue(); haveValue = true; }
            else if (t.kind == T1::False) { value = skipping_ ? NOTERM : db_.addFalse(); haveValue = true; }
            else if (isIdentifier(t.kind)) { value = skipping_ ? NOTERM : db_.addTerm(t.text); haveValue = true; }
            else if (t.kind == T1::Dollar) {
                Token1 v = expect(T1::Ident);
                value = binding(v, "$" + v.text);
                haveValue = true;
            } else if (t.kind == T1::LPar) {
                Token1 u = take();
                switch (u.kind) {
                case T1::Not: case T1::Implies: case T1::IfThenElse: case T1::And: case T1::Or: case T1::Xor:
                case T1::Iff:
                    stack.push_back({Kind::Connective, u.kind, "", {}, 0, NOTERM, false, u});
                    break;
                case T1::Exists: case T1::Forall:
                    for (bool first = true;; first = false) {
                        // A "(" opens either another bound variable or the body.
                        Token1 open = expect(T1::LPar);
                        // After the first bound variable a "(" is ambiguous. If no "?" follows, it
                        // belongs to the body and is put back, so that the main loop reads the
                        // body as an ordinary formula.
                        if (!first && peek().kind != T1::Question) {
                            untake(std::move(open));
                            break;
                        }
                        expect(T1::Question);
                        expect(T1::Ident);
                        Token1 s = take();
                        if (!isIdentifier(s.kind)) syntaxError(s);
                        expect(T1::RPar);
                        // A body without brackets, such as "true" or "$p", ends the list of
                        // variables here.
                        if (peek().kind != T1::LPar) break;
                    }
                    stack.push_back({Kind::Quantifier, u.kind, "", {}, 0, NOTERM, true, u});
                    // Raised only after the variables are read, and lowered again when the
                    // quantifier's frame closes.
                    ++skipping_;
                    break;
                case T1::Let: case T1::Flet: {
                    expect(T1::LPar);
                    bool let = u.kind == T1::Let;
                    expect(let ? T1::Question : T1::Dollar);
                    Token1 v = expect(T1::Ident);
                    int code = variableCode((let ? "?" : "$") + v.text);
                    stack.push_back({let ? Kind::Let : Kind::Flet, u.kind, "", {}, code, NOTERM, false, u});
                    // A let binds a term to "?x", a flet a formula to "$x". The binding is made
                    // only once that value is complete, so a ?x inside the value still means the
                    // outer one.
                    wantFormula = !let;
                    continue;
                }
                case T1::True: case T1::False: case T1::Dollar: case T1::Ident: case T1::Indexed: case T1::Arith:
                case T1::Distinct:
                    // "(p :weight {3})" is an annotated atom and "(p x)" an application. The token
                    // after the name tells them apart before any frame is pushed.
                    if (u.kind == T1::True || u.kind == T1::False || u.kind == T1::Dollar ||
                        (isIdentifier(u.kind) && peek().kind == T1::Colon)) {
                        if (u.kind == T1::Dollar) {
                            Token1 v = expect(T1::Ident);
                            value = binding(v, "$" + v.text);
                        } else if (skipping_) value = NOTERM;
                        else if (u.kind == T1::True) value = db_.addTrue();
                        else if (u.kind == T1::False) value = db_.addFalse();
                        else value = db_.addTerm(u.text);
                        weight = annotations();
                        expect(T1::RPar);
                        haveValue = true;
                    } else {
                        stack.push_back({Kind::Predicate, u.kind, u.text, {}, 0, NOTERM, false, u});
                        wantFormula = false;
                        continue;
                    }
                    break;
                default: syntaxError(u);
                }
            } else {
                syntaxError(t);
            }
        } else {
            if (t.kind == T1::Question) {
                Token1 v = expect(T1::Ident);
                value = binding(v, "?" + v.text);
                haveValue = true;
            } else if (t.kind == T1::Numeral || t.kind == T1::Rational) {
                value = skipping_ ? NOTERM : db_.addNum(t.text);
                haveValue = true;
            } else if (isIdentifier(t.kind)) {
                value = skipping_ ? NOTERM : db_.addTerm(t.text);
                haveValue = true;
            } else if (t.kind == T1::LPar) {
                Token1 u = take();
                // The condition of an ite is a formula though the ite itself is a term, so the
                // grammar switches for the first operand and back for the other two.
                if (u.kind == T1::Ite) {
                    stack.push_back({Kind::Ite, u.kind, "", {}, 0, NOTERM, false, u});
                    wantFormula = true;
                    continue;
                }
                bool base = u.kind == T1::Question || u.kind == T1::Numeral || u.kind == T1::Rational;
                if (base || (isIdentifier(u.kind) && peek().kind == T1::Colon)) {
                    if (u.kind == T1::Question) {
                        Token1 v = expect(T1::Ident);
                        value = binding(v, "?" + v.text);
                    } else if (skipping_) value = NOTERM;
                    else if (isIdentifier(u.kind)) value = db_.addTerm(u.text);
                    else value = db_.addNum(u.text);
                    // Read only to get past it: a weight on a term is not used.
                    annotations();
                    expect(T1::RPar);
                    haveValue = true;
                } else if (isIdentifier(u.kind) || u.kind == T1::Arith) {
                    stack.push_back({Kind::Function, u.kind, u.text, {}, 0, NOTERM, false, u});
                    continue;
                } else {
                    syntaxError(u);
                }
            } else {
                syntaxError(t);
            }
        }
        // One value can finish several constructs in a row. In (not (and p q)) the q completes the
        // "and", whose result completes the "not", without a new formula being started in between.
        while (haveValue) {
            if (stack.empty()) return {value, weight};
            // A reference into the stack, so it is dead after pop_back(). Each case takes what it
            // needs from the frame first.
            Frame& f = stack.back();
            haveValue = false;
            // An annotation may stand only after the last operand, so a colon ends the operand
            // list just as a bracket does.
            auto closes = [&] { return peek().kind == T1::RPar || peek().kind == T1::Colon; };
            auto close = [&] {
                int w = peek().kind == T1::Colon ? annotations() : 0;
                expect(T1::RPar);
                return w;
            };
            switch (f.kind) {
            case Kind::Connective: {
                f.args.push_back(value);
                if (!closes()) { wantFormula = true; break; }
                Token1 at = f.at;
                weight = close();
                // "not", "and" and "or" need one operand, "if_then_else" three and the rest two.
                // The check guards the fixed indices below, and it also applies inside a
                // quantifier, where nothing is built.
                std::size_t need = f.op == T1::Not ? 1 : f.op == T1::IfThenElse ? 3 : (f.op == T1::And || f.op == T1::Or) ? 1 : 2;
                if (f.args.size() < need) syntaxError(at);               // Too few operands for the connective.
                const auto& a = f.args;
                if (skipping_) value = NOTERM;
                else switch (f.op) {
                case T1::Not: value = db_.addNot(a[0]); break;
                case T1::And: value = db_.addAnd(a); break;
                case T1::Or: value = db_.addOr(a); break;
                case T1::Implies: value = db_.addImplies(a[0], a[1]); break;
                case T1::Iff: value = db_.addIff(a[0], a[1]); break;
                case T1::Xor: value = db_.addXor(a[0], a[1]); break;
                default: value = db_.addIteBool(a[0], a[1], a[2]); break;
                }
                stack.pop_back();
                haveValue = true;
                break;
            }
            case Kind::Predicate: case Kind::Function: {
                f.args.push_back(value);
                if (!closes()) { wantFormula = false; break; }
                int w = close();
                value = skipping_ ? NOTERM : applyArithmetic(f.name, f.args);
                // Weights belong to formulas, so one written on a function application is dropped.
                weight = f.kind == Kind::Predicate ? w : 0;
                stack.pop_back();
                haveValue = true;
                break;
            }
            case Kind::Ite:
                f.args.push_back(value);
                if (f.args.size() < 3) { wantFormula = false; break; }
                close();
                value = skipping_ ? NOTERM : db_.addIteTerm(f.args[0], f.args[1], f.args[2]);
                weight = 0;
                stack.pop_back();
                haveValue = true;
                break;
            case Kind::Quantifier: {
                weight = close();
                // Lowered before the value is chosen: only the outermost quantifier sees zero and
                // gets the variable, while one nested in another still yields NOTERM.
                --skipping_;
                out_ << "unknown: No quantifier admitted yet" << std::endl;
                // The formula stands for an atom about which nothing is known: a refutation of
                // the rest still refutes the benchmark, a model of it proves nothing.
                info_.incomplete = true;
                value = skipping_ ? NOTERM : db_.addVar(internalName("quantified"), sort::Bool);
                stack.pop_back();
                haveValue = true;
                break;
            }
            case Kind::Let: case Kind::Flet:
                // The frame receives two values. The first is what the variable is bound to, and
                // the bracket expected next closes the binding; the second is the body.
                if (!f.inBody) {
                    expect(T1::RPar);
                    // Saving the old binding is what makes shadowing work. In (let (?x 1) (and
                    // (let (?x 2) p) (= ?x 1))) the inner let puts 1 back, so the last ?x is 1
                    // again.
                    f.previous = bindings_[f.variable];
                    bindings_[f.variable] = value;
                    f.inBody = true;
                    wantFormula = true;
                } else {
                    expect(T1::RPar);
                    // The outer binding of the same name is visible again.
                    bindings_[f.variable] = f.previous;
                    stack.pop_back();
                    // The value and weight of the body pass on unchanged: no term stands for the
                    // let itself, as its variable was replaced while the body was read.
                    haveValue = true;
                }
                break;
            }
        }
    }
}

}  // namespace

int smtlib1_parse(std::istream& in, std::ostream& out, TermsDB& db, std::vector<Term>& formulas,
                  InfoSMTLIB& info) {
    return Parser1(in, out, db, formulas, info).run();
}

// The parser fills two parallel vectors, which are joined afterwards. Formulas read before a
// syntax or lexical error are handed over too, so the result and info.incomplete must be checked;
// if a RunEnd is thrown, formulas stays as it was.
int smtlib1_parse(std::istream& in, std::ostream& out, TermsDB& db, std::vector<WeightedFormula>& formulas,
                  InfoSMTLIB& info) {
    std::vector<Term> terms;
    std::vector<int> weights;
    int result = Parser1(in, out, db, terms, info, &weights).run();
    for (std::size_t i = 0; i < terms.size(); ++i) formulas.push_back({terms[i], weights[i]});
    return result;
}

}  // namespace sindral
