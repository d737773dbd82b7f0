#pragma once
// The fresh numbers of the term library.

#include <cstdint>

#include "support/Counter.hpp"

namespace trs {

// The next number of the fresh-number counter; the counter is left one greater. Every maker of
// fresh identifiers draws through here, so the numbering of a result depends only on the
// counter's start and the order of the calls.
inline std::int64_t getInt(support::Counter& counter) { return counter.getInt(); }

}  // namespace trs
