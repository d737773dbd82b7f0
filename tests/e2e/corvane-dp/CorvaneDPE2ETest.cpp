// corvane on files: golden proofs of the dependency-pair steps (standard output, error output
// and exit code compared exactly), and the TPDB collection in shards, every problem under a
// short time limit, whose answers must never contradict the known ones; where the answer is
// YES, the loop hunter must find no loop.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "LoopHunter.hpp"
#include "LoopHunterEquational.hpp"
#include "ProofStatements.hpp"
#include "support/Process.hpp"
#include "suite/Collection.hpp"
#include "support/TempFile.hpp"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    support::ProcessResult result;
    std::string answer;  // The first line of the standard output.
};

Outcome corvane(const std::string& file, std::optional<std::chrono::milliseconds> limit = std::nullopt) {
    support::RunOptions options;
    options.errorOutput = support::Sink::capture();
    options.timeLimit = limit;
    options.tempPrefix = "corvane-dp-e2e";
    std::vector<std::string> args{"-i", file};
    Outcome o{support::runProcess(CORVANE_EXE, args, options), ""};
    o.answer = o.result.output.substr(0, o.result.output.find('\n'));
    return o;
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// ---------------------------------------------------------------------------------------------

struct Golden {
    const char* name;
    const char* answer;
    // For a proof with a model-based step, the golden of the proof when the model generator
    // finds no model within its attempt's limit (a loaded machine), or nullptr. The step that
    // finds the model is checked by corvane's own check of the model before it uses it.
    const char* withoutModel = nullptr;
};

// The parameter as CTest's name shows it: its bytes would differ from build to build.
void PrintTo(const Golden& g, std::ostream* out) { *out << g.name; }

class GoldenProof : public testing::TestWithParam<Golden> {};

// The proof as pinned. Where the model generator's attempt may run out of its time on a slow
// machine, either proof is right, and the proof without a model is pinned too: it is what a
// model generator whose solver answers "unknown" at once gives.
TEST_P(GoldenProof, MatchesExactly) {
    const Golden& g = GetParam();
    std::string input = std::string(CASES_DIR) + "/inputs/" + g.name + ".trs";
    Outcome o = corvane(input);
    EXPECT_EQ(o.result.exitCode, 0);
    EXPECT_EQ(o.result.errorOutput, "");
    EXPECT_EQ(o.answer, g.answer);
    const std::string golden = readFile(std::string(CASES_DIR) + "/golden/" + g.name + ".out");
    if (!g.withoutModel) {
        EXPECT_EQ(o.result.output, golden);
        return;
    }
    const std::string without = readFile(std::string(CASES_DIR) + "/golden/" + g.withoutModel + ".out");
    if (o.result.output != without) {
        EXPECT_EQ(o.result.output, golden);
    }

    support::TempDir bin("corvane-dp-e2e-bin");
    std::ofstream(bin.file("sindralNIA")) << "#!/bin/sh\necho unknown\nexit 1\n";
    ASSERT_EQ(::chmod(bin.file("sindralNIA").c_str(), 0700), 0);
    const char* path = std::getenv("PATH");
    support::RunOptions options;
    options.errorOutput = support::Sink::capture();
    std::vector<std::string> args{"PATH=" + bin.path() + ":" + (path ? path : "/usr/bin:/bin"), CORVANE_EXE, "-i", input};
    support::ProcessResult unanswered = support::runProcess("env", args, options);
    EXPECT_EQ(unanswered.exitCode, 0);
    EXPECT_EQ(unanswered.errorOutput, "");
    EXPECT_EQ(unanswered.output, without);
}

// The pinned proofs state nothing false as printed: every name is a declared variable or a
// constant, no pair has a variable on its right only, every pair in a cycle is an instance of
// a pair.
TEST_P(GoldenProof, StatementsHoldAsPrinted) {
    const Golden& g = GetParam();
    for (const char* name : {g.name, g.withoutModel}) {
        if (!name) continue;
        for (const auto& wrong : proofcheck::falseStatements(readFile(std::string(CASES_DIR) + "/golden/" + name + ".out")))
            ADD_FAILURE() << name << ": " << wrong;
    }
}

// {f(x) -> g(x), g(a) -> b}: the innermost route, its pairs and an acyclic graph.
// f(x) -> g(x,y): the extra variable y.
// PAIRS F(a) -> G(a), G(x) -> F(x): the loop through the ground term G(a).
// Collection problems with the shortest proof through each pair-removing or pair-transforming
// step (their known answers in brackets): TRS_Standard/Zantema_05/jw47 the subterm criterion
// [YES]; Mixed_TRS/1 a reduction pair with usable rules [YES]; Zantema_05/jw03 a reduction pair
// on the innermost route [YES]; Secret_05_TRS/ttt2 narrowing to a loop [NO];
// Strategy_removed_mixed_05/gkg instantiation [NO]; Various_04/02 forward instantiation.
// Context-sensitive systems: a collapsing pair with unhiding rules beside a pair on a loop; a
// hidden term whose unhiding rule leads nowhere; an empty replacement map (no pairs); a frozen
// collapsing pair; a system without variables whose graph caps a redex; an extra variable at
// a replacing position. Context-sensitive collection problems: CSR_04/Ex4_4_Luc96b the subterm
// criterion by replacing subterms [YES]; CSR_04/Ex1_Zan97 a reduction triple on the innermost
// route [YES]; CSR_04/Ex9_Luc06 context-sensitive instantiation [YES].
// Conditional systems: horizontal cycles closed by the subterm criterion beside a vertical pair
// that leads nowhere; a vertical pair on a cycle only through its Q pairs; a system that is
// not a deterministic 3-CTRS; TRS_Conditional/Mixed_CTRS_2014/ohl190 a removal triple whose
// rules are needed through a condition; a condition met by unification alone, after which the
// problem is shifted to plain pairs; narrowing with R, and with the Q pairs, to a loop;
// TRS_Conditional/COPS/391 a semantic removal triple from the model generator, or, where its
// attempt runs out of time, narrowing of conditions, then semantic removal triples from finite
// models; TRS_Conditional/COPS/378 a semantic removal triple from the model generator, whose
// solver needs some 3 s for it, or, where its attempt runs out of its second (most machines),
// unraveling; TRS_Conditional/Mixed_CTRS_2014/ohl211 semantic
// removal triples whose conditions no rule meets. TRS_Innermost/AG01_innermost/#4.12a: a
// reduction pair from the model generator, or, where its solver's attempt runs out of its second
// (a loaded machine), the next alternative, a reduction pair from a finite model on the innermost
// route [YES].
// Systems with a theory: a commutative symbol whose variant of a left-hand side's subterm gives
// no pair; an associative and an associative-commutative root with their extension rules and
// S-rules; the extended subterm criterion on a commutative root; reduction pairs that respect
// the axioms of addition (TRS_Equational/AProVE_AC_04/AC01); a swap that loops at once; a
// ground system that loops only modulo commutativity (no answer, and no error in the graph).
// Names in proofs: a marked constant whose upper-case name is a declared variable's; marked
// names that meet a variable's, a symbol's and one another's; a loop through a rule step, which
// is shown as a step with its rule, not among the pairs; the variables that narrowing makes,
// declared where it makes them.
INSTANTIATE_TEST_SUITE_P(Runs, GoldenProof,
                         testing::Values(Golden{"innermost-route", "YES"}, Golden{"extra-variables", "NO"},
                                         Golden{"loop-pairs", "NO"}, Golden{"tpdb-subterm-jw47", "YES"},
                                         Golden{"tpdb-reduction-pair-mixed-1", "YES"},
                                         Golden{"tpdb-reduction-pairs-innermost-jw03", "YES"},
                                         Golden{"tpdb-narrowing-ttt2", "NO"}, Golden{"tpdb-instantiation-gkg", "NO"},
                                         Golden{"tpdb-forward-instantiation-02", "YES"},
                                         Golden{"cs-collapsing-loop", "NO"}, Golden{"cs-hidden-term", "YES"},
                                         Golden{"cs-empty-map", "YES"}, Golden{"cs-frozen-collapse", "YES"},
                                         Golden{"cs-ground", "YES"}, Golden{"cs-extra-variables", "NO"},
                                         Golden{"tpdb-cs-subterm-ex4-4-luc96b", "YES"},
                                         Golden{"tpdb-cs-triple-ex1-zan97", "YES"},
                                         Golden{"cond-subterm", "YES"}, Golden{"cond-through-q", "YES"},
                                         Golden{"cond-not-deterministic", "MAYBE"},
                                         Golden{"tpdb-cond-removal-triple-ohl190", "YES"},
                                         Golden{"cond-shift", "YES", "cond-shift-without-model"}, Golden{"cond-narrowing-rules", "NO"},
                                         Golden{"cond-narrowing-q", "NO"},
                                         Golden{"tpdb-cond-narrowing-cops-391", "YES", "tpdb-cond-narrowing-cops-391-without-model"},
                                         Golden{"tpdb-cond-unraveling-cops-378", "YES", "tpdb-cond-unraveling-cops-378-without-model"},
                                         Golden{"tpdb-cond-semantic-triple-ohl211", "YES"},
                                         Golden{"tpdb-finite-model-innermost-4-12a", "YES", "tpdb-finite-model-innermost-4-12a-without-model"},
                                         Golden{"tpdb-cs-instantiation-ex9-luc06", "YES"},
                                         Golden{"avc-dp-commutative", "YES"}, Golden{"avc-dp-extension", "YES"},
                                         Golden{"avc-subterm-commutative", "YES"}, Golden{"avc-rp-plus", "YES"},
                                         Golden{"avc-basic-swap", "NO"}, Golden{"avc-ground", "MAYBE"},
                                         Golden{"marked-constant-named-as-variable", "NO"},
                                         Golden{"marked-names-in-use", "NO"}, Golden{"loop-rule-step", "NO"},
                                         Golden{"narrowing-new-variables", "NO"}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// The conditional goldens against conditional rewriting: a NO must be a loop the hunter finds,
// a YES one in which it finds none.
TEST(ConditionalGoldens, AgreeWithTheLoopHunter) {
    const std::pair<const char*, bool> cases[] = {  // (input, a loop)
        {"cond-subterm", false},          {"cond-through-q", false},
        {"cond-shift", false},            {"cond-narrowing-rules", true},
        {"cond-narrowing-q", true},       {"tpdb-cond-narrowing-cops-391", false},
        {"tpdb-cond-unraveling-cops-378", false}, {"tpdb-cond-semantic-triple-ohl211", false},
    };
    for (const auto& [name, looping] : cases) {
        auto system = loophunter::readConditionalSystem(readFile(std::string(CASES_DIR) + "/inputs/" + name + ".trs"));
        ASSERT_TRUE(system) << name;
        EXPECT_EQ(loophunter::huntLoop(*system).has_value(), looping) << name;
    }
}

// A conditional problem whose only narrowing gives a pair back renamed, on which the plan once
// narrowed until the limit: the step leaves such a pair alone, and the plan must end here,
// whichever step settles the problem (today a removal triple, before any narrowing).
TEST(ConditionalNarrowing, ARenamedPairEndsTheNarrowing) {
    Outcome o = corvane(std::string(CASES_DIR) + "/inputs/cond-narrowing-renaming.trs", std::chrono::seconds(FLOOR_SECONDS));
    EXPECT_FALSE(o.result.timedOut);
    EXPECT_EQ(o.result.exitCode, 0);
    EXPECT_EQ(o.answer, "YES");
    EXPECT_EQ(o.result.output.find("Narrowing Processor with R:"), std::string::npos) << o.result.output;
}

// Deep sides: f(f(...f(x)...)) -> x, and a pair whose right-hand side holds a deep constructor
// term; both once took close to a minute. The second again under a replacement map, where the
// instances of G(s(s(x))) -> F(x) get deep left-hand sides, which the innermost capping once
// took two minutes over.
TEST(DeepSides, AreAnswered) {
    constexpr int depth = 16000;
    struct Case {
        std::string rules;
        const char* answer;
        std::string strategy = "";
    };
    std::string nested = "x", constructors = "x";
    for (int i = 0; i < depth; ++i) {
        nested = "f(" + nested + ")";
        constructors = "s(" + constructors + ")";
    }
    const Case cases[] = {
        {nested + " -> x", "YES"},
        {"f(s(x)) -> g(" + constructors + ")\ng(s(s(x))) -> f(x)", "MAYBE"},
        {"f(s(x)) -> g(" + constructors + ")\ng(s(s(x))) -> f(x)", "MAYBE", "(STRATEGY CONTEXTSENSITIVE (f 1) (g 1) (s 1))\n"},
    };
    for (const auto& c : cases) {
        support::TempFile f("corvane-dp-deep-", ".trs");
        f.write("(VAR x)\n" + c.strategy + "(RULES\n" + c.rules + "\n)\n");
        f.close();
        Outcome o = corvane(f.path());
        EXPECT_EQ(o.result.exitCode, 0);
        EXPECT_EQ(o.answer, c.answer) << c.strategy;
    }
}

// ---------------------------------------------------------------------------------------------

constexpr int shardCount = 24;
const std::string tpdbDir = (suite::collection() / "tpdb").string();

std::vector<std::string> tpdbFiles() {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(tpdbDir))
        if (e.is_regular_file() && e.path().extension() == ".trs")
            out.push_back(fs::relative(e.path(), tpdbDir).string());
    std::sort(out.begin(), out.end());
    return out;
}

std::map<std::string, std::string> knownAnswers() {
    std::map<std::string, std::string> out;
    std::ifstream f(std::string(tpdbDir) + "/answers.tsv");
    std::string line;
    while (std::getline(f, line))
        if (auto tab = line.find('\t'); tab != std::string::npos) out.emplace(line.substr(0, tab), line.substr(tab + 1));
    return out;
}

class TPDBShard : public testing::TestWithParam<int> {};

TEST_P(TPDBShard, NoAnswerContradictsAKnownOne) {
    SUITE_NEED_COLLECTION();
    static const auto files = tpdbFiles();
    static const auto known = knownAnswers();
    ASSERT_FALSE(files.empty());
    for (std::size_t i = static_cast<std::size_t>(GetParam()); i < files.size(); i += shardCount) {
        const std::string& file = files[i];
        Outcome o = corvane(std::string(tpdbDir) + "/" + file, std::chrono::seconds(SWEEP_SECONDS));
        if (o.result.timedOut) continue;
        EXPECT_EQ(o.result.signal, 0) << file << " ended by a signal";
        EXPECT_TRUE(o.result.exitCode == 0 || o.result.exitCode == 1) << file << ": exit code " << o.result.exitCode;
        if (o.result.exitCode != 0) continue;
        EXPECT_TRUE(o.answer == "YES" || o.answer == "NO" || o.answer == "MAYBE") << file << ": " << o.answer;
        // Conditional systems are hunted by conditional rewriting.
        const std::string text = o.answer == "YES" || o.answer == "NO" ? readFile(tpdbDir + "/" + file) : "";
        if (o.answer == "YES")
            if (auto system = loophunter::readConditionalSystem(text))
                if (auto loop = loophunter::huntLoop(*system))
                    ADD_FAILURE() << file << " answered YES, but " << loophunter::show(loop->from) << " rewrites to "
                                  << loophunter::show(loop->to);
        // A conditional refutation through pairs on a cycle must be a loop that rewriting finds.
        if (o.answer == "NO" && o.result.output.find("\n-> Pairs in cycle:") != std::string::npos)
            if (auto system = loophunter::readConditionalSystem(text); system && !loophunter::readSystem(text))
                EXPECT_TRUE(loophunter::huntLoop(*system)) << file << " answered NO by a loop, but rewriting finds none";
        // Files with a theory: rewriting modulo its axioms.
        if (o.answer == "YES")
            if (auto system = loophunter::readEquationalSystem(text))
                if (auto loop = loophunter::huntEquationalLoop(*system))
                    ADD_FAILURE() << file << " answered YES, but " << loophunter::show(loop->from)
                                  << " rewrites modulo the theory to " << loophunter::show(loop->to);
        // The context-sensitive refutations all come from loops, which rewriting must find too.
        if (o.answer == "NO")
            if (auto system = loophunter::readSystem(text); system && system->replacing)
                EXPECT_TRUE(loophunter::huntLoop(*system)) << file << " answered NO, but rewriting finds no loop";
        for (const auto& wrong : proofcheck::falseStatements(o.result.output)) ADD_FAILURE() << file << ": " << wrong;
        auto k = known.find(file);
        if (k == known.end() || o.answer == "MAYBE") continue;
        EXPECT_EQ(o.answer, k->second) << file << " contradicts the known answer";
    }
}

INSTANTIATE_TEST_SUITE_P(Collection, TPDBShard, testing::Range(0, shardCount));

// The known non-terminating problems again, with a limit long enough for the late, expensive
// removal steps (the model-based reduction pairs among them) to run: none of them may be
// proved terminating.
constexpr int knownNoShardCount = 8;

class KnownNonTerminating : public testing::TestWithParam<int> {};

TEST_P(KnownNonTerminating, NeverProvedTerminating) {
    SUITE_NEED_COLLECTION();
    static const auto known = knownAnswers();
    std::vector<std::string> files;
    for (const auto& [file, answer] : known)
        if (answer == "NO") files.push_back(file);
    ASSERT_FALSE(files.empty());
    for (std::size_t i = static_cast<std::size_t>(GetParam()); i < files.size(); i += knownNoShardCount) {
        Outcome o = corvane(tpdbDir + "/" + files[i], std::chrono::seconds(KNOWN_NO_SECONDS));
        if (o.result.timedOut) continue;
        EXPECT_EQ(o.result.signal, 0) << files[i] << " ended by a signal";
        EXPECT_NE(o.answer, "YES") << files[i] << " is known not to terminate";
    }
}

INSTANTIATE_TEST_SUITE_P(Collection, KnownNonTerminating, testing::Range(0, knownNoShardCount));

// The floor of each category: problems that must be answered, each proved in well under a
// second with room to spare below the limit, so that a processor that stops working fails
// here by name. Categories where nothing is proved yet (outermost) have no floor.
struct Floor {
    const char* category;
    std::vector<std::pair<const char*, const char*>> problems;  // (file, answer)
};

void PrintTo(const Floor& f, std::ostream* out) { *out << f.category; }

class TPDBFloor : public testing::TestWithParam<Floor> {};

TEST_P(TPDBFloor, CollectionProblemsAreAnswered) {
    SUITE_NEED_COLLECTION();
    static const auto known = knownAnswers();
    const Floor& floor = GetParam();
    for (const auto& [name, answer] : floor.problems) {
        const std::string file = std::string(floor.category) + "/" + name;
        Outcome o = corvane(tpdbDir + "/" + file, std::chrono::seconds(FLOOR_SECONDS));
        EXPECT_EQ(o.answer, answer) << file;
        if (auto k = known.find(file); k != known.end()) {
            EXPECT_EQ(k->second, answer) << file << ": the table contradicts the known answer";
        }
    }
}

// The subterm criterion (jw47), reduction pairs (Mixed_TRS/1, SK90/4.33, division, Ex15_Luc98_GM,
// quick), the conditional graph and subterm criterion on vertical pairs (minus1, plus1, COPS
// 262), removal triples (gcd), narrowing (ttt2), instantiation (gkg) and the graph alone (#4.13, toyama, bn111; the
// context-sensitive graph with unhiding rules in Ex1_Luc04b and ExIntrod_GM04, and with frozen
// copies in Ex1_GM99; the context-sensitive subterm criterion in Ex4_4_Luc96b, Ex4_7_56_Bor03,
// MYNAT_nosorts and PALINDROME_nosorts, reduction triples in Ex1_Zan97, ExProp7_Luc06 and
// Ex4_7_15_Bor03, both in Ex49_GM04, context-sensitive instantiation in Ex9_Luc06); modulo
// associativity and commutativity, the extended subterm criterion and reduction pairs that
// respect the axioms (AC44 and AC47 with commutative symbols, AC53, YWHM14_1 and AC01 with
// associative-commutative ones).
INSTANTIATE_TEST_SUITE_P(
    Collection, TPDBFloor,
    testing::Values(Floor{"TRS_Standard",
                          {{"Zantema_05/jw47.trs", "YES"},
                           {"Mixed_TRS/1.trs", "YES"},
                           {"SK90/4.33.trs", "YES"},
                           {"Rubio_04/division.trs", "YES"},
                           {"Secret_05_TRS/ttt2.trs", "NO"},
                           {"Strategy_removed_mixed_05/gkg.trs", "NO"}}},
                    Floor{"TRS_Innermost",
                          {{"AG01_innermost/#4.13.trs", "YES"},
                           {"Mixed_innermost/toyama.trs", "YES"},
                           {"Mixed_innermost/bn111.trs", "YES"},
                           {"Transformed_CSR_innermost_04/Ex15_Luc98_GM.trs", "YES"}}},
                    Floor{"TRS_Conditional",
                          {{"Mixed_CTRS/quick.trs", "YES"},
                           {"Mixed_CTRS_2014/minus1.trs", "YES"},
                           {"Mixed_CTRS_2014/plus1.trs", "YES"},
                           {"COPS/262.trs", "YES"},
                           {"Mixed_CTRS/gcd.trs", "YES"}}},
                    Floor{"TRS_Contextsensitive",
                          {{"CSR_04/Ex1_Luc04b.trs", "YES"},
                           {"CSR_04/Ex1_GM99.trs", "YES"},
                           {"CSR_04/ExIntrod_GM04.trs", "YES"},
                           {"CSR_04/Ex4_4_Luc96b.trs", "YES"},
                           {"CSR_04/Ex4_7_56_Bor03.trs", "YES"},
                           {"CSR_04/Ex1_Zan97.trs", "YES"},
                           {"CSR_04/ExProp7_Luc06.trs", "YES"},
                           {"CSR_04/Ex49_GM04.trs", "YES"},
                           {"CSR_04/Ex9_Luc06.trs", "YES"},
                           {"CSR_04/Ex4_7_15_Bor03.trs", "YES"},
                           {"Maude_06/MYNAT_nosorts.trs", "YES"},
                           {"Maude_06/PALINDROME_nosorts.trs", "YES"}}},
                    Floor{"TRS_Equational",
                          {{"Mixed_C/AC44.trs", "YES"},
                           {"Mixed_AC_and_C/AC47.trs", "YES"},
                           {"AProVE_AC_04/AC53.trs", "YES"},
                           {"Mixed_AC/YWHM14_1.trs", "YES"},
                           {"AProVE_AC_04/AC01.trs", "YES"}}}),
    [](const auto& info) { return std::string(info.param.category); });

}  // namespace
