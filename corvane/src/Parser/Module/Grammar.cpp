// The module grammar: characters are read directly by each production (there is no token pass),
// and which white space a production skips after itself decides where comments are allowed.
// Terms are read against the operator table of the parser state, which the declarations extend
// as they are read.

#include "corvane/Parser/Module/Grammar.hpp"

#include <algorithm>
#include <set>

#include "corvane/Parser/TPDB/Parser.hpp"
#include "modulereader/ModuleText.hpp"
#include "support/ParseImpl.hpp"
#include "support/ParseToken.hpp"

namespace corvane::obj {

namespace sp = support::parse;
using sp::Parser;
using sp::Reply;
using sp::Unit;
using State = sp::UserState<St>;
using corvane::tpdb::getAlphaNum;

// ---------------------------------------------------------------------------------------------
// Values

OBJProgram toProgram(ReadOBJProgram r) {
    // The equations start out empty and are filled by the loop below, since each one read still
    // carries its conditions, which the program record has no place for.
    OBJProgram p{std::move(r.name), std::move(r.sorts), std::move(r.chains), std::move(r.ops), std::move(r.vars), {},
                 r.readAway, r.rules, std::move(r.isRule)};
    for (auto& c : r.eqs) {
        // Conditions are dropped here, and this flag is the only trace they leave: "ceq f(X) = a
        // if X = b ." ends up as the equation f(X) = a with readAway.conditions set. The flag is
        // never cleared, so one conditional equation marks the whole program.
        p.readAway.conditions = p.readAway.conditions || !c.conds.empty();
        p.eqs.push_back(std::move(c.eq));
    }
    return p;
}

namespace {

// Only the comment syntax is set; the rest stays as emptyDef gives it, because the productions
// below read names and separators themselves.
sp::LanguageDef moduleLanguage() {
    sp::LanguageDef def = sp::emptyDef();
    def.commentStart = "***(";
    def.commentEnd = ")";
    def.commentLine = "***";
    def.nestedComments = true;
    return def;
}

// Built on first use and kept until the program ends, so parsers may hold a reference to it after
// the function that built them has returned.
const sp::TokenParser& lexer() {
    static const sp::TokenParser tokens(moduleLanguage());
    return tokens;
}

// The text of the tokens, cut before its first "(".
std::string callText(std::vector<std::string>::const_iterator from, std::vector<std::string>::const_iterator to) {
    // The tokens are joined before the cut, so "f", "(", "_", ")" gives "f". With no "(" in the
    // text, find returns npos and substr keeps everything; a text that starts with "(" gives an
    // empty name.
    std::string text;
    for (auto it = from; it != to; ++it) text += *it;
    return text.substr(0, text.find('('));
}

}  // namespace

// Adds one syntax to the operator table and settles the name its term nodes will carry. The state
// is taken by value and handed back, so the caller has to store the result for later terms to see
// the entry.
St addEntry(St st, std::vector<std::string> syntax, Prio p) {
    std::string name;
    bool leadingPlaceholder = !syntax.empty() && syntax.front() == "_";
    tpdb::NameTable& names = st.names->terms;
    if (leadingPlaceholder) {
        // The infix node is named after its sanitised rest. Where that gives the operator's own
        // name, it is the operator; otherwise the node names no operator, and its key (with a
        // blank, which no declared name holds) keeps it from taking any other operator's name.
        const std::string rest = callText(syntax.begin() + 1, syntax.end());
        const std::string wanted = getAlphaNum("_" + getAlphaNum(rest));
        std::string whole;
        for (const auto& t : syntax) whole += t;
        // The first test fails when callText cut something off: "_", "(", "_", ")" has an empty
        // rest but the whole text "_(_)", so it gets a separate key. For "_", "+", "_" both texts
        // are "_+_", and the sanitised form decides.
        if (whole == "_" + rest && tpdb::NameTable::sourceForm(whole) == wanted)
            name = names.source(whole);
        else
            name = names.bind(" _" + rest, wanted);
    } else {
        // A prefix operator is named by the text before its argument list: "f", "(", "_", ",",
        // "_", ")" is named "f". Syntax without "(" keeps its full text, as in "if_then_".
        name = names.source(callText(syntax.begin(), syntax.end()));
    }
    // The syntax is moved into the entry here, so the name has to be worked out before this line.
    st.table = st.table.add(modulereader::OpEntry{std::move(syntax), p}, std::move(name), lexer());
    return st;
}

// ---------------------------------------------------------------------------------------------
// Terms

Parser<Term, St> term(Prio context) {
    static const modulereader::TermGrammar grammar{&lexer()};  // Table order, arguments at the entry's level.
    // The table is taken from the state when the parser runs, not when it is built. A grammar
    // built once therefore still reads each term against the operators declared up to that point.
    return Parser<Term, St>([context](State& s) { return modulereader::readTerm(s, s.user.table, grammar, context); });
}

// ---------------------------------------------------------------------------------------------
// Module grammar

namespace {

// The context for a term that stands on its own: a side of an equation, a part of a condition or
// an identity element.
const Prio minPrio{Prio::Kind::Min, 0, std::nullopt};

// The characters refused here end a word. opNameGroups takes the brackets, ",", "_" and white
// space before it asks, so for that caller ":" is the one that matters.
bool isWordChar(char32_t c) {
    static constexpr std::u32string_view special = U"[](){},_:";
    return !sp::isSpace(c) && special.find(c) == std::u32string_view::npos;
}

template <class T>
Parser<T, St> pureSt(T v) {
    // Gives a constant result the state type St, so it can follow parsers that carry the parser
    // state.
    return sp::pure(std::move(v));
}

const Parser<std::string>& sortIdent() { return modulereader::sortIdentifier(); }
const Parser<std::string>& varIdent() { return modulereader::identifier(); }
const Parser<std::string>& nameWord() { return modulereader::operatorWord(); }
// Demands at least one blank and does not skip comments, so a comment directly after such a place
// is left for the next production.
Parser<Unit> spaces1() { return sp::skipMany1(sp::space()); }
// White space without comments.
Parser<Unit> spacesOnly() { return sp::spaces(); }

Parser<std::int64_t> signedNumber() {
    Parser<char32_t> sign = sp::oneOf("+-");
    // At least one digit is required, so the text is never empty and looking at its front below is
    // valid.
    Parser<std::string_view> text = sp::matchedText(sp::optional(sign) >> sp::skipMany1(sp::digit()));
    return text.bind([](std::string_view t) -> Parser<std::int64_t> {
        bool negative = t.front() == '-';
        std::string_view digits = t.front() == '-' || t.front() == '+' ? t.substr(1) : t;
        std::int64_t v = 0;
        for (char d : digits) {
            // Digits of a negative number are subtracted as they come: "-12" goes 0, -1, -12.
            // Building the positive value and negating it at the end would overflow on the
            // smallest 64-bit number, whose positive counterpart does not fit.
            if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, negative ? -(d - '0') : d - '0', &v))
                return sp::fail<std::int64_t>("number out of range: " + std::string(t));
        }
        return sp::pure(v);
    });
}

