/*
 * Turns a parsed solver output, a list led by an answer word, into a SolverAnswer, and prints the
 * same types as constructor text. A model goes along with Sat only. Output without a leading
 * answer word becomes Unknown with a trouble text, which callers test to tell a failed reading
 * from a real answer.
 */
#include "constraint/Solver/Answer.hpp"

namespace constraint {

SolverAnswer answerOf(const Spec& spec) {
    if (spec.decls.empty() || !std::holds_alternative<Answer>(spec.decls.front()))
        return noAnswer("the answer holds no answer word");
    Answer a = std::get<Answer>(spec.decls.front());
    if (a != Answer::Sat) return {a, std::nullopt, ""};
    std::vector<Equation> model;
    // Sat without equations still gives a model, an empty one, not nullopt.
    for (std::size_t i = 1; i < spec.decls.size(); ++i)
        if (const Equation* e = std::get_if<Equation>(&spec.decls[i])) model.push_back(*e);
    return {a, std::move(model), ""};
}

SolverAnswer noAnswer(std::string trouble) { return {Answer::Unknown, std::nullopt, std::move(trouble)}; }

void showsPrec(support::ShowWriter& w, int, Answer a) {
    static const char* const names[] = {"Sat", "Unsat", "Unknown", "Timeout"};
    // Indexed by the enumerator's value, so the names must keep the order of Answer.
    w << names[static_cast<int>(a)];
}

void showsPrec(support::ShowWriter& w, int prec, const Equation& e) {
    support::showInfix(w, prec, 9, "::=", e.name, e.value);
}

void showsPrec(support::ShowWriter& w, int prec, const Decl& d) {
    if (const Answer* a = std::get_if<Answer>(&d))
        support::showConstructor(w, prec, "Answer", *a);
    else
        support::showConstructor(w, prec, "Equation", std::get<Equation>(d));
}

void showsPrec(support::ShowWriter& w, int prec, const Spec& s) { support::showConstructor(w, prec, "Spec", s.decls); }

}  // namespace constraint
