/*
 * Gives each distinct name a small positive code, found again through hash buckets that hold
 * codes, with names_ indexed by code.
 */
#include "sindral/Terms/String2IntCodifier.hpp"

namespace sindral {

// The filler at names_[0] makes 1 the first code, so isCodified can answer 0 for an unknown name.
String2IntCodifier::String2IntCodifier() : buckets_(numBuckets), names_(1) {}

int String2IntCodifier::bucketOf(std::string_view name) {
    // 33·h + b over signed bytes, wrapping modulo 2^64; the remainder keeps the sign of h.
    std::uint64_t h = 5381;
    for (char c : name) {
        if (c == '\0') break;
        h = h * 33u + std::uint64_t(std::int64_t(static_cast<signed char>(c)));
    }
    std::int64_t r = std::int64_t(h) % numBuckets;
    return int(r < 0 ? -r : r);
}

int String2IntCodifier::codify(std::string_view name) {
    auto& bucket = buckets_[bucketOf(name)];
    for (int code : bucket)
        if (names_[code] == name) return code;
    ++lastCode_;
    bucket.push_back(lastCode_);
    names_.emplace_back(name);
    return lastCode_;
}

int String2IntCodifier::isCodified(std::string_view name) const {
    for (int code : buckets_[bucketOf(name)])
        if (names_[code] == name) return code;
    return 0;
}

// Drops undo_ entries through the nearest -1; names_ and buckets_ keep everything, so codes
// survive.
void String2IntCodifier::backtrack() {
    while (!undo_.empty()) {
        std::int32_t v = undo_.back();
        undo_.pop_back();
        if (v == -1) return;
    }
}

}  // namespace sindral