// Zero or more items separated by white space (comments are not skipped); white space after the
// last item is consumed.
template <class T, class U>
Parser<std::vector<T>, U> spacedList(Parser<T, U> item, bool atLeastOne) {
    return Parser<std::vector<T>, U>([item, atLeastOne](sp::State<U>& s) -> Reply<std::vector<T>> {
        // Collects over all items whether input was consumed and the merged error, which the
        // caller's alternatives depend on.
        sp::detail::Progress acc{false, sp::detail::unknownAt(s.pos)};
        std::vector<T> items;
        while (true) {
            // Taken before each item, so that an item that fails without reading leaves the state
            // as it was after the previous one.
            sp::detail::Saved<U> saved(s);
            Reply<T> r = item.runBase(s);
            if (!r.ok()) {
                // An item that fails after reading something is a real error and ends the list
                // with a failure, as does a missing first item where one is required. Any other
                // failure just marks the end of the list.
                if (r.consumed || (atLeastOne && items.empty())) {
                    acc.add(s.errors, r);
                    return sp::detail::failure<std::vector<T>>(acc.consumed, acc.error);
                }
                saved.restore(s);
                acc.addEmpty(s.errors, r.error);
                return sp::detail::succeed(std::move(items), acc.consumed, acc.error);
            }
            acc.add(s.errors, r);
            items.push_back(std::move(*r.value));
            std::size_t length = 0;
            // Without white space after an item the list is over, even if another item could start
            // right there. In "A B." the list is A, B and stops at the "."; the caller decides
            // whether that is acceptable.
            if (s.atEnd() || !sp::isSpace(s.peek(length)))
                return sp::detail::succeed(std::move(items), acc.consumed, acc.error);
            // Cannot fail, since the test above has just seen a white space character; hence the
            // result is not checked.
            acc.add(s.errors, spaces1().runBase(s));
        }
    });
}

// The chains of one subsort declaration, its sorts and "<" in the order written: the groups
// between the "<" each lie below the next group, every sort of a group below every sort of the
// next ("A B < C" puts A and B each below C). A declaration of one sort per group is one chain;
// any other gives a chain of two for each sort and each sort of the next group.
std::vector<std::vector<std::string>> subsortChains(std::vector<std::string> items) {
    // There is one group from the start, and each "<" opens the next, so "A < B C < D" becomes the
    // groups A / B C / D.
    std::vector<std::vector<std::string>> groups(1);
    for (auto& x : items) {
        if (x == "<")
            groups.emplace_back();
        else
            groups.back().push_back(std::move(x));
    }
    const bool single = std::all_of(groups.begin(), groups.end(), [](const auto& g) { return g.size() == 1; });
    if (single || groups.size() == 1) {
        std::vector<std::string> chain;
        for (auto& g : groups) chain.insert(chain.end(), g.begin(), g.end());
        return {std::move(chain)};
    }
    // Only neighbouring groups are paired. "A < B C < D" gives the chains A B, A C, B D and C D;
    // that A lies below D follows through B or C and is not written out.
    std::vector<std::vector<std::string>> chains;
    for (std::size_t i = 0; i + 1 < groups.size(); ++i)
        for (const auto& a : groups[i])
            for (const auto& b : groups[i + 1]) chains.push_back({a, b});
    return chains;
}

