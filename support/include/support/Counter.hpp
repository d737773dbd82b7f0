#pragma once
// The fresh-number counter. Fresh identifiers are numbered from an explicit counter passed by
// reference; there is no global counter, so two runs of an operation from the same start give
// the same names.

namespace support {

class Counter {
public:
    explicit Counter(int start = 0) : next_(start) {}

    int  getInt()          { return next_++; }   // The next number; advances by one.
    int  peek  () const    { return next_; }     // The number getInt would return.
    void reset (int start) { next_ = start; }    // Starts again from start.

private:
    int next_;
};

}  // namespace support
