/*
 * Writes relational axioms as Mace4 clauses, runs the finder, and checks its answer independently
 * before passing it on. The finder's text is parsed into complete value tables, and each clause is
 * then parsed against those tables and evaluated over the finite domain. An assumption must hold
 * under every assignment and a goal must fail, otherwise the answer is dropped. Anything that
 * cannot be read, or is too large to evaluate, counts as no model. The reader and the evaluator
 * share one table layout, so the two must change together.
 */
#include "corvane/Framework/Processor/Shared/Mace4Theory.hpp"

#include <cctype>
#include <limits>
#include <utility>

#include "constraint/Solver/FiniteModels.hpp"
#include "support/Fatal.hpp"

namespace corvane {

// ---------------------------------------------------------------------------------------------
// Writers

std::string getArrowName(MRelation r) {
    switch (r) {
    case MRelation::Arrow: return "arrow_s0";
    case MRelation::NArrow: return "arrowN_s0";
    case MRelation::ArrowStar: return "arrowStar_s0";
    case MRelation::ArrowPlus: return "arrowPlus_s0";
    case MRelation::DPArrow: return "arrowP_s0";
    case MRelation::QArrow: return "arrowQ_s0";
    case MRelation::GTRSIM: return "gtrsim_s0";
    case MRelation::SUCCEQ: return "succeq_s0";
    case MRelation::SQSUPSET: return "sqsupset_s0";
    case MRelation::SQSUPSETStar: return "sqsupsetStar_s0";
    default: break;
    }
    // Reached by a relation with no case above. Failing here keeps a clause from being written
    // with a missing or borrowed predicate name.
    support::fatal("Mace4Theory", "a relation without a predicate of its own");
}
// The sort has no influence: a relation has the same predicate name at every sort.
std::string getArrowName(MRelation r, const trs::Sort&) { return getArrowName(r); }

// The writers use x, y, z and numbered forms such as x1 because the clause reader below takes a
// name starting with u to z as a variable. A constant named that way would be read as a variable
// too.
std::string genReflexivity(MRelation r) { return getArrowName(r) + "(x,x) # label(reflexivity).\n"; }

std::string genCompatibility(MRelation a, MRelation b, MRelation c) {
    return "(" + getArrowName(a) + "(x,y) & " + getArrowName(b) + "(y,z)) -> " + getArrowName(c) +
           "(x,z) # label(compatibility).\n";
}

// The result carries no parentheses of its own, so a caller placing it beside another connective
// must add them, as genInclusion does. An empty list is fatal because no clause text stands for it
// here.
std::string genOrRels(const std::vector<MRelation>& rs) {
    if (rs.empty()) support::fatal("Mace4Theory", "a disjunction of no relations");
    std::string out = getArrowName(rs.front()) + "(x,y)";
    for (std::size_t i = 1; i < rs.size(); ++i) out += " | " + getArrowName(rs[i]) + "(x,y)";
    return out;
}

std::string genInclusion(MRelation r, const std::vector<MRelation>& rs) {
    return getArrowName(r) + "(x,y) -> (" + genOrRels(rs) + ") # label(inclusion).\n";
}

// This formula states the opposite of what its label names, and so belongs among the goals:
// holdsIn accepts a model only if the goal fails, that is, if no element is related to itself.
std::string genWellFoundedness(MRelation r) { return "exists x " + getArrowName(r) + "(x,x) # label(wellfoundedness).\n"; }

// Gives one clause per argument position, with y replacing that argument on the right-hand side.
// For Arrow, symbol 3, arity 2 and i = 2 the line is "arrow_s0(x2,y) ->
// arrow_s0(f3(x1,x2),f3(x1,y))" and its label. A constant has no positions and yields the empty
// string.
std::string genCongruence(MRelation r, std::int64_t symbolId, std::int64_t arity) {
    const std::string name = getArrowName(r);
    const std::string f = "f" + std::to_string(symbolId);
    std::string out;
    for (std::int64_t i = 1; i <= arity; ++i) {
        std::string xs, ys;
        for (std::int64_t j = 1; j <= arity; ++j) {
            if (j > 1) {
                xs += ",";
                ys += ",";
            }
            xs += "x" + std::to_string(j);
            ys += j == i ? std::string("y") : "x" + std::to_string(j);
        }
        out += name + "(x" + std::to_string(i) + ",y) -> " + name + "(" + f + "(" + xs + ")," + f + "(" + ys +
               ")) # label(congruence).\n";
    }
    return out;
}

bool writableCondition(trs::CondKind k) {
    using trs::CondKind;
    return k == CondKind::Reach || k == CondKind::Step || k == CondKind::ReachPlus || k == CondKind::ReachEq;
}

// ---------------------------------------------------------------------------------------------
// Reading a model

namespace {

// Returns a view into the same characters, so the text must outlive it. The casts matter because
// std::isspace is undefined for negative char values.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Model entries and clauses both split names with this test; a character allowed in only one of
// them would make lookups miss.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

std::optional<std::int64_t> readNumber(std::string_view s) {
    s = trim(s);
    // Nine digits at most keep the value below 1000000000, so the accumulation cannot overflow.
    // There is no sign handling: "-1" is refused by the digit test.
    if (s.empty() || s.size() > 9) return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// "name" or "name(a1,...,an)" with decimal arguments.
std::optional<std::pair<std::string, std::vector<std::int64_t>>> readEntry(std::string_view s) {
    s = trim(s);
    std::size_t n = 0;
    while (n < s.size() && isNameChar(s[n])) ++n;
    if (n == 0) return std::nullopt;
    std::pair<std::string, std::vector<std::int64_t>> out{std::string(s.substr(0, n)), {}};
    std::string_view rest = trim(s.substr(n));
    if (rest.empty()) return out;
    if (rest.front() != '(' || rest.back() != ')') return std::nullopt;
    // The first character is '(' and the last is ')', so they are distinct, there are at least two
    // of them, and the subtraction cannot wrap.
    rest = rest.substr(1, rest.size() - 2);
    while (true) {
        std::size_t comma = rest.find(',');
        // Without a comma, substr takes all that remains, which is the last argument. An empty
        // piece is not a number, so "f()" and "f(0,)" are refused.
        auto v = readNumber(rest.substr(0, comma));
        if (!v) return std::nullopt;
        out.second.push_back(*v);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return out;
}

// size^arity, or nothing beyond the limit.
std::optional<std::int64_t> tableSize(std::int64_t size, std::size_t arity, std::int64_t limit) {
    std::int64_t n = 1;
    for (std::size_t i = 0; i < arity; ++i) {
        // Dividing the limit instead of multiplying first means n never passes the limit, let
        // alone overflows. With size 2 and limit 1 << 22, arity 22 is accepted exactly and arity
        // 23 gives nothing. Arity 0 gives 1, the single entry of a constant.
        if (n > limit / std::max<std::int64_t>(size, 1)) return std::nullopt;
        n *= size;
    }
    return n;
}

// The arguments are the digits of a number in base size, the first most significant. For size 3,
// (1,2) goes to 1 * 3 + 2 = 5. Evaluator computes its indices the same way, and both rely on
// arguments within 0 to size - 1.
std::int64_t tableIndex(std::int64_t size, const std::vector<std::int64_t>& args) {
    std::int64_t i = 0;
    for (auto a : args) i = i * size + a;
    return i;
}

constexpr std::int64_t tableLimit = 1 << 22;      // Entries of one symbol's table.

}  // namespace

std::optional<FiniteModel> readMace4Model(std::string_view text) {
    constexpr std::string_view marker = "Mace4 cooked interpretation:";
    std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    // Whatever the finder printed before the marker is ignored; only the text after it is held to
    // the format.
    text = text.substr(at + marker.size());

    FiniteModel m;
    // Entries as read, checked against the size once it is known.
    std::vector<std::pair<std::string, std::vector<std::int64_t>>> fnEntries, predEntries;
    std::vector<std::int64_t> fnValues;
    std::vector<char> predTruth;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty()) continue;
        if (line.front() == '%') {
            std::string lower;
            // The line is lowered before the search, so the size heading is found in any letter
            // case. Other '%' lines are skipped.
            for (char c : line) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            constexpr std::string_view head = "interpretation of size ";
            std::size_t h = lower.find(head);
            if (h != std::string::npos) {
                if (m.size != 0) return std::nullopt;       // Two models in one text.
                std::string_view digits = std::string_view(lower).substr(h + head.size());
                std::size_t d = 0;
                while (d < digits.size() && digits[d] >= '0' && digits[d] <= '9') ++d;
                auto v = readNumber(digits.substr(0, d));
                if (!v || *v < 1) return std::nullopt;
                m.size = *v;
            }
            continue;
        }
        if (line.back() != '.') return std::nullopt;
        line = trim(line.substr(0, line.size() - 1));
        bool negated = false;
        if (line.front() == '-') {
            negated = true;
            line = trim(line.substr(1));
        }
        std::size_t eq = line.find('=');
        if (eq != std::string_view::npos) {
            // An equation gives a function value and cannot be negated. Lines without '=' are
            // predicate entries, where a leading '-' means false.
            if (negated) return std::nullopt;
            auto e = readEntry(line.substr(0, eq));
            auto v = readNumber(line.substr(eq + 1));
            if (!e || !v) return std::nullopt;
            fnEntries.push_back(std::move(*e));
            fnValues.push_back(*v);
        } else {
            auto e = readEntry(line);
            if (!e) return std::nullopt;
            predEntries.push_back(std::move(*e));
            predTruth.push_back(negated ? 0 : 1);
        }
    }
    // Zero means that no size heading was met. The entries were only collected until now because
    // ranges and table sizes depend on this number.
    if (m.size == 0) return std::nullopt;

