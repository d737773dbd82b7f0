// The problem of a module: sorts with their subsort graph, sorted variables, the operators that
// occur in equations (with their sort declarations and, by kind, a replacement map or an
// equational attribute), the relation symbols and non-emptiness constants of every sort, and
// the equations and rules as rules.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "corvane/Parser/Module/EvaluationLoop.hpp"
#include "corvane/Parser/Module/Grammar.hpp"
#include "corvane/Parser/Module/ModuleProblem.hpp"
#include "corvane/Parser/Module/ModuleSorts.hpp"
#include "corvane/Parser/TPDB/Parser.hpp"
#include "framework/IdProcessor.hpp"
#include "support/Fatal.hpp"
#include "support/Graph.hpp"
#include "support/Stack.hpp"

namespace corvane::obj {

namespace {

constexpr std::string_view moduleName = "Parser.OBJ.Parser";

using Profiles = std::vector<std::vector<std::string>>;  // Each: the argument sorts, then the result sort.
using Entry = std::pair<std::string, Profiles>;          // Ordered by name, then by profiles.

enum class Kind { OrderSorted, InnermostCS, AvC };

// Where the first byte that is not UTF-8 sits, if any.
std::optional<std::size_t> invalidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        char32_t c = support::parse::decodeUtf8(text, i, length);
        if (c == 0xFFFD && text.substr(i, 3) != "\xEF\xBF\xBD") return i;
        i += length;
    }
    return std::nullopt;
}

trs::NameTerm toNameTerm(const Term& t) {
    if (t.kind == Term::Kind::Var) return trs::NameTerm::V(t.name);
    std::vector<trs::NameTerm> args;
    args.reserve(t.args.size());
    for (const auto& a : t.args) args.push_back(toNameTerm(a));
    return trs::NameTerm::F(t.name, std::move(args));
}

// Every function symbol of t, each with its typing; fatal for an undeclared one.
void collectOps(const Term& t, const std::map<std::string, Profiles>& typing, std::set<Entry>& out) {
    if (t.kind == Term::Kind::Var) return;
    auto it = typing.find(t.name);
    if (it == typing.end())
        support::fatal(moduleName, "Typing for " + support::parse::showStringLiteral(t.name) + " not found in signature.");
    out.emplace(t.name, it->second);
    for (const auto& a : t.args) collectOps(a, typing, out);
}

using StrategyMap = std::map<std::string, std::vector<std::int64_t>>;  // Replacement positions by name.
using AttributeMap = std::map<std::string, trs::AvC>;

// The plain symbol wrapped as the kind needs it.
template <class Sym>
Sym wrap(trs::IdFTRS plain, const StrategyMap& mu, const AttributeMap& avc);

template <>
trs::IdFTRS wrap<trs::IdFTRS>(trs::IdFTRS plain, const StrategyMap&, const AttributeMap&) {
    return plain;
}

// A name without a strategy replaces every argument position of its first profile.
template <>
trs::IdFCS<trs::IdFTRS> wrap<trs::IdFCS<trs::IdFTRS>>(trs::IdFTRS plain, const StrategyMap& mu, const AttributeMap&) {
    std::vector<std::int64_t> positions;
    auto it = mu.find(plain.fname);
    if (it == mu.end()) {
        for (std::int64_t i = 1; i <= plain.arity; ++i) positions.push_back(i);
    } else {
        positions = it->second;
        // A position beyond the arity would send later steps past the last argument.
        for (std::int64_t i : positions)
            if (i > plain.arity)
                support::fatal(moduleName, "The strategy of " + plain.fname + " names the argument " + std::to_string(i) +
                                               ", but " + plain.fname + " has " + std::to_string(plain.arity) +
                                               (plain.arity == 1 ? " argument" : " arguments"));
    }
    return {std::move(plain), std::move(positions)};
}

template <>
trs::IdFAvC<trs::IdFTRS> wrap<trs::IdFAvC<trs::IdFTRS>>(trs::IdFTRS plain, const StrategyMap&, const AttributeMap& avc) {
    auto it = avc.find(plain.fname);
    trs::AvC a = it == avc.end() ? trs::AvC::E0 : it->second;
    return {std::move(plain), a};
}

