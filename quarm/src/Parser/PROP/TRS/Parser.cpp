// The property reader: three text steps (comments, lines, the conjoined expression) and the
// resolution of the names of the expression against a theory.

#include "quarm/Parser/PROP/TRS/Parser.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>

#include "support/Fatal.hpp"
#include "support/ParseExpr.hpp"
#include "support/ParseToken.hpp"
#include "support/Release.hpp"
#include "support/Stack.hpp"

namespace quarm::prop {

namespace sp = support::parse;
using sp::Parser;
using sp::Unit;
using Kind = Property::Kind;

// Left to the implicit member destruction, nested argument vectors would be destroyed recursively,
// one level of calls for each level of the expression.
Property::~Property() { support::releaseChildren(args, &Property::args); }

// The vector is filled with push_back because an initializer list would copy the operand, and with
// it the whole subtree, instead of moving it.
Property Property::unary(Kind k, Property a) {
    std::vector<Property> v;
    v.push_back(std::move(a));
    return Property(k, {}, {}, std::move(v));
}
Property Property::binary(Kind k, Property l, Property r) {
    std::vector<Property> v;
    v.push_back(std::move(l));
    v.push_back(std::move(r));
    return Property(k, {}, {}, std::move(v));
}
// The name is the full operator name with its underscores, such as "_+_", since that is what the
// resolver later looks up among the theory's symbols.
Property Property::infix(std::string sym, Property l, Property r) {
    Property p = binary(Kind::INFIX, std::move(l), std::move(r));
    p.name = std::move(sym);
    return p;
}

namespace {

// Indexed by the numeric value of the kind, so the order here must follow the declaration of
// Property::Kind, and a new kind needs its name at the same place.
const char* kindName(Kind k) {
    static const char* names[] = {"TRUE", "FALSE", "NOT", "AND", "OR", "IMPLIES", "REWS", "REW",
                                  "GREQ", "GR",    "EQU", "MEM", "INFIX", "FIX", "VAR"};
    return names[static_cast<int>(k)];
}

// Decides on parentheses by kind alone, so a FIX with an empty argument list still counts as
// having fields: its name and brackets are written in any case.
bool hasFields(const Property& p) { return p.kind != Kind::TRUE && p.kind != Kind::FALSE; }

// Prefix notation, with parentheses around a nested node that has fields: the conjunction of a
// negated TRUE and FALSE is written AND (NOT TRUE) FALSE. Arguments of a FIX are passed as not
// nested, because the brackets and commas already separate them.
void write(std::string& out, const Property& p, bool nested) {
    bool paren = nested && hasFields(p);
    if (paren) out += "(";
    out += kindName(p.kind);
    switch (p.kind) {
    case Kind::TRUE:
    case Kind::FALSE: break;
    case Kind::VAR: out += " " + sp::showStringLiteral(p.name) + " " + sp::showStringLiteral(p.sort); break;
    case Kind::FIX:
        out += " " + sp::showStringLiteral(p.name) + " [";
        for (std::size_t i = 0; i < p.args.size(); ++i) {
            if (i) out += ",";
            write(out, p.args[i], false);
        }
        out += "]";
        break;
    case Kind::INFIX:
        out += " " + sp::showStringLiteral(p.name);
        [[fallthrough]];
    default:
        for (const auto& a : p.args) {
            out += " ";
            write(out, a, true);
        }
    }
    if (paren) out += ")";
}

}  // namespace

// The writer recurses once for each level of the property, hence the large stack.
std::string showProperty(const Property& p) {
    std::string out;
    support::runOnLargeStack([&] { write(out, p, false); });
    return out;
}

// ---------------------------------------------------------------------------------------------
// Step 1: comments

namespace {

// Both openers are wrapped in attempt, so that a text such as "->" or "-1", which shares its first
// character with "---", is given back whole and read as ordinary text.
const Parser<Unit>& commentOpen() {
    static const Parser<Unit> p = (sp::attempt(sp::string("***")) | sp::attempt(sp::string("---"))).map([](std::string_view) { return Unit{}; });
    return p;
}

// The text without its comments, and where each of its pieces stands in the property file, so
// that a later error can be placed in the file.
struct Uncommented {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> pieces;  // (start in text, start in the file), ascending.

