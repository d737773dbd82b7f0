// Every row of the reference table of parse-error messages: the row's grammar is read by a small
// interpreter of its notation, run on the row's input, and the rendered error is compared
// character for character.

#include <gtest/gtest.h>


#include "GoldenTable.hpp"
#include "support/Parse.hpp"
#include "support/ParseToken.hpp"

namespace {

using namespace support::parse;

using P = Parser<std::string>;  // Every parser of the notation yields its value shown as text.

// The notation: application by juxtaposition, then ">>" (left), then "<|>", then "<?>".
class GrammarReader {
public:
    // The definition is filled in first and the token parser built from it last, which is why
    // tokens_ is an optional: built in the initialiser list, it would see an empty definition.
    // text_ is only a view, so the grammar string must outlive the reader.
    explicit GrammarReader(std::string_view text) : text_(text) {
        def_.identStart = letter();
        def_.identLetter = alphaNum() | char_(U'_');
        def_.opLetter = oneOf(":!#$%&*+./<=>?@\\^|-~");
        def_.opStart = def_.opLetter;
        def_.reservedNames = {"if", "then", "else", "let", "in"};
        tokens_.emplace(def_);
    }

    // One level of precedence per method, each calling the next tighter one: labelled,
    // alternatives, sequence, application. Anything left over, such as a stray ")", throws instead
    // of being dropped. i_ only moves forward, so a reader serves for one read.
    P read() {
        P p = labelled();
        skip();
        if (i_ != text_.size()) throw std::runtime_error("trailing text in grammar at " + std::to_string(i_));
        return p;
    }

private:
    // A parenthesised group fills parser; a literal or a bare name fills only text. A name carries
    // a leading "@", which application() strips before looking it up.
    struct Arg {
        std::optional<P> parser;
        std::string text;  // String, character or number literal.
    };

    void skip() {
        while (i_ < text_.size() && text_[i_] == ' ') ++i_;
    }
    // Spaces are skipped even when op does not follow. That does no harm, since they mean nothing
    // between tokens.
    bool accept(std::string_view op) {
        skip();
        if (text_.substr(i_).starts_with(op)) {
            i_ += op.size();
            return true;
        }
        return false;
    }

    // Labels bind loosest: in a <|> b <?> "x" the label covers both alternatives. Several labels
    // in a row wrap one another from left to right.
    P labelled() {
        P p = alternatives();
        while (accept("<?>")) p = p.label(literal('"'));
        return p;
    }
    P alternatives() {
        P p = sequence();
        while (accept("<|>")) p = p | sequence();
        return p;
    }
    // Builds to the left, so a >> b >> c becomes (a >> b) >> c.
    P sequence() {
        P p = application();
        while (accept(">>")) p = p >> application();
        return p;
    }

    // Decodes \n and \t; after a backslash any other character stands for itself, which covers
    // quotes and backslashes.
    std::string literal(char quote) {
        skip();
        if (text_[i_] != quote) throw std::runtime_error("literal expected");
        std::string out;
        for (++i_; text_[i_] != quote; ++i_) {
            if (text_[i_] == '\\') {
                // Stepping past the backslash here keeps an escaped quote from ending the loop:
                // "a\"b" yields a"b.
                char c = text_[++i_];
                out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            } else {
                out += text_[i_];
            }
        }
        ++i_;
        return out;
    }

