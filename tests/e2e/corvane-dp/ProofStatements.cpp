/*
 * Checks a printed proof line by line and collects a message for each statement that does not hold
 * as printed. Terms and rules are parsed from the text, and a one-way matcher decides whether one
 * rule is an instance of another. Reader is a state machine over the lines: headings set the
 * current section, and the names and pairs gathered so far decide how later lines are judged.
 * Lines must therefore arrive in printed order.
 */
#include "ProofStatements.hpp"

#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

namespace proofcheck {

namespace {

// Equality is structural and includes `applied`, so `a` and `a()` are different terms.
struct Term {
    std::string name;
    bool applied = false;  // Written with parentheses.
    std::vector<Term> args;
    friend bool operator==(const Term&, const Term&) = default;
};

bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// One term of the printed form f(t1,...,tn), or nothing where the text is no term.
std::optional<Term> readTerm(std::string_view s, std::size_t& i) {
    std::size_t start = i;
    while (i < s.size() && nameChar(s[i])) ++i;
    // On success i stands just past the term. On failure it may have moved already, so a caller
    // cannot retry from it.
    if (i == start) return std::nullopt;
    Term t{std::string(s.substr(start, i - start)), false, {}};
    if (i < s.size() && s[i] == '(') {
        t.applied = true;
        ++i;
        if (i < s.size() && s[i] == ')') return ++i, t;
        for (;;) {
            auto a = readTerm(s, i);
            if (!a) return std::nullopt;
            t.args.push_back(std::move(*a));
            if (i < s.size() && s[i] == ',') {
                ++i;
                continue;
            }
            if (i < s.size() && s[i] == ')') return ++i, t;
            return std::nullopt;
        }
    }
    return t;
}

// Trailing text is refused, and since blanks are not name characters, "f(x, y)" is no term while
// "f(x,y)" is.
std::optional<Term> wholeTerm(std::string_view s) {
    std::size_t i = 0;
    auto t = readTerm(s, i);
    if (!t || i != s.size()) return std::nullopt;
    return t;
}

struct Rule {
    Term left, right;
};

// "l -> r", with what follows " | " (conditions) dropped.
std::optional<Rule> readRule(std::string_view s) {
    // The condition goes first; otherwise the right side would run on into it and fail to parse as
    // a term.
    if (auto bar = s.find(" | "); bar != std::string_view::npos) s = s.substr(0, bar);
    auto arrow = s.find(" -> ");
    if (arrow == std::string_view::npos) return std::nullopt;
    auto l = wholeTerm(s.substr(0, arrow)), r = wholeTerm(s.substr(arrow + 4));
    if (!l || !r) return std::nullopt;
    return Rule{*l, *r};
}

void bareNames(const Term& t, std::set<std::string>& out) {
    if (!t.applied) out.insert(t.name);
    for (const auto& a : t.args) bareNames(a, out);
}

// Every name written without parentheses in a text of terms (conditions included).
std::set<std::string> bareNames(std::string_view s) {
    std::set<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        if (!nameChar(s[i])) {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < s.size() && nameChar(s[i])) ++i;
        // A name directly before '(' is a function symbol: "f(x,c) -> g(x) | x -> a" gives a, c
        // and x.
        if (i >= s.size() || s[i] != '(') out.insert(std::string(s.substr(start, i - start)));
    }
    return out;
}

// Only names in the pattern are bound; those in t are compared as they stand. Bindings stay in
// sigma across calls, and also after a failed match, so start each independent attempt with an
// empty map.
bool matches(const Term& pattern, const Term& t, const std::set<std::string>& variables, std::map<std::string, Term>& sigma) {
    if (!pattern.applied && variables.contains(pattern.name)) {
        // emplace keeps an earlier binding, so a repeated variable must meet equal terms: F(x,x)
        // against F(a,b) binds x to a, then fails on b.
        auto [at, fresh] = sigma.emplace(pattern.name, t);
        return fresh || at->second == t;
    }
    if (pattern.name != t.name || pattern.applied != t.applied || pattern.args.size() != t.args.size()) return false;
    for (std::size_t k = 0; k < t.args.size(); ++k)
        if (!matches(pattern.args[k], t.args[k], variables, sigma)) return false;
    return true;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class Reader {
public:
    std::vector<std::string> run(const std::string& proof) {
        std::istringstream in(proof);
        std::string line;
        while (std::getline(in, line)) readLine(line);
        // This moves the result out of the member, so a Reader serves for one proof.
        return std::move(problems_);
    }

private:
    enum class Section { None, Input, Pairs, Cycle, Other };

    void readLine(const std::string& line) {
        // Lists may stand anywhere in a line and add up over the whole proof. They are read before
        // any name check, so a list also counts for its own line.
        for (std::size_t at = line.find("(VAR "); at != std::string::npos; at = line.find("(VAR ", at + 1)) {
            std::size_t end = line.find(')', at);
            std::istringstream names(line.substr(at + 5, end - at - 5));
            for (std::string n; names >> n;) declared_.insert(n);
        }
        // The input problem's sections come before its first step.
        if (line.find("Processor") != std::string::npos) inputRead_ = true;
        // Once a processor has been named, later sections of this form no longer add constants.
        if (!inputRead_ && (line == "(RULES" || line == "(PAIRS" || line == "(QPAIRS" || line == "(UNHRULES"))
            return void(section_ = Section::Input);
        if (line == ")" && section_ == Section::Input) return void(section_ = Section::None);
        if (section_ == Section::Input) return readInputRule(line);
        // An unindented or empty line ends the current section.
        if (line.empty() || line[0] != ' ') return heading(line);
        if (line.find(" -> ") == std::string::npos) return;
        // Only one blank is removed, so a line indented further does not parse as a rule below.
        // The messages append `line` with its blank, hence no space before it in their texts.
        std::string text = line.substr(1);
        std::optional<Rule> step;  // A rule step: "s -> t by the rule l -> r".
        // The part after the phrase (13 characters) must be a rule, while the step before it goes
        // on through the ordinary checks.
        if (auto by = text.find(" by the rule "); by != std::string::npos) {
            if (!readRule(text.substr(by + 13))) problems_.push_back("the rule of the step" + line + " is no rule");
            checkNames(text.substr(by + 13), line);
            text = text.substr(0, by);
        }
        auto rule = readRule(text);  // Lines of other texts (models, solver scripts) are no rules.
        if (!rule) return;
        checkNames(text, line);
        if (section_ == Section::Pairs) {
            stepPairs_.push_back(*rule);
            // With x and y declared, "F(x) -> G(y)" is reported for y; a pair with a condition is
            // exempt.
            std::set<std::string> left, right;
            bareNames(rule->left, left);
            bareNames(rule->right, right);
            for (const auto& x : right)
                if (declared_.contains(x) && !left.contains(x) && text.find(" | ") == std::string::npos)
                    problems_.push_back("the pair" + line + " has the variable " + x + " on its right only");
        } else if (section_ == Section::Cycle) {
            bool instance = false;
            for (const auto& p : stepPairs_) {
                // Both sides must match under one binding: F(x) -> F(s(x)) covers F(a) -> F(s(a))
                // but not F(a) -> F(s(b)). Each pair starts with an empty map.
                std::map<std::string, Term> sigma;
                if (matches(p.left, rule->left, declared_, sigma) && matches(p.right, rule->right, declared_, sigma)) {
                    instance = true;
                    break;
                }
            }
            if (!instance) problems_.push_back("the pair in cycle" + line + " is no instance of a pair of its step");
        }
    }

    void heading(const std::string& line) {
        // Pairs are kept across the other headings, so the cycle section can be compared with the
        // pairs listed earlier in its step.
        if (line.find("Processor") != std::string::npos || line.starts_with("Problem ")) stepPairs_.clear();
        if (line == "-> Pairs:" || line == "->->-> Pairs:") section_ = Section::Pairs;
        else if (line == "-> Pairs in cycle:") section_ = Section::Cycle;
        else section_ = Section::Other;
    }

    void readInputRule(const std::string& line) {
        for (const auto& n : bareNames(line))
            if (!declared_.contains(n)) constants_.insert(n);
    }

    bool constant(const std::string& n) const {
        if (constants_.contains(n)) return true;
        for (const auto& c : constants_) {
            if (upper(c) == n) return true;
            // For a constant c, "C", "cSharp" and "cSharp12" pass, but "cSharpx" does not; an
            // empty rest counts as digits only.
            if (n.starts_with(c + "Sharp")) {
                std::string rest = n.substr(c.size() + 5);
                if (rest.find_first_not_of("0123456789") == std::string::npos) return true;
            }
        }
        return false;
    }

    // Works on the raw text, so names in conditions are checked too; a name is reported once per
    // call however often it occurs.
    void checkNames(const std::string& text, const std::string& line) {
        for (const auto& n : bareNames(text))
            if (!declared_.contains(n) && !constant(n))
                problems_.push_back("the name " + n + " of" + line + " is neither a declared variable nor a constant");
    }

    std::set<std::string> declared_, constants_;
    bool inputRead_ = false;
    Section section_ = Section::None;
    std::vector<Rule> stepPairs_;
    std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> falseStatements(const std::string& proof) { return Reader().run(proof); }

}  // namespace proofcheck