template <class Inner>
struct Builder {
    using Sym = trs::IdFOS<Inner>;
    using Var = trs::IdVOS<trs::IdVTRS>;
    using System = trs::OSTRS<trs::TRS<Sym, Var>>;

    const std::vector<trs::Sort>& sorts;
    const std::map<std::string, int>& sortIndex;
    StrategyMap mu;
    AttributeMap avc;

    // The sort of a profile's (sanitised) name; getSort reports a missing one.
    trs::Sort sort(const std::string& name) const {
        auto it = sortIndex.find(name);
        return it == sortIndex.end() ? tpdb::getSort(sorts, name) : sorts[it->second];
    }

    // The entries numbered from `first` in ascending order.
    std::vector<Sym> number(const std::set<Entry>& entries, std::int64_t first,
                            const std::vector<trs::ExtraProperty>& props) const {
        std::vector<Sym> out;
        std::int64_t id = first;
        for (const auto& [name, profiles] : entries) {
            auto arity = static_cast<std::int64_t>(profiles.front().size()) - 1;
            trs::IdFTRS plain{id++, name, arity};
            std::vector<trs::FSort<>> decls;
            for (const auto& profile : profiles) {
                trs::FSort<> d;
                for (std::size_t i = 0; i + 1 < profile.size(); ++i) d.finsorts.push_back(sort(profile[i]));
                d.foutsort = sort(profile.back());
                d.fprops = props;
                decls.push_back(std::move(d));
            }
            out.push_back(Sym{wrap<Inner>(std::move(plain), mu, avc), std::move(decls)});
        }
        return out;
    }
};

template <class Inner>
using SystemOf = trs::OSTRS<trs::TRS<trs::IdFOS<Inner>, trs::IdVOS<trs::IdVTRS>>>;

