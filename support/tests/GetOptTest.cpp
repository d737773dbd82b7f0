#include <gtest/gtest.h>


#include "GoldenTable.hpp"
#include "support/GetOpt.hpp"

namespace {

using support::ArgDescr;
using support::ArgOrder;
using support::OptDescr;

const std::vector<OptDescr> tableA = {
    {"help", "h", {"help"}, ArgDescr::none(), "Show usage info"},
    {"input", "i", {"input"}, ArgDescr::required("FILE"), "Input file"},
    {"html", "", {"html"}, ArgDescr::none(), "Output in HTML format"},
    {"xml", "", {"xml"}, ArgDescr::none(), "Output in XML format"},
    {"canonical", "c", {"canonical"}, ArgDescr::none(), "Return the input system adding the canonical replacement map"},
    {"cops", "", {"cops"}, ArgDescr::none(), "Return the input system in COPS format"},
    {"version", "v", {"version"}, ArgDescr::none(), "Print version"},
    {"timeout", "t", {"timeout"}, ArgDescr::required("SECONDS"), "Specify a timeout in seconds"},
};

const std::vector<OptDescr> tableB = {
    {"dry-run", "n", {"dry-run"}, ArgDescr::none(), "Show what would be done"},
    {"verbose", "v", {"verbose"}, ArgDescr::optional("LEVEL"), "Set the verbosity (default 1)"},
    {"output", "oO", {"output", "out"}, ArgDescr::required("FILE"), "Write the result to FILE\n(default: standard output)"},
    {"quiet", "q", {}, ArgDescr::none(), "Quiet mode"},
    {"color", "", {"color"}, ArgDescr::optional("WHEN"), "Colour the output: always, never or auto"},
    {"list", "l", {"list"}, ArgDescr::none(), "List the entries"},
    {"list-all", "", {"list-all"}, ArgDescr::none(), ""},
};

const std::vector<OptDescr>& table(const std::string& name) { return name == "A" ? tableA : tableB; }

std::vector<std::vector<std::string>> readTsv(const std::string& file) {
    golden::Table table = golden::readTable(file);
    EXPECT_TRUE(table.found) << file;
    return table.rows;
}

// The list notation of getopt.tsv: ["a", "b\"c"], escapes \" and \\ only.
std::vector<std::string> parseStringList(const std::string& s) {
    std::vector<std::string> items;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '"') continue;
        std::string item;
        for (++i; s[i] != '"'; ++i) item += s[i] == '\\' ? s[++i] : s[i];
        items.push_back(item);
    }
    return items;
}

std::string literal(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string showOptions(const std::vector<support::OptionFound>& options) {
    std::string out = "[";
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (i) out += ", ";
        out += options[i].key;
        if (options[i].value) out.append(" ").append(literal(*options[i].value));
    }
    return out + "]";
}

std::string showStrings(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + literal(items[i]);
    return out + "]";
}

TEST(GetOpt, EveryReferenceRow) {
    auto rows = readTsv("getopt.tsv");
    ASSERT_FALSE(rows.empty());
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 7u) << r[0];
        auto order = r[2] == "stop" ? ArgOrder::Stop : ArgOrder::Permute;
        auto result = support::getOpt(order, table(r[1]), parseStringList(r[3]));
        EXPECT_EQ(showOptions(result.options), r[4]) << r[0];
        EXPECT_EQ(showStrings(result.nonOptions), r[5]) << r[0];
        EXPECT_EQ(result.errorText(), golden::unescape(r[6])) << r[0];
        EXPECT_EQ(result.ok(), r[6].empty()) << r[0];
    }
}

TEST(GetOpt, EveryReferenceUsage) {
    auto rows = readTsv("usage.tsv");
    ASSERT_FALSE(rows.empty());
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 4u) << r[0];
        EXPECT_EQ(support::usageInfo(golden::unescape(r[2]), table(r[1])), golden::unescape(r[3])) << r[0];
    }
}

TEST(GetOpt, ResultNamesTheTableRow) {
    auto result = support::getOpt(ArgOrder::Stop, tableB, std::vector<std::string>{"-O", "x", "--list"});
    ASSERT_EQ(result.options.size(), 2u);
    EXPECT_EQ(result.options[0], (support::OptionFound{2, "output", "x"}));
    EXPECT_EQ(result.options[1], (support::OptionFound{5, "list", std::nullopt}));
}

// The rest of a group after a letter without argument is more letters, whatever they are: a
// dash there is a letter, never the start of a long option or of "--".
TEST(GetOpt, GroupRestIsAlwaysLetters) {
    struct Case { std::vector<std::string> argv; std::string options, nonOptions, errors; };
    const Case cases[] = {
        {{"-h-x", "-v"}, "[help, version]", "[]", "unrecognized option `--'\nunrecognized option `-x'\n"},
        {{"-h-", "-v"}, "[help, version]", "[]", "unrecognized option `--'\n"},
        {{"-hé"}, "[help]", "[]", "unrecognized option `-é'\n"},
    };
    for (const auto& c : cases) {
        auto result = support::getOpt(ArgOrder::Stop, tableA, c.argv);
        EXPECT_EQ(showOptions(result.options), c.options) << c.argv[0];
        EXPECT_EQ(showStrings(result.nonOptions), c.nonOptions) << c.argv[0];
        EXPECT_EQ(result.errorText(), c.errors) << c.argv[0];
    }
}

// The rows the programs share, and the answer to a refused command line: each error, an empty
// line, then the usage text.
TEST(GetOpt, SharedRowsAndRefusal) {
    const std::vector<OptDescr> shared{support::helpOption(), support::inputOption(), support::versionOption(),
                                       support::timeoutOption()};
    const std::string usage = support::usageInfo("prog", shared);
    EXPECT_EQ(usage,
              "prog\n"
              "  -h          --help             Show usage info\n"
              "  -i FILE     --input=FILE       Input file\n"
              "  -v          --version          Print version\n"
              "  -t SECONDS  --timeout=SECONDS  Specify a timeout in seconds\n");
    struct Case {
        std::vector<std::string> argv;
        std::string refusal;
    };
    const Case cases[] = {
        {{"-i"}, "option `-i' requires an argument FILE\n\n" + usage},
        {{"-q", "--timeout"}, "option `--timeout' requires an argument SECONDS\n\nunrecognized option `-q'\n\n" + usage},
        {{"-h", "-i", "a", "-t", "3"}, usage},
    };
    for (const auto& c : cases)
        EXPECT_EQ(support::refusalText(support::getOpt(ArgOrder::Stop, shared, c.argv), usage), c.refusal) << c.argv[0];
}

TEST(GetOpt, ArgvFormSkipsTheProgramName) {
    const char* argv[] = {"/usr/bin/corvane", "-i", "a.trs", "rest"};
    auto result = support::getOpt(ArgOrder::Stop, tableA, 4, argv);
    EXPECT_EQ(showOptions(result.options), "[input \"a.trs\"]");
    EXPECT_EQ(showStrings(result.nonOptions), "[\"rest\"]");
    EXPECT_EQ(support::invocationName(argv[0]), "corvane");
    EXPECT_EQ(support::invocationName("quarm"), "quarm");
}

}  // namespace
