#pragma once
// A random generator whose output is the same on every platform and library (the standard
// distributions are not), for tests that record what a program does on generated input.

#include <cstdint>

namespace suite {

class FixedRandom {
public:
    explicit FixedRandom(uint64_t seed) : state(seed) {}
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    uint64_t state;
};

}  // namespace suite
