// The module grammar. Characters are read by each production itself; which white space a
// production skips after itself decides where comments may stand. Terms are read against the
// operator table of the parser state; the declarations extend it as they are read.

#include "quarm/Parser/Module/Grammar.hpp"

#include <algorithm>
#include <functional>
#include <set>
#include <unordered_set>

#include "modulereader/ModuleText.hpp"
#include "support/ParseExpr.hpp"
#include "support/ParseImpl.hpp"
#include "support/ParseToken.hpp"
#include "support/Stack.hpp"

namespace quarm::maude {

namespace sp = support::parse;
using sp::Reply;
using sp::Unit;
using State = sp::UserState<St>;

// ---------------------------------------------------------------------------------------------
// Lexer and names

namespace {

// Built once and kept for the whole run: the static term grammar in termGuarded holds a pointer to
// it.
const sp::TokenParser& lexer() {
    static const sp::TokenParser tokens([] {
        sp::LanguageDef def = sp::emptyDef();
        def.commentLine = "***";  // "***(" opens a line comment as well.
        return def;
    }());
    return tokens;
}

// The name an operator form builds: its tokens joined, cut before the first "(".
std::string formName(const std::vector<std::string>& tokens) {
    // {"f", "(", "_", ")"} gives "f", while {"_", "+", "_"} has no "(" and gives the whole "_+_".
    std::string text;
    for (const auto& t : tokens) text += t;
    return text.substr(0, text.find('('));
}

// Unlike formName this keeps the brackets: {"f", "(", "_", ")"} gives "f(_)".
std::string joined(const std::vector<std::string>& tokens) {
    std::string s;
    for (const auto& t : tokens) s += t;
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Operator names and entries

const std::string placeholderCountError = "The number of placeholder is incompatible with the declared arity";

// Special characters become tokens of their own and the runs between them stay whole: "f[_]" gives
// "f", "[", "_", "]". No character is dropped, so joining the tokens gives the word back; an empty
// word gives no tokens.
std::vector<std::string> splitOpWord(std::string_view word) {
    static constexpr std::string_view special = "[](){},_";
    std::vector<std::string> out;
    std::string run;
    for (char c : word) {
        if (special.find(c) != std::string_view::npos) {
            if (!run.empty()) out.push_back(std::move(run));
            // A moved-from string has an unspecified value, so it is cleared before the next run
            // begins.
            run.clear();
            out.emplace_back(1, c);
        } else {
            run += c;
        }
    }
    if (!run.empty()) out.push_back(std::move(run));
    return out;
}

// Splits the text into words at white space and each word into tokens. Text of white space alone
// gives an empty list.
std::vector<std::vector<std::string>> opNameTokens(std::string_view text) {
    std::vector<std::vector<std::string>> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 0;
        char32_t c = sp::decodeUtf8(text, i, length);
        if (sp::isSpace(c)) {
            i += length;
            continue;
        }
        std::size_t start = i;
        while (i < text.size()) {
            c = sp::decodeUtf8(text, i, length);
            if (sp::isSpace(c)) break;
            i += length;
        }
        auto form = splitOpWord(text.substr(start, i - start));
        // Parentheses around a whole word only group it: "(_+_)" gives "_", "+", "_". The size
        // test keeps "()" as its two tokens.
        if (form.size() > 2 && form.front() == "(" && form.back() == ")") form = std::vector<std::string>(form.begin() + 1, form.end() - 1);
        out.push_back(std::move(form));
    }
    return out;
}

// The number of "_" tokens decides. As many holes as arguments: the form is used as written. No
// holes but some arguments: prefix notation is appended, so {"f"} with arity 2 becomes f ( _ , _
// ). Any other count returns the error text in place of an entry.
std::variant<std::string, OpEntry> mkOpEntry(const std::vector<std::string>& form, std::int64_t arity,
                                             std::optional<std::int64_t> level, std::optional<Assoc> assoc) {
    // A token counts when it is exactly "_", so the single token "_+_" has no holes and ends up as
    // the prefix form _+_(_,_).
    auto holes = static_cast<std::int64_t>(std::count(form.begin(), form.end(), std::string("_")));
    std::vector<std::string> tokens = form;
    if (holes != arity) {
        if (holes != 0) return placeholderCountError;
        if (arity > 0) {
            tokens.push_back("(");
            for (std::int64_t i = 0; i < arity; ++i) {
                if (i > 0) tokens.push_back(",");
                tokens.push_back("_");
            }
            tokens.push_back(")");
        }
    }
    Prio p = Prio::none();
    // Constants keep Prio::none(). Otherwise 50 is the level when none was given, and
    // associativity is kept only if the form as declared ends in a hole.
    if (arity > 0) p = Prio::at(level.value_or(50), !form.empty() && form.back() == "_" ? assoc : std::nullopt);
    return OpEntry{std::move(tokens), p};
}

St addOp(St st, OpEntry e) {
    // The name is worked out before e is moved into the table. The state goes in and out by value,
    // so callers must keep the result.
    std::string name = formName(e.tokens);
    st.stOpTable = st.stOpTable.add(std::move(e), std::move(name), lexer());
    return st;
}

// The order matters: without predefined entries, module skips the first ten and loads just the two
// for "=". Binary operators are listed twice, as infix tokens and as a single token that mkOpEntry
// turns into prefix form.
std::vector<OpEntry> builtinOps() {
    // std::get throws on the error text, so a form listed here must have no holes or exactly as
    // many as its arity.
    auto entry = [](std::vector<std::string> form, std::int64_t arity) { return std::get<OpEntry>(mkOpEntry(form, arity, std::nullopt, std::nullopt)); };
    return {
        entry({"_", "+", "_"}, 2),  entry({"_+_"}, 2), entry({"_-_"}, 2),  entry({"_", "-", "_"}, 2),
        entry({"_>=_"}, 2),         entry({"_", ">=", "_"}, 2), entry({"_>_"}, 2), entry({"_", ">", "_"}, 2),
        entry({"true"}, 0),         entry({"false"}, 0), entry({"_=_"}, 2),  entry({"_", "=", "_"}, 2),
    };
}

// ---------------------------------------------------------------------------------------------
// Tokens

namespace {

using modulereader::integer;

const sp::Parser<std::string>& letterIdent() { return modulereader::identifier(); }
const sp::Parser<std::string>& upperIdent() { return modulereader::sortIdentifier(); }
const sp::Parser<std::string>& opWord() { return modulereader::operatorWord(); }
const sp::Parser<Unit>& spaces1() {
    static const auto p = sp::skipMany1(sp::space());
    return p;
}

// Items separated by single white-space characters (comments are not skipped); one white-space
// character after the last item is consumed.
template <class T, class U>
sp::Parser<std::vector<T>, U> spacedList(sp::Parser<T, U> item, bool atLeastOne) {
    // At most one white-space character is taken after an item, so "A B  ->" gives {A, B} and
    // leaves the second blank to the caller. Without atLeastOne, a first item that fails before
    // reading anything gives an empty list.
    return sp::Parser<std::vector<T>, U>([item, atLeastOne](sp::State<U>& s) -> Reply<std::vector<T>> {
        sp::detail::Progress acc{false, sp::detail::unknownAt(s.pos)};
        std::vector<T> items;
        while (true) {
            Reply<T> r = item.runBase(s);
            if (!r.ok()) {
                // An item that fails halfway is an error even after good ones; one that fails
                // without reading just ends the list.
                if (r.consumed || (atLeastOne && items.empty())) {
                    acc.add(s.errors, r);
                    return sp::detail::failure<std::vector<T>>(acc.consumed, acc.error);
                }
                // The failed item's error travels with the success, so that a later failure at
                // this place can still report it.
                acc.addEmpty(s.errors, r.error);
                return sp::detail::succeed(std::move(items), acc.consumed, acc.error);
            }
            acc.add(s.errors, r);
            items.push_back(std::move(*r.value));
            std::size_t length = 0;
            if (s.atEnd()) return sp::detail::succeed(std::move(items), acc.consumed, acc.error);
            char32_t c = s.peek(length);
            if (!sp::isSpace(c)) return sp::detail::succeed(std::move(items), acc.consumed, acc.error);
            s.advance(c, length);
            acc.consumed = true;
            // The input has moved on, so what was expected at the earlier position no longer
            // applies.
            acc.error = sp::detail::unknownAt(s.pos);
        }
    });
}

// Every character up to the first white-space character (of any kind) followed by ":", which
// are left unread; fails at the end of the text. A word that begins with "***" begins a comment
// up to the end of its line, which separates names as a blank does and names nothing.
const sp::Parser<std::string>& opNameText() {
    // "f g : Nat" yields "f g", and the blank before ":" stays for the caller's spaces1. In "_:_ :
    // A" the first colon has no white space before it and so belongs to the name.
    static const sp::Parser<std::string> p([](sp::StateBase& s) -> Reply<std::string> {
        const std::size_t start = s.pos.offset;
        std::string text;
        bool wordStart = true;
        while (!s.atEnd()) {
            std::size_t length = 0;
            char32_t c = s.peek(length);
            if (wordStart && s.input.substr(s.pos.offset).starts_with("***")) {
                while (!s.atEnd() && (c = s.peek(length)) != U'\n') s.advance(c, length);
                // The blank stands for the comment, so the names on either side cannot run
                // together. The newline itself is left for the next round.
                text += ' ';
                continue;
            }
            if (sp::isSpace(c) && s.input.substr(s.pos.offset + length).starts_with(":"))
                return sp::detail::succeed(std::move(text), s.pos.offset > start, sp::detail::unknownAt(s.pos));
            text += s.input.substr(s.pos.offset, length);
            wordStart = sp::isSpace(c);
            s.advance(c, length);
        }
        return sp::detail::failure<std::string>(s.pos.offset > start, sp::Error{s.pos, s.errors.sysUnexpectEnd()});
    });
    return p;
}

// ---------------------------------------------------------------------------------------------
// Terms

sp::Parser<Term, St> termGuarded(Prio context, bool noEq) {
    static const modulereader::TermGrammar grammar{&lexer(), modulereader::TermGrammar::PrefixOrder::Containment,
                                                   modulereader::TermGrammar::Arguments::LastAtEntryLevel,
                                                   modulereader::TermGrammar::Errors::Joined, true};
    // The table is taken from the state when the parser runs, not when it is built, so a term sees
    // the operators and variables declared before it in the text and none declared after it.
    return sp::Parser<Term, St>(
        [context, noEq](State& s) { return modulereader::readTerm(s, s.user.stOpTable, grammar, context, noEq); });
}

}  // namespace

sp::Parser<Term, St> termParser(Prio context) { return termGuarded(context, false); }
sp::Parser<Term, St> topTerm() { return termGuarded(Prio::min(), false); }

// ---------------------------------------------------------------------------------------------
// Term utilities (recursive; objParser runs them on a large stack)

std::vector<VarDecl> inlineVars(const Term& t) {
    // A leaf named "X:Nat" yields ("X", "Nat"), cut at the first colon; other leaves yield
    // nothing. Names of terms with arguments are not looked at. Repeats are kept, and settle drops
    // them.
    std::vector<VarDecl> out;
    if (t.args.empty()) {
        auto colon = t.name.find(':');
        if (colon != std::string::npos) out.emplace_back(t.name.substr(0, colon), t.name.substr(colon + 1));
        return out;
    }
    for (const auto& a : t.args) {
        auto sub = inlineVars(a);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

std::vector<VarDecl> sentenceInlineVars(const std::vector<CeqD>& sentences) {
    // Has to run before stripSorts, which removes the ":Nat" part that inlineVars reads.
    std::vector<VarDecl> out;
    auto add = [&out](const Term& t) {
        auto v = inlineVars(t);
        out.insert(out.end(), v.begin(), v.end());
    };
    for (const auto& c : sentences) {
        add(c.eq.left);
        add(c.eq.right);
        for (const auto& k : c.conds) {
            add(k.left);
            // A Csort condition carries a sort name instead of a right term.
            if (k.kind != CondD::Kind::Csort) add(k.right);
        }
    }
    return out;
}

// "X:Nat" becomes "X"; a leaf without a colon stays whole, as find then returns npos. Terms with
// arguments keep colons in their names. Leaves come back as Call whatever they were, so variables
// must be resolved after this, not before.
Term stripSorts(const Term& t) {
    if (t.args.empty()) return Term::Call(t.name.substr(0, t.name.find(':')));
    std::vector<Term> args;
    args.reserve(t.args.size());
    for (const auto& a : t.args) args.push_back(stripSorts(a));
    return Term::Call(t.name, std::move(args));
}

namespace {
// A name marks a variable only on a leaf: with "f" among the names, f(X) is still a call.
// Variables already resolved are returned unchanged, so a second run alters nothing.
Term resolveIn(const std::unordered_set<std::string>& names, const Term& t) {
    if (t.kind == Term::Kind::Var) return t;
    if (t.args.empty()) return names.count(t.name) ? Term::Var(t.name) : t;
    std::vector<Term> args;
    args.reserve(t.args.size());
    for (const auto& a : t.args) args.push_back(resolveIn(names, a));
    return Term::Call(t.name, std::move(args));
}
}  // namespace

// Builds the hash set once, so the walk need not search the list at each leaf.
Term resolveVars(const std::vector<std::string>& names, const Term& t) {
    return resolveIn(std::unordered_set<std::string>(names.begin(), names.end()), t);
}

// For f(X) = X this is "f". A left side that is a variable gives nothing, which holds only once
// variables are resolved; before that they still look like constants.
std::optional<std::string> def(const CeqD& sentence) {
    if (sentence.eq.left.kind == Term::Kind::Call) return sentence.eq.left.name;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Module grammar

namespace {

using sp::Parser;

// What one declaration or sentence adds to the module, list by list.
struct Part {
    std::vector<SortD> sorts;
    // One list per declaration, with "<" kept as an item.
    std::vector<std::vector<std::string>> subsorts;
    std::vector<OpD> ops;
    std::vector<VarDecl> vars;
    std::vector<CeqD> eqs;
};

// Parts are appended in the order given, so the order of the text survives. No parts give an empty
// Part.
Part concat(std::vector<Part> parts) {
    Part out;
    for (auto& p : parts) {
        for (auto& x : p.sorts) out.sorts.push_back(std::move(x));
        for (auto& x : p.subsorts) out.subsorts.push_back(std::move(x));
        for (auto& x : p.ops) out.ops.push_back(std::move(x));
        for (auto& x : p.vars) out.vars.push_back(std::move(x));
        for (auto& x : p.eqs) out.eqs.push_back(std::move(x));
    }
    return out;
}

Parser<std::string_view> str(std::string_view t) { return sp::string(t); }
// Also skips the white space and comments after the text, which str leaves unread.
Parser<std::string_view> sym(std::string_view t) { return lexer().symbol(t); }
const Parser<Unit>& skipWhite() { return lexer().whiteSpace; }

// "s" or one white-space character, after "sort", "subsort" and "var".
Parser<Unit> pluralOrSpace() { return (sp::char_(U's') | sp::space()).map([](char32_t) { return Unit{}; }); }

// Blanks may stand around "=" and after the number, as in "n = 5 ", but comments may not.
Parser<std::int64_t> keyedNumber(std::string_view key) {
    return str(key) >> sp::spaces() >> str("=") >> sp::spaces() >> integer() << sp::spaces();
}

// Sorts -----------------------------------------------------------------------------------------

struct SortAttrs {
    // An absent number stays nullopt and so differs from a written 0.
    std::optional<std::int64_t> n, m;
    bool bounded = false;
};

Parser<SortAttrs> sortAttributes() {
    using Opt = std::optional<std::int64_t>;
    auto n = keyedNumber("n").map([](std::int64_t v) { return Opt(v); });
    auto m = keyedNumber("m").map([](std::int64_t v) { return Opt(v); });
    auto b = sym("boundedfrombelow").map([](std::string_view) { return true; });
    // The three may come in any order, each at most once; "[]" gives the defaults.
    auto body = sp::permute([](Opt nv, Opt mv, bool bv) { return SortAttrs{nv, mv, bv}; }, sp::optionalItem(n, Opt()),
                            sp::optionalItem(m, Opt()), sp::optionalItem(b, false));
    return sym("[") >> body << sym("]");
}

// The attempt gives back the "s" when the word is "subsort"; otherwise moduleItem could not go on
// to subsortDecl.
Parser<Part> sortDecl() {
    return sp::attempt(str("sort")) >> pluralOrSpace() >> sp::spaces() >>
           combine(
               [](std::vector<std::string> names, SortAttrs a) {
                   Part p;
                   // The attributes are shared: "sorts A B [n = 3] ." gives both A and B the n of
                   // 3.
                   for (auto& n : names) p.sorts.push_back(SortD{std::move(n), a.n, a.m, a.bounded});
                   return p;
               },
               spacedList(upperIdent(), true), sp::option(SortAttrs{}, sortAttributes())) << skipWhite() << sym(".");
}

// "subsorts A B < C ." gives the one list {"A", "B", "<", "C"}. The relation is not worked out
// here, and settle has to pass over the "<" when it checks the sorts.
Parser<Part> subsortDecl() {
    auto item = upperIdent() | str("<").map([](std::string_view) { return std::string("<"); });
    return str("subsort") >> pluralOrSpace() >> skipWhite() >>
           spacedList(item, true).map([](std::vector<std::string> items) {
               Part p;
               p.subsorts.push_back(std::move(items));
               return p;
           }) << skipWhite() << sym(".");
}

// The imported name is read and dropped; the empty Part adds nothing to the module.
Parser<Part> importDecl() { return sym("protecting") >> lexer().lexeme(upperIdent()) >> sym(".") >> sp::pure(Part{}); }

// Operators -------------------------------------------------------------------------------------


template <class T, class U>
Parser<Unit, U> drop(const Parser<T, U>& p) {
    // Gives parsers of different results the same type, so that they can stand in one choice.
    return p.map([](const T&) { return Unit{}; });
}

// A keyword taken only when the text begins with all of it; then white space and comments.
Parser<Unit> keyword(std::string_view k) { return (sp::attempt(str(k)) >> skipWhite()); }

// Groups may nest, so the parser refers to itself through Forward. The static initialiser defines
// it once, on the first call and before the parser is handed out.
Parser<Unit> parensItems() {
    static sp::Forward<Unit> items;
    static const bool defined = [] {
        items.define(drop(sym("(") >> sp::skipMany1(items.parser() | drop(opWord())) >> sym(")")));
        return true;
    }();
    (void)defined;
    return items.parser();
}

// The attributes read in the ignored group that the theory must know of; the rest of the group
// (iter, nemo, ctor, gather, frozen, format) changes no equation and adds no step.
struct GroupAttrs {
    bool idem = false, dito = false, special = false;
    std::optional<Term> leftId, rightId;
};

// Values not given stay nullopt, so an empty strat list can be told from no strat at all.
struct OpAttrs {
    std::optional<std::vector<std::int64_t>> strat;
    std::optional<std::int64_t> prec;
    bool assoc = false, comm = false, wellFounded = false;
    std::optional<std::int64_t> m, cm, n;
    GroupAttrs group;
};

// An attribute is read as a name paired with a setter. The setters run after the whole group has
// been read, all on one GroupAttrs; the names serve to find repeats.
Parser<GroupAttrs, St> ignoredAttribute() {
    using Set = std::function<void(GroupAttrs&)>;
    auto kw = [](std::string_view k) { return Parser<Unit, St>(keyword(k)); };
    auto hook = (keyword("id-hook") >> opWord() >> sp::optional(parensItems())) |
                ((keyword("op-hook") | keyword("term-hook")) >> parensItems());
    auto side = (keyword("left").map([](Unit) { return 1; }) | keyword("right").map([](Unit) { return 2; }));
    Parser<Set, St> idAttr = combine(
        [](std::optional<int> which, Term e) -> Set {
            // Without a side both are set: "id: 0" fills leftId and rightId, "left id: 0" fills
            // leftId alone.
            return [which, e](GroupAttrs& g) {
                if (!which || *which == 1) g.leftId = e;
                if (!which || *which == 2) g.rightId = e;
            };
        },
        sp::optionMaybe(Parser<int, St>(side)), keyword("id:") >> topTerm());
    // The default setter does nothing, for attributes that are read and then forgotten.
    auto named = [](std::string name, Parser<Unit, St> p, Set set = [](GroupAttrs&) {}) {
        return p.map([name, set](Unit) { return std::make_pair(name, set); });
    };
    std::vector<Parser<std::pair<std::string, Set>, St>> all = {
        named("idem", kw("idem"), [](GroupAttrs& g) { g.idem = true; }), named("iter", kw("iter")), named("nemo", kw("nemo")),
        named("dito", kw("dito"), [](GroupAttrs& g) { g.dito = true; }), named("ctor", kw("ctor")),
        named("gather", drop(keyword("gather") >> sym("(") >> lexer().lexeme(sp::skipMany1(sp::oneOf("eE&"))) >> sym(")"))),
        named("special", drop(keyword("special") >> sym("(") >> sp::skipMany1(hook) >> sym(")")), [](GroupAttrs& g) { g.special = true; }),
        named("frozen", drop(keyword("frozen") >> sp::optional(sym("(") >> lexer().lexeme(sp::skipMany1(sp::digit())) >> sym(")")))),
        named("format", drop(keyword("format") >> sym("(") >> opWord() >> sym(")"))),
        idAttr.map([](Set set) { return std::make_pair(std::string("id"), set); }),
    };
    // One group, each attribute at most once.
    return sp::many1(sp::choice(all)).bind([](std::vector<std::pair<std::string, Set>> seen) -> Parser<GroupAttrs, St> {
        std::set<std::string> once;
        GroupAttrs g;
        for (const auto& [name, set] : seen) {
            // "id:", "left id:" and "right id:" all go by the name "id", so a group holds at most
            // one of them.
            if (!once.insert(name).second) return sp::fail<GroupAttrs>("attribute given twice");
            set(g);
        }
        return sp::pure(std::move(g));
    });
}

Parser<OpAttrs, St> opAttributes() {
    using OptI = std::optional<std::int64_t>;
    using OptL = std::optional<std::vector<std::int64_t>>;
    // The list may be empty, which still counts as a strat given.
    auto strat = (keyword("strat") >> sym("(") >> spacedList(integer(), false) << sym(")")).map([](std::vector<std::int64_t> v) { return OptL(v); });
    auto prec = (keyword("prec") >> lexer().lexeme(integer())).map([](std::int64_t v) { return OptI(v); });
    auto flag = [](std::string_view k) { return keyword(k).map([](Unit) { return true; }); };
    auto m = keyedNumber("m").map([](std::int64_t v) { return OptI(v); });
    // keyword gives the text back on a partial match, which keyedNumber does not ask for. "cm"
    // needs this because "comm" begins with the same letter.
    auto cm = (keyword("cm") >> sp::spaces() >> str("=") >> sp::spaces() >> integer() << sp::spaces()).map([](std::int64_t v) { return OptI(v); });
    // Capital "N" here, where sorts use "n"; a small "n" begins "nemo".
    auto n = keyedNumber("N").map([](std::int64_t v) { return OptI(v); });
    // Items come in any order, each at most once. The ignored attributes count as a single item
    // and must stand side by side: "[ctor iter assoc]" is read, "[ctor assoc iter]" is not.
    auto body = sp::permute(
        [](OptL s, OptI p, bool a, bool c, bool w, OptI mv, OptI cmv, OptI nv, GroupAttrs g) {
            return OpAttrs{s, p, a, c, w, mv, cmv, nv, std::move(g)};
        },
        sp::optionalItem(Parser<OptL, St>(strat), OptL()), sp::optionalItem(Parser<OptI, St>(prec), OptI()),
        sp::optionalItem(Parser<bool, St>(flag("assoc")), false), sp::optionalItem(Parser<bool, St>(flag("comm")), false),
        sp::optionalItem(Parser<bool, St>(flag("wellfounded")), false), sp::optionalItem(Parser<OptI, St>(m), OptI()),
        sp::optionalItem(Parser<OptI, St>(cm), OptI()), sp::optionalItem(Parser<OptI, St>(n), OptI()),
        sp::optionalItem(ignoredAttribute(), GroupAttrs{}));
    return sym("[") >> body << sym("]");
}

AvCTag avcOf(const OpAttrs& a) {
    // Both flags have to be tested first, or an operator with both would come out as associative
    // alone.
    if (a.assoc && a.comm) return AvCTag::AsCo;
    if (a.assoc) return AvCTag::As;
    if (a.comm) return AvCTag::Co;
    return AvCTag::NoAsCo;
}

std::vector<std::string> flatten(const std::vector<std::vector<std::string>>& forms) {
    std::vector<std::string> out;
    for (const auto& f : forms) out.insert(out.end(), f.begin(), f.end());
    return out;
}

// Reads the head and the attributes, then builds an OpD and a table entry for each form of the
// name. The entries reach the parser state only after the "." is read, so an "id:" term among the
// attributes is read without them, and the next item is the first to see them.
Parser<Part, St> opDecl() {
    struct Head {
        bool plural;
        std::string name;
        std::vector<std::string> args;
        std::string result;
    };
    auto head = combine([](std::optional<char32_t> s, std::string name, std::vector<std::string> args,
                           std::string result) { return Head{s.has_value(), std::move(name), std::move(args), std::move(result)}; },
                        str("op") >> sp::optionMaybe(sp::char_(U's')), spaces1() >> opNameText(),
                        spaces1() >> str(":") >> spaces1() >> spacedList(upperIdent(), false),
                        sp::spaces() >> str("->") >> sp::spaces() >> upperIdent());
    // White space is required after the result sort, whether attributes or the "." come next.
    return combine([](Head h, OpAttrs a) { return std::make_pair(std::move(h), std::move(a)); }, Parser<Head, St>(head),
                   spaces1() >> sp::option(OpAttrs{}, opAttributes()))
        .bind([](std::pair<Head, OpAttrs> ha) -> Parser<Part, St> {
            const auto& [h, a] = ha;
            auto forms = opNameTokens(h.name);
            std::vector<std::vector<std::string>> names;
            if (h.plural) {
                // "ops f g" declares two operators, one for each word.
                names = forms;
            } else {
                // "op" declares one operator however many words its name has. A name of several
                // tokens gets a second form, the joined text as one token: "_+_" can then be
                // written X + Y or _+_(X, Y). Both forms enter part.ops under the same name.
                auto all = flatten(forms);
                names.push_back(all);
                if (all.size() != 1) names.push_back({joined(all)});
            }
            auto arity = static_cast<std::int64_t>(h.args.size());
            std::vector<OpEntry> entries;
            Part part;
            for (const auto& n : names) {
                auto e = mkOpEntry(n, arity, a.prec, a.assoc ? std::optional<Assoc>(Assoc::TotalAs) : std::nullopt);
                // For example, "op _+_ : A -> A" has two holes but one argument sort.
                if (std::holds_alternative<std::string>(e)) return sp::fail<Part>(placeholderCountError);
                entries.push_back(std::get<OpEntry>(std::move(e)));
                std::vector<std::string> sorts = h.args;
                // The result sort goes last: "op f : A B -> C" gives {A, B, C}.
                sorts.push_back(h.result);
                part.ops.push_back(OpD{joined(n), false, std::move(sorts), a.strat, avcOf(a), a.wellFounded, a.m, a.cm, a.n,
                                       a.group.idem, a.group.leftId, a.group.rightId, a.group.dito, a.group.special});
            }
            // entries is captured by value because the state change runs after this function has
            // returned.
            return sym(".") >> sp::modifyState<St>([entries](St st) {
                       for (const auto& e : entries) st = addOp(std::move(st), e);
                       return st;
                   }) >>
                   sp::pure(std::move(part));
        });
}

// Variables -------------------------------------------------------------------------------------

// The variable names on, each registered at once as a constant entry.
Parser<Part, St> varRest() {
    // Names enter the table before their sort is read. There they are plain constants, so terms
    // read them as calls without arguments until settle turns them into variables.
    return spacedList(letterIdent(), true).bind([](std::vector<std::string> names) -> Parser<Part, St> {
        Parser<Unit, St> reg = sp::modifyState<St>([names](St st) {
            for (const auto& n : names) st = addOp(std::move(st), OpEntry{{n}, Prio::none()});
            return st;
        });
        return reg >> skipWhite() >> str(":") >> spaces1() >>
               (upperIdent() << spaces1() << str(".")).map([names](std::string sort) {
                   Part p;
                   // "vars X Y : Nat ." gives (X, Nat) and (Y, Nat).
                   for (const auto& n : names) p.vars.emplace_back(n, sort);
                   return p;
               });
    });
}

Parser<Part, St> varDecl() { return str("var") >> pluralOrSpace() >> sp::spaces() >> varRest(); }

// Sentences -------------------------------------------------------------------------------------

Parser<Part, St> asPart(Parser<CeqD, St> p) {
    return p.map([](CeqD c) {
        Part part;
        part.eqs.push_back(std::move(c));
        return part;
    });
}

const Parser<Term, St>& sideTerm() {  // A left side or first condition term: the sentence keeps its "=".
    static const Parser<Term, St> p = termGuarded(Prio::min(), true);
    return p;
}

// Reads "t = u", "p := t" or "t : S". The sign after the first term picks the kind, so the
// condition is built with an empty left side that is filled in at the end. After ":", a "="
// directly behind it means a match; anything else must be a sort.
Parser<CondD, St> eqCondition() {
    auto rest = (sym("=") >> topTerm()).map([](Term r) { return std::make_pair(0, CondD::Ceg({}, std::move(r))); }) |
                (str(":") >> ((sym("=") >> topTerm()).map([](Term r) { return std::make_pair(1, CondD::Cmatch({}, std::move(r))); }) |
                              (sp::spaces() >> lexer().lexeme(upperIdent())).map([](std::string s) {
                                  return std::make_pair(2, CondD::Csort({}, std::move(s)));
                              })));
    return combine([](Term t, std::pair<int, CondD> k) {
        k.second.left = std::move(t);
        return std::move(k.second);
    }, sideTerm(), Parser<std::pair<int, CondD>, St>(rest));
}

Parser<CondD, St> rlCondition() {
    // "=>" is tried before "=", which would otherwise take its first character. The attempt gives
    // that character back when no ">" follows.
    auto rest = (sp::attempt(str("=>")) >> sp::spaces() >> topTerm()).map([](Term r) { return CondD::Crew({}, std::move(r)); }) |
                (sym("=") >> sp::spaces() >> topTerm()).map([](Term r) { return CondD::Ceg({}, std::move(r)); }) |
                (str(":") >> ((sym("=") >> topTerm()).map([](Term r) { return CondD::Cmatch({}, std::move(r)); }) |
                              (sp::spaces() >> lexer().lexeme(upperIdent())).map([](std::string s) { return CondD::Csort({}, std::move(s)); })));
    return combine([](Term t, CondD k) {
        k.left = std::move(t);
        return k;
    }, sideTerm(), Parser<CondD, St>(rest));
}

Parser<Part, St> eqSentence() {
    // sideTerm leaves the "=" between the sides to the sentence; the right side, read by topTerm,
    // may use "=" as an operator.
    return asPart(combine([](Term l, Term r) { return CeqD{{std::move(l), std::move(r)}, {}}; },
                          str("eq") >> spaces1() >> sideTerm(), str("=") >> sp::spaces() >> topTerm() << str(".")));
}
// A rule yields the same CeqD as an unconditional equation, so the module does not record which of
// the two was written. The left side needs no sideTerm, as "=>" separates the sides.
Parser<Part, St> rlSentence() {
    return asPart(combine([](Term l, Term r) { return CeqD{{std::move(l), std::move(r)}, {}}; },
                          str("rl") >> spaces1() >> topTerm(), str("=>") >> sp::spaces() >> topTerm() << sp::spaces() << str(".")));
}
// At least one condition must follow "if"; further ones are joined by "/\" and kept in order.
Parser<Part, St> ceqSentence() {
    return asPart(combine([](Term l, Term r, std::vector<CondD> cs) { return CeqD{{std::move(l), std::move(r)}, std::move(cs)}; },
                          str("ceq") >> spaces1() >> sideTerm(), str("=") >> sp::spaces() >> topTerm(),
                          sym("if") >> sp::sepBy1(eqCondition(), sym("/\\")) << str(".")));
}
// The attempt is needed because "ceq" begins with the same letter and is tried after this one.
Parser<Part, St> crlSentence() {
    return asPart(combine([](Term l, Term r, std::vector<CondD> cs) { return CeqD{{std::move(l), std::move(r)}, std::move(cs)}; },
                          sp::attempt(str("crl")) >> spaces1() >> topTerm(), str("=>") >> sp::spaces() >> topTerm(),
                          sym("if") >> sp::sepBy1(rlCondition(), sp::spaces() >> sym("/\\")) << str(".")));
}

// Module bodies ---------------------------------------------------------------------------------

Parser<Part, St> moduleItem() {
    // Items that share a first letter must give it back when they fail, as "sort" does for
    // "subsort" and "crl" for "ceq". A new item needs the same care.
    return sp::choice<Part, St>({Parser<Part, St>(sortDecl()), Parser<Part, St>(subsortDecl()), Parser<Part, St>(importDecl()), opDecl(),
                                 rlSentence(), varDecl(), eqSentence(), crlSentence(), ceqSentence()});
}

Parser<Unit, St> endKeyword() {
    // The language is looked up when the parser runs, so module has to set it before the body.
    // "obj" closes with "endo" and "mod" with "endm"; with no such language set, nothing matches.
    return sp::getState<St>().bind([](St st) -> Parser<Unit, St> {
        if (st.stLanguage == Language::Obj_L) return str("endo") >> sp::pure(Unit{});
        if (st.stLanguage == Language::Maude_L) return str("endm") >> sp::pure(Unit{});
        return sp::zero<Unit>();
    });
}

Parser<Part, St> moduleBody() {
    // The attempt lets an "eq" follow, which shares its "e" with the end keywords. Between items
    // only white space is skipped; comments there are taken by the sym(".") that ends sort,
    // subsort, import and operator declarations.
    return sp::manyTill(moduleItem() << sp::spaces(), sp::attempt(endKeyword())).map(concat);
}

// Brace form: sort lists, operators without table entries, variables, equations of named sides.
Parser<Part, St> braceSortList() {
    // "[A, B]" declares both sorts without attributes, and no "." follows the bracket.
    return (str("[") >> sp::spaces() >> sp::sepBy1(upperIdent(), sym(",")) << sp::spaces() << str("]")).map([](std::vector<std::string> names) {
        Part p;
        for (auto& n : names) p.sorts.push_back(SortD{std::move(n), std::nullopt, std::nullopt, false});
        return p;
    });
}

Parser<Part, St> braceOp() {
    using Strat = std::optional<std::vector<std::int64_t>>;
    // "{constr strat: (1 0)} ." gives the list {1, 0}; a bare "." gives no strategy.
    auto strat = (str("{") >> sp::spaces() >> str("constr strat:") >> spaces1() >> str("(") >> spacedList(integer(), false) << str(")")
                  << sp::spaces() << str("}") << spaces1() << str("."))
                     .map([](std::vector<std::int64_t> v) { return Strat(v); }) |
                 str(".").map([](std::string_view) { return Strat(); });
    // At least one argument sort is required, unlike in opDecl. Nothing is added to the operator
    // table, so braceSide has to read such names by itself.
    return combine(
        [](std::string name, std::vector<std::string> args, std::string result, Strat s) {
            Part p;
            args.push_back(std::move(result));
            p.ops.push_back(OpD{joined(flatten(opNameTokens(name))), false, std::move(args), std::move(s), AvCTag::NoAsCo, false, {}, {}, {}});
            return p;
        },
        str("op") >> spaces1() >> opNameText(), spaces1() >> str(":") >> spaces1() >> spacedList(upperIdent(), true),
        sp::spaces() >> str("->") >> sp::spaces() >> upperIdent(), spaces1() >> strat);
}

// A side: an identifier or numeral, then directly its parenthesised arguments, if any.
Parser<Term, St> braceSide() {
    // "f(X, 0)" gives the call f with two arguments, and "0" a call with none. The outer name is
    // not looked up in the operator table, but the arguments are, since topTerm reads them. The
    // "(" must follow the name directly.
    auto name = letterIdent() | sp::matchedText(sp::skipMany1(sp::digit())).map([](std::string_view v) { return std::string(v); });
    auto args = str("(") >> sp::spaces() >> sp::sepBy1(sp::spaces() >> topTerm(), sym(",")) << sp::spaces() << str(")");
    return combine([](std::string n, std::optional<std::vector<Term>> a) { return Term::Call(std::move(n), a ? std::move(*a) : std::vector<Term>{}); },
                   name, sp::optionMaybe(Parser<std::vector<Term>, St>(args)));
}

Parser<Part, St> braceEq() {
    // Both sides go through braceSide, so an infix operator cannot stand at the root of either.
    return asPart(combine([](Term l, Term r) { return CeqD{{std::move(l), std::move(r)}, {}}; },
                          str("eq") >> spaces1() >> sp::spaces() >> braceSide(),
                          sp::spaces() >> str("=") >> sp::spaces() >> braceSide() << spaces1() << str(".")));
}

Parser<Part, St> braceBody() {
    auto item = sp::choice<Part, St>({braceSortList(), braceOp(), str("var") >> pluralOrSpace() >> sp::spaces() >> varRest(), braceEq()});
    // The attempt covers the blanks before "}" too, so they are given back when another item
    // follows.
    return sp::manyTill(sp::spaces() >> item, sp::attempt(sp::spaces() >> str("}"))).map(concat);
}

// One module, the built-in entries loaded first.
Parser<OBJProgram, St> module(bool withPredefined) {
    auto load = sp::modifyState<St>([withPredefined](St st) {
        auto b = builtinOps();
        // Starting at 10 leaves entries 10 and 11, the two forms of "="; starting at 0 loads all
        // twelve. A change to the list in builtinOps must keep this index in step.
        for (std::size_t i = withPredefined ? 0 : 10; i < b.size(); ++i) st = addOp(std::move(st), b[i]);
        return st;
    });
    auto setLanguage = [](Language l) { return sp::modifyState<St>([l](St st) { st.stLanguage = l; return st; }); };
    auto isForm = [](Parser<Unit, St> setLang) {
        // setLang runs first, because endKeyword inside moduleBody reads the language from the
        // state.
        return setLang >> combine([](std::string name, Part body) { return std::make_pair(std::move(name), std::move(body)); },
                                  spaces1() >> upperIdent(), spaces1() >> str("is") >> sp::spaces() >> moduleBody() << sp::spaces());
    };
    // No language is set, since "}" closes this body instead of an end keyword.
    auto braceForm = combine([](std::string name, Part body) { return std::make_pair(std::move(name), std::move(body)); },
                             spaces1() >> upperIdent(), spaces1() >> str("{") >> sp::spaces() >> braceBody() << sp::spaces());
    // A "!" directly after "mod" selects the brace form; without it the "is" form is read.
    Parser<std::pair<std::string, Part>, St> frame =
        (str("obj") >> isForm(setLanguage(Language::Obj_L))) |
        (str("mod") >> ((str("!") >> braceForm) | isForm(setLanguage(Language::Maude_L))));
    return (load >> sp::spaces() >> frame).map([](std::pair<std::string, Part> np) {
        auto& [name, p] = np;
        return OBJProgram{std::move(name), std::move(p.sorts), std::move(p.subsorts), std::move(p.ops), std::move(p.vars), std::move(p.eqs)};
    });
}

Parser<OBJProgram, St> moduleSequence(bool withPredefined) {
    // The first module is the result. Whatever the further ones yield is dropped by "<<".
    return skipWhite() >> module(withPredefined) << modulereader::furtherModules(module(withPredefined), skipWhite(), {"mod", "obj"});
}

// The steps after reading.
std::variant<sp::ParseError, OBJProgram> settle(bool withPredefined, OBJProgram p) {
    std::vector<VarDecl> vars = p.objVars;
    std::set<VarDecl> seen;
    // An inline pair is added at its first appearance only. The same name with two sorts makes two
    // pairs, and both stay.
    for (auto& v : sentenceInlineVars(p.objEqs))
        if (seen.insert(v).second) vars.push_back(v);
    // Each sort brings a variable of its own: Elt gives ("#Elt", "Elt"), so a leaf "#Elt" becomes
    // a variable below.
    for (const auto& s : p.objSorts) vars.emplace_back("#" + s.sortName, s.sortName);
    if (withPredefined)
        for (const char* s : {"Bool", "Int", "Nat"}) vars.emplace_back(std::string("#") + s, s);

    std::unordered_set<std::string> names;
    for (const auto& v : vars) names.insert(v.first);
    // Sorts are stripped first, because names holds "X" and "X:Nat" would not match it.
    auto settleTerm = [&names](const Term& t) { return resolveIn(names, stripSorts(t)); };
    std::set<std::string> defined;
    for (auto& c : p.objEqs) {
        c.eq.left = settleTerm(c.eq.left);
        c.eq.right = settleTerm(c.eq.right);
        for (auto& k : c.conds) {
            k.left = settleTerm(k.left);
            if (k.kind != CondD::Kind::Csort) k.right = settleTerm(k.right);
        }
        if (auto d = def(c)) defined.insert(*d);
    }
    for (auto& op : p.objOps) {
        // Defined means that the operator stands at the root of the left side of at least one
        // sentence; use in right sides or conditions does not count.
        op.opDefined = defined.count(op.opName) > 0;
        if (op.opLeftId) op.opLeftId = settleTerm(*op.opLeftId);
        if (op.opRightId) op.opRightId = settleTerm(*op.opRightId);
    }

    // "Bool" is known to every module, "Int" and "Nat" only with the predefined entries.
    std::set<std::string> declared = {"Bool"};
    if (withPredefined) declared.insert({"Int", "Nat"});
    for (const auto& s : p.objSorts) declared.insert(s.sortName);
    std::set<std::string> undefined;
    auto use = [&](const std::string& s) {
        if (!declared.count(s)) undefined.insert(s);
    };
    // vars holds the inline variables by now, so an undeclared sort in "X:Foo" is caught here as
    // well.
    for (const auto& v : vars) use(v.second);
    for (const auto& op : p.objOps)
        for (const auto& s : op.opSorts) use(s);
    for (const auto& sub : p.objSubsorts)
        for (const auto& s : sub)
            if (s != "<") use(s);
    if (!undefined.empty()) {
        // The set yields each missing sort once and in sorted order, such as ["Bar","Foo"]. The
        // error's position is all zeros and points at no place in the text.
        std::string list;
        for (const auto& s : undefined) list += (list.empty() ? "" : ",") + sp::showStringLiteral(s);
        return sp::ParseError{"", sp::Position{0, 0, 0}, {{sp::MessageKind::Message, "The following sorts are not defined: [" + list + "]"}}};
    }
    // Moved only now, since the sort check above still reads vars; names holds its own copies.
    p.objVars = std::move(vars);
    return p;
}

}  // namespace

std::variant<sp::ParseError, OBJProgram> objParser(bool withPredefined, std::string_view text) {
    std::optional<std::variant<sp::ParseError, OBJProgram>> out;
    // Parsing and settle both recurse as deep as the terms go, so both run inside the callback.
    // Either branch sets out, which the dereference after the call relies on.
    support::runOnLargeStack([&] {
        // Starts from a fresh state, so no operators carry over from one text to the next.
        auto r = sp::runParser(moduleSequence(withPredefined), St{}, text);
        if (auto* e = std::get_if<sp::ParseError>(&r))
            out = std::move(*e);
        else
            out = settle(withPredefined, std::get<OBJProgram>(std::move(r)));
    });
    return std::move(*out);
}

}  // namespace quarm::maude
