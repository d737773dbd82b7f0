#pragma once
// What the plain and the conditional variants share: the model generator's theory built from
// the parts of a problem's systems, the check that every name of it reads back through the
// property reader as the symbol it is, and one guarded model-generator run.
//
//   TheoryParts       sorts, subsorts, variables and symbols of the theory (it has no rules)
//   makeTheory        the parts as the model generator's order-sorted system
//   readableTheory    every symbol and sort name readable, no two symbols with one name
//   sorted, rootSorts a set as a vector in its order; the sorts a term's root can have
//   ModelRun          one executeQuarm call; a model is kept only when its report passes the
//                     check; a failure inside the model generator ends the whole step

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>
#include <optional>
#include <set>
#include <string>

#include "corvane/Framework/Processor/QuarmRPProcessor/ModelCheck.hpp"
#include "corvane/Framework/Processor/QuarmRPProcessor/QuarmRPProcessor.hpp"
#include "corvane/Framework/Processor/Shared/ModelAttempts.hpp"
#include "quarm/Framework/Problem/Types.hpp"
#include "trs/Instances.hpp"

namespace corvane::quarmrp {

// The largest property (in term nodes of its rules and pairs) a step hands to the model
// generator: every line becomes a constraint whose unknowns grow with the terms, and a search
// over a property beyond this never ends within its limit.
inline constexpr std::size_t maxPropertyNodes = 4000;
// The largest property in the factors of its polynomials multiplied out (termPathLength): a
// chain of symbols n deep has n nodes but some n * n / 2 factors, and the generator's work and
// memory follow the factors.
inline constexpr std::size_t maxPropertyPathLength = 64000;

struct TheoryParts {
    std::set<trs::Sort> sorts;
    support::Graph subsorts;
    std::set<OSVar> variables;
    std::set<OSSym> defined, constructors, relations;
};

// The system without rules, converted; its constructors joined with its relations.
quarm::Theory makeTheory(const TheoryParts& parts);

bool readableTheory(const quarm::Theory& theory);

// The greatest identifier among the symbols of the sets, if any.
std::optional<std::int64_t> greatestSymbolId(std::initializer_list<const std::set<OSSym>*> sets);
// The greatest of the variables of the sets, if any.
std::optional<OSVar> greatestVariable(std::initializer_list<const std::set<OSVar>*> sets);

template <class T, class U> std::vector<T> sorted(const U& xs) { return std::vector<T>(xs.begin(), xs.end()); }

// The sorts of a term's root: a variable's sort, every result sort of a symbol's declarations.
std::set<trs::Sort> rootSorts(const PTerm& t);

class ModelRun {
public:
    ModelRun(const QuarmRPProcessor& tag, const quarm::Theory& theory) : tag_(tag), theory_(theory) {}
    // The report of a model that passes the check; nothing without a model, when the check
    // rejects it, or once a run has failed.
    std::optional<std::string> operator()(const std::string& property);
    bool failed() const { return failed_; }

private:
    const QuarmRPProcessor& tag_;
    const quarm::Theory& theory_;
    bool failed_ = false;
};

}  // namespace corvane::quarmrp
