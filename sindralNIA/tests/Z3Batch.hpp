#pragma once
// Many satisfiability questions over one vocabulary, answered by one z3 run: each question is a
// conjunction of SMT-LIB 2 formulas checked between push and pop.

#include "support/Process.hpp"
#include "support/TempFile.hpp"

#include <sstream>
#include <string>
#include <vector>

namespace z3batch {

class Batch {
public:
    explicit Batch(std::string declarations) : declarations_(std::move(declarations)) {}

    // Asks whether the conjunction is satisfiable; why names the question in failure messages.
    void ask(const std::vector<std::string>& conjuncts, bool expectSat, std::string why) {
        std::string f = "(and true";
        for (const std::string& c : conjuncts) f += " " + c;
        f += ")";
        questions_.push_back({f, expectSat, std::move(why)});
    }
    size_t size() const { return questions_.size(); }

    // The questions whose answer differs from the expected one, each with z3's answer; empty when
    // all agree. A missing z3 answer counts as a difference.
    std::vector<std::string> disagreements() const {
        std::ostringstream script;
        script << declarations_;
        for (const Question& q : questions_) script << "(push 1)\n(assert " << q.formula << ")\n(check-sat)\n(pop 1)\n";
        support::TempFile file("sindral-z3-", ".smt2");
        file.write(script.str());
        file.close();
        std::vector<std::string> args{"-smt2", file.path()};
        support::RunOptions o;
        o.timeLimit = std::chrono::milliseconds(120000);
        auto result = support::runProcess("z3", args, o);
        std::istringstream answers(result.output);
        std::vector<std::string> out;
        for (const Question& q : questions_) {
            std::string a;
            answers >> a;
            if (a != (q.expectSat ? "sat" : "unsat")) out.push_back(q.why + ": z3 says " + (a.empty() ? "nothing" : a) + " for " + q.formula);
        }
        return out;
    }

private:
    struct Question { std::string formula; bool expectSat; std::string why; };
    std::string declarations_;
    std::vector<Question> questions_;
};

}  // namespace z3batch