    // Returns nullopt, having passed only spaces, where no operand can start: at the end of the
    // text, at an operator or at a closing parenthesis.
    std::optional<Arg> atom() {
        skip();
        if (i_ >= text_.size()) return std::nullopt;
        char c = text_[i_];
        if (c == '(') {
            ++i_;
            // Starting again from the loosest level lets a group hold any expression, labels
            // included.
            P p = labelled();
            if (!accept(")")) throw std::runtime_error("missing )");
            return Arg{p, ""};
        }
        if (c == '"' || c == '\'') return Arg{std::nullopt, literal(c)};
        if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t start = i_;
            while (i_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i_]))) ++i_;
            return Arg{std::nullopt, std::string(text_.substr(start, i_ - start))};
        }
        if (std::isalpha(static_cast<unsigned char>(c))) {
            std::size_t start = i_;
            while (i_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[i_])) || text_[i_] == '\''))
                ++i_;
            std::string name(text_.substr(start, i_ - start));
            return Arg{std::nullopt, "@" + name};
        }
        return std::nullopt;
    }

    // Arguments are drawn on demand: apply() calls arg once for each one its combinator takes, so
    // "between" pulls three atoms and "digit" none. A parenthesised head is already complete and
    // takes no arguments.
    P application() {
        std::optional<Arg> head = atom();
        if (!head) throw std::runtime_error("operand expected at " + std::to_string(i_));
        if (head->parser) return *head->parser;
        std::string name = head->text.substr(1);
        auto arg = [&]() -> Arg {
            std::optional<Arg> a = atom();
            if (!a) throw std::runtime_error("argument expected for " + name);
            // A bare name in argument position gets no arguments of its own. "many digit" works,
            // but "many char 'a'" throws and has to be written "many (char 'a')".
            if (!a->parser && a->text.starts_with("@")) return Arg{apply(a->text.substr(1)), ""};
            return *a;
        };
        return apply(name, arg);
    }

    // next is null when the name stands as an argument itself; a combinator that then asks for an
    // argument throws.
    P apply(const std::string& name, const std::function<Arg()>& next = nullptr) {
        auto parser = [&]() -> P {
            if (!next) throw std::runtime_error(name + " needs arguments");
            return *next().parser;
        };
        auto text = [&]() -> std::string {
            if (!next) throw std::runtime_error(name + " needs arguments");
            return next().text;
        };
        auto ch = [](char32_t c) { return showCharLiteral(c); };
        auto str = [](std::string_view s) { return showStringLiteral(s); };
        auto unit = [](Unit) { return std::string("()"); };
        // Each item is followed by a comma, so two items show as "[x,y,]".
        auto list = [](const std::vector<std::string>& xs) {
            std::string out = "[";
            for (const auto& x : xs) out += x + ",";
            return out + "]";
        };
        const TokenParser& tok = *tokens_;
        // The cast keeps a byte above 127 from becoming a huge code point where char is signed.
        if (name == "char") return char_(static_cast<unsigned char>(text()[0])).map(ch);
        if (name == "string") return string(text()).map(str);
        if (name == "digit") return digit().map(ch);
        if (name == "letter") return letter().map(ch);
        if (name == "alphaNum") return alphaNum().map(ch);
        if (name == "space") return space().map(ch);
        if (name == "spaces") return spaces().map(unit);
        if (name == "newline") return newline().map(ch);
        if (name == "anyChar") return anyChar().map(ch);
        if (name == "oneOf") return oneOf(text()).map(ch);
        if (name == "noneOf") return noneOf(text()).map(ch);
        if (name == "eof") return eof().map(unit);
        if (name == "try") return attempt(parser());
        if (name == "many") return many(parser()).map(list);
        if (name == "many1") return many1(parser()).map(list);
        if (name == "skipMany") return skipMany(parser()).map(unit);
        if (name == "skipMany1") return skipMany1(parser()).map(unit);
        if (name == "optional") return optional(parser()).map(unit);
        if (name == "notFollowedBy") {
            // The notation's results are already shown texts; a character shows as itself.
            return notFollowedBy(parser(), [](const std::string& shown) { return shown; }).map(unit);
        }
        // Each call of parser() reads the next atom, and C++ leaves the order in which function
        // arguments are evaluated open. Separate statements keep the atoms in the order written;
        // the same holds for "between", "count" and "manyTill" below.
        if (name == "sepBy1") {
            P p = parser();
            P sep = parser();
            return sepBy1(p, sep).map(list);
        }
        if (name == "between") {
            P open = parser();
            P close = parser();
            P p = parser();
            return between(open, close, p);
        }
        if (name == "count") {
            std::size_t n = std::stoul(text());
            return count(n, parser()).map(list);
        }
        if (name == "manyTill") {
            P p = parser();
            P end = parser();
            return manyTill(p, end).map(list);
        }
        if (name == "fail") return fail<std::string>(text());
        if (name == "unexpected") return unexpected<std::string>(text());
        if (name == "zero") return zero<std::string>();
        if (name == "ws") return tok.whiteSpace.map(unit);
        if (name == "lexeme") return tok.lexeme(parser());
        if (name == "symbol") return tok.symbol(text()).map(str);
        if (name == "comma") return tok.comma.map(str);
        if (name == "identLetter") return def_.identLetter.map(ch);
        if (name == "opLetter") return def_.opLetter.map(ch);
        if (name == "identifier") return tok.identifier.map(str);
        if (name == "keyword") return tok.reserved(text()).map(unit);
        if (name == "operator") return tok.reservedOp(text()).map(unit);
        throw std::runtime_error("unknown combinator " + name);
    }

    std::string_view text_;
    // Offset of the next unread byte of text_.
    std::size_t i_ = 0;
    LanguageDef def_;
    std::optional<TokenParser> tokens_;
};

struct Row {
    std::string id, grammar, input, message;
};

std::vector<Row> readRows() {
    std::vector<Row> rows;
    for (const auto& fields : golden::readTable("parse.tsv").rows) {
        if (fields.size() != 4) throw std::runtime_error("malformed row: " + fields[0]);
        // The grammar column stays as it is in the table because literal() decodes its escapes;
        // decoding it here as well would do so twice.
        rows.push_back(Row{fields[0], fields[1], golden::unescape(fields[2]), golden::unescape(fields[3])});
    }
    return rows;
}

TEST(ParseGolden, EveryReferenceRowRendersTheSameError) {
    std::vector<Row> rows = readRows();
    // Without this an empty table would pass without testing anything.
    ASSERT_FALSE(rows.empty());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id + ": " + row.grammar);
        // The reader is a temporary that is gone before p runs, so the parsers it builds must not
        // refer back to it.
        P p = GrammarReader(row.grammar).read();
        Result<std::string> r = parse(p, row.input);
        // A row that parses ends the whole test, since there is no error left to read. A wrong
        // message is only recorded, and the loop goes on to the next row.
        ASSERT_EQ(r.index(), 0u) << "succeeded with " << std::get<1>(r);
        EXPECT_EQ(std::get<0>(r).show(), row.message);
    }
}

}  // namespace
