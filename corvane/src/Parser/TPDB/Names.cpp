/*
 * Spells names of the input in a restricted character set and keeps the result one-to-one.
 * getAlphaNum depends on its text alone, so two inputs can share a spelling; NameTable settles
 * that with two shared records, byKey_ from raw key to given name and taken_ with the names given
 * so far. source and bind look in byKey_ first and go through take for a new key, so the order of
 * first requests decides which key keeps the plain form. The other functions look up a sort or
 * stop with a fatal error.
 */
#include <array>

#include "corvane/Parser/TPDB/Parser.hpp"
#include "support/Fatal.hpp"
#include "support/Parse.hpp"

namespace corvane::tpdb {

namespace sp = support::parse;

namespace {

constexpr std::array<std::string_view, 7> relationNames{"_->_", "_->*_", "_=E_", "_->P_", "_->Q_", "_=F_", "_->S_"};

bool isRelationName(std::string_view name) {
    for (auto r : relationNames)
        if (name == r) return true;
    return false;
}

// Steps shared by every name: letters, marks and numbers kept, any other character spelt as "u"
// and its code point; no ASCII digit in front, never "true" or "false".
std::string sanitiseCharacters(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        std::size_t length = 0;
        char32_t c = sp::decodeUtf8(name, i, length);
        // With '+' at code point 43, a+b comes out as au43b, the same as a name already written
        // au43b; NameTable::take has to part the two.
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

}  // namespace

std::string getAlphaNum(std::string_view name) {
    if (isRelationName(name)) return std::string(name);
    return sanitiseCharacters(name);
}

// ---------------------------------------------------------------------------------------------
// One-to-one naming

std::string NameTable::sourceForm(const std::string& raw) {
    // A name of the input never passes as one of the reader's relation names.
    return isRelationName(raw) ? sanitiseCharacters(raw) : getAlphaNum(raw);
}

const std::string& NameTable::source(const std::string& raw) {
    if (auto it = byKey_.find(raw); it != byKey_.end()) return it->second;
    return bind(raw, sourceForm(raw));
}

const std::string& NameTable::bind(const std::string& key, const std::string& wanted) {
    // A key keeps its first name: a later call with another wanted name changes nothing.
    if (auto it = byKey_.find(key); it != byKey_.end()) return it->second;
    return byKey_.emplace(key, take(wanted)).first->second;
}

std::string NameTable::take(const std::string& wanted) {
    if (taken_.insert(wanted).second) return wanted;
    // Digits after a name that does not begin with one keep it a sanitised name.
    const std::string base = wanted.empty() ? "n" : isRelationName(wanted) ? sanitiseCharacters(wanted) : wanted;
    // If f and f1 are both taken, f comes out as f2. Candidates are tested too, because the file
    // may itself hold a name such as f1.
    for (std::uint64_t k = 1;; ++k) {
        std::string candidate = base + std::to_string(k);
        if (taken_.insert(candidate).second) return candidate;
    }
}

std::string NameTable::unusedKey(const std::string& key) const {
    // Nothing is reserved here: the key stays free only until something is bound to it.
    if (!byKey_.contains(key)) return key;
    for (std::uint64_t k = 1;; ++k) {
        std::string candidate = key + std::to_string(k);
        if (!byKey_.contains(candidate)) return candidate;
    }
}

const std::string* NameTable::find(const std::string& key) const {
    auto it = byKey_.find(key);
    return it == byKey_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------

trs::Sort getSort(const std::vector<trs::Sort>& sorts, std::string_view name) {
    // The sorts carry sanitised names, so the wanted name is sanitised before it is compared.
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
