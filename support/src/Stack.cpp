#include "support/Stack.hpp"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <exception>
#include <system_error>
#include <utility>

#include "support/Memory.hpp"
#include "support/Stop.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define SUPPORT_TELL_SANITIZER 1
#endif

namespace support {

namespace {

// The stack grows downwards on every platform we build for, so the space left is the distance
// from the current frame down to the lowest usable address.
struct StackBounds {
    std::uintptr_t low = 0;
    std::size_t size = 0;
};

StackBounds lookUpThreadBounds() {
    StackBounds bounds;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return bounds;
    void* address = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &address, &size) == 0) {
        bounds.low = reinterpret_cast<std::uintptr_t>(address);
        bounds.size = size;
    }
    pthread_attr_destroy(&attr);
    return bounds;
}

// One large stack per thread, reserved on first use and kept for the thread's life. Work runs on
// it through a context switch on the same thread, which costs far less than starting a thread.
// Only address space is reserved; pages are committed as the work touches them and handed back
// after each run.
class LargeStack {
public:
    ~LargeStack() {
        if (base_) munmap(base_, mapped_);
    }

    bool reserve() {
        if (base_) return true;
        std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // Under a cap on address space or data the reservation counts against it from the start
        // (a writable mapping is data, touched or not), so it takes only a share of the cap.
        for (std::size_t size : largeStackSizes(memoryLimits().tighter())) {
            if (size == 0) break;
            void* p =
                mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (p == MAP_FAILED) continue;
            // A page that faults below the stack: an overflow stops the process instead of
            // writing over other memory.
            mprotect(p, page, PROT_NONE);
            base_ = p;
            mapped_ = size + page;
            bounds_ = StackBounds{reinterpret_cast<std::uintptr_t>(p) + page, size};
            return true;
        }
        return false;
    }

    void run(std::function<void()>& work, std::exception_ptr& failure) {
        ucontext_t callee;
        getcontext(&callee);
        callee.uc_stack.ss_sp = reinterpret_cast<void*>(bounds_.low);
        callee.uc_stack.ss_size = bounds_.size;
        callee.uc_link = &caller_;
        work_ = &work;
        failure_ = &failure;
        makecontext(&callee, &LargeStack::entry, 0);
        active_ = true;
#ifdef SUPPORT_TELL_SANITIZER
        // The address sanitizer must know which stack is in use, or it mistakes the switch.
        void* fakeStack = nullptr;
        __sanitizer_start_switch_fiber(&fakeStack, reinterpret_cast<void*>(bounds_.low), bounds_.size);
#endif
        swapcontext(&caller_, &callee);
#ifdef SUPPORT_TELL_SANITIZER
        __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#endif
        active_ = false;
        // Give back what the run touched, keeping the top of the stack warm for the next one.
        constexpr std::size_t keep = std::size_t{1} << 20;
        if (bounds_.size > keep) madvise(reinterpret_cast<void*>(bounds_.low), bounds_.size - keep, MADV_DONTNEED);
    }

    bool active() const { return active_; }
    const StackBounds& bounds() const { return bounds_; }

private:
    static void entry();

    void* base_ = nullptr;
    std::size_t mapped_ = 0;
    StackBounds bounds_;
    bool active_ = false;
    ucontext_t caller_;
    std::function<void()>* work_ = nullptr;
    std::exception_ptr* failure_ = nullptr;
};

thread_local LargeStack largeStack;

void LargeStack::entry() {
    LargeStack& self = largeStack;
#ifdef SUPPORT_TELL_SANITIZER
    const void* callerBottom = nullptr;
    std::size_t callerSize = 0;
    __sanitizer_finish_switch_fiber(nullptr, &callerBottom, &callerSize);
#endif
    try {
        (*self.work_)();
    } catch (...) {
        *self.failure_ = std::current_exception();
    }
#ifdef SUPPORT_TELL_SANITIZER
    __sanitizer_start_switch_fiber(nullptr, callerBottom, callerSize);
#endif
}

const StackBounds& currentBounds() {
    thread_local const StackBounds threadBounds = lookUpThreadBounds();
    return largeStack.active() ? largeStack.bounds() : threadBounds;
}

}  // namespace

std::array<std::size_t, 3> largeStackSizes(std::size_t cap) {
    // Sizes below the smallest are not worth a switch: the thread's own stack serves then.
    constexpr std::size_t smallest = std::size_t{16} << 20;
    std::array<std::size_t, 3> sizes{};
    std::size_t size = reservationSize(std::size_t{1} << 30, cap);
    for (std::size_t& s : sizes) {
        if (size < smallest) break;
        s = size;
        size = size / 4 / 4096 * 4096;
    }
    return sizes;
}

void runOnLargeStack(std::function<void()> work) {
#ifdef SUPPORT_TELL_SANITIZER
    // The address sanitizer only half supports switching stacks by context (it warns on the error
    // stream, which exact-output tests read, and can report false overflows), so sanitized
    // builds take the slower road of a thread with a large stack.
    thread_local bool onLargeThread = false;
    if (onLargeThread) {
        work();
        return;
    }
    runOnThreadWithStack(std::size_t{1} << 30, [&work] {
        onLargeThread = true;
        work();
    });
    return;
#endif
    if (largeStack.active() || !largeStack.reserve()) {
        // Already on it, or the system refuses the reservation: run where we are.
        work();
        return;
    }
    std::exception_ptr failure;
    largeStack.run(work, failure);
    if (failure) std::rethrow_exception(failure);
}

std::size_t stackSpaceLeft() {
    const StackBounds& bounds = currentBounds();
    if (bounds.size == 0) return SIZE_MAX;
    auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return here > bounds.low ? here - bounds.low : 0;
}

std::size_t stackSize() { return currentBounds().size; }

bool stackCutByMemory() { return stackSize() < largeStackSizes(SIZE_MAX)[0]; }

void runOnThreadWithStack(std::size_t bytes, std::function<void()> work) {
    // The work stays the caller's: it runs under the caller's stop token.
    struct Job {
        std::function<void()> work;
        std::exception_ptr error;
        std::stop_token stop;
    } job{std::move(work), nullptr, currentStopToken()};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, bytes);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        auto* j = static_cast<Job*>(arg);
        try {
            StopScope scope(j->stop);
            j->work();
        } catch (...) {
            j->error = std::current_exception();
        }
        return nullptr;
    };
    const int failed = pthread_create(&thread, &attr, run, &job);
    pthread_attr_destroy(&attr);
    if (failed != 0) throw std::system_error(failed, std::generic_category(), "no thread for a sized stack");
    pthread_join(thread, nullptr);
    if (job.error) std::rethrow_exception(job.error);
}

}  // namespace support
