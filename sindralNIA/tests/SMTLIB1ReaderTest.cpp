// The SMT-LIB 1 reader: benchmarks read into the term store, with the messages they give.

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "sindral/SMTLIB/Parser.hpp"
#include "support/Fatal.hpp"

using namespace sindral;

namespace {

// Runs the SMT-LIB 1 reader once, in its constructor, and keeps what the tests compare. The store
// is a member beside the formulas because terms can only be printed or inspected through the store
// that built them.
struct Read {
    TermsDB db;
    std::vector<Term> formulas;
    InfoSMTLIB info;
    std::string out;
    // Stays -1 when the reader ends by throwing, so a thrown end can't be taken for one of the
    // returned results: 0 for a benchmark read to its end, 1 after a syntax error, 2 after a
    // lexical error.
    int result = -1;
    int exitCode = 0;                                       // 0: no support::RunEnd.

    explicit Read(const std::string& text) {
        std::istringstream in(text);
        std::ostringstream o;
        // The store writes its messages to the same stream as the reader, so the captured text
        // holds both in the order in which they came.
        db.setMessageStream(o);
        try {
            result = smtlib1_parse(in, o, db, formulas, info);
        } catch (const support::RunEnd& x) {
            exitCode = x.exitCode;
        }
        // Taken after the catch, so that messages written before a RunEnd are kept too; the
        // unsupported logic test compares such a text.
        out = o.str();
    }
    // One line per formula in reading order; an empty string means that no formula was stored.
    std::string printed() const {
        std::string s;
        for (Term f : formulas) s += db.term2string(f) + "\n";
        return s;
    }
};

// This prefix is 86 characters long, and the columns expected in WordsAreReadWhole count from it.
// Changing a declaration here shifts those columns. It leaves the benchmark open, so a test adds
// its body and the closing parenthesis.
const std::string header = "(benchmark b :logic QF_LIA :extrafuns ((x Int) (y Int) (f Int Int)) :extrapreds ((p)) ";

}  // namespace

TEST(SMTLIB1Reader, FormulasAsBuilt) {
    struct Case { const char* name; std::string body, printed; };
    // Comparisons with several operands become a conjunction of neighbouring pairs, so (< A B x)
    // gives A < B and B < x with B written twice. Products and differences nest to the left, as in
    // ( ( 2 * 3 ) * x ), while a sum keeps all its operands. Unary minus prints as ~. Repeated
    // operands are not merged: (and $p $p) keeps both.
    const Case cases[] = {
        {"let", ":formula (let (?x (+ x 1)) (= ?x ?x))", "( = ( + x 1 ) ( + x 1 ) )\n"},
        {"flet keeps both operands", ":formula (flet ($p (> x 0)) (and $p $p))", "( and ( > x 0 ) ( > x 0 ) )\n"},
        {"connectives in any case", ":formula (AND p (Not p)) :formula (implies p (iff p p))",
         "( and p ( not p ) )\n( implies p ( iff p p ) )\n"},
        {"unary minus and ite", ":formula (< (- x) (ite p x (f y)))", "( < ( ~ x ) ( ite p x ( f y ) ) )\n"},
        {"rationals and sums", ":formula (<= (+ x 1.5 y) 2)", "( <= ( + x 1.5 y ) 2 )\n"},
        {"n-ary operators are binarised", ":formula (< (* 2 3 x) (- y 1 2) x)",
         "( and ( < ( * ( * 2 3 ) x ) ( - ( - y 1 ) 2 ) ) ( < ( - ( - y 1 ) 2 ) x ) )\n"},
        {"annotated atoms", ":formula (p :note {a}) :formula (> x 0 :note)", "p\n( > x 0 )\n"},
        {"inner binding hides the outer one only inside",
         ":formula (let (?v 1) (and (let (?v 2) (> x ?v)) (> y ?v)))", "( and ( > x 2 ) ( > y 1 ) )\n"},
    };
    for (const auto& c : cases) {
        Read r(header + c.body + ")");
        EXPECT_EQ(r.result, 0) << c.name << r.out;
        EXPECT_EQ(r.printed(), c.printed) << c.name;
        EXPECT_FALSE(r.info.incomplete) << c.name;
    }
}