// One declaration's contribution to the module.
struct Part {
    // A declaration fills just the fields it concerns and leaves the others empty; moduleParser
    // joins the parts in source order.
    std::vector<std::string> sorts;
    std::vector<std::vector<std::string>> chains;
    std::vector<OpD> ops;
    // The variable's name and its sort, both already passed through the name tables.
    std::vector<std::pair<std::string, std::string>> vars;
    std::vector<CeqD> eqs;
    ReadAway readAway;
    // Applies to the whole part: true when eqs holds a rule written with "=>" rather than an
    // equation.
    bool rules = false;
};

// The name part of an operator declaration: its tokens split into groups at the separators,
// then the groups it declares (a plural declaration each group; a singular one all its tokens
// as one group and, for more than one token, their concatenation as a single token). Refused at
// the name when it declares an empty name (which would match anywhere without reading) or a
// lone placeholder (which would extend every term without reading).
using Groups = std::vector<std::vector<std::string>>;
Parser<Groups> opNameGroups(bool plural) {
    // Works on the state without the operator table, since a name is split by its characters
    // alone. "_+_ :" is read as "_", "+", "_", then the blank opens a new group and the ":" ends
    // the loop unread.
    return Parser<Groups>([plural](sp::StateBase& s) -> Reply<Groups> {
        const sp::TokenParser& tok = lexer();
        const sp::Position start = s.pos;
        sp::detail::Progress acc{false, sp::detail::unknownAt(s.pos)};
        // Begins with one empty group. Each blank opens another, so the blank before ":" leaves an
        // empty one at the end, which is skipped below.
        Groups groups(1);
        bool lastWasSeparator = false;
        while (!s.atEnd()) {
            std::size_t length = 0;
            char32_t c = s.peek(length);
            // Each of these characters is a token of its own, so placeholders can later be counted
            // by comparing tokens with "_".
            if (std::u32string_view(U"[](){},_").find(c) != std::u32string_view::npos) {
                groups.back().push_back(sp::encodeUtf8(c));
                s.advance(c, length);
                acc.consumed = true;
                lastWasSeparator = false;
            } else if (sp::isSpace(c)) {
                s.advance(c, length);
                acc.consumed = true;
                // Comments are skipped here and so only after a blank; the first blank is consumed
                // by hand to make sure the loop advances.
                Reply<Unit> w = tok.whiteSpace.runBase(s);
                if (!acc.add(s.errors, w)) return sp::detail::failure<Groups>(true, acc.error);
                groups.emplace_back();
                lastWasSeparator = true;
            } else if (isWordChar(c)) {
                // The value is taken without checking the reply, so nameWord has to accept
                // whatever character isWordChar accepts. Change the two together.
                Reply<std::string> w = nameWord().runBase(s);
                acc.add(s.errors, w);
                groups.back().push_back(std::move(*w.value));
                lastWasSeparator = false;
            } else {
                break;
            }
        }
        // Reports at the position given rather than where reading stopped, so a bad name is shown
        // at its start.
        auto refuse = [&](const sp::Position& at, std::string_view why) {
            return sp::detail::failure<Groups>(acc.consumed, sp::Error{at, s.errors.message(why, true)});
        };
        Groups named;
        for (auto& g : groups) {
            if (g.empty()) continue;
            // Parentheses around a whole name are dropped, so "(_+_)" declares "_+_". The size
            // test keeps "()" as a name, since stripping it would leave nothing.
            if (g.size() > 2 && g.front() == "(" && g.back() == ")") g = std::vector<std::string>(g.begin() + 1, g.end() - 1);
            named.push_back(std::move(g));
        }
        if (named.empty()) return refuse(start, "An operator needs a name");
        if (!lastWasSeparator) return refuse(s.pos, "A blank must separate the name of an operator from its \":\"");
        Groups declared;
        if (plural) {
            // "ops f _+_ : ..." declares two operators, f and _+_, each with the same sorts and
            // attributes.
            declared = std::move(named);
        } else {
            std::vector<std::string> all;
            for (const auto& g : named) all.insert(all.end(), g.begin(), g.end());
            if (all.size() > 1) {
                std::string joined;
                for (const auto& t : all) joined += t;
                // The joined token lets the operator also be written in prefix form. "_+_" gives
                // the groups "_", "+", "_" and "_+_"; the second has no separate "_" token, so
                // declareOperators extends it to "_+_(_,_)".
                declared = {all, {joined}};
            } else {
                declared = {all};
            }
        }
        for (const auto& g : declared)
            if (g.size() == 1 && g.front() == "_") return refuse(start, "An operator cannot be named \"_\" alone");
        return sp::detail::succeed(std::move(declared), acc.consumed, acc.error);
    });
}

