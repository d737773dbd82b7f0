/*
 * Turns the command line into an Opt value and supplies the functions that load and parse the
 * files it names. parseOptions checks the arguments against the options table and stores readers
 * instead of contents, so a file is opened only when its reader is called. autoparse later turns
 * the module text into a problem, guided by the file name kept in the options. Help, version and
 * bad arguments leave as support::RunEnd with an exit code and a text, while module errors go
 * through support::fatal.
 */
#include "quarm/Interface/CLI.hpp"

#include <cstring>

#include "quarm/Parser/Module/ModuleTheory.hpp"
#include "support/Fatal.hpp"
#include "support/FileText.hpp"
#include "support/Integers.hpp"

namespace quarm::cli {

using support::ArgDescr;
using support::OptDescr;

// The first entry of a row is the key that parseOptions compares, so a new row also needs a branch
// there; without one the option would be accepted and have no effect. The usage text is made from
// the same table.
const std::vector<OptDescr>& options() {
    static const std::vector<OptDescr> table{
        support::helpOption(),
        support::inputOption(),
        {"ns", "", {"ns"}, ArgDescr::required("n_s"), "Global n for sorts"},
        {"ms", "", {"ms"}, ArgDescr::required("m_s"), "Global m for sorts"},
        {"Nf", "", {"Nf"}, ArgDescr::required("N_f"), "Global N for functions"},
        {"mc", "", {"mc"}, ArgDescr::required("mc"), "Global m for conditions (functions and predicates"},
        {"mP", "", {"mP"}, ArgDescr::required("m_P"), "Global m for predicates"},
        {"NP", "", {"NP"}, ArgDescr::required("N_P"), "Global N for predicates"},
        {"inter1", "x", {"inter1"}, ArgDescr::required("GR/GRE/EQU/AUTO"), "Interpretation of the -> predicate [GR]"},
        {"inter2", "y", {"inter2"}, ArgDescr::required("GR/GRE/EQU/AUTO"), "Interpretation of the ->* predicate [GRE]"},
        {"property", "p", {"property"}, ArgDescr::required("FILE"), "Properties to test"},
        support::versionOption(),
        support::timeoutOption(),
        {"bound", "b", {"bound"}, ArgDescr::required("Value greater than 0"), "Specify a positive bound b (integers from [-b,b]) "},
        {"nRefl", "", {"nRefl"}, ArgDescr::none(), "Deactivate Reflexivity inference rule constraints"},
        {"nTran", "", {"nTran"}, ArgDescr::none(), "Deactivate Transitivity inference rule constraints"},
        {"nCong", "", {"nCong"}, ArgDescr::none(), "Deactivate Congruence inference rule constraints"},
        {"nRepl", "", {"nRepl"}, ArgDescr::none(), "Deactivate Replacement inference rule constraints"},
        {"solver", "s", {"solver"}, ArgDescr::required("Sindrals/Z3"), "Choose SMT solver to solve constraints"},
        {"remPredMods", "", {"remPredMods"}, ArgDescr::none(), "Deactivate predefined modules"},
        {"conf", "", {"conf"}, ArgDescr::none(), "Returns the generated interpretations (not the solution)"},
        {"inputconf", "c", {"inputconf"}, ArgDescr::required("FILE"), "Input configuration file"},
        {"experimental", "", {"experimental"}, ArgDescr::none(), "Experimental optimizations"},
    };
    return table;
}

std::string usageText(std::string_view invocationName) { return support::usageInfo(invocationName, options()) + "\n"; }

namespace {

// One decimal integer with an optional minus sign, blanks before it (and after it when allowed).
std::optional<std::int64_t> readInteger(std::string_view text, bool trailingBlanks) {
    support::IntegerForm form;
    form.trailingBlanks = trailingBlanks;
    return support::readInteger(text, form);
}

[[noreturn]] void cliError(const std::string& message) { throw support::RunEnd{1, "Error (CLI): " + message + "\n\n"}; }

// Blanks after the number are allowed, so "3 " gives 3. "x" fails with the first message; "0" and
// "-2" are read but fail with the second.
std::int64_t count(const std::string& name, const std::string& text) {
    auto v = readInteger(text, true);
    if (!v) cliError("Can't parse " + name + " arg");
    if (*v < 1) cliError("The " + name + " arg must be greater than 0");
    return *v;
}

}  // namespace

std::string readFile(const std::string& name) {
    support::FileText read = support::readFileText(name);
    // The error code is the system's errno value, which strerror turns into text; the run then
    // ends with code 1.
    if (read.error != 0) throw support::RunEnd{1, name + ": " + std::strerror(read.error) + "\n"};
    return std::move(read.text);
}

std::pair<Opt, std::vector<std::string>> parseOptions(std::string_view invocationName, std::span<const std::string> args) {
    support::GetOptResult got = support::getOpt(support::ArgOrder::Stop, options(), args);
    std::string usage = usageText(invocationName);
    // Checked before any option takes effect, so --help next to an unknown option still ends with
    // code 1.
    if (!got.ok()) throw support::RunEnd{1, support::refusalText(got, usage)};
    Opt o;
    // These defaults throw only when called, which lets --help and --version work without -i or
    // -p. They capture usage by value because they outlive this function. The configuration file
    // is optional, so its default returns nullopt instead.
    o.optInput = [usage]() -> std::string { throw support::RunEnd{1, "use -i option to set input\n\n" + usage}; };
    o.optPropInput = [usage]() -> std::string { throw support::RunEnd{1, "use -p option to set property\n\n" + usage}; };
    o.optInConfInterps = [] { return std::optional<std::string>(); };
    // Options take effect in the order given, and a repeated one overwrites the earlier value.
    // "--help --ns 0" prints the usage with code 0, while "--ns 0 --help" already ends at the bad
    // count.
    for (const auto& f : got.options) {
        const std::string& k = f.key;
        // Flags without an argument get an empty text, which their branches do not read.
        const std::string v = f.value.value_or("");
        if (k == "help") throw support::RunEnd{0, usage};
        if (k == "version") throw support::RunEnd{0, std::string(versionText)};
        if (k == "input") {
            // Kept next to the reader because autoparse chooses by the ending of this name.
            o.optName = v;
            o.optInput = [v] { return readFile(v); };
        } else if (k == "property") {
            o.optPropName = v;
            o.optPropInput = [v] { return readFile(v); };
        } else if (k == "inputconf") {
            o.optInConfInterps = [v] { return std::optional<std::string>(readFile(v)); };
        } else if (k == "timeout") {
            // Unlike the counts, a timeout or bound may not have blanks after it. The range is not
            // checked here: run in Main.cpp takes 300 seconds for a value outside 1 to 300, so 0
            // and 301 both mean 300.
            auto t = readInteger(v, false);
            if (!t) cliError("Can't parse timeout arg");
            o.optTimeout = t;
        } else if (k == "bound") {
            auto b = readInteger(v, false);
            if (!b) cliError("Can't parse bound arg");
            // The bound is later used with both signs, so 5 gives the range from -5 to 5, and a
            // value below 1 is refused.
            if (*b < 1) cliError("The bound arg must be greater than 0");
            o.optBound = b;
        } else if (k == "ns") o.optns = count(k, v);
        else if (k == "ms") o.optms = count(k, v);
        else if (k == "Nf") o.optNf = count(k, v);
        else if (k == "mc") o.optmc = count(k, v);
        else if (k == "mP") o.optmP = count(k, v);
        else if (k == "NP") o.optNP = count(k, v);
        else if (k == "inter1") o.optIntArrow = v;
        else if (k == "inter2") o.optIntArrowStar = v;
        else if (k == "nRefl") o.optRefl = false;
        else if (k == "nTran") o.optTran = false;
        else if (k == "nCong") o.optCong = false;
        else if (k == "nRepl") o.optRepl = false;
        else if (k == "solver") o.optSolver = v;
        else if (k == "remPredMods") o.optWithPredMods = false;
        else if (k == "conf") o.optConfInterps = true;
        else if (k == "experimental") o.optExperimental = true;
    }
    return {std::move(o), std::move(got.nonOptions)};
}

// The ending decides whether the text is accepted, and both endings lead to the same parser. The
// comparison is case-sensitive, so "a.OBJ" is refused.
MProblem autoparse(const std::string& fileName, bool withPredefined, const std::string& text) {
    static const std::vector<std::string> extensions = {".obj", ".maude"};
    for (const auto& ext : extensions) {
        // The length test must come first: for a name shorter than the ending the unsigned
        // subtraction would wrap around. For "m.obj" the comparison starts at position 5 - 4 = 1.
        if (fileName.size() < ext.size() || fileName.compare(fileName.size() - ext.size(), ext.size(), ext) != 0) continue;
        auto r = maude::parseMAUDE(withPredefined, text);
        if (auto* e = std::get_if<support::parse::ParseError>(&r)) support::fatal("CLI", e->show());
        // The error alternative is ruled out just above, as fatal does not return, so std::get
        // finds the problem here.
        return std::get<MProblem>(std::move(r));
    }
    // Reached once no ending has matched, which includes an empty name.
    support::fatal("CLI", "File Extension not supported");
}

}  // namespace quarm::cli