    // The offset in the file of an offset of the text: within its piece, or the end of that
    // piece for the line break that stands for a comment.
    std::size_t fileOffset(std::size_t at) const {
        // The search finds the first piece that starts after the offset, and the one before it is
        // the piece wanted. With pieces (0,0) and (5,20), offset 7 maps to 20 + 2 = 22, while
        // offset 4, the inserted line break, maps to 4, the end of the first piece.
        auto it = std::upper_bound(pieces.begin(), pieces.end(), at,
                                   [](std::size_t a, const std::pair<std::size_t, std::size_t>& p) { return a < p.first; });
        if (it == pieces.begin()) return 0;
        --it;
        return it->second + (at - it->first);
    }
};

std::variant<sp::ParseError, Uncommented> removeComments(std::string_view text) {
    // A comment takes its own line break and all white space after it, including the indentation
    // of the next line and blank lines.
    Parser<Unit> comment = commentOpen() >> sp::skipMany(sp::noneOf("\n")) >> sp::newline().map([](char32_t) { return Unit{}; }) >> sp::spaces();
    // A piece runs up to the next comment opener or the end of the text. The lookahead has to
    // stand before anyChar, otherwise the opener would be swallowed as text. A piece may be empty,
    // for instance between two adjacent comments.
    Parser<std::string_view> piece = sp::matchedText(sp::skipMany(sp::notFollowedBy(commentOpen(), [](Unit) { return std::string("comment"); }) >> sp::anyChar()));
    Parser<std::vector<std::string_view>> all = combine(
        [](std::string_view first, std::vector<std::string_view> rest) {
            rest.insert(rest.begin(), first);
            return rest;
        },
        sp::optional(comment) >> piece, sp::many(comment >> piece)) << sp::eof();
    auto r = sp::parse(all, text);
    if (auto* e = std::get_if<sp::ParseError>(&r)) return *e;
    Uncommented out;
    for (std::string_view p : std::get<std::vector<std::string_view>>(r)) {
        // The comment consumed its line break, so one is put back; without it the formulas before
        // and after a comment would run together on one line. The test is on the pieces rather
        // than the text, because a first piece may be empty and still needs the break after it.
        if (!out.pieces.empty()) out.text += "\n";
        // The subtraction needs every piece to be a view into the given text, not a copy. The
        // start in the output is taken before the piece is appended.
        out.pieces.emplace_back(out.text.size(), static_cast<std::size_t>(p.data() - text.data()));
        out.text += p;
    }
    return out;
}

// Step 2: the formula lines, blank lines skipped (also a blank first one). Without any, one
// empty line at the end of the text.
std::vector<std::string_view> formulaLines(std::string_view text) {
    // The lines are views into the given text, which must outlive them; propParser also subtracts
    // their data pointers to recover offsets.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The bound is inclusive so that a start equal to the size is still handled: after a final
    // line break it gives an empty line, which is skipped. A last line without a break sets start
    // to size + 1, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.find_first_not_of(" \t") != std::string_view::npos) lines.push_back(line);
        start = end + 1;
    }
    // Taking substr at the size, instead of a default view, keeps the data pointer at the end of
    // the text, so an error on this line still has an offset there.
    if (lines.empty()) lines.push_back(text.substr(text.size()));
    return lines;
}

// The line and column of an offset of the file, counted as the reader counts them.
sp::Position filePosition(std::string_view file, std::size_t offset) {
    // Columns count decoded characters, not bytes, so a two-byte letter advances the column by
    // one. An offset inside a character is moved to the end of that character, and one past the
    // file stops at its end.
    sp::Position p;
    std::size_t i = 0;
    while (i < offset && i < file.size()) {
        std::size_t length = 0;
        char32_t c = sp::decodeUtf8(file, i, length);
        if (c == U'\n') {
            ++p.line;
            p.column = 1;
        } else if (c == U'\t') {
            // A tab moves to the next stop, with stops at columns 1, 9, 17 and so on: from column
            // 1 or 8 it leads to 9, from column 9 to 8 + 9 = 17.
            p.column = (p.column - 1) / 8 * 8 + 9;
        } else {
            ++p.column;
        }
        i += length;
    }
    p.offset = i;
    return p;
}

// Step 3: the expression grammar.
const sp::TokenParser& lexer() {
    // Built on first use and shared by every later call, so parsers may keep references to it.
    static const sp::TokenParser tokens([] {
        sp::LanguageDef def = sp::emptyDef();
        def.commentStart = "{-";
        def.commentEnd = "-}";
        def.nestedComments = true;
        auto identChar = [](char32_t c) { return sp::isLetter(c) || sp::isDigit(c) || c == U'_' || c == U'#' || c == U'\'' || c == U'*'; };
        // An identifier may contain digits and underscores but not start with them. A leading
        // digit is thus left to the number parser.
        def.identStart = sp::satisfy([](char32_t c) { return sp::isLetter(c) || c == U'#' || c == U'\'' || c == U'*'; });
        def.identLetter = sp::satisfy(identChar);
        def.reservedNames = {"true", "false"};
        return def;
    }());
    return tokens;
}

// Builds a grammar for one set of theory operators. Parentheses and argument lists contain whole
// expressions, so they are built on a forward parser that is defined only at the end; it must be
// defined before the result is run.
Parser<Property> expression(const InfixOps& ops) {
    const auto& tok = lexer();
    auto expr = std::make_shared<sp::Forward<Property>>();
    Parser<Property> e = expr->parser();

    // Numbers stay text until they are resolved: "+5" is read as "5", "-5" keeps its sign, and
    // "-0" becomes "0" so that zero has a single spelling.
    Parser<std::string> number = tok.natural | (sp::char_(U'+') >> tok.natural) |
                                 (sp::char_(U'-') >> tok.natural).map([](std::string n) { return n == "0" ? n : "-" + n; });
    Parser<std::string> head = tok.identifier | number;
    Parser<std::optional<std::string>> sort = sp::optionMaybe(tok.reservedOp(":") >> tok.identifier);
    Parser<std::optional<std::vector<Property>>> argList = sp::optionMaybe(tok.parens(tok.commaSep(e)));
    // What follows the name decides the node: a sort makes it a variable, as in x:S, and otherwise
    // it is a FIX, with no arguments when no list follows. Whether a FIX is a symbol, a numeral, a
    // predicate or a sort is settled later against the theory.
    Parser<Property> named = combine(
        [](std::string n, std::optional<std::string> s, std::optional<std::vector<Property>> as) {
            if (s) return Property::var(std::move(n), std::move(*s));
            return Property::fix(std::move(n), as ? std::move(*as) : std::vector<Property>{});
        },
        head, sort, argList);
    Parser<Property> term = tok.parens(e) | (tok.reserved("true") >> sp::pure(Property::leaf(Kind::TRUE))) |
                            (tok.reserved("false") >> sp::pure(Property::leaf(Kind::FALSE))) | named;

    using Op = sp::Operator<Property>;
    auto bin = [&tok](std::string_view text, auto make) { return sp::infix<Property>(tok.reservedOp(text), make, sp::Assoc::Left); };
    auto node = [](Kind k) { return [k](Property l, Property r) { return Property::binary(k, std::move(l), std::move(r)); }; };

    std::vector<Op> theory;
    InfixOps ordered;
    // The juxtaposition operator "__" has an empty token, which can match without reading
    // anything. It goes behind the other operators of the theory so that they are tried first; the
    // order among those others is kept.
    std::copy_if(ops.begin(), ops.end(), std::back_inserter(ordered), [](const auto& p) { return !(p.first.empty() && p.second == "__"); });
    std::copy_if(ops.begin(), ops.end(), std::back_inserter(ordered), [](const auto& p) { return p.first.empty() && p.second == "__"; });
    for (const auto& [token, name] : ordered)
        theory.push_back(bin(token, [name](Property l, Property r) { return Property::infix(name, std::move(l), std::move(r)); }));

    sp::OperatorTable<Property> table = {
        {bin("::", node(Kind::MEM))},
        theory,
        {bin("-", [](Property l, Property r) { return Property::infix("_-_", std::move(l), std::move(r)); }),
         bin("+", [](Property l, Property r) { return Property::infix("_+_", std::move(l), std::move(r)); })},
        {bin("->*", node(Kind::REWS)), bin("->", node(Kind::REW)), bin(">=", node(Kind::GREQ)), bin(">", node(Kind::GR)),
         bin("=", node(Kind::EQU))},
        {bin("=>", node(Kind::IMPLIES)), bin("<=>", [](Property l, Property r) {
             Property lr = Property::binary(Kind::IMPLIES, l, r);
             return Property::binary(Kind::AND, std::move(lr), Property::binary(Kind::IMPLIES, std::move(r), std::move(l)));
         })},
        {bin("\\/", node(Kind::OR)), bin("/\\", node(Kind::AND))},
        {sp::prefix<Property>(tok.reservedOp("~"), [](Property p) { return Property::unary(Kind::NOT, std::move(p)); })},
    };
    // The theory's row sits at index 1, after the "::" row, and is dropped when the theory adds no
    // operators. A row inserted ahead of it would have to change this index.
    if (theory.empty()) table.erase(table.begin() + 1);
    expr->define(sp::buildExpressionParser(table, term));
    // The Forward lives as long as the parser that holds it.
    return sp::Parser<Property>([expr, p = tok.whiteSpace >> e << sp::eof()](sp::StateBase& s) { return p.runBase(s); });
}

}  // namespace