struct Attributes {
    // Unset when there is no "strat", which differs from "strat ()", where the list is present but
    // empty.
    std::optional<std::vector<std::int64_t>> strategy;
    // Left unset, the level is filled in by declareOperators.
    std::optional<std::int64_t> prec;
    bool assoc = false, comm = false;
    std::optional<Term> identity;  // id:, left id:, right id:
    bool identityLeft = false, identityRight = false;
    ReadAway readAway;  // The attributes read and left out that change what rewrites.
};

// The values are given by position, so they have to follow the order of the fields in ReadAway. A
// flag added there has to be added here too, or it is lost whenever parts are merged.
ReadAway orOf(const ReadAway& a, const ReadAway& b) {
    return {a.conditions || b.conditions, a.identity || b.identity, a.idem || b.idem, a.special || b.special,
            a.frozen || b.frozen,         a.dito || b.dito,         a.imports || b.imports};
}

// A hook's argument: parenthesised words (no blank after a word) and nested arguments.
Parser<Unit> hookArgument() {
    // The rule refers to itself for nested arguments, so a Forward is created first, used inside
    // the item, and only then defined. Being static, it is built once and outlives the parsers
    // that refer to it.
    static const sp::Forward<Unit> rule = [] {
        sp::Forward<Unit> f;
        Parser<Unit> item = (nameWord() >> sp::pure(Unit{})) | f.parser();
        f.define(lexer().parens(sp::skipMany(item)));
        return f;
    }();
    return rule.parser();
}

// Identifies an attribute so that the reading loop can tell which ones it has already had.
enum class Attr { Strat, Prec, Assoc, Comm, Idem, Iter, Nemo, Dito, Ctor, Gather, Special, Frozen, Format, Id };

// The attributes in brackets, in any order, each at most once.
Parser<Attributes, St> attributes() {
    const sp::TokenParser& tok = lexer();
    // Several keywords begin alike ("idem", "iter" and "id:", or "comm" and "ctor"). Without
    // attempt, the first shared letter would count as consumed input and the loop below would fail
    // instead of trying the next alternative.
    auto kw = [&tok](std::string_view w) { return sp::attempt(tok.symbol(w)); };
    Parser<Unit> hook = (kw("id-hook") | kw("op-hook") | kw("term-hook")) >> nameWord() >> sp::optional(hookArgument());

    struct Alt {
        Attr attr;
        Parser<Attributes, St> apply;  // Reads the attribute; the value read goes into a fresh record.
    };
    // For attributes that are read and left out without any note, because the result is an empty
    // record.
    auto plain = [](Parser<Unit, St> p) { return p >> pureSt(Attributes{}); };
    // The identity element after the words before "id:", on the sides they name.
    auto identityOn = [&kw](Parser<std::string_view> side, bool left, bool right) {
        // The term is read before declareOperators runs, so it is read against a table that does
        // not yet hold the operator being declared. With an empty side, a bare "id:" names both
        // sides; after "left" or "right", a missing "id:" is an error, as input has been consumed.
        return side >> kw("id:") >> term(minPrio).map([left, right](Term e) {
            Attributes a;
            a.identity = std::move(e);
            a.identityLeft = left;
            a.identityRight = right;
            // The identity is kept in the record and also noted as read away.
            a.readAway.identity = true;
            return a;
        });
    };
    // An attribute left out of the program, noted in the record.
    auto noted = [](Parser<Unit, St> p, bool ReadAway::*flag) {
        Attributes a;
        // The flag is chosen through a pointer to member, so one helper serves idem, dito, special
        // and frozen.
        a.readAway.*flag = true;
        return p >> pureSt(std::move(a));
    };
    std::vector<Alt> alts = {
        {Attr::Strat, kw("strat") >> tok.parens(spacedList(signedNumber(), false)).map([](std::vector<std::int64_t> v) {
                          Attributes a;
                          a.strategy = std::move(v);
                          return a;
                      })},
        {Attr::Prec, kw("prec") >> tok.lexeme(signedNumber()).map([](std::int64_t p) {
                         Attributes a;
                         a.prec = p;
                         return a;
                     })},
        {Attr::Assoc, kw("assoc") >> pureSt(Attributes{std::nullopt, std::nullopt, true, false})},
        {Attr::Comm, kw("comm") >> pureSt(Attributes{std::nullopt, std::nullopt, false, true})},
        {Attr::Idem, noted(kw("idem") >> sp::pure(Unit{}), &ReadAway::idem)},
        {Attr::Iter, plain(kw("iter") >> sp::pure(Unit{}))},
        {Attr::Nemo, plain(kw("nemo") >> sp::pure(Unit{}))},
        {Attr::Dito, noted(kw("dito") >> sp::pure(Unit{}), &ReadAway::dito)},
        {Attr::Ctor, plain(kw("ctor") >> sp::pure(Unit{}))},
        {Attr::Gather, plain(kw("gather") >> tok.parens(tok.lexeme(sp::skipMany1(sp::oneOf("eE&")))))},
        {Attr::Special, noted(kw("special") >> tok.parens(sp::skipMany1(hook)), &ReadAway::special)},
        {Attr::Frozen, noted(kw("frozen") >> sp::optional(tok.parens(sp::skipMany1(sp::digit()))), &ReadAway::frozen)},
        {Attr::Format, plain(kw("format") >> tok.parens(nameWord()) >> sp::pure(Unit{}))},
        {Attr::Id, identityOn(kw("left"), true, false) | identityOn(kw("right"), false, true) |
                       identityOn(sp::pure(std::string_view{}), true, true)},
    };
    // Each pass reads one attribute by trying the alternatives in order, and the loop ends when
    // none applies. Empty brackets are therefore accepted.
    Parser<Attributes, St> body([alts](State& s) -> Reply<Attributes> {
        sp::detail::Progress acc{false, sp::detail::unknownAt(s.pos)};
        Attributes out;
        std::set<Attr> seen;
        while (true) {
            sp::Error err = sp::detail::unknownAt(s.pos);
            bool read = false;
            for (const auto& alt : alts) {
                // An attribute already read is no longer offered, so a second "assoc" matches
                // nothing, the loop ends, and the closing bracket is missed at that word.
                if (seen.contains(alt.attr)) continue;
                Reply<Attributes> r = alt.apply.runBase(s);
                if (!r.ok() && !r.consumed) {
                    // The errors of the failed alternatives are merged, so the message can cover
                    // what was tried at this place and not just the last attempt.
                    err = sp::detail::mergeErrors(s.errors, err, r.error);
                    continue;
                }
                if (!acc.add(s.errors, r)) return sp::detail::failure<Attributes>(acc.consumed, acc.error);
                seen.insert(alt.attr);
                // Each record holds just the one attribute read, so a value is copied only when it
                // is set; plain assignment would wipe out what earlier attributes gave.
                if (r.value->strategy) out.strategy = r.value->strategy;
                if (r.value->prec) out.prec = r.value->prec;
                out.assoc = out.assoc || r.value->assoc;
                if (r.value->identity) {
                    out.identity = r.value->identity;
                    out.identityLeft = r.value->identityLeft;
                    out.identityRight = r.value->identityRight;
                }
                out.comm = out.comm || r.value->comm;
                out.readAway = orOf(out.readAway, r.value->readAway);
                read = true;
                break;
            }
            if (!read) {
                acc.addEmpty(s.errors, err);
                return sp::detail::succeed(std::move(out), acc.consumed, acc.error);
            }
        }
    });
    return tok.brackets(body);
}