    std::map<std::string, std::vector<char>> filled;
    // Stores one entry, creating the table when the name is first met. That first entry fixes the
    // arity: after f(0), an entry f(0,1) is refused. The generic parameters let functions and
    // predicates share the code though their value types differ.
    auto place = [&](auto& tables, const std::string& name, const std::vector<std::int64_t>& args, auto value) -> bool {
        for (auto a : args)
            if (a < 0 || a >= m.size) return false;
        auto it = tables.find(name);
        if (it == tables.end()) {
            auto n = tableSize(m.size, args.size(), tableLimit);
            if (!n) return false;
            it = tables.emplace(name, std::make_pair(static_cast<std::int64_t>(args.size()),
                                                     typename std::decay_t<decltype(it->second.second)>(*n)))
                     .first;
            filled[name].assign(*n, 0);
        }
        if (it->second.first != static_cast<std::int64_t>(args.size())) return false;
        auto i = tableIndex(m.size, args);
        auto& seen = filled[name][i];
        // A repeated entry is refused even if it gives the same value, so the order of the lines
        // can never decide what the model says.
        if (seen) return false;                                  // One value per entry.
        seen = 1;
        it->second.second[i] = value;
        return true;
    };
    for (std::size_t k = 0; k < fnEntries.size(); ++k) {
        // Function values are used as arguments of other tables, so one outside the domain would
        // index past a table's end.
        if (fnValues[k] >= m.size || m.predicates.contains(fnEntries[k].first)) return std::nullopt;
        if (!place(m.functions, fnEntries[k].first, fnEntries[k].second, fnValues[k])) return std::nullopt;
    }
    for (std::size_t k = 0; k < predEntries.size(); ++k) {
        // A name is either a function or a predicate, across both kinds of table.
        if (m.functions.contains(predEntries[k].first)) return std::nullopt;
        if (!place(m.predicates, predEntries[k].first, predEntries[k].second, predTruth[k])) return std::nullopt;
    }
    // New tables start out as zeros, so a gap would pass for a real value. Every cell must have
    // been given: with size 2, a unary function needs entries for both 0 and 1.
    for (const auto& [name, seen] : filled)
        for (char s : seen)
            if (!s) return std::nullopt;
    return m;
}

// ---------------------------------------------------------------------------------------------
// Evaluating a theory in a model

namespace {

// A clause read against a model: terms and formulas in pools, symbols resolved to their
// tables, variables to slots.
struct Clause {
    struct TermNode {
        std::int64_t slot = -1;                   // A variable, or
        // Points into the model's own table, as does the table of an atom. The model must
        // therefore outlive the clause and stay unchanged while it is evaluated.
        const std::vector<std::int64_t>* table = nullptr;   // a function's values
        std::vector<std::size_t> args;
    };
    enum class Kind { Atom, Not, And, Or, Imp, Iff, Exists, All };
    struct FNode {
        Kind kind;
        const std::vector<char>* table = nullptr;  // Atom
        std::vector<std::size_t> args;             // Atom: terms; connectives: formulas
        std::int64_t slot = -1;                    // Quantifiers
    };
    // Nodes refer to each other by index rather than by pointer, because the vectors may
    // reallocate while the clause is being read.
    std::vector<TermNode> terms;
    std::vector<FNode> formulas;
    std::size_t root = 0;
    std::int64_t slots = 0;
    std::vector<std::int64_t> free;               // The slots of the free variables.
};

// Recursive descent, one method per binding strength: negation binds tightest, then &, |, -> and
// <->. So "-p & q | r -> s" is read as ((-p & q) | r) -> s. Names are looked up in the model
// during reading, and an unknown symbol or a wrong arity makes the whole clause unreadable.
class ClauseReader {
public:
    ClauseReader(const FiniteModel& m, std::string_view text) : m_(m), s_(text) {}

