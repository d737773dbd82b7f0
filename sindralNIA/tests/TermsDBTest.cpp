// The term store: hash-consing, sorts, numbers, definitions, printing and backtracking.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>

#include "TermStore.hpp"
#include "sindral/Terms/HashTerms.hpp"
#include "sindral/Terms/TermsDB.hpp"
#include "support/Fatal.hpp"
#include "support/TempFile.hpp"

using namespace sindral;

namespace {

// Declares all three sorts whatever the logic. The logic still restricts their use: under QF_LIA a
// Real constant is refused, as the Declarations test shows.
struct Store : test::TermStore {
    explicit Store(int logicCode) : TermStore(logicCode, {sort::Bool, sort::Int, sort::Real}) {}
};

}  // namespace

// Codes count up from 1, which leaves 0 to mean that a string has none. Backtracking does not take
// codes back: x keeps 4 and the next new string gets 5.
TEST(String2IntCodifier, CodesInOrderAndStableAcrossBacktrack) {
    String2IntCodifier c;
    EXPECT_EQ(c.codify("true"), 1);
    EXPECT_EQ(c.codify("false"), 2);
    EXPECT_EQ(c.codify("not"), 3);
    EXPECT_EQ(c.codify("false"), 2);
    EXPECT_EQ(c.isCodified("nothing"), 0);
    EXPECT_EQ(c.lastCode(), 3);
    c.setBTPoint();
    EXPECT_EQ(c.codify("x"), 4);
    c.backtrack();
    EXPECT_EQ(c.isCodified("x"), 4);
    EXPECT_EQ(c.codify("y"), 5);
    EXPECT_EQ(c.codify(""), 6);
    EXPECT_EQ(String2IntCodifier::bucketOf(""), 5381);
    // Where char is signed these bytes are negative, and the bucket must still be a valid index.
    EXPECT_GE(String2IntCodifier::bucketOf("\xc2\xbf\xc2\xbf\xff"), 0);
}

// The shapes of a linearised benchmark: a few hundred constants, each compared with every number
// of a range, the comparisons negated and paired in clauses. Requests that differ only in a few
// low bits of their child ids must spread over the whole table: every term has a hash of its
// own, and looking up a term already there walks a chain about as long as the table's load.
TEST(HashTerms, SimilarRequestsSpreadOverTheTable) {
    struct Case { const char* shape; int constants, numbers; };
    constexpr Case cases[] = {
        {"equality of a constant and a number", 200, 200},
        {"equality of a number and a constant", 200, 200},
        {"clause of two equalities", 60, 60},
        {"sum of three", 40, 40},
    };
    // Operator codes stay clear of those used below: constants take 100 up to 299 at most, and
    // numbers start at 100000.
    enum { Eq = 10, Not = 11, Or = 12, Plus = 13 };
    for (const Case& c : cases) {
        HashTerms table;
        table.setBTPoint();
        std::uint32_t nextId = 1;
        std::vector<Term> all;
        // codify gives the offered id to a new term and returns the existing one otherwise. An id
        // equal to nextId therefore means that the term is new, and the counter has to move on
        // before the next request.
        auto get = [&](int code, std::vector<Term> children) {
            Term t = table.codify(code, children.data(), int(children.size()), nextId);
            if (t.id() == nextId) { ++nextId; all.push_back(t); }
            return t;
        };
        std::vector<Term> constants, numbers;
        // Constants and numbers are made in runs, so their ids are consecutive and the requests
        // below differ in few bits.
        for (int i = 0; i < c.constants; ++i) constants.push_back(get(100 + i, {}));
        for (int j = 0; j < c.numbers; ++j) numbers.push_back(get(100000 + j, {}));
        std::string_view shape = c.shape;
        for (int i = 0; i < c.constants; ++i)
            for (int j = 0; j < c.numbers; ++j) {
                Term a = constants[i], n = numbers[j];
                if (shape == "equality of a constant and a number") get(Eq, {a, n});
                else if (shape == "equality of a number and a constant") get(Eq, {n, a});
                else if (shape == "sum of three") get(Plus, {a, n, constants[(i + j) % c.constants]});
                else get(Or, {get(Not, {get(Eq, {a, n})}), get(Eq, {constants[j % c.constants], numbers[i]})});
            }
        // The set drops equal values, so its size falls short of the number of terms as soon as
        // two of them share a hash.
        std::set<std::uint64_t> hashes;
        for (Term t : all) hashes.insert(HashTerms::hashOf(t.node()->code, t.node()->children, t.node()->arity));
        EXPECT_EQ(hashes.size(), all.size()) << c.shape;
        // The counter keeps growing, so the cost of the lookups alone is the difference from this
        // point.
        std::uint64_t before = table.nodesCompared();
        for (Term t : all)
            ASSERT_EQ(table.codify(t.node()->code, t.node()->children, t.node()->arity, nextId), t) << c.shape;
        double perLookup = double(table.nodesCompared() - before) / double(all.size());
        double load = double(all.size()) / double(table.bucketCount());
        // With evenly spread chains, finding a term that is there takes about 1 + load / 2
        // comparisons, so the bound leaves room for ordinary variation but not for long chains.
        EXPECT_LE(perLookup, 1.0 + load) << c.shape << ": " << all.size() << " terms";
        table.backtrack();
    }
}

