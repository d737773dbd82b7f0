// The generated constraint groups against an independent oracle. For a table of small theories
// and properties, the groups (non-emptiness, subsort compatibility, algebraicity, replacement,
// goal) go to z3 as universally quantified implications over bounded coefficients. When z3
// finds a model, the interpretation it fixes is checked by brute force over a box of integer
// points, evaluating terms and atoms directly (first matching piece, the relation read by its
// type), not through the generated constraints: every domain has a point, every symbol maps
// its argument domains into its result domain, every subsort's domain lies inside its
// supersort's, every rule and the property hold. Properties without a model must give unsat.

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "Fixtures.hpp"
#include "quarm/Constraint/CCodeGenConstraint.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace quarmtest {
namespace {

using namespace quarm;
using Rule = trs::CRule<Term>;

// Both solver routes assert this range for the coefficients, which keeps z3's search finite in
// them. An expected "unsat" therefore means that no model exists within the range, and raising the
// bound can change both running time and answers.
constexpr std::int64_t coefficientBound = 3;  // Open coefficients range over -3..3.
// Gives 9 values per component, so 9 points for a sort of one dimension and 81 for two. The check
// is a sample: a violation outside the box goes unnoticed.
constexpr std::int64_t box = 4;               // Points checked: every component in -4..4.

// The input of a case before any interpretation. The graph's nodes are the sort identifiers, with
// an edge from a supersort to its subsort, so the sorts and the graph must use the same numbering.
struct Theory {
    std::set<Sort> sorts;
    support::Graph graph;
    std::set<Sym> symbols;       // Function and predicate symbols.
    std::vector<Rule> rules;
    Interpretation st = settings();
};

// Everything derived from one theory for the language L. The solver routes and the checker read
// the same tables, so the variables in a model found by z3 are the ones the checker later
// substitutes.
template <Language L>
struct Built {
    Theory th;
    std::set<Sort> top;
    SortDomainTable table;
    ConvexDomainMap<L> cd;
    FunTable<L, Sym> funs;
    PredTable<L, Sym> preds;
    std::set<Sym> interpreted, predicates;