AvCTag tagOf(const Attributes& a) {
    // Both flags have to be tested together first; otherwise an operator that is associative and
    // commutative would be tagged as associative only.
    if (a.assoc && a.comm) return AvCTag::AsCo;
    if (a.assoc) return AvCTag::As;
    if (a.comm) return AvCTag::Co;
    return AvCTag::NoAsCo;
}

// A name declared both as a constant and as a variable, refused where the later one is read.
Reply<Part> bothConstantAndVariable(State& s, const std::string& name) {
    sp::Error e{s.pos, s.errors.message("The name " + name + " is declared both as a constant and as a variable", false)};
    // Marked as consumed, so no enclosing choice goes on to try another kind of declaration and
    // hides this message.
    return sp::detail::failure<Part>(true, e);
}

// What an operator declaration adds to the table and the module, checked once its "." is read.
Parser<Part, St> declareOperators(Groups declared, std::vector<std::string> argSorts, std::string result,
                                  Attributes attrs) {
    return Parser<Part, St>([=](State& s) -> Reply<Part> {
        const auto arity = static_cast<std::int64_t>(argSorts.size());
        // The argument sorts in order, with the result sort last: "f : A B -> C" has the profile
        // A, B, C, and a constant has just its result.
        std::vector<std::string> profile;
        for (const auto& a : argSorts) profile.push_back(s.user.names->sorts.source(a));
        profile.push_back(s.user.names->sorts.source(result));
        Part part;
        part.readAway = attrs.readAway;
        // Groups are added to a copy, which replaces the table in the state only at the end. Each
        // group builds on the previous one.
        St st = s.user;
        for (const auto& g : declared) {
            // Counts tokens that are exactly "_"; an underscore inside a longer token, as in the
            // joined "_+_", does not count.
            auto p = static_cast<std::int64_t>(std::count(g.begin(), g.end(), "_"));
            std::vector<std::string> syntax = g;
            // A name without placeholders gets an argument list: "f" with two arguments becomes
            // "f", "(", "_", ",", "_", ")". Some placeholders but not one per argument, as "_+_"
            // with a single sort, is refused.
            if (p != arity) {
                if (p != 0) {
                    sp::Error e{s.pos, s.errors.message("The number of placeholder is incompatible with the declared arity", true)};
                    return sp::detail::failure<Part>(false, e);
                }
                syntax.push_back("(");
                for (std::int64_t i = 0; i < arity; ++i) {
                    if (i > 0) syntax.push_back(",");
                    syntax.push_back("_");
                }
                syntax.push_back(")");
            }
            Prio pr;
            // Constants keep the default priority, as they have no arguments whose level could
            // matter.
            if (arity > 0) {
                pr.kind = Prio::Kind::Prio;
                pr.level = attrs.prec.value_or(50);
                // Asks the name as declared, not the extended syntax, so associativity applies
                // where the operator itself ends in an argument, as "_+_" does, and not to the
                // prefix form, which ends in ")".
                if (g.back() == "_" && attrs.assoc) pr.assoc = Assoc::TotalAs;
            }
            std::string name;
            // Built from the declared tokens without the added argument list, so "f(_,_)" is still
            // named "f", and both groups of "_+_" give the same name.
            for (const auto& t : g) name += t;
            // Only a constant of one token can be confused with a variable, which is a single
            // word. A constant of several tokens is caught through its joined group.
            if (arity == 0 && g.size() == 1) {
                if (st.names->variables.contains(name)) return bothConstantAndVariable(s, name);
                st.names->constants.insert(name);
            }
            st = addEntry(std::move(st), std::move(syntax), pr);
            // The false is the defined flag, which postPass sets once the equations are known.
            part.ops.push_back(OpD{st.names->terms.source(name), false, profile, attrs.strategy, tagOf(attrs),
                                   attrs.readAway.idem, attrs.identity, attrs.identityLeft, attrs.identityRight});
        }
        s.user = std::move(st);
        return sp::detail::succeed(std::move(part), false, sp::detail::unknownAt(s.pos));
    });
}

