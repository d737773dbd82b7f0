/*
 * Collects the sorts, symbols and typed predicates that a property formula uses. One Walk visits
 * the formula with an explicit stack; atoms add what their terms contain, and a relational atom
 * also passes through relation, which works out the argument sorts at which its predicate is
 * needed. Everything gathers in Walk::out, which is handed over at the end. A missing sort, a pair
 * of terms without a common sort or an unaccepted atom ends the walk through support::fatal.
 */
#include "quarm/FOL/PropertySymbols.hpp"

#include <string>
#include <vector>

#include "support/Fatal.hpp"

namespace quarm::fol_utils {

namespace {

constexpr std::string_view moduleName = "FOL.Utils";
using Term = trs::MaudeTerm;
using fol::FormulaKind;

// Whether t holds an integer literal that is not negative, and one that is.
std::pair<bool, bool> literals(const Term& t) {
    std::pair<bool, bool> out{false, false};
    // An explicit stack keeps deep terms from using up the call stack. It holds pointers into t,
    // which stays unchanged meanwhile.
    std::vector<const Term*> stack{&t};
    while (!stack.empty()) {
        const Term* u = stack.back();
        stack.pop_back();
        // Zero counts as not negative. A term f(3, g(-1)) gives {true, true}, and one without
        // literals gives {false, false}.
        if (u->isIN()) (u->number() < 0 ? out.second : out.first) = true;
        if (u->isF())
            for (const auto& a : u->args()) stack.push_back(&a);
    }
    return out;
}

struct Walk {
    const Theory& theory;
    Extracted out;

    // merge moves over what out does not have yet; duplicates stay in the local sets and vanish
    // with them.
    void terms(const Term& t) {
        auto [sorts, symbols] = trs::extractVSortsSymbolsInTerm(t);
        out.sorts.merge(sorts);
        out.symbols.merge(symbols);
    }

    // The result points into the given set, or is null when no sort has that name, which the
    // callers turn into a fatal error.
    const trs::Sort* named(const std::set<trs::Sort>& sorts, std::string_view name) {
        for (const auto& s : sorts)
            if (s.tname == name) return &s;
        return nullptr;
    }

    void relation(std::string_view rel, const Term& l, const Term& r) {
        // Done before the symbol is looked up, so the sorts and symbols of both sides are recorded
        // even when the theory does not declare the relation.
        terms(l);
        terms(r);
        const trs::MaudeSymbol* symbol = nullptr;
        // symbol will point into this container, so it has to live until the predicates are added
        // at the end.
        auto all = trs::getTRSSymbols(theory);
        for (const auto& f : all)
            if (trs::getName(f) == rel) {
                symbol = &f;
                break;
            }
        // An undeclared relation adds no predicate and skips the sort checks below.
        if (!symbol) return;
        std::set<trs::Sort> tops = trs::getOSTopSorts(theory);
        const auto& graph = trs::getOSPrec(theory);
        auto [nonNeg, neg] = literals(l);
        auto [nonNeg2, neg2] = literals(r);
        trs::Sort nat, integer;
        // Nat and Int are demanded only when a literal needs them, so a property without literals
        // works in a theory that has neither. The sort that is not needed is passed on
        // default-constructed.
        if (nonNeg || nonNeg2) {
            const auto* s = named(trs::getOSSorts(theory), "Nat");
            if (!s) support::fatal(moduleName, "sort Nat cannot be found in the list of sorts.");
            nat = *s;
        }
        if (neg || neg2) {
            const auto* s = named(tops, "Int");
            if (!s) support::fatal(moduleName, "sort Int cannot be found in the list of top sorts.");
            integer = *s;
        }
        trs::Sort ls = trs::intNatleastSort(graph, integer, nat, l);
        trs::Sort rs = trs::intNatleastSort(graph, integer, nat, r);
        // Keeps the top sorts from which the least sorts of both sides can be reached. If the
        // sides have sorts Nat and Int and Int is the only top sort above both, common is {Int}
        // and the predicate takes two Int arguments.
        std::vector<trs::Sort> common;
        for (const auto& t : tops)
            if (graph.isReachable(static_cast<int>(t.tid), static_cast<int>(ls.tid)) &&
                graph.isReachable(static_cast<int>(t.tid), static_cast<int>(rs.tid)))
                common.push_back(t);
        if (common.empty())
            support::fatal(moduleName, "Expression " + support::render(pPrint(l)) + " of sort " + ls.tname + " and expression " +
                                           support::render(pPrint(r)) + " of sort " + rs.tname + " have not a common sort.");
        const auto* boolSort = named(tops, "Bool");
        if (!boolSort) support::fatal(moduleName, "sort Bool cannot be found in the list of top sorts.");
        for (const auto& t : common)
            out.predicates.emplace(*symbol, trs::FSort<trs::Sort>{{t, t}, *boolSort, {trs::ExtraProperty::MP(2)}});
    }

    void formula(const Formula& root) {
        std::vector<Formula> stack{root};
        while (!stack.empty()) {
            // Copied, because pop_back destroys the element.
            Formula f = stack.back();
            stack.pop_back();
            switch (f.kind()) {
            case FormulaKind::FTrue:
            case FormulaKind::FFalse: break;
            case FormulaKind::FNot: stack.push_back(f.operand()); break;
            case FormulaKind::And:
            case FormulaKind::Or:
            case FormulaKind::Implies:
                // The right side goes in first so that the left one is taken out first; if both
                // would fail, the left one is reported.
                stack.push_back(f.right());
                stack.push_back(f.left());
                break;
            // The names in these cases must match the theory's symbol names exactly, or relation
            // returns without adding a predicate.
            case FormulaKind::Rewrite: relation("_->_", f.lterm(), f.rterm()); break;
            case FormulaKind::RewriteStar: relation("_->*_", f.lterm(), f.rterm()); break;
            case FormulaKind::Greater: relation("_>_", f.lterm(), f.rterm()); break;
            case FormulaKind::GreaterEq: relation("_>=_", f.lterm(), f.rterm()); break;
            case FormulaKind::Equal: relation("_=_", f.lterm(), f.rterm()); break;
            case FormulaKind::Member:
                out.sorts.insert(f.sort());
                terms(f.term());
                break;
            case FormulaKind::Pred: {
                const Term& t = f.term();
                if (!t.isF()) support::fatal(moduleName, "Predicate atom " + support::render(pPrint(t)) + " is not an application.");
                // Only the arguments are searched, so the head symbol is recorded as a predicate,
                // with each sort declaration that getFSorts gives for it, and not through terms.
                for (const auto& a : t.args()) terms(a);
                for (const auto& d : trs::getFSorts(t.symbol())) out.predicates.emplace(t.symbol(), d);
                break;
            }
            default: support::fatal(moduleName, "Atom " + std::string(fol::userOperator(f.kind())) + " is not accepted in a property.");
            }
        }
    }
};

}  // namespace

Extracted extractVSortsSymbolsAndPreds(const Theory& theory, const Formula& formula) {
    Walk w{theory, {}};
    w.formula(formula);
    // A member of a local is not moved implicitly on return, so without std::move the sets would
    // be copied.
    return std::move(w.out);
}

}  // namespace quarm::fol_utils
