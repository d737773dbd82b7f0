#include "tarvik/Monomial.hpp"

#include <cctype>

#include "support/Fatal.hpp"

namespace tarvik {

bool isVariableName(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        // Letters, digits and the symbol characters that need no quoting in either SMT-LIB
        // version and mean nothing to the line syntax.
        if (std::isalnum(c) || c == '_' || c == '-' || c == '~' || c == '!' || c == '@' || c == '$' || c == '%' ||
            c == '&' || c == '*' || c == '?')
            continue;
        return false;
    }
    return true;
}

namespace {

// A number that must be the whole of its text: digits, after a sign where one may stand. "2x"
// is no number (the rest would be lost), nor is an empty text. where names the monomial.
Int wholeNumber(std::string_view text, bool signAllowed, const char* what, const std::string& where) {
    std::string_view digits = text;
    if (signAllowed && !digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        support::fatalRaw("bad " + std::string(what) + " " + quoted(text) + where);
    return llegirEnter(text);
}

}  // namespace

Monomi::Monomi(std::string_view text, bool keepSign, bool boolean) {
    // Built once: a monomial of many factors must not copy itself into a message for each.
    const std::string where = " in " + quoted(text);
    const std::string coefficient = "coefficient" + where, degree = "degree of " + quoted(text);
    const std::string_view signedText = text;
    const bool minus = !text.empty() && text.front() == '-';
    if (minus) text.remove_prefix(1);
    signe = (minus == keepSign) ? "-" : "+";
    if (text.empty()) support::fatalRaw("missing monomial" + where);

    std::size_t start = 0;
    for (;;) {
        std::size_t dot = text.find('.', start);
        std::string_view factor = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (factor.empty()) support::fatalRaw("empty factor" + where);
        if (factor.front() >= '0' && factor.front() <= '9') {
            std::size_t slash = factor.find('/');
            const std::string_view number = factor.substr(0, slash);
            // A minus in front of a leading number is that number's own sign: -2147483648 is an
            // int, although its magnitude is not. The sign itself stays the monomial's.
            const Int value = minus && start == 0 ? -wholeNumber(signedText.substr(0, number.size() + 1), true, "number", where)
                                                  : wholeNumber(number, false, "number", where);
            num = mulChecked(num, value, coefficient);
            if (slash != std::string_view::npos) {
                Int d = wholeNumber(factor.substr(slash + 1), true, "denominator", where);
                if (d == 0) support::fatalRaw("zero denominator" + where);
                den = mulChecked(den, d, coefficient);
            }
        } else {
            std::size_t caret = factor.find('^');
            std::string_view name = factor.substr(0, caret);
            if (!isVariableName(name)) support::fatalRaw("bad variable name " + quoted(name) + where);
            Int e = 1;
            if (caret != std::string_view::npos) {
                e = wholeNumber(factor.substr(caret + 1), false, "exponent", where);
                if (e < 1) support::fatalRaw("exponent below 1" + where);
            }
            if (e > maxDegree)
                support::fatalRaw("exponent " + std::to_string(e) + " above the limit of " + std::to_string(maxDegree) +
                                  where);
            if (boolean) e = 1;  // x^k is x on {0, 1}.
            std::string var = "s_" + std::string(name);
            grau = addChecked(grau, e, degree);
            if (grau > maxDegree)
                support::fatalRaw("degree above the limit of " + std::to_string(maxDegree) + where);
            Int& ve = varexps[var];
            ve = addChecked(ve, e, degree);
            afegir_var_ocurr(var);
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // A negative denominator (as in 1/-2) turns into a sign, so that every written number is a
    // plain numeral and the sign is seen where trivially true constraints are recognised.
    if (den < 0) {
        den = mulChecked(den, -1, coefficient);
        signe = signe == "+" ? "-" : "+";
    }
}

bool Monomi::eslineal(std::string& name) const {
    if (grau == 0) {
        name.clear();
        return true;
    }
    if (grau == 1) {
        name = varexps.begin()->first;
        return true;
    }
    return false;
}

void Monomi::afegir_var_ocurr(const std::string& name) { ++ocurr[name]; }

}  // namespace tarvik
