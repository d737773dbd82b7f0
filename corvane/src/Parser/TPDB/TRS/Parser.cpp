#include "corvane/Parser/TPDB/TRS/Parser.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>

#include "corvane/Parser/TPDB/TRS/Scanner.hpp"
#include "support/ParseToken.hpp"

namespace corvane::tpdb {

namespace sp = support::parse;
using sp::Parser;

namespace {

template <class T>
Parser<T> value(T v) {
    return sp::pure(std::move(v));
}

// A natural number of the scanner as a machine integer; one too large for it is refused where
// it was written.
Parser<std::int64_t> smallNatural() {
    const auto& tok = scanner();
    return tok.natural.bind([](std::string digits) -> Parser<std::int64_t> {
        errno = 0;
        char* end = nullptr;
        long long v = std::strtoll(digits.c_str(), &end, 10);
        if (errno == ERANGE || *end != '\0') return sp::fail<std::int64_t>("number too large: " + digits);
        return value<std::int64_t>(v);
    });
}

// The "|" that begins a rule's conditions is a token of its own: a "|" that a name character
// follows begins a name instead (the longest token), as "x->y" is one name. So "|g|(a) -> b"
// after a rule is a rule of the name "|g|", never the condition "g|(a) -> b".
Parser<sp::Unit> conditionBar() {
    const auto& tok = scanner();
    Parser<char32_t> continues = sp::satisfy(isIdentChar) | tok.definition().opLetter;
    return tok.lexeme(sp::attempt(sp::string("|") >> sp::notFollowedBy(continues).label("end of \"|\"")))
        .label("\"|\"");
}

// The name at the current place, as the token rules read it (possibly empty).
std::string_view nameAt(const sp::StateBase& s) {
    std::string_view rest = s.input.substr(s.pos.offset);
    std::size_t end = 0;
    while (end < rest.size()) {
        std::size_t length = 0;
        char32_t c = sp::decodeUtf8(rest, end, length);
        if (!isIdentChar(c)) break;
        end += length;
    }
    return rest.substr(0, end);
}

sp::Reply<sp::Unit> nothingRead(const sp::StateBase& s) {
    return sp::detail::succeed(sp::Unit{}, false, sp::detail::unknownAt(s.pos));
}

// A refusal of the text at the current place: "unexpected" what is found, then the message.
// Reported as a consuming failure, so that the expectations of the alternatives tried before do
// not join the message; the position stays where the text begins.
sp::Reply<sp::Unit> refusedAt(sp::StateBase& s, const std::string& found, const std::string& message) {
    sp::ErrorStore& st = s.errors;
    return sp::detail::failure<sp::Unit>(true, sp::Error{s.pos, st.join(st.unexpect(found, false), st.message(message, false))});
}

// Where a rule's conditions may begin, a name such as "|x" reads both as that name beginning the
// next rule and as "| x", the first condition of this rule, as the token rules of old read it.
// Such a name is refused there, at its place, unless it also ends in "|" ("|g|", "||", "|-|"):
// a name closed by a bar is one name, and no condition's first name is read out of it.
Parser<sp::Unit> noGluedBar() {
    return Parser<sp::Unit>([](sp::StateBase& s) -> sp::Reply<sp::Unit> {
        std::string_view name = nameAt(s);
        if (name.size() < 2 || name.front() != '|' || name.back() == '|') return nothingRead(s);
        std::string shown = sp::showStringLiteral(name);
        return refusedAt(s, "name " + shown + " after a rule",
                         shown + " may be a name that begins a rule or \"|\" and a condition that begins with " +
                             sp::showStringLiteral(name.substr(1)) +
                             ": put a blank after \"|\" for a condition, or give the rule a section of its own");
    });
}

// A section head that is a keyword in other letters ("rules", "Var") heads a section of another
// word, which is skipped unread: the rules or variables it holds would be lost without a word.
// Keywords are upper case, so such a head is refused at its place.
Parser<sp::Unit> noKeywordInOtherCase() {
    return Parser<sp::Unit>([](sp::StateBase& s) -> sp::Reply<sp::Unit> {
        std::string_view name = nameAt(s);
        std::string upper(name);
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        static const std::set<std::string> heads{"VAR",   "THEORY", "RULES",  "STRATEGY", "CHECK-TERMINATION",
                                                 "PAIRS", "QPAIRS", "UNHRULES", "EQUATIONS"};
        if (upper == name || !heads.contains(upper)) return nothingRead(s);
        return refusedAt(s, "section head " + sp::showStringLiteral(name),
                         "keywords are upper case (" + sp::showStringLiteral(upper) +
                             "); a section of another head word would be skipped unread");
    });
}

struct Grammar {
    sp::Forward<Term> termRule;
    sp::Forward<AnyContent> contentRule;
    sp::Forward<sp::Unit> commentRule;
    Parser<Spec> spec;

