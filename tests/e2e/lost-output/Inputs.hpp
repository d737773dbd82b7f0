#pragma once
// Small inputs on which each program of the suite answers at once, with nothing on its error
// stream.

#include <string>

namespace lost_output {

// A linear benchmark in the two parts tarvik writes for its solver scripts: x = 2, y = 3.
inline const std::string declarations =
    "(benchmark b\n:logic QF_LIA\n:extrafuns ((s_x Int))\n:extrafuns ((s_y Int))\n:extrafuns ((x1 Int))\n";
inline const std::string formula = ":formula\n(and (>= s_x 1) (= (+ s_x s_y) 5) (>= s_y 3) (= x1 (* 2 s_x)))\n)\n";
// A theory for the finite model finder with a model of size 2.
inline const std::string theory = "formulas(assumptions).\nf(x,y) = f(y,x).\na != b.\nf(a,b) = a.\nend_of_list.\n";
// Output of the finder, for its formatter.
inline const std::string finderModel =
    "interpretation of size 2\n  a = 0.\n  f(0) = 1.\n  f(1) = 0.\nend of interpretation\n";
// Satisfiable nonlinear script with a model asked for: x = 1, y = 6.
inline const std::string nonlinearScript =
    "(set-option :print-success false)\n(set-option :produce-models true)\n(set-logic QF_NIA)\n"
    "(declare-fun x () Int)\n(declare-fun y () Int)\n(assert (= (* x y) 6))\n(assert (< (+ x 1) y))\n"
    "(assert (> x 0))\n(check-sat)\n(get-value (x y))\n(exit)\n";
// A script z3 refuses (an assertion left open): its error line is the answer, with exit code 1.
inline const std::string refusedScript = "(set-logic QF_LIA)\n(declare-fun x () Int)\n(assert (> x 2)\n";

}  // namespace lost_output
