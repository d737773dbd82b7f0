/*
 * Builds, as plain strings, the properties that relations must have: reflexivity, compatibility
 * and inclusion, one line for each sort. All relation text except the reflexivity lines passes
 * through genArrowRel, which finds the operator in a fixed table and stops with a fatal error for
 * an unknown one. Variables carry their sort, as in x:S, so the same letters can be used again for
 * the next sort.
 */
#include "corvane/Framework/Processor/Shared/PropertyTheory.hpp"

#include <array>
#include <utility>

namespace corvane::property {

namespace {

struct Operator {
    std::string_view name, infix;   // Written a infix b; a call name(a,b) when infix is empty.
};
// The blanks around an arrow belong to the infix text, since genArrowRel adds none of its own.
constexpr std::array<Operator, 9> operators{{
    {"_->_", " -> "}, {"_->N_", " ->N "}, {"_->*_", " ->* "}, {"_->+_", " ->+ "}, {"_->P_", " ->P "},
    {"_->Q_", " ->Q "}, {"gtrsim", ""}, {"succeq", ""}, {"sqsupset", ""},
}};

bool asciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

namespace detail {
std::string sortedVariable(std::string_view name, const trs::Sort& s) { return std::string(name) + ":" + s.tname; }
}  // namespace detail

std::string genArrowRel(std::string_view op, std::string_view a, std::string_view b) {
    for (const auto& o : operators) {
        if (o.name != op) continue;
        // For the arguments x:S and y:S, gtrsim gives gtrsim(x:S,y:S), while _->*_ gives x:S ->*
        // y:S.
        if (o.infix.empty()) return std::string(o.name) + "(" + std::string(a) + "," + std::string(b) + ")";
        return std::string(a) + std::string(o.infix) + std::string(b);
    }
    support::fatal("Framework.Processor.Termination.QuarmRProcessor", "Relation " + std::string(op) + " not expected.");
}

std::string genReflexivity(const std::vector<trs::Sort>& sorts) {
    std::string out;
    for (const auto& s : sorts) out += "x:" + s.tname + " ->* x:" + s.tname + " *** reflexivity\n";
    return out;
}

std::string genCompatibility(std::string_view o1, std::string_view o2, std::string_view o3, const std::vector<trs::Sort>& sorts) {
    std::string out;
    for (const auto& s : sorts) {
        const std::string x = detail::sortedVariable("x", s), y = detail::sortedVariable("y", s), z = detail::sortedVariable("z", s);
        out += "(" + genArrowRel(o1, x, y) + " /\\ " + genArrowRel(o2, y, z) + ") => " + genArrowRel(o3, x, z) +
               " *** compatibility.\n";
    }
    return out;
}

std::string genOrArrowRel(const std::vector<std::string>& ops, const trs::Sort& sort) {
    // The first operator is taken with front() below, which needs a non-empty list.
    if (ops.empty()) support::fatal("Framework.Processor.Termination.QuarmRProcessor", "No relation to join.");
    const std::string x = detail::sortedVariable("x", sort), y = detail::sortedVariable("y", sort);
    std::string out = genArrowRel(ops.front(), x, y);
    for (std::size_t i = 1; i < ops.size(); ++i) out += " \\/ " + genArrowRel(ops[i], x, y);
    return out;
}

std::string genInclusion(std::string_view op, const std::vector<std::string>& ops, const std::vector<trs::Sort>& sorts) {
    std::string out;
    for (const auto& s : sorts)
        out += genArrowRel(op, detail::sortedVariable("x", s), detail::sortedVariable("y", s)) + " => (" + genOrArrowRel(ops, s) +
               ") *** inclusion.\n";
    return out;
}

bool readableName(std::string_view name) {
    // The first character must be a letter, so x1' is accepted while 1x and _x are not.
    if (name.empty() || !asciiLetter(name.front()) || name == "true" || name == "false") return false;
    for (char c : name)
        if (!asciiLetter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '\'') return false;
    return true;
}

}  // namespace corvane::property