// A constant asked for again is found without a walk, and edits in place are seen as the walk
// would see them: a node no longer of the asked shape is passed over, the newest one that is
// wins, and a backtrack past the newest leaves the older ones to the walk.
TEST(HashTerms, ConstantsAskedAgainAndEditedInPlace) {
    enum { X = 100, Y = 101, F = 102 };
    struct Case { const char* edit; bool sameAfterEdit, sameAfterBacktrack; };
    // The flags say whether asking for X gives the first node again after the edit, and again
    // after the backtrack. Renamed back, the first node has the right shape once more, yet the
    // newer one wins until the backtrack removes it.
    constexpr Case cases[] = {
        {"none", true, true},
        {"renamed", false, false},
        {"given a child", false, false},
        {"renamed and renamed back", false, true},
    };
    for (const Case& c : cases) {
        HashTerms table;
        table.setBTPoint();
        std::uint32_t nextId = 1;
        auto get = [&](int code, std::vector<Term> children) {
            Term t = table.codify(code, children.data(), int(children.size()), nextId);
            if (t.id() == nextId) ++nextId;
            return t;
        };
        Term x = get(X, {}), y = get(Y, {});
        std::uint64_t before = table.nodesCompared();
        EXPECT_EQ(get(X, {}), x) << c.edit;
        EXPECT_EQ(get(Y, {}), y) << c.edit;
        // An unchanged count shows that both constants were found without comparing nodes along a
        // chain.
        EXPECT_EQ(table.nodesCompared(), before) << c.edit;
        std::string_view edit = c.edit;
        // Edits the node behind the table's back, without moving it to the chain of its new code.
        if (edit != "none" && edit != "given a child") x.node()->code = Y;
        // With a child the node is no longer the constant X, although its code still is.
        if (edit == "given a child") HashTerms::setChildren(x.node(), &y, 1);
        EXPECT_EQ(get(Y, {}), y) << c.edit;                     // Never the edited node.
        // Opened before the next request, so that a second node for X, if one is made, goes away
        // with the backtrack below while the first one stays.
        table.setBTPoint();
        Term again = get(X, {});
        EXPECT_EQ(again == x, c.sameAfterEdit) << c.edit;
        if (edit == "renamed and renamed back") x.node()->code = X;
        EXPECT_EQ(get(X, {}), again) << c.edit;                  // The newest one of the shape.
        EXPECT_EQ(get(F, {again}).node()->children[0], again) << c.edit;
        table.backtrack();
        Term last = get(X, {});
        EXPECT_EQ(last == x, c.sameAfterBacktrack) << c.edit;
        // When the first node no longer fits, the request after the backtrack made yet another
        // one, and asking once more must find that one.
        if (!c.sameAfterBacktrack) {
            EXPECT_EQ(get(X, {}), last) << c.edit;
        }
        table.backtrack();
    }
}

// Operators without arguments give their neutral element: true for and, false for or, 0 for a sum
// and 1 for a product. A conjunction of one term is that term, and "-" with one argument is the
// unary minus.
TEST(TermsDB, ShortcutsAndHashConsing) {
    Store s(logic::QF_LIA);
    TermsDB& db = s.db;
    Term x = s.var("x", sort::Int), y = s.var("y", sort::Int), p = s.var("p", sort::Bool);
    EXPECT_EQ(db.addTerm(sym::And, std::vector<Term>{p}), p);
    EXPECT_EQ(db.addTerm(sym::And, std::vector<Term>{}), db.addTrue());
    EXPECT_EQ(db.addTerm(sym::Or, std::vector<Term>{}), db.addFalse());
    EXPECT_EQ(db.addPlus(std::vector<Term>{}), db.addTerm("0"));
    EXPECT_EQ(db.addTerm(sym::Times, std::vector<Term>{}), db.addTerm("1"));
    EXPECT_EQ(db.addTerm("-", std::vector<Term>{x}), db.addMinus(x));
    // Both operands exist already, so the first sum adds exactly one id and the repeated request
    // none. The order of the operands counts: y + x is a different term from x + y.
    std::uint32_t before = db.lastId();
    Term xy = db.addPlus(x, y);
    EXPECT_EQ(db.addPlus(x, y), xy);
    EXPECT_EQ(db.lastId(), before + 1);
    EXPECT_NE(db.addPlus(y, x), xy);
    EXPECT_EQ(db.sortOfTerm(xy), sort::Int);
}

