// The theory of a module, built from its program record step by step: rules over names, the
// symbol classes, replacement maps and attributes, sorts, numbered symbols, variables, the rules
// over identifiers, the signature and the subsort graph.

#include "quarm/Parser/Module/ModuleTheory.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "quarm/Parser/Module/Grammar.hpp"
#include "support/Fatal.hpp"
#include "support/Graph.hpp"
#include "support/Stack.hpp"
#include "trs/OSTyping.hpp"

namespace quarm::maude {

namespace {

using trs::NameArity;
using trs::NameTerm;
using Symbol = trs::MaudeSymbol;
using Variable = trs::MaudeVariable;

trs::NameTerm toNameTerm(const Term& t) {
    if (t.kind == Term::Kind::Var) return NameTerm::V(t.name);
    std::vector<NameTerm> args;
    args.reserve(t.args.size());
    for (const auto& a : t.args) args.push_back(toNameTerm(a));
    return NameTerm::F(t.name, std::move(args));
}

// A sentence as a rule whose conditions hold where the module's own would: a rewrite condition
// t => u where t reaches u; a matching condition P := u where u reaches an instance of P (the
// variables of P are the rule's own); an equality t = u where t and u reach a common term,
// written as a join here and turned into two reachabilities once the sorts are known.
trs::CRule<NameTerm> toRule(const CeqD& c) {
    if (c.eq.left.kind == Term::Kind::Var)
        support::fatal("Parser", "The left-hand side of a sentence is the variable " + c.eq.left.name + ".");
    trs::CRule<NameTerm> r{{toNameTerm(c.eq.left), toNameTerm(c.eq.right)}, {}};
    for (const auto& k : c.conds) {
        switch (k.kind) {
        case CondD::Kind::Csort: support::fatal("Parser", "Membership in Maude specifications not yet implemented.");
        case CondD::Kind::Crew: r.conds.push_back({trs::CondKind::Reach, toNameTerm(k.left), toNameTerm(k.right)}); break;
        case CondD::Kind::Cmatch: r.conds.push_back({trs::CondKind::Reach, toNameTerm(k.right), toNameTerm(k.left)}); break;
        case CondD::Kind::Ceg: r.conds.push_back({trs::CondKind::Join, toNameTerm(k.left), toNameTerm(k.right)}); break;
        }
    }
    return r;
}

std::string printed(const trs::MaudeTerm& t) { return support::render(pPrint(t)); }

// An operator into Bool is a predicate: the theory gives it a relation, not a value, so a
// sentence whose sides or conditions apply one (eq p(a) = true, ceq p(X) = true if ..., a
// condition p(X) = true) states nothing a model can hold. The first such sentence ends the run.
template <class Rules>
void refusePredicateTerms(const Rules& rules) {
    auto intoBool = [](const Symbol& f) {
        if (trs::getFArity(f) == 0) return false;  // true and false are values.
        for (const auto& d : trs::getFSorts(f))
            if (d.foutsort.tname == "Bool") return true;
        return false;
    };
    auto predicateIn = [&](const trs::MaudeTerm& t) -> const trs::MaudeTerm* {
        std::vector<const trs::MaudeTerm*> stack{&t};
        while (!stack.empty()) {
            const trs::MaudeTerm* u = stack.back();
            stack.pop_back();
            if (!u->isF()) continue;
            if (intoBool(u->symbol())) return u;
            for (const auto& a : u->args()) stack.push_back(&a);
        }
        return nullptr;
    };
    for (const auto& r : rules) {
        std::vector<const trs::MaudeTerm*> sides{&r.rule.left, &r.rule.right};
        for (const auto& c : r.conds) {
            sides.push_back(&c.left);
            sides.push_back(&c.right);
        }
        for (const auto* side : sides)
            if (const trs::MaudeTerm* p = predicateIn(*side))
                support::fatal("Parser", "The sentence with the left-hand side " + printed(r.rule.left) +
                                             " cannot be held in a model: the operator " + trs::getName(p->symbol()) +
                                             " into Bool is a predicate, which no equation defines.");
    }
}

// The top sorts above both sorts, ascending.
std::vector<trs::Sort> commonTopSorts(const trs::MaudeSystem& sys, const trs::Sort& a, const trs::Sort& b) {
    std::vector<trs::Sort> out;
    for (const auto& t : trs::getOSTopSorts(sys))
        if (trs::atOrBelow(trs::getOSPrec(sys), a, t) && trs::atOrBelow(trs::getOSPrec(sys), b, t)) out.push_back(t);
    return out;
}

trs::Sort leastSort(const trs::MaudeSystem& sys, const trs::MaudeTerm& t) {
    auto s = trs::leastSortIfAny(sys, trs::SortAssignment<Variable>{}, t);
    if (!s) trs::noCandidateSortError(printed(t));
    return *s;
}

// The rules with every join t ->*<- u made two reachabilities t ->* v and u ->* v over a fresh
// variable v: the rule holds for every v, so it fires where the two sides meet anywhere. Where
// the sides lie under more than one top sort, the rule is taken once for each, v of that sort.
std::set<trs::CRule<trs::MaudeTerm>> withJoinsReached(const trs::MaudeSystem& sys, std::set<Variable>& variables,
                                                       std::int64_t& vnext) {
    using R = trs::CRule<trs::MaudeTerm>;
    std::set<R> out;
    std::int64_t fresh = 0;
    for (const R& rule : trs::getCTRSRules(sys.ostrsprev)) {
        std::vector<R> copies{R{rule.rule, {}}};
        for (const auto& c : rule.conds) {
            if (c.kind != trs::CondKind::Join) {
                for (auto& r : copies) r.conds.push_back(c);
                continue;
            }
            const trs::Sort a = leastSort(sys, c.left), b = leastSort(sys, c.right);
            const auto tops = commonTopSorts(sys, a, b);
            if (tops.empty())
                support::fatal("Parser", "The sides of the condition " + printed(c.left) + " = " + printed(c.right) + ", of sorts " +
                                             a.tname + " and " + b.tname + ", have no common sort.");
            if (copies.size() * tops.size() > 64)
                support::fatal("Parser", "The conditions of a sentence lie under too many top sorts to be read.");
            // The copies for all but the first top sort are made first, before the first's
            // conditions are added in place: a rule of many conditions is not copied at each.
            std::vector<R> next;
            std::vector<Variable> vs;
            for (const auto& t : tops) {
                vs.push_back(Variable{trs::toVTRS(vnext++, "#join" + std::to_string(++fresh)), t});
                variables.insert(vs.back());
            }
            for (std::size_t k = 1; k < vs.size(); ++k)
                for (const auto& r : copies) next.push_back(r);
            for (std::size_t k = 0; k < vs.size(); ++k)
                for (std::size_t j = 0; j < copies.size(); ++j) {
                    R& x = k == 0 ? copies[j] : next[(k - 1) * copies.size() + j];
                    x.conds.push_back({trs::CondKind::Reach, c.left, trs::MaudeTerm::V(vs[k])});
                    x.conds.push_back({trs::CondKind::Reach, c.right, trs::MaudeTerm::V(vs[k])});
                }
            for (auto& x : next) copies.push_back(std::move(x));
        }
        out.insert(copies.begin(), copies.end());
    }
    return out;
}

// The equations of the operators' attributes, each over fresh variables of the declaration's
// argument sorts: comm f(x,y) = f(y,x), assoc f(f(x,y),z) = f(x,f(y,z)), idem f(x,x) = x, a left
// identity e f(e,x) = x, a right one f(x,e) = x ("id:" is both). A declaration with "dito" has
// the attributes of the name's declaration before it. An attribute the theory cannot state (a
// side without a sort, an identity that is no ground term of the module, an operator into Bool,
// which is a predicate) ends the run, and so does "special", whose built-in operation no equation
// of the theory gives.
std::vector<Axiom> attributeAxioms(const trs::MaudeSystem& sys, const std::vector<OpD>& ops, std::int64_t firstVariable) {
    using T = trs::MaudeTerm;
    std::map<std::string, Symbol> byName;
    for (const auto& f : trs::getTRSSymbols(sys)) byName.emplace(trs::getName(f), f);  // The first of a name.
    std::map<std::string, const OpD*> previous;
    std::set<std::pair<std::string, std::vector<std::string>>> done;
    std::vector<Axiom> out;
    for (const OpD& op : ops) {
        const OpD& attrs = op.opDito && previous.count(op.opName) ? *previous.at(op.opName) : op;
        previous[op.opName] = &attrs;
        std::string decl = op.opName + " :";
        for (std::size_t i = 0; i + 1 < op.opSorts.size(); ++i) decl += " " + op.opSorts[i];
        decl += " -> " + op.opSorts.back();
        if (op.opSpecial)
            support::fatal("Parser", "The operator " + decl + " has the attribute special: its built-in operation is no equation "
                                     "of the theory, so no model of the module can be promised.");
        const bool assoc = attrs.opAvC == AvCTag::As || attrs.opAvC == AvCTag::AsCo;
        const bool comm = attrs.opAvC == AvCTag::Co || attrs.opAvC == AvCTag::AsCo;
        if (!assoc && !comm && !attrs.opIdem && !attrs.opLeftId && !attrs.opRightId) continue;
        if (!done.insert({op.opName, op.opSorts}).second) continue;
        auto refuse = [&](const std::string& attribute, const std::string& why) {
            support::fatal("Parser", "The attribute " + attribute + " of " + decl + " cannot be held in a model: " + why);
        };
        const std::string first = assoc ? "assoc" : comm ? "comm" : attrs.opIdem ? "idem" : "id:";
        if (op.opSorts.size() != 3) refuse(first, "the operator does not take two arguments.");
        // Every declaration into Bool makes the name a predicate, and no equation of the theory
        // relates the values of predicates.
        for (const auto& d : trs::getFSorts(byName.at(op.opName)))
            if (d.foutsort.tname == "Bool") refuse(first, "an operator into Bool is a predicate, which no equation relates.");
        const Symbol& f = byName.at(op.opName);
        std::int64_t next = firstVariable;
        auto var = [&](const std::string& name, std::size_t argument) {
            const trs::Sort* s = nullptr;
            for (const auto& so : trs::getOSSorts(sys))
                if (so.tname == op.opSorts[argument]) {
                    s = &so;
                    break;
                }
            return T::V(Variable{trs::toVTRS(next++, name), *s});
        };
        auto app = [&](T a, T b) { return T::F(f, {std::move(a), std::move(b)}); };
        auto add = [&](const std::string& attribute, T l, T r) {
            std::optional<trs::Sort> a = trs::leastSortIfAny(sys, trs::SortAssignment<Variable>{}, l);
            std::optional<trs::Sort> b = trs::leastSortIfAny(sys, trs::SortAssignment<Variable>{}, r);
            if (!a) refuse(attribute, printed(l) + " has no sort.");
            if (!b) refuse(attribute, printed(r) + " has no sort.");
            if (commonTopSorts(sys, *a, *b).empty()) refuse(attribute, printed(l) + " and " + printed(r) + " have no common sort.");
            out.push_back(Axiom::Equal(std::move(l), std::move(r)));
        };
        // The identity element as a term of the theory.
        auto element = [&](const std::string& attribute, const Term& e) {
            std::vector<std::string> missing;
            std::function<T(const Term&)> convert = [&](const Term& t) -> T {
                if (t.kind == Term::Kind::Var) refuse(attribute, "its element holds the variable " + t.name + ".");
                auto it = byName.find(t.name);
                if (it == byName.end() || trs::getFArity(it->second) != static_cast<std::int64_t>(t.args.size()))
                    refuse(attribute, "its element uses " + t.name + ", which the module does not declare.");
                std::vector<T> args;
                for (const auto& a : t.args) args.push_back(convert(a));
                return T::F(it->second, std::move(args));
            };
            return convert(e);
        };
        if (comm) {
            next = firstVariable;
            T x = var("x", 0), y = var("y", 1);
            add("comm", app(x, y), app(y, x));
        }
        if (assoc) {
            next = firstVariable;
            T x = var("x", 0), y = var("y", 1), z = var("z", 1);
            add("assoc", app(app(x, y), z), app(x, app(y, z)));
        }
        if (attrs.opIdem) {
            next = firstVariable;
            T x = var("x", 0);
            add("idem", app(x, x), x);
        }
        const bool both = attrs.opLeftId && attrs.opRightId && *attrs.opLeftId == *attrs.opRightId;
        if (attrs.opLeftId) {
            next = firstVariable;
            const std::string name = both ? "id:" : "left id:";
            T e = element(name, *attrs.opLeftId), x = var("x", 1);
            add(name, app(e, x), x);
        }
        if (attrs.opRightId) {
            next = firstVariable;
            const std::string name = both ? "id:" : "right id:";
            T e = element(name, *attrs.opRightId), x = var("x", 0);
            add(name, app(x, e), x);
        }
    }
    return out;
}

struct SortList {
    std::vector<trs::Sort> sorts;
    const trs::Sort* find(const std::string& name) const {
        for (const auto& s : sorts)
            if (s.tname == name) return &s;
        return nullptr;
    }
    const trs::Sort& named(const std::string& name) const {
        if (const auto* s = find(name)) return *s;
        support::fatal("Parser", "Sort " + name + " not found");
    }
};

SortList makeSorts(bool withPredefined, const std::vector<SortD>& declared) {
    std::vector<SortD> list;
    if (withPredefined) {
        // Taken for the predefined sort, the module's own Nat or Int would become a built-in
        // number domain below Int and change the answer: the clash is refused by name.
        for (const auto& s : declared)
            if (s.sortName == "Int" || s.sortName == "Nat")
                support::fatal("Parser", "The module declares the sort " + s.sortName +
                                             ", which the predefined modules declare: rename it, or leave the predefined "
                                             "modules out with --remPredMods.");
        list = {{"Bool", {}, {}, true}, {"Int", {}, {}, false}, {"Nat", {}, {}, true}};
        for (const auto& s : declared)
            if (s.sortName != "Bool" && s.sortName != "Int" && s.sortName != "Nat") list.push_back(s);
    } else {
        list = {{"Bool", {}, {}, true}};
        for (const auto& s : declared)
            if (s.sortName != "Bool") list.push_back(s);
    }
    std::vector<SortD> unique;
    for (const auto& s : list)
        if (std::find(unique.begin(), unique.end(), s) == unique.end()) unique.push_back(s);
    SortList out;
    for (std::size_t i = 0; i < unique.size(); ++i) {
        const auto& s = unique[i];
        std::vector<trs::ExtraPropertySort> props = {trs::ExtraPropertySort::N(s.sortN), trs::ExtraPropertySort::M(s.sortM)};
        if (s.sortBoundedFromBelow) props.push_back(trs::ExtraPropertySort::BoundedFromBelow());
        out.sorts.push_back(trs::toSort(static_cast<std::int64_t>(i), s.sortName, std::move(props)));
    }
    return out;
}

// The built-in declarations of a name, as sort-name lists (arguments, then result).
std::vector<std::vector<std::string>> builtinDecls(bool withPredefined, const std::string& name, const SortList& sorts) {
    std::vector<std::vector<std::string>> out;
    auto everySort = [&] {
        for (const auto& s : sorts.sorts) out.push_back({s.tname, s.tname, "Bool"});
    };
    if (name == "_->*_" || name == "_->_") everySort();
    if (name == "_=_") {
        everySort();
        if (withPredefined) out.insert(out.end(), {{"Bool", "Bool", "Bool"}, {"Nat", "Nat", "Bool"}, {"Int", "Int", "Bool"}});
    }
    if (!withPredefined) return out;
    if (name == "_+_") out = {{"Nat", "Nat", "Nat"}, {"Int", "Int", "Int"}};
    if (name == "_-_") out = {{"Nat", "Nat", "Int"}, {"Int", "Int", "Int"}};
    if (name == "_>=_" || name == "_>_") out = {{"Nat", "Nat", "Bool"}, {"Int", "Int", "Bool"}};
    if (name == "true" || name == "false") out = {{"Bool"}};
    return out;
}

trs::FSort<trs::Sort> declOf(const SortList& sorts, const std::vector<std::string>& names, std::vector<trs::ExtraProperty> props) {
    std::vector<trs::Sort> ss;
    ss.reserve(names.size());
    for (const auto& n : names) ss.push_back(sorts.named(n));
    return trs::toFSort(std::move(ss), std::move(props));
}

std::pair<trs::MaudeSystem, std::vector<Axiom>> build(bool withPredefined, const OBJProgram& p) {
    // Rules over names.
    std::vector<trs::CRule<NameTerm>> rules;
    for (const auto& c : p.objEqs) rules.push_back(toRule(c));

    // Symbol classes.
    auto [D, All] = trs::extractCRsArity(rules);
    std::set<NameArity> Decl;
    for (const auto& op : p.objOps) Decl.emplace(op.opName, static_cast<std::int64_t>(op.opSorts.size()) - 1);
    std::set<NameArity> B = {{"_=_", 2}};
    if (withPredefined) B = {{"_+_", 2}, {"_-_", 2}, {"_>=_", 2}, {"_>_", 2}, {"_=_", 2}, {"true", 0}, {"false", 0}};
    const std::set<NameArity> R = {{"_->*_", 2}, {"_->_", 2}};
    std::set<NameArity> U;
    for (const auto& s : Decl)
        if (!All.count(s)) U.insert(s);
    for (const auto& s : B)
        if (!All.count(s)) U.insert(s);
    std::set<NameArity> C = U;
    for (const auto& s : All)
        if (!D.count(s)) C.insert(s);

    // Arities and replacement maps.
    std::map<std::string, std::int64_t> arity;
    for (const std::set<NameArity>* set : std::vector<const std::set<NameArity>*>{&All, &U, &R})
        for (const auto& [n, a] : *set) arity[n] = std::max(arity.count(n) ? arity[n] : a, a);
    std::map<std::string, std::vector<std::int64_t>> declaredMu;
    std::map<std::string, trs::AvC> tag;
    for (const auto& op : p.objOps) {
        std::vector<std::int64_t> mu;
        if (op.opStrat) {
            std::set<std::int64_t> positions;
            for (auto k : *op.opStrat)
                if (k > 0) positions.insert(k);
            mu.assign(positions.begin(), positions.end());
        } else {
            for (std::int64_t i = 1; i <= arity[op.opName]; ++i) mu.push_back(i);
        }
        declaredMu[op.opName] = std::move(mu);
        static const trs::AvC tags[] = {trs::AvC::A, trs::AvC::C, trs::AvC::AC, trs::AvC::E0};
        tag[op.opName] = tags[static_cast<int>(op.opAvC)];
    }
    auto muOf = [&](const std::string& name) {
        if (auto it = declaredMu.find(name); it != declaredMu.end()) return it->second;
        auto it = arity.find(name);
        if (it == arity.end()) support::fatal("Parser", "Arity of " + support::parse::showStringLiteral(name) + " cannot be infered.");
        std::vector<std::int64_t> mu;
        for (std::int64_t i = 1; i <= it->second; ++i) mu.push_back(i);
        return mu;
    };

    SortList sorts = makeSorts(withPredefined, p.objSorts);

    // Numbered symbols: D, then C, then R.
    std::set<Symbol> symbols;
    std::vector<Symbol> dBlock, cBlock, rBlock;
    std::int64_t next = 0;
    auto number = [&](const std::set<NameArity>& block, std::vector<Symbol>& into) {
        for (const auto& [name, a] : block) {
            std::vector<trs::FSort<trs::Sort>> decls;
            for (const auto& op : p.objOps) {
                if (op.opName != name) continue;
                std::vector<trs::ExtraProperty> props;
                if (op.opWellFounded) props.push_back(trs::ExtraProperty::WellFounded());
                props.push_back(trs::ExtraProperty::MP(op.opM));
                props.push_back(trs::ExtraProperty::MC(op.opCM));
                props.push_back(trs::ExtraProperty::NF(op.opN));
                decls.push_back(declOf(sorts, op.opSorts, std::move(props)));
            }
            for (const auto& d : builtinDecls(withPredefined, name, sorts)) decls.push_back(declOf(sorts, d, {trs::ExtraProperty::MP(2)}));
            auto avc = tag.count(name) ? tag[name] : trs::AvC::E0;
            Symbol f{trs::IdFAvC<trs::IdFCS<trs::IdFTRS>>{trs::IdFCS<trs::IdFTRS>{trs::toFTRS(next++, name, a), muOf(name)}, avc},
                     std::move(decls)};
            into.push_back(f);
            symbols.insert(f);
        }
    };
    number(D, dBlock);
    number(C, cBlock);
    number(R, rBlock);

    // Variables.
    std::set<Variable> variables;
    std::set<VarDecl> seen;
    std::int64_t vnext = 0;
    for (const auto& v : p.objVars)
        if (seen.insert(v).second) variables.insert(Variable{trs::toVTRS(vnext++, v.first), sorts.named(v.second)});

    auto crules = trs::setCRsIds(symbols, variables, rules);
    refusePredicateTerms(crules);

    // Signature.
    trs::Signature<Symbol> sig;
    std::set<Symbol> used;
    for (const auto& r : crules) used.merge(trs::cruleSymbols(r));
    for (const auto& f : dBlock)
        if (used.count(f)) sig.defined.insert(f);
    sig.constructors.insert(cBlock.begin(), cBlock.end());
    sig.constructors.insert(rBlock.begin(), rBlock.end());
    sig.relations.insert(rBlock.begin(), rBlock.end());

    // Subsort graph.
    std::vector<support::Edge> edges;
    auto sortId = [&](const std::string& name) {
        const auto* s = sorts.find(name);
        if (!s) support::fatal("Parser.MAUDE.Parser", "Sort " + name + " does not exits in the input signature.");
        return static_cast<int>(s->tid);
    };
    std::vector<std::vector<std::string>> chains;
    if (withPredefined) chains.push_back({"Nat", "<", "Int"});
    chains.insert(chains.end(), p.objSubsorts.begin(), p.objSubsorts.end());
    for (const auto& chain : chains) {
        std::vector<std::vector<std::string>> groups(1);
        for (const auto& t : chain) {
            if (t == "<")
                groups.emplace_back();
            else
                groups.back().push_back(t);
        }
        for (std::size_t i = 0; i + 1 < groups.size(); ++i)
            for (const auto& a : groups[i])
                for (const auto& b : groups[i + 1]) edges.emplace_back(sortId(b), sortId(a));
    }
    support::Graph graph(static_cast<int>(sorts.sorts.size()), edges);

    trs::OSSignature ossig{std::set<trs::Sort>(sorts.sorts.begin(), sorts.sorts.end()), std::move(graph)};
    const bool joins = std::any_of(crules.begin(), crules.end(), [](const trs::CRule<trs::MaudeTerm>& r) {
        return std::any_of(r.conds.begin(), r.conds.end(), [](const auto& c) { return c.kind == trs::CondKind::Join; });
    });
    trs::MaudeSystem sys{trs::CTRS<Symbol, Variable>{sig, variables, std::move(crules), trs::TRSLabel::RULES}, ossig};
    if (joins) {
        auto reached = withJoinsReached(sys, variables, vnext);
        sys = trs::MaudeSystem{trs::CTRS<Symbol, Variable>{std::move(sig), std::move(variables), std::move(reached), trs::TRSLabel::RULES},
                               std::move(ossig)};
    }
    std::vector<Axiom> axioms = attributeAxioms(sys, p.objOps, vnext);
    return {std::move(sys), std::move(axioms)};
}

}  // namespace

std::variant<support::parse::ParseError, MProblem> parseMAUDE(bool withPredefined, std::string_view text) {
    auto read = objParser(withPredefined, text);
    if (auto* e = std::get_if<support::parse::ParseError>(&read)) return *e;
    std::optional<std::pair<trs::MaudeSystem, std::vector<Axiom>>> theory;
    support::runOnLargeStack([&] { theory = build(withPredefined, std::get<OBJProgram>(read)); });
    return MProblem{MMaudeProblem{Mau<Theory>{std::move(theory->first)}, std::move(theory->second)}};
}

}  // namespace quarm::maude
