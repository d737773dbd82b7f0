// Inference problems: the operators and sections a question needs, the axiom lines, the texts,
// and the run of quarm on them.

#include "quarm/Solver/InferenceProblem.hpp"

#include <algorithm>

#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace quarm {

namespace {

using trs::CondKind;
using infdetail::Op;

// Indexed by Op, so the order must follow that enumeration. The words must also equal those of
// relationWord, since the module declares these and the axiom lines use the others.
const char* const opWords[infdetail::OpCount] = {
    "arrow",     "csarrow",     "arrowStar",   "csarrowStar",   "arrowPlus",       "csarrowPlus",
    "subtermeq", "subterm",     "joinable",    "csjoinable",    "convertible",     "csconvertible",
    "convertibleStar", "csconvertibleStar", "arrowEq", "csarrowEq",
};

bool has(const std::vector<CondKind>& kinds, std::initializer_list<CondKind> wanted) {
    return std::any_of(kinds.begin(), kinds.end(), [&](CondKind k) {
        return std::find(wanted.begin(), wanted.end(), k) != wanted.end();
    });
}

}  // namespace

// Subterm is the reflexive relation, "subtermeq", and StrictSubterm is the plain "subterm". A
// relation without a word gives an empty string.
std::string relationWord(Relation r) {
    switch (r) {
    case Relation::Arrow: return "arrow";
    case Relation::CSArrow: return "csarrow";
    case Relation::ArrowStar: return "arrowStar";
    case Relation::CSArrowStar: return "csarrowStar";
    case Relation::ArrowPlus: return "arrowPlus";
    case Relation::CSArrowPlus: return "csarrowPlus";
    case Relation::Subterm: return "subtermeq";
    case Relation::StrictSubterm: return "subterm";
    case Relation::Join: return "joinable";
    case Relation::CSJoin: return "csjoinable";
    case Relation::SemiEquational: return "convertible";
    case Relation::CSSemiEquational: return "csconvertible";
    case Relation::SemiEquationalStar: return "convertibleStar";
    case Relation::CSSemiEquationalStar: return "csconvertibleStar";
    case Relation::ArrowEq: return "arrowEq";
    case Relation::CSArrowEq: return "csarrowEq";
    default: return "";
    }
}

// For "_arrow_" and arity 2 this gives "op _arrow_ : S S -> Bool .", indented by two blanks; every
// argument has sort S.
std::string genRelationDeclaration(const std::string& name, std::int64_t arity) {
    std::string out = "  op " + name + " : ";
    for (std::int64_t i = 0; i < arity; ++i) out += "S ";
    return out + "-> Bool .\n";
}

// Answers only for relations that hold between a term and itself, for example (true => (x:S
// arrowStar x:S)); the others give no line.
std::optional<std::string> genReflexivity(Relation r, const trs::Sort& s) {
    switch (r) {
    case Relation::ArrowStar: case Relation::Subterm: case Relation::SemiEquationalStar: case Relation::CSArrowStar:
    case Relation::CSSemiEquationalStar: case Relation::ArrowEq: case Relation::CSArrowEq:
        return "(true => (x:" + s.tname + " " + relationWord(r) + " x:" + s.tname + "))";
    default:
        return std::nullopt;
    }
}

std::optional<std::string> genTransitivity(Relation step, Relation closure, const trs::Sort& s) {
    using R = Relation;
    const std::pair<R, R> pairs[] = {{R::Arrow, R::ArrowStar}, {R::SemiEquational, R::SemiEquationalStar},
                                     {R::CSArrow, R::CSArrowStar}, {R::CSSemiEquational, R::CSSemiEquationalStar},
                                     {R::Arrow, R::ArrowPlus}, {R::CSArrow, R::CSArrowPlus}};
    if (std::find(std::begin(pairs), std::end(pairs), std::make_pair(step, closure)) == std::end(pairs))
        return std::nullopt;
    const std::string& n = s.tname;
    const std::string w1 = relationWord(step), w2 = relationWord(closure);
    return "((x:" + n + " " + w1 + " y:" + n + " /\\ y:" + n + " " + w2 + " z:" + n + ") => x:" + n + " " + w2 +
           " z:" + n + ")";
}

