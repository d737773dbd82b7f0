#pragma once
// Value types of the SAT engine: literals, the engine's growable array and the reason word of an
// assignment.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace sindral {

// A propositional literal: 2 x variable + sign, sign 1 meaning "the variable is true". Variable 0
// is never a real variable, so the literal 0 means "no literal" (clause end, level marker, ...).
using Lit = int32_t;

inline constexpr unsigned litVar(Lit l) { return static_cast<unsigned>(l) >> 1; }
inline constexpr Lit      negLit(Lit l) { return l ^ 1; }
inline constexpr bool     litSign(Lit l) { return (l & 1) != 0; }
inline constexpr Lit      mkLit(unsigned var, bool sign) { return static_cast<Lit>(2 * var + (sign ? 1 : 0)); }

// The engine's growable array of plain values. Storage comes from realloc and grows by the rule
// capacity := (3 x capacity + 1) / 2 (2 at least), so resetting an engine never shrinks a table.
template <typename T>
class vec {
    static_assert(std::is_trivially_copyable_v<T>, "vec holds plain values only");

public:
    T*      data     = nullptr;
    int32_t size     = 0;
    int32_t capacity = 0;

    vec() = default;
    explicit vec(int32_t n, T pad = T()) { growTo(n, pad); }
    vec(const vec& o) { copyFrom(o); }
    vec& operator=(const vec& o) { if (this != &o) { size = 0; copyFrom(o); } return *this; }
    vec(vec&& o) noexcept : data(o.data), size(o.size), capacity(o.capacity) { o.data = nullptr; o.size = o.capacity = 0; }
    vec& operator=(vec&& o) noexcept {
        if (this != &o) { std::free(data); data = o.data; size = o.size; capacity = o.capacity;
                          o.data = nullptr; o.size = o.capacity = 0; }
        return *this;
    }
    ~vec() { std::free(data); }

    // Ensures room for at least min elements.
    void grow(int32_t min) {
        if (min <= capacity) return;
        int32_t cap = capacity;
        if (cap == 0) cap = min > 2 ? min : 2;
        while (cap < min) cap = static_cast<int32_t>((3LL * cap + 1) / 2);
        void* p = std::realloc(data, static_cast<size_t>(cap) * sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        data = static_cast<T*>(p);
        capacity = cap;
    }
    void push(const T& x) { if (size == capacity) grow(size + 1); data[size++] = x; }
    void push() { push(T()); }
    void pop() { --size; }
    T&   last() { return data[size - 1]; }
    // Sets the size to n; new slots get pad.
    void growTo(int32_t n, T pad = T()) {
        grow(n);
        for (int32_t i = size; i < n; ++i) data[i] = pad;
        size = n;
    }
    void shrinkTo(int32_t n) { if (n < size) size = n; }
    void clear(bool release = false) {
        size = 0;
        if (release) { std::free(data); data = nullptr; capacity = 0; }
    }

    T&       operator[](int32_t i) { return data[i]; }
    const T& operator[](int32_t i) const { return data[i]; }
    T*       begin() { return data; }
    T*       end() { return data + size; }
    const T* begin() const { return data; }
    const T* end() const { return data + size; }

private:
    void copyFrom(const vec& o) {
        grow(o.size);
        if (o.size > 0) std::memcpy(static_cast<void*>(data), o.data, static_cast<size_t>(o.size) * sizeof(T));
        size = o.size;
    }
};

// Why a variable has its value, in one word: 1 no reason (decision or level-0 unit), 2 theory
// propagation, low two bits set: binary clause whose other literal is word >> 2, otherwise the
// address of the implying clause.
using Reason = uint64_t;
inline constexpr Reason noReason     = 1;
inline constexpr Reason theoryReason = 2;
inline constexpr Reason binaryReason(Lit other) { return (static_cast<Reason>(static_cast<uint32_t>(other)) << 2) | 3; }
inline constexpr bool   isBinaryReason(Reason r) { return (r & 3) == 3; }
inline constexpr Lit    binaryReasonLit(Reason r) { return static_cast<Lit>(r >> 2); }
inline constexpr bool   isClauseReason(Reason r) { return r > 2 && (r & 3) != 3; }

}  // namespace sindral