    // Order matters: the sort table feeds the convex domains and both interpretations, and the
    // symbols must be split before either interpretation is built. The settings must give a type
    // to both Arrow and ArrowStar, because the results are dereferenced without a test.
    explicit Built(Theory t) : th(std::move(t)) {
        top = trs::getTopSorts(th.sorts, th.graph);
        table = sortDomainTable(th.st, th.sorts);
        cd = convexDomainMap<L>(table, th.sorts);
        for (const auto& f : th.symbols) {
            bool isPred = false;
            // One declaration with result Bool is enough to make the whole symbol a predicate,
            // even if it is overloaded.
            for (const auto& d : getFSorts(f)) isPred = isPred || d.foutsort.tname == "Bool";
            (isPred ? predicates : interpreted).insert(f);
        }
        funs = polyIntSig<L>(table, th.st, interpreted);
        preds = polyIntPred<L>(support::Lazy<RelationType>::ready(*relationTypeOf(th.st, Relation::Arrow)),
                               support::Lazy<RelationType>::ready(*relationTypeOf(th.st, Relation::ArrowStar)), table,
                               std::vector<Sort>(top.begin(), top.end()), th.st, predicates);
    }
    GoalContext<L, Sym> ctx() const { return {funs, top, th.sorts, th.graph, table, cd, preds}; }
};

// ---------------------------------------------------------------------------------------------
// The solver route

template <Language L>
struct Answer {
    // The first line of z3's output, compared literally with "sat" or "unsat"; a timeout or an
    // error message therefore fails the test instead of passing for an answer.
    std::string word;
    std::map<VarOf<L>, std::int64_t> model;
};

// z3's output on the script, 60 seconds at most.
std::string runZ3(const std::string& script) {
    // The script is closed before z3 starts, so that z3 reads it complete. The file object stays
    // in scope until the output has been collected.
    support::TempFile file("quarmcore", ".smt2");
    file.write(script);
    file.close();
    return support::runProcess("z3", std::vector<std::string>{"-T:60", file.path()}).output;
}

// Every integer constant of z3's model that def matches: its name (def's first group) and value
// (the third group negated, or the fourth).
void eachIntValue(const std::string& out, const std::regex& def, const std::function<void(const std::string&, std::int64_t)>& take) {
    // The second group is the whole value and is not used. For "(- 3)" the third group holds 3 and
    // the result is -3; for "3" only the fourth group matches and the result is 3. A number beyond
    // 64 bits makes stoll throw.
    for (auto it = std::sregex_iterator(out.begin(), out.end(), def); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        take(m[1].str(), m[3].matched ? -std::stoll(m[3]) : std::stoll(m[4]));
    }
}

// The groups as quantified implications, straight to z3.
Answer<Lang> solve(const Built<Lang>& b, const Formula& property) {
    using L = Lang;
    // Plain constraints speak of coefficients alone and are asserted as they are. An entry is a
    // list of point variables with a premise and a conclusion, and becomes one quantified
    // implication.
    std::vector<Cons> plain;
    std::vector<Entry<L>> entries;
    // The predefined sorts are left out here; the checker still requires a point in the domain of
    // every sort of the theory, these included.
    for (const auto& s : b.th.sorts)
        if (s.tname != "Bool" && s.tname != "Int" && s.tname != "Nat") plain.push_back(genNonEmptyness<L>(b.cd, s));
    for (const auto& s : b.th.sorts)
        for (auto& e : genSubsortCompatibilities<L>(trs::MaudeSystem{{}, {b.th.sorts, b.th.graph}}, b.cd, s)) entries.push_back(e);
    for (const auto& f : b.interpreted)
        for (auto& e : applyAlgebraicity<L>(b.funs, b.cd, f)) entries.push_back(e);
    // Replacement is generated for the rules whatever replRules says, unlike the reflexivity,
    // transitivity and congruence groups below, which follow their flags.
    for (const auto& r : b.th.rules) entries.push_back(genReplacement<L>(b.ctx(), r));
    for (const auto& s : b.top) {
        if (b.th.st.reflRules) entries.push_back(genReflexivity<L>(b.cd, b.preds, s));
        if (b.th.st.tranRules) entries.push_back(genTransitivity<L>(b.cd, b.preds, s));
    }
    if (b.th.st.congRules)
        for (const auto& f : b.interpreted)
            for (auto& e : genCongruence<L>(b.funs, b.top, b.th.graph, b.table, b.cd, b.preds, f)) entries.push_back(e);
    // Variables are gathered from the left sides of the rules; the transitivity part of
    // well-foundedness takes them as input.
    std::set<VarT> vars;
    for (const auto& r : b.th.rules)
        for (const auto& x : trs::vars(r.rule.left)) vars.insert(x);
    for (const auto& p : b.predicates) {
        // The result has two parts of different shape: the bounds carry point variables and join
        // the entries, while the strict parts join the plain constraints.
        auto [bounds, strict] = genWellFounded<L>(b.table, b.cd, b.th.st, p);
        entries.insert(entries.end(), bounds.begin(), bounds.end());
        plain.insert(plain.end(), strict.begin(), strict.end());
        for (auto& e : genWFTransitivity<L>(b.ctx(), b.th.st, vars, p)) entries.push_back(e);
    }
    entries.push_back(genGoalDomain<L>(b.ctx(), property));

    // free first collects all variables that occur, point variables included; bound holds the
    // quantified ones. The difference of the two is what has to be declared as constants.
    std::set<Var> free, bound;
    collect(deltaCs<L>(), free);
    for (const auto& c : plain) collect(c, free);
    for (const auto& [vs, pc] : entries) {
        collect(pc.first, free);
        collect(pc.second, free);
        bound.insert(vs.begin(), vs.end());
    }
    std::string script = "(set-logic ALL)\n";
    // Declaring a quantified variable as a constant too would give it a range assertion that has
    // nothing to do with the points the forall speaks of.
    for (const auto& v : free)
        if (!bound.contains(v)) {
            script += "(declare-const " + smt(v) + " Int)\n";
            // delta is exempt from the coefficient range; what holds for it comes from deltaCs,
            // asserted just below.
            if (v.name != "delta")
                script += "(assert (<= (- " + std::to_string(coefficientBound) + ") " + smt(v) + " " +
                          std::to_string(coefficientBound) + "))\n";
        }
    script += "(assert " + smt(deltaCs<L>()) + ")\n";
    for (const auto& c : plain) script += "(assert " + smt(c) + ")\n";
    for (const auto& [vs, pc] : entries) {
        std::string body = "(=> " + smt(pc.first) + " " + smt(pc.second) + ")";
        // SMT-LIB does not allow a forall with an empty variable list, so an entry without point
        // variables is asserted as a bare implication.
        if (!vs.empty()) {
            std::string decls;
            for (const auto& v : vs) decls += "(" + smt(v) + " Int)";
            body = "(forall (" + decls + ") " + body + ")";
        }
        script += "(assert " + body + ")\n";
    }
    // After "unsat" the get-model command yields an error message. It comes after the first line,
    // so the answer word is unaffected and the model stays empty.
    script += "(check-sat)\n(get-model)\n";
    const std::string out = runZ3(script);
    Answer<L> a;
    a.word = out.substr(0, out.find('\n'));
    // The bars around a quoted SMT-LIB symbol are matched outside the first group, so the name can
    // be compared with text(v), which is taken to be unquoted.
    static const std::regex def(R"(\(define-fun \|?([^|\s()]+)\|? \(\) Int\s+(\(- (\d+)\)|(\d+))\))");
    eachIntValue(out, def, [&](const std::string& name, std::int64_t value) {
        // Definitions that match no collected variable are dropped. A variable z3 does not report
        // has no entry, and the evaluator reads it as 0.
        for (const auto& v : free)
            if (text(v) == name) a.model[v] = value;
    });
    return a;
}

// The record's own constraint: genCs written by the constraint layer's printer, to z3.
Answer<PCodeLang> solveRecord(const Built<PCodeLang>& b, const Formula& property) {
    // Rebuilds the theory in the form initConstraint takes. All symbols go in as constructors,
    // predicates included, and the variables again come from the left sides of the rules.
    GenSystem sys;
    for (const auto& f : b.th.symbols) sys.ostrsprev.ctrsSignature.constructors.insert(f);
    for (const auto& r : b.th.rules) {
        sys.ostrsprev.ctrsRules.insert(r);
        for (const auto& x : trs::vars(r.rule.left)) sys.ostrsprev.ctrsVariables.insert(x);
    }
    sys.ossignature = {b.th.sorts, b.th.graph};
    const auto record = initConstraint(sys, {property}, b.th.st, b.table, b.cd, b.funs, b.preds);
    const PolyCons& gen = getConstraint(record);
    // The vector fixes a position for each variable. Declarations, printer and model reader all
    // rely on it: v0 is vars[0], and a value reported for v2 goes back to vars[2]. Reordering it
    // between these steps would mix up the coefficients.
    const auto vs = constraint::getVars(gen);
    const std::vector<constraint::UV> vars(vs.begin(), vs.end());
    // The logic is quantifier free, so genCs must reach this point without a forall.
    std::string script = "(set-logic QF_NIA)\n";
    for (std::size_t i = 0; i < vars.size(); ++i) {
        const std::string v = "v" + std::to_string(i);
        script += "(declare-const " + v + " Int)\n";
        // lambda and delta are not coefficients of the interpretation, so they get no range;
        // bounding them to -3..3 could rule out models that exist.
        if (vars[i].uvname != "lambda" && vars[i].uvname != "delta")
            script += "(assert (<= (- " + std::to_string(coefficientBound) + ") " + v + " " + std::to_string(coefficientBound) + "))\n";
    }
    script += "(assert " + constraint::showCSMT1(gen, vars) + ")\n(check-sat)\n(get-model)\n";
    const std::string out = runZ3(script);
    Answer<PCodeLang> a;
    a.word = out.substr(0, out.find('\n'));
    static const std::regex def(R"(\(define-fun v(\d+) \(\) Int\s+(\(- (\d+)\)|(\d+))\))");
    // The captured digits are an index into vars; at() throws if z3 reports a position that was
    // not declared.
    eachIntValue(out, def, [&](const std::string& index, std::int64_t value) { a.model[vars.at(std::stoul(index))] = value; });
    return a;
}

// ---------------------------------------------------------------------------------------------
// The brute-force check of a found interpretation

// Values of the constraint layer's trees under an assignment (a variable without a value, such
// as a coefficient the solver left out, counts as 0).
using UVAssignment = std::map<constraint::UV, std::int64_t>;
// Recursive evaluation in plain 64-bit arithmetic. For x * x + 1 with x = -2 it yields 5.
// Quotients have no integer meaning here and throw, so that a wrong value cannot slip into the
// check.
std::int64_t eval(const constraint::PCode& p, const UVAssignment& a) {
    using K = constraint::PCode::Kind;
    switch (p.kind()) {
    case K::PVar: {
        auto it = a.find(p.var());
        return it == a.end() ? 0 : it->second;
    }
    case K::PNat: return p.value();
    case K::PNeg: return -eval(p.operand(), a);
    case K::PAdd: return eval(p.left(), a) + eval(p.right(), a);
    case K::PMul: return eval(p.left(), a) * eval(p.right(), a);
    default: throw std::logic_error("a quotient in an interpretation");
    }
}
// Decides a constraint at one assignment by evaluating both sides of its comparisons. A quantifier
// throws, since one assignment cannot settle it; domains, guards and predicate bodies must be
// quantifier free.
bool eval(const PCons& c, const UVAssignment& a) {
    using K = PCons::Kind;
    switch (c.kind()) {
    case K::CTrue: return true;
    case K::CFalse: return false;
    case K::CNot: return !eval(c.operand(), a);
    case K::CAnd: return eval(c.left(), a) && eval(c.right(), a);
    case K::COr: return eval(c.left(), a) || eval(c.right(), a);
    case K::CGeq: return eval(c.lhs(), a) >= eval(c.rhs(), a);
    case K::CGr: return eval(c.lhs(), a) > eval(c.rhs(), a);
    case K::CEq: return eval(c.lhs(), a) == eval(c.rhs(), a);
    default: throw std::logic_error("a quantifier in an interpretation");
    }
}

using Point = std::vector<std::int64_t>;

// Every point of the box in n dimensions.
std::vector<Point> boxPoints(std::size_t n) {
    // Starting with one empty point makes dimension 0 yield exactly that point. Each round extends
    // the points so far by one component: 1, then 9, then 81 points.
    std::vector<Point> out{{}};
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<Point> next;
        for (const auto& p : out)
            for (std::int64_t v = -box; v <= box; ++v) {
                auto q = p;
                q.push_back(v);
                next.push_back(std::move(q));
            }
        out = std::move(next);
    }
    return out;
}