// Under QF_NIRA a sum with a real operand is real, and a division is real even for two integers.
// Under QF_LIA the same division stays an integer, so the sort of a term depends on the logic as
// well as on its arguments.
TEST(TermsDB, SortsByLogic) {
    Store mixed(logic::QF_NIRA);
    Term i = mixed.var("i", sort::Int), r = mixed.var("r", sort::Real);
    EXPECT_EQ(mixed.db.sortOfTerm(mixed.db.addPlus(i, r)), sort::Real);
    EXPECT_EQ(mixed.db.sortOfTerm(mixed.db.addPlus(i, i)), sort::Int);
    EXPECT_EQ(mixed.db.sortOfTerm(mixed.db.addDiv(i, i)), sort::Real);
    EXPECT_EQ(mixed.db.sortOfTerm(mixed.db.addEq(i, r)), sort::Bool);
    // A choice between an integer and a real is real, whichever branch is real (an integer sort
    // made x > (ite p 2 -1.5) unsatisfiable with 2 > x for integer x).
    Term p = mixed.var("p", sort::Bool);
    EXPECT_EQ(mixed.db.sortOfTerm(mixed.db.addIteTerm(p, i, r)), sort::Real);
    EXPECT_EQ(mixed.db.sortOfTerm(mixed.db.addIteTerm(p, r, i)), sort::Real);
    EXPECT_EQ(mixed.db.sortOfTerm(mixed.db.addIteTerm(p, i, i)), sort::Int);
    Store lia(logic::QF_LIA);
    Term a = lia.var("a", sort::Int);
    EXPECT_EQ(lia.db.sortOfTerm(lia.db.addDiv(a, a)), sort::Int);
    Store lra(logic::QF_LRA);
    EXPECT_EQ(lra.db.sortOfTerm(lra.db.addTerm("1.5")), sort::Real);
}

TEST(TermsDB, SortErrorsEndTheRunWithTheirMessage) {
    Store s(logic::QF_LIA);
    std::ostringstream out;
    // Redirects the message so that its text can be compared.
    s.db.setMessageStream(out);
    Term p = s.var("p", sort::Bool), q = s.var("q", sort::Bool);
    // A sort error arrives as a thrown RunEnd carrying the exit code, which lets the test go on.
    // FAIL covers the case where nothing is thrown.
    try {
        s.db.addEq(p, q);
        FAIL() << "equality of formulas accepted";
    } catch (const support::RunEnd& e) {
        EXPECT_EQ(e.exitCode, 1);
    }
    // The ids are taken from the terms, because their numbers depend on how many terms the store
    // made before.
    EXPECT_EQ(out.str(), "Problem with sorts with application of =\nArguments are:\n"
                         "p(" + std::to_string(p.id()) + ")  [sort:Bool]\nq(" + std::to_string(q.id()) + ")  [sort:Bool]\n");
    // A decimal is a real number and has no place in an integer logic.
    EXPECT_THROW(s.db.addTerm("1.5"), support::RunEnd);
}

TEST(TermsDB, Declarations) {
    Store s(logic::QF_LIA);
    TermsDB& db = s.db;
    int u = db.createSort("S");
    db.declareSort(u);
    EXPECT_FALSE(db.declareConstant("c", u));
    // The first declaration of a name succeeds, and a second one is refused even with the same
    // signature. Operators, numerals and sorts outside the logic are refused as well.
    EXPECT_TRUE(db.declareFunction("f", {u}, sort::Int));
    EXPECT_FALSE(db.declareFunction("f", {u}, sort::Int));
    EXPECT_FALSE(db.declareConstant("+", sort::Int));
    EXPECT_FALSE(db.declareConstant("5", sort::Int));
    EXPECT_FALSE(db.declareConstant("r", sort::Real));
    // Reserved internal operators never take a user's name: X is an ordinary Int constant.
    Term x = s.var("X", sort::Int);
    EXPECT_EQ(db.sortOfTerm(x), sort::Int);
    EXPECT_FALSE(db.isAtom(x));
    // A Bool constant is an atom, unlike the Int constant above, so the sort decides and not the
    // spelling.
    Term b = s.var("U", sort::Bool);
    EXPECT_TRUE(db.isAtom(b));
    // Two calls give different names even though nothing is declared in between. The next number
    // would be k3, but that has just been declared, so the third call moves on to k4.
    std::string f1 = db.getFreshFunctionSymbol("k"), f2 = db.getFreshFunctionSymbol("k");
    EXPECT_NE(f1, f2);
    db.declareConstant("k3", sort::Int);
    EXPECT_EQ(db.getFreshFunctionSymbol("k"), "k4");
}

