#pragma once
// Small theories for the tests: sorts by id, symbols with their declarations and replacing
// positions, variables, and the subsort graph.

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TestLanguage.hpp"
#include "quarm/Constraint/Interpretations.hpp"
#include "trs/Instances.hpp"

namespace quarmtest {

using L = Lang;
using Sym = trs::MaudeSymbol;
using VarT = trs::MaudeVariable;
using Term = trs::MaudeTerm;
using Formula = fol::Formula<Sym, VarT, trs::Sort>;
using trs::Sort;
using Decl = quarm::Decl;

inline Sort sort(std::int64_t id, std::string name, std::vector<trs::ExtraPropertySort> props = {}) {
    return {id, std::move(name), std::move(props)};
}
inline Decl decl(std::vector<Sort> ins, Sort out, std::vector<trs::ExtraProperty> props = {}) {
    return {std::move(ins), std::move(out), std::move(props)};
}
// A symbol with every position replacing unless mu is given.
inline Sym symbol(std::int64_t id, std::string name, std::int64_t arity, std::vector<Decl> decls,
                  std::optional<std::vector<std::int64_t>> mu = std::nullopt) {
    std::vector<std::int64_t> positions;
    if (mu) positions = *mu;
    else
        for (std::int64_t i = 1; i <= arity; ++i) positions.push_back(i);
    return Sym{trs::IdFAvC<trs::IdFCS<trs::IdFTRS>>{{{id, std::move(name), arity}, positions}, trs::AvC::E0},
               std::move(decls)};
}
inline VarT variable(std::int64_t id, std::string name, Sort s) { return VarT{trs::IdVTRS{id, std::move(name)}, std::move(s)}; }
inline Term V(const VarT& x) { return Term::V(x); }
inline Term F(const Sym& f, std::vector<Term> args = {}) { return Term::F(f, std::move(args)); }
inline Term N(std::int64_t n) { return Term::IN(n); }

// A subsort graph over sort ids 0..n-1; edges from a sort to its immediate subsorts.
inline support::Graph graph(int n, std::vector<support::Edge> edges) { return support::Graph(n, edges); }

// A theory with the given symbols and sorts, no rules and no subsorts.
inline trs::OSTRS<trs::CTRS<Sym, VarT>> bareTheory(std::set<Sym> defined, std::set<Sym> constructors, std::set<Sym> relations, std::set<Sort> sorts) {
    trs::OSTRS<trs::CTRS<Sym, VarT>> t;
    t.ostrsprev.ctrsSignature.defined = std::move(defined);
    t.ostrsprev.ctrsSignature.constructors = std::move(constructors);
    t.ostrsprev.ctrsSignature.relations = std::move(relations);
    t.ossignature.ossorts = std::move(sorts);
    t.ossignature.osprec = graph(static_cast<int>(t.ossignature.ossorts.size()), {});
    return t;
}

inline quarm::Interpretation settings(std::int64_t ns = 1, std::int64_t ms = 1, std::int64_t nf = 1, std::int64_t mc = 1,
                                      std::int64_t mP = 1, std::int64_t nP = 1) {
    quarm::Interpretation s;
    s.iRelations = {{quarm::Relation::Arrow, quarm::RelationType::GR}, {quarm::Relation::ArrowStar, quarm::RelationType::GRE}};
    s.iDomain = {ns, ms, nf, mc, mP, nP, std::nullopt, std::nullopt};
    return s;
}

template <class T> std::vector<std::string> texts(const std::vector<T>& xs) {
    std::vector<std::string> out;
    for (const auto& x : xs) out.push_back(text(x));
    return out;
}

}  // namespace quarmtest