TEST(SMTLIB1Reader, DeclarationsLogicAndRecord) {
    // The text declares a Real constant and adds it to an Int under :logic QF_LIA, and the store
    // is expected to end in QF_NIRA. The names 1 and Distinct check that a numeral and a word
    // close to an operator can be declared.
    Read r("(benchmark bench :source {made by hand} :status unsat :difficulty { 3 } :category {industrial}"
           " :notes \"a note\" :logic QF_LIA :extrasorts (S) :extrafuns ((f Int Int) (c Int) (i Int) (r Real) (s S) (1 Int))"
           " :extrapreds ((q Int) (Distinct Int Int)) :assumption (and (q c) (> (+ i r) 0) :weight {3})"
           " :formula (Distinct c c :weight {5}) :mine {v})");
    EXPECT_EQ(r.result, 0) << r.out;
    EXPECT_EQ(r.out, "Wrong declaration of function s\n");           // No constants of uninterpreted sorts.
    EXPECT_EQ(r.db.getLogic(), logic::QF_NIRA);
    EXPECT_EQ(r.info.name, "bench");
    EXPECT_EQ(r.info.status, 0);
    EXPECT_EQ(r.info.difficulty, 3);
    EXPECT_EQ(r.info.category, 1);
    EXPECT_EQ(r.info.source, "{made by hand}");
    // Source, status, difficulty and category have fields of their own; other annotations of the
    // benchmark land here in reading order, with their quotes or braces kept.
    std::vector<std::pair<std::string, std::string>> attributes{{"notes", "\"a note\""}, {"mine", "{v}"}};
    EXPECT_EQ(r.info.attributes, attributes);
    // Functions come first and predicates after them, as declared. The refused s is listed as
    // well, but the sort S is not.
    std::vector<std::string> names{"f", "c", "i", "r", "s", "1", "q", "Distinct"};
    EXPECT_EQ(r.info.declaredNames, names);
    ASSERT_EQ(r.formulas.size(), 2u);
    // Formula 0 is the assumption (and (q c) (> (+ i r) 0)). Its child 1 is the comparison, whose
    // child 0 is the sum of an Int and a Real, which must have sort Real.
    EXPECT_EQ(r.db.sortOfTerm(r.db.ithChild(r.db.ithChild(r.formulas[0], 1), 0)), sort::Real);
    EXPECT_EQ(r.db.numberAttributes(r.formulas[0]), 1);
    // The weight is stored without its braces, unlike the values in info.
    EXPECT_EQ(r.db.ithAttribute(r.formulas[0], 0)->value->text, "3");
    EXPECT_EQ(r.db.numberAttributes(r.formulas[1]), 0);           // Weights of formulas are dropped.
}

// Each formula comes with its own weight: a term is shared by every formula written the same, so
// a weighted assumption must not lend its weight to a hard assumption or formula of that text, nor
// take the weight of another weighted assumption of that text.
TEST(SMTLIB1Reader, WeightsBelongToTheirFormula) {
    std::istringstream in(header + ":assumption (> x 0 :weight {4}) :assumption (> x 0) :formula (> x 0)"
                                   " :assumption (> x 0 :weight {1}) :formula (> x 0 :weight {5}))");
    std::ostringstream o;
    TermsDB db;
    db.setMessageStream(o);
    // A vector of WeightedFormula, in place of plain terms, makes the reader return each formula
    // paired with its weight.
    std::vector<WeightedFormula> formulas;
    InfoSMTLIB info;
    EXPECT_EQ(smtlib1_parse(in, o, db, formulas, info), 0) << o.str();
    ASSERT_EQ(formulas.size(), 5u);
    std::vector<int> weights;
    for (const WeightedFormula& f : formulas) {
        EXPECT_EQ(f.first, formulas[0].first);                    // One term for all five.
        weights.push_back(f.second);
    }
    // Weight 0 marks a hard entry. In reading order: assumption with 4, plain assumption, plain
    // formula, assumption with 1, and a formula whose weight 5 is dropped and so gives 0.
    EXPECT_EQ(weights, (std::vector<int>{4, 0, 0, 1, 0}));
}

