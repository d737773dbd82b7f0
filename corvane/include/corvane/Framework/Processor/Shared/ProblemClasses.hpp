#pragma once
// The terms and rules of the problem classes every processor serves (the classes themselves are
// named in Problem/Types.hpp), and the few term operations the processors need beyond the term
// library.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/Framework/Problem/Types.hpp"
#include "support/Counter.hpp"
#include "support/Fatal.hpp"
#include "trs/Rules.hpp"
#include "trs/TRSs.hpp"

namespace corvane {

// Terms and rules of the plain order-sorted systems.
using PTerm  = OSPlainTRS::TermT;
using PRule  = trs::Rule<PTerm>;
using PRules = std::set<PRule>;
using PSubst = trs::Substitution<OSSym, OSVar>;

// Conditional rules (and pairs) of the plain order-sorted conditional systems.
using PCRule  = trs::CRule<PTerm>;
using PCRules = std::set<PCRule>;

// The name of a symbol that a step makes: the one wanted, unless a name of the problem has it
// already (two symbols of one name would read as one in the proof); then the wanted one with
// "_" and a number, a form that no name read from a file takes, since the readers keep only
// letters and digits.
inline std::string freeName(const std::string& wanted, const std::set<std::string>& inUse) {
    if (!inUse.contains(wanted)) return wanted;
    for (std::uint64_t k = 1;; ++k)
        if (std::string candidate = wanted + "_" + std::to_string(k); !inUse.contains(candidate)) return candidate;
}

// True when the term has no variable.
template <class S, class V>
bool isGround(const trs::Term<S, V>& t) {
    std::vector<const trs::Term<S, V>*> stack{&t};
    while (!stack.empty()) {
        const auto* u = stack.back();
        stack.pop_back();
        if (u->isV()) return false;
        if (u->isF())
            for (const auto& a : u->args()) stack.push_back(&a);
    }
    return true;
}

// Positions met in a pre-order walk, each stored as its parent and last index, so that a walk
// of a deep term stays linear; a position is spelled out only when asked for.
class PositionTrail {
public:
    static constexpr std::size_t root = 0;
    PositionTrail() : steps_{{root, 0}} {}
    std::size_t child(std::size_t parent, std::int64_t index) {      // The position parent.index.
        steps_.emplace_back(parent, index);
        return steps_.size() - 1;
    }
    trs::Position position(std::size_t at) const {                    // The indices from the root.
        trs::Position p;
        for (; at != root; at = steps_[at].first) p.push_back(steps_[at].second);
        return trs::Position(p.rbegin(), p.rend());
    }

private:
    std::vector<std::pair<std::size_t, std::int64_t>> steps_;
};

// The greatest identifier among the variables of a set, if any.
template <class V>
std::optional<std::int64_t> greatestId(const std::set<V>& vs) {
    if (vs.empty()) return std::nullopt;
    return getId(*vs.rbegin());
}

// A fresh-number counter whose start is known only when some value exists; taking a number
// without one is the given fatal error. Errors of this kind must surface only when a number is
// actually needed.
class DeferredCounter {
public:
    DeferredCounter(std::optional<std::int64_t> start, std::string_view module, std::string_view message)
        : counter_(start ? *start : 0), known_(start.has_value()), module_(module), message_(message) {}
    std::int64_t getInt() {
        if (!known_) support::fatal(module_, message_);
        return counter_.getInt();
    }
    support::Counter& counter() {                 // The counter itself; fatal without a start.
        if (!known_) support::fatal(module_, message_);
        return counter_;
    }

private:
    support::Counter counter_;
    bool known_;
    std::string_view module_, message_;
};

}  // namespace corvane