    // Meant for one call per reader, since the clause is moved out. Leftover text after a complete
    // formula is a failure, not something to ignore.
    std::optional<Clause> read() {
        auto f = formula(0);
        skip();
        if (!f || pos_ != s_.size()) return std::nullopt;
        c_.root = *f;
        return std::move(c_);
    }

private:
    // Limits the nesting the parser follows, so that deeply nested input is refused instead of
    // exhausting the stack.
    static constexpr int maxDepth = 5000;

    void skip() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    bool eat(std::string_view t) {
        skip();
        if (s_.substr(pos_, t.size()) != t) return false;
        pos_ += t.size();
        return true;
    }
    std::string name() {
        skip();
        std::size_t b = pos_;
        while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
        return std::string(s_.substr(b, pos_ - b));
    }
    static bool isVariable(const std::string& n) { return !n.empty() && n[0] >= 'u' && n[0] <= 'z'; }

    std::size_t add(Clause::FNode n) {
        c_.formulas.push_back(std::move(n));
        return c_.formulas.size() - 1;
    }

    std::optional<std::size_t> formula(int depth) {           // F <-> F
        auto a = implication(depth);
        if (!a) return std::nullopt;
        if (eat("<->")) {
            auto b = formula(depth + 1);
            if (!b) return std::nullopt;
            return add({Clause::Kind::Iff, nullptr, {*a, *b}});
        }
        return a;
    }
    std::optional<std::size_t> implication(int depth) {       // F -> F, right to left
        if (depth > maxDepth) return std::nullopt;
        auto a = disjunction(depth);
        if (!a) return std::nullopt;
        skip();
        if (s_.substr(pos_, 3) == "<->") return a;
        if (eat("->")) {
            auto b = implication(depth + 1);
            if (!b) return std::nullopt;
            return add({Clause::Kind::Imp, nullptr, {*a, *b}});
        }
        return a;
    }
    std::optional<std::size_t> disjunction(int depth) {
        auto a = conjunction(depth);
        while (a && eat("|")) {
            // The depth stays the same because the loop, not recursion, walks the chain; "p | q |
            // r" becomes (p | q) | r.
            auto b = conjunction(depth);
            if (!b) return std::nullopt;
            a = add({Clause::Kind::Or, nullptr, {*a, *b}});
        }
        return a;
    }
    std::optional<std::size_t> conjunction(int depth) {
        auto a = unary(depth);
        while (a && eat("&")) {
            auto b = unary(depth);
            if (!b) return std::nullopt;
            a = add({Clause::Kind::And, nullptr, {*a, *b}});
        }
        return a;
    }
    std::optional<std::size_t> unary(int depth) {
        if (depth > maxDepth) return std::nullopt;
        skip();
        // The test for "->" keeps the start of an implication arrow from being taken for a
        // negation.
        if (pos_ < s_.size() && s_[pos_] == '-' && s_.substr(pos_, 2) != "->") {
            ++pos_;
            auto a = unary(depth + 1);
            if (!a) return std::nullopt;
            return add({Clause::Kind::Not, nullptr, {*a}});
        }
        if (eat("(")) {
            auto a = formula(depth + 1);
            if (!a || !eat(")")) return std::nullopt;
            return a;
        }
        std::size_t save = pos_;
        std::string n = name();
        if (n.empty()) return std::nullopt;
        if (n == "all" || n == "exists") {
            std::string v = name();
            if (!isVariable(v)) return std::nullopt;
            // Each quantifier gets a slot of its own, even when it reuses a name. An inner "exists
            // x" hides the outer x only while its body is read; the outer binding is put back
            // afterwards, also when the body fails to parse.
            std::int64_t slot = c_.slots++;
            auto old = scope_.find(v);
            std::optional<std::int64_t> outer = old == scope_.end() ? std::nullopt : std::optional(old->second);
            scope_[v] = slot;
            auto body = formula(depth + 1);
            if (outer) scope_[v] = *outer;
            else scope_.erase(v);
            if (!body) return std::nullopt;
            return add({n == "all" ? Clause::Kind::All : Clause::Kind::Exists, nullptr, {*body}, slot});
        }
        pos_ = save;
        // An atom: a predicate the model interprets, applied to terms.
        n = name();
        auto p = m_.predicates.find(n);
        if (p == m_.predicates.end()) return std::nullopt;
        std::vector<std::size_t> args;
        if (!arguments(depth, args)) return std::nullopt;
        // The evaluator indexes the table without checks, so the number of arguments has to match
        // the table's arity here.
        if (static_cast<std::int64_t>(args.size()) != p->second.first) return std::nullopt;
        return add({Clause::Kind::Atom, &p->second.second, std::move(args)});
    }
    bool arguments(int depth, std::vector<std::size_t>& args) {
        skip();
        // No parenthesis means no arguments, which is how constants are read, and it counts as
        // success.
        if (!eat("(")) return true;
        do {
            auto t = term(depth + 1);
            if (!t) return false;
            args.push_back(*t);
        } while (eat(","));
        return eat(")");
    }
    std::optional<std::size_t> term(int depth) {
        if (depth > maxDepth) return std::nullopt;
        std::string n = name();
        if (n.empty()) return std::nullopt;
        skip();
        bool applied = pos_ < s_.size() && s_[pos_] == '(';
        // A name from u to z is a variable only when no '(' follows it; "y(x)" is looked up as a
        // function instead.
        if (!applied && isVariable(n)) {
            auto it = scope_.find(n);
            std::int64_t slot;
            if (it != scope_.end()) {
                slot = it->second;
            } else {
                // All free occurrences of a name share one slot, so both x in "p(x) -> q(x)" take
                // the same value. The slot is listed in free once, for evaluate to run through.
                auto f = freeSlots_.find(n);
                if (f == freeSlots_.end()) {
                    f = freeSlots_.emplace(n, c_.slots++).first;
                    c_.free.push_back(f->second);
                }
                slot = f->second;
            }
            c_.terms.push_back({slot, nullptr, {}});
            return c_.terms.size() - 1;
        }
        auto f = m_.functions.find(n);
        if (f == m_.functions.end()) return std::nullopt;
        std::vector<std::size_t> args;
        if (!arguments(depth, args)) return std::nullopt;
        if (static_cast<std::int64_t>(args.size()) != f->second.first) return std::nullopt;
        c_.terms.push_back({-1, &f->second.second, std::move(args)});
        return c_.terms.size() - 1;
    }

