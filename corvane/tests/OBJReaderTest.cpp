// The module reader: comments and names, the module grammar with its declarations and
// attributes, mixfix terms by precedence and table order, the post pass, and the problem built
// from a module (kind, numbering of symbols and variables, sorts, subsorts, errors). Module text
// in, debugging form, problem summary or exact error text out.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "corvane/Parser/Module/Grammar.hpp"
#include "corvane/Parser/Module/ModuleProblem.hpp"
#include "support/Doc.hpp"
#include "support/Fatal.hpp"
#include "support/Show.hpp"

namespace {

using namespace corvane;

struct Case {
    std::string input, expected;
};

// The program's debugging form, or the parse error as the driver shows it.
std::string readProgram(std::string_view text) {
    auto r = obj::objParser(text);
    if (r.index() == 0) return std::get<0>(r).show();
    return support::show(std::get<1>(r));
}

// The left side of the one equation "eq t = t ." after the declarations.
std::string readTerm(std::string_view decls, std::string_view term) {
    std::string text = "fmod M is sorts Nat Bool . " + std::string(decls) + " eq " + std::string(term) + " = " +
                       std::string(term) + " . endfm";
    auto r = obj::objParser(text);
    if (r.index() == 0) return std::get<0>(r).show();
    return support::show(std::get<1>(r).eqs.at(0).left);
}

// The operator table after the modules: each list from the latest entry to the earliest.
std::string readTable(std::string_view text) {
    namespace sp = support::parse;
    auto r = sp::runParser(obj::moduleGrammar() >> sp::getState<obj::St>(), obj::St{}, text);
    if (r.index() == 0) return std::get<0>(r).show();
    std::string out;
    auto list = [&](std::string_view heading, const std::vector<modulereader::OpEntry>& entries) {
        out += heading;
        for (const auto& e : entries) out += " " + support::show(e.tokens) + " " + support::showAt(11, e.prio);
    };
    list("leading:", std::get<1>(r).table.prefixOps());
    list("\nplaceholder:", std::get<1>(r).table.infixOps());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Problem summaries

const trs::IdFTRS& plain(const trs::IdFTRS& f) { return f; }
const trs::IdFTRS& plain(const trs::IdFCS<trs::IdFTRS>& f) { return f.csfprev; }
const trs::IdFTRS& plain(const trs::IdFAvC<trs::IdFTRS>& f) { return f.avcfprev; }
std::string extra(const trs::IdFTRS&) { return ""; }
std::string extra(const trs::IdFCS<trs::IdFTRS>& f) { return " mu " + support::show(f.mu); }
std::string extra(const trs::IdFAvC<trs::IdFTRS>& f) {
    static const char* const names[] = {"A", "C", "AC", "E0"};
    return std::string(" ") + names[static_cast<int>(f.avc)];
}

template <class Symbols>
std::string symbols(std::string_view heading, const Symbols& fs) {
    std::string out(heading);
    for (const auto& f : fs) {
        const trs::IdFTRS& p = plain(f.osfprev);
        out += "\n  " + std::to_string(p.fid) + " " + p.fname + "/" + std::to_string(p.arity) + extra(f.osfprev);
        for (const auto& d : f.osfsorts) {
            out += " [";
            for (const auto& s : d.finsorts) out += s.tname + " ";
            out += "-> " + d.foutsort.tname + (d.fprops.empty() ? "" : " " + support::show(d.fprops)) + "]";
        }
    }
    return out;
}

// Kind, sorts, subsort edges, symbols by set, variables and rules.
std::string summary(const MProblem& m) {
    return std::visit(
        [](const auto& alt) -> std::string {
            if constexpr (requires { alt.problem.R.ostrsprev.trsSignature; }) {
                const auto& p = alt.problem;
                const auto& sys = p.R;
                std::string out = std::string(std::decay_t<decltype(p)>::name) + " " + support::show(p.scheme) + "\nsorts";
                for (const auto& s : sys.ossignature.ossorts) out += " " + std::to_string(s.tid) + ":" + s.tname;
                out += "\nsubsorts " + support::show(sys.ossignature.osprec.edges());
                const auto& sig = sys.ostrsprev.trsSignature;
                out += "\n" + symbols("relations", sig.relations);
                out += "\n" + symbols("defined", sig.defined);
                out += "\n" + symbols("constructors", sig.constructors);
                out += "\nvariables";
                for (const auto& v : sys.ostrsprev.trsVariables)
                    out += " " + std::to_string(v.osvprev.vid) + ":" + *v.osvprev.vname + ":" + v.vsort.tname;
                out += "\n" + support::render(pPrint(p));
                return out;
            } else {
                return "unexpected kind";
            }
        },
        m);
}

std::string readProblem(std::string_view text) {
    std::string out;
    std::string error = support::fatalMessage([&] {
        auto r = obj::parseOBJ(text);
        out = r.index() == 0 ? std::get<0>(r).show() : summary(std::get<1>(r));
    });
    return error == "<no error>" ? out : error;
}

void check(const std::vector<Case>& cases, std::string (*read)(std::string_view)) {
    for (const auto& c : cases) EXPECT_EQ(read(c.input), c.expected) << c.input;
}

// ---------------------------------------------------------------------------------------------
// Lexer

TEST(OBJLexer, CommentsOnlyWhereCommentAwareSkippingApplies) {
    check({
        {"*** a note\n***( one ***( two ) still comment ) fmod M is sort Nat .\nendfm",
         R"(Obj "M" ["Nat"] [] [] [] [])"},
        // Block comments end at their first unmatched ")", also inside what looks like a term.
        {"***( f(x) ) fmod M is sort Nat . endfm", "(line 1, column 11):\nunexpected \")\"\nexpecting white space, \"fmod\", \"mod\" or \"obj\""},
        // "*** (" is a line comment.
        {"*** ( not a block\nfmod M is sort Nat . endfm", R"(Obj "M" ["Nat"] [] [] [] [])"},
        {"fmod M is sort Nat ***( c ) . subsort ***( c ) Nat < Nat ***( c ) . protecting ***( c ) NAT . op a : -> Nat . "
         "***( c ) endfm",
         R"(Obj "M" ["Nat"] [["Nat","Nat"]] [Op "a" False ["Nat"] Nothing NoAsCo] [] [])"},
        // After the header and after the "." of a sort declaration a comment is not skipped.
        {"fmod M is *** c\nsort Nat . endfm",
         "(line 1, column 11):\nunexpected \"*\"\nexpecting space, \"endfm\", \"sort\", \"subsort\", \"protecting\", \"op\", "
         "\"var\", \"eq\", \"ceq\", \"rl\" or \"crl\""},
        {"fmod M is sort Nat . *** c\nendfm",
         "(line 1, column 22):\nunexpected \"*\"\nexpecting space, \"endfm\", \"sort\", \"subsort\", \"protecting\", \"op\", "
         "\"var\", \"eq\", \"ceq\", \"rl\" or \"crl\""},
        {"***( open", "(line 1, column 10):\nunexpected end of input\nexpecting end of comment"},
    }, readProgram);
}

TEST(OBJLexer, NamesAndNumbers) {
    check({
        {"fmod M is sorts Nat-List' NAT_2 Äb . endfm", R"(Obj "M" ["Natu45Listu39","NATu952","\196b"] [] [] [] [])"},
        {"fmod M is sort nat . endfm", "(line 1, column 16):\nunexpected \"n\"\nexpecting white space or uppercase letter"},
        {"fmod M is sort Nat . var _x : Nat . endfm", "(line 1, column 26):\nunexpected \"_\"\nexpecting white space or letter"},
        {"fmod M is sort Nat . op a : -> Nat [strat (+7 -7 07)] . endfm",
         R"(Obj "M" ["Nat"] [] [Op "a" False ["Nat"] (Just [7,-7,7]) NoAsCo] [] [])"},
        {"fmod M is sort Nat . op a : -> Nat [strat (- 7)] . endfm",
         "(line 1, column 45):\nunexpected \" \"\nexpecting digit"},
        {"fmod M is sort Nat . op a : -> Nat [prec 9223372036854775808] . endfm",
         "(line 1, column 61):\nunexpected \"]\"\nexpecting digit\nnumber out of range: 9223372036854775808"},
    }, readProgram);
}

// ---------------------------------------------------------------------------------------------
// Grammar

TEST(OBJGrammar, FramesAndDeclarations) {
    check({
        {"fmod NAT is sort Nat . op 0 : -> Nat . op s_ : Nat -> Nat . endfm",
         R"(Obj "NAT" ["Nat"] [] [Op "num0" False ["Nat"] Nothing NoAsCo,Op "su95" False ["Nat","Nat"] Nothing NoAsCo,Op "su95" False ["Nat","Nat"] Nothing NoAsCo] [] [])"},
        {"mod M is sortsNat . endm", R"(Obj "M" ["Nat"] [] [] [] [])"},
        {"obj M is sorts A B . subsort A < B . subsorts A < B < C . endo", R"(Obj "M" ["A","B"] [["A","B"],["A","B","C"]] [] [] [])"},
        // A list puts each of its sorts below each of the next list's.
        {"obj M is sorts A B C . subsorts A B < C . endo", R"(Obj "M" ["A","B","C"] [["A","C"],["B","C"]] [] [] [])"},
        {"fmod M is sorts A B C D E . subsorts A B < C D < E . endfm",
         R"(Obj "M" ["A","B","C","D","E"] [["A","C"],["A","D"],["B","C"],["B","D"],["C","E"],["D","E"]] [] [] [])"},
        {"fmod M is sorts A B C . subsorts A < B C . endfm", R"(Obj "M" ["A","B","C"] [["A","B"],["A","C"]] [] [] [])"},
        {"fmod M is sort Nat . ops a b c : -> Nat . endfm",
         R"(Obj "M" ["Nat"] [] [Op "a" False ["Nat"] Nothing NoAsCo,Op "b" False ["Nat"] Nothing NoAsCo,Op "c" False ["Nat"] Nothing NoAsCo] [] [])"},
        {"fmod M is sort Nat . ops _+_ _*_ : Nat Nat -> Nat . endfm",
         R"(Obj "M" ["Nat"] [] [Op "u95u43u95" False ["Nat","Nat","Nat"] Nothing NoAsCo,Op "u95u42u95" False ["Nat","Nat","Nat"] Nothing NoAsCo] [] [])"},
        {"fmod M is sort Nat . op if_then_else_fi : Bool Nat Nat -> Nat . op (_+_) : Nat Nat -> Nat . endfm",
         R"(Obj "M" ["Nat"] [] [Op "ifu95thenu95elseu95fi" False ["Bool","Nat","Nat","Nat"] Nothing NoAsCo,Op "ifu95thenu95elseu95fi" False ["Bool","Nat","Nat","Nat"] Nothing NoAsCo,Op "u95u43u95" False ["Nat","Nat","Nat"] Nothing NoAsCo,Op "u95u43u95" False ["Nat","Nat","Nat"] Nothing NoAsCo] [] [])"},
        // Variables are read as variables only by the post pass; the equation's condition is dropped.
        {"mod M is sort Nat . op f : Nat -> Nat . op g : Nat -> Nat . op a : -> Nat . var X : Nat . "
         "crl f(X) => g(X) if X => a /\\ X : Nat /\\ X := a . endm",
         R"(Obj "M" ["Nat"] [] [Op "f" True ["Nat","Nat"] Nothing NoAsCo,Op "g" False ["Nat","Nat"] Nothing NoAsCo,Op "a" False ["Nat"] Nothing NoAsCo] [("X","Nat")] [Eq (Call "f" [Var "X"]) (Call "g" [Var "X"])])"},
        {"fmod M is sort Nat . op f : Nat -> Nat . var X : Nat . ceq f(X) = X if f(X) = X . eq f(X) = X. endfm",
         R"(Obj "M" ["Nat"] [] [Op "f" True ["Nat","Nat"] Nothing NoAsCo] [("X","Nat")] [Eq (Call "f" [Var "X"]) (Var "X"),Eq (Call "f" [Var "X"]) (Var "X")])"},
        // A second module is read, extends the table, and is dropped.
        {"fmod A is sort Nat . op a : -> Nat . endfm fmod B is sort Int . op b : -> Int . eq a = b . endfm",
         R"(Obj "A" ["Nat"] [] [Op "a" False ["Nat"] Nothing NoAsCo] [] [])"},
        // A comment in an operator's name part, also before its first name, names nothing.
        {"fmod A is sort S . ops ***( two ) a ***( names ) b : -> S . endfm",
         R"(Obj "A" ["S"] [] [Op "a" False ["S"] Nothing NoAsCo,Op "b" False ["S"] Nothing NoAsCo] [] [])"},
        // After the modules only white space and comments: a sentence or declaration after an end
        // keyword belongs to no module and is refused where it stands, not dropped.
        {"fmod A is sort Nat . endfm *** a note\n***( and ***( another ) )\n\t", R"(Obj "A" ["Nat"] [] [] [] [])"},
        {"fmod A is sort Nat . endfm *** a note\nfmod B is sort Int . endfm", R"(Obj "A" ["Nat"] [] [] [] [])"},
        {"fmod A is sort Nat . endfm trailing words",
         "(line 1, column 28):\nunexpected \"t\"\nexpecting \"fmod\", \"mod\", \"obj\" or end of input\n"
         "Only modules and comments may follow a module"},
        {"mod A is sort N . op a : -> N . endm\n  rl a => a .\n",
         "(line 2, column 3):\nunexpected \"r\"\nexpecting \"fmod\", \"mod\", \"obj\" or end of input\n"
         "Only modules and comments may follow a module"},
        {"fmod A is sort N . op a : -> N . endfm\n\t***( note )\n\teq a = a .",
         "(line 3, column 9):\nunexpected \"e\"\nexpecting \"fmod\", \"mod\", \"obj\" or end of input\n"
         "Only modules and comments may follow a module"},
        {"fmod A is sort N . endfm var X : N .",
         "(line 1, column 26):\nunexpected \"v\"\nexpecting \"fmod\", \"mod\", \"obj\" or end of input\n"
         "Only modules and comments may follow a module"},
        {"fmod A is sort N . endfm sort M .",
         "(line 1, column 26):\nunexpected \"s\"\nexpecting \"fmod\", \"mod\", \"obj\" or end of input\n"
         "Only modules and comments may follow a module"},
        // Between two modules as well.
        {"fmod A is sort N . op a : -> N . endfm ceq a = a if a = a . fmod B is sort M . endfm",
         "(line 1, column 40):\nunexpected \"c\"\nexpecting \"fmod\", \"mod\", \"obj\" or end of input\n"
         "Only modules and comments may follow a module"},
    }, readProgram);
}

TEST(OBJGrammar, OperatorTableEntries) {
    check({
        {"fmod NAT is sort Nat . op 0 : -> Nat . op s_ : Nat -> Nat . var N : Nat . endfm",
         "leading: [\"N\"] None [\"s_\",\"(\",\"_\",\")\"] (Prio 50 Nothing) [\"s\",\"_\"] (Prio 50 Nothing) [\"0\"] None\n"
         "placeholder:"},
        {"fmod M is sort Nat . op f : Nat Nat -> Nat . op _+_ : Nat Nat -> Nat [assoc comm prec 33] . endfm",
         "leading: [\"_+_\",\"(\",\"_\",\",\",\"_\",\")\"] (Prio 33 Nothing) [\"f\",\"(\",\"_\",\",\",\"_\",\")\"] (Prio 50 Nothing)\n"
         "placeholder: [\"_\",\"+\",\"_\"] (Prio 33 (Just TotalAs))"},
        {"fmod M is sort Nat . ops _+_ _! : Nat Nat -> Nat [assoc] . endfm", "(line 1, column 60):\nunexpected \"e\"\n"
         "The number of placeholder is incompatible with the declared arity"},
        {"fmod M is sort Nat . ops _+_ + : Nat Nat -> Nat [assoc] . ops a b : -> Nat . endfm",
         "leading: [\"b\"] None [\"a\"] None [\"+\",\"(\",\"_\",\",\",\"_\",\")\"] (Prio 50 Nothing)\n"
         "placeholder: [\"_\",\"+\",\"_\"] (Prio 50 (Just TotalAs))"},
    }, readTable);
}

TEST(OBJGrammar, Attributes) {
    check({
        {"fmod M is sort Nat . op _+_ : Nat Nat -> Nat [assoc comm prec 33] . endfm",
         R"(Obj "M" ["Nat"] [] [Op "u95u43u95" False ["Nat","Nat","Nat"] Nothing AsCo,Op "u95u43u95" False ["Nat","Nat","Nat"] Nothing AsCo] [] [])"},
        {"fmod M is sort Nat . op a : -> Nat [ctor assoc] . op b : -> Nat [comm ctor] . endfm",
         R"(Obj "M" ["Nat"] [] [Op "a" False ["Nat"] Nothing As,Op "b" False ["Nat"] Nothing Co] [] [])"},
        {"fmod M is sort Nat . op 0 : -> Nat . op _+_ : Nat Nat -> Nat [left id: 0 assoc comm] . endfm",
         R"(Obj "M" ["Nat"] [] [Op "num0" False ["Nat"] Nothing NoAsCo,Op "u95u43u95" False ["Nat","Nat","Nat"] Nothing AsCo,Op "u95u43u95" False ["Nat","Nat","Nat"] Nothing AsCo] [] [])"},
        {"fmod M is sort Nat . op a : -> Nat [strat (1 0) idem iter nemo dito gather (eE&) frozen (12) format (d) "
         "special (id-hook Foo(a(b)c) op-hook Bar)] . op b : -> Nat [strat ()] . endfm",
         R"(Obj "M" ["Nat"] [] [Op "a" False ["Nat"] (Just [1,0]) NoAsCo,Op "b" False ["Nat"] (Just []) NoAsCo] [] [])"},
        {"fmod M is sort Nat . op a : -> Nat [assoc assoc] . endfm",
         "(line 1, column 43):\nunexpected \"a\"\nexpecting \"strat\", \"prec\", \"comm\", \"idem\", \"iter\", \"nemo\", \"dito\", "
         "\"ctor\", \"gather\", \"special\", \"frozen\", \"format\", \"left\", \"right\", \"id:\" or \"]\""},
        {"fmod M is sort Nat . op a : -> Nat [gather (E e)] . endfm", "(line 1, column 47):\nunexpected \"e\"\nexpecting \")\""},
        {"fmod M is sort Nat . op a : -> Nat [format (d d)] . endfm",
         "(line 1, column 46):\nunexpected \" \"\nexpecting word character or \")\""},
        // The identity element must be declared before.
        {"fmod M is sort Nat . op _+_ : Nat Nat -> Nat [id: 0] . op 0 : -> Nat . endfm",
         "(line 1, column 51):\nunexpected \"0\"\nexpecting \"(\""},
    }, readProgram);
}

TEST(OBJGrammar, ErrorsAndRefusedDeclarations) {
    check({
        {"fmod M is sort Nat . op _+_ : Nat -> Nat . endfm",
         "(line 1, column 44):\nunexpected \"e\"\nThe number of placeholder is incompatible with the declared arity"},
        {"fmod M is sort Nat . op 0 : -> Nat. endfm", "(line 1, column 35):\nunexpected \".\"\nexpecting space"},
        {"fmod M is sort Nat . var X : Nat. endfm", "(line 1, column 33):\nunexpected \".\"\nexpecting space"},
        {"fmod M is sort Nat . op f: Nat -> Nat . endfm",
         "(line 1, column 26):\nA blank must separate the name of an operator from its \":\""},
        {"fmod M is sort Nat . op : -> Nat . endfm",
         "(line 1, column 25):\nunexpected \":\"\nexpecting space\nAn operator needs a name"},
        {"fmod M is sort Nat . op _ : Nat -> Nat . endfm", "(line 1, column 25):\nAn operator cannot be named \"_\" alone"},
        {"fmod M is sort Nat . ops f (_) : Nat -> Nat . endfm", "(line 1, column 26):\nAn operator cannot be named \"_\" alone"},
        {"fmod N is sort Nat . endm", "(line 1, column 22):\nunexpected \"n\"\nexpecting \"eq\""},
        {"mod! NAT { [ Nat ] }", "(line 1, column 4):\nunexpected \"!\"\nexpecting space"},
        {"fmod M is sort Nat . endfm mod", "(line 1, column 31):\nunexpected end of input\nexpecting space"},
        {"fmod M is sortNat . endfm", "(line 1, column 15):\nunexpected \"N\"\nexpecting \"s\" or space"},
        {"", "(line 1, column 1):\nunexpected end of input\nexpecting white space, \"fmod\", \"mod\" or \"obj\""},
    }, readProgram);
}

// A term cannot tell a constant from a variable of one name: the later declaration is refused.
TEST(OBJGrammar, ANameIsAConstantOrAVariableNotBoth) {
    const std::string both = "\nThe name X is declared both as a constant and as a variable";
    check({
        {"fmod M is sort S . ops a X : -> S . op f : S -> S . eq f(X) = f(f(a)) . var X : S . endfm",
         "(line 1, column 84):" + both},
        {"fmod M is sort S . var X : S . ops a X : -> S . op f : S -> S . eq f(X) = f(f(a)) . endfm",
         "(line 1, column 49):" + both},
        {"fmod M is sort S . op X : -> S . vars Y X : S . endfm", "(line 1, column 48):" + both},
        {"obj M is sort S . op a : -> S . op X : -> S . op f : S -> S . var X : S . eq f(X) = f(a) . endo",
         "(line 1, column 74):" + both},
        {"mod M is sort S . ops a X : -> S . op f : S -> S . rl f(X) => f(f(a)) . var X : S . endm",
         "(line 1, column 84):" + both},
        // A singular declaration of two words declares them together as one name too.
        {"fmod M is sort S . var aX : S . op a X : -> S . endfm", "(line 1, column 49):\nThe name aX is declared both as a constant and as a variable"},
        // Each module's names are its own: a later module, read and dropped, may use the name otherwise.
        {"fmod M is sort S . op X : -> S . endfm fmod N is sort S . var X : S . endfm",
         R"(Obj "M" ["S"] [] [Op "X" False ["S"] Nothing NoAsCo] [] [])"},
        // An operator with arguments and a variable of its name stay apart.
        {"fmod M is sort S . var X : S . op X : S -> S . op a : -> S . eq X(a) = X . endfm",
         R"(Obj "M" ["S"] [] [Op "X" True ["S","S"] Nothing NoAsCo,Op "a" False ["S"] Nothing NoAsCo] [("X","S")] [Eq (Call "X" [Call "a" []]) (Var "X")])"},
    }, readProgram);
}

// ---------------------------------------------------------------------------------------------
// Terms

TEST(OBJTerms, WhichEntriesMayBeginATermInAContext) {
    using obj::Prio;
    const Prio none{}, min{Prio::Kind::Min, 0, std::nullopt};
    auto at = [](std::int64_t n) { return Prio{Prio::Kind::Prio, n, std::nullopt}; };
    const Prio assoc{Prio::Kind::Prio, 40, obj::Assoc::TotalAs};
    struct PrioCase {
        Prio context, entry;
        bool allowed;
    };
    const std::vector<PrioCase> cases = {
        {min, min, true},       {min, at(10), true},   {none, none, true},   {at(50), none, true},
        {at(50), min, false},   {none, at(50), false}, {at(50), at(50), true}, {at(50), at(60), true},
        {at(50), at(40), false}, {at(40), assoc, true}, {assoc, at(39), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(obj::prio(c.context, c.entry), c.allowed) << support::show(c.context.level) << " " << support::show(c.entry.level);
}

TEST(OBJTerms, PrecedenceTableOrderAndFunctionalForms) {
    const std::string nat = "op 0 : -> Nat . op s_ : Nat -> Nat . op _+_ : Nat Nat -> Nat . var X : Nat . ";
    const std::string precs = "ops a b c : -> Nat . op _+_ : Nat Nat -> Nat [prec 33] . op _*_ : Nat Nat -> Nat [prec 31] . "
                              "op f : Nat -> Nat . vars X Y : Nat . ";
    struct TermCase {
        std::string decls, term, expected;
    };
    const std::vector<TermCase> cases = {
        {nat, "s s 0 + 0", R"(Call "su95" [Call "su95" [Call "u95u43u95" [Call "num0" [],Call "num0" []]]])"},
        {"op 0 : -> Nat . op s_ : Nat -> Nat [prec 60] . op _+_ : Nat Nat -> Nat . ", "s 0 + 0",
         R"(Call "u95u43u95" [Call "su95" [Call "num0" []],Call "num0" []])"},
        {nat, "_+_(0, 0)", R"(Call "u95u43u95" [Call "num0" [],Call "num0" []])"},
        {nat, "sX", R"(Call "su95" [Var "X"])"},
        {nat, "0 + 0 + X", R"(Call "u95u43u95" [Call "num0" [],Call "u95u43u95" [Call "num0" [],Var "X"]])"},
        {precs, "a + b * c", R"(Call "u95u42u95" [Call "u95u43u95" [Call "a" [],Call "b" []],Call "c" []])"},
        {precs, "a + (b * c)", R"(Call "u95u43u95" [Call "a" [],Call "u95u42u95" [Call "b" [],Call "c" []]])"},
        {precs, "f((X + Y))", R"(Call "f" [Call "u95u43u95" [Var "X",Var "Y"]])"},
        {precs, "f(X + Y)", "(line 1, column 166):\nunexpected \"+\"\nexpecting \")\""},
        {precs, "(a)", R"(Call "a" [])"},
        {precs, "(a", "(line 1, column 165):\nunexpected \"=\"\nexpecting \"*\", \"+\" or \")\""},
        // A declared name is read whole, whatever the order of the declarations.
        {"ops a ab : -> Nat . ", "ab", R"(Call "ab" [])"},
        {"ops ab a : -> Nat . ", "ab", R"(Call "ab" [])"},
        {"ops ab a b : -> Nat . op __ : Nat Nat -> Nat . ", "ab", R"(Call "ab" [])"},
        {"ops ab a b : -> Nat . op __ : Nat Nat -> Nat . ", "a b", R"(Call "u95u95" [Call "a" [],Call "b" []])"},
        {"ops a b ab : -> Nat . op __ : Nat Nat -> Nat . ", "ab a", R"(Call "u95u95" [Call "ab" [],Call "a" []])"},
        {"op f : Nat Nat -> Nat . vars K' K : Nat . ", "f(K, K')", R"(Call "f" [Var "K",Var "Ku39"])"},
        {"op f : Nat Nat -> Nat . vars K K' : Nat . ", "f(K', K)", R"(Call "f" [Var "Ku39",Var "K"])"},
        // Infix keywords too: "++" is not "+" before a term "+ b".
        {"ops a b : -> Nat . op +_ : Nat -> Nat . op _++_ : Nat Nat -> Nat . op _+_ : Nat Nat -> Nat . ", "a ++ b",
         R"(Call "u95u43u43u95" [Call "a" [],Call "b" []])"},
        // A name that only begins a declared one is not read there: "ab" is no "a" and a rest.
        {"ops a b : -> Nat . op ab_ : Nat -> Nat . op __ : Nat Nat -> Nat . ", "ab",
         "(line 1, column 101):\nunexpected \"=\"\nexpecting \"(\", \"__\", \"ab_\", \"ab\", \"b\" or \"a\""},
        {"op if_then_else_fi : Bool Nat Nat -> Nat . ops t 0 : -> Nat . ", "if t then 0 else 0 fi",
         R"(Call "ifu95thenu95elseu95fi" [Call "t" [],Call "num0" [],Call "num0" []])"},
        // An operator with arguments named like a variable stays an operator.
        {"var X : Nat . op X : Nat -> Nat . ", "X(X)", R"(Call "X" [Var "X"])"},
        // The latest entry that reads wins: here the variable, and "(" is left over.
        {"op X : Nat -> Nat . var X : Nat . ", "X(X)", "(line 1, column 67):\nunexpected \"(\"\nexpecting \"=\""},
        // A constant named like a variable is refused.
        {"var X : Nat . op X : -> Nat . op X : Nat -> Nat . ", "X(X)",
         "(line 1, column 58):\nThe name X is declared both as a constant and as a variable"},
        // A variable is declared when its declaration has been read, not before.
        {"op f : Nat -> Nat . ", "f(Z) . var Z : Nat", "(line 1, column 54):\nunexpected \"Z\"\nexpecting \"(\" or \"f\""},
    };
    for (const auto& c : cases) EXPECT_EQ(readTerm(c.decls, c.term), c.expected) << c.decls << c.term;
}

// Entries that share a beginning read the argument they share once: with "f(_)" and "f(_,_)"
// (or "if_then_fi" and "if_then_else_fi") a nesting of depth 200 would otherwise be read 2^200
// times.
TEST(OBJTerms, EntriesSharingABeginningReadTheirArgumentOnce) {
    const int depth = 200;
    std::string fs = "a", ifs = "a";
    for (int i = 0; i < depth; ++i) {
        fs = "f(" + fs + ")";
        ifs = "if t then " + ifs + " fi";
    }
    const std::string decls = "ops a t : -> Nat . op f : Nat -> Nat . op f : Nat Nat -> Nat . "
                              "op if_then_fi : Bool Nat -> Nat . op if_then_else_fi : Bool Nat Nat -> Nat . ";
    for (const auto& [term, name] : {std::pair{fs, std::string("Call \"f\" [")}, std::pair{ifs, std::string("Call \"ifu95thenu95fi\" [Call \"t\" [],")}}) {
        std::string read = readTerm(decls, term);
        std::size_t count = 0;
        for (std::size_t at = read.find(name); at != std::string::npos; at = read.find(name, at + 1)) ++count;
        EXPECT_EQ(count, static_cast<std::size_t>(depth)) << read.substr(0, 200);
    }
}

// ---------------------------------------------------------------------------------------------
// The problem

TEST(OBJProblem, OrderSortedProblemWithItsVocabulary) {
    check({
        {"fmod NAT is sorts Nat Bool . subsort Zero < Nat . subsort NzNat < Nat . sort NzNat .\n"
         "  op 0 : -> Nat . op s_ : NzNat -> Nat . op s_ : Nat -> NzNat . op _+_ : Nat Nat -> Nat . op unused : -> Nat .\n"
         "  vars X Y : Nat . var X : NzNat . var X : Nat .\n"
         "  eq 0 + Y = Y . eq (s X) + Y = s (X + Y) . eq (s X) + Y = s (X + Y) .\nendfm",
         "OSRew (M,A)\n"
         "sorts 0:Bool 1:Nat 2:NzNat\n"
         "subsorts [(1,2)]\n"
         "relations\n"
         "  0 _->*_/2 [Bool Bool -> Bool [MP (Just 2)]]\n"
         "  1 _->*_/2 [Nat Nat -> Bool [MP (Just 2)]]\n"
         "  2 _->*_/2 [NzNat NzNat -> Bool [MP (Just 2)]]\n"
         "  3 _->_/2 [Bool Bool -> Bool [MP (Just 2)]]\n"
         "  4 _->_/2 [Nat Nat -> Bool [MP (Just 2)]]\n"
         "  5 _->_/2 [NzNat NzNat -> Bool [MP (Just 2)]]\n"
         "defined\n"
         "  6 u95u43u95/2 [Nat Nat -> Nat] [Nat Nat -> Nat]\n"
         "constructors\n"
         "  7 fNonEmptyBool/0 [-> Bool]\n"
         "  8 fNonEmptyNat/0 [-> Nat]\n"
         "  9 fNonEmptyNzNat/0 [-> NzNat]\n"
         "  10 num0/0 [-> Nat]\n"
         "  11 su95/1 [Nat -> NzNat] [Nat -> NzNat] [NzNat -> Nat] [NzNat -> Nat]\n"
         "variables 0:X:Nat 1:Y:Nat 2:X:NzNat 3:vNonEmptyBool:Bool 4:vNonEmptyNat:Nat 5:vNonEmptyNzNat:NzNat\n"
         "(VAR X Y X vNonEmptyBool vNonEmptyNat vNonEmptyNzNat)\n"
         "(RULES\n"
         "u95u43u95(num0,Y) -> Y\n"
         "u95u43u95(su95(X),Y) -> su95(u95u43u95(X,Y))\n"
         ")"},
        {"fmod EMPTY is endfm",
         "OSRew (M,A)\nsorts 0:Bool\nsubsorts []\nrelations\n"
         "  0 _->*_/2 [Bool Bool -> Bool [MP (Just 2)]]\n  1 _->_/2 [Bool Bool -> Bool [MP (Just 2)]]\n"
         "defined\nconstructors\n  2 fNonEmptyBool/0 [-> Bool]\nvariables 0:vNonEmptyBool:Bool\n(VAR vNonEmptyBool)\n(RULES\n)"},
    }, readProblem);
}

// Names that sanitise alike stay apart: operators and variables share one table, sorts have
// their own, and the later declaration gets a fresh form. The reader's own constant, variable and
// relation names never take an operator's or a variable's.
TEST(OBJProblem, DistinctNamesStayDistinct) {
    check({
        {"fmod M is sorts S-1 Su451 . ops 0 num0 : -> S-1 . op f : S-1 -> Su451 . vars X_1 Xu951 : S-1 .\n"
         "  eq f(0) = f(num0) . eq f(X_1) = f(Xu951) . endfm",
         "Obj \"M\" [\"Su451\",\"Su4511\"] [] [Op \"num0\" False [\"Su451\"] Nothing NoAsCo,"
         "Op \"num01\" False [\"Su451\"] Nothing NoAsCo,Op \"f\" True [\"Su451\",\"Su4511\"] Nothing NoAsCo] "
         "[(\"Xu951\",\"Su451\"),(\"Xu9511\",\"Su451\")] "
         "[Eq (Call \"f\" [Call \"num0\" []]) (Call \"f\" [Call \"num01\" []]),"
         "Eq (Call \"f\" [Var \"Xu951\"]) (Call \"f\" [Var \"Xu9511\"])]"},
    }, readProgram);
    check({
        {"fmod M is sort S . op fNonEmptyS : -> S . op _->_ : S S -> S . var vNonEmptyS : S .\n"
         "  eq fNonEmptyS -> vNonEmptyS = vNonEmptyS . endfm",
         "OSRew (M,A)\nsorts 0:Bool 1:S\nsubsorts []\nrelations\n"
         "  0 _->*_/2 [Bool Bool -> Bool [MP (Just 2)]]\n  1 _->*_/2 [S S -> Bool [MP (Just 2)]]\n"
         "  2 _->_/2 [Bool Bool -> Bool [MP (Just 2)]]\n  3 _->_/2 [S S -> Bool [MP (Just 2)]]\n"
         "defined\n  4 u95u45u62u95/2 [S S -> S] [S S -> S]\n"
         "constructors\n  5 fNonEmptyBool/0 [-> Bool]\n  6 fNonEmptyS/0 [-> S]\n  7 fNonEmptyS1/0 [-> S]\n"
         "variables 0:vNonEmptyS:S 1:vNonEmptyBool:Bool 2:vNonEmptyS1:S\n"
         "(VAR vNonEmptyS vNonEmptyBool vNonEmptyS1)\n(RULES\nu95u45u62u95(fNonEmptyS,vNonEmptyS) -> vNonEmptyS\n)"},
    }, readProblem);
}

TEST(OBJProblem, ContextSensitiveAndEquationalKinds) {
    check({
        {"fmod M is sort S . op f : S S -> S [strat (2 0 2 1)] . op g : S S -> S . op h : S -> S [strat (0)] . "
         "op a : -> S . var X : S . eq f(X, a) = g(h(X), a) . endfm",
         "ICSRew (M,A)\nsorts 0:Bool 1:S\nsubsorts []\nrelations\n"
         "  0 _->*_/2 mu [1,2] [Bool Bool -> Bool [MP (Just 2)]]\n  1 _->*_/2 mu [1,2] [S S -> Bool [MP (Just 2)]]\n"
         "  2 _->_/2 mu [1,2] [Bool Bool -> Bool [MP (Just 2)]]\n  3 _->_/2 mu [1,2] [S S -> Bool [MP (Just 2)]]\n"
         "defined\n  4 f/2 mu [1,2] [S S -> S]\n"
         "constructors\n  5 a/0 mu [] [-> S]\n  6 fNonEmptyBool/0 mu [] [-> Bool]\n  7 fNonEmptyS/0 mu [] [-> S]\n"
         "  8 g/2 mu [1,2] [S S -> S]\n  9 h/1 mu [] [S -> S]\n"
         "variables 0:X:S 1:vNonEmptyBool:Bool 2:vNonEmptyS:S\n"
         "(VAR X vNonEmptyBool vNonEmptyS)\n(STRATEGY CONTEXTSENSITIVE\n(f 1 2)\n(a)\n(fNonEmptyBool)\n(fNonEmptyS)\n(g 1 2)\n(h)\n)\n"
         "(RULES\nf(X,a) -> g(h(X),a)\n) \n(STRATEGY INNERMOST)"},
        // One attributed declaration makes the kind, used in an equation or not.
        {"fmod M is sort S . op _+_ : S S -> S [assoc comm] . op f : S -> S . op u : S S -> S [assoc] . var X : S . "
         "eq f(X + X) = X . endfm",
         "AvCRew (M,A)\nsorts 0:Bool 1:S\nsubsorts []\nrelations\n"
         "  0 _->*_/2 E0 [Bool Bool -> Bool [MP (Just 2)]]\n  1 _->*_/2 E0 [S S -> Bool [MP (Just 2)]]\n"
         "  2 _->_/2 E0 [Bool Bool -> Bool [MP (Just 2)]]\n  3 _->_/2 E0 [S S -> Bool [MP (Just 2)]]\n"
         "defined\n  6 f/1 E0 [S -> S]\n"
         "constructors\n  7 fNonEmptyBool/0 E0 [-> Bool]\n  8 fNonEmptyS/0 E0 [-> S]\n  9 u95u43u95/2 AC [S S -> S] [S S -> S]\n"
         "variables 0:X:S 1:vNonEmptyBool:Bool 2:vNonEmptyS:S\n"
         "(VAR X vNonEmptyBool vNonEmptyS)\n(THEORY \n(AC u95u43u95))\n(RULES\nf(u95u43u95(X,X)) -> X\n)"},
    }, readProblem);
}

// What the problem leaves out of the module: a larger relation withholds NO, a smaller one YES.
// Attributes that add steps (id:, idem), forbid them (frozen), or may do either (special, dito),
// conditions, imports, strategies the replacement map does not hold, and names declared twice.
TEST(OBJProblem, PartsLeftOutAreNoted) {
    struct Row {
        std::string decls;  // Between the common declarations and "endfm" (or "endm").
        bool larger, smaller;
    };
    const std::string head = "sort S . ops a b e : -> S . op f : S -> S . vars X Y : S . ";
    const std::vector<Row> rows = {
        {"eq f(a) = a .", false, false},
        // Attributes that change nothing of what rewrites.
        {"op g : S -> S [ctor iter nemo prec 40 gather (e) format (d)] . eq f(a) = g(a) .", false, false},
        {"op _+_ : S S -> S [assoc comm] . eq f(a + b) = a .", false, false},
        {"op g : S -> S [strat (1 0)] . eq f(a) = g(a) .", false, false},
        {"op g : S -> S [strat (0)] . eq f(a) = g(a) .", false, false},
        {"op g : S S -> S [strat (2 1 0)] . eq f(a) = g(a, a) .", false, false},
        // Attributes that add steps.
        {"op _+_ : S S -> S [id: e] . eq f(a + e) = f(a) .", false, true},
        {"op _+_ : S S -> S [left id: e] . eq f(a) = a .", false, true},
        {"op _+_ : S S -> S [right id: e assoc] . eq f(a) = a .", false, true},
        {"op _+_ : S S -> S [idem] . eq f(a + a) = f(a) .", false, true},
        // Attributes that forbid steps.
        {"op g : S -> S [frozen (1)] . eq f(X) = g(f(X)) .", true, false},
        {"op g : S -> S [frozen] . eq f(X) = g(f(X)) .", true, false},
        // Attributes that may do either.
        {"op g : S -> S [special (id-hook Hook)] . eq f(a) = g(a) .", true, true},
        {"op g : S -> S . op g : S -> S [dito] . eq f(a) = g(a) .", true, true},
        {"op g : S -> S [strat (0)] . op g : S -> S . eq f(a) = g(a) .", true, true},
        {"op _+_ : S S -> S [comm] . op _+_ : S S -> S . eq f(a) = a .", true, true},
        {"op g : S -> S . op g : S -> S . eq f(a) = g(a) .", false, false},
        // Conditions, and an import that is not read.
        {"ceq f(X) = a if X = b .", true, true},
        {"ceq f(X) = a if X : S .", true, true},
        {"ceq f(X) = a if Y := X .", true, true},
        // Strategies the innermost replacement map does not hold.
        {"op g : S -> S [strat (1)] . eq f(a) = g(a) .", true, false},
        {"op g : S -> S [strat ()] . eq f(a) = g(a) .", true, false},
        {"op g : S -> S [strat (0 1)] . eq f(a) = g(a) .", true, true},
        {"op g : S S -> S [strat (1 0 2 0)] . eq f(a) = g(a, a) .", false, true},
        {"op g : S -> S [strat (-1 0)] . eq f(a) = g(a) .", false, true},
        // With an equational attribute the strategies go: rewriting everywhere.
        {"op g : S -> S [strat (0 1)] . op _+_ : S S -> S [comm] . eq f(a) = g(a) .", true, false},
        {"op g : S -> S [strat (-1 0)] . op _+_ : S S -> S [comm] . eq f(a) = g(a) .", true, false},
        // Sorts that restrict a match, which the innermost reading does not look at.
        {"sort T . subsort T < S . op g : S -> S [strat (1 0)] . eq f(a) = g(a) .", false, true},
        {"sort T . op f : T -> T . op g : S -> S [strat (1 0)] . eq f(a) = g(a) .", false, true},
        {"sort T . subsort T < S . eq f(a) = a .", false, false},
        // A variable of two sorts.
        {"sort T . var X : T . eq f(a) = a .", true, true},
        {"var X : S . eq f(a) = a .", false, false},
    };
    for (const Row& r : rows) {
        for (const char* frame : {"fmod", "mod"}) {
            const std::string end = frame[0] == 'f' ? " endfm" : " endm";
            const std::string text = std::string(frame) + " M is " + head + r.decls + end;
            obj::LeftOut left;
            auto read = obj::parseOBJ(text, &left);
            ASSERT_EQ(read.index(), 1U) << text;
            EXPECT_EQ(left.largerRelation, r.larger) << text;
            EXPECT_EQ(left.smallerRelation, r.smaller) << text;
        }
    }
    // Rules rewrite at every position, whatever the strategies, which the replacement map holds
    // for them too; equations keep to the strategies.
    const std::string strat = " M is " + head + "op g : S -> S [strat (0)] . ";
    const std::vector<std::pair<std::string, bool>> sentences = {
        {"mod" + strat + "rl a => g(a) . endm", true},
        {"mod" + strat + "crl a => g(a) if a => b . endm", true},
        {"mod" + strat + "eq a = g(a) . endm", false},
        {"mod M is " + head + "op g : S -> S . rl a => g(a) . endm", false},
        {"mod M is " + head + "op g : S -> S [strat (0)] . op _+_ : S S -> S [comm] . rl a => g(a) . endm", false},
    };
    for (const auto& [text, smaller] : sentences) {
        obj::LeftOut left;
        ASSERT_EQ(obj::parseOBJ(text, &left).index(), 1U) << text;
        EXPECT_EQ(left.smallerRelation, smaller) << text;
    }
    obj::LeftOut imported;
    ASSERT_EQ(obj::parseOBJ("fmod M is protecting NAT . " + head + "eq f(a) = a . endfm", &imported).index(), 1U);
    EXPECT_TRUE(imported.largerRelation);
    EXPECT_TRUE(imported.smallerRelation);
}

// A module whose equations the problem rewrites anywhere, though they are evaluated with their
// arguments first: the search for a loop of its evaluation decides a NO, and a module of
// equations whose sorts restrict no match is read innermost as well. The search is set where no
// strategy but the default one (1 ... n 0) is written, the innermost reading for the
// order-sorted kind without rules.
TEST(OBJProblem, EquationsEvaluatedFirstAreNoted) {
    struct Row {
        std::string text;
        bool search, innermost;
    };
    const std::string head = " M is sort S . ops a b : -> S . op f : S -> S . var X : S . ";
    const std::vector<Row> rows = {
        {"fmod" + head + "eq f(a) = b . endfm", true, true},
        {"obj" + head + "eq f(a) = b . endo", true, true},
        {"mod" + head + "rl f(a) => b . endm", false, false},
        {"mod" + head + "eq f(a) = b . rl a => b . endm", true, false},
        {"fmod" + head + "sort T . subsort T < S . eq f(a) = b . endfm", true, false},
        {"fmod" + head + "sort T . op f : T -> T . eq f(a) = b . endfm", true, false},
        {"fmod" + head + "op g : S -> S [strat (1 0)] . eq f(a) = b . endfm", true, false},
        // Bool is a sort of the module without a declaration, and its subsorts restrict matches.
        {"fmod" + head + "subsort S < Bool . eq f(a) = b . endfm", true, false},
        {"fmod" + head + "subsort Bool < S . eq f(a) = b . endfm", true, false},
        {"fmod" + head + "sort Bool . subsort S < Bool . eq f(a) = b . endfm", true, false},
        {"fmod" + head + "op t : -> Bool . eq f(a) = b . endfm", true, true},
        {"fmod" + head + "op g : S -> S [strat (0)] . eq f(a) = b . endfm", false, false},
        {"fmod" + head + "op _+_ : S S -> S [comm] . eq f(a) = b . endfm", true, false},
        {"fmod" + head + "op _+_ : S S -> S [comm] . op g : S -> S [strat (0)] . eq f(a) = b . endfm", false, false},
    };
    for (const Row& r : rows) {
        obj::LeftOut left;
        ASSERT_EQ(obj::parseOBJ(r.text, &left).index(), 1U) << r.text;
        EXPECT_EQ(static_cast<bool>(left.evaluationLoop), r.search) << r.text;
        EXPECT_EQ(left.innermost.has_value(), r.innermost) << r.text;
        if (left.innermost) EXPECT_TRUE(std::holds_alternative<MICSRewriting>(*left.innermost)) << r.text;
    }
}

TEST(OBJProblem, ErrorsAfterParsingAreFatal) {
    check({
        // Names that the term parser and the declaration sanitise differently.
        {"fmod M is sort S . op f(_) : S -> S . var X : S . eq f(X) = X . endfm",
         "Error (Parser.OBJ.Parser): Typing for \"f\" not found in signature."},
        {"fmod M is sort S . op _1 : S -> S . op g : S -> S . var X : S . eq g(X) = X 1 . endfm",
         "Error (Parser.OBJ.Parser): Typing for \"u95num1\" not found in signature."},
        {"fmod M is sort S . op f : S -> S . var X : S . eq X = f(X) . endfm",
         "Error (Parser.OBJ.Parser): The left side of the equation X = f(X) is a variable"},
        {"fmod M is sort S . op f : S -> T . var X : S . eq f(X) = X . endfm",
         "Error (Parser.TPDB.Parser): Sort T not found"},
        {"fmod M is sort S . op f : S -> S . var X : T . eq f(X) = X . endfm", "Error (Parser): Sort T not found"},
        {"fmod M is sort S . op f : S -> S [strat (1 2)] . var X : S . eq f(X) = X . endfm",
         "Error (Parser.OBJ.Parser): The strategy of f names the argument 2, but f has 1 argument"},
        {"fmod M is sort S . op f : S S -> S [strat (3)] . op a : -> S [strat (1)] . var X : S . eq f(X, a) = X . endfm",
         "Error (Parser.OBJ.Parser): The strategy of f names the argument 3, but f has 2 arguments"},
        {"fmod M is sort S\xff . endfm", "Error (Parser.OBJ.Parser): The input is not valid UTF-8 (byte 17)"},
        // An operator of the equations declared with two numbers of arguments.
        {"fmod M is sort S . op g : S -> S . op g : S S -> S . var X : S . eq g(X) = g(X, X) . endfm",
         "Error (Parser): Symbol \"g\" is used with different arities: 1 and 2."},
        {"obj M is sort S . op a : -> S . op a : S -> S . op g : S -> S . var X : S . eq g(X) = a . endo",
         "Error (Parser): Symbol \"a\" is used with different arities: 0 and 1."},
        {"fmod M is sort S . op f : -> S . eq f = g . endfm", "(line 1, column 41):\nunexpected \"g\"\nexpecting space, \"(\" or \"f\""},
    }, readProblem);
}

// Every term of the sentences has a least sort, its variables at their declared sorts, or the
// module is refused with the innermost term that has none; whatever the order of declarations.
TEST(OBJProblem, TermsWithoutALeastSortAreRefused) {
    const std::string diamond = "fmod M is sorts A B C D . subsorts D < A B < C . op d : -> D . ";
    check({
        {"mod R3B is sorts S T . op a : -> S . op b : -> T . op f : S -> S . rl f(b) => a . endm",
         "Error (TRS): Term f(b) has no compatible sort declaration"},
        {"mod R3B is sorts S T . op a : -> S . op b : -> T . op f : S -> S . rl a => f(b) . endm",
         "Error (TRS): Term f(b) has no compatible sort declaration"},
        {"fmod M is sorts S T . op a : -> S . op b : -> T . op f : S -> S . op g : S -> S . eq g(a) = g(f(b)) . endfm",
         "Error (TRS): Term f(b) has no compatible sort declaration"},
        // A constant of two sorts, neither below the other, in either order.
        {"mod M is sorts A B C . subsort A < C . subsort B < C . op a : -> A . op a : -> B . op f : C -> C . var X : A . "
         "rl f(X) => f(a) . endm",
         "Error (Terms): Term a has no least sort."},
        {"mod M is sorts A B C . subsort A < C . subsort B < C . op a : -> B . op a : -> A . op f : C -> C . var X : A . "
         "rl f(X) => f(a) . endm",
         "Error (Terms): Term a has no least sort."},
        {"mod M is sorts A B . op c : -> A . op c : -> B . op f : A -> A . rl f(c) => f(c) . endm",
         "Error (Terms): Term c has no least sort."},
        {"mod M is sorts A B . op c : -> B . op c : -> A . op f : A -> A . rl f(c) => f(c) . endm",
         "Error (Terms): Term c has no least sort."},
        // A diamond of overloaded operators, in either order.
        {diamond + "op f : A -> A . op f : B -> B . op g : C -> C . eq g(f(d)) = g(d) . endfm",
         "Error (Terms): Term f(d) has no least sort."},
        {diamond + "op f : B -> B . op f : A -> A . op g : C -> C . eq g(f(d)) = g(d) . endfm",
         "Error (Terms): Term f(d) has no least sort."},
        {diamond + "op f : A -> A . op f : B -> B . var X : D . op g : C -> C . eq g(f(X)) = g(X) . endfm",
         "Error (Terms): Term f(X) has no least sort."},
    }, readProblem);
}

// What the sorts of a module let the problem assume: where a rule raises the sort or an
// operator has no least sort for some arguments, the problem is read over kinds and denies NO;
// an extra variable that may hold an instance of a left side denies YES, and one that takes an
// instance of its own left side is a loop (the reading denies no NO then).
TEST(OBJProblem, SortsOfTheModuleDecideWhatTheProblemShows) {
    struct Row {
        std::string text;
        bool larger, smaller;
        std::string subsorts;  // The problem's subsort edges.
    };
    const std::string ab = "sorts A B . subsort A < B . op c : -> A . op d : -> B . op f : B -> B . ";
    const std::vector<Row> rows = {
        {"mod M is " + ab + "rl c => d . rl f(d) => f(c) . endm", true, false, "[]"},
        {"fmod M is " + ab + "eq c = d . eq f(d) = f(c) . endfm", true, false, "[]"},
        {"mod M is " + ab + "op h : A -> A . op g : B -> B . var X : A . rl h(X) => g(X) . rl f(g(X)) => f(h(X)) . endm", true,
         false, "[]"},
        // Sort-decreasing rules keep the subsorts.
        {"mod M is " + ab + "rl d => c . rl f(c) => f(d) . endm", false, false, "[(2,1)]"},
        {"mod M is " + ab + "var X : B . rl f(X) => X . endm", false, false, "[(2,1)]"},
        // One-sorted.
        {"fmod M is sort S . op a : -> S . op f : S -> S . var X : S . eq f(X) = f(a) . endfm", false, false, "[]"},
        // Preregular only over every argument sort: d has the sorts A and B below C.
        {"fmod M is sorts A B C D . subsorts D < A B < C . op d : -> D . op f : A -> A . op f : B -> B . op f : C -> C . "
         "var X : C . eq f(X) = X . endfm",
         true, false, "[]"},
        {"fmod M is sorts A B C D . subsorts D < A B < C . op d : -> D . op f : A -> A . op f : B -> B . op f : C -> C . "
         "op f : D -> D . var X : C . eq f(X) = X . endfm",
         false, false, "[(1,4),(2,4),(3,1),(3,2)]"},
        // Extra variables.
        {"mod EV1 is sorts A C K . op a : -> A . op f : A -> K . op g : C -> K . op h : K -> C . var X : A . var Y : C . "
         "rl f(X) => g(Y) . endm",
         false, true, "[]"},
        {"mod EV2 is sorts S T . subsort S < T . op a : -> S . op f : S -> S . op f : T -> T . op g : S -> T . var X : T . "
         "var Y : S . rl f(X) => g(Y) . endm",
         false, true, "[]"},
        {"mod M is sorts A C . op a : -> A . op c : -> C . op f : A -> A . op g : C -> A . var X : A . var Y : C . "
         "rl f(X) => g(Y) . endm",
         false, false, "[]"},
        {"mod M is sort S . op a : -> S . op f : S -> S . var X : S . var Y : S . rl f(X) => Y . endm", false, true, "[]"},
    };
    for (const Row& r : rows) {
        obj::LeftOut left;
        auto read = obj::parseOBJ(r.text, &left);
        ASSERT_EQ(read.index(), 1U) << r.text;
        EXPECT_EQ(left.largerRelation, r.larger) << r.text;
        EXPECT_EQ(left.smallerRelation, r.smaller) << r.text;
        std::string s = summary(std::get<1>(read));
        std::size_t at = s.find("subsorts ");
        EXPECT_EQ(s.substr(at + 9, s.find('\n', at) - at - 9), r.subsorts) << r.text;
    }
}

TEST(OBJProblem, DeepTermsAreReadWithoutOverflow) {
    const int depth = 20000;
    std::string term;
    for (int i = 0; i < depth; ++i) term += "s ";
    term += "0";
    std::string text = "fmod M is sort Nat . op 0 : -> Nat . op s_ : Nat -> Nat . op f : Nat -> Nat . eq f(" + term +
                       ") = " + term + " . endfm";
    auto r = obj::parseOBJ(text);
    ASSERT_EQ(r.index(), 1u) << std::get<0>(r).show();
    const auto& rules = std::get<MOSRewriting>(std::get<1>(r)).problem.R.ostrsprev.trsRules;
    ASSERT_EQ(rules.size(), 1u);
}

}  // namespace