TEST(TermsDB, Numbers) {
    Store s(logic::QF_NIRA);
    TermsDB& db = s.db;
    // The number may come as an int, as text with "-" or "~", or as an Integer; the result is one
    // shared term, the unary minus applied to 5.
    Term m5 = db.addNum(-5);
    EXPECT_EQ(db.addNum("-5"), m5);
    EXPECT_EQ(db.addNum("~5"), m5);
    EXPECT_EQ(db.addNum(LA::Integer(-5)), m5);
    EXPECT_EQ(db.term2string(m5), "( ~ 5 )");
    Term q = db.addNum(LA::Rational(LA::Integer(-3), LA::Integer(4)));
    EXPECT_EQ(db.addNum(mpq_class(-3, 4)), q);
    EXPECT_EQ(db.term2SMTLIB2string(q), "( / ( - 3 ) 4 )");
    EXPECT_EQ(db.addNum(mpq_class(0)), db.addTerm("0"));
    // The magnitude 2147483648 does not fit into 32 signed bits, so negating the int before
    // writing its digits would overflow.
    EXPECT_EQ(db.addNum(INT32_MIN), db.addMinus(db.addTerm("2147483648")));

    struct Case { Term t; const char* value; };
    Term sum = db.addPlus(std::vector<Term>{db.addNum(1), db.addDiv(db.addNum(1), db.addNum(2)), db.addNum(-3)});
    // The first sum is 1 + 1/2 - 3 = -3/2. The product 3 * 2147483647 = 6442450941 exceeds 32
    // bits, and the 20-digit numeral exceeds a signed 64-bit integer, so parsing has to use exact
    // arithmetic of arbitrary size.
    const Case cases[] = {
        {sum, "-3/2"},
        {db.addTerm("12345678901234567890"), "12345678901234567890"},
        {db.addTerm("1.5"), "3/2"},
        {db.addTerm("0.25"), "1/4"},
        {db.addTerm("5."), "5"},
        {db.addTimes(db.addNum(3), db.addTerm("2147483647")), "6442450941"},
    };
    for (const auto& c : cases) {
        LA::Rational r;
        ASSERT_TRUE(LA::parse_number(db, c.t, r)) << db.term2string(c.t);
        EXPECT_EQ(r.get_mpq(), mpq_class(c.value)) << db.term2string(c.t);
    }
    LA::Rational r;
    // A variable has no value and a division by zero gives none, so both are reported as failures
    // instead of yielding a number.
    EXPECT_FALSE(LA::parse_number(db, s.var("v", sort::Int), r));
    EXPECT_FALSE(LA::parse_number(db, db.addDiv(db.addNum(1), db.addNum(0)), r));
}

// A model's number is printed as the term of it would be (its digits, negated, over its
// denominator), with no term made: the digits of a term stay in the store as a name.
TEST(TermsDB, NumbersPrintAsTheirTermsWithNoNameMade) {
    Store s(logic::QF_NIRA);
    TermsDB& db = s.db;
    // The reference term: the digits of the absolute numerator, a minus around them if the number
    // is negative, and a division if the denominator is not 1. For -22/7 that is the minus of 22,
    // divided by 7.
    auto termOf = [&](const mpq_class& q) {
        Term n = db.addNum(mpz_class(abs(q.get_num())).get_str(10));
        if (sgn(q) < 0) n = db.addMinus(n);
        return q.get_den() != 1 ? db.addDiv(n, db.addNum(q.get_den().get_str(10))) : n;
    };
    const char* const values[] = {"0", "7", "-5", "1/3", "-22/7", "300000000000000000000001/3",
                                  "-123456789012345678901234567890"};
    for (const char* v : values) {
        const mpq_class q(v);
        EXPECT_EQ(db.number2SMTLIB2string(q), db.term2SMTLIB2string(termOf(q))) << v;
    }
    EXPECT_EQ(db.number2SMTLIB2string(mpq_class("-22/7")), "( / ( - 22 ) 7 )");
    // These digits differ from those of the values above, which termOf has already entered as
    // names; otherwise the last check could not tell whether the printing made one.
    const std::string digits = "98765432109876543210987654321";
    EXPECT_EQ(db.number2SMTLIB2string(mpq_class("-" + digits)), "( - " + digits + " )");
    EXPECT_EQ(db.isCodified(digits), 0);
}