    const FiniteModel& m_;
    std::string_view s_;
    std::size_t pos_ = 0;
    Clause c_;
    std::map<std::string, std::int64_t> scope_, freeSlots_;
};

class Evaluator {
public:
    // Keeps a reference to the clause, which must outlive the evaluator. Free variables must be
    // set through env() before holds() is called; quantifiers set their own slots.
    Evaluator(const Clause& c, std::int64_t size) : c_(c), size_(size), env_(c.slots, 0) {}
    std::vector<std::int64_t>& env() { return env_; }

    bool holds(std::size_t f) {
        const auto& n = c_.formulas[f];
        switch (n.kind) {
        case Clause::Kind::Atom: {
            std::int64_t i = 0;
            for (auto a : n.args) i = i * size_ + value(a);
            return (*n.table)[i] != 0;
        }
        case Clause::Kind::Not: return !holds(n.args[0]);
        case Clause::Kind::And: return holds(n.args[0]) && holds(n.args[1]);
        case Clause::Kind::Or: return holds(n.args[0]) || holds(n.args[1]);
        case Clause::Kind::Imp: return !holds(n.args[0]) || holds(n.args[1]);
        case Clause::Kind::Iff: return holds(n.args[0]) == holds(n.args[1]);
        case Clause::Kind::Exists:
        case Clause::Kind::All: {
            bool exists = n.kind == Clause::Kind::Exists;
            std::int64_t saved = env_[n.slot];
            // Starts from the answer for a loop that finds nothing decisive: false for exists,
            // true for all. If p is true only at 1 in a domain of size 3, exists stops at e = 1
            // with true and all stops at e = 0 with false.
            bool result = !exists;
            for (std::int64_t e = 0; e < size_; ++e) {
                env_[n.slot] = e;
                if (holds(n.args[0]) == exists) {
                    result = exists;
                    break;
                }
            }
            env_[n.slot] = saved;
            return result;
        }
        }
        return false;
    }

private:
    std::int64_t value(std::size_t t) {
        const auto& n = c_.terms[t];
        // Variables are read from the current assignment; otherwise the slot is -1 and the node is
        // a function application looked up in its table.
        if (n.slot >= 0) return env_[n.slot];
        std::int64_t i = 0;
        for (auto a : n.args) i = i * size_ + value(a);
        return (*n.table)[i];
    }

