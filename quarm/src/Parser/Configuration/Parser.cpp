/*
 * Scans free text for presets of the form "[name=number]" and returns them in text order;
 * confParser finds the items by regular expression, and getTuples, which relies on that match,
 * cuts them into name and value.
 */
#include "quarm/Parser/Configuration/Parser.hpp"

#include <regex.h>

#include <memory>
#include <stdexcept>

#include "support/Fatal.hpp"

namespace quarm::conf {

namespace {

struct Pattern {
    regex_t re;
    Pattern() {
        if (regcomp(&re, "\\[[a-z][a-z,0-9,_,#]+=(-?)[0-9]+\\]", REG_EXTENDED) != 0) throw std::logic_error("preset pattern");
    }
    ~Pattern() { regfree(&re); }
};

const regex_t& pattern() {
    static const Pattern p;
    return p.re;
}

}  // namespace

// "[ab=-12]" loses its "[", the "=" then sits at 2, and 7 - 2 - 2 = 3 characters give "-12".
Preset getTuples(std::string_view item) {
    item.remove_prefix(1);
    auto eq = item.find('=');
    std::string name(item.substr(0, eq));
    std::string_view digits = item.substr(eq + 1, item.size() - eq - 2);
    bool negative = !digits.empty() && digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    // Digits of a negative number are subtracted, so the smallest int64 is reached without
    // overflow.
    std::int64_t v = 0;
    for (char d : digits) {
        int k = d - '0';
        if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, negative ? -k : k, &v))
            support::fatal("Parser.Configuration.Parser", "Value of " + name + " out of range.");
    }
    return {std::move(name), v};
}

std::vector<Preset> confParser(std::string_view text) {
    std::vector<Preset> out;
    // regexec reads C strings: each stretch between NUL bytes on its own (no item holds one).
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\0', start);
        if (end == std::string_view::npos) end = text.size();
        std::string part(text.substr(start, end - start));
        const char* at = part.c_str();
        regmatch_t m;
        while (regexec(&pattern(), at, 1, &m, 0) == 0) {
            out.push_back(getTuples(std::string_view(at + m.rm_so, static_cast<std::size_t>(m.rm_eo - m.rm_so))));
            // m counts from at, so the next search starts right after this item.
            at += m.rm_eo;
        }
        start = end + 1;
    }
    return out;
}

}  // namespace quarm::conf