TEST(TermsDB, DefinitionsExpandWithPlaceholders) {
    Store s(logic::QF_LIA);
    TermsDB& db = s.db;
    Term x = s.var("x", sort::Int), y = s.var("y", sort::Int);
    // The placeholders are never declared, so the sort checks are off while the body is built and
    // on again before it is used.
    db.setTypeCheckOff();
    Term p0 = db.addTerm(placeholderName(0)), p1 = db.addTerm(placeholderName(1));
    Term body = db.addMinus(p0, p1);
    db.setTypeCheckOn();
    ASSERT_TRUE(db.defineFunction("f", 2, body));
    // A name can be defined once, and a declared constant such as x cannot be defined at all.
    EXPECT_FALSE(db.defineFunction("f", 2, body));
    EXPECT_FALSE(db.defineFunction("x", 0, body));
    // Simultaneous: f(y, x) is y - x, not x - x.
    EXPECT_EQ(db.addTerm("f", y, x), db.addMinus(y, x));
    // A definition without parameters is expanded as soon as its name is used as a term. Once
    // undefined, the name is unknown again and using it ends the run.
    ASSERT_TRUE(db.defineFunction("z", 0, db.addPlus(x, y)));
    EXPECT_EQ(db.addTerm("z"), db.addPlus(x, y));
    EXPECT_TRUE(db.undefineFunction("z"));
    EXPECT_THROW(db.addTerm("z"), support::RunEnd);
}

TEST(TermsDB, PrintingAndQuoting) {
    struct Case { const char* name; const char* printed; };
    // Numerals, decimals and operator symbols print bare. A name that starts with a digit without
    // being a number, one with a blank and the empty name are put between bars, so that they read
    // back as one symbol.
    const Case cases[] = {{"x1", "x1"}, {"+", "+"}, {"<=", "<="}, {"5", "5"}, {"1.5", "1.5"},
                          {"1x", "|1x|"}, {"a b", "|a b|"}, {"", "||"}};
    for (const auto& c : cases) EXPECT_EQ(TermsDB::string2SMTLIB2(c.name), c.printed);
    Store s(logic::QF_LIA);
    TermsDB& db = s.db;
    Term x = s.var("x", sort::Int), y = s.var("y", sort::Int);
    Term p = s.var("p", sort::Bool), q = s.var("q", sort::Bool);
    EXPECT_EQ(db.term2string(db.addNum(7)), "7");
    EXPECT_EQ(db.term2string(db.addPlus(x, db.addTimes(db.addNum(2), y))), "( + x ( * 2 y ) )");
    EXPECT_EQ(db.term2SMTLIB2string(db.addImplies(p, q)), "( => p q )");
    EXPECT_EQ(db.term2SMTLIB2string(db.addIff(p, q)), "( = p q )");
    EXPECT_EQ(db.term2string(db.addForAll({{x, sort::Int}, {y, sort::Int}}, db.addGe(x, y))),
              "( forall ( (x Int) (y Int) ) ( >= x y ) )");
}

// A script's symbol spelt like a number or like one of the store's own operators is a name of its
// own, printed as written; built-in symbols take no definition, and a fresh name skips the names
// defined.
TEST(TermsDB, ScriptSymbolsSpeltLikeTheStoresOwn) {
    // hidden says whether userSymbol changes the name to keep it apart from the store's own.
    // writtenSymbol gives back the script's spelling in either case. "00" shows that quoting is a
    // separate matter: it prints between bars but is not changed.
    struct Case { const char* text; bool hidden; const char* printed; };
    const Case cases[] = {{"3", true, "|3|"}, {"0", true, "|0|"}, {"1.5", true, "|1.5|"}, {"5.", true, "|5.|"},
                          {"~", true, "~"}, {"implies", true, "implies"}, {"iff", true, "iff"},
                          {"if_then_else", true, "if_then_else"}, {"00", false, "|00|"}, {"x", false, "x"},
                          {"+", false, "+"}, {"and", false, "and"}, {"a b", false, "|a b|"}};
    for (const Case& c : cases) {
        std::string name = userSymbol(c.text);
        EXPECT_EQ(name != c.text, c.hidden) << c.text;
        EXPECT_EQ(writtenSymbol(name), c.text) << c.text;
        EXPECT_EQ(TermsDB::string2SMTLIB2(name), c.printed) << c.text;
    }
    Store s(logic::QF_LIA);
    TermsDB& db = s.db;
    Term three = s.var(userSymbol("3"), sort::Int), tilde = s.var(userSymbol("~"), sort::Int);
    EXPECT_NE(three, db.addNum(3));
    // The script's symbol ~ keeps its spelling in both forms, while the store's minus prints as
    // "-" for SMT-LIB 2 and as "~" otherwise.
    EXPECT_EQ(db.term2SMTLIB2string(db.addPlus(three, db.addMinus(tilde))), "( + |3| ( - ~ ) )");
    EXPECT_EQ(db.term2string(db.addPlus(three, db.addMinus(tilde))), "( + |3| ( ~ ~ ) )");
    for (const char* builtIn : {"true", "not", "implies", "iff", "if_then_else", "+", "~", "/"})
        EXPECT_FALSE(db.defineFunction(builtIn, 0, db.addNum(1))) << builtIn;
    EXPECT_EQ(db.term2string(db.addMinus(db.addNum(1))), "( ~ 1 )");
    // A defined name counts as taken just as a declared one does, so the fresh name skips k1.
    EXPECT_TRUE(db.defineFunction("k1", 0, db.addNum(5)));
    EXPECT_EQ(db.getFreshFunctionSymbol("k"), "k2");
}