// Reads the file as the conjunction of its formula lines. Each line is wrapped in parentheses,
// because a line may hold operators as loose as the joining conjunction or looser, such as \/ and
// ~.
std::variant<sp::ParseError, Property> propParser(const InfixOps& ops, std::string_view text) {
    auto cleaned = removeComments(text);
    if (auto* e = std::get_if<sp::ParseError>(&cleaned)) return *e;
    // The lines point into this text, so it has to stay alive until the error handling below has
    // computed its offsets.
    const Uncommented& uncommented = std::get<Uncommented>(cleaned);
    const std::vector<std::string_view> lines = formulaLines(uncommented.text);
    std::string joined;
    std::vector<std::size_t> starts;  // Where each formula line begins in the joined text.
    for (std::string_view line : lines) {
        if (!joined.empty()) joined += " /\\\n";
        joined += "(";
        // Recorded after the added parenthesis, so it is the offset of the line's first character.
        // For a first line "a = b" and any second one, the starts are 1 and 12: seven characters
        // for "(a = b)", four for the conjunction and its line break, one for the next
        // parenthesis.
        starts.push_back(joined.size());
        joined += line;
        joined += ")";
    }
    auto r = sp::parse(expression(ops), joined);
    if (auto* e = std::get_if<sp::ParseError>(&r)) {
        // The error is placed in the file. The parentheses and conjunctions of the joined text
        // are not the file's: an error met there is met where its line ends, and what was found
        // there is that end, of the line or of the whole property.
        sp::ParseError error = std::move(*e);
        const std::size_t at = error.position.offset;
        std::size_t i = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin());
        i = i == 0 ? 0 : i - 1;
        const std::size_t lineStart = static_cast<std::size_t>(lines[i].data() - uncommented.text.data());
        const bool inLine = at >= starts[i] && at < starts[i] + lines[i].size();
        // A ")" of the line that closes no "(" of it closes the group around the line, and the
        // reading fails only after it: that ")" is the one found.
        std::optional<std::size_t> stray;
        if (!inLine && at >= starts[i]) {
            // The depth starts at 1 for the parenthesis added around the line. The line "a) = b"
            // is joined as "(a) = b)", which reads well up to the added closing parenthesis; the
            // scan reaches depth 0 at index 1 and reports that one instead.
            std::size_t depth = 1;
            for (std::size_t k = 0; k < lines[i].size() && !stray; ++k) {
                if (lines[i][k] == '(') ++depth;
                if (lines[i][k] == ')' && --depth == 0) stray = k;
            }
        }
        if (stray) {
            error.position = filePosition(text, uncommented.fileOffset(lineStart + *stray));
            // The parser's own messages describe the later place where reading failed, so they are
            // replaced as a whole.
            error.messages = {{sp::MessageKind::SysUnexpect, "\")\""}, {sp::MessageKind::Message, "it closes no parenthesis of its line"}};
            return error;
        }
        // Three cases: inside the line the distance from its start is kept, before it the line's
        // start is used, and beyond it the line's end. This gives an offset in the uncommented
        // text, which fileOffset then carries over to the file.
        const std::size_t textOffset = lineStart + (inLine ? at - starts[i] : at < starts[i] ? 0 : lines[i].size());
        error.position = filePosition(text, uncommented.fileOffset(textOffset));
        if (!inLine && at >= starts[i]) {
            const bool last = i + 1 == lines.size();
            bool replaced = false;
            std::vector<sp::ErrorMessage> messages;
            for (auto& m : error.messages) {
                if (m.kind == sp::MessageKind::SysUnexpect) {
                    // There may be several system messages on what was found, all about the joined
                    // text. The first is reworded and the others are dropped, while messages on
                    // what was expected are kept.
                    if (replaced) continue;
                    m.text = last ? "" : "end of line";
                    replaced = true;
                }
                messages.push_back(std::move(m));
            }
            // Holds when the only line is the empty one that formulaLines supplies, and also for a
            // line with just a carriage return, which formulaLines does not count as blank.
            if (lines.size() == 1 && lines[0].find_first_not_of(" \t\r\n") == std::string_view::npos)
                messages.push_back({sp::MessageKind::Message, "the property holds no formula"});
            error.messages = std::move(messages);
        }
        return error;
    }
    return std::get<Property>(std::move(r));
}