Parser<Part, St> operatorDeclaration() {
    const sp::TokenParser& tok = lexer();
    // The caller has already read "op", so an "s" directly after it makes this the plural form.
    Parser<bool> plural = sp::option(false, sp::char_(U's') >> sp::pure(true));
    // A comment before the first name is skipped as well as one between names.
    const Parser<Groups> names[] = {spaces1() >> tok.whiteSpace >> opNameGroups(false) << sp::char_(U':') << spaces1(),
                                    spaces1() >> tok.whiteSpace >> opNameGroups(true) << sp::char_(U':') << spaces1()};
    // The list may be empty, for constants, and it takes the white space after its last sort,
    // which leaves the input at "->".
    Parser<std::vector<std::string>> argSorts = spacedList(sortIdent(), false);
    // A blank has to follow the result sort, even when the "." comes next.
    Parser<std::string> resultSort = sp::string("->") >> spacesOnly() >> sortIdent() << spaces1();
    Parser<Attributes, St> attrs = sp::option(Attributes{}, attributes());
    Parser<std::string_view> dot = tok.symbol(".");
    // The nested binds carry the earlier results along to declareOperators, which runs only after
    // the ".", so an unfinished declaration adds no operator.
    return plural.bind([=](bool many) {
        return names[many ? 1 : 0].bind([=](Groups groups) {
            return argSorts.bind([=](std::vector<std::string> args) {
                return resultSort.bind([=](std::string result) {
                    return attrs.bind([=](Attributes read) { return dot >> declareOperators(groups, args, result, read); });
                });
            });
        });
    });
}

Parser<std::vector<CondD>, St> conditions(std::string_view relation) {
    const sp::TokenParser& tok = lexer();
    // The term is read first and what follows it decides the kind: the relation, ":=" or ":" with
    // a sort. The relation is "=" for equations and "=>" for rules.
    Parser<CondD, St> cond = term(minPrio).bind([relation, &tok](Term t) -> Parser<CondD, St> {
        Parser<CondD, St> equal = (tok.symbol(relation) >> term(minPrio)).map([t](Term u) {
            return CondD{CondD::Kind::Ceg, t, std::move(u), ""};
        });
        Parser<CondD, St> match = (tok.symbol("=") >> term(minPrio)).map([t](Term u) {
            return CondD{CondD::Kind::Cmatch, t, std::move(u), ""};
        });
        Parser<CondD, St> member = (spacesOnly() >> tok.lexeme(sortIdent())).map([t](std::string sort) {
            // A sort test has no right side, so an empty term fills its place; the other two kinds
            // leave the sort empty instead.
            return CondD{CondD::Kind::Csort, t, Term{}, std::move(sort)};
        });
        // The ":" is read once for both ":=" and the sort test, so neither has to back out of a
        // character the other shares.
        return equal | (sp::char_(U':') >> (match | member));
    });
    // At least one condition is needed after "if".
    return sp::sepBy1(cond, tok.symbol("/\\"));
}

Parser<Part, St> equation(std::string_view arrow, bool conditional) {
    const sp::TokenParser& tok = lexer();
    Parser<CeqD, St> body = sp::combine(
        [](Term l, Term r) { return CeqD{EqD{std::move(l), std::move(r)}, {}}; },
        spaces1() >> term(minPrio) << sp::string(arrow) << spacesOnly(), term(minPrio));
    if (conditional)
        body = body.bind([arrow, &tok](CeqD e) {
            // "if" is required once the keyword was the conditional one. The conditions go into a
            // copy of the equation, whose own list was empty until now.
            return (tok.symbol("if") >> conditions(arrow)).map([e](std::vector<CondD> cs) {
                CeqD out = e;
                out.conds = std::move(cs);
                return out;
            });
        });
    // The arrow alone tells rules from equations; both are stored in the same list.
    const bool rule = arrow == "=>";
    return (body << sp::char_(U'.')).map([rule](CeqD e) {
        Part p;
        p.eqs.push_back(std::move(e));
        p.rules = rule;
        return p;
    });
}