// The difficulty reads like a number of the command line: the leading digits after blanks and a
// sign, 0 without digits, saturated to the int range with the magnitude saturated before the sign.
TEST(SMTLIB1Reader, DifficultyAsANumber) {
    struct Case { std::string value; int difficulty; };
    // {0x10} stops at the x and gives 0. 4294967299 is 2^32 + 3, so cutting it to 32 bits would
    // give 3 and not INT_MAX. For -2147483648 the magnitude is first held at 2147483647 and then
    // negated, which gives -INT_MAX and not INT_MIN.
    const Case cases[] = {
        {"{ 3 }", 3}, {"{+4 hard}", 4}, {"{-2}", -2}, {"{hard}", 0}, {"{}", 0}, {"{0x10}", 0}, {"{2147483647}", INT_MAX},
        {"{4294967299}", INT_MAX}, {"{99999999999999999999999}", INT_MAX}, {"{-2147483647}", -INT_MAX},
        {"{-2147483648}", -INT_MAX}, {"{-99999999999999999999999}", -INT_MAX},
    };
    for (const auto& c : cases) {
        Read r("(benchmark b :difficulty " + c.value + " :logic QF_LIA :formula true)");
        EXPECT_EQ(r.result, 0) << c.value << r.out;
        EXPECT_EQ(r.info.difficulty, c.difficulty) << c.value;
    }
}

// A character that starts no token makes the benchmark malformed: an error response, no answer.
// Carriage returns are blanks.
TEST(SMTLIB1Reader, LexicalErrorsStopTheReading) {
    struct Case { const char* name; std::string text, out; int result; };
    // Lines count from 1 and columns from 0: the semicolon follows the 13 characters of
    // "(benchmark b " and is reported at column 13. The text with a zero byte is given with its
    // length, since a string built from the bare literal would end at that byte.
    const Case cases[] = {
        {"semicolon", "(benchmark b ; a comment\n :logic QF_LIA :formula true)",
         "( error \"Lexical error at line 1, column 13: unexpected character ';'\" )\n", 2},
        {"byte 0xFF", "(benchmark b :logic QF_LIA\n :extrafuns ((x\xff Int)) :formula true)",
         "( error \"Lexical error at line 2, column 15: unexpected byte 0xFF\" )\n", 2},
        {"zero byte", std::string("(benchmark b :logic QF_LIA :formula\0 true)", 43),
         "( error \"Lexical error at line 1, column 35: unexpected byte 0x00\" )\n", 2},
        {"carriage returns", "(benchmark b\r\n :logic QF_LIA\r\n :formula true)\r\n", "", 0},
    };
    for (const Case& c : cases) {
        Read r(c.text);
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.result, c.result) << c.name;
        // Any result other than 0 must also mark the record as incomplete.
        EXPECT_EQ(r.info.incomplete, c.result != 0) << c.name;
    }
}

// A number is the word written: one with a leading zero, or run into letters, is no other
// numbers; a fixed attribute word is the whole word after its colon.
TEST(SMTLIB1Reader, WordsAreReadWhole) {
    struct Case { const char* name; std::string body, out, printed; int result; };
    const std::string at = "( error \"Lexical error at line 1, column ";
    // The columns follow from the header: 86 characters, then 9 for ":formula " and 5 for "(= x "
    // put the number at column 100. In the product, "(* 3 " adds 5 more and gives 105. The message
    // quotes the whole word, so 3x is not split into 3 and x.
    const Case cases[] = {
        {"leading zeros", ":formula (= x 007)", at + "100: malformed number '007'\" )\n", "", 2},
        {"leading zero of a comparison", ":formula (< x 010)", at + "100: malformed number '010'\" )\n", "", 2},
        {"leading zero in a product", ":formula (= x (* 3 010))", at + "105: malformed number '010'\" )\n", "", 2},
        {"leading zeros of a rational", ":formula (= x 007.5)", at + "100: malformed number '007.5'\" )\n", "", 2},
        {"two zeros", ":formula (= x 00)", at + "100: malformed number '00'\" )\n", "", 2},
        {"number run into a name", ":formula (= x 3x)", at + "100: malformed number '3x'\" )\n", "", 2},
        {"rational run into a name", ":formula (= x 1.5x)", at + "100: malformed number '1.5x'\" )\n", "", 2},
        {"number ending in a point", ":formula (= x 5.)", at + "100: malformed number '5.'\" )\n", "", 2},
        {"zero, zero point and ten stay numbers", ":formula (= x 0 0.05 10 10.0)", "",
         "( and ( = x 0 ) ( = 0 0.05 ) ( = 0.05 10 ) ( = 10 10.0 ) )\n", 0},
        {"an annotation that begins like a fixed word", ":formulas {abc} :formula (= x 1)", "", "( = x 1 )\n", 0},
        {"fixed words in any case", ":FORMULA (= x 1)", "", "( = x 1 )\n", 0},
    };
    for (const Case& c : cases) {
        Read r(header + c.body + ")");
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.printed(), c.printed) << c.name;
        EXPECT_EQ(r.result, c.result) << c.name;
    }
}

