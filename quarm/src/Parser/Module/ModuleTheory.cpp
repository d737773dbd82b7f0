// The theory of a module, built from its program record step by step: rules over names, the
// symbol classes, replacement maps and attributes, sorts, numbered symbols, variables, the rules
// over identifiers, the signature and the subsort graph.

#include "quarm/Parser/Module/ModuleTheory.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "quarm/Parser/Module/Grammar.hpp"
#include "support/Fatal.hpp"
#include "support/Graph.hpp"
#include "support/Stack.hpp"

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

trs::CRule<NameTerm> toRule(const CeqD& c) {
    if (c.eq.left.kind == Term::Kind::Var)
        support::fatal("Parser", "The left-hand side of a sentence is the variable " + c.eq.left.name + ".");
    trs::CRule<NameTerm> r{{toNameTerm(c.eq.left), toNameTerm(c.eq.right)}, {}};
    for (const auto& k : c.conds) {
        if (k.kind == CondD::Kind::Csort) support::fatal("Parser", "Membership in Maude specifications not yet implemented.");
        r.conds.push_back({trs::CondKind::Reach, toNameTerm(k.left), toNameTerm(k.right)});
    }
    return r;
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

trs::MaudeSystem build(bool withPredefined, const OBJProgram& p) {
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

    trs::CTRS<Symbol, Variable> ctrs{std::move(sig), std::move(variables), std::move(crules), trs::TRSLabel::RULES};
    return trs::MaudeSystem{std::move(ctrs), trs::OSSignature{std::set<trs::Sort>(sorts.sorts.begin(), sorts.sorts.end()), std::move(graph)}};
}

}  // namespace

std::variant<support::parse::ParseError, MProblem> parseMAUDE(bool withPredefined, std::string_view text) {
    auto read = objParser(withPredefined, text);
    if (auto* e = std::get_if<support::parse::ParseError>(&read)) return *e;
    std::optional<trs::MaudeSystem> theory;
    support::runOnLargeStack([&] { theory = build(withPredefined, std::get<OBJProgram>(read)); });
    return MProblem{MMaudeProblem{Mau<Theory>{std::move(*theory)}}};
}

}  // namespace quarm::maude
