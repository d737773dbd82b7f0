#include <gtest/gtest.h>

#include "Fixture.hpp"

namespace trs::testing {
namespace {

using OSym = IdFOS<IdFTRS>;
using OVar = IdVOS<IdVTRS>;
using OT = Term<OSym, OVar>;

// Sorts, with edges from each sort to its immediate subsorts:
//   Int -> Nat -> Zero;   T -> P -> PQ,  T -> Q -> PQ.
struct LeastSorts : ::testing::Test {
    Sort zero{0, "Zero", {}}, nat{1, "Nat", {}}, intS{2, "Int", {}};
    Sort t{3, "T", {}}, ps{4, "P", {}}, qs{5, "Q", {}}, pq{6, "PQ", {}};
    Sort r1{7, "R1", {}}, r2{8, "R2", {}}, r3{9, "R3", {}}, a{10, "A", {}}, b{11, "B", {}};
    std::vector<support::Edge> edges{{2, 1}, {1, 0}, {3, 4}, {3, 5}, {4, 6}, {5, 6}};
    support::Graph g{12, edges};
    support::Graph none;

    static OSym sym(std::int64_t id, std::string name, std::vector<FSort<>> decls) {
        std::int64_t arity = decls.empty() ? 0 : static_cast<std::int64_t>(decls.front().finsorts.size());
        return toFTOS(toFTRS(id, std::move(name), arity), std::move(decls));
    }
    static OT var(std::int64_t id, std::string name, const Sort& s) { return OT::V(toVOS(toVTRS(id, std::move(name)), s)); }
    static OT app(const OSym& f, std::vector<OT> args = {}) { return OT::F(f, std::move(args)); }
    static FSort<> decl(std::vector<Sort> in, const Sort& out) { return {std::move(in), out, {}}; }

    std::string sortOf(const support::Graph& graph, const OT& term) { return leastSort(graph, term).tname; }
};

TEST_F(LeastSorts, FromVariablesDeclarationsAndSubsorts) {
    OSym f = sym(1, "f", {decl({nat}, nat), decl({intS}, intS)});
    OSym fRev = sym(1, "f", {decl({intS}, intS), decl({nat}, nat)});
    OSym c = sym(2, "c", {decl({}, a), decl({}, b)});
    OSym k = sym(3, "k", {decl({ps}, r1), decl({qs}, r2), decl({t}, r3)});
    // A constant, and a unary symbol, in two sorts one below the other, in both orders.
    OSym upFirst = sym(4, "b", {decl({}, intS), decl({}, nat)}), upLast = sym(4, "b", {decl({}, nat), decl({}, intS)});
    OSym hUpFirst = sym(5, "h", {decl({nat}, intS), decl({nat}, nat)}), hUpLast = sym(5, "h", {decl({nat}, nat), decl({nat}, intS)});
    struct Case {
        const support::Graph& graph;
        OT term;
        std::string sort;
    };
    const Case cases[] = {
        {none, var(1, "x", nat), "Nat"},              // No graph needed for a variable.
        {g, app(c), "A"},                             // Equal argument sorts, incomparable results: the earlier.
        {g, app(upFirst), "Nat"},                     // Equal argument sorts: the lesser result.
        {g, app(upLast), "Nat"},
        {g, app(hUpFirst, {var(1, "x", zero)}), "Nat"},
        {g, app(hUpLast, {var(1, "x", zero)}), "Nat"},
        {none, app(upFirst), "Int"},                  // No graph: no result lies below another.
        {none, app(c), "A"},
        {g, app(f, {var(1, "x", nat)}), "Nat"},       // Both fit; the smaller argument sort wins.
        {g, app(f, {var(1, "x", intS)}), "Int"},
        {g, app(fRev, {var(1, "x", nat)}), "Nat"},
        {g, app(f, {var(1, "x", zero)}), "Nat"},
        {g, app(f, {app(f, {var(1, "x", zero)})}), "Nat"},
        {g, app(k, {var(1, "x", pq)}), "R3"},         // P and Q are incomparable and drop out.
        {g, app(k, {var(1, "x", ps)}), "R1"},
    };
    for (const auto& cs : cases) EXPECT_EQ(sortOf(cs.graph, cs.term), cs.sort) << text(cs.term);
}

TEST_F(LeastSorts, ErrorsNameTheTermWhoseSortWasNeeded) {
    OSym f = sym(1, "f", {decl({nat}, nat)});
    OSym bare = sym(2, "h", {});
    OSym g0 = sym(3, "g", {});
    OSym a0 = sym(4, "a", {decl({}, a)});
    OSym two = sym(5, "p", {decl({nat, nat}, nat)});
    struct Case {
        const support::Graph& graph;
        OT term;
        std::string message;
    };
    const Case cases[] = {
        {none, app(f, {var(1, "x", nat)}), "Error (Terms): Term f(x) has no least sort."},
        // The argument's sort is never needed: h has no declaration to test it against.
        {g, app(bare, {app(g0, {app(a0)})}), "Error (Terms): Term h(g(a)) has no least sort."},
        // Here the test of f's declaration needs it first.
        {g, app(f, {app(g0, {app(a0)})}), "Error (Terms): Term g(a) has no least sort."},
        {g, app(f, {var(1, "x", intS)}), "Error (Terms): Term f(x) has no least sort."},
        // A declaration with another number of argument sorts never fits.
        {g, app(two, {var(1, "x", nat)}), "Error (Terms): Term p(x) has no least sort."},
        {g, app(f, {OT::IN(3)}), "Error (Terms): Number term 3 is not allowed in leastSort."},
    };
    for (const auto& cs : cases) EXPECT_EQ(fatalMessage([&] { leastSort(cs.graph, cs.term); }), cs.message);
}

TEST_F(LeastSorts, NumbersTakeTheirSortFromTheirSign) {
    OSym f = sym(1, "f", {decl({nat}, nat), decl({intS}, intS)});
    EXPECT_EQ(intNatleastSort(g, intS, nat, OT::IN(0)).tname, "Nat");
    EXPECT_EQ(intNatleastSort(g, intS, nat, OT::IN(7)).tname, "Nat");
    EXPECT_EQ(intNatleastSort(g, intS, nat, OT::IN(-1)).tname, "Int");
    EXPECT_EQ(intNatleastSort(g, intS, nat, app(f, {OT::IN(3)})).tname, "Nat");
    EXPECT_EQ(intNatleastSort(g, intS, nat, app(f, {OT::IN(-3)})).tname, "Int");
    EXPECT_EQ(fatalMessage([&] { intNatleastSort(none, intS, nat, app(f, {OT::IN(-3)})); }),
              "Error (Terms): Term f(-3) has no least sort.");
}

TEST_F(LeastSorts, SortsAndSymbolsOfATerm) {
    OSym f = sym(1, "f", {}), gs = sym(2, "g", {});
    auto [sorts, symbols] = extractVSortsSymbolsInTerm(app(f, {var(1, "x", a), app(gs, {var(2, "y", b), OT::IN(3)})}));
    EXPECT_EQ(texts(sorts), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(texts(symbols), (std::vector<std::string>{"f", "g"}));
    auto [noSorts, noSymbols] = extractVSortsSymbolsInTerm(OT::IN(3));
    EXPECT_TRUE(noSorts.empty() && noSymbols.empty());
}

}  // namespace
}  // namespace trs::testing
