#pragma once
// Cross-check files of the simplex solver's self-checks: a linear problem written as an SMT-LIB 1
// benchmark ("<root>.in.txt") and decided by an outside solver, so that an answer of the simplex
// solver can be compared with another solver's. z3 decides it, from an SMT-LIB 2 rendition of the
// same benchmark ("<root>.in.smt2"), and its answer goes to "<root>.out.txt". The files live in a
// private folder of the process (mode 0700 under /tmp), removed when the process ends; no self-
// check runs in a normal run, so a normal run writes none of them.
//
// Failures end the program: two lines on the error stream and exit code 1.

#include <fstream>
#include <string>
#include <vector>

#include "sindral/LinearArithmetic/Constraint.hpp"

namespace LA {

enum Status : int;

// "<private folder>/tmp_ok_<check>": the root of the files of one self-check.
std::string debug_file_root(const std::string& check);

// Creates (or truncates) "<root>.in.txt" and writes the benchmark's head: the expected status as
// a note, the logic (QF_LRA when sort is REAL, every variable real; else QF_LIRA) and one
// declaration per variable 1 .. n-1, named by names (variables from sorts.size() on are real).
// The caller writes the formula's members between "  :formula(and" and "  )" (written here and by
// write_tail_debug_file) and hands the stream to write_tail_debug_file, which closes it.
std::ofstream* write_head_debug_file(const std::string& root, Sort sort, Status expected,
                                     const Vec<Sort>& sorts, int n, const Vec<std::string>& names);
void write_tail_debug_file(std::ofstream* out);

// One constraint as an SMT-LIB 1 formula member: "(<= (+ (* 2 x) (* (~ 1) y)) (/ 1 2))".
void write_debug_constraint(std::ostream& out, const Constraint& c, const Vec<std::string>& names);

// Lets the outside solver decide "<root>.in.txt": SAT or UNSAT (Status values 0 and 1).
Status result_debug_file(const std::string& root);

}  // namespace LA
