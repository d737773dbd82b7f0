/*
 * Turns the command line into an Opt record and supplies the functions that record carries: one
 * that reads the input and one that writes the answer. parseOptions refuses bad arguments first
 * and then applies the options in order, ending the run early by throwing support::RunEnd. The
 * input is read only when optInput is called, and must be valid UTF-8. plainOutput lays out the
 * whole answer in a HeldText, claims the output from the time limit, and only then writes.
 */
#include "corvane/Interface/CLI.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "corvane/Interface/TimeLimit.hpp"
#include "framework/Pretty.hpp"
#include "support/Doc.hpp"
#include "support/Fatal.hpp"
#include "support/FileText.hpp"
#include "support/Integers.hpp"
#include "support/TempFile.hpp"

namespace corvane::cli {

using support::ArgDescr;
using support::OptDescr;

const std::vector<OptDescr>& options() {
    // The first field of an entry is the key that parseOptions compares, so a key changed here
    // must change there too.
    static const std::vector<OptDescr> table{
        support::helpOption(),
        support::inputOption(),
        {"html", "", {"html"}, ArgDescr::none(), "Output in HTML format"},
        {"xml", "", {"xml"}, ArgDescr::none(), "Output in XML format"},
        {"canonical", "c", {"canonical"}, ArgDescr::none(), "Return the input system adding the canonical replacement map"},
        {"cops", "", {"cops"}, ArgDescr::none(), "Return the input system in COPS format"},
        support::versionOption(),
        support::timeoutOption(),
    };
    return table;
}

std::string usageText(std::string_view invocationName) { return support::usageInfo(invocationName, options()) + "\n"; }

// A number as machine integers read one: blanks, "-", a decimal, "0x" hexadecimal or "0o" octal
// number, nothing after it; wrapping modulo 2^64.
std::optional<std::int64_t> readTimeout(std::string_view text) {
    support::IntegerForm form;
    form.basePrefixes = true;
    form.wraps = true;
    return support::readInteger(text, form);
}

void missingInput(std::string_view invocationName) {
    throw support::RunEnd{1, "use -i option to set input\n\n" + usageText(invocationName), ""};
}

// Gives the first malformed sequence, or nothing for valid text, including empty text. The place
// reported is that of the sequence's first byte, even when a later byte is at fault. Lines and
// columns count from 1, and a column is one code point, not one byte.
std::optional<Utf8Problem> checkUtf8(std::string_view text) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t min = 0, cp = 0;
        // The first byte fixes the length, the payload bits and the smallest value that needs that
        // length. Bytes 0x80 to 0xC1 and 0xF5 upwards cannot begin a sequence.
        if (b < 0x80) length = 1, cp = b;
        else if (b >= 0xC2 && b <= 0xDF) length = 2, cp = b & 0x1F, min = 0x80;
        else if (b >= 0xE0 && b <= 0xEF) length = 3, cp = b & 0x0F, min = 0x800;
        else if (b >= 0xF0 && b <= 0xF4) length = 4, cp = b & 0x07, min = 0x10000;
        else return Utf8Problem{i, line, column, b};
        // A sequence cut off by the end of the text is refused before its missing bytes would be
        // read.
        if (i + length > text.size()) return Utf8Problem{i, line, column, b};
        for (std::size_t k = 1; k < length; ++k) {
            auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return Utf8Problem{i, line, column, b};
            // Each following byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        // E0 80 AF passes the byte tests but yields 0x2F, below 0x800, so it is refused as
        // overlong. ED A0 80 yields 0xD800, a surrogate.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Utf8Problem{i, line, column, b};
        if (cp == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        i += length;
    }
    return std::nullopt;
}

std::string readInputFile(const std::string& name) {
    support::FileText read = support::readFileText(name);
    if (read.error != 0) support::fatal("CLI", "Can't read the input file " + name + ": " + std::strerror(read.error));
    if (auto bad = checkUtf8(read.text)) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", bad->byte);
        support::fatal("CLI", "The input file " + name + " is not valid UTF-8: the byte " + byte + " at line " +
                                  std::to_string(bad->line) + ", column " + std::to_string(bad->column) +
                                  " does not begin a valid character");
    }
    return std::move(read.text);
}

std::string plainText(const Answer& answer) { return support::render(framework::pPrint(answer)); }

