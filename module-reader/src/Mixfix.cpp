#include "modulereader/Mixfix.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "support/ParseImpl.hpp"
#include "support/Stop.hpp"

namespace modulereader {

namespace sp = support::parse;
using sp::Reply;
using sp::Unit;

// ---------------------------------------------------------------------------------------------
// Operator table

// One entry of a table list, with a reader for each of its keywords.
struct OpTable::Node {
    OpEntry entry;
    std::string name;
    std::vector<sp::Parser<std::string_view>> words;  // Empty parser for a placeholder.
    std::shared_ptr<const Node> next;
    std::size_t number = 0;  // The table's count of entries once this one was added.

    Node(OpEntry e, std::string n, const sp::TokenParser& lexer, std::shared_ptr<const Node> rest)
        : entry(std::move(e)), name(std::move(n)), next(std::move(rest)) {
        for (const auto& t : entry.tokens) words.push_back(t == "_" ? sp::Parser<std::string_view>() : lexer.symbol(t));
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() {
        std::shared_ptr<const Node> rest = std::move(next);
        while (rest && rest.use_count() == 1) {
            // Take the tail out of the node before the node goes, so no destructor nests. Nodes
            // are made non-const (add), so the cast is sound.
            std::shared_ptr<const Node> after = std::move(const_cast<Node&>(*rest).next);
            rest = std::move(after);
        }
    }
};

// The keywords of tables as a tree of their characters, so that the longest keyword a text
// begins with is one walk along the text. Each word keeps the number of the first entry that
// brought it, and a table reads only the words of its own entries, numbered up to its count: the
// tables of one line of declarations share one tree, each adding its newer entries' words, and an
// earlier table of that line (a state saved before a declaration) still reads its own.
class KeywordTree {
public:
    std::size_t entries = 0;  // The count of the latest table whose words it holds.