// The printing up to a number of characters gives the whole text where it fits, else nothing,
// and stops there: a sum used twice at each of 40 levels has a text of some 2^42 characters.
TEST(TermsDB, PrintingUpToALimit) {
    Store s(logic::QF_LIA);
    TermsDB& db = s.db;
    Term x = s.var("x", sort::Int);
    Term sum = db.addPlus(x, x);                                        // "( + x x )": 9 characters.
    Term shared = sum;
    // Each pass adds a single node that refers twice to the one before, so the text doubles while
    // the term stays tiny. Printing it first and measuring afterwards would not finish.
    for (int i = 0; i < 40; ++i) shared = db.addPlus(shared, shared);
    const TermsDB::WrittenForms none;
    struct Case { Term t; std::size_t limit; const char* printed; };
    // The limit is inclusive: 9 characters fit a limit of 9 but not one of 8. A text that is too
    // long gives an empty result, not a shortened text.
    const Case cases[] = {{sum, 9, "( + x x )"}, {sum, 100, "( + x x )"}, {sum, 8, nullptr}, {sum, 0, nullptr},
                          {x, 1, "x"}, {x, 0, nullptr}, {shared, 1000000, nullptr}};
    for (const Case& c : cases) {
        std::optional<std::string> text = db.term2SMTLIB2stringUpTo(c.t, none, c.limit);
        EXPECT_EQ(text.has_value(), c.printed != nullptr) << c.limit;
        if (text && c.printed) {
            EXPECT_EQ(*text, c.printed) << c.limit;
        }
    }
}

// The printing with lets names each part referred to twice, once and before its first use; a
// symbol or a number stays in place, and so does a part that holds a variable of a forall. The
// names keep apart from those of the term.
TEST(TermsDB, PrintingWithLets) {
    Store s(logic::QF_LIA);
    TermsDB& db = s.db;
    // A constant spelt like the first name the printing would choose, which forces another name in
    // the case that contains it. The other cases still use ?v1, since names have to differ just
    // from those in the term printed.
    Term x = s.var("x", sort::Int), y = s.var("y", sort::Int), v1 = s.var("?v1", sort::Int);
    Term xx = db.addPlus(x, x), hundred = db.addNum(100);
    Term twice = db.addPlus(xx, xx);
    Term byV1 = db.addTimes(v1, y);
    Term yy = db.addPlus(y, y);
    struct Case { const char* name; Term t; const char* printed; };
    // In "two levels", x + x is referred to twice and gets a name, while the sum of the two is
    // referred to once and stays in place. Under the forall, y + y holds the bound y and is
    // written out twice, whereas the part over x alone is named outside.
    const Case cases[] = {
        {"a symbol", x, "x"},
        {"nothing shared", db.addPlus(x, y), "( + x y )"},
        {"a symbol twice", xx, "( + x x )"},
        {"two levels", db.addLe(twice, hundred), "( let ( ( ?v1 ( + x x ) ) ) ( <= ( + ?v1 ?v1 ) 100 ) )"},
        {"a part under a part named", db.addLe(db.addPlus(twice, twice), db.addPlus(xx, hundred)),
         "( let ( ( ?v1 ( + x x ) ) ) ( let ( ( ?v2 ( + ?v1 ?v1 ) ) ) ( <= ( + ?v2 ?v2 ) ( + ?v1 100 ) ) ) )"},
        {"a name taken", db.addPlus(byV1, byV1), "( let ( ( ?vv1 ( * ?v1 y ) ) ) ( + ?vv1 ?vv1 ) )"},
        {"under a forall", db.addForAll({{y, sort::Int}}, db.addAnd(db.addGe(yy, twice), db.addLe(yy, twice))),
         "( let ( ( ?v1 ( + x x ) ) ) ( let ( ( ?v2 ( + ?v1 ?v1 ) ) ) "
         "( forall ( (y Int) ) ( and ( >= ( + y y ) ?v2 ) ( <= ( + y y ) ?v2 ) ) ) ) )"},
    };
    for (const Case& c : cases) EXPECT_EQ(db.term2SMTLIB2stringWithLets(c.t), c.printed) << c.name;
    // 41 levels, of which 40 are named.
    Term deep = xx;
    for (int i = 0; i < 40; ++i) deep = db.addPlus(deep, deep);
    std::string tail = "( + ?v40 ?v40 )";
    // Each let opens one parenthesis that closes at the very end, so 40 names leave 40 closing
    // ones after the body.
    for (int i = 0; i < 40; ++i) tail += " )";
    const std::string text = db.term2SMTLIB2stringWithLets(deep);
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    const std::string head = "( let ( ( ?v1 ( + x x ) ) ) ( let ( ( ?v2 ( + ?v1 ?v1 ) ) ) ";
    EXPECT_EQ(text.substr(0, head.size()), head);
}

