#pragma once
// What may follow the first module of a file, in both dialects: further modules, which are read
// (and may fail the read) but whose programs are dropped, with white space and comments around
// them, up to the end of the text. Anything else there (a declaration or sentence after the end
// keyword, a command) belongs to no module: it is refused where it stands, for a reader that
// dropped it would read the module without it.
//
// Contents:
//   onlyModulesAfterAModule   the message of that error
//   furtherModules            the parser of the rest of the text

#include <string_view>
#include <utility>
#include <vector>

#include "support/Parse.hpp"
#include "support/ParseImpl.hpp"

namespace modulereader {

inline constexpr std::string_view onlyModulesAfterAModule = "Only modules and comments may follow a module";

// Rounds of `skip` (white space and comments) and a module, until the end of the text. Where a
// round finds neither the end nor the beginning of a module (one of `frames`, the keywords that
// begin one), the error names the character found, the frames and the end of the text as
// expected, and onlyModulesAfterAModule; a module that begins must be whole.
template <class T, class U>
support::parse::Parser<support::parse::Unit, U> furtherModules(support::parse::Parser<T, U> module,
                                                               support::parse::Parser<support::parse::Unit> skip,
                                                               std::vector<std::string_view> frames) {
    namespace sp = support::parse;
    return sp::Parser<sp::Unit, U>([module = std::move(module), skip = std::move(skip),
                                    frames = std::move(frames)](sp::State<U>& s) -> sp::Reply<sp::Unit> {
        sp::detail::Progress acc{false, sp::detail::unknownAt(s.pos)};
        while (true) {
            if (!acc.add(s.errors, skip.runBase(s))) return sp::detail::failure<sp::Unit>(acc.consumed, acc.error);
            if (s.atEnd()) return sp::detail::succeed(sp::Unit{}, acc.consumed, sp::detail::unknownAt(s.pos));
            sp::Reply<T> m = module.runBase(s);
            if (m.ok()) {
                acc.add(s.errors, m);
                continue;
            }
            if (m.consumed) return sp::detail::failure<sp::Unit>(true, m.error);
            std::size_t length = 0;
            auto items = s.errors.sysUnexpectChar(s.peek(length));
            for (std::string_view f : frames) items = s.errors.join(items, s.errors.expectQuoted(f));
            items = s.errors.join(items, s.errors.expect("end of input"));
            items = s.errors.join(items, s.errors.message(onlyModulesAfterAModule, true));
            // Failed as consumed: the error stands alone, without the white space the module
            // before might have read on.
            return sp::detail::failure<sp::Unit>(true, sp::Error{s.pos, items});
        }
    });
}

}  // namespace modulereader
