/*
 * Writes linear constraints as a benchmark text and has the external solver z3 decide whether they
 * can hold together. One path prefix ties the steps together: the head opens the text and declares
 * the variables, constraints are appended as members of one conjunction, and the tail closes it.
 * Only then can the result step read the text back, translate it to SMT-LIB 2, run z3 and turn the
 * first word of its answer into SAT or UNSAT. Failures detected in that step are thrown as
 * support::RunEnd.
 */
#include "sindral/LinearArithmetic/DebugFiles.hpp"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include "sindral/LinearArithmetic/Solver.hpp"
#include "support/Fatal.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace LA {

namespace {

// The folder is created on the first call and shared by all later ones, so every root lies in the
// same place for the whole run.
const support::TempDir& private_folder() {
    static const support::TempDir folder("sindral-check-");
    return folder;
}

// The check cannot go on: the run ends with the assertion's text on the error stream.
[[noreturn]] void fail(const char* what, int line) {
    throw support::RunEnd{1, std::string(what) + " in call to Status LA::result_debug_file(string root)\n" +
                                 "Failed assertion 'false' in file SolverLA/Global, line " + std::to_string(line) + "\n"};
}

// The sign is split off first, so the digits carry no minus: −3/4 becomes "(~ (/ 3 4))" and −5
// becomes "(~ 5)".
void write_number(std::ostream& out, const Rational& r) {
    Rational a = r.sign() < 0 ? -r : r;
    std::string text = a.is_integer() ? a.numerator_text() : "(/ " + a.numerator_text() + " " + a.denominator_text() + ")";
    if (r.sign() < 0) out << "(~ " << text << ")";
    else out << text;
}

// The benchmark as an SMT-LIB 2 script: declarations from ":extrafuns", one assertion from
// ":formula", "~" as "-", and every declared name replaced by v<k> so that no name needs quoting.
std::string to_smtlib2(const std::string& benchmark) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : benchmark) {
        if (c == '(' || c == ')' || c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            if (!token.empty()) tokens.push_back(std::move(token));
            // A moved-from string has an unspecified value; clearing it makes the next token start
            // empty.
            token.clear();
            if (c == '(' || c == ')') tokens.emplace_back(1, c);
        } else {
            token += c;
        }
    }
    if (!token.empty()) tokens.push_back(token);
    std::ostringstream out;
    std::map<std::string, std::string> renamed;
    std::size_t i = 0;
    // Copies one expression. It starts with i on the expression's first token and leaves i one
    // past its last. The lambda receives itself as self, because a lambda cannot name itself.
    auto expression = [&](auto&& self) -> void {
        // at() throws std::out_of_range when the text ends too early; result_debug_file turns that
        // into its own failure.
        const std::string& t = tokens.at(i++);
        if (t != "(") {
            auto it = renamed.find(t);
            out << (t == "~" ? "-" : it != renamed.end() ? it->second : t);
            return;
        }
        if (tokens.at(i) == "and" && tokens.at(i + 1) == ")") {   // An empty conjunction.
            i += 2;
            out << "true";
            return;
        }
        out << "(";
        bool first = true;
        while (tokens.at(i) != ")") {
            if (!first) out << " ";
            first = false;
            self(self);
        }
        ++i;
        out << ")";
    };
    for (; i < tokens.size(); ++i) {
        if (tokens[i] == ":logic") {
            out << "(set-logic " << tokens.at(i + 1) << ")\n";
        } else if (tokens[i] == ":extrafuns") {
            // ":extrafuns ((name Type))".
            std::string name = tokens.at(i + 3), type = tokens.at(i + 4);
            std::string fresh = "v" + std::to_string(renamed.size() + 1);
            renamed[name] = fresh;
            out << "(declare-fun " << fresh << " () " << type << ")\n";
            // From ":extrafuns" the tokens are "(", "(", name, type, ")", ")": six steps reach the
            // last parenthesis, and the loop's increment passes it.
            i += 6;
        } else if (tokens[i] == ":formula") {
            ++i;
            out << "(assert ";
            expression(expression);
            out << ")\n";
            // expression already stands past the formula, so this cancels the loop's increment;
            // without it one token would be skipped.
            --i;
        }
    }
    out << "(check-sat)\n";
    return out.str();
}

}  // namespace