// The system of the module, and (when asked) the rules of its equations among its rules.
template <class Inner>
SystemOf<Inner> buildSystem(const OBJProgram& p, Kind kind, std::set<SentenceOf<SystemOf<Inner>>>* equations = nullptr) {
    using B = Builder<Inner>;
    using Sym = typename B::Sym;
    using Var = typename B::Var;

    // Sorts: "Bool" first, then the declared ones, each once.
    std::vector<std::string> sortNames;
    std::map<std::string, int> sortIndex;
    auto addSort = [&](const std::string& s) {
        if (sortIndex.emplace(s, static_cast<int>(sortNames.size())).second) sortNames.push_back(s);
    };
    addSort("Bool");
    for (const auto& s : p.sorts) addSort(s);
    std::vector<trs::Sort> sorts;
    for (std::size_t i = 0; i < sortNames.size(); ++i)
        sorts.push_back(trs::Sort{static_cast<std::int64_t>(i), sortNames[i], {trs::ExtraPropertySort::BoundedFromBelow()}});

    // The latest declaration's profile comes first.
    std::map<std::string, Profiles> typing;
    for (const auto& o : p.ops) typing[o.name].push_back(o.profile);
    for (auto& [name, profiles] : typing) std::reverse(profiles.begin(), profiles.end());

    B builder{sorts, sortIndex, {}, {}};
    if (kind == Kind::InnermostCS) {
        for (const auto& o : p.ops) {
            // Without a strategy the name takes every argument position of its first profile,
            // which the symbol knows when it is built.
            if (!o.strategy) {
                builder.mu.erase(o.name);
                continue;
            }
            std::set<std::int64_t> chosen;
            for (std::int64_t i : *o.strategy)
                if (i > 0) chosen.insert(i);
            builder.mu[o.name] = std::vector<std::int64_t>(chosen.begin(), chosen.end());
        }
    }
    if (kind == Kind::AvC) {
        for (const auto& o : p.ops) {
            trs::AvC a = o.tag == AvCTag::As ? trs::AvC::A : o.tag == AvCTag::Co ? trs::AvC::C
                                           : o.tag == AvCTag::AsCo           ? trs::AvC::AC
                                                                             : trs::AvC::E0;
            builder.avc[o.name] = a;
        }
    }

    // Rules, with the defined and occurring operators.
    std::vector<trs::Rule<trs::NameTerm>> rules, equationRules;
    std::set<Entry> defined, occurring;
    for (std::size_t i = 0; i < p.eqs.size(); ++i) {
        const EqD& e = p.eqs[i];
        if (e.left.kind == Term::Kind::Var)
            support::fatal(moduleName, "The left side of the equation " + termText(e.left) + " = " + termText(e.right) +
                                           " is a variable");
        auto root = typing.find(e.left.name);
        if (root == typing.end())
            support::fatal(moduleName,
                           "Typing for " + support::parse::showStringLiteral(e.left.name) + " not found in signature.");
        defined.emplace(e.left.name, root->second);
        occurring.emplace(e.left.name, root->second);
        for (const auto& a : e.left.args) collectOps(a, typing, occurring);
        collectOps(e.right, typing, occurring);
        rules.push_back({toNameTerm(e.left), toNameTerm(e.right)});
        if (i >= p.isRule.size() || !p.isRule[i]) equationRules.push_back(rules.back());
    }

    // A symbol is one function: an operator of the equations declared with two numbers of
    // arguments is an error of the input.
    for (const auto& [name, profiles] : occurring) {
        std::set<std::int64_t> arities;
        for (const auto& profile : profiles) arities.insert(static_cast<std::int64_t>(profile.size()) - 1);
        if (arities.size() > 1) support::fatalRaw(tpdb::arityClashMessage(name, arities));
    }

    // The reader's constant and variable of each sort take names the module leaves free.
    tpdb::NameTable names;
    auto holdTerm = [&names](const Term& t, auto&& self) -> void {
        names.bind(t.name, t.name);
        for (const auto& a : t.args) self(a, self);
    };
    for (const auto& o : p.ops) names.bind(o.name, o.name);
    for (const auto& v : p.vars) names.bind(v.first, v.first);
    for (const auto& e : p.eqs) {
        holdTerm(e.left, holdTerm);
        holdTerm(e.right, holdTerm);
    }
    std::map<std::string, std::string> ownConstant, ownVariable;  // By sort name.
    for (const auto& s : sortNames) {
        // A blank in the key keeps it apart from every name of the module.
        ownConstant[s] = names.bind(" fNonEmpty" + s, "fNonEmpty" + s);
        ownVariable[s] = names.bind(" vNonEmpty" + s, "vNonEmpty" + s);
    }

    // Relation symbols first, then the defined symbols, then the others.
    std::set<Entry> relations, others;
    for (const auto& s : sortNames) {
        relations.emplace("_->_", Profiles{{s, s, "Bool"}});
        relations.emplace("_->*_", Profiles{{s, s, "Bool"}});
        if (kind == Kind::AvC) relations.emplace("_=E_", Profiles{{s, s, "Bool"}});
        others.emplace(ownConstant[s], Profiles{{s}});
    }
    others.insert(occurring.begin(), occurring.end());
    for (const auto& d : defined) others.erase(d);

    std::vector<Sym> relSyms = builder.number(relations, 0, {trs::ExtraProperty::MP(2)});
    auto next = static_cast<std::int64_t>(relations.size());
    std::vector<Sym> defSyms = builder.number(defined, next, {});
    next += static_cast<std::int64_t>(defined.size());
    std::vector<Sym> otherSyms = builder.number(others, next, {});

    trs::Signature<Sym> signature;
    signature.defined.insert(defSyms.begin(), defSyms.end());
    signature.constructors.insert(otherSyms.begin(), otherSyms.end());
    for (const auto& r : relSyms) {
        const std::string n = trs::getName(r);
        if (n == "_->_" || n == "_->*_") signature.relations.insert(r);
    }

    // Variables: the declared ones, then one per sort for non-emptiness; equal pairs once.
    std::vector<std::pair<std::string, std::string>> varPairs;
    std::set<std::pair<std::string, std::string>> seenPairs;
    auto addPair = [&](const std::pair<std::string, std::string>& v) {
        if (seenPairs.insert(v).second) varPairs.push_back(v);
    };
    for (const auto& v : p.vars) addPair(v);
    for (const auto& s : sortNames) addPair({ownVariable[s], s});
    std::set<Var> variables;
    for (std::size_t i = 0; i < varPairs.size(); ++i) {
        auto sort = sortIndex.find(varPairs[i].second);
        if (sort == sortIndex.end()) support::fatal("Parser", "Sort " + varPairs[i].second + " not found");
        variables.insert(Var{trs::IdVTRS{static_cast<std::int64_t>(i), varPairs[i].first}, sorts[sort->second]});
    }

    std::set<Sym> symbols(defSyms.begin(), defSyms.end());
    symbols.insert(otherSyms.begin(), otherSyms.end());

    // The subsort graph: an edge from each sort to the one written before it; a chain that
    // names an undeclared sort adds nothing.
    std::vector<support::Edge> edges;
    for (const auto& chain : p.chains) {
        std::vector<int> ids;
        for (const auto& s : chain) {
            auto it = sortIndex.find(s);
            if (it == sortIndex.end()) break;
            ids.push_back(it->second);
        }
        if (ids.size() != chain.size()) continue;
        for (std::size_t i = 1; i < ids.size(); ++i) edges.emplace_back(ids[i], ids[i - 1]);
    }

    trs::TRS<Sym, Var> trs;
    trs.trsSignature = std::move(signature);
    trs.trsRules = tpdb::setRsIds(symbols, variables, rules);
    if (equations) *equations = tpdb::setRsIds(symbols, variables, equationRules);
    trs.trsVariables = std::move(variables);
    trs.trsLabel = trs::TRSLabel::RULES;
    return {std::move(trs), trs::OSSignature{std::set<trs::Sort>(sorts.begin(), sorts.end()),
                                             support::Graph(static_cast<int>(sortNames.size()), edges)}};
}

