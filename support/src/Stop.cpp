/*
 * Keeps one stop token per thread, so deep code can poll it without being handed one. StopScope
 * installs a token and puts the previous one back, so scopes must end in reverse order, on the
 * thread that opened them.
 */
#include "support/Stop.hpp"

#include <utility>

namespace support {

namespace {
thread_local std::stop_token current;
}  // namespace

std::stop_token currentStopToken() { return current; }

bool stopRequested() { return current.stop_requested(); }

void throwIfStopped() {
    if (current.stop_requested()) throw Stopped{};
}

StopScope::StopScope(std::stop_token token) : previous_(std::exchange(current, std::move(token))) {}

StopScope::~StopScope() { current = std::move(previous_); }

// Copies of a stop_source share one state, so a callback's own copy stops source_ too.
LinkedStop::LinkedStop(const std::vector<std::stop_token>& parents) {
    // A parent already stopped runs its callback here, at once.
    for (const std::stop_token& parent : parents)
        if (parent.stop_possible())
            links_.push_back(std::make_unique<std::stop_callback<std::function<void()>>>(
                parent, std::function<void()>([source = source_]() mutable { source.request_stop(); })));
}

}  // namespace support