// States that a single step already belongs to the wider relation. The star relations are not in
// the table because they get this from reflexivity and transitivity together.
std::optional<std::string> genInclusion(Relation narrower, Relation wider, const trs::Sort& s) {
    using R = Relation;
    const std::pair<R, R> pairs[] = {{R::Arrow, R::ArrowEq}, {R::CSArrow, R::CSArrowEq},
                                     {R::Arrow, R::ArrowPlus}, {R::CSArrow, R::CSArrowPlus}};
    if (std::find(std::begin(pairs), std::end(pairs), std::make_pair(narrower, wider)) == std::end(pairs))
        return std::nullopt;
    const std::string& n = s.tname;
    return "((x:" + n + " " + relationWord(narrower) + " y:" + n + ") => x:" + n + " " + relationWord(wider) + " y:" +
           n + ")";
}

namespace infdetail {

// Names the arguments x1, x2 and so on, with y at the replaced position: for sort S, n = 3 and
// replaced = 2 give x1:S,y:S,x3:S. A position outside 1 to n replaces nothing, and sorts must hold
// at least n entries.
std::string argumentList(const std::vector<trs::Sort>& sorts, std::int64_t n, std::int64_t replaced) {
    std::string out;
    for (std::int64_t j = 1; j <= n; ++j) {
        if (j > 1) out += ',';
        const std::string& s = sorts[static_cast<std::size_t>(j - 1)].tname;
        out += j == replaced ? "y:" + s : "x" + std::to_string(j) + ":" + s;
    }
    return out;
}

// An operator is needed if the goal uses it or if the axioms of another needed operator mention
// it. A Join goal thus switches on arrow, arrowStar and joinable, since joinability is defined by
// arrowStar and that by arrow. The negated kinds lead to the cs operators in the same way.
Needs needsOf(const std::vector<CondKind>& goal, const std::vector<CondKind>& ruleConds, bool conditional) {
    using K = CondKind;
    Needs n{};
    n[OpArrow] = has(goal, {K::Step, K::Reach, K::ReachPlus, K::Join, K::ConvStep, K::Conv, K::ReachEq});
    n[OpCSArrow] = has(goal, {K::NotStep, K::NotReach, K::NotReachPlus, K::NotJoin, K::NotConvStep, K::NotConv, K::NotReachEq});
    n[OpArrowStar] = has(goal, {K::Reach, K::Join});
    n[OpCSArrowStar] = has(goal, {K::NotReach, K::NotJoin});
    n[OpArrowPlus] = has(goal, {K::ReachPlus});
    n[OpCSArrowPlus] = has(goal, {K::NotReachPlus});
    n[OpSubtermEq] = has(goal, {K::SubtermEq});
    n[OpSubterm] = has(goal, {K::Subterm});
    n[OpJoinable] = has(goal, {K::Join});
    n[OpCSJoinable] = has(goal, {K::NotJoin});
    n[OpConvertible] = has(goal, {K::ConvStep, K::Conv});
    n[OpCSConvertible] = has(goal, {K::NotConvStep, K::NotConv});
    n[OpConvertibleStar] = has(goal, {K::Conv});
    n[OpCSConvertibleStar] = has(goal, {K::NotConv});
    n[OpArrowEq] = has(goal, {K::ReachEq});
    n[OpCSArrowEq] = has(goal, {K::NotReachEq});
    if (conditional) {
        // The rules' conditions are written with the closure operators of the rule's relation.
        for (auto [step, star, join, conv, convStar] :
             {std::array<Op, 5>{OpArrow, OpArrowStar, OpJoinable, OpConvertible, OpConvertibleStar},
              std::array<Op, 5>{OpCSArrow, OpCSArrowStar, OpCSJoinable, OpCSConvertible, OpCSConvertibleStar}}) {
            // Conditions matter only for a relation whose rules will be written, so a goal on
            // subterms alone adds nothing here. For a Step goal and rules with Join conditions,
            // arrowStar and joinable are added to arrow.
            if (!n[step]) continue;
            n[star] = n[star] || has(ruleConds, {K::Reach, K::Join});
            n[join] = n[join] || has(ruleConds, {K::Join});
            n[conv] = n[conv] || has(ruleConds, {K::Conv});
            n[convStar] = n[convStar] || has(ruleConds, {K::Conv});
        }
    }
    return n;
}

// Writes two texts that must agree: the module declares exactly the operators flagged in n, and
// the property has sections for the same flags, so an axiom does not use an undeclared operator as
// long as the flags come from needsOf.
InfProblem assemble(const Pieces& p, const Needs& n) {
    // The module.
    std::string theory = "mod INFPROBLEM is\n";
    if (p.conditional) {
        theory += "  sorts ";
        for (std::size_t i = 0; i < p.sortNames.size(); ++i) theory += (i ? " " : "") + p.sortNames[i];
        theory += ".\n\n";
    } else {
        theory += "  sort S .\n\n";
    }
    theory += p.symbolDeclarations;
    // The declaration order of the unconditional case; the conditional one follows the
    // enumeration. The loop reads OpCount entries, so a new operator has to be added here as well
    // as to opWords.
    static const Op plainOrder[] = {OpArrow,       OpCSArrow,   OpArrowStar,  OpArrowEq,    OpCSArrowStar, OpArrowPlus,
                                    OpCSArrowPlus, OpCSArrowEq, OpSubtermEq,  OpSubterm,    OpJoinable,    OpCSJoinable,
                                    OpConvertible, OpCSConvertible, OpConvertibleStar, OpCSConvertibleStar};
    for (int i = 0; i < infdetail::OpCount; ++i) {
        Op op = p.conditional ? static_cast<Op>(i) : plainOrder[i];
        // The underscores make the operator infix. The property reader takes the token between
        // them, which is why the axiom lines can write x:S arrow y:S.
        if (n[op]) theory += genRelationDeclaration("_" + std::string(opWords[op]) + "_", p.relationArity);
    }
    theory += "\nendm";

    // The property, section by section.
    std::vector<std::string> lines;
    auto perSort = [&](auto line) {
        // One line for each sort, in the order of p.sorts; sorts for which the generator gives
        // nothing are skipped.
        for (const trs::Sort& s : p.sorts)
            if (std::optional<std::string> l = line(s)) lines.push_back(*l);
    };
    auto refl = [&](Relation r) { perSort([&](const trs::Sort& s) { return genReflexivity(r, s); }); };
    auto tran = [&](Relation a, Relation b) { perSort([&](const trs::Sort& s) { return genTransitivity(a, b, s); }); };
    auto incl = [&](Relation a, Relation b) { perSort([&](const trs::Sort& s) { return genInclusion(a, b, s); }); };
    auto all = [&](const std::vector<std::string>& more) { lines.insert(lines.end(), more.begin(), more.end()); };
    using R = Relation;
    // The sections go from derived relations down to the single steps they rest on, with the goal
    // at the end.
    if (n[OpCSConvertibleStar]) {
        tran(R::CSSemiEquational, R::CSSemiEquationalStar);
        refl(R::CSSemiEquationalStar);
    }
    if (n[OpCSArrowEq]) {
        refl(R::CSArrowEq);
        incl(R::CSArrow, R::CSArrowEq);
    }
    if (n[OpArrowEq]) {
        refl(R::ArrowEq);
        incl(R::Arrow, R::ArrowEq);
    }
    if (n[OpConvertibleStar]) {
        tran(R::SemiEquational, R::SemiEquationalStar);
        refl(R::SemiEquationalStar);
    }
    // These definitions are written once at sort S, unlike the lines made by perSort, which repeat
    // for each sort.
    if (n[OpCSConvertible]) lines.push_back("((x:S csarrow y:S \\/ y:S csarrow x:S) => x:S csconvertible y:S)");
    if (n[OpConvertible]) lines.push_back("((x:S arrow y:S \\/ y:S arrow x:S) => x:S convertible y:S)");
    if (n[OpCSJoinable]) lines.push_back("((x:S csarrowStar z:S /\\ y:S csarrowStar z:S) => x:S csjoinable y:S)");
    if (n[OpJoinable]) lines.push_back("((x:S arrowStar z:S /\\ y:S arrowStar z:S) => x:S joinable y:S)");
    if (n[OpSubterm]) all(p.congSubterm);
    if (n[OpSubtermEq]) {
        all(p.congSubtermEq);
        refl(R::Subterm);
    }
    // The transitive closures: one step is in it, and a step before it stays in it.
    if (n[OpCSArrowPlus]) {
        incl(R::CSArrow, R::CSArrowPlus);
        tran(R::CSArrow, R::CSArrowPlus);
    }
    if (n[OpArrowPlus]) {
        incl(R::Arrow, R::ArrowPlus);
        tran(R::Arrow, R::ArrowPlus);
    }
    for (auto [op, step, star] : {std::tuple{OpCSArrowStar, R::CSArrow, R::CSArrowStar},
                                  std::tuple{OpArrowStar, R::Arrow, R::ArrowStar}}) {
        if (!n[op]) continue;
        // Both branches write the same axioms and differ only in their order.
        if (p.conditional) {
            tran(step, star);
            refl(star);
        } else {
            refl(star);
            tran(step, star);
        }
    }
    if (n[OpCSArrow]) {
        all(p.congCSArrow);
        all(p.rulesCSArrow);
    }
    if (n[OpArrow]) {
        all(p.congArrow);
        all(p.rulesArrow);
    }
    // The property reader joins all lines by conjunction, so the goal has to hold together with
    // the axioms above it.
    lines.push_back(p.goal);

    std::string property;
    for (std::size_t i = 0; i < lines.size(); ++i) property += (i ? "\n" : "") + lines[i];
    return {constraint::frmStr(theory), constraint::frmStr(property)};
}

}  // namespace infdetail