// ---------------------------------------------------------------------------------------------
// Resolution against a theory

InfixOps theoryInfixOps(const trs::MaudeSystem& theory) {
    // These operators have fixed rows in the expression grammar, so listing them again would give
    // them a second precedence. "_+_" and "_-_" still become INFIX nodes under these names and are
    // looked up in the theory like the rest.
    static const std::set<std::string> excluded = {"_+_", "_->*_", "_->_", "_-_", "_=_", "_>=_", "_>_"};
    InfixOps out;
    for (const auto& f : trs::getTRSSymbols(theory)) {
        std::string n = trs::getName(f);
        // The token is the name without its outer underscores: "_and_" gives "and", and "__" gives
        // an empty token. The length test keeps out a single "_", whose first and last character
        // are the same.
        if (n.size() >= 2 && n.front() == '_' && n.back() == '_' && !excluded.count(n)) out.emplace_back(n.substr(1, n.size() - 2), n);
    }
    return out;
}

namespace {

constexpr std::string_view moduleName = "Parser.PROP.TRS.Parser";
using T = trs::MaudeTerm;
using F = PropFormula;

// Turns a parsed property into a formula. The tables must be filled first, and vars needs the
// result of collect and the sorts; after that, formula handles the logical levels and hands the
// operands of relations to term. Names that do not resolve end in support::fatal, not in a parse
// error.
struct Resolver {
    std::vector<trs::MaudeSymbol> symbols;                       // Ascending identifier.
    // The values are indices into symbols.
    std::map<std::string, std::size_t> symbolByName;             // First in identifier order.
    std::vector<trs::Sort> sorts;                                // Ascending id.
    // Keyed by name and sort together, so x:S and x:T are two different variables.
    std::map<std::pair<std::string, std::string>, trs::MaudeVariable> vars;