std::string debug_file_root(const std::string& check) { return private_folder().file("tmp_ok_" + check); }

// The caller owns the returned stream until it hands it to write_tail_debug_file. Declarations
// come before the formula because the translation renames only names it has already seen.
std::ofstream* write_head_debug_file(const std::string& root, Sort sort, Status expected,
                                     const Vec<Sort>& sorts, int n, const Vec<std::string>& names) {
    auto* out = new std::ofstream(root + ".in.txt", std::ios::trunc);
    // Indexed by the numeric value of Status, so the order here must follow that enumeration.
    static const char* const status_names[] = {"sat", "unsat", "unknown"};
    *out << "(benchmark debug\n"
         << "  :source     { sindral }\n"
         << "  :notes      \"Should be: " << status_names[int(expected)] << "\"\n"
         << "  :status     unknown\n"
         << "  :category   { check }\n"
         << "  :difficulty { 0 }\n"
         << (sort == REAL ? "  :logic QF_LRA\n" : "  :logic QF_LIRA\n");
    // sorts may be shorter than n; variables beyond its end are declared Real.
    int typed = std::min(n, sorts.size());
    for (int j = 1; j < n; ++j) {
        const char* type = sort == REAL || j >= typed || sorts[j] == REAL ? "Real" : "Int";
        // Variables beyond the given names are numbered from s0: with 5 names, j = 7 gives s2.
        std::string name = j < names.size() ? names[j] : "s" + std::to_string(j - names.size());
        *out << "  :extrafuns ((" << name << " " << type << "))\n";
    }
    *out << "  :formula(and\n";
    return out;
}

// Closes the conjunction and the benchmark, then frees the stream; the pointer is dead afterwards.
void write_tail_debug_file(std::ofstream* out) {
    *out << "  )\n)\n";
    out->close();
    delete out;
}

// Terms run from last to first: 2·x − y <= 3, stored as x, y, gives "(<= (+ (* (~ 1) y) (* 2 x))
// 3)". A single term gets no "+", an empty sum is 0. Each index must lie within names.
void write_debug_constraint(std::ostream& out, const Constraint& c, const Vec<std::string>& names) {
    out << "  (" << (c.relation == LE ? "<=" : "<") << " ";
    if (c.coefficients.empty()) out << "0";
    if (c.coefficients.size() > 1) out << "(+";
    for (int i = c.coefficients.size() - 1; i >= 0; --i) {
        if (c.coefficients.size() > 1) out << " ";
        out << "(* ";
        write_number(out, c.coefficients[i].value);
        out << " " << names[c.coefficients[i].index] << ")";
    }
    if (c.coefficients.size() > 1) out << ")";
    out << " ";
    write_number(out, c.constant);
    out << ")\n";
}

Status result_debug_file(const std::string& root) {
    const std::string answer = root + ".out.txt", script = root + ".in.smt2";
    std::error_code error;
    // Removing the old answer keeps an earlier result from being read as this one's. A file that
    // does not exist is no error here.
    std::filesystem::remove(answer, error);
    if (error) fail("Problem in removing files", 72);
    std::ifstream in(root + ".in.txt");
    std::stringstream benchmark;
    benchmark << in.rdbuf();
    std::string translated;
    try {
        translated = to_smtlib2(benchmark.str());
    } catch (const std::out_of_range&) {
        fail("Problem in solving debugging problem", 92);
    }
    // The temporary stream is destroyed at the end of this statement, so the script is flushed and
    // closed before z3 opens it.
    std::ofstream(script, std::ios::trunc) << translated;
    support::RunOptions options;
    options.output = support::Sink::toFile(answer);
    options.errorOutput = support::Sink::discard();
    std::vector<std::string> args = {"-smt2", script};
    support::ProcessResult run = support::runProcess("z3", args, options);
    if (!run.succeeded()) fail("Problem in executing SMT solver", 82);
    std::ifstream result(answer);
    std::string word;
    result >> word;
    if (word == "sat") return SAT;
    if (word == "unsat") return UNSAT;
    // Any other first word, "unknown" included, ends the run; fail does not return.
    fail("Problem in solving debugging problem", 92);
}

}  // namespace LA
