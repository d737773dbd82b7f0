/*
 * Builds the constraint whose solutions give the interpretations, and turns it into printable
 * form. initConstraint assembles the groups of conditions over PCode, then sets up one lazy
 * elimination that removes the quantified unknowns by Farkas' lemma and shares its result among
 * the replacement, goal, axiom and overall constraints. The elimination threads a single counter
 * through all groups, so the order in which it handles them is part of the result. Its members are
 * finally translated by toPrintableConstraint and joined. The symbol predicates in the middle
 * decide which symbols are interpreted and which have a fixed meaning.
 */
#include "quarm/Constraint/CCodeGenConstraint.hpp"

#include <map>

#include "constraint/Formula/CNFCodeConstraints.hpp"
#include "quarm/Constraint/Assembly.hpp"
#include "support/Counter.hpp"
#include "support/Fatal.hpp"
#include "support/Stop.hpp"

namespace quarm {

using constraint::PCode;
using constraint::Poly;

// ---------------------------------------------------------------------------------------------
// Printable constraints. Both walks keep their own stack: the trees Farkas' lemma returns hold
// long sums and long conjunctions, and the walk of the whole constraint stops every 1024 nodes
// when its work is asked to stop.

Poly toPrintablePoly(const PCode& p) {
    using K = PCode::Kind;
    // A node is met twice: first with expanded false, to schedule its operands, then with expanded
    // true, when their results lie on top of done.
    struct Frame {
        const PCode* node;
        bool expanded;
    };
    std::vector<Frame> stack{{&p, false}};
    // Finished results in the order of completion. When the walk ends exactly one is left, that of
    // the root.
    std::vector<Poly> done;
    while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        const PCode& n = *f.node;
        switch (n.kind()) {
        case K::PVar: done.push_back(constraint::var(n.var())); continue;
        case K::PNat: done.push_back(constraint::nat(n.value())); continue;
        default: break;
        }
        if (!f.expanded) {
            // The node goes back below its operands, so it returns after both are finished. Right
            // is pushed before left, so left is worked off first and its result lies deeper in
            // done.
            stack.push_back({f.node, true});
            if (n.kind() == K::PNeg) {
                stack.push_back({&n.operand(), false});
            } else {
                stack.push_back({&n.right(), false});
                stack.push_back({&n.left(), false});
            }
            continue;
        }
        if (n.kind() == K::PNeg) {
            done.back() = constraint::negate(done.back());
            continue;
        }
        // The right operand was finished last and comes off first. For p divided by q, done ends
        // in p, q, so b is q and a is p; swapping the two would turn the division round.
        Poly b = std::move(done.back());
        done.pop_back();
        Poly a = std::move(done.back());
        done.pop_back();
        switch (n.kind()) {
        case K::PAdd: done.push_back(a + b); break;
        case K::PMul: done.push_back(a * b); break;
        default: done.push_back(constraint::div(a, b)); break;
        }
    }
    return done.back();
}

