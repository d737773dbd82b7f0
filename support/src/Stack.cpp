#include "support/Stack.hpp"

#include <pthread.h>

#include <cstdint>
#include <exception>
#include <utility>

namespace support {

namespace {

// The bounds of the current thread's stack, looked up once per thread. The stack grows
// downwards on every platform we build for, so the space left is the distance from the
// current frame down to the lowest address.
struct StackBounds {
    std::uintptr_t low = 0;
    std::size_t size = 0;
};

StackBounds lookUpBounds() {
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

const StackBounds& currentBounds() {
    thread_local const StackBounds bounds = lookUpBounds();
    return bounds;
}

struct Job {
    std::function<void()> work;
    std::exception_ptr failure;
};

void* runJob(void* argument) {
    auto* job = static_cast<Job*>(argument);
    try {
        job->work();
    } catch (...) {
        job->failure = std::current_exception();
    }
    return nullptr;
}

// Starts the job on a new thread with the given stack size; false if the system refuses.
bool runOnThread(Job& job, std::size_t stack) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_t thread;
    bool started = pthread_attr_setstacksize(&attr, stack) == 0 &&
                   pthread_create(&thread, &attr, runJob, &job) == 0;
    pthread_attr_destroy(&attr);
    if (!started) return false;
    pthread_join(thread, nullptr);
    return true;
}

}  // namespace

void runOnLargeStack(std::function<void()> work) {
    Job job{std::move(work), nullptr};
    // The stack is only reserved address space; pages are committed as the work touches them.
    constexpr std::size_t sizes[] = {std::size_t{1} << 30, std::size_t{256} << 20, std::size_t{64} << 20};
    bool ran = false;
    for (std::size_t size : sizes) {
        if (runOnThread(job, size)) {
            ran = true;
            break;
        }
    }
    if (!ran) job.work();  // Exceptions propagate directly on this path.
    if (job.failure) std::rethrow_exception(job.failure);
}

std::size_t stackSpaceLeft() {
    const StackBounds& bounds = currentBounds();
    if (bounds.size == 0) return SIZE_MAX;
    char marker = 0;
    auto here = reinterpret_cast<std::uintptr_t>(&marker);
    return here > bounds.low ? here - bounds.low : 0;
}

std::size_t stackSize() { return currentBounds().size; }

}  // namespace support
