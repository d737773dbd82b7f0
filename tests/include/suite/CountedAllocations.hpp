#pragma once
// This test binary's own operator new and delete, which count: the blocks handed out and not yet
// returned, and, on a thread that sets `counting`, the blocks asked for meanwhile (a release that
// must not ask for memory is run with it set). The replacements are definitions of the binary: one
// source file of a test executable includes this header, no other.
//
//   suite::liveAllocations            blocks handed out and not yet returned
//   suite::counting                   set around the work whose allocations are counted
//   suite::allocationsWhileCounting   the blocks asked for on this thread while counting
//   suite::allocationsDuring          the blocks work asks for on this thread
//   suite::failingAfter               work run with every request after the first n of this
//                                     thread refused (std::bad_alloc), as under a cap on memory

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace suite {

inline std::atomic<long> liveAllocations{0};
inline thread_local bool counting = false;
inline thread_local long allocationsWhileCounting = 0;

template <class Work>
long allocationsDuring(Work&& work) {
    counting = true;
    work();
    counting = false;
    long n = allocationsWhileCounting;
    allocationsWhileCounting = 0;
    return n;
}

inline thread_local long grantsLeft = -1;  // Requests still granted on this thread; -1: all.

template <class Work>
void failingAfter(long n, Work&& work) {
    struct Restore {
        ~Restore() { grantsLeft = -1; }
    } restore;
    grantsLeft = n;
    work();
}

}  // namespace suite

void* operator new(std::size_t n) {
    if (suite::grantsLeft == 0) throw std::bad_alloc();
    if (suite::grantsLeft > 0) --suite::grantsLeft;
    if (suite::counting) ++suite::allocationsWhileCounting;
    void* p = std::malloc(n == 0 ? 1 : n);
    if (!p) throw std::bad_alloc();
    suite::liveAllocations.fetch_add(1, std::memory_order_relaxed);
    return p;
}

// The blocks come from malloc above, so free is their match (GCC cannot see that through the
// replacement).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
    if (!p) return;
    suite::liveAllocations.fetch_sub(1, std::memory_order_relaxed);
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