namespace {

// The answer's text laid out in full before any of it is written: a time limit that expires
// meanwhile still gives MAYBE alone, and an error met while printing leaves no partial answer.
// A long text (a proof of millions of lines) waits in a temporary file, not in memory.
class HeldText {
public:
    void add(std::string_view text) {
        // After the spill, pieces go straight to the file. Their order holds because the text held
        // so far was written there first.
        if (spill_) return spill_->write(text);
        held_.append(text);
        if (held_.size() <= heldInMemory) return;
        spill_.emplace("corvane", ".out");
        spill_->write(held_);
        // The swap gives the buffer's memory back; clear() would usually keep the capacity.
        std::string().swap(held_);
    }
    void writeTo(std::FILE* out) {
        if (!spill_) {
            std::fwrite(held_.data(), 1, held_.size(), out);
            return;
        }
        spill_->close();
        std::FILE* in = std::fopen(spill_->path().c_str(), "rb");
        if (!in) support::fatal("CLI", "cannot read back the answer from " + spill_->path());
        std::vector<char> chunk(1 << 20);
        for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), in)) > 0;) std::fwrite(chunk.data(), 1, n, out);
        std::fclose(in);
    }

private:
    // 16 MiB, or 16777216 bytes. A text of exactly that size still stays in memory; one byte more
    // moves it to the file.
    static constexpr std::size_t heldInMemory = std::size_t{16} << 20;
    std::string held_;
    std::optional<support::TempFile> spill_;
};

}  // namespace

void plainOutput(Output, const framework::SomeInfo&, const Answer& answer) {
    HeldText text;
    framework::writeAnswerText(answer, [&](std::string_view piece) { text.add(piece); });
    // Claimed any earlier, an expired limit could no longer answer MAYBE during the layout;
    // claimed any later, MAYBE could land in the middle of the proof.
    claimOutput();
    text.writeTo(stdout);
    std::fflush(stdout);
}

ParsedOptions parseOptions(std::string_view invocationName, std::span<const std::string> args,
                           const std::function<void(std::int64_t)>& armTimeLimit) {
    // Options are read wherever they stand. A word that is no option is refused once an input
    // file is named, since it can only be a slip (a file name written twice, a value whose
    // option is missing); without any -i the missing input is reported instead, which says what
    // to write.
    support::GetOptResult got = support::getOpt(support::ArgOrder::Permute, options(), args);
    bool hasInput = std::any_of(got.options.begin(), got.options.end(), [](const auto& o) { return o.key == "input"; });
    if (hasInput)
        for (const auto& word : got.nonOptions) got.errors.push_back("unexpected argument `" + word + "'\n");
    // Refusals come before any option takes effect, so a bad argument beside --help gives the
    // refusal, not the plain usage text.
    if (!got.ok()) throw support::RunEnd{1, support::refusalText(got, usageText(invocationName)), ""};
    ParsedOptions out;
    Opt& opt = out.opt;
    std::string name(invocationName);
    // This default throws only when the input is asked for, so --help and --version work without
    // -i. The name is copied because the closure outlives this call.
    opt.optInput = [name] () -> std::string { missingInput(name); };
    opt.optOutput = plainOutput;
    // Options act in the order written: the first of help and version ends the run, and a later
    // input file replaces an earlier one.
    for (const auto& o : got.options) {
        if (o.key == "help") throw support::RunEnd{0, usageText(invocationName), ""};
        if (o.key == "version") throw support::RunEnd{0, std::string(versionText), ""};
        if (o.key == "input") {
            std::string file = *o.value;
            opt.optName = file;
            opt.optInput = [file] { return readInputFile(file); };
        } else if (o.key == "html") {
            opt.optFormat = Output::HTML;
        } else if (o.key == "xml") {
            opt.optFormat = Output::XML;
        } else if (o.key == "canonical") {
            opt.optCanonical = true;
        } else if (o.key == "cops") {
            opt.optCOPS = true;
        } else if (o.key == "timeout") {
            auto seconds = readTimeout(*o.value);
            if (!seconds) throw support::RunEnd{1, "Error (CLI): Can't parse timeout arg\n\n", ""};
            // The limit is armed during parsing, so reading the input already counts against it.
            armTimeLimit(*seconds);
            opt.optTimeout = seconds;
        }
    }
    out.nonOptions = std::move(got.nonOptions);
    return out;
}

}  // namespace corvane::cli