    const trs::Sort& sortNamed(const std::string& name) const {
        for (const auto& s : sorts)
            if (s.tname == name) return s;
        support::fatal(moduleName, "Sort " + name + " does not exists in the signature of the input specification.");
    }

    // The set merges repeated uses, so a variable written several times gets one entry and later
    // one identifier.
    void collect(const Property& p, std::set<std::pair<std::string, std::string>>& out) const {
        if (p.kind == Kind::VAR) out.emplace(p.name, p.sort);
        for (const auto& a : p.args) collect(a, out);
    }

    T term(const Property& p) const {
        switch (p.kind) {
        // Relies on collect having visited the same property, since at throws for a pair that was
        // not entered.
        case Kind::VAR: return T::V(vars.at({p.name, p.sort}));
        case Kind::FIX: return apply(p.name, p.args);
        case Kind::INFIX: return apply(p.name, p.args);
        default: support::fatal(moduleName, "Expression " + showProperty(p) + " is not a term.");
        }
    }

    // Arguments are resolved before the name, so a problem deep inside a term is reported ahead of
    // one at its head. The theory's symbols come before numerals: a theory that declares a symbol
    // named 0 gets that symbol, not the integer.
    T apply(const std::string& name, const std::vector<Property>& args) const {
        std::vector<T> ts;
        ts.reserve(args.size());
        for (const auto& a : args) ts.push_back(term(a));
        auto it = symbolByName.find(name);
        if (it != symbolByName.end()) {
            const auto& f = symbols[it->second];
            // The arguments are moved only when the arity fits, because the message below still
            // prints them.
            if (trs::getFArity(f) == static_cast<std::int64_t>(ts.size())) return T::F(f, std::move(ts));
            std::string text = name;
            if (!ts.empty()) {
                text += "(";
                for (std::size_t i = 0; i < ts.size(); ++i) text += (i ? "," : "") + support::render(pPrint(ts[i]));
                text += ")";
            }
            support::fatal(moduleName, "Term " + text + " has a wrong number of arguments.");
        }
        std::int64_t v = 0;
        std::string_view digits = name;
        bool numeral = !digits.empty();
        if (numeral && digits.front() == '-') digits.remove_prefix(1);
        numeral = numeral && !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (numeral) {
            // The whole name is passed, as from_chars reads the minus sign itself; the stripped
            // digits served just to check the form. The range is that of 64-bit signed integers,
            // so 9223372036854775808 is rejected while -9223372036854775808 is accepted.
            auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
            if (ec == std::errc() && ptr == name.data() + name.size()) return T::IN(v);
            support::fatal(moduleName, "Number " + name + " is out of range.");
        }
        support::fatal(moduleName, "Symbol " + sp::showStringLiteral(name) + " does not belong to the signature of the input specification.");
    }

