// The TPDB reader: signature building and problem-kind selection.

#include "corvane/Parser/TPDB/Parser.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>

#include "corvane/Parser/TPDB/TRS/Parser.hpp"
#include "support/Fatal.hpp"
#include "support/Graph.hpp"
#include "support/Show.hpp"
#include "trs/TRSs.hpp"

namespace corvane::tpdb {

namespace {

using trs::CRule;
using trs::NameTerm;

constexpr std::string_view moduleName = "Parser.TPDB.Parser";
// Starting keys for the two names the reader adds itself. gather passes them through unusedKey, so
// a file that uses the same text keeps its own name and the reader's key gets a number.
const std::string vNonEmpty = "v_NonEmpty";
const std::string fSNonEmpty = "fSNonEmpty";

// The relation names, as the reader makes them.
const std::string relArrow = "_->_", relStar = "_->*_", relE = "_=E_", relP = "_->P_", relQ = "_->Q_",
                  relF = "_=F_", relS = "_->S_";

// Every application node of a term, the root first, then the arguments left to right.
template <class F>
void forEachApp(const NameTerm& t, F&& f) {
    // An explicit stack instead of recursion, so the depth of a term is not bounded by the call
    // stack. It holds pointers into the term, which must stay alive and unchanged during the walk.
    std::vector<const NameTerm*> stack{&t};
    while (!stack.empty()) {
        const NameTerm* u = stack.back();
        stack.pop_back();
        if (!u->isF()) continue;
        f(*u);
        const auto& args = u->args();
        // Pushed from last to first so that the first argument is popped next: f(g(a),b) is
        // visited as f, g, a, b.
        for (auto it = args.rbegin(); it != args.rend(); ++it) stack.push_back(&*it);
    }
}

// The applications strictly below the root of an application.
template <class F>
void forEachAppBelow(const NameTerm& t, F&& f) {
    if (!t.isF()) return;
    for (const auto& a : t.args()) forEachApp(a, f);
}

// The result sort comes last, after one "S" for each argument: two arguments with result "SSharp"
// give S, S, SSharp, and a constant gives its result alone. plainSymbol relies on this when it
// takes the size less one as the arity.
Profile profileOf(std::size_t arguments, const std::string& result) {
    Profile p(arguments, "S");
    p.push_back(result);
    return p;
}

// Entries are compared by symbol and profile together, so one symbol used with two result sorts
// makes two entries in a set.
SymbolEntry entryOf(const NameTerm& app, const std::string& result) {
    return {app.symbol(), {profileOf(app.args().size(), result)}};
}

ArityEntry arityOf(const NameTerm& app) { return {app.symbol(), static_cast<std::int64_t>(app.args().size())}; }

// Does not return, so the extractors below may take the symbol of the left side right after their
// isF test.
[[noreturn]] void variableLeftSide(const NameTerm& left, std::string_view section) {
    support::fatal(moduleName, "a rule of the " + std::string(section) + " section has the variable " +
                                   left.var() + " as its left-hand side");
}

// Adds the root as well as everything below it, all with result "S". Conditions use it too, for
// both of their sides.
void addRightSide(std::set<SymbolEntry>& other, const NameTerm& right) {
    forEachApp(right, [&](const NameTerm& u) { other.insert(entryOf(u, "S")); });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Deferred positions

void DeferredPositions::require(std::int64_t fid) const {
    // An error stored for a symbol is raised only when its positions are asked for by id, so a
    // file whose positions cannot be worked out still reads as long as nobody needs them. An id
    // with no stored error passes.
    if (auto it = errors_.find(fid); it != errors_.end()) support::fatalRaw(it->second);
}

std::string arityNotInferedMessage(std::string_view rawName) {
    return "Error (Parser): Arity of " + support::show(std::string(rawName)) + " cannot be infered.";
}

std::string arityClashMessage(std::string_view rawName, const std::set<std::int64_t>& arities) {
    std::string list;
    std::size_t k = 0;
    for (std::int64_t n : arities) {
        // The separator goes in front of an item, and the one before the last is " and ": the
        // arities 0, 1 and 3 give "0, 1 and 3", while 1 and 2 give "1 and 2". The set yields them
        // in ascending order.
        if (k > 0) list += k + 1 == arities.size() ? " and " : ", ";
        list += std::to_string(n);
        ++k;
    }
    return "Error (Parser): Symbol " + support::show(std::string(rawName)) + " is used with different arities: " + list + ".";
}

// ---------------------------------------------------------------------------------------------
// Terms and rules over names

NameTerm convertTerm(const std::set<std::string>& variables, const Term& t) {
    // A name counts as a variable only here, where it has no arguments. A declared variable name
    // written with arguments becomes an application, since the frames below build F nodes without
    // looking at the set.
    auto leaf = [&](const Term& u) {
        if (variables.contains(u.name)) return NameTerm::V(u.name);
        return NameTerm::F(u.name, {});
    };
    if (t.args.empty()) return leaf(t);
    // One application under construction: the source term, the index of its next argument, and the
    // arguments already converted. For f(a,g(b)) the frame of f takes a as a leaf, waits while the
    // frame of g is on top, then receives g(b) as its second argument.
    struct Frame {
        const Term* t;
        std::size_t next;
        std::vector<NameTerm> done;
    };
    std::vector<Frame> stack;
    stack.push_back({&t, 0, {}});
    while (true) {
        Frame& f = stack.back();
        if (f.next < f.t->args.size()) {
            // The index moves on before the push below, because push_back may move the frames and
            // leave f dangling. The continue then fetches a new reference.
            const Term& c = f.t->args[f.next++];
            if (c.args.empty())
                f.done.push_back(leaf(c));
            else
                stack.push_back({&c, 0, {}});
            continue;
        }
        // Built before the pop, since f refers to the frame that the pop destroys. An empty stack
        // afterwards means the outermost term is complete.
        NameTerm r = NameTerm::F(f.t->name, std::move(f.done));
        stack.pop_back();
        if (stack.empty()) return r;
        stack.back().done.push_back(std::move(r));
    }
}

CRule<NameTerm> convertRule(const std::set<std::string>& variables, const Rule& r) {
    CRule<NameTerm> out{{convertTerm(variables, r.rule.left), convertTerm(variables, r.rule.right)}, {}};
    if (r.rule.kind == SimpleRuleKind::ArrowEq) return out;  // A weak rule drops its conditions.
    // Any condition kind other than Join becomes Reach.
    for (const auto& c : r.conds)
        out.conds.push_back({c.kind == CondKind::Join ? trs::CondKind::Join : trs::CondKind::Reach,
                             convertTerm(variables, c.left), convertTerm(variables, c.right)});
    return out;
}

// ---------------------------------------------------------------------------------------------
// Symbol entries

SymbolEntries extractSRArity(const CRule<NameTerm>& r, std::string_view section) {
    // The root of the left side is the defined symbol and all other occurrences go to other:
    // f(g(x)) -> h(x) defines f and lists g and h. With f(f(x)) -> x the same entry lands in both
    // sets, and numberEntries later takes it out of the constructors.
    const NameTerm& l = r.rule.left;
    if (!l.isF()) variableLeftSide(l, section);
    SymbolEntries e;
    e.defined.insert(entryOf(l, "S"));
    forEachAppBelow(l, [&](const NameTerm& u) { e.other.insert(entryOf(u, "S")); });
    addRightSide(e.other, r.rule.right);
    return e;
}

SymbolEntries extractSPArity(const CRule<NameTerm>& r, std::string_view section) {
    const NameTerm& l = r.rule.left;
    if (!l.isF()) variableLeftSide(l, section);
    // Both roots of a pair get the result "SSharp" and everything below them "S". F(s(x)) -> F(x)
    // defines F from S to SSharp, and lists s from S to S and F again. A right side that is a
    // variable adds nothing.
    SymbolEntries e;
    e.defined.insert(entryOf(l, "SSharp"));
    forEachAppBelow(l, [&](const NameTerm& u) { e.other.insert(entryOf(u, "S")); });
    const NameTerm& rhs = r.rule.right;
    if (rhs.isF()) {
        e.other.insert(entryOf(rhs, "SSharp"));
        forEachAppBelow(rhs, [&](const NameTerm& u) { e.other.insert(entryOf(u, "S")); });
    }
    return e;
}

// Both sides are read at result "S", also when the condition belongs to a pair.
void extractSCondArity(std::set<SymbolEntry>& other, const trs::Cond<NameTerm>& c) {
    addRightSide(other, c.left);
    addRightSide(other, c.right);
}

SymbolEntries extractCSRArity(const CRule<NameTerm>& r, std::string_view section) {
    SymbolEntries e = extractSRArity(r, section);
    for (const auto& c : r.conds) extractSCondArity(e.other, c);
    return e;
}

SymbolEntries extractCSPArity(const CRule<NameTerm>& r, std::string_view section) {
    SymbolEntries e = extractSPArity(r, section);
    for (const auto& c : r.conds) extractSCondArity(e.other, c);
    return e;
}

std::set<ArityEntry> extractTArity(const NameTerm& t) {
    std::set<ArityEntry> out;
    forEachApp(t, [&](const NameTerm& u) { out.insert(arityOf(u)); });
    return out;
}

ArityEntries extractRArity(const trs::Rule<NameTerm>& r, std::string_view section) {
    // The counterpart of extractSRArity without sorts: an entry is the symbol with its number of
    // arguments, which is enough for the unsorted outermost kind and for inferring replacement
    // positions.
    if (!r.left.isF()) variableLeftSide(r.left, section);
    ArityEntries e;
    e.defined.insert(arityOf(r.left));
    forEachAppBelow(r.left, [&](const NameTerm& u) { e.other.insert(arityOf(u)); });
    forEachApp(r.right, [&](const NameTerm& u) { e.other.insert(arityOf(u)); });
    return e;
}

ArityEntries extractRsArity(const std::vector<trs::Rule<NameTerm>>& rs, std::string_view section) {
    ArityEntries out;
    for (const auto& r : rs) {
        ArityEntries e = extractRArity(r, section);
        // merge moves over the entries that are not there yet; duplicates stay behind in e and go
        // away with it.
        out.defined.merge(e.defined);
        out.other.merge(e.other);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The file's sections, gathered

namespace {

using ContextEntry = std::pair<std::string, std::vector<std::int64_t>>;

// What gather collects from the sections and the later steps read. Symbols and variables inside
// the rules, theoryMap and context are raw names as written; names turns them into printed ones
// only when symbols and variables are made.
struct Gathered {
    NameTable names;                         // Every name of the file, one-to-one.
    std::vector<std::string> variableNames;  // Printed: the reader's own variable, then the VAR names, each once.
    std::set<std::string> variableSet;       // The VAR names as written.
    std::string ownConstant;                 // The key of the reader's constant, a name the file does not use.
    std::vector<CRule<NameTerm>> rules, pairs, qpairs, unhrules;
    std::map<std::string, std::string> theoryMap;  // Raw symbol name -> "A", "C" or "AC".
    std::vector<ContextEntry> context;
    bool innermost = false, outermost = false, checkTermination = false;
    bool weakRules = false;                  // Some rule of some section is written "->=".
    bool weakConditions = false;             // Some rule written "->=" has conditions, which it drops.
    std::map<std::string, unsigned> axiomsListed;  // Raw symbol name -> the axioms of all its listings.
    // The contents of each CONDITIONTYPE section, a section the grammar reads as an unknown one.
    std::vector<std::vector<AnyContent>> conditionTypes;
};

// The axioms of a theory name, as bits: associativity 1, commutativity 2.
unsigned axiomsOf(const std::string& theory) { return theory == "A" ? 1U : theory == "C" ? 2U : 3U; }

// Works in a fixed order: theory names are checked, all VAR names are collected, then the sections
// are converted and named as they come, arities are compared, and the reader's own names are added
// last. Input it cannot accept ends in a fatal error rather than a returned one.
Gathered gather(const Spec& spec) {
    Gathered g;
    // Theory names are checked before everything else.
    for (const auto& d : spec.decls)
        if (const auto* t = std::get_if<Theory>(&d))
            for (const auto& td : t->decls)
                if (const auto* n = std::get_if<TNamed>(&td))
                    if (n->theory != "A" && n->theory != "C" && n->theory != "AC") support::fatalRaw("Problem not supported");

    // A pass of its own ahead of the conversion, so a VAR section written after the rules still
    // decides which of their leaves are variables. The vector keeps the order of declaration,
    // which the set loses, and leaves out repeats.
    std::vector<std::string> declared;
    for (const auto& d : spec.decls)
        if (const auto* v = std::get_if<Var>(&d))
            for (const auto& name : v->names)
                if (g.variableSet.insert(name).second) declared.push_back(name);

    // The file's names are named in the order they are written, so of two that would share a
    // sanitised form the later one gets a fresh one; the reader's own names come after them all.
    auto nameTerm = [&g](const NameTerm& t) {
        // A separate walk instead of forEachApp, because that one skips variables and these need a
        // name as well.
        std::vector<const NameTerm*> stack{&t};
        while (!stack.empty()) {
            const NameTerm* u = stack.back();
            stack.pop_back();
            if (u->isV()) g.names.source(u->var());
            if (!u->isF()) continue;
            g.names.source(u->symbol());
            for (auto it = u->args().rbegin(); it != u->args().rend(); ++it) stack.push_back(&*it);
        }
    };
    // Every symbol stands for one function, so a name written with two numbers of arguments,
    // in any section, is an error of the input.
    std::map<std::string, std::set<std::int64_t>> arities;
    auto noteArities = [&arities](const NameTerm& t) {
        forEachApp(t, [&](const NameTerm& u) { arities[u.symbol()].insert(static_cast<std::int64_t>(u.args().size())); });
    };
    auto convert = [&](std::vector<CRule<NameTerm>>& into, const std::vector<Rule>& from) {
        for (const auto& r : from) {
            g.weakRules = g.weakRules || r.rule.kind == SimpleRuleKind::ArrowEq;
            // Read from the parsed rule, because convertRule has already emptied the conditions of
            // a weak rule in the result. Names and arities below come from the converted rule, so
            // dropped conditions add neither.
            g.weakConditions = g.weakConditions || (r.rule.kind == SimpleRuleKind::ArrowEq && !r.conds.empty());
            into.push_back(convertRule(g.variableSet, r));
            nameTerm(into.back().rule.left);
            nameTerm(into.back().rule.right);
            noteArities(into.back().rule.left);
            noteArities(into.back().rule.right);
            for (const auto& c : into.back().conds) {
                nameTerm(c.left);
                nameTerm(c.right);
                noteArities(c.left);
                noteArities(c.right);
            }
        }
    };
    for (const auto& d : spec.decls) {
        if (const auto* v = std::get_if<Var>(&d)) {
            for (const auto& name : v->names) g.names.source(name);
        } else if (const auto* r = std::get_if<Rules>(&d)) convert(g.rules, r->rules);
        else if (const auto* p = std::get_if<Pairs>(&d)) convert(g.pairs, p->rules);
        else if (const auto* q = std::get_if<QPairs>(&d)) convert(g.qpairs, q->rules);
        else if (const auto* u = std::get_if<UnhRules>(&d)) convert(g.unhrules, u->rules);
        else if (const auto* t = std::get_if<Theory>(&d)) {
            for (const auto& td : t->decls)
                if (const auto* n = std::get_if<TNamed>(&td))
                    for (const auto& f : n->symbols) {
                        // The last listing of a symbol wins in theoryMap while axiomsListed
                        // gathers them all. A symbol listed under A and then under C ends as "C"
                        // with the bits 1 | 2 = 3, and theoryListedAway finds the difference.
                        g.theoryMap[f] = n->theory;
                        g.axiomsListed[f] |= axiomsOf(n->theory);
                        g.names.source(f);
                    }
        } else if (const auto* s = std::get_if<StrategyDecl>(&d)) {
            // Strategies from several sections add up, so innermost, outermost and a context can
            // all be set at once. assemble decides which of them is read and noteLeftOut records
            // the rest.
            switch (s->strategy.kind) {
            case Strategy::Kind::InnerMost: g.innermost = true; break;
            case Strategy::Kind::OuterMost: g.outermost = true; break;
            case Strategy::Kind::Context:
                // Repeated entries for one symbol are kept in order: csSymbols takes the first and
                // contextListedTwice compares the others with it.
                g.context.insert(g.context.end(), s->strategy.context.begin(), s->strategy.context.end());
                for (const auto& c : s->strategy.context) g.names.source(c.first);
                break;
            }
        } else if (std::holds_alternative<TerminationProperty>(d)) {
            g.checkTermination = true;
        } else if (const auto* a = std::get_if<Any>(&d); a && a->name == "CONDITIONTYPE") {
            g.conditionTypes.push_back(a->contents);
        }
    }

    // Done after all sections, so a clash between a rule and a pair is found as well. A symbol
    // written f(x) in one place and f(x,y) in another stops the reading; of several such symbols
    // the first in name order is reported.
    for (const auto& [name, ns] : arities)
        if (ns.size() > 1) support::fatalRaw(arityClashMessage(name, ns));

    // The reader's variable goes first and so gets index 0 when the variables are numbered. If the
    // file already uses v_NonEmpty, the key becomes v_NonEmpty1 and the table gives it a printed
    // name that no other key has.
    g.variableNames.push_back(g.names.bind(g.names.unusedKey(vNonEmpty), getAlphaNum(vNonEmpty)));
    for (const auto& name : declared) g.variableNames.push_back(g.names.source(name));
    // The key is kept because it may differ from fSNonEmpty; numberEntries and csSymbols need the
    // exact one to find the constant again.
    g.ownConstant = g.names.unusedKey(fSNonEmpty);
    g.names.bind(g.ownConstant, fSNonEmpty);
    return g;
}

std::vector<trs::Rule<NameTerm>> ruleParts(const std::vector<CRule<NameTerm>>& rs) {
    std::vector<trs::Rule<NameTerm>> out;
    out.reserve(rs.size());
    for (const auto& r : rs) out.push_back(r.rule);
    return out;
}

bool hasConditions(const std::vector<CRule<NameTerm>>& rs) {
    return std::any_of(rs.begin(), rs.end(), [](const auto& r) { return !r.conds.empty(); });
}

// The variable names of a term over names.
std::set<std::string> variablesOf(const NameTerm& t) {
    std::set<std::string> out;
    std::vector<const NameTerm*> stack{&t};
    while (!stack.empty()) {
        const NameTerm* u = stack.back();
        stack.pop_back();
        if (u->isV()) out.insert(u->var());
        if (!u->isF()) continue;
        for (const auto& a : u->args()) stack.push_back(&a);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Sorts, variables and the order-sorted signatures

std::vector<trs::Sort> theSorts() {
    // The ids are the positions 0, 1 and 2. The signatures below pick sorts by index, so the order
    // S, Bool, SSharp must not change without them.
    std::vector<trs::Sort> out;
    std::int64_t id = 0;
    for (const char* name : {"S", "Bool", "SSharp"})
        out.push_back({id++, getAlphaNum(name),
                       {trs::ExtraPropertySort::N(std::nullopt), trs::ExtraPropertySort::M(std::nullopt)}});
    return out;
}

// The rules need S and Bool only; SSharp joins in pairSignature, where the roots of pairs have it.
// Both graphs are built without edges, so no sort is declared below another.
trs::OSSignature ruleSignature(const std::vector<trs::Sort>& sorts) {
    return {{sorts[0], sorts[1]}, support::Graph(2, {})};
}
trs::OSSignature pairSignature(const std::vector<trs::Sort>& sorts) {
    return {{sorts[0], sorts[1], sorts[2]}, support::Graph(3, {})};
}

std::set<OSVar> sortedVariables(const Gathered& g, const trs::Sort& s) {
    std::set<OSVar> out;
    // The id is the place in variableNames, hence the same in each system of a problem.
    std::int64_t k = 0;
    for (const auto& name : g.variableNames) out.insert(OSVar{trs::IdVTRS{k++, name}, s});
    return out;
}

// ---------------------------------------------------------------------------------------------
// Entries and their numbering

std::vector<std::string> relationNames(bool pairsPresent, bool theoryPresent) {
    if (!pairsPresent && !theoryPresent) return {relArrow, relStar};
    // The list decides which relation symbols get an id, before any system is built; the filters
    // further down choose the ones a system shows. With both pairs and a theory, the Q relation
    // gives way to the S and F ones.
    if (!pairsPresent) return {relArrow, relStar, relE};
    if (!theoryPresent) return {relArrow, relStar, relP, relQ};
    return {relArrow, relStar, relE, relP, relS, relF};
}

struct NumberedEntry {
    SymbolEntry entry;
    std::int64_t id;
};

struct Numbering {
    std::vector<NumberedEntry> relations, defined, constructors;
};

enum class Sections { Unconditional, Conditional };

// Collects the symbol entries of all sections the chosen mode reads and gives them consecutive
// ids. The unconditional mode passes the bare rules and includes UNHRULES; the conditional one
// includes conditions and QPAIRS but not UNHRULES. All systems of one problem must share one
// numbering, or their ids would not agree.
Numbering numberEntries(const Gathered& g, Sections which, const std::vector<std::string>& relations) {
    SymbolEntries all;
    auto add = [&all](SymbolEntries e) {
        all.defined.merge(e.defined);
        all.other.merge(e.other);
    };
    if (which == Sections::Unconditional) {
        for (const auto& r : g.rules) add(extractSRArity({r.rule, {}}, "RULES"));
        for (const auto& r : g.pairs) add(extractSPArity({r.rule, {}}, "PAIRS"));
        for (const auto& r : g.unhrules) add(extractSRArity({r.rule, {}}, "UNHRULES"));
    } else {
        for (const auto& r : g.rules) add(extractCSRArity(r, "RULES"));
        for (const auto& r : g.pairs) add(extractCSPArity(r, "PAIRS"));
        for (const auto& r : g.qpairs) add(extractCSPArity(r, "QPAIRS"));
    }
    // Constructors are the entries seen somewhere but not defined. The erase matches symbol and
    // profile together, so an entry with another result sort stays.
    std::set<SymbolEntry> constructors = all.other;
    // Put in even when the file has no constant of its own. Its key is not a name of the file, so
    // the erase below cannot take it out.
    constructors.insert({g.ownConstant, {Profile{"S"}}});
    for (const auto& d : all.defined) constructors.erase(d);

    // The set sorts the relations by name, whatever the order of the list: "_->*_" comes before
    // "_->_" because '*' precedes '_' in ASCII.
    std::set<SymbolEntry> relationEntries;
    for (const auto& n : relations) relationEntries.insert({n, {Profile{"S", "S", "Bool"}}});

    Numbering out;
    // The ids run on through the three groups. For the single rule f(x) -> a without pairs or
    // theory, the relations get 0 and 1, f gets 2, a gets 3 and the reader's constant 4.
    std::int64_t id = 0;
    for (const auto& e : relationEntries) out.relations.push_back({e, id++});
    for (const auto& e : all.defined) out.defined.push_back({e, id++});
    for (const auto& e : constructors) out.constructors.push_back({e, id++});
    return out;
}

// The printed name of an entry: relation names as the reader makes them, every other name as
// the file's table gives it.
std::string nameOf(const std::string& raw, bool relation, const NameTable& names) {
    // The flag is needed because a symbol of the file may be spelt like a relation. The table
    // holds such a symbol in sanitised form, while the relation keeps its own spelling.
    if (relation) return getAlphaNum(raw);
    const std::string* n = names.find(raw);
    return n ? *n : getAlphaNum(raw);
}

trs::IdFTRS plainSymbol(const NumberedEntry& n, bool relation, const NameTable& names) {
    // The first profile stands for the arity. The list is not empty, since the entries numbered
    // here are made with exactly one profile.
    const auto& profiles = n.entry.second;
    return trs::IdFTRS{n.id, nameOf(n.entry.first, relation, names), static_cast<std::int64_t>(profiles.front().size()) - 1};
}

std::vector<trs::FSort<>> declarations(const std::vector<trs::Sort>& sorts, const std::vector<Profile>& profiles,
                                       const std::vector<trs::ExtraProperty>& props) {
    std::vector<trs::FSort<>> out;
    for (const auto& p : profiles) {
        trs::FSort<> d;
        // Stops one short of the end, where the result sort is. getSort ends the run on an unknown
        // sort name, so the names used in profiles must be among those of theSorts.
        for (std::size_t i = 0; i + 1 < p.size(); ++i) d.finsorts.push_back(getSort(sorts, p[i]));
        d.foutsort = getSort(sorts, p.back());
        d.fprops = props;
        out.push_back(std::move(d));
    }
    return out;
}

// The symbols of the three groups in one flavour.
template <class Sym>
struct SymbolGroups {
    std::set<Sym> relations, defined, constructors;
    // Relation symbols are left out on purpose: the resolvers get this set, so a name in a rule
    // cannot turn into a relation.
    std::set<Sym> functions() const {  // Defined and constructor symbols: what the rules may name.
        std::set<Sym> out = defined;
        out.insert(constructors.begin(), constructors.end());
        return out;
    }
};

template <class Sym, class Make>
SymbolGroups<Sym> makeSymbols(const Numbering& n, Make make) {
    SymbolGroups<Sym> out;
    // The flag tells make that the entry is a relation, which decides how its name is printed and,
    // for plain symbols, its properties.
    for (const auto& e : n.relations) out.relations.insert(make(e, true));
    for (const auto& e : n.defined) out.defined.insert(make(e, false));
    for (const auto& e : n.constructors) out.constructors.insert(make(e, false));
    return out;
}

const std::vector<trs::ExtraProperty>& csProps() {
    static const std::vector<trs::ExtraProperty> props{trs::ExtraProperty::MP(std::nullopt),
                                                       trs::ExtraProperty::MC(std::nullopt),
                                                       trs::ExtraProperty::NF(std::nullopt)};
    return props;
}

SymbolGroups<OSSym> plainSymbols(const Numbering& n, const std::vector<trs::Sort>& sorts, const NameTable& names) {
    // Relations carry MP(2) and other symbols no property, unlike the theory and context-sensitive
    // flavours, which give csProps to all their symbols.
    return makeSymbols<OSSym>(n, [&](const NumberedEntry& e, bool relation) {
        std::vector<trs::ExtraProperty> props;
        if (relation) props.push_back(trs::ExtraProperty::MP(2));
        return OSSym{plainSymbol(e, relation, names), declarations(sorts, e.entry.second, props)};
    });
}

SymbolGroups<OSAvCSym> avcSymbols(const Numbering& n, const std::vector<trs::Sort>& sorts, const Gathered& g) {
    return makeSymbols<OSAvCSym>(n, [&](const NumberedEntry& e, bool relation) {
        trs::AvC avc = trs::AvC::E0;
        // Looked up by raw name, as theoryMap is keyed. The last case can only be "AC", because
        // gather has already refused other theory names; unlisted symbols keep E0.
        if (auto it = g.theoryMap.find(e.entry.first); it != g.theoryMap.end())
            avc = it->second == "A" ? trs::AvC::A : it->second == "C" ? trs::AvC::C : trs::AvC::AC;
        return OSAvCSym{trs::IdFAvC<trs::IdFTRS>{plainSymbol(e, relation, g.names), avc}, declarations(sorts, e.entry.second, csProps())};
    });
}

// Context-sensitive symbols.
SymbolGroups<OSCSSym> csSymbols(const Numbering& n, const std::vector<trs::Sort>& sorts, const Gathered& g,
                                DeferredPositions& deferred) {
    // The reader's constant comes first with no positions, so the search below finds it and it
    // does not end among the deferred errors.
    std::vector<ContextEntry> lookup{{g.ownConstant, {}}};
    lookup.insert(lookup.end(), g.context.begin(), g.context.end());
    // Arities are inferred from the bare rules of three sections, and only from other: a symbol
    // that occurs solely as the root of left sides stays unknown here. The caller has numbered the
    // entries by now, so a variable left side was already reported under its own section.
    std::vector<trs::Rule<NameTerm>> unconditional = ruleParts(g.rules);
    for (const auto& r : g.pairs) unconditional.push_back(r.rule);
    for (const auto& r : g.unhrules) unconditional.push_back(r.rule);
    std::map<std::string, std::int64_t> largestArity;
    // A missing name starts at 0, so a constant gets an entry with arity 0. That is different from
    // having no entry: it yields an empty list of positions, not a deferred error.
    for (const auto& [name, arity] : extractRsArity(unconditional, "RULES").other)
        largestArity[name] = std::max(largestArity[name], arity);

    return makeSymbols<OSCSSym>(n, [&](const NumberedEntry& e, bool relation) {
        const std::string& raw = e.entry.first;
        std::vector<std::int64_t> mu;
        // A listing in the file goes before inference, and the first of several listings is taken.
        auto listed = std::find_if(lookup.begin(), lookup.end(), [&](const ContextEntry& c) { return c.first == raw; });
        if (listed != lookup.end()) {
            mu = listed->second;
        } else if (auto it = largestArity.find(raw); it != largestArity.end()) {
            // Without a listing all positions are replacing, counted from 1: arity 2 gives 1 and
            // 2.
            for (std::int64_t i = 1; i <= it->second; ++i) mu.push_back(i);
        } else {
            // Neither listed nor inferable: the symbol is made with no positions, and the message
            // waits under its id until DeferredPositions::require asks for it. Relation symbols
            // normally end here too, as the file does not name them.
            deferred.add(e.id, arityNotInferedMessage(raw));
        }
        return OSCSSym{trs::IdFCS<trs::IdFTRS>{plainSymbol(e, relation, g.names), std::move(mu)},
                       declarations(sorts, e.entry.second, csProps())};
    });
}

// ---------------------------------------------------------------------------------------------
// One rewrite system

template <class Sym>
std::set<Sym> relationsNamed(const std::set<Sym>& relations, const std::vector<std::string>& filter) {
    // Compares printed names, which works because a relation's printed name is its own spelling.
    std::set<Sym> out;
    for (const auto& f : relations)
        if (std::find(filter.begin(), filter.end(), trs::getName(f)) != filter.end()) out.insert(f);
    return out;
}

template <class Sym, class Term>
void collectSymbols(std::set<Sym>& into, const Term& t) {
    std::vector<const Term*> stack{&t};
    while (!stack.empty()) {
        const Term* u = stack.back();
        stack.pop_back();
        if (!u->isF()) continue;
        into.insert(u->symbol());
        for (const auto& a : u->args()) stack.push_back(&a);
    }
}

template <class Sym>
std::set<Sym> definedIn(const std::set<Sym>& defined, const std::set<Sym>& occurring) {
    std::set<Sym> out;
    for (const auto& f : defined)
        if (occurring.contains(f)) out.insert(f);
    return out;
}

template <class Sym, class Var>
trs::TRS<Sym, Var> unconditionalSystem(const SymbolGroups<Sym>& s, const std::set<Var>& vars, const NameTable& names,
                                       const std::vector<CRule<NameTerm>>& rules, trs::TRSLabel label,
                                       const std::vector<std::string>& filter) {
    // The resolver turns terms over raw names into terms over the numbered symbols and variables,
    // with the table to get from one spelling to the other.
    IdResolver<Sym, Var> resolve(s.functions(), vars, &names);
    trs::TRS<Sym, Var> out;
    std::set<Sym> occurring;
    for (const auto& r : rules) {
        auto rule = resolve.rule(r.rule);
        collectSymbols(occurring, rule.left);
        collectSymbols(occurring, rule.right);
        // The rules form a set, so a rule written twice appears once.
        out.trsRules.insert(std::move(rule));
    }
    // Defined symbols are cut down to those that occur in this system, but constructors are kept
    // whole. With the rule f(x) -> a and the pair F(x) -> F(x), both f and F are defined in the
    // numbering; the rule system lists f alone and the pair system F alone.
    out.trsSignature = {definedIn(s.defined, occurring), s.constructors, relationsNamed(s.relations, filter)};
    out.trsVariables = vars;
    out.trsLabel = label;
    return out;
}

template <class Sym, class Var>
trs::CTRS<Sym, Var> conditionalSystem(const SymbolGroups<Sym>& s, const std::set<Var>& vars, const NameTable& names,
                                      const std::vector<CRule<NameTerm>>& rules, trs::TRSLabel label,
                                      const std::vector<std::string>& filter) {
    IdResolver<Sym, Var> resolve(s.functions(), vars, &names);
    trs::CTRS<Sym, Var> out;
    std::set<Sym> occurring;
    for (const auto& r : rules) {
        auto rule = resolve.crule(r);
        collectSymbols(occurring, rule.rule.left);
        collectSymbols(occurring, rule.rule.right);
        // Symbols that occur only in a condition count as occurring, so a defined one stays in the
        // signature.
        for (const auto& c : rule.conds) {
            collectSymbols(occurring, c.left);
            collectSymbols(occurring, c.right);
        }
        out.ctrsRules.insert(std::move(rule));
    }
    out.ctrsSignature = {definedIn(s.defined, occurring), s.constructors, relationsNamed(s.relations, filter)};
    out.ctrsVariables = vars;
    out.ctrsLabel = label;
    return out;
}

template <class Sys>
trs::OSTRS<Sys> sorted(Sys s, trs::OSSignature sig) {
    return {std::move(s), std::move(sig)};
}

const std::vector<std::string> ruleFilter{relArrow, relStar};
const std::vector<std::string> avcRuleFilter{relArrow, relStar, relE};
const std::vector<std::string> pairFilter{relP};
const std::vector<std::string> qpairFilter{relQ};

constexpr PScheme rewritingScheme{Minimality::M, Minimality::A};
constexpr PScheme pairScheme{Minimality::A, Minimality::A};

// ---------------------------------------------------------------------------------------------
// The kinds

MProblem outermost(const Gathered& g, bool pairsPresent) {
    std::set<ArityEntry> relations{{relArrow, 2}, {relStar, 2}};
    // Reached with no PAIRS, but QPAIRS may still make pairsPresent true. The two relations then
    // take up ids, although ruleFilter keeps them out of the system.
    if (pairsPresent) relations.insert({{relP, 2}, {relQ, 2}});
    std::vector<trs::Rule<NameTerm>> unconditional = ruleParts(g.rules);
    std::vector<trs::Rule<NameTerm>> pairParts = ruleParts(g.pairs), unhParts = ruleParts(g.unhrules);
    ArityEntries all;
    // All three sections are gone through, so a variable left side in UNHRULES is an error here
    // too, and their symbols get ids although only RULES becomes a system.
    for (auto [rules, section] : {std::pair{&unconditional, "RULES"}, std::pair{&pairParts, "PAIRS"},
                                  std::pair{&unhParts, "UNHRULES"}}) {
        ArityEntries e = extractRsArity(*rules, section);
        all.defined.merge(e.defined);
        all.other.merge(e.other);
    }
    std::set<ArityEntry> constructors = all.other;
    for (const auto& d : all.defined) constructors.erase(d);

    SymbolGroups<trs::IdFTRS> s;
    // Shared by the three loops below through the reference in make, so their order fixes the ids:
    // relations, defined symbols, constructors.
    std::int64_t id = 0;
    auto make = [&id, &g](const ArityEntry& e, bool relation) {
        return trs::IdFTRS{id++, nameOf(e.first, relation, g.names), e.second};
    };
    for (const auto& e : relations) s.relations.insert(make(e, true));
    for (const auto& e : all.defined) s.defined.insert(make(e, false));
    for (const auto& e : constructors) s.constructors.insert(make(e, false));

    std::set<trs::IdVTRS> vars;
    std::int64_t k = 0;
    for (const auto& name : g.variableNames) vars.insert(trs::IdVTRS{k++, name});
    return MORewriting{ORew<PlainTRS>{rewritingScheme,
                                      unconditionalSystem(s, vars, g.names, g.rules, trs::TRSLabel::RULES, ruleFilter)}};
}

// The problem of the kind the sections decide.
TPDBProblem assemble(const Gathered& g) {
    // QPAIRS count as pairs for the relation names, while the choice of kind below looks at PAIRS
    // alone. The tests go from theory to context to the presence of pairs, and the first that
    // holds decides; noteLeftOut must be kept in step with what each branch leaves out.
    const bool pairsPresent = !g.pairs.empty() || !g.qpairs.empty();
    const bool theoryPresent = !g.theoryMap.empty();
    const std::vector<std::string> relations = relationNames(pairsPresent, theoryPresent);
    const std::vector<trs::Sort> sorts = theSorts();
    const std::set<OSVar> vars = sortedVariables(g, sorts[0]);
    using trs::TRSLabel;

    if (theoryPresent) {
        // A theory goes before any strategy, condition or pair. The other sections still add to
        // the numbering, but only RULES becomes a system.
        auto s = avcSymbols(numberEntries(g, Sections::Unconditional, relations), sorts, g);
        auto r = sorted(unconditionalSystem(s, vars, g.names, g.rules, TRSLabel::RULES, avcRuleFilter), ruleSignature(sorts));
        return {MAvCRewriting{AvCRewProblem{rewritingScheme, std::move(r)}}, {}};
    }

    if (!g.context.empty()) {
        DeferredPositions deferred;
        // The numbering and csSymbols fill deferred under the ids of this problem, so the two must
        // be returned together.
        auto s = csSymbols(numberEntries(g, Sections::Unconditional, relations), sorts, g, deferred);
        auto r = sorted(unconditionalSystem(s, vars, g.names, g.rules, TRSLabel::RULES, ruleFilter), ruleSignature(sorts));
        if (g.pairs.empty()) {
            if (g.innermost) return {MICSRewriting{ICSRewProblem{rewritingScheme, std::move(r)}}, std::move(deferred)};
            return {MCSRewriting{CSRewProblem{rewritingScheme, std::move(r)}}, std::move(deferred)};
        }
        auto p = sorted(unconditionalSystem(s, vars, g.names, g.pairs, TRSLabel::PAIRS, pairFilter), pairSignature(sorts));
        // The unhiding rules are read with the filter and the signature of the pairs but keep a
        // label of their own.
        auto u = sorted(unconditionalSystem(s, vars, g.names, g.unhrules, TRSLabel::UNHRULES, pairFilter), pairSignature(sorts));
        if (g.innermost)
            return {MICSTermProblem{ICSDPProblem{pairScheme, std::move(r), std::move(p), std::move(u)}},
                    std::move(deferred)};
        return {MCSTermProblem{CSDPProblem{pairScheme, std::move(r), std::move(p), std::move(u)}},
                std::move(deferred)};
    }

    auto conditionalR = [&](const SymbolGroups<OSSym>& s) {
        return sorted(conditionalSystem(s, vars, g.names, g.rules, TRSLabel::RULES, ruleFilter), ruleSignature(sorts));
    };

    if (g.pairs.empty()) {
        if (hasConditions(g.rules)) {
            auto s = plainSymbols(numberEntries(g, Sections::Conditional, relations), sorts, g.names);
            PScheme scheme = rewritingScheme;
            // Conditional rules ask for operational termination unless the file has a termination
            // property section, which changes both the property and the scheme.
            TProperty property = TProperty::OTermination;
            if (g.checkTermination) {
                property = TProperty::Termination;
                // Looks at the two sides only, not at the conditions: f(x) -> y with a condition
                // that binds y still has an extra variable and gets the Black scheme.
                // std::includes needs sorted ranges, which the sets provide.
                bool noExtraVariables = std::all_of(g.rules.begin(), g.rules.end(), [](const CRule<NameTerm>& r) {
                    auto left = variablesOf(r.rule.left);
                    auto right = variablesOf(r.rule.right);
                    return std::includes(left.begin(), left.end(), right.begin(), right.end());
                });
                scheme = noExtraVariables ? PScheme{Minimality::A, Minimality::A}
                                          : PScheme{Minimality::Black, Minimality::A};
            }
            return {MCRewriting{CRewProblem{scheme, property, conditionalR(s)}}, {}};
        }
        // Only when INNERMOST is absent: with both strategies in the file the innermost kind below
        // is built.
        if (!g.innermost && g.outermost) return {outermost(g, pairsPresent), {}};
        auto s = plainSymbols(numberEntries(g, Sections::Unconditional, relations), sorts, g.names);
        auto r = sorted(unconditionalSystem(s, vars, g.names, g.rules, TRSLabel::RULES, ruleFilter), ruleSignature(sorts));
        if (g.innermost) return {MIRewriting{IRewProblem{rewritingScheme, std::move(r)}}, {}};
        return {MRewriting{RewProblem{rewritingScheme, std::move(r)}}, {}};
    }

    // One condition in a rule or a pair, or a single QPAIRS rule, is enough to make the whole
    // problem conditional; PAIRS is known to be non-empty at this point.
    if (hasConditions(g.rules) || hasConditions(g.pairs) || !g.qpairs.empty()) {
        auto s = plainSymbols(numberEntries(g, Sections::Conditional, relations), sorts, g.names);
        auto r = conditionalR(s);
        // A copy of the rule system with its rules removed, so signature, variables and label
        // match those of r. It has to be taken before r is moved into the result.
        trs::CTRS<OSSym, OSVar> noRules = r.ostrsprev;
        noRules.ctrsRules.clear();
        auto ri = sorted(std::move(noRules), ruleSignature(sorts));
        auto p = sorted(conditionalSystem(s, vars, g.names, g.pairs, TRSLabel::PAIRS, pairFilter), pairSignature(sorts));
        auto q = sorted(conditionalSystem(s, vars, g.names, g.qpairs, TRSLabel::QPAIRS, qpairFilter), pairSignature(sorts));
        return {MCTermProblem{CDPProblem{pairScheme, std::move(r), std::move(ri), std::move(p), std::move(q)}},
                {}};
    }
    // Neither rules nor pairs have conditions from here on, so the unconditional numbering loses
    // none of them.
    auto s = plainSymbols(numberEntries(g, Sections::Unconditional, relations), sorts, g.names);
    auto r = sorted(unconditionalSystem(s, vars, g.names, g.rules, TRSLabel::RULES, ruleFilter), ruleSignature(sorts));
    auto p = sorted(unconditionalSystem(s, vars, g.names, g.pairs, TRSLabel::PAIRS, pairFilter), pairSignature(sorts));
    if (g.innermost) return {MITermProblem{IDPProblem{pairScheme, std::move(r), std::move(p)}}, {}};
    return {MTermProblem{DPProblem{pairScheme, std::move(r), std::move(p)}}, {}};
}

}  // namespace

namespace {

// How a file's CONDITIONTYPE sections have its conditions hold: as written (ORIENTED, also where
// no section says), more often (JOIN, SEMI-EQUATIONAL: a reachable condition is joinable and
// convertible too), or in a way the reader does not know (any other contents).
enum class ConditionType { Oriented, Weaker, Unknown };

ConditionType conditionType(const Gathered& g) {
    ConditionType out = ConditionType::Oriented;
    for (const auto& contents : g.conditionTypes) {
        // The size is tested first, so an empty section does not reach front(). A section that is
        // not one word of this kind counts as unknown.
        const bool oneWord = contents.size() == 1 && contents.front().kind == AnyContent::Kind::AnyI;
        const std::string word = oneWord ? contents.front().text : "";
        if (word == "ORIENTED") continue;
        // An unknown section settles the answer at once, while Weaker stays through later ORIENTED
        // sections.
        if (word != "JOIN" && word != "SEMI-EQUATIONAL") return ConditionType::Unknown;
        out = ConditionType::Weaker;
    }
    return out;
}

// Some symbol has two entries in the replacement map with other positions: the first is read.
bool contextListedTwice(const Gathered& g) {
    std::map<std::string, std::set<std::int64_t>> first;
    for (const auto& [name, positions] : g.context) {
        // Compared as sets, so the positions 1 2 and 2 1 agree. Listings are compared with the
        // first one, the one csSymbols reads.
        std::set<std::int64_t> these(positions.begin(), positions.end());
        auto [it, fresh] = first.emplace(name, these);
        if (!fresh && it->second != these) return true;
    }
    return false;
}

// Some symbol listed under two theories of which the last, the one read, lacks an axiom.
bool theoryListedAway(const Gathered& g) {
    // AC followed by A gives the bits 3 against 1 and is reported; A followed by AC gives 3
    // against 3 and is not. The at call finds its key because gather fills both maps together.
    for (const auto& [name, listed] : g.axiomsListed)
        if (listed != axiomsOf(g.theoryMap.at(name))) return true;
    return false;
}

// What the kind read leaves out of the file. Each kind holds the rules with or without their
// conditions and one strategy at most: a strategy or conditions it has no place for give it more
// steps than the file states; pairs it has no place for make it another problem.
void noteLeftOut(const Gathered& g, TPDBProblem& out) {
    // Sees the conditions that survived conversion. Those of weak rules are gone by now, which is
    // why weakConditions starts the flag below.
    const bool conditions = hasConditions(g.rules) || hasConditions(g.pairs) || hasConditions(g.qpairs) ||
                            hasConditions(g.unhrules);
    const bool strategy = g.innermost || g.outermost || !g.context.empty();
    const bool unhiding = !g.unhrules.empty();
    bool conditionsDropped = g.weakConditions;  // Every kind reads a weak rule without its conditions.
    bool conditionsRead = false;
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            // The branches mirror assemble: for the kind that was built they name the sections and
            // strategies it had no room for. A new kind needs a branch here, or its flags stay as
            // they were.
            if constexpr (std::is_same_v<M, MAvCRewriting>) {
                conditionsDropped = conditionsDropped || conditions;
                out.largerRelation = strategy;
                out.pairsLeftOut = !g.pairs.empty() || !g.qpairs.empty() || unhiding;
                out.smallerRelation = theoryListedAway(g);
            } else if constexpr (std::is_same_v<M, MCSRewriting> || std::is_same_v<M, MICSRewriting> ||
                                 std::is_same_v<M, MCSTermProblem> || std::is_same_v<M, MICSTermProblem>) {
                conditionsDropped = conditionsDropped || conditions;
                // INNERMOST and the context both have a place in these kinds, so OUTERMOST is the
                // one strategy that can be lost. The two kinds with pairs also read UNHRULES,
                // hence the extra test for the two without.
                out.largerRelation = g.outermost;
                out.pairsLeftOut = !g.qpairs.empty();
                if constexpr (std::is_same_v<M, MCSRewriting> || std::is_same_v<M, MICSRewriting>)
                    out.pairsLeftOut = out.pairsLeftOut || unhiding;
                // Of two maps of a symbol, one more replacing than the other, the file states neither.
                if (contextListedTwice(g)) out.largerRelation = out.smallerRelation = true;
            } else if constexpr (std::is_same_v<M, MCRewriting> || std::is_same_v<M, MCTermProblem>) {
                conditionsRead = true;
                out.largerRelation = g.innermost || g.outermost;
                // The kind with pairs holds QPAIRS as a system of its own; the one without pairs
                // does not.
                out.pairsLeftOut = unhiding || (std::is_same_v<M, MCRewriting> && !g.qpairs.empty());
            } else if constexpr (std::is_same_v<M, MTermProblem> || std::is_same_v<M, MITermProblem>) {
                out.largerRelation = g.outermost;
                out.pairsLeftOut = unhiding;
            } else if constexpr (std::is_same_v<M, MRewriting> || std::is_same_v<M, MIRewriting> ||
                                 std::is_same_v<M, MORewriting>) {
                // Under INNERMOST and OUTERMOST both, only INNERMOST is read.
                out.largerRelation = std::is_same_v<M, MIRewriting> && g.outermost;
                // QPAIRS without PAIRS lead to these kinds, which have no place for them.
                out.pairsLeftOut = !g.qpairs.empty() || unhiding;
            }
        },
        out.problem);
    if (conditionsDropped) {
        // The relation without the conditions has more steps. Where the file asks for
        // operational termination (no CHECK-TERMINATION), the evaluation of the conditions is
        // part of it, and goes uncounted too.
        out.largerRelation = true;
        if (!g.checkTermination) out.smallerRelation = true;
    }
    // The condition type matters only where conditions exist and the kind kept them. Weaker
    // conditions hold more often than the ones read, so steps are missing; with an unknown type
    // the difference can go either way.
    if (conditionsRead && conditions) {
        switch (conditionType(g)) {
        case ConditionType::Oriented: break;
        case ConditionType::Weaker: out.smallerRelation = true; break;
        case ConditionType::Unknown: out.largerRelation = out.smallerRelation = true; break;
        }
    }
}

}  // namespace

TPDBProblem buildProblem(const Spec& spec) {
    // The order matters: assemble needs the finished name table and arity check, and noteLeftOut
    // needs the kind that assemble chose.
    Gathered g = gather(spec);
    TPDBProblem out = assemble(g);
    out.weakRules = g.weakRules;
    noteLeftOut(g, out);
    return out;
}

support::parse::Result<TPDBProblem> readTPDB(std::string_view text) {
    auto parsed = parseTrs(text);
    // Syntax errors come back as a value the caller can handle, while errors found in buildProblem
    // go through the fatal calls.
    if (const auto* e = std::get_if<support::parse::ParseError>(&parsed)) return *e;
    return buildProblem(std::get<Spec>(parsed));
}

support::parse::Result<MProblem> parseTPDB(std::string_view text) {
    auto read = readTPDB(text);
    if (const auto* e = std::get_if<support::parse::ParseError>(&read)) return *e;
    // Hands on the problem alone. The deferred position errors and the notes on what was left out
    // are dropped with the rest, so a caller that needs them has to use readTPDB.
    return std::move(std::get<TPDBProblem>(read).problem);
}

}  // namespace corvane::tpdb