    void add(std::string_view word, std::size_t entry) {
        std::uint32_t at = 0;
        for (char c : word) {
            std::uint32_t next = child(at, c);
            if (next == 0) {
                next = static_cast<std::uint32_t>(nodes_.size());
                nodes_.emplace_back();
                nodes_[at].children.emplace_back(c, next);
            }
            at = next;
        }
        nodes_[at].entry = std::min(nodes_[at].entry, entry);
    }
    std::size_t longestAt(std::string_view text, std::size_t entries) const {
        std::size_t longest = 0;
        std::uint32_t at = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            at = child(at, text[i]);
            if (at == 0) break;
            if (nodes_[at].entry <= entries) longest = i + 1;
        }
        return longest;
    }

private:
    struct Node {
        std::vector<std::pair<char, std::uint32_t>> children;  // 0: none (the root is no child).
        std::size_t entry = SIZE_MAX;                           // SIZE_MAX: no word ends here.
    };
    std::uint32_t child(std::uint32_t at, char c) const {
        for (const auto& [k, n] : nodes_[at].children)
            if (k == c) return n;
        return 0;
    }
    std::vector<Node> nodes_ = std::vector<Node>(1);
};

struct OpTableCache {
    std::optional<std::vector<const OpTable::Node*>> prefix;
    std::shared_ptr<KeywordTree> keywords;   // Holding this table's words, once asked.
    std::shared_ptr<KeywordTree> inherited;  // The tree of an earlier table of its line, if any,
    std::size_t inheritedEntries = 0;        // and that table's count.
};

OpTable::OpTable() : cache_(std::make_shared<OpTableCache>()) {}

OpTable OpTable::add(OpEntry e, std::string name, const sp::TokenParser& lexer) const {
    OpTable t = *this;
    const bool infix = !e.tokens.empty() && e.tokens.front() == "_";
    auto& list = infix ? t.infix_ : t.prefix_;
    auto node = std::make_shared<Node>(std::move(e), std::move(name), lexer, list);
    t.entries_ = entries_ + 1;
    node->number = t.entries_;
    list = std::move(node);
    t.cache_ = std::make_shared<OpTableCache>();
    if (cache_->keywords) {
        t.cache_->inherited = cache_->keywords;
        t.cache_->inheritedEntries = entries_;
    } else {
        t.cache_->inherited = cache_->inherited;
        t.cache_->inheritedEntries = cache_->inheritedEntries;
    }
    return t;
}

namespace {

std::vector<OpEntry> entriesOf(const OpTable::Node* n) {
    std::vector<OpEntry> out;
    for (; n; n = n->next.get()) out.push_back(n->entry);
    return out;
}

// Whether the characters of small occur in big in order (one scan).
bool isSubsequence(std::string_view small, std::string_view big) {
    std::size_t i = 0;
    for (char c : big)
        if (i < small.size() && small[i] == c) ++i;
    return i == small.size();
}

std::string joined(const std::vector<std::string>& tokens) {
    std::string s;
    for (const auto& t : tokens) s += t;
    return s;
}

template <class E, class NameOf>
void orderByContainment(std::vector<E>& list, NameOf nameOf) {
    std::size_t i = 0;
    while (i < list.size()) {
        const std::string n = nameOf(list[i]);
        std::size_t z = i + 1;
        for (; z < list.size(); ++z) {
            std::string m = nameOf(list[z]);
            if (m != n && isSubsequence(n, m)) break;
        }
        if (z == list.size()) {
            ++i;
            continue;
        }
        E e = std::move(list[i]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(z), std::move(e));  // Behind z, now at z-1.
    }
}

}  // namespace

std::vector<OpEntry> OpTable::prefixOps() const { return entriesOf(prefix_.get()); }
std::vector<OpEntry> OpTable::infixOps() const { return entriesOf(infix_.get()); }

const std::vector<const OpTable::Node*>& OpTable::prefixByContainment() const {
    if (!cache_->prefix) {
        std::vector<const Node*> list;
        for (const Node* n = prefix_.get(); n; n = n->next.get()) list.push_back(n);
        orderByContainment(list, [](const Node* e) { return joined(e->entry.tokens); });
        cache_->prefix = std::move(list);
    }
    return *cache_->prefix;
}

std::size_t OpTable::longestKeywordAt(std::string_view text) const {
    OpTableCache& c = *cache_;
    if (!c.keywords) {
        // The inherited tree grows by this table's newer entries unless another table has grown
        // it past the one it was taken from; then this table builds a tree of its own.
        std::size_t from = c.inheritedEntries;
        if (c.inherited && c.inherited->entries == from) {
            c.keywords = c.inherited;
        } else {
            c.keywords = std::make_shared<KeywordTree>();
            from = 0;
        }
        // Each list runs from its latest entry, so the newer entries are its first nodes.
        for (const auto* list : {prefix_.get(), infix_.get()})
            for (const Node* n = list; n && n->number > from; n = n->next.get())
                for (const auto& t : n->entry.tokens)
                    if (t != "_") c.keywords->add(t, n->number);
        c.keywords->entries = entries_;
    }
    return c.keywords->longestAt(text, entries_);
}

std::vector<OpEntry> orderPrefixOps(std::vector<OpEntry> entries) {
    orderByContainment(entries, [](const OpEntry& e) { return joined(e.tokens); });
    return entries;
}

// ---------------------------------------------------------------------------------------------
// Tokens

namespace {

bool isIdentChar(char32_t c) { return sp::isAlphaNum(c) || c == U'_' || c == U'-' || c == U'\''; }
bool isWordChar(char32_t c) {
    static constexpr std::u32string_view special = U"[](){},_:";
    return !sp::isSpace(c) && special.find(c) == std::u32string_view::npos;
}
sp::Parser<std::string> textOf(const sp::Parser<Unit>& p) {
    return sp::matchedText(p).map([](std::string_view v) { return std::string(v); });
}

sp::Parser<std::int64_t> numeral(bool negative) {
    return sp::matchedText(sp::skipMany1(sp::digit())).bind([negative](std::string_view digits) -> sp::Parser<std::int64_t> {
        std::int64_t v = 0;
        for (char d : digits) {
            int k = d - '0';
            if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, negative ? -k : k, &v))
                return sp::fail<std::int64_t>("number out of range");
        }
        return sp::pure(v);
    });
}

// The bytes of the identifier (or of the digits) the text begins with, 0 for none.
std::size_t identifierLength(std::string_view text) {
    std::size_t at = 0, length = 0;
    while (at < text.size()) {
        char32_t c = sp::decodeUtf8(text, at, length);
        if (at == 0 ? !sp::isLetter(c) : !isIdentChar(c)) break;
        at += length;
    }
    return at;
}
std::size_t numeralLength(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at;
}

}  // namespace