// The sum is nested 200000 levels deep, so a function that called itself once per level could
// exhaust the call stack. Printing, both ways of copying, substitution and parsing are tried on
// it.
TEST(TermsDB, DeepTermsNeedNoDeepStack) {
    Store s(logic::QF_LIA);
    TermsDB& db = s.db;
    Term x = s.var("x", sort::Int);
    Term t = x;
    for (int i = 0; i < 200000; ++i) t = db.addPlus(t, db.addNum(1));
    // A level adds "( + " before and " 1 )" after, eight characters in all; the one left over is
    // the x.
    EXPECT_EQ(db.term2string(t).size(), 200000 * 8 + 1);
    // Copying through the hash table finds the existing nodes and returns the same term; the copy
    // without it has to be a new one.
    EXPECT_EQ(db.buildCopyOfTerm(t), t);
    Term copy = db.buildCopyWithoutHash(t);
    EXPECT_NE(copy, t);
    // With x replaced by 0 the term adds up 200000 ones, which shows that the substitution reached
    // the innermost level.
    std::map<Term, Term> sub{{x, db.addNum(0)}};
    LA::Rational r;
    ASSERT_TRUE(LA::parse_number(db, db.applyTermSubstitution(t, sub), r));
    EXPECT_EQ(r, LA::Rational(200000));
}

TEST(TermsDB, BacktrackRestoresIdsAndDeclarations) {
    Store s(logic::QF_LIA);
    TermsDB& db = s.db;
    Term x = s.var("x", sort::Int);
    db.string2code("late");                                              // A code but no signature yet,
    db.declareConstant("other", sort::Int);                              // below the signature table's size.
    std::uint32_t last = db.lastId();
    db.setBTPoint();
    db.declareConstant("late", sort::Int);
    db.declareConstant("fresh", sort::Int);
    Term t = db.addPlus(x, db.addTerm("fresh"));
    std::uint32_t tid = t.id();
    db.backtrack();
    EXPECT_EQ(db.lastId(), last);
    EXPECT_FALSE(db.hasSignature(db.string2code("late")));               // Had a code before: still undone.
    EXPECT_FALSE(db.hasSignature(db.string2code("fresh")));
    db.declareConstant("fresh", sort::Int);
    // The sum gets the same id as before the backtrack: ids given after the point are released and
    // handed out again in the same order.
    EXPECT_EQ(db.addPlus(x, db.addTerm("fresh")).id(), tid);
}