    Grammar() {
        const auto& tok = scanner();
        Parser<std::string> ident = tok.identifier;
        auto keyword = [&](std::string_view w) { return tok.reserved(w); };
        auto op = [&](std::string_view o) { return tok.reservedOp(o); };

        Parser<Term> term = termRule;
        Parser<std::vector<Term>> arguments = tok.parens(sp::sepEndBy(term, tok.comma));
        termRule.define(sp::combine([](std::string name, std::vector<Term> args) { return Term{std::move(name), std::move(args)}; },
                                    ident, sp::option(std::vector<Term>{}, arguments)));

        Parser<CondKind> condOp = (op("->") >> value(CondKind::Reach)) | (op("-><-") >> value(CondKind::Join));
        Parser<Cond> cond = sp::combine([](Term l, CondKind k, Term r) { return Cond{k, std::move(l), std::move(r)}; },
                                        term, condOp, term);
        Parser<SimpleRuleKind> ruleOp =
            (op("->") >> value(SimpleRuleKind::Arrow)) | (op("->=") >> value(SimpleRuleKind::ArrowEq));
        Parser<std::vector<Cond>> conditions =
            (conditionBar() >> sp::sepEndBy(cond, tok.comma)) | (noGluedBar() >> value(std::vector<Cond>{}));
        Parser<Rule> rule = sp::combine(
            [](Term l, SimpleRuleKind k, Term r, std::vector<Cond> cs) {
                return Rule{SimpleRule{k, std::move(l), std::move(r)}, std::move(cs)};
            },
            term, ruleOp, term, conditions);
        Parser<std::vector<Rule>> rules = sp::many(rule);

        using ContextEntry = std::pair<std::string, std::vector<std::int64_t>>;
        Parser<ContextEntry> contextEntry = tok.parens(sp::combine(
            [](std::string f, std::vector<std::int64_t> ps) { return ContextEntry{std::move(f), std::move(ps)}; }, ident,
            sp::many(smallNatural())));
        Parser<Strategy> strategy =
            (keyword("INNERMOST") >> value(Strategy{Strategy::Kind::InnerMost, {}})) |
            (keyword("OUTERMOST") >> value(Strategy{Strategy::Kind::OuterMost, {}})) |
            (keyword("CONTEXTSENSITIVE") >> sp::many(contextEntry).map([](std::vector<ContextEntry> es) {
                 return Strategy{Strategy::Kind::Context, std::move(es)};
             }));

        Parser<TheoryDecl> theoryEntry = tok.parens(
            sp::many1(ident).label("theory name").map([](std::vector<std::string> names) -> TheoryDecl {
                std::string theory = std::move(names.front());
                names.erase(names.begin());
                return TNamed{std::move(theory), std::move(names)};
            }));

        Parser<AnyContent> content = contentRule;
        contentRule.define(
            ident.map([](std::string s) { return AnyContent{AnyContent::Kind::AnyI, std::move(s), {}}; }) |
            tok.stringLiteral.map([](std::string s) { return AnyContent{AnyContent::Kind::AnyS, std::move(s), {}}; }) |
            tok.parens(sp::many(content)).map([](std::vector<AnyContent> cs) {
                return AnyContent{AnyContent::Kind::AnyA, "", std::move(cs)};
            }));

        // A comment is free text in which parentheses balance; a string literal in it is one
        // token, so a parenthesis inside quotes neither opens nor closes anything. It is kept
        // whole, its trailing white space dropped.
        Parser<sp::Unit> comment = commentRule;
        Parser<sp::Unit> commentPiece =
            sp::skipMany1(sp::satisfy([](char32_t c) { return c != U'(' && c != U')' && c != U'"'; })) |
            (tok.stringLiteral >> value(sp::Unit{})).label("") |
            (sp::char_(U'(') >> comment >> sp::char_(U')') >> value(sp::Unit{}));
        commentRule.define(sp::skipMany(commentPiece));
        Parser<std::vector<AnyContent>> commentText = sp::matchedText(comment).map([](std::string_view t) {
            while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r'))
                t.remove_suffix(1);
            return std::vector<AnyContent>{AnyContent{AnyContent::Kind::AnyS, std::string(t), {}}};
        });
        Parser<std::vector<AnyContent>> otherContents = sp::many(content);
        Parser<Decl> otherSection = noKeywordInOtherCase() >> ident.bind([=](std::string head) {
            return (head == "COMMENT" ? commentText : otherContents).map([head](std::vector<AnyContent> cs) -> Decl {
                return Any{head, std::move(cs)};
            });
        });

        Parser<Decl> decl = sp::choice<Decl, sp::NoState>({
            keyword("VAR") >> sp::many(ident).map([](std::vector<std::string> v) -> Decl { return Var{std::move(v)}; }),
            keyword("THEORY") >> sp::many(theoryEntry).map([](std::vector<TheoryDecl> v) -> Decl { return Theory{std::move(v)}; }),
            keyword("RULES") >> rules.map([](std::vector<Rule> v) -> Decl { return Rules{std::move(v)}; }),
            keyword("STRATEGY") >> strategy.map([](Strategy s) -> Decl { return StrategyDecl{std::move(s)}; }),
            keyword("CHECK-TERMINATION") >> value<Decl>(TerminationProperty{TermProp::TerminationProp}),
            otherSection,
            keyword("PAIRS") >> rules.map([](std::vector<Rule> v) -> Decl { return Pairs{std::move(v)}; }),
            keyword("QPAIRS") >> rules.map([](std::vector<Rule> v) -> Decl { return QPairs{std::move(v)}; }),
            keyword("UNHRULES") >> rules.map([](std::vector<Rule> v) -> Decl { return UnhRules{std::move(v)}; }),
        });

        // The whole text is read: text between or after the sections is an error at its place,
        // never dropped unread.
        spec = (tok.whiteSpace >> sp::many1(tok.parens(decl)) << sp::eof()).map([](std::vector<Decl> ds) {
            return Spec{std::move(ds)};
        });
    }
};

const Grammar& grammar() {
    static const Grammar g;
    return g;
}

}  // namespace

Parser<Spec> trsParser() { return grammar().spec; }

sp::Result<Spec> parseTrs(std::string_view text) { return sp::parse(trsParser(), text, ""); }

}  // namespace corvane::tpdb
