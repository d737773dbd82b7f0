#include "corvane/Parser/TPDB/TRS/Parser.hpp"

#include <cerrno>
#include <cstdlib>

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
        Parser<std::vector<Cond>> conditions = sp::option(std::vector<Cond>{}, op("|") >> sp::sepEndBy(cond, tok.comma));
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

        // A comment is free text in which parentheses balance; it is kept whole, its trailing
        // white space dropped.
        Parser<sp::Unit> comment = commentRule;
        Parser<sp::Unit> commentPiece =
            sp::skipMany1(sp::satisfy([](char32_t c) { return c != U'(' && c != U')'; })) |
            (sp::char_(U'(') >> comment >> sp::char_(U')') >> value(sp::Unit{}));
        commentRule.define(sp::skipMany(commentPiece));
        Parser<std::vector<AnyContent>> commentText = sp::matchedText(comment).map([](std::string_view t) {
            while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r'))
                t.remove_suffix(1);
            return std::vector<AnyContent>{AnyContent{AnyContent::Kind::AnyS, std::string(t), {}}};
        });
        Parser<std::vector<AnyContent>> otherContents = sp::many(content);
        Parser<Decl> otherSection = ident.bind([=](std::string head) {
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

        spec = (tok.whiteSpace >> sp::many1(tok.parens(decl))).map([](std::vector<Decl> ds) { return Spec{std::move(ds)}; });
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