// Brings each comparison to the form "difference against 0" and keeps the logical structure around
// it. For example x >= 3 becomes x + (-3) >= 0, simplified.
PolyCons toPrintableConstraint(const PCons& c) {
    using K = PCons::Kind;
    const Poly zero = constraint::nat(0);
    // Adds the negated right side instead of subtracting it, with the negation applied while still
    // in PCode and the simplification done after the translation.
    auto difference = [&](const PCode& p, const PCode& q) {
        return constraint::simplify(toPrintablePoly(PCode::PAdd(p, constraint::applyNegation(q))));
    };
    struct Frame {
        const PCons* node;
        bool expanded;
    };
    std::vector<Frame> stack{{&c, false}};
    std::vector<PolyCons> done;
    std::size_t nodes = 0;
    while (!stack.empty()) {
        // Counts frames taken off the stack, so a connective counts twice, once per visit. The
        // mask is zero at 1024, 2048 and so on.
        if ((++nodes & 1023) == 0) support::throwIfStopped();
        Frame f = stack.back();
        stack.pop_back();
        const PCons& n = *f.node;
        switch (n.kind()) {
        case K::CTrue: done.push_back(PolyCons::CTrue()); continue;
        case K::CFalse: done.push_back(PolyCons::CFalse()); continue;
        case K::CGeq: done.push_back(PolyCons::CGeq(difference(n.lhs(), n.rhs()), zero)); continue;
        case K::CGr: done.push_back(PolyCons::CGr(difference(n.lhs(), n.rhs()), zero)); continue;
        case K::CEq: done.push_back(PolyCons::CEq(difference(n.lhs(), n.rhs()), zero)); continue;
        default: break;
        }
        if (!f.expanded) {
            stack.push_back({f.node, true});
            if (n.kind() == K::CNot) {
                // Negation and quantifier have a single operand. They must be told apart from the
                // binary connectives here and again below, where they replace the top of done
                // instead of taking two results.
                stack.push_back({&n.operand(), false});
            } else if (n.kind() == K::CForAll) {
                stack.push_back({&n.body(), false});
            } else {
                stack.push_back({&n.right(), false});
                stack.push_back({&n.left(), false});
            }
            continue;
        }
        if (n.kind() == K::CNot) {
            done.back() = constraint::not_(done.back());
            continue;
        }
        if (n.kind() == K::CForAll) {
            // The variables are not on the stack, so they are read from the node again and bound
            // around the finished body.
            done.back() = PolyCons::CForAll(n.vars(), done.back());
            continue;
        }
        PolyCons b = std::move(done.back());
        done.pop_back();
        PolyCons a = std::move(done.back());
        done.pop_back();
        done.push_back(n.kind() == K::CAnd ? constraint::and_(a, b) : constraint::or_(a, b));
    }
    return done.back();
}

// ---------------------------------------------------------------------------------------------
// Symbol sets

std::set<GenSymbol> functionSymbols(const GenSystem& system) { return trs::getTRSSymbols(system); }

namespace {
// One declaration into Bool is enough to make the whole symbol a predicate, even if its others
// have another result sort.
bool hasBoolDeclaration(const GenSymbol& f) {
    for (const auto& d : getFSorts(f))
        if (d.foutsort.tname == "Bool") return true;
    return false;
}
// Goes by name alone and includes the truth constants, unlike isFixedFunction, which covers just
// the two arithmetic operators.
bool isFixedBuiltIn(const GenSymbol& f) {
    const std::string n = getName(f);
    return n == "_+_" || n == "_-_" || n == "true" || n == "false";
}
}  // namespace

std::set<GenSymbol> predicateSymbols(const GenSystem& system) {
    std::set<GenSymbol> out;
    for (const auto& f : functionSymbols(system))
        if (hasBoolDeclaration(f)) out.insert(f);
    return out;
}

// An operator of this name that also has a declaration into Bool counts as a predicate and is
// therefore no fixed function.
bool isFixedFunction(const GenSymbol& f) {
    const std::string n = getName(f);
    return (n == "_+_" || n == "_-_") && !hasBoolDeclaration(f);
}

// Both arguments must be Nat or both Int. Subtraction has to end in Int, since the difference of
// two naturals can be negative: Nat Nat -> Int is accepted for it and Nat Nat -> Nat is not. For
// other names the result must be the argument sort. The name is not checked further, so the caller
// has to know that the symbol is a built-in.
bool isBuiltInDeclaration(const GenSymbol& f, const trs::FSort<trs::Sort>& d) {
    if (d.finsorts.size() != 2) return false;
    const std::string a = d.finsorts[0].tname, b = d.finsorts[1].tname, r = d.foutsort.tname;
    if (a != b || (a != "Nat" && a != "Int")) return false;
    return getName(f) == "_-_" ? r == "Int" : r == a;
}

