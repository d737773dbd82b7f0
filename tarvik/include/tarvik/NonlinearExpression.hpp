#pragma once
// One nonlinear expression: a product of variables with exponents, named by a product variable
// ("x" for a monomial of the input, "y" for a partial product of the linearisation). Once the
// linearisation has settled it, nom = varlin^exp × altre (altre empty meaning 1); an expression
// of kind VV is split on both of its variables instead.
//
// The clause writers at the end give the linearisation clauses that tie nom to its factors by
// case analysis over the domain values.

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tarvik/Numbers.hpp"

namespace tarvik {

using VarSet = std::set<std::string>;        // Names in byte-wise order.
using ExpMap = std::map<std::string, Int>;   // Name to exponent, in byte-wise name order.

// Kinds of expression, by shape.
enum Tipus : int {
    VV  = 0,  // x·y
    EV  = 1,  // v^k·y, k >= 2
    E   = 2,  // v^k, k >= 2
    NOB = 3,  // anything else
};

struct ExpNOLIN {
    VarSet      vars;       // Variables with exponent 1.
    ExpMap      varexps;    // Variables with exponent 2 or more.
    VarSet      totesVars;  // All variables.
    std::string nom;        // The product variable.
    int         tipus = NOB;
    std::string varlin;     // The variable split on.
    Int         exp = 0;    // Its exponent in the split.
    std::string altre;      // The other factor: a variable, a product variable, or empty.
    Int         grau = 0;   // Sum of all exponents.

    // Construction (each copies what it is given):
    ExpNOLIN(std::string name, VarSet v, ExpMap ve, Int degree);                                  // totesVars and kind computed.
    ExpNOLIN(std::string name, VarSet v, ExpMap ve, VarSet all, Int degree);                      // Kind computed.
    ExpNOLIN(std::string name, VarSet v, ExpMap ve, VarSet all, int kind, Int degree);            // Kind given; no split fields.

    // Recognising this = v^k × other (on success varlin, exp and altre are set; on failure
    // varlin and exp may have changed):
    bool compara_igM       (const ExpNOLIN& other);  // other has as many variables.
    bool compara_difM      (const ExpNOLIN& other);  // other has one variable fewer, v not in it.
    bool compara_difM_NOEXP(const ExpNOLIN& other);  // As compara_difM, when no exponent exceeds 1.

    // Linearisation clauses (Boolean domain; value 0; value 1):
    void escriulin0   (std::ostream& out) const;
    void escriulin1   (std::ostream& out) const;
    void escriulin1iff(std::ostream& out) const;
    // Integer ranges a..b (the _neg forms take the negative part):
    void escriulinVV   (std::ostream& out, Int a, Int b) const;
    void escriulinVVneg(std::ostream& out, Int a, Int b) const;
    void escriulinSC   (std::ostream& out, Int a, Int b) const;
    void escriulinSCneg(std::ostream& out, Int a, Int b) const;
    // Value lists:
    void escriulinLVV   (std::ostream& out, const std::vector<Int>& ints, bool neg) const;
    void escriulinLSC   (std::ostream& out, const std::vector<Int>& ints, bool neg) const;
    void escriulinLracVV(std::ostream& out, const std::vector<Int>& ints, const std::vector<Fraction>& fracs, bool neg) const;
    void escriulinLracSC(std::ostream& out, const std::vector<Int>& ints, const std::vector<Fraction>& fracs, bool neg) const;

private:
    void computeKind();
    void splitIntValue (std::ostream& out, Int c, bool neg) const;          // One SC clause for the integer c.
    void splitFracValue(std::ostream& out, const Fraction& f, bool neg) const;
};

// The clause family: x = value implies m = the product. n >= 0 throughout; the _neg members
// stand for the value -n.
void gen_conds_i      (std::ostream& out, const std::string& m, const std::string& x, const std::string& y, Int n);
void gen_conds_i_neg  (std::ostream& out, const std::string& m, const std::string& x, const std::string& y, Int n);
void gen_conds_r      (std::ostream& out, const std::string& m, const std::string& x, const std::string& y, Int n, Int d);
void gen_conds_r_neg  (std::ostream& out, const std::string& m, const std::string& x, const std::string& y, Int n, Int d);
void gen_conds_ie     (std::ostream& out, const std::string& m, const std::string& x, Int k, Int n);
void gen_conds_ie_neg (std::ostream& out, const std::string& m, const std::string& x, Int k, Int n);
void gen_conds_ies    (std::ostream& out, const std::string& m, const std::string& x, Int k, const std::string& y, Int n);
void gen_conds_ies_neg(std::ostream& out, const std::string& m, const std::string& x, Int k, const std::string& y, Int n);
void gen_conds_re     (std::ostream& out, const std::string& m, const std::string& x, Int k, Int n, Int d);
void gen_conds_re_neg (std::ostream& out, const std::string& m, const std::string& x, Int k, Int n, Int d);
void gen_conds_res    (std::ostream& out, const std::string& m, const std::string& x, Int k, const std::string& y, Int n, Int d);
void gen_conds_res_neg(std::ostream& out, const std::string& m, const std::string& x, Int k, const std::string& y, Int n, Int d);

// Factor lists: each factor followed by a blank; and the single factor, or their product.
void escriu_list_int     (std::ostream& out, const std::vector<Int>& factors);
void escriu_prod_list_int(std::ostream& out, const std::vector<Int>& factors);

}  // namespace tarvik
