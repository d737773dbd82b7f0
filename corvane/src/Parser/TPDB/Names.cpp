#include <array>

#include "corvane/Parser/TPDB/Parser.hpp"
#include "support/Fatal.hpp"
#include "support/Parse.hpp"

namespace corvane::tpdb {

namespace sp = support::parse;

std::string getAlphaNum(std::string_view name) {
    static constexpr std::array<std::string_view, 7> relations{"_->_", "_->*_", "_=E_", "_->P_",
                                                               "_->Q_", "_=F_", "_->S_"};
    for (auto r : relations)
        if (name == r) return std::string(name);
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        std::size_t length = 0;
        char32_t c = sp::decodeUtf8(name, i, length);
        if (sp::isLetter(c) || sp::isMark(c) || sp::isNumber(c))
            out.append(name.substr(i, length));
        else
            out += "u" + std::to_string(static_cast<std::uint32_t>(c));
        i += length;
    }
    if (!out.empty() && out[0] >= '0' && out[0] <= '9') return "num" + out;
    if (out == "false") return "ffalse";
    if (out == "true") return "ftrue";
    return out;
}

trs::Sort getSort(const std::vector<trs::Sort>& sorts, std::string_view name) {
    std::string wanted = getAlphaNum(name);
    for (const auto& s : sorts)
        if (s.tname == wanted) return s;
    support::fatal("Parser.TPDB.Parser", "Sort " + std::string(name) + " not found");
}

void idNotFound(const std::string& name) { support::fatal("Parser.TPDB.Parser", "Id " + name + " not found"); }

void numberTermNotAllowed(std::int64_t n) {
    support::fatal("Parser.TPDB.Parser", "the number term " + std::to_string(n) + " has no symbol");
}

void conditionKindNotAllowed(trs::CondKind k) {
    support::fatal("Parser.TPDB.Parser", "the condition kind " + std::string(trs::condUserText(k)) + " is not accepted");
}

}  // namespace corvane::tpdb