Parser<Part, St> declaration() {
    const sp::TokenParser& tok = lexer();
    // Keywords that share a first letter need this: "sort" has to give back its "s" for "subsort"
    // to be tried, and "ceq" its "c" for "crl".
    auto whole = [](std::string_view w) { return sp::attempt(sp::string(w)); };
    // Either the plural "s" or one blank has to follow the keyword.
    Parser<Unit> plural = (sp::char_(U's') | sp::space()) >> sp::pure(Unit{});
    // The sorts of a declaration, named as they are declared.
    auto sortNames = [](std::vector<std::string> v, auto fill) {
        // The names are looked up when the parser runs, because the name tables are part of the
        // parser state.
        return Parser<Part, St>([v = std::move(v), fill](State& s) -> Reply<Part> {
            Part p;
            std::vector<std::string> named;
            // "<" is kept as written, since subsortChains looks for it as the separator and it
            // names no sort.
            for (const auto& x : v) named.push_back(x == "<" ? x : s.user.names->sorts.source(x));
            fill(p, std::move(named));
            return sp::detail::succeed(std::move(p), false, sp::detail::unknownAt(s.pos));
        });
    };
    Parser<Part, St> sorts = whole("sort") >> plural >> spacesOnly() >>
                             (spacedList(sortIdent(), true) << tok.whiteSpace << sp::char_(U'.')).bind([=](std::vector<std::string> v) {
                                 return sortNames(std::move(v), [](Part& p, std::vector<std::string> named) {
                                     p.sorts = std::move(named);
                                 });
                             });
    Parser<std::string> chainItem = sortIdent() | sp::string("<").map([](std::string_view v) { return std::string(v); });
    Parser<Part, St> subsorts = whole("subsort") >> plural >> tok.whiteSpace >>
                                (spacedList(chainItem, true) << tok.whiteSpace << sp::char_(U'.')).bind([=](std::vector<std::string> v) {
                                    return sortNames(std::move(v), [](Part& p, std::vector<std::string> named) {
                                        p.chains = subsortChains(std::move(named));
                                    });
                                });
    // The name of the imported module is read and dropped; nothing is loaded, and the flag records
    // that an import was there.
    Part imported;
    imported.readAway.imports = true;
    Parser<Part> protecting = whole("protecting") >> tok.whiteSpace >> tok.lexeme(sortIdent()) >> tok.symbol(".") >>
                              sp::pure(imported);
    Parser<Part, St> variables =
        sp::string("var") >> plural >> spacesOnly() >>
        sp::combine([](std::vector<std::string> names, std::string sort) { return std::make_pair(names, sort); },
                    spacedList(varIdent(), true) << tok.whiteSpace << sp::char_(U':') << spaces1(),
                    sortIdent() << spaces1() << sp::char_(U'.'))
            .bind([](std::pair<std::vector<std::string>, std::string> decl) {
                return Parser<Part, St>([decl](State& s) -> Reply<Part> {
                    Part p;
                    // Names are handled one at a time and enter the operator table with the
                    // default priority, like constants, so terms read afterwards can contain them.
                    for (const auto& n : decl.first) {
                        if (s.user.names->constants.contains(n)) return bothConstantAndVariable(s, n);
                        s.user.names->variables.insert(n);
                        s.user = addEntry(std::move(s.user), {n}, Prio{});
                        // The name goes through the same table as in addEntry, so postPass can
                        // match it against the names in terms.
                        p.vars.emplace_back(s.user.names->terms.source(n), s.user.names->sorts.source(decl.second));
                    }
                    return sp::detail::succeed(std::move(p), false, sp::detail::unknownAt(s.pos));
                });
            });
    // Tried in this order; "crl" comes last and so needs no attempt of its own.
    return sp::choice<Part, St>({
        sorts,
        subsorts,
        protecting,
        sp::string("op") >> operatorDeclaration(),
        variables,
        sp::string("eq") >> equation("=", false),
        whole("ceq") >> equation("=", true),
        sp::string("rl") >> equation("=>", false),
        sp::string("crl") >> equation("=>", true),
    });
}

