/*
 * Converts symbols to the form used for Maude and writes a whole system as the text of a Maude
 * module. pPrintMaudeTheory collects sort, operator and rule lines in separate strings and joins
 * them at the end. On the way, names pass through checkTheoryName, which ends in support::fatal
 * for one that could not be read back. The small word and ending helpers build the bracketed
 * properties of a line.
 */
#include "trs/Instances.hpp"

#include "support/Fatal.hpp"

namespace trs {

namespace {

// Argument positions count from 1, so arity 3 gives {1, 2, 3}; arity 0 or below gives an empty
// list.
std::vector<std::int64_t> allPositions(std::int64_t arity) {
    std::vector<std::int64_t> mu;
    for (std::int64_t i = 1; i <= arity; ++i) mu.push_back(i);
    return mu;
}

// The theory text is read by token: a name must be one token and must not read as the text's
// own punctuation or keywords.
void checkTheoryName(const std::string& name) {
    // These are compared with the whole name, so "if" is refused while "iffy" passes.
    static constexpr std::string_view kReserved[] = {":", "->", "=>", ".", "/\\", "if", "is"};
    bool bad = name.empty();
    // Reading the characters as unsigned keeps bytes above 0x7f out of the c <= ' ' test; as
    // negative values of a signed char they would be refused as control characters.
    for (unsigned char c : name)
        if (c <= ' ' || c == 0x7f || c == '(' || c == ')' || c == ',' || c == '[' || c == ']' || c == '{' ||
            c == '}' || c == '"')
            bad = true;
    for (auto r : kReserved)
        if (name == r) bad = true;
    if (bad) support::fatal("TRS.Instances", "The name \"" + name + "\" cannot be written in a theory text.");
}

// Checks the names in the term before rendering it. The walk uses its own stack of pointers into
// t, so a deeply nested term does not use up the machine stack here. Number terms are neither
// variables nor applications and have no name to check.
std::string termText(const MaudeTerm& t) {
    std::vector<const MaudeTerm*> stack{&t};
    while (!stack.empty()) {
        const MaudeTerm* u = stack.back();
        stack.pop_back();
        if (u->isV()) checkTheoryName(userText(u->var()));
        if (!u->isF()) continue;
        checkTheoryName(userText(u->symbol()));
        for (const auto& a : u->args()) stack.push_back(&a);
    }
    return support::render(pPrint(t));
}

// The bracketed property words and the terminator of a sort or operator line.
template <class Words>
std::string ending(const Words& words) {
    std::string joined;
    for (const auto& w : words) {
        // An absent property value arrives as an empty word and is skipped. For example,
        // "wellfounded", "" and "m = 2" give " [wellfounded m = 2] .", and if nothing is left the
        // brackets are dropped as well.
        if (w.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += w;
    }
    return joined.empty() ? " .\n" : " [" + joined + "] .\n";
}

// A missing value gives the empty string, which ending leaves out, so a property without a number
// does not appear in the text.
std::string word(const std::string& key, const std::optional<std::int64_t>& v) {
    return v ? key + " = " + std::to_string(*v) : std::string();
}

std::string word(const ExtraPropertySort& p) {
    switch (p.kind) {
    case ExtraPropertySort::Kind::BoundedFromBelow: return "boundedfrombelow";
    case ExtraPropertySort::Kind::N: return word("n", p.value);
    case ExtraPropertySort::Kind::M: return word("m", p.value);
    }
    return {};
}

std::string word(const ExtraProperty& p) {
    switch (p.kind) {
    case ExtraProperty::Kind::WellFounded: return "wellfounded";
    case ExtraProperty::Kind::MC: return word("cm", p.value);
    case ExtraProperty::Kind::MP: return word("m", p.value);
    case ExtraProperty::Kind::NF: return word("N", p.value);
    }
    return {};
}

}  // namespace

// A symbol without a replacement map gets the full one, so arity 2 yields {1, 2} and every
// argument may be rewritten. The overload below keeps the map that the symbol already carries.
MaudeSymbol toMaudeSymbol(const IdFOS<IdFTRS>& f) {
    return {{{f.osfprev, allPositions(f.osfprev.arity)}, AvC::E0}, f.osfsorts};
}

MaudeSymbol toMaudeSymbol(const IdFOS<IdFCS<IdFTRS>>& f) { return {{f.osfprev, AvC::E0}, f.osfsorts}; }

MaudeVariable toMaudeVariable(const MaudeVariable& x) { return x; }

void noMaudeConditionError(CondKind k) {
    support::fatal("TRS.Instances", "Conditions of the kind " + std::string(condShowText(k)) + " have no Maude form.");
}

support::Doc pPrintMaudeTheory(const MaudeSystem& s) {
    std::string sorts;
    for (const auto& so : getOSSorts(s)) {
        checkTheoryName(so.tname);
        std::vector<std::string> words;
        for (const auto& p : so.tprops) words.push_back(word(p));
        sorts += "sort " + so.tname + ending(words);
    }
    std::string ops;
    // A symbol in both sets is written with its declarations as a defined symbol.
    auto listed = getTRSDSymbols(s);
    listed.insert(getTRSCSymbols(s).begin(), getTRSCSymbols(s).end());
    for (const auto& f : listed) {
        const std::string& name = f.osfprev.avcfprev.csfprev.fname;
        checkTheoryName(name);
        for (const auto& d : f.osfsorts) {
            // A constant has no argument sorts, so ins stays empty and its line still has the
            // colon and the arrow. A symbol with several declarations gets one op line for each.
            std::string ins;
            for (const auto& a : d.finsorts) {
                checkTheoryName(a.tname);
                ins += (ins.empty() ? "" : " ") + a.tname;
            }
            checkTheoryName(d.foutsort.tname);
            std::vector<std::string> words;
            for (const auto& p : d.fprops) words.push_back(word(p));
            ops += "op " + name + " : " + ins + " -> " + d.foutsort.tname + ending(words);
        }
    }
    std::string rules;
    for (const auto& r : getCTRSRules(s)) {
        std::string line = termText(r.rule.left) + " => " + termText(r.rule.right);
        // Rules without conditions use the keyword rl; the others use crl and need the "if" part.
        if (r.conds.empty()) {
            rules += "rl " + line + " .\n";
            continue;
        }
        std::string cs;
        // Each condition is written with "->" between its sides, and "/\" goes in front of all but
        // the first. The condition's kind is not consulted here.
        for (const auto& c : r.conds) cs += (cs.empty() ? "" : " /\\ ") + termText(lcond(c)) + " -> " + termText(rcond(c));
        rules += "crl " + line + " if " + cs + " .\n";
    }
    return support::text("mod InTheory is\n") + support::text(sorts) + support::text("\n\n") + support::text(ops) +
           support::text("\n") + support::text(rules) + support::text("endm\n");
}

}  // namespace trs
