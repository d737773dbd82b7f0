/*
 * Parses a command line against a table of option descriptions and renders the same table as
 * aligned usage text. Each getOpt call runs one Parser, which walks the arguments with a single
 * cursor; long options and letter groups move that cursor on when an option takes the following
 * argument as its value. Mistakes in the arguments are not thrown but gathered as
 * newline-terminated messages in the result, beside the options and non-options read. Callers turn
 * them into text with errorText, or with refusalText when usage should follow.
 */
#include "support/GetOpt.hpp"

#include <algorithm>
#include <initializer_list>

namespace support {

namespace {

std::string cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto p : parts) out.append(p);
    return out;
}

// Letters and column widths count characters, not bytes, so a UTF-8 argument such as "-é"
// names one letter and is reported whole.
std::size_t charLength(std::string_view s, std::size_t pos) {
    auto lead = static_cast<unsigned char>(s[pos]);
    // A stray continuation byte (0x80 to 0xBF) counts as one character, so a scan always moves
    // forward; the min below keeps a sequence cut off at the end of the text within bounds.
    std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(n, s.size() - pos);
}

std::size_t displayWidth(std::string_view s) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < s.size(); i += charLength(s, i)) ++width;
    return width;
}

std::string padded(const std::string& s, std::size_t width) {
    std::string out = s;
    // The min keeps the unsigned subtraction from wrapping when s is already wider than width:
    // width 3 with a 5-character s adds 0 spaces.
    out.append(width - std::min(width, displayWidth(s)), ' ');
    return out;
}

// With letters "io" and a required FILE this gives "-i FILE, -o FILE"; an optional one gives
// "-i[FILE], -o[FILE]", without a space because shortGroup reads an optional value only when it is
// attached.
std::string shortColumn(const OptDescr& o) {
    std::string out;
    for (char letter : o.shortLetters) {
        if (!out.empty()) out += ", ";
        out += '-';
        out += letter;
        switch (o.arg.kind) {
            case ArgKind::None: break;
            case ArgKind::Required: out += cat({" ", o.arg.placeholder}); break;
            case ArgKind::Optional: out += cat({"[", o.arg.placeholder, "]"}); break;
        }
    }
    return out;
}

std::string longColumn(const OptDescr& o) {
    std::string out;
    for (const auto& name : o.longNames) {
        if (!out.empty()) out += ", ";
        out += cat({"--", name});
        switch (o.arg.kind) {
            case ArgKind::None: break;
            case ArgKind::Required: out += cat({"=", o.arg.placeholder}); break;
            case ArgKind::Optional: out += cat({"[=", o.arg.placeholder, "]"}); break;
        }
    }
    return out;
}