// One module: its frame and declarations, as the program record.
Parser<OBJProgram, St> moduleParser() {
    struct Frame {
        std::string_view keyword, end;
        Language language;
    };
    // The three keywords start with different letters, so the choice among the frames needs no
    // backtracking.
    static const Frame frames[] = {
        {"fmod", "endfm", Language::MaudeFM_L}, {"mod", "endm", Language::MaudeRW_L}, {"obj", "endo", Language::Obj_L}};
    std::vector<Parser<OBJProgram, St>> alternatives;
    for (const Frame& f : frames) {
        Parser<Unit, St> setLanguage =
            sp::modifyState<St>([lang = f.language](St st) {
                st.language = lang;
                // A module's names clash only with its own declarations.
                st.names->constants.clear();
                st.names->variables.clear();
                return st;
            });
        Parser<std::string, St> header = sp::string(f.keyword) >> setLanguage >> spaces1() >> sortIdent() << spaces1()
                                         << sp::string("is") << spacesOnly();
        // Skips blanks but not comments. A comment can still follow an operator declaration or an
        // import, whose "." is read as a symbol that skips comments after it; after the other
        // declarations it is not skipped.
        Parser<Part, St> decl = declaration() << spacesOnly();
        // The end keyword is tried before each declaration. Without attempt, the "e" of an "eq"
        // would be consumed in looking for "endfm", and the equation could not be read.
        Parser<std::vector<Part>, St> body = sp::manyTill(decl, sp::attempt(sp::string(f.end)));
        alternatives.push_back(sp::combine(
            [](std::string name, std::vector<Part> parts, Unit) {
                ReadOBJProgram r;
                r.name = std::move(name);
                for (auto& p : parts) {
                    for (auto& x : p.sorts) r.sorts.push_back(std::move(x));
                    for (auto& x : p.chains) r.chains.push_back(std::move(x));
                    for (auto& x : p.ops) r.ops.push_back(std::move(x));
                    for (auto& x : p.vars) r.vars.push_back(std::move(x));
                    for (auto& x : p.eqs) {
                        r.eqs.push_back(std::move(x));
                        // Pushed once for each equation, so isRule and eqs have the same length
                        // and share their indices.
                        r.isRule.push_back(p.rules);
                    }
                    r.readAway = orOf(r.readAway, p.readAway);
                    r.rules = r.rules || p.rules;
                }
                return toProgram(std::move(r));
            },
            header, body, spacesOnly()));
    }
    return spacesOnly() >> sp::choice(alternatives);
}

// Declared variables become variables; only argument-free nodes can.
Term fixT(const std::set<std::string>& names, const Term& t) {
    // With X declared, f(X, a) keeps f as a call, turns X into a variable and leaves a alone. A
    // node with arguments stays a call even if its name is also a variable's.
    if (t.args.empty()) return names.contains(t.name) ? Term::Var(t.name) : t;
    std::vector<Term> args;
    for (const auto& a : t.args) args.push_back(fixT(names, a));
    return Term::Call(t.name, std::move(args));
}

OBJProgram postPass(OBJProgram p) {
    std::set<std::string> names;
    // Taken from the whole module, so this has to wait until all its declarations are read.
    for (const auto& v : p.vars) names.insert(v.first);
    std::set<std::string> defined;
    for (auto& e : p.eqs) {
        e.left = fixT(names, e.left);
        e.right = fixT(names, e.right);
        // Tested after fixT, so a left side that is just a variable defines nothing. Only the
        // outermost symbol counts: f(g(X)) = X makes f defined, not g.
        if (e.left.kind == Term::Kind::Call) defined.insert(e.left.name);
    }
    for (auto& o : p.ops) o.defined = defined.contains(o.name);
    return p;
}

}  // namespace

// The modules of a text, with white space and comments around them, up to the end of the text:
// a declaration or sentence after a module's end keyword belongs to no module, and is refused
// where it stands rather than dropped.
Parser<OBJProgram, St> moduleGrammar() {
    // Built once and shared by all runs; what changes while reading lives in the state each run
    // starts with.
    static const Parser<OBJProgram, St> grammar = [] {
        const Parser<Unit>& skip = lexer().whiteSpace;
        // The result is that of the first module, as "<<" drops what follows. The keywords repeat
        // those of the frames in moduleParser, so a new frame has to be added in both places.
        return skip >> moduleParser() << modulereader::furtherModules(moduleParser(), skip, {"fmod", "mod", "obj"});
    }();
    return grammar;
}

sp::Result<OBJProgram> objParser(std::string_view text) {
    // Each call starts from a fresh state, so no operators or names carry over from one text to
    // the next.
    sp::Result<OBJProgram> r = sp::runParser(moduleGrammar(), St{}, text, "");
    // Index 1 holds the program; a parse error is returned unchanged.
    if (r.index() == 1) return postPass(std::move(std::get<1>(r)));
    return r;
}

// ---------------------------------------------------------------------------------------------
// Debugging form

void showsPrec(support::ShowWriter& w, int prec, const OpD& o) {
    // The idempotence and identity fields are not shown, so two operators that differ only there
    // print alike.
    support::showConstructor(w, prec, "Op", o.name, o.defined, o.profile, o.strategy, o.tag);
}
// The language, the read-away flags and the rule marks are left out, so a rule prints like an
// equation.
void showsPrec(support::ShowWriter& w, int prec, const OBJProgram& p) {
    support::showConstructor(w, prec, "Obj", p.name, p.sorts, p.chains, p.ops, p.vars, p.eqs);
}

}  // namespace corvane::obj
