#pragma once
// The one answer structure every solver answer is read into: the answer word first, then, after
// "sat" only, the model entries in the order the solver printed them (a name printed twice stays
// two entries). Built once per solver call by a reader, only read afterwards.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "constraint/Value.hpp"
#include "support/Show.hpp"

namespace constraint {

enum class Answer { Sat, Unsat, Unknown, Timeout };        // "sat", "unsat", "unknown", "timeout".

struct Equation {                                          // name ::= value
    std::string name;                                      // Exactly as the solver printed it.
    Value       value;
    bool operator==(const Equation&) const = default;
};

using Decl = std::variant<Answer, Equation>;               // One item of an answer.

struct Spec {                                              // A whole answer: the Answer item first,
    std::vector<Decl> decls;                               // then Equation items only.
    bool operator==(const Spec&) const = default;
};

// What a driver hands its caller: the answer word and, exactly with Sat, the model (possibly
// empty). An answer that could not be read (empty, cut short, malformed: a solver killed by its
// limit looks like that) is Unknown without a model, and `trouble` says what was wrong; it is a
// "don't know" for the caller, never an error that ends the run.
struct SolverAnswer {
    Answer                               answer = Answer::Unknown;
    std::optional<std::vector<Equation>> model;
    std::string                          trouble;          // Empty when the answer was read.
    bool operator==(const SolverAnswer&) const = default;
};

SolverAnswer answerOf (const Spec& spec);                  // The Answer item decides; Sat takes the rest.
SolverAnswer noAnswer (std::string trouble);               // Unknown, no model, with the reason.

// Debugging forms: Sat, "x" ::= I 5, Spec [Answer Sat,Equation ("x" ::= I 5)].
void showsPrec(support::ShowWriter& w, int prec, Answer a);
void showsPrec(support::ShowWriter& w, int prec, const Equation& e);
void showsPrec(support::ShowWriter& w, int prec, const Decl& d);
void showsPrec(support::ShowWriter& w, int prec, const Spec& s);

}  // namespace constraint
