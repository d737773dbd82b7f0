// The shared answer scanner and the four answer readers built on it.

#include <limits>
#include <numeric>

#include "constraint/Solver/AnswerReaders.hpp"
#include "constraint/Solver/AnswerScanner.hpp"

namespace constraint {

namespace answer {

namespace {

// The punctuation solvers let into names, besides letters, marks and numbers.
constexpr std::u32string_view extraIdentChars = U"<>~!\\\u00B7$%&/.:;_{}[]^*\u00E7\u00A1'\u00BF?#@|";

parse::LanguageDef answerDef() {
    parse::LanguageDef def;
    def.commentStart = "";
    def.commentEnd = "";
    def.commentLine = "";
    def.nestedComments = false;
    def.identStart = parse::satisfy(isIdentChar);
    def.identLetter = parse::satisfy(isIdentChar);
    def.opStart = parse::oneOf("()");
    def.opLetter = parse::oneOf("()");
    def.reservedNames = {"sat", "unsat", "unknown"};
    def.reservedOpNames = {"=", "~", "-"};
    def.caseSensitive = true;
    return def;
}

// The decimal magnitude as a 64-bit value with its sign, or nothing when it does not fit.
std::optional<std::int64_t> fit64(bool negative, const std::string& decimal) {
    std::size_t start = decimal.find_first_not_of('0');
    std::string digits = start == std::string::npos ? "0" : decimal.substr(start);
    static const std::string maxPositive = std::to_string(std::numeric_limits<std::int64_t>::max());
    const std::string limit = negative ? "9223372036854775808" : maxPositive;
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) return std::nullopt;
    unsigned long long magnitude = std::stoull(digits);
    if (!negative) return static_cast<std::int64_t>(magnitude);
    return magnitude == (1ULL << 63) ? std::numeric_limits<std::int64_t>::min()
                                     : -static_cast<std::int64_t>(magnitude);
}

}  // namespace

bool isIdentChar(char32_t c) {
    return parse::isLetter(c) || parse::isMark(c) || parse::isNumber(c) || extraIdentChars.find(c) != std::u32string_view::npos;
}

const parse::TokenParser& lexer() {
    static const parse::TokenParser tokens(answerDef());
    return tokens;
}

parse::Parser<std::int64_t> number64(bool negative) {
    return lexer().natural.bind([negative](std::string decimal) -> parse::Parser<std::int64_t> {
        std::optional<std::int64_t> v = fit64(negative, decimal);
        if (!v) return parse::fail<std::int64_t>("a number outside the 64-bit range");
        return parse::pure(*v);
    });
}

parse::Parser<std::int64_t> smtValue() {
    const parse::TokenParser& t = lexer();
    return number64(false) | t.parens(t.reservedOp("-") >> number64(true));
}

}  // namespace answer