// Evaluates the interpretation that a model fixes, without using the generated constraints. It
// holds references only, so the Built and the model must outlive it; the tests keep both in local
// variables.
template <Language L>
struct Checker {
    const Built<L>& b;
    const std::map<VarOf<L>, std::int64_t>& model;

    // Works on a copy of the model in which the domain's generic variables are set to the point's
    // components. The coefficients come from the model, so the inequality is evaluated with
    // numbers alone.
    bool inDomain(const Sort& s, const Point& p) const {
        const auto& [g, d] = getSortDomain<L>(b.cd, s);
        auto a = model;
        for (std::size_t j = 0; j < g.size() && j < p.size(); ++j) a[g[j]] = p[j];
        return eval(d, a);
    }
    // Filters the box of the sort's own dimension. An empty result means no point within the box,
    // and loops over it then check nothing, which is why check() tests for emptiness first.
    std::vector<Point> domainPoints(const Sort& s) const {
        std::vector<Point> out;
        for (auto& p : boxPoints(static_cast<std::size_t>(getN(b.table, s))))
            if (inDomain(s, p)) out.push_back(p);
        return out;
    }
    // The value of f under declaration d at the argument points: the first piece whose guard
    // holds.
    Point apply(const Sym& f, const Decl& d, const std::vector<Point>& args) const {
        // The table is keyed by symbol and declaration, so an overloaded symbol has one
        // interpretation for each declaration. A missing key, or too few arguments, throws instead
        // of reading out of range.
        const auto& pi = b.funs.at({f, d});
        auto a = model;
        for (std::size_t k = 0; k < pi.arguments.size(); ++k)
            for (std::size_t j = 0; j < pi.arguments[k].size(); ++j) a[pi.arguments[k][j]] = args.at(k).at(j);
        // Guards may overlap, so the order of the pieces decides the value: the first that holds
        // wins.
        for (const auto& [guard, value] : pi.pinterpretation)
            if (eval(guard, a)) {
                Point out;
                for (const auto& q : value) out.push_back(eval(q, a));
                return out;
            }
        // The empty point lets the check go on. related() would accept it, as it compares no
        // component, so it is this recorded failure that makes the test fail.
        ADD_FAILURE() << "no piece of " << getName(f) << " applies";
        return {};
    }
    // Evaluates from the leaves up. A number becomes a point of one component and a variable comes
    // from env, which must bind it. For an application, the least sorts of the arguments select
    // the declaration, and with it the interpretation that apply() uses.
    Point value(const Term& t, const std::map<VarT, Point>& env) const {
        if (t.isIN()) return {t.number()};
        if (t.isV()) return env.at(t.var());
        std::vector<Point> args;
        std::vector<Sort> sorts;
        NumberSorts ns(b.th.sorts, b.top);
        for (const auto& a : t.args()) {
            args.push_back(value(a, env));
            sorts.push_back(leastSortOf(b.th.graph, ns, a));
        }
        return apply(t.symbol(), trs::getCompatibleFSort(t.symbol(), b.th.graph, sorts, getFSorts(t.symbol())), args);
    }
    // GR asks for a gap of 1 in the first component and >= in the others: (2,0) is above (1,0),
    // but not above (1,1). Comparison ends with the shorter point.
    static bool related(RelationType type, const Point& u, const Point& v) {
        for (std::size_t i = 0; i < u.size() && i < v.size(); ++i) {
            const bool ok = type == RelationType::EQU ? u[i] == v[i]
                            : type == RelationType::GR && i == 0 ? u[i] >= v[i] + 1
                                                                 : u[i] >= v[i];
            if (!ok) return false;
        }
        return true;
    }
    // A predicate at argument points: the body of the piece whose guard holds.
    bool predicateAt(const PolyIntPredOf<L>& q, const std::vector<Point>& args) const {
        // Same substitution as in apply(), but the chosen piece yields a truth value. Later pieces
        // are not consulted when the first body is false.
        auto a = model;
        for (std::size_t k = 0; k < q.parguments.size(); ++k)
            for (std::size_t j = 0; j < q.parguments[k].size(); ++j) a[q.parguments[k][j]] = args.at(k).at(j);
        for (const auto& [guard, body] : q.ppinterpretation)
            if (eval(guard, a)) return eval(body, a);
        ADD_FAILURE() << "no piece of a predicate applies";
        return false;
    }
    // The two arrows take their type from the settings, while the comparison symbols have fixed
    // ones. Other names fall through to equality, so a new relation needs its own line here.
    RelationType typeOf(const std::string& name) const {
        if (name == "_->_") return *relationTypeOf(b.th.st, Relation::Arrow);
        if (name == "_->*_") return *relationTypeOf(b.th.st, Relation::ArrowStar);
        return name == "_>_" ? RelationType::GR : name == "_>=_" ? RelationType::GRE : RelationType::EQU;
    }
    // A relation at a top sort: a free relation through its interpretation, the others read
    // directly.
    bool relationAt(const std::string& name, const Sort& s, const Point& u, const Point& v) const {
        const RelationType type = typeOf(name);
        // Only the arrows can be AUTO, since typeOf() gives the other names fixed types. A free
        // relation has no numeric reading, so its solved predicate body decides.
        if (type == RelationType::AUTO) return predicateAt(getPredPolyIntByName<L>(b.preds, name, s), {u, v});
        return related(type, u, v);
    }
    // An atom holds at every top sort above both sides.
    bool atomHolds(const std::string& name, const Term& l, const Term& r, const std::map<VarT, Point>& env) const {
        NumberSorts ns(b.th.sorts, b.top);
        const auto common = getCommonTopSorts(b.top, b.th.graph, leastSortOf(b.th.graph, ns, l), leastSortOf(b.th.graph, ns, r));
        // Without a common sort the loop below runs zero times and returns true; the failure
        // recorded here keeps that from counting as a success.
        if (common.empty()) ADD_FAILURE() << "an atom without a common sort";
        for (const auto& s : common)
            if (!relationAt(name, s, value(l, env), value(r, env))) return false;
        return true;
    }
    // Chooses the declaration as value() does for functions, but looks it up among the predicates,
    // whose interpretation yields a truth value and not a point.
    bool predicateHolds(const Term& t, const std::map<VarT, Point>& env) const {
        std::vector<Point> args;
        std::vector<Sort> sorts;
        NumberSorts ns(b.th.sorts, b.top);
        for (const auto& a : t.args()) {
            args.push_back(value(a, env));
            sorts.push_back(leastSortOf(b.th.graph, ns, a));
        }
        const Decl d = trs::getCompatibleFSort(t.symbol(), b.th.graph, sorts, getFSorts(t.symbol()));
        return predicateAt(b.preds.at({t.symbol(), d}), args);
    }
    // Follows the formula's structure at one assignment; quantification over the variables is left
    // to forAllAssignments().
    bool holds(const Formula& f, const std::map<VarT, Point>& env) const {
        using K = fol::FormulaKind;
        switch (f.kind()) {
        case K::FTrue: return true;
        case K::FFalse: return false;
        case K::FNot: return !holds(f.operand(), env);
        case K::And: return holds(f.left(), env) && holds(f.right(), env);
        case K::Or: return holds(f.left(), env) || holds(f.right(), env);
        case K::Implies: return !holds(f.left(), env) || holds(f.right(), env);
        // Membership is semantic: the term's value must lie in the domain of the named sort,
        // whatever sort the term was declared with.
        case K::Member: return inDomain(f.sort(), value(f.term(), env));
        case K::Rewrite: return atomHolds("_->_", f.lterm(), f.rterm(), env);
        case K::RewriteStar: return atomHolds("_->*_", f.lterm(), f.rterm(), env);
        case K::Greater: return atomHolds("_>_", f.lterm(), f.rterm(), env);
        case K::GreaterEq: return atomHolds("_>=_", f.lterm(), f.rterm(), env);
        case K::Equal: return atomHolds("_=_", f.lterm(), f.rterm(), env);
        case K::Pred: return predicateHolds(f.term(), env);
        default: ADD_FAILURE() << "atom not checked"; return false;
        }
    }
    // Every assignment of domain points of the box to the formula's variables.
    void forAllAssignments(const Formula& f, const std::function<void(const std::map<VarT, Point>&)>& visit) const {
        // The points are computed once for each variable, then go() picks one for variable i and
        // recurses. With two variables of 5 points each, visit runs 25 times.
        std::vector<std::pair<VarT, std::vector<Point>>> choices;
        for (const auto& x : fol::getFVars(f)) choices.emplace_back(x, domainPoints(getOutSort(x)));
        std::map<VarT, Point> env;
        std::function<void(std::size_t)> go = [&](std::size_t i) {
            // A formula without variables arrives here at once and is visited a single time with
            // an empty environment.
            if (i == choices.size()) return visit(env);
            for (const auto& p : choices[i].second) {
                env[choices[i].first] = p;
                go(i + 1);
            }
        };
        go(0);
    }