// The lines of a help text; a final newline does not open another line, and an empty text
// has none.
std::vector<std::string> helpLines(std::string_view help) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < help.size()) {
        std::size_t end = help.find('\n', start);
        if (end == std::string_view::npos) end = help.size();
        lines.emplace_back(help.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The usage rows of the given options, columns padded to the widest entry among them alone.
std::string usageRows(const std::vector<const OptDescr*>& options) {
    struct Row { std::string shortCol, longCol, help; };
    std::vector<Row> rows;
    for (const OptDescr* o : options) {
        // An option with several help lines takes several rows, of which only the first carries
        // its names, so later lines align under the first. An option without help still gets one
        // row.
        auto lines = helpLines(o->help);
        rows.push_back({shortColumn(*o), longColumn(*o), lines.empty() ? "" : lines.front()});
        for (std::size_t i = 1; i < lines.size(); ++i) rows.push_back({"", "", lines[i]});
    }
    std::size_t shortWidth = 0, longWidth = 0;
    for (const auto& r : rows) {
        shortWidth = std::max(shortWidth, displayWidth(r.shortCol));
        longWidth = std::max(longWidth, displayWidth(r.longCol));
    }
    std::string out;
    for (const auto& r : rows)
        out += cat({"  ", padded(r.shortCol, shortWidth), "  ", padded(r.longCol, longWidth), "  ", r.help, "\n"});
    return out;
}

std::string quoted(std::string_view option) { return cat({"`", option, "'"}); }

// Holds views of the table and arguments, so both must outlive it. It serves one run: next_ is
// never rewound and run moves the result out.
class Parser {
public:
    Parser(ArgOrder order, std::span<const OptDescr> table, std::span<const std::string> args)
        : order_(order), table_(table), args_(args) {}

    GetOptResult run() {
        while (next_ < args_.size()) {
            const std::string& arg = args_[next_++];
            // The order of the tests matters: "--" must be caught before the long form, and the
            // long form before letter groups, as each would also pass the test after it. A lone
            // "-" is too short for a group and counts as a non-option.
            if (arg == "--") {
                takeRestAsNonOptions();
            } else if (arg.starts_with("--")) {
                longOption(arg);
            } else if (arg.size() >= 2 && arg[0] == '-') {
                shortGroup(std::string_view(arg).substr(1));
            } else if (order_ == ArgOrder::Stop) {
                // Under Stop the first non-option ends option reading, so in "a -v" both land in
                // nonOptions; otherwise -v is still read as an option.
                result_.nonOptions.push_back(arg);
                takeRestAsNonOptions();
            } else {
                result_.nonOptions.push_back(arg);
            }
        }
        // Unrecognised options are reported after all other errors, whatever their place on the
        // command line.
        result_.errors.insert(result_.errors.end(), unrecognised_.begin(), unrecognised_.end());
        return std::move(result_);
    }

private:
    void takeRestAsNonOptions() {
        while (next_ < args_.size()) result_.nonOptions.push_back(args_[next_++]);
    }

    void found(std::size_t index, std::optional<std::string> value) {
        result_.options.push_back({index, table_[index].key, std::move(value)});
    }

    void ambiguous(const std::string& optionText, const std::vector<std::size_t>& candidates) {
        std::vector<const OptDescr*> rows;
        for (auto i : candidates) rows.push_back(&table_[i]);
        result_.errors.push_back(cat({"option ", quoted(optionText), " is ambiguous; could be one of:\n", usageRows(rows)}));
    }

    void missingArgument(const std::string& optionText, const OptDescr& o) {
        result_.errors.push_back(cat({"option ", quoted(optionText), " requires an argument ", o.arg.placeholder, "\n"}));
    }

    // The next argument, whatever it looks like, as the value of a required option.
    std::optional<std::string> takeNextArgument() {
        if (next_ >= args_.size()) return std::nullopt;
        return args_[next_++];
    }

    void longOption(const std::string& arg) {
        std::string_view body = std::string_view(arg).substr(2);
        std::size_t eq = body.find('=');
        // Without '=' eq is npos and substr takes the whole body. Only the first '=' splits, so
        // "--input=a=b" gives name input and value "a=b", and "--input=" attaches an empty value,
        // which still counts as one.
        std::string name(body.substr(0, eq));
        std::optional<std::string> attached;
        if (eq != std::string_view::npos) attached = std::string(body.substr(eq + 1));

        // An exact name wins even when it is also a prefix of other names; an option is one
        // candidate however many of its names fit.
        auto matching = [&](auto fits) {
            std::vector<std::size_t> hits;
            for (std::size_t i = 0; i < table_.size(); ++i)
                if (std::any_of(table_[i].longNames.begin(), table_[i].longNames.end(), fits)) hits.push_back(i);
            return hits;
        };
        auto hits = matching([&](const std::string& l) { return l == name; });
        // Prefixes are tried only when no exact name fits: with input and include in the table,
        // "--inp" finds input while "--in" is ambiguous.
        if (hits.empty()) hits = matching([&](const std::string& l) { return l.starts_with(name); });

        std::string optionText = cat({"--", name});
        if (hits.size() > 1) return ambiguous(optionText, hits);
        if (hits.empty()) {
            unrecognised_.push_back(cat({"unrecognized option ", quoted(arg), "\n"}));
            return;
        }
        std::size_t index = hits.front();
        const OptDescr& o = table_[index];
        switch (o.arg.kind) {
            case ArgKind::None:
                if (attached)
                    result_.errors.push_back(cat({"option ", quoted(optionText), " doesn't allow an argument\n"}));
                else
                    found(index, std::nullopt);
                break;
            case ArgKind::Required:
                // An attached value wins, even an empty one; the following argument is consumed
                // only when there is no '='.
                if (!attached) attached = takeNextArgument();
                if (attached)
                    found(index, std::move(attached));
                else
                    missingArgument(optionText, o);
                break;
            case ArgKind::Optional:
                // Only "=value" can supply an optional value; the next argument is left to be
                // parsed in its own right.
                found(index, std::move(attached));
                break;
        }
    }

    // Letters of one argument: a letter that takes no argument lets the rest of the group be
    // read as further letters; one that takes an argument consumes the rest as its value.
    void shortGroup(std::string_view group) {
        // With v taking no argument and i requiring one, "-vifile" records v, then i with value
        // "file"; "-vi file" gives the same, with the value taken from the next argument.
        std::size_t pos = 0;
        while (pos < group.size()) {
            std::size_t len = charLength(group, pos);
            std::string_view letter = group.substr(pos, len);
            std::string_view rest = group.substr(pos + len);
            std::string optionText = cat({"-", letter});

            std::vector<std::size_t> hits;
            // shortLetters is searched byte by byte, so a multi-byte character is never looked up
            // and is reported whole as unrecognised.
            if (len == 1)
                for (std::size_t i = 0; i < table_.size(); ++i)
                    if (table_[i].shortLetters.find(letter[0]) != std::string::npos) hits.push_back(i);

            if (hits.size() > 1) return ambiguous(optionText, hits);  // The rest is neither letters nor a value for sure.
            if (hits.empty()) {
                unrecognised_.push_back(cat({"unrecognized option ", quoted(optionText), "\n"}));
                // An unknown letter does not end the group: the letters after it are still read.
                pos += len;
                continue;
            }
            std::size_t index = hits.front();
            const OptDescr& o = table_[index];
            switch (o.arg.kind) {
                case ArgKind::None:
                    found(index, std::nullopt);
                    pos += len;
                    continue;
                case ArgKind::Required: {
                    std::optional<std::string> value;
                    if (!rest.empty())
                        value = std::string(rest);
                    else
                        value = takeNextArgument();
                    if (value)
                        found(index, std::move(value));
                    else
                        missingArgument(optionText, o);
                    return;
                }
                case ArgKind::Optional:
                    found(index, rest.empty() ? std::nullopt : std::optional<std::string>(rest));
                    return;
            }
        }
    }

    ArgOrder order_;
    std::span<const OptDescr> table_;
    std::span<const std::string> args_;
    // Index of the first argument not yet consumed. run steps past an argument before handling it,
    // so takeNextArgument finds the one after.
    std::size_t next_ = 0;
    GetOptResult result_;
    std::vector<std::string> unrecognised_;
};

}  // namespace

std::string GetOptResult::errorText() const {
    std::string out;
    for (const auto& e : errors) out += e;
    return out;
}

GetOptResult getOpt(ArgOrder order, std::span<const OptDescr> table, std::span<const std::string> args) {
    return Parser(order, table, args).run();
}

GetOptResult getOpt(ArgOrder order, std::span<const OptDescr> table, int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return getOpt(order, table, args);
}

std::string usageInfo(std::string_view header, std::span<const OptDescr> table) {
    std::vector<const OptDescr*> rows;
    for (const auto& o : table) rows.push_back(&o);
    return cat({header, "\n", usageRows(rows)});
}

std::string refusalText(const GetOptResult& result, std::string_view usage) {
    std::string out;
    // The message already ends in a newline, so the extra one leaves a blank line after each error
    // and before the usage text.
    for (const auto& e : result.errors) out += e + "\n";
    return out.append(usage);
}

OptDescr helpOption() { return {"help", "h", {"help"}, ArgDescr::none(), "Show usage info"}; }
OptDescr inputOption() { return {"input", "i", {"input"}, ArgDescr::required("FILE"), "Input file"}; }
OptDescr versionOption() { return {"version", "v", {"version"}, ArgDescr::none(), "Print version"}; }
OptDescr timeoutOption() { return {"timeout", "t", {"timeout"}, ArgDescr::required("SECONDS"), "Specify a timeout in seconds"}; }

std::string invocationName(std::string_view argv0) {
    // "/usr/bin/tool" gives "tool"; a name without a slash is kept whole, and one ending in a
    // slash gives an empty string.
    std::size_t slash = argv0.rfind('/');
    return std::string(slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1));
}

}  // namespace support
