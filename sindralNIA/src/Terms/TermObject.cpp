/*
 * Writes a nested attribute value as parenthesised prefix text, and hands the release of its
 * children to a support helper.
 */
#include "sindral/Terms/TermObject.hpp"

#include <utility>

#include "support/Release.hpp"

namespace sindral {

std::string TermObject::toString() const {
    // Iterative: an attribute value may be nested arbitrarily deep.
    std::string out;
    struct Frame { const TermObject* o; std::size_t next; };
    std::vector<Frame> stack{{this, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        const TermObject* o = f.o;
        if (f.next == 0) {
            if (!o->children.empty()) out += "( ";
            out += o->text;
        } else {
            out += " ";
        }
        if (f.next < o->children.size()) {
            // The child's address is taken and f.next advanced before the push, because push_back
            // may move the frames and leave f dangling.
            const TermObject* child = &o->children[f.next++];
            stack.push_back({child, 0});
            continue;
        }
        if (!o->children.empty()) out += ")";
        stack.pop_back();
    }
    return out;
}

void TermObject::releaseDeep() noexcept { support::releaseChildren(children, &TermObject::children); }

}  // namespace sindral