    // Connectives recurse here, while both sides of a relation must be terms. This is why true is
    // accepted as a formula but refused as an operand of "=", and a variable is accepted only
    // inside a term.
    F formula(const Property& p) const {
        const auto& a = p.args;
        switch (p.kind) {
        case Kind::TRUE: return F::FTrue();
        case Kind::FALSE: return F::FFalse();
        case Kind::NOT: return F::FNot(formula(a[0]));
        case Kind::AND: return F::And(formula(a[0]), formula(a[1]));
        case Kind::OR: return F::Or(formula(a[0]), formula(a[1]));
        case Kind::IMPLIES: return F::Implies(formula(a[0]), formula(a[1]));
        case Kind::REWS: return F::RewriteStar(term(a[0]), term(a[1]));
        case Kind::REW: return F::Rewrite(term(a[0]), term(a[1]));
        case Kind::GREQ: return F::GreaterEq(term(a[0]), term(a[1]));
        case Kind::GR: return F::Greater(term(a[0]), term(a[1]));
        case Kind::EQU: return F::Equal(term(a[0]), term(a[1]));
        case Kind::MEM: {
            // The parser has no syntax of its own for sorts: the right side of "::" arrives as a
            // bare name, that is a FIX without arguments, and is looked up among the sorts rather
            // than the symbols.
            if (a[1].kind != Kind::FIX || !a[1].args.empty())
                support::fatal(moduleName, "Expression " + showProperty(a[1]) + " is not a sort.");
            T t = term(a[0]);
            return F::Member(std::move(t), sortNamed(a[1].name));
        }
        case Kind::INFIX:
        // At this level an application is an atom. It goes through apply, so its name and arity
        // are checked just as for a term.
        case Kind::FIX: return F::Pred(apply(p.name, a));
        case Kind::VAR:
        default: support::fatal(moduleName, "Variable " + sp::showStringLiteral(p.name) + " not allowed at formula level.");
        }
    }
};

}  // namespace

