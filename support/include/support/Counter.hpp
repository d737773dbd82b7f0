#pragma once
// The fresh-number counter. Fresh identifiers are numbered from an explicit counter passed by
// reference; there is no global counter, so two runs of an operation from the same start give
// the same names. Numbers are signed 64-bit, like every id of the system; running past the
// largest one is a fatal error rather than a wrap-around that would reuse names.

#include <cstdint>
#include <limits>

#include "support/Fatal.hpp"

namespace support {

class Counter {
public:
    explicit Counter(std::int64_t start = 0) : next_(start) {}

    std::int64_t getInt() {                                    // The next number; advances by one.
        if (next_ == std::numeric_limits<std::int64_t>::max()) fatal("Counter", "Fresh numbers exhausted");
        return next_++;
    }
    std::int64_t peek () const                { return next_; }   // The number getInt would return.
    void         reset(std::int64_t start)    { next_ = start; }  // Starts again from start.

private:
    std::int64_t next_;
};

}  // namespace support