    const Clause& c_;
    std::int64_t size_;
    std::vector<std::int64_t> env_;
};

constexpr std::int64_t assignmentLimit = 1 << 24;   // Assignments of one clause's variables.

// Whether the clause holds for every value of its free variables (all) or for none (fails).
enum class Closure { Holds, Fails, Unknown };
Closure evaluate(const FiniteModel& m, std::string_view line) {
    auto clause = ClauseReader(m, line).read();
    if (!clause) return Closure::Unknown;
    auto count = tableSize(m.size, clause->free.size(), assignmentLimit);
    // Too many assignments give Unknown, which holdsIn rejects for assumptions and goals alike.
    // With size 4, twelve free variables are still tried and thirteen are not.
    if (!count) return Closure::Unknown;
    Evaluator ev(*clause, m.size);
    auto& env = ev.env();
    for (std::int64_t k = 0; k < *count; ++k) {
        // Decodes k into one assignment, the last free variable changing fastest. For size 3 and
        // two variables, k = 5 gives 2 to the last and 1 to the first. A clause without free
        // variables has a count of 1 and is evaluated once.
        std::int64_t rest = k;
        for (std::size_t v = clause->free.size(); v-- > 0;) {
            env[clause->free[v]] = rest % m.size;
            rest /= m.size;
        }
        if (!ev.holds(clause->root)) return Closure::Fails;
    }
    return Closure::Holds;
}

// The clauses of a text: one a line, the label and the final full stop taken off.
std::vector<std::string_view> clauses(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // The label goes first, since its own full stop follows the '#'. "arrow_s0(x,x) #
        // label(reflexivity)." becomes "arrow_s0(x,x)", and a line holding only a comment
        // disappears.
        if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = trim(line);
        if (!line.empty() && line.back() == '.') line = trim(line.substr(0, line.size() - 1));
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

}  // namespace

// Each goal has to fail on its own, not just their conjunction. Unknown is neither Holds nor
// Fails, so a clause that could not be evaluated rejects the model on either side. An empty text
// has no clauses and imposes nothing.
bool holdsIn(const FiniteModel& m, std::string_view assumptions, std::string_view goals) {
    if (m.size < 1) return false;
    for (auto line : clauses(assumptions))
        if (evaluate(m, line) != Closure::Holds) return false;
    for (auto line : clauses(goals))
        if (evaluate(m, line) != Closure::Fails) return false;
    return true;
}

Mace4Run mace4Run(std::optional<std::int64_t> seconds, std::optional<std::int64_t> startSize,
                  std::optional<std::int64_t> endSize) {
    // Captures the limits by value, so the returned function can be kept after this call ends.
    return [=](const std::string& assumptions, const std::string& goals) -> std::optional<std::string> {
        try {
            return constraint::solveMACE4(seconds, startSize, endSize, assumptions, goals);
        } catch (const support::FatalError&) {
            return std::nullopt;                         // A finder that cannot run found nothing.
        }
    };
}

std::optional<std::string> checkedModel(const Mace4Run& run, const std::string& assumptions, const std::string& goals) {
    auto text = run(assumptions, goals);
    if (!text) return std::nullopt;
    auto model = readMace4Model(*text);
    if (!model || !holdsIn(*model, assumptions, goals)) return std::nullopt;
    // The parsed model serves only for the check; the caller receives the finder's full text,
    // including what stood before the marker.
    return text;
}

std::optional<std::string> solveCheckedMACE4(std::optional<std::int64_t> seconds, std::optional<std::int64_t> startSize,
                                             std::optional<std::int64_t> endSize, const std::string& assumptions,
                                             const std::string& goals) {
    return checkedModel(mace4Run(seconds, startSize, endSize), assumptions, goals);
}

}  // namespace corvane
