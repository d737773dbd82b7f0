#pragma once
// The settings of a model-generation run as the tags of the model-based techniques carry them:
// the solver, the relations to interpret and how, the interpretation type and the domain.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/Show.hpp"

namespace corvane {

enum class Solver { Sindrals };                                    // The solver of the model generator.
enum class Relation { Arrow, ArrowStar, GTRSIM, SUCCEQ, SQSUPSET };
enum class RelationType { AUTO, GRE, GR };
enum class InterpType { Linear };                                  // Model-generation interpretations.

void showsPrec(support::ShowWriter& w, int prec, Solver x);
void showsPrec(support::ShowWriter& w, int prec, Relation x);
void showsPrec(support::ShowWriter& w, int prec, RelationType x);
void showsPrec(support::ShowWriter& w, int prec, InterpType x);

// The domain settings of model generation.
struct Domain {
    std::int64_t ns, ms, nf, mc, mP, nP;
    std::optional<std::int64_t> dMinBound, dMaxBound;
    friend bool operator==(const Domain&, const Domain&) = default;
};
void showsPrec(support::ShowWriter& w, int prec, const Domain& d);

// The settings of one model-generation run.
struct Interpretation {
    std::vector<std::pair<Relation, RelationType>> iRelations;
    InterpType iType = InterpType::Linear;
    Domain iDomain;
    bool reflRules = false, tranRules = false, congRules = false, replRules = false, predSymbols = false;
    std::map<std::string, std::string> inputConf;                  // Preset values by name.
    friend bool operator==(const Interpretation&, const Interpretation&) = default;
};
void showsPrec(support::ShowWriter& w, int prec, const Interpretation& i);

}  // namespace corvane
