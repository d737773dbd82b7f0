// Reading the theory. The character classes are those of Latin-1 text: "space" and "word"
// include the Latin-1 spaces and letters, names of symbols are ASCII only. A message quotes the
// input as the bytes it is.

#include "Theory.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
#include <unordered_map>

namespace mace4 {

namespace {

bool isSpace(unsigned char c) {
    return (c >= 0x09 && c <= 0x0d) || (c >= 0x1c && c <= 0x20) || c == 0x85 || c == 0xa0;
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool isWord(unsigned char c) {
    if (c < 0x80) return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    return c == 0xaa || c == 0xb2 || c == 0xb3 || c == 0xb5 || c == 0xb9 || c == 0xba || c == 0xbc ||
           c == 0xbd || c == 0xbe || (c >= 0xc0 && c != 0xd7 && c != 0xf7);
}

bool isNameChar(unsigned char c) { return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$'; }

bool isVariableName(std::string_view name) { return !name.empty() && name[0] >= 'u' && name[0] <= 'z'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && isSpace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Line ends as one "\n" ("\r\n" and a lone "\r" too), then every line cut at its first "%".
std::string withoutComments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inComment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            c = '\n';
        }
        if (c == '\n') inComment = false;
        else if (c == '%') inComment = true;
        if (!inComment) out += c;
    }
    return out;
}

std::size_t skipSpace(std::string_view s, std::size_t i) {
    while (i < s.size() && isSpace(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

std::size_t skipWord(std::string_view s, std::size_t i) {
    while (i < s.size() && isWord(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

std::int64_t saturatedNumber(std::string_view digits, bool negative) {
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    std::int64_t n = 0;
    for (char c : digits) {
        int d = c - '0';
        n = n > (top - d) / 10 ? top : n * 10 + d;
    }
    return negative ? -n : n;
}

// The settings the finder reads. Any other name is refused: a misspelt limit, dropped
// silently, would leave the search without its end.
constexpr std::string_view knownSettings[] = {"start_size", "end_size", "max_seconds"};

bool isKnownSetting(std::string_view name) {
    return std::find(std::begin(knownSettings), std::end(knownSettings), name) != std::end(knownSettings);
}

// assign(NAME,N). at i; the end of the match, or npos. A setting that reads but is not one the
// finder knows throws.
std::size_t matchAssign(std::string_view t, std::size_t i, std::map<std::string, std::int64_t>& settings) {
    i += 7;  // "assign("
    i = skipSpace(t, i);
    std::size_t nameStart = i;
    i = skipWord(t, i);
    if (i == nameStart) return std::string_view::npos;
    std::string name(t.substr(nameStart, i - nameStart));
    i = skipSpace(t, i);
    if (i >= t.size() || t[i] != ',') return std::string_view::npos;
    i = skipSpace(t, i + 1);
    bool negative = i < t.size() && t[i] == '-';
    if (negative) ++i;
    std::size_t digitsStart = i;
    while (i < t.size() && isDigit(static_cast<unsigned char>(t[i]))) ++i;
    if (i == digitsStart) return std::string_view::npos;
    std::int64_t value = saturatedNumber(t.substr(digitsStart, i - digitsStart), negative);
    i = skipSpace(t, i);
    if (i >= t.size() || t[i] != ')') return std::string_view::npos;
    i = skipSpace(t, i + 1);
    if (i >= t.size() || t[i] != '.') return std::string_view::npos;
    if (!isKnownSetting(name))
        throw TheoryError("unknown setting assign(" + name +
                          "): only start_size, end_size and max_seconds are read");
    settings[name] = value;
    return i + 1;
}

// The text at i for a message: up to the end of its line, at most 40 characters.
std::string excerpt(std::string_view t, std::size_t i) {
    std::string_view rest = t.substr(i);
    return std::string(trimmed(rest.substr(0, std::min(rest.find('\n'), std::size_t{40}))));
}

// The header formulas(KIND). at i; the end of the match, or npos.
std::size_t matchHeader(std::string_view t, std::size_t i, std::string& kind) {
    i += 9;  // "formulas("
    i = skipSpace(t, i);
    std::size_t kindStart = i;
    i = skipWord(t, i);
    if (i == kindStart) return std::string_view::npos;
    kind = std::string(t.substr(kindStart, i - kindStart));
    i = skipSpace(t, i);
    if (i >= t.size() || t[i] != ')') return std::string_view::npos;
    i = skipSpace(t, i + 1);
    if (i >= t.size() || t[i] != '.') return std::string_view::npos;
    return i + 1;
}

// formulas(KIND). BODY end_of_list. at i, the body the shortest that reaches an end; the end of
// the match. A list the finder does not read, or one that is not closed, is refused: read as
// empty it would let the finder report a model of a theory it never saw. A list whose body
// reaches the header of another is not closed either (that list's end closed both).
std::size_t matchSection(std::string_view t, std::size_t i, std::string& kind, std::string_view& body) {
    std::size_t bodyStart = matchHeader(t, i, kind);
    if (bodyStart == std::string_view::npos) throw TheoryError("cannot read: " + excerpt(t, i));
    if (kind != "assumptions" && kind != "goals")
        throw TheoryError("unknown list formulas(" + kind + "): only assumptions and goals are read");
    const std::string unclosed = "formulas(" + kind + ") has no end_of_list";
    constexpr std::string_view closing = "end_of_list";
    std::size_t end = std::string_view::npos, after = std::string_view::npos;
    for (std::size_t e = t.find(closing, bodyStart); e != std::string_view::npos; e = t.find(closing, e + 1)) {
        std::size_t j = skipSpace(t, e + closing.size());
        if (j < t.size() && t[j] == '.') {
            end = e;
            after = j + 1;
            break;
        }
    }
    if (end == std::string_view::npos) throw TheoryError(unclosed);
    body = t.substr(bodyStart, end - bodyStart);
    // Another header where a clause starts: at the body's start or after a period.
    for (std::size_t h = body.find("formulas("); h != std::string_view::npos; h = body.find("formulas(", h + 1)) {
        std::size_t before = h;
        while (before > 0 && isSpace(static_cast<unsigned char>(body[before - 1]))) --before;
        std::string other;
        if ((before == 0 || body[before - 1] == '.') && matchHeader(body, h, other) != std::string_view::npos)
            throw TheoryError(unclosed);
    }
    return after;
}

// The clauses of a section body: split at each period whose following run of spaces holds a
// line end or reaches the end; attributes after "#" dropped; blank pieces skipped. Text after
// the last period is a clause without its end, refused like any clause that does not read
// (taken as it stands, a clause cut short would be read as another one).
void splitClauses(std::string_view body, std::vector<std::string>& out) {
    std::size_t pieceStart = 0;
    auto piece = [&](std::size_t end) {
        std::string_view raw = trimmed(body.substr(pieceStart, end - pieceStart));
        if (raw.empty()) return;
        out.emplace_back(trimmed(raw.substr(0, raw.find('#'))));
    };
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '.') continue;
        std::size_t j = skipSpace(body, i + 1);
        bool separator = j == body.size() || body.substr(i + 1, j - i - 1).find('\n') != std::string_view::npos;
        if (!separator) continue;
        piece(i);
        pieceStart = j;
        i = j - 1;
    }
    if (std::string_view rest = trimmed(body.substr(pieceStart)); !rest.empty())
        throw TheoryError("a clause without its period: " + excerpt(rest, 0));
}

// ------------------------------------------------------------------ formulas as read

struct RawTerm {
    std::string name;
    std::vector<RawTerm> args;
};

struct RawFormula {
    Kind kind = Kind::True;
    std::string name;                 // The predicate, or the bound variable.
    std::vector<RawTerm> args;        // Pred's arguments, or Eq's two sides.
    std::vector<RawFormula> sub;
};

constexpr int deepest = 2000;  // Nesting beyond this is refused rather than risking the stack.

class Parser {
public:
    explicit Parser(std::string_view text) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t length = tokenLength(text, pos);
            if (length == 0) throw TheoryError("cannot read: " + std::string(text.substr(pos, 20)));
            tokens_.emplace_back(text.substr(pos, length));
            pos = skipSpace(text, pos + length);
        }
    }

    RawFormula whole() {
        RawFormula f = formula();
        if (i_ < tokens_.size()) throw TheoryError("unexpected " + tokens_[i_]);
        return f;
    }

private:
    static std::size_t tokenLength(std::string_view t, std::size_t pos) {
        for (std::string_view op : {"<->", "->", "<-", "!="})
            if (t.substr(pos).starts_with(op)) return op.size();
        if (std::string_view("(),.=&|-").find(t[pos]) != std::string_view::npos) return 1;
        if (t.substr(pos).starts_with("$T") || t.substr(pos).starts_with("$F")) return 2;
        std::size_t end = pos;
        while (end < t.size() && isNameChar(static_cast<unsigned char>(t[end]))) ++end;
        return end - pos;
    }

    const std::string* peek() const { return i_ < tokens_.size() ? &tokens_[i_] : nullptr; }
    bool at(std::string_view s) const { return i_ < tokens_.size() && tokens_[i_] == s; }

    std::string take(const char* expected = nullptr) {
        const std::string* t = peek();
        if (!t || (expected && *t != expected))
            throw TheoryError(std::string("expected ") + (expected ? expected : "None") + ", found " +
                              (t ? *t : std::string("None")));
        ++i_;
        return *t;
    }

    struct Depth {
        explicit Depth(int& d) : d_(d) {
            if (++d_ > deepest) throw TheoryError("formula nested too deeply");
        }
        ~Depth() { --d_; }
        int& d_;
    };

    static RawFormula node(Kind k, RawFormula a, RawFormula b) {
        RawFormula f{k, {}, {}, {}};
        f.sub.push_back(std::move(a));
        f.sub.push_back(std::move(b));
        return f;
    }

    RawFormula formula() {
        Depth guard(depth_);
        RawFormula f = implication();
        if (at("<->")) {
            take();
            RawFormula rest = formula();
            f = node(Kind::Iff, std::move(f), std::move(rest));
        }
        return f;
    }

    RawFormula implication() {
        Depth guard(depth_);
        RawFormula f = disjunction();
        if (at("->")) {
            take();
            RawFormula rest = implication();
            return node(Kind::Imp, std::move(f), std::move(rest));
        }
        if (at("<-")) {
            take();
            RawFormula rest = implication();
            return node(Kind::Imp, std::move(rest), std::move(f));
        }
        return f;
    }

    RawFormula disjunction() {
        RawFormula f = conjunction();
        while (at("|")) {
            take();
            RawFormula next = conjunction();
            f = node(Kind::Or, std::move(f), std::move(next));
        }
        return f;
    }

    RawFormula conjunction() {
        RawFormula f = unary();
        while (at("&")) {
            take();
            RawFormula next = unary();
            f = node(Kind::And, std::move(f), std::move(next));
        }
        return f;
    }

    RawFormula unary() {
        Depth guard(depth_);
        if (at("-")) {
            take();
            RawFormula f{Kind::Not, {}, {}, {}};
            f.sub.push_back(unary());
            return f;
        }
        if (at("all") || at("exists")) {
            Kind k = take() == "all" ? Kind::All : Kind::Exists;
            RawFormula f{k, take(), {}, {}};
            f.sub.push_back(formula());
            return f;
        }
        if (at("(")) {
            take();
            RawFormula f = formula();
            take(")");
            return f;
        }
        if (at("$T")) {
            take();
            return RawFormula{Kind::True, {}, {}, {}};
        }
        if (at("$F")) {
            take();
            return RawFormula{Kind::False, {}, {}, {}};
        }
        RawTerm left = term();
        if (at("=") || at("!=")) {
            bool negated = take() == "!=";
            RawFormula eq{Kind::Eq, {}, {}, {}};
            eq.args.push_back(std::move(left));
            eq.args.push_back(term());
            if (!negated) return eq;
            RawFormula f{Kind::Not, {}, {}, {}};
            f.sub.push_back(std::move(eq));
            return f;
        }
        return RawFormula{Kind::Pred, std::move(left.name), std::move(left.args), {}};
    }

    RawTerm term() {
        Depth guard(depth_);
        RawTerm t{take(), {}};
        for (char c : t.name)
            if (!isNameChar(static_cast<unsigned char>(c))) throw TheoryError("expected a term, found " + t.name);
        if (at("(")) {
            take();
            t.args.push_back(term());
            while (at(",")) {
                take();
                t.args.push_back(term());
            }
            take(")");
        }
        return t;
    }

    std::vector<std::string> tokens_;
    std::size_t i_ = 0;
    int depth_ = 0;
};

// ------------------------------------------------------------------ resolving names

// One walk per clause gives the free variables (first occurrence first), the slot of every
// variable (the innermost binder, else the free variable) and the symbols in order of first
// occurrence. A quantified name that is not a variable name still counts as a constant symbol
// (it is interpreted, though every use of it is bound).
class Resolver {
public:
    explicit Resolver(Theory& theory) : theory_(theory) {}

    Clause clause(const RawFormula& raw) {
        free_.clear();
        bound_.clear();
        Clause c;
        slots_ = 0;
        // Free variables are numbered first; count them before numbering the binders.
        countFree(raw);
        freeCount_ = static_cast<int>(free_.size());
        slots_ = freeCount_;
        c.formula = formula(raw);
        c.freeCount = freeCount_;
        c.slotCount = slots_;
        return c;
    }

private:
    void countFree(const RawFormula& f) {
        switch (f.kind) {
        case Kind::Pred:
        case Kind::Eq:
            for (const RawTerm& a : f.args) countFree(a);
            break;
        case Kind::All:
        case Kind::Exists:
            bound_.push_back({f.name, 0});
            countFree(f.sub[0]);
            bound_.pop_back();
            break;
        default:
            for (const RawFormula& s : f.sub) countFree(s);
        }
    }

    void countFree(const RawTerm& t) {
        if (t.args.empty() && isVariableName(t.name) && !boundSlot(t.name) && !free_.contains(t.name)) {
            int slot = static_cast<int>(free_.size());
            free_.emplace(t.name, slot);
        }
        for (const RawTerm& a : t.args) countFree(a);
    }

    const int* boundSlot(const std::string& name) const {
        for (auto it = bound_.rbegin(); it != bound_.rend(); ++it)
            if (it->first == name) return &it->second;
        return nullptr;
    }

    int symbol(std::vector<Symbol>& table, std::unordered_map<std::string, int>& index, const std::string& name,
               std::size_t arity, const char* what) {
        auto [it, added] = index.emplace(name, static_cast<int>(table.size()));
        if (added) table.push_back({name, static_cast<int>(arity)});
        else if (table[it->second].arity != static_cast<int>(arity))
            throw TheoryError(std::string(what) + " " + name + " is used with " +
                              std::to_string(table[it->second].arity) + " and with " + std::to_string(arity) +
                              " arguments");
        return it->second;
    }

    Term term(const RawTerm& raw) {
        Term t;
        if (!raw.args.empty() || !isVariableName(raw.name))
            t.symbol = symbol(theory_.functions, functionIndex_, raw.name, raw.args.size(), "function");
        if (raw.args.empty()) {
            if (const int* b = boundSlot(raw.name)) {
                t.slot = *b;
            } else if (auto it = free_.find(raw.name); it != free_.end()) {
                t.slot = it->second;
            }
        }
        for (const RawTerm& a : raw.args) t.args.push_back(term(a));
        return t;
    }

    Formula formula(const RawFormula& raw) {
        Formula f;
        f.kind = raw.kind;
        switch (raw.kind) {
        case Kind::Pred:
            f.symbol = symbol(theory_.predicates, predicateIndex_, raw.name, raw.args.size(), "predicate");
            for (const RawTerm& a : raw.args) f.args.push_back(term(a));
            break;
        case Kind::Eq:
            for (const RawTerm& a : raw.args) f.args.push_back(term(a));
            break;
        case Kind::All:
        case Kind::Exists:
            f.slot = slots_++;
            bound_.push_back({raw.name, f.slot});
            f.sub.push_back(formula(raw.sub[0]));
            bound_.pop_back();
            break;
        default:
            for (const RawFormula& s : raw.sub) f.sub.push_back(formula(s));
        }
        return f;
    }

    Theory& theory_;
    std::unordered_map<std::string, int> functionIndex_, predicateIndex_;
    std::unordered_map<std::string, int> free_;
    std::vector<std::pair<std::string, int>> bound_;
    int freeCount_ = 0;
    int slots_ = 0;
};

}  // namespace

Theory readTheory(std::string_view input) {
    const std::string text = withoutComments(input);
    const std::string_view t = text;
    Theory theory;
    // Outside the lists only settings stand: any other text would be dropped unread.
    std::vector<std::string> assumptionTexts, goalTexts;
    for (std::size_t i = skipSpace(t, 0); i < t.size(); i = skipSpace(t, i)) {
        if (t.substr(i).starts_with("assign(")) {
            std::size_t end = matchAssign(t, i, theory.settings);
            if (end == std::string_view::npos) throw TheoryError("cannot read: " + excerpt(t, i));
            i = end;
        } else if (t.substr(i).starts_with("formulas(")) {
            std::string kind;
            std::string_view body;
            i = matchSection(t, i, kind, body);
            splitClauses(body, kind == "assumptions" ? assumptionTexts : goalTexts);
        } else {
            throw TheoryError("outside a list: " + excerpt(t, i));
        }
    }
    // Every clause is read before any symbol is collected, so the first clause that does not
    // read is the one reported.
    std::vector<RawFormula> rawAssumptions, rawGoals;
    for (const std::string& s : assumptionTexts) rawAssumptions.push_back(Parser(s).whole());
    for (const std::string& s : goalTexts) rawGoals.push_back(Parser(s).whole());
    Resolver resolver(theory);
    for (const RawFormula& f : rawAssumptions) theory.assumptions.push_back(resolver.clause(f));
    for (const RawFormula& f : rawGoals) theory.goals.push_back(resolver.clause(f));
    return theory;
}

}  // namespace mace4
