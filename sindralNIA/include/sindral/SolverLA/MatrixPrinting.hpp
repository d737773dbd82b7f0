#pragma once
// Prints a tableau row as a linear form: "0" when empty, otherwise the terms in the order given,
// the first after " " and every other after " + ".

#include <ostream>

#include "sindral/SolverLA/Integer.hpp"

namespace LA {

class Row_printer {
public:
    explicit Row_printer(std::ostream& out) : out_(out) {}
    void operator()(int x, const Integer& a) {
        const char* sep = first_ ? " " : " + ";
        first_ = false;
        if (a.is_one()) out_ << sep << "x" << x;
        else if ((-a).is_one()) out_ << " - x" << x;
        else if (a.sign() < 0) out_ << sep << "(" << a << ") * x" << x;
        else out_ << sep << a << " * x" << x;
    }
    void finish() { if (first_) out_ << "0"; }

private:
    std::ostream& out_;
    bool          first_ = true;
};

}  // namespace LA