const sp::Parser<std::string>& identifier() {
    static const auto p = textOf(sp::letter() >> sp::skipMany(sp::satisfy(isIdentChar)));
    return p;
}
const sp::Parser<std::string>& sortIdentifier() {
    static const auto p = textOf(sp::upper() >> sp::skipMany(sp::satisfy(isIdentChar)));
    return p;
}
const sp::Parser<std::string>& operatorWord() {
    static const auto p = textOf(sp::skipMany1(sp::satisfy(isWordChar).label("word character")));
    return p;
}
const sp::Parser<std::int64_t>& integer() {
    static const auto p = numeral(false) | (sp::char_(U'+') >> numeral(false)) | (sp::char_(U'-') >> numeral(true));
    return p;
}

// ---------------------------------------------------------------------------------------------
// Terms

namespace {

bool isEqualsForm(const std::vector<std::string>& tokens) {
    return tokens.size() == 3 && tokens[0] == "_" && tokens[1] == "=" && tokens[2] == "_";
}

// The terms the search reads, as nodes that name their arguments by number. One read may stand
// in many larger terms that are tried and given up, so the search passes numbers around and the
// value is built once, from the node of the whole term, when the reading is over.
struct Nodes {
    using Id = std::uint32_t;
    struct Node {
        Term::Kind kind;
        std::string name;
        std::vector<Id> args;
    };
    std::vector<Node> list;

    Id add(Term::Kind kind, std::string name, std::vector<Id> args = {}) {
        if (list.size() >= UINT32_MAX) throw std::length_error("term search full");
        list.push_back(Node{kind, std::move(name), std::move(args)});
        return static_cast<Id>(list.size() - 1);
    }
    const Node& operator[](Id id) const { return list[id]; }

    // The term of a node, built without recursion: a deep term is as deep as its input.
    Term build(Id root) const {
        struct Open {
            Id id;
            std::vector<Term> args;
        };
        std::vector<Open> stack;
        stack.push_back({root, {}});
        while (true) {
            Open& top = stack.back();
            const Node& n = list[top.id];
            if (top.args.size() < n.args.size()) {
                Id next = n.args[top.args.size()];
                if (top.args.empty()) top.args.reserve(n.args.size());
                stack.push_back({next, {}});
                continue;
            }
            Term t(n.kind, n.name, std::move(top.args));
            stack.pop_back();
            if (stack.empty()) return t;
            stack.back().args.push_back(std::move(t));
        }
    }
};

// The reply of every term read so far, by place, context and guard. Reading a term is a
// function of these three (the table and the grammar are fixed for one reading), and the
// alternatives tried read the same term at the same place again and again: an argument left
// open over juxtaposition would be read anew by every entry and round that reaches its place,
// which grows exponentially with the input. Kept for one reading only, so the numbers of the
// error items it holds stay valid: nothing inside a reading gives items back that a reply made
// outside the giving parser refers to.
struct Memo {
    struct Key {
        std::size_t offset;
        Prio context;
        bool noEq;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        std::size_t operator()(const Key& k) const {
            std::size_t h = k.offset;
            auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
            mix(static_cast<std::size_t>(k.context.kind));
            mix(static_cast<std::size_t>(k.context.level));
            mix(k.context.assoc ? static_cast<std::size_t>(*k.context.assoc) + 1 : 0);
            mix(k.noEq);
            return h;
        }
    };
    struct Read {
        Reply<Nodes::Id> reply;
        sp::Position after;
    };
    std::unordered_map<Key, Read, Hash> reads;
};

struct Reader {
    const OpTable& table;
    const TermGrammar& g;
    Nodes nodes;
    Memo memo;

    // The keyword `i` of an entry, unless the text begins with a longer keyword of the table (or,
    // where identifiers and literals are terms, a longer identifier or numeral): then it fails
    // without reading, having found that name.
    Reply<std::string_view> keyword(sp::StateBase& s, const OpTable::Node& e, std::size_t i) {
        const std::string& word = e.entry.tokens[i];
        const std::string_view rest = s.input.substr(s.pos.offset);
        if (rest.starts_with(word)) {
            std::size_t longest = table.longestKeywordAt(rest);
            if (g.literalsAndVariables) longest = std::max({longest, identifierLength(rest), numeralLength(rest)});
            if (longest > word.size()) {
                const auto found = s.errors.unexpect(sp::showStringLiteral(rest.substr(0, longest)), false);
                return sp::detail::failure<std::string_view>(false, sp::Error{s.pos, s.errors.join(found, s.errors.expectQuoted(word))});
            }
        }
        return e.words[i].runBase(s);
    }