std::vector<std::string> buildQuarmCall(std::optional<std::int64_t> seconds, const Interpretation& settings,
                                        constraint::Solver solver, const std::string& theoryPath,
                                        const std::string& propertyPath) {
    std::vector<std::string> args = {"-i", theoryPath, "-p", propertyPath};
    // Rule groups are on unless switched off, so an argument is added only for a setting that is
    // false.
    if (!settings.reflRules) args.push_back("--nRefl");
    if (!settings.tranRules) args.push_back("--nTran");
    if (!settings.congRules) args.push_back("--nCong");
    if (!settings.replRules) args.push_back("--nRepl");
    const InterpDomain& d = settings.iDomain;
    for (auto [name, value] : {std::pair{"--ns=", d.ns}, std::pair{"--ms=", d.ms}, std::pair{"--Nf=", d.nf},
                               std::pair{"--mc=", d.mc}, std::pair{"--mP=", d.mP}, std::pair{"--NP=", d.nP}})
        args.push_back(name + std::to_string(value));
    for (auto [option, relation] : {std::pair{"-x", Relation::Arrow}, std::pair{"-y", Relation::ArrowStar}}) {
        std::optional<RelationType> t = relationTypeOf(settings, relation);
        // A relation without a type in the settings is passed as AUTO, so -x and -y are present in
        // every call.
        args.insert(args.end(), {option, std::string(constructorName(t.value_or(RelationType::AUTO)))});
    }
    args.insert(args.end(), {"-s", constraint::showSolver(solver)});
    // Without a bound the option is left out altogether, not passed with a default.
    if (d.dMaxBound) args.insert(args.end(), {"-b", std::to_string(*d.dMaxBound)});
    // The predefined modules stay off whatever the settings say: the theory declares its own.
    args.insert(args.end(), {"--remPredMods", "-t", std::to_string(seconds.value_or(30))});
    return args;
}

