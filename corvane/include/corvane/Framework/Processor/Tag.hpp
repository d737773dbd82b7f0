#pragma once
// Processor tags: a tag's type names a technique and its fields are the technique's settings.
// Every tag compares by value and has a debugging form, which is also how a step that cannot
// run yet names itself.

#include <string_view>

#include "support/Show.hpp"

// A tag without settings.
#define CORVANE_NULLARY_TAG(Name)                                                                \
    struct Name {                                                                                \
        static constexpr std::string_view name = #Name;                                          \
        friend bool operator==(const Name&, const Name&) = default;                              \
        friend auto operator<=>(const Name&, const Name&) = default;                             \
    };                                                                                           \
    inline void showsPrec(support::ShowWriter& w, int, const Name&) { w << #Name; }