bool hasAttribute(const OBJProgram& p) {
    return std::any_of(p.ops.begin(), p.ops.end(), [](const OpD& o) { return o.tag != AvCTag::NoAsCo; });
}

bool hasStrategy(const OBJProgram& p) {
    return std::any_of(p.ops.begin(), p.ops.end(), [](const OpD& o) { return o.strategy.has_value(); });
}

// Some operator has a strategy other than its default, which evaluates every argument in turn
// and then the operator (1 2 ... n 0).
bool hasNonDefaultStrategy(const OBJProgram& p) {
    return std::any_of(p.ops.begin(), p.ops.end(), [](const OpD& o) {
        if (!o.strategy) return false;
        std::vector<std::int64_t> eager;
        for (std::size_t i = 1; i < o.profile.size(); ++i) eager.push_back(static_cast<std::int64_t>(i));
        eager.push_back(0);
        return *o.strategy != eager;
    });
}

// Where a strategy differs from what its innermost replacement map holds: the map lets the
// operator rewrite at its root once the arguments it names are normal forms, as a strategy that
// names those arguments and then 0 does.
struct StrategyShape {
    bool forbidsRoot = false;   // Nothing after its last argument tries the root again (no final 0).
    bool rootEarly = false;     // A 0 before an argument, or an argument evaluated on demand.
};

StrategyShape shapeOf(const std::vector<std::int64_t>& strategy) {
    StrategyShape out;
    bool rootTried = false;
    for (std::int64_t i : strategy) {
        if (i == 0) rootTried = true;
        else if (i < 0 || rootTried) out.rootEarly = true;
    }
    out.forbidsRoot = strategy.empty() || strategy.back() != 0;
    return out;
}

// A variable name declared with two sorts: every occurrence is read as the first one.
bool variableOfTwoSorts(const OBJProgram& p) {
    std::map<std::string, std::string> sortOf;
    for (const auto& [name, sort] : p.vars)
        if (auto [it, fresh] = sortOf.emplace(name, sort); !fresh && it->second != sort) return true;
    return false;
}