// Random declare / build / push / pop sequences against a plain model of what must be there.
TEST(TermsDB, RandomBacktrackingAgreesWithAModel) {
    std::mt19937 rng(7);
    Store s(logic::QF_LIA);
    TermsDB& db = s.db;
    // One open backtrack level: the names declared in it, the sums first built in it with their
    // ids, and the last id in use when it was opened.
    struct Level { std::set<std::string> declared; std::map<std::string, std::uint32_t> built; std::uint32_t lastId; };
    std::vector<Level> model{{{}, {}, db.lastId()}};
    int counter = 0;
    for (int step = 0; step < 4000; ++step) {
        // Values 0 to 2 declare, 3 to 5 build, 6 and 7 open a level, and 8 and 9 close one. The
        // bottom level is never closed; a step that would do so changes nothing.
        int op = int(rng() % 10);
        Level& top = model.back();
        if (op < 3) {
            // The counter does not go back with a backtrack, so a name is declared once in the
            // whole run and must stay undeclared after its level is closed.
            std::string name = "v" + std::to_string(counter++);
            ASSERT_TRUE(db.declareConstant(name, sort::Int));
            top.declared.insert(name);
        } else if (op < 6) {
            std::vector<std::string> names;
            for (const auto& l : model) names.insert(names.end(), l.declared.begin(), l.declared.end());
            if (names.size() < 2) continue;
            std::string a = names[rng() % names.size()], b = names[rng() % names.size()];
            Term t = db.addPlus(db.addTerm(a), db.addTerm(b));
            // Keeps the order of the operands, as a + b and b + a are different terms.
            std::string key = a + "+" + b;
            bool found = false;
            for (const auto& l : model) {
                auto it = l.built.find(key);
                if (it != l.built.end()) { EXPECT_EQ(t.id(), it->second) << key; found = true; }
            }
            // A sum not found in an open level belongs to the newest one and disappears with it.
            // Built again later, it may get a different id, which is why ids are looked up in open
            // levels alone.
            if (!found) top.built[key] = t.id();
        } else if (op < 8) {
            db.setBTPoint();
            // Records the last id at the moment of opening, the value a later backtrack must
            // restore. The reference top is not used after this, since push_back may move the
            // levels.
            model.push_back({{}, {}, db.lastId()});
        } else if (model.size() > 1) {
            db.backtrack();
            // Read before the level is popped, as is its list of names. Their codes outlast the
            // backtrack, so what has to be gone is the signature.
            std::uint32_t expected = model.back().lastId;
            for (const auto& name : model.back().declared) EXPECT_FALSE(db.hasSignature(db.string2code(name))) << name;
            model.pop_back();
            ASSERT_EQ(db.lastId(), expected);
        }
        // Runs after each completed step and so catches a backtrack that takes away declarations
        // of levels still open.
        for (const auto& l : model)
            for (const auto& name : l.declared) ASSERT_TRUE(db.hasSignature(db.isCodified(name))) << name;
    }
}

TEST(TermsDB, WritesWeightedFormulasAsAScript) {
    Store s(logic::EA_NIA);
    TermsDB& db = s.db;
    Term x = s.var("x", sort::Int), y = s.var("y", sort::Int), odd = s.var("1x", sort::Int);
    // Weight 0 makes a hard assertion and the weight 3 a soft one with that weight.
    std::vector<WeightedFormula> formulas{{db.addGe(x, db.addMinus(y)), 0}, {db.addLt(odd, db.addNum(2)), 3}};
    support::TempDir dir("sindral-writer");
    db.writeWeightedFormulaToSMTLIB2File(formulas, dir.file("script.smt2"), "", "", "");
    // The name 1x is not a plain symbol, so the script calls it new1; the second file, with .tt
    // appended to the script's name, maps the new name back to the old.
    const std::string script = dir.read("script.smt2"), table = dir.read("script.smt2.tt");
    EXPECT_EQ(script, "(set-logic EA_NIA)\n(set-info :source ||)\n(set-info :smt-lib-version 2.0)\n"
                      "(declare-fun x () Int)\n(declare-fun y () Int)\n(declare-fun new1 () Int)\n"
                      "(assert ( >= x ( - y ) ))\n(assert-soft (! ( < new1 2 ) :weight 3) )\n(check-sat)\n(exit)\n");
    EXPECT_EQ(table, "#new1#  -->  #1x#\n");
}

TEST(TermsDB, WritesAnSMTLIB1Benchmark) {
    Store s(logic::QF_LIA);
    TermsDB& db = s.db;
    Term x = s.var("x", sort::Int), p = s.var("p", sort::Bool);
    support::TempDir dir("sindral-writer");
    // The format declares the Int constant x among the functions and the Bool constant p among the
    // predicates, and it writes the unary minus as "~".
    db.writeFormulaToSMTLIBFile(1, db.addAnd(p, db.addGt(db.addMinus(x), db.addNum(2))), dir.file("benchmark.smt"), "b", "made",
                                "sat");
    EXPECT_EQ(dir.read("benchmark.smt"), "(benchmark b\n:source {made}\n:status sat\n:logic QF_LIA\n:extrafuns ((x Int))\n"
                          ":extrapreds ((p))\n:formula ( and p ( > ( ~ x ) 2 ) )\n)\n");
}