namespace {

namespace parse = support::parse;
using answer::lexer;

parse::Parser<Answer> word(std::string_view text, Answer a) { return lexer().reserved(text) >> parse::pure(a); }

// The answer word; the readers of outside SMT solvers also know "timeout".
parse::Parser<Answer> answerWord(bool withTimeout) {
    std::vector<parse::Parser<Answer>> words = {word("sat", Answer::Sat), word("unsat", Answer::Unsat),
                                                word("unknown", Answer::Unknown)};
    if (withTimeout) words.push_back(word("timeout", Answer::Timeout));
    return parse::choice(words);
}

parse::Parser<Decl> equation(const parse::Parser<std::string>& name, const parse::Parser<std::int64_t>& value) {
    return parse::combine([](std::string n, std::int64_t v) { return Decl(Equation{std::move(n), Value::I(v)}); },
                          name, value);
}

// The answer word and, after "sat" only, what `model` reads.
parse::Parser<Spec> answerThen(bool withTimeout, const parse::Parser<std::vector<Decl>>& model) {
    return lexer().whiteSpace >> answerWord(withTimeout).bind([model](Answer a) -> parse::Parser<Spec> {
        if (a != Answer::Sat) return parse::pure(Spec{{Decl(a)}});
        return model.map([](std::vector<Decl> entries) {
            entries.insert(entries.begin(), Decl(Answer::Sat));
            return Spec{std::move(entries)};
        });
    });
}

// The name an SMT-LIB 2 solver defines: a quoted symbol "|...|" is the name between its bars
// ("|v0|" is v0, "|a b|" is a b); any other name as the scanner reads it. Text that only
// begins like a quoted symbol (no closing bar, or name characters right after it) is read as
// before, bars and all.
parse::Parser<std::string> smtName() {
    const parse::TokenParser& t = lexer();
    parse::Parser<std::string_view> quoted = parse::matchedText(
        parse::char_(U'|') >> parse::skipMany(parse::satisfy([](char32_t c) { return c != U'|' && c != U'\\'; })) >>
        parse::char_(U'|'));
    parse::Parser<std::string> name =
        parse::attempt(quoted << parse::notFollowedBy(parse::satisfy(answer::isIdentChar)))
            .map([](std::string_view q) { return std::string(q.substr(1, q.size() - 2)); });
    return t.lexeme(name) | t.identifier;
}

const parse::Parser<Spec>& sindralGrammar() {
    static const parse::Parser<Spec> grammar = [] {
        const parse::TokenParser& t = lexer();
        parse::Parser<std::int64_t> value =
            answer::number64(false) | (t.reservedOp("-") >> answer::number64(true)) |
            (t.reserved("unknown") >> parse::pure(std::int64_t{0}));
        return answerThen(false, parse::many(t.parens(equation(t.identifier, value))));
    }();
    return grammar;
}

const parse::Parser<Spec>& z3Grammar() {
    static const parse::Parser<Spec> grammar = [] {
        const parse::TokenParser& t = lexer();
        parse::Parser<std::string> head = t.reservedOp("define-fun") >> smtName();
        parse::Parser<std::string> name = head << t.parens(parse::many(t.identifier)) << t.identifier;
        parse::Parser<Decl> entry = t.parens(equation(name, answer::smtValue()));
        parse::Parser<std::vector<Decl>> model =
            t.parens(parse::optional(t.reserved("model")) >> parse::many(entry));
        return answerThen(true, model);
    }();
    return grammar;
}

const parse::Parser<Spec>& yicesGrammar() {
    static const parse::Parser<Spec> grammar = [] {
        const parse::TokenParser& t = lexer();
        parse::Parser<Decl> item = t.parens(equation(t.reservedOp("=") >> smtName(), answer::smtValue()));
        return answerThen(true, parse::many(item));
    }();
    return grammar;
}

// numerator / denominator as the route's script wrote them.
Value fraction(std::int64_t p, std::int64_t q) { return q == 1 ? Value::I(p) : Value::R(mkRational(p, q)); }

const parse::Parser<Spec>& tarvikGrammar() {
    static const parse::Parser<Spec> grammar = [] {
        const parse::TokenParser& t = lexer();
        // A denominator is read as written: "4/2" is R 2/1, not I 2. Its sign may not be
        // negated in 64 bits (the most negative value), so it is refused with the others.
        parse::Parser<std::int64_t> numerator = answer::number64(false) | (t.reservedOp("-") >> answer::number64(true));
        parse::Parser<std::int64_t> denominator =
            (t.reservedOp("/") >> answer::number64(false).bind([](std::int64_t q) -> parse::Parser<std::int64_t> {
                if (q == 0) return parse::fail<std::int64_t>("a denominator other than 0");
                return parse::pure(q);
            })) |
            parse::pure(std::int64_t{1});
        parse::Parser<std::pair<std::int64_t, std::int64_t>> value = parse::combine(
            [](std::int64_t p, std::int64_t q) { return std::make_pair(p, q); }, numerator, denominator);
        parse::Parser<Decl> line = parse::combine(
            [](std::string n, std::pair<std::int64_t, std::int64_t> v) {
                return Decl(Equation{std::move(n), fraction(v.first, v.second)});
            },
            t.reservedOp("+") >> t.identifier << t.reservedOp("="), value);
        parse::Parser<Spec> block =
            parse::many(line).map([](std::vector<Decl> lines) {
                lines.insert(lines.begin(), Decl(Answer::Sat));
                return Spec{std::move(lines)};
            }) << parse::char_(U'-');
        // The word must stand at the very start and end there; anything else is no model.
        parse::Parser<parse::Unit> head =
            parse::attempt(parse::string("+SOLUTION:") >> parse::notFollowedBy(parse::satisfy(answer::isIdentChar)));
        return (head >> t.whiteSpace >> block) | parse::pure(Spec{{Decl(Answer::Unknown)}});
    }();
    return grammar;
}

}  // namespace

parse::Result<Spec> sindralOParser(std::string_view text) { return parse::parse(sindralGrammar(), text); }
parse::Result<Spec> z3OParser(std::string_view text) { return parse::parse(z3Grammar(), text); }
parse::Result<Spec> yicesOParser(std::string_view text) { return parse::parse(yicesGrammar(), text); }
parse::Result<Spec> tarvikOParser(std::string_view text) { return parse::parse(tarvikGrammar(), text); }

}  // namespace constraint
