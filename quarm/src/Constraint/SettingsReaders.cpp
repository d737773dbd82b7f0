// Reading the interpretation type and the domain settings back from their constructor texts.

#include <charconv>

#include "quarm/Constraint/Interpretations/Settings.hpp"
#include "support/Parse.hpp"
#include "support/ParseToken.hpp"

namespace quarm {

namespace {
namespace p = support::parse;

const p::TokenParser& tokens() {
    static const p::TokenParser t(p::emptyDef());
    return t;
}

// A decimal integer with an optional leading "-", inside any number of parentheses; kept as text
// until the whole record is read, so that a number out of range refuses the record.
p::Parser<std::string> integerValue() {
    const auto& t = tokens();
    static const p::Parser<std::string> plain =
        t.lexeme(p::matchedText(p::optional(p::char_('-')) >> p::many1(p::digit()))).map([](std::string_view s) {
            return std::string(s);
        });
    static p::Forward<std::string> value;  // Lives with the grammar: a Forward's handle needs it.
    static const bool defined = (value.define(plain | t.parens(value.parser())), true);
    (void)defined;
    return value.parser();
}

std::optional<std::int64_t> toInteger(const std::string& s) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// "Nothing" or "Just" and an integer (a negative one in parentheses), as text: "" for Nothing.
p::Parser<std::string> boundValue() {
    const auto& t = tokens();
    const auto nothing = t.reserved("Nothing") >> p::pure(std::string());
    const auto natural = t.lexeme(p::matchedText(p::many1(p::digit()))).map([](std::string_view s) { return std::string(s); });
    const auto negative = t.parens(integerValue());
    return nothing | (t.reserved("Just") >> (natural | negative));
}

template <class T>
p::Parser<T> field(std::string_view name, const p::Parser<T>& value) {
    const auto& t = tokens();
    return t.reserved(name) >> t.symbol("=") >> value;
}

// Any number of parentheses around inner; the rule lives in the caller's static Forward.
template <class T>
p::Parser<T> inParens(p::Forward<T>& any, const p::Parser<T>& inner) {
    any.define(inner | tokens().parens(any.parser()));
    return any.parser();
}

template <class T>
std::optional<T> run(const p::Parser<T>& parser, std::string_view text) {
    auto r = p::parse(tokens().whiteSpace >> parser << p::eof(), text);
    if (auto* v = std::get_if<T>(&r)) return *v;
    return std::nullopt;
}
}  // namespace

std::optional<InterpType> readInterpType(std::string_view text) {
    const auto& t = tokens();
    static p::Forward<InterpType> any;
    static const p::Parser<InterpType> grammar = [&] {
        auto one = [&](std::string_view name, InterpType v) { return t.reserved(name) >> p::pure(v); };
        return inParens(any, p::choice({one("Linear", InterpType::Linear), one("SimpleMixed", InterpType::SimpleMixed),
                                        one("Simple", InterpType::Simple), one("Arbitrary", InterpType::Arbitrary)}));
    }();
    return run(grammar, text);
}

std::optional<InterpDomain> readInterpDomain(std::string_view text) {
    using Fields = std::vector<std::string>;
    const auto& t = tokens();
    static p::Forward<Fields> any;
    static const p::Parser<Fields> grammar = [&] {
        const auto comma = t.symbol(",");
        const auto record = p::combine(
            [](std::string ns, std::string ms, std::string nf, std::string mc, std::string mP, std::string nP,
               std::string lo, std::string hi) { return Fields{ns, ms, nf, mc, mP, nP, lo, hi}; },
            t.reserved("Domain") >> t.symbol("{") >> field("ns", integerValue()), comma >> field("ms", integerValue()),
            comma >> field("nf", integerValue()), comma >> field("mc", integerValue()),
            comma >> field("mP", integerValue()), comma >> field("nP", integerValue()),
            comma >> field("dMinBound", boundValue()), comma >> field("dMaxBound", boundValue()) << t.symbol("}"));
        return inParens(any, record);
    }();
    const auto fields = run(grammar, text);
    if (!fields) return std::nullopt;
    InterpDomain d;
    std::int64_t* counts[] = {&d.ns, &d.ms, &d.nf, &d.mc, &d.mP, &d.nP};
    for (std::size_t i = 0; i < 6; ++i) {
        auto v = toInteger((*fields)[i]);
        if (!v) return std::nullopt;
        *counts[i] = *v;
    }
    std::optional<std::int64_t>* bounds[] = {&d.dMinBound, &d.dMaxBound};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& b = (*fields)[6 + i];
        if (b.empty()) continue;
        auto v = toInteger(b);
        if (!v) return std::nullopt;
        *bounds[i] = *v;
    }
    return d;
}

}  // namespace quarm
