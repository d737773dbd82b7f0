/*
 * Prints the syntax tree of a parsed problem as nested constructor text, through overloads of
 * showsPrec. A Spec starts the walk at its declarations, which lead down to rules, conditions and
 * terms, all written to the same ShowWriter. The prec argument hands the precedence of the
 * surrounding expression to showConstructor and showInfix.
 */
#include "corvane/Parser/TPDB/TRS/Grammar.hpp"

#include "support/Release.hpp"

namespace corvane::tpdb {

using support::showConstructor;

// The body runs before the member args is destroyed, so releaseChildren still gets the whole list;
// the member pointer tells it where each child keeps its own children.
Term::~Term() { support::releaseChildren(args, &Term::args); }
using support::ShowWriter;

void showsPrec(ShowWriter& w, int prec, const Term& t) { showConstructor(w, prec, "T", t.name, t.args); }

void showsPrec(ShowWriter& w, int prec, const SimpleRule& r) {
    support::showInfix(w, prec, 9, r.kind == SimpleRuleKind::Arrow ? ":->" : ":->=", r.left, r.right);
}

void showsPrec(ShowWriter& w, int prec, const Cond& c) {
    support::showInfix(w, prec, 9, c.kind == CondKind::Join ? ":-><-:" : ":->:", c.left, c.right);
}

void showsPrec(ShowWriter& w, int prec, const Rule& r) { showConstructor(w, prec, "Rule", r.rule, r.conds); }

void showsPrec(ShowWriter& w, int prec, const Strategy& s) {
    // The two plain words ignore prec, since a single word needs no parentheses; only Context has
    // an argument and passes prec on.
    switch (s.kind) {
    case Strategy::Kind::InnerMost: w << "InnerMost"; break;
    case Strategy::Kind::OuterMost: w << "OuterMost"; break;
    case Strategy::Kind::Context: showConstructor(w, prec, "Context", s.context); break;
    }
}

void showsPrec(ShowWriter& w, int prec, const TheoryDecl& d) {
    // get_if gives null when d holds another alternative. The else branch then relies on that
    // being Equations: std::get would throw for a third one.
    if (const auto* n = std::get_if<TNamed>(&d))
        showConstructor(w, prec, "TNamed", n->theory, n->symbols);
    else
        showConstructor(w, prec, "Equations",
                        support::showWith([&](ShowWriter& v, int) {
                            v << '[';
                            bool first = true;
                            for (const auto& e : std::get<Equations>(d).equations) {
                                // The comma goes before each equation but the first, so no
                                // equations give "[]" and two give "[e1,e2]".
                                if (!first) v << ',';
                                first = false;
                                // The brackets already delimit an equation, so it starts again at
                                // precedence 0 whatever prec the declaration received.
                                support::showInfix(v, 0, 9, ":==:", e.left, e.right);
                            }
                            v << ']';
                        }));
}

void showsPrec(ShowWriter& w, int prec, const AnyContent& c) {
    switch (c.kind) {
    case AnyContent::Kind::AnyI: showConstructor(w, prec, "AnyI", c.text); break;
    case AnyContent::Kind::AnyS: showConstructor(w, prec, "AnyS", c.text); break;
    // AnyA nests: its items are AnyContent again, while the other two kinds carry only text.
    case AnyContent::Kind::AnyA: showConstructor(w, prec, "AnyA", c.items); break;
    }
}

namespace {
const char* condTypeName(CondType t) {
    switch (t) {
    case CondType::SemiEquational: return "SemiEquational";
    case CondType::Join: return "Join";
    default: return "Oriented";
    }
}
const char* termPropName(TermProp p) {
    switch (p) {
    case TermProp::TerminationProp: return "TerminationProp";
    case TermProp::VTerminationProp: return "VTerminationProp";
    default: return "OTerminationProp";
    }
}
}  // namespace

void showsPrec(ShowWriter& w, int prec, const Decl& d) {
    // The last else takes whatever alternative is left and reads x.prop, so a new Decl alternative
    // without that member fails to compile until it gets a branch here.
    std::visit(
        [&](const auto& x) {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, Var>) showConstructor(w, prec, "Var", x.names);
            else if constexpr (std::is_same_v<X, Theory>) showConstructor(w, prec, "Theory", x.decls);
            else if constexpr (std::is_same_v<X, Rules>) showConstructor(w, prec, "Rules", x.rules);
            else if constexpr (std::is_same_v<X, StrategyDecl>) showConstructor(w, prec, "Strategy", x.strategy);
            else if constexpr (std::is_same_v<X, Any>) showConstructor(w, prec, "Any", x.name, x.contents);
            else if constexpr (std::is_same_v<X, CType>)
                showConstructor(w, prec, "CType", support::showWith([&](ShowWriter& v, int) { v << condTypeName(x.type); }));
            else if constexpr (std::is_same_v<X, Pairs>) showConstructor(w, prec, "Pairs", x.rules);
            else if constexpr (std::is_same_v<X, QPairs>) showConstructor(w, prec, "QPairs", x.rules);
            else if constexpr (std::is_same_v<X, UnhRules>) showConstructor(w, prec, "UnhRules", x.rules);
            else
                showConstructor(w, prec, "TerminationProperty",
                                support::showWith([&](ShowWriter& v, int) { v << termPropName(x.prop); }));
        },
        d);
}

void showsPrec(ShowWriter& w, int prec, const Spec& s) { showConstructor(w, prec, "Spec", s.decls); }

}  // namespace corvane::tpdb