// Syntax errors are returned to the caller, whereas names, sorts and arities that do not fit the
// theory end in support::fatal.
std::variant<sp::ParseError, PropFormula> propToFormula(const trs::MaudeSystem& theory, std::string_view text) {
    auto parsed = propParser(theoryInfixOps(theory), text);
    if (auto* e = std::get_if<sp::ParseError>(&parsed)) return *e;
    const Property& p = std::get<Property>(parsed);

    Resolver r;
    for (const auto& f : trs::getTRSSymbols(theory)) {
        // The index is the size before the push below, so these two statements must keep their
        // order. emplace leaves an existing entry alone, and an overloaded name therefore keeps
        // its first symbol.
        r.symbolByName.emplace(trs::getName(f), r.symbols.size());
        r.symbols.push_back(f);
    }
    r.sorts.assign(trs::getOSSorts(theory).begin(), trs::getOSSorts(theory).end());
    std::optional<PropFormula> out;
    // collect and formula both recurse with the depth of the property. The result is passed out
    // through the optional.
    support::runOnLargeStack([&] {
        std::set<std::pair<std::string, std::string>> written;
        r.collect(p, written);
        const auto& theoryVars = trs::getTRSVariables(theory);
        // Identifiers continue after the theory's greatest one so that no property variable
        // coincides with a rule variable. If that is 4, the variables x:S and y:S get 5 and 6, in
        // the order of the set and not of their appearance.
        std::int64_t next = theoryVars.empty() ? 0 : trs::getId(*theoryVars.rbegin()) + 1;
        for (const auto& [name, sortName] : written)
            r.vars.emplace(std::make_pair(name, sortName), trs::MaudeVariable{trs::IdVTRS{next++, name}, r.sortNamed(sortName)});
        out = r.formula(p);
    });
    return std::move(*out);
}

// Parses first, so that a malformed property returns before any interpretation is prepared. The
// domain tables then feed the interpretations of functions and predicates, and all of it is handed
// to the initial constraint.
std::variant<sp::ParseError, CCodeGenConstraint> propParserTransform(const Mau<Theory>& problem, const Interpretation& settings,
                                                                    std::string_view text, const std::vector<Axiom>& axioms) {
    const Theory& theory = getSystem(problem);
    auto formula = propToFormula(theory, text);
    if (auto* e = std::get_if<sp::ParseError>(&formula)) return *e;

    const auto& sorts = trs::getOSSorts(theory);
    SortDomainTable sortDomain = sortDomainTable(settings, sorts);
    ConvexDomainMap<PCodeLang> convexDomain = convexDomainMap<PCodeLang>(sortDomain, sorts, settings.predSymbols);
    std::set<GenSymbol> preds = predicateSymbols(theory), funs;
    // Predicates are taken out here because they get their interpretation from polyIntPred, with
    // relation types, and not from polyIntSig.
    for (const auto& f : functionSymbols(theory))
        if (!preds.count(f)) funs.insert(f);
    auto polyIntF = polyIntSig<PCodeLang>(sortDomain, settings, funs);
    // The lookup is put off until the value is asked for, so a setting without this relation fails
    // only if the relation is used. The inner function holds its own copy of the settings, as it
    // may run after this call has returned.
    auto relation = [&settings](Relation r, const char* text) {
        return support::Lazy<RelationType>([settings, r, text] {
            auto t = relationTypeOf(settings, r);
            if (!t) support::fatal("Solver.Solve", std::string("Relation (") + text + ") not found.");
            return *t;
        });
    };
    auto tops = trs::getOSTopSorts(theory);
    auto polyIntP = polyIntPred<PCodeLang>(relation(Relation::Arrow, "->R"), relation(Relation::ArrowStar, "->R*"), sortDomain,
                                           std::vector<trs::Sort>(tops.begin(), tops.end()), settings, preds);
    // The tables are moved only here, after both interpretations have been built from sortDomain.
    return initConstraint(theory, {std::get<PropFormula>(std::move(formula))}, settings, std::move(sortDomain), std::move(convexDomain),
                          std::move(polyIntF), std::move(polyIntP), axioms);
}

}  // namespace quarm::prop