    // The tokens of an entry from `first` on: keywords with their readers, placeholders as
    // terms. An argument that no keyword closes keeps the guard against the sentence's "=".
    // Fails without consuming when any part fails; terms never change the user state, so only
    // the position needs putting back.
    Reply<std::vector<Nodes::Id>> form(sp::StateBase& s, const OpTable::Node& e, std::size_t first,
                                       const Prio& context, bool noEq) {
        sp::Position start = s.pos;
        sp::detail::Progress acc{false, sp::detail::unknownAt(s.pos)};
        std::vector<Nodes::Id> args;
        const auto& tokens = e.entry.tokens;
        bool ok = true;
        for (std::size_t i = first; i < tokens.size() && ok; ++i) {
            if (tokens[i] != "_") {
                ok = acc.add(s.errors, keyword(s, e, i));
                continue;
            }
            const bool last = i + 1 == tokens.size();
            const Prio ctx = g.arguments == TermGrammar::Arguments::AtEntryLevel || last ? e.entry.prio : context;
            const bool guard = noEq && (last || tokens[i + 1] == "_");
            Reply<Nodes::Id> r = term(s, ctx, guard);
            ok = acc.add(s.errors, r);
            if (ok) args.push_back(*r.value);
        }
        if (!ok) {
            s.pos = start;
            return sp::detail::failure<std::vector<Nodes::Id>>(false, acc.error);
        }
        return sp::detail::succeed(std::move(args), acc.consumed, acc.error);
    }

    // The combination of the errors of the entries tried in one round.
    struct Failures {
        sp::ErrorStore& store;
        TermGrammar::Errors style;
        sp::Error merged;
        void operator()(sp::detail::Progress& acc, const sp::Error& e) {
            if (style == TermGrammar::Errors::Merged)
                merged = sp::detail::mergeErrors(store, merged, e);
            else
                acc.addEmpty(store, e);
        }
        void succeeded(sp::detail::Progress& acc) const {
            if (style == TermGrammar::Errors::Merged) acc.error = merged;
        }
    };

    // The first prefix entry the context allows that reads, or none; `failed` gets the error of
    // every entry that did not read.
    std::optional<Nodes::Id> prefix(sp::StateBase& s, const Prio& context, bool noEq, sp::detail::Progress& acc,
                                    Failures& failed) {
        auto attempt = [&](const OpTable::Node& n) -> std::optional<Nodes::Id> {
            if (!prio(context, n.entry.prio)) return std::nullopt;
            Reply<std::vector<Nodes::Id>> r = form(s, n, 0, context, noEq);
            if (r.ok()) {
                failed.succeeded(acc);
                acc.add(s.errors, r);
                return nodes.add(Term::Kind::Call, n.name, std::move(*r.value));
            }
            failed(acc, r.error);
            return std::nullopt;
        };
        if (g.prefixOrder == TermGrammar::PrefixOrder::Containment) {
            for (const OpTable::Node* n : table.prefixByContainment())
                if (auto t = attempt(*n)) return t;
        } else {
            for (const OpTable::Node* n = table.prefixHead(); n; n = n->next.get())
                if (auto t = attempt(*n)) return t;
        }
        return std::nullopt;
    }

    // A term, read once per place, context and guard: a second read gives the first reply (the
    // same node, the same error items) and moves to where the first one ended.
    Reply<Nodes::Id> term(sp::StateBase& s, const Prio& context, bool noEq) {
        Memo::Key key{s.pos.offset, context, noEq};
        if (auto it = memo.reads.find(key); it != memo.reads.end()) {
            s.pos = it->second.after;
            return it->second.reply;
        }
        Reply<Nodes::Id> r = search(s, context, noEq);
        memo.reads.emplace(key, Memo::Read{r, s.pos});
        return r;
    }