// Gives the full answer text, or nothing when the interpretation is not linear, quarm writes no
// output, or its last line says that no model was found.
std::optional<std::string> callToQuarm(std::optional<std::int64_t> seconds, const Interpretation& settings,
                                       constraint::Solver solver, const InfProblem& problem) {
    // A folder of this call alone, gone whole with whatever quarm and its solver left in it.
    support::TempDir folder("quarm");
    std::string theory = folder.put("theory.maude", problem.theory);
    std::string property = folder.put("property.prop", problem.property);
    // Any other interpretation type ends here without a run; the two files already written go with
    // the folder.
    if (settings.iType != InterpType::Linear) return std::nullopt;

    support::RunOptions options;
    // The clamp turns a negative limit into 0 and caps it at 10^9 seconds, which is 10^18
    // nanoseconds and still fits a signed 64-bit count.
    options.timeLimit = std::chrono::seconds(std::clamp<std::int64_t>(seconds.value_or(30), 0, 1'000'000'000));
    options.output = support::Sink::toFile(folder.file("answer.out"));
    options.temporaryFolder = folder.path();  // What quarm and its solver make goes with the folder.
    // The outcome is judged by the answer file alone, so a run that ends without writing anything
    // is seen below as an empty text.
    support::runProcess("quarm", buildQuarmCall(seconds, settings, solver, theory, property), options);

    std::string text = folder.read("answer.out");
    std::string_view last = text;
    // One final line break is dropped first, otherwise the last line would be the empty text after
    // it. For "log\nUnable to find a model.\n" the search then leaves "Unable to find a model.".
    // Only this view is cut; the returned text stays whole.
    if (last.ends_with('\n')) last.remove_suffix(1);
    if (std::size_t cut = last.rfind('\n'); cut != std::string_view::npos) last.remove_prefix(cut + 1);
    if (text.empty() || last.starts_with("Unable to find a model.")) return std::nullopt;
    return text;
}

}  // namespace quarm