    // Non-emptiness comes first, because the later loops pass without checking anything when a
    // domain is empty.
    void check(const Formula& property) const {
        for (const auto& s : b.th.sorts) EXPECT_FALSE(domainPoints(s).empty()) << "empty domain " << s.tname;
        for (const auto& s : b.th.sorts)
            for (const auto& sup : b.th.sorts)
                if (b.th.graph.hasEdge(static_cast<int>(sup.tid), static_cast<int>(s.tid))) {
                    for (const auto& p : domainPoints(s)) EXPECT_TRUE(inDomain(sup, p)) << s.tname << " in " << sup.tname;
                }
        for (const auto& f : b.interpreted)
            for (const auto& d : getFSorts(f)) {
                std::vector<std::vector<Point>> argChoices;
                for (const auto& s : d.finsorts) argChoices.push_back(domainPoints(s));
                // Takes all combinations of argument points from the declared argument domains, so
                // a result outside the result domain is found even where no rule uses the symbol.
                for (const auto& args : pieceCombinations(argChoices)) {
                    EXPECT_TRUE(inDomain(d.foutsort, apply(f, d, args))) << getName(f) << " leaves its result domain";
                }
            }
        for (const auto& r : b.th.rules) {
            // Turning the rule into a formula lets rules and property share one evaluation path.
            const auto rf = fol::fromCRuleToFormula<trs::Sort>(r);
            forAllAssignments(rf, [&](const auto& env) { EXPECT_TRUE(holds(rf, env)) << "a rule fails"; });
        }
        forAllAssignments(property, [&](const auto& env) { EXPECT_TRUE(holds(property, env)) << "the property fails"; });
        const auto& st = b.th.st;
        for (const auto& s : b.top) {
            const auto points = domainPoints(s);
            for (const auto& x : points) {
                if (st.reflRules) {
                    EXPECT_TRUE(relationAt("_->*_", s, x, x)) << "->* not reflexive";
                }
                if (!st.tranRules) continue;
                for (const auto& y : points)
                    for (const auto& z : points)
                        if (relationAt("_->_", s, x, y) && relationAt("_->*_", s, y, z)) {
                            EXPECT_TRUE(relationAt("_->*_", s, x, z)) << "->* does not extend ->";
                        }
            }
        }
        // What follows concerns congruence alone; a check added for other groups belongs above
        // this line.
        if (!st.congRules) return;
        for (const auto& f : b.interpreted)
            for (const auto& d : getFSorts(f)) {
                std::vector<std::vector<Point>> argChoices;
                for (const auto& s : d.finsorts) argChoices.push_back(domainPoints(s));
                // Positions from getFMu count from 1 while vectors count from 0, hence the p - 1
                // in the accesses below. Arguments at positions not listed there are not required
                // to be closed under ->.
                for (std::int64_t p : getFMu(f)) {
                    const Sort& sp = d.finsorts[static_cast<std::size_t>(p - 1)];
                    for (const auto& args : pieceCombinations(argChoices))
                        for (const auto& y : domainPoints(sp))
                            for (const auto& t : topSortsReaching(b.top, b.th.graph, sp)) {
                                // Pairs that are not related put no demand on f. For the rest, one
                                // argument is replaced and the two results must be related at the
                                // top sorts above the result sort.
                                if (!relationAt("_->_", t, args[static_cast<std::size_t>(p - 1)], y)) continue;
                                auto moved = args;
                                moved[static_cast<std::size_t>(p - 1)] = y;
                                for (const auto& u : topSortsReaching(b.top, b.th.graph, d.foutsort))
                                    EXPECT_TRUE(relationAt("_->_", u, apply(f, d, args), apply(f, d, moved)))
                                        << "->R not closed under " << getName(f);
                            }
                }
            }
    }
};

