/*
 * Turns problem settings into text: enumerators become their bare names, the showsPrec overloads
 * stream those names, and unusableBuilder puts two given names into a fatal error message.
 */
#include "corvane/Framework/Problems.hpp"

#include <string>

#include "support/Fatal.hpp"

namespace corvane {

std::string_view minimalityName(Minimality m) {
    switch (m) {
    case Minimality::M: return "M";
    case Minimality::A: return "A";
    case Minimality::Black: return "Black";
    case Minimality::Undefined: return "Undefined";
    }
    // Reached only by a value outside the enumerators, which prints as nothing.
    return "";
}

std::string_view tpropertyName(TProperty t) {
    switch (t) {
    case TProperty::Termination: return "Termination";
    case TProperty::VTermination: return "VTermination";
    case TProperty::OTermination: return "OTermination";
    }
    return "";
}

void showsPrec(support::ShowWriter& w, int, Minimality m) { w << minimalityName(m); }

void showsPrec(support::ShowWriter& w, int, TProperty t) { w << tpropertyName(t); }

// The precedence argument is ignored, as the output brings its own parentheses: M with A prints as
// (M,A).
void showsPrec(support::ShowWriter& w, int, const PScheme& s) {
    w << '(' << minimalityName(s.first) << ',' << minimalityName(s.second) << ')';
}

void unusableBuilder(std::string_view builder, std::string_view kind) {
    support::fatal("Framework.Problems", std::string(builder) + " cannot build a problem of kind " + std::string(kind));
}

}  // namespace corvane