// An operator name declared twice with other strategies or equational attributes: the symbol of
// the name takes those of its last declaration.
bool declarationsDiffer(const OBJProgram& p) {
    std::map<std::string, const OpD*> first;
    for (const auto& o : p.ops) {
        auto [it, fresh] = first.emplace(o.name, &o);
        if (!fresh && (it->second->strategy != o.strategy || it->second->tag != o.tag)) return true;
    }
    return false;
}

// Matching in the module is matching of the sorts' own terms: no sort lies below another, and
// the declarations of an operator name have one profile. Every subsort declaration counts, also
// one that names a sort the module does not declare: Bool is there without a declaration.
bool sortsRestrictNoMatch(const OBJProgram& p) {
    for (const auto& chain : p.chains)
        if (std::set<std::string>(chain.begin(), chain.end()).size() > 1) return false;
    std::map<std::string, std::vector<std::string>> profile;
    for (const auto& o : p.ops)
        if (auto [it, fresh] = profile.emplace(o.name, o.profile); !fresh && it->second != o.profile) return false;
    return true;
}

LeftOut leftOutOf(const OBJProgram& p) {
    const ReadAway& a = p.readAway;
    const bool ambiguous = a.special || a.dito || a.imports || variableOfTwoSorts(p) || declarationsDiffer(p);
    LeftOut out;
    out.largerRelation = ambiguous || a.conditions || a.frozen;
    out.smallerRelation = ambiguous || a.conditions || a.identity || a.idem;
    if (hasAttribute(p)) {
        // The A-or-C kind rewrites everywhere, also where a strategy would forbid it.
        out.largerRelation = out.largerRelation || hasStrategy(p);
    } else if (hasStrategy(p)) {
        // The innermost context-sensitive kind holds the rules to the strategies as well. Its
        // matching does not look at sorts, so where sorts restrict a match it has redexes, and
        // so fewer normal forms and innermost steps, than the module (beside eq g(X:A) = b,
        // with A below B, g(c) for c of sort B is a normal form of the module only).
        out.smallerRelation = out.smallerRelation || p.rules || !sortsRestrictNoMatch(p);
        for (const auto& o : p.ops) {
            if (!o.strategy) continue;
            StrategyShape shape = shapeOf(*o.strategy);
            out.largerRelation = out.largerRelation || shape.forbidsRoot;
            out.smallerRelation = out.smallerRelation || shape.rootEarly;
        }
    }
    return out;
}

// What the evaluation search works modulo: the A-or-C attributes of the system's symbols where
// it is an A-or-C system, and the operators with an identity or idempotence.
EvaluationTheory theoryOf(const OBJProgram& p, bool modulo) {
    EvaluationTheory out{modulo, {}};
    for (const auto& o : p.ops) {
        if (!o.idem && !o.identity) continue;
        Collapse& c = out.collapsing[o.name];
        c.idem = c.idem || o.idem;
        if (o.identity) {
            // Two declarations with other identities: neither is the only one.
            const bool constant = o.identity->kind != Term::Kind::Var && o.identity->args.empty();
            const bool other = c.identity && (*c.identity != o.identity->name || c.left != o.identityLeft ||
                                              c.right != o.identityRight);
            if (!constant || other) {
                c.opaque = true;
                continue;
            }
            c.identity = o.identity->name;
            c.left = o.identityLeft;
            c.right = o.identityRight;
        }
    }
    return out;
}

// The NO of a loop of the module's evaluation, when the search finds one: the problem, then the
// loop.
template <class P>
auto evaluationLoopAnswer(P problem, std::set<SentenceOf<decltype(problem.R)>> equations, EvaluationTheory theory) {
    using Sys = decltype(problem.R);
    using EP = framework::EvaluatedProof;
    return [problem = std::move(problem), equations = std::move(equations),
            theory = std::move(theory)]() -> std::optional<framework::Solution<EP>> {
        auto loop = evaluationLoop(problem.R, equations, theory);
        if (!loop) return std::nullopt;
        EvaluationLoopInfo<Sys> info{getTRSRules(problem.R), equations, std::move(*loop)};
        EP step = framework::refuted<framework::Evaluated>(std::move(info), problem);
        EP proof = typename EP::Single{framework::someInfo(framework::IdProcInfo<P>{problem}), framework::someInfo(problem),
                                       support::Lazy<EP>::ready(std::move(step))};
        return framework::Solution<EP>::NO(std::move(proof));
    };
}