// Predicates are interpreted elsewhere and left out. The fixed built-ins are left out only with
// the predefined symbols switched on; otherwise a module's own _+_ gets an interpretation like any
// function.
std::set<GenSymbol> interpretedSymbols(const GenSystem& system, const Interpretation& settings) {
    std::set<GenSymbol> out;
    for (const auto& f : functionSymbols(system))
        if (!hasBoolDeclaration(f) && !(settings.predSymbols && isFixedBuiltIn(f))) out.insert(f);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Assembly

namespace {

using L = PCodeLang;
using E = Entry<L>;
using Inputs = GroupInputs<L>;

// A clause form repeats the polynomials of its atoms many times over: each is multiplied out once.
PCons distributed(const PCons& c) {
    // Lives for one call and is keyed by the polynomial itself, so equal polynomials in different
    // atoms share one result.
    std::map<PCode, PCode> done;
    return constraint::mapPolynomials<PCode>(
        [&done](const PCode& p) {
            auto it = done.find(p);
            if (it == done.end()) it = done.emplace(p, constraint::applyDistributiveLawInPCode<PCode>(p)).first;
            return it->second;
        },
        c);
}
// The steps depend on their order: negations are pushed down to the atoms first, then the clause
// form is taken, and the polynomials are multiplied out last, on the final atoms.
PCons clausal(const PCons& c) {
    return distributed(constraint::getCCodeCNF(constraint::getCNFCode(constraint::pushDownNot<PCons>(c))));
}

// Only Farkas' elimination of quantified unknowns needs the clause form. An entry none of whose
// quantified unknowns occurs (a ground property or rule) goes to the solver as it stands, its
// negations pushed down: the clause form of a negated relation between piecewise terms has a
// clause per choice of one piece condition from each combination of pieces, exponential in their
// number.
PCons normalisedEntry(const E& e) {
    // The condition is searched as well as the body, because a quantified unknown that occurs just
    // in the condition still has to be eliminated.
    std::set<constraint::UV> vars = constraint::getVars(e.second.first);
    vars.merge(constraint::getVars(e.second.second));
    bool quantified = false;
    for (const auto& v : vars) quantified = quantified || e.first.contains(v);
    return quantified ? clausal(e.second.second) : distributed(constraint::pushDownNot<PCons>(e.second.second));
}

// Each entry normalised, made conditional over its own variables and eliminated on the running
// counter; the results right-nested.
PCons eliminateEntries(const std::vector<E>& entries, support::Counter& counter) {
    std::vector<PCons> results;
    for (const auto& e : entries)
        results.push_back(constraint::applyFarkas_(counter, {}, constraint::addCondition(e.first, e.second.first, normalisedEntry(e))));
    // Folding from the back gives a and (b and true) for the results a, b. With no entries the
    // group is simply true.
    PCons out = PCons::CTrue();
    for (auto it = results.rbegin(); it != results.rend(); ++it) out = constraint::and_(*it, out);
    return out;
}

// The members of genCs in their order, still over PCode, with the groups after elimination.
struct Eliminated {
    // Six groups eliminated as wholes, then replacement, well-founded bounds, strictness,
    // transitivity and goal make eleven members. The axioms add a twelfth.
    std::vector<PCons> members;   // Members 2 to 12 of genCs, and the axioms' where there are any.
    // These three are also in members. They are kept apart so that their own fields can be served
    // without knowing positions in the list.
    PCons replacement, goal, axioms;
};

}  // namespace

CCodeGenConstraint initConstraint(const GenSystem& system, const std::vector<GenFormula>& property,
                                  const Interpretation& settings, SortDomainTable sortDomain,
                                  ConvexDomainMap<PCodeLang> convexDomain, FunTable<PCodeLang, GenSymbol> polyIntF,
                                  PredTable<PCodeLang, GenSymbol> polyIntP, const std::vector<GenFormula>& axioms) {
    const GenFormula joined = joinedProperty(property, "Constraint.CCodeGenConstraint");
    // Must come before the next statement, which moves the tables out of the parameters and leaves
    // nothing to rely on in them.
    const auto in = Inputs::make(system, settings, joined, sortDomain, convexDomain, polyIntF, polyIntP, axioms);
    CCodeGenConstraint r{system, joined, std::move(sortDomain), std::move(convexDomain), std::move(polyIntF),
                         std::move(polyIntP), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    assembleGroups<L>(r, in, {false, clausal, distributed, clausal});
    // Set after the groups are assembled, so that this value stands. The well-foundedness
    // conditions enter genCs through the elimination below, which generates them itself.
    r.wellFoundedCs = support::Lazy<PCons>::ready(PCons::CTrue());

    // The elimination runs once, in its fixed order, on one counter from 1.
    const std::vector<support::Lazy<PCons>> eliminatedAsWholes{r.boundedfromBelowCs, r.subsortCompatibilityCs,
                                                               r.algebraicityCs,     r.reflexivityCs,
                                                               r.transitivityCs,     r.congruenceCs};
    // Captures by value, since the closure runs after this function has returned and must not
    // refer to r or to the parameters. Asking for any one of the results runs the whole
    // elimination, because each group starts from the counter the previous ones left.
    const support::Lazy<Eliminated> eliminated(std::function<Eliminated()>([in, eliminatedAsWholes, axioms] {
        return onLargeStack<Eliminated>([&] {
            support::Counter counter(1);
            Eliminated out;
            for (const auto& group : eliminatedAsWholes) out.members.push_back(constraint::applyFarkas_(counter, {}, group.get()));
            out.replacement = PCons::CTrue();
            // With replacement rules switched off the member is still pushed, as true, so the
            // positions of the later members do not shift.
            if (in->settings.replRules) {
                std::vector<E> entries;
                for (const auto& rule : trs::getCTRSRules(in->system)) entries.push_back(genReplacement<L>(in->ctx(), rule));
                out.replacement = eliminateEntries(entries, counter);
            }
            out.members.push_back(out.replacement);
            std::vector<E> wfEntries;
            PCons strict = PCons::CTrue();
            for (const auto& p : in->predicates) {
                // Each predicate yields conditional entries, which need elimination, and plain
                // constraints, which are conjoined as they are and never reach Farkas' lemma.
                auto [bounds, plain] = genWellFounded<L>(in->sortDomain, in->convexDomain, in->settings, p);
                wfEntries.insert(wfEntries.end(), bounds.begin(), bounds.end());
                for (const auto& c : plain) strict = constraint::and_(strict, c);
            }
            // The bounds of all predicates are joined first and eliminated in a single call, in
            // contrast to the transitivity entries below, which are eliminated one by one.
            out.members.push_back(constraint::applyFarkas_(counter, {}, conjoinConditional<L>(wfEntries)));
            out.members.push_back(strict);
            std::vector<PCons> perSymbol;
            for (const auto& p : in->predicates)
                perSymbol.push_back(eliminateEntries(
                    genWFTransitivity<L>(in->ctx(), in->settings, getTRSVariables(in->system), p), counter));
            PCons wft = PCons::CTrue();
            // Nesting from the back affects the shape alone: the eliminations have already run in
            // predicate order, so the counter is not touched here.
            for (auto it = perSymbol.rbegin(); it != perSymbol.rend(); ++it) wft = constraint::and_(*it, wft);
            out.members.push_back(wft);
            out.goal = eliminateEntries({genGoalDomain<L>(in->ctx(), in->property)}, counter);
            out.members.push_back(out.goal);
            out.axioms = PCons::CTrue();
            // Without axioms no member is added, so genCs gains no extra conjunct, while axiomCs
            // still has the value true.
            if (!axioms.empty()) {
                std::vector<E> entries;
                for (const auto& a : axioms) entries.push_back(genGoalDomain<L>(in->ctx(), a));
                out.axioms = eliminateEntries(entries, counter);
                out.members.push_back(out.axioms);
            }
            return out;
        });
    }));
    r.replacementCs = lazyOnLargeStack<PCons>([eliminated] { return eliminated.get().replacement; });
    r.goalCs = lazyOnLargeStack<PCons>([eliminated] { return eliminated.get().goal; });
    r.axiomCs = lazyOnLargeStack<PCons>([eliminated] { return eliminated.get().axioms; });
    // The delta constraint comes first and the members follow in order, each translated just
    // before it is joined. This is the only place where the eliminated constraints leave PCode.
    r.genCs = support::Lazy<PolyCons>(std::function<PolyCons()>([eliminated] {
        PolyCons out = deltaCs<PolyLang>();
        for (const auto& m : eliminated.get().members) out = constraint::and_(out, toPrintableConstraint(m));
        return out;
    }));
    return r;
}

}  // namespace quarm
