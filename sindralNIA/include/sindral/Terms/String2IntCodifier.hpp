#pragma once
// Dense codes for names: 1, 2, 3, ... in order of first insertion. A name has at most one code and
// codes are never taken back, not even by a backtrack, so tables indexed by code stay consistent.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sindral {

class String2IntCodifier {
public:
    static constexpr int numBuckets = 16384;

    String2IntCodifier();

    int  codify    (std::string_view name);            // A new name gets lastCode() + 1.
    int  isCodified(std::string_view name) const;      // 0 when the name has none; never inserts.
    const std::string& name(int code) const { return names_[code]; }
    int  lastCode  () const { return lastCode_; }
    void setBTPoint() { undo_.push_back(-1); }
    void backtrack ();                                 // Only drops the marker: codes stay.

    static int bucketOf(std::string_view name);

private:
    // A bucket holds codes; the name itself is kept once, in names_ (a model's numbers of
    // thousands of digits are names too).
    std::vector<std::vector<int>> buckets_;
    std::vector<std::string> names_;                   // By code; entry 0 is the empty name.
    int lastCode_ = 0;
    std::vector<std::int32_t> undo_;
};

}  // namespace sindral