MProblem buildProblem(const OBJProgram& p, LeftOut* leftOut) {
    Kind kind = Kind::OrderSorted;
    if (hasAttribute(p))
        kind = Kind::AvC;
    else if (hasStrategy(p))
        kind = Kind::InnermostCS;
    const PScheme scheme{Minimality::M, Minimality::A};
    // Equations are evaluated with their arguments first where no strategy says otherwise.
    const bool equations = std::count(p.isRule.begin(), p.isRule.end(), false) > 0 ||
                           p.isRule.size() < p.eqs.size();
    const bool eager = leftOut && equations && !hasNonDefaultStrategy(p);
    switch (kind) {
        case Kind::AvC: {
            std::set<SentenceOf<OSAvCTRS>> eqs;
            MAvCRewriting m{{scheme, buildSystem<trs::IdFAvC<trs::IdFTRS>>(p, kind, &eqs)}};
            if (eager) leftOut->evaluationLoop = evaluationLoopAnswer(m.problem, std::move(eqs), theoryOf(p, true));
            return m;
        }
        case Kind::InnermostCS: {
            MICSRewriting m{{scheme, buildSystem<trs::IdFCS<trs::IdFTRS>>(p, kind)}};
            if (eager) {
                // The innermost reading finds no loop; the module's evaluation is the one of
                // the same module without the strategies.
                std::set<SentenceOf<OSPlainTRS>> eqs;
                OSRewProblem full{scheme, buildSystem<trs::IdFTRS>(p, Kind::OrderSorted, &eqs)};
                leftOut->evaluationLoop = evaluationLoopAnswer(std::move(full), std::move(eqs), theoryOf(p, false));
            }
            return m;
        }
        case Kind::OrderSorted:
            break;
    }
    std::set<SentenceOf<OSPlainTRS>> eqs;
    MOSRewriting m{{scheme, buildSystem<trs::IdFTRS>(p, kind, &eqs)}};
    if (eager) {
        leftOut->evaluationLoop = evaluationLoopAnswer(m.problem, std::move(eqs), theoryOf(p, false));
        if (!p.rules && sortsRestrictNoMatch(p))
            leftOut->innermost = MICSRewriting{{scheme, buildSystem<trs::IdFCS<trs::IdFTRS>>(p, Kind::InnermostCS)}};
    }
    return m;
}

}  // namespace

support::parse::Result<MProblem> parseOBJ(std::string_view text, LeftOut* leftOut) {
    if (auto at = invalidUtf8(text))
        support::fatal(moduleName, "The input is not valid UTF-8 (byte " + std::to_string(*at + 1) + ")");
    std::optional<support::parse::Result<MProblem>> out;
    // Terms as deep as the parser accepts are walked recursively here.
    support::runOnLargeStack([&] {
        support::parse::Result<OBJProgram> program = objParser(text);
        if (program.index() == 0)
            out.emplace(std::get<0>(std::move(program)));
        else {
            const OBJProgram& read = std::get<1>(program);
            LeftOut left = leftOutOf(read);
            // The module's evaluation (its loops, its innermost reading) is searched on the module
            // itself, with its sorts.
            MProblem problem = buildProblem(read, &left);
            // Where the order-sorted steps cannot be trusted with the module's sorts, its kinds.
            const SortReading sorts = readSorts(read);
            if (sorts.kinds) problem = buildProblem(overKinds(read), nullptr);
            left.largerRelation = left.largerRelation || (sorts.kinds && !sorts.extraVariableLoop);
            left.smallerRelation = left.smallerRelation || sorts.extraVariableOpen || sorts.extraVariableLoop;
            if (leftOut) *leftOut = std::move(left);
            out.emplace(std::move(problem));
        }
    });
    return std::move(*out);
}

}  // namespace corvane::obj