// ---------------------------------------------------------------------------------------------

const Sort boolS = sort(0, "Bool"), nat = sort(1, "Nat"), intS = sort(2, "Int"), S = sort(3, "S"), A = sort(4, "A"),
           B = sort(5, "B");

// The property is a function of the theory so that it can look up symbols by name. sat is the
// expected answer, and the model is checked by brute force when it is true.
struct Case {
    std::string name;
    Theory theory;
    std::function<Formula(const Theory&)> property;
    bool sat;
    bool quantified = true;  // Also solved as quantified implications (z3 gives up on some).
};

// Returns the first match in the set's order, so it suits names that a theory holds once.
Sym byName(const Theory& t, const std::string& name) {
    for (const auto& f : t.symbols)
        if (getName(f) == name) return f;
    throw std::logic_error("no symbol " + name);
}

// The theories are built by copying and changing a base one, so a change to st reaches those
// derived from it. Graph sizes are one above the highest sort identifier: S is 3, hence graph(4,
// {}).
std::vector<Case> cases() {
    const Sym gt = symbol(30, "_>_", 2, {decl({S, S}, boolS)});
    const Sym ge = symbol(31, "_>=_", 2, {decl({S, S}, boolS)});
    const Sym step = symbol(32, "_->_", 2, {decl({S, S}, boolS)});
    const Sym c = symbol(10, "c", 0, {decl({}, S)});
    const Sym f = symbol(11, "f", 1, {decl({S}, S)});
    const VarT x = variable(1, "x", S);
    Theory st{{boolS, S}, graph(4, {}), {c, f, gt, ge}, {}, settings()};
    Theory twoPieces = st;
    twoPieces.st.iDomain.nf = 2;
    // The edge {2, 1} makes Nat a subsort of Int, so literals and terms of sort Nat have Int as a
    // common sort.
    Theory natTheory{{boolS, nat, intS},
                     graph(3, {{2, 1}}),
                     {symbol(12, "s", 1, {decl({nat}, nat)}), symbol(13, "z", 0, {decl({}, nat)}),
                      symbol(33, "_>_", 2, {decl({nat, nat}, boolS)})},
                     {},
                     settings()};
    Theory subsorts{{boolS, A, B}, graph(6, {{5, 4}}), {symbol(14, "a", 0, {decl({}, A)}), symbol(15, "b", 0, {decl({}, B)})}, {},
                    settings()};
    Theory rewriting = st;
    // The arrow symbol must be present for a theory with rules, because its interpretation is
    // built from the predicate set.
    rewriting.symbols.insert(step);
    rewriting.rules = {Rule{{F(f, {V(x)}), V(x)}, {}}};
    Theory looping = rewriting;
    // With a strict arrow this cannot hold: the value of f(x) would have to be at least itself
    // plus 1. The property is simply true, so the rule alone must make the case unsatisfiable.
    looping.rules = {Rule{{F(f, {V(x)}), F(f, {V(x)})}, {}}};
    Theory equal = st;
    equal.symbols.insert(symbol(34, "_=_", 2, {decl({S, S}, boolS)}));
    Theory wide = st;
    wide.st.iDomain.ns = 2;
    wide.st.iDomain.ms = 2;
    Theory free = rewriting;
    // With both relations AUTO, z3 also has to find the predicates themselves, so both arrow
    // symbols are needed. The three rule groups are switched on to constrain them and to activate
    // the matching checks.
    free.symbols.insert(symbol(35, "_->*_", 2, {decl({S, S}, boolS)}));
    free.st.iRelations = {{Relation::Arrow, RelationType::AUTO}, {Relation::ArrowStar, RelationType::AUTO}};
    free.st.reflRules = free.st.tranRules = free.st.congRules = true;
    const Sym p = symbol(16, "p", 1, {decl({S}, boolS)});
    Theory predicate = st;
    predicate.symbols.insert(p);
    return {
        {"successor above its argument", st, [=](const Theory&) { return Formula::Greater(F(f, {V(x)}), V(x)); }, true},
        {"nothing above itself", st, [=](const Theory&) { return Formula::Greater(V(x), V(x)); }, false},
        {"two pieces at or above their argument", twoPieces,
         [=](const Theory&) { return Formula::And(Formula::GreaterEq(F(f, {V(x)}), V(x)), Formula::Greater(F(f, {F(c)}), F(c))); },
         true},
        {"natural successor", natTheory,
         [](const Theory& t) { return Formula::Greater(F(byName(t, "s"), {V(variable(2, "n", nat))}), V(variable(2, "n", nat))); },
         true},
        {"no natural below zero", natTheory, [](const Theory& t) { return Formula::Greater(N(0), F(byName(t, "z"))); }, false},
        {"a strict subsort", subsorts,
         [](const Theory& t) {
             // Together the two parts force a proper inclusion: a point of B, the value of b, must
             // lie outside A.
             return Formula::And(Formula::Member(F(byName(t, "a")), A), Formula::FNot(Formula::Member(F(byName(t, "b")), A)));
         },
         true},
        {"a constant outside its own sort", subsorts, [](const Theory& t) { return Formula::FNot(Formula::Member(F(byName(t, "a")), A)); },
         false},
        {"a decreasing rule", rewriting, [=](const Theory&) { return Formula::GreaterEq(F(f, {F(c)}), F(c)); }, true},
        {"a rule that rewrites to itself", looping, [](const Theory&) { return Formula::FTrue(); }, false},
        {"the identity equals its argument", equal, [=](const Theory&) { return Formula::Equal(F(f, {V(x)}), V(x)); }, true},
        {"a successor in two dimensions", wide, [=](const Theory&) { return Formula::Greater(F(f, {V(x)}), V(x)); }, true,
         false},
        {"naturals above a negative number", natTheory,
         [](const Theory& t) { return Formula::Greater(F(byName(t, "s"), {V(variable(2, "n", nat))}), N(-1)); }, true},
        {"a free rewrite relation", free, [=](const Theory&) { return Formula::FNot(Formula::Rewrite(F(c), F(c))); }, true,
         false},
        {"a predicate true at c only", predicate,
         [=](const Theory&) { return Formula::And(Formula::Pred(F(p, {F(c)})), Formula::FNot(Formula::Pred(F(p, {F(f, {F(c)})})))); },
         true},
    };
}