    Reply<Nodes::Id> search(sp::StateBase& s, const Prio& context, bool noEq) {
        using Id = Nodes::Id;
        sp::detail::checkStack(s.pos);
        // Each search tries every entry of the table: with thousands of operators a module is
        // seconds of reading, which a caller under a limit may stop.
        support::throwIfStopped();
        const sp::TokenParser& tok = *g.lexer;
        sp::detail::Progress acc{false, sp::detail::unknownAt(s.pos)};
        std::optional<Id> atom;

        // A parenthesised term; once "(" is read, a failure inside fails the whole term.
        Reply<std::string_view> open = tok.symbol("(").runBase(s);
        if (open.ok()) {
            acc.add(s.errors, open);
            Reply<Id> inner = term(s, Prio::min(), false);
            if (!acc.add(s.errors, inner)) return sp::detail::failure<Id>(acc.consumed, acc.error);
            if (!acc.add(s.errors, tok.symbol(")").runBase(s))) return sp::detail::failure<Id>(acc.consumed, acc.error);
            atom = *inner.value;
        } else if (open.consumed) {
            return sp::detail::failure<Id>(true, open.error);
        } else {
            acc.addEmpty(s.errors, open.error);
        }

        if (!atom) {
            Failures failed{s.errors, g.errors, acc.error};
            atom = prefix(s, context, noEq, acc, failed);
            if (atom) {
                if (!acc.add(s.errors, tok.whiteSpace.runBase(s))) return sp::detail::failure<Id>(acc.consumed, acc.error);
            } else if (!g.literalsAndVariables) {
                return sp::detail::failure<Id>(false, g.errors == TermGrammar::Errors::Merged ? failed.merged : acc.error);
            }
        }
        if (g.literalsAndVariables) {
            if (!atom) {
                Reply<std::int64_t> n = tok.lexeme(integer()).runBase(s);
                if (n.ok()) {
                    acc.add(s.errors, n);
                    atom = nodes.add(Term::Kind::Call, std::to_string(*n.value));
                } else if (n.consumed) {
                    acc.add(s.errors, n);
                    return sp::detail::failure<Id>(true, acc.error);
                } else {
                    acc.addEmpty(s.errors, n.error);
                }
            }
            if (!atom) {
                Reply<std::string> x = identifier().runBase(s);
                if (!acc.add(s.errors, x)) return sp::detail::failure<Id>(acc.consumed, acc.error);
                std::string name = std::move(*x.value);
                std::size_t length = 0;
                if (!s.atEnd() && s.peek(length) == U':') {
                    s.advance(U':', length);
                    acc.consumed = true;
                    acc.error = sp::detail::unknownAt(s.pos);
                    Reply<std::string> sort = sortIdentifier().runBase(s);
                    if (!acc.add(s.errors, sort)) return sp::detail::failure<Id>(true, acc.error);
                    acc.add(s.errors, sp::spaces().runBase(s));
                    return sp::detail::succeed(nodes.add(Term::Kind::Var, name + ":" + *sort.value), true, acc.error);
                }
                atom = nodes.add(Term::Kind::Var, std::move(name));
            }
            if (nodes[*atom].kind == Term::Kind::Call)
                acc.addEmpty(s.errors, sp::Error{s.pos, s.errors.message(sp::showStringLiteral(nodes[*atom].name) +
                                                                              " is a declared symbol",
                                                                          false)});
        }

        // The infix loop: the first infix entry that reads its rest takes the term so far as
        // its first argument.
        Id t = *atom;
        while (true) {
            bool extended = false;
            Failures failed{s.errors, g.errors, sp::detail::unknownAt(s.pos)};
            for (const OpTable::Node* n = table.infixHead(); n; n = n->next.get()) {
                if (!prio(context, n->entry.prio)) continue;
                if (noEq && isEqualsForm(n->entry.tokens)) continue;
                Reply<std::vector<Id>> r = form(s, *n, 1, context, noEq);
                if (r.ok() && r.consumed) {
                    acc.add(s.errors, r);
                    std::vector<Id> args;
                    args.reserve(r.value->size() + 1);
                    args.push_back(t);
                    args.insert(args.end(), r.value->begin(), r.value->end());
                    t = nodes.add(Term::Kind::Call, n->name, std::move(args));
                    extended = true;
                    break;
                }
                failed(acc, r.error);
            }
            if (!extended) {
                if (g.errors == TermGrammar::Errors::Merged) acc.addEmpty(s.errors, failed.merged);
                return sp::detail::succeed(t, acc.consumed, acc.error);
            }
        }
    }
};

}  // namespace

Reply<Term> readTerm(sp::StateBase& s, const OpTable& table, const TermGrammar& g, const Prio& context, bool noEq) {
    Reader reader{table, g, {}, {}};
    Reply<Nodes::Id> r = reader.term(s, context, noEq);
    Reply<Term> out;
    out.consumed = r.consumed;
    out.error = r.error;
    if (r.ok()) out.value.emplace(reader.nodes.build(*r.value));
    return out;
}

}  // namespace modulereader