TEST(SMTLIB1Reader, Messages) {
    // x is declared before its sort and y after it; both are refused, and both names are still
    // recorded.
    Read wrongSort("(benchmark b :logic QF_LIA :extrafuns ((x S)) :extrasorts (S) :extrafuns ((y S)))");
    EXPECT_EQ(wrongSort.out, "Wrong declaration of function x\nWrong declaration of function y\n");
    EXPECT_EQ(wrongSort.info.declaredNames, (std::vector<std::string>{"x", "y"}));

    // Logic names are matched exactly, although connectives and fixed words are read in any case.
    // This ends the run through RunEnd with code 1, not with a returned result.
    Read lowerCase("(benchmark b :logic qf_lia :formula true)");
    EXPECT_EQ(lowerCase.out, "Logic qf_lia not supported\n");
    EXPECT_EQ(lowerCase.exitCode, 1);


    // The quantifier is reported and reading goes on: the negation around it is still stored, the
    // next formula follows, and the record is marked incomplete.
    Read quantified(header + ":formula (not (forall (?z Int) (?w Int) (> ?z ?w))) :formula (> x 0))");
    EXPECT_EQ(quantified.out, "unknown: No quantifier admitted yet\n");
    EXPECT_TRUE(quantified.info.incomplete);
    ASSERT_EQ(quantified.formulas.size(), 2u);
    EXPECT_EQ(quantified.db.codeTopSymbol(quantified.formulas[0]), sym::Not);

    Read truncated(header + ":formula (> x 0)");
    // The empty token is the end of the input. The text has 86 + 16 = 102 characters, so column
    // 101 is that of its last character.
    EXPECT_EQ(truncated.out, "\nSyntax error:: token '' not expected at line 1, column 101 !\n");
    EXPECT_EQ(truncated.result, 1);
    EXPECT_EQ(truncated.formulas.size(), 1u);
    EXPECT_TRUE(truncated.info.incomplete);

    Read unbound(header + ":formula (> ?v 0))");
    EXPECT_EQ(unbound.result, 1);
    // The token is reported without its question mark. Only part of the message is compared, so
    // the position is left open.
    EXPECT_NE(unbound.out.find("Syntax error:: token 'v'"), std::string::npos);

    Read fewOperands(header + ":formula (implies p))");
    EXPECT_EQ(fewOperands.result, 1);

    Read noLogic("(benchmark b :formula true)");
    EXPECT_EQ(noLogic.result, 0);
    EXPECT_EQ(noLogic.db.getLogic(), logic::None);
}

TEST(SMTLIB1Reader, DeepFormulas) {
    std::string text = header + ":formula ";
    // Nests 100000 negations around 100000 sums, so reading, building and freeing the term must
    // not use a stack frame per level.
    const int depth = 100000;
    for (int i = 0; i < depth; ++i) text += "(not ";
    text += "(> (+ x";
    for (int i = 0; i < depth; ++i) text += " (+ y";
    // Closes from the inside out: the inner sums, then the sum with x and the comparison, then the
    // negations, and last the benchmark.
    text += " 1" + std::string(depth, ')') + ") 0)" + std::string(depth, ')') + ")";
    Read r(text);
    // Shows at most 200 characters on failure, because a message could carry the huge formula.
    EXPECT_EQ(r.result, 0) << r.out.substr(0, 200);
    EXPECT_EQ(r.formulas.size(), 1u);
}