TEST(Semantic, SolvedInterpretationsAreModels) {
    if (!support::findProgram("z3")) GTEST_SKIP() << "z3 is not installed";
    for (const auto& c : cases()) {
        // Cases marked as not quantified are left to the second test, where the solver gets no
        // quantifiers.
        if (!c.quantified) continue;
        SCOPED_TRACE(c.name);
        const Built<Lang> b(c.theory);
        const Formula property = c.property(c.theory);
        const auto a = solve(b, property);
        // An ASSERT ends the whole test, so the cases after a wrong answer are not run; the trace
        // names the one that failed.
        ASSERT_EQ(a.word, c.sat ? "sat" : "unsat");
        if (c.sat) Checker<Lang>{b, a.model}.check(property);
    }
}

// The same table through the record: Farkas' lemma removes the quantified points, the solver
// sees genCs alone.
TEST(Semantic, TheRecordsConstraintHasTheSameModels) {
    if (!support::findProgram("z3")) GTEST_SKIP() << "z3 is not installed";
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        Theory th = c.theory;
        // Here replacement follows its flag, so it must be on when there are rules, and be set
        // before Built copies the theory. Without it the looping rule would put no constraint on
        // the model.
        th.st.replRules = !th.rules.empty();
        const Built<PCodeLang> b(th);
        const Formula property = c.property(th);
        const auto a = solveRecord(b, property);
        ASSERT_EQ(a.word, c.sat ? "sat" : "unsat");
        if (c.sat) Checker<PCodeLang>{b, a.model}.check(property);
    }
}

}  // namespace
}  // namespace quarmtest
