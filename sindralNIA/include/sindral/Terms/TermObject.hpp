#pragma once
// Attribute values and s-expressions of the SMT-LIB readers, and the attributes that annotate
// terms (":named", ":weight", ...). The term store keeps the attributes of every term.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sindral {

// A leaf (a constant, symbol or keyword; "()" is the leaf with the empty text) or a list (the
// empty text with the elements as children).
struct TermObject {
    std::string             text;
    std::vector<TermObject> children;

    TermObject() = default;
    explicit TermObject(std::string t) : text(std::move(t)) {}
    TermObject(const TermObject&) = default;
    TermObject(TermObject&&) noexcept = default;
    TermObject& operator=(const TermObject&) = default;
    TermObject& operator=(TermObject&&) noexcept = default;
    ~TermObject() { if (!children.empty()) releaseDeep(); }

    std::string toString() const;            // "( a b )" for a list of a and b; a leaf is its text.

private:
    void releaseDeep() noexcept;             // Frees nested lists without recursion or allocation.
};

struct Attribute {
    std::string               keyword;       // With its colon, such as ":named".
    std::optional<TermObject> value;
};

using AttributeRef = std::shared_ptr<const Attribute>;

}  // namespace sindral
