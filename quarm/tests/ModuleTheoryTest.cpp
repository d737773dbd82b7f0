// Module to theory: numbering of symbols in their three blocks, replacement maps, attributes and
// declarations (built-in ones included), sorts, the subsort graph, the rules and the errors.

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
    };
    for (const auto& c : cases) EXPECT_EQ(support::fatalMessage([&] { (void)parseMAUDE(true, c.module); }), c.message) << c.module;
}

}  // namespace
}  // namespace quarm::maude
