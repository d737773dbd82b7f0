// Module to theory: numbering of symbols in their three blocks, replacement maps, attributes and
// declarations (built-in ones included), sorts, the subsort graph, the rules and their
// conditions, the equations of the attributes, and the errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarm/Parser/Module/ModuleTheory.hpp"
#include "support/Fatal.hpp"

namespace quarm::maude {
namespace {

Theory theory(const std::string& module, bool predefined = true) {
    auto r = parseMAUDE(predefined, module);
    if (auto* e = std::get_if<support::parse::ParseError>(&r)) {
        ADD_FAILURE() << e->show();
        return {};
    }
    return theoryOf(std::get<MProblem>(r));
}

// "3 f/2 mu=[1,2] AC S S->S{MP 2}; ..." for every symbol; "D" marks a defined one.
std::string symbols(const Theory& th) {
    std::string out;
    const auto& sig = trs::getTRSSignature(th);
    for (const auto& f : trs::getTRSSymbols(th)) {
        out += std::to_string(trs::getId(f)) + (sig.defined.count(f) ? " D " : " ") + trs::getName(f) + "/" + std::to_string(trs::getFArity(f)) + " mu=[";
        auto mu = trs::getFMu(f);
        for (std::size_t i = 0; i < mu.size(); ++i) out += (i ? "," : "") + std::to_string(mu[i]);
        static const char* avc[] = {"A", "C", "AC", "E0"};
        out += "] " + std::string(avc[static_cast<int>(trs::getFTheory(f))]);
        for (const auto& d : trs::getFSorts(f)) {
            out += " ";
            for (const auto& s : d.finsorts) out += s.tname + " ";
            out += "->" + d.foutsort.tname;
            if (!d.fprops.empty()) {
                out += "{";
                for (const auto& p : d.fprops) {
                    static const char* kinds[] = {"WF", "MC", "MP", "NF"};
                    out += kinds[static_cast<int>(p.kind)];
                    if (p.value) out += std::to_string(*p.value);
                    out += ",";
                }
                out += "}";
            }
        }
        out += "\n";
    }
    return out;
}

TEST(ModuleTheory, SymbolsInThreeBlocks) {
    auto th = theory(
        "mod M is sort S . op f : S -> S [strat (0 2 1 2)] . op g : S S -> S [assoc comm wellfounded m = 3] .\n"
        "op c : -> S . op unused : S -> S [strat ()] . var X : S .\n"
        "eq f(X) = g(f(X), c) . eq g(X, 0) = f(X) . endm",
        false);
    EXPECT_EQ(symbols(th),
              "0 D f/1 mu=[1,2] E0 S ->S{MP,MC,NF,}\n"
              "1 D g/2 mu=[1,2] AC S S ->S{WF,MP3,MC,NF,}\n"
              "2 0/0 mu=[] E0\n"
              "3 _=_/2 mu=[1,2] E0 Bool Bool ->Bool{MP2,} S S ->Bool{MP2,}\n"
              "4 c/0 mu=[] E0 ->S{MP,MC,NF,}\n"
              "5 unused/1 mu=[] E0 S ->S{MP,MC,NF,}\n"
              "6 _->*_/2 mu=[1,2] E0 Bool Bool ->Bool{MP2,} S S ->Bool{MP2,}\n"
              "7 _->_/2 mu=[1,2] E0 Bool Bool ->Bool{MP2,} S S ->Bool{MP2,}\n");
    EXPECT_EQ(trs::getTRSRels(th).size(), 2u);
    EXPECT_EQ(trs::getCTRSRules(th.ostrsprev).size(), 2u);
}

TEST(ModuleTheory, PredefinedSortsAndBuiltInDeclarations) {
    auto th = theory("mod M is sort A . op _+_ : A A -> A . var X : A . eq X + X = X . endm");
    std::string s = symbols(th);
    // Each of the two forms of the declaration gives a declaration, then come the built-in ones.
    EXPECT_NE(s.find("0 D _+_/2 mu=[1,2] E0 A A ->A{MP,MC,NF,} A A ->A{MP,MC,NF,} Nat Nat ->Nat{MP2,} Int Int ->Int{MP2,}\n"), std::string::npos) << s;
    EXPECT_NE(s.find("_=_/2 mu=[1,2] E0 Bool Bool ->Bool{MP2,} Int Int ->Bool{MP2,} Nat Nat ->Bool{MP2,} A A ->Bool{MP2,} "
                     "Bool Bool ->Bool{MP2,} Nat Nat ->Bool{MP2,} Int Int ->Bool{MP2,}\n"),
              std::string::npos)
        << s;
    // The predefined sorts come first; Nat lies below Int.
    std::vector<std::string> names;
    for (const auto& so : trs::getOSSorts(th)) names.push_back(so.tname);
    EXPECT_EQ(names, (std::vector<std::string>{"Bool", "Int", "Nat", "A"}));
    EXPECT_TRUE(trs::getOSPrec(th).hasEdge(1, 2));
}

TEST(ModuleTheory, SubsortGraphAndSortProperties) {
    auto th = theory("mod M is sorts A B C D . sort E [n = 2 m = 3 boundedfrombelow] . subsort A B < C < D . endm", false);
    EXPECT_EQ(trs::getOSPrec(th).edges(), (std::vector<support::Edge>{{3, 1}, {3, 2}, {4, 3}}));
    const auto& e = *trs::getOSSorts(th).rbegin();
    EXPECT_EQ(e.tname, "E");
    EXPECT_EQ(e.tprops, (std::vector<trs::ExtraPropertySort>{trs::ExtraPropertySort::N(2), trs::ExtraPropertySort::M(3),
                                                            trs::ExtraPropertySort::BoundedFromBelow()}));
}

// The equations of a module's attributes, one per line, and its rules with their conditions.
std::string axioms(const std::string& module, bool predefined = false) {
    auto r = parseMAUDE(predefined, module);
    if (auto* e = std::get_if<support::parse::ParseError>(&r)) return e->show();
    std::string out;
    for (const auto& a : axiomsOf(std::get<MProblem>(r))) out += fol::userFormText(a) + "\n";
    return out;
}

std::string rules(const std::string& module) {
    std::string out;
    const Theory th = theory(module, false);
    for (const auto& r : trs::getCTRSRules(th.ostrsprev)) {
        out += support::render(pPrint(r));
        for (const auto& c : r.conds)
            for (const auto* t : {&c.left, &c.right})
                if (t->isV()) out += " [" + trs::getName(t->var()) + ":" + t->var().vsort.tname + "]";
        out += "\n";
    }
    return out;
}

// The attributes that add equations give them, over variables of the declaration's argument
// sorts; they were read and dropped (id:, idem) or kept as a tag no constraint reads.
TEST(ModuleTheory, AttributesGiveEquations) {
    struct Case {
        std::string ops, expected;
    };
    const std::string head = "mod M is sorts S T . subsort T < S . ops e u : -> T . ";
    const std::vector<Case> cases = {
        {"op _&_ : S S -> S [comm] .", "_&_(x,y) = _&_(y,x)\n"},
        {"op _&_ : S S -> S [assoc] .", "_&_(_&_(x,y),z) = _&_(x,_&_(y,z))\n"},
        {"op _&_ : S S -> S [assoc comm] .", "_&_(x,y) = _&_(y,x)\n_&_(_&_(x,y),z) = _&_(x,_&_(y,z))\n"},
        {"op _&_ : S S -> S [idem] .", "_&_(x,x) = x\n"},
        {"op _&_ : S S -> S [id: e] .", "_&_(e,x) = x\n_&_(x,e) = x\n"},
        {"op _&_ : S S -> S [left id: e] .", "_&_(e,x) = x\n"},
        {"op _&_ : S S -> S [right id: e] .", "_&_(x,e) = x\n"},
        {"op f : S S -> S [ctor right id: e assoc] .", "f(f(x,y),z) = f(x,f(y,z))\nf(x,e) = x\n"},
        // A declaration with dito has the attributes of the name's declaration before it.
        {"op _&_ : S S -> S [comm] . op _&_ : T T -> T [dito] .", "_&_(x,y) = _&_(y,x)\n_&_(x,y) = _&_(y,x)\n"},
        {"op _&_ : S S -> S [comm] . op _&_ : T T -> T .", "_&_(x,y) = _&_(y,x)\n"},
        // What changes no equation gives none.
        {"op _&_ : S S -> S [ctor frozen (1) format (d) gather (eE) nemo iter prec 30 strat (1 0)] .", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(axioms(head + c.ops + " endm"), c.expected) << c.ops;
}

// A condition holds where the module's own would: t = u where both sides reach a fresh variable,
// P := u where u reaches P, t => u where t reaches u (an equality was a reachability, and a match
// ran from the pattern to its subject).
TEST(ModuleTheory, ConditionsHoldWhereTheModulesWould) {
    struct Case {
        std::string sentence, expected;
    };
    const std::string head = "mod M is sort S . ops a b c d : -> S . op f : S -> S . var X : S . ";
    const std::vector<Case> cases = {
        {"ceq a = b if c = d .", "a -> b | c ->* #join1, d ->* #join1 [#join1:S] [#join1:S]\n"},
        {"crl a => b if c = d /\\ a = c .", "a -> b | c ->* #join1, d ->* #join1, a ->* #join2, c ->* #join2 [#join1:S] [#join1:S] "
                                              "[#join2:S] [#join2:S]\n"},
        {"crl a => b if c => d .", "a -> b | c ->* d\n"},
        {"crl a => X if f(X) := c .", "a -> X | c ->* f(X)\n"},
        {"ceq a = X if f(X) := c /\\ X = d .", "a -> X | c ->* f(X), X ->* #join1, d ->* #join1 [X:S] [#join1:S] [#join1:S]\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(rules(head + c.sentence + " endm"), c.expected) << c.sentence;
}

TEST(ModuleTheory, Errors) {
    struct Case {
        std::string module, message;
    };
    const std::vector<Case> cases = {
        {"mod M is sort S . op f : S -> S . var X : S . ceq f(X) = X if X : S . endm",
         "Error (Parser): Membership in Maude specifications not yet implemented."},
        {"mod M is sort S . op f : S -> S . var X : S . eq X = f(X) . endm",
         "Error (Parser): The left-hand side of a sentence is the variable X."},
        // A sort of the module never silently becomes a predefined one.
        {"mod M is sorts A Nat . op 0 : -> Nat . endm",
         "Error (Parser): The module declares the sort Nat, which the predefined modules declare: rename it, or leave "
         "the predefined modules out with --remPredMods."},
        {"mod M is sort Int . endm",
         "Error (Parser): The module declares the sort Int, which the predefined modules declare: rename it, or leave "
         "the predefined modules out with --remPredMods."},
        // Attributes no equation of the theory states.
        {"mod M is sort S . op f : S -> S [special (id-hook Foo)] . endm",
         "Error (Parser): The operator f : S -> S has the attribute special: its built-in operation is no equation of the theory, "
         "so no model of the module can be promised."},
        {"mod M is sort S . op f : S -> S [idem] . endm",
         "Error (Parser): The attribute idem of f : S -> S cannot be held in a model: the operator does not take two arguments."},
        {"mod M is sorts S T . op f : S T -> S [comm] . endm",
         "Error (Parser): The attribute comm of f : S T -> S cannot be held in a model: f(y,x) has no sort."},
        {"mod M is sorts S T . op c : -> T . op _&_ : S S -> S [id: c] . endm",
         "Error (Parser): The attribute id: of _&_ : S S -> S cannot be held in a model: _&_(c,x) has no sort."},
        {"mod M is op _and_ : Bool Bool -> Bool [assoc comm] . endm",
         "Error (Parser): The attribute assoc of _and_ : Bool Bool -> Bool cannot be held in a model: an operator into Bool is a "
         "predicate, which no equation relates."},
        {"mod M is sort S . op _&_ : S S -> S [left id: z] . endm",
         "Error (Parser): The attribute left id: of _&_ : S S -> S cannot be held in a model: its element uses z, which the module "
         "does not declare."},
        {"mod M is sorts S T . ops a b : -> S . ops c d : -> T . ceq a = b if c = a . endm",
         "Error (Parser): The sides of the condition c = a, of sorts T and S, have no common sort."},
    };
    for (const auto& c : cases) EXPECT_EQ(support::fatalMessage([&] { (void)parseMAUDE(true, c.module); }), c.message) << c.module;
}

}  // namespace
}  // namespace quarm::maude
